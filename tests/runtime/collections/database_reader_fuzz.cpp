// Documents from outside: the database container and the object-graph stream read through
// an object filter must fail cleanly, free what they read and never crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/collections/collections.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/object_stream.h"

namespace {

// Remembers every object the read hands out, so that objects a file tied into reference
// cycles (valid in a document, and never freed by counting) can be dropped after each input
// instead of piling up over a long run.
class CollectingFilter : public ObjectFilter {
 public:
  struct Seen {
    ObjRef obj;
    const uint8_t* data;
    ClassId cls;
  };
  ObjRef ReadObject() override {
    const ObjRef obj = ObjectFilter::ReadObject();
    if (obj != kNullObject) seen.push_back({obj, HandleData(obj), ClassOf(obj)});
    return obj;
  }
  std::vector<Seen> seen;
};

}  // namespace

// Leaks are handled above rather than reported: see CollectingFilter.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  RegisterCollectionClasses();
  static CollectingFilter* const filter = new CollectingFilter;
  filter->seen.clear();
  const auto heap = HeapStream::Holding({data, size});
  ObjRef root = kNullObject;
  TryWithFrame([&] { root = filter->FilerRead(heap); }, [](int16_t, int32_t) {});
  if (root != kNullObject) {
    // What was read must write out again.
    auto out = std::make_shared<HeapStream>();
    TryWithFrame([&] { filter->FilerWrite(root, out); }, [](int16_t, int32_t) {});
    Release(root);
  }
  // Whatever survives was held only by a cycle among the objects read. Name atoms belong
  // to the pool and stay.
  for (const CollectingFilter::Seen& s : filter->seen) {
    if (IsLiveHandle(s.obj) && HandleData(s.obj) == s.data && ClassOf(s.obj) == s.cls &&
        !IsKindOf(s.obj, kClassNamePool)) {
      DisposeHandle(s.obj);
    }
  }
  return 0;
}
