// The metric tool on the glyph line as the window shows it: a press grabs the selected glyph's
// left, right or kerning line, or a glyph's body; moves give the live values the line and the
// table show; the release records the drag as one undoable command. Device points are the
// glyph area's pixels; the line's geometry is that of its drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "app/metrics/glyph_line_drawing.h"
#include "app/metrics/metric_drag.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::metrics {

// What a press in the glyph area found.
struct LinePress {
  int32_t select = -1;    // the glyph to select (-1: the selection stays)
  bool dragging = false;  // a line or a glyph's body was grabbed
};

// The modifiers and settings of one move.
struct LineMoveKeys {
  bool shift = false, menu_key = false;
  Fixed grid = 0;  // the snap step in stored units (0: no snap)
};

class GlyphLineTool {
 public:
  // `origins` are the line's origins as drawn; `line` the characters of the line (an MList).
  LinePress Begin(ObjRef font, ObjRef line, const LinePicture& picture, std::span<const Fixed> origins,
                  const LineView& view, int x, int y, bool use_kerning, bool vertical, int64_t now_seconds);
  // The live values of the grabbed column after a move to (x, y); none without a drag.
  std::optional<ColumnMetrics> Move(int x, int y, const LineMoveKeys& keys, int64_t now_seconds);
  // Records the drag (one command on the manager) and ends it; false when nothing changed.
  bool End(ObjRef manager, ObjRef font);
  void Cancel() { index_ = -1; }
  bool Active() const { return index_ >= 0; }
  int32_t Index() const { return index_; }
  const MetricDrag& Drag() const { return drag_; }
  std::optional<ColumnMetrics> Live() const { return live_; }

 private:
  MetricDrag drag_;
  std::optional<ColumnMetrics> live_;
  int32_t index_ = -1;
  int start_x_ = 0, start_y_ = 0;
  double scale_ = 1;
  Fixed limit_ = 0;
  bool vertical_ = false;
};

// The line as drawn while a drag shows `live` for the glyph at `index` (whose values were
// `start`): the origins after it move by the change of advance and kerning, and the glyph's
// outline by the change of its first sidebearing (answered in stored units).
Fixed PreviewOrigins(std::vector<Fixed>& origins, int32_t index, const ColumnMetrics& start,
                     const ColumnMetrics& live);

}  // namespace app::metrics
