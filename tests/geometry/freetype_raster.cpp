/*
 * Turns paths into 8-bit coverage images with FreeType, either filled directly or stroked first by
 * FreeType's own stroker, and counts the pixels in which two images differ. A path is flattened
 * into point arrays, seen through an FT_Outline and rendered. Image size and placement come from
 * the frame alone, so images made with one frame can be compared pixel by pixel.
 */
#include "tests/geometry/freetype_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_BITMAP_H

#include <cmath>
#include <cstdlib>

#include "geometry/engine/bez_offset.h"
#include "geometry/engine/bez_stroke.h"

namespace {

// Set up on the first call and shared by every later one.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return library;
}

// The layout FT_Outline expects: one tag for each point, and for each contour the index of its
// last point.
struct Points {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> ends;
};

// Gives FreeType's 26.6 fixed-point pixels. With min_x 0, scale 2 and margin 1, x = 10 becomes 21
// pixels, stored as 1344.
FT_Vector Scaled(BezPoint p, const RasterFrame& f) {
  return {static_cast<FT_Pos>(std::lround(((p.x - f.frame.min_x) * f.scale + f.margin) * 64.0)),
          static_cast<FT_Pos>(std::lround(((p.y - f.frame.min_y) * f.scale + f.margin) * 64.0))};
}

Points OutlinePoints(BezPath* path, const RasterFrame& f) {
  Points o;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    // The first segment holds just the start point, so fewer than two segments draw nothing.
    if (c->first == nullptr || c->segment_count < 2) continue;
    const bool closed = c->last->end == c->first->end;
    o.points.push_back(Scaled(c->first->end, f));
    o.tags.push_back(FT_CURVE_TAG_ON);
    BezPoint previous = c->first->end;
    for (BezSegment* s = c->first->next; s != nullptr; previous = s->end, s = s->next) {
      // A straight line is stored as a cubic with c2 on its end and c1 on either end. It needs no
      // control points here.
      const bool line = s->c2 == s->end && (s->c1 == s->c2 || s->c1 == previous);
      if (!line) {
        o.points.push_back(Scaled(s->c1, f));
        o.tags.push_back(FT_CURVE_TAG_CUBIC);
        o.points.push_back(Scaled(s->c2, f));
        o.tags.push_back(FT_CURVE_TAG_CUBIC);
      }
      if (!(closed && s->next == nullptr)) {  // a closed contour returns to its start by itself
        o.points.push_back(Scaled(s->end, f));
        o.tags.push_back(FT_CURVE_TAG_ON);
      }
    }
    // The index is inclusive: two closed squares of four points each give 3 and 7.
    o.ends.push_back(static_cast<short>(o.points.size() - 1));
  }
  return o;
}

// The outline borrows the arrays of o, so o must outlive it and must not grow meanwhile.
FT_Outline View(Points& o, bool even_odd) {
  FT_Outline outline{};
  outline.n_points = static_cast<short>(o.points.size());
  outline.n_contours = static_cast<short>(o.ends.size());
  outline.points = o.points.data();
  outline.tags = o.tags.data();
  outline.contours = o.ends.data();
  outline.flags = even_odd ? FT_OUTLINE_EVEN_ODD_FILL : 0;
  return outline;
}

GrayRaster Render(const FT_Outline& outline, const RasterFrame& f) {
  GrayRaster r;
  r.width = static_cast<int>(std::ceil((f.frame.max_x - f.frame.min_x) * f.scale)) + 2 * f.margin;
  r.height = static_cast<int>(std::ceil((f.frame.max_y - f.frame.min_y) * f.scale)) + 2 * f.margin;
  // FreeType draws onto the bitmap without clearing it, so the background has to be zero
  // beforehand.
  r.coverage.assign(static_cast<size_t>(r.width) * r.height, 0);
  FT_Bitmap bitmap;
  FT_Bitmap_Init(&bitmap);
  bitmap.rows = static_cast<unsigned>(r.height);
  bitmap.width = static_cast<unsigned>(r.width);
  // Rows are packed without padding. A positive pitch puts the top row, with the largest y, first.
  bitmap.pitch = r.width;
  bitmap.buffer = r.coverage.data();
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  bitmap.num_grays = 256;
  if (outline.n_points > 0) FT_Outline_Get_Bitmap(Library(), const_cast<FT_Outline*>(&outline), &bitmap);
  return r;
}

}  // namespace

GrayRaster RasterizePath(BezPath* path, const RasterFrame& f, bool even_odd) {
  Points o = OutlinePoints(path, f);
  const FT_Outline outline = View(o, even_odd);
  return Render(outline, f);
}

GrayRaster RasterizeFreeTypeStroke(BezPath* path, const RasterFrame& f, double half_width,
                                   int join, double miter_limit, int cap, bool opened) {
  Points o = OutlinePoints(path, f);
  FT_Outline source = View(o, false);
  FT_Stroker stroker = nullptr;
  FT_Stroker_New(Library(), &stroker);
  // Join values other than round and miter become bevels. The fixed miter also turns into a bevel
  // once it exceeds the limit.
  const FT_Stroker_LineJoin ft_join =
      join == kBezJoinRound ? FT_STROKER_LINEJOIN_ROUND
                            : (join == kBezJoinMiter ? FT_STROKER_LINEJOIN_MITER_FIXED
                                                     : FT_STROKER_LINEJOIN_BEVEL);
  const FT_Stroker_LineCap ft_cap =
      cap == kBezCapRound ? FT_STROKER_LINECAP_ROUND
                          : (cap == kBezCapSquare ? FT_STROKER_LINECAP_SQUARE : FT_STROKER_LINECAP_BUTT);
  // The radius is in 26.6 pixels and must be scaled like the points: half width 5 at scale 2 gives
  // 640. The miter limit is 16.16, so 4 gives 262144.
  FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(half_width * f.scale * 64.0)), ft_cap,
                 ft_join, static_cast<FT_Fixed>(std::lround(miter_limit * 65536.0)));
  GrayRaster r;
  if (source.n_points > 0) FT_Stroker_ParseOutline(stroker, &source, opened ? 1 : 0);
  FT_UInt points = 0;
  FT_UInt contours = 0;
  FT_Stroker_GetCounts(stroker, &points, &contours);
  FT_Outline stroked{};
  FT_Outline_New(Library(), points, static_cast<FT_Int>(contours), &stroked);
  // FT_Outline_New sets the counts to the full size, while the export appends after them. Without
  // the reset it would write past the arrays.
  stroked.n_points = 0;
  stroked.n_contours = 0;
  FT_Stroker_Export(stroker, &stroked);
  // Rendering must come before the outline is released, since it reads the outline's arrays.
  r = Render(stroked, f);
  FT_Outline_Done(Library(), &stroked);
  FT_Stroker_Done(stroker);
  return r;
}

// Both images must have the same size, as the index runs over a. A gap of 64 still passes: 200
// against 136 is equal enough, 200 against 135 is not. Inked pixels are counted in a alone, making
// it the reference.
RasterDifference CompareRasters(const GrayRaster& a, const GrayRaster& b) {
  RasterDifference d;
  for (size_t i = 0; i < a.coverage.size(); ++i) {
    if (std::abs(a.coverage[i] - b.coverage[i]) > 64) ++d.differing;
    if (a.coverage[i] > 0) ++d.inked;
  }
  return d;
}
