/*
 * Draws glyph outlines smoothed through GDI+ and makes the preview blocks kept in the preview
 * cache. PlaceInRect works out scale and position, and DrawCharInRect fills and strokes the path
 * at that place. MakeGlyphPreview lets the raster code draw the styles it handles; for the others
 * it draws on a colour surface and reads the pixels back with BitmapDIBFromHBITMAP. The overload
 * taking two characters gathers glyph and style from the outline character and marks the display
 * character up to date once that has worked.
 */
#include "app/bitmaps/glyph_preview_drawing.h"

#include <algorithm>
#include <cmath>

#include "app/bitmaps/bitmap_gdi.h"
#include "app/bitmaps/glyph_preview_raster.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "winapi/gdiplus.h"

namespace bitmaps {
namespace {

double Units(Fixed v) { return v / 65536.0; }

// Gray runs from 0 for black to 1 for white, and values outside are clamped first: 0.5 gives
// 127.5, rounded to 128.
BYTE GrayByte(double gray) { return static_cast<BYTE>(std::lround(std::clamp(gray, 0.0, 1.0) * 255.0)); }

// The glyph's outline in device pixels, built as one point array of the exact size: each
// contour starts with its first point and every segment adds only the points after it (the
// segment's start is the point before it), closed at its last point.
Gdiplus::GraphicsPath PathOf(const PreviewGlyph& glyph, double ox, double oy, double s, Gdiplus::FillMode mode) {
  auto x = [&](Fixed v) { return static_cast<Gdiplus::REAL>(ox + s * Units(v)); };
  // Glyph y runs up and device y down, so y is subtracted from the baseline at oy.
  auto y = [&](Fixed v) { return static_cast<Gdiplus::REAL>(oy - s * Units(v)); };
  size_t count = 0;
  for (const ScanContour& c : glyph.contours) {
    if (c.segments.empty()) continue;
    count += 1;
    // A curve adds two control points and its end, a line just its end: a contour of three lines
    // and one curve takes 1 + 3 + 3 = 7 points.
    for (const ScanSegment& seg : c.segments) count += seg.curve ? 3 : 1;
  }
  std::vector<Gdiplus::PointF> points;
  std::vector<BYTE> types;
  points.reserve(count);
  types.reserve(count);
  for (const ScanContour& c : glyph.contours) {
    if (c.segments.empty()) continue;
    points.emplace_back(x(c.start.x), y(c.start.y));
    types.push_back(Gdiplus::PathPointTypeStart);
    for (const ScanSegment& seg : c.segments) {
      if (seg.curve) {
        points.emplace_back(x(seg.c1.x), y(seg.c1.y));
        points.emplace_back(x(seg.c2.x), y(seg.c2.y));
        types.insert(types.end(), 2, Gdiplus::PathPointTypeBezier);
      }
      points.emplace_back(x(seg.to.x), y(seg.to.y));
      types.push_back(seg.curve ? Gdiplus::PathPointTypeBezier : Gdiplus::PathPointTypeLine);
    }
    // The close mark is a flag added to the last point's type. Contours without segments were
    // skipped, so that point belongs to this contour.
    types.back() |= Gdiplus::PathPointTypeCloseSubpath;
  }
  return Gdiplus::GraphicsPath(points.data(), types.data(), static_cast<INT>(points.size()), mode);
}

}  // namespace

// Answers a block of three header words (0, width, height) followed by one 32-bit word per pixel,
// so rows need no padding: a 2 by 3 bitmap takes 9 words. It is empty when the bitmap is null or
// cannot be read in full.
std::vector<uint32_t> BitmapDIBFromHBITMAP(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) {
    return {};
  }
  const auto w = static_cast<uint32_t>(info.bmWidth), h = static_cast<uint32_t>(info.bmHeight);
  std::vector<uint32_t> block(3 + size_t{w} * h);
  block[0] = 0;
  block[1] = w;
  block[2] = h;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = info.bmHeight;  // bottom row first
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  const int rows = dc != nullptr ? GetDIBits(dc, bitmap, 0, h, block.data() + 3, &header, DIB_RGB_COLORS) : 0;
  if (dc != nullptr) DeleteDC(dc);
  if (rows != static_cast<int>(h)) return {};
  return block;
}

// Scales by width in vertical mode and by ascent plus descent otherwise: a rectangle 101 high
// gives h = 100, and 800 + 200 units make the scale 0.1. When no positive scale comes out, the
// placement is answered untouched.
Placement PlaceInRect(const PreviewGlyph& glyph, const DrawInRect& rect) {
  Placement place;
  const double w = std::abs(rect.right - rect.left) - 1, h = std::abs(rect.bottom - rect.top) - 1;
  const double a = Units(glyph.ascent), d = std::abs(Units(glyph.descent));
  double s = 0;
  if (rect.vertical_mode) {
    if (glyph.width != 0) s = w / Units(glyph.width);
  } else if (a + d != 0) {
    s = h / (a + d);
  }
  if (s <= 0) return place;
  place.scale = s;
  place.size.width = static_cast<int>(std::lround(Units(glyph.width) * s));
  place.size.height = static_cast<int>(std::lround(Units(glyph.vertical_extent) * s));
  const double fit_w = w / s, fit_h = h / s;
  const double box_w = Units(glyph.box.right) - Units(glyph.box.left);
  const double box_h = Units(glyph.box.top) - Units(glyph.box.bottom);
  place.x = rect.left;
  // Centres the glyph's box, not its advance width, and just when it is narrower than the
  // rectangle. With left 0, w = 99, scale 0.1 and a box from 100 to 500, x is 49.5 - 0.1 * 300 =
  // 19.5, and the ink runs from 29.5 to 69.5.
  if (rect.fit_horizontally && !glyph.box.IsEmpty() && box_w < fit_w) {
    place.x = rect.left + w / 2 - s * (Units(glyph.box.left) + box_w / 2);
  }
  if (rect.fit_vertically && !glyph.box.IsEmpty() && box_h < fit_h) {
    place.y = rect.top + h / 2 + s * (Units(glyph.box.bottom) + box_h / 2);
  } else {
    // Uncentred, the baseline sits one scaled ascent below the top, so the ascent line touches the
    // top edge; vertical mode puts the glyph's origin at the top itself.
    place.y = rect.vertical_mode ? rect.top : rect.top + s * a;
  }
  return place;
}

// Answers the glyph's size in pixels even when nothing is drawn, so a null DC can be passed to
// measure it. The stroke comes after the fill and lies over its edge.
DrawnSize DrawCharInRect(HDC dc, const PreviewGlyph& glyph, const PreviewStyle& style, const DrawInRect& rect) {
  const Placement place = PlaceInRect(glyph, rect);
  if (dc == nullptr || place.scale <= 0) return place.size;
  const double ox = place.x, oy = place.y, s = place.scale;
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  // Fill mode 2 means no fill, 1 fills by the even-odd rule, and other values by winding. A gray
  // in the rectangle takes precedence over the style's.
  if (rect.fill && style.fill_mode != 2) {
    const BYTE gray = GrayByte(rect.fill_gray.value_or(style.fill_gray));
    const Gdiplus::SolidBrush brush(Gdiplus::Color(gray, gray, gray));
    const auto mode = style.fill_mode == 1 ? Gdiplus::FillModeAlternate : Gdiplus::FillModeWinding;
    const Gdiplus::GraphicsPath path = PathOf(glyph, ox, oy, s, mode);
    g.FillPath(&brush, &path);
  }
  if (rect.stroke && style.stroke) {
    const BYTE gray = GrayByte(rect.stroke_gray.value_or(style.line_gray));
    Gdiplus::Pen pen(Gdiplus::Color(gray, gray, gray), static_cast<Gdiplus::REAL>(Units(static_cast<Fixed>(style.stroke_width * 65536)) * s));
    static constexpr Gdiplus::LineCap kCaps[] = {Gdiplus::LineCapFlat, Gdiplus::LineCapRound, Gdiplus::LineCapSquare};
    static constexpr Gdiplus::LineJoin kJoins[] = {Gdiplus::LineJoinMiter, Gdiplus::LineJoinRound, Gdiplus::LineJoinBevel};
    // Cap and join index the tables above, so numbers outside 0 to 2 are clamped to the nearest
    // entry.
    pen.SetLineCap(kCaps[std::clamp(style.cap, 0, 2)], kCaps[std::clamp(style.cap, 0, 2)], Gdiplus::DashCapFlat);
    pen.SetLineJoin(kJoins[std::clamp(style.join, 0, 2)]);
    const Gdiplus::GraphicsPath path = PathOf(glyph, ox, oy, s, Gdiplus::FillModeWinding);
    g.DrawPath(&pen, &path);
  }
  return place.size;
}

bool MakeGlyphPreview(PreviewCache& cache, ObjRef character, const PreviewGlyph& glyph, const PreviewStyle& style) {
  // The old preview goes first, so a failure further down leaves no outdated one in the cache.
  cache.Drop(character);
  if (RasterDrawsStyle(style)) {
    cache.Keep(character, RasterPreviewBlock(glyph, style));
    return true;
  }
  ColourSurface surface = NewColourSurface(kPreviewWidth, kPreviewHeight);
  if (surface.dc == nullptr) return false;
  HDC dc = surface.dc;
  const RECT all{0, 0, kPreviewWidth, kPreviewHeight};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  // The margin is 15% of the height, rounded, at top and bottom: a height of 40 would give 6 and
  // leave 28 rows for the glyph.
  const int m = static_cast<int>(std::floor(kPreviewHeight * 0.15 + 0.5));
  DrawInRect rect{0, m, kPreviewWidth, kPreviewHeight - m};
  rect.fit_horizontally = true;
  DrawCharInRect(dc, glyph, style, rect);
  SelectObject(dc, surface.old);  // the bitmap is read outside any DC
  std::vector<uint32_t> block = BitmapDIBFromHBITMAP(surface.bitmap);
  FreeColourSurface(surface);
  if (block.empty()) return false;
  cache.Keep(character, std::move(block));
  return true;
}

bool MakeGlyphPreview(ObjRef display_character, ObjRef outline_character) {
  CharDropRenderCache(display_character);
  if (!MakeGlyphPreview(CurrentPreviewCache(), display_character, PreviewGlyphOfCharacter(outline_character),
                        PreviewStyleOfCharacter(outline_character))) {
    return false;
  }
  // The bit is cleared only here, after success; a failed attempt returns earlier and leaves the
  // flags as they were.
  PutLong(display_character, kTagFlags, 0, TagLong(display_character, kTagFlags) & ~kPreviewOutOfDate);
  return true;
}

}  // namespace bitmaps
