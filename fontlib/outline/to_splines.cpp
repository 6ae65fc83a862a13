#include "fontlib/outline/to_splines.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "fontlib/outline/quad_piece_fit.h"

namespace fontlib {

namespace {

DPOINT D(const POINT& p) { return DPOINT::FromPoint(p); }
POINT Round(const DPOINT& d) { return POINT::FromDouble(d); }

bool WithinOne(const POINT& a, const POINT& b) {
  return std::llabs(int64_t(a.x) - b.x) <= 1 && std::llabs(int64_t(a.y) - b.y) <= 1;
}

bool IsSinglePoint(const CURVE& c) {
  return c.p0.IsEqual(c.p1) && c.p0.IsEqual(c.p2) && c.p0.IsEqual(c.p3);
}

bool OutOfRange(const CURVE& c) { return c.IsTooLarge() != 0; }

// 4·X·Z = Y² exactly: the inflections coincide (a cusp or a single inflection).
bool HasDoubleRoot(const CURVE& c) { return c.InflectionCoefficients().HasDoubleRoot() != 0; }

POINT Inner088(const POINT& from, const POINT& toward) {
  return Round(D(from).Add(D(toward).Subtract(D(from)).Scale(0.88)));
}

}  // namespace

// --- TO_SPLINES_HELPER --------------------------------------------------------------------

int TO_SPLINES_HELPER::IsFlat(const CURVE& c) { return c.InflectionCoefficients().IsZero(); }

void TO_SPLINES_HELPER::AddPoint(const POINT& p, int onCurve) {
  if (!onCurve) {
    if (!pending) {
      spline.p0 = last.Scale(2);
      spline.p1 = p;
      pending = true;
      runStarted = true;
    } else {
      spline.p2 = POINT::Sum(spline.p1, p);
      spline.p1 = spline.p1.Scale(2);
      target->QuadTo(spline, 0);
      emitted += runStarted ? 2 : 1;
      runStarted = false;
      spline.p0 = spline.p2;
      spline.p1 = p;
    }
    last = p;
    return;
  }
  if (pending) {
    spline.p2 = p.Scale(2);
    spline.p1 = spline.p1.Scale(2);
    target->QuadTo(spline, 1);
    emitted += runStarted ? 2 : 1;
    runStarted = false;
    pending = false;
  } else if (startMode) {
    startMode = false;
  } else if (p.IsNotEqual(last)) {
    target->LineTo(p);
    emitted += 1;
  }
  last = p;
}

void TO_SPLINES_HELPER::Start(const CURVE& c) {
  startMode = true;
  pending = false;
  lastPoint = c.p0;
  AddPoint(c.p0, 1);
  startMode = false;
  emitted = 0;
}

void TO_SPLINES_HELPER::AddPointIfNew(const POINT& p) {
  if (p.IsEqual(lastPoint)) return;
  AddPoint(p, 1);
  lastPoint = p;
}

int TO_SPLINES_HELPER::PieceFits(const CURVE& c, double t0, double t1, const DPOINT& q0,
                                 const DPOINT& q1, const DPOINT& q2, double bound) {
  const DCURVE part = c.ExactPart(t0, t1);
  const DPOINT e0 = part.p0.Subtract(q0), e3 = part.p3.Subtract(q2);
  return QuadPieceEndFits(e0, bound) && QuadPieceEndFits(e3, bound) &&
         QuadPieceInnerFits(e0, part.p1, q0, q1, bound) &&
         QuadPieceInnerFits(e3, part.p2, q2, q1, bound);
}

int TO_SPLINES_HELPER::TrySingle(const CURVE& c, POINT* out) {
  DPOINT d1 = D(c.p1).Subtract(D(c.p0)), d3 = D(c.p3).Subtract(D(c.p2));
  double den = DPOINT::Cross(d1, d3);
  if (std::fabs(den) <= 0.01) return 0;
  double h = DPOINT::Cross(d1, D(c.p2).Subtract(D(c.p1))) / den + 1;
  POINT q = Round(D(c.p3).Subtract(d3.Scale(h)));
  if (!PieceFits(c, 0, 1, D(c.p0), D(q), D(c.p3))) return 0;
  out[0] = q;
  return 1;
}

int TO_SPLINES_HELPER::TryTwo(const CURVE& c, POINT* out) {
  POINT c1 = POINT::Sum(c.p0, Round(D(c.p1).Subtract(D(c.p0)).Scale(0.7546)));
  POINT c2 = POINT::Sum(c.p3, Round(D(c.p2).Subtract(D(c.p3)).Scale(0.7546)));
  DPOINT m = D(c1).Add(D(c2)).Scale(0.5);
  if (!PieceFits(c, 0, 0.5, D(c.p0), D(c1), m)) return 0;
  if (!PieceFits(c, 0.5, 1, m, D(c2), D(c.p3))) return 0;
  out[0] = c1;
  out[1] = c2;
  return 1;
}

int TO_SPLINES_HELPER::TryPieces(const CURVE& c, int n, POINT* out) {
  if (n < 1 || n > kMaxSplinePieces) return 0;
  DPOINT p0 = D(c.p0), p1 = D(c.p1), p2 = D(c.p2);
  DPOINT q[kMaxSplinePieces];
  double nd = n;
  if (n % 2 == 0) {
    q[0] = p0.Add(p1.Subtract(p0).Scale(1.5 / nd));
  } else if (c.p1.IsEqual(c.p0)) {
    q[0] = p0.Add(p2.Subtract(p0).Scale(1 / (nd * nd * nd)));
  } else if (c.p2.IsEqual(c.p3)) {
    q[0] = p0.Add(p1.Subtract(p0).Scale((3 * nd * nd - 1) / (2 * nd * nd * nd)));
  } else {
    return 0;
  }
  for (int i = 1; i < n; ++i) q[i] = c.PointAt(i / nd).Scale(2).Subtract(q[i - 1]);
  for (int i = 0; i < n; ++i) out[i] = Round(q[i]);
  if (n >= kMaxSplinePieces) return 1;
  for (int i = 1; i <= n; ++i) {
    DPOINT control = D(out[i - 1]);
    DPOINT from = i == 1 ? p0 : D(out[i - 2]).Add(control).Scale(0.5);
    DPOINT to = i == n ? D(c.p3) : control.Add(D(out[i])).Scale(0.5);
    if (!PieceFits(c, (i - 1) / nd, i / nd, from, control, to)) return 0;
  }
  return 1;
}

int TO_SPLINES_HELPER::MatchesAtThreeQuarters(const CURVE& c, const POINT& a, const POINT& b,
                                              const POINT& c2) {
  DPOINT expected = D(a).Add(D(b).Scale(3)).Add(D(c2)).Scale(0.25);
  return DPOINT::DistanceSquared(c.PointAt(0.75), expected) <= 2;
}

void TO_SPLINES_HELPER::ConvertCubic(const CURVE& c) {
  AddPointIfNew(c.p0);
  if (c.p1.IsEqual(c.p0) && c.p2.IsEqual(c.p3)) {
    AddPoint(c.p3, 1);
    lastPoint = c.p3;
    return;
  }
  if (OutOfRange(c) || IsFlat(c)) {
    if (!OutOfRange(c)) AddPointIfNew(c.p3);
    AddPoint(c.p3, 1);
    lastPoint = c.p3;
    return;
  }
  if (c.p1.IsEqual(c.p0)) {
    if (WithinOne(c.p2, c.p0) && WithinOne(c.p3, c.p2)) {
      AddPoint(c.p2, 0);
      AddPoint(c.p3, 1);
      lastPoint = c.p3;
      return;
    }
    CURVE left = c.PartBefore(0.5), right = c.PartAfter(0.5);
    if (!IsSinglePoint(left)) {
      if (!IsFlat(left)) AddPoint(Inner088(left.p3, left.p2), 0);
      AddPoint(left.p3, 1);
      lastPoint = left.p3;
    }
    ConvertCubic(right);
    return;
  }
  if (c.p2.IsEqual(c.p3)) {
    if (WithinOne(c.p1, c.p0) && WithinOne(c.p2, c.p1)) {
      AddPoint(c.p2, 0);
      AddPoint(c.p3, 1);
      lastPoint = c.p3;
      return;
    }
    CURVE left = c.PartBefore(0.5), right = c.PartAfter(0.5);
    ConvertCubic(left);
    if (!IsSinglePoint(right)) {
      if (!IsFlat(right)) AddPoint(Inner088(right.p0, right.p1), 0);
      AddPoint(right.p3, 1);
    }
    lastPoint = c.p3;
    return;
  }
  POINT points[kMaxSplinePieces];
  int count = 0;
  if (TrySingle(c, points)) {
    count = 1;
  } else if (TryTwo(c, points)) {
    count = 2;
  } else {
    int step = HasDoubleRoot(c) ? 1 : 2;
    for (int n = 2; n <= kMaxSplinePieces; n += step) {
      if (TryPieces(c, n, points)) {
        count = n;
        break;
      }
    }
  }
  for (int i = 0; i < count; ++i) AddPoint(points[i], 0);
  lastPoint = c.p3;
  AddPoint(c.p3, 1);
}

// --- TO_BSPLINE_MM ------------------------------------------------------------------------

void TO_BSPLINE_MM::AddPoints(const POINT* points, int onCurve, int count) {
  if (target == nullptr) return;
  NODE_BUFFER buffer;
  buffer.SetFlags(onCurve ? kNodeLine : kNodeQuadratic);
  const int M = target->masters;
  for (int m = 0; m < M; ++m) {
    buffer.SetPoint(M, points[m < count ? m : count - 1].ToShortPoint(), m, 0);
  }
  target->AppendNode(buffer);
}

void TO_BSPLINE_MM::AddPointAllMasters(const POINT& p, int onCurve) {
  POINT same[kMaxMasters];
  for (auto& s : same) s = p;
  AddPoints(same, onCurve, kMaxMasters);
}

void TO_BSPLINE_MM::ConvertCubics(TO_BSPLINE* sink, const CURVE* cubics, int count) {
  if (count < 1) return;
  if (count > kMaxMasters) count = kMaxMasters;
  POINT row[kMaxMasters];
  auto addEnds = [&]() {
    for (int m = 0; m < count; ++m) row[m] = cubics[m].p3;
    sink->AddPoints(row, 1, count);
  };
  bool allNoHandles = true, anyOutOfRange = false, allFlat = true, allNoStart = true, allNoEnd = true;
  bool anyDoubleRoot = false;
  for (int m = 0; m < count; ++m) {
    const CURVE& c = cubics[m];
    bool noStart = c.p1.IsEqual(c.p0), noEnd = c.p2.IsEqual(c.p3);
    allNoHandles = allNoHandles && noStart && noEnd;
    allNoStart = allNoStart && noStart;
    allNoEnd = allNoEnd && noEnd;
    anyOutOfRange = anyOutOfRange || OutOfRange(c);
    allFlat = allFlat && TO_SPLINES_HELPER::IsFlat(c);
    anyDoubleRoot = anyDoubleRoot || HasDoubleRoot(c);
  }
  if (allNoHandles || anyOutOfRange || allFlat) {
    addEnds();
    return;
  }
  if (allNoStart || allNoEnd) {
    CURVE left[kMaxMasters], right[kMaxMasters];
    bool anyLeftPoint = false, anyLeftCurved = false, anyRightPoint = false, anyRightCurved = false;
    for (int m = 0; m < count; ++m) {
      left[m] = cubics[m].PartBefore(0.5);
      right[m] = cubics[m].PartAfter(0.5);
      anyLeftPoint = anyLeftPoint || !IsSinglePoint(left[m]);
      anyLeftCurved = anyLeftCurved || !TO_SPLINES_HELPER::IsFlat(left[m]);
      anyRightPoint = anyRightPoint || !IsSinglePoint(right[m]);
      anyRightCurved = anyRightCurved || !TO_SPLINES_HELPER::IsFlat(right[m]);
    }
    if (allNoStart) {
      if (anyLeftPoint) {
        if (anyLeftCurved) {
          for (int m = 0; m < count; ++m) row[m] = Inner088(left[m].p3, left[m].p2);
          sink->AddPoints(row, 0, count);
        }
        for (int m = 0; m < count; ++m) row[m] = left[m].p3;
        sink->AddPoints(row, 1, count);
      }
      ConvertCubics(sink, right, count);
      return;
    }
    ConvertCubics(sink, left, count);
    if (anyRightPoint) {
      if (anyRightCurved) {
        for (int m = 0; m < count; ++m) row[m] = Inner088(right[m].p0, right[m].p1);
        sink->AddPoints(row, 0, count);
      }
      for (int m = 0; m < count; ++m) row[m] = right[m].p3;
      sink->AddPoints(row, 1, count);
    }
    return;
  }

  POINT plan[kMaxMasters][kMaxSplinePieces];
  int pieces = 0;
  auto all = [&](auto trial) {
    for (int m = 0; m < count; ++m) {
      if (!trial(cubics[m], plan[m])) return false;
    }
    return true;
  };
  if (all([](const CURVE& c, POINT* out) { return TO_SPLINES_HELPER::TrySingle(c, out); })) {
    pieces = 1;
  } else if (all([](const CURVE& c, POINT* out) { return TO_SPLINES_HELPER::TryTwo(c, out); })) {
    pieces = 2;
  } else {
    int step = anyDoubleRoot ? 1 : 2;
    for (int n = 2; n <= kMaxSplinePieces; n += step) {
      if (all([n](const CURVE& c, POINT* out) { return TO_SPLINES_HELPER::TryPieces(c, n, out); })) {
        pieces = n;
        break;
      }
    }
  }
  for (int i = 0; i < pieces; ++i) {
    for (int m = 0; m < count; ++m) row[m] = plan[m][i];
    sink->AddPoints(row, 0, count);
  }
  addEnds();
}

// --- TO_SPLINES_ITERATOR ------------------------------------------------------------------

TO_SPLINES_ITERATOR::TO_SPLINES_ITERATOR(CONTOUR_ITERATOR* targetVisitor, const CONTOUR* source)
    : target(targetVisitor) {
  if (source != nullptr) nodeMap = NewNodeMap(source->nodeCount);
}

void TO_SPLINES_ITERATOR::MapNext(int32_t value) {
  SetNodeMapEntry(nodeMap, mapLength, value);
  ++mapLength;
}

void TO_SPLINES_ITERATOR::Begin() {
  target->Begin();
  counter = 0;
  lastType = kNodeMove;
}

void TO_SPLINES_ITERATOR::MoveTo(const POINT& p, int mark) {
  target->MoveTo(p, mark);
  moveMark = static_cast<uint16_t>(mark);
  current = pathStart = p;
  lastType = kNodeMove;
  moveIndex = counter;
  MapNext(counter);
  ++counter;
}

void TO_SPLINES_ITERATOR::QuadTo(const SHORTSPLINE& q, int endsAtNode) {
  target->QuadTo(q, endsAtNode);
  current = q.p2.Divide(2);
  lastType = endsAtNode ? kNodeLine : kNodeQuadratic;
  MapNext(counter);
  ++counter;
  if (endsAtNode) {
    MapNext(counter);
    ++counter;
  }
}

void TO_SPLINES_ITERATOR::CurveTo(const CURVE& c) {
  TO_SPLINES_HELPER helper(target);
  helper.Start(c);
  helper.ConvertCubic(c);
  current = c.p3;
  lastType = kNodeLine;
  MapNext(counter + helper.emitted - 1);
  counter += helper.emitted;
}

void TO_SPLINES_ITERATOR::LineTo(const POINT& p) {
  target->LineTo(p);
  current = p;
  lastType = kNodeLine;
  MapNext(counter);
  ++counter;
}

int TO_SPLINES_ITERATOR::Close() {
  int result = target->Close();
  if (!nodeMap.empty() && lastType == kNodeLine && current.IsEqual(pathStart) &&
      (moveMark & kNodeMark) == 0) {
    // The rebuilding target drops the closing line: its source node is the move node.
    --counter;
    SetNodeMapEntry(nodeMap, mapLength - 1, moveIndex);
  }
  return result;
}

int TO_SPLINES_ITERATOR::End() {
  int result = target->End();
  if (!nodeMap.empty()) {
    MapNext(counter);
    MapNext(counter + 1);
    counter += 2;
  }
  return result;
}

void TO_SPLINES_ITERATOR::SplitAtInflections(const CURVE& c) {
  int64_t d1x = int64_t(c.p1.x) - c.p0.x, d1y = int64_t(c.p1.y) - c.p0.y;
  int64_t d2x = int64_t(c.p2.x) - c.p1.x, d2y = int64_t(c.p2.y) - c.p1.y;
  int64_t d3x = int64_t(c.p3.x) - c.p2.x, d3y = int64_t(c.p3.y) - c.p2.y;
  double qx = double(d2x - d1x), qy = double(d2y - d1y);
  double px = double(d3x - 2 * d2x + d1x), py = double(d3y - 2 * d2y + d1y);
  double a = qx * py - qy * px;
  double b = double(d1x) * py - double(d1y) * px;
  double k = double(d1x) * qy - double(d1y) * qx;
  double roots[2];
  int n = QuadraticRoots(a, b, k, roots);
  double kept[2];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (roots[i] > 0.05 && roots[i] < 0.95) kept[count++] = roots[i];
  }
  if (count == 2 && kept[0] > kept[1]) std::swap(kept[0], kept[1]);
  if (count == 2 && kept[0] == kept[1]) count = 1;
  double from = 0;
  for (int i = 0; i < count; ++i) {
    target->CurveTo(c.Part(from, kept[i]));
    from = kept[i];
  }
  target->CurveTo(count == 0 ? c : c.Part(from, 1));
}

}  // namespace fontlib
