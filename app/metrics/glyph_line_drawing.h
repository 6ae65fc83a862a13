// The picture of the metrics window's glyph line: every glyph of the line that falls inside the
// view drawn at its origin on a common baseline, at the line's scale; the guides (baseline,
// ascender and descender) across the view; the metric lines of the selected glyph (its origin,
// its advance and, after the first glyph with kerning shown, the kerning line half way) with
// their markers at both ends, or the markers alone while the lines are hidden.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/metrics/glyph_line_layout.h"
#include "model/bitmaps/glyph_preview.h"
#include "runtime/core/object.h"
#include "winapi/gdi.h"

namespace app::metrics {

// What the line draws of its glyphs, kept between repaints: outlines are read once.
struct LinePicture {
  std::vector<LineGlyph> line;
  std::vector<bitmaps::PreviewGlyph> glyphs;
  std::vector<bitmaps::PreviewStyle> styles;
  Fixed ascent = 0, descent = 0;  // the font's, descent positive below the baseline
};
// In vertical mode the glyphs advance by their vertical extent and lie turned as
// `TurnForVerticalLine` turns them.
LinePicture PictureOfList(ObjRef font, ObjRef list, bool vertical = false);

// The glyph as the vertical line shows it: turned by 90° counter-clockwise and moved so that its
// vertical top (`vertical_top`, outline units) lies at x 0: outline point (x, y) goes to
// (vertical_top - y, x), the glyph's top to the left of its cell. Advances and the font's
// ascent and descent are kept.
bitmaps::PreviewGlyph TurnForVerticalLine(const bitmaps::PreviewGlyph& glyph, Fixed vertical_top);

// Where and how large the line is drawn: device x of line x 0, the baseline's device y, and
// device pixels per unit.
struct LineView {
  double left = 0, baseline = 0, scale = 0;
  int width = 0, height = 0;
  int32_t selected = -1;
  // The selected glyph is taken for metric editing: its metric lines (or their markers) are
  // drawn and can be grabbed.
  bool selected_for_editing = true;
  // While the metric tool drags: the selected glyph's outline moved by this many stored units
  // and its advance as dragged.
  Fixed selected_shift = 0;
  std::optional<Fixed> selected_advance;
  bool guides = true;        // the baseline, ascender and descender lines
  bool metric_lines = true;  // the selected glyph's lines (else their markers only)
  bool kerning_line = false; // the kerning line of the selected glyph
  bool vertical = false;     // vertical metrics: no ascender and descender guides
};
// Draws the line with the glyph origins given; answers how many glyphs were drawn.
int DrawGlyphLine(HDC dc, const LinePicture& picture, std::span<const Fixed> origins, const LineView& view);

}  // namespace app::metrics
