/*
 * Draws each cell picture of the table into its own memory device context when it is first asked
 * for, and hands out the same context after that. The colour getters read the table alone and make
 * no context. ResetCellPictures frees what was made, after which a picture is simply made again on
 * demand; ResetFontWindowContext also clears the library's other process-wide state.
 */
#include "app/fontwindow/cell_pictures.h"

#include "app/bitmaps/bitmap_gdi.h"
#include "app/fontwindow/font_win.h"
#include "app/fontwindow/glyph_facts.h"
#include "app/fontwindow/glyph_windows.h"
#include "app/fontwindow/licence_hooks.h"
#include "app/fontwindow/type_ahead.h"

namespace fontwindow {
namespace {

struct PictureRow {
  int32_t number, width, height;
  COLORREF fill, line;
};
constexpr PictureRow kPictures[] = {
#define CELL_PICTURE(n, w, h, r, g, b, lr, lg, lb) {n, w, h, RGB(r, g, b), RGB(lr, lg, lb)},
#include "app/fontwindow/cell_pictures.def"
#undef CELL_PICTURE
};
constexpr size_t kPictureCount = sizeof kPictures / sizeof kPictures[0];

struct Made {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};
// Parallel to kPictures: the index found by PictureRowOf addresses both. A null dc means not made
// yet.
Made g_made[kPictureCount];

const PictureRow* PictureRowOf(int32_t picture, size_t* index) {
  for (size_t i = 0; i < kPictureCount; ++i) {
    if (kPictures[i].number == picture) {
      *index = i;
      return &kPictures[i];
    }
  }
  return nullptr;
}

void FillCellPicture(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  const RECT r{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace

HDC CellPictureDC(int32_t picture) {
  size_t index = 0;
  const PictureRow* row = PictureRowOf(picture, &index);
  if (row == nullptr) return nullptr;
  Made& made = g_made[index];
  if (made.dc != nullptr) return made.dc;
  const bitmaps::ColourSurface surface = bitmaps::NewColourSurface(row->width, row->height);
  // The slot's dc is still null here, so the next call tries again.
  if (surface.dc == nullptr) return nullptr;
  HDC dc = surface.dc;
  HBITMAP bitmap = surface.bitmap;
  made.old = surface.old;
  FillCellPicture(dc, 0, 0, row->width, row->height, row->fill);
  // The lines go over the fill: the last column, then the last row, one pixel each.
  FillCellPicture(dc, row->width - 1, 0, row->width, row->height, row->line);
  FillCellPicture(dc, 0, row->height - 1, row->width, row->height, row->line);
  made.dc = dc;
  made.bitmap = bitmap;
  return dc;
}

COLORREF CellPictureFill(int32_t picture) {
  size_t index = 0;
  const PictureRow* row = PictureRowOf(picture, &index);
  return row != nullptr ? row->fill : 0;
}

COLORREF CellPictureLine(int32_t picture) {
  size_t index = 0;
  const PictureRow* row = PictureRowOf(picture, &index);
  return row != nullptr ? row->line : 0;
}

void ResetCellPictures() {
  for (Made& made : g_made) {
    if (made.dc == nullptr) continue;
    // GDI does not delete a bitmap that is selected into a device context, so the former one goes
    // back in first.
    SelectObject(made.dc, made.old);
    DeleteObject(made.bitmap);
    DeleteDC(made.dc);
    made = Made{};
  }
}

void ResetFontWindowContext() {
  ResetCellPictures();
  CurrentTypeAhead().Reset();
  SetKeystrokeTextService(nullptr);
  SetOutlineWindowOpener(nullptr);
  SetBitmapWindowOpener(nullptr);
  SetLicenceHooks({});
  ResetFontWindows();
}

}  // namespace fontwindow
