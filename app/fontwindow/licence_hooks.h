// The font-licence metadata's part in the glyph windows' lives: the warning shown when a
// font's licence restricts editing, the hook after a font or outline window opened, and the
// warning's end with its window. The licence-metadata windows install them at start-up; until
// then a window opens and closes without them (nothing is shown).
#pragma once

#include <functional>

#include "runtime/core/object.h"

namespace fontwindow {

struct LicenceHooks {
  std::function<void(ObjRef window)> after_window_opened;
  std::function<void(ObjRef font, ObjRef file, ObjRef window)> warn_on_open;
  std::function<void(ObjRef font, ObjRef window)> forget_window_font;
  std::function<void(ObjRef window)> close_warning_of;
};
void SetLicenceHooks(LicenceHooks hooks);

void EparAfterWindowOpened(ObjRef window);
// The warning for the font opened from the file (or none) in the window.
void EparWarnOnOpen(ObjRef font, ObjRef file, ObjRef window);
// The font leaves the list of fonts whose warning was shown, when the window is a font window.
void EparForgetWindowFont(ObjRef font, ObjRef window);
// Closes the licence warning when it is attached to the window.
void EparCloseWarningOf(ObjRef window);

}  // namespace fontwindow
