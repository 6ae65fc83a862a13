/*
 * Maps between glyph units and view coordinates, with one scale and one offset per axis. FitGlyph
 * turns a zoom value into a call of BOX_SCALE::Fit or sets the scales itself; the other
 * VIEW_CONTEXT methods then use that mapping for hit tests, stem bands, guides and node points.
 * FitGlyph and the guide methods need scaling to be set, while RectFromView accepts null. The
 * point transforms at the end are independent of the view and share one parameter list.
 */
#include "fontlib/glyph/view_context.h"

#include <cmath>

#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/outline/node.h"

namespace fontlib {

namespace {

constexpr double kMinScale = 0.001;
constexpr double kMaxScale = 7.0;

// Limits are for positive scales: a negative ratio, from a rectangle with swapped edges, becomes
// 0.001.
double ClampScale(double s) { return s < kMinScale ? kMinScale : (s > kMaxScale ? kMaxScale : s); }

// destination / source extent, 7.0 for an empty source; clamped unless asked not to be.
double FitScale(double destination, double source, bool clamp) {
  if (source == 0.0) return kMaxScale;
  double s = destination / source;
  return clamp ? ClampScale(s) : s;
}

}  // namespace

uint32_t PackShortPoint(const SHORTPOINT& p) {
  // x goes in the low half and y in the high half. The uint16_t casts stop a negative x from
  // spreading its sign into y: (-1, 2) packs to 0x0002FFFF.
  return static_cast<uint16_t>(p.x) | (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16);
}

SHORTPOINT UnpackShortPoint(uint32_t packed) {
  // The int16_t casts bring the sign back, so 0xFFFF reads as -1.
  return SHORTPOINT(static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16));
}

SHORTPOINT BOX_SCALE::ToView(uint32_t packed) const {
  SHORTPOINT p = UnpackShortPoint(packed);
  return SHORTPOINT(ToViewX(p.x), ToViewY(p.y));
}

SHORTPOINT BOX_SCALE::FromView(uint32_t packed) const {
  SHORTPOINT p = UnpackShortPoint(packed);
  return SHORTPOINT(FromViewX(p.x), FromViewY(p.y));
}

void BOX_SCALE::ToViewArray(uint32_t* values, int32_t count) const {
  for (uint16_t i = 0; i < static_cast<uint16_t>(count); ++i) values[i] = PackShortPoint(ToView(values[i]));
}

void BOX_SCALE::FromViewArray(uint32_t* values, int32_t count) const {
  for (uint16_t i = 0; i < static_cast<uint16_t>(count); ++i) values[i] = PackShortPoint(FromView(values[i]));
}

void BOX_SCALE::Fit(const RECT& destination, const RECT& source, int keepRatio,
                    int32_t alignment, int mirror, int sameScale, double factor) {
  // Bit 0x40 of alignment lifts the scale limits.
  bool clamp = (alignment & 0x40) == 0;
  RECT dst = destination;
  // The vertical scale comes first because sameScale copies it to x and ignores the widths.
  yScale = FitScale(static_cast<double>(dst.bottom) - dst.top,
                    static_cast<double>(source.bottom) - source.top, clamp);
  if (sameScale) {
    xScale = yScale;
  } else {
    xScale = FitScale(static_cast<double>(dst.right) - dst.left,
                      static_cast<double>(source.right) - source.left, clamp);
    if (keepRatio) {
      // The smaller magnitude is used for both axes so that the whole source fits: 1000 by 1000
      // into 500 by 300 gives 0.5 and 0.3, and both become 0.3.
      if (std::fabs(xScale) < std::fabs(yScale)) {
        yScale = xScale;
      } else {
        xScale = yScale;
      }
    }
  }
  // Applied after the limits, so the final scale may lie outside 0.001 to 7.
  xScale *= factor;
  yScale *= factor;
  if (mirror) {
    // Flips y for glyph coordinates that grow upwards. Swapping the edges as well puts
    // source.bottom on the destination's original top: with source.bottom 1000, scale -0.1 and top
    // 0, yOffset is 100, so y 1000 maps to 0 and y 0 to 100.
    yScale = -yScale;
    int32_t t = dst.top;
    dst.top = dst.bottom;
    dst.bottom = t;
  }
  // The default offsets match the left and bottom edges; the alignment codes below replace them.
  xOffset = dst.left - RoundToInt(source.left * xScale);
  yOffset = dst.bottom - RoundToInt(source.bottom * yScale);
  switch (alignment & 0x0F) {
    case 1:
      xOffset = dst.right - RoundToInt(source.right * xScale);
      break;
    case 2:
      // Makes the two centres coincide: source 100 to 300 at scale 0.5 in 0 to 400 gives (400 -
      // 200) / 2 = 100, and the source centre 200 lands on 200.
      xOffset = (dst.right + dst.left - RoundToInt((static_cast<double>(source.right) + source.left) * xScale)) / 2;
      break;
    default:
      break;
  }
  // The 0x40 flag is masked out first, so 0x62 centres vertically just as 0x22 does.
  if ((alignment & 0xF0 & ~0x40) == 0x20) {
    yOffset = (dst.bottom + dst.top - RoundToInt((static_cast<double>(source.bottom) + source.top) * yScale)) / 2;
  }
}

SHORTPOINT VIEW_CONTEXT::ToViewShortPoint(uint32_t packed) const {
  SHORTPOINT p = UnpackShortPoint(packed);
  return SHORTPOINT(ToViewX(p.x), ToViewY(p.y));
}

void VIEW_CONTEXT::RectFromView(RECT* out, const RECT& rect) const {
  // No scaling means view and glyph coordinates are the same.
  if (scaling == nullptr) {
    *out = rect;
    return;
  }
  // The corners are converted one by one and not reordered, so with a negative yScale the result's
  // top can exceed its bottom.
  POINT a = scaling->FromViewPoint(rect.left, rect.top);
  POINT b = scaling->FromViewPoint(rect.right, rect.bottom);
  *out = RECT(a.x, a.y, b.x, b.y);
}

void VIEW_CONTEXT::AddNodePoints(const NODE* node, const uint32_t* packedPoints) {
  // The first point counts even without a node; the node is needed only to know how many more
  // there are.
  AddPackedPoint(packedPoints[0]);
  if (node == nullptr || node->PointCount() <= 1) return;
  for (int p = 0; p < node->PointCount(); ++p) AddPackedPoint(packedPoints[p]);
}

void VIEW_CONTEXT::AddStemBand(int32_t position, int32_t width, int32_t direction) {
  // Direction 1 takes position as a y and spans the visible width; 2 takes it as an x and spans
  // the visible height. Other values add nothing.
  if (direction == 1) {
    box.Extend(SHORTPOINT(LowShort(visible.left), ToViewY(position)));
    box.Extend(SHORTPOINT(LowShort(visible.right), ToViewY(position + width)));
  } else if (direction == 2) {
    box.Extend(SHORTPOINT(ToViewX(position), LowShort(visible.top)));
    box.Extend(SHORTPOINT(ToViewX(position + width), LowShort(visible.bottom)));
  }
}

int32_t VIEW_CONTEXT::StemToView(const STEM& stem, int32_t* first, int32_t* second,
                                 int32_t direction) const {
  // Here any direction other than 1 is treated as an x position, unlike in AddStemBand.
  if (direction == 1) {
    *first = ToViewY(stem.position);
    *second = ToViewY(stem.position + stem.width);
  } else {
    *first = ToViewX(stem.position);
    *second = ToViewX(stem.position + stem.width);
  }
  return *second;
}

int32_t VIEW_CONTEXT::StemEdgeHit(const STEM& stem, const POINT& point, int32_t direction,
                                  int32_t tolerance) const {
  int32_t first = 0, second = 0;
  StemToView(stem, &first, &second, direction);
  int32_t c = direction == 1 ? point.y : point.x;
  // The first edge wins when both are in reach: edges at 100 and 103, a point at 102 and tolerance
  // 4 give 0.
  if (IntAbs(first - c) <= tolerance) return 0;
  if (IntAbs(second - c) <= tolerance) return 1;
  return -1;
}

int VIEW_CONTEXT::NearCoordinate(int32_t coordinate, const POINT& point, int32_t direction,
                                 int32_t tolerance) const {
  // The coordinate is converted to the view before comparing, so tolerance is in view units and
  // feels the same at every zoom.
  int32_t view = direction == 1 ? ToViewY(coordinate) : ToViewX(coordinate);
  int32_t c = direction == 1 ? point.y : point.x;
  return IntAbs(view - c) <= tolerance;
}

int VIEW_CONTEXT::NearPoint(const SHORTPOINT& glyphPoint, const SHORTPOINT& viewPoint,
                            int32_t tolerance) const {
  SHORTPOINT v = ToViewShortPoint(PackShortPoint(glyphPoint));
  int16_t t = LowShort(tolerance);
  // Each axis is tested alone, so the hit area is a square: offsets of (3, 3) pass with tolerance
  // 3.
  return IntAbs(v.x - viewPoint.x) <= t && IntAbs(v.y - viewPoint.y) <= t;
}

int32_t VIEW_CONTEXT::NodeViewPoints(const NODE* node, int32_t masters, POINT* out, double slant) const {
  SHORTPOINT points[16];
  node->GetMasterPoints(masters, master, points, weights);
  int32_t n = node->PointCount();
  for (int32_t p = 0; p < n; ++p) {
    int32_t x = points[p].x, y = points[p].y;
    // The shear is applied in glyph units, before scaling, and leaves y 0 in place: slant 0.2
    // moves a point at y 500 by 100. The caller's out needs room for PointCount entries.
    if (slant != 0.0) x += RoundToInt(slant * y);
    out[p] = POINT(ToViewX(x), ToViewY(y));
  }
  return n;
}

void VIEW_CONTEXT::PointForView(POINT* out, const POINT positions[16]) const {
  // A master of 0 or more selects that entry, with 16 and above falling back to entry 0. A
  // negative master asks for the blend, or entry 0 when there are no weights.
  if (master >= 0) {
    *out = positions[master < 16 ? master : 0];
  } else if (weights != nullptr) {
    *out = weights->BlendPoint(positions);
  } else {
    *out = positions[0];
  }
}

void VIEW_CONTEXT::ShortPointForView(SHORTPOINT* out, const SHORTPOINT values[16]) const {
  // The same choice as in PointForView, for short points.
  if (master >= 0) {
    *out = values[master < 16 ? master : 0];
  } else if (weights != nullptr) {
    *out = weights->BlendShortPoint(values);
  } else {
    *out = values[0];
  }
}

void VIEW_CONTEXT::VerticalGuideEnds(int32_t* first, int32_t* second, const GUIDE& guide,
                                     const RECT& rect) const {
  const int32_t edges[2] = {rect.top, rect.bottom};
  int32_t* outs[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    // When enlarged, the lean is computed from view distances, which are finer than glyph units.
    // The slope counts in ten-thousandths: 2500 over 400 view units shifts the end by 100.
    if (scaling->xScale > 1.0) {
      double along = (ToViewY(0) - ToViewY(edges[i])) / 10000.0 * guide.slope;
      *outs[i] = ToViewX(guide.position) + RoundToInt(along);
    } else {
      *outs[i] = ToViewX(GuidePositionAt(guide, edges[i]));
    }
  }
}

void VIEW_CONTEXT::HorizontalGuideEnds(int32_t* first, int32_t* second, const GUIDE& guide,
                                       const RECT& rect) const {
  const int32_t edges[2] = {rect.left, rect.right};
  int32_t* outs[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    if (scaling->xScale > 1.0) {
      // Subtracted, not added as for vertical guides, because under the mirrored scale a rising
      // glyph y means a falling view y.
      double along = (ToViewX(edges[i]) - ToViewX(0)) / 10000.0 * guide.slope;
      *outs[i] = ToViewY(guide.position) - RoundToInt(along);
    } else {
      *outs[i] = ToViewY(GuidePositionAt(guide, edges[i]));
    }
  }
}

void VIEW_CONTEXT::FitGlyph(const RECT& glyphBox, int32_t zoom, const RECT& window,
                            int shrinkToFit, int32_t unitsPerEm) {
  constexpr int32_t kFitAlignment = 0x22;  // centred both ways
  if (zoom == 0) {
    // Zoom 0 ignores the em and fits the glyph's own box, with a margin of 15 on each side.
    RECT inset = window;
    inset.Inset(15);
    scaling->Fit(inset, glyphBox, 1, kFitAlignment, 1, 0, 1.0);
    return;
  }
  const LIBRARY_OPTIONS* options = LibraryOptions();
  int32_t low = options ? options->option2 : -400;
  int32_t high = options ? options->option1 : 1000;
  // The option values are thousandths of the em. With 2048 units and the fallbacks, low is -819
  // (truncated from -819.2) and high is 2048.
  RECT extent(glyphBox.left, low * unitsPerEm / 1000, glyphBox.right, high * unitsPerEm / 1000);
  if (zoom < 0) {
    // A negative zoom is an absolute scale in thousandths, so -500 means 0.5 whatever the window
    // size. Fit is bypassed, limits included, and only the centring is repeated here.
    scaling->xScale = zoom / -1000.0;
    scaling->yScale = -scaling->xScale;
    scaling->xOffset = (window.right + window.left -
                        RoundToInt((static_cast<double>(extent.right) + extent.left) * scaling->xScale)) / 2;
    scaling->yOffset = (window.bottom + window.top -
                        RoundToInt((static_cast<double>(extent.bottom) + extent.top) * scaling->yScale)) / 2;
    return;
  }
  // A positive zoom is a percentage of the scale at which the extent's height fills the window.
  // sameScale is set, so the glyph's width has no influence and glyphs of different widths keep
  // one size.
  scaling->Fit(window, extent, 1, kFitAlignment, 1, 1, zoom / 100.0);
  if (!shrinkToFit) return;
  double w = std::fabs((static_cast<double>(glyphBox.right) - glyphBox.left) * scaling->xScale);
  double h = std::fabs((static_cast<double>(glyphBox.bottom) - glyphBox.top) * scaling->yScale);
  // Overflow on either axis discards the zoom and fits the glyph's own box instead.
  if (w > window.right - window.left || h > window.bottom - window.top) {
    scaling->Fit(window, glyphBox, 1, kFitAlignment, 1, 0, 1.0);
  }
}

// The two factors are unused and are there only to match the other transforms.
SHORTPOINT* MovePoint(SHORTPOINT* out, const SHORTPOINT& in, double, double, const SHORTPOINT& a) {
  *out = SHORTPOINT(in.x + a.x, in.y + a.y);
  return out;
}

SHORTPOINT* ScalePoint(SHORTPOINT* out, const SHORTPOINT& in, double k0, double k1, const SHORTPOINT& a) {
  if (a.x == 0 && a.y == 0) {
    *out = SHORTPOINT(RoundToInt(in.x * k0), RoundToInt(in.y * k1));
    return out;
  }
  // a is twice the centre, which keeps half-unit centres exact: 101 gives 50.5. With a.x 200 and
  // k0 2, x 150 becomes 100 + 50 * 2 = 200.
  double cx = a.x / 2.0, cy = a.y / 2.0;
  *out = SHORTPOINT(RoundToInt(cx + (in.x - cx) * k0), RoundToInt(cy + (in.y - cy) * k1));
  return out;
}

SHORTPOINT* RotatePoint(SHORTPOINT* out, const SHORTPOINT& in, double k0, double k1, const SHORTPOINT& a) {
  double cx = a.x / 2.0, cy = a.y / 2.0;
  // k0 is the sine and k1 the cosine; lengths are kept only if their squares add up to 1. With k0
  // 1 and k1 0, the offset (10, 0) turns into (0, 10).
  double dx = in.x - cx, dy = in.y - cy;
  *out = SHORTPOINT(RoundToInt(cx + k1 * dx - k0 * dy), RoundToInt(cy + k1 * dy + k0 * dx));
  return out;
}

SHORTPOINT* SlantPoint(SHORTPOINT* out, const SHORTPOINT& in, double k0, double k1, const SHORTPOINT& a) {
  double cx = a.x / 2.0, cy = a.y / 2.0;
  *out = SHORTPOINT(DoubleToInt32(in.x + (in.y - cy) * k0), DoubleToInt32(in.y + (in.x - cx) * k1));
  return out;
}

SHORTPOINT* MirrorPoint(SHORTPOINT* out, const SHORTPOINT& in, double k0, double k1, const SHORTPOINT& a) {
  double cx = a.x / 2.0, cy = a.y / 2.0;
  // (k0, k1) is the direction of the mirror line through the centre and must have length 1; (nx,
  // ny) is perpendicular to it. With (0, 1) and centre x 50, x 30 gives d -40 and becomes 70,
  // while y stays.
  double nx = k1, ny = -k0;
  double d = 2.0 * ((in.x - cx) * nx + (in.y - cy) * ny);
  *out = SHORTPOINT(in.x - RoundToInt(nx * d), in.y - RoundToInt(ny * d));
  return out;
}

}  // namespace fontlib
