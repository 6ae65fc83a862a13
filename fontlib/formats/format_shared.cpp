#include "fontlib/formats/format_shared.h"

namespace fontlib {

double F2Dot14ToDouble(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value)) / 16384.0;
}

int32_t KernPairRecordOrder(const KernPairRecord& a, const KernPairRecord& b) {
  // The keys and differences wrap as 32-bit values, as the order is defined.
  auto key = [](const KernPairRecord& r) {
    return (static_cast<uint32_t>(r.left) << 16) | static_cast<uint32_t>(r.right);
  };
  uint32_t ka = key(a), kb = key(b);
  if (ka != kb) return static_cast<int32_t>(ka - kb);
  return static_cast<int32_t>(static_cast<uint32_t>(a.values[0]) - static_cast<uint32_t>(b.values[0]));
}

OtfProgress* OtfProgress::Get() {
  static OtfProgress* instance = new OtfProgress();
  return instance;
}

}  // namespace fontlib
