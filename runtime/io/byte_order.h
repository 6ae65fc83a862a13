// Byte-order helpers and typed transfers on any stream.
#pragma once

#include <cstdint>

#include "bytes/byte_swap.h"
#include "runtime/io/stream.h"

// Stores each value of the area in big-endian order in place (reverses the bytes of each
// value on this little-endian host).
void SwapShorts(void* area, int32_t n);
void SwapLongs(void* area, int32_t n);
using bytes::SwapLong;
using bytes::SwapShort;
inline uint16_t SwapShortValue(uint16_t value) { return SwapShort(value); }
inline uint32_t SwapLongValue(uint32_t value) { return SwapLong(value); }

// Reads n bytes; raises kErrShortRead when fewer arrive or the read reports the end.
void StreamReadExact(MStream& s, int32_t n, void* buffer);
int16_t StreamReadShortBE(MStream& s);
int32_t StreamReadLongBE(MStream& s);
int16_t StreamReadShortLE(MStream& s);
int32_t StreamReadLongLE(MStream& s);

void StreamWriteShortBE(MStream& s, int16_t value);
void StreamWriteLongBE(MStream& s, int32_t value);
void StreamWriteShortLE(MStream& s, int16_t value);
void StreamWriteLongLE(MStream& s, int32_t value);

// Array transfers: one read or write of the whole run. Writes swap the caller's buffer and
// restore it afterwards, also when the write raises. Reads do not check the count.
void StreamWriteShortsBE(MStream& s, int32_t n, int16_t* buffer);
void StreamWriteLongsBE(MStream& s, int32_t n, int32_t* buffer);
void StreamWriteShortsLE(MStream& s, int32_t n, int16_t* buffer);
void StreamWriteLongsLE(MStream& s, int32_t n, int32_t* buffer);
void StreamReadShortsBE(MStream& s, int32_t n, int16_t* buffer);
void StreamReadLongsBE(MStream& s, int32_t n, int32_t* buffer);
void StreamReadShortsLE(MStream& s, int32_t n, int16_t* buffer);
void StreamReadLongsLE(MStream& s, int32_t n, int32_t* buffer);
