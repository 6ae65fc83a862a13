// The up-down control: its range and position, the buddy it writes the number into and whose
// arrow keys it may take, and the two arrow buttons that repeat while held.
#include "winapi/controls/updown.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "winapi/controls/control_drawing.h"
#include "winapi/controls/control_support.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace {

using namespace winapi::detail;

// The press starts this timer with kFirstRepeat and each tick sets it again with kRepeat, so a
// held arrow steps at once, after 500 ms, then about every 100 ms.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 500, kRepeat = 100;
// Window properties kept on the buddy, since BuddyProc is handed only the buddy's handle. One
// leads back to the up-down; the other holds the replaced procedure and also marks a buddy whose
// keys are already taken.
constexpr char16_t kBuddyProperty[] = u"QuillUpDownOfBuddy";
constexpr char16_t kBuddyProcProperty[] = u"QuillUpDownBuddyProc";

enum class Arrow { None, Up, Down };

// State of one control, allocated at WM_NCCREATE and deleted at WM_NCDESTROY. min may exceed max,
// so bounds checks go through Lowest and Highest. pressed differs from None only while a mouse
// press lasts; stepping by key leaves it alone.
struct UpDown {
  int min = 100, max = 0, pos = 0;  // the range starts inverted, as callers expect to set it
  int base = 10;
  HWND buddy = nullptr;
  Arrow pressed = Arrow::None;
};

UpDown* UpDownOf(HWND hwnd) {
  return reinterpret_cast<UpDown*>(GetWindowLongPtrW(hwnd, 0));
}
DWORD UpDownStyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

int Lowest(const UpDown& u) { return std::min(u.min, u.max); }
int Highest(const UpDown& u) { return std::max(u.min, u.max); }

// Base 16 shows the unsigned 32-bit pattern and ignores thousands: 255 gives 0xFF, and -1 gives
// 0xFFFFFFFF, which ParseNumber turns back into -1.
std::u16string FormatNumber(int value, int base, bool thousands) {
  if (base == 16) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
  }
  // Negating as long long keeps the lowest int from overflowing. The sign stays out of the digits,
  // so it does not count in the grouping.
  const std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  std::u16string out = value < 0 ? u"-" : u"";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one at
    // i = 1 (six left) and at i = 4 (three left), giving 1,234,567.
    if (thousands && i > 0 && (digits.size() - i) % 3 == 0) out.push_back(u',');
    out.push_back(static_cast<char16_t>(digits[i]));
  }
  return out;
}

// The buddy's text as a number: decimal with optional thousands separators, or hexadecimal
// (with or without "0x") in base 16. False when it is no number.
bool ParseNumber(const std::u16string& text, int base, int& value) {
  // value is written only on success. Empty text, a lone minus or a bare 0x has no digit and
  // fails. A space after the digits ends the number, so "12 px" reads as 12, and commas are
  // skipped wherever they stand.
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (base == 10 && i < text.size() && text[i] == u'-') negative = true, ++i;
  if (base == 16 && i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
  long long v = 0;
  bool any = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    int digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else if (base == 10 && c == u',') continue;
    else if (c == u' ') break;
    else return false;
    v = v * base + digit;
    // Checked after each digit, so v cannot overflow however long the text is. The limit is
    // unsigned 32 bits so that FFFFFFFF passes in base 16.
    if (v > 0xFFFFFFFFLL) return false;
    any = true;
  }
  if (!any) return false;
  value = static_cast<int>(negative ? -v : v);
  return true;
}

bool BuddyShowsNumber(HWND hwnd, const UpDown& u) {
  return u.buddy != nullptr && (UpDownStyleOf(hwnd) & UDS_SETBUDDYINT);
}

void ShowInBuddy(HWND hwnd, const UpDown& u) {
  if (!BuddyShowsNumber(hwnd, u)) return;
  SetWindowTextW(u.buddy,
                 FormatNumber(u.pos, u.base, !(UpDownStyleOf(hwnd) & UDS_NOTHOUSANDS)).c_str());
}

// Takes the number the buddy shows as the position; false when it shows none.
bool ReadBuddy(HWND hwnd, UpDown& u) {
  // With no number shown in a buddy, u.pos already holds the position and counts as read. A number
  // outside the range is refused rather than clamped, and on failure u.pos keeps its last value.
  if (!BuddyShowsNumber(hwnd, u)) return true;
  const std::u16string text = ControlText(u.buddy);
  int value = 0;
  if (!ParseNumber(text, u.base, value) || value < Lowest(u) || value > Highest(u)) return false;
  u.pos = value;
  return true;
}

// One step of an arrow: ask the parent, move (going round with UDS_WRAP), show, report.
void Step(HWND hwnd, UpDown& u, Arrow arrow) {
  // Read before iPos is filled, so that a number typed into the buddy is where the step starts.
  // With unreadable text the step goes from the last known position.
  ReadBuddy(hwnd, u);
  NMUPDOWN nm{};
  nm.iPos = u.pos;
  // Up moves toward max even when max is the smaller end: with the initial range of min 100 and
  // max 0, Up gives -1 and takes 5 to 4.
  nm.iDelta = (arrow == Arrow::Up ? 1 : -1) * (u.max >= u.min ? 1 : -1);
  if (NotifyParentWith(hwnd, UDN_DELTAPOS, &nm.hdr) != 0) return;
  // The parent may have changed iDelta by now. The sum is made in long long so that a position
  // near the limits of int cannot overflow before the range check.
  long long next = static_cast<long long>(u.pos) + nm.iDelta;
  if (next < Lowest(u) || next > Highest(u)) {
    // Wrapping lands on the opposite end and drops the excess: in 0 to 10, a delta of 5 from 8
    // goes to 0, not to 2. Without UDS_WRAP it stops at 10.
    if (UpDownStyleOf(hwnd) & UDS_WRAP)
      next = next < Lowest(u) ? Highest(u) : Lowest(u);
    else next = std::clamp<long long>(next, Lowest(u), Highest(u));
  }
  u.pos = static_cast<int>(next);
  ShowInBuddy(hwnd, u);
  if (HWND parent = GetParent(hwnd)) {
    // Only the low 16 bits of the position fit in wParam, so 70000 arrives as 4464; UDM_GETPOS32
    // answers the full value.
    SendMessageW(parent, (UpDownStyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(u.pos)),
                 reinterpret_cast<LPARAM>(hwnd));
  }
}

void EndSteps(HWND hwnd) {
  if (HWND parent = GetParent(hwnd)) {
    SendMessageW(parent, (UpDownStyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
  }
}

// The two halves of the control: up above (or right of, UDS_HORZ) down.
RECT ArrowRect(HWND hwnd, Arrow arrow) {
  RECT r;
  GetClientRect(hwnd, &r);
  if (UpDownStyleOf(hwnd) & UDS_HORZ) {
    const int middle = r.right / 2;
    return arrow == Arrow::Up ? RECT{middle, 0, r.right, r.bottom} : RECT{0, 0, middle, r.bottom};
  }
  const int middle = r.bottom / 2;
  return arrow == Arrow::Up ? RECT{0, 0, r.right, middle} : RECT{0, middle, r.right, r.bottom};
}

void DrawArrow(HDC dc, HWND hwnd, Arrow arrow, bool pressed, bool enabled) {
  RECT r = ArrowRect(hwnd, arrow);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
  const int s = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
  POINT p[3];
  if (UpDownStyleOf(hwnd) & UDS_HORZ) {
    const int d = arrow == Arrow::Up ? 1 : -1;
    p[0] = {cx + d * s, cy};
    p[1] = {cx - d * s, cy - s};
    p[2] = {cx - d * s, cy + s};
  } else {
    const int d = arrow == Arrow::Up ? -1 : 1;
    p[0] = {cx, cy + d * s};
    p[1] = {cx - s, cy - d * s};
    p[2] = {cx + s, cy - d * s};
  }
  HBRUSH brush = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, p, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void PaintUpDown(HWND hwnd, const UpDown& u) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  DrawArrow(dc, hwnd, Arrow::Up, u.pressed == Arrow::Up, enabled);
  DrawArrow(dc, hwnd, Arrow::Down, u.pressed == Arrow::Down, enabled);
  EndPaint(hwnd, &ps);
}

// The buddy's procedure while an up-down with UDS_ARROWKEYS holds it: the up and down keys
// step the up-down, everything else goes on as before.
LRESULT CALLBACK BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read into a local because WM_NCDESTROY removes the property below, yet that message still has
  // to reach the old procedure.
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(buddy, kBuddyProcProperty));
  HWND updown = static_cast<HWND>(GetPropW(buddy, kBuddyProperty));
  if (previous == nullptr) return DefWindowProcW(buddy, message, wParam, lParam);
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown)) {
    if (UpDown* u = UpDownOf(updown)) Step(updown, *u, wParam == VK_UP ? Arrow::Up : Arrow::Down);
    return 0;
  }
  if (message == WM_KEYUP && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown)) {
    EndSteps(updown);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemovePropW(buddy, kBuddyProcProperty);
    RemovePropW(buddy, kBuddyProperty);
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return CallWindowProcW(previous, buddy, message, wParam, lParam);
}

void ReleaseBuddy(HWND buddy) {
  if (buddy == nullptr || GetPropW(buddy, kBuddyProcProperty) == nullptr) return;
  auto previous = reinterpret_cast<WNDPROC>(RemovePropW(buddy, kBuddyProcProperty));
  RemovePropW(buddy, kBuddyProperty);
  // Put the old procedure back only while ours is still the buddy's.
  if (GetWindowLongPtrW(buddy, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&BuddyProc)) {
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
}

// Sets the buddy: takes its arrow keys, sits against its edge, shows the position in it.
HWND SetBuddy(HWND hwnd, UpDown& u, HWND buddy) {
  // A handle that is no window counts as no buddy. Naming the current buddy again skips the
  // release, so its procedure stays in place.
  HWND previous = std::exchange(u.buddy, IsWindow(buddy) ? buddy : nullptr);
  if (previous != u.buddy) ReleaseBuddy(previous);
  if (u.buddy == nullptr) return previous;
  const DWORD style = UpDownStyleOf(hwnd);
  // The property test keeps BuddyProc from being installed twice, which would save it as its own
  // predecessor and make it call itself without end.
  if ((style & UDS_ARROWKEYS) && GetPropW(u.buddy, kBuddyProcProperty) == nullptr) {
    SetPropW(u.buddy, kBuddyProperty, hwnd);
    SetPropW(u.buddy, kBuddyProcProperty,
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(u.buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc))));
  }
  if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    HWND parent = GetParent(hwnd);
    RECT b, mine;
    GetWindowRect(u.buddy, &b);
    GetWindowRect(hwnd, &mine);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    const int width = mine.right - mine.left;
    // The pair fills the space the buddy had alone: with UDS_ALIGNRIGHT, a buddy 100 wide at x =
    // 20 and a control 17 wide become a buddy of 83 and a control at 103.
    const int buddyWidth = std::max(0, static_cast<int>(b.right - b.left) - width);
    const int height = b.bottom - b.top;
    if (style & UDS_ALIGNRIGHT) {
      SetWindowPos(u.buddy, nullptr, b.left, b.top, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(hwnd, nullptr, b.left + buddyWidth, b.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(hwnd, nullptr, b.left, b.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(u.buddy, nullptr, b.left + width, b.top, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ShowInBuddy(hwnd, u);
  return previous;
}

void SetPos(HWND hwnd, UpDown& u, int pos) {
  u.pos = std::clamp(pos, Lowest(u), Highest(u));
  ShowInBuddy(hwnd, u);
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  UpDown* u = UpDownOf(hwnd);
  if (u == nullptr && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new UpDown));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE:
      if (UpDownStyleOf(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, *u, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_NCDESTROY:
      ReleaseBuddy(u->buddy);
      // Cleared before the delete so that a later message finds null and goes to DefWindowProcW
      // instead of reading freed state.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete u;
      return 0;
    // Painting fills both halves and so the whole client area; erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      PaintUpDown(hwnd, *u);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const RECT up = ArrowRect(hwnd, Arrow::Up);
      u->pressed = PtInRect(&up, at) ? Arrow::Up : Arrow::Down;
      if (u->buddy != nullptr && IsWindowVisible(u->buddy)) SetFocus(u->buddy);
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      Step(hwnd, *u, u->pressed);
      SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam != kRepeatTimer) return 0;
      // The press can end while the first Step is still notifying the parent, before the timer is
      // set; the next tick then stops the timer here.
      if (u->pressed == Arrow::None) {
        KillTimer(hwnd, kRepeatTimer);
        return 0;
      }
      SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
      Step(hwnd, *u, u->pressed);
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (u->pressed == Arrow::None) return 0;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back to this
      // procedure. The nested call finds None and returns, so SB_ENDSCROLL goes out once per
      // press.
      u->pressed = Arrow::None;
      KillTimer(hwnd, kRepeatTimer);
      if (message == WM_LBUTTONUP) ReleaseCapture();
      InvalidateRect(hwnd, nullptr, FALSE);
      EndSteps(hwnd);
      return 0;
    case UDM_SETRANGE:
      // Both words are signed, so a range of -50 to 50 survives. Setting a range does not move the
      // position; the next step or UDM_SETPOS brings it inside.
      u->max = static_cast<SHORT>(LOWORD(lParam));
      u->min = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(u->max), static_cast<WORD>(u->min));
    case UDM_SETRANGE32:
      u->min = static_cast<int>(wParam);
      u->max = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = u->min;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = u->max;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int previous = u->pos;
      SetPos(hwnd, *u, message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam));
      return previous;
    }
    case UDM_GETPOS: {
      // The buddy is read first, so a typed number is what gets answered. On failure the low word
      // is the last good position.
      const bool ok = ReadBuddy(hwnd, *u);
      return MAKELONG(static_cast<WORD>(u->pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      const bool ok = ReadBuddy(hwnd, *u);
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
      return u->pos;
    }
    case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(SetBuddy(hwnd, *u, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(u->buddy);
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      const int previous = std::exchange(u->base, static_cast<int>(wParam));
      ShowInBuddy(hwnd, *u);
      return previous;
    }
    case UDM_GETBASE: return u->base;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

// The class has to reserve window bytes for at least a pointer, since UpDownProc keeps its state
// at offset 0.
void RegisterUpDownClass() { RegisterControlClass(u"msctls_updown32", UpDownProc); }

}  // namespace winapi::detail
