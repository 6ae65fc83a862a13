/*
 * Turns a position in a Multiple Master design space into blending weights. An axis's map takes a
 * design value to a normalized coordinate, and the coordinates of the axes give one weight per
 * master. WeightedSum can then blend per-master values with those weights. The functions keep no
 * state.
 */
#include "generate/mm_setup.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace generate {

void SetMMText(MMText& out, std::string_view text) {
  const size_t n = std::min(text.size(), out.size() - 1);
  std::memcpy(out.data(), text.data(), n);
  // Clearing the whole tail leaves no remnant of a longer earlier text.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), '\0');
}

float MapDesignToNormalized(const MMMapPoint* points, double x, int count) {
  if (count <= 0) return 0;
  if (count == 1) return points[0].normalized;
  // Stopping at count - 2 keeps points[i + 1] valid. With points (200, 0), (400, 0.5), (900, 1), x
  // = 650 selects i = 1 and yields 0.5 + 0.5 * 250 / 500 = 0.75.
  int i = 0;
  while (i < count - 2 && x > points[i + 1].design) ++i;
  const int32_t span = int32_t{points[i + 1].design} - points[i].design;
  if (span == 0) return points[i].normalized;
  const double rise = double{points[i + 1].normalized} - points[i].normalized;
  const double v = points[i].normalized + rise * (x - points[i].design) / span;
  // Steep extrapolation could exceed float's range, so clamp before narrowing.
  return static_cast<float>(std::clamp(v, -3.0e38, 3.0e38));
}

std::string DesignMapProblem(const MMAxis& axis) {
  const std::string name = '"' + std::string(MMTextView(axis.type)) + '"';
  if (axis.point_count < 2) return "the design map of axis " + name + " needs at least two points";
  for (int i = 1; i < axis.point_count; ++i) {
    if (axis.points[i].design <= axis.points[i - 1].design) {
      return "the design values of axis " + name + " must increase from point to point";
    }
  }
  return {};
}

double WeightedSum(const float* a, const float* b, int count) {
  double sum = 0;
  for (int i = 0; i < count; ++i) sum += double{a[i]} * b[i];
  return sum;
}

std::array<float, kMMMaxMasters> MasterWeights(const MMSetup& setup, const float* normalized) {
  std::array<float, kMMMaxMasters> weights{};
  const int masters = std::clamp<int>(setup.master_count, 0, kMMMaxMasters);
  const int axes = std::clamp<int>(setup.axis_count, 0, kMMMaxAxes);
  for (int j = 0; j < masters; ++j) {
    double w = 1;
    for (int k = 0; k < axes; ++k) {
      // For normalized (0.25, 0.5), a master differing from master 0 only on the first axis weighs
      // 0.25 * 0.5 = 0.125.
      const bool low = setup.masters[j].design[k] == setup.masters[0].design[k];
      w *= low ? 1.0 - normalized[k] : normalized[k];
    }
    weights[j] = static_cast<float>(w);
  }
  return weights;
}

}  // namespace generate
