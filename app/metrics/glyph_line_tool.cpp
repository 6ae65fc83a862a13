/*
 * Carries a metric drag from press to release. Begin finds what lies under the pointer and stores
 * the starting values, the scale and the press point; Move turns the pointer's distance into line
 * units and derives live values from them; End hands the drag to CommitDrag. A drag is on exactly
 * while index_ is not negative, and Move and End do nothing otherwise. PreviewOrigins applies live
 * values to a set of origins for display, without touching the document.
 */
#include "app/metrics/glyph_line_tool.h"

#include <algorithm>
#include <cmath>

#include "runtime/collections/mlist.h"
#include "runtime/numeric/em_units.h"

namespace app::metrics {
namespace {

constexpr double kStickyPixels = 10;

Fixed ToFixed(double units) {
  // Clamped while still 64 bits wide, so a far-off point at a tiny scale saturates instead of
  // wrapping.
  return static_cast<Fixed>(std::clamp<int64_t>(std::llround(units * 65536.0), kFixedMin, kFixedMax));
}

Fixed Add(Fixed a, Fixed b) { return static_cast<Fixed>(std::clamp<int64_t>(int64_t(a) + b, kFixedMin, kFixedMax)); }

// The cell and the ink of the glyph at its origin; the box's `top` is its lowest y.
DragBox CellOf(const LineGlyph& g, Fixed origin) {
  // The smaller y goes to the DragBox's bottom and the larger to its top, the order Inside relies
  // on; LineGlyph boxes name these edges the other way round.
  return {origin, std::min(g.box.top, g.box.bottom), Add(origin, g.advance), std::max(g.box.top, g.box.bottom)};
}
DragBox InkOf(const LineGlyph& g, Fixed origin) {
  return {Add(origin, g.box.left), std::min(g.box.top, g.box.bottom), Add(origin, g.box.right),
          std::max(g.box.top, g.box.bottom)};
}
bool Inside(const DragBox& b, Fixed x, Fixed y) { return x >= b.left && x <= b.right && y >= b.bottom && y <= b.top; }

}  // namespace

LinePress GlyphLineTool::Begin(ObjRef font, ObjRef line, const LinePicture& picture, std::span<const Fixed> origins,
                               const LineView& view, int x, int y, bool use_kerning, bool vertical,
                               int64_t now_seconds) {
  // Cleared before anything else, so a press that grabs nothing also ends an earlier drag.
  index_ = -1;
  live_.reset();
  LinePress press;
  const size_t count = std::min(picture.line.size(), origins.size());
  if (count == 0 || view.scale <= 0) return press;
  const double s = view.scale;
  // Inverts the drawing's mapping, with y turned to grow upwards: with left at 20 and a scale of
  // 0.5, device x 120 is line x 200.
  const Fixed ux = ToFixed((x - view.left) / s), uy = ToFixed((view.baseline - y) / s);
  const DragBox visible{ToFixed(-view.left / s), ToFixed((view.baseline - view.height) / s),
                        ToFixed((view.width - view.left) / s), ToFixed(view.baseline / s)};
  const Fixed pixel = ToFixed(1 / s);
  int32_t hit = -1;
  DragMode mode = kDragNone;
  // The selected glyph's lines first, then the body of the first glyph whose ink holds the
  // point (an empty glyph's whole cell).
  if (view.selected >= 0 && view.selected_for_editing && static_cast<size_t>(view.selected) < count) {
    const size_t i = static_cast<size_t>(view.selected);
    mode = MetricHandleHit(ux, uy, CellOf(picture.line[i], origins[i]), visible, pixel, false,
                           view.selected >= 1 && use_kerning);
    if (mode != kDragNone) hit = view.selected;
  }
  // A grabbed line skips this search altogether, and where inks overlap the glyph that comes first
  // in the line wins.
  for (size_t i = 0; hit < 0 && i < count; ++i) {
    const LineGlyph& g = picture.line[i];
    if (Inside(g.empty ? CellOf(g, origins[i]) : InkOf(g, origins[i]), ux, uy)) {
      hit = static_cast<int32_t>(i);
      mode = kDragBody;
    }
  }
  if (hit < 0) return press;
  // Set before the drag is decided, so a glyph that cannot be dragged is still selected.
  press.select = hit;
  const LineGlyph& g = picture.line[static_cast<size_t>(hit)];
  drag_ = MetricDrag{};
  drag_.mode = GrabFeedback(mode, g.empty, hit > 0);
  if (ModeOf(drag_.mode) == kDragNone) return press;  // an empty glyph's body stays
  const ObjRef glyph = MListAt(line, hit);
  const ObjRef previous = hit > 0 ? MListAt(line, hit - 1) : kNullObject;
  // These values are the base against which the live ones are worked out, so they are read once,
  // at the press.
  drag_.start = ReadColumnMetrics(font, glyph, previous, vertical);
  drag_.cell = CellOf(g, origins[static_cast<size_t>(hit)]);
  drag_.ink = InkOf(g, origins[static_cast<size_t>(hit)]);
  drag_.start_seconds = now_seconds;
  index_ = hit;
  start_x_ = x;
  start_y_ = y;
  // The scale of the press is kept, so the whole drag converts pixels to units by one measure.
  scale_ = s;
  limit_ = MetricLimit(font);
  vertical_ = vertical;
  press.dragging = true;
  return press;
}

std::optional<ColumnMetrics> GlyphLineTool::Move(int x, int y, const LineMoveKeys& keys, int64_t now_seconds) {
  if (!Active()) return std::nullopt;
  DragMove move;
  // Distances run from the press point, not from the previous move, so rounding does not add up
  // along the drag.
  move.dx = ToFixed((x - start_x_) / scale_);
  move.dy = ToFixed((start_y_ - y) / scale_);
  move.shift = keys.shift;
  move.menu_key = keys.menu_key;
  move.grid = keys.grid;
  // The zone is fixed in pixels and so shrinks in units as the line is magnified: 20 units at a
  // scale of 0.5, 5 units at 2.
  move.zone = ToFixed(kStickyPixels / scale_);
  move.now_seconds = now_seconds;
  move.limit = limit_;
  const DragStep step = StepDrag(drag_, move);
  live_ = ApplyDrag(drag_, step);
  return live_;
}

bool GlyphLineTool::End(ObjRef manager, ObjRef font) {
  if (!Active()) return false;
  // The tool is already inactive when the command is recorded; drag_ is left as it is, since
  // CommitDrag reads it.
  index_ = -1;
  live_.reset();
  return CommitDrag(manager, font, drag_, vertical_);
}

Fixed PreviewOrigins(std::vector<Fixed>& origins, int32_t index, const ColumnMetrics& start,
                     const ColumnMetrics& live) {
  // An index outside the line leaves the origins alone and answers no shift.
  if (index < 0 || static_cast<size_t>(index) >= origins.size()) return 0;
  const Fixed kern = Add(live.kern, -start.kern), advance = Add(live.advance, -start.advance);
  origins[static_cast<size_t>(index)] = Add(origins[static_cast<size_t>(index)], kern);
  // Later glyphs move by both changes, the dragged one by its kerning alone. With kerning up 10,
  // advance up 30 and first sidebearing up 5, its origin moves 10, those after it 40, and the
  // answer is 5.
  for (size_t j = static_cast<size_t>(index) + 1; j < origins.size(); ++j) origins[j] = Add(origins[j], Add(kern, advance));
  return Add(live.first, -start.first);
}

}  // namespace app::metrics
