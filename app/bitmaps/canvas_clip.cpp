/*
 * Turns the graphics state's clip into a GDI region and holds a DC to it for the length of a
 * scope. RegionOfClip makes one region per clip part, flattening paths into pixel polygons, and
 * intersects them. StateClipOnDc shifts the result to device pixels, saves the DC's own clip,
 * narrows it, and puts it back on destruction. The DC must therefore outlive the object, and
 * nested scopes must end in reverse order.
 */
#include "app/bitmaps/canvas_clip.h"

#include <vector>

#include "postscript/graphics/graphics_state.h"
#include "winapi/gdi.h"

namespace bitmaps {
namespace {

constexpr int kCurveSteps = 16;  // line pieces per curve of a clip path

POINT Pixel(const FixedPoint& p) { return POINT{FixedRound(p.x), FixedRound(p.y)}; }

// The figures of a path as closed polygons of pixel points.
struct Polygons {
  // Points of all figures lie end to end, and counts holds how many belong to each, as
  // CreatePolyPolygonRgn expects. The counts must add up to the number of points.
  std::vector<POINT> points;
  std::vector<INT> counts;

  // A move followed at once by another move leaves a one-point figure; its point and its count go
  // together so the two arrays stay matched.
  void Close() {
    if (!counts.empty() && counts.back() < 3) {  // too small to hold area
      points.resize(points.size() - static_cast<size_t>(counts.back()));
      counts.pop_back();
    }
  }
  void Start(const FixedPoint& p) {
    Close();
    points.push_back(Pixel(p));
    counts.push_back(1);
  }
  void Add(const FixedPoint& p) {
    if (counts.empty()) return Start(p);
    points.push_back(Pixel(p));
    ++counts.back();
  }
};

Polygons Flatten(const graphics::GraphicsPath& path) {
  Polygons out;
  FixedPoint current{0, 0}, start{0, 0};
  bool open = false;
  for (const graphics::PathElement& e : path.Elements()) {
    switch (e.op) {
      case graphics::PathOp::kMove:
        out.Start(e.p[0]);
        current = start = e.p[0];
        open = true;
        break;
      case graphics::PathOp::kLine:
        // After a close the current point is the figure's start, so a line with no move before it
        // opens a new figure there.
        if (!open) out.Start(current);
        out.Add(e.p[0]);
        current = e.p[0];
        open = true;
        break;
      case graphics::PathOp::kCurve: {
        if (!open) out.Start(current);
        const double x0 = current.x, y0 = current.y;
        // Starts at 1 because the curve's first point is already in the figure; at i = 16, t is 1
        // and the point is the curve's end.
        for (int i = 1; i <= kCurveSteps; ++i) {
          const double t = double(i) / kCurveSteps, u = 1 - t;
          const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          out.Add(FixedPoint{static_cast<Fixed>(a * x0 + b * e.p[0].x + c * e.p[1].x + d * e.p[2].x),
                             static_cast<Fixed>(a * y0 + b * e.p[0].y + c * e.p[1].y + d * e.p[2].y)});
        }
        current = e.p[2];
        open = true;
        break;
      }
      case graphics::PathOp::kClose:
        // No point is added, since the region call closes each polygon itself.
        current = start;
        open = false;
        break;
    }
  }
  out.Close();
  return out;
}

HRGN RegionOfPart(const graphics::ClipPart& part) {
  if (part.path == nullptr) {
    return CreateRectRgn(FixedRound(part.rect.left), FixedRound(part.rect.top), FixedRound(part.rect.right),
                         FixedRound(part.rect.bottom));
  }
  const Polygons polygons = Flatten(*part.path);
  if (polygons.counts.empty()) return CreateRectRgn(0, 0, 0, 0);  // no area: nothing shows
  return CreatePolyPolygonRgn(polygons.points.data(), polygons.counts.data(),
                              static_cast<int>(polygons.counts.size()), part.evenOdd ? ALTERNATE : WINDING);
}

}  // namespace

HRGN RegionOfClip(const graphics::GraphicsClip& clip) {
  HRGN region = nullptr;
  for (const graphics::ClipPart& part : clip.parts) {
    HRGN piece = RegionOfPart(part);
    // A region that could not be made counts as empty, so a failure hides the drawing instead of
    // letting it spill outside the clip.
    if (piece == nullptr) piece = CreateRectRgn(0, 0, 0, 0);
    if (region == nullptr) {
      region = piece;
    } else {
      CombineRgn(region, region, piece, RGN_AND);
      DeleteObject(piece);
    }
  }
  return region;
}

StateClipOnDc::StateClipOnDc(HDC dc) : dc_(dc) {
  const auto& clip = graphics::GCurrent().clip;
  if (dc_ == nullptr || clip == nullptr) return;
  HRGN region = RegionOfClip(*clip);
  if (region == nullptr) return;
  // The clip is in the canvas's (logical) pixels; a DC's clip region is in device pixels.
  POINT origin{0, 0};
  // Mapping the point (0, 0) yields just the shift between logical and device pixels: an origin at
  // (10, 20) moves the region by that much. Scaling is not carried over, so the DC must map one
  // unit to one pixel.
  LPtoDP(dc_, &origin, 1);
  OffsetRgn(region, origin.x, origin.y);
  saved_ = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn fills an existing region and answers 1 only when the DC has a clip. Otherwise
  // saved_ becomes null, and selecting null later removes the clip.
  if (GetClipRgn(dc_, saved_) != 1) {
    DeleteObject(saved_);
    saved_ = nullptr;
  }
  ExtSelectClipRgn(dc_, region, RGN_AND);
  DeleteObject(region);
  narrowed_ = true;
}

StateClipOnDc::~StateClipOnDc() {
  if (!narrowed_) return;
  SelectClipRgn(dc_, saved_);
  if (saved_ != nullptr) DeleteObject(saved_);
}

}  // namespace bitmaps
