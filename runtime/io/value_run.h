// A run of values on their way to a stream: encoded in the stream's byte order into one
// buffer and handed to the stream in a single write. Whatever the stream writes by itself
// (object references, class names) ends a run: the caller flushes before it, so the bytes
// reach the stream in the same order as one write per value would have put them.
//
// Values are first gathered in a small area inside the run, which most runs (an object's
// id, class and fields) never outgrow; a longer run moves them on into a byte writer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes/byte_swap.h"
#include "bytes/writer.h"
#include "runtime/io/stream.h"

class ValueRun {
 public:
  explicit ValueRun(Filter& stream);
  ~ValueRun();
  ValueRun(const ValueRun&) = delete;
  ValueRun& operator=(const ValueRun&) = delete;

  Filter& Stream() { return stream_; }
  // Whether the stream stores values low byte first.
  bool LittleEndian() const { return little_; }

  void Byte(uint8_t value) { Gather(&value, 1); }
  void Bytes(const void* data, size_t n);
  void Short(int16_t value) {
    auto bits = static_cast<uint16_t>(value);
    if (swap_) bits = bytes::SwapShort(bits);
    Gather(&bits, 2);
  }
  void Long(int32_t value) {
    auto bits = static_cast<uint32_t>(value);
    if (swap_) bits = bytes::SwapLong(bits);
    Gather(&bits, 4);
  }
  void Float(float value) { Long(std::bit_cast<int32_t>(value)); }

  // Writes the values gathered so far; the run then starts empty. Like the stream's own
  // typed transfers, the write's count is not checked.
  void Flush();
  // Flushes, then writes the object reference through the stream.
  void Object(ObjRef obj);
  // Flushes, then has the stream write a class's name where it first appears.
  void ClassName(ClassId cls);

 private:
  static constexpr size_t kGatheredBytes = 256;

  void Gather(const void* data, size_t n) {
    if (gathered_ + n > kGatheredBytes) MoveGathered();
    std::memcpy(gathered_bytes_ + gathered_, data, n);
    gathered_ += n;
  }
  // The gathered bytes appended to the writer, which takes a kept buffer on first use.
  void MoveGathered();

  Filter& stream_;
  bool little_;
  bool swap_;  // the stream's byte order is not the machine's
  size_t gathered_ = 0;
  uint8_t gathered_bytes_[kGatheredBytes];
  bool holding_ = false;  // out_ holds a buffer taken for this run
  bytes::Writer out_;
};
