// Any bytes as auto kern's pairs file: the file is read through the metrics readers into a
// scratch font; the reader answers a kerning dictionary with at least one pair or raises, and
// the font it reads for keeps its own pairs whatever the file holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/metrics/kern_pairs_file.h"
#include "model/document/kerning.h"
#include "runtime/collections/dict.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/fontio/fuzz/fuzz_font.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::string& FilePath() {
  static const std::string path = "/tmp/pairs_file_fuzz." + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetEmUnitScales();
  const ObjRef font = fontio::fuzzing::NewFuzzFont();
  PutObject(font, kTagKernPairs, kTagHandOver, NewKerning());
  PutPair(TagObject(font, kTagKernPairs), 'A', 'B', -10 << 16);
  if (FILE* file = std::fopen(FilePath().c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  ObjRef pairs = kNullObject;
  TryWithFrame([&] { pairs = app::metrics::ReadKernPairsFile(font, FilePath()); }, [](int16_t, int32_t) {});
  if (pairs != kNullObject) {
    Require(DictGetCount(pairs) > 0);
    Release(pairs);
  }
  Require(DictGetCount(TagObject(font, kTagKernPairs)) == 1);
  std::remove(FilePath().c_str());
  fontio::fuzzing::FreeFuzzFont(font);
  return 0;
}
