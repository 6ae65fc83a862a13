// The integer form of Type 1 charstring operands, written: the one encoder the font
// library's Type 1 writer, the charstring path emitter and the compact record buffers share.
// -107..107 take one byte (v + 139), ±108..±1131 two (leads 247-250 positive, 251-254
// negative), anything else five (255 and the 32-bit big-endian value). ReadType1Integer in
// cff_data.h reads each form back.
#pragma once

#include <array>
#include <cstdint>

namespace sfnt {

// The bytes of `v` and how many of them are used (1, 2 or 5).
struct Type1Integer {
  std::array<std::uint8_t, 5> bytes{};
  std::uint8_t size = 0;
};

constexpr Type1Integer EncodeType1Integer(std::int32_t v) {
  Type1Integer out;
  const std::uint32_t magnitude = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  if (magnitude <= 107) {
    out.bytes[0] = static_cast<std::uint8_t>(v + 139);
    out.size = 1;
  } else if (magnitude <= 1131) {
    const std::uint32_t rest = magnitude - 108;
    out.bytes[0] = static_cast<std::uint8_t>(rest / 256 + (v > 0 ? 247 : 251));
    out.bytes[1] = static_cast<std::uint8_t>(rest % 256);
    out.size = 2;
  } else {
    const auto u = static_cast<std::uint32_t>(v);
    out.bytes = {255, static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                 static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    out.size = 5;
  }
  return out;
}

// Charstring operators: those below 32 are one byte; the escaped ones (12 x) are named here
// as 0x0C00 | x and written as two bytes.
inline constexpr std::uint16_t kType1Escape = 0x0C00;

struct Type1Operator {
  std::array<std::uint8_t, 2> bytes{};
  std::uint8_t size = 0;
};

constexpr Type1Operator EncodeType1Operator(std::uint16_t op) {
  Type1Operator out;
  if ((op & 0xFF00) == kType1Escape) {
    out.bytes = {12, static_cast<std::uint8_t>(op & 0xFF)};
    out.size = 2;
  } else {
    out.bytes[0] = static_cast<std::uint8_t>(op);
    out.size = 1;
  }
  return out;
}

}  // namespace sfnt
