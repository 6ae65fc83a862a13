// The event loop, command dispatch and the offering of actions along the responder chains.
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/autosave.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/responder.h"
#include "winapi/mdi.h"
#include "winapi/menu.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

FrameworkState& G() { return FrameworkGlobals(); }

// Reports a failure to the application; a failure while reporting is dropped.
void NotifyApp(ObjRef app, int16_t code, int32_t extra) {
  TryWithFrame([&] { Send(app, kMsgMAppNotify, code, extra); }, [](int16_t, int32_t) {});
}

// The command code of an accelerator: the element whose identifier range holds the
// identifier, and the item's position from the element's first position.
uint32_t AcceleratorCode(uint16_t id) {
  const ObjRef menu = G().menuBar;
  const uint16_t element = uint16_t(Send(menu, kMsgMMenuGetElement, id));
  const uint16_t base = uint16_t(Send(menu, kMsgMMenuGetItemByElement, element));
  const uint16_t position = uint16_t(base + id - element);
  return (uint32_t(position) << 16) | element;
}

}  // namespace

BOOL PumpOneMessage(HWND frame, HWND client, HACCEL accelerators) {
  MSG msg{};
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  if (got == 0 || got == -1) return got;
  if (!TranslateMDISysAccel(client, &msg) && !TranslateAcceleratorW(frame, accelerators, &msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return got;
}

intptr_t AppEventLoop(uint32_t self, MessageArgs) {
  const int16_t level = AdjustRunLevel(self, 1);
  HWND frame = MainFrameWindowHandle();
  HWND client = MDIClientWindowHandle();
  HACCEL accelerators = LoadAcceleratorsW(nullptr, u"ACCEL");
  ArmAutosaveTimer();
  if (level == 0) return 0;
  bool quit = false;
  while (!quit) {
    // Each pass has its own failure frame: whatever fails while a message is handled is
    // reported to the application once, and the next pass begins.
    TryWithFrame(
        [&] {
          MSG peeked{};
          while (PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE)) {
            if (PumpOneMessage(frame, client, accelerators) == 0) {
              quit = true;
              return;
            }
          }
          RunIdle(self);
          MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
        },
        [&](int16_t code, int32_t extra) {
          NotifyApp(self, code, extra);
          SetLastFailure(0, 0);
        });
  }
  if (accelerators) DestroyAcceleratorTable(accelerators);
  return 0;
}

bool DispatchMenuItem(const AppEvent& event, UINT id) {
  if (id == 0xFFFFFFFF) return false;  // a submenu
  if (id >= kFirstWindowListId) {
    SendMessageW(event.hwnd, WM_COMMAND, id, 0);
    return false;
  }
  if (!G().menuBar) return false;
  const uint32_t code = (uint32_t(event.wParam) << 16) | (id & 0xFFFF);
  bool cancelled = false;
  TryWithFrame([&] { MenuExecute(G().menuBar, code); },
               [&](int16_t failure, int32_t extra) {
                 if (failure != kErrNone) Failure(failure, extra);
                 cancelled = true;  // the user's Cancel ends the command silently
               });
  return !cancelled;
}

intptr_t AppDispatchEvent(uint32_t self, MessageArgs args) {
  const AppEvent* event = args.Ptr<AppEvent>(0);
  if (!event) return 0;
  if (event->message == WM_COMMAND) {
    const uint16_t id = LOWORD(event->wParam);
    if (id >= kFirstWindowListId) {
      DefFrameProcW(event->hwnd, MDIClientWindowHandle(), event->message, event->wParam, event->lParam);
      return 0;
    }
    if (!G().menuBar) return 0;  // no menu bar: no command to choose
    const uint32_t code = HIWORD(event->wParam) != 0 ? AcceleratorCode(id) : id;
    MenuExecute(G().menuBar, code);
  } else if (event->message == WM_MENUCOMMAND) {
    const UINT id = GetMenuItemID(reinterpret_cast<HMENU>(event->lParam), int(event->wParam));
    if (!DispatchMenuItem(*event, id)) return 0;
  } else {
    return 0;
  }
  Send(self, kMsgMAppMarkForUpdate);
  UpdateIfAutomatic();
  HWND repaint = G().mainWindow ? WindowHandleOf(G().mainWindow) : event->hwnd;
  InvalidateRect(repaint, nullptr, TRUE);
  return 0;
}

intptr_t AppPerformAction(uint32_t self, MessageArgs args) {
  const ObjRef target = args.Obj(0);
  const MessageId message = MessageId(args.Int(1));
  const int32_t argument = args.Int(2);
  const int16_t shortArgument = int16_t(args.Int(3));
  if (message == 0) return 0;
  if (target) {
    Send(target, message, argument, int32_t(shortArgument));
    return 0;
  }
  const auto firstResponder = [](ObjRef window) {
    return window ? ObjRef(Send(window, kMsgMWinGetFirstResponder)) : kNullObject;
  };
  if (const ObjRef first = firstResponder(G().keyWindow)) {
    if (TryToPerform(first, message, argument, shortArgument)) return 0;
  }
  if (G().mainWindow && G().mainWindow != G().keyWindow) {
    if (const ObjRef first = firstResponder(G().mainWindow)) {
      if (TryToPerform(first, message, argument, shortArgument)) return 0;
    }
  }
  TryToPerform(self, message, argument, shortArgument);
  return 0;
}

}  // namespace ui::framework
