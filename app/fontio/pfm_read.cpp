#include "app/fontio/pfm_read.h"

#include "bytes/code_pages.h"
#include "bytes/reader.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/io/stream.h"

namespace fontio {
namespace {

constexpr std::size_t kCharSetAt = 85;
constexpr std::size_t kFirstCharAt = 95;
constexpr std::size_t kLastCharAt = 96;
constexpr std::size_t kWidthTableAt = 123;
constexpr std::size_t kKerningTableAt = 131;
constexpr uint8_t kAnsiCharSet = 0;
constexpr int32_t kNoGlyph = 255;
constexpr int16_t kFontEncodingSlot = 1000;

class PfmFile {
 public:
  explicit PfmFile(std::span<const std::uint8_t> bytes) : in_(bytes) {}
  // Moves to `at`; a position past the end is a file cut short.
  bytes::Reader& At(std::size_t at) {
    if (!in_.Seek(at)) Failure(kErrShortRead, 0);
    return in_;
  }
  // Raises when the last reads ran past the end.
  void Check() {
    if (!in_.ok()) Failure(kErrShortRead, 0);
  }

 private:
  bytes::Reader in_;
};

}  // namespace

bool PFMRead(ObjRef font, std::span<const std::uint8_t> file, uint32_t flags) {
  if (font == kNullObject) return false;
  const double em = FixedToDouble(TagReal(font, kTagEm));
  auto scaled = [em](int32_t value) { return DoubleToFixed(value * em / 1000.0); };
  EncodingSlotScope encoding(TagObject(font, kTagEncoding), kFontEncodingSlot);
  const auto& ansi = bytes::CodePageTable(bytes::CodePage::kCp1252);

  PfmFile pfm(file);
  const bool isAnsi = pfm.At(kCharSetAt).U8() == kAnsiCharSet;
  const int32_t first = pfm.At(kFirstCharAt).U8();
  const int32_t last = pfm.At(kLastCharAt).U8();
  const uint32_t widthsAt = pfm.At(kWidthTableAt).U32LE();
  const uint32_t kerningAt = pfm.At(kKerningTableAt).U32LE();
  pfm.Check();
  // The font's code of a file code: the glyph Windows ANSI has there, or -1.
  auto fontCode = [&](int32_t code) {
    return isAnsi ? EncodingCodeOfUnicode(ansi[static_cast<uint8_t>(code)], kFontEncodingSlot) : code;
  };
  const int32_t maxChars = TagLong(font, kTagMaxChars);

  if ((flags & kMetricsWidths) && widthsAt != 0) {
    bytes::Reader& in = pfm.At(widthsAt);
    for (int32_t code = first; code <= last; ++code) {
      const int32_t width = in.U16LE();
      pfm.Check();
      const int32_t target = fontCode(code);
      if (target < 0 || target >= maxChars) continue;
      if (const ObjRef character = FontGetChar(font, target, nullptr, true)) PutReal(character, kTagWidth, 0, scaled(width));
    }
  }
  if ((flags & kMetricsKerning) && kerningAt != 0) {
    bytes::Reader& in = pfm.At(kerningAt);
    const int32_t pairs = in.U16LE();
    pfm.Check();
    const ObjRef kerning = TagObject(font, kTagKernPairs);
    for (int32_t i = 0; i < pairs; ++i) {
      const uint16_t codes = in.U16LE();
      const int32_t amount = in.I16LE();
      pfm.Check();
      int32_t left = codes & 0xFF, right = codes >> 8;
      if (isAnsi) {
        left = fontCode(left);
        right = fontCode(right);
        if (left < 0) left = kNoGlyph;
        if (right < 0) right = kNoGlyph;
      }
      if (left == kNoGlyph || right == kNoGlyph || kerning == kNullObject) continue;
      PutPair(kerning, left, right, scaled(amount));
    }
  }
  return true;
}

}  // namespace fontio
