// Choosing the instance of a Multiple Master font that the PostScript reader opens: the
// blend weights (one 16.16 number per master, adding up to 1.0) from the font's own
// `WeightVector`, from one master picked by number, or from a design value on each axis
// through the axis maps and the masters' design positions. The "MultiMaster Open" dialog
// that asks the user is a service the shell installs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace fontio {

inline constexpr int kMaxAxes = 4;

struct MMAxis {
  std::string name = "None";  // at most 31 characters
  Fixed normalizedMin = 0, normalizedMax = 0x10000, normalizedValue = 0x8000;
  int16_t designMin = 0, designMax = 1000, designValue = 500;
  // The axis map: (design, normalised) pairs in the font's order.
  std::vector<std::pair<int32_t, Fixed>> map;
};

struct MMInstanceSetup {
  int32_t masterCount = 0;
  int32_t axisCount = 0;
  std::array<MMAxis, kMaxAxes> axes;
  // Design position of each master on each axis (16.16, normalised).
  std::vector<std::array<Fixed, kMaxAxes>> positions;
};

// What the dialog answers on OK: the master number (1 … masters) and, with "Custom font",
// the design value of each axis.
struct MMInstanceChoice {
  int32_t master = 1;
  bool custom = false;
  std::array<int32_t, kMaxAxes> designValues{};
};

// The "MultiMaster Open" dialog: false for Cancel. Until the shell installs one, asking
// raises failure -4 naming the dialog.
using MMInstanceDialog = bool (*)(const MMInstanceSetup& setup, MMInstanceChoice& choice);
void SetMMInstanceDialog(MMInstanceDialog dialog);

// The weights of `WeightVector`: element i as 16.16, the last raised so that they add up to
// 1.0. At most `weights.size()` masters are taken.
std::vector<Fixed> InitialWeights(ObjRef weightVector);
// The axes (names, ranges, maps) and master positions of the font dictionary's `FontInfo`.
MMInstanceSetup ReadMMSetup(ObjRef fontDict, int32_t masterCount);
// The normalised value of a design value through the axis map; outside the map (or between
// two entries of the same design value) the axis keeps its starting value.
Fixed NormalizedValue(const MMAxis& axis, int32_t design);
// The weights of a custom design: per master the product over the axes of
// |1.0 − position − normalised|.
std::vector<Fixed> CustomWeights(const MMInstanceSetup& setup, const std::array<int32_t, kMaxAxes>& designValues);
// The weights of one master (1-based): 1.0 for it, 0 for the others.
std::vector<Fixed> MasterWeights(int32_t masterCount, int32_t master);

// Fills `weights` from the font's `WeightVector`, asks the dialog and, on OK, overwrites
// them with the choice. Answers the master number, or 0 for Cancel.
int32_t ChooseMMInstance(std::vector<Fixed>& weights, ObjRef fontDict);

}  // namespace fontio
