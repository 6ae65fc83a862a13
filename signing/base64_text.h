// Base64 text as exchanged with time-stamp services: a line encoder that cuts the text into
// lines of at most 72 characters, and a line decoder that skips MIME header lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace signing {

class Base64LineEncoder {
 public:
  static constexpr size_t kLineLength = 72;
  Base64LineEncoder(const uint8_t* data, int32_t n) : data_(data), size_(n) {}
  // The next line, padded with '=' when it is the last; false when nothing is left.
  bool NextLine(std::string& line);

 private:
  const uint8_t* data_;
  int32_t size_;
  int32_t position_ = 0;
  uint32_t bits_ = 0;
  int32_t bit_count_ = 0;
};

class Base64LineDecoder {
 public:
  // Decodes one line (without its line end). A negative answer means the data has ended
  // (padding, an invalid character, or a declared transfer encoding other than Base64);
  // otherwise the answer is the number of octets the line added.
  int32_t DecodeLine(std::string_view line);
  std::vector<uint8_t>& Output() { return output_; }

 private:
  bool in_body_ = false;
  bool not_base64_ = false;
  uint32_t bits_ = 0;
  int32_t bit_count_ = 0;
  std::vector<uint8_t> output_;
};

// Decodes a Base64 text of lines separated by CR or LF, optionally preceded by MIME header
// lines, into `out`; answers the number of octets.
int32_t DecodeBase64Text(std::string_view text, std::vector<uint8_t>& out);

}  // namespace signing
