// Feeds outside text to the reading of feature text into feature blocks, then writes the
// blocks back and reads that again, so that what was cut out is also written and re-read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bytes/reader.h"
#include "fontlib/layout/feature_text.h"
#include "fontlib/layout/layout_data.h"

using namespace fontlib::layout;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OT_DATA first;
  bytes::Reader input(data, size);
  // The length asked for may exceed what there is; the reader gives what it has.
  first.ParseFeatureText(input, size + 16);
  std::string text;
  WriteLanguageSystems(text, first);
  first.WriteFeaturesExcept(text, size > 0 && data[0] & 1 ? "kern" : "");
  HoldsInclude(text);
  OT_DATA second;
  bytes::Reader again(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  second.ParseFeatureText(again, text.size());
  return 0;
}
