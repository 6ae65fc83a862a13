// The kit's glyph text ("bez"): one master of a glyph's outline written for the kit, and the
// kit's hinted answer read back as the hint records it delivers along the path (the hints in
// force before the first element, then one group per change of hints).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fontlib {

class GLYPH;

// Path elements: -1 before the first element, then move, line, curve and close.
enum : int32_t { kKitStart = -1, kKitMove = 0, kKitLine = 1, kKitCurve = 2, kKitClose = 3 };

struct KitHintRecord {
  int16_t groupSize = 0;  // on a group's first record: the records in the group
  uint8_t changed = 0;    // on a group's first record: the group replaces the hints in force
  uint8_t vertical = 0;   // 1: an x extent (vertical stem), 0: a y extent
  int32_t position = 0;
  int32_t width = 0;
};

struct KitElement {
  int32_t kind = kKitStart;
  int32_t total = 0;  // records delivered up to and with this element
};

struct KitAnswer {
  std::vector<KitElement> elements;
  std::vector<KitHintRecord> records;
};

// The master's path after the glyph's name (a comment line, when the name is short printable
// ASCII): move, line and cubic nodes (quadratic nodes add nothing), a close before every move
// but the first and one at the end.
std::string WriteKitGlyph(const GLYPH& glyph, int32_t master);
// Members of three-stem groups (rm, rv) are read as stems of their direction. Nothing for
// text that is not a hinted glyph (unknown structure, a number that does not fit,
// an element with too few numbers).
std::optional<KitAnswer> ReadKitAnswer(std::span<const uint8_t> text);

}  // namespace fontlib
