// Small antialiased pictures of outline glyphs: what a preview draws of a glyph, the fit
// scales, and the per-character cache of 44 x 42 preview images. Drawing them is the window
// layer's (app/bitmaps).
//
// A cached preview is a 32-bit pixel block (format 0, width, height, then the pixels bottom
// row first). The cache is a side table of this process keyed by the character object: a
// block's address never travels in the character's tags, so nothing stale can be saved
// with a document or freed after reading one.
#pragma once

#include <cstdint>
#include <vector>

#include "model/bitmaps/scan_converter.h"
#include "runtime/core/object.h"

namespace bitmaps {

inline constexpr int kPreviewWidth = 44;
inline constexpr int kPreviewHeight = 42;

// What the preview draws of a glyph, in outline units.
struct PreviewGlyph {
  std::vector<ScanContour> contours;
  GlyphRect box = kEmptyBounds;  // bounding box
  Fixed width = 0;               // advance width
  Fixed vertical_extent = 0;     // advance in vertical mode
  Fixed ascent = 0, descent = 0; // the font's, descent positive below the baseline
};

// The glyph's style: fill mode 0 winding, 1 even-odd, 2 none; the stroke with its cap and
// join (0 flat/miter, 1 round, 2 square/bevel); grays from 0 (black) to 1 (white).
struct PreviewStyle {
  int fill_mode = 0;
  bool stroke = false;
  int cap = 0, join = 0;
  double fill_gray = 0, line_gray = 0;
  double stroke_width = 0;  // outline units
};

// What the preview draws of an outline character: its path, bounds, advances and its
// font's ascent and descent; and the character's style (fill and stroke from the style's
// `flags`, its grays and stroke width; a character without a style is filled in black).
PreviewGlyph PreviewGlyphOfCharacter(ObjRef character);
PreviewStyle PreviewStyleOfCharacter(ObjRef character);

// Vertical scale = height / (|descent| + ascent) when height is not 0; horizontal scale =
// width / the advance width (when not 0).
void CharFitScales(const PreviewGlyph& glyph, double height, double width, double* vertical, double* horizontal);

// The process's preview cache.
class PreviewCache {
 public:
  // Keeps the block for the character in place of any earlier one.
  void Keep(ObjRef character, std::vector<uint32_t> block);
  // The cached block, or null.
  const std::vector<uint32_t>* Find(ObjRef character) const;
  // Frees the character's block (once; a second drop does nothing).
  void Drop(ObjRef character);
  // Removes the block from the cache and hands it to the caller.
  std::vector<uint32_t> Forget(ObjRef character);
  size_t Size() const { return entries_.size(); }

 private:
  std::vector<std::pair<ObjRef, std::vector<uint32_t>>> entries_;
};
PreviewCache& CurrentPreviewCache();
void ResetPreviewCache();

// Bit 6 of a character's `flags`: its cached preview is out of date.
inline constexpr int32_t kPreviewOutOfDate = 64;
// Frees the character's cached preview and marks the preview out of date.
void CharDropRenderCache(ObjRef character);
// Takes the character's cached preview out of the cache, to the caller, and marks the
// preview out of date.
std::vector<uint32_t> CharForgetRenderCache(ObjRef character);

}  // namespace bitmaps
