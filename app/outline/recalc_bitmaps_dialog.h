// Recalculate Bitmaps: which of the document's stored bitmap sizes to render again from the
// outlines, for which glyphs (all, changed, selected or missing ones) and whether to keep the
// glyph shapes or the line spacing; "Recalculate" runs the strike generator. The choices are
// a preference.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/object.h"

namespace app::outline {

inline constexpr int32_t kRecalcBitmapsDialog = 172;
inline constexpr int kPrefRecalcBitmaps = 50;
// Dialog 172's items.
inline constexpr int16_t kRecalcSizes = 5, kRecalcAll = 6, kRecalcChanged = 7, kRecalcSelected = 8, kRecalcMissing = 9;
inline constexpr int16_t kPreserveShapes = 10, kPreserveSpacing = 11;

// Which glyphs (1 all, 2 changed only, 3 selected only, 4 missing only) and what to keep
// (1 glyph shapes, 2 line spacing).
struct RecalcChoices {
  int16_t which = 1;
  int16_t preserve = 1;
};
void RecalcBitmapsDefaults(RecalcChoices& choices);
// The generator's flags for the choices.
uint32_t RecalcBitmapsFlags(const RecalcChoices& choices);

// Parses the sizes and runs the generator over the font's document; nothing when the text
// does not parse.
void RecalcBitmapsRun(ObjRef font, const RecalcChoices& choices, std::string_view sizes);
// Runs the dialog (on the defaults unless `keep`); on "Recalculate" the generator has run.
void RecalcBitmapsDialog(ObjRef font, RecalcChoices& choices, bool keep);
// The document view's command: the dialog over the current font with the stored choices.
void DoRecalcBitmaps(ObjRef view);

}  // namespace app::outline
