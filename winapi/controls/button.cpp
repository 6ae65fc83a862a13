// The BUTTON class: push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons. A button is pressed by the mouse (released inside it) or by the Space key, and then
// tells its parent BN_CLICKED; automatic kinds change their own check state first.
#include "winapi/controls/button.h"

#include <algorithm>

#include "winapi/controls/button_drawing.h"
#include "winapi/controls/control_support.h"
#include "winapi/gdi.h"
#include "winapi/owner_draw.h"
#include "winapi/user.h"

namespace {

using namespace winapi::detail;

constexpr UINT kCheckBits = BST_CHECKED | BST_INDETERMINATE;

struct ButtonData {
  UINT state = 0;  // BST_* bits: check state, pushed, focus
  UINT pictureType = IMAGE_BITMAP;
  HANDLE picture = nullptr;
  BUTTON_IMAGELIST images{};
  bool mouseDown = false;  // pressed with the mouse and held (the button has the capture)
  bool spaceDown = false;  // pressed with the Space key and held
};

ButtonData* ButtonDataOf(HWND hwnd) {
  return reinterpret_cast<ButtonData*>(GetWindowLongPtrW(hwnd, 0));
}

DWORD ButtonStyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}
DWORD ButtonKindOf(HWND hwnd) {
  return ButtonStyleOf(hwnd) & BS_TYPEMASK;
}

bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheckBox(DWORD kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

// The highest check state a kind of button can show.
UINT MaxCheckState(DWORD kind) {
  if (kind == BS_3STATE || kind == BS_AUTO3STATE) return BST_INDETERMINATE;
  return IsRadio(kind) || IsCheckBox(kind) ? BST_CHECKED : BST_UNCHECKED;
}

// Owner-drawn buttons are asked to draw at once; the others repaint through WM_PAINT.
void SendDrawItem(HWND hwnd, HDC dc, UINT action) {
  const ButtonData* d = ButtonDataOf(hwnd);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  item.itemAction = action;
  if (d->state & BST_PUSHED) item.itemState |= ODS_SELECTED;
  if (d->state & BST_FOCUS) item.itemState |= ODS_FOCUS;
  if (!IsWindowEnabled(hwnd)) item.itemState |= ODS_DISABLED;
  item.hwndItem = hwnd;
  item.hDC = dc;
  GetClientRect(hwnd, &item.rcItem);
  PrepareControlColors(hwnd, dc, WM_CTLCOLORBTN);
  SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void Redraw(HWND hwnd, UINT ownerDrawAction) {
  if (ButtonKindOf(hwnd) == BS_OWNERDRAW && IsWindowVisible(hwnd)) {
    HDC dc = GetDC(hwnd);
    SendDrawItem(hwnd, dc, ownerDrawAction);
    ReleaseDC(hwnd, dc);
    return;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

void SetPushed(HWND hwnd, bool pushed) {
  ButtonData* d = ButtonDataOf(hwnd);
  if (((d->state & BST_PUSHED) != 0) == pushed) return;
  d->state = pushed ? (d->state | BST_PUSHED) : (d->state & ~BST_PUSHED);
  Redraw(hwnd, ODA_SELECT);
}

void SetCheck(HWND hwnd, UINT check) {
  const DWORD kind = ButtonKindOf(hwnd);
  check = std::min(check & kCheckBits, MaxCheckState(kind));
  ButtonData* d = ButtonDataOf(hwnd);
  // A checked radio button is the one the Tab key reaches in its group.
  if (IsRadio(kind)) {
    const DWORD style = ButtonStyleOf(hwnd);
    const DWORD tabbed = check == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    if (tabbed != style) SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(tabbed));
  }
  if ((d->state & kCheckBits) == check) return;
  d->state = (d->state & ~kCheckBits) | check;
  Redraw(hwnd, ODA_SELECT);
}

// The siblings of a radio button's group: from the nearest sibling at or before it that has
// WS_GROUP up to the next one that has it.
void UncheckGroupSiblings(HWND hwnd) {
  HWND first = hwnd;
  while (!(GetWindowLongW(first, GWL_STYLE) & WS_GROUP)) {
    HWND previous = GetWindow(first, GW_HWNDPREV);
    if (previous == nullptr) break;
    first = previous;
  }
  for (HWND sibling = first; sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling != first && (GetWindowLongW(sibling, GWL_STYLE) & WS_GROUP)) break;
    if (sibling == hwnd) continue;
    const LRESULT code = SendMessageW(sibling, WM_GETDLGCODE, 0, 0);
    if ((code & (DLGC_BUTTON | DLGC_RADIOBUTTON)) == (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
      SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// The button was pressed and released: automatic kinds move to their next check state, then
// the parent hears BN_CLICKED (which may destroy the button, so nothing follows it).
void Clicked(HWND hwnd) {
  const UINT check = ButtonDataOf(hwnd)->state & kCheckBits;
  switch (ButtonKindOf(hwnd)) {
    case BS_AUTOCHECKBOX: SetCheck(hwnd, check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED); break;
    case BS_AUTO3STATE: SetCheck(hwnd, check == BST_UNCHECKED ? BST_CHECKED
                                       : check == BST_CHECKED ? BST_INDETERMINATE
                                                              : BST_UNCHECKED);
      break;
    case BS_AUTORADIOBUTTON:
      SetCheck(hwnd, BST_CHECKED);
      UncheckGroupSiblings(hwnd);
      break;
    default: break;
  }
  NotifyParent(hwnd, BN_CLICKED);
}

bool ButtonNotifies(HWND hwnd) {
  return (ButtonStyleOf(hwnd) & BS_NOTIFY) != 0;
}

LRESULT DialogCode(DWORD kind) {
  switch (kind) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

void PaintButtonWindow(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  const ButtonData* d = ButtonDataOf(hwnd);
  if (ButtonKindOf(hwnd) == BS_OWNERDRAW) {
    SendDrawItem(hwnd, dc, ODA_DRAWENTIRE);
  } else {
    ButtonLook look;
    look.style = ButtonStyleOf(hwnd);
    look.state = d->state;
    look.pictureType = d->pictureType;
    look.picture = d->picture;
    look.images = d->images;
    look.enabled = IsWindowEnabled(hwnd) != FALSE;
    PaintButton(hwnd, dc, look);
  }
  EndPaint(hwnd, &ps);
}

void MouseDown(HWND hwnd) {
  ButtonData* d = ButtonDataOf(hwnd);
  SetFocus(hwnd);
  SetCapture(hwnd);
  d->mouseDown = true;
  SetPushed(hwnd, true);
}

void MouseUp(HWND hwnd, POINT at) {
  ButtonData* d = ButtonDataOf(hwnd);
  if (!d->mouseDown) return;
  d->mouseDown = false;
  RECT client;
  GetClientRect(hwnd, &client);
  const bool inside = PtInRect(&client, at) != FALSE;
  SetPushed(hwnd, false);
  ReleaseCapture();
  if (inside) Clicked(hwnd);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ButtonData* d = ButtonDataOf(hwnd);
  if (d == nullptr && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new ButtonData));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, 0, 0);
      delete d;
      return 0;
    case WM_GETDLGCODE:
      return DialogCode(ButtonKindOf(hwnd));
    case WM_NCHITTEST:
      // A group box lets the mouse through to what lies under it.
      if (ButtonKindOf(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      PaintButtonWindow(hwnd);
      return 0;
    case WM_ENABLE: Redraw(hwnd, ODA_DRAWENTIRE); return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_SETFONT: SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam), LOWORD(static_cast<ULONG_PTR>(lParam))); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case WM_LBUTTONDBLCLK:
      // Radio and owner-drawn buttons, and buttons that notify, report double clicks; the
      // others take the second click as another press.
      if (ButtonNotifies(hwnd) || IsRadio(ButtonKindOf(hwnd)) ||
          ButtonKindOf(hwnd) == BS_OWNERDRAW) {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      MouseDown(hwnd);
      return 0;
    case WM_LBUTTONDOWN: MouseDown(hwnd); return 0;
    case WM_MOUSEMOVE:
      if (d->mouseDown) {
        RECT client;
        GetClientRect(hwnd, &client);
        SetPushed(hwnd, PtInRect(&client, at) != FALSE);
      }
      return 0;
    case WM_LBUTTONUP: MouseUp(hwnd, at); return 0;
    case WM_CAPTURECHANGED:
      if (d->mouseDown && reinterpret_cast<HWND>(lParam) != hwnd) {
        d->mouseDown = false;
        SetPushed(hwnd, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !d->mouseDown) {
        d->spaceDown = true;
        SetPushed(hwnd, true);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KEYUP:
      if (wParam == VK_SPACE && d->spaceDown) {
        d->spaceDown = false;
        SetPushed(hwnd, false);
        Clicked(hwnd);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
      d->state |= BST_FOCUS;
      Redraw(hwnd, ODA_FOCUS);
      if (ButtonNotifies(hwnd)) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      d->state &= ~BST_FOCUS;
      if (d->spaceDown) {
        d->spaceDown = false;
        SetPushed(hwnd, false);
      }
      if (d->mouseDown && GetCapture() == hwnd) ReleaseCapture();
      Redraw(hwnd, ODA_FOCUS);
      if (ButtonNotifies(hwnd)) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case BM_GETCHECK: return static_cast<LRESULT>(d->state & kCheckBits);
    case BM_SETCHECK: SetCheck(hwnd, static_cast<UINT>(wParam)); return 0;
    case BM_GETSTATE: return static_cast<LRESULT>(d->state);
    case BM_SETSTATE: SetPushed(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE: {
      // Only the kind changes (how dialogs move the default frame between push buttons).
      const DWORD style =
          (ButtonStyleOf(hwnd) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
      if (LOWORD(static_cast<ULONG_PTR>(lParam)) != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (IsWindowEnabled(hwnd)) Clicked(hwnd);
      return 0;
    case BM_GETIMAGE: return wParam == d->pictureType ? reinterpret_cast<LRESULT>(d->picture) : 0;
    case BM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) return 0;
      const HANDLE previous = d->pictureType == wParam ? d->picture : nullptr;
      d->pictureType = static_cast<UINT>(wParam);
      d->picture = reinterpret_cast<HANDLE>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case BCM_SETIMAGELIST: {
      const auto* list = reinterpret_cast<const BUTTON_IMAGELIST*>(lParam);
      if (list == nullptr) return FALSE;
      d->images = *list;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case BCM_GETIMAGELIST: {
      auto* list = reinterpret_cast<BUTTON_IMAGELIST*>(lParam);
      if (list == nullptr) return FALSE;
      *list = d->images;
      return TRUE;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

void RegisterButtonClass() { RegisterControlClass(u"BUTTON", ButtonProc); }

}  // namespace winapi::detail
