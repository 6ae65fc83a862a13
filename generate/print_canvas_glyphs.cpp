#include "generate/print_canvas_glyphs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "generate/print_job.h"
#include "model/bitmaps/glyph_preview.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"

namespace generate {
namespace {

constexpr int16_t kCanvasEncodingSlot = 1000;

double Units(Fixed v) { return FixedToDouble(v); }

void AddContours(cairo_t* cr, const bitmaps::PreviewGlyph& g) {
  for (const bitmaps::ScanContour& c : g.contours) {
    cairo_move_to(cr, Units(c.start.x), Units(c.start.y));
    for (const bitmaps::ScanSegment& s : c.segments) {
      if (s.curve) {
        cairo_curve_to(cr, Units(s.c1.x), Units(s.c1.y), Units(s.c2.x), Units(s.c2.y), Units(s.to.x), Units(s.to.y));
      } else {
        cairo_line_to(cr, Units(s.to.x), Units(s.to.y));
      }
    }
    cairo_close_path(cr);
  }
}

// A marker's size in points on paper, whatever the glyph's scale.
struct Markers {
  cairo_t* cr;
  double scale;
  void Square(double x, double y) const {
    const double d = 1 / scale;
    cairo_rectangle(cr, x - d, y - d, 2 * d, 2 * d);
    cairo_fill(cr);
  }
  void Cross(double x, double y, double arm, bool upright) const {
    const double a = arm / scale;
    cairo_set_line_width(cr, 0.25 / scale);
    if (upright) {
      cairo_move_to(cr, x - a, y), cairo_line_to(cr, x + a, y);
      cairo_move_to(cr, x, y - a), cairo_line_to(cr, x, y + a);
    } else {
      cairo_move_to(cr, x - a, y - a), cairo_line_to(cr, x + a, y + a);
      cairo_move_to(cr, x - a, y + a), cairo_line_to(cr, x + a, y - a);
    }
    cairo_stroke(cr);
  }
  void GreyLine(double x0, double y0, double x1, double y1) const {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_set_line_width(cr, 0.25 / scale);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
};

}  // namespace

double PointsPerUnit(ObjRef font, double size) {
  const double em = Units(TagReal(font, kTagEm));
  return em > 0 ? size / em : 0;
}

GlyphMetrics MetricsAt(ObjRef font, ObjRef glyph, double size) {
  const double s = PointsPerUnit(font, size);
  GlyphMetrics m;
  m.ascent = s * Units(TagReal(font, kTagAscent));
  m.descent = s * Units(TagReal(font, kTagDescent));
  if (glyph == kNullObject) {
    // A missing glyph takes the room of the font's glyph for empty slots, else half an em.
    const int32_t code = EncodingCodeOfName(NotdefName(), kCanvasEncodingSlot);
    const ObjRef placeholder = code >= 0 ? FontGetChar(font, code, nullptr, false) : kNullObject;
    m.advance = placeholder != kNullObject ? s * Units(TagReal(placeholder, kTagWidth)) : size / 2;
  } else {
    m.advance = s * Units(TagReal(glyph, kTagWidth));
  }
  return m;
}

std::optional<PageBox> GlyphBoxAt(ObjRef font, ObjRef glyph, double size, bool show_points) {
  if (glyph == kNullObject) return std::nullopt;
  const bitmaps::PreviewGlyph g = bitmaps::PreviewGlyphOfCharacter(glyph);
  if (g.box.IsEmpty()) return std::nullopt;
  const double s = PointsPerUnit(font, size);
  PageBox box{s * Units(g.box.left), s * Units(g.box.bottom), s * Units(g.box.right), s * Units(g.box.top)};
  if (show_points) {
    const GlyphMetrics m = MetricsAt(font, glyph, size);
    box = {std::min(box.left, 0.0), std::min(box.bottom, -m.descent), std::max(box.right, m.advance),
           std::max(box.top, m.ascent)};
  }
  return box;
}

void DrawGlyphAt(CanvasPage& page, ObjRef font, ObjRef glyph, double x, double y, double size, bool filled) {
  if (glyph == kNullObject) return;
  cairo_t* cr = page.Cairo();
  const bitmaps::PreviewGlyph g = bitmaps::PreviewGlyphOfCharacter(glyph);
  const bitmaps::PreviewStyle style = bitmaps::PreviewStyleOfCharacter(glyph);
  const double s = PointsPerUnit(font, size);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  AddContours(cr, g);
  if (!filled) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.25 / s);
    cairo_stroke(cr);
  } else {
    if (style.fill_mode != 2) {
      cairo_set_source_rgb(cr, style.fill_gray, style.fill_gray, style.fill_gray);
      cairo_set_fill_rule(cr, style.fill_mode == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_fill_preserve(cr);
    }
    if (style.stroke) {
      cairo_set_source_rgb(cr, style.line_gray, style.line_gray, style.line_gray);
      cairo_set_line_width(cr, style.stroke_width > 0 ? style.stroke_width : 0.25 / s);
      cairo_set_line_cap(cr, style.cap == 1 ? CAIRO_LINE_CAP_ROUND : style.cap == 2 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, style.join == 1 ? CAIRO_LINE_JOIN_ROUND : style.join == 2 ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
      cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
  }
  cairo_restore(cr);
}

void DrawPointMarkers(CanvasPage& page, ObjRef font, ObjRef glyph, double x, double y, double size, bool coordinates) {
  if (glyph == kNullObject) return;
  cairo_t* cr = page.Cairo();
  const bitmaps::PreviewGlyph g = bitmaps::PreviewGlyphOfCharacter(glyph);
  const double s = PointsPerUnit(font, size);
  if (s <= 0) return;
  const double ascent = Units(TagReal(font, kTagAscent)), descent = Units(TagReal(font, kTagDescent));
  const double advance = Units(g.width);
  const auto label = [&](double px, double py) {
    if (!coordinates) return;
    char text[48];
    std::snprintf(text, sizeof text, "(%d,%d)", static_cast<int>(px), static_cast<int>(py));
    page.Text(text, x + px * s + 3, y + py * s + 2, 5);
  };
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  cairo_set_source_rgb(cr, 0, 0, 0);
  const Markers m{cr, s};
  for (const bitmaps::ScanContour& c : g.contours) {
    bitmaps::ScanPoint from = c.start;
    m.Square(Units(from.x), Units(from.y));
    for (const bitmaps::ScanSegment& seg : c.segments) {
      if (seg.curve) {
        for (const auto& [control, anchor] : {std::pair{seg.c1, from}, std::pair{seg.c2, seg.to}}) {
          m.GreyLine(Units(anchor.x), Units(anchor.y), Units(control.x), Units(control.y));
          m.Cross(Units(control.x), Units(control.y), 2, false);
        }
      }
      m.Square(Units(seg.to.x), Units(seg.to.y));
      from = seg.to;
    }
  }
  const double places[4][2] = {{0, 0}, {0, ascent}, {0, -descent}, {advance, 0}};
  for (const auto& p : places) {
    if (p[0] != 0 || p[1] != 0) m.GreyLine(0, 0, p[0], p[1]);
    m.Cross(p[0], p[1], 5, true);
  }
  cairo_restore(cr);
  for (const bitmaps::ScanContour& c : g.contours) {
    label(Units(c.start.x), Units(c.start.y));
    for (const bitmaps::ScanSegment& seg : c.segments) {
      if (seg.curve) label(Units(seg.c1.x), Units(seg.c1.y)), label(Units(seg.c2.x), Units(seg.c2.y));
      label(Units(seg.to.x), Units(seg.to.y));
    }
  }
  for (const auto& p : places) label(p[0], p[1]);
}

void LayoutCursor::StartLine(double ascent) {
  x_ = page_.Body().left;
  on_line_ = 0;
  line_descent_ = 0;
  previous_ = -1;
  (void)ascent;
}

void LayoutCursor::NewLine(double size) {
  const GlyphMetrics m = MetricsAt(font_, kNullObject, size);
  y_ -= m.ascent + 2 * line_descent_;
  StartLine(m.ascent);
}

void LayoutCursor::Place(ObjRef glyph, double size, const Placement& how) {
  const GlyphMetrics m = MetricsAt(font_, glyph, size);
  const PageBox body = page_.Body();
  if (how.first) {
    on_page_ = 0;
    StartLine(m.ascent);
    if (how.centre) {
      if (const auto box = GlyphBoxAt(font_, glyph, size, how.show_points)) {
        x_ = body.left + (body.Width() - box->Width()) / 2 - box->left;
        y_ = body.bottom + (body.Height() - box->Height()) / 2 - box->bottom;
      } else {
        y_ = body.bottom + m.descent;
      }
    } else {
      y_ = body.top - m.ascent;
    }
  }
  const int32_t code = glyph != kNullObject ? TagLong(glyph, kTagCharNum) : 32;
  double kern = 0;
  const ObjRef pairs = TagObjectIfKnown(font_, kTagKernPairs);
  if (on_line_ > 0 && previous_ >= 0 && pairs != kNullObject && PairKnown(pairs, previous_, code)) {
    kern = Units(GetPair(pairs, previous_, code)) * PointsPerUnit(font_, size);
  }
  for (;;) {
    if (on_line_ > 0 && x_ + m.advance + kern >= body.right) {
      y_ -= m.ascent + 2 * line_descent_;
      StartLine(m.ascent);
      kern = 0;
      continue;
    }
    if (on_page_ == 0 || y_ - m.descent > body.bottom) break;
    // The page is full: the next one starts with its header.
    PrintNextPage();
    DrawPageHeader(page_, font_, kind_, header_);
    y_ = body.top - m.ascent;
    StartLine(m.ascent);
    on_page_ = 0;
    kern = 0;
  }
  x_ = std::max(x_ + kern, body.left);
  DrawGlyphAt(page_, font_, glyph, x_, y_, size, !how.show_points);
  if (how.show_points) DrawPointMarkers(page_, font_, glyph, x_, y_, size, how.coordinates);
  line_descent_ = std::max(line_descent_, m.descent);
  x_ += m.advance;
  ++on_line_;
  ++on_page_;
  previous_ = code;
}

}  // namespace generate
