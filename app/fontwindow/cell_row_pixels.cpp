#include "app/fontwindow/cell_row_pixels.h"

#include <cstring>

#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/grid_painter.h"
#include "postscript/graphics/coverage_over.h"

namespace fontwindow {
namespace {

static_assert(CellImage::kWidth == kCellWidth - 1 && CellImage::kHeight == kImageHeight - 1,
              "a glyph image fills its cell's image area inside the grid lines");

constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t Pixel(COLORREF c) { return uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c); }

// A row of a cell: `inside` across the image or label area, `line` in the right grid column.
void CellLine(uint32_t* to, uint32_t inside, uint32_t line) {
  graphics::FillWords(to, kCellWidth - 1, inside);
  to[kCellWidth - 1] = line;
}

// The rows of the band whose cells all repeat their first row: a copy of it each.
void Repeat(uint32_t* band, size_t stride, int from, int to) {
  for (int y = from + 1; y < to; ++y) std::memcpy(band + size_t(y) * stride, band + size_t(from) * stride, stride * 4);
}

}  // namespace

void ComposeCellRow(const std::vector<CellPaint>& looks, std::vector<uint32_t>& pixels) {
  const size_t stride = looks.size() * kCellWidth;
  pixels.resize(stride * kCellHeight);
  uint32_t* band = pixels.data();
  const auto row = [&](int y, size_t cell) { return band + size_t(y) * stride + cell * kCellWidth; };
  const uint32_t empty_line = Pixel(kEmptyPositionLine);
  // The label strips: their fill with the right grid line, then the bottom grid line.
  for (size_t i = 0; i < looks.size(); ++i) {
    const CellPaint& look = looks[i];
    const uint32_t line = look.exists ? Pixel(CellPictureLine(look.strip)) : empty_line;
    CellLine(row(0, i), look.exists ? Pixel(CellPictureFill(look.strip)) : kWhite, line);
    graphics::FillWords(row(kLabelHeight - 1, i), kCellWidth, line);
  }
  Repeat(band, stride, 0, kLabelHeight - 1);
  // The image areas: the tint's fill ANDed onto the image (white where there is none), its
  // grid lines onto white; empty positions white with their right grid line.
  for (size_t i = 0; i < looks.size(); ++i) {
    const CellPaint& look = looks[i];
    const uint32_t fill = look.exists ? Pixel(CellPictureFill(look.tint)) : kWhite;
    const uint32_t line = look.exists ? Pixel(CellPictureLine(look.tint)) : empty_line;
    for (int y = 0; y < CellImage::kHeight; ++y) {
      uint32_t* to = row(kLabelHeight + y, i);
      if (look.image != nullptr) {
        look.image->PutRow(y, fill, to);
        to[kCellWidth - 1] = line;
      } else {
        CellLine(to, kWhite & fill, line);
      }
    }
    graphics::FillWords(row(kCellHeight - 1, i), kCellWidth, line);
  }
}

}  // namespace fontwindow
