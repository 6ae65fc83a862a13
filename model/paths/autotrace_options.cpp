#include "model/paths/autotrace_options.h"

#include <algorithm>
#include <cmath>

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace {

struct PresetRow {
  int16_t preset;
  AutotracePreset values;
};

// errors, balance, close points, straight, cusps; flat as straight, find extrema.
constexpr PresetRow kPresets[] = {
    {kPresetLoose, {{10, 1, 6, 3, 3}, 1, 0}},
    {kPresetNormal, {{6, 1, 4, 3, 3}, 1, 1}},
    {kPresetTight, {{1, 1, 1, 3, 3}, 1, 1}},
};

}  // namespace

std::optional<AutotracePreset> BuiltInPreset(int16_t preset) {
  for (const PresetRow& row : kPresets)
    if (row.preset == preset) return row.values;
  return std::nullopt;
}

AutotraceCustomRecord& AutotraceCustom() {
  static AutotraceCustomRecord record;
  return record;
}

int16_t MapAutotraceLevel(int lo, int hi, int level) {
  return static_cast<int16_t>(std::floor(lo + 0.5 + (level - 1) * double(hi - lo) / 9.0));
}

void ScaleFitParams(CurveFitParams& params, int16_t u, int16_t e) {
  auto scale = [&](int16_t& v) {
    if (u > e && e > 0) v = static_cast<int16_t>(std::lround(double(v) * u / e));
  };
  int16_t* distances[] = {&params.maxError,      &params.minLineLength, &params.snapOffset,
                          &params.closeDistance, &params.tangentReach,  &params.mergeDistance,
                          &params.jogLength};
  for (int16_t* v : distances) scale(*v);
  params.maxError = static_cast<int16_t>(params.maxError + 1);
  for (int16_t* v : distances)
    if (*v <= 0) *v = 1;
  if (params.tangentPoints <= 0) params.tangentPoints = 1;
}

void ApplyAutotraceOptions(CurveFitParams& params, const AutotraceOptions& options) {
  if (options.mode == kAutotraceEasy) {
    const int level = options.curveFit;
    if (level == 1) params.findExtrema = 0;
    if (level == 10) params.tightFit = 1;
    const int16_t a = MapAutotraceLevel(9, 36, level);
    params.maxError = params.mergeDistance = static_cast<int16_t>(45 - a);
    params.cornerAngle = 67;
    return;
  }
  AutotracePreset p = BuiltInPreset(options.preset)
                          .value_or(AutotracePreset{AutotraceCustom().options.levels,
                                                    AutotraceCustom().options.flatAsStraight,
                                                    AutotraceCustom().options.findExtrema});
  params.maxError = MapAutotraceLevel(9, 36, p.levels[kLevelErrors]);
  params.penAngle = MapAutotraceLevel(0, 45, p.levels[kLevelBalance]);
  params.mergeDistance = MapAutotraceLevel(9, 54, p.levels[kLevelClosePoints]);
  params.lineTolerance = MapAutotraceLevel(0, 11, p.levels[kLevelStraight]);
  params.cornerAngle = static_cast<int16_t>(114 - MapAutotraceLevel(39, 75, p.levels[kLevelCusps]));
  params.findExtrema = p.findExtrema;
  params.flatAsLine = p.flatAsStraight;
}

namespace {

// Values the dialog can show: a record outside them (a block never written holds zeros) would
// open the dialog on a mode and levels it cannot trace with.
bool WithinDialogRanges(const AutotraceOptions& o) {
  const auto level = [](int16_t v) { return v >= 1 && v <= 10; };
  return (o.mode == kAutotraceEasy || o.mode == kAutotraceAdvanced) && level(o.curveFit) &&
         (BuiltInPreset(o.preset).has_value() || o.preset == kPresetCustom) &&
         std::all_of(o.levels.begin(), o.levels.end(), level);
}

}  // namespace

std::optional<AutotraceOptions> ReadAutotraceOptions(std::span<const uint8_t> data) {
  bytes::Reader in(data);
  AutotraceOptions o;
  o.mode = in.I16LE();
  o.curveFit = in.I16LE();
  o.preset = in.I16LE();
  for (int16_t& level : o.levels) level = in.I16LE();
  o.flatAsStraight = in.U8();
  o.findExtrema = in.U8();
  if (!in.ok() || !WithinDialogRanges(o)) return std::nullopt;
  return o;
}

std::vector<uint8_t> WriteAutotraceOptions(const AutotraceOptions& options) {
  bytes::Writer out;
  out.I16LE(options.mode);
  out.I16LE(options.curveFit);
  out.I16LE(options.preset);
  for (int16_t level : options.levels) out.I16LE(level);
  out.U8(options.flatAsStraight);
  out.U8(options.findExtrema);
  return out.Take();
}
