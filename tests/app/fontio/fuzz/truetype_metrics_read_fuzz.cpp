// Fuzzes the TrueType metrics reader: widths, kerning pairs and dimensions of a file from
// outside taken into a fresh font of each run. Damaged files read as nothing; nothing may
// crash or run away.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/fontio/truetype_metrics_read.h"
#include "tests/app/fontio/fuzz/fuzz_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ObjRef font = fontio::fuzzing::NewFuzzFont();
  fontio::TrueTypeMetricsRead(font, std::span<const uint8_t>(data, size), 0x13);
  fontio::fuzzing::FreeFuzzFont(font);
  return 0;
}
