// The freehand tool's own parts: the pointer samples of a stroke on a grid of eighths of a
// unit, merged while they stay within the minimum spacing and kept without a count limit; the
// stroke width of each sample (the pressure level moved by held keys, or the pen's width);
// the fitting parameters; the shape a single click makes; and the seam through which the
// samples reach the curve fitter of the path operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "app/tools/free_draw_settings.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::tools {

inline constexpr uint8_t kStrokeSampleKind = 240;
inline constexpr int32_t kPressureLevels = 64;

// One sample as the fitter takes it: x and y in eighths of a unit, the kind, a reserved byte,
// the width in eighths.
struct StrokeSample {
  int16_t x = 0, y = 0;
  uint8_t kind = kStrokeSampleKind, reserved = 0;
  int16_t width = 0;
  friend bool operator==(const StrokeSample&, const StrokeSample&) = default;
};
static_assert(sizeof(StrokeSample) == 8);

// The samples of one stroke.
class StrokeRecorder {
 public:
  // The first sample at (x, y) with width 0; `spacing` in sample units.
  void Begin(FixedPoint at, int16_t spacing);
  // Appends the sample, or merges it into the last one (keeping the larger width) while it lies
  // within the spacing of it on both axes.
  void Add(FixedPoint at, Fixed width);
  std::span<const StrokeSample> Samples() const { return samples_; }
  void Clear() { samples_.clear(); }

 private:
  std::vector<StrokeSample> samples_;
  FixedPoint last_{};
  int16_t spacing_ = 0;
};

// The settings' named values.
struct FreehandMode {
  bool pressure, calligraphic, tight, dotted;
  Fixed pen_angle, pen_width, minimum, maximum;  // user units
};
FreehandMode FreehandModeOf(const FreeDrawSettings& settings);

// Whether a key (a virtual key number) is held; the pressure keys are read through it (the
// keyboard's state at that moment until another is installed; none reads no key as held).
using KeyHeld = std::function<bool(int key)>;
void SetFreehandKeyState(KeyHeld held);
// The next sample's width (stored units): the pressure level moved down by '1', '[',
// keypad 1 or Left and up by '2', ']', keypad 2 or Right, clamped to 0..64, spread between the
// minimum and maximum widths; else the pen's width for a calligraphic pen; else 0.
Fixed StrokeWidthNext(const FreehandMode& mode, int32_t& level);

// The fitter's parameters: thirteen 16-bit values and seven bytes.
struct StrokeFitParams {
  std::array<int16_t, 13> values{};
  std::array<uint8_t, 7> bytes{};
};
StrokeFitParams StrokeFitParamsFor(bool tight, bool calligraphic, Fixed pen_angle);

// The curve fitter: a new path (in sample units) through the samples, or none; sets *widths
// when the path's points carry widths (each in its outgoing handle's flag word, in 64ths of a
// unit). The path operations' sample fitter in pen mode unless a caller installs its own; none
// puts it back.
using StrokeFitter = std::function<ObjRef(const StrokeFitParams& params, std::span<const StrokeSample> samples,
                                          bool* widths)>;
void SetStrokeFitter(StrokeFitter fitter);
// The installed fitter over the samples.
ObjRef FitStrokeSamples(const StrokeFitParams& params, std::span<const StrokeSample> samples, bool* widths);

// Lines the handles of a calligraphic stroke up with the nib: at the path's ends and at its
// smooth points (on-curve flag 0x2), handles within two degrees of the pen angle, of its
// reverse or of its perpendicular are put exactly on it, each keeping its length; handles
// already exactly on one are left alone.
void StrokeAlignHandles(ObjRef path, Fixed pen_angle);
// Scales every nonzero width kept in an outgoing handle's flag word by the factor, rounded.
void StrokeRescaleWidths(ObjRef path, Fixed factor);

// What a click makes (a new closed path the caller owns, or none): nothing in plain mode or
// when the width's half is under 5 units; a thin rectangle across the nib of a calligraphic
// pen; else the disc of the width around the point.
ObjRef StrokeClickShape(const FreehandMode& mode, FixedPoint at, Fixed width);

}  // namespace app::tools
