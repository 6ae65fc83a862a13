// The charstring buffer's growth and its numbers of more than one byte.
#include "fontlib/formats/t1_charstring_buffer.h"

#include <algorithm>

namespace fontlib {

bool CHARSTRING_BUFFER::Grow() {
  if (room_.size() >= kCapacity) return false;
  room_.resize(std::min(kCapacity, 2 * room_.size()));
  return true;
}

void CHARSTRING_BUFFER::WriteWideNumber(int32_t v) {
  const sfnt::Type1Integer e = sfnt::EncodeType1Integer(v);
  AppendEncoded(e.bytes, e.size);
  if (v > 32000 || v < -32000) {
    WriteNumber(1);
    WriteOperator(kCsDiv);
  }
}

}  // namespace fontlib
