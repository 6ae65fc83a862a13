/*
 * Moves a pointer position onto the nearest thing the view's switches allow and answers which kind
 * won. The incoming point is kept aside: the grid rounds the working copy, while path points and
 * then guides are measured from the kept position, so rounding never changes what counts as near.
 * The last kind and the sound player sit in one static state shared by all views; calls without
 * sound leave it alone.
 */
#include "app/outline/outline_snap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/outline/outline_view.h"
#include "app/tools/guides.h"
#include "app/tools/tool_framework.h"
#include "model/document/tag_access.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"

namespace {

constexpr int kSnapPrefGeneral = 47;
constexpr int kSoundByte = 17;

struct SnapState {
  int last_kind = kSnapNone;
  std::function<void(int)> player;
};
SnapState& State() {
  static SnapState state;
  return state;
}

struct NearestPoint {
  FixedPoint from;
  Fixed tolerance;
  bool found = false;
  Fixed best = 0;
  FixedPoint at{0, 0};
};

// The distance is the larger of the two offsets, so the catch area is a square: with a tolerance
// of 4, offsets 3 and 4 hit at distance 4, while 5 and 0 miss. On a tie the triple walked first is
// kept.
bool ConsiderTriple(TripleWalkRecord& r, void* data) {
  auto& n = *static_cast<NearestPoint*>(data);
  const Fixed dx = std::abs(r.triple.on.x - n.from.x), dy = std::abs(r.triple.on.y - n.from.y);
  if (dx > n.tolerance || dy > n.tolerance) return false;
  const Fixed distance = std::max(dx, dy);
  if (!n.found || distance < n.best) {
    n.found = true;
    n.best = distance;
    n.at = {r.triple.on.x, r.triple.on.y};
  }
  return false;
}

bool SnapToGuidesOf(ObjRef character, Fixed tolerance, FixedPoint from, FixedPoint& p) {
  const ObjRef guides = character != kNullObject ? TagObject(character, kTagGuidelines) : kNullObject;
  if (guides == kNullObject || !IsKindOf(guides, kClassGuidelines)) return false;
  // GLSnap writes to a copy, so a miss leaves the caller's grid-rounded point as it was.
  FixedPoint snapped = p;
  if (!GLSnap(guides, tolerance, from.x, from.y, snapped)) return false;
  p = snapped;
  return true;
}

// Going straight from one point to another is silent because the kind stays 1; passing through
// kSnapNone in between makes the next snap sound again.
void PlayOnChange(int kind) {
  SnapState& s = State();
  if (kind != kSnapNone && kind != s.last_kind) {
    const auto* general = static_cast<const uint8_t*>(GetPrefPtr(kSnapPrefGeneral));
    if (general != nullptr && general[kSoundByte] != 0 && s.player) s.player(kind);
  }
  s.last_kind = kind;
}

}  // namespace

Fixed RoundToStep(Fixed value, double step) {
  if (step <= 0) return value;
  const double v = FixedToDouble(value);
  // With a step of 10, 25 gives 30 and -25 gives -20, since floor(-2.5 + 0.5) is -2.
  const double r = step * std::floor(v / step + 0.5) * 65536.0;
  return static_cast<Fixed>(r < 0 ? -std::floor(-r + 0.5) : std::floor(r + 0.5));
}

int SnapOutlinePoint(const OutlineView& view, FixedPoint& p, bool sound) {
  const ObjRef tool = view.CurrentTool();
  // Free drawing leaves before the grid step, so its positions stay exactly as the pointer gave
  // them.
  if (tool != kNullObject && ClassOf(tool) == kClassFreehandTool) return kSnapNone;
  const uint32_t state = view.State();
  const Fixed tolerance = ToolHitTolerance(true);
  const FixedPoint from = p;
  if (state & kViewSnapGrid) {
    const double step = FixedToDouble(InternalToFontUnits(static_cast<Fixed>(GetPref(kPrefGridStep))));
    p = {RoundToStep(p.x, step), RoundToStep(p.y, step)};
  }
  int kind = kSnapNone;
  const ObjRef edited = view.EditedCharacter();
  const ObjRef path = edited != kNullObject ? TagObject(edited, kTagPath) : kNullObject;
  if ((state & kViewSnapPoints) && path != kNullObject) {
    NearestPoint n{from, tolerance};
    PathTripleForAll(path, ConsiderTriple, &n);
    if (n.found) {
      p = n.at;
      kind = kSnapPoint;
    }
  }
  if (kind == kSnapNone && (state & kViewSnapGuides)) {
    if (SnapToGuidesOf(view.Character(), tolerance, from, p) || SnapToGuidesOf(view.GuidesCharacter(), tolerance, from, p)) {
      kind = kSnapGuide;
    }
  }
  if (sound) PlayOnChange(kind);
  return kind;
}

FixedPoint ClampToViewFrame(FixedPoint p) {
  constexpr Fixed reach = 1000 << 16;
  return {std::clamp(p.x, -reach, reach), std::clamp(p.y, -reach, reach)};
}

void SetSnapSoundPlayer(std::function<void(int kind)> player) { State().player = std::move(player); }
void ResetSnapSound() { State().last_kind = kSnapNone; }
