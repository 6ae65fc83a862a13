// Window-layer calls of the framework that the window layer does not offer yet, in one place;
// each is listed in docs/pending-services.md with what it does until then.
#pragma once

#include "winapi/win_types.h"

namespace ui::framework {

// GetScrollPos of a scroll-bar control: raises the pending-service failure until the
// window layer offers scroll-bar controls.
int ScrollBarControlPosition(HWND bar);

}  // namespace ui::framework
