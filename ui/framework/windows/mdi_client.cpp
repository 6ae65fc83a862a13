#include "ui/framework/windows/mdi_client.h"

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/windows/window.h"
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

HWND CreateDocumentChild(HWND client, uint32_t self, const char16_t* className, int x, int y,
                         int width, int height, DWORD style) {
  MDICREATESTRUCTW create{
      className, u"", nullptr, x, y, width, height, style, static_cast<LPARAM>(self)};
  HWND hwnd = reinterpret_cast<HWND>(
      SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  if (hwnd == nullptr) Failure(kErrNotEnoughMemory, 0);
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
  SetWindowHandleField(self, hwnd);
  return hwnd;
}

}  // namespace ui::framework
