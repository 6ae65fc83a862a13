// Cubic fitting of the classified samples of a fitting context: spans between corners and
// marked extrema are fitted by least squares along fixed end tangents with Newton
// reparameterisation, split where the fit stays outside the tolerance, and emitted into the
// context's output path (flat fits as lines).
#pragma once

#include <cstdint>

#include "geometry/engine/bez_types.h"
#include "geometry/engine/fit_context.h"

bool FitContourSpans(FitContext* ctx, bool moveto_pending);
bool FitSpanRecursive(FitContext* ctx, int32_t a, int32_t b);
bool FitSpan(FitContext* ctx, int32_t a, int32_t b, int32_t* split);
bool FitCurveSpan(FitContext* ctx, int32_t a, int32_t b, int32_t n, BezCurve* out, int32_t* split);
void FitGenerateCurve(FitContext* ctx, int32_t a, int32_t b, int32_t n, BezCurve* out);
bool FitReparameterize(FitContext* ctx, int32_t a, int32_t n, const BezCurve& curve);
double FitMaxError(const FitContext* ctx, int32_t a, int32_t b, int32_t n, const BezCurve& curve,
                   int32_t* index);
// The largest distance from the curve of the source's points halfway between neighbouring
// records of the span a … (n records); *index is a record next to the worst of them.
double FitMaxErrorBetween(const FitContext* ctx, int32_t a, int32_t n, const BezCurve& curve,
                          int32_t* index);
void FitTwoPointCurve(FitContext* ctx, int32_t a, int32_t b, BezCurve* out);
void FitThreePointCurve(const FitContext* ctx, int32_t a, int32_t m, int32_t b, BezCurve* out);
bool FitSpanIsStraight(const FitContext* ctx, int32_t a, int32_t b);
bool FitCurveIsFlat(const FitContext* ctx, const BezCurve& curve);
void FitEmitCurve(FitContext* ctx, const BezCurve& curve);

// Spans longer than this are split at their middle before any fit is tried.
inline constexpr int32_t kFitLongestSpan = 1000;
inline constexpr int kFitIterations = 15;
