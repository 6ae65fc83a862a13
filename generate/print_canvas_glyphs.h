// Glyphs on a canvas page: a glyph's metrics at a point size, the glyph drawn filled (in its
// style's fill rule) or as its outline, the point markers of the glyph pages, and the layout
// cursor that sets glyphs in lines and lines in pages, ending a full page and starting the
// next with its header. The first glyph of a page is always placed, so a glyph larger than
// the body never leaves a run of empty pages behind it.
#pragma once

#include <cstdint>
#include <optional>

#include "generate/print_canvas_page.h"
#include "runtime/core/object.h"

namespace generate {

struct GlyphMetrics {
  double ascent = 0, descent = 0, advance = 0;
};
// The scale from the font's units to points at `size`.
double PointsPerUnit(ObjRef font, double size);
// Metrics at `size`; a missing glyph advances as the font's glyph of empty slots (".notdef"
// in the print encoding), else half an em.
GlyphMetrics MetricsAt(ObjRef font, ObjRef glyph, double size);
// The glyph's box at `size` about its origin (show points: with the origin, the ascent, the
// descent and the advance); none for a glyph without an outline.
std::optional<PageBox> GlyphBoxAt(ObjRef font, ObjRef glyph, double size, bool show_points);

void DrawGlyphAt(CanvasPage& page, ObjRef font, ObjRef glyph, double x, double y, double size, bool filled);
// The on-curve points, control points, origin, ascent, descent and advance marked; with
// coordinates each labelled in font units.
void DrawPointMarkers(CanvasPage& page, ObjRef font, ObjRef glyph, double x, double y, double size,
                      bool coordinates);

// Sets glyphs across the body of the page, one producer at a time.
class LayoutCursor {
 public:
  LayoutCursor(CanvasPage& page, ObjRef font, CanvasPageKind kind, HeaderValues header)
      : page_(page), font_(font), kind_(kind), header_(std::move(header)) {}

  struct Placement {
    bool first = false, show_points = false, coordinates = false, centre = false;
  };
  // Places the glyph (none: the empty space of a missing glyph) at `size`.
  void Place(ObjRef glyph, double size, const Placement& how);
  // Starts a new line below the current one.
  void NewLine(double size);

 private:
  void StartLine(double ascent);
  CanvasPage& page_;
  ObjRef font_;
  CanvasPageKind kind_;
  HeaderValues header_;
  double x_ = 0, y_ = 0, line_descent_ = 0;
  int on_line_ = 0, on_page_ = 0;
  int32_t previous_ = -1;
};

}  // namespace generate
