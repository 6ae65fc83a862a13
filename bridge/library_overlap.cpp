#include "bridge/library_overlap.h"

#include <algorithm>

#include "geometry/engine/bez_path.h"
#include "geometry/engine/overlap.h"
#include "runtime/core/failure.h"

namespace bridge {
namespace {

using fontlib::OverlapPath;
using fontlib::OverlapSegment;

BezPath* EnginePath(const std::vector<OverlapPath>& in, bool even_odd) {
  BezPath* p = BezPathNew();
  BezPathSetNonZero(p, even_odd ? 0 : 1);
  for (const OverlapPath& path : in) {
    double at[2] = {path.start[0], path.start[1]};
    BezPathMoveTo(p, at[0], at[1]);
    for (const OverlapSegment& s : path.segments) {
      if (s.kind == OverlapSegment::kLine) {
        BezPathLineTo(p, s.pts[0][0], s.pts[0][1]);
        std::copy_n(s.pts[0], 2, at);
      } else if (s.kind == OverlapSegment::kCubic) {
        BezPathCurveTo(p, s.pts[0][0], s.pts[0][1], s.pts[1][0], s.pts[1][1], s.pts[2][0], s.pts[2][1]);
        std::copy_n(s.pts[2], 2, at);
      } else {
        // A quadratic raised to the cubic of the same curve.
        const double* c = s.pts[0];
        const double* e = s.pts[1];
        BezPathCurveTo(p, at[0] + 2.0 / 3.0 * (c[0] - at[0]), at[1] + 2.0 / 3.0 * (c[1] - at[1]),
                       e[0] + 2.0 / 3.0 * (c[0] - e[0]), e[1] + 2.0 / 3.0 * (c[1] - e[1]), e[0], e[1]);
        std::copy_n(e, 2, at);
      }
    }
    BezPathClosePath(p);
  }
  return p;
}

// The engine's contours (filled ones clockwise) as plain paths turned round: filled ones
// counterclockwise.
std::vector<OverlapPath> PlainPathsReversed(BezPath* result) {
  struct Piece {
    bool curve;
    double from[2], c1[2], c2[2];
  };
  std::vector<OverlapPath> out;
  std::vector<Piece> pieces;
  double at[2] = {};
  auto flush = [&] {
    if (pieces.empty()) return;
    OverlapPath path;
    std::copy_n(at, 2, path.start);
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
      OverlapSegment s;
      if (it->curve) {
        s.kind = OverlapSegment::kCubic;
        std::copy_n(it->c2, 2, s.pts[0]);
        std::copy_n(it->c1, 2, s.pts[1]);
        std::copy_n(it->from, 2, s.pts[2]);
      } else {
        std::copy_n(it->from, 2, s.pts[0]);
      }
      path.segments.push_back(s);
    }
    out.push_back(std::move(path));
    pieces.clear();
  };
  BezWalkCallbacks cb;
  cb.move_to = [&](double x, double y) {
    flush();
    at[0] = x;
    at[1] = y;
  };
  cb.line_to = [&](double x, double y) {
    pieces.push_back({false, {at[0], at[1]}, {}, {}});
    at[0] = x;
    at[1] = y;
  };
  cb.curve_to = [&](double a, double b, double c, double d, double e, double f) {
    pieces.push_back({true, {at[0], at[1]}, {a, b}, {c, d}});
    at[0] = e;
    at[1] = f;
  };
  cb.close_path = [&] { flush(); };
  BezPathWalk(result, cb);
  flush();
  return out;
}

}  // namespace

int32_t RunOverlapJob(const std::vector<OverlapPath>& in, const fontlib::OverlapRequest& request,
                      std::vector<OverlapPath>* out) {
  out->clear();
  int32_t code = 0;
  TryWithFrame(
      [&] {
        BezPath* path = EnginePath(in, request.even_odd);
        BezPath* result = nullptr;
        switch (request.job) {
          case fontlib::OverlapJob::kUnite:
            result = BezPathRemoveOverlap(path, 0);
            break;
          case fontlib::OverlapJob::kInnerBoundaries:
            result = OverlapInnerBoundaries(path);
            break;
          case fontlib::OverlapJob::kSubtract:
            if (request.cutter != nullptr) {
              result = OverlapSubtract(path, request.even_odd ? kFillEvenOdd : kFillNonZero,
                                       EnginePath(*request.cutter, false), kFillNonZero);
            }
            break;
        }
        if (result != nullptr) *out = PlainPathsReversed(result);
      },
      [&](int16_t c, int32_t) {
        code = c;
        out->clear();
      });
  BezPathFreeAll();
  return code;
}

void InstallLibraryOverlap() { fontlib::SetOverlapService(&RunOverlapJob); }

}  // namespace bridge
