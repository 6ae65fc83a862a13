#include "geometry/fitting/sample_sequence.h"

#include <algorithm>
#include <cstdlib>

namespace {

int16_t Saturate16(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

bool IsCornerLike(uint8_t kind) { return KindBits(kind) == 0; }

FitPathPoint MakeFitPoint(SampleVector v, uint16_t flags, uint8_t type) {
  FitPathPoint p;
  p.x = static_cast<int32_t>(v.x) * 65536;
  p.y = static_cast<int32_t>(v.y) * 65536;
  p.flags = flags;
  p.type = type;
  return p;
}

uint16_t OnCurveFlags(uint8_t kind) {
  switch (KindBits(kind)) {
    case 0: return 8;
    case 1: return 4;
    case 2: return 2;
    default: return kind;
  }
}

uint8_t ControlType(SampleVector control, SampleVector on) {
  return control == on ? kFitPointStraight : kFitPointControl;
}

}  // namespace

int16_t SampleMid(const SampleFitContext& cx, int a, int b) {
  if (b >= a) return static_cast<int16_t>((a + b + 1) / 2);
  if (cx.count <= 0) return 0;
  int m = ((a + b - cx.count) / 2) % cx.count;
  if (m < 0) m += cx.count;
  return static_cast<int16_t>(m);
}

int16_t NextClassified(const SampleFitContext& cx, int i) {
  // Most calls start on a point of the list and pass over long stretches of plain points: the
  // scan reads up to the end and, on a closed list, on from the start back to i.
  if (i >= 0 && i < cx.count) {
    const SamplePoint* pts = cx.points->data();
    for (int j = i + 1; j < cx.count; ++j)
      if (IsClassified(pts[j].kind)) return static_cast<int16_t>(j);
    if (cx.closed != kSequenceOpen)
      for (int j = 0; j < i; ++j)
        if (IsClassified(pts[j].kind)) return static_cast<int16_t>(j);
    return static_cast<int16_t>(i);
  }
  int j = i;
  for (int steps = 0; steps < cx.count; ++steps) {
    int n = SampleNext(cx, j);
    if (n == j || n == i) break;
    j = n;
    if (IsClassified(cx.at(j).kind)) return static_cast<int16_t>(j);
  }
  return static_cast<int16_t>(i);
}

int16_t PrevClassified(const SampleFitContext& cx, int i) {
  int j = i;
  for (int steps = 0; steps < cx.count; ++steps) {
    int p = SamplePrev(cx, j);
    if (p == j || p == i) break;
    j = p;
    if (IsClassified(cx.at(j).kind)) return static_cast<int16_t>(j);
  }
  return static_cast<int16_t>(i);
}

int16_t FirstClassified(const SampleFitContext& cx) {
  for (int i = 0; i < cx.count; ++i)
    if (IsClassified(cx.at(i).kind)) return static_cast<int16_t>(i);
  return static_cast<int16_t>(cx.count - 1);
}

int16_t DeleteSamplesBetween(SampleFitContext& cx, int a, int b) {
  auto& v = *cx.points;
  if (b > a) {
    v.erase(v.begin() + a + 1, v.begin() + b);
    cx.count = static_cast<int16_t>(cx.count - (b - a - 1));
    return static_cast<int16_t>(a + 1);
  }
  // Up to the end, then from the start up to b.
  int tail = cx.count - (a + 1);
  v.erase(v.begin() + a + 1, v.begin() + cx.count);
  v.erase(v.begin(), v.begin() + b);
  cx.count = static_cast<int16_t>(cx.count - tail - b);
  return 0;
}

namespace {

// Sum of the vectors between point i and its neighbours in one direction (step +1 or -1),
// under the reach and count limits of the parameters. Every point of a traced boundary asks
// for both of its tangents, so the walk keeps its limits and the point in locals and sums the
// steps away from the point, turning the sum round once at the end for a backward tangent.
// Most points lie more than the count limit from both ends of the list: their walk can neither
// wrap round nor come back to the point, and it runs without those tests.
SampleVector TangentSum(const SampleFitContext& cx, int i, int step, int maxPoints) {
  const SamplePoint* pts = cx.points->data();
  const int count = cx.count;
  const int reach = cx.params.tangentReach;
  const int32_t px = pts[i].x, py = pts[i].y;
  int32_t sx = 0, sy = 0;
  // Takes point q as the walk's point number `taken`; answers whether the walk goes on.
  auto take = [&](const SamplePoint& q, int taken) {
    const int32_t dx = q.x - px, dy = q.y - py;
    const int d = OctDistance(dx, dy);
    if (taken > 0 && d >= reach + 20) return false;
    sx += dx;
    sy += dy;
    return !IsCornerLike(q.kind) && d < reach;
  };
  const int farthest = i + step * maxPoints;
  if (farthest >= 0 && farthest < count && maxPoints < count) {
    for (int taken = 0, j = i + step; taken < maxPoints && take(pts[j], taken); ++taken) j += step;
  } else {
    const bool closed = cx.closed != kSequenceOpen;
    int j = i;
    bool wrapped = false;
    for (int taken = 0; taken < maxPoints; ++taken) {
      j += step;
      if (j < 0 || j >= count) {
        if (!closed || wrapped) break;
        wrapped = true;
        j = j < 0 ? count - 1 : 0;
      }
      if (j == i || !take(pts[j], taken)) break;
    }
  }
  if (step < 0) {
    sx = -sx;
    sy = -sy;
  }
  return {Saturate16(sx), Saturate16(sy)};
}

SampleVector KeepAxis(const SampleFitContext& cx, int i, SampleVector t) {
  uint8_t kind = cx.at(i).kind;
  if (kind == kSampleHorizontalExtreme) t.y = 0;
  if (kind == kSampleVerticalExtreme) t.x = 0;
  return t;
}

bool SharesAxis(const SamplePoint& a, const SamplePoint& b) { return a.x == b.x || a.y == b.y; }

SampleVector ConnectorTangent(const SampleFitContext& cx, int i, bool forward) {
  const SamplePoint& p = cx.at(i);
  int side = forward ? SampleNext(cx, i) : SamplePrev(cx, i);
  if (side != i && IsClassified(cx.at(side).kind) && SharesAxis(cx.at(side), p)) return {};
  if (forward) {
    const SamplePoint& q = cx.at(PrevClassified(cx, i));
    return {Saturate16(int32_t{p.x} - q.x), Saturate16(int32_t{p.y} - q.y)};
  }
  const SamplePoint& q = cx.at(NextClassified(cx, i));
  return {Saturate16(int32_t{q.x} - p.x), Saturate16(int32_t{q.y} - p.y)};
}

bool IsOpenLast(const SampleFitContext& cx, int i) {
  return cx.closed == kSequenceOpen && i == cx.count - 1;
}
bool IsOpenFirst(const SampleFitContext& cx, int i) { return cx.closed == kSequenceOpen && i == 0; }

}  // namespace

SampleVector ForwardTangent(const SampleFitContext& cx, int i) {
  if (KindBits(cx.at(i).kind) == 1) return KeepAxis(cx, i, ConnectorTangent(cx, i, true));
  if (IsOpenLast(cx, i) && cx.count > 1)
    return KeepAxis(cx, i, TangentSum(cx, i, -1, cx.params.tangentPoints));
  return KeepAxis(cx, i, TangentSum(cx, i, +1, cx.params.tangentPoints + 1));
}

SampleVector BackwardTangent(const SampleFitContext& cx, int i) {
  if (KindBits(cx.at(i).kind) == 1) return KeepAxis(cx, i, ConnectorTangent(cx, i, false));
  if (IsOpenFirst(cx, i) && cx.count > 1)
    return KeepAxis(cx, i, TangentSum(cx, i, +1, cx.params.tangentPoints + 1));
  return KeepAxis(cx, i, TangentSum(cx, i, -1, cx.params.tangentPoints));
}

int FoldDegrees90(int degrees) { return ((degrees % 90) + 90) % 90; }

void EmitTriple(SampleFitContext& cx, SampleVector p, SampleVector out, SampleVector nextIn,
                uint8_t kind, int16_t weight) {
  FitPathPoint on = MakeFitPoint(p, OnCurveFlags(kind), kFitPointOnCurve);
  FitPathPoint outPoint =
      MakeFitPoint(out, static_cast<uint16_t>(weight * 8), ControlType(out, p));
  if (cx.closed == kSequenceClosed) {
    cx.firstOn = on;
    cx.firstOut = outPoint;
    cx.closed = kSequenceClosedFirstEmitted;
  } else if (cx.tripleCount == -1 && cx.closed != kSequenceOpen) {
    cx.tripleCount = 0;
    FitTriple t{cx.nextIn, cx.firstOn, cx.firstOut};
    t.in.type = (t.in.x == t.on.x && t.in.y == t.on.y) ? kFitPointStraight : kFitPointControl;
    cx.sink->SetClosed(true);
    cx.sink->InsertTriple(0, t);
    ++cx.tripleCount;
  } else {
    FitTriple t{cx.nextIn, on, outPoint};
    t.in.type = (t.in.x == on.x && t.in.y == on.y) ? kFitPointStraight : kFitPointControl;
    cx.sink->InsertTriple(cx.tripleCount < 0 ? 0 : cx.tripleCount, t);
    cx.tripleCount = cx.tripleCount < 0 ? 1 : cx.tripleCount + 1;
  }
  cx.nextIn = MakeFitPoint(nextIn, 0, kFitPointControl);
}
