// The mapping of glyph units to view coordinates (BOX_SCALE), the record through which an
// editing view hands its master, weights, scaling, display flags and visible area to glyph
// operations (VIEW_CONTEXT), and the point functions through which glyph points are moved,
// scaled, rotated, slanted and mirrored.
#pragma once

#include <cstdint>

#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

struct NODE;
struct GUIDE;
struct STEM;
class CONTOUR;
class GLYPH;
class HINTS;
class HINTS2;

// What a host view draws for the glyph model's markers. Markers are drawn in an inverting
// mode: drawing one again erases it. Begin and End bracket every marker change.
class VIEW_DRAWING {
 public:
  virtual ~VIEW_DRAWING() = default;
  virtual void Begin(int32_t state) = 0;
  virtual void End() = 0;
  virtual void InvertRect(const RECT& rect) = 0;
  // direction 1 horizontal, 2 vertical; index into the glyph's list of that kind.
  virtual void DrawGuide(const GLYPH& glyph, int32_t direction, int32_t index) = 0;
  virtual void DrawStem(const GLYPH& glyph, int32_t direction, int32_t index) = 0;
  virtual void DrawLink(const GLYPH& glyph, int32_t direction, int32_t index) = 0;
  virtual void DrawComponent(const GLYPH& glyph, int32_t index) = 0;
};

// view = RoundNearest(glyph * scale) + offset per axis; a negative y scale mirrors.
struct BOX_SCALE {
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  double xScale = 1.0;
  double yScale = 1.0;

  int32_t ToViewX(int32_t x) const { return RoundToInt(x * xScale) + xOffset; }
  int32_t ToViewY(int32_t y) const { return RoundToInt(y * yScale) + yOffset; }
  int32_t FromViewX(int32_t x) const { return RoundToInt((x - xOffset) / xScale); }
  int32_t FromViewY(int32_t y) const { return RoundToInt((y - yOffset) / yScale); }
  POINT ToViewPoint(int32_t x, int32_t y) const { return POINT(ToViewX(x), ToViewY(y)); }
  POINT FromViewPoint(int32_t x, int32_t y) const { return POINT(FromViewX(x), FromViewY(y)); }
  // Packed SHORTPOINTs: x in the low 16 bits, y in the high 16 bits.
  SHORTPOINT ToView(uint32_t packed) const;
  SHORTPOINT FromView(uint32_t packed) const;
  void ToViewArray(uint32_t* values, int32_t count) const;
  void FromViewArray(uint32_t* values, int32_t count) const;
  // Maps the source rectangle onto the destination (both x0, y0, x1, y1). Alignment: low
  // nibble 1 right, 2 centred; high nibble 0x20 centred vertically; 0x40 lifts the clamp
  // of the scales to 0.001 .. 7.0.
  void Fit(const RECT& destination, const RECT& source, int keepRatio, int32_t alignment,
           int mirror, int sameScale, double factor);
};

uint32_t PackShortPoint(const SHORTPOINT& p);
SHORTPOINT UnpackShortPoint(uint32_t packed);

// Display flags of a view that the glyph model reads.
enum : uint32_t {
  kViewClosingSegments = 0x20,
  kViewMetricLines = 0x800,
  kViewSideContent = 0x1000,
  kViewSnapOutline = 0x2000,
  kViewHints = 0x10000,
  kViewGuides = 0x40000,
  kViewSnapGrid = 0x80000,
  kViewSnapMask = 0x100000,
  kViewSideContent2 = 0x200000,
  kViewLayout = 0x800000,
};

struct VIEW_CONTEXT {
  int32_t master = 0;
  const MM_WEIGHTS* weights = nullptr;
  BOX_SCALE* scaling = nullptr;
  uint32_t flags = 0;
  uint8_t reserved1[8] = {};
  uint16_t visibleMasters = 0;
  int32_t showBlend = 0;
  int16_t reserved2[2] = {};
  BOX box;
  RECT visible;
  // Kept by the host beside the fields above: the snapping grid in glyph units and the
  // drawing of markers (none: markers are not drawn).
  SHORTPOINT grid{1, 1};
  VIEW_DRAWING* drawing = nullptr;

  int32_t ToViewX(int32_t x) const { return scaling ? scaling->ToViewX(x) : x; }
  int32_t ToViewY(int32_t y) const { return scaling ? scaling->ToViewY(y) : y; }
  void ToViewPoint(POINT* out, int32_t x, int32_t y) const { *out = POINT(ToViewX(x), ToViewY(y)); }
  SHORTPOINT ToViewShortPoint(uint32_t packed) const;
  void RectFromView(RECT* out, const RECT& rect) const;
  void SetVisibleRect(const RECT& rect) { visible = rect; }

  void AddPackedPoint(uint32_t packed) { box.Extend(UnpackShortPoint(packed)); }
  const BOX& GetBox() const { return box; }
  void ResetBox() { box.SetEmpty(); }
  void AddNodePoints(const NODE* node, const uint32_t* packedPoints);
  // direction 1: horizontal stem (y values), 2: vertical stem (x values).
  void AddStemBand(int32_t position, int32_t width, int32_t direction);
  int32_t StemToView(const STEM& stem, int32_t* first, int32_t* second, int32_t direction) const;
  // 0 when the position edge is within tolerance of the point, 1 the far edge, else -1.
  int32_t StemEdgeHit(const STEM& stem, const POINT& point, int32_t direction,
                      int32_t tolerance) const;
  int NearCoordinate(int32_t coordinate, const POINT& point, int32_t direction, int32_t tolerance) const;
  int NearPoint(const SHORTPOINT& glyphPoint, const SHORTPOINT& viewPoint, int32_t tolerance) const;
  // The node's points (of a contour with `masters` masters) for the view, slanted first.
  int32_t NodeViewPoints(const NODE* node, int32_t masters, POINT* out, double slant) const;
  void PointForView(POINT* out, const POINT positions[16]) const;
  void ShortPointForView(SHORTPOINT* out, const SHORTPOINT values[16]) const;
  // Where a guide crosses the glyph-unit rectangle (x0, y0, x1, y1), in view units.
  void VerticalGuideEnds(int32_t* first, int32_t* second, const GUIDE& guide, const RECT& rect) const;
  void HorizontalGuideEnds(int32_t* first, int32_t* second, const GUIDE& guide, const RECT& rect) const;
  // ---- extents of glyph parts (view_extents.cpp); the box grows by each point added ----
  void NodePoints(const NODE* node, SHORTPOINT* out, int32_t masters, double slant) const;
  void AddNode(const NODE* node, int32_t masters, double slant);
  void AddNodeRange(const CONTOUR& outline, int32_t first, int32_t last);
  void AddSelectedNodes(const CONTOUR& outline);
  BOX SelectionExtent(const CONTOUR& outline);
  void AddStem(const HINTS& hints, int32_t direction, int32_t index);
  void AddLink(const GLYPH& glyph, int32_t direction, int32_t index);
  void AddLinkFromPoints(const SHORTPOINT* nodePoints, const HINTS& hints, int32_t direction, int32_t index);
  void AddAnchor(const GLYPH& glyph, int32_t index);
  void AddGuide(const HINTS2* guides, int32_t direction, int32_t index);
  // Selection edits of an outline through the view (the box in view coordinates).
  int SelectInBox(CONTOUR* outline, const BOX& viewBox, int keep, int testOnly);
  void DeselectPath(CONTOUR* outline, int32_t node);
  void TogglePath(CONTOUR* outline, int32_t node);
  // Draws (and so, drawn again, erases) the glyph's marker (glyph_hit_test.cpp).
  void DrawMarker(const GLYPH& glyph) const;

  // zoom 0: fit the glyph into the window; < 0: a fixed scale (-1000 = one unit per
  // pixel); > 0: percent of the fitted em range.
  void FitGlyph(const RECT& glyphBox, int32_t zoom, const RECT& window, int shrinkToFit,
                int32_t unitsPerEm);
};

// The point functions: out = f(in, k0, k1, argument). c is the argument halved.
using PointFunction = SHORTPOINT* (*)(SHORTPOINT* out, const SHORTPOINT& in, double k0,
                                       double k1, const SHORTPOINT& argument);
SHORTPOINT* MovePoint(SHORTPOINT* out, const SHORTPOINT& in, double k0, double k1, const SHORTPOINT& a);
SHORTPOINT* ScalePoint(SHORTPOINT* out, const SHORTPOINT& in, double k0, double k1, const SHORTPOINT& a);
// (k0, k1) = (sine, cosine).
SHORTPOINT* RotatePoint(SHORTPOINT* out, const SHORTPOINT& in, double k0, double k1, const SHORTPOINT& a);
SHORTPOINT* SlantPoint(SHORTPOINT* out, const SHORTPOINT& in, double k0, double k1, const SHORTPOINT& a);
// Reflection across the line through c with the unit direction (k0, k1).
SHORTPOINT* MirrorPoint(SHORTPOINT* out, const SHORTPOINT& in, double k0, double k1, const SHORTPOINT& a);

}  // namespace fontlib
