// The shared model of the integer point-sequence fitter: the sample point, the fit parameter
// record, the path triple it emits, the sink that receives the triples and the working context
// of one fitting call. Everything is 16-bit integer data with 32-bit products.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Sample kinds. Rules that test only the low five bits see 0 as corner-like, 1 as connector and
// 2 as smooth; plain points have low bits 16.
inline constexpr uint8_t kSamplePlain = 240;
inline constexpr uint8_t kSampleCorner = 0;
inline constexpr uint8_t kSampleConnector = 1;
inline constexpr uint8_t kSampleSmooth = 2;
inline constexpr uint8_t kSampleOpenEnd = 32;
inline constexpr uint8_t kSampleOpenEndSmallTurn = 66;
inline constexpr uint8_t kSampleSplit = 34;
inline constexpr uint8_t kSampleHorizontalExtreme = 130;
inline constexpr uint8_t kSampleVerticalExtreme = 98;

inline constexpr int KindBits(uint8_t kind) { return kind & 31; }
inline constexpr bool IsClassified(uint8_t kind) { return kind != kSamplePlain; }
inline constexpr bool IsSmoothKind(uint8_t kind) { return kind == kSampleSplit || kind == kSampleSmooth; }

// One sample: position in the caller's units, classification, turn angle or folded tangent
// direction in degrees, and pen weight (0 when the input carries none). 8 bytes.
struct SamplePoint {
  int16_t x = 0;
  int16_t y = 0;
  uint8_t kind = kSamplePlain;
  uint8_t angle = 0;
  int16_t weight = 0;
};
static_assert(sizeof(SamplePoint) == 8);

// The parameter record that steers one fit; stored little-endian as 34 bytes (thirteen 16-bit
// values, seven flag bytes, one spare byte).
struct CurveFitParams {
  int16_t maxError = 0;
  int16_t lineTolerance = 0;
  int16_t minLineLength = 0;
  int16_t snapOffset = 0;
  int16_t closeDistance = 0;
  int16_t tangentReach = 0;
  int16_t tangentPoints = 0;
  int16_t cornerAngle = 0;
  int16_t mergeDistance = 0;
  int16_t maxSpan = 0;
  int16_t jogLength = 0;
  int16_t handleShrinkShift = 0;
  int16_t penAngle = 0;
  uint8_t snapAxes = 0;
  uint8_t findExtrema = 0;
  uint8_t tightFit = 0;
  uint8_t strictErrorLimit = 0;
  uint8_t tangentFit = 0;
  uint8_t smoothConnectors = 0;
  uint8_t flatAsLine = 0;
  uint8_t spare = 0;
  friend bool operator==(const CurveFitParams&, const CurveFitParams&) = default;
};
inline constexpr int kCurveFitParamsBytes = 34;

// A point of an emitted triple: 16.16 coordinates, flags, point type and a spare byte (the
// layout of the path point the result path stores).
struct FitPathPoint {
  int32_t x = 0;
  int32_t y = 0;
  uint16_t flags = 0;
  uint8_t type = 0;
  uint8_t spare = 0;
  friend bool operator==(const FitPathPoint&, const FitPathPoint&) = default;
};

struct FitTriple {
  FitPathPoint in;
  FitPathPoint on;
  FitPathPoint out;
  friend bool operator==(const FitTriple&, const FitTriple&) = default;
};

inline constexpr uint8_t kFitPointOnCurve = 3;
inline constexpr uint8_t kFitPointStraight = 2;  // a control lying on its on-curve point
inline constexpr uint8_t kFitPointControl = 4;

// Receives the triples of the result path.
class FitTripleSink {
 public:
  virtual ~FitTripleSink() = default;
  // Inserts the triple so that it gets this index.
  virtual void InsertTriple(int index, const FitTriple& triple) = 0;
  virtual void SetClosed(bool closed) = 0;
};

struct SampleVector {
  int16_t x = 0;
  int16_t y = 0;
  friend bool operator==(const SampleVector&, const SampleVector&) = default;
};

// Closed state of the sequence being fitted.
inline constexpr int kSequenceOpen = 0;
inline constexpr int kSequenceClosed = 1;
inline constexpr int kSequenceClosedFirstEmitted = 2;

// Mode of a fitting call.
inline constexpr int kFitModePen = -1;
inline constexpr int kFitModeAutotrace = 0;

// The working record of one fitting call.
struct SampleFitContext {
  CurveFitParams params;
  std::vector<SamplePoint>* points = nullptr;  // the caller's array, rewritten in place
  FitTripleSink* sink = nullptr;
  int16_t count = 0;
  int16_t unit = 1;
  int closed = kSequenceOpen;
  int tripleCount = 0;  // -1 when the closing triple of a closed sequence is due
  // The triple being assembled: the incoming control left by the previous emission, and the
  // first on-curve point and outgoing control of a closed sequence, kept for its closing triple.
  FitPathPoint nextIn;
  FitPathPoint firstOn;
  FitPathPoint firstOut;
  // The stretch being fitted.
  int16_t start = 0;
  int16_t end = 0;
  SampleVector t0;
  SampleVector t1;
  SampleVector c1;
  SampleVector c2;
  int16_t h1 = 0;
  int16_t h2 = 0;
  int16_t worstIndex = 0;
  int16_t worstDeviation = 0;
  int32_t deviationSum = 0;
  int16_t chordLength = 0;
  int16_t hardLimit = 0;
  int16_t runThreshold = 0;
  int mode = kFitModeAutotrace;
  bool weighted = false;
  int16_t emitWeight = 0;
  // Segment deferred at a smooth join until the next stretch completes it.
  bool deferred = false;
  int16_t deferredStart = 0;
  int16_t deferredEnd = 0;
  SampleVector deferredC1;
  SampleVector deferredC2;

  SamplePoint& at(int i) { return (*points)[static_cast<size_t>(i)]; }
  const SamplePoint& at(int i) const { return (*points)[static_cast<size_t>(i)]; }
};
