// Glyph Information: a glyph's name and Unicode value (when one glyph with a code is
// selected) and its Type 3 drawing style — fill and stroke tints, fill rule, stroke weight, cap
// and join — in a section that can be folded away. A name is refused unless it is 1 to 31
// glyph-name characters starting with a letter or "_" (".notdef" being the one name that may
// start with a full stop); a name or Unicode value another glyph holds is taken only when the
// user agrees to exchange them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/documents/element_info.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::outline {

inline constexpr int32_t kGlyphInfoDialog = 128, kGlyphsInfoDialog = 173;
// The dialogs' items.
inline constexpr int16_t kFillBox = 4, kFillTint = 6, kFillRule = 8, kStrokeBox = 9, kStrokeTint = 11;
inline constexpr int16_t kStrokeWeight = 14, kFirstCap = 16, kFirstJoin = 20, kGlyphName = 25, kUnicodeValue = 27;
inline constexpr int16_t kUnicodeButton = 29, kEncodingButton = 30, kNameButton = 31, kUnicodeName = 56;
inline constexpr int16_t kStyleSection = 57, kFirstWarning = 36, kSecondWarning = 37;
inline constexpr size_t kLongestGlyphName = 31;

// Whether the name may be given to a glyph.
bool GlyphNameAcceptable(std::string_view name);

// The drawing style as the dialog shows it.
struct GlyphStyleFields {
  bool fill = true;
  Fixed fill_tint = 100 << 16;  // percent
  int32_t fill_rule = 0;        // 0 normal, 1 even/odd
  bool stroke = false;
  Fixed stroke_tint = 100 << 16;
  Fixed weight = 0;  // shown units
  int32_t cap = 0, join = 0;
  friend bool operator==(const GlyphStyleFields&, const GlyphStyleFields&) = default;
};
GlyphStyleFields ReadGlyphStyle(ObjRef style);
void WriteGlyphStyle(const GlyphStyleFields& fields, ObjRef style);
// The plain style (filled black, normal rule, no stroke) needs no Type 3 warnings.
bool IsPlainGlyphStyle(const GlyphStyleFields& fields);

// Runs dialog 128 (a glyph with its name) or 173 (several glyphs) on the request; answers
// whether it ended with OK, the request then holding the choices.
bool GlyphInfoDialog(app::documents::GlyphInfoRequest& request);

}  // namespace app::outline
