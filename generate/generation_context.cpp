#include "generate/generation_context.h"

#include <cstdlib>

#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/list_templates.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"

namespace generate {
namespace {

// The scratch encoding slot the font's own vector is put in while it is written.
constexpr int16_t kFontEncodingSlot = 1000;
// A 16.16 value beyond which halves of output units count (half a unit).
constexpr Fixed kHalfUnit = 0x8000;

Fixed ScaledToOutput(Fixed value) { return FixedMultiply(value, Generation().em_factor); }

// r rounded to whole units, halves away from zero.
int32_t RoundedUnits(Fixed r) {
  const int64_t magnitude = (std::llabs(int64_t{r}) + kHalfUnit) >> 16;
  return static_cast<int32_t>(r < 0 ? -magnitude : magnitude);
}

Fixed TopOf(const Rect& r) { return std::max(r.top, r.bottom); }
Fixed BottomOf(const Rect& r) { return std::min(r.top, r.bottom); }

// Step 5: the font's heights, from its tags when it has a cap height, else measured from
// its glyphs.
void MeasureDimensions(ObjRef font, ObjRef chars, uint32_t mode) {
  GenerationContext& g = Generation();
  Rect box{};
  if (TagKnown(font, kTagXHeight)) {
    g.x_height = ScaleToOutputUnits(TagReal(font, kTagXHeight));
  } else {
    g.x_height = FindFirstGlyphBBox("xuvwzy", chars, box) ? ScaleToOutputUnits(TopOf(box)) : 0;
  }
  if (TagKnown(font, kTagCapsHeight)) {
    g.cap_height = ScaleToOutputUnits(TagReal(font, kTagCapsHeight));
    g.ascender = ScaleToOutputUnits(TagReal(font, kTagAscent));
    const int16_t descent = ScaleToOutputUnits(TagReal(font, kTagDescent));
    g.descender = (mode & 0x10000) != 0 ? static_cast<int16_t>(-descent) : descent;
    return;
  }
  g.cap_height = ScaleToOutputUnits(TopOf(g.font_bbox));
  if (FindFirstGlyphBBox("HIE", chars, box)) g.cap_height = ScaleToOutputUnits(TopOf(box));
  g.ascender = ScaleToOutputUnits(TopOf(g.font_bbox));
  if (FindFirstGlyphBBox("dbhkl", chars, box)) g.ascender = ScaleToOutputUnits(TopOf(box));
  g.descender = ScaleToOutputUnits(BottomOf(g.font_bbox));
  if (FindFirstGlyphBBox("pqygj", chars, box)) g.descender = ScaleToOutputUnits(BottomOf(box));
}

}  // namespace

void GenerationContext::Reset() {
  GenerationHooks kept = std::move(hooks);
  *this = GenerationContext{};
  hooks = std::move(kept);
}

GenerationContext& Generation() {
  static GenerationContext context;
  return context;
}

bool PreparePSGeneration(ObjRef font, int16_t output_em, uint32_t mode) {
  GenerationContext& g = Generation();
  g.Reset();
  g.output_em = output_em;
  g.options = mode;
  // Multiple Master fonts are prepared master by master by their own writer; a plain font
  // is prepared here.
  const int32_t format = static_cast<int32_t>(mode & 0x8387);
  const bool multiple_master = (format == 0x81 || format == 0x84) && g.hooks.prepare_multiple_master;
  if (g.hooks.prepare_font) g.hooks.prepare_font(font);

  const ObjRef chars = TagObjectIfKnown(font, kTagChars);
  const Fixed em = TagReal(font, kTagEm);
  FontGetBBox(font, g.font_bbox, nullptr);
  g.font_bbox = BoxOrZero(g.font_bbox);
  g.glyph_count = chars != kNullObject ? DictGetCount(chars) : 0;
  const ObjRef kerning = TagObjectIfKnown(font, kTagKernPairs);
  g.kern_pair_count = kerning != kNullObject ? DictGetCount(kerning) : 0;
  g.same_widths = FontIsFixedPitch();

  g.em_factor = em > 0 ? static_cast<Fixed>((int64_t{output_em} << 32) / em) : kFixedOne;
  SetEncodingSlot(TagObjectIfKnown(font, kTagEncoding), kFontEncodingSlot);
  SetListTemplateSeparator(false);
  g.flex_limit = FixedMulDiv(6 << 16, em, 1000 << 16);
  MeasureDimensions(font, chars, mode);
  return multiple_master ? g.hooks.prepare_multiple_master(font) : true;
}

double ScaleByEmFactor(Fixed value) { return FixedToDouble(ScaledToOutput(value)); }

double ScaleRealByEmFactor(double value) { return value * FixedToDouble(Generation().em_factor); }

int16_t ScaleToOutputUnits(Fixed value) {
  const Fixed r = ScaledToOutput(value);
  if (r >= -kHalfUnit && r <= kHalfUnit) return 0;
  return static_cast<int16_t>(RoundedUnits(r));
}

Fixed SnapToOutputGrid(Fixed value) {
  const Fixed r = ScaledToOutput(value);
  if (r >= -kHalfUnit && r <= kHalfUnit) return 0;
  return FixedDivide(static_cast<Fixed>(RoundedUnits(r) * kFixedOne), Generation().em_factor);
}

Rect BoxOrZero(const Rect& box) { return box.left > box.right ? Rect{0, 0, 0, 0} : box; }

bool FindFirstGlyphBBox(const char* codes, ObjRef chars, Rect& box) {
  if (chars == kNullObject) return false;
  for (const char* c = codes; *c != '\0'; ++c) {
    const int32_t own = static_cast<unsigned char>(*c);
    const ObjRef name = FindMName(kClassMName, std::string_view(c, 1));
    int32_t code = EncodingCodeOfName(name, kFontEncodingSlot);
    if (code < 0) code = own;
    if (Send(chars, kMsgLODictKnown, code) == 0) continue;
    const ObjRef character = static_cast<ObjRef>(Send(chars, kMsgLODictGet, code));
    if (character == kNullObject) return false;
    CharGetBBox(character, &box);
    box = BoxOrZero(box);
    return true;
  }
  return false;
}

}  // namespace generate
