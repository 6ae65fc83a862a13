// Drawing the glyph grid into a device context: only the cells that meet the update
// rectangle are visited (rows above it skipped, the walk stopping below it); each gets its
// label strip (background by mark and glyph flags, the label text of the mode) and its glyph
// image from the image cache, tinted with a logical AND by selection and marks. The cells of
// a row that lie wholly inside the update are composed in memory and copied in one block,
// their label texts drawn over it; cells the update cuts through are drawn one by one, their
// white kept inside the update, unless the update cuts only their tops or bottoms and none of
// them has any white of its own to keep there (each an image in the plain tint), when they go
// in a block as well. A glyph whose image cannot be made shows "LOW" above "MEM"
// instead, and so does every cell after it.
//
// Device coordinates: the grid's top-left cell starts at (0, -scroll_y), y downwards.
#pragma once

#include <cstdint>
#include <string>

#include "app/fontwindow/cell_images.h"
#include "app/fontwindow/grid_selection.h"
#include "runtime/core/object.h"
#include "winapi/gdi.h"

namespace fontwindow {

// The label faces: the Character mode's and every other mode's (start-up settings 6 and 1).
struct LabelFaces {
  std::u16string character = u"Arial";
  std::u16string other = u"Arial";
};
inline constexpr int kLabelFontSize = 14;

struct GridPicture {
  ObjRef font = kNullObject;
  int32_t label_mode = 2;
  const GridSelection* selection = nullptr;
  int32_t columns = 0;
  int32_t count = 0;
  int32_t scroll_y = 0;  // pixels of the grid above the device context's top edge
  LabelFaces faces;
};

struct PaintReport {
  int32_t cells = 0;        // cells drawn
  bool low_memory = false;  // the low-memory form was used
};

PaintReport PaintGridCells(HDC dc, const GridPicture& grid, const RECT& update, CellImageCache& images);

// The grid line colour of the empty positions after the last cell.
inline constexpr COLORREF kEmptyPositionLine = RGB(208, 208, 208);

}  // namespace fontwindow
