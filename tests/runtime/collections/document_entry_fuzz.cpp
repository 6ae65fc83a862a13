// Fuzz entry point: the program's document entry points, FontCanReadDocument (the test made
// before a document is opened) and FontReadDocument (which reads it through the one document
// filter, failures reported, not raised). Every input must end without a crash; a document
// that reads is released again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/collections/collections.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/object_stream.h"

namespace {

StreamRef StreamOver(const uint8_t* data, size_t size) {
  return HeapStream::Holding({data, size});
}

}  // namespace

// Documents may tie objects into reference cycles that counting never frees; the database
// reader's own target checks what is left behind, this one only the entry points.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  RegisterCollectionClasses();
  InitClasses();
  ObjRef root = kNullObject;
  // The few failures the entry point passes on (Cancel, memory) end the input.
  TryWithFrame(
      [&] {
        FontCanReadDocument(StreamOver(data, size));
        root = FontReadDocument(StreamOver(data, size));
      },
      [](int16_t, int32_t) {});
  if (root != kNullObject) Release(root);
  return 0;
}
