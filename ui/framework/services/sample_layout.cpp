/*
 * Sets glyphs one after another with a pen that starts at the left margin and moves down into
 * negative y, then reports the extent reached. `Place` must see the glyphs in text order, because
 * kerning looks at the previous code.
 */
#include "ui/framework/services/sample_layout.h"

namespace ui::framework {
namespace {

// Rounded to a whole number of units without the 16-bit limit of a screen coordinate: a long
// sample has many lines.
int32_t WholeUnits(Fixed v) { return int32_t((int64_t(v) + 0x8000) >> 16); }

}  // namespace

// The font is held by reference, so it must outlive the layout; an em of 0 gives scale 0 instead
// of a division by zero.
SampleLayout::SampleLayout(const SampleFont& font, Fixed size)
    : font_(font),
      scale_(font.em != 0 ? FixedDivide(size, font.em) : 0),
      y_(-FixedMultiply(font.ascent, scale_) - kSampleLeftMargin) {}

void SampleLayout::Place(const SampleGlyph& glyph) {
  // A positive pair value pulls the glyph left. If the glyph then wraps, its position is
  // unaffected, as x restarts at the margin.
  if (previous_ != -1 && font_.kerning) {
    if (const std::optional<Fixed> pair = font_.kerning(previous_, glyph.code)) x_ -= FixedMultiply(*pair, scale_);
  }
  Fixed advance = 0;
  const bool endOfLine = glyph.code == kSampleEndOfLine;
  if (endOfLine) {
    previous_ = -1;
  } else {
    previous_ = glyph.code;
    advance = FixedMultiply(glyph.width, scale_);
  }
  if (endOfLine || x_ + advance > kSampleLineLimit) {
    x_ = kSampleLeftMargin;
    y_ -= FixedMultiply(font_.ascent, scale_);
  }
  if (endOfLine) return;
  if (font_.pump) {
    for (int32_t i = 0; i < glyph.contours; ++i) font_.pump();
  }
  x_ += advance;
  if (x_ > largest_) largest_ = x_;
}

int32_t SampleLayout::Width() const { return WholeUnits(largest_); }
int32_t SampleLayout::Height() const { return -WholeUnits(y_); }

SampleSize LayoutSamplePicture(const SampleFont& font, Fixed size, const std::vector<SampleGlyph>& glyphs) {
  SampleLayout layout(font, size);
  for (const SampleGlyph& g : glyphs) layout.Place(g);
  return SampleSize{layout.Width(), layout.Height()};
}

}  // namespace ui::framework
