#include "model/bitmaps/crotch_corners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "model/bitmaps/edge_line.h"
#include "model/bitmaps/walk_index.h"

namespace bitmaps {

namespace {

constexpr int kRunSteps = 3;     // equal axial steps that make a straight run
// A run this long is straight whatever follows it: the treads of a staircase as long as this
// lean less than 7 degrees off the axis.
constexpr int kLongRun = 8;
constexpr int kCrotchEdgeReach = 8;  // points of the slanted edge its line is fitted through
constexpr int kCrotchEdgeLeast = 3;  // fewer points give no direction worth the name
// The clear wedge between the slanted edge and the run, from its sharpest to its bluntest: a
// blunter turn is no corner the fitter would keep, and in a straight edge's staircase a run of
// three or more steps joins the edge before it at 162 degrees or more.
constexpr double kSharpestWedge = 10.0;
constexpr double kBluntestWedge = 160.0;
// How far behind the run's first pixel centre the lines may meet: a meeting point nearer than
// a quarter pixel is that pixel centre, and with the edge's last pixel a row or column off the
// run, the lines of the sharpest wedge meet 1 / tan(10 degrees), about 5.7 pixels, behind it.
constexpr double kLeastBehind = 0.25;
constexpr double kMostBehind = 6.0;

int CrotchStep(int v) {
  return (v > 0) - (v < 0);
}

// The steps of a closed walk, step i from point i to point i + 1 as a number: 0 to 3 for the
// four single axial steps, 4 for any other. They are kept with three more on either side, the
// list's own steps repeated, so that step k is read at k + 3 for k from -3 to n + 2.
constexpr long kStepMargin = 3;
// The code of a step by its sides plus one, y then x, each side from -1 to 1.
constexpr uint8_t kStepCodes[3][3] = {{4, 3, 4}, {2, 4, 0}, {4, 1, 4}};
std::vector<uint8_t> WalkSteps(const std::vector<SamplePoint>& pts) {
  const long n = static_cast<long>(pts.size());
  std::vector<uint8_t> steps(static_cast<size_t>(n + 2 * kStepMargin));
  for (long k = -kStepMargin; k < n + kStepMargin; ++k) {
    const SamplePoint &a = pts[WrapIndex(k, n)], &b = pts[WrapIndex(k + 1, n)];
    // Read from a table by the step's sides, without the branches that mispredict on a
    // staircase's alternating steps.
    const unsigned across = static_cast<unsigned>(b.x - a.x + 1),
                   up = static_cast<unsigned>(b.y - a.y + 1);
    const bool single = (across < 3) & (up < 3);
    steps[static_cast<size_t>(k + kStepMargin)] =
        kStepCodes[single ? up : 0][single ? across : 0] | (single ? 0 : 4);
  }
  return steps;
}

// Whether point j of the walk read in `sense` can start a run: the walk takes kRunSteps equal
// single axial steps from it, after a different step into it. Read against the walk, its
// steps are the list's own steps backwards (each turned round, which keeps equal ones equal).
bool MayStartRun(const std::vector<uint8_t>& steps, long n, int sense, long j) {
  static_assert(kRunSteps == 3);
  auto step = [&](long k) { return steps[static_cast<size_t>(k + kStepMargin)]; };
  // The steps out of the point in its order, and the step into it.
  long first, second, third, before;
  if (sense > 0) {
    first = j, second = j + 1, third = j + 2, before = j - 1;
  } else {
    const long i = j == 0 ? 0 : n - j;
    first = i - 1, second = i - 2, third = i - 3, before = i;
  }
  // The four tests are answered together, without a branch for each: most points pass the
  // first one or two and fail a later one, which a branch for each would mispredict.
  const uint8_t s = step(first);
  return (s < 4) & (step(second) == s) & (step(third) == s) & (step(before) != s);
}

// Finds the crotches of the walk read in one sense: +1 as it runs (the region on the right of
// each step), -1 against it (the region on the left). A run is looked for from its first point
// on; read against the walk, that is where it ends.
void FindInOneSense(const std::vector<SamplePoint>& pts, const std::vector<uint8_t>& steps, int sense,
                    std::vector<CrotchCorner>& out) {
  const long n = static_cast<long>(pts.size());
  auto index = [&](long j) { return WrapIndex(sense * j, n); };
  auto walk = [&](long j) -> const SamplePoint& { return pts[index(j)]; };
  const double cosSharpest = std::cos(kSharpestWedge * std::numbers::pi / 180), cosBluntest = std::cos(kBluntestWedge * std::numbers::pi / 180);
  for (long j = 0; j < n; ++j) {
    if (!MayStartRun(steps, n, sense, j)) continue;
    const SamplePoint& S = walk(j);
    const int Dx = walk(j + 1).x - S.x, Dy = walk(j + 1).y - S.y;
    if ((Dx == 0) == (Dy == 0) || std::abs(Dx) > 1 || std::abs(Dy) > 1) continue;
    // Only a run's first point can start one: the points inside a long run are passed over
    // before their steps are read on.
    const SamplePoint& Q0 = walk(j - 1);
    if (S.x - Q0.x == Dx && S.y - Q0.y == Dy) continue;  // not the run's first point
    bool run = true;
    for (long k = 1; k < kRunSteps && run; ++k) run = walk(j + k + 1).x - walk(j + k).x == Dx && walk(j + k + 1).y - walk(j + k).y == Dy;
    if (!run) continue;
    // A short run that the walk leaves by a diagonal step onwards is a tread of a steep edge's
    // staircase, not a straight edge of its own: a run is straight when it is long or ends in a
    // turn of a right angle or more.
    long length = kRunSteps;
    while (length < kLongRun && walk(j + length + 1).x - walk(j + length).x == Dx &&
           walk(j + length + 1).y - walk(j + length).y == Dy)
      ++length;
    if (length < kLongRun) {
      const int Tx = walk(j + length + 1).x - walk(j + length).x, Ty = walk(j + length + 1).y - walk(j + length).y;
      if (Tx * Dx + Ty * Dy > 0) continue;
    }
    // The edge comes from the side of the run away from the region: the corner is concave.
    if (sense * ((Q0.x - S.x) * -Dy + (Q0.y - S.y) * Dx) <= 0) continue;
    // The edge's points back from the run, while its steps keep their signs in x and in y.
    std::array<EdgePoint, kCrotchEdgeReach> edge;
    edge[0] = {double(Q0.x), double(Q0.y)};
    size_t count = 1;
    int sx = 0, sy = 0;
    for (long k = 2; k <= kCrotchEdgeReach && k < n - kRunSteps - 1; ++k) {
      const SamplePoint &p = walk(j - k), &q = walk(j - k + 1);
      const int stepX = CrotchStep(q.x - p.x), stepY = CrotchStep(q.y - p.y);
      if ((stepX && sx && stepX != sx) || (stepY && sy && stepY != sy)) break;
      sx = stepX ? stepX : sx;
      sy = stepY ? stepY : sy;
      edge[count++] = {double(p.x), double(p.y)};
    }
    if (count < size_t(kCrotchEdgeLeast)) continue;
    const EdgeLine line = FitEdgeLine(edge.data(), count);
    const EdgePoint m = line.through, e = line.direction;
    // The turn from the edge to the run is concave, and the wedge between them neither too
    // sharp nor too blunt.
    if (sense * (e.x * Dy - e.y * Dx) <= 0) continue;
    const double wedgeCos = -(e.x * Dx + e.y * Dy);
    if (wedgeCos > cosSharpest || wedgeCos < cosBluntest) continue;
    // Where the edge's line crosses the run's line (through the run's pixel centres).
    const double across = Dx != 0 ? e.y : e.x;
    if (std::abs(across) < 1e-6) continue;
    const double t = Dx != 0 ? (S.y - m.y) / across : (S.x - m.x) / across;
    const EdgePoint c{m.x + t * e.x, m.y + t * e.y};
    const double behind = (S.x - c.x) * Dx + (S.y - c.y) * Dy;
    if (behind < kLeastBehind || behind > kMostBehind) continue;
    // ... and lies on from the edge's last point, not back among its pixels.
    if ((c.x - Q0.x) * e.x + (c.y - Q0.y) * e.y < 0) continue;
    out.push_back({sense > 0 ? index(j - 1) : index(j), c.x, c.y});
  }
}

}  // namespace

std::vector<CrotchCorner> FindCrotchCorners(const std::vector<SamplePoint>& pts) {
  std::vector<CrotchCorner> found;
  if (pts.size() < size_t(kRunSteps + kCrotchEdgeLeast + 2)) return found;
  const std::vector<uint8_t> steps = WalkSteps(pts);
  FindInOneSense(pts, steps, 1, found);
  FindInOneSense(pts, steps, -1, found);
  std::stable_sort(found.begin(), found.end(), [](const CrotchCorner& a, const CrotchCorner& b) { return a.after < b.after; });
  found.erase(std::unique(found.begin(), found.end(), [](const CrotchCorner& a, const CrotchCorner& b) { return a.after == b.after; }),
              found.end());
  return found;
}

}  // namespace bitmaps
