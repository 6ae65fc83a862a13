// One document character as the font library's kit-based autohinter takes it: its own
// contours flattened into a point list in the library's units and its font's y zones, hinted
// as a one-master library glyph by the application's driver, whose stems go back through a
// transfer receiver.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/auto_hint_driver.h"
#include "runtime/core/object.h"

namespace fontlib {
class zt2qlm_transfer;
}

namespace bridge {

// Point kinds: a path's start, the end of a line, one of a curve's three points.
enum : int32_t { kAutohintCurvePoint = 3, kAutohintLinePoint = 1, kAutohintMovePoint = 4 };

struct AutohintPoint {
  int32_t x = 0, y = 0, kind = 0;
};

struct AutohintInput {
  int32_t upm = 0;
  std::vector<AutohintPoint> points;
  std::vector<int32_t> zones;       // bottom and top of each primary zone
  std::vector<int32_t> otherZones;  // bottom and top of each other zone
  std::vector<int32_t> stemsH, stemsV;
};

struct CharacterAutohintState {
  std::unique_ptr<AutohintInput> input;
};

// Fills the state's input from the character's own contours (components passed over) and
// its font's y zones, in the library's units (the unit pair of the character's font must be
// in force). A character without a path leaves the state without input.
void BuildAutohintInput(CharacterAutohintState* state, ObjRef character);

// The application's driver: the kit engine with the zones and stems of an input.
class CQlmAutohint : public fontlib::CAutoHint {
 public:
  CQlmAutohint(int32_t flagWord, const AutohintInput& input);
};

// Hints the point list; the stems found go to the receiver. The number of stems, 0 for an
// input without points, -1 without an input. `missing` receives what the kit lacks, if
// anything.
int AutohintPointList(const AutohintInput* input, fontlib::zt2qlm_transfer* receiver,
                      std::string* missing = nullptr);

}  // namespace bridge
