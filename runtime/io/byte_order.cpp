// Byte order: big-endian and little-endian transfers over any stream.
#include "runtime/io/byte_order.h"

#include <bit>
#include <cstring>

#include "bytes/reader.h"
#include "bytes/writer.h"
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

namespace {

template <int Size, class Read>
auto ReadField(MStream& s, Read read) {
  uint8_t b[Size] = {};
  StreamReadExact(s, Size, b);
  bytes::Reader in(b, Size);
  return read(in);
}

template <class Put>
void WriteField(MStream& s, Put put) {
  bytes::Writer out;
  put(out);
  int32_t count = static_cast<int32_t>(out.size());
  s.Write(count, out.bytes().data());
}

}  // namespace

int16_t StreamReadShortBE(MStream& s) {
  return ReadField<2>(s, [](bytes::Reader& in) { return in.I16(); });
}

int32_t StreamReadLongBE(MStream& s) {
  return ReadField<4>(s, [](bytes::Reader& in) { return in.I32(); });
}

int16_t StreamReadShortLE(MStream& s) {
  return ReadField<2>(s, [](bytes::Reader& in) { return in.I16LE(); });
}

int32_t StreamReadLongLE(MStream& s) {
  return ReadField<4>(s, [](bytes::Reader& in) { return in.I32LE(); });
}

void StreamWriteShortBE(MStream& s, int16_t value) {
  WriteField(s, [value](bytes::Writer& out) { out.I16(value); });
}

void StreamWriteLongBE(MStream& s, int32_t value) {
  WriteField(s, [value](bytes::Writer& out) { out.I32(value); });
}

void StreamWriteShortLE(MStream& s, int16_t value) {
  WriteField(s, [value](bytes::Writer& out) { out.I16LE(value); });
}

void StreamWriteLongLE(MStream& s, int32_t value) {
  WriteField(s, [value](bytes::Writer& out) { out.I32LE(value); });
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
