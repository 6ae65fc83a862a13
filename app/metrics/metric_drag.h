// The metric tool's drag on the glyph line: which line of the selected glyph a click grabs
// (its left or right metric line, its kerning line) or whether it grabs a glyph's body, how
// far a move may take it (snapped to the grid, held still in a small zone at the start, kept
// within the font's em), the values the table shows while it moves, and the one undoable
// command that records the drag when the mouse is released.
#pragma once

#include <cstdint>

#include "app/metrics/metric_edits.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::metrics {

// The mode of a drag (the high nibble of the second byte) and the feedback flags the glyph
// line draws it with.
enum DragMode : uint16_t { kDragNone = 0, kDragBody = 0x100, kDragLeft = 0x200, kDragRight = 0x400, kDragKerning = 0x800 };
inline constexpr uint16_t kFeedbackSideLines = 1, kFeedbackKerningLine = 2, kFeedbackGlyph = 4, kFeedbackLeftMoved = 0x10,
                          kFeedbackRightMoved = 0x20, kFeedbackKerningMoved = 0x40, kFeedbackOutlineMoved = 0x80,
                          kFeedbackMarkersOnly = 0x1000;
inline uint16_t ModeOf(uint16_t word) { return word & 0x0F00; }

// A box in line coordinates, y up.
struct DragBox {
  Fixed left = 0, bottom = 0, right = 0, top = 0;
};

// The line grabbed near the selected glyph's cell at (x, y): left, right or (from the second
// glyph on, with kerning shown) kerning line within 4 pixels; with the lines hidden only more
// than 11 pixels inside the top and bottom of the visible area. Ties go to the left line over
// the right one and to the kerning line over the left one. kDragNone when none.
DragMode MetricHandleHit(Fixed x, Fixed y, const DragBox& cell, const DragBox& visible, Fixed pixel, bool lines_hidden,
                         bool kerning_allowed);

// The drawing flags a grab starts with.
uint16_t GrabFeedback(DragMode mode, bool empty_glyph, bool after_first);

// The drag's state from the grab to the release.
struct MetricDrag {
  uint16_t mode = kDragNone;  // mode word with its feedback flags
  ColumnMetrics start;        // the column's values at the grab
  DragBox cell, ink;          // the hit glyph's cell and ink in the line
  bool sticky = true;
  int64_t start_seconds = 0;
  Fixed last_dx = 0, last_dy = 0;
};

// What the modifiers and settings of one move are.
struct DragMove {
  Fixed dx = 0, dy = 0;       // from the start point
  bool shift = false, menu_key = false;
  Fixed grid = 0;             // snap step (0: no snap)
  Fixed zone = 0;             // the sticky zone: 10 pixels
  int64_t now_seconds = 0;
  Fixed limit = 1000 * 65536;  // the font's em
};

// The distances a move applies after snap, the sticky start and the limits, with the feedback
// word it is drawn with; records them as the last applied ones.
struct DragStep {
  Fixed dx = 0, dy = 0;
  uint16_t feedback = 0;
};
DragStep StepDrag(MetricDrag& drag, const DragMove& move);

// The column's values while the drag applies `step`.
ColumnMetrics ApplyDrag(const MetricDrag& drag, const DragStep& step);

// Records the released drag as one command (advance lines 575 or 1005, 577 in vertical mode;
// the body 1022; kerning 1021) and performs it. False when nothing moved.
bool CommitDrag(ObjRef manager, ObjRef font, const MetricDrag& drag, bool vertical);

}  // namespace app::metrics
