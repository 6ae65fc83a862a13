/*
 * Turns pen movement into samples, samples into a path, and adjusts that path. StrokeRecorder
 * thins the positions, StrokeWidthNext supplies a width from the mode and the held keys, and
 * FitStrokeSamples passes the samples to the current fitter. StrokeAlignHandles and
 * StrokeRescaleWidths change a path in place, while StrokeClickShape builds the shape for a click
 * without a stroke. The key reader and the fitter are replaceable function-local statics, shared
 * by all strokes.
 */
#include "app/tools/freehand_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/tools/shape_paths.h"
#include "geometry/fitting/sample_types.h"
#include "model/paths/sample_fit_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "winapi/user.h"

namespace app::tools {
namespace {

// Dropping 13 of the 16 fraction bits leaves eighths of a unit: 2.5 is 163840 in 16.16 and becomes
// 20. This must agree with kSampleUnit.
constexpr int kStrokeSampleShift = 13;
// Windows virtual-key codes: the 1 key, the left bracket of a US keyboard, keypad 1 and the left
// arrow.
constexpr int kLowerKeys[] = {0x31, 0xDB, 0x61, 0x25};
// The matching keys for more weight: 2, right bracket, keypad 2 and the right arrow.
constexpr int kRaiseKeys[] = {0x32, 0xDD, 0x62, 0x27};
constexpr Fixed kSmallestClickRadius = 5 << 16;
constexpr int16_t kSampleUnit = 8;  // a sample step is an eighth of a unit
constexpr uint16_t kSmoothPointFlag = 0x2;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr StrokeFitParams kTightParams{{8, 2, 16, 16, 16, 20, 5, 75, 16, 1000, 80, 2, 0}, {1, 1, 0, 0, 1, 0, 0}};
constexpr StrokeFitParams kLooseParams{{15, 2, 20, 20, 20, 30, 5, 75, 30, 1000, 100, 2, 0}, {1, 1, 0, 0, 1, 0, 0}};

// The keyboard's state at this moment unless a caller installs its own.
KeyHeld& Keys() {
  // The top bit of the answer tells that the key is down now; the other bits are ignored.
  static KeyHeld held = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
  return held;
}

// The sample fitter of the path operations in pen mode, the samples as its 8-byte points (the
// same layout: the reserved byte is the point's angle, the width its weight) and the parameter
// values in the record's order.
ObjRef FitWithSampleFitter(const StrokeFitParams& p, std::span<const StrokeSample> samples, bool* widths) {
  const auto& v = p.values;
  const auto& b = p.bytes;
  const CurveFitParams params{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                              b[0], b[1], b[2], b[3], b[4], b[5], b[6], 0};
  std::vector<SamplePoint> points;
  points.reserve(samples.size());
  for (const StrokeSample& s : samples) points.push_back({s.x, s.y, s.kind, s.reserved, s.width});
  // The fitter takes a 16-bit count, so at most 32767 samples are announced to it.
  const auto count = static_cast<int16_t>(std::min<size_t>(points.size(), INT16_MAX));
  return FitSamplesToPath(params, points, kFitModePen, widths, kSampleUnit, count);
}

StrokeFitter& Fitter() {
  static StrokeFitter fitter = FitWithSampleFitter;
  return fitter;
}

bool AnyHeld(const int (&keys)[4]) {
  // An empty key reader counts as no key held; calling it would throw.
  if (!Keys()) return false;
  return std::any_of(std::begin(keys), std::end(keys), [](int k) { return Keys()(k); });
}

// The shift rounds towards minus infinity, for negative coordinates too, so the sampling grid
// stays even across the origin.
StrokeSample SampleAt(FixedPoint at, Fixed width) {
  StrokeSample s;
  s.x = static_cast<int16_t>(at.x >> kStrokeSampleShift);
  s.y = static_cast<int16_t>(at.y >> kStrokeSampleShift);
  s.width = static_cast<int16_t>(width >> kStrokeSampleShift);
  return s;
}

// The pen direction scaled: R·(w, 0).
FixedPoint StrokeNib(Fixed angle, Fixed w) {
  return {FixedMultiply(w, FixedCosDeg(angle)), FixedMultiply(w, FixedSinDeg(angle))};
}

}  // namespace

// The first sample has width 0. A later Add close to it can still raise that width, since merging
// keeps the greater one.
void StrokeRecorder::Begin(FixedPoint at, int16_t spacing) {
  samples_.clear();
  samples_.push_back(SampleAt(at, 0));
  last_ = at;
  spacing_ = spacing;
}

void StrokeRecorder::Add(FixedPoint at, Fixed width) {
  const StrokeSample s = SampleAt(at, width);
  if (!samples_.empty()) {
    StrokeSample& last = samples_.back();
    // The spacing is in sample steps and is tested on each axis, so a spacing of 8 drops positions
    // within one unit both ways. Their width is kept if it is greater, so pressing harder on the
    // spot is not lost.
    if (std::abs(s.x - last.x) <= spacing_ && std::abs(s.y - last.y) <= spacing_) {
      last.width = std::max(last.width, s.width);
      return;
    }
  }
  last_ = at;
  samples_.push_back(s);
}

FreehandMode FreehandModeOf(const FreeDrawSettings& s) {
  // The initialisers are positional, while the stored switches begin with the tight fit; hence the
  // order 1, 2, 0, 3.
  return {s.switches[1] != 0, s.switches[2] != 0, s.switches[0] != 0, s.switches[3] != 0,
          s.values[0],        s.values[1],        s.values[2],        s.values[3]};
}

void SetFreehandKeyState(KeyHeld held) { Keys() = std::move(held); }

// The level belongs to the caller and moves by at most one step per call, so the weight changes
// gradually while a key is held.
Fixed StrokeWidthNext(const FreehandMode& mode, int32_t& level) {
  if (mode.pressure) {
    if (AnyHeld(kLowerKeys)) --level;
    if (AnyHeld(kRaiseKeys)) ++level;
    // Clamping comes after both steps, so keys held from both groups cancel out even at the ends
    // of the range.
    level = std::clamp(level, 0, kPressureLevels);
    const Fixed low = InternalToFontUnits(mode.minimum), high = InternalToFontUnits(mode.maximum);
    // Linear between the two widths: level 0 gives the least and kPressureLevels the greatest.
    // Halfway between 20 and 100 the width is 60.
    return FixedMulDiv(level * kFixedOne, high - low, kPressureLevels * kFixedOne) + low;
  }
  if (mode.calligraphic) return InternalToFontUnits(mode.pen_width);
  return 0;
}

StrokeFitParams StrokeFitParamsFor(bool tight, bool calligraphic, Fixed pen_angle) {
  StrokeFitParams p = tight ? kTightParams : kLooseParams;
  // The angle is rounded to whole degrees first, so 90.3 still counts as a right angle and keeps
  // the byte. The change is made on a copy, not on the shared constants.
  if (calligraphic && FixedRound(pen_angle) % 90 != 0) p.bytes[1] = 0;
  return p;
}

// An empty fitter brings back the built-in one, so Fitter() can be called without a test.
void SetStrokeFitter(StrokeFitter fitter) { Fitter() = fitter ? std::move(fitter) : StrokeFitter(FitWithSampleFitter); }

ObjRef FitStrokeSamples(const StrokeFitParams& params, std::span<const StrokeSample> samples, bool* widths) {
  return Fitter()(params, samples, widths);
}

// Handles that lie within two degrees of the nib's direction, or of its perpendicular, are turned
// exactly onto it, keeping their lengths.
void StrokeAlignHandles(ObjRef path, Fixed pen_angle) {
  // A nib looks the same after half a turn, so the angle is brought into the range above -90 up to
  // 90: 135 becomes -45 and -135 becomes 45.
  double nib = std::fmod(FixedToDouble(pen_angle), 180.0);
  if (nib > 90.0) nib -= 180.0;
  if (nib <= -90.0) nib += 180.0;
  const double c = std::cos(nib * kRadiansPerDegree), s = std::sin(nib * kRadiansPerDegree);
  const int32_t count = PathCountTriples(path);
  for (int32_t i = 0; i < count; ++i) {
    PathTriple t{};
    PathGetTriple(path, i, t);
    // Corner points inside the path are left alone, since lining up their handles would flatten
    // the corner. The first and last points are handled whatever their flags.
    if ((t.on.flags & kSmoothPointFlag) == 0 && i != 0 && i != count - 1) continue;
    const double dx = FixedToDouble(t.in.x - t.out.x), dy = FixedToDouble(t.in.y - t.out.y);
    // Coinciding handles have no direction to compare.
    if (dx == 0.0 && dy == 0.0) continue;
    const double line = std::atan2(dy, dx) / kRadiansPerDegree;
    const double off = std::fabs(line - nib);
    double ux = 0.0, uy = 0.0;
    // An exact match is skipped because nothing would change. With the nib at 45, a line at 46.5
    // is off by 1.5 and takes the nib's direction.
    if (off > 0.0 && off <= 2.0) {
      ux = c, uy = s;
    } else if (off > 178.0 && off <= 182.0 && off != 180.0) {
      ux = -c, uy = -s;
    } else if (off >= 88.0 && off <= 92.0 && off != 90.0) {
      // The sign of the line's angle chooses between the two perpendiculars. With the nib at 45, a
      // line at 136 becomes 135 and one at -46 becomes -45.
      ux = line <= 0.0 ? s : -s, uy = line <= 0.0 ? -c : c;
    } else {
      continue;
    }
    const double x = FixedToDouble(t.on.x), y = FixedToDouble(t.on.y);
    // Lengths are measured before either handle moves, then laid off on opposite sides of the
    // point, which makes the two handles collinear.
    const double in = std::hypot(FixedToDouble(t.in.x) - x, FixedToDouble(t.in.y) - y);
    const double out = std::hypot(FixedToDouble(t.out.x) - x, FixedToDouble(t.out.y) - y);
    t.in.x = DoubleToFixed(x + ux * in), t.in.y = DoubleToFixed(y + uy * in);
    t.out.x = DoubleToFixed(x - ux * out), t.out.y = DoubleToFixed(y - uy * out);
    PathSetTriple(path, i, t);
  }
}

void StrokeRescaleWidths(ObjRef path, Fixed factor) {
  const int32_t count = PathCountTriples(path);
  for (int32_t i = 0; i < count; ++i) {
    PathTriple t{};
    PathGetTriple(path, i, t);
    // The flags word of the outgoing handle carries the stroke width here, as a signed number of
    // eighths. Zero is skipped, so such a point is not written back.
    const auto width = static_cast<int16_t>(t.out.flags);
    if (width == 0) continue;
    // One eighth is 8192 in 16.16. A width of 20 is 2.5 units; times 1.5 that is 3.75, and times 8
    // it rounds to 30 eighths.
    const Fixed scaled = FixedRound(FixedMultiply(width * 8192, factor) * 8);
    t.out.flags = static_cast<uint16_t>(static_cast<int16_t>(scaled));
    PathSetTriple(path, i, t);
  }
}

ObjRef StrokeClickShape(const FreehandMode& mode, FixedPoint at, Fixed width) {
  if (!mode.pressure && !mode.calligraphic) return kNullObject;
  // Half the width must reach 5 units, scaled by the font's unit ratio; a smaller mark yields no
  // shape. Callers must expect null here as well as for the plain pen.
  if (width / 2 < FixedMultiply(kSmallestClickRadius, GetFontUnitsRatio())) return kNullObject;
  if (!mode.calligraphic) {
    const Fixed r = width / 2;
    return OvalShapePath({at.x - r, at.y - r}, {at.x + r, at.y + r});
  }
  const ObjRef path = ObjectNew(kClassCubicPath);
  WithCleanupOnFailure(
      [&] {
        const FixedPoint v = StrokeNib(mode.pen_angle, width);
        // A quarter turn of the nib at an eighth of its length gives the mark its thickness.
        const FixedPoint p{v.y / 8, -v.x / 8};
        // The start corner is offset by half of both vectors, which centres the mark on the click.
        // At angle 0 and width 80 the corners are (40, -5), (-40, -5), (-40, 5) and (40, 5) from
        // the point.
        const FixedPoint c{at.x + v.x / 2 + p.x / 2, at.y + v.y / 2 + p.y / 2};
        // The closed flag supplies the fourth side, so only three lines are added.
        PathSetClosed(path, 1);
        PathMoveto(path, c.x, c.y);
        PathLineto(path, c.x - v.x, c.y - v.y);
        PathLineto(path, c.x - v.x - p.x, c.y - v.y - p.y);
        PathLineto(path, c.x - p.x, c.y - p.y);
        CharCleanupPaths(path, kNullObject);
      },
      [&] { SendFree(path); });
  // On success the caller receives the new path; the cleanup above frees it only when building
  // fails.
  return path;
}

}  // namespace app::tools
