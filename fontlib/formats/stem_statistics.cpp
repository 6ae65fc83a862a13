#include "fontlib/formats/stem_statistics.h"

#include <algorithm>
#include <cstdlib>

namespace fontlib {
namespace {

constexpr int32_t kFewestStems = 16;      // totals up to this pick nothing
constexpr int32_t kSpacingDivisor = 15;   // picked widths stand apart by the first / 15
constexpr int32_t kEntriesPerPick = 5;    // one pick for every five distinct widths
constexpr int32_t kNothingPicked = 65536;

}  // namespace

zt2qlm_transfer_stems::zt2qlm_transfer_stems(int32_t horizontalLimit, int32_t verticalLimit) {
  horizontal_.limit = horizontalLimit;
  vertical_.limit = verticalLimit;
  horizontal_.entries.reserve(kCapacity);
  vertical_.entries.reserve(kCapacity);
}

void zt2qlm_transfer_stems::Count(Direction& d, int32_t width) {
  ++d.total;
  const int32_t w = std::abs(width);
  for (Entry& e : d.entries) {
    if (e.width == w) {
      ++e.count;
      return;
    }
  }
  if (static_cast<int32_t>(d.entries.size()) < kCapacity) d.entries.push_back({1, w});
}

void zt2qlm_transfer_stems::AddHorizontalStem(int32_t, int32_t width) {
  if (width == 0 || width == -20 || width == -21) return;
  Count(horizontal_, width);
}

void zt2qlm_transfer_stems::AddVerticalStem(int32_t, int32_t width) {
  if (width == 0) return;
  Count(vertical_, width);
}

int32_t zt2qlm_transfer_stems::Pick(Direction& d, int32_t* out) {
  if (d.total <= kFewestStems || d.entries.empty()) return 0;
  std::sort(d.entries.begin(), d.entries.end(), [](const Entry& a, const Entry& b) { return a.count > b.count; });
  const int32_t spacing = std::max(d.entries[0].width / kSpacingDivisor, 1);
  const int32_t n = std::min(d.limit, static_cast<int32_t>(d.entries.size()) / kEntriesPerPick);
  int32_t picked = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t distance = kNothingPicked;
    for (int32_t k = 0; k < picked; ++k) distance = std::min(distance, std::abs(d.entries[i].width - out[k]));
    if (spacing < distance) out[picked++] = d.entries[i].width;
  }
  // The most frequent width stays in front; the others follow in ascending order.
  if (picked > 2) std::sort(out + 1, out + picked);
  return picked;
}

int32_t zt2qlm_transfer_stems::PickStandardStems(int32_t* horizontal, int32_t* horizontalCount, int32_t* vertical,
                                                 int32_t* verticalCount) {
  *horizontalCount = Pick(horizontal_, horizontal);
  *verticalCount = Pick(vertical_, vertical);
  return *horizontalCount + *verticalCount;
}

}  // namespace fontlib
