// Continuous least-squares fit of one cubic to a chain of outline pieces (points, straight
// segments, cubics), optionally keeping the chain's start and end directions. Each piece
// adds closed-form moment integrals over its share of the parameter range (its arc length),
// so the fit does not depend on sampling; an optional refinement re-parameterises the
// recorded pieces against the fitted curve and fits again.
#pragma once

#include <cstdint>

#include "fontlib/outline/block_pool.h"
#include "fontlib/outline/segments.h"

namespace fontlib {

class ACCURATE_APPROXIMATOR;

// A recorded piece: re-added with its stored parameter during refinement.
class ACCURATE_ITEM {
 public:
  virtual void AddTo(ACCURATE_APPROXIMATOR& approximator) = 0;
  virtual void EndPoint(POINT* out) const = 0;
  ACCURATE_ITEM* next = nullptr;
  double t = 0;

 protected:
  ~ACCURATE_ITEM() = default;  // items live in a block pool and are never deleted
};

template <class Piece>
class __ACCURATE_ITEM;

class ACCURATE_APPROXIMATOR {
 public:
  ACCURATE_APPROXIMATOR() = default;
  // Sized for this many recorded cubics: they take one block of just their size instead of
  // a 4096-byte block each time recording starts.
  explicit ACCURATE_APPROXIMATOR(int32_t recordedCurves);
  // Started at an integer point, with both end offsets and every sum cleared.
  explicit ACCURATE_APPROXIMATOR(const POINT& p) { Reset(p); }
  ACCURATE_APPROXIMATOR(const ACCURATE_APPROXIMATOR&) = delete;
  ACCURATE_APPROXIMATOR& operator=(const ACCURATE_APPROXIMATOR&) = delete;

  void Start(const DPOINT& p);
  // Start at an integer point.
  void Reset(const POINT& p) { Start(DPOINT::FromPoint(p)); }
  void StartRecording(const DPOINT& p);
  // StartRecording at an integer point.
  void StartAt(const POINT& p) { StartRecording(DPOINT::FromPoint(p)); }
  void AddPointAt(double t1, const DPOINT& p);
  void AddPoint(const DPOINT& p);
  void AddVectorAt(double t1, const VECTOR& v);
  void AddVector(const VECTOR& v);
  void AddCurveAt(double t1, const CURVE& c);
  void AddCurve(const CURVE& c);
  void AddCurveRecorded(const CURVE& c);
  // A piece given by its points at the five quadrature nodes (a recorded cubic keeps them),
  // ending at `end`.
  void AddSamplesAt(double t1, const DPOINT* samples, const DPOINT& end);
  // Directions (0, 0) leave that end free.
  void Solve(const POINT& u, const POINT& v);
  CURVE MakeCurve(const POINT& u, const POINT& v);
  CURVE Refine(const POINT& u, const POINT& v, int iterations);

  int32_t fitted = 0;
  double length = 0;
  DPOINT start;
  DPOINT startOffset;
  DPOINT endOffset;
  DPOINT last;
  DPOINT moments[5];
  BLOCKPOOL pool;
  ACCURATE_ITEM* items = nullptr;
  ACCURATE_ITEM** itemsTail = nullptr;

 private:
  template <typename Evaluate>
  void AddPiece(double t0, double t1, Evaluate piece);
  double ClosestParameter(const POINT& p, double previousT, const STEPPOINT* steps, int count,
                          const DPOINT power[4]) const;
};

}  // namespace fontlib
