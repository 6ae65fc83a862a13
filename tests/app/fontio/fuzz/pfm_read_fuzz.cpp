// Fuzzes the PFM reader: widths and kerning pairs of a file from outside read into a fresh
// font of each run. Failures (files cut short) are fine; nothing may crash or run away.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/fontio/pfm_read.h"
#include "runtime/core/failure.h"
#include "tests/app/fontio/fuzz/fuzz_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ObjRef font = fontio::fuzzing::NewFuzzFont();
  TryWithFrame([&] { fontio::PFMRead(font, std::span<const uint8_t>(data, size), 3); }, [](int16_t, int32_t) {});
  fontio::fuzzing::FreeFuzzFont(font);
  return 0;
}
