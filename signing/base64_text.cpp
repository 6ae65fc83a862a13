/*
 * Converts between octets and Base64 text one line at a time. The encoder keeps its place and
 * leftover bits between calls, so a caller repeats NextLine until it answers false. The decoder
 * passes over lines until one consists of Base64 symbols, then gathers octets in its own buffer.
 * DecodeBase64Text drives it over a whole text and moves that buffer to the caller.
 */
#include "signing/base64_text.h"

#include <strings.h>

#include "signing/base64_streams.h"

namespace signing {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsBase64Symbol(char c) { return Base64Value(static_cast<uint8_t>(c)) <= 64; }

// A line of Base64 symbols, optionally followed by spaces or tabs.
bool IsBase64Line(std::string_view line) {
  size_t end = line.find_last_not_of(" \t");
  if (end == std::string_view::npos) return false;
  for (size_t i = 0; i <= end; ++i)
    if (!IsBase64Symbol(line[i])) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(" \t");
  return s.substr(begin, end - begin + 1);
}

bool SameWord(std::string_view a, const char* b) {
  return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

}  // namespace

bool Base64LineEncoder::NextLine(std::string& line) {
  line.clear();
  while (position_ < size_ || bit_count_ > 0) {
    if (position_ < size_) {
      bits_ = (bits_ << 8) | data_[position_++];
      bit_count_ += 8;
    } else {
      // The input is used up, so zero bits fill the last symbol. The single octet 0x41 gives Q and
      // leaves the bits 01; two rounds here make 010000, again Q, and padding then yields QQ==.
      bits_ <<= 2;
      bit_count_ += 2;
    }
    bits_ &= (1u << bit_count_) - 1;
    while (bit_count_ >= 6) {
      line += kAlphabet[(bits_ >> (bit_count_ - 6)) & 63];
      bit_count_ -= 6;
      // 72 symbols hold exactly 54 octets, so a full line leaves no bits over and needs no
      // padding.
      if (line.size() == kLineLength) return true;
    }
  }
  if (line.empty()) return false;
  while (line.size() % 4 != 0) line += '=';
  return true;
}

int32_t Base64LineDecoder::DecodeLine(std::string_view line) {
  if (!in_body_) {
    if (!IsBase64Line(line)) {
      // A MIME header line: only the transfer encoding matters.
      size_t colon = line.find(':');
      if (colon != std::string_view::npos &&
          SameWord(Trim(line.substr(0, colon)), "Content-transfer-encoding"))
        not_base64_ = !SameWord(Trim(line.substr(colon + 1)), "base64");
      return 0;
    }
    in_body_ = true;
    if (not_base64_) return -1;
  }
  if (line.empty() || static_cast<uint8_t>(line[0]) < '+') return bit_count_ > 0 ? -1 : 0;
  size_t before = output_.size();
  for (char c : line) {
    if (c == ' ') break;
    uint8_t value = Base64Value(static_cast<uint8_t>(c));
    // Octets already pushed stay in output_: QQ== answers -1 with 0x41 stored, so DecodeBase64Text
    // must take the buffer's size, not a sum of answers.
    if (value >= 64) return -1;
    bits_ = ((bits_ << 6) | value) & 0xFFFF;
    bit_count_ += 6;
    if (bit_count_ >= 8) {
      output_.push_back(static_cast<uint8_t>(bits_ >> (bit_count_ - 8)));
      bit_count_ -= 8;
    }
  }
  return static_cast<int32_t>(output_.size() - before);
}

int32_t DecodeBase64Text(std::string_view text, std::vector<uint8_t>& out) {
  Base64LineDecoder decoder;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // CR LF is split at both characters, which leaves an empty piece between them.
    if (line.empty()) continue;
    if (decoder.DecodeLine(line) < 0) break;
  }
  out = std::move(decoder.Output());
  return static_cast<int32_t>(out.size());
}

}  // namespace signing
