// Small helpers shared by the signing tests: hex fixtures and expected-error checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "signing/error.h"

namespace signing_test {

using Bytes = std::vector<uint8_t>;

// "30 82 01 00" -> {0x30, 0x82, 0x01, 0x00}; spaces are ignored.
inline Bytes Hex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline std::string ToHex(const uint8_t* data, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

inline std::string ToHex(const Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }

// The code of the `signing::error` that `body` throws, or 0 when it throws none.
template <typename Body>
int32_t ThrownCode(Body&& body) {
  try {
    body();
  } catch (const signing::error& e) {
    return e.code;
  }
  return 0;
}

}  // namespace signing_test
