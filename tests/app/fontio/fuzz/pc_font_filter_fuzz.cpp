// Fuzzes the PFB segment filter: the bytes as a segmented font file read in pieces whose
// sizes come from the first byte, and whole. Counts stay within what was asked and the data
// never exceeds the file; nothing may crash or run away.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/fontio/pc_font_filter.h"
#include "runtime/io/memory_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t chunk = 1 + data[0] % 64;
  const std::span<const uint8_t> file(data + 1, size - 1);
  fontio::PCFontFilter filter(HeapStream::Holding(file));
  std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
  size_t total = 0;
  for (bool ended = false; !ended;) {
    int32_t n = chunk;
    ended = filter.Read(n, buffer.data());
    if (n < 0 || n > chunk) std::abort();
    total += static_cast<size_t>(n);
    if (total > file.size() || (!ended && n != chunk)) std::abort();
  }
  if (fontio::PfbData(file).size() != (fontio::BeginsAsPfb(file) ? total : file.size())) std::abort();
  return 0;
}
