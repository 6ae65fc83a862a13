/*
 * Measures a font's glyph boxes and derives its vertical dimensions from them. MeasureFontDims
 * walks the characters once, letting MeasureCharDims gather extremes, sums and samples in the
 * FontDimensions record, then turns these into scaled heights, shares and ratios. The Dims
 * functions read that record and write the final values, so they need a measured record, and the
 * later ones build on the ascent, descent and line gap set by the earlier ones. Heights above the
 * baseline are positive and those below it negative.
 */
#include "model/document/font_dimensions.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "model/document/encodings.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace {

// A scratch slot that holds the font's own encoding while its characters are measured; UnicodeOf
// depends on it.
constexpr int16_t kOwnEncodingSlot = 999;
// A, C, G, O, Q and S are left out of the sample.
constexpr std::string_view kSampledCapitals = "BDEFHIJKLMNPRTUVWXYZ";
constexpr std::string_view kFlatLowerCase = "acemnorsuvwxyz";

double Round(double v) { return std::round(v); }  // halves away from zero

bool IsLower(int32_t u) { return u >= 'a' && u <= 'z'; }
// The range test rejects the -1 of an unknown character and stops the cast from wrapping: 322
// would otherwise become 66, the letter B.
bool In(std::string_view set, int32_t u) { return u > 0 && u < 128 && set.find(static_cast<char>(u)) != std::string_view::npos; }

// The character's own Unicode tag wins; otherwise its name in the font's encoding is looked up in
// the Unicode slot. A character with no name gives -1 and counts towards the overall figures but
// not the letter samples.
int32_t UnicodeOf(int32_t number, ObjRef character) {
  if (TagKnown(character, kTagUnicode)) return TagLong(character, kTagUnicode);
  const ObjRef name = EncodingNameOfCode(kOwnEncodingSlot, number);
  return name != kNullObject ? EncodingCodeOfName(name, Encodings().roles.unicode) : -1;
}

// The pair's shares: up = high / (high - low), down = 1 - up. A flat pair (nothing above or
// below the baseline) shares nothing rather than dividing by zero.
std::pair<double, double> Shares(double high, double low) {
  // A high of 800 and a low of -200 span 1000, giving shares of 0.8 and 0.2.
  const double span = high - low;
  const double up = span != 0 ? high / span : 0;
  return {up, 1 - up};
}

}  // namespace

void MeasureCharDims(int32_t number, ObjRef character, FontDimensions& d) {
  if (TagObject(character, kTagPath) == kNullObject) return;
  Rect box{};
  CharGetBBox(character, &box);
  // An inverted box is skipped before any counter moves, so it cannot affect the averages.
  if (box.top > box.bottom || box.left > box.right) return;
  // The box's `bottom` is its larger y, hence the height above the baseline. Clamping to 0
  // measures from the baseline: a glyph from 100 to 500 gives high 500 and low 0.
  const double high = std::max(0.0, FixedToDouble(box.bottom));
  const double low = std::min(0.0, FixedToDouble(box.top));
  d.highest = std::max(d.highest, high);
  d.lowest = std::min(d.lowest, low);
  d.glyph_count += 1;
  const int32_t u = UnicodeOf(number, character);
  if (IsLower(u)) {
    if (d.sum_mode != 0) {
      d.lc_high += high;
      d.lc_low += low;
    } else {
      d.lc_high = std::max(d.lc_high, high);
      d.lc_low = std::min(d.lc_low, low);
    }
    d.lc_count += 1;
  }
  d.squares_high += high * high;
  d.squares_low += low * low;
  d.squares_count += 1;
  // Samples beyond the array's size are dropped, which keeps the index in range.
  if (In(kSampledCapitals, u) && d.capital_count < kCapitalSamples) d.capital_heights[d.capital_count++] = high - low;
  if (In(kFlatLowerCase, u)) {
    d.x_sum += high - low;
    d.x_count += 1;
  }
}

void SortCapHeights(FontDimensions& d) {
  for (int32_t i = 0; i < d.capital_count; ++i) {
    for (int32_t j = i + 1; j < d.capital_count; ++j) {
      if (d.capital_heights[j] < d.capital_heights[i]) std::swap(d.capital_heights[i], d.capital_heights[j]);
    }
  }
}

void MeasureFontDims(ObjRef font, FontDimensions& d) {
  const double r = FixedToDouble(GetInternalUnitsRatio());
  // A second call changes nothing; clear `measured` to measure again.
  if (d.measured != 0) return;
  d.highest = d.lowest = d.up_share = d.down_share = d.glyph_count = 0;
  d.lc_high = d.lc_low = d.lc_up_share = d.lc_down_share = d.lc_count = 0;
  d.squares_high = d.squares_low = d.spread_up_share = d.spread_down_share = d.squares_count = 0;
  std::fill(std::begin(d.capital_heights), std::end(d.capital_heights), 0.0);
  d.capital_count = 0;
  d.caps_ratio = d.x_sum = d.x_ratio = d.x_count = 0;
  {
    // The scope ends with this block, so the slot is emptied as soon as the last character is
    // measured.
    EncodingSlotScope own(TagObject(font, kTagEncoding), kOwnEncodingSlot);
    const ObjRef chars = TagObject(font, kTagChars);
    if (chars != kNullObject && IsKindOf(chars, kClassLODict)) {
      for (int32_t i = 0; i < DictGetCount(chars); ++i) {
        uint32_t key = 0, value = 0;
        DictElement(chars, i, &key, &value);
        if (value != kNullObject) MeasureCharDims(static_cast<int32_t>(key), value, d);
      }
    }
  }
  // An em of 0 or less is replaced when one of these counts is missing, because the defaults below
  // are fractions of the em.
  if (d.em <= 0 && (d.glyph_count < 1 || d.lc_count < 1 || d.squares_count < 1 || d.x_count < 1)) d.em = 1000;
  const bool ideographic = d.method == kSpacingIdeographic;
  // For an em of 1000 the defaults are 800 and -200, or 880 and -120 for ideographic spacing. They
  // are already in em scale, so the ratio `r` is applied to measured values and not to these.
  const double default_high = d.em * (ideographic ? 0.88 : 0.8);
  const double default_low = -d.em * (ideographic ? 0.12 : 0.2);
  if (d.glyph_count < 1) {
    d.highest = default_high;
    d.lowest = default_low;
  } else {
    d.highest *= r;
    d.lowest *= r;
  }
  if (d.lc_count < 1) {
    d.lc_high = default_high;
    d.lc_low = default_low;
  } else {
    if (d.sum_mode != 0) {
      d.lc_high /= d.lc_count;
      d.lc_low /= d.lc_count;
    }
    d.lc_high *= r;
    d.lc_low *= r;
  }
  if (d.squares_count < 1) {
    d.squares_high = default_high;
    d.squares_low = default_low;
  } else {
    // Root mean square: heights 600 and 800 give the root of 500000, about 707. Squaring loses the
    // sign, so the low value is negated again.
    d.squares_high = std::sqrt(d.squares_high / d.squares_count) * r;
    d.squares_low = -std::sqrt(d.squares_low / d.squares_count) * r;
  }
  if (d.capital_count >= 1) {
    // Sorted so that the middle entry can serve as the median; with four samples index 2 is taken,
    // the upper of the middle two.
    SortCapHeights(d);
    for (int32_t i = 0; i < d.capital_count; ++i) d.capital_heights[i] *= r;
  } else {
    // One substitute sample keeps the median index valid.
    d.capital_count = 1;
    d.capital_heights[0] = d.em * 0.8;
  }
  // From here `x_sum` holds the average height in em scale, no longer a sum.
  d.x_sum = d.x_count < 1 ? d.em * (ideographic ? 0.5 : 0.4) : d.x_sum / d.x_count * r;
  std::tie(d.up_share, d.down_share) = Shares(d.highest, d.lowest);
  std::tie(d.lc_up_share, d.lc_down_share) = Shares(d.lc_high, d.lc_low);
  std::tie(d.spread_up_share, d.spread_down_share) = Shares(d.squares_high, d.squares_low);
  // An em of 0 or less (every count present) has no ratio to give.
  d.caps_ratio = d.em > 0 ? d.capital_heights[d.capital_count / 2] / d.em : 0;
  d.x_ratio = d.em > 0 ? d.x_sum / d.em : 0;
  d.measured = 1;
}

void DimsAscent(FontDimensions& d, bool from_descent) {
  if (from_descent) {
    d.ascent = Round(d.em - std::fabs(d.descent));
  } else {
    d.ascent = Round(d.method == kSpacingIdeographic ? d.em * 0.88 : d.em * d.lc_up_share);
  }
}

void DimsDescent(FontDimensions& d, bool from_ascent) {
  if (from_ascent) {
    d.descent = Round(-(d.em - d.ascent));
  } else {
    d.descent = Round(d.method == kSpacingIdeographic ? d.em * -0.12 : -(d.em * d.lc_down_share));
  }
}

void DimsLineGap(FontDimensions& d) {
  // With line height 120, em 1000 and an ascent-to-descent span of 1000 the gap is 200; a smaller
  // line height can make it negative.
  d.line_gap = Round(d.method == kSpacingIdeographic ? d.em * 0.5 : d.line_height / 100 * d.em - (d.ascent - d.descent));
}

void DimsSafeTop(FontDimensions& d) {
  switch (d.method) {
    case kSpacingIdeographic: d.safe_top = Round(d.em); break;
    case kSpacingNoCropping: d.safe_top = Round(d.highest); break;
    // The spread share divides the gap: ascent 800, gap 200 and share 0.75 give 950, and
    // DimsSafeBottom takes the other 50.
    case kSpacingStrict: d.safe_top = Round(d.ascent + d.line_gap * d.spread_up_share); break;
    default:
      // When the glyphs are at least as tall as the line, the record's earlier value stays.
      if (d.ascent - d.descent + d.line_gap > d.highest - d.lowest) {
        d.safe_top = Round(d.ascent + d.line_gap * d.spread_up_share);
      }
  }
}

void DimsSafeBottom(FontDimensions& d) {
  switch (d.method) {
    case kSpacingIdeographic: d.safe_bottom = Round(d.em * -0.2); break;
    case kSpacingNoCropping: d.safe_bottom = Round(d.lowest); break;
    case kSpacingStrict: d.safe_bottom = Round(d.descent - d.line_gap * d.spread_down_share); break;
    default:
      if (d.ascent - d.descent + d.line_gap > d.highest - d.lowest) {
        d.safe_bottom = Round(d.descent - d.line_gap * d.spread_down_share);
      }
  }
}

void DimsCapsHeight(FontDimensions& d) {
  d.caps_height = d.method == kSpacingIdeographic ? d.em * 0.8 : d.em * d.caps_ratio;
}

void DimsXHeight(FontDimensions& d) { d.x_height = d.method == kSpacingIdeographic ? d.em * 0.5 : d.em * d.x_ratio; }
void DimsItalicAngle(FontDimensions& d) { d.italic_angle = 0; }

void DimsUnderline(FontDimensions& d) {
  d.underline_position = d.em * -0.1;
  d.underline_thickness = d.em * 0.05;
}

// Rounding both parts can miss the em: 1001 split evenly gives 501 and -501, a span of 1002.
// Deriving one part from the other avoids this for a whole em.
bool DimsEmMatches(const FontDimensions& d) { return d.em == d.ascent - d.descent; }

// The order matters: the gap needs ascent and descent, and the safe zones need all three.
void DimsComputeAll(FontDimensions& d) {
  DimsAscent(d, false);
  DimsDescent(d, false);
  DimsLineGap(d);
  DimsSafeTop(d);
  DimsSafeBottom(d);
  DimsCapsHeight(d);
  DimsXHeight(d);
  DimsItalicAngle(d);
  DimsUnderline(d);
}
