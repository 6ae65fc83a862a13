// The standard encoding as an array of glyph-name literals.
#include "postscript/standard_encoding.h"

#include "postscript/executive_state.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "runtime/core/failure.h"

namespace {
// Pairs codes with glyph names from an included table and serves them in two ways. A lookup scans
// the pairs and gives null when no code matches, while the array builder spreads them over 256
// slots.
struct StandardGlyph {
  int code;
  const char* name;
};
constexpr StandardGlyph kStandardGlyphs[] = {
#define STANDARD_GLYPH(code, name) {code, name},
#include "postscript/standard_encoding.inc"
#undef STANDARD_GLYPH
};
}  // namespace

const char* StandardEncodingName(int32_t code) {
  for (const StandardGlyph& glyph : kStandardGlyphs)
    if (glyph.code == code) return glyph.name;
  return nullptr;
}

ObjRef StandardEncodingArray() {
  const ObjRef array = NewArrayView(kClassSharedArray, 256);
  WithCleanupOnFailure(
      [&] {
        // Every slot starts as .notdef, so codes missing from the table still get a literal.
        const char* names[256];
        for (const char*& name : names) name = ".notdef";
        // The code is used directly as an index, so table codes must lie in 0 to 255.
        for (const StandardGlyph& glyph : kStandardGlyphs) names[glyph.code] = glyph.name;
        for (int32_t code = 0; code < 256; ++code) {
          ContainerPut(array, code, NewXLiteralText(names[code]));
        }
      },
      [&] { SendFree(array); });
  return array;
}
