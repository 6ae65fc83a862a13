// Byte streams and filter chains.
//
// `MStream` is the protocol of seven operations that every byte source and sink answers
// (files, memory, resources, printing). A `Filter` is a stream in front of another one, its
// next stream, which it holds (shares ownership of) from creation until it is freed; it
// passes the protocol down the chain and adds typed transfers of shorts, longs and floats
// in its byte order (big-endian; `PCFilter` little-endian). A chain is built by creating
// each filter with the stream it passes to; callers talk to the first object of the chain.
//
// A stream that does not implement an operation does nothing there (reads report the end).
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/core/object.h"

// Failure raised by exact reads that receive fewer bytes than asked ("an error occurred").
inline constexpr int16_t kErrShortRead = -201;

// Open modes.
inline constexpr uint16_t kStreamRead = 0;
inline constexpr uint16_t kStreamWrite = 1;
inline constexpr uint16_t kStreamUpdate = 2;

class Filter;

class MStream : public std::enable_shared_from_this<MStream> {
 public:
  virtual ~MStream() = default;

  // The stream as a filter, or null: asked once for every object a document writes or
  // reads, where a dynamic cast would cost more than the object's own fields.
  virtual Filter* AsFilter() { return nullptr; }

  virtual void Close() {}
  // The number of bytes in the stream.
  virtual int32_t GetEnd() { return 0; }
  virtual int32_t GetPosition() { return 0; }
  virtual void Open(uint16_t mode) {}
  // Reads up to `count` bytes; `count` receives the number read. True when nothing could be
  // read (at the end) or the read failed.
  virtual bool Read(int32_t& count, void* buffer) { return false; }
  virtual int32_t SetPosition(int32_t position) { return 0; }
  // Writes `count` bytes; `count` receives, and the result is, the number written.
  virtual int32_t Write(int32_t& count, const void* data) { return 0; }
  // Object transfers are answered by the object filter; plain streams raise kErrNoMethod.
  virtual ObjRef ReadObject();
  virtual void WriteObject(ObjRef obj);
  // Class references of the object stream: the class's name on its first use in the
  // stream, and the class of this program that a stored class number stands for.
  virtual void WriteClassRef(ClassId cls);
  virtual ClassId ReadClassRef(uint16_t stored);
};

using StreamRef = std::shared_ptr<MStream>;

// The protocol under the names callers use.
void MStreamClose(MStream& s);
int32_t MStreamGetEnd(MStream& s);
int32_t MStreamGetPosition(MStream& s);
void MStreamOpen(MStream& s, uint16_t mode);
bool MStreamRead(MStream& s, int32_t* count, void* buffer);
int32_t MStreamSetPosition(MStream& s, int32_t position);
int32_t MStreamWrite(MStream& s, int32_t* count, const void* data);

class Filter : public MStream {
 public:
  explicit Filter(StreamRef next) : next_(std::move(next)) {}

  Filter* AsFilter() final { return this; }

  void Close() override;
  int32_t GetEnd() override;
  int32_t GetPosition() override;
  void Open(uint16_t mode) override;
  bool Read(int32_t& count, void* buffer) override;
  int32_t SetPosition(int32_t position) override;
  int32_t Write(int32_t& count, const void* data) override;
  ObjRef ReadObject() override;
  void WriteObject(ObjRef obj) override;
  void WriteClassRef(ClassId cls) override;
  ClassId ReadClassRef(uint16_t stored) override;

  // Byte order of the typed transfers.
  virtual bool LittleEndian() const { return false; }
  // A copy of this filter (its own state included) in front of `next`.
  virtual std::shared_ptr<Filter> CloneOnto(StreamRef next) const { return CopyOnto(*this, next); }

  const StreamRef& Next() const { return next_; }
  void SetNext(StreamRef next) { next_ = std::move(next); }
  int32_t Flags() const { return flags_; }
  void SetFlags(int32_t flags) { flags_ = flags; }

 protected:
  template <class F>
  static std::shared_ptr<Filter> CopyOnto(const F& filter, StreamRef next) {
    auto copy = std::make_shared<F>(filter);
    copy->SetNext(std::move(next));
    return copy;
  }

 private:
  StreamRef next_;
  int32_t flags_ = 0;
};

// Little-endian typed transfers.
class PCFilter : public Filter {
 public:
  using Filter::Filter;
  bool LittleEndian() const override { return true; }
  std::shared_ptr<Filter> CloneOnto(StreamRef next) const override { return CopyOnto(*this, next); }
};

// A new filter of type F in front of `next`.
template <class F, class... Extra>
std::shared_ptr<F> NewFilter(StreamRef next, Extra&&... extra) {
  return std::make_shared<F>(std::move(next), std::forward<Extra>(extra)...);
}

// Typed transfers in the filter's byte order. Single-value reads raise kErrShortRead when
// fewer bytes arrive; array reads and all writes do not check the count.
float MStreamReadFloat(Filter& f);
int16_t MStreamReadShort(Filter& f);
void MStreamReadShorts(Filter& f, int32_t n, int16_t* buffer);
int32_t MStreamReadLong(Filter& f);
void MStreamReadLongs(Filter& f, int32_t n, int32_t* buffer);
void MStreamWriteFloat(Filter& f, float value);
void MStreamWriteShort(Filter& f, int16_t value);
// Writes n values with one transfer; the caller's buffer is restored to its byte order
// afterwards, also when the write raises.
void MStreamWriteShorts(Filter& f, int32_t n, int16_t* buffer);
void MStreamWriteLong(Filter& f, int32_t value);
void MStreamWriteLongs(Filter& f, int32_t n, int32_t* buffer);
ObjRef MStreamReadObject(Filter& f);
void MStreamWriteObject(Filter& f, ObjRef obj);

// Chain editing.
int32_t FilterGetFlags(const Filter& f);
void FilterSetFlags(Filter& f, int32_t flags);
StreamRef FilterGetStream(const Filter& f);
void FilterSetStream(Filter& f, StreamRef stream);
// Puts a new filter made by `make` (given the filter's next stream) between the filter and
// its next stream.
template <class Make>
void FilterInsert(Filter& f, Make&& make) {
  f.SetNext(make(f.Next()));
}
// Removes the next stream (which must be a filter) from the chain; it is released.
void FilterRemove(Filter& f);
