// Documents from outside: the database container and the object-graph stream read through
// the program's object filter must fail cleanly, free what they read and never crash.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/collections/collections.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/object_stream.h"

// A file may hold reference cycles (an object that refers to itself is a valid document);
// counting never frees them, so leaks are not findings of this target.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  RegisterCollectionClasses();
  auto heap = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(size);
  heap->Write(n, data);
  heap->SetPosition(0);
  ObjRef root = kNullObject;
  TryWithFrame([&] { root = DocumentObjectFilter().FilerRead(heap); }, [](int16_t, int32_t) {});
  if (root != kNullObject) {
    // What was read must write out again.
    auto out = std::make_shared<HeapStream>();
    TryWithFrame([&] { DocumentObjectFilter().FilerWrite(root, out); }, [](int16_t, int32_t) {});
    Release(root);
  }
  return 0;
}
