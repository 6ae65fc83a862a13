#include "app/fontwindow/cell_row_pixels.h"

#include <algorithm>

#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/grid_painter.h"

namespace fontwindow {
namespace {

static_assert(CellImage::kWidth == kCellWidth - 1 && CellImage::kHeight == kImageHeight - 1,
              "a glyph image fills its cell's image area inside the grid lines");

constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t Pixel(COLORREF c) { return uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c); }

// One cell's rows within the row's pixels.
class CellRows {
 public:
  CellRows(uint32_t* left, size_t stride) : left_(left), stride_(stride) {}
  uint32_t* operator[](int y) const { return left_ + size_t(y) * stride_; }
  void Across(int y, uint32_t colour) const { std::fill_n((*this)[y], kCellWidth, colour); }

 private:
  uint32_t* left_;
  size_t stride_;
};

void EmptyPosition(const CellRows& rows) {
  const uint32_t line = Pixel(kEmptyPositionLine);
  for (int y = 0; y < kCellHeight; ++y) {
    std::fill_n(rows[y], kCellWidth - 1, kWhite);
    rows[y][kCellWidth - 1] = line;
  }
  rows.Across(kLabelHeight - 1, line);
  rows.Across(kCellHeight - 1, line);
}

void Cell(const CellRows& rows, const CellPaint& look) {
  const uint32_t strip_fill = Pixel(CellPictureFill(look.strip)), strip_line = Pixel(CellPictureLine(look.strip));
  for (int y = 0; y < kLabelHeight - 1; ++y) {
    std::fill_n(rows[y], kCellWidth - 1, strip_fill);
    rows[y][kCellWidth - 1] = strip_line;
  }
  rows.Across(kLabelHeight - 1, strip_line);
  // The tint's fill ANDed onto the image (white where there is none), its grid lines onto white.
  const uint32_t tint_fill = Pixel(CellPictureFill(look.tint)), tint_line = Pixel(CellPictureLine(look.tint));
  for (int y = 0; y < CellImage::kHeight; ++y) {
    uint32_t* row = rows[kLabelHeight + y];
    if (look.image != nullptr) {
      look.image->PutRow(y, tint_fill, row);
    } else {
      std::fill_n(row, CellImage::kWidth, kWhite & tint_fill);
    }
    row[kCellWidth - 1] = tint_line;
  }
  rows.Across(kCellHeight - 1, tint_line);
}

}  // namespace

void ComposeCellRow(const std::vector<CellPaint>& looks, std::vector<uint32_t>& pixels) {
  const size_t stride = looks.size() * kCellWidth;
  pixels.resize(stride * kCellHeight);
  for (size_t i = 0; i < looks.size(); ++i) {
    const CellRows rows(pixels.data() + i * kCellWidth, stride);
    if (looks[i].exists) {
      Cell(rows, looks[i]);
    } else {
      EmptyPosition(rows);
    }
  }
}

}  // namespace fontwindow
