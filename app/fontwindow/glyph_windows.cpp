/*
 * Opens a glyph's outline or bitmap window by calling an opener that other code has installed
 * beforehand, with one slot for each kind of window.
 */
#include "app/fontwindow/glyph_windows.h"

#include "app/fontwindow/font_win.h"
#include "app/fontwindow/licence_hooks.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/pending_service.h"

namespace fontwindow {
namespace {

// kKinds sizes the opener array, so a new kind belongs before it.
enum GlyphWindowKind { kOutline, kBitmap, kKinds };

GlyphWindowOpener& Opener(GlyphWindowKind kind) {
  static GlyphWindowOpener openers[kKinds];
  return openers[kind];
}

}  // namespace

void SetOutlineWindowOpener(GlyphWindowOpener opener) { Opener(kOutline) = std::move(opener); }
void SetBitmapWindowOpener(GlyphWindowOpener opener) { Opener(kBitmap) = std::move(opener); }

ObjRef DoOpenOutlineChar(ObjRef font_window, int32_t code) {
  // The slot is checked first because calling an empty std::function throws.
  if (!Opener(kOutline)) PendingService("outline window of a glyph (DoOpenOutlineChar)", "outline window (app/outline)");
  const ObjRef window = Opener(kOutline)(font_window, code);
  const ObjRef document = FontWinDoc(font_window);
  const ObjRef font = document != kNullObject ? TagObject(document, kTagFont) : kNullObject;
  // Both hooks need the window, so they run after the opener, the warning first. The font passed
  // is null when the font window has no document. Opening a bitmap window runs neither hook.
  EparWarnOnOpen(font, kNullObject, window);
  EparAfterWindowOpened(window);
  return window;
}

ObjRef DoOpenBitmapChar(ObjRef font_window, int32_t code) {
  if (!Opener(kBitmap)) PendingService("bitmap window of a glyph (DoOpenBitmapChar)", "bitmap windows (app/bitmaps)");
  return Opener(kBitmap)(font_window, code);
}

}  // namespace fontwindow
