// The glyph images of the grid's cells: each glyph's preview picture (44 x 42 pixels, the
// cell's image area inside its grid lines), rendered from the outline the first time the cell
// is drawn and kept until the glyph or the font changes. Only cells that are drawn are ever
// rendered, so opening a large font renders what is visible and nothing more.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "runtime/core/object.h"

namespace fontwindow {

class CellImageCache {
 public:
  enum class Outcome { kNothing, kImage, kFailed };

  // The image of the glyph at the code: kNothing for no character or an empty outline,
  // kFailed when the rendering could not be made (the cell then shows its low-memory form).
  // The block is a 32-bit pixel block: format 0, width, height, pixels bottom row first.
  Outcome ImageOf(ObjRef font, int32_t code, const std::vector<uint32_t>** image);
  // The glyph changed: its image is made again when next drawn.
  void Forget(int32_t code) { images_.erase(code); }
  // The font changed or memory is short: every image is dropped.
  void Clear() { images_.clear(); }
  size_t Size() const { return images_.size(); }
  uint64_t Renders() const { return renders_; }

 private:
  std::unordered_map<int32_t, std::vector<uint32_t>> images_;  // empty: nothing to draw
  uint64_t renders_ = 0;
};

}  // namespace fontwindow
