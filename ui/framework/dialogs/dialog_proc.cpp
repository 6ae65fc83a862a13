// The one dialog procedure of every dialog, pane and tab page the manager makes. It always
// works on the current record; failures raised while items are set up, hit, notified or told
// that the dialog closes end the dialog with the cancel item.
#include <cstring>

#include "runtime/core/failure.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "winapi/backend/backend.h"
#include "winapi/controls/button.h"
#include "winapi/controls/tab.h"
#include "winapi/controls/updown.h"
#include "winapi/dialog.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// Routes window messages to the item code of the current record. WM_INITDIALOG sets up the
// controls and then raises the record's ready flag; until then commands and scroll messages are
// ignored, so filling a control does not count as a hit. Commands, scrolling and tab changes all
// end in DialogItemHit, with currentCommand telling item code what arrived. WM_DESTROY lowers the
// flag again after the items have been told.
constexpr UINT kStartFocusMessage = WM_USER + 1;

// Runs `body` in a failure frame; a failure ends the dialog with the cancel item.
template <class Body>
bool Guarded(Body&& body) {
  return TryWithFrame(body, [](int16_t, int32_t) {
    // Looked up at the time of the failure, since the body may have opened or closed a dialog.
    if (const DialogRecord* r = CurrentDialogRecord()) EndDialogWithItem(r->cancelItem);
  });
}

// The name stays empty if the class cannot be read, and longer names are cut at 31 characters;
// neither can match.
bool IsScrollBar(HWND control) {
  char16_t name[32] = {};
  GetClassNameW(control, name, 32);
  std::u16string_view n(name);
  return n.size() == 9 && (n == u"ScrollBar" || n == u"SCROLLBAR" || n == u"scrollbar");
}

// The next message of the dialog's own loop. Without a display nothing arrives on its own:
// when the queue runs dry the headless idle handler gives more input, and when it has none
// the dialog is cancelled, as the modal loop does it.
bool NextOwnLoopMessage(HWND window, MSG& msg) {
  // GetMessageW gives 0 for WM_QUIT and -1 for an error, and both end the loop.
  if (std::strcmp(winapi::backend::Current().Name(), "headless") != 0) return GetMessageW(&msg, nullptr, 0, 0) > 0;
  bool cancel_asked = false;
  while (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (winapi::headless::RunIdleHandler()) continue;
    // The cancel command is sent once. If the queue is still dry after it, the loop ends instead
    // of spinning forever.
    if (cancel_asked) return false;
    cancel_asked = true;
    const DialogRecord* r = CurrentDialogRecord();
    const int16_t cancel = r != nullptr ? r->cancelItem : IDCANCEL;
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(cancel, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, cancel)));
  }
  // Unlike GetMessageW, PeekMessageW returns true for WM_QUIT, so the message itself is tested.
  return msg.message != WM_QUIT;
}

// Runs while WM_INITDIALOG is still being handled, hence the explicit show. Accelerators are tried
// first, so they win over the dialog's keyboard navigation.
void RunOwnLoop(HWND window, HACCEL accelerators) {
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (NextOwnLoopMessage(window, msg)) {
    if (TranslateAcceleratorW(window, accelerators, &msg) || IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
}

// A window created with parameter 0 leaves the record untouched. False means that the setup failed
// and the guard has already ended the dialog.
INT_PTR InitDialog(HWND window, LPARAM parameter) {
  DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr || parameter == 0) return TRUE;
  r->ready = 0;
  r->window = window;
  r->resourceId = static_cast<int32_t>(parameter);
  const bool ok = Guarded([&] {
    // All controls are set up before the first item is told that it opened, so its procedure can
    // use the others.
    ForEachDialogItem(InitDialogItemControl, true);
    ForEachDialogItem(NotifyItemOpened, false);
    PlaceWindow(window, static_cast<int16_t>(r->resourceId));
  });
  if (!ok) return FALSE;
  r->ready = 1;
  if (r->selectItem != 0 && DialogItemWindow(r->selectItem) != nullptr) SelectAllItemText(r->selectItem);
  // Posted, not called, so that it comes after the system's own focus choice when WM_INITDIALOG
  // returns TRUE.
  PostMessageW(window, kStartFocusMessage, 0, 0);
  if (r->accelerators != nullptr) RunOwnLoop(window, r->accelerators);
  return TRUE;
}

// The item's own handler comes first, then check lists, then spin buttons; what is left runs
// guarded. Results go through DWLP_MSGRESULT, because the return value only tells whether the
// message was handled.
INT_PTR Notify(HWND window, WPARAM wParam, LPARAM lParam) {
  DialogRecord* r = CurrentDialogRecord();
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (r == nullptr || header == nullptr) return FALSE;
  DialogItem record;
  const bool known = FindDialogItem(static_cast<int16_t>(wParam), &record);
  if (known && record.notifyHandler != nullptr) {
    LRESULT result = 0;
    if (record.notifyHandler(window, WM_NOTIFY, wParam, lParam, &result)) {
      SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
      return TRUE;
    }
  }
  if (known && record.kind == kItemCheckList) return CheckListNotify(header);
  if (header->code == UDN_DELTAPOS && r->ready) return SpinNumberField(window, header);
  LRESULT result = 0;
  Guarded([&] {
    r->currentCommand = header->code;
    if (header->code == TCN_SELCHANGE) DialogItemHit(static_cast<int16_t>(header->idFrom));
    if (header->code == NM_CUSTOMDRAW) {
      const LRESULT answer = DialogItemCustomDraw(static_cast<int16_t>(header->idFrom),
                                                  reinterpret_cast<NMCUSTOMDRAW*>(lParam));
      // A negative answer means not drawn here. A positive one, such as 0x20, is also returned, so
      // DialogProc reports the message as handled; 0 falls through to the default.
      if (answer >= 0) {
        SetWindowLongPtrW(window, DWLP_MSGRESULT, answer);
        result = answer;
      }
    }
  });
  if (DialogRecord* after = CurrentDialogRecord()) after->currentCommand = 0;
  return static_cast<INT_PTR>(result);
}

// Pages and panes are ignored, as only the record's own window counts. The child windows still
// exist at this point, so closing items can read their controls.
void Destroy(HWND window) {
  DialogRecord* r = CurrentDialogRecord();
  if (r == nullptr || window != r->window) return;
  Guarded([] { ForEachDialogItem(NotifyItemClosing, false); });
  if (r->accelerators != nullptr) DestroyAcceleratorTable(r->accelerators);
  r->accelerators = nullptr;
  r->ready = 0;
  RememberWindowPosition(window, static_cast<int16_t>(r->resourceId));
}

// Tab pages and embedded panes carry their owner's item number as user data.
HBRUSH PageBrush() { return GetSysColorBrush(COLOR_BTNFACE); }

}  // namespace

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogRecord* r = CurrentDialogRecord();
  switch (message) {
    case WM_INITDIALOG: return InitDialog(window, lParam);
    case kStartFocusMessage:
      if (r != nullptr && r->startFocus != 0) FocusDialogItem(r->startFocus);
      break;
    case WM_COMMAND:
      if (r != nullptr && r->ready) {
        Guarded([&] {
          // Holds the whole wParam: 0x03000005 is item 5 with notification 0x0300 (EN_CHANGE). The
          // hit itself uses just the low word, so any notification counts as one.
          r->currentCommand = static_cast<uint32_t>(wParam);
          if (!r->suppressCommands) DialogItemHit(static_cast<int16_t>(LOWORD(wParam)));
        });
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (r != nullptr && r->ready && lParam != 0) {
        const HWND control = reinterpret_cast<HWND>(lParam);
        // Only real scroll bars are stepped here; other controls that send scroll messages just
        // get the hit.
        if (IsScrollBar(control) && IsWindowEnabled(control)) ScrollBarStep(control, static_cast<int16_t>(LOWORD(wParam)));
        Guarded([&] { DialogItemHit(static_cast<int16_t>(GetDlgCtrlID(control))); });
      }
      break;
    case WM_NOTIFY: {
      const INT_PTR answer = Notify(window, wParam, lParam);
      if (answer != 0) return answer;
      break;
    }
    case WM_DRAWITEM: DialogItemDraw(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_MEASUREITEM: DialogItemMeasure(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); return TRUE;
    case WM_DELETEITEM: DialogItemDelete(reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)); break;
    // The system takes the result of this message, like the brushes below, straight from the
    // return value.
    case WM_COMPAREITEM: return DialogItemCompare(reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam));
    case WM_CTLCOLORDLG:
      if (GetWindowLongPtrW(window, GWLP_USERDATA) != 0) return reinterpret_cast<INT_PTR>(PageBrush());
      break;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      const HWND parent = GetParent(reinterpret_cast<HWND>(lParam));
      if (parent != nullptr && GetWindowLongPtrW(parent, GWLP_USERDATA) != 0) {
        // Lets the page brush show behind the text.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(PageBrush());
      }
      break;
    }
    // The timer is started with a callback, which the message dispatch calls directly.
    case WM_TIMER: break;
    case WM_DESTROY: Destroy(window); break;
    default: break;
  }
  // Fetched anew, because the handling above may have popped the record.
  if (DialogRecord* current = CurrentDialogRecord()) current->currentCommand = 0;
  return FALSE;
}

}  // namespace ui::framework
