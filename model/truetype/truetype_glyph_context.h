// The state that the TrueType writer and reader hand to the glyph conversions, the
// composite pass and the instruction generators, and the writer's services they call.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/io/stream.h"

// What the glyph conversions ask of the TrueType writer and reader that own the context.
class TrueTypeGlyphServices {
 public:
  virtual ~TrueTypeGlyphServices() = default;
  // The glyph object of an index (read or written so far), or none.
  virtual ObjRef GlyphAt(int32_t index) = 0;
  // The glyph index the writer gives a character number (0 when unknown).
  virtual uint16_t GlyphOfChar(int32_t character) = 0;
  // The character number of a glyph index (0xFFFF beyond the table).
  virtual int32_t CharOfGlyph(int32_t index) = 0;
};

// Bits of the option flags (the second word of the writer's TrueType options).
inline constexpr uint32_t kTTOptionInstruct = 0x1;
inline constexpr uint32_t kTTOptionScanTypeDropouts = 0x4;
inline constexpr uint32_t kTTOptionScanTypeSmart = 0x8;

// CVT kinds: entries B(k) up to B(k+1) - 1.
enum CvtKind : int32_t {
  kCvtBottomZones = 0,
  kCvtTopZones = 1,
  kCvtXStems = 2,
  kCvtYStems = 3,
  kCvtOtherWidths = 4,
  kCvtXSerifs = 5,
  kCvtYSerifs = 6,
};

// Vector states of the generators: both vectors on x, or both on y.
inline constexpr uint16_t kVectorsX = 5;
inline constexpr uint16_t kVectorsY = 10;

struct TrueTypeGlyphContext {
  TrueTypeGlyphServices* services = nullptr;
  std::vector<uint32_t> loca;                     // glyph offsets into the 'glyf' data
  std::vector<std::pair<uint16_t, int16_t>> hmtx;  // advance width, left side bearing
  std::vector<int16_t> cvt;
  ObjRef font = kNullObject;
  StreamRef stream;  // positioned on the 'glyf' data
  ObjRef current_glyph = kNullObject;
  ObjRef current_composite = kNullObject;
  int32_t glyf_base = 0;
  int32_t character_number = 0;
  int32_t glyph_index = 0;
  int32_t space_character = -1;
  uint16_t next_glyph_index = 0;
  uint16_t point_count = 0;
  // 'maxp' composite maxima.
  uint16_t max_composite_points = 0;
  uint16_t max_composite_contours = 0;
  uint16_t max_component_elements = 0;
  uint16_t max_component_depth = 0;
  // Instructions.
  uint32_t option_flags = 0;
  uint16_t cvt_bounds[8] = {};
  uint16_t max_stack = 0;
  uint16_t max_instructions = 0;
  uint16_t vector_state = kVectorsX;
  int16_t freedom_angle = 0;
  int16_t projection_angle = 0;
};
