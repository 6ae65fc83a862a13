// Fuzz entry point: the check of raster font files that private font adds run first.
#include <cstddef>
#include <cstdint>

#include "winapi/font_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  winapi::CountRasterFonts({data, size});
  return 0;
}
