// The 64-bit FNV-1a checksum that the whole-font tests fold what a font opens, cleans up or
// saves to into: every byte in the order given, so that one recorded number pins a whole
// font's output to the bit. A value is taken as its bytes lie in memory (least significant
// first on the machines the recorded checksums come from), with no length or separator added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace quill::testing {

class FnvChecksum {
 public:
  void AddBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * kPrime;
  }

  // A number or plain record, all of its bytes (padding included): the width of the type
  // given is what is hashed, so a caller widens a value itself when a wider one was recorded.
  template <class T>
    requires std::is_trivially_copyable_v<T>
  void Add(const T& value) {
    AddBytes(&value, sizeof value);
  }

  // A text's characters, without its length or an end mark.
  void Add(std::string_view text) { AddBytes(text.data(), text.size()); }

  std::uint64_t value() const { return value_; }

 private:
  static constexpr std::uint64_t kOffsetBasis = 0xCBF29CE484222325ull;
  static constexpr std::uint64_t kPrime = 0x100000001B3ull;
  std::uint64_t value_ = kOffsetBasis;
};

}  // namespace quill::testing
