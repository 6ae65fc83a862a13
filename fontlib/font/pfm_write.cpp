#include <algorithm>
#include <string>
#include <vector>

#include "bytes/writer.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/pfm_file.h"
#include "fontlib/font/side_file_writing.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {
namespace {

constexpr size_t kPfmCopyrightRoom = 60;
constexpr int32_t kFaceNameLimit = 27;
constexpr uint32_t kDeviceNameAt = 199, kFaceNameAt = 210, kExtendedMetricsAt = 147;
constexpr const char* kDeviceName = "PostScript";
constexpr uint16_t kVersion = 0x0100, kLayout = 0x0081, kPoints = 10, kResolution = 300,
                   kPfmExtensionSize = 30, kPfmEtmSize = 52;
constexpr uint16_t kPfmStyleItalic = 0x01, kPfmStyleBold = 0x20, kCyrillicCharSet = 204;
constexpr int32_t kBoldWeight = 700, kNormalWeight = 400, kPfmLastFamilyClass = 5;
constexpr size_t kMaxPairs = 0xFFFF;  // the count's field
constexpr const char* kPfmDefaultCandidates[] = {"space", "bullet", "middot", "periodcentered"};

struct PfmPair {
  uint8_t first, second;
  int32_t value;
  // The little-endian word of the two codes.
  uint16_t Order() const { return static_cast<uint16_t>(second << 8 | first); }
};

int32_t FirstGlyphNamed(const FONTMETRICS& m, const char* name) {
  if (name == nullptr) return -1;
  for (int32_t g = 0; g < m.GlyphCount(); ++g)
    if (m.Glyph(g)->name != nullptr && std::string_view(m.Glyph(g)->name) == name) return g;
  return -1;
}

int32_t PfmDefaultCharacter(const FONTMETRICS& m, const SIDE_CODES& codes, int32_t first,
                            uint32_t flags) {
  if (flags & kSideWindowsAnsi) return first;
  int32_t glyph = FirstGlyphNamed(m, m.defaultGlyphName);
  for (const char* name : kPfmDefaultCandidates)
    if (glyph < 0) glyph = FirstGlyphNamed(m, name);
  const int32_t code = glyph >= 0 ? codes.CodeOf(glyph) : -1;
  return code >= 0 ? code - first : first;
}

std::vector<PfmPair> Pairs(const FONTMETRICS& m, const SIDE_CODES& codes, int32_t first, int32_t last) {
  std::vector<PfmPair> pairs;
  for (int32_t code = first; code <= last; ++code) {
    const int32_t g = codes.glyphOf[static_cast<size_t>(code)];
    if (g < 0) continue;
    const CHARMETRICS& glyph = *m.Glyph(g);
    for (int32_t p = 0; p < glyph.pairs.count; ++p) {
      const int32_t partner = codes.CodeOf(glyph.pairs.data[p].x);
      if (partner >= 0)
        pairs.push_back({static_cast<uint8_t>(code), static_cast<uint8_t>(partner), glyph.pairs.data[p].y});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const PfmPair& a, const PfmPair& b) { return a.Order() < b.Order(); });
  // The count has 16 bits: the file holds no more pairs than it counts.
  if (pairs.size() > kMaxPairs) pairs.resize(kMaxPairs);
  return pairs;
}

// A 16-bit field holding the low 16 bits of the value.
void PfmLow16(bytes::Writer& out, int64_t value) {
  out.U16LE(static_cast<uint16_t>(value));
}

void PfmFixedText(bytes::Writer& out, const std::string& text, size_t room) {
  const size_t n = std::min(text.size(), room);
  out.Text(std::string_view(text).substr(0, n));
  out.Zeros(room - n);
}

void Terminated(bytes::Writer& out, const std::string& text) {
  out.Text(text);
  out.U8(0);
}

uint8_t CharSetOf(const FONT_INFO& info, uint32_t flags) {
  if (flags & kSideWindowsAnsi) return 0;
  const LIBRARY_OPTIONS* options = LibraryOptions();
  if (info.windowsCharSet == kCyrillicCharSet && options != nullptr && options->cyrillicPfmCharset0) return 0;
  return static_cast<uint8_t>(info.windowsCharSet);
}

void ExtendedMetrics(bytes::Writer& out, const FONTMETRICS& m, size_t pairCount) {
  const MASTER_INFO& master = m.master;
  const FONT_INFO& info = m.info;
  const int64_t words[] = {
      kPfmEtmSize,
      240,
      0,
      1000,
      3,
      1000,
      1000,  // size, point size, orientation, master height, scales, units
      master.capHeight,
      master.xHeight,
      master.ascender,
      -master.descender,
      RoundToInt(info.italicAngle * -10),  // slant
      700,
      -100,
      100,
      100,  // super- and subscript position and size
      -info.underlinePosition,
      info.underlineThickness,
      50,
      100,
      25,
      25,  // double underline offsets and widths
      (master.xHeight - info.underlineThickness) / 2,
      info.underlineThickness,  // strike-out
      static_cast<int64_t>(pairCount),
      0,
  };
  for (int64_t word : words) PfmLow16(out, word);
}

}  // namespace

std::vector<uint8_t> PfmBytes(const FONTMETRICS& m, uint32_t flags) {
  const FONT_INFO& info = m.info;
  const SIDE_CODES codes = AssignSideCodes(m, (flags & kSideWindowsAnsi) != 0);
  int32_t first = 255, last = 0;
  for (int32_t code = 0; code <= 254; ++code)
    if (codes.glyphOf[static_cast<size_t>(code)] >= 0) {
      first = code;
      break;
    }
  for (int32_t code = 255; code >= 1; --code)
    if (codes.glyphOf[static_cast<size_t>(code)] >= 0) {
      last = code;
      break;
    }
  if (last < first) return {};

  const std::string face = MenuNameOf(info, kFaceNameLimit);
  const std::string postScriptName = PostScriptNameOf(info);
  const std::vector<PfmPair> pairs = Pairs(m, codes, first, last);
  const uint32_t driverInfoAt = kFaceNameAt + static_cast<uint32_t>(face.size()) + 1;
  const uint32_t widthsAt = driverInfoAt + static_cast<uint32_t>(postScriptName.size()) + 1;
  const uint32_t kerningAt = widthsAt + 2 * static_cast<uint32_t>(last - first + 1);
  const uint32_t size = kerningAt + 2 + 4 * static_cast<uint32_t>(pairs.size());
  const BOX& box = m.master.fontBBox;
  const int32_t weight = info.weightClass > 0                ? info.weightClass
                         : (info.styleFlags & kPfmStyleBold) ? kBoldWeight
                                                             : kNormalWeight;
  const int32_t family =
      info.windowsFamily >= 0 && info.windowsFamily <= kPfmLastFamilyClass ? info.windowsFamily : 0;

  bytes::Writer out;
  out.U16LE(kVersion);
  out.U32LE(size);
  PfmFixedText(out, CopyrightField(info.copyright, kPfmCopyrightRoom), kPfmCopyrightRoom);
  out.U16LE(kLayout);
  out.U16LE(kPoints);
  out.U16LE(kResolution);
  out.U16LE(kResolution);
  PfmLow16(out, box.max.y);
  PfmLow16(out, m.internalLeading);
  out.U16LE(0);  // external leading
  out.U8((info.styleFlags & kPfmStyleItalic) ? 1 : 0);
  out.U8(0);  // underline
  out.U8(0);  // strike-out
  PfmLow16(out, weight);
  out.U8(CharSetOf(info, flags));
  out.U16LE(0);  // pixel width
  PfmLow16(out, box.max.y - box.min.y);
  out.U8(static_cast<uint8_t>(family * 16 + (info.isFixedPitch ? 0 : 1)));
  PfmLow16(out, m.master.avgWidth);
  PfmLow16(out, m.master.maxWidth);
  out.U8(static_cast<uint8_t>(first));
  out.U8(static_cast<uint8_t>(last));
  out.U8(static_cast<uint8_t>(PfmDefaultCharacter(m, codes, first, flags)));
  out.U8(0);     // break character
  out.U16LE(0);  // width bytes
  out.U32LE(kDeviceNameAt);
  out.U32LE(kFaceNameAt);
  out.U32LE(0);  // bits pointer
  out.U32LE(0);  // bits offset
  // The extension.
  out.U16LE(kPfmExtensionSize);
  out.U32LE(kExtendedMetricsAt);
  out.U32LE(widthsAt);
  out.U32LE(0);  // origin table
  out.U32LE(kerningAt);
  out.U32LE(0);  // track kerning table
  out.U32LE(driverInfoAt);
  out.U32LE(0);  // reserved
  ExtendedMetrics(out, m, pairs.size());
  Terminated(out, kDeviceName);
  Terminated(out, face);
  Terminated(out, postScriptName);
  for (int32_t code = first; code <= last; ++code) {
    const int32_t g = codes.glyphOf[static_cast<size_t>(code)];
    PfmLow16(out, g >= 0 ? m.Glyph(g)->width : m.master.avgWidth);
  }
  out.U16LE(pairs.size());
  for (const PfmPair& pair : pairs) {
    out.U8(pair.first);
    out.U8(pair.second);
    PfmLow16(out, pair.value);
  }
  return out.ok() ? out.Take() : std::vector<uint8_t>{};
}

int32_t WritePfmFile(const FONTMETRICS* metrics, const char* path, uint32_t flags, const FONT* /*font*/) {
  if (metrics == nullptr || path == nullptr) return 1;
  const std::vector<uint8_t> file = PfmBytes(*metrics, flags);
  if (file.empty()) return -2;
  return WriteSideFile(path, file);
}

}  // namespace fontlib
