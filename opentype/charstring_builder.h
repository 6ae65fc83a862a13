// Type 2 charstrings made from plain glyph outlines: per glyph the advance width, the stem
// hints, the outline as relative moves, lines and curves, and endchar, as tokens that
// CFFFont::Write encodes; every glyph also gets a charset name of its own (a custom name an
// earlier glyph took is replaced by its "uni" name when it has a Unicode value, else or then
// by the first free "undefined<n>"), and the box of
// all points becomes the font's FontBBox. No subroutines, hint masks, flex or accents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "opentype/cff_font.h"
#include "opentype/glyph_outline.h"

namespace otf {

class CFFTable;

// One glyph to add: values in 16.16 internal units.
struct CharstringGlyph {
  std::string name;
  std::optional<std::uint32_t> unicode;
  std::int32_t width = 0;
  GlyphOutline outline;  // in the document's direction; written reversed
  GlyphHints hints;
};

// An alignment zone: flags bit 0 a baseline-or-top zone (BlueValues), neither bit 0 nor 1 a
// bottom zone (OtherBlues); positions in 16.16 internal units.
struct BlueZone {
  std::uint32_t flags = 0;
  std::int32_t position1 = 0, position2 = 0;
};

struct CharstringFontValues {
  std::vector<BlueZone> zones;
  std::optional<std::string> fullName, familyName, notice, weight, copyright;
  std::optional<std::int32_t> version, uniqueId;
  std::optional<std::uint32_t> glyphCount;  // from 'maxp'
};

class CharstringBuilder {
 public:
  // unitsToFont: the factor from internal units to font units (1 for identity).
  CharstringBuilder(CFFTable& table, CFFFont& font, double unitsToFont = 1.0);

  // Null: ".notdef", endchar alone and no charset entry.
  void AddGlyph(const CharstringGlyph* glyph);
  // Moves the tokens to the font and sets FontBBox, the blue zones and the names.
  void Finish(const CharstringFontValues& values);
  // A number token (16.16 internal units) is stored as whole font units, truncated.
  void AddToken(const CharstringToken& token);
  const std::vector<CharstringToken>& Tokens() const { return tokens_; }
  // The charset name the glyph got.
  std::string AddGlyphName(const std::string& name, std::optional<std::uint32_t> unicode);

 private:
  void Number(std::int32_t fixed);
  void Operator(std::int32_t op);
  void Point(std::int32_t x, std::int32_t y, std::int32_t vertical, std::int32_t horizontal, std::int32_t both);
  void Curve(const OutlinePoint (&p)[3]);
  void Stems(const std::vector<StemHint>& stems, std::int32_t op);
  void Include(const OutlinePoint& p);
  std::int32_t ToFontUnits(std::int32_t fixed) const;

  CFFTable& table_;
  CFFFont& font_;
  double unitsToFont_;
  std::int32_t x_ = 0, y_ = 0;
  std::int32_t xMin_, yMin_, xMax_, yMax_;
  std::vector<CharstringToken> tokens_;
  std::int32_t undefined_ = 0;
};

// The contours run the other way: each contour's points in reverse order from its last point.
GlyphOutline ReversedOutline(const GlyphOutline& outline);

}  // namespace otf
