// The TrueType form of a glyph as last read from or prepared for a TrueType font: metrics,
// box, contour end points, points, instructions and extra bytes. It owns its four lists; a
// list pointer is null when its count is zero.
#pragma once

#include <cstdint>

#include "fontlib/outline/points.h"

namespace fontlib {

// One point: x, y and the point flags, 8 bytes.
struct TT_POINT {
  int16_t x = 0;
  int16_t y = 0;
  uint8_t flags = 0;
  uint8_t padding[3] = {0, 0, 0};
};

class TT_GLYPH_RECORD {
 public:
  uint16_t advanceWidth = 0;
  int16_t leftSideBearing = 0;
  uint16_t advanceHeight = 0;
  int16_t topSideBearing = 0;
  uint8_t setting = 1;  // below 2: the generator uses the font's default
  BOX box;  // empty on creation
  int16_t endPointCount = 0;
  uint16_t* endPoints = nullptr;
  int16_t pointCount = 0;
  TT_POINT* points = nullptr;
  int16_t instructionCount = 0;
  uint8_t* instructions = nullptr;
  uint8_t extraCount = 0;
  uint8_t* extraBytes = nullptr;

  TT_GLYPH_RECORD() { Init(); }
  TT_GLYPH_RECORD(const TT_GLYPH_RECORD&) = delete;
  TT_GLYPH_RECORD& operator=(const TT_GLYPH_RECORD&) = delete;
  ~TT_GLYPH_RECORD() { Free(); }

  void Init();
  // Deletes the lists (counts unchanged).
  void Free();
  void Assign(const TT_GLYPH_RECORD& source);
  // Replaces the extra bytes by a copy of n bytes (none for n <= 0).
  void SetExtraBytes(const uint8_t* bytes, int32_t n);
};

}  // namespace fontlib
