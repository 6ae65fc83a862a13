// The glyph images of the grid's cells: each glyph's preview picture (44 x 42 pixels, the
// cell's image area inside its grid lines, drawn as the glyph previews are: the em between
// margins of 15 % of the height, the box centred across), rendered from the outline the first time the cell
// is drawn and kept until the glyph or the font changes. Only cells that are drawn are ever
// rendered, so opening a large font renders what is visible and nothing more. An image is
// kept as one gray level a pixel (the glyph's fill or stroke in its gray on white); only a
// picture with a colour in it keeps whole pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "winapi/gdi.h"

namespace fontwindow {

// A cell's glyph image, 44 x 42 pixels, top row first.
class CellImage {
 public:
  static constexpr int kWidth = 44, kHeight = 42;
  // A gray picture whose kWidth x kHeight levels are held elsewhere, as long as the image.
  explicit CellImage(uint8_t* gray) : gray_(gray) {}
  explicit CellImage(std::vector<uint32_t> colour) : colour_(std::move(colour)) {}
  CellImage() = default;
  // Images are moved, never copied: a copy of a gray one would share levels the cache may
  // give to another image.
  // The image moved from lets go of its levels, so that only one image ever names them.
  CellImage(CellImage&& other) noexcept
      : gray_(std::exchange(other.gray_, nullptr)), colour_(std::move(other.colour_)) {}
  CellImage& operator=(CellImage&& other) noexcept {
    gray_ = std::exchange(other.gray_, nullptr);
    colour_ = std::move(other.colour_);
    return *this;
  }
  CellImage(const CellImage&) = delete;
  CellImage& operator=(const CellImage&) = delete;

  bool Empty() const { return gray_ == nullptr && colour_.empty(); }
  // The levels of a gray picture (null for any other).
  uint8_t* Gray() const { return gray_; }
  // The row's pixels (0x00RRGGBB) into `to`, each ANDed with `mask`.
  void PutRow(int y, uint32_t mask, uint32_t* to) const;

 private:
  uint8_t* gray_ = nullptr;       // levels, the picture being gray
  std::vector<uint32_t> colour_;  // 0x00RRGGBB, a picture with colour in it
};

// Room for the levels of gray cell images, taken from blocks of many images: a first paint
// makes hundreds of images, and each is not allocated on its own. Room given back is taken
// again before a block is begun.
class GrayImageRoom {
 public:
  uint8_t* Take();
  void GiveBack(uint8_t* levels);
  void Clear();

 private:
  static constexpr size_t kBytes = size_t{CellImage::kWidth} * CellImage::kHeight;
  static constexpr size_t kPerBlock = 64;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  size_t used_ = kPerBlock;  // of the last block
  std::vector<uint8_t*> given_back_;
};

class CellImageCache {
 public:
  CellImageCache() = default;
  ~CellImageCache();
  CellImageCache(const CellImageCache&) = delete;
  CellImageCache& operator=(const CellImageCache&) = delete;

  enum class Outcome { kNothing, kImage, kFailed };

  // The image of the glyph at the code: kNothing for no character or an empty outline,
  // kFailed when the rendering could not be made (the cell then shows its low-memory form).
  // The image stays where it is until the cache forgets it or is cleared.
  Outcome ImageOf(ObjRef font, int32_t code, const CellImage** image);
  // The same, `character` being the font's character at the code (null for none) as the
  // caller has already looked it up.
  Outcome ImageOf(ObjRef font, int32_t code, ObjRef character, const CellImage** image);
  // The images are of this font at its present em (ascent and descent, which place and scale
  // every image): each is made again when next drawn after either changes, whatever changed it.
  void Follow(ObjRef font);
  // The glyph changed: its image is made again when next drawn.
  void Forget(int32_t code);
  // The font changed or memory is short: every image is dropped.
  void Clear();
  size_t Size() const { return images_.size(); }
  uint64_t Renders() const { return renders_; }

 private:
  bool Render(ObjRef character, ObjRef font, const Rect& box, CellImage& image);

  std::unordered_map<int32_t, CellImage> images_;  // empty: nothing to draw
  GrayImageRoom gray_room_;                        // the gray images' levels
  // What the images were made for.
  ObjRef font_ = kNullObject;
  Fixed ascent_ = 0, descent_ = 0;
  uint64_t renders_ = 0;
  // Filled glyphs are drawn by the glyph rasteriser straight into their blocks; a glyph whose
  // style strokes its outline is drawn through GDI+ on one drawing surface of the image's
  // size, made on first use and drawn into again for every such glyph.
  HDC surface_dc_ = nullptr;
  HBITMAP surface_ = nullptr;
  HGDIOBJ surface_old_ = nullptr;
  uint32_t* surface_bits_ = nullptr;
};

}  // namespace fontwindow
