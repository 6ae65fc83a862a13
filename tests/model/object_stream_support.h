// The document stream in memory for the model's tests: a root written to bytes and read back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/io/memory_streams.h"
#include "runtime/io/object_stream.h"

inline std::vector<uint8_t> SaveToBytes(ObjRef root) {
  auto file = std::make_shared<HeapStream>();
  ObjectFilter filter;
  filter.FilerWrite(root, file);
  return std::vector<uint8_t>(file->Bytes().begin(), file->Bytes().end());
}

// The root read from the bytes, retained for the caller.
inline ObjRef LoadFromBytes(const std::vector<uint8_t>& bytes) {
  ObjectFilter filter;
  return filter.FilerRead(HeapStream::Holding(bytes));
}
