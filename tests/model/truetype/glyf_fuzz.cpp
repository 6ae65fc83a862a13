// Glyph bytes come from TrueType fonts: whatever a glyph's header, end points, flags,
// repeats, deltas and component records say, reading it gives a glyph object or a refusal,
// never a read outside the bytes or an allocation the bytes do not justify; a glyph read is
// written again and read back to the same points, and turned into a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/truetype/composite_glyphs.h"
#include "model/truetype/glyph_conversion.h"
#include "model/truetype/glyph_objects.h"
#include "runtime/collections/collections.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"

namespace {

bool Setup() {
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterGlyphClasses();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  bytes::Reader in(data, size);
  const ObjRef glyph = ReadGlyphObject(in);
  if (glyph == kNullObject) return 0;
  const int32_t points = GlyphPointCount(glyph);
  bytes::Writer out;
  WriteGlyphObject(glyph, out);
  bytes::Reader again(out.view());
  const ObjRef back = ReadGlyphObject(again);
  if (GetGlyphInfo(glyph).contours > 0 && (back == kNullObject || GlyphPointCount(back) != points))
    std::abort();
  if (back != kNullObject) SendFree(back);
  TrueTypeGlyphContext context;
  context.hmtx = {{500, 7}};
  TryWithFrame(
      [&] {
        const ObjRef character = IsKindOf(glyph, kClassCompGlyph) ? CompGlyphToChar(glyph, context)
                                                                   : BasicGlyphToChar(glyph, context);
        SendFree(character);
      },
      [](int16_t, int32_t) {});
  SendFree(glyph);
  return 0;
}
