// Fuzz entry point: outside bytes as the kit autohinter's hinted glyph text, read into the
// hint records it delivers along the path; every record total must lie within the records.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fontlib/glyph/kit_bez.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto answer = fontlib::ReadKitAnswer(std::span<const uint8_t>(data, size));
  if (!answer) return 0;
  int32_t last = 0;
  for (const fontlib::KitElement& e : answer->elements) {
    if (e.total < last || e.total > static_cast<int32_t>(answer->records.size())) std::abort();
    last = e.total;
  }
  return 0;
}
