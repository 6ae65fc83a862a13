// The embedded bitmap strikes of a font ('EBLC' with 'EBDT', or Apple's 'bloc' with 'bdat'):
// per strike its pixels per em and bit depth, and per glyph of a depth-1 strike its metrics
// and its image as byte-aligned rows from the top.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace truetype {

struct SbitGlyph {
  uint16_t glyph = 0;
  int32_t width = 0, height = 0;
  int32_t bearingX = 0, bearingY = 0;  // the image's top-left corner from the origin
  int32_t advance = 0;
  int32_t rowBytes = 0;
  std::vector<uint8_t> rows;  // height rows of rowBytes bytes, top row first; 1 bits are ink
};

struct SbitStrike {
  uint8_t ppem = 0;
  uint8_t bitDepth = 0;
  int8_t ascender = 0, descender = 0;  // the horizontal line metrics' first two values
  std::vector<SbitGlyph> glyphs;  // only for strikes of bit depth 1
};

// Every strike with the glyphs of its depth-1 images (composite images are left out). What
// lies outside the tables is skipped; the work and the images kept grow with the tables'
// bytes, never with the glyph ranges they claim.
std::vector<SbitStrike> ReadBitmapStrikes(std::span<const uint8_t> eblc, std::span<const uint8_t> ebdt);

}  // namespace truetype
