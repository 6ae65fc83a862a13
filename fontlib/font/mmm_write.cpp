#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "bytes/word_halves.h"
#include "bytes/writer.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/mmm_file.h"
#include "fontlib/font/name_table.h"
#include "fontlib/font/pair_values.h"
#include "fontlib/font/side_file_names.h"
#include "fontlib/font/side_file_writing.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {
namespace {

using namespace mmm;

constexpr uint16_t kFileVersion = 263;
constexpr uint32_t kFixedPitchBit = 8, kCoveredSerifBit = 4, kBaseBits = 3;
constexpr uint32_t kWeightAxisBit = 0x200, kSerifAxisBit = 0x400, kItalicAxisBit = 0x100, kWeightedBit = 0x4,
                   kItalicBit = 0x1;
constexpr int kPanoseSerif = 1, kPanoseWeight = 2;
constexpr uint32_t kMagic = 644;
constexpr size_t kCopyrightRoom = 72, kVersionRoom = 8, kPostScriptNameRoom = 80, kBaseNameRoom = 5;
constexpr int32_t kSingleMenuLimit = 27, kMultipleMenuLimit = 7, kAxisTextLimit = 31, kShortNameLimit = 4;
constexpr uint32_t kVersionLimit = 999;  // three digits each, so that the text fits its 8 bytes
constexpr int32_t kLastFamilyClass = 5;
constexpr size_t kMaxListed = 0xFFFF;  // the counts' fields
constexpr const char* kDefaultCandidates[] = {"space", "bullet", "middot", "periodcentered"};
constexpr const char* kNotdefName = ".notdef";

// A design value truncated toward zero (held to the 32-bit range).
int32_t Truncated(double x) { return DoubleToInt32(std::trunc(x)); }

// A 16.16 value: the integer part shifted left 16, OR the low 16 bits of the fraction.
uint32_t Fixed(double x) {
  const int32_t whole = Truncated(x);
  const int32_t fraction = RoundToInt((x - whole) * 65536.0);
  return bytes::JoinHalves(static_cast<uint16_t>(whole), static_cast<uint16_t>(fraction));
}

void Low16(bytes::Writer& out, int64_t value) { out.U16LE(static_cast<uint16_t>(value)); }

void FixedText(bytes::Writer& out, const std::string& text, size_t room) {
  const size_t n = std::min(text.size(), room);
  out.Text(std::string_view(text).substr(0, n));
  out.Zeros(room - n);
}

// The glyphs of the file: each named glyph at its code, or in the unencoded list.
struct MmmGlyphs {
  std::vector<int32_t> code;      // per font glyph: its code, or -1
  std::vector<int32_t> position;  // per font glyph: its position in the unencoded list, or -1
  std::array<int32_t, 256> glyphOf;
  std::vector<int32_t> unencoded;  // font glyphs
  std::string nameBlock;
  int32_t first = 255, last = 0;

  int32_t Codes() const { return std::max(0, last - first + 1); }
};

MmmGlyphs PlaceGlyphs(const FONT& font) {
  std::array<std::string, 256> names;
  if (font.encodingKind == 0) {
    for (int32_t code = 0; code < 256 && font.customEncoding != nullptr; ++code)
      if (const char* name = font.customEncoding->NameAt(code)) names[static_cast<size_t>(code)] = name;
  } else {
    names = WindowsAnsiGlyphNames();
  }
  MmmGlyphs placed;
  placed.glyphOf.fill(-1);
  placed.code.assign(static_cast<size_t>(font.GlyphCount()), -1);
  placed.position.assign(static_cast<size_t>(font.GlyphCount()), -1);
  for (int32_t g = 0; g < font.GlyphCount(); ++g) {
    const GLYPH* glyph = font.GetGlyph(g);
    const char* name = glyph != nullptr ? glyph->GetName() : nullptr;
    if (name == nullptr || std::strcmp(name, kNotdefName) == 0) continue;
    const auto found = std::find(names.begin() + 1, names.end(), name);
    if (found != names.end()) {
      const auto code = static_cast<int32_t>(found - names.begin());
      placed.glyphOf[static_cast<size_t>(code)] = g;  // a later glyph of the name takes the code over
      placed.code[static_cast<size_t>(g)] = code;
    } else if (placed.unencoded.size() < kMaxListed) {
      placed.position[static_cast<size_t>(g)] = static_cast<int32_t>(placed.unencoded.size());
      placed.unencoded.push_back(g);
      placed.nameBlock.append(name);
      placed.nameBlock.push_back('\0');
    }
  }
  for (int32_t code = 0; code <= 254; ++code)
    if (placed.glyphOf[static_cast<size_t>(code)] >= 0) {
      placed.first = code;
      break;
    }
  for (int32_t code = 255; code >= 1; --code)
    if (placed.glyphOf[static_cast<size_t>(code)] >= 0) {
      placed.last = code;
      break;
    }
  return placed;
}

struct MmmPair {
  uint16_t left, right;  // codes, or positions in the unencoded list
  const int16_t* values;  // one per master of the left glyph
  int32_t masters;

  int16_t Value(int32_t m) const { return m < masters ? values[m] : 0; }
};

// Encoded pairs: by code, each pair whose partner has a code. Unencoded pairs: by list
// position, each pair whose partner is in the list.
void CollectPairs(const FONT& font, const MmmGlyphs& placed, std::vector<MmmPair>* encoded,
                  std::vector<MmmPair>* unencoded) {
  const auto add = [&](std::vector<MmmPair>* to, int32_t g, int32_t left, const std::vector<int32_t>& partnerKey) {
    const GLYPH* glyph = font.GetGlyph(g);
    for (int32_t p = 0; p < glyph->firstPairs.count; ++p) {
      const int32_t partner = glyph->firstPairs.data[p];
      if (partner < 0 || partner >= font.GlyphCount() || partnerKey[static_cast<size_t>(partner)] < 0) continue;
      const int16_t* values = PairValues(glyph, 0, p);
      if (values == nullptr || to->size() >= kMaxListed) continue;
      to->push_back({static_cast<uint16_t>(left), static_cast<uint16_t>(partnerKey[static_cast<size_t>(partner)]), values,
                     glyph->firstValues->itemsPerEntry});
    }
  };
  for (int32_t code = placed.first; code <= placed.last; ++code)
    if (const int32_t g = placed.glyphOf[static_cast<size_t>(code)]; g >= 0) add(encoded, g, code, placed.code);
  for (size_t at = 0; at < placed.unencoded.size(); ++at)
    add(unencoded, placed.unencoded[at], static_cast<int32_t>(at), placed.position);
}

int32_t DefaultCharacter(FONT& font, const MmmGlyphs& placed) {
  int32_t index = -1;
  if (font.defaultGlyphName != nullptr) font.FindGlyph(font.defaultGlyphName, &index, 1);
  for (const char* name : kDefaultCandidates)
    if (index < 0) font.FindGlyph(name, &index, 1);
  if (index < 0 || placed.code[static_cast<size_t>(index)] < 0) return placed.first;
  return static_cast<uint16_t>(placed.code[static_cast<size_t>(index)] - placed.first);
}

// The instances: the current one, then every named one at other coordinates.
std::vector<std::string> InstanceNames(FONT& font) {
  MM_DESIGN& design = *font.design;
  const int32_t axes = design.Axes();
  std::vector<MM_COORDS> entries(1);
  design.InstanceCoordinates(font.info.weights, &entries[0]);
  for (int32_t a = 0; a < axes; ++a) entries[0].values[a] = RoundNearest(entries[0].values[a]);
  for (int32_t i = 0; i < font.instances.count; ++i) {
    MM_COORDS coords;
    std::copy(font.instances.data[i].coords, font.instances.data[i].coords + kMaxAxes, coords.values);
    const bool known = std::any_of(entries.begin(), entries.end(), [&](const MM_COORDS& e) {
      return std::equal(e.values, e.values + axes, coords.values);
    });
    if (!known && entries.size() < kMaxListed) entries.push_back(coords);
  }
  std::vector<std::string> names;
  for (const MM_COORDS& coords : entries) {
    MM_WEIGHTS weights;
    design.WeightsFromCoordinates(coords, &weights);
    char name[256] = {};
    design.InstanceFontName(name, sizeof name, nullptr, weights, " ");
    std::string text = name;
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    names.push_back(text);
  }
  return names;
}

uint32_t StyleBits(const FONT& font) {
  uint32_t bits = 0;
  const MM_DESIGN& design = *font.design;
  for (int32_t a = 0; a < design.Axes(); ++a) {
    const char* name = design.axes[a] != nullptr ? design.axes[a]->name : "";
    if (strcasecmp(name, "weight") == 0) bits |= kWeightAxisBit;
    if (strcasecmp(name, "serif") == 0) bits |= kSerifAxisBit;
    if (strcasecmp(name, "italic") == 0) bits |= kItalicAxisBit;
  }
  if (font.info.panose[kPanoseWeight] >= 2 && font.info.panose[kPanoseWeight] <= 10) bits |= kWeightedBit;
  if (font.info.styleFlags & 0x01) bits |= kItalicBit;
  return bits;
}

void AxisRecord(bytes::Writer& out, const MM_DESIGN& design, int32_t a) {
  const MM_AXIS* axis = design.axes[a];
  const int32_t points = std::clamp(design.mapCounts[a], 0, kMaxDesignMapPoints);
  const auto text = [](const char* field, int32_t limit) {
    return std::string(field, strnlen(field, static_cast<size_t>(limit)));
  };
  std::string shortName = " " + text(axis != nullptr ? axis->shortName : "", kShortNameLimit);
  if (shortName.size() < 5) shortName += " ";
  for (char& c : shortName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const DesignMapPoint* map = design.designMaps[a];
  out.U16LE(kAxisRecordSize + kMapPointSize * static_cast<uint32_t>(points));
  FixedText(out, text(axis != nullptr ? axis->label : "", kAxisTextLimit), kAxisTextSize);
  FixedText(out, text(axis != nullptr ? axis->name : "", kAxisTextLimit), kAxisTextSize);
  FixedText(out, shortName, kAxisShortNameSize);
  Low16(out, points > 0 ? Truncated(map[0].design) : 0);
  Low16(out, points > 0 ? Truncated(map[points - 1].design) : 0);
  out.U16LE(static_cast<uint32_t>(points));
  out.Zeros(22);
  out.U32LE(kAxisRecordSize);
  out.U32LE(0);
  for (int32_t p = 0; p < points; ++p) {
    Low16(out, Truncated(map[p].design));
    out.U16LE(0);
    out.U32LE(Fixed(map[p].normalized));
  }
}

struct BlockLayout {
  uint32_t coords, designs, codeWidths, unencodedWidths, encodedValues, unencodedValues, size;
};

BlockLayout LayOutBlock(uint32_t axes, uint32_t codes, size_t unencoded, size_t encodedPairs, size_t unencodedPairs) {
  BlockLayout l{};
  l.coords = kMasterBlockSize;
  l.designs = l.coords + 4 * axes;
  l.codeWidths = l.designs + 2 * axes;
  uint32_t at = l.codeWidths + 2 * codes;
  l.unencodedWidths = unencoded > 0 ? at : 0;
  at += 2 * static_cast<uint32_t>(unencoded);
  l.encodedValues = encodedPairs > 0 ? at : 0;
  at += 2 * static_cast<uint32_t>(encodedPairs);
  l.unencodedValues = unencodedPairs > 0 ? at : 0;
  at += 2 * static_cast<uint32_t>(unencodedPairs);
  l.size = at;
  return l;
}

void MasterBlock(bytes::Writer& out, FONT& font, int32_t m, const MmmGlyphs& placed, const BlockLayout& l,
                 const std::vector<MmmPair>& encoded, const std::vector<MmmPair>& unencoded) {
  const MASTER_INFO& r = *font.GetMasterRecord(m);
  const MM_DESIGN& design = *font.design;
  const int32_t upm = font.info.unitsPerEm != 0 ? font.info.unitsPerEm : 1000;
  // The box spanned by the record's two corners, each coordinate in order.
  const BOX box(r.fontBBox.min.x, r.fontBBox.min.y, r.fontBBox.max.x, r.fontBBox.max.y);
  const int32_t below = std::max(0, -static_cast<int32_t>(box.min.y));
  const int32_t leading = RoundToInt(std::max(0, box.max.y + below - upm) * 1000.0 / upm);
  for (int32_t v : {box.min.x, box.min.y, box.max.x, box.max.y}) Low16(out, v);
  for (double v : r.fontMatrix) out.U32LE(Fixed(v));
  const int64_t words[] = {
      r.ascender, leading, r.forceBold ? 800 : 400, r.avgWidth, r.maxWidth, r.capHeight, r.xHeight, r.ascender,
      -r.descender, 0, r.stdVW, 0, r.stdHW, 0, -500, 250, 500, 500,
      -font.info.underlinePosition, font.info.underlineThickness, 50, 100, 25, 25,
      RoundToInt((r.xHeight - font.info.underlineThickness) / 2.0), font.info.underlineThickness,
  };
  for (int64_t w : words) Low16(out, w);
  out.Zeros(40);
  for (uint32_t at : {l.coords, l.designs, l.codeWidths, l.unencodedWidths, l.encodedValues, l.unencodedValues, 0u})
    out.U32LE(at);
  const MM_COORDS& corner = design.masters[m].coords;
  for (int32_t a = 0; a < design.Axes(); ++a) out.U32LE(Fixed(corner.values[a]));
  for (int32_t a = 0; a < design.Axes(); ++a) Low16(out, Truncated(design.NormalizedToDesign(a, corner.values[a])));
  const auto width = [&](int32_t g) {
    const GLYPH* glyph = font.GetGlyph(g);
    return m < glyph->masters ? glyph->advances[m].x : glyph->advances[0].x;
  };
  for (int32_t code = placed.first; code <= placed.last; ++code) {
    const int32_t g = placed.glyphOf[static_cast<size_t>(code)];
    Low16(out, g >= 0 ? width(g) : r.avgWidth);
  }
  for (int32_t g : placed.unencoded) Low16(out, width(g));
  for (const auto* pairs : {&encoded, &unencoded})
    for (const MmmPair& pair : *pairs) Low16(out, pair.Value(m));
}

}  // namespace

std::vector<uint8_t> MmmBytes(FONT& font, const std::string& baseName) {
  if (font.encoding == nullptr || font.design == nullptr) return {};
  MM_DESIGN& design = *font.design;
  const int32_t masters = design.Masters();
  const auto axes = static_cast<uint32_t>(design.Axes());
  const MmmGlyphs placed = PlaceGlyphs(font);
  font.ComputeFontBBox(-1, 1, 1);
  font.ComputeAverageWidth(-1);
  std::vector<MmmPair> encoded, unencoded;
  CollectPairs(font, placed, &encoded, &unencoded);
  const std::vector<std::string> instances = InstanceNames(font);
  const FONT_INFO& info = font.info;
  const auto codes = static_cast<uint32_t>(placed.Codes());

  // Offsets in the order of the body.
  const auto align = [](uint32_t at, uint32_t to) { return (at + to - 1) / to * to; };
  uint32_t at = kHeaderSize + static_cast<uint32_t>(placed.nameBlock.size());
  at = align(at, 2);
  const uint32_t encodedAt = at;
  at = align(at + 2 * static_cast<uint32_t>(encoded.size()), 4);
  const uint32_t unencodedAt = at;
  at = align(at + 4 * static_cast<uint32_t>(unencoded.size()), 4);
  const uint32_t axisSectionAt = at;
  at += 4 * axes;
  for (uint32_t a = 0; a < axes; ++a)
    at += kAxisRecordSize + kMapPointSize * static_cast<uint32_t>(std::clamp(design.mapCounts[a], 0, kMaxDesignMapPoints));
  const uint32_t masterSectionAt = at;
  const BlockLayout block = LayOutBlock(axes, codes, placed.unencoded.size(), encoded.size(), unencoded.size());
  const uint32_t instancesAt = masterSectionAt + 4 * static_cast<uint32_t>(masters) + block.size * static_cast<uint32_t>(masters);

  bytes::Writer out;
  out.U16LE(kFileVersion);
  const uint8_t serif = info.panose[kPanoseSerif];
  out.U16LE(kBaseBits + (info.isFixedPitch ? kFixedPitchBit : 0) + (serif == 4 || serif == 5 ? kCoveredSerifBit : 0));
  FixedText(out, CopyrightField(info.copyright, kCopyrightRoom), kCopyrightRoom);
  char version[16];
  std::snprintf(version, sizeof version, "%.3u.%.3u", std::min<uint32_t>(info.versionMajor, kVersionLimit),
                std::min<uint32_t>(info.versionMinor, kVersionLimit));
  FixedText(out, version, kVersionRoom);
  FixedText(out, PostScriptNameOf(info), kPostScriptNameRoom);
  out.U16LE(StyleBits(font));
  out.U8(info.windowsFamily >= 0 && info.windowsFamily <= kLastFamilyClass ? info.windowsFamily * 16 : 0);
  out.U8(0);
  out.U16LE(info.windowsCharSet);
  out.U16LE(static_cast<uint32_t>(placed.first));
  out.U16LE(static_cast<uint32_t>(placed.last));
  out.U16LE(static_cast<uint32_t>(DefaultCharacter(font, placed)));
  out.U16LE(0);
  out.U16LE(encoded.size());
  out.U16LE(0);
  out.U16LE(placed.unencoded.size());
  Low16(out, static_cast<int64_t>(placed.nameBlock.size()));
  out.U16LE(unencoded.size());
  out.U16LE(info.unitsPerEm);
  out.U16LE(info.unitsPerEm);
  out.U32LE(kMagic);
  out.U16LE(axes);
  out.U16LE(static_cast<uint32_t>(masters));
  out.U16LE(instances.size());
  FixedText(out, baseName, kBaseNameRoom);
  out.U8(0);
  FixedText(out, MenuNameOf(info, masters > 1 ? kMultipleMenuLimit : kSingleMenuLimit), kMenuNameSize);
  out.Zeros(80);
  out.U32LE(placed.unencoded.empty() ? 0 : kHeaderSize);
  out.U32LE(encoded.empty() ? 0 : encodedAt);
  out.U32LE(unencoded.empty() ? 0 : unencodedAt);
  out.U32LE(0);
  out.U32LE(0);
  out.U32LE(axisSectionAt);
  out.U32LE(masterSectionAt);
  out.U32LE(instancesAt);
  out.Zeros(24);

  out.Text(placed.nameBlock);
  out.PadTo(2);
  for (const MmmPair& pair : encoded) {
    out.U8(pair.left);
    out.U8(pair.right);
  }
  out.PadTo(4);
  for (const MmmPair& pair : unencoded) {
    out.U16LE(pair.left);
    out.U16LE(pair.right);
  }
  out.PadTo(4);
  uint32_t record = 4 * axes;
  for (uint32_t a = 0; a < axes; ++a) {
    out.U32LE(record);
    record += kAxisRecordSize + kMapPointSize * static_cast<uint32_t>(std::clamp(design.mapCounts[a], 0, kMaxDesignMapPoints));
  }
  for (uint32_t a = 0; a < axes; ++a) AxisRecord(out, design, static_cast<int32_t>(a));
  for (int32_t m = 0; m < masters; ++m) out.U32LE(4 * static_cast<uint32_t>(masters) + block.size * static_cast<uint32_t>(m));
  for (int32_t m = 0; m < masters; ++m) MasterBlock(out, font, m, placed, block, encoded, unencoded);
  for (const std::string& name : instances) FixedText(out, name, kInstanceNameSize);
  return out.ok() ? out.Take() : std::vector<uint8_t>{};
}

int32_t FONT::WriteMMM(const char* path, uint32_t /*flags*/) {
  if (encoding == nullptr) return -2;
  if (path == nullptr) return 1;
  const std::vector<uint8_t> file = MmmBytes(*this, SIDE_FILE_NAMES(path).base);
  if (file.empty()) return 1;
  return WriteSideFile(path, file);
}

}  // namespace fontlib
