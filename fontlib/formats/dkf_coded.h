// Small readers shared by the DKF record codecs: counts and numbers of coded blocks, and
// little-endian values of raw record contents that the caller has already loaded whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "bytes/reader.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib::dkf {

// A count of items of at least `itemBytes` bytes each: more than the bytes left cannot be real.
inline bool ReadCount(ByteBuffer& b, int32_t* n, int32_t itemBytes = 1) {
  std::optional<int32_t> v = b.GetNumber();
  if (!v || *v < 0 || *v > b.Remaining() / itemBytes) return false;
  *n = *v;
  return true;
}

inline bool ReadNumber(ByteBuffer& b, int32_t* out) {
  std::optional<int32_t> v = b.GetNumber();
  if (!v) return false;
  *out = *v;
  return true;
}

inline int16_t Clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

inline int32_t U16At(const uint8_t* p) { return bytes::Reader(p, 2).U16LE(); }
inline int32_t I16At(const uint8_t* p) { return static_cast<int16_t>(U16At(p)); }
inline uint32_t U32At(const uint8_t* p) {
  return bytes::Reader(p, 4).U32LE();
}
inline float F32At(const uint8_t* p) {
  const uint32_t bits = U32At(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
inline double DoubleAt(const uint8_t* p) {
  const uint64_t bits = U32At(p) | (static_cast<uint64_t>(U32At(p + 4)) << 32);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

}  // namespace fontlib::dkf
