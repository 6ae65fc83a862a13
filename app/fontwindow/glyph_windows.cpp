#include "app/fontwindow/glyph_windows.h"

#include "runtime/core/pending_service.h"

namespace fontwindow {
namespace {

OutlineWindowOpener& Opener() {
  static OutlineWindowOpener opener;
  return opener;
}

}  // namespace

void SetOutlineWindowOpener(OutlineWindowOpener opener) { Opener() = std::move(opener); }

ObjRef DoOpenOutlineChar(ObjRef font_window, int32_t code) {
  if (!Opener()) PendingService("outline window of a glyph (DoOpenOutlineChar)", "outline window (app/outline)");
  return Opener()(font_window, code);
}

}  // namespace fontwindow
