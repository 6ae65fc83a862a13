#include "app/metrics/equivalence_propagation.h"

#include <algorithm>
#include <vector>

#include "app/metrics/equivalence_files.h"
#include "model/document/kerning.h"
#include "model/document/metric_equivalence.h"
#include "runtime/collections/mlist.h"

namespace app::metrics {
namespace {

// The member codes of a class, ranges expanded; the base is not a member.
std::vector<uint16_t> MembersOf(ObjRef item) {
  std::vector<uint16_t> codes;
  MEEachEquChar(
      item,
      [](uint16_t start, uint16_t end, void* data, ObjRef) {
        auto& out = *static_cast<std::vector<uint16_t>*>(data);
        for (uint32_t c = start; c <= end; ++c) out.push_back(static_cast<uint16_t>(c));
      },
      &codes);
  return codes;
}

int32_t SizeOf(ObjRef list) { return list == kNullObject ? 0 : MListSize(list); }

}  // namespace

Fixed MetricEquOffset(int32_t flags, Fixed a, Fixed b, bool inverse) {
  switch (flags & 0xFF) {
    case kMetEquUnits:
      return inverse ? a - b : a + b;
    case kMetEquPercent: {
      if (!inverse) {
        const double value = double(a) + double(a) * (double(b) / 100.0 / 65536.0);
        return static_cast<Fixed>(std::clamp(value, double(INT32_MIN + 1), double(INT32_MAX)));
      }
      const Fixed p = FixedDivide(b, 100 << 16);
      if (p == -kFixedOne) return 0;
      return FixedDivide(a, kFixedOne + p);
    }
    default:
      return a;
  }
}

void KernEquPropagatePair(ObjRef first_classes, ObjRef second_classes, ObjRef kerning, int32_t left, int32_t right,
                          Fixed value, bool create, const KernPairWriter& put) {
  if (left < 0 || right < 0 || left > 0xFFFF || right > 0xFFFF) return;
  const auto l = static_cast<uint16_t>(left), r = static_cast<uint16_t>(right);
  const auto write = [&](uint16_t a, uint16_t b) {
    if (!create && (kerning == kNullObject || !PairKnown(kerning, a, b))) return;
    if (put) {
      put(a, b, value);
    } else if (kerning != kNullObject) {
      PutPair(kerning, a, b, value);
    }
  };
  const int32_t rows = std::min(SizeOf(first_classes), SizeOf(second_classes));
  for (int32_t i = 0; i < rows; ++i) {
    const ObjRef class1 = MListAt(first_classes, i), class2 = MListAt(second_classes, i);
    if (class1 == kNullObject || class2 == kNullObject) continue;
    if (!MEItemContains(class1, l) || !MEItemContains(class2, r)) continue;
    const bool linked1 = MEIsCharLinked(class1, l), linked2 = MEIsCharLinked(class2, r);
    if (linked2) {
      const std::vector<uint16_t> seconds = MembersOf(class2);
      const std::vector<uint16_t> firsts = linked1 ? MembersOf(class1) : std::vector<uint16_t>{l};
      for (uint16_t b : seconds)
        for (uint16_t a : firsts) write(a, b);
    } else if (linked1) {
      for (uint16_t a : MembersOf(class1)) write(a, r);
    }
  }
}

void ApplyKerningEquivalences(ObjRef first_classes, ObjRef second_classes, ObjRef kerning, bool create,
                              const KernPairWriter& put) {
  if (kerning == kNullObject || SizeOf(first_classes) == 0 || SizeOf(second_classes) == 0) return;
  std::vector<KerningEntry> pairs;
  PairForAll(
      kerning,
      [](int16_t left, uint16_t right, Fixed amount, void* data, ObjRef) {
        static_cast<std::vector<KerningEntry>*>(data)->push_back({KerningKey(left, right), amount});
      },
      &pairs, false);
  for (const KerningEntry& pair : pairs) {
    KernEquPropagatePair(first_classes, second_classes, kerning, int32_t(pair.key >> 16), int32_t(pair.key & 0xFFFF),
                         pair.amount, create, put);
  }
}

}  // namespace app::metrics
