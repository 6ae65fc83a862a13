#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "fontlib/font/afm_file.h"
#include "fontlib/font/afm_keywords.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/side_file_writing.h"

namespace fontlib {
namespace {

using afm::Keyword;
constexpr uint16_t kAfmCyrillicCharSet = 204;

std::string Key(Keyword keyword) { return std::string(afm::Text(keyword)) + " "; }

std::string AfmBoxText(const BOX& box) {
  return std::to_string(box.min.x) + " " + std::to_string(box.min.y) + " " + std::to_string(box.max.x) + " " +
         std::to_string(box.max.y);
}

std::string Fixed2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The code of each name in the record's own encoding (its first).
std::unordered_map<std::string, int32_t> OwnCodes(const FONTMETRICS& m) {
  std::unordered_map<std::string, int32_t> codes;
  for (int32_t code = 0; code < m.encoding.Count(); ++code)
    if (const char* name = m.encoding.NameAt(code)) codes.emplace(name, code);
  return codes;
}

int CompareInOrder(const FONTMETRICS& m, const std::unordered_map<std::string, int32_t>& own, int32_t a, int32_t b) {
  const char* nameA = m.Glyph(a)->name;
  const char* nameB = m.Glyph(b)->name;
  if (!WrittenGlyphName(nameA)) return WrittenGlyphName(nameB) ? 1 : 0;
  if (!WrittenGlyphName(nameB)) return -1;
  const auto foundA = own.find(nameA), foundB = own.find(nameB);
  if (foundA != own.end() || foundB != own.end()) {
    if (foundB == own.end()) return -1;
    if (foundA == own.end()) return 1;
    return foundA->second < foundB->second ? -1 : foundA->second > foundB->second ? 1 : 0;
  }
  const int order = std::strcmp(nameA, nameB);  // unsigned bytes
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::vector<int32_t> SortedGlyphs(const FONTMETRICS& m) {
  const auto own = OwnCodes(m);
  std::vector<int32_t> order(static_cast<size_t>(m.GlyphCount()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return CompareInOrder(m, own, a, b) < 0; });
  return order;
}

std::string CharacterLine(const CHARMETRICS& glyph, int32_t code) {
  return Key(afm::kC) + std::to_string(code) + " ; " + Key(afm::kWX) + std::to_string(glyph.width) +
         " ; " + Key(afm::kN) + LineSafe(glyph.name) + " ; " + Key(afm::kB) +
         AfmBoxText(glyph.box) + " ;";
}

// The kerning lines of the glyphs in order, each glyph's group followed by an empty line.
std::vector<std::string> KerningLines(const FONTMETRICS& m, const std::vector<int32_t>& order, int32_t* pairs) {
  std::vector<std::string> lines;
  *pairs = 0;
  for (int32_t g : order) {
    const CHARMETRICS& glyph = *m.Glyph(g);
    if (!WrittenGlyphName(glyph.name)) continue;
    const size_t before = lines.size();
    for (int32_t p = 0; p < glyph.pairs.count; ++p) {
      const POINT& pair = glyph.pairs.data[p];
      const CHARMETRICS* partner = m.Glyph(pair.x);
      if (pair.y == 0 || partner == nullptr || !WrittenGlyphName(partner->name)) continue;
      lines.push_back(Key(afm::kKPX) + LineSafe(glyph.name) + " " + LineSafe(partner->name) + " " + std::to_string(pair.y));
      ++*pairs;
    }
    if (lines.size() > before) lines.emplace_back();
  }
  return lines;
}

const char* EncodingSchemeOf(const FONTMETRICS& m, uint32_t flags) {
  if (WritesStandardEncoding(m.encodingKind, m.info.windowsCharSet, flags)) return "AdobeStandardEncoding";
  return m.info.windowsCharSet == kAfmCyrillicCharSet ? "AdobeStandardCyrillic" : "FontSpecific";
}

}  // namespace

int CompareForAfmOrder(const FONTMETRICS& metrics, int32_t a, int32_t b) {
  return CompareInOrder(metrics, OwnCodes(metrics), a, b);
}

std::string AfmText(const FONTMETRICS& m, uint32_t flags) {
  const FONT_INFO& info = m.info;
  SideText out(flags);
  out.Line(Key(afm::kStartFontMetrics) + "2.0");
  const std::string comment = Key(afm::kComment);
  if (Present(info.description)) out.Line(comment + Key(afm::kCopyright) + LineSafe(info.description));
  if (info.uniqueID > 0) out.Line(comment + Key(afm::kUniqueID) + std::to_string(info.uniqueID));
  std::string panose = comment + std::string(afm::Text(afm::kPanose));
  for (uint8_t byte : info.panose) panose += " " + std::to_string(byte);
  out.Line(panose);
  const std::pair<Keyword, const char*> texts[] = {
      {afm::kFullName, info.fullName}, {afm::kFontName, info.fontName}, {afm::kFamilyName, FamilyNameOf(info)},
      {afm::kWeight, info.weightWord}, {afm::kNotice, info.copyright},   {afm::kVersion, info.version},
  };
  for (const auto& [keyword, text] : texts)
    if (Present(text)) out.Line(Key(keyword) + LineSafe(text));
  out.Line(Key(afm::kIsFixedPitch) + std::string(afm::Text(info.isFixedPitch ? afm::kTrue : afm::kFalse)));
  out.Line(Key(afm::kItalicAngle) + Fixed2(info.italicAngle));
  out.Line(Key(afm::kFontBBox) + AfmBoxText(m.master.fontBBox));
  out.Line(Key(afm::kAscender) + std::to_string(m.master.ascender));
  out.Line(Key(afm::kDescender) + std::to_string(m.master.descender));
  out.Line(Key(afm::kXHeight) + std::to_string(m.master.xHeight));
  out.Line(Key(afm::kCapHeight) + std::to_string(m.master.capHeight));
  out.Line(Key(afm::kUnderlinePosition) + std::to_string(info.underlinePosition));
  out.Line(Key(afm::kUnderlineThickness) + std::to_string(info.underlineThickness));
  if (info.stemSnapHCount > 0) out.Line("StdHW " + std::to_string(m.master.stemSnapH[0]));
  if (info.stemSnapVCount > 0) out.Line("StdVW " + std::to_string(m.master.stemSnapV[0]));
  out.Line(Key(afm::kEncodingScheme) + EncodingSchemeOf(m, flags));

  const SIDE_CODES codes = AssignSideCodes(m, false);
  const std::vector<int32_t> order = SortedGlyphs(m);
  std::vector<std::string> characters;
  for (int32_t code = 0; code < 256; ++code) {
    const int32_t g = codes.glyphOf[static_cast<size_t>(code)];
    if (g >= 0 && WrittenGlyphName(m.Glyph(g)->name)) characters.push_back(CharacterLine(*m.Glyph(g), code));
  }
  for (int32_t g : order)
    if (!codes.encoded[static_cast<size_t>(g)] && WrittenGlyphName(m.Glyph(g)->name))
      characters.push_back(CharacterLine(*m.Glyph(g), -1));
  // The counts are those of the lines that follow them.
  out.Line(Key(afm::kStartCharMetrics) + std::to_string(characters.size()));
  for (const std::string& line : characters) out.Line(line);
  out.Line(afm::Text(afm::kEndCharMetrics));

  int32_t pairs = 0;
  const std::vector<std::string> kerning = KerningLines(m, order, &pairs);
  if (pairs > 0) {
    out.Line(afm::Text(afm::kStartKernData));
    out.Line(Key(afm::kStartKernPairs) + std::to_string(pairs));
    for (const std::string& line : kerning) out.Line(line);
    out.Line(afm::Text(afm::kEndKernPairs));
    out.Line(afm::Text(afm::kEndKernData));
  }
  out.Line(afm::Text(afm::kEndFontMetrics));
  return out.Text();
}

int32_t WriteAfmFile(const FONTMETRICS* metrics, const char* path, uint32_t flags) {
  if (metrics == nullptr || path == nullptr) return 1;
  return WriteSideFile(path, AfmText(*metrics, flags));
}

}  // namespace fontlib
