// Fuzz entry point: any bytes as the text file of a printed sample, read as the sheet reads
// them. The characters come back as UTF-16 whose surrogates pair up, and written as UTF-8 and
// read again they stay the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "bytes/text_conversion.h"
#include "generate/print_sample_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string units = generate::SampleFileUnits(std::span<const uint8_t>(data, size));
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] >= 0xE000) std::abort();
      ++i;
    } else if (u >= 0xDC00 && u < 0xE000) {
      std::abort();
    }
  }
  if (bytes::Utf8ToWide(bytes::WideToUtf8(units)) != units) std::abort();
  return 0;
}
