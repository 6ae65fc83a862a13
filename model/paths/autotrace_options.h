// The options of the Auto Trace command and their translation into curve-fit parameters: the
// Easy curve-fit level or the Advanced preset and levels, the built-in presets, the custom
// levels the dialog keeps between choices, the level mapping, and the scaling of the built-in
// record's distances to the font's units per em.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/fitting/sample_types.h"

inline constexpr int16_t kAutotraceEasy = 4;
inline constexpr int16_t kAutotraceAdvanced = 5;

inline constexpr int16_t kPresetLoose = 1;
inline constexpr int16_t kPresetNormal = 2;
inline constexpr int16_t kPresetTight = 3;
inline constexpr int16_t kPresetCustom = 5;

// The five Advanced levels, each 1 to 10.
enum AutotraceLevel { kLevelErrors, kLevelBalance, kLevelClosePoints, kLevelStraight, kLevelCusps };

// The remembered options (18 bytes in the preferences).
struct AutotraceOptions {
  int16_t mode = kAutotraceEasy;
  int16_t curveFit = 5;
  int16_t preset = kPresetNormal;
  std::array<int16_t, 5> levels{5, 5, 5, 5, 5};
  uint8_t flatAsStraight = 1;
  uint8_t findExtrema = 1;
  friend bool operator==(const AutotraceOptions&, const AutotraceOptions&) = default;
};
inline constexpr int kAutotraceOptionsBytes = 18;

// The levels and flags of one preset (Custom: the custom record's).
struct AutotracePreset {
  std::array<int16_t, 5> levels;
  uint8_t flatAsStraight;
  uint8_t findExtrema;
};

// The levels of a built-in preset; nothing for Custom or an unknown number.
std::optional<AutotracePreset> BuiltInPreset(int16_t preset);

// The custom levels and flags, one copy for the process; the command loads it from the options
// and the dialog stores into it. Reset gives the defaults.
struct AutotraceCustomRecord {
  AutotraceOptions options;
  void Reset() { options = AutotraceOptions{}; }
};
AutotraceCustomRecord& AutotraceCustom();

// The integer part of lo + 0.5 + (level - 1) × (hi - lo) / 9.
int16_t MapAutotraceLevel(int lo, int hi, int level);

// Scales the distance parameters by u/e (rounded) when u > e, then raises non-positive ones
// to 1; maxError is increased by 1 after scaling.
void ScaleFitParams(CurveFitParams& params, int16_t u, int16_t e);
// Sets the parameters the options steer (Easy or Advanced).
void ApplyAutotraceOptions(CurveFitParams& params, const AutotraceOptions& options);

// The stored options record (little-endian, as in the preferences); nothing when short or when
// a value lies outside what the dialog offers.
std::optional<AutotraceOptions> ReadAutotraceOptions(std::span<const uint8_t> data);
std::vector<uint8_t> WriteAutotraceOptions(const AutotraceOptions& options);
