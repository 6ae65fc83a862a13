// What the stream tests share: the bytes a memory stream holds (as bytes or as text), and the
// failure code a body raises (0 when it ends normally).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"

inline std::string Text(const HeapStream& s) {
  auto b = s.Bytes();
  return std::string(b.begin(), b.end());
}

inline std::vector<uint8_t> StreamBytes(const HeapStream& s) {
  auto b = s.Bytes();
  return std::vector<uint8_t>(b.begin(), b.end());
}

inline int16_t FailureOf(const std::function<void()>& body) {
  int16_t code = 0;
  if (TryWithFrame(body, [&](int16_t c, int32_t) { code = c; })) return 0;
  return code;
}
