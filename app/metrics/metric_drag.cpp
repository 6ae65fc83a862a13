/*
 * A click is matched to a line of the cell, and the drag then lives in a MetricDrag. Moves are
 * measured from the start point, not from the previous move: StepDrag snaps, holds and limits the
 * distance and records it, and ApplyDrag adds it to the values at the grab for display. CommitDrag
 * stores the recorded distances. It also reads the outline flag from drag.mode, which StepDrag
 * does not update, so the caller has to carry the step's feedback over before committing.
 */
#include "app/metrics/metric_drag.h"

#include <algorithm>
#include <cstdlib>

#include "app/metrics/glyph_line_layout.h"
#include "app/undo/commands.h"
#include "model/edit/edit_command.h"
#include "model/edit/element_refs.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"

namespace app::metrics {
namespace {

constexpr int16_t kCommandWidth = 575, kCommandVerticalWidth = 577, kCommandSidebearing = 1005,
                  kCommandMoveOutline = 1022;
constexpr int64_t kStickySeconds = 1;

int64_t Distance(Fixed a, Fixed b) { return std::llabs(int64_t(a) - b); }
Fixed Sum(int64_t v) { return Fixed(std::clamp<int64_t>(v, kFixedMin, kFixedMax)); }

// base + dx on the grid, minus base.
Fixed Snapped(Fixed base, Fixed dx, Fixed grid) {
  // The resulting value lands on the grid, not the distance: base 103, dx 4 and grid 10 give 107,
  // rounded to 110, so 7 is returned. Halves go away from zero.
  if (grid <= 0) return dx;
  const int64_t moved = int64_t(base) + dx;
  const int64_t steps = (moved >= 0 ? moved + grid / 2 : moved - grid / 2) / grid;
  return Sum(steps * grid - base);
}

}  // namespace

DragMode MetricHandleHit(Fixed x, Fixed y, const DragBox& cell, const DragBox& visible, Fixed pixel, bool lines_hidden,
                         bool kerning_allowed) {
  const int64_t reach = int64_t(pixel) * 4, band = int64_t(pixel) * 11;
  const bool in_band = int64_t(y) - visible.bottom > band && int64_t(visible.top) - y > band;
  if (lines_hidden && !in_band) return kDragNone;
  constexpr int64_t kFar = int64_t(32766) << 16;
  // The kerning distance starts one above the limit because its test below is <=; otherwise no hit
  // at all would count as kerning.
  int64_t d_left = kFar, d_right = kFar, d_kern = kFar + 1;
  if (Distance(x, cell.left) <= reach) d_left = Distance(x, cell.left);
  if (Distance(x, cell.right) <= reach) {
    // Kerning is tried only where the right line is out of reach, so in a narrow cell the right
    // line shuts it out even when the middle is nearer.
    d_right = Distance(x, cell.right);
  } else if (kerning_allowed) {
    const Fixed middle = Sum((int64_t(cell.left) + cell.right) / 2);
    if (Distance(x, middle) <= reach) d_kern = Distance(x, middle);
  }
  DragMode mode = kDragNone;
  int64_t best = kFar;
  if (d_left < best) mode = kDragLeft, best = d_left;
  if (d_right < best) mode = kDragRight, best = d_right;
  if (d_kern <= best) mode = kDragKerning;
  return mode;
}

uint16_t GrabFeedback(DragMode mode, bool empty_glyph, bool after_first) {
  switch (mode) {
    // An empty glyph gets no mode bits, so ModeOf yields kDragNone and its body does not move.
    // 0x85 joins the side lines, glyph and outline-moved flags.
    case kDragBody: return empty_glyph ? (after_first ? 3 : 1) : kDragBody | 0x85;
    case kDragLeft:
    case kDragRight: return mode | kFeedbackSideLines | (empty_glyph ? 0 : kFeedbackGlyph);
    case kDragKerning: return kDragKerning | 0x1042 | (empty_glyph ? 0 : 0x84);
    case kDragNone: break;
  }
  return 0;
}

DragStep StepDrag(MetricDrag& drag, const DragMove& move) {
  DragStep step;
  step.feedback = drag.mode;
  const uint16_t mode = ModeOf(drag.mode);
  const ColumnMetrics& s = drag.start;
  Fixed dx = move.dx, dy = 0;
  // The value to align on the grid; the left line uses 0, so there the distance itself is snapped.
  const Fixed base = mode == kDragBody ? s.first : mode == kDragRight ? s.advance : mode == kDragKerning ? s.kern : 0;
  dx = Snapped(base, dx, move.grid);
  // A click with a small shake changes nothing: the drag acts once it leaves the zone or after
  // a second, at once with the menu key.
  if (!drag.sticky || move.menu_key) {
    drag.sticky = false;
  } else {
    // The move that ends the hold still returns the old dx; the next one applies its full distance
    // from the start.
    if (Distance(dx, 0) > move.zone || move.now_seconds - drag.start_seconds > kStickySeconds) drag.sticky = false;
    dx = drag.last_dx;
  }
  const Fixed limit = move.limit;
  const int64_t L = limit;
  switch (mode) {
    case kDragLeft:
      if (move.menu_key) step.feedback |= kFeedbackOutlineMoved;
      step.feedback |= kFeedbackLeftMoved;
      if (!move.menu_key) dx = ClampDelta(drag.cell.left, Sum(drag.ink.left + L), Sum(drag.ink.right - L), dx);
      dx = ClampDelta(drag.cell.left, drag.cell.right, Sum(drag.cell.right - L), dx);
      break;
    case kDragRight:
      if (move.menu_key) step.feedback |= kFeedbackOutlineMoved;
      step.feedback |= kFeedbackRightMoved;
      dx = ClampDelta(drag.cell.right, Sum(drag.cell.left + L), drag.cell.left, dx);
      if (move.menu_key) {
        // The outline travels along here, so its ink is held within one em of the cell's left edge
        // as well.
        dx = ClampDelta(drag.ink.left, Sum(int64_t(drag.ink.left) - drag.ink.right + drag.cell.left + L),
                        Sum(drag.cell.left - L), dx);
      }
      break;
    case kDragBody:
      dx = move.shift ? 0
                      : ClampDelta(drag.ink.left, Sum(int64_t(drag.ink.left) - drag.ink.right + drag.cell.left + L),
                                   Sum(drag.cell.left - L), dx);
      if (move.shift || move.menu_key) {
        dy = drag.sticky ? drag.last_dy : move.dy;
        dy = ClampDelta(drag.ink.bottom, Sum(L - (int64_t(drag.ink.top) - drag.ink.bottom)), -limit, dy);
      }
      break;
    case kDragKerning: dx = ClampDelta(s.kern, limit, -limit, dx); break;
    default: break;
  }
  step.dx = dx;
  step.dy = dy;
  drag.last_dx = dx;
  drag.last_dy = dy;
  return step;
}

ColumnMetrics ApplyDrag(const MetricDrag& drag, const DragStep& step) {
  ColumnMetrics c = drag.start;
  const bool travels = (step.feedback & kFeedbackOutlineMoved) != 0;
  const int64_t dx = step.dx;
  switch (ModeOf(drag.mode)) {
    case kDragBody:
      c.first = Sum(c.first + dx);
      c.second = Sum(c.second - dx);
      break;
    case kDragLeft:
      // With advance 600, sidebearings 50 and 50 and dx 20, the advance becomes 580 and the first
      // sidebearing 30; if the outline travels, the second becomes 30 instead.
      c.advance = Sum(c.advance - dx);
      (travels ? c.second : c.first) = Sum(int64_t(travels ? c.second : c.first) - dx);
      break;
    case kDragRight:
      c.advance = Sum(c.advance + dx);
      (travels ? c.first : c.second) = Sum(int64_t(travels ? c.first : c.second) + dx);
      break;
    case kDragKerning: c.kern = Sum(c.kern + dx); break;
    default: break;
  }
  return c;
}

bool CommitDrag(ObjRef manager, ObjRef font, const MetricDrag& drag, bool vertical) {
  if (drag.last_dx == 0 && drag.last_dy == 0) return false;
  const uint16_t mode = ModeOf(drag.mode);
  const ColumnMetrics& s = drag.start;
  if (s.glyph == kNullObject) return false;
  if (mode == kDragLeft || mode == kDragRight) {
    // The change of the advance: moving the left line to the right narrows the glyph, so its sign
    // is turned.
    const Fixed d = mode == kDragLeft ? -drag.last_dx : drag.last_dx;
    const bool travels = (drag.mode & kFeedbackOutlineMoved) != 0;
    // The outline keeps its place relative to the new origin, or moves with the old one.
    const bool stays = (mode == kDragLeft) == travels;
    AdvanceMove move;
    move.shift = stays || vertical ? 0 : d;
    move.advance = Sum(int64_t(s.advance) + d);
    move.number = vertical ? kCommandVerticalWidth : (stays ? kCommandWidth : kCommandSidebearing);
    move.vertical = vertical;
    move.move_outline = true;
    move.vertical_origin_shift = vertical && mode == kDragLeft ? d : 0;
    MoveAdvance(manager, s.glyph, move);
    return true;
  }
  if (mode == kDragBody) {
    XformRecord transform{};
    // In vertical mode the axes are turned by a quarter: a drag of (30, 10) in the line becomes
    // (10, -30) in the glyph.
    XformSetTranslate(transform, vertical ? drag.last_dy : drag.last_dx, vertical ? -drag.last_dx : drag.last_dy);
    EditRequest request;
    request.character = s.glyph;
    request.kind = ElementKind(kTagPath);
    request.code = kCodeWholeOutline;
    request.transform = &transform;
    request.join_tolerance = kNoJoining;
    request.target = manager;
    request.number = kCommandMoveOutline;
    const ObjRef command = CharEditPoints(request);
    WithCleanupOnFailure([&] { app::undo::DMPerformCommand(manager, command); }, [&] { SendFree(command); });
    return true;
  }
  if (mode == kDragKerning) {
    // Passed as the new absolute value, not as a distance.
    return CommitMetricValue(manager, font, s, MetricRow::kKerning, Sum(int64_t(s.kern) + drag.last_dx), vertical);
  }
  return false;
}

}  // namespace app::metrics
