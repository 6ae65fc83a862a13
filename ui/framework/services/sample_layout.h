// The layout of a font sample picture: glyphs set in lines from left to right at the sample
// size, kerned by the font's pairs, a line ending when the next glyph would pass 1,656 units
// or at the end-of-line code 4109. The picture is as wide as the largest x reached and as
// high as the lines took. The font is read through `SampleFont`, which the picture generator
// gives for its font.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "runtime/numeric/fixed.h"

namespace ui::framework {

inline constexpr Fixed kSampleLeftMargin = 20 << 16;
inline constexpr Fixed kSampleLineLimit = 1656 << 16;
inline constexpr int32_t kSampleEndOfLine = 4109;

// What the layout reads of the font (16.16 values in font units).
struct SampleFont {
  Fixed em = 1000 << 16;
  Fixed ascent = 0;
  // The kerning value of the pair (previous, code), when the font has one.
  std::function<std::optional<Fixed>(int32_t previous, int32_t code)> kerning;
  // Called once per contour of a placed glyph's outline, so that the progress window stays
  // responsive; may be empty.
  std::function<void()> pump;
};

// One placed glyph: its code, advance (16.16 font units) and number of outline contours.
struct SampleGlyph {
  int32_t code = 0;
  Fixed width = 0;
  int32_t contours = 0;
};

class SampleLayout {
 public:
  SampleLayout(const SampleFont& font, Fixed size);
  // `LayoutSampleGlyph`.
  void Place(const SampleGlyph& glyph);
  // The picture's size after the last glyph, in whole units.
  int32_t Width() const;
  int32_t Height() const;
  Fixed x() const { return x_; }
  Fixed y() const { return y_; }

 private:
  const SampleFont& font_;
  Fixed scale_;
  int32_t previous_ = -1;
  Fixed x_ = kSampleLeftMargin;
  Fixed y_;
  Fixed largest_ = 0;
};

// `LayoutSamplePicture` over the glyphs in order: the picture's (width, height).
struct SampleSize {
  int32_t width = 0;
  int32_t height = 0;
};
SampleSize LayoutSamplePicture(const SampleFont& font, Fixed size, const std::vector<SampleGlyph>& glyphs);

}  // namespace ui::framework
