// The framework's few requests to the MDI client inside the main frame: making it, asking for
// the active document window, and closing or maximising one. Windows that are not documents
// of the client (the frame itself, windows of tests) are destroyed or maximised directly.
#pragma once

#include <cstdint>

#include "winapi/win_types.h"

namespace ui::framework {

// "MDICLIENT" inside the frame, listing its documents in `windowMenu` from `firstChildId` on.
HWND CreateMdiClient(HWND frame, HMENU windowMenu, UINT firstChildId);
// The active document window of the application's MDI client, or null.
HWND ActiveDocumentWindow();
void DestroyDocumentWindow(HWND hwnd);
void MaximizeDocumentWindow(HWND hwnd);
// A document window of `client` for the window object `self`: the class, outer rectangle and
// style given, the object as the creation parameter; the style is set again once the window is
// made (the client adds bits of its own) and the handle is stored in the object. Fails with
// "not enough memory" when the client makes no window.
HWND CreateDocumentChild(HWND client, uint32_t self, const char16_t* className, int x, int y,
                         int width, int height, DWORD style);

}  // namespace ui::framework
