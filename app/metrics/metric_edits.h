// The edits of a glyph's metrics from the metrics window: a value typed into a cell of the
// metrics table and the arrow-key nudges. Each change is one undoable command on the document
// manager: the advance and the second sidebearing move the advance (number 575, 577 in
// vertical mode), the first sidebearing moves the outline with the advance (1005), a kerning
// value sets the pair in the kerning dictionary of the mode (1021; 0 for a nudge).
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace app::metrics {

// Rows of the metrics table.
enum class MetricRow : int16_t { kGlyph = 1, kAdvance = 2, kFirst = 3, kSecond = 4, kKerning = 5 };

// What a column of the table shows of its glyph (stored units, 16.16).
struct ColumnMetrics {
  ObjRef glyph = kNullObject;
  int32_t code = -1;
  int32_t previous_code = -1;  // the glyph before in the line; -1 for the first column
  Fixed advance = 0, first = 0, second = 0, kern = 0;
  Rect box{};  // the glyph's bounds, an empty glyph's as the table takes it
  bool vertical = false;
};
ColumnMetrics ReadColumnMetrics(ObjRef font, ObjRef glyph, ObjRef previous, bool vertical);

// The bound of advances, sidebearings and kerning in stored units: the font's em (1000 without
// one).
Fixed MetricLimit(ObjRef font);

// A typed value checked for its row: a number (read the same in every locale) in the units the
// user sees, converted to stored units (with the current em scales, which the metrics window
// sets from its font) and answered in them, within the limits: advance 0..limit; kerning
// −limit..limit; a sidebearing keeps the ink from −limit to limit and the resulting advance
// from 0 to limit.
enum class CellCheck { kAccepted, kBad, kOutOfRange };
CellCheck CheckMetricValue(std::string_view text, MetricRow row, const ColumnMetrics& column, Fixed limit,
                           Fixed* value);

// The kerning dictionary of the mode; none when the font has none.
ObjRef KerningDictionaryOf(ObjRef font, bool vertical);

// Records and performs the command that gives the column's glyph `value` (stored units) in the
// row (advance, sidebearings, kerning; kerning is refused for the first column). A font
// without a kerning dictionary for the mode receives one in the same command. False when
// nothing changes.
bool CommitMetricValue(ObjRef manager, ObjRef font, const ColumnMetrics& column, MetricRow row, Fixed value,
                       bool vertical);

// One undoable change of a glyph's advance: the outline (or, unless `move_outline`, the advance
// element) moves by `shift` and the advance becomes `advance`; in vertical mode the vertical
// width follows the advance and the vertical origin moves by `vertical_origin_shift`.
struct AdvanceMove {
  Fixed shift = 0;
  Fixed advance = 0;
  int16_t number = 575;
  bool vertical = false;
  bool move_outline = false;
  Fixed vertical_origin_shift = 0;
};
void MoveAdvance(ObjRef manager, ObjRef glyph, const AdvanceMove& move);

// The arrow-key edit: advance, first or second sidebearing by `step` (stored units: the caller
// converts the user's step with InternalToFontUnits; the advance
// kept within 0..limit), or the kerning with the glyph before (kept within ±limit; nothing for
// the first column). False when nothing changes.
bool NudgeMetric(ObjRef manager, ObjRef font, const ColumnMetrics& column, MetricRow row, Fixed step,
                 bool vertical);

}  // namespace app::metrics
