/*
 * Builds test paths through the engine's own path calls and reduces paths to values a test can
 * compare: text, areas, distances and counts. The measuring helpers walk the contour list and,
 * within a contour, start from the first segment's end, since that segment only holds the start
 * point. Curves are measured by evaluating the cubic at 64 even steps, so areas and distances are
 * approximations.
 */
#include "tests/geometry/engine_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/core/failure.h"

int16_t FailureCodeOf(const std::function<void()>& body) {
  int16_t code = 0;
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}

// The list must not be empty, as points[0] is read unchecked. The start point need not be repeated
// at the end.
void AddPolygon(BezPath* path, const std::vector<BezPoint>& points) {
  BezPathMoveTo(path, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) BezPathLineTo(path, points[i].x, points[i].y);
  BezPathClosePath(path);
}

void AddSquare(BezPath* path, double x, double y, double side, bool cw) {
  if (cw) {
    AddPolygon(path, {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}});
  } else {
    AddPolygon(path, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
  }
}

std::vector<BezContour*> ContoursOf(BezPath* path) {
  std::vector<BezContour*> out;
  for (BezContour* c = path->first; c != nullptr; c = c->next) out.push_back(c);
  return out;
}

namespace {
// %g keeps six significant digits and drops trailing zeros: 10.0 gives "10", 1234567 gives
// "1.23457e+06".
std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

std::string WalkText(BezPath* path) {
  std::string out;
  auto add = [&](const std::string& token) {
    if (!out.empty()) out += ' ';
    out += token;
  };
  BezWalkCallbacks cb;
  cb.move_to = [&](double x, double y) { add("M " + Num(x) + " " + Num(y)); };
  cb.line_to = [&](double x, double y) { add("L " + Num(x) + " " + Num(y)); };
  cb.curve_to = [&](double a, double b, double c, double d, double e, double f) {
    add("C " + Num(a) + " " + Num(b) + " " + Num(c) + " " + Num(d) + " " + Num(e) + " " + Num(f));
  };
  cb.close_path = [&] { add("Z"); };
  cb.group_change = [&] { add("G"); };
  BezPathWalk(path, cb);
  return out;
}

// Sums the cross products of successive chord ends, each twice the signed area of a triangle with
// the origin. The counterclockwise unit square from (0, 0) gives 0 + 1 + 1 + 0 = 2, hence 1. No
// closing chord is added, so the contour must end at its start for the result to be its area.
double ContourArea(const BezContour* contour) {
  double twice = 0;
  BezPoint previous = contour->first->end;
  for (const BezSegment* s = contour->first->next; s != nullptr; s = s->next) {
    const BezPoint p0 = previous, p1 = s->c1, p2 = s->c2, p3 = s->end;
    BezPoint last = p0;
    for (int i = 1; i <= 64; ++i) {
      const double t = i / 64.0, u = 1 - t;
      const BezPoint q{
          u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
          u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
      twice += last.x * q.y - q.x * last.y;
      last = q;
    }
    previous = s->end;
  }
  return twice / 2;
}

// Opposite directions cancel: a clockwise square of side 10 and a counterclockwise one of side 2
// give -100 + 4 = -96.
double PathArea(BezPath* path) {
  double sum = 0;
  for (BezContour* c = path->first; c != nullptr; c = c->next) sum += ContourArea(c);
  return sum;
}

double MaxOverSamples(BezPath* path, const std::function<double(BezPoint)>& distance) {
  // Starting at 0 means a path without drawn segments answers 0, and negative distances never
  // show.
  double worst = 0.0;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    BezPoint previous = c->first->end;
    for (BezSegment* s = c->first->next; s != nullptr; previous = s->end, s = s->next) {
      const BezCurve k{previous, s->c1, s->c2, s->end};
      for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0;
        const double u = 1.0 - t;
        const double x = u * u * u * k.p0.x + 3 * u * u * t * k.p1.x + 3 * u * t * t * k.p2.x +
                         t * t * t * k.p3.x;
        const double y = u * u * u * k.p0.y + 3 * u * u * t * k.p1.y + 3 * u * t * t * k.p2.y +
                         t * t * t * k.p3.y;
        worst = std::max(worst, distance({x, y}));
      }
    }
  }
  return worst;
}

double MaxDistanceFromCircle(BezPath* path, BezPoint centre, double radius) {
  return MaxOverSamples(path, [&](BezPoint p) {
    return std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - radius);
  });
}

int DrawnSegmentCount(BezPath* path) {
  int n = 0;
  // The start segment is counted in segment_count but draws nothing, so a lone moveto adds 0.
  for (BezContour* c = path->first; c != nullptr; c = c->next) n += c->segment_count - 1;
  return n;
}
