#include "app/fontwindow/grid_painter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/fontwindow/cell_labels.h"
#include "app/fontwindow/cell_pictures.h"
#include "app/fontwindow/glyph_facts.h"
#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/label_modes.h"
#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "winapi/user.h"

namespace fontwindow {
namespace {

constexpr int kImageWidth = kCellWidth - 1;    // inside the grid lines

// The solid brushes of one paint, made once per colour.
class Brushes {
 public:
  Brushes() = default;
  Brushes(const Brushes&) = delete;
  Brushes& operator=(const Brushes&) = delete;
  ~Brushes() {
    for (const auto& [colour, brush] : made_) DeleteObject(brush);
  }
  HBRUSH Of(COLORREF colour) {
    for (const auto& [c, brush] : made_) {
      if (c == colour) return brush;
    }
    made_.emplace_back(colour, CreateSolidBrush(colour));
    return made_.back().second;
  }

 private:
  std::vector<std::pair<COLORREF, HBRUSH>> made_;
};
void Line(HDC dc, Brushes& brushes, int left, int top, int right, int bottom, COLORREF colour) {
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brushes.Of(colour));
}

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The part of `r` inside the update, filled white: a cell whitens only what it does not paint
// over, and never beyond the update.
void WhiteInside(HDC dc, Brushes& brushes, const RECT& update, const RECT& r) {
  RECT inside{};
  if (IntersectRect(&inside, &r, &update)) FillRect(dc, &inside, brushes.Of(kWhite));
}

// The update outside the cells drawn (`cells`), filled white: the margins right of the last
// column and below the last row, and any of the update the cells do not reach.
void WhiteOutside(HDC dc, Brushes& brushes, const RECT& update, const RECT& cells) {
  const LONG top = std::min(update.bottom, std::max(update.top, cells.top));
  const LONG bottom = std::max(top, std::min(update.bottom, cells.bottom));
  const RECT parts[] = {{update.left, update.top, update.right, top},
                        {update.left, bottom, update.right, update.bottom},
                        {update.left, top, std::min(update.right, cells.left), bottom},
                        {std::max(update.left, cells.right), top, update.right, bottom}};
  for (const RECT& part : parts) FillRect(dc, &part, brushes.Of(kWhite));
}

// A row's label strips, a run of cells of one picture at a time: the fill across the run,
// the bottom grid line across it, then each cell's right grid line. `strips` holds the row's
// pictures from the column at `x`.
void DrawLabelStrips(HDC dc, Brushes& brushes, int x, int y, const std::vector<int32_t>& strips) {
  for (size_t first = 0; first < strips.size();) {
    size_t end = first + 1;
    while (end < strips.size() && strips[end] == strips[first]) ++end;
    const int left = x + static_cast<int>(first) * kCellWidth, right = x + static_cast<int>(end) * kCellWidth;
    const COLORREF line = CellPictureLine(strips[first]);
    Line(dc, brushes, left, y, right, y + kLabelHeight - 1, CellPictureFill(strips[first]));
    Line(dc, brushes, left, y + kLabelHeight - 1, right, y + kLabelHeight, line);
    for (int column = left + kCellWidth - 1; column < right; column += kCellWidth) {
      Line(dc, brushes, column, y, column + 1, y + kLabelHeight - 1, line);
    }
    first = end;
  }
}

void DrawCentred(HDC dc, const std::u16string& text, RECT box) {
  if (!text.empty()) DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawImage(HDC dc, int x, int y, const std::vector<uint32_t>& block) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(block[1]);
  info.bmiHeader.biHeight = static_cast<LONG>(block[2]);  // bottom row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, block[1], block[2], 0, 0, 0, block[2], block.data() + 3, &info, DIB_RGB_COLORS);
}

// "MEM" in the band 3 to 16 pixels above the cell's bottom, "LOW" 13 pixels higher.
void DrawLowMemory(HDC dc, int x, int cell_bottom) {
  DrawCentred(dc, u"MEM", RECT{x, cell_bottom - 16, x + kImageWidth, cell_bottom - 3});
  DrawCentred(dc, u"LOW", RECT{x, cell_bottom - 29, x + kImageWidth, cell_bottom - 16});
}

class LabelFont {
 public:
  LabelFont(HDC dc, const std::u16string& face) : dc_(dc) {
    font_ = CreateFontW(kLabelFontSize, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
    old_ = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
  }
  ~LabelFont() {
    if (font_ == nullptr) return;
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  LabelFont(const LabelFont&) = delete;
  LabelFont& operator=(const LabelFont&) = delete;

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

PaintReport PaintGridCells(HDC dc, const GridPicture& grid, const RECT& update, CellImageCache& images) {
  PaintReport report;
  if (update.right <= update.left || update.bottom <= update.top) return report;
  Brushes brushes;
  if (grid.columns <= 0 || grid.count <= 0 || grid.font == kNullObject) {
    FillRect(dc, &update, brushes.Of(kWhite));
    return report;
  }

  const FontScalesScope scales(grid.font);
  const int32_t mode = CorrectLabelMode(grid.label_mode);
  const LabelFont font(dc, mode == kLabelCharacter ? grid.faces.character : grid.faces.other);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));

  const int32_t rows = GridRows(grid.count, grid.columns);
  const int32_t first_row = std::max(0, (update.top + grid.scroll_y) / kCellHeight);
  const int32_t last_row = std::min(rows - 1, (update.bottom - 1 + grid.scroll_y) / kCellHeight);
  const int32_t first_column = std::max(0, static_cast<int32_t>(update.left) / kCellWidth);
  const int32_t last_column = std::min(grid.columns - 1, static_cast<int32_t>(update.right - 1) / kCellWidth);
  const uint32_t facts = FactsForLabelMode(mode);
  // Every cell drawn paints all of its pixels but those it whitens itself: white goes only
  // where no cell paints.
  if (first_row > last_row || first_column > last_column) {
    FillRect(dc, &update, brushes.Of(kWhite));
  } else {
    const RECT cells{first_column * kCellWidth, first_row * kCellHeight - grid.scroll_y,
                     (last_column + 1) * kCellWidth, (last_row + 1) * kCellHeight - grid.scroll_y};
    WhiteOutside(dc, brushes, update, cells);
  }

  const COLORREF plain_line = CellPictureLine(kPictureImagePlain);
  std::vector<ObjRef> chars;   // the row's characters drawn, from the first column
  std::vector<int32_t> strips;  // their label-strip pictures
  for (int32_t row = first_row; row <= last_row; ++row) {
    const int y = row * kCellHeight - grid.scroll_y;
    const int image_top = y + kLabelHeight;
    const int image_bottom = image_top + kImageHeight;
    const int32_t row_start = row * grid.columns;
    const int32_t drawn_end = std::min(last_column + 1, grid.count - row_start);  // columns with a cell
    chars.clear();
    strips.clear();
    for (int32_t column = first_column; column < drawn_end; ++column) {
      const int32_t cell = row_start + column;
      const ObjRef ch = FontGetChar(grid.font, cell, nullptr, false);
      const bool marked = grid.selection != nullptr && grid.selection->IsMarked(cell);
      const bool plain_label = ch == kNullObject || (TagLong(ch, kTagFlags) & 1) != 0;
      chars.push_back(ch);
      strips.push_back(marked ? kPictureLabelMarked : plain_label ? kPictureLabelPlain : kPictureLabelFlagged);
    }
    DrawLabelStrips(dc, brushes, first_column * kCellWidth, y, strips);

    // The bottom grid line of a run of plain image tints is drawn once across the run.
    int plain_from = -1;
    auto end_plain_run = [&](int x) {
      if (plain_from >= 0) Line(dc, brushes, plain_from, image_bottom - 1, x, image_bottom, plain_line);
      plain_from = -1;
    };
    for (int32_t column = first_column; column <= last_column; ++column) {
      const int x = column * kCellWidth;
      const int32_t cell = row_start + column;
      if (column >= drawn_end) {
        // Empty positions after the last cell: only their grid lines.
        end_plain_run(x);
        WhiteInside(dc, brushes, update, RECT{x, y, x + kCellWidth, y + kCellHeight});
        Line(dc, brushes, x + kCellWidth - 1, y, x + kCellWidth, y + kCellHeight, kEmptyPositionLine);
        Line(dc, brushes, x, y + kLabelHeight - 1, x + kCellWidth, y + kLabelHeight, kEmptyPositionLine);
        Line(dc, brushes, x, y + kCellHeight - 1, x + kCellWidth, y + kCellHeight, kEmptyPositionLine);
        continue;
      }
      const ObjRef ch = chars[static_cast<size_t>(column - first_column)];
      DrawCentred(dc, GridLabel(mode, ReadGlyphFacts(grid.font, cell, facts)), RECT{x, y, x + kImageWidth, y + kLabelHeight - 1});

      // The image area inside the grid lines.
      const RECT image_area{x, image_top, x + kImageWidth, image_bottom - 1};
      const std::vector<uint32_t>* image = nullptr;
      CellImageCache::Outcome outcome = CellImageCache::Outcome::kNothing;
      if (!report.low_memory) {
        outcome = images.ImageOf(grid.font, cell, &image);
        if (outcome == CellImageCache::Outcome::kFailed) {
          images.Clear();
          outcome = images.ImageOf(grid.font, cell, &image);
          report.low_memory = outcome == CellImageCache::Outcome::kFailed;
        }
      }
      const bool image_fills_area = image != nullptr && (*image)[1] == uint32_t{kImageWidth} &&
                                    (*image)[2] == uint32_t{kImageHeight - 1};
      if (!image_fills_area) WhiteInside(dc, brushes, update, image_area);
      if (image != nullptr) {
        DrawImage(dc, x, image_top, *image);
      } else if (report.low_memory && ch != kNullObject && CharHasData(ch, grid.font)) {
        DrawLowMemory(dc, x, y + kCellHeight);
      }
      const bool marked = strips[static_cast<size_t>(column - first_column)] == kPictureLabelMarked;
      const bool looks_selected = grid.selection != nullptr && grid.selection->LooksSelected(cell);
      const int32_t tint = looks_selected ? kPictureImageSelected : marked ? kPictureImageMarked : kPictureImagePlain;
      if (tint == kPictureImagePlain) {
        // The plain tint is white inside its grid lines: ANDing it changes only the lines.
        Line(dc, brushes, x + kCellWidth - 1, image_top, x + kCellWidth, image_bottom, plain_line);
        if (plain_from < 0) plain_from = x;
      } else {
        // The tint is ANDed onto the image and onto white where its grid lines go.
        end_plain_run(x);
        WhiteInside(dc, brushes, update, RECT{x + kCellWidth - 1, image_top, x + kCellWidth, image_bottom});
        WhiteInside(dc, brushes, update, RECT{x, image_bottom - 1, x + kCellWidth - 1, image_bottom});
        BitBlt(dc, x, image_top, kCellWidth, kImageHeight, CellPictureDC(tint), 0, 0, SRCAND);
      }
      ++report.cells;
    }
    end_plain_run((last_column + 1) * kCellWidth);
  }
  return report;
}

}  // namespace fontwindow
