#include "app/tools/freehand_stroke.h"

#include <algorithm>
#include <cstdlib>

#include "app/tools/shape_paths.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/numeric/em_units.h"
#include "winapi/user.h"

namespace app::tools {
namespace {

constexpr int kSampleShift = 13;
constexpr int kLowerKeys[] = {0x31, 0xDB, 0x61, 0x25};
constexpr int kRaiseKeys[] = {0x32, 0xDD, 0x62, 0x27};
constexpr Fixed kSmallestClickRadius = 5 << 16;
constexpr StrokeFitParams kTightParams{{8, 2, 16, 16, 16, 20, 5, 75, 16, 1000, 80, 2, 0}, {1, 1, 0, 0, 1, 0, 0}};
constexpr StrokeFitParams kLooseParams{{15, 2, 20, 20, 20, 30, 5, 75, 30, 1000, 100, 2, 0}, {1, 1, 0, 0, 1, 0, 0}};

// The keyboard's state at this moment unless a caller installs its own.
KeyHeld& Keys() {
  static KeyHeld held = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
  return held;
}

StrokeFitter& Fitter() {
  static StrokeFitter fitter;
  return fitter;
}

bool AnyHeld(const int (&keys)[4]) {
  if (!Keys()) return false;
  return std::any_of(std::begin(keys), std::end(keys), [](int k) { return Keys()(k); });
}

StrokeSample SampleAt(FixedPoint at, Fixed width) {
  StrokeSample s;
  s.x = static_cast<int16_t>(at.x >> kSampleShift);
  s.y = static_cast<int16_t>(at.y >> kSampleShift);
  s.width = static_cast<int16_t>(width >> kSampleShift);
  return s;
}

// The pen direction scaled: R·(w, 0).
FixedPoint Nib(Fixed angle, Fixed w) { return {FixedMultiply(w, FixedCosDeg(angle)), FixedMultiply(w, FixedSinDeg(angle))}; }

}  // namespace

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
    if (std::abs(s.x - last.x) <= spacing_ && std::abs(s.y - last.y) <= spacing_) {
      last.width = std::max(last.width, s.width);
      return;
    }
  }
  last_ = at;
  samples_.push_back(s);
}

FreehandMode FreehandModeOf(const FreeDrawSettings& s) {
  return {s.switches[1] != 0, s.switches[2] != 0, s.switches[0] != 0, s.switches[3] != 0,
          s.values[0],        s.values[1],        s.values[2],        s.values[3]};
}

void SetFreehandKeyState(KeyHeld held) { Keys() = std::move(held); }

Fixed StrokeWidthNext(const FreehandMode& mode, int32_t& level) {
  if (mode.pressure) {
    if (AnyHeld(kLowerKeys)) --level;
    if (AnyHeld(kRaiseKeys)) ++level;
    level = std::clamp(level, 0, kPressureLevels);
    const Fixed low = InternalToFontUnits(mode.minimum), high = InternalToFontUnits(mode.maximum);
    return FixedMulDiv(level * kFixedOne, high - low, kPressureLevels * kFixedOne) + low;
  }
  if (mode.calligraphic) return InternalToFontUnits(mode.pen_width);
  return 0;
}

StrokeFitParams StrokeFitParamsFor(bool tight, bool calligraphic, Fixed pen_angle) {
  StrokeFitParams p = tight ? kTightParams : kLooseParams;
  if (calligraphic && FixedRound(pen_angle) % 90 != 0) p.bytes[1] = 0;
  return p;
}

void SetStrokeFitter(StrokeFitter fitter) { Fitter() = std::move(fitter); }

ObjRef FitStrokeSamples(const StrokeFitParams& params, std::span<const StrokeSample> samples, bool* widths) {
  if (!Fitter()) PendingService("fitting samples to a path (FitSamplesToPath)", "auto tracing (geometry/fitting/)");
  return Fitter()(params, samples, widths);
}

ObjRef StrokeClickShape(const FreehandMode& mode, FixedPoint at, Fixed width) {
  if (!mode.pressure && !mode.calligraphic) return kNullObject;
  if (width / 2 < FixedMultiply(kSmallestClickRadius, GetFontUnitsRatio())) return kNullObject;
  if (!mode.calligraphic) {
    const Fixed r = width / 2;
    return OvalShapePath({at.x - r, at.y - r}, {at.x + r, at.y + r});
  }
  const ObjRef path = ObjectNew(kClassCubicPath);
  WithCleanupOnFailure(
      [&] {
        const FixedPoint v = Nib(mode.pen_angle, width);
        const FixedPoint p{v.y / 8, -v.x / 8};
        const FixedPoint c{at.x + v.x / 2 + p.x / 2, at.y + v.y / 2 + p.y / 2};
        PathSetClosed(path, 1);
        PathMoveto(path, c.x, c.y);
        PathLineto(path, c.x - v.x, c.y - v.y);
        PathLineto(path, c.x - v.x - p.x, c.y - v.y - p.y);
        PathLineto(path, c.x - p.x, c.y - p.y);
        CharCleanupPaths(path, kNullObject);
      },
      [&] { SendFree(path); });
  return path;
}

}  // namespace app::tools
