// Fuzzes the AFM and metrics-file reader: text from outside read into a fresh font of each
// run, with every flag. Failures are fine; nothing may crash or run away.
#include <cstddef>
#include <cstdint>

#include "app/fontio/afm_read.h"
#include "app/fontio/pfm_read.h"
#include "runtime/core/failure.h"
#include "tests/app/fontio/fuzz/fuzz_font.h"
#include "runtime/io/memory_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ObjRef font = fontio::fuzzing::NewFuzzFont();
  HeapStream text;
  int32_t count = static_cast<int32_t>(size);
  text.Write(count, data);
  text.SetPosition(0);
  const uint32_t flags = fontio::kMetricsWidths | fontio::kMetricsKerning | fontio::kMetricsAscentDescent;
  TryWithFrame([&] { fontio::AFMRead(font, &text, flags); }, [](int16_t, int32_t) {});
  fontio::fuzzing::FreeFuzzFont(font);
  return 0;
}
