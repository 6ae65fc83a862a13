// Fuzzes the PostScript font reader: bytes from outside run as a font program in the
// restricted interpreter and converted into a font, with dialogs that always answer (the
// high-resolution outlines; a custom Multiple Master instance). Failures are fine; nothing
// may crash, run away or stay alive after the read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/fontio/mm_instance.h"
#include "app/fontio/ps_font_read.h"
#include "model/hints/hints.h"
#include "postscript/executive.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/io/io_context.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/xform.h"

namespace {

fontio::GlyphOutlines HighResolution() { return fontio::GlyphOutlines::kHighResolution; }
bool CustomInstance(const fontio::MMInstanceSetup& setup, fontio::MMInstanceChoice& choice) {
  choice.master = setup.masterCount;
  choice.custom = true;
  return true;
}

void SetUpOnce() {
  static const bool ready = [] {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterStreamClasses();
    RegisterHintClasses();
    RegisterPostScriptClasses();
    InternTagNames();
    fontio::SetGlyphOutlinesDialog(HighResolution);
    fontio::SetMMInstanceDialog(CustomInstance);
    // One read makes every process-wide object the reader uses, so that all of them exist
    // before the exit handler is registered and are still there when it frees them.
    constexpr std::string_view kWarmUp = "/F 4 dict def F begin /FontType 3 def end /F F definefont pop";
    TryWithFrame([&] { Release(Retain(fontio::ReadPostScriptFont({reinterpret_cast<const uint8_t*>(kWarmUp.data()), kWarmUp.size()}))); },
                 [](int16_t, int32_t) {});
    Io();
    std::atexit([] {
      ShutdownPostScript();
      FreeTagNames();
      ShutdownCollections();
    });
    return true;
  }();
  (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  const size_t live = LiveHandleCount();
  ObjRef font = kNullObject;
  TryWithFrame([&] { font = fontio::ReadPostScriptFont({data, size}); }, [](int16_t, int32_t) {});
  if (font != kNullObject) Release(Retain(font));
  // Everything the program made goes with the read, objects that hold themselves included.
  if (LiveHandleCount() != live) {
    std::fprintf(stderr, "objects left after the read: %zu before, %zu after\n", live, LiveHandleCount());
    std::abort();
  }
  return 0;
}
