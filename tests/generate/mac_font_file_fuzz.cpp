// Fuzzes the listing of a resource fork's 'sfnt' resources and the reading of their data:
// every entry's data must lie inside the bytes; nothing may crash or run away.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "generate/mac_font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mac::MacStream stream(std::vector<uint8_t>(data, data + size));
  for (const generate::SfntResource& r : generate::ListSfntResources(stream)) {
    const std::vector<uint8_t> bytes = generate::SfntResourceData(stream, r.offset);
    if (bytes.size() + 4 > size) std::abort();
  }
  return 0;
}
