// The Type 1 font cipher. Eexec encryption hides the private part of a Type 1 font file,
// charstring encryption each glyph program; both use this one byte cipher with 16-bit
// arithmetic and differ only in their initial key. Encrypting plain byte p under key r gives
// c = p ^ (r >> 8); decrypting c gives p back; either way the next key is
// (c + r) * 52845 + 22719 in 16 bits, so both sides advance the key from the cipher byte.
#pragma once

#include <cstdint>
#include <span>

namespace sfnt {

inline constexpr uint16_t kEexecKey = 55665;
inline constexpr uint16_t kCharstringKey = 4330;

// The key after cipher byte `cipher` under key `key` (computed unsigned: the product leaves
// the range of int).
constexpr uint16_t NextType1Key(uint8_t cipher, uint16_t key) {
  return static_cast<uint16_t>((uint32_t{cipher} + key) * 52845u + 22719u);
}

// One byte each way under `key`, which advances to the next byte's key.
constexpr uint8_t EncryptType1Byte(uint8_t plain, uint16_t& key) {
  const auto cipher = static_cast<uint8_t>(plain ^ (key >> 8));
  key = NextType1Key(cipher, key);
  return cipher;
}
constexpr uint8_t DecryptType1Byte(uint8_t cipher, uint16_t& key) {
  const auto plain = static_cast<uint8_t>(cipher ^ (key >> 8));
  key = NextType1Key(cipher, key);
  return plain;
}

// Bytes in place from `key`; answers the key that follows them, for a section encrypted or
// decrypted in parts.
constexpr uint16_t EncryptType1(std::span<uint8_t> bytes, uint16_t key) {
  for (uint8_t& b : bytes) b = EncryptType1Byte(b, key);
  return key;
}
constexpr uint16_t DecryptType1(std::span<uint8_t> bytes, uint16_t key) {
  for (uint8_t& b : bytes) b = DecryptType1Byte(b, key);
  return key;
}

}  // namespace sfnt
