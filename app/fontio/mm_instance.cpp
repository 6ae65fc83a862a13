/*
 * Works out how much each master contributes to the opened instance. The weight vector is read
 * first, since its length fixes the number of masters for everything after it. The axes and
 * positions are read next, the installed dialog is asked, and its answer becomes either one full
 * weight or a product of axis distances per master. The installed dialog is the only state kept
 * between calls, and a Cancel leaves the font's own weights in place.
 */
#include "app/fontio/mm_instance.h"

#include <algorithm>
#include <cstdlib>

#include "app/fontio/ps_dict_values.h"
#include "runtime/core/pending_service.h"

namespace fontio {
namespace {

constexpr size_t kAxisNameLimit = 31;

bool AskWithoutDialog(const MMInstanceSetup&, MMInstanceChoice&) {
  PendingService("the \"MultiMaster Open\" dialog 168 (ChooseMMInstance)", "dialogs (ui/platform)");
  return false;
}

MMInstanceDialog& Dialog() {
  static MMInstanceDialog dialog = AskWithoutDialog;
  return dialog;
}

// Rounds to nearest, with halves away from zero, and saturates instead of wrapping: 0x8000 times
// 0x8000 gives 0x4000.
Fixed MultiplyFixed(Fixed a, Fixed b) {
  const double p = static_cast<double>(a) * static_cast<double>(b) / 65536.0;
  const double r = p < 0 ? p - 0.5 : p + 0.5;
  if (r >= 2147483647.0) return 0x7FFFFFFF;
  if (r <= -2147483648.0) return static_cast<Fixed>(-0x7FFFFFFF - 1);
  return static_cast<Fixed>(r);
}

int16_t ClampShort(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace

void SetMMInstanceDialog(MMInstanceDialog dialog) { Dialog() = dialog != nullptr ? dialog : AskWithoutDialog; }

std::vector<Fixed> InitialWeights(ObjRef weightVector) {
  std::vector<Fixed> weights;
  const int32_t n = PsLength(weightVector);
  int64_t sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const Fixed w = PsFixed(PsElement(weightVector, i)).value_or(0);
    weights.push_back(w);
    sum += w;
  }
  // The last master absorbs the difference in either direction: three weights of 0x5555 add up to
  // 0xFFFF, so the last becomes 0x5556.
  if (!weights.empty()) weights.back() = static_cast<Fixed>(weights.back() + (0x10000 - sum));
  return weights;
}

MMInstanceSetup ReadMMSetup(ObjRef fontDict, int32_t masterCount) {
  MMInstanceSetup setup;
  setup.masterCount = masterCount;
  const ObjRef info = PsDictGet(fontDict, "FontInfo");
  const ObjRef types = PsDictGet(info, "BlendAxisTypes");
  const ObjRef maps = PsDictGet(info, "BlendDesignMap");
  const ObjRef positions = PsDictGet(info, "BlendDesignPositions");
  if (PsIsArray(types)) {
    // Without a type array the count stays 0, and the maps below are then not read either.
    setup.axisCount = std::min(PsLength(types), kMaxAxes);
    for (int32_t i = 0; i < setup.axisCount; ++i) {
      std::string name = PsText(PsElement(types, i)).value_or("");
      if (name.size() > kAxisNameLimit) name.resize(kAxisNameLimit);
      setup.axes[static_cast<size_t>(i)].name = name;
    }
  }
  if (PsIsArray(maps)) {
    for (int32_t i = 0; i < setup.axisCount; ++i) {
      MMAxis& axis = setup.axes[static_cast<size_t>(i)];
      const ObjRef map = PsElement(maps, i);
      for (int32_t k = 0; k < PsLength(map); ++k) {
        const ObjRef pair = PsElement(map, k);
        const auto design = PsInteger(PsElement(pair, 0));
        const auto normalized = PsFixed(PsElement(pair, 1));
        if (design && normalized) axis.map.emplace_back(*design, *normalized);
      }
      // An axis with no usable pair keeps the defaults of MMAxis. Otherwise the first and last
      // pairs give the range, unsorted, and the first is also the starting value.
      if (axis.map.empty()) continue;
      axis.designMin = axis.designValue = ClampShort(axis.map.front().first);
      axis.normalizedMin = axis.normalizedValue = axis.map.front().second;
      axis.designMax = ClampShort(axis.map.back().first);
      axis.normalizedMax = axis.map.back().second;
    }
  }
  // Each master gets an entry, zero where nothing can be read, because CustomWeights indexes the
  // positions by master.
  for (int32_t j = 0; j < masterCount; ++j) {
    std::array<Fixed, kMaxAxes> position{};
    const ObjRef master = PsElement(positions, j);
    for (int32_t i = 0; i < kMaxAxes; ++i) position[static_cast<size_t>(i)] = PsFixed(PsElement(master, i)).value_or(0);
    setup.positions.push_back(position);
  }
  return setup;
}

// Interpolates in the first segment that holds the design value: with pairs (200, 0) and (800,
// 0x10000), 350 gives 0x10000 * 150 / 600 = 0x4000. Equal design values answer with the first
// pair's value, which avoids a division by zero.
Fixed NormalizedValue(const MMAxis& axis, int32_t design) {
  for (size_t k = 0; k + 1 < axis.map.size(); ++k) {
    const auto [pd, pn] = axis.map[k];
    const auto [qd, qn] = axis.map[k + 1];
    if (pd <= design && design <= qd) {
      if (qd == pd) return pn;
      const int64_t span = int64_t{qn} - pn;
      return static_cast<Fixed>(pn + span * (int64_t{design} - pd) / (int64_t{qd} - pd));
    }
  }
  return axis.normalizedValue;
}

std::vector<Fixed> CustomWeights(const MMInstanceSetup& setup, const std::array<int32_t, kMaxAxes>& designValues) {
  std::array<Fixed, kMaxAxes> normalized{};
  for (int32_t i = 0; i < setup.axisCount; ++i)
    normalized[static_cast<size_t>(i)] = NormalizedValue(setup.axes[static_cast<size_t>(i)], designValues[static_cast<size_t>(i)]);
  std::vector<Fixed> weights;
  for (int32_t j = 0; j < setup.masterCount; ++j) {
    Fixed w = 0x10000;
    for (int32_t i = 0; i < setup.axisCount; ++i) {
      // A master at position 0 gets 1.0 minus the normalised value and one at 1.0 gets the value
      // itself, so 0x4000 on a single axis gives weights of 0xC000 and 0x4000.
      const int64_t term = int64_t{0x10000} - setup.positions[static_cast<size_t>(j)][static_cast<size_t>(i)] -
                           normalized[static_cast<size_t>(i)];
      w = MultiplyFixed(w, static_cast<Fixed>(std::llabs(term) > 0x7FFFFFFF ? 0x7FFFFFFF : std::llabs(term)));
    }
    weights.push_back(w);
  }
  return weights;
}

std::vector<Fixed> MasterWeights(int32_t masterCount, int32_t master) {
  std::vector<Fixed> weights(static_cast<size_t>(std::max(masterCount, 0)), 0);
  if (master >= 1 && master <= masterCount) weights[static_cast<size_t>(master - 1)] = 0x10000;
  return weights;
}

int32_t ChooseMMInstance(std::vector<Fixed>& weights, ObjRef fontDict) {
  weights = InitialWeights(PsDictGet(fontDict, "WeightVector"));
  const MMInstanceSetup setup = ReadMMSetup(fontDict, static_cast<int32_t>(weights.size()));
  MMInstanceChoice choice;
  for (int32_t i = 0; i < kMaxAxes; ++i) choice.designValues[static_cast<size_t>(i)] = setup.axes[static_cast<size_t>(i)].designValue;
  if (!Dialog()(setup, choice)) return 0;
  // The upper bound is kept at 1 or more because std::clamp needs ordered bounds; the result is
  // then never 0, which would mean Cancel.
  const int32_t m = std::clamp(choice.master, 1, std::max(setup.masterCount, 1));
  // A custom design needs axes; without any the picked master is taken (the product over no
  // axes would give every master the whole weight).
  const bool custom = choice.custom && setup.axisCount > 0;
  weights = custom ? CustomWeights(setup, choice.designValues) : MasterWeights(setup.masterCount, m);
  return m;
}

}  // namespace fontio
