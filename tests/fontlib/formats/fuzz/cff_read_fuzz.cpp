// Feeds outside bytes to the CFF reader as a whole 'CFF ' table (INDEXes, DICTs with embedded
// charstrings, Private DICTs, charsets, encodings, FDSelect, Type 2 charstrings) and as an
// 'fvar' table.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fontlib/font/font.h"
#include "fontlib/formats/cff_reader.h"

using namespace fontlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> table(data, size);
  {
    FONT font(1);
    CFF_READER reader;
    reader.ReadFont(table, &font, nullptr);
  }
  FONT font(1);
  CFF_READER reader;
  reader.ReadFvar(table, &font);
  return 0;
}
