// Outside bytes read through the database container: marker detection, the block scan and
// the zero-suppressed blocks must stop cleanly at every kind of damage.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/core/failure.h"
#include "runtime/io/database.h"
#include "runtime/io/memory_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const auto heap = HeapStream::Holding({data, size});
  static DatabaseFilter filter;
  TryWithFrame(
      [&] {
        filter.BeginRead(heap);
        uint8_t chunk[3000];
        for (;;) {
          int32_t want = sizeof chunk;
          filter.Read(want, chunk);
        }
      },
      [](int16_t, int32_t) {});
  filter.Detach();
  return 0;
}
