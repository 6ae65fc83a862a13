#include "ui/framework/windows/mdi_client.h"

#include "ui/framework/app/application.h"
#include "winapi/mdi.h"

namespace ui::framework {
namespace {

// The MDI client when `hwnd` is one of its documents, else null.
HWND ClientOfDocument(HWND hwnd) {
  HWND client = MDIClientWindowHandle();
  return client && GetParent(hwnd) == client ? client : nullptr;
}

}  // namespace

HWND CreateMdiClient(HWND frame, HMENU windowMenu, UINT firstChildId) {
  CLIENTCREATESTRUCT create{windowMenu, firstChildId};
  return CreateWindowExW(0, u"MDICLIENT", nullptr,
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL |
                             MDIS_ALLCHILDSTYLES,
                         0, 0, 0, 0, frame, nullptr, nullptr, &create);
}

HWND ActiveDocumentWindow() {
  HWND client = MDIClientWindowHandle();
  return client ? reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

void DestroyDocumentWindow(HWND hwnd) {
  if (HWND client = ClientOfDocument(hwnd)) SendMessageW(client, WM_MDIDESTROY, WPARAM(hwnd), 0);
  else DestroyWindow(hwnd);
}

void MaximizeDocumentWindow(HWND hwnd) {
  if (HWND client = ClientOfDocument(hwnd)) SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(hwnd), 0);
  else ShowWindow(hwnd, SW_MAXIMIZE);
}

}  // namespace ui::framework
