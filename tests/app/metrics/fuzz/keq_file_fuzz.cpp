// Any bytes as a kerning equivalence file: the reader may refuse the text with a failure but
// never reads outside it, and every row it keeps holds valid UTF-8 and only valid flags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/metrics/equivalence_files.h"
#include "bytes/utf.h"
#include "runtime/core/failure.h"

namespace m = ::app::metrics;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void Kern(std::span<const uint8_t> data) {
  std::vector<m::KernEquRow> rows;
  TryWithFrame([&] { m::ReadKernEquText(data, rows); }, [](int16_t, int32_t) {});
  for (const m::KernEquRow& row : rows) {
    Require(bytes::IsValidUtf8(row.first) && bytes::IsValidUtf8(row.second));
    Require((row.first_flags & ~m::kKernEquLinkAll) == 0 && (row.second_flags & ~m::kKernEquLinkAll) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Kern(std::span<const uint8_t>(data, size));
  return 0;
}
