// The cell pictures of the glyph grid (numbers 3000 to 3006), made once from their table and
// kept in memory device contexts for blitting: the image-area tints laid over a glyph image
// with a logical AND, and the label-strip backgrounds copied as they are.
#pragma once

#include <cstdint>

#include "winapi/gdi.h"

namespace fontwindow {

enum CellPicture : int32_t {
  kPictureImagePlain = 3000,
  kPictureImageSelected = 3001,
  kPictureImageMarked = 3002,
  kPictureLabelPlain = 3003,
  kPictureLabelFlagged = 3004,
  kPictureLabelMarked = 3006,
};

// The memory device context holding the picture (made on first use), or null for a number
// that is not a cell picture.
HDC CellPictureDC(int32_t picture);
// The picture's fill and grid-line colours.
COLORREF CellPictureFill(int32_t picture);
COLORREF CellPictureLine(int32_t picture);
// Frees the device contexts (the end of the program, tests).
void ResetCellPictures();

// The font window library's process-wide state: the cell pictures (kept here, beside the state
// that most needs it, so that whatever draws a grid brings its reset along), the type-ahead
// records and the services the shell installs. Tests reset it after each test.
void ResetFontWindowContext();

}  // namespace fontwindow
