// Drives the checked reader and the UTF codec with arbitrary bytes: every read must stay
// inside the data, and text must survive a UTF-16 round trip once decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bytes/reader.h"
#include "bytes/utf.h"
#include "bytes/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bytes::Reader r(data, size);
  bytes::Writer w;
  // A seek may go back, so the steps are counted: the input chooses them, and one that
  // seeks to its own start would otherwise run for ever.
  for (std::size_t steps = 0; steps < 4 * size + 16 && r.ok() && r.remaining() > 0; ++steps) {
    switch (r.U8() % 8) {
      case 0: w.U16(r.U16()); break;
      case 1: w.U32LE(r.U32LE()); break;
      case 2: {
        bytes::Reader sub = r.Sub(r.U16(), r.U16());
        if (sub.ok()) w.Bytes(sub.View(sub.size() / 2));
        break;
      }
      case 3: r.Seek(r.U16()); break;
      case 4: w.UBig(r.U8(), r.U8() % 6); break;
      case 5: r.Skip(r.U8()); break;
      case 6: if (r.CanRead(r.U8(), r.U8())) w.Bytes(r.View(r.U8())); break;
      default: w.I16(r.I32()); break;
    }
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::u16string wide = bytes::Utf8ToUtf16(text);
  const std::string back = bytes::Utf16ToUtf8(wide);
  if (bytes::Utf8ToUtf16(back) != wide) std::abort();
  if (bytes::IsValidUtf8(text) && back != text) std::abort();
  const std::u16string units(reinterpret_cast<const char16_t*>(data), size / 2);
  if (!bytes::IsValidUtf8(bytes::Utf16ToUtf8(units))) std::abort();
  if (bytes::Utf8PrefixLength(text, size / 2) > size / 2) std::abort();
  return 0;
}
