// A font of the document model made from DejaVuSans: every glyph of the Unicode values 32 to
// 255 read with FreeType, its quadratic outline raised to cubics and scaled to the document's
// 125 units per em, placed at the code of that value. Stands in for the TrueType reader.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"

namespace fontwindow::testing {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr int32_t kDejaVuUnitsPerEm = 2048;

// The encodings and the Unicode database the document model reads names through; each test
// loads them again, since every test ends by resetting every area's state.
void LoadModelTables();

struct ModelFont {
  ObjRef font = kNullObject;  // retained
  int32_t glyphs = 0;         // characters made
};
// Codes from `first` to `last` (Unicode values); the font holds `max_chars` slots. With
// `repeat_from` >= 0 the codes beyond `last` up to `max_chars` - 1 repeat the outline of that
// code (large fonts for timing).
ModelFont MakeDejaVuFont(int32_t first, int32_t last, int32_t max_chars, int32_t repeat_from = -1);
// The same from another font file FreeType reads (TrueType, OpenType, Type 1), its em scaled
// to the document's 125 units.
ModelFont MakeModelFont(const char* font_path, int32_t first, int32_t last, int32_t max_chars,
                        int32_t repeat_from = -1);

}  // namespace fontwindow::testing
