#include "fontlib/font/pfm_file.h"

#include <cctype>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "bytes/whole_file.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/font_names.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {
namespace {

// Header fields (little-endian).
constexpr uint64_t kCopyrightAt = 6, kCopyrightSize = 60;
constexpr uint64_t kTypeAt = 66, kAscentAt = 74, kInternalLeadingAt = 76, kItalicAt = 80,
                   kWeightAt = 83, kPfmCharSetAt = 85, kPitchAndFamilyAt = 90, kFirstCharAt = 95,
                   kLastCharAt = 96, kDefaultCharAt = 97, kDeviceAt = 101, kFaceAt = 105;
constexpr uint64_t kPfmHeaderSize = 117, kExtensionSize = 30;
// Fields of the 30-byte extension, from its start.
constexpr uint64_t kExtMetricsAt = 2, kExtentTableAt = 6, kPairKernTableAt = 14, kDriverInfoAt = 22;
// Extended metrics words.
constexpr uint64_t kEtmCapHeight = 14, kEtmXHeight = 16, kEtmLowerCaseAscent = 18, kEtmLowerCaseDescent = 20,
                   kEtmUnderlineOffset = 32, kEtmUnderlineWidth = 34, kEtmKernPairs = 48, kEtmSize = 52;
constexpr uint16_t kLayoutWithExtension = 0x0081, kLayoutWidthsFirst = 0x0080;
constexpr size_t kNameLimit = 254;
constexpr double kItalicAngle = -12;
constexpr uint16_t kStyleItalic = 0x01, kStyleBold = 0x20, kStyleRegular = 0x40;
constexpr int32_t kBoldAbove = 500;

// The zero-terminated string at `at`, at most kNameLimit characters.
std::string StringAt(bytes::Reader& file, uint64_t at) {
  std::string text;
  bytes::Reader in = file.SubFrom(at);
  while (text.size() < kNameLimit && in.remaining() > 0) {
    const char c = static_cast<char>(in.U8());
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}

// The weight word of a weight class: first letter upper case, the rest lower case when
// longer than 2 characters.
std::string WeightWordFor(int32_t weightClass) {
  const char* word = WeightWordOfClass(weightClass);
  std::string text = word != nullptr ? word : "";
  if (text.size() > 2) {
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(text[i]))
                                         : std::tolower(static_cast<unsigned char>(text[i])));
  }
  return text;
}

}  // namespace

int32_t ReadPfmBytes(FONTMETRICS* metrics, std::span<const uint8_t> bytes) {
  FONTMETRICS& m = *metrics;
  bytes::Reader file(bytes);
  if (bytes.size() < kPfmHeaderSize) return 1;
  const auto u8 = [&](uint64_t at) { return file.SubFrom(at).U8(); };
  const auto u16 = [&](uint64_t at) { return file.SubFrom(at).U16LE(); };
  const auto i16 = [&](uint64_t at) { return file.SubFrom(at).I16LE(); };
  const auto u32 = [&](uint64_t at) { return file.SubFrom(at).U32LE(); };
  const int32_t first = u8(kFirstCharAt), last = u8(kLastCharAt);
  if (last < first) return -2;

  const int16_t ascent = i16(kAscentAt);
  m.master.fontBBox.max.y = ascent;
  m.internalLeading = u16(kInternalLeadingAt);
  m.info.windowsCharSet = u8(kPfmCharSetAt);
  const uint8_t pitchAndFamily = u8(kPitchAndFamilyAt);
  const int32_t family = pitchAndFamily >> 4;
  m.info.windowsFamily = family >= 1 && family <= 5 ? family : 0;
  if ((pitchAndFamily & 1) == 0) m.info.isFixedPitch = 1;

  // The widths and the extension: where they lie depends on the layout; another layout has
  // neither (their values read as 0).
  const uint16_t layout = u16(kTypeAt);
  const int32_t count = last - first + 1;
  const bool known = layout == kLayoutWithExtension || layout == kLayoutWidthsFirst;
  const uint64_t extensionAt =
      layout == kLayoutWidthsFirst ? kPfmHeaderSize + uint64_t{2} * count : kPfmHeaderSize;
  if (known && !file.Contains(extensionAt, kExtensionSize)) return 1;
  const auto extension = [&](uint64_t field) -> uint32_t { return known ? u32(extensionAt + field) : 0; };
  const uint64_t widthsAt =
      layout == kLayoutWidthsFirst ? kPfmHeaderSize : extension(kExtentTableAt);
  if (known && !file.Contains(widthsAt, uint64_t{2} * count)) return 1;
  bytes::Reader widths = file.SubFrom(widthsAt);
  for (int32_t code = first; code <= last; ++code) {
    auto* glyph = new CHARMETRICS();
    glyph->width = known ? widths.U16LE() : 0;
    glyph->SetName(m.encoding.NameAt(code));
    m.glyphs.Append(&glyph, 1);
  }
  const int32_t defaultChar = u8(kDefaultCharAt);
  if (defaultChar < m.glyphs.count && m.glyphs.data[defaultChar]->name != nullptr)
    SetString(&m.defaultGlyphName, m.glyphs.data[defaultChar]->name);

  (void)StringAt(file, u32(kDeviceAt));  // the device name is not used
  const std::string face = StringAt(file, u32(kFaceAt));
  const std::string postScriptName = StringAt(file, extension(kDriverInfoAt));
  std::string copyright(reinterpret_cast<const char*>(bytes.data() + kCopyrightAt), kCopyrightSize);
  copyright.resize(copyright.find('\0') == std::string::npos ? copyright.size() : copyright.find('\0'));

  m.info.unitsPerEm = FONTMETRICS::kUnitsPerEm;
  SetString(&m.info.copyright, copyright.c_str());
  m.info.DeriveVendor();
  for (char** slot : {&m.info.fontName, &m.info.fullName, &m.info.compatibleFullName})
    SetString(slot, postScriptName.c_str());
  for (char** slot : {&m.info.msMenuName, &m.info.appleName, &m.info.familyName}) SetString(slot, face.c_str());
  m.info.weightClass = u16(kWeightAt);
  SetString(&m.info.weightWord, WeightWordFor(m.info.weightClass).c_str());
  const bool italic = u8(kItalicAt) != 0;
  m.info.italicAngle = italic ? kItalicAngle : 0;
  m.info.styleFlags = static_cast<uint16_t>((italic ? kStyleItalic : 0) | (m.info.weightClass > kBoldAbove ? kStyleBold : 0));
  if (m.info.styleFlags == 0) m.info.styleFlags = kStyleRegular;
  if (ascent != 0) m.master.ascender = ascent;

  int32_t extendedPairs = 0;
  if (const uint32_t extended = extension(kExtMetricsAt); extended != 0) {
    if (!file.Contains(extended, kEtmSize)) return 1;
    const auto etm = [&](uint64_t word) { return i16(extended + word); };
    if (etm(kEtmUnderlineOffset) != 0) {
      m.info.underlinePosition = static_cast<int16_t>(-etm(kEtmUnderlineOffset));
      m.info.underlineThickness = etm(kEtmUnderlineWidth);
    }
    if (etm(kEtmCapHeight) != 0) m.master.capHeight = etm(kEtmCapHeight);
    if (etm(kEtmXHeight) != 0) m.master.xHeight = etm(kEtmXHeight);
    if (etm(kEtmLowerCaseAscent) != 0) m.master.ascender = etm(kEtmLowerCaseAscent);
    if (etm(kEtmLowerCaseDescent) != 0) m.master.descender = -etm(kEtmLowerCaseDescent);
    extendedPairs = static_cast<uint16_t>(etm(kEtmKernPairs));
  }

  if (const uint32_t kerningAt = extension(kPairKernTableAt); kerningAt != 0) {
    int32_t pairs = 0;
    uint64_t at = kerningAt;
    if (layout == kLayoutWithExtension) {
      pairs = u16(kerningAt);
      at += 2;
    } else if (layout == kLayoutWidthsFirst) {
      pairs = extendedPairs / 4;
    }
    if (!file.Contains(at, uint64_t{4} * pairs)) return 1;
    bytes::Reader in = file.SubFrom(at);
    for (int32_t i = 0; i < pairs; ++i) {
      const int32_t left = in.U8() - first, right = in.U8() - first;
      const int16_t value = in.I16LE();
      if (left >= 0 && left < m.glyphs.count && right >= 0 && right < m.glyphs.count)
        m.glyphs.data[left]->SetPairValue(right, value);
    }
  }
  return 0;
}

int32_t ReadPfmFile(FONTMETRICS* metrics, const char* path) {
  std::vector<uint8_t> bytes;
  if (path == nullptr || !bytes::ReadWholeFile(path, &bytes)) return 1;
  return ReadPfmBytes(metrics, bytes);
}

}  // namespace fontlib
