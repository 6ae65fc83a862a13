// The two transform records and the storage that can hold either.
//
// A two-dimensional affine transform is a 28-byte `XformRecord` embedded in other records.
// A three-dimensional transform is a `Matrix4Record` whose first 32 bits are its flag word;
// the upper half of that word is the 2D record's kind word and is never 0 for a 3D record
// (bit 0x20000000 is always set). Both records start with the same two 16-bit words, so the
// kind can be read through either member of `TransformRecord`. A 3D transform may only be
// stored in a `TransformRecord` (or a `Matrix4Record`), never in a bare 28-byte record.
//
// These are in-memory records; files store them field by field through the field formats.
#pragma once

#include <bit>
#include <cstdint>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// Flag bits of the 2D record.
inline constexpr uint16_t kXformA = 0x10;
inline constexpr uint16_t kXformB = 0x20;
inline constexpr uint16_t kXformC = 0x40;
inline constexpr uint16_t kXformD = 0x80;
inline constexpr uint16_t kXformTx = 0x100;
inline constexpr uint16_t kXformTy = 0x200;
inline constexpr uint16_t kXformIdentity = 0x400;
inline constexpr uint16_t kXformFloat = 0x800;

// x' = a·x + c·y + tx, y' = b·x + d·y + ty. The six coefficients hold `Fixed` values in the
// fixed form and the bits of IEEE single floats (real units) when kXformFloat is set.
struct XformRecord {
  uint16_t flags;
  uint16_t kind;  // 0: a 2D record; otherwise the upper half of a Matrix4Record's flags
  int32_t a, b, c, d, tx, ty;
};

// Flag word of the 3D record: bit 4·i + j says cell (i, j) is not 0.
inline constexpr uint32_t kMatrix4Is3D = 0x20000000;
inline constexpr uint32_t kMatrix4Identity = 0x40000000;

// Points are row vectors: (x, y, z, 1)·M, divided by the fourth component.
struct Matrix4Record {
  uint16_t flags_low;   // shares its place with XformRecord::flags
  uint16_t flags_high;  // shares its place with XformRecord::kind
  double m[4][4];

  uint32_t Flags() const { return (static_cast<uint32_t>(flags_high) << 16) | flags_low; }
  void SetFlags(uint32_t f) {
    flags_low = static_cast<uint16_t>(f);
    flags_high = static_cast<uint16_t>(f >> 16);
  }
};

// Storage for a transform of either kind.
union TransformRecord {
  XformRecord xf;
  Matrix4Record m4;
};

// Reading and writing the float form of a coefficient.
inline float XformFloat(int32_t bits) { return std::bit_cast<float>(bits); }
inline int32_t XformFloatBits(float value) { return std::bit_cast<int32_t>(value); }

inline bool XformIs3D(const XformRecord& r) { return r.kind != 0; }

// The 3D record a record with a non-zero kind belongs to. Such a record is always the `xf`
// member of a `TransformRecord`, whose `m4` member shares its address.
inline Matrix4Record& AsMatrix4(XformRecord& r) {
  return reinterpret_cast<TransformRecord*>(&r)->m4;
}
inline const Matrix4Record& AsMatrix4(const XformRecord& r) {
  return reinterpret_cast<const TransformRecord*>(&r)->m4;
}
inline XformRecord& AsXform(Matrix4Record& r) { return reinterpret_cast<TransformRecord*>(&r)->xf; }
inline const XformRecord& AsXform(const Matrix4Record& r) {
  return reinterpret_cast<const TransformRecord*>(&r)->xf;
}
