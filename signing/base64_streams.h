// Input streams that decode Base64 text read from another stream: `Base64InStream` over
// 8-bit text, `UniBase64InStream` over UTF-16 little-endian text. Decoding ends for good at
// the first invalid character, after a group ending in '=', or when the source runs out in
// the middle of a group of four symbols.
#pragma once

#include <cstdint>

#include "signing/streams.h"

namespace signing {

// The value of a Base64 symbol: 0 to 63, 64 for '=', 255 for anything else.
uint8_t Base64Value(uint32_t character);

// The shared decoder; `Unit` is the character type of the source text.
template <typename Unit>
class BasicBase64InStream : public InputStream {
 public:
  explicit BasicBase64InStream(InputStream* source = nullptr) : source_(source) {}

  // Attaches a source and restarts decoding from an empty state.
  void SetSource(InputStream* source);

  void Read(void* buffer, int32_t n) override;
  bool AtEnd() override;
  int32_t Remaining() override { return -1; }

 private:
  static constexpr int32_t kInputCapacity = 256;
  void RefillInput();
  bool ReadQuad(uint8_t symbols[4]);
  void DecodeGroup();

  uint8_t group_[3] = {0, 0, 0};
  int32_t group_index_ = 0;
  int32_t group_count_ = 0;  // -1 once the encoded data has ended
  Unit input_[kInputCapacity] = {};
  int32_t input_index_ = 0;
  int32_t input_count_ = 0;
  InputStream* source_;
};

using Base64InStream = BasicBase64InStream<uint8_t>;
using UniBase64InStream = BasicBase64InStream<char16_t>;

extern template class BasicBase64InStream<uint8_t>;
extern template class BasicBase64InStream<char16_t>;

}  // namespace signing
