// The metrics record of one instance of a font at 1000 units per em, through which the
// single-master side metrics files pass: the font information, one master record, one
// CHARMETRICS per glyph (width, box, name and kerning), an encoding of 256 names, the
// encoding kind and the default glyph name.
#pragma once

#include <cstdint>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font_info.h"
#include "fontlib/font/master_info.h"
#include "fontlib/outline/item_array.h"
#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

class FONT;

// One glyph of a metrics record. Pairs: x the partner's position in the same glyph list,
// y the value.
struct CHARMETRICS {
  BOX box;  // empty in a new record
  int32_t width = 0;
  char* name = nullptr;
  ITEMARRAY<POINT> pairs;

  CHARMETRICS();
  CHARMETRICS(const CHARMETRICS&) = delete;
  CHARMETRICS& operator=(const CHARMETRICS&) = delete;
  ~CHARMETRICS() { Clear(); }

  // Back to a new record: empty box, width 0, no name, no pairs.
  void Clear();
  void SetName(const char* text);
  // The position of the partner's pair, or -1.
  int32_t FindPair(int32_t partner) const;
  // 0 when there is no pair with the partner.
  int32_t GetPairValue(int32_t partner) const;
  // A value of 0 removes the pair; another value replaces the pair's or appends one.
  void SetPairValue(int32_t partner, int32_t value);
};

class FONTMETRICS {
 public:
  static constexpr int32_t kUnitsPerEm = 1000;

  FONT_INFO info;
  MASTER_INFO master;
  int32_t internalLeading = 0;
  ITEMARRAY<CHARMETRICS*> glyphs;
  ENCODING encoding;
  int32_t encodingKind = 1;  // 0 font specific
  int32_t encodingSize = 256;
  char* defaultGlyphName = nullptr;

  // Empty: the encoding of number 1 from the library's encoding files.
  FONTMETRICS();
  // The font at the weights (null: its current instance); suffixes puts the instance's
  // coordinates into the names.
  FONTMETRICS(FONT* font, const MM_WEIGHTS* weights, int suffixes);
  // The glyphs of the list (its count, then that many glyph indexes) named from the
  // standard encoding, the first entry standing for a half-em ".notdef".
  FONTMETRICS(FONT* font, const MM_WEIGHTS* weights, const int32_t* glyphList);
  FONTMETRICS(const FONTMETRICS&) = delete;
  FONTMETRICS& operator=(const FONTMETRICS&) = delete;
  ~FONTMETRICS();

  // Fills the record from the font at the weights; nothing for a null font. The font's
  // average and largest advance widths are brought up to date on the way.
  void FillFromFont(FONT* font, const MM_WEIGHTS* weights, int suffixes, const int32_t* glyphList);
  void ClearGlyphs();
  int32_t GlyphCount() const { return glyphs.count; }
  const CHARMETRICS* Glyph(int32_t i) const { return i >= 0 && i < glyphs.count ? glyphs.data[i] : nullptr; }
};

}  // namespace fontlib
