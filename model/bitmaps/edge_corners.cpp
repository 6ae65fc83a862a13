#include "model/bitmaps/edge_corners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "model/bitmaps/edge_line.h"
#include "model/bitmaps/walk_index.h"

namespace bitmaps {

namespace {

constexpr int kEdgeReach = 12;  // points of an edge its line is fitted through
constexpr int kEdgeLeast = 6;   // fewer points give no direction worth the name
constexpr double kMostOff = 0.6;  // a straight edge's pixels lie within this of its line
constexpr double kLeastTurn = 30.0;
constexpr double kMostTurn = 170.0;
constexpr double kLeastAway = 0.25;  // nearer than this the corner is the walked point
constexpr double kMostAway = 6.0;
// Points this close along the walk that give a corner give the same one.
constexpr long kSameCorner = 4;

int Sign(int v) { return (v > 0) - (v < 0); }

struct Candidate {
  CrotchCorner corner;
  double off = 0;  // how far the worse-fitting edge's pixels lie off its line
};

// The points of the edge that starts at point `from` and runs `sense` (+1 on along the walk, -1
// back along it) while its steps keep their signs in x and in y.
template <typename At>
size_t ReadEdge(At at, long from, int sense, std::array<EdgePoint, kEdgeReach>& edge) {
  edge[0] = {double(at(from).x), double(at(from).y)};
  size_t count = 1;
  int sx = 0, sy = 0;
  for (long k = 1; k < kEdgeReach; ++k) {
    const SamplePoint &p = at(from + sense * k), &q = at(from + sense * (k - 1));
    const int stepX = Sign(p.x - q.x), stepY = Sign(p.y - q.y);
    if ((stepX && sx && stepX != sx) || (stepY && sy && stepY != sy)) break;
    sx = stepX ? stepX : sx;
    sy = stepY ? stepY : sy;
    edge[count++] = {double(p.x), double(p.y)};
  }
  return count;
}

double Distance(EdgePoint a, EdgePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

std::vector<CrotchCorner> FindEdgeCorners(const std::vector<SamplePoint>& pts, int cornerAngle) {
  std::vector<CrotchCorner> found;
  const long n = static_cast<long>(pts.size());
  if (n < 4 * kEdgeReach) return found;
  // The points are read at most kEdgeReach either side of the one looked at: they are copied
  // once with that many more on either side, the list's own repeated, and read without wrapping.
  std::vector<SamplePoint> around(static_cast<size_t>(n + 2 * kEdgeReach));
  for (long k = -kEdgeReach; k < n + kEdgeReach; ++k) around[static_cast<size_t>(k + kEdgeReach)] = pts[WrapIndex(k, n)];
  auto at = [&](long j) -> const SamplePoint& { return around[static_cast<size_t>(j + kEdgeReach)]; };
  const double cosLeast = std::cos(std::max<double>(kLeastTurn, cornerAngle) * std::numbers::pi / 180), cosMost = std::cos(kMostTurn * std::numbers::pi / 180);
  std::vector<Candidate> candidates;
  std::array<EdgePoint, kEdgeReach> before, after;
  for (long j = 0; j < n; ++j) {
    // A quick look first: the walk turns here by less than the least turn over its reach.
    const SamplePoint &b0 = at(j - kEdgeLeast), &b1 = at(j - 1), &f0 = at(j), &f1 = at(j + kEdgeLeast - 1);
    const int inX = b1.x - b0.x, inY = b1.y - b0.y, outX = f1.x - f0.x, outY = f1.y - f0.y;
    const double dot = double(inX) * outX + double(inY) * outY;
    if (dot > cosLeast * std::sqrt(double(inX * inX + inY * inY) * double(outX * outX + outY * outY))) continue;
    // The edge after is read and fitted only once the edge before has passed.
    const size_t nb = ReadEdge(at, j - 1, -1, before);
    if (nb < size_t(kEdgeLeast)) continue;
    const EdgeLine in = FitEdgeLine(before.data(), nb, kMostOff);
    if (in.farthest > kMostOff) continue;
    const size_t nf = ReadEdge(at, j, 1, after);
    if (nf < size_t(kEdgeLeast)) continue;
    const EdgeLine out = FitEdgeLine(after.data(), nf, kMostOff);
    if (out.farthest > kMostOff) continue;
    // `in` runs towards point j - 1 and `out` away from point j, both along the walk.
    const EdgePoint d = in.direction, e{-out.direction.x, -out.direction.y};
    const double turn = d.x * e.x + d.y * e.y;
    if (turn > cosLeast || turn < cosMost) continue;
    EdgePoint c;
    if (!CrossLines(in, out, c)) continue;
    // The corner lies on past the edge before and short of the edge after, near both.
    const EdgePoint last = before[0], first = after[0];
    if ((c.x - last.x) * d.x + (c.y - last.y) * d.y < 0 || (c.x - first.x) * e.x + (c.y - first.y) * e.y > 0) continue;
    const double awayLast = Distance(c, last), awayFirst = Distance(c, first);
    if (awayLast > kMostAway || awayFirst > kMostAway || awayLast < kLeastAway || awayFirst < kLeastAway) continue;
    candidates.push_back({{static_cast<size_t>((j - 1 + n) % n), c.x, c.y}, std::max(in.farthest, out.farthest)});
  }
  // Of the candidates close together along the walk (neighbours in the list, as their points
  // come in the walk's order), the best fitting one.
  const long m = static_cast<long>(candidates.size());
  for (long i = 0; i < m; ++i) {
    const Candidate& c = candidates[size_t(i)];
    bool best = true;
    for (long k = i - kSameCorner; k <= i + kSameCorner && best && m > 1; ++k) {
      const Candidate& o = candidates[size_t((k % m + m) % m)];
      if (&o == &c) continue;
      long gap = std::labs(long(o.corner.after) - long(c.corner.after));
      if (std::min(gap, n - gap) > kSameCorner) continue;
      best = o.off > c.off || (o.off == c.off && o.corner.after > c.corner.after);
    }
    if (best) found.push_back(c.corner);
  }
  std::sort(found.begin(), found.end(), [](const CrotchCorner& a, const CrotchCorner& b) { return a.after < b.after; });
  return found;
}

}  // namespace bitmaps
