#include "app/fontwindow/grid_painter.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "app/fontwindow/cell_labels.h"
#include "app/fontwindow/cell_pictures.h"
#include "app/fontwindow/cell_row_pixels.h"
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
void DrawLabelStrips(HDC dc, Brushes& brushes, int x, int y, std::span<const int32_t> strips) {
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

// Copies 32-bit pixels (top row first, `width` a row) to the device at (x, y).
void CopyPixels(HDC dc, int x, int y, int width, int height, const uint32_t* pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
}

// The text on one line centred in the box and clipped to it, as DrawText centres a single line
// without prefixes: measured once and drawn straight (the paint aligns text by its top left).
void DrawCentred(HDC dc, const std::u16string& text, const RECT& box) {
  if (text.empty()) return;
  const int count = static_cast<int>(text.size());
  SIZE size{};
  if (!GetTextExtentPoint32W(dc, text.c_str(), count, &size)) return;
  const int x = box.left + (box.right - box.left - size.cx) / 2;
  const int y = box.top + (box.bottom - box.top - size.cy) / 2;
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &box, text.c_str(), static_cast<UINT>(count), nullptr);
}

void DrawImage(HDC dc, int x, int y, const CellImage& image) {
  uint32_t pixels[CellImage::kWidth * CellImage::kHeight];
  for (int row = 0; row < CellImage::kHeight; ++row) image.PutRow(row, 0xFFFFFFFFu, pixels + row * CellImage::kWidth);
  CopyPixels(dc, x, y, CellImage::kWidth, CellImage::kHeight, pixels);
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

// What a paint shares between its rows.
struct RowPainter {
  HDC dc;
  const GridPicture& grid;
  const RECT& update;
  CellImageCache& images;
  Brushes& brushes;
  int32_t mode;
  uint32_t facts;
  int32_t first_column, last_column;
  PaintReport& report;
};

// One row of the grid being drawn: its place and the characters of its cells from the paint's
// first column, with their label-strip pictures.
struct GridRow {
  int y = 0;             // the row's top
  int32_t start = 0;     // the cell of column 0
  int32_t drawn_end = 0;  // columns below it have a cell
  std::vector<ObjRef> chars;
  std::vector<int32_t> strips;
};

int32_t TintOf(const GridPicture& grid, int32_t cell, int32_t strip) {
  const bool looks_selected = grid.selection != nullptr && grid.selection->LooksSelected(cell);
  return looks_selected ? kPictureImageSelected : strip == kPictureLabelMarked ? kPictureImageMarked : kPictureImagePlain;
}

// The character of a column of the row that has a cell.
ObjRef CharAt(const RowPainter& p, const GridRow& row, int32_t column) {
  return row.chars[static_cast<size_t>(column - p.first_column)];
}

void DrawLabel(const RowPainter& p, const GridRow& row, int32_t column) {
  const int x = column * kCellWidth;
  const std::u16string label =
      GridLabel(p.mode, ReadGlyphFacts(p.grid.font, row.start + column, CharAt(p, row, column), p.facts));
  DrawCentred(p.dc, label, RECT{x, row.y, x + kImageWidth, row.y + kLabelHeight - 1});
}

// The row's columns `from` to `to`, inclusive.
struct Columns {
  int32_t from, to;
  bool Empty() const { return from > to; }
};

// Whether a cell drawn on its own paints every one of its pixels: one with an image and the
// plain tint does, wherever the update cuts it; the others whiten parts of themselves only
// inside the update.
bool PaintsAllItsPixels(const CellPaint& look) {
  return look.exists && look.image != nullptr && look.tint == kPictureImagePlain;
}

// Draws columns of a row as one block of pixels, then the label texts over it; false, with
// nothing drawn, when an image cannot be made (the cells are then drawn one by one, which
// handles it). A cell the update cuts through, its row being cut (`row_cut`) or its column not
// among the columns `whole` inside the update across, goes in the block only when drawn one by
// one it would paint all of its pixels, as the block does; false, with nothing drawn, otherwise.
bool DrawCellsAtOnce(const RowPainter& p, const GridRow& row, Columns columns, Columns whole,
                     bool row_cut, std::vector<CellPaint>& looks, std::vector<uint32_t>& pixels) {
  looks.clear();
  for (int32_t column = columns.from; column <= columns.to; ++column) {
    CellPaint look;
    look.exists = column < row.drawn_end;
    if (look.exists) {
      const int32_t cell = row.start + column;
      look.strip = row.strips[static_cast<size_t>(column - p.first_column)];
      look.tint = TintOf(p.grid, cell, look.strip);
      if (p.images.ImageOf(p.grid.font, cell, CharAt(p, row, column), &look.image) == CellImageCache::Outcome::kFailed) {
        return false;
      }
    }
    const bool cut = row_cut || column < whole.from || column > whole.to;
    if (cut && !PaintsAllItsPixels(look)) return false;
    looks.push_back(look);
  }
  ComposeCellRow(looks, pixels);
  CopyPixels(p.dc, columns.from * kCellWidth, row.y, static_cast<int>(looks.size()) * kCellWidth, kCellHeight,
             pixels.data());
  for (int32_t column = columns.from; column <= std::min(columns.to, row.drawn_end - 1); ++column) {
    DrawLabel(p, row, column);
    ++p.report.cells;
  }
  return true;
}

// Draws columns of a row cell by cell, each white kept inside the update: for cells the update
// cuts through, and from the first image that cannot be made.
void DrawCellsOneByOne(const RowPainter& p, const GridRow& row, Columns columns) {
  if (columns.Empty()) return;
  Brushes& brushes = p.brushes;
  HDC dc = p.dc;
  const RECT& update = p.update;
  const int y = row.y;
  const int image_top = y + kLabelHeight;
  const int image_bottom = image_top + kImageHeight;
  const size_t strips_from = static_cast<size_t>(columns.from - p.first_column);
  const size_t strips_to = std::min(static_cast<size_t>(columns.to - p.first_column) + 1, row.strips.size());
  if (strips_from < strips_to) {
    DrawLabelStrips(dc, brushes, columns.from * kCellWidth, y,
                    std::span<const int32_t>(row.strips).subspan(strips_from, strips_to - strips_from));
  }

  // The bottom grid line of a run of plain image tints is drawn once across the run.
  const COLORREF plain_line = CellPictureLine(kPictureImagePlain);
  int plain_from = -1;
  auto end_plain_run = [&](int x) {
    if (plain_from >= 0) Line(dc, brushes, plain_from, image_bottom - 1, x, image_bottom, plain_line);
    plain_from = -1;
  };
  for (int32_t column = columns.from; column <= columns.to; ++column) {
    const int x = column * kCellWidth;
    const int32_t cell = row.start + column;
    if (column >= row.drawn_end) {
      // Empty positions after the last cell: only their grid lines.
      end_plain_run(x);
      WhiteInside(dc, brushes, update, RECT{x, y, x + kCellWidth, y + kCellHeight});
      Line(dc, brushes, x + kCellWidth - 1, y, x + kCellWidth, y + kCellHeight, kEmptyPositionLine);
      Line(dc, brushes, x, y + kLabelHeight - 1, x + kCellWidth, y + kLabelHeight, kEmptyPositionLine);
      Line(dc, brushes, x, y + kCellHeight - 1, x + kCellWidth, y + kCellHeight, kEmptyPositionLine);
      continue;
    }
    const size_t index = static_cast<size_t>(column - p.first_column);
    const ObjRef ch = row.chars[index];
    DrawLabel(p, row, column);

    // The image area inside the grid lines.
    const RECT image_area{x, image_top, x + kImageWidth, image_bottom - 1};
    const CellImage* image = nullptr;
    if (!p.report.low_memory) {
      CellImageCache::Outcome outcome = p.images.ImageOf(p.grid.font, cell, ch, &image);
      if (outcome == CellImageCache::Outcome::kFailed) {
        p.images.Clear();
        outcome = p.images.ImageOf(p.grid.font, cell, ch, &image);
        p.report.low_memory = outcome == CellImageCache::Outcome::kFailed;
      }
    }
    if (image != nullptr) {
      DrawImage(dc, x, image_top, *image);
    } else {
      WhiteInside(dc, brushes, update, image_area);
      if (p.report.low_memory && ch != kNullObject && CharHasData(ch, p.grid.font)) DrawLowMemory(dc, x, y + kCellHeight);
    }
    const int32_t tint = TintOf(p.grid, cell, row.strips[index]);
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
    ++p.report.cells;
  }
  end_plain_run((columns.to + 1) * kCellWidth);
}

}  // namespace

PaintReport PaintGridCells(HDC dc, const GridPicture& grid, const RECT& update, CellImageCache& images) {
  PaintReport report;
  if (update.right <= update.left || update.bottom <= update.top) return report;
  Brushes brushes;
  if (grid.columns <= 0 || grid.count <= 0 || grid.font == kNullObject) {
    FillRect(dc, &update, brushes.Of(kWhite));
    return report;
  }

  images.Follow(grid.font);
  const FontScalesScope scales(grid.font);
  const int32_t mode = CorrectLabelMode(grid.label_mode);
  const LabelFont font(dc, mode == kLabelCharacter ? grid.faces.character : grid.faces.other);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);

  const int32_t rows = GridRows(grid.count, grid.columns);
  const int32_t first_row = std::max(0, (update.top + grid.scroll_y) / kCellHeight);
  const int32_t last_row = std::min(rows - 1, (update.bottom - 1 + grid.scroll_y) / kCellHeight);
  const int32_t first_column = std::max(0, static_cast<int32_t>(update.left) / kCellWidth);
  const int32_t last_column = std::min(grid.columns - 1, static_cast<int32_t>(update.right - 1) / kCellWidth);
  // Every cell drawn paints all of its pixels but those it whitens itself: white goes only
  // where no cell paints.
  if (first_row > last_row || first_column > last_column) {
    FillRect(dc, &update, brushes.Of(kWhite));
  } else {
    const RECT cells{first_column * kCellWidth, first_row * kCellHeight - grid.scroll_y,
                     (last_column + 1) * kCellWidth, (last_row + 1) * kCellHeight - grid.scroll_y};
    WhiteOutside(dc, brushes, update, cells);
  }

  const RowPainter painter{dc, grid, update, images, brushes, mode, FactsForLabelMode(mode), first_column, last_column, report};
  // The columns whose cells lie wholly inside the update across. A row's cells are drawn at
  // once when they allow it; else these are (on a row the update cuts, when they allow it), the
  // cut cells at either side one by one.
  const Columns inside{std::max(first_column, static_cast<int32_t>((update.left + kCellWidth - 1) / kCellWidth)),
                       std::min(last_column, static_cast<int32_t>(update.right / kCellWidth) - 1)};
  GridRow row;
  std::vector<CellPaint> looks;
  // The composed rows' pixels (some 270 KB for a wide window) are kept from paint to paint
  // rather than allocated, faulted in and cleared by each.
  thread_local std::vector<uint32_t> pixels;
  for (int32_t r = first_row; r <= last_row; ++r) {
    row.y = r * kCellHeight - grid.scroll_y;
    row.start = r * grid.columns;
    row.drawn_end = std::min(last_column + 1, grid.count - row.start);
    row.chars.assign(static_cast<size_t>(std::max(row.drawn_end - first_column, 0)), kNullObject);
    FontGetCharRun(grid.font, row.start + first_column, row.chars);
    row.strips.clear();
    for (int32_t column = first_column; column < row.drawn_end; ++column) {
      const int32_t cell = row.start + column;
      const ObjRef ch = row.chars[static_cast<size_t>(column - first_column)];
      const bool marked = grid.selection != nullptr && grid.selection->IsMarked(cell);
      const bool plain_label = ch == kNullObject || (TagLong(ch, kTagFlags) & 1) != 0;
      row.strips.push_back(marked ? kPictureLabelMarked : plain_label ? kPictureLabelPlain : kPictureLabelFlagged);
    }
    const bool row_cut = row.y < update.top || row.y + kCellHeight > update.bottom;
    const Columns all{first_column, last_column};
    if (!report.low_memory && DrawCellsAtOnce(painter, row, all, inside, row_cut, looks, pixels))
      continue;
    if (inside.Empty()) {
      DrawCellsOneByOne(painter, row, all);
      continue;
    }
    DrawCellsOneByOne(painter, row, Columns{first_column, inside.from - 1});
    const bool sides_cut = inside.from != all.from || inside.to != all.to;
    if (report.low_memory || !sides_cut ||
        !DrawCellsAtOnce(painter, row, inside, inside, row_cut, looks, pixels)) {
      DrawCellsOneByOne(painter, row, inside);
    }
    DrawCellsOneByOne(painter, row, Columns{inside.to + 1, last_column});
  }
  return report;
}

}  // namespace fontwindow
