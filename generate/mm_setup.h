// The description of a Multiple Master font: its axes with their design maps, the masters'
// places in the design space, style records, named instances and, during generation, the
// private values blended from the masters. Built by the Multiple Master dialog or read from
// a setup file, copied by value into the font's Multiple Master object.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace generate {

inline constexpr int kMMMaxAxes = 4;
inline constexpr int kMMMaxMasters = 16;
inline constexpr int kMMMaxMapPoints = 8;
inline constexpr int kMMMaxStyles = 16;
inline constexpr int kMMMaxInstances = 16;
inline constexpr int kMMTextSize = 64;  // texts hold at most 63 characters

using MMText = std::array<char, kMMTextSize>;
// Copies `text` cut to 63 characters, zero-terminated.
void SetMMText(MMText& out, std::string_view text);
inline std::string_view MMTextView(const MMText& text) { return text.data(); }

struct MMMapPoint {
  int16_t design = 0;
  float normalized = 0;
};

struct MMAxis {
  int16_t nonlinear = 0;  // 1 when the map has more than two points
  int16_t minimum = 0;    // the map's first design value
  int16_t maximum = 0;    // the map's last design value
  MMText type{};          // "Weight"
  MMText label{};         // written as the axis's BlendAxisTypes name
  MMText short_label{};   // " wt"
  int16_t point_count = 0;
  std::array<MMMapPoint, kMMMaxMapPoints> points{};
};

struct MMMaster {
  MMText file_name{};
  std::array<float, kMMMaxAxes> design{};  // 0 at an axis's low end, 1 at its high end
};

struct MMStyle {
  uint8_t code = 0;
  uint8_t second = 0;
  int16_t axis = 0;  // 1-based
  int16_t point_count = 0;
  std::array<MMMapPoint, 2> points{};
};

struct MMInstance {
  std::array<int16_t, kMMMaxAxes> user{};       // design values per axis
  std::array<float, kMMMaxAxes> normalized{};   // per axis, 0 to 1
  std::array<uint8_t, 4> reserved{};
  MMText name{};
  MMText bitmap_file{};
  std::array<float, kMMMaxMasters> weights{};   // computed at generation
  std::array<float, 4> bbox{};                  // xMin yMin xMax yMax, computed at generation
};

struct MMSetup {
  int16_t format = 2;
  int16_t axis_count = 0;
  int16_t master_count = 0;
  std::array<MMAxis, kMMMaxAxes> axes{};
  std::array<MMMaster, kMMMaxMasters> masters{};
  int16_t style_count = 0;
  std::array<MMStyle, kMMMaxStyles> styles{};
  int16_t instance_count = 0;
  MMText font_name{};
  MMText second_name{};
  MMText prefix{};
  std::array<MMInstance, kMMMaxInstances> instances{};
  // Blended private values, recomputed at every generation.
  std::array<float, 14> blue_values{};
  std::array<float, 10> other_blues{};
  int16_t blue_value_count = 0;
  int16_t other_blue_count = 0;
  float std_hw = 0, std_vw = 0;
  std::array<float, 2> stem_snap_h{}, stem_snap_v{};
  float blue_scale_base = 0;
};

// The normalized value of design value `x` on a map of `count` points: found on the segment
// that holds it, extrapolated from the first or last segment outside the map. A map that
// cannot divide (fewer than two points, or a segment whose two design values are equal)
// answers the segment's first normalized value instead; builders refuse such maps first
// (DesignMapProblem).
float MapDesignToNormalized(const MMMapPoint* points, double x, int count);
// Why an axis's map cannot be used ("" when it can): fewer than two points, or design values
// that do not increase. The text names the axis by its type.
std::string DesignMapProblem(const MMAxis& axis);

// The sum of the products of two vectors.
double WeightedSum(const float* a, const float* b, int count);

// The weight of each master for normalized coordinates `normalized`: the product over the
// axes of (1 − n) where the master lies at master 0's end of the axis, else n.
std::array<float, kMMMaxMasters> MasterWeights(const MMSetup& setup, const float* normalized);

}  // namespace generate
