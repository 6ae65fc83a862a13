// The tables of a TrueType file as the program's own TrueType reader takes them, before any
// document object exists: the directory, the glyph count, the character codes of the glyphs
// (from the Macintosh subtable, else the Unicode one), the glyph names of 'post', the font
// values of 'head', 'hhea' and 'post', the advances of 'hmtx', the kerning pairs by glyph and
// the glyph positions of 'loca'. Every offset, count and index is checked against the file;
// what a damaged file cannot give raises failure 5 (1 for a Macintosh subtable cut short).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "sfnt/table_directory.h"

namespace fontio {

inline constexpr int16_t kErrTrueTypeMalformed = 5;
inline constexpr int16_t kErrTrueTypeShort = 1;
inline constexpr uint16_t kNoCodeOfGlyph = 0xFFFF;
inline constexpr int32_t kMostTrueTypeTables = 256;
inline constexpr int32_t kSmallestTrueTypeStream = 28;
// Above this code the codes of a Unicode subtable are numbered anew after the first 256.
inline constexpr int32_t kCompactCodesAbove = 8000;

// The fifteen tables the own writer and reader know; every other table is kept as it is.
bool IsKnownTrueTypeTable(uint32_t tag);

// Codes of the glyphs and glyphs of the codes, kept in step.
struct CodeMapping {
  std::map<int32_t, uint16_t> glyphOfCode;
  std::vector<uint16_t> codeOfGlyph;  // numGlyphs + 1 entries, kNoCodeOfGlyph for none
  int32_t highest = 0;                // H: the highest code the mapping gave

  explicit CodeMapping(uint16_t numGlyphs = 0) : codeOfGlyph(size_t(numGlyphs) + 1, kNoCodeOfGlyph) {}
  // code → glyph and glyph → code; a glyph beyond the list raises failure 5.
  void Map(int32_t code, uint16_t glyph);
  uint16_t GlyphOf(int32_t code) const;
  bool HasGlyph(int32_t code) const { return glyphOfCode.count(code) != 0; }
};

// One format 4 subtable, its arrays read whole and every glyph lookup checked.
struct Format4 {
  std::vector<uint16_t> endCode, startCode, idRangeOffset, glyphIdArray;
  std::vector<int16_t> idDelta;
  // The glyph of code k in segment i (0 when an index falls outside glyphIdArray).
  uint16_t Glyph(size_t i, uint32_t k) const;
  // Calls visit(code, glyph) for every code of every segment in order, up to the closing
  // 0xFFFF segment; segments that overlap an earlier one are passed over, so the walk
  // covers each code once at most.
  template <class Visit>
  void Walk(Visit&& visit) const {
    int64_t lastEnd = -1;
    for (size_t i = 0; i < startCode.size(); ++i) {
      if (startCode[i] == 0xFFFF && endCode[i] == 0xFFFF) break;
      if (startCode[i] > endCode[i] || int64_t(startCode[i]) <= lastEnd) continue;
      for (uint32_t k = startCode[i]; k <= endCode[i]; ++k) visit(int32_t(k), Glyph(i, k));
      lastEnd = endCode[i];
    }
  }
};

struct TrueTypeFontValues {
  uint16_t unitsPerEm = 0;
  int16_t indexToLocFormat = 0;
  int16_t ascender = 0, descender = 0, lineGap = 0;
  uint16_t numberOfHMetrics = 0;
  bool hasHead = false, hasHhea = false, hasPost = false;
  int32_t italicAngle = 0;  // 16.16
  int16_t underlinePosition = 0, underlineThickness = 0;
  uint32_t postVersion = 0;
  std::optional<uint16_t> fsType;
};

struct GlyphKernPair {
  uint16_t left = 0, right = 0;
  int16_t value = 0;
};

struct NameRecordText {
  uint16_t platform = 0, encoding = 0, language = 0, nameId = 0;
  std::string bytes;  // as stored, at most 511 bytes
};

class TrueTypeFileTables {
 public:
  // Reads the offset table and directory at `start` of the file (a collection member's
  // position, else 0): failure 5 for a file of fewer than 28 bytes from there, more than 256
  // tables, an entry outside the file, or no 'glyf' table.
  TrueTypeFileTables(std::span<const uint8_t> file, size_t start = 0);

  const sfnt::TableDirectory& Directory() const { return directory_; }
  // The bytes of a table (empty when absent).
  std::span<const uint8_t> Table(uint32_t tag) const;
  bool Has(uint32_t tag) const { return directory_.Find(tag) != nullptr; }
  uint16_t NumGlyphs() const { return numGlyphs_; }

  // 'maxp' and 'cmap': the codes of the glyphs (the Macintosh subtable in format 0 or 6 when
  // there is one, else format 4 in mapping mode with codes above 8000 compacted), glyphs
  // left without a code numbered after the highest code.
  CodeMapping ReadCodeMapping() const;
  // The format 4 subtable of platform 0, else 3 (else any platform when `anyPlatform`) in
  // language 0; none when the font has none.
  std::optional<Format4> FindFormat4(bool anyPlatform) const;
  // The offset a symbol font's codes carry: the first code other than 32 and 160 of glyph 3,
  // less 32, when it lies above 255; else 0.
  static int32_t SymbolOffset(const Format4& table);

  // 'head' (wrong magic number: failure 5), 'hhea', 'post' and 'OS/2' values.
  TrueTypeFontValues ReadFontValues() const;
  // Glyph name of every glyph (empty for a glyph 'post' does not name); a stored name whose
  // first character is neither a letter nor "-" gets "u" in front.
  std::vector<std::string> ReadGlyphNames() const;
  // Advances and left side bearings, one per glyph.
  std::vector<std::pair<uint16_t, int16_t>> ReadMetrics(const TrueTypeFontValues& values) const;
  // Kerning pairs by glyph of the subtables the reader takes.
  std::vector<GlyphKernPair> ReadKerning() const;
  // Glyph byte ranges inside 'glyf': numGlyphs + 1 offsets, each clamped into the table and
  // never below the one before.
  std::vector<uint32_t> ReadLoca(const TrueTypeFontValues& values) const;
  // Every 'name' record with its bytes (zero bytes dropped, cut to 511).
  std::vector<NameRecordText> ReadNames() const;

 private:
  bytes::Reader TableReader(uint32_t tag) const;
  CodeMapping MapFromMacintosh(bytes::Reader& sub, uint16_t format) const;

  std::span<const uint8_t> file_;
  sfnt::TableDirectory directory_;
  size_t start_ = 0;
  uint16_t numGlyphs_ = 0;
};

// Glyph names given to codes (the reader's naming rules): for each code of the mapping below
// `maxChars` whose glyph is above 3, the glyph's name from `glyphNames`, else "uni%04X" of
// the code ("u%X" above 0xFFFF); an empty or repeated name becomes "u" and the code in
// decimal, followed by ".002", ".003", ... while that is taken too. Codes below both
// `oldNames.size()` and `maxChars` left without a name get their old name back when it is
// not in use.
std::map<int32_t, std::string> NameCodes(const CodeMapping& mapping, const std::vector<std::string>& glyphNames,
                                         int32_t maxChars, const std::vector<std::string>& oldNames);

}  // namespace fontio
