// MD5 message digest (RFC 1321) and the short text form the licence-metadata lock stores:
// the first 8 digest bytes as 16 lowercase hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace epar {

class CMD5Checksum {
 public:
  CMD5Checksum();
  virtual ~CMD5Checksum() = default;

  void update(const std::uint8_t* bytes, std::size_t n);
  // Pads, appends the bit count and returns the text form in a malloc'd buffer of 17 UTF-16
  // code units owned by the caller. One call per instance.
  char16_t* final();
  // The full 16-byte digest (after `final`).
  const std::uint8_t* digest() const { return digest_; }

  void transform(const std::uint8_t block[64]);
  static void toHex(std::uint8_t byte, char16_t out[2]);

  // Text form of the digest of n bytes (malloc'd, owned by the caller).
  static char16_t* digestText(const std::uint8_t* bytes, std::size_t n);

 private:
  std::uint8_t buffer_[64];
  std::uint32_t bitCount_[2];
  std::uint32_t state_[4];
  std::uint8_t digest_[16];
};

}  // namespace epar
