// Reads arbitrary bytes as an OpenType font into a document font and frees it again.
#include <cstddef>
#include <cstdint>

#include "bridge/opentype_reader.h"
#include "bridge/received_fonts.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/document/encoding_loader.h"
#include "model/hints/hints.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/preferences.h"
#include "runtime/io/memory_streams.h"
#include "runtime/numeric/xform.h"

namespace {

// The classes and lists a document font needs, registered once (the corpus replay of the
// ordinary test run calls no initializer of its own).
bool RegisterOnce() {
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterHintClasses();
  bitmaps::RegisterBitmapClasses();
  InternTagNames();
  SetPreferenceStore({[](int) -> intptr_t { return 0; }, [](int) -> void* { return nullptr; }, []() -> int16_t { return 0; }});
  LoadEncodingLists();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = RegisterOnce();
  (void)registered;
  HeapStream heap;
  otf::IOMStream stream(heap);
  stream.Write(data, size);
  stream.Seek(0);
  bridge::FreeReceivedFonts(bridge::ReadOpenTypeFont(stream));
  return 0;
}
