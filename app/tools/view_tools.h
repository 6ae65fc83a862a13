// The view tools, which change or measure the key view without touching the glyph: the hand
// scrolls the view with the pointer; the two magnifiers zoom in or out by a click (one step
// about the click), to a dragged rectangle, or with Control straight to the limit; the ruler
// measures the drag and shows its length in a label beside the pointer that flips to the
// other side at the edges of the view. They act on the application's "KeyView" through its
// zoom messages and make no commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace app::tools {

// A view's scale limits as ZeruViewGetScale answers them.
struct ViewScaleLimits {
  FixedPoint minimum{};
  FixedPoint current{};
  FixedPoint maximum{};
  Fixed step = 2 * kFixedOne;
};
// Whether one more step is possible in that direction (on both axes).
bool MagnifyCanZoom(const ViewScaleLimits& limits, bool zoom_in);

// The magnifier's release: start and current point, the hit distance (a drag within it is a
// click), the view's limits and visible rectangle (glyph units, top the smaller y).
struct MagnifyRequest {
  FixedPoint start{};
  FixedPoint current{};
  FixedPoint hit{};
  ViewScaleLimits limits;
  Rect visible{};
  bool zoom_in = true;
  bool to_limit = false;  // Control held
};
struct MagnifyZoom {
  Fixed scale = 0;
  FixedPoint centre{};
};
// The zoom to make; none when the scale would not change.
std::optional<MagnifyZoom> MagnifyTarget(const MagnifyRequest& request);

// The ruler's line for the anchor and the pointer: with Shift the pointer snaps to the
// horizontal, vertical or diagonal through the anchor; with Alt the line runs from the
// pointer mirrored through the anchor, so that the anchor lies midway.
void RulerEnds(FixedPoint anchor, FixedPoint pointer, uint32_t modifiers, FixedPoint& start, FixedPoint& end);
// The label of a length in glyph units: its user units with three decimals.
std::string RulerLabelText(Fixed length);
// The label's sizes in glyph units: half its width, half its height, the offset beyond the
// pointer, the sideways step (taken times the cosine of the ruler's angle) and one device
// pixel.
struct RulerLabelSizes {
  Fixed half_width = 0;
  Fixed half_height = 0;
  Fixed offset = 0;
  Fixed sideways = 0;
  Fixed pixel = 0;
};
// The centre of the ruler's label: the offset beyond the pointer along the ruler, flipped to
// the other side of the pointer where it would reach the visible rectangle's edges.
FixedPoint RulerLabelCentre(FixedPoint start, FixedPoint end, const Rect& visible, const RulerLabelSizes& sizes);

// Attaches the methods of HandTool, MagnifyTool and RulerTool.
void InstallViewToolMethods();

}  // namespace app::tools
