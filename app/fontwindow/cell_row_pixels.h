// A row of whole grid cells composed in memory, to be copied to the device in one go: each
// cell's label strip (its fill, the bottom and right grid lines), its glyph image (or white)
// ANDed with its tint inside the grid lines and the tint's grid lines; empty positions after
// the last cell white with their grid lines. The pixels are those the cell pictures' fills,
// copies and AND-blits leave in a 32-bit surface; the label texts are drawn over them after.
#pragma once

#include <cstdint>
#include <vector>

#include "app/fontwindow/cell_images.h"
#include "app/fontwindow/cell_pictures.h"

namespace fontwindow {

struct CellPaint {
  bool exists = true;  // false: an empty position after the last cell
  int32_t strip = kPictureLabelPlain;
  int32_t tint = kPictureImagePlain;
  const CellImage* image = nullptr;  // null: a white image area
};

// `pixels` gets kCellHeight rows of looks.size() × kCellWidth pixels (0x00RRGGBB), top row first.
void ComposeCellRow(const std::vector<CellPaint>& looks, std::vector<uint32_t>& pixels);

}  // namespace fontwindow
