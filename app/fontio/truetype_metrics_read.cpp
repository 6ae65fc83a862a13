/*
 * Carries advance widths, kerning and overall dimensions from a TrueType file into an open font,
 * as the flags ask. Widths and kerning cannot be copied code for code, because file and font may
 * be encoded differently. A file code is therefore turned into a glyph name, and the name into the
 * font's code; kerning starts one step earlier, from glyph index to file code. Whatever has no
 * counterpart along that path is skipped without failing the read. The entry point runs all of it
 * inside a failure frame and reports only success or not.
 */
#include "app/fontio/truetype_metrics_read.h"

#include <string>
#include <vector>

#include "app/fontio/truetype_file_tables.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"

namespace fontio {
namespace {

// The scope that loads the font's encoding and the lookups by name must use this same slot.
constexpr int16_t kMetricsFontEncodingSlot = 999;

// The names of the Macintosh standard encoding by code, which codes without a glyph of their
// own keep.
std::vector<std::string> MacintoshNames() {
  const ObjRef mac = GetEncodingVector(Encodings().roles.mac);
  std::vector<std::string> names(256);
  for (int32_t code = 0; code < 256; ++code) {
    const ObjRef name = EncodingNameAt(mac, code);
    if (name == kNullObject) continue;
    char text[kNameBufferSize];
    GetNameString(name, text);
    names[size_t(code)] = text;
  }
  return names;
}

// Values in file units as 16.16 values of the font's em.
class EmScale {
 public:
  // With an em of 1000 and 2048 units, a value of 1024 becomes 500.0. Zero units per em would
  // divide by zero, so the em itself stands in and values pass unscaled.
  EmScale(Fixed documentEm, uint16_t unitsPerEm)
      : em_(FixedToDouble(documentEm)), units_(unitsPerEm != 0 ? unitsPerEm : em_) {}
  Fixed operator()(int32_t value) const { return DoubleToFixed(value * em_ / units_); }

 private:
  double em_;
  double units_;
};

void ReadMetrics(ObjRef font, std::span<const uint8_t> file, uint32_t flags, const CharacterAnnouncer& announce) {
  const TrueTypeFileTables tables(file);
  const CodeMapping mapping = tables.ReadCodeMapping();
  const TrueTypeFontValues values = tables.ReadFontValues();
  const EmScale scale(TagReal(font, kTagEm), values.unitsPerEm);
  if ((flags & kTrueTypeMetricsDimensions) != 0) {
    if (values.hasHead) PutReal(font, kTagUserEm, 0, IntToFixedClamped(values.unitsPerEm));
    if (values.hasHhea) {
      PutReal(font, kTagAscent, 0, scale(values.ascender));
      // The sign is flipped: at those same sizes, a descender of -512 is stored as 250.0.
      PutReal(font, kTagDescent, 0, scale(-values.descender));
      PutReal(font, kTagLeading, 0, scale(values.lineGap));
    }
    if (values.hasPost) {
      PutReal(font, kTagUnderlinePosition, 0, scale(values.underlinePosition));
      PutReal(font, kTagUnderlineThickness, 0, scale(values.underlineThickness));
    }
    // Tests presence, not value, so an fsType of 0 is stored too.
    if (values.fsType) PutLong(font, kTagEmbedding, 0, *values.fsType);
  }

  // The file's codes become the font's codes through the glyph names.
  const std::map<int32_t, std::string> names =
      NameCodes(mapping, tables.ReadGlyphNames(), mapping.highest + 1, MacintoshNames());
  // Must outlive every call of fontCode, which looks names up in this slot.
  EncodingSlotScope fontEncoding(TagObject(font, kTagEncoding), kMetricsFontEncodingSlot);
  auto fontCode = [&](int32_t code) {
    const auto it = names.find(code);
    if (it == names.end()) return -1;
    const ObjRef atom = FindMName(kClassMName, it->second);
    return atom != kNullObject ? EncodingCodeOfName(atom, kMetricsFontEncodingSlot) : -1;
  };
  auto fileCode = [&](uint16_t glyph) {
    return glyph < mapping.codeOfGlyph.size() ? int32_t(mapping.codeOfGlyph[glyph]) : int32_t(kNoCodeOfGlyph);
  };

  if ((flags & kTrueTypeMetricsKerning) != 0) {
    ObjRef kerning = TagObjectIfKnown(font, kTagKernPairs);
    // A missing kerning object is attached before any pair is read, so it stays even if no pair
    // matches.
    if (kerning == kNullObject) {
      kerning = NewKerning();
      PutObject(font, kTagKernPairs, kTagHandOver, kerning);
    }
    for (const GlyphKernPair& pair : tables.ReadKerning()) {
      const int32_t leftCode = fileCode(pair.left), rightCode = fileCode(pair.right);
      if (leftCode == kNoCodeOfGlyph || rightCode == kNoCodeOfGlyph) continue;
      const int32_t left = fontCode(leftCode), right = fontCode(rightCode);
      if (left < 0 || right < 0) continue;
      PutPair(kerning, left, right, scale(pair.value));
    }
  }
  if ((flags & kTrueTypeMetricsWidths) != 0) {
    const auto metrics = tables.ReadMetrics(values);
    const int32_t maxChars = TagLong(font, kTagMaxChars);
    for (const auto& [code, glyph] : mapping.glyphOfCode) {
      // Codes mapped to glyphs 0 and 1 leave the font's widths alone, as do glyphs beyond the
      // metrics read.
      if (glyph <= 1 || glyph >= metrics.size()) continue;
      const int32_t target = fontCode(code);
      if (target < 0 || target >= maxChars) continue;
      if (const ObjRef character = FontGetChar(font, target, nullptr, true)) {
        if (announce) announce(character);
        PutReal(character, kTagWidth, 0, scale(metrics[glyph].first));
      }
    }
  }
}

}  // namespace

int32_t TrueTypeMetricsRead(ObjRef font, std::span<const uint8_t> file, uint32_t flags,
                            const CharacterAnnouncer& announce) {
  if (font == kNullObject || file.size() < size_t(kSmallestTrueTypeStream)) return 0;
  // Dimensions precede kerning and kerning precedes widths, so a failure in a later step leaves
  // the earlier ones stored although the result is 0.
  return TryWithFrame([&] { ReadMetrics(font, file, flags, announce); }, [](int16_t, int32_t) {}) ? 1 : 0;
}

}  // namespace fontio
