// The integer sample fitter on the drawing pen's road: stroke samples in eighths of a unit
// become a cubic path that follows them within the hard error limit.
#include "model/paths/sample_fit_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "geometry/fitting/fit_pipeline.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "model/paths/paths.h"

namespace pen_fit_test {

constexpr double kPi = std::numbers::pi;

// Distances here are in eighths of a unit, the scale Fit also passes as unit 8. A maxError of 16
// is therefore two units, and a closeDistance of 40 is five. The limits in the tests below are
// worked out from maxError, so changing it moves them too.
CurveFitParams PenParams() {
  CurveFitParams p;
  p.maxError = 16;  // two units in eighths
  p.lineTolerance = 2;
  p.minLineLength = 2;
  p.snapOffset = 2;
  p.closeDistance = 40;
  p.tangentReach = 48;
  p.tangentPoints = 5;
  p.cornerAngle = 75;
  p.mergeDistance = 16;
  p.maxSpan = 1000;
  p.jogLength = 12;
  p.handleShrinkShift = 1;
  p.tangentFit = 1;
  return p;
}

// Positions are rounded to whole sample units and stored in 16 bits, so coordinates must stay
// within ±32767. The weight is the same for the whole stroke, and 0 is the value the tests use for
// an unweighted one.
std::vector<SamplePoint> Stroke(const std::vector<std::pair<double, double>>& xy, int weight = 0) {
  std::vector<SamplePoint> v;
  for (auto [x, y] : xy)
    v.push_back({static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(y)), kSamplePlain, 0,
                 static_cast<int16_t>(weight)});
  return v;
}

// Gives n + 1 points because i runs up to and including n. The last point rounds to the same
// sample as the first, so Circle(800, 300) is 301 samples that start and end at (800, 0).
std::vector<std::pair<double, double>> Circle(double r, int n) {
  std::vector<std::pair<double, double>> v;
  for (int i = 0; i <= n; ++i) v.push_back({r * std::cos(2 * kPi * i / n), r * std::sin(2 * kPi * i / n)});
  return v;
}

// Gives 2n + 1 points running from (r, r) to (r, -r). The ends lie 2r apart, which for r = 400 is
// 800 against a closeDistance of 40, so the stroke counts as open.
std::vector<std::pair<double, double>> SCurve(double r, int n) {
  std::vector<std::pair<double, double>> v;
  for (int i = 0; i <= n; ++i) v.push_back({r * std::cos(kPi * i / n), r + r * std::sin(kPi * i / n)});
  for (int i = 1; i <= n; ++i) v.push_back({-r * std::cos(kPi * i / n), -r - r * std::sin(kPi * i / n) + 2 * r - 2 * r});
  return v;
}

// Each side stops one step short of its end, so a corner is added once, by the side that starts
// there. The final (0, 0) brings the stroke back to its start: side 800 with 100 per side gives
// 401 points spaced 8 apart.
std::vector<std::pair<double, double>> SquareStroke(double side, int perSide) {
  std::vector<std::pair<double, double>> v;
  const double cx[5] = {0, side, side, 0, 0}, cy[5] = {0, 0, side, side, 0};
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < perSide; ++i) {
      double t = double(i) / perSide;
      v.push_back({cx[s] + (cx[s + 1] - cx[s]) * t, cy[s] + (cy[s + 1] - cy[s]) * t});
    }
  v.push_back({0, 0});
  return v;
}

// A copy of what the tests need from a path, so the path object can be freed before anything is
// checked.
struct Fitted {
  std::vector<PathTriple> triples;
  bool closed = false;
};

// The samples are taken by value, so whatever the fitter does to them stays out of the caller's
// data. The count goes over as a 16-bit number, which limits a stroke to 32767 samples. The
// triples and the closed flag must be read before ObjectFree.
Fitted Fit(const CurveFitParams& p, std::vector<SamplePoint> pts, int mode = kFitModePen, bool* weighted = nullptr) {
  ObjRef path = FitSamplesToPath(p, pts, mode, weighted, 8, static_cast<int16_t>(pts.size()));
  Fitted f;
  int32_t n = PathCountTriples(path);
  for (int32_t i = 0; i < n; ++i) {
    PathTriple t;
    PathGetTriple(path, i, t);
    f.triples.push_back(t);
  }
  f.closed = PathIsClosed(path);
  ObjectFree(path);
  return f;
}

// Points of the fitted path, densely sampled, in the samples' units.
std::vector<std::pair<double, double>> Flatten(const Fitted& f) {
  // Expects at least one triple, since n - 1 is unsigned. A closed path has one more segment than
  // an open one, from the last triple back to the first, and the modulo below picks that
  // neighbour.
  std::vector<std::pair<double, double>> out;
  size_t n = f.triples.size();
  size_t segs = f.closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    const PathTriple &a = f.triples[i], &b = f.triples[(i + 1) % n];
    // Path coordinates are 16.16 fixed point, so dividing by 65536 returns them to sample units.
    double x0 = a.on.x / 65536.0, y0 = a.on.y / 65536.0, x1 = a.out.x / 65536.0, y1 = a.out.y / 65536.0;
    double x2 = b.in.x / 65536.0, y2 = b.in.y / 65536.0, x3 = b.on.x / 65536.0, y3 = b.on.y / 65536.0;
    // Both ends of a segment are included, so the point where two segments meet appears twice in
    // the output. WorstDistance has to cope with that zero-length piece.
    for (int k = 0; k <= 200; ++k) {
      double t = k / 200.0, m = 1 - t;
      out.push_back({m * m * m * x0 + 3 * m * m * t * x1 + 3 * m * t * t * x2 + t * t * t * x3,
                     m * m * m * y0 + 3 * m * m * t * y1 + 3 * m * t * t * y2 + t * t * t * y3});
    }
  }
  return out;
}

// For each sample, finds the nearest place on the flattened curve, then returns the largest of
// those distances. It measures from samples to curve and not the other way round. If the curve has
// no pieces, best stays at 1e18 and any limit check fails.
double WorstDistance(const std::vector<std::pair<double, double>>& samples, const Fitted& f) {
  auto curve = Flatten(f);
  double worst = 0;
  for (auto [x, y] : samples) {
    double best = 1e18;
    for (size_t k = 0; k + 1 < curve.size(); ++k) {
      auto [ax, ay] = curve[k];
      auto [bx, by] = curve[k + 1];
      double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
      // Projects the sample onto the piece and clamps to its ends. The len2 test avoids dividing
      // by zero where Flatten repeated a joint.
      double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

int Corners(const Fitted& f) {
  // The flags are compared for equality, not masked, so a point that carries further bits beside
  // this one is not counted.
  return static_cast<int>(std::count_if(f.triples.begin(), f.triples.end(),
                                        [](const PathTriple& t) { return t.on.flags == 8; }));
}

TEST(SampleFitPath, PenStrokesFitWithinTheHardErrorLimit) {
  const CurveFitParams p = PenParams();
  // Four times maxError is 64 eighths, or eight units. Distances are taken from the unrounded
  // points, so up to about 0.7 of the measured deviation can come from the rounding in Stroke.
  const double hard = 4.0 * p.maxError;
  struct Case { const char* name; std::vector<std::pair<double, double>> xy; };
  for (const Case& c : {Case{"circle", Circle(800, 300)}, Case{"small circle", Circle(240, 90)},
                        Case{"S-stroke", SCurve(400, 150)}}) {
    Fitted f = Fit(p, Stroke(c.xy));
    // Stops here if there is no segment to measure, before WorstDistance flattens the path.
    ASSERT_GE(f.triples.size(), 2u) << c.name;
    const double worst = WorstDistance(c.xy, f);
    EXPECT_LE(worst, hard) << c.name;
    std::printf("%s: %zu samples, %zu triples, worst deviation %.1f (limit %.0f)\n", c.name, c.xy.size(),
                f.triples.size(), worst, hard);
    // The division is between integers: 301 samples allow at most 75 triples, and the small
    // circle's 91 allow 22.
    EXPECT_LE(f.triples.size(), c.xy.size() / 4) << c.name << ": the fit must reduce the points";
  }
}

TEST(SampleFitPath, ClosedCircleAndOpenStrokeKeepTheirShape) {
  Fitted circle = Fit(PenParams(), Stroke(Circle(800, 300)));
  EXPECT_TRUE(circle.closed);
  auto s = SCurve(400, 150);
  Fitted open = Fit(PenParams(), Stroke(s));
  EXPECT_FALSE(open.closed);
  // The open stroke keeps its first and last points as the path's ends.
  EXPECT_EQ(open.triples.front().on.x, static_cast<Fixed>(std::lround(s.front().first)) * 65536);
  // Sample coordinates become path coordinates without scaling: the last y of -400 must come back
  // as exactly -400 × 65536, with no error allowed.
  EXPECT_EQ(open.triples.back().on.y, static_cast<Fixed>(std::lround(s.back().second)) * 65536);
}

TEST(SampleFitPath, ASquareDrawnAsSamplesGivesFourCorners) {
  // The stroke starts and ends on a corner, so finding four also shows that the corner at the
  // closing point is neither lost nor doubled.
  auto sq = SquareStroke(800, 100);
  Fitted f = Fit(PenParams(), Stroke(sq));
  EXPECT_TRUE(f.closed);
  EXPECT_EQ(Corners(f), 4);
  EXPECT_LE(WorstDistance(sq, f), 4.0 * PenParams().maxError);
}

TEST(SampleFitPath, AllZeroWeightsBehaveAsUnweighted) {
  for (auto xy : {Circle(800, 300), SCurve(400, 150), SquareStroke(800, 100)}) {
    // Starts as true so that a false afterwards must have been written by the fitter.
    bool weighted = true;
    Fitted pen = Fit(PenParams(), Stroke(xy, 0), kFitModePen, &weighted);
    EXPECT_FALSE(weighted);
    Fitted plain = Fit(PenParams(), Stroke(xy, 0), kFitModeAutotrace);
    // The sizes must match before the loop may index both lists with the same i.
    ASSERT_EQ(pen.triples.size(), plain.triples.size());
    for (size_t i = 0; i < pen.triples.size(); ++i) EXPECT_EQ(pen.triples[i], plain.triples[i]);
  }
}

TEST(SampleFitPath, WeightedStrokeReportsWeightsAndCarriesThemOnControls) {
  auto xy = SCurve(400, 150);
  bool weighted = false;
  Fitted f = Fit(PenParams(), Stroke(xy, 20), kFitModePen, &weighted);
  EXPECT_TRUE(weighted);
  ASSERT_FALSE(f.triples.empty());
  // The weight is looked up in the flags of the outgoing handle, not in those of the on-curve
  // point.
  EXPECT_EQ(f.triples.front().out.flags, 160);  // weight 20 × 8
}

TEST(SampleFitPath, TooFewPointsGiveAnEmptyPath) {
  // A single sample has nothing to be joined to. The fitter still returns a path object, which Fit
  // can count and free as usual.
  Fitted f = Fit(PenParams(), Stroke({{0, 0}}));
  EXPECT_TRUE(f.triples.empty());
}

// The built-in autotrace record with the Normal preset applied.
CurveFitParams TraceParams() {
  CurveFitParams p;
  // Traced boundaries are pixel corners times 8, so 24 here means three pixels.
  p.maxError = 24;
  p.lineTolerance = 2;
  p.minLineLength = 2;
  p.snapOffset = 2;
  // This can be far smaller than the pen's 40 because PixelBoundary returns exactly to its
  // starting corner.
  p.closeDistance = 2;
  p.tangentReach = 6;
  p.tangentPoints = 5;
  p.cornerAngle = 67;
  p.mergeDistance = 24;
  p.maxSpan = 1000;
  p.jogLength = 12;
  p.handleShrinkShift = 1;
  p.snapAxes = 1;
  p.findExtrema = 1;
  p.smoothConnectors = 1;
  p.flatAsLine = 1;
  return p;
}

// The pixel-corner boundary of a shape given by its rows' half-open x ranges [left, right),
// walked as one closed staircase in steps of one pixel, scaled by `scale`.
std::vector<std::pair<double, double>> PixelBoundary(const std::vector<std::pair<int, int>>& rows, int scale) {
  std::vector<std::pair<int, int>> v;
  // Walks from the last point to the target one pixel at a time, first along x and then along y.
  // The first call finds the list empty and just records the start; a call for the current
  // position adds nothing.
  auto stepTo = [&](int x, int y) {
    while (!v.empty() && (v.back().first != x || v.back().second != y)) {
      auto [px, py] = v.back();
      if (px != x) px += x > px ? 1 : -1;
      else py += y > py ? 1 : -1;
      v.push_back({px, py});
    }
    if (v.empty()) v.push_back({x, y});
  };
  const int n = static_cast<int>(rows.size());
  stepTo(rows[0].first, 0);
  // The two calls give the row's top and bottom corners. When the next row has a different width,
  // its first call moves along x on the shared edge, which makes the stair step.
  for (int y = 0; y < n; ++y) {  // right side going down
    stepTo(rows[y].second, y);
    stepTo(rows[y].second, y + 1);
  }
  // The first call of this loop also walks the bottom edge from right to left. For 40 rows of [0,
  // 60) the whole walk takes 200 steps, giving 201 points with the start repeated at the end.
  for (int y = n - 1; y >= 0; --y) {  // left side going up
    stepTo(rows[y].first, y + 1);
    stepTo(rows[y].first, y);
  }
  stepTo(rows[0].first, 0);
  std::vector<std::pair<double, double>> out;
  for (auto [x, y] : v) out.push_back({double(x) * scale, double(y) * scale});
  return out;
}

std::vector<std::pair<int, int>> DiscRows(int r) {
  std::vector<std::pair<int, int>> rows;
  for (int y = -r; y < r; ++y) {
    // Half the chord at the height of the pixel row's centre, hence the 0.5. For r = 12 the top
    // row gives sqrt(144 - 132.25) ≈ 3.4, rounded to 3, so the row covers [9, 15). Adding r puts
    // the disc's centre at (r, r).
    int w = static_cast<int>(std::lround(std::sqrt(double(r) * r - (y + 0.5) * (y + 0.5))));
    rows.push_back({r - w, r + w});
  }
  return rows;
}

TEST(SampleFitPath, TracedRectangleBecomesFourStraightCorners) {
  std::vector<std::pair<int, int>> rows(40, {0, 60});
  auto boundary = PixelBoundary(rows, 8);
  Fitted f = Fit(TraceParams(), Stroke(boundary), kFitModeAutotrace);
  EXPECT_TRUE(f.closed);
  EXPECT_EQ(f.triples.size(), 4u);
  EXPECT_EQ(Corners(f), 4);
  // One boundary unit is an eighth of a pixel, much tighter than the error limit, because straight
  // edges along the axes can be met almost exactly.
  EXPECT_LE(WorstDistance(boundary, f), 1.0);
}

TEST(SampleFitPath, TracedDiscFollowsTheCircle) {
  for (int r : {12, 40, 90}) {
    auto boundary = PixelBoundary(DiscRows(r), 8);
    Fitted f = Fit(TraceParams(), Stroke(boundary), kFitModeAutotrace);
    ASSERT_GE(f.triples.size(), 4u) << r;
    EXPECT_TRUE(f.closed) << r;
    // The true circle, in the boundary's units, lies within the error limit of the fitted path.
    std::vector<std::pair<double, double>> circle;
    for (int i = 0; i < 360; ++i)
      circle.push_back({8.0 * r + 8.0 * r * std::cos(kPi * i / 180), 8.0 * r + 8.0 * r * std::sin(kPi * i / 180)});
    // Measured from the ideal circle rather than the boundary, since the staircase corners
    // themselves lie off the circle.
    const double worst = WorstDistance(circle, f);
    std::printf("disc r=%d px: %zu boundary points, %zu triples, worst %.1f\n", r, boundary.size(),
                f.triples.size(), worst);
    // Twice 24 is 48 boundary units, or six pixels.
    EXPECT_LE(worst, 2.0 * TraceParams().maxError) << r;
  }
}

// The path FitSamplesToPath makes from the fitter's triples holds the same points and flags as
// one that took every triple through the path's own insertion message as the fitter emitted
// it: the closing triple of a closed contour goes in before the others, a thin loop is emitted
// open and closed after, and an open stroke keeps its ends.
class InsertingSink : public FitTripleSink {
 public:
  // The sink does not own the path; the test that creates it also frees it.
  explicit InsertingSink(ObjRef path) : path_(path) {}
  // Passes the fitter's index on unchanged, so the order of the path comes from the indices and
  // not from the order of the calls.
  void InsertTriple(int index, const FitTriple& triple) override {
    auto point = [](const FitPathPoint& p) { return PathPoint{p.x, p.y, p.flags, p.type}; };
    PathTriple t{point(triple.in), point(triple.on), point(triple.out)};
    PathInsertTriple(path_, index, true, t);
  }
  void SetClosed(bool closed) override { PathSetClosed(path_, closed ? 1 : 0); }

 private:
  ObjRef path_;
};

TEST(SampleFitPath, MakesThePathTheInsertionMessagesWouldMake) {
  struct Case {
    const char* what;
    CurveFitParams params;
    std::vector<SamplePoint> samples;
    int mode;
  };
  const Case cases[] = {
      {"closed circle", PenParams(), Stroke(Circle(400, 90)), kFitModePen},
      {"open S stroke", PenParams(), Stroke(SCurve(300, 60)), kFitModePen},
      {"square stroke", PenParams(), Stroke(SquareStroke(500, 40)), kFitModePen},
      {"weighted stroke", PenParams(), Stroke(SCurve(300, 60), 24), kFitModePen},
      {"traced rectangle", TraceParams(),
       Stroke(PixelBoundary(std::vector<std::pair<int, int>>(40, {0, 60}), 8)), kFitModeAutotrace},
      {"traced disc", TraceParams(), Stroke(PixelBoundary(DiscRows(40), 8)), kFitModeAutotrace},
      {"traced thin column", TraceParams(),
       Stroke(PixelBoundary(std::vector<std::pair<int, int>>(30, {0, 1}), 8)), kFitModeAutotrace},
  };
  for (const Case& c : cases) {
    // Each run gets its own copy, so neither can see changes the other made to its samples.
    std::vector<SamplePoint> listed = c.samples, inserted = c.samples;
    const ObjRef made =
        FitSamplesToPath(c.params, listed, c.mode, nullptr, 8, static_cast<int16_t>(listed.size()));
    const ObjRef expected = ObjectNew(kClassCubicPath);
    InsertingSink sink(expected);
    FitSamples(c.params, inserted, c.mode, nullptr, 8, static_cast<int16_t>(inserted.size()), sink);
    // Without this, two empty paths would compare equal and the case would prove nothing.
    ASSERT_GT(PathGetPointCount(expected), 0) << c.what;
    ASSERT_EQ(PathGetPointCount(made), PathGetPointCount(expected)) << c.what;
    EXPECT_EQ(PathGetPathFlags(made), PathGetPathFlags(expected)) << c.what;
    for (int32_t i = 0; i < PathGetPointCount(expected); ++i) {
      PathPoint a, b;
      PathGetPoint(made, i, a);
      PathGetPoint(expected, i, b);
      ASSERT_EQ(a, b) << c.what << " point " << i;
    }
    ObjectFree(made);
    ObjectFree(expected);
  }
}

}  // namespace pen_fit_test
