/*
 * Turns outline paths into filled areas by scan conversion. A walk flattens the path and rounds it
 * to pixels, giving either polygon points or clipped edges. A sweep down the edges then records,
 * for each row where something changes, the x positions at which inside and outside swap relative
 * to the row above. Bands of equal rows are read back from these records to build a GDI region or
 * to write pixels directly. Filling chooses between polygon, direct pixels and region, while
 * invalidating and clipping use the region cached with the path.
 */
#include "ui/framework/canvas/path_fill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/fixed.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "ui/framework/canvas/screen_path.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// One side of the outline, covering rows `top` up to but not including `bottom`. `direction` is 1
// when the path ran towards larger y and -1 otherwise. `x` and `slope` are 16.16: the position on
// the next row to sweep and the change per row. `on` tells whether the edge was a boundary on the
// row swept last.
struct Edge {
  int16_t top, bottom;
  int8_t direction;
  bool on;
  int32_t x, slope;
};

// One build: the walk of a path into edges (or polygon points), then the sweep.
class Build {
 public:
  Build(const ScanClip& clip, bool polygon) : clip_(clip), polygon_(polygon) {}

  void Walk(ObjRef path, const XformRecord* transform) {
    PathVisitor v;
    v.move = [&](Fixed x, Fixed y) { Move(x, y); };
    v.line = [&](Fixed x, Fixed y) { Line(x, y); };
    v.curve = [&](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) { Curve(x1, y1, x2, y2, x3, y3); };
    v.close = [&] { Close(); };
    MPathForAll(path, transform, v);
    // A subpath left open at the end of the path is closed here, since a fill needs closed
    // outlines.
    Close();
  }

  std::vector<POINT>& Points() { return points_; }
  ScanlineRegion Sweep(bool evenOdd);

 private:
  struct Px {
    int16_t x, y;
  };
  static Px Round(Fixed x, Fixed y) { return Px{FixedRound(x), FixedRound(y)}; }

  void Add(Px p) {
    if (polygon_) points_.push_back(POINT{p.x, p.y});
    else AddEdge(pixel_, p);
    pixel_ = p;
  }
  void Move(Fixed x, Fixed y) {
    // The closing edge must be added before the old start is replaced.
    if (pending_) Close();
    point_ = {x, y};
    pixel_ = start_ = Round(x, y);
    if (polygon_) points_.push_back(POINT{pixel_.x, pixel_.y});
  }
  void Line(Fixed x, Fixed y) {
    Add(Round(x, y));
    point_ = {x, y};
    pending_ = true;
  }
  void Curve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
    FixedPoint out[kFlattenMaxPoints];
    const int n = FlattenBezierFixed(out, point_.x, point_.y, x1, y1, x2, y2, x3, y3);
    for (int i = 0; i < n; ++i) Add(Round(out[i].x, out[i].y));
    point_ = {x3, y3};
    pending_ = true;
  }
  void Close() {
    if (pending_) {
      if (polygon_) {
        if (points_.empty() || !(points_.back().x == start_.x && points_.back().y == start_.y))
          points_.push_back(POINT{start_.x, start_.y});
      } else {
        AddEdge(pixel_, start_);
      }
      pending_ = false;
    }
    pixel_ = start_;
  }

  // Stores the edge with its smaller y first, cut to the clip's rows. Columns are not cut: an edge
  // beside the clip still counts for the winding, and Toggle clamps its points later.
  void AddEdge(Px a, Px b) {
    int32_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (y0 == y1) return;
    int8_t direction = 1;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      direction = -1;
    }
    if (y0 >= clip_.bottom || y1 <= clip_.top) return;
    if (y1 > clip_.bottom) {
      // Interpolates x at the clip row: for an edge from (0, 0) to (20, 10) and a clip bottom of
      // 5, x1 becomes 20 - 10 = 10.
      x1 += MulDivShort(x0 - x1, clip_.bottom - y1, y0 - y1);
      y1 = clip_.bottom;
    }
    if (y0 < clip_.top) {
      x0 += MulDivShort(x1 - x0, clip_.top - y0, y1 - y0);
      y0 = clip_.top;
    }
    const int32_t dx = int16_t(x1 - x0), dy = int16_t(y1 - y0);
    if (dy == 0) return;
    const int32_t slope = int32_t((int64_t(dx) * 65536) / dy);
    const int64_t adx = std::abs(dx);
    // The bias grows from 0 for a vertical edge towards one half: a dx of 3 gives 24576, or 0.375.
    // Together with 0x8000 the fraction stays below 1, so the first row lands on x0 itself.
    const int32_t bias = int32_t((((adx << 16) / (adx + 1)) + 1) >> 1);
    const int32_t x = int32_t(uint32_t(x0) << 16) + bias + 0x8000;
    minY_ = std::min<int32_t>(minY_, y0);
    maxY_ = std::max<int32_t>(maxY_, y1);
    edges_.push_back(Edge{int16_t(y0), int16_t(y1), direction, false, x, slope});
  }

  ScanClip clip_;
  bool polygon_;
  // `point_` keeps the unrounded end of the last segment for flattening the next curve, while
  // `pixel_` is the rounded place where the next edge starts, so that neighbouring edges share
  // their end pixels.
  FixedPoint point_{0, 0};
  Px pixel_{0, 0}, start_{0, 0};
  bool pending_ = false;
  std::vector<POINT> points_;
  std::vector<Edge> edges_;
  int32_t minY_ = 32767, maxY_ = -32767;
};

// Toggles an inversion point in a record: present points go, absent ones come.
void Toggle(std::vector<int16_t>& points, int32_t x, const ScanClip& clip) {
  // Clamped points can meet and cancel: with the clip's left at 0, a span from -5 to -2 becomes 0
  // and 0 and vanishes, while one from -5 to 8 becomes 0 to 8.
  const int16_t v = int16_t(std::clamp<int32_t>(x, clip.left, clip.right));
  const auto at = std::lower_bound(points.begin(), points.end(), v);
  if (at != points.end() && *at == v) points.erase(at);
  else points.insert(at, v);
}

// Derives the box from the records: the first and last y give the rows, and the outermost points
// give the columns. Points are sorted, so only the ends of each record need looking at.
void FinishRegion(ScanlineRegion& region) {
  if (region.Empty()) {
    region.box = RECT{0, 0, 0, 0};
    return;
  }
  int32_t left = 32767, right = -32768, top = 0, bottom = 0;
  bool first = true;
  region.ForEach([&](int16_t y, const int16_t* p, size_t n) {
    left = std::min<int32_t>(left, p[0]);
    right = std::max<int32_t>(right, p[n - 1]);
    if (first) top = y;
    first = false;
    bottom = y;
  });
  region.box = RECT{left, top, right, bottom};
}

// Steps down the rows with the crossing edges kept in order of x, and records changes only. A
// rectangle from (10, 0) to (20, 5) gives two records: y = 0 with 10 and 20, and y = 5 with the
// same points, which switch the span off again.
ScanlineRegion Build::Sweep(bool evenOdd) {
  ScanlineRegion region;
  // Pending edges by top y; of equal tops the later-added comes first.
  std::vector<int> pending(edges_.size());
  for (int i = 0; i < int(edges_.size()); ++i) pending[size_t(i)] = i;
  std::sort(pending.begin(), pending.end(), [&](int a, int b) {
    return edges_[a].top != edges_[b].top ? edges_[a].top < edges_[b].top : a > b;
  });
  std::vector<int16_t> row;
  std::vector<int> active;
  size_t nextPending = 0;
  // `maxY_` itself is visited because the last edges end there and must toggle their points off.
  // Without edges `minY_` exceeds `maxY_` and the loop does not run.
  for (int32_t y = minY_; y <= maxY_;) {
    while (nextPending < pending.size() && edges_[pending[nextPending]].top == y) {
      const int e = pending[nextPending++];
      const auto at = std::find_if(active.begin(), active.end(), [&](int j) { return edges_[j].x >= edges_[e].x; });
      active.insert(at, e);
    }
    // Rows that cannot change are skipped: the next stop is the next edge's top or a vertical
    // edge's bottom, but a sloped edge forces the very next row.
    int32_t next = nextPending < pending.size() ? edges_[pending[nextPending]].top : maxY_ + 1;
    row.clear();
    int32_t winding = 0;
    bool resort = false;
    for (size_t i = 0; i < active.size();) {
      Edge& e = edges_[active[i]];
      // `x` has already been advanced, so one slope back is the column where the edge stood on the
      // previous row.
      const int32_t xp = (e.x - e.slope) >> 16;
      if (y >= e.bottom) {
        // A boundary that ends takes back the point it left in force from the rows above.
        if (e.on) Toggle(row, xp, clip_);
        active.erase(active.begin() + long(i));
        continue;
      }
      const int32_t w0 = winding;
      winding += e.direction;
      int32_t xc = e.x >> 16;
      e.x += e.slope;
      if (i > 0 && edges_[active[i - 1]].x > e.x) resort = true;
      if (e.slope != 0) next = y + 1;
      else next = std::min<int32_t>(next, e.bottom);
      // Under the nonzero rule, boundaries are the edges that leave or reach winding 0. Across two
      // nested contours of the same direction the count runs 1, 2, 1, 0, so the two inner edges
      // stay off.
      const bool on = evenOdd || w0 == 0 || winding == 0;
      // A boundary being switched off is toggled where the previous row had it, not where it has
      // moved to.
      if (e.on && !on) xc = xp;
      if (on != e.on) {
        Toggle(row, xc, clip_);
      } else if (e.on && on && xp != xc) {
        // A boundary that moved from 10 to 12 toggles both: 12 comes and 10 goes.
        Toggle(row, xc, clip_);
        Toggle(row, xp, clip_);
      }
      e.on = on;
      if (resort) {
        // Edges that have crossed are put back in order for the next row. The ones passed over
        // were already handled on this row, so index i still leads on to the next unhandled edge.
        size_t j = i;
        while (j > 0 && edges_[active[j - 1]].x > e.x) {
          std::swap(active[j - 1], active[j]);
          --j;
        }
      }
      ++i;
    }
    if (!row.empty()) region.Append(int16_t(y), row);
    y = next;
  }
  FinishRegion(region);
  while (region.PackedSize() > kCompactAbove) region = CompactScanlines(region);
  return region;
}

// Which build answers a request: the current canvas's window client area, or its bounds.
ScanClip CanvasClip() {
  const auto canvas = std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas());
  RECT r{0, 0, 0, 0};
  if (canvas && canvas->Dc() && WindowFromDC(canvas->Dc())) {
    GetClientRect(WindowFromDC(canvas->Dc()), &r);
  } else if (canvas) {
    r = RectFromFixedRect(canvas->DeviceBounds());
  }
  return ScanClip{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

// Answers the cached region if it was built with the same rule, otherwise builds and caches a new
// one. The handle stays in the path's cache, so callers must not delete it.
HRGN BuildRegion(ObjRef path, bool evenOdd, const XformRecord* transform, const ScanClip& clip) {
  bool cachedRule = false;
  if (HRGN cached = MPathCachedRegion(path, &cachedRule)) {
    if (cachedRule == evenOdd) return cached;
    DeleteObject(cached);
    // Cleared before the build, so that a failure on the way cannot leave a deleted handle in the
    // cache.
    MPathSetCachedRegion(path, nullptr, false);
  }
  Build build(clip, false);
  build.Walk(path, transform);
  HRGN region = RegionFromScanlines(build.Sweep(evenOdd));
  MPathSetCachedRegion(path, region, evenOdd);
  return region;
}

// The result is truncated: 32768 gives 127 and 65535 gives 254.
uint8_t FillByte(uint16_t c) { return uint8_t(int(c / 65536.0 * 255)); }

// Whether the region's spans may be written straight into the canvas's 32-bit pixels: the
// DC copies (no raster operation) and clips nothing.
bool CanFillDirectly(Canvas& canvas) {
  if (!canvas.Surface() || GetROP2(canvas.Dc()) != R2_COPYPEN) return false;
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  const bool clipped = GetClipRgn(canvas.Dc(), probe) == 1;
  DeleteObject(probe);
  return !clipped;
}

// Paints the region's spans with the colour, as PaintRgn would with a solid brush.
void FillSpans(Canvas& canvas, const ScanlineRegion& region, COLORREF color) {
  cairo_surface_t* surface = canvas.Surface();
  // cairo needs pending drawing flushed before its pixels are touched directly, and the surface
  // marked dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const POINT origin = canvas.device->origin;
  // A COLORREF has red in its low byte where the surface has blue, so the bytes are reassembled:
  // RGB(255, 128, 0) becomes 0xFF8000.
  const uint32_t pixel = uint32_t(GetRValue(color)) << 16 | uint32_t(GetGValue(color)) << 8 | GetBValue(color);
  ForEachBand(region, [&](int top, int bottom, const int16_t* spans, size_t n) {
    // Spans count from the device origin; these limits, and those on x below, keep the writes
    // inside the surface.
    const int y0 = std::max(top + origin.y, 0), y1 = std::min(bottom + origin.y, height);
    for (int y = y0; y < y1; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
      for (size_t k = 0; k + 1 < n; k += 2) {
        const int x0 = std::max(spans[k] + int(origin.x), 0), x1 = std::min(spans[k + 1] + int(origin.x), width);
        if (x0 < x1) std::fill(row + x0, row + x1, pixel);
      }
    }
  });
  cairo_surface_mark_dirty(surface);
}

// --- messages --------------------------------------------------------------------------------

intptr_t FillMethod(uint32_t self, MessageArgs a) {
  MPathFill(self, (a.Int(0) & 0xFF) != 0, a.Ptr<const XformRecord>(1));
  return 0;
}
intptr_t InFillMethod(uint32_t self, MessageArgs a) {
  return MPathInFill(self, a.Int(0), a.Int(1), (a.Int(2) & 0xFF) != 0, a.Ptr<const XformRecord>(3));
}
intptr_t InvalMethod(uint32_t self, MessageArgs a) {
  return MPathInval(self, (a.Int(0) & 0xFF) != 0, a.Ptr<const XformRecord>(1));
}
intptr_t GetRgnMethod(uint32_t self, MessageArgs a) {
  return reinterpret_cast<intptr_t>(MPathGetRgn(self, (a.Int(0) & 0xFF) != 0, a.Ptr<const XformRecord>(1)));
}

}  // namespace

// A record is y, the number of points, then the points. Records must be added with rising y,
// because readers take each one as the change from the one before.
void ScanlineRegion::Append(int16_t y, const std::vector<int16_t>& row) {
  data.push_back(y);
  data.push_back(int16_t(row.size()));
  data.insert(data.end(), row.begin(), row.end());
  ++records;
  points += row.size();
}

ScanlineRegion ScanPath(ObjRef path, const XformRecord* transform, bool evenOdd, const ScanClip& clip) {
  Build build(clip, false);
  build.Walk(path, transform);
  return build.Sweep(evenOdd);
}

// Merges each run of n records into one at the run's first y. Points that come and go within a run
// cancel, so the state after the run is unchanged. A packed size of 30000 gives n = 40000 / 20000
// + 1 = 3.
ScanlineRegion CompactScanlines(const ScanlineRegion& old) {
  const size_t n = (old.PackedSize() + 10000) / 20000 + 1;
  const ScanClip unclamped{-32768, -32768, 32767, 32767};
  ScanlineRegion region;
  std::vector<int16_t> merged;
  int16_t groupY = 0;
  size_t inGroup = 0;
  bool stopped = false;
  const auto flush = [&] {
    if (!merged.empty()) region.Append(groupY, merged);
    merged.clear();
    inGroup = 0;
  };
  old.ForEach([&](int16_t y, const int16_t* p, size_t count) {
    if (stopped) return;
    if (inGroup == 0) {
      // With an old bottom of 100, a group may start at row 98 but not at 99.
      if (y + 2 > old.box.bottom) {
        stopped = true;
        return;
      }
      groupY = y;
    }
    for (size_t k = 0; k < count; ++k) Toggle(merged, p[k], unclamped);
    if (++inGroup == n) flush();
  });
  if (inGroup > 0) flush();
  FinishRegion(region);
  // Spans still open after the last kept record reach down to where the old region ended,
  // not to that record: dropped groups must not cut the region's body off.
  if (!region.Empty()) region.box.bottom = std::max(region.box.bottom, old.box.bottom);
  return region;
}

// Replays the records and reports each run of equal rows, `top` included and `bottom` not, with
// its spans as left and right pairs. Records at y = 0 and y = 5 that both hold 10 and 20 give one
// call: rows 0 to 5, span 10 to 20.
void ForEachBand(const ScanlineRegion& region, const std::function<void(int, int, const int16_t*, size_t)>& fn) {
  // Between two records the row's inside spans are those toggled so far.
  std::vector<int16_t> spans;
  const ScanClip unclamped{-32768, -32768, 32767, 32767};
  int top = 0;
  bool started = false;
  region.ForEach([&](int16_t y, const int16_t* p, size_t count) {
    if (started && y > top && !spans.empty()) fn(top, y, spans.data(), spans.size());
    for (size_t k = 0; k < count; ++k) Toggle(spans, p[k], unclamped);
    top = y;
    started = true;
  });
  // After compacting, spans can still be open here; they run down to the box's bottom.
  if (started && region.box.bottom > top && !spans.empty()) fn(top, region.box.bottom, spans.data(), spans.size());
}

// Makes one rectangle for each span of each band; without spans the region is empty. The new
// region is not cached here, so it is the caller's to delete or hand on.
HRGN RegionFromScanlines(const ScanlineRegion& region) {
  std::vector<RECT> rects;
  ForEachBand(region, [&](int top, int bottom, const int16_t* spans, size_t n) {
    for (size_t k = 0; k + 1 < n; k += 2) rects.push_back(RECT{spans[k], top, spans[k + 1], bottom});
  });
  std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  RGNDATA* rgn = reinterpret_cast<RGNDATA*>(data.data());
  rgn->rdh.dwSize = sizeof(RGNDATAHEADER);
  rgn->rdh.iType = RDH_RECTANGLES;
  rgn->rdh.nCount = DWORD(rects.size());
  rgn->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
  rgn->rdh.rcBound = region.box;
  if (!rects.empty()) std::memcpy(rgn->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return ExtCreateRegion(nullptr, DWORD(data.size()), rgn);
}

bool PathIsSimple(ObjRef path, bool evenOdd) {
  if (MPathSubpathCount(path) > 1) return false;
  // GDI fills a polygon by the DC's polygon mode, alternate by default, which matches the even-odd
  // rule.
  if (evenOdd) return true;
  // For the nonzero rule the segments' boxes must not overlap, since both rules agree on an
  // outline that never crosses itself. The test is cautious: overlapping boxes fail the path even
  // if the segments inside them miss each other.
  std::vector<RECT> boxes;
  FixedPoint current{0, 0}, start{0, 0};
  int moves = 0;
  bool simple = true, decided = false;
  const auto boxOf = [](std::initializer_list<FixedPoint> pts) {
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (FixedPoint p : pts) {
      r.left = std::min<LONG>(r.left, p.x);
      r.top = std::min<LONG>(r.top, p.y);
      r.right = std::max<LONG>(r.right, p.x);
      r.bottom = std::max<LONG>(r.bottom, p.y);
    }
    return r;
  };
  const auto consider = [&](RECT b) {
    if (decided) return;
    const bool point = b.right == b.left && b.bottom == b.top;
    if (point) return;
    const bool flat = b.right == b.left || b.bottom == b.top;
    for (auto s = boxes.rbegin(); s != boxes.rend(); ++s) {
      const LONG l = std::max(b.left, s->left), r = std::min(b.right, s->right);
      const LONG t = std::max(b.top, s->top), btm = std::min(b.bottom, s->bottom);
      if (l > r || t > btm) continue;
      const bool w = r > l, h = btm > t;
      if (w && h) {
        simple = false;
        decided = true;
        return;
      }
      // Meeting in a single point is normal for neighbours, as at the corners of a square.
      if (!w && !h) continue;
      const bool storedFlat = s->right == s->left || s->bottom == s->top;
      // Boxes that share only a stretch of side pass unless one is flat: a line running back over
      // itself meets its first half in just this way.
      if (flat || storedFlat) {
        simple = false;
        decided = true;
        return;
      }
    }
    boxes.push_back(b);
    // Each new box is compared with the earlier ones, so the work is bounded: at 50 boxes the path
    // counts as not simple.
    if (boxes.size() >= 50) {
      simple = false;
      decided = true;
    }
  };
  PathVisitor v;
  v.move = [&](Fixed x, Fixed y) {
    if (++moves > 1 && !decided) {
      simple = false;
      decided = true;
    }
    current = start = {x, y};
  };
  v.line = [&](Fixed x, Fixed y) {
    consider(boxOf({current, {x, y}}));
    current = {x, y};
  };
  v.curve = [&](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
    consider(boxOf({current, {x1, y1}, {x2, y2}, {x3, y3}}));
    current = {x3, y3};
  };
  v.close = [&] {
    consider(boxOf({current, start}));
    current = start;
  };
  MPathForAll(path, nullptr, v);
  return simple;
}

HRGN MPathGetRgn(ObjRef path, bool evenOdd, const XformRecord* transform) {
  return BuildRegion(path, evenOdd, transform, CanvasClip());
}

void MPathFill(ObjRef path, bool evenOdd, const XformRecord* transform) {
  const auto canvas = std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas());
  HDC dc = canvas ? canvas->Dc() : nullptr;
  if (!dc) return;
  const graphics::Color& c = graphics::GCurrent().color;
  HBRUSH brush = CreateSolidBrush(RGB(FillByte(c[0]), FillByte(c[1]), FillByte(c[2])));
  HGDIOBJ previous = SelectObject(dc, brush);
  WithCleanupOnFailure(
      [&] {
        if (PathIsSimple(path, evenOdd)) {
          Build build(CanvasClip(), true);
          build.Walk(path, transform);
          std::vector<POINT>& points = build.Points();
          if (points.size() > 2) {
            // With the DC's own pen, Polygon would stroke the outline as well.
            HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
            Polygon(dc, points.data(), int(points.size()));
            SelectObject(dc, pen);
          }
        } else if (!MPathCachedRegion(path) && CanFillDirectly(*canvas)) {
          // The spans go straight to the pixels; the region is built when someone asks for it.
          FillSpans(*canvas, ScanPath(path, transform, evenOdd, CanvasClip()), RGB(FillByte(c[0]), FillByte(c[1]), FillByte(c[2])));
        } else {
          PaintRgn(dc, MPathGetRgn(path, evenOdd, transform));
        }
      },
      [&] {
        SelectObject(dc, previous);
        DeleteObject(brush);
      });
  // The brush must be out of the DC before it is deleted.
  SelectObject(dc, previous);
  DeleteObject(brush);
}

bool MPathInFill(ObjRef path, Fixed x, Fixed y, bool evenOdd, const XformRecord* transform) {
  // The transform applies to the path alone; x and y are taken as device coordinates.
  const int16_t px = FixedRound(x), py = FixedRound(y);
  // For (100, 50) the box spans columns 98 to 102 and rows 48 to 52. A shape surrounding it has
  // its edges clamped to the box's sides and so still encloses the point.
  const ScanClip box{int16_t(py - 2), int16_t(px - 2), int16_t(py + 2), int16_t(px + 2)};
  // The small box's region never stands in for the path's full region: it is built aside.
  Build build(box, false);
  build.Walk(path, transform);
  HRGN region = RegionFromScanlines(build.Sweep(evenOdd));
  const bool inside = region && PtInRegion(region, px, py);
  if (region) DeleteObject(region);
  return inside;
}

bool MPathInval(ObjRef path, bool evenOdd, const XformRecord* transform) {
  HRGN region = MPathGetRgn(path, evenOdd, transform);
  const auto canvas = std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas());
  if (canvas && canvas->Dc()) {
    if (HWND window = WindowFromDC(canvas->Dc())) RedrawWindow(window, nullptr, region, RDW_INVALIDATE);
  }
  // The answer is true whether or not there was a window to invalidate.
  return true;
}

ObjRef MClipToPath(ObjRef clip, ObjRef path, bool evenOdd, const XformRecord* transform) {
  HRGN region = MPathGetRgn(path, evenOdd, transform);
  const ObjRef made = NewRectClip(nullptr);
  // CombineRgn needs an existing region to write into; a separate one leaves the clip's region and
  // the path's cached one unchanged.
  HRGN result = CreateRectRgn(0, 0, 0, 0);
  if (HRGN own = MClipRegion(clip)) CombineRgn(result, own, region, RGN_AND);
  SetClipRegion(made, result);
  return made;
}

void InstallPathFillMethods() {
  DefineMethod(kClassMPath, kMsgMPathFill, FillMethod);
  DefineMethod(kClassMPath, kMsgMPathInFill, InFillMethod);
  DefineMethod(kClassMPath, kMsgMPathInval, InvalMethod);
  DefineMethod(kClassMPath, kMsg_MPathGetRgn, GetRgnMethod);
}

}  // namespace ui::framework
