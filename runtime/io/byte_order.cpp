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

namespace {

// Swaps each of n values of Size bytes in place.
template <int Size>
void SwapRun(void* area, int32_t n) {
  static_assert(Size == 2 || Size == 4);
  if constexpr (Size == 2) {
    SwapShorts(area, n);
  } else {
    SwapLongs(area, n);
  }
}

// Writes a run of n values of Size bytes; big-endian values are written from the host's
// order and the buffer is left as it was, even when the write fails.
template <int Size, bool BigEndian>
void WriteRun(MStream& s, int32_t n, void* buffer) {
  int32_t bytes = RunBytes(n, Size);
  if (bytes < 0) return;
  if constexpr (BigEndian) {
    WriteSwapped(s, buffer, bytes, [&] { SwapRun<Size>(buffer, n); });
  } else {
    s.Write(bytes, buffer);
  }
}

// Reads a run of n values of Size bytes, turning big-endian values into the host's order.
template <int Size, bool BigEndian>
void ReadRun(MStream& s, int32_t n, void* buffer) {
  int32_t count = RunBytes(n, Size);
  if (count < 0) return;
  s.Read(count, buffer);
  if constexpr (BigEndian) SwapRun<Size>(buffer, n);
}

}  // namespace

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
  WriteRun<2, true>(s, n, buffer);
}

void StreamWriteLongsBE(MStream& s, int32_t n, int32_t* buffer) {
  WriteRun<4, true>(s, n, buffer);
}

void StreamWriteShortsLE(MStream& s, int32_t n, int16_t* buffer) {
  WriteRun<2, false>(s, n, buffer);
}

void StreamWriteLongsLE(MStream& s, int32_t n, int32_t* buffer) {
  WriteRun<4, false>(s, n, buffer);
}

void StreamReadShortsBE(MStream& s, int32_t n, int16_t* buffer) {
  ReadRun<2, true>(s, n, buffer);
}

void StreamReadLongsBE(MStream& s, int32_t n, int32_t* buffer) {
  ReadRun<4, true>(s, n, buffer);
}

void StreamReadShortsLE(MStream& s, int32_t n, int16_t* buffer) {
  ReadRun<2, false>(s, n, buffer);
}

void StreamReadLongsLE(MStream& s, int32_t n, int32_t* buffer) {
  ReadRun<4, false>(s, n, buffer);
}
