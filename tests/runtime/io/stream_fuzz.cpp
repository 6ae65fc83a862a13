// Outside bytes read through the stream layer: hexadecimal text, typed values in both byte
// orders, lines and number texts. Every reader must stop cleanly at the end of the data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/failure.h"
#include "runtime/core/object.h"
#include "runtime/io/field_stream.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/number_text.h"
#include "runtime/io/text_stream.h"

namespace {

std::shared_ptr<HeapStream> HeapOf(const uint8_t* data, size_t size) {
  return HeapStream::Holding({data, size});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;

  auto hex = NewFilter<HexFilter>(HeapOf(data, size));
  uint8_t bytes[97];
  for (;;) {
    int32_t n = sizeof bytes;
    if (hex->Read(n, bytes) || n == 0) break;
  }

  auto heap = HeapOf(data, size);
  auto big = NewFilter<Filter>(heap);
  auto little = NewFilter<PCFilter>(heap);
  TryWithFrame(
      [&] {
        for (;;) {
          MStreamReadShort(*big);
          MStreamReadLong(*little);
          int16_t shorts[3];
          MStreamReadShorts(*big, 3, shorts);
        }
      },
      [](int16_t, int32_t) {});

  // Objects read by their field formats from the bytes; counts must be checked against the
  // data before anything is allocated.
  InstallAtomStreamMethods();
  static constexpr ClassId kClasses[] = {kClassULArray, kClassMString, kClassZoviPoint,
                                         kClassKernZone, kClassPointArray, kClassGlyphPoints,
                                         kClassBitmap, kClassStyleTable};
  if (size > 0) {
    auto objects = NewFilter<Filter>(HeapOf(data + 1, size - 1));
    ClassId cls = kClasses[data[0] % (sizeof kClasses / sizeof kClasses[0])];
    ObjRef obj = kNullObject;
    TryWithFrame([&] { obj = AtomReadObject(cls, *objects, nullptr); }, [](int16_t, int32_t) {});
    if (obj != kNullObject) DisposeHandle(obj);
  }

  auto lines = HeapOf(data, size);
  std::string line;
  while (StreamReadLine(*lines, line) == 0) {
    Fixed value;
    TextToFixed(line, value);
  }
  Fixed value;
  TextToFixed(line, value);
  return 0;
}
