// The framework's few requests to the MDI client inside the main frame: making it, asking for
// the active document window, and closing or maximising one. Windows that are not documents
// of the client (the frame itself, windows of tests) are destroyed or maximised directly.
#pragma once

#include "winapi/win_types.h"

namespace ui::framework {

// "MDICLIENT" inside the frame, listing its documents in `windowMenu` from `firstChildId` on.
HWND CreateMdiClient(HWND frame, HMENU windowMenu, UINT firstChildId);
// The active document window of the application's MDI client, or null.
HWND ActiveDocumentWindow();
void DestroyDocumentWindow(HWND hwnd);
void MaximizeDocumentWindow(HWND hwnd);

}  // namespace ui::framework
