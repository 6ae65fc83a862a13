// Changes of the metrics window's line of glyphs: replacing the selected glyph by one some
// codes further on, stepping through the font's kerning pairs, moving the selection with the
// keys, the table's columns of the line, and equalizing the selected glyph's sidebearings.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/metrics/metric_edits.h"
#include "runtime/core/object.h"

namespace app::metrics {

// A new line (an MList the caller releases) with the glyph at `index` replaced by the glyph
// `delta` codes further on, wrapping once around the font's maxChars (the glyph is made when
// the font has none). None when the line is empty or the index is outside it.
ObjRef LineWithSteppedGlyph(ObjRef font, ObjRef line, int32_t index, int32_t delta);

// The glyph row's typed text: the first glyph the text names (a code of the font), or -1 when
// it names none. A new line (the caller releases it) with that glyph at `index`; none when
// the text names no glyph of the font or the same glyph as before.
int32_t FirstGlyphOfText(ObjRef font, std::string_view text);
ObjRef LineWithTypedGlyph(ObjRef font, ObjRef line, int32_t index, std::string_view text);

// The next (or previous) kerning pair after the pair ending at `selected`, wrapping around the
// dictionary: the new line (the caller releases it) and the new selected index (the right
// glyph of the pair). With no glyph before the selection the dictionary's first pair is put
// at the front. Nothing (a none line) when the font has no pairs for the mode.
struct PairStep {
  ObjRef line = kNullObject;
  int32_t selected = -1;
};
PairStep KerningPairStep(ObjRef font, ObjRef line, int32_t selected, bool backward, bool vertical);

// The selection after a key: Tab (+1, Shift −1), Left −1, Right +1, wrapping at both ends.
int32_t WrappedSelection(int32_t selected, int32_t step, int32_t count);

// The table's column of every glyph of the line (kerning with the glyph before).
std::vector<ColumnMetrics> LineColumns(ObjRef font, ObjRef line, bool vertical);
// After a live change of the column at `index`: every column showing that glyph takes the new
// advance and sidebearings, and every column after a glyph of the previous column's code takes
// the kerning (none for the first column).
void SetColumnData(std::vector<ColumnMetrics>& columns, int32_t index, const ColumnMetrics& data);

// Equalizes the sidebearings of a glyph with an outline: the outline moves to the middle of its
// advance, or with `move_width` the advance moves so that the right sidebearing equals the left
// one. One command (number 580); false when nothing changes.
bool EqualizeGlyph(ObjRef manager, ObjRef glyph, bool move_width);

}  // namespace app::metrics
