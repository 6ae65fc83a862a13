#include "fontlib/formats/kit_font_values.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "bytes/utf.h"
#include "fontlib/font/code_pages.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_names.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_data.h"

namespace fontlib {
namespace {

constexpr size_t kMostNameBytes = 65528;
constexpr int32_t kSymbolEncoding = 7;

std::string Text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

std::string Family(const FONT& f) {
  if (f.info.familyName && *f.info.familyName) return f.info.familyName;
  if (f.info.typographicFamily && *f.info.typographicFamily) return f.info.typographicFamily;
  return "Untitled";
}

std::string Style(const FONT& f) {
  if (f.info.styleName && *f.info.styleName) return f.info.styleName;
  if (f.info.typographicStyle && *f.info.typographicStyle) return f.info.typographicStyle;
  return "Regular";
}

std::string Full(const FONT& f) {
  if (f.info.fullName && *f.info.fullName) return f.info.fullName;
  std::string family = f.info.typographicFamily && *f.info.typographicFamily ? f.info.typographicFamily : Family(f);
  std::string style = f.info.typographicStyle && *f.info.typographicStyle ? f.info.typographicStyle : Style(f);
  return family + " " + style;
}

// Name ID 3: the font's own unique identifier text, or one built from its vendor code, full
// name and year.
std::string UniqueIdentifier(const FONT& f) {
  char text[4096];
  const int32_t copied = layout::OT_DATA::KernNameFromFont(&f, text, sizeof text, nullptr, false);
  return std::string(text, static_cast<size_t>(std::max(copied - 1, 0)));
}

bool SameAsTypographic(const FONT& f) {
  return f.info.typographicFamily && *f.info.typographicFamily && Family(f) == f.info.typographicFamily &&
         f.info.typographicStyle && *f.info.typographicStyle && Style(f) == f.info.typographicStyle;
}

double Scale(const FONT& f) {
  return f.ttInfo.unitsPerEm == 0 ? 1.0 : static_cast<double>(f.info.unitsPerEm) / f.ttInfo.unitsPerEm;
}

bool IsSymbol(const FONT& f) { return f.encodingKind == kSymbolEncoding; }

void Add(std::vector<KitNameRecord>& list, int32_t id, const std::string& text, int32_t platform = 3) {
  if (text.empty()) return;
  KitNameRecord r;
  r.nameId = id;
  r.text = text;
  if (platform == 1) r.platform = 1, r.encoding = 0, r.language = 0;
  auto same = std::find_if(list.begin(), list.end(), [&](const KitNameRecord& o) {
    return o.nameId == r.nameId && o.platform == r.platform && o.encoding == r.encoding && o.language == r.language;
  });
  if (same != list.end()) *same = r;
  else list.push_back(r);
}

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (at + 2 > b.size()) return;
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

void Line(std::string& out, const char* key, long value) {
  out += "  ";
  out += key;
  out += ' ' + std::to_string(value) + ";\n";
}

}  // namespace

int32_t KitRound(double x) { return static_cast<int32_t>(std::ceil(x - 0.5)); }

int32_t KitFontRevision(int32_t major, int32_t minor) {
  int32_t m = major == 0 ? 1 : major;
  return m * 65536 + KitRound(std::min(minor, 999) * 65.535);
}

std::string KitPostScriptName(const std::string& family, const std::string& style) {
  auto keep = [](const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
      if (c < 33 || c > 127 || std::strchr("_{}[]()`'\"?/\\", c) != nullptr) continue;
      out += static_cast<char>(c);
    }
    return out;
  };
  std::string name = keep(family);
  if (strcasecmp(style.c_str(), "Regular") != 0) name += "-" + keep(style);
  return name;
}

std::string KitNameText(const std::string& text, int32_t platform) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = bytes::DecodeUtf8(text, i);
    char piece[8];
    if (c < 128 && c != '\\') piece[0] = static_cast<char>(c), piece[1] = 0;
    else if (platform == 1) std::snprintf(piece, sizeof piece, "\\%.2X", static_cast<unsigned>(c & 0xFF));
    else std::snprintf(piece, sizeof piece, "\\%.4X", static_cast<unsigned>(c & 0xFFFF));
    if (out.size() + std::strlen(piece) > kMostNameBytes) break;
    out += piece;
  }
  return out;
}

namespace {
std::vector<KitNameRecord> GeneratedNameRecords(const FONT& f);
}  // namespace

std::vector<KitNameRecord> KitNameRecords(const FONT& f, int32_t mode) {
  std::vector<KitNameRecord> list;
  if (mode != kKitOwnNamesOnly) list = GeneratedNameRecords(f);
  if (mode == kKitGeneratedNamesOnly) return list;
  for (int32_t i = 0; i < f.ttInfo.nameRecords.count; ++i) {
    const NAME_RECORD* own = f.ttInfo.nameRecords.data[i];
    if (own == nullptr || own->text.empty()) continue;
    KitNameRecord r{own->nameID, own->platformID, own->encodingID, own->languageID, bytes::Utf16ToUtf8(own->text)};
    auto same = std::find_if(list.begin(), list.end(), [&](const KitNameRecord& o) {
      return o.nameId == r.nameId && o.platform == r.platform && o.encoding == r.encoding && o.language == r.language;
    });
    if (same != list.end()) *same = r;
    else list.push_back(r);
  }
  return list;
}

namespace {

std::vector<KitNameRecord> GeneratedNameRecords(const FONT& f) {
  std::vector<KitNameRecord> list;
  const FONT_INFO& i = f.info;
  std::string full = Full(f);
  std::string postscript = KitPostScriptName(Family(f), Style(f));
  Add(list, 0, Text(i.copyright));
  if (!SameAsTypographic(f)) {
    Add(list, 16, i.typographicFamily && *i.typographicFamily ? i.typographicFamily : Family(f));
    Add(list, 17, i.typographicStyle && *i.typographicStyle ? i.typographicStyle : Style(f));
  }
  Add(list, 1, Family(f));
  Add(list, 2, Text(i.styleName));
  Add(list, 3, UniqueIdentifier(f));
  Add(list, 4, full);
  Add(list, 4, full, 1);
  Add(list, 5, i.versionRecord && *i.versionRecord ? i.versionRecord : Text(i.version));
  Add(list, 6, i.fontName && *i.fontName ? i.fontName : postscript);
  const std::pair<int32_t, char*> optional[] = {{7, i.trademark},  {8, i.manufacturer},  {9, i.designer},
                                                {12, i.designerURL}, {10, i.description}, {11, i.vendorURL},
                                                {13, i.licence},     {14, i.licenceURL}};
  for (const auto& [id, text] : optional) Add(list, id, Text(text));
  if (i.compatibleFullName && full != i.compatibleFullName) Add(list, 18, i.compatibleFullName, 1);
  Add(list, 19, Text(i.sampleText));
  std::vector<KitNameRecord> generated = list;
  for (const KitNameRecord& r : generated) {
    if (r.nameId == 18 || r.nameId == 4 || r.platform != 3) continue;
    Add(list, r.nameId, r.text, 1);
  }
  return list;
}

}  // namespace

KitRangeWords KitUnicodeRanges(const FONT& f) {
  KitRangeWords r;
  if (IsSymbol(f)) return r.set = true, r;
  std::copy(std::begin(f.ttInfo.unicodeRange), std::end(f.ttInfo.unicodeRange), r.words);
  r.set = std::any_of(std::begin(r.words), std::end(r.words), [](uint32_t w) { return w != 0; });
  return r;
}

KitRangeWords KitCodePageRanges(const FONT& f) {
  KitRangeWords r;
  if (IsSymbol(f)) {
    r.words[0] = 0x80000000u;
    return r.set = true, r;
  }
  r.words[0] = f.ttInfo.codePageRange[0];
  r.words[1] = f.ttInfo.codePageRange[1];
  if (r.words[0] == 0 && r.words[1] == 0) {
    const std::vector<int32_t> carried =
        FontCharacterValues(f);  // gathered once for every code page
    for (int32_t i = 0; i < kBuiltInCodePages; ++i) {
      const CODEPAGE_MAP* map = GetCodePageMap(i);
      if (map == nullptr || map->id == 0xFFFF || !CodePageCoverage(i, carried, 85)) continue;
      r.words[map->id >= 32 ? 1 : 0] |= 1u << (map->id % 32);
    }
  }
  r.set = r.words[0] != 0 || r.words[1] != 0;
  return r;
}

KitPatch KitPatchValues(const FONT& f) {
  KitPatch p;
  const TT_INFO& t = f.ttInfo;
  double s = Scale(f);
  p.revision = KitFontRevision(f.info.versionMajor, f.info.versionMinor);
  const int32_t metrics[10] = {t.subscriptXSize,   t.subscriptYSize,   t.subscriptXOffset,   t.subscriptYOffset,
                               t.superscriptXSize, t.superscriptYSize, t.superscriptXOffset, t.superscriptYOffset,
                               t.strikeoutSize,    t.strikeoutPosition};
  for (int k = 0; k < 10; ++k) p.os2Metrics[k] = static_cast<int16_t>(KitRound(metrics[k] * s));
  p.created = t.created;
  return p;
}

void ApplyKitPatchToHead(const KitPatch& p, sfnt::HeadFields& head) {
  head.fontRevision = static_cast<uint32_t>(p.revision);
  if (p.created != 0) head.created = p.created;
}

void ApplyKitPatchToOs2(const KitPatch& p, std::vector<uint8_t>& os2) {
  bool any = std::any_of(std::begin(p.os2Metrics), std::end(p.os2Metrics), [](int16_t v) { return v != 0; });
  if (any) {
    for (int k = 0; k < 10; ++k) Put16(os2, 10 + 2 * static_cast<size_t>(k), static_cast<uint16_t>(p.os2Metrics[k]));
  }
  if (os2.size() >= 90) {  // version 2 and later carry the two characters
    Put16(os2, 86, p.defaultChar);
    Put16(os2, 88, p.breakChar);
  }
}

void WriteKitFeatureTables(const FONT& f, std::string& out) {
  const TT_INFO& t = f.ttInfo;
  double s = Scale(f);
  int32_t revision = KitFontRevision(f.info.versionMajor, f.info.versionMinor);
  char number[32];
  std::snprintf(number, sizeof number, "%.3f", revision / 65536.0);
  out += "table head {\n  FontRevision ";
  out += number;
  out += ";\n} head;\n\n";

  out += "table hhea {\n";
  Line(out, "Ascender", KitRound(t.ascender * s));
  Line(out, "Descender", KitRound(t.descender * s));
  Line(out, "LineGap", KitRound(t.lineGap * s));
  out += "} hhea;\n\n";

  out += "table OS/2 {\n  Panose";
  for (uint8_t b : f.info.panose) out += ' ' + std::to_string(b);
  out += ";\n";
  Line(out, "FSType", t.fsType);
  int32_t weight = f.info.weightClass >= 1 ? f.info.weightClass : WeightClassFromName(f.info.weightWord);
  Line(out, "WeightClass", weight >= 1 ? weight : 400);
  int32_t width = WidthClassFromName(f.info.widthWord ? f.info.widthWord : f.info.styleName);
  if (width >= 1 && width <= 9) Line(out, "WidthClass", width);
  bool fromFont = t.typoAscender == 0 && t.typoDescender == 0;
  Line(out, "TypoAscender", KitRound((fromFont ? t.ascender : t.typoAscender) * s));
  Line(out, "TypoDescender", KitRound((fromFont ? t.descender : t.typoDescender) * s));
  Line(out, "TypoLineGap", KitRound((fromFont ? t.lineGap : t.typoLineGap) * s));
  Line(out, "winAscent", KitRound(t.winAscent * s));
  Line(out, "winDescent", KitRound(t.winDescent * s));
  Line(out, "XHeight", f.masters.records[0].xHeight);
  Line(out, "CapHeight", f.masters.records[0].capHeight);
  char vendor[5] = {};
  std::memcpy(vendor, f.info.vendorCode, 4);
  std::string code;
  for (char c : std::string(vendor)) {
    if (c > 32 && c < 127 && c != '"') code += c;
  }
  if (!code.empty()) out += "  Vendor \"" + code + "\";\n";
  auto bits = [&](const char* key, const KitRangeWords& r, int words) {
    if (!r.set) return;
    std::string list;
    for (int b = 0; b < 32 * words; ++b) {
      if (r.words[b / 32] & (1u << (b % 32))) list += ' ' + std::to_string(b);
    }
    if (!list.empty()) out += std::string("  ") + key + list + ";\n";
  };
  bits("UnicodeRange", KitUnicodeRanges(f), 4);
  KitRangeWords pages = KitCodePageRanges(f);
  if (pages.set) {
    // The feature syntax names code pages by number; the bits it knows are listed here.
    static const std::pair<int, int> kPageOfBit[] = {
        {0, 1252},  {1, 1250},  {2, 1251},  {3, 1253},  {4, 1254},  {5, 1255},  {6, 1256},  {7, 1257},
        {8, 1258},  {16, 874},  {17, 932},  {18, 936},  {19, 949},  {20, 950},  {21, 1361}, {48, 869},
        {49, 866},  {50, 865},  {51, 864},  {52, 863},  {53, 862},  {54, 861},  {55, 860},  {56, 857},
        {57, 855},  {58, 852},  {59, 775},  {60, 737},  {61, 708},  {62, 850},  {63, 437}};
    std::string list;
    for (const auto& [bit, page] : kPageOfBit) {
      if (pages.words[bit / 32] & (1u << (bit % 32))) list += ' ' + std::to_string(page);
    }
    if (!list.empty()) out += "  CodePageRange" + list + ";\n";
  }
  out += "} OS/2;\n\n";

  out += "table name {\n";
  for (const KitNameRecord& r : KitNameRecords(f)) {
    if (r.nameId == 2 || r.nameId == 6 || (r.nameId >= 1 && r.nameId <= 6 && r.platform == 1)) continue;
    char head[64];
    std::snprintf(head, sizeof head, "  nameid %d %d %d 0x%X \"", r.nameId, r.platform, r.encoding, r.language);
    if (r.platform == 1) std::snprintf(head, sizeof head, "  nameid %d 1 0 0 \"", r.nameId);
    std::string text = KitNameText(r.text, r.platform);
    std::string quoted;
    for (char c : text) quoted += c == '"' ? std::string("\\0022") : std::string(1, c);
    if (r.platform == 1) {
      quoted.clear();
      for (char c : text) quoted += c == '"' ? std::string("\\22") : std::string(1, c);
    }
    out += head + quoted + "\";\n";
  }
  out += "} name;\n\n";
}

namespace {

// The glyphs of the compiled font's order: ".notdef" (the font's, or none) first, then every
// other named glyph in font order.
std::vector<std::pair<std::string, const GLYPH*>> OrderedGlyphs(const FONT& f) {
  std::vector<std::pair<std::string, const GLYPH*>> out = {{".notdef", nullptr}};
  for (int32_t i = 0; i < f.GlyphCount(); ++i) {
    const GLYPH* g = f.GetGlyph(i);
    if (g == nullptr || g->GetName() == nullptr || *g->GetName() == 0) continue;
    if (std::strcmp(g->GetName(), ".notdef") == 0) out[0].second = g;
    else out.emplace_back(g->GetName(), g);
  }
  return out;
}

}  // namespace

std::vector<std::string> KitGlyphOrder(const FONT& f) {
  std::vector<std::string> names;
  for (const auto& entry : OrderedGlyphs(f)) names.push_back(entry.first);
  return names;
}

std::string KitGlyphOrderFile(const FONT& f) {
  std::string out;
  // A code belongs to the first glyph in the order that holds it: the kit refuses a font whose
  // cmap would map one code to two glyphs (a "uniXXXX" glyph beside the glyph the name table
  // gives the same value, for instance).
  std::unordered_set<uint32_t> given;
  for (const auto& [name, g] : OrderedGlyphs(f)) {
    out += name + '\t' + name;
    bool first = true;
    for (int32_t u = 0; g != nullptr && u < g->GetUnicodeCount(); ++u) {
      const uint32_t v = g->GetUnicode(u);
      if (!given.insert(v).second) continue;
      char code[16];
      std::snprintf(code, sizeof code, v > 0xFFFF ? "u%X" : "uni%04X", v);
      out += first ? "\t" : ",";
      out += code;
      first = false;
    }
    out += '\n';
  }
  return out;
}

}  // namespace fontlib
