/*
 * Moves a point onto nearby outline points, metric lines or guides. CharSnapPoint tries the
 * sources in that order: a hit on an outline point ends the search, while metric lines and guides
 * build on each other through the shared output point and the remaining distance. Outline points
 * are found by a triple walk that carries its state in a PointSnap.
 */
#include "model/edit/snapping.h"

#include <algorithm>
#include <cstdlib>

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"

namespace {

// The difference is taken in 64 bits because two coordinates of opposite sign can lie further
// apart than a Fixed holds; such distances are capped at the largest Fixed.
Fixed Distance(Fixed a, Fixed b) { return static_cast<Fixed>(std::min<int64_t>(std::llabs(int64_t{a} - b), 0x7FFFFFFF)); }

struct PointSnap {
  Fixed tolerance;
  FixedPoint at;
  bool axes_apart;
  bool x_snapped = false;
  bool y_snapped = false;
};

bool SnapToTriple(TripleWalkRecord& r, void* data) {
  auto& s = *static_cast<PointSnap*>(data);
  const PathPoint& p = r.triple.on;
  const bool x_near = Distance(p.x, s.at.x) <= s.tolerance;
  const bool y_near = Distance(p.y, s.at.y) <= s.tolerance;
  if (!s.axes_apart) {
    // Nearness is tested per axis, so the catch area is a square: with tolerance 4 a point off by
    // 4 on both axes still snaps. The first triple that fits ends the walk, with no ranking by
    // distance.
    if (!x_near || !y_near) return false;
    s.at = {p.x, p.y};
    s.x_snapped = s.y_snapped = true;
    return true;
  }
  if (x_near) {
    s.at.x = p.x;
    s.x_snapped = true;
  }
  if (y_near) {
    s.at.y = p.y;
    s.y_snapped = true;
  }
  return s.x_snapped && s.y_snapped;
}

// Moves `value` onto `line` when it is strictly closer than the best distance so far.
bool SnapAxis(Fixed value, Fixed line, Fixed& best, Fixed& snapped) {
  const Fixed d = Distance(value, line);
  if (d >= best) return false;
  best = d;
  snapped = line;
  return true;
}

}  // namespace

bool PathSnapToPoint(ObjRef path, Fixed tolerance, Fixed x, Fixed y, FixedPoint& out) {
  PointSnap s{tolerance, {x, y}, GetPref(kPrefSnapAxesApart) != 0};
  if (path != kNullObject) PathTripleForAll(path, SnapToTriple, &s);
  out = s.at;
  // One snapped axis is enough for a true answer, and CharSnapPoint then leaves out the metric
  // lines for the other axis too.
  return s.x_snapped || s.y_snapped;
}

bool CharSnapToMetrics(ObjRef character, Fixed tolerance, Fixed x, Fixed y, FixedPoint& out, Fixed& remaining) {
  out = {x, y};
  Fixed best_x = tolerance, best_y = tolerance;
  // Each line is measured from the original x and competes through best_x, so the nearest wins and
  // a tie stays with the earlier line. With tolerance 10, width 500 and x = 494, the line at 0 is
  // too far and the width takes x to 500, leaving best_x at 6.
  bool snapped = SnapAxis(x, 0, best_x, out.x);
  snapped |= SnapAxis(x, TagReal(character, kTagWidth), best_x, out.x);
  const ObjRef font = CharFont(character);
  snapped |= SnapAxis(y, 0, best_y, out.y);
  if (font != kNullObject) {
    snapped |= SnapAxis(y, TagReal(font, kTagAscent), best_y, out.y);
    // The descent is stored as a distance below the baseline, so 200 means the line y = -200.
    snapped |= SnapAxis(y, -TagReal(font, kTagDescent), best_y, out.y);
  }
  remaining = std::max(best_x, best_y);
  return snapped;
}

bool CharSnapPoint(ObjRef character, ObjRef guide_holder, Fixed tolerance, Fixed x, Fixed y, FixedPoint& out,
                   uint32_t which) {
  out = {x, y};
  if ((which & kSnapToPoints) && character != kNullObject && TagKnown(character, kTagPath) &&
      PathSnapToPoint(TagObject(character, kTagPath), tolerance, x, y, out)) {
    return true;
  }
  if (!(which & kSnapToMetricsAndGuides) || character == kNullObject) return false;
  Fixed remaining = tolerance;
  bool snapped = CharSnapToMetrics(character, tolerance, x, y, out, remaining);
  if (guide_holder != kNullObject && TagKnown(guide_holder, kTagGuidelines)) {
    const ObjRef guides = TagObject(guide_holder, kTagGuidelines);
    if (guides != kNullObject) snapped |= Send(guides, kMsgGLSnap, remaining, out.x, out.y, &out) != 0;
  }
  return snapped;
}
