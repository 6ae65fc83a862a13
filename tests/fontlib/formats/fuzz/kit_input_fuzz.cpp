// Feeds outside bytes to what the font development kit's client reads: PFB segment framing
// (the buffer size taken from the first byte), the kit's output lines turned into the
// problems log, and feature text searched for a 'kern' feature.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fontlib/formats/kern_feature_block.h"
#include "fontlib/formats/kit_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t buffer = 1 + data[0] * 4u;
  std::span<const uint8_t> rest(data + 1, size - 1);
  std::vector<size_t> pieces;
  if (auto segments = fontlib::ReadPfbSegments(rest, buffer, &pieces)) {
    size_t total = 0;
    for (size_t n : pieces) total += n;
    if (total != segments->size()) __builtin_trap();
  }
  const std::string text(rest.begin(), rest.end());
  (void)fontlib::KitLogFromOutput(text);
  (void)fontlib::HasKernFeature(text);
  return 0;
}
