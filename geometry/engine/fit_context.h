// The state of one curve-fitting run: the sample records of a contour, their classification
// (corner, smooth, tangent, extremum), the tangent estimates at span ends, and the sampling of a
// chain of engine segments. The fitter itself (fit_span.h) turns spans of records into cubics.
//
// The sample buffer is engine-wide (one block, BezEngine().samples); a run allocates it, fills
// it, fits and frees it. A failure unwinding through a run leaves it for BezPathFreeAll.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/engine/bez_types.h"

// One sample record: its point, its chord-length parameter within the span being fitted and its
// classification flags. Records count 28 bytes towards the buffer's limit.
struct FitPoint {
  double x;
  double y;
  double t;
  int32_t flags;
};

inline constexpr int32_t kFitCorner = 0x1;      // a span boundary
inline constexpr int32_t kFitSmooth = 0x2;      // interior sample, or a smooth junction
inline constexpr int32_t kFitTangent = 0x4;     // straight part meeting a curve tangentially
inline constexpr int32_t kFitKey = 0x10;        // classified junction: preferred split place
inline constexpr int32_t kFitVertical = 0x20;   // smooth with a vertical tangent
inline constexpr int32_t kFitHorizontal = 0x40; // smooth with a horizontal tangent
inline constexpr int32_t kFitExtremum = 0x80;   // marked extremum of x or y: a span boundary

inline constexpr int32_t kFitRecordBytes = 28;
inline constexpr int32_t kFitBufferLimit = 1048576;  // bytes
inline constexpr int32_t kFitMaxRecords = kFitBufferLimit / kFitRecordBytes;  // 37449

// Option bits of a run.
inline constexpr uint8_t kFitSplitX = 1;  // split fitted curves at x extrema
inline constexpr uint8_t kFitSplitY = 2;  // ... at y extrema
inline constexpr uint8_t kFitMarkX = 4;   // mark x extrema of the samples
inline constexpr uint8_t kFitMarkY = 8;   // mark y extrema of the samples

struct FitContext {
  BezPath* output = nullptr;
  FitPoint* points = nullptr;
  BezPoint start_tangent{0, 0};  // unit tangent leaving the span's first record
  BezPoint end_tangent{0, 0};    // unit tangent at the span's last record, pointing back in
  BezPoint chain_start_direction{0, 0};
  BezPoint chain_end_direction{0, 0};
  double density = 0.0;  // curve samples per unit of length
  double tolerance = 0.0;
  double size_limit = 0.0;
  double handle_cap = 0.0;
  double angle_limit = 0.0;  // 2·sin(angle / 2)
  double width_tenth = 0.0;
  double height_tenth = 0.0;
  int32_t capacity = 0;
  int32_t count = 0;
  int32_t line_count = 0;
  int32_t curve_count = 0;
  int16_t samples_per_curve = 1;
  uint8_t split_count = 0;
  uint8_t closed = 0;
  uint8_t moveto_pending = 0;
  uint8_t options = 0;
  int32_t last_split_index = 0;  // where the last error measurement was largest
  // The source's point halfway between record i and the next one, where sampling knows it
  // (beyond its end, or at NaN, the chord's midpoint stands for it).
  std::vector<BezPoint> between;
};

// Allocates n records (none above the buffer limit or when memory is short: capacity 0).
void FitAllocPoints(FitContext* ctx, int32_t n);
// Appends a record with t = 0 and answers its index. Growing past the limit raises 8202; a
// growth the memory cannot satisfy raises -108.
int32_t FitAddPoint(FitContext* ctx, double x, double y, int32_t flags);
void FitFreePoints();
void FitSetTolerance(FitContext* ctx, const BezBox& bounds, double tolerance);
uint8_t FitOptionsCode(bool x, bool y);

int32_t FitPrevIndex(const FitContext* ctx, int32_t i);
int32_t FitNextIndex(const FitContext* ctx, int32_t i);
int32_t FitMidIndex(const FitContext* ctx, int32_t a, int32_t b);
int32_t FitFindKeyNear(const FitContext* ctx, int32_t a, int32_t b, int32_t c);
int32_t FitFindBreakNear(const FitContext* ctx, int32_t a, int32_t b, int32_t c);
int32_t FitStepBack(const FitContext* ctx, int32_t stop, int32_t start, int32_t mask);
int32_t FitStepForward(const FitContext* ctx, int32_t stop, int32_t start, int32_t mask);

// Chord-length parameters of records a … b, normalised to 0 … 1; answers the span's length.
// Records all on one point are parameterised evenly by their index.
double FitChordParameters(FitContext* ctx, int32_t a, int32_t b);
BezPoint FitForwardVector(const FitContext* ctx, int32_t i);
BezPoint FitBackwardVector(const FitContext* ctx, int32_t i);
// Unit tangents at record i; either output may be null.
void FitEndTangents(const FitContext* ctx, int32_t i, BezPoint* arriving, BezPoint* leaving);

// Segment kinds for classification.
inline constexpr int kFitKindNone = 0;
inline constexpr int kFitKindLine = 1;
inline constexpr int kFitKindCurve = 2;
void FitClassifyPoint(FitContext* ctx, int32_t record, BezPoint previous_direction,
                      BezPoint next_direction, int previous_kind, int next_kind);
void FitDemoteTangents(FitContext* ctx);
void FitMarkExtrema(FitContext* ctx);

// Snaps near control points, splits curves at extrema (options 1 and 2), gathers the line and
// curve statistics and the density. Answers whether a segment was split.
bool FitPrepareContour(FitContext* ctx, BezContour* contour);
// The source point halfway between record i and the next one.
BezPoint FitBetweenPoint(const FitContext* ctx, int32_t i);
// Samples the chain of n segments (the first one a start segment, counted in n).
void FitSampleContour(FitContext* ctx, const BezSegment* first, int32_t n, bool fixed);
int FitCurveExtremum(const FitContext* ctx, const BezCurve& curve, double* t);
int FitKeepRoot(double roots[2], int count);

// Whether a segment is stored as a line, given the point it starts from.
bool FitSegmentIsLine(BezPoint start, const BezSegment* segment);
