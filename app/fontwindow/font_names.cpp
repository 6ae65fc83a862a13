/*
 * Lets the glyph-text parser work against one font. A name provider reads the font's encoding
 * vector, and an identifier turns names, characters and code points into glyph numbers and hands
 * finds to a callback. ParseGlyphTextOfFont builds both for a single call.
 */
#include "app/fontwindow/font_names.h"

#include "bytes/text_conversion.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"

namespace fontwindow {

FontNameProvider::FontNameProvider(ObjRef font)
    : vector_(TagObject(font, kTagEncoding)), count_(TagLong(font, kTagMaxChars)) {
  length_ = vector_ != kNullObject ? EncodingVectorLength(vector_) : 0;
}

std::string_view FontNameProvider::NameAt(int32_t index) const {
  // The bound is the vector's own length, not the count taken from the font's maximum; with no
  // vector it is 0, so any index gives an empty name.
  if (index < 0 || index >= length_) return {};
  const ObjRef name = EncodingNameAt(vector_, index);
  return name != kNullObject ? MStrView(name) : std::string_view();
}

FontGlyphIdentifier::FontGlyphIdentifier(ObjRef font, std::function<void(int32_t, size_t, size_t)> report)
    : font_(font), names_(font), report_(std::move(report)) {}

int32_t FontGlyphIdentifier::GlyphOfName(std::string_view name) { return FindGlyphNameExact(name, names_); }
int32_t FontGlyphIdentifier::GlyphOfCharacter(char32_t character) { return GlyphOfUnicode(character); }
int32_t FontGlyphIdentifier::GlyphOfUnicode(int64_t unicode) {
  // Checked in 64 bits before the cast: 0x100000041 would otherwise narrow to 0x41 and find the
  // glyph of A.
  if (unicode < 0 || unicode > 0x10FFFF) return -1;
  return FontGetCharNumByUnicode(font_, static_cast<int32_t>(unicode));
}
void FontGlyphIdentifier::Report(int32_t glyph, size_t start, size_t length) {
  if (report_) report_(glyph, start, length);
}

void ParseGlyphTextOfFont(std::string_view text, ObjRef font, const GlyphReport& report) {
  FontGlyphIdentifier identifier(font, report);
  ParseGlyphText(bytes::Utf8ToWide(text), identifier);
}

}  // namespace fontwindow
