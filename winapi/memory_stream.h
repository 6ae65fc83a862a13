// Movable global memory blocks and a read-write byte stream over one, as the picture loaders
// use them to hand resource bytes to the GDI+ decoder.
#pragma once

#include <cstddef>

#include "winapi/hresult.h"
#include "winapi/user.h"


constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
std::size_t GlobalSize(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);  // null on success

constexpr DWORD STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2;

// A byte stream with a position; reference counted.
class IStream {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Read(void* out, ULONG bytes, ULONG* read) = 0;
  virtual HRESULT Write(const void* in, ULONG bytes, ULONG* written) = 0;
  // Moves by `move` from the start, the current position or the end; the new position out.
  virtual HRESULT Seek(long long move, DWORD origin, unsigned long long* position) = 0;

 protected:
  virtual ~IStream() = default;
};

// A stream over a global memory block (a new block when null); the block is freed with the
// stream when `deleteOnRelease` is set.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream);
