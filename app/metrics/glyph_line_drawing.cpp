/*
 * Turns a list of characters into a LinePicture and paints that picture with GDI and GDI+.
 * PictureOfList does the reading from the document; DrawGlyphLine then works from the picture, the
 * origins and the view alone, so a changed glyph shows only after the picture is built again. The
 * picture's three vectors run in parallel, one entry per list item, and share one index with the
 * origins.
 */
#include "app/metrics/glyph_line_drawing.h"

#include <cmath>
#include <iterator>

#include "app/bitmaps/glyph_preview_drawing.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/canvas/marker_images.h"
#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "winapi/gdiplus.h"

namespace app::metrics {
namespace {

// Undoes the 16.16 scaling: a stored 98304 becomes 1.5 units.
double Units(Fixed value) { return value / 65536.0; }

void HorizontalLine(HDC dc, int y, int width) {
  MoveToEx(dc, 0, y, nullptr);
  LineTo(dc, width, y);
}

constexpr int kLineInset = 4;      // the metric lines stop 4 pixels short of both ends
constexpr int kMarkerCentre = 6;   // markers are centred 6 pixels inside the ends
const COLORREF kGuideColour = RGB(0x80, 0x80, 0xE4);
// The metric lines: half-transparent mid grey, dotted one pixel on, one off.
constexpr BYTE kMetricLineGrey = 0x7F, kMetricLineAlpha = 0x7F;

// The lines' markers: the side lines are lettered left and right, or top and bottom when the
// line shows vertical metrics; the kerning line's marker is the same in both modes.
enum class MarkerKind { kFirstSide, kSecondSide, kKerning };

// The marker images, loaded once and kept for the run.
Gdiplus::Bitmap* Marker(MarkerKind kind, bool vertical) {
  // The order is tied to MarkerKind: the first three names follow its values, and the vertical
  // side markers sit three places further on. Vertical kSecondSide, for example, is 1 + 3 = 4, the
  // "B" image.
  static const char16_t* const kNames[] = {u"MetricMarkerL", u"MetricMarkerR", u"MetricMarkerK",
                                           u"MetricMarkerT", u"MetricMarkerB"};
  static Gdiplus::Bitmap* markers[std::size(kNames)] = {};
  size_t which = static_cast<size_t>(kind);
  if (vertical && kind != MarkerKind::kKerning) which += 3;
  // A slot that is still null is tried again on the next call, and MetricLine skips a marker
  // without an image.
  if (markers[which] == nullptr) markers[which] = ui::framework::LoadPNGResource(kNames[which]);
  return markers[which];
}

// A metric line at device x over the view's height with its marker at both ends.
void MetricLine(HDC dc, int x, const LineView& view, MarkerKind marker) {
  if (view.metric_lines) {
    // The Graphics object lives only inside this block, so it is finished with the DC before the
    // marker images are drawn there.
    Gdiplus::Graphics graphics(dc);
    Gdiplus::Pen pen(Gdiplus::Color(kMetricLineAlpha, kMetricLineGrey, kMetricLineGrey, kMetricLineGrey), 1.0f);
    static constexpr Gdiplus::REAL kDots[] = {1, 1};
    pen.SetDashPattern(kDots, 2);
    graphics.DrawLine(&pen, x, kLineInset, x, view.height - kLineInset);
  }
  if (Gdiplus::Bitmap* image = Marker(marker, view.vertical)) {
    // Each image is centred on x and on its end point: in a view 200 pixels high the centres lie
    // at y 10 and y 190.
    const float left = float(x) - float(ui::framework::ImageWidth(image)) / 2;
    const float half = float(ui::framework::ImageHeight(image)) / 2;
    ui::framework::DrawGdiplusImage(dc, image, left, float(kLineInset + kMarkerCentre) - half);
    ui::framework::DrawGdiplusImage(dc, image, left, float(view.height - kLineInset - kMarkerCentre) - half);
  }
}

}  // namespace

bitmaps::PreviewGlyph TurnForVerticalLine(const bitmaps::PreviewGlyph& glyph, Fixed vertical_top) {
  bitmaps::PreviewGlyph turned = glyph;
  // The new point is built in full from the old one before it is assigned, so x and y can trade
  // places without a temporary. With a vertical top of 800, (50, 700) goes to (100, 50).
  const auto turn = [vertical_top](bitmaps::ScanPoint& p) { p = bitmaps::ScanPoint{vertical_top - p.y, p.x}; };
  for (bitmaps::ScanContour& contour : turned.contours) {
    turn(contour.start);
    for (bitmaps::ScanSegment& segment : contour.segments) {
      turn(segment.c1);
      turn(segment.c2);
      turn(segment.to);
    }
  }
  // An empty box stays as copied, so it still reads as empty after the turn.
  if (!glyph.box.IsEmpty()) {
    turned.box = {vertical_top - glyph.box.top, glyph.box.left, vertical_top - glyph.box.bottom, glyph.box.right};
  }
  return turned;
}

LinePicture PictureOfList(ObjRef font, ObjRef list, bool vertical) {
  LinePicture picture;
  picture.line = LineGlyphsOfList(font, list, vertical);
  picture.ascent = font != kNullObject ? TagReal(font, kTagAscent) : 0;
  // The absolute value makes the descent positive whatever its stored sign, because DrawGlyphLine
  // adds it downwards from the baseline.
  picture.descent = font != kNullObject ? std::abs(TagReal(font, kTagDescent)) : 0;
  const int32_t count = list != kNullObject ? MListSize(list) : 0;
  for (int32_t i = 0; i < count; ++i) {
    const ObjRef glyph = MListAt(list, i);
    // A null list entry still gets an empty preview and a default style; leaving it out would
    // shift every later glyph against picture.line.
    bitmaps::PreviewGlyph preview = glyph != kNullObject ? bitmaps::PreviewGlyphOfCharacter(glyph) : bitmaps::PreviewGlyph{};
    // Uses the same vertical top as LineGlyphsOfList, so the turned outline and the turned box of
    // a glyph agree.
    if (vertical && glyph != kNullObject) preview = TurnForVerticalLine(preview, CharVertTop(glyph));
    picture.glyphs.push_back(std::move(preview));
    picture.styles.push_back(glyph != kNullObject ? bitmaps::PreviewStyleOfCharacter(glyph) : bitmaps::PreviewStyle{});
  }
  return picture;
}

int DrawGlyphLine(HDC dc, const LinePicture& picture, std::span<const Fixed> origins, const LineView& view) {
  if (view.scale <= 0) return 0;
  const double s = view.scale;
  // Device y grows downwards, so the ascent is subtracted and the descent added. With the baseline
  // at 100, a scale of 0.1, an ascent of 800 and a descent of 200, top is 20 and bottom 120.
  const int top = static_cast<int>(std::lround(view.baseline - s * Units(picture.ascent)));
  const int bottom = static_cast<int>(std::lround(view.baseline + s * Units(picture.descent)));
  // The stock DC pen takes its colour from SetDCPenColor, so no pen has to be created or deleted;
  // the previous pen is put back before returning.
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(DC_PEN));
  if (view.guides) {
    SetDCPenColor(dc, kGuideColour);
    HorizontalLine(dc, static_cast<int>(std::lround(view.baseline)), view.width);
    if (!view.vertical) {
      HorizontalLine(dc, top, view.width);
      HorizontalLine(dc, bottom, view.width);
    }
  }
  int drawn = 0;
  // Stops at the shorter of the two, so a list of origins that does not match the picture is never
  // read past its end.
  const size_t count = std::min(picture.glyphs.size(), origins.size());
  for (size_t i = 0; i < count; ++i) {
    const LineGlyph& g = picture.line[i];
    const double x = view.left + s * Units(origins[i]);
    // Only glyphs whose ink or cell reaches into the view are drawn.
    const double ink_left = x + s * std::min(0.0, Units(g.box.left));
    const double ink_right = x + s * std::max(Units(g.advance), Units(g.box.right));
    // Empty glyphs are passed over here as well, and so are not part of the answered count.
    if (ink_right < 0 || ink_left > view.width || g.empty) continue;
    bitmaps::DrawInRect rect{};
    // Only the selected glyph's outline is shifted. Its metric lines below are placed from the
    // origin without this shift.
    const double shift = static_cast<int32_t>(i) == view.selected ? s * Units(view.selected_shift) : 0;
    rect.left = static_cast<int>(std::lround(x + shift));
    rect.top = top;
    // The width is the rounded advance plus one pixel, and at least 2, so a glyph without an
    // advance still gets a rectangle. An advance of 500 units at scale 0.1 gives 51.
    rect.right = rect.left + std::max(2, static_cast<int>(std::lround(s * Units(g.advance))) + 1);
    rect.bottom = bottom + 1;
    bitmaps::DrawCharInRect(dc, picture.glyphs[i], picture.styles[i], rect);
    ++drawn;
  }
  // The upper bound keeps a selection that lies beyond the present line from indexing the vectors.
  if (view.selected >= 0 && view.selected_for_editing && static_cast<size_t>(view.selected) < count) {
    const size_t i = static_cast<size_t>(view.selected);
    const double x = view.left + s * Units(origins[i]);
    const Fixed advance = view.selected_advance.value_or(picture.line[i].advance);
    MetricLine(dc, static_cast<int>(std::lround(x)), view, MarkerKind::kFirstSide);
    MetricLine(dc, static_cast<int>(std::lround(x + s * Units(advance))), view, MarkerKind::kSecondSide);
    // With the origin at pixel 200, a scale of 0.1 and an advance of 600, the side lines fall at
    // 200 and 260 and this one at 230. The first glyph has no pair, hence the test on i.
    if (view.kerning_line && i > 0) MetricLine(dc, static_cast<int>(std::lround(x + s * Units(advance) / 2)), view, MarkerKind::kKerning);
  }
  SelectObject(dc, old_pen);
  return drawn;
}

}  // namespace app::metrics
