// Field reads for table parsers that keep a field's current value when the table ends
// before it (short tables read as far as they go).
#pragma once

#include <cstdint>

#include "bytes/reader.h"

namespace otf {

inline void Take(bytes::Reader& r, std::uint8_t& field) {
  std::uint8_t v = r.U8();
  if (r.ok()) field = v;
}
inline void Take(bytes::Reader& r, std::uint16_t& field) {
  std::uint16_t v = r.U16();
  if (r.ok()) field = v;
}
inline void Take(bytes::Reader& r, std::int16_t& field) {
  std::int16_t v = r.I16();
  if (r.ok()) field = v;
}
inline void Take(bytes::Reader& r, std::uint32_t& field) {
  std::uint32_t v = r.U32();
  if (r.ok()) field = v;
}
inline void Take(bytes::Reader& r, std::int32_t& field) {
  std::int32_t v = r.I32();
  if (r.ok()) field = v;
}
inline void Take(bytes::Reader& r, std::uint64_t& field) {
  std::uint64_t v = r.U64();
  if (r.ok()) field = v;
}

}  // namespace otf
