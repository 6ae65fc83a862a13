// Common Stems: the font's two horizontal and two vertical standard stem widths, shown as the
// font's user stems or, without them, as computed from the hints of all its glyphs; typing
// values other than the computed ones makes them the user stems, Recalculate goes back to the
// computed ones. Cancel puts the glyph's hints back as they were before the dialog.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::outline {

inline constexpr int32_t kCommonStemsDialog = 162;
// Dialog 162's items.
inline constexpr int16_t kFirstCommonStem = 17, kRecalculateStems = 21;
// The hint options word that OK stores.
inline constexpr int32_t kCommonStemsOptions = 0x22109;

// Runs the dialog for the glyph's hint set (may be none) in the font; `options_out`, when
// given, receives the options word on OK, else the hint set does. Answers whether OK was
// pressed.
bool RunCommonStemsDialog(ObjRef view, ObjRef set, ObjRef character, ObjRef font, int32_t* options_out);

}  // namespace app::outline
