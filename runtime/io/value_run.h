// A run of values on their way to a stream: encoded in the stream's byte order into one
// buffer and handed to the stream in a single write. Whatever the stream writes by itself
// (object references, class names) ends a run: the caller flushes before it, so the bytes
// reach the stream in the same order as one write per value would have put them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "bytes/writer.h"
#include "runtime/io/stream.h"

class ValueRun {
 public:
  explicit ValueRun(Filter& stream);
  ~ValueRun();
  ValueRun(const ValueRun&) = delete;
  ValueRun& operator=(const ValueRun&) = delete;

  Filter& Stream() { return stream_; }

  void Byte(uint8_t value) { out_.U8(value); }
  void Bytes(const void* data, size_t n) { out_.Bytes(data, n); }
  void Short(int16_t value) {
    if (little_) {
      out_.I16LE(value);
    } else {
      out_.I16(value);
    }
  }
  void Long(int32_t value) {
    if (little_) {
      out_.I32LE(value);
    } else {
      out_.I32(value);
    }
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
  Filter& stream_;
  bool little_;
  bytes::Writer out_;
};
