// The stream protocol, filters and their typed transfers.
#include "runtime/io/stream.h"

#include <bit>

#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/byte_order.h"

// Base answer for a stream with no object transfer: the failure is what callers see, and the null
// return only completes the signature.
ObjRef MStream::ReadObject() {
  Failure(kErrNoMethod, 0);
  return kNullObject;
}

void MStream::WriteObject(ObjRef) { Failure(kErrNoMethod, 0); }

void MStream::WriteClassRef(ClassId) {
  PendingService("class references of the object-graph stream", "the object-graph stream");
}

ClassId MStream::ReadClassRef(uint16_t) {
  PendingService("class references of the object-graph stream", "the object-graph stream");
  return kNoClass;
}

void MStreamClose(MStream& s) { s.Close(); }
int32_t MStreamGetEnd(MStream& s) { return s.GetEnd(); }
int32_t MStreamGetPosition(MStream& s) { return s.GetPosition(); }
void MStreamOpen(MStream& s, uint16_t mode) { s.Open(mode); }
// The count travels by reference, so the caller's variable holds the request on entry and the
// number read on return; the pointer must not be null.
bool MStreamRead(MStream& s, int32_t* count, void* buffer) { return s.Read(*count, buffer); }
int32_t MStreamSetPosition(MStream& s, int32_t position) { return s.SetPosition(position); }
int32_t MStreamWrite(MStream& s, int32_t* count, const void* data) {
  return s.Write(*count, data);
}

// Each forwarder below dereferences next_ directly, so a filter needs a next stream before any of
// them is called.
void Filter::Close() { next_->Close(); }
int32_t Filter::GetEnd() { return next_->GetEnd(); }
int32_t Filter::GetPosition() { return next_->GetPosition(); }
void Filter::Open(uint16_t mode) { next_->Open(mode); }
bool Filter::Read(int32_t& count, void* buffer) { return next_->Read(count, buffer); }
int32_t Filter::SetPosition(int32_t position) { return next_->SetPosition(position); }
int32_t Filter::Write(int32_t& count, const void* data) { return next_->Write(count, data); }
// Object and class-reference calls travel down the chain until some stream overrides them; if none
// does, they end in the MStream versions above.
ObjRef Filter::ReadObject() { return next_->ReadObject(); }
void Filter::WriteObject(ObjRef obj) { next_->WriteObject(obj); }
void Filter::WriteClassRef(ClassId cls) { next_->WriteClassRef(cls); }
ClassId Filter::ReadClassRef(uint16_t stored) { return next_->ReadClassRef(stored); }

// Only the 32-bit pattern is reinterpreted, after the long read has settled the byte order:
// 0x3F800000 becomes 1.0f.
float MStreamReadFloat(Filter& f) { return std::bit_cast<float>(MStreamReadLong(f)); }

// The helper is given f itself, so an overridden Read takes part. Bytes 01 02 give 258 (0x0102) in
// big-endian order and 513 (0x0201) in little-endian order.
int16_t MStreamReadShort(Filter& f) {
  return f.LittleEndian() ? StreamReadShortLE(f) : StreamReadShortBE(f);
}

void MStreamReadShorts(Filter& f, int32_t n, int16_t* buffer) {
  if (f.LittleEndian()) {
    StreamReadShortsLE(f, n, buffer);
  } else {
    StreamReadShortsBE(f, n, buffer);
  }
}

int32_t MStreamReadLong(Filter& f) {
  return f.LittleEndian() ? StreamReadLongLE(f) : StreamReadLongBE(f);
}

void MStreamReadLongs(Filter& f, int32_t n, int32_t* buffer) {
  if (f.LittleEndian()) {
    StreamReadLongsLE(f, n, buffer);
  } else {
    StreamReadLongsBE(f, n, buffer);
  }
}

void MStreamWriteFloat(Filter& f, float value) {
  MStreamWriteLong(f, std::bit_cast<int32_t>(value));
}

void MStreamWriteShort(Filter& f, int16_t value) {
  if (f.LittleEndian()) {
    StreamWriteShortLE(f, value);
  } else {
    StreamWriteShortBE(f, value);
  }
}

void MStreamWriteShorts(Filter& f, int32_t n, int16_t* buffer) {
  if (f.LittleEndian()) {
    StreamWriteShortsLE(f, n, buffer);
  } else {
    StreamWriteShortsBE(f, n, buffer);
  }
}

void MStreamWriteLong(Filter& f, int32_t value) {
  if (f.LittleEndian()) {
    StreamWriteLongLE(f, value);
  } else {
    StreamWriteLongBE(f, value);
  }
}

void MStreamWriteLongs(Filter& f, int32_t n, int32_t* buffer) {
  if (f.LittleEndian()) {
    StreamWriteLongsLE(f, n, buffer);
  } else {
    StreamWriteLongsBE(f, n, buffer);
  }
}

ObjRef MStreamReadObject(Filter& f) { return f.ReadObject(); }
void MStreamWriteObject(Filter& f, ObjRef obj) { f.WriteObject(obj); }

int32_t FilterGetFlags(const Filter& f) { return f.Flags(); }
void FilterSetFlags(Filter& f, int32_t flags) { f.SetFlags(flags); }
StreamRef FilterGetStream(const Filter& f) { return f.Next(); }
void FilterSetStream(Filter& f, StreamRef stream) { f.SetNext(std::move(stream)); }

void FilterRemove(Filter& f) {
  // The cast also gives null for an empty next pointer, so a filter with nothing behind it is left
  // unchanged.
  auto* removed = dynamic_cast<Filter*>(f.Next().get());
  if (removed == nullptr) return;  // the end of the chain is not a filter
  StreamRef keep = f.Next();       // holds the removed filter until it is unlinked
  // With a chain A, B, C and f as A, this links A to C. SetNext takes its argument by value, so C
  // gains a reference before A lets go of B.
  f.SetNext(removed->Next());
}
