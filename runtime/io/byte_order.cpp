// Byte order: big-endian and little-endian transfers over any stream.
#include "runtime/io/byte_order.h"

#include <bit>
#include <cstring>

#include "runtime/core/failure.h"

static_assert(std::endian::native == std::endian::little, "the swaps assume a little-endian host");

namespace {

// Bytes of an n-value run; a negative or oversized count cannot be transferred (-1 should
// no failure frame take the failure).
int32_t RunBytes(int32_t n, int32_t size) {
  if (n < 0 || n > INT32_MAX / size) {
    Failure(kErrShortRead, 0);
    return -1;
  }
  return n * size;
}

template <class Swap>
void WriteSwapped(MStream& s, void* buffer, int32_t bytes, Swap swap) {
  swap();
  WithCleanupOnFailure(
      [&] {
        int32_t count = bytes;
        s.Write(count, buffer);
      },
      swap);
  swap();
}

}  // namespace

uint16_t SwapShort(uint16_t value) { return static_cast<uint16_t>((value << 8) | (value >> 8)); }

uint32_t SwapLong(uint32_t value) {
  return (value << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

void SwapShorts(void* area, int32_t n) {
  auto* bytes = static_cast<uint8_t*>(area);
  for (int32_t i = 0; i < n; ++i) std::swap(bytes[2 * i], bytes[2 * i + 1]);
}

void SwapLongs(void* area, int32_t n) {
  auto* bytes = static_cast<uint8_t*>(area);
  for (int32_t i = 0; i < n; ++i) {
    std::swap(bytes[4 * i], bytes[4 * i + 3]);
    std::swap(bytes[4 * i + 1], bytes[4 * i + 2]);
  }
}

void StreamReadExact(MStream& s, int32_t n, void* buffer) {
  int32_t count = n;
  bool at_end = s.Read(count, buffer);
  if (at_end || count < n) Failure(kErrShortRead, 0);
}

int16_t StreamReadShortBE(MStream& s) {
  uint8_t b[2] = {};
  StreamReadExact(s, 2, b);
  return static_cast<int16_t>((b[0] << 8) | b[1]);
}

int32_t StreamReadLongBE(MStream& s) {
  uint8_t b[4] = {};
  StreamReadExact(s, 4, b);
  return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) |
                              (uint32_t{b[2]} << 8) | b[3]);
}

int16_t StreamReadShortLE(MStream& s) {
  uint8_t b[2] = {};
  StreamReadExact(s, 2, b);
  return static_cast<int16_t>((b[1] << 8) | b[0]);
}

int32_t StreamReadLongLE(MStream& s) {
  uint8_t b[4] = {};
  StreamReadExact(s, 4, b);
  return static_cast<int32_t>((uint32_t{b[3]} << 24) | (uint32_t{b[2]} << 16) |
                              (uint32_t{b[1]} << 8) | b[0]);
}

void StreamWriteShortBE(MStream& s, int16_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  int32_t count = 2;
  s.Write(count, b);
}

void StreamWriteLongBE(MStream& s, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  int32_t count = 4;
  s.Write(count, b);
}

void StreamWriteShortLE(MStream& s, int16_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  int32_t count = 2;
  s.Write(count, b);
}

void StreamWriteLongLE(MStream& s, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  int32_t count = 4;
  s.Write(count, b);
}

void StreamWriteShortsBE(MStream& s, int32_t n, int16_t* buffer) {
  int32_t bytes = RunBytes(n, 2);
  if (bytes < 0) return;
  WriteSwapped(s, buffer, bytes, [&] { SwapShorts(buffer, n); });
}

void StreamWriteLongsBE(MStream& s, int32_t n, int32_t* buffer) {
  int32_t bytes = RunBytes(n, 4);
  if (bytes < 0) return;
  WriteSwapped(s, buffer, bytes, [&] { SwapLongs(buffer, n); });
}

void StreamWriteShortsLE(MStream& s, int32_t n, int16_t* buffer) {
  int32_t count = RunBytes(n, 2);
  if (count < 0) return;
  s.Write(count, buffer);
}

void StreamWriteLongsLE(MStream& s, int32_t n, int32_t* buffer) {
  int32_t count = RunBytes(n, 4);
  if (count < 0) return;
  s.Write(count, buffer);
}

void StreamReadShortsBE(MStream& s, int32_t n, int16_t* buffer) {
  int32_t count = RunBytes(n, 2);
  if (count < 0) return;
  s.Read(count, buffer);
  SwapShorts(buffer, n);
}

void StreamReadLongsBE(MStream& s, int32_t n, int32_t* buffer) {
  int32_t count = RunBytes(n, 4);
  if (count < 0) return;
  s.Read(count, buffer);
  SwapLongs(buffer, n);
}

void StreamReadShortsLE(MStream& s, int32_t n, int16_t* buffer) {
  int32_t count = RunBytes(n, 2);
  if (count < 0) return;
  s.Read(count, buffer);
}

void StreamReadLongsLE(MStream& s, int32_t n, int32_t* buffer) {
  int32_t count = RunBytes(n, 4);
  if (count < 0) return;
  s.Read(count, buffer);
}
