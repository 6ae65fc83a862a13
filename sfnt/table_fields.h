// Field-by-field reading and writing of fixed table layouts. A table describes its layout
// once, as a walk over its fields in file order (`Visit(fields, visitor)`), and reads it
// with FieldReader and writes it with FieldWriter. Reading keeps a field's current value
// when the table ends before it, so short tables read as far as they go.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace sfnt {

// Bytes the layout reserves: written as zeros, skipped when read.
struct Reserved {
  std::size_t size;
};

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
inline void Take(bytes::Reader& r, Reserved reserved) { r.Skip(reserved.size); }

struct FieldReader {
  bytes::Reader& r;
  template <class T>
  void operator()(T& field) {
    Take(r, field);
  }
  void operator()(Reserved reserved) { Take(r, reserved); }
};

struct FieldWriter {
  bytes::Writer& w;
  void operator()(std::uint8_t v) { w.U8(v); }
  void operator()(std::uint16_t v) { w.U16(v); }
  void operator()(std::int16_t v) { w.I16(v); }
  void operator()(std::uint32_t v) { w.U32(v); }
  void operator()(std::int32_t v) { w.I32(v); }
  void operator()(std::uint64_t v) { w.U64(v); }
  void operator()(Reserved reserved) { w.Zeros(reserved.size); }
};

}  // namespace sfnt
