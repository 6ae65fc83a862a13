/*
 * Runs the tool-tip window class, with one ToolTip state per control, found by window handle from
 * WM_NCCREATE to WM_NCDESTROY. Mouse messages reach it as TTM_RELAYEVENT, sent by an application
 * or by ListeningProc, which stands in front of the window procedure of TTF_SUBCLASS windows.
 * Relay finds the tool under the point, MouseOver starts the show timer, and Show fetches the
 * text, then sizes and places the popup. The pop timer hides the tip after its time, while the
 * track timer polls the cursor and ends the visit to the tool.
 */
#include "winapi/controls/tooltip.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "winapi/controls/control_support.h"
#include "winapi/detail/text.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace winapi::detail {
namespace {

// Timers of the control: the wait before showing, the time a tip stays, and the check that
// the mouse is still over the tool (relayed moves stop when it leaves the tool's window).
constexpr UINT_PTR kShowTimer = 1, kPopTimer = 2, kTrackTimer = 3;
// In milliseconds, so a tip can outstay the mouse by about a tenth of a second.
constexpr UINT kTrackPeriod = 100;
// Show adds these on both sides plus a one-pixel frame, and PaintToolTip insets by the same
// amounts, so the two must change together. A text of 60 by 13 gets a window of 70 by 19.
constexpr int kPadX = 4, kPadY = 2;
constexpr int kBelowCursor = 20;

// A tool is known by the pair of hwnd and id; adding the same pair again replaces it.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  // Used only without TTF_IDISHWND; otherwise ToolArea takes the window's whole client area.
  RECT rect{};
  bool callback = false;
  std::u16string text;
  LPARAM lParam = 0;
};

// The state of one control. `current` and `clicked` are indices into `tools`, so whatever removes
// a tool must correct them, as DeleteTool does.
struct ToolTip {
  std::vector<Tool> tools;
  bool active = true;
  // All in milliseconds, and the same defaults that SetDelay restores.
  UINT initial = 500, autopop = 5000, reshow = 100;
  int current = -1;      // the tool under the mouse, -1 none
  int clicked = -1;      // a tool clicked on: no tip until the mouse leaves it
  bool showing = false;
  std::uint64_t hiddenAt = 0;  // when the last tip went away, for the reshow delay
  bool everShown = false;
};

// Each control's state, made at WM_NCCREATE and dropped at WM_NCDESTROY.
std::map<HWND, std::unique_ptr<ToolTip>>& ToolTips() {
  static std::map<HWND, std::unique_ptr<ToolTip>> tips;
  return tips;
}

// Null before WM_NCCREATE has made the state and after WM_NCDESTROY has dropped it.
ToolTip* Data(HWND tip) {
  auto it = ToolTips().find(tip);
  return it == ToolTips().end() ? nullptr : it->second.get();
}

// Windows whose messages a TTF_SUBCLASS tool listens to: their previous procedure and the
// tool tips to tell.
struct Listened {
  WNDPROC previous = nullptr;
  std::vector<HWND> tips;
};
// A window has one entry however many tool tips listen to it, so its procedure is replaced once.
std::map<HWND, Listened>& ListenedWindows() {
  static std::map<HWND, Listened> windows;
  return windows;
}

bool IsRelayedMouseMessage(UINT message) {
  return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
         message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_MBUTTONDOWN ||
         message == WM_MBUTTONUP || message == WM_MOUSELEAVE;
}

// Stands in for the window's own procedure: tells each listening tool tip about mouse messages,
// then passes every message on to the previous procedure.
LRESULT ListeningProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& windows = ListenedWindows();
  auto it = windows.find(hwnd);
  if (it == windows.end()) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Copied out now because the entry may be gone by the time of the final call: WM_NCDESTROY
  // erases it below.
  const WNDPROC previous = it->second.previous;
  if (IsRelayedMouseMessage(message)) {
    MSG msg{hwnd, message, wParam, lParam, 0, {}};
    // Runs over a copy of the list, since handling a relayed event can add or remove listeners.
    // The message is sent, not posted, because `msg` lives on this stack.
    for (HWND tip : std::vector<HWND>(it->second.tips)) SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  if (message == WM_NCDESTROY) windows.erase(hwnd);
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

// Adding the same tip twice has no further effect. The null test on `previous` keeps ListeningProc
// from being stored as its own predecessor, which would make it call itself without end.
void Listen(HWND window, HWND tip) {
  auto& entry = ListenedWindows()[window];
  if (entry.previous == nullptr) {
    entry.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListeningProc)));
  }
  if (std::find(entry.tips.begin(), entry.tips.end(), tip) == entry.tips.end()) entry.tips.push_back(tip);
}

// The window keeps its listening procedure as long as another tip is in the list; an unknown
// window is ignored.
void StopListening(HWND window, HWND tip) {
  auto& windows = ListenedWindows();
  auto it = windows.find(window);
  if (it == windows.end()) return;
  std::erase(it->second.tips, tip);
  if (!it->second.tips.empty()) return;
  // Put the old procedure back only while ours is still the window's.
  if (GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ListeningProc)) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
  }
  windows.erase(it);
}

bool StillListening(HWND window, HWND tip, const ToolTip& t) {
  return std::any_of(t.tools.begin(), t.tools.end(),
                     [&](const Tool& tool) { return tool.hwnd == window && (tool.flags & TTF_SUBCLASS); });
}

// Answers the index in `tools`, or -1. The index holds only until a tool is removed.
int FindTool(const ToolTip& t, HWND hwnd, UINT_PTR id) {
  for (std::size_t i = 0; i < t.tools.size(); ++i) {
    if (t.tools[i].hwnd == hwnd && t.tools[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

// The tool's area in its window's client coordinates.
RECT ToolArea(const Tool& tool) {
  RECT area = tool.rect;
  if (tool.flags & TTF_IDISHWND) GetClientRect(reinterpret_cast<HWND>(tool.id), &area);
  return area;
}

// The tool of `window` at a client point, -1 none. A TTF_IDISHWND tool is the window named by
// its identifier; points of another window are taken into its coordinates.
int ToolAt(const ToolTip& t, HWND window, POINT point) {
  // Tools are tried in the order they were added, so the earliest wins where two overlap.
  for (std::size_t i = 0; i < t.tools.size(); ++i) {
    const Tool& tool = t.tools[i];
    HWND area = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
    if (!IsWindow(area)) continue;
    POINT p = point;
    // Works on a copy of the point, because each tool may need it in another window's coordinates.
    if (area != window) MapWindowPoints(window, area, &p, 1);
    const RECT r = ToolArea(tool);
    if (PtInRect(&r, p)) return static_cast<int>(i);
  }
  return -1;
}

// Stops at the terminator or after `limit` units, testing the limit first so that text[limit] is
// not read.
std::u16string TerminatedText(const char16_t* text, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return std::u16string(text, n);
}

// The tool's text: its own copy, or its window's answer to TTN_GETDISPINFOW.
std::u16string TextOf(HWND tip, const Tool& tool) {
  if (!tool.callback) return tool.text;
  NMTTDISPINFOW info{};
  info.hdr = {tip, tool.id, TTN_GETDISPINFOW};
  // Starting with the pointer at szText lets the owner either fill that buffer or point lpszText
  // elsewhere; the comparison below tells which it did.
  info.lpszText = info.szText;
  info.uFlags = tool.flags & TTF_IDISHWND;
  info.lParam = tool.lParam;
  SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
  if (info.lpszText == info.szText) return TerminatedText(info.szText, std::size(info.szText) - 1);
  // None of these values points to characters, so they must be ruled out before the text is read.
  // An empty result makes Show give up.
  if (info.lpszText == nullptr || info.lpszText == LPSTR_TEXTCALLBACKW || IS_INTRESOURCE(info.lpszText)) return {};
  return TerminatedText(info.lpszText, kToolTipTextLimit);
}

// Shared by measuring and painting, so that the window fits what is drawn in it.
UINT TextFormat(HWND tip) {
  return DT_SINGLELINE | ((GetWindowLongW(tip, GWL_STYLE) & TTS_NOPREFIX) ? DT_NOPREFIX : 0);
}

// The timers are stopped even when no tip is visible, which cancels one still waiting to appear.
// hiddenAt changes only when a visible tip goes, as the reshow delay counts from there. `current`
// stays, so a tip that timed out does not return while the mouse remains on its tool.
void Hide(HWND tip, ToolTip& t) {
  KillTimer(tip, kShowTimer);
  KillTimer(tip, kPopTimer);
  if (!t.showing) return;
  t.showing = false;
  t.hiddenAt = GetTickCount();
  ShowWindow(tip, SW_HIDE);
}

// Leaves the current tool: the tip goes and the watch ends.
void Leave(HWND tip, ToolTip& t) {
  Hide(tip, t);
  KillTimer(tip, kTrackTimer);
  t.current = -1;
  t.clicked = -1;
}

// Called when the show timer fires and when the text of a visible tip changes. The timer is
// stopped first because window timers repeat.
void Show(HWND tip, ToolTip& t) {
  KillTimer(tip, kShowTimer);
  if (t.current < 0) return;
  const Tool& tool = t.tools[static_cast<std::size_t>(t.current)];
  // Without TTS_ALWAYSTIP, climbs from the tool's window through its child levels to the top-level
  // window and shows nothing unless that one is active.
  if (!(GetWindowLongW(tip, GWL_STYLE) & TTS_ALWAYSTIP)) {
    HWND top = tool.hwnd;
    while (GetParent(top) != nullptr && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    if (GetActiveWindow() != top) return;
  }
  const std::u16string text = TextOf(tip, tool);
  // Asking the owner for text may have run code that left the tool, so `current` is tested again.
  if (text.empty() || t.current < 0) return;
  SetWindowTextW(tip, text.c_str());
  HDC dc = GetDC(tip);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(tip));
  RECT measured{0, 0, 0, 0};
  // DT_CALCRECT only measures; nothing is drawn here.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, TextFormat(tip) | DT_CALCRECT);
  SelectObject(dc, oldFont);
  ReleaseDC(tip, dc);
  const int width = measured.right - measured.left + 2 * kPadX + 2;
  const int height = measured.bottom - measured.top + 2 * kPadY + 2;
  POINT at{};
  GetCursorPos(&at);
  at.y += kBelowCursor;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Moves the tip left if it would cross the right edge: on a screen 1024 wide, a tip of 200 with
  // the cursor at 900 starts at 824.
  at.x = std::max(0, std::min<int>(at.x, screenWidth - width));
  // Flips the tip above the cursor when it does not fit below. With a screen height of 768, the
  // cursor at 750 and a tip 19 high, 770 becomes 711, so the tip ends at 730, again 20 from the
  // cursor.
  if (at.y + height > screenHeight) at.y -= kBelowCursor * 2 + height;
  at.y = std::max<int>(0, at.y);
  // SWP_NOACTIVATE leaves the activation with the user's window, which the active-window test
  // above relies on.
  SetWindowPos(tip, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(tip, nullptr, TRUE);
  t.showing = t.everShown = true;
  SetTimer(tip, kPopTimer, t.autopop, nullptr);
}

// The mouse is over `tool` (-1: over none).
void MouseOver(HWND tip, ToolTip& t, int tool) {
  if (tool != t.clicked) t.clicked = -1;
  // Moves within the same tool end here, so they neither restart the show delay nor bring back a
  // tip that has timed out.
  if (tool == t.current) return;
  // Read before Leave, which clears `showing`.
  const bool wasShowing = t.showing;
  Leave(tip, t);
  if (tool < 0 || !t.active) return;
  t.current = tool;
  SetTimer(tip, kTrackTimer, kTrackPeriod, nullptr);
  // Moving from one tip to the next shows it after the short reshow delay.
  const bool recent = wasShowing || (t.everShown && GetTickCount() - t.hiddenAt < t.initial);
  // With the defaults, a tip hidden 300 ms ago gives a wait of 100 ms, one hidden 600 ms ago the
  // full 500.
  SetTimer(tip, kShowTimer, std::max(1u, recent ? t.reshow : t.initial), nullptr);
}

// Sorts relayed messages into three cases: leaving the window, a button going down or up, and a
// move.
void Relay(HWND tip, ToolTip& t, const MSG& msg) {
  if (msg.message == WM_MOUSELEAVE) return Leave(tip, t);
  if (!IsRelayedMouseMessage(msg.message)) return;
  const POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (msg.message != WM_MOUSEMOVE) {
    // A click takes the tip away until the mouse leaves the tool.
    const int tool = ToolAt(t, msg.hwnd, p);
    Leave(tip, t);
    // The clicked tool also becomes current, so Track keeps watching it and clears both once the
    // mouse is off it. On no tool both become -1 and no timer is needed.
    t.current = t.clicked = tool;
    if (tool >= 0) SetTimer(tip, kTrackTimer, kTrackPeriod, nullptr);
    return;
  }
  const int tool = ToolAt(t, msg.hwnd, p);
  if (tool >= 0 && tool == t.clicked) return;
  MouseOver(tip, t, tool);
}

// The watch: the mouse may have left the tool's window, where no moves are relayed.
void Track(HWND tip, ToolTip& t) {
  // Runs on the track timer and reads the real cursor position, as no message arrives once the
  // mouse is over another window.
  if (t.current < 0) return Leave(tip, t);
  const Tool& tool = t.tools[static_cast<std::size_t>(t.current)];
  HWND area = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
  POINT p{};
  GetCursorPos(&p);
  const RECT r = ToolArea(tool);
  // The order matters: ScreenToClient turns `p` into client coordinates before PtInRect tests it.
  // A destroyed or hidden window ends the visit as well.
  if (!IsWindow(area) || !IsWindowVisible(area) || !ScreenToClient(area, &p) || !PtInRect(&r, p)) Leave(tip, t);
}

void PaintToolTip(HWND tip) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(tip, &ps);
  RECT r;
  GetClientRect(tip, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
  char16_t text[512];
  const int n = GetWindowTextW(tip, text, static_cast<int>(std::size(text)));
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(tip));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  // Steps inside the frame and padding that Show added around the measured text.
  InflateRect(&r, -(kPadX + 1), -(kPadY + 1));
  DrawTextW(dc, text, n, &r, TextFormat(tip));
  SelectObject(dc, oldFont);
  EndPaint(tip, &ps);
}

// Answers FALSE for a null pointer, a structure too small to hold lParam, or an hwnd that is no
// window.
LRESULT AddTool(HWND tip, ToolTip& t, const TOOLINFOW* info) {
  if (info == nullptr || info->cbSize < TTTOOLINFOW_V2_SIZE || !IsWindow(info->hwnd)) return FALSE;
  Tool tool;
  tool.flags = info->uFlags;
  tool.hwnd = info->hwnd;
  tool.id = info->uId;
  tool.rect = info->rect;
  tool.lParam = info->lParam;
  // The callback marker is not a real pointer, so it is recognised before any text is read.
  tool.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
  if (!tool.callback && info->lpszText != nullptr && !IS_INTRESOURCE(info->lpszText)) {
    tool.text = TerminatedText(info->lpszText, kToolTipTextLimit);
  }
  // Replacing in place keeps the other tools' indices, and so `current` and `clicked`, valid.
  const int existing = FindTool(t, tool.hwnd, tool.id);
  if (existing >= 0) t.tools[static_cast<std::size_t>(existing)] = tool;
  else t.tools.push_back(tool);
  if (tool.flags & TTF_SUBCLASS) {
    // With TTF_IDISHWND the mouse messages go to the tool's own window rather than to hwnd, so
    // that is the one to listen to.
    Listen((tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd, tip);
  }
  return TRUE;
}

void DeleteTool(HWND tip, ToolTip& t, const TOOLINFOW* info) {
  if (info == nullptr) return;
  const int index = FindTool(t, info->hwnd, info->uId);
  if (index < 0) return;
  if (index == t.current) Leave(tip, t);
  // Later tools move down by one: if tool 1 goes while tool 3 is current, `current` becomes 2.
  if (t.current > index) --t.current;
  if (t.clicked >= index) t.clicked = -1;
  // Copied because its flags and window are still needed after the erase.
  const Tool gone = t.tools[static_cast<std::size_t>(index)];
  t.tools.erase(t.tools.begin() + index);
  const HWND window = (gone.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(gone.id) : gone.hwnd;
  if ((gone.flags & TTF_SUBCLASS) && !StillListening(window, tip, t)) StopListening(window, tip);
}

// Only the low word counts; read as a signed number, a negative value restores the default.
void SetDelay(ToolTip& t, WPARAM which, LPARAM value) {
  const int ms = static_cast<int>(LOWORD(static_cast<ULONG_PTR>(value)));
  const bool reset = static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(value))) < 0;
  switch (which) {
    case TTDT_INITIAL: t.initial = reset ? 500 : ms; break;
    case TTDT_RESHOW: t.reshow = reset ? 100 : ms; break;
    case TTDT_AUTOPOP: t.autopop = reset ? 5000 : ms; break;
    case TTDT_AUTOMATIC: {
      // Derives all three from one value: 200 gives an initial wait of 200, a reshow wait of 40
      // and a stay of 2000 ms.
      const UINT base = reset ? 500 : ms;
      t.initial = base;
      t.reshow = base / 5;
      t.autopop = base * 10;
      break;
    }
    default: break;
  }
}

LRESULT CALLBACK ToolTipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam) {
  ToolTip* t = Data(tip);
  // These messages do not need the state to exist; the second switch is reached only with a valid
  // `t`.
  switch (message) {
    case WM_NCCREATE:
      ToolTips()[tip] = std::make_unique<ToolTip>();
      return TRUE;
    case WM_NCDESTROY: {
      if (t != nullptr) {
        // Ends the listening before the state is erased; otherwise ListeningProc would go on
        // sending to a dead handle. Several tools on one window are no problem, as repeated calls
        // find nothing left to remove.
        for (const Tool& tool : std::vector<Tool>(t->tools)) {
          if (tool.flags & TTF_SUBCLASS) {
            StopListening((tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd, tip);
          }
        }
        ToolTips().erase(tip);
      }
      return DefWindowProcW(tip, message, wParam, lParam);
    }
    case WM_PAINT:
      PaintToolTip(tip);
      return 0;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Lets the mouse through to the window beneath, so the tip does not take clicks or moves from
    // the tool.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_SETFONT: SetControlFont(tip, reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(lParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(tip));
    default: break;
  }
  if (t == nullptr) return DefWindowProcW(tip, message, wParam, lParam);
  switch (message) {
    case WM_TIMER:
      if (wParam == kShowTimer) Show(tip, *t);
      else if (wParam == kPopTimer) Hide(tip, *t);
      else if (wParam == kTrackTimer) Track(tip, *t);
      return 0;
    case TTM_ACTIVATE:
      t->active = wParam != 0;
      // Takes away a visible or waiting tip; MouseOver then starts none until the control is
      // active again.
      if (!t->active) Leave(tip, *t);
      return 0;
    case TTM_SETDELAYTIME: SetDelay(*t, wParam, lParam); return 0;
    case TTM_RELAYEVENT:
      if (lParam != 0) Relay(tip, *t, *reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(t->tools.size());
    case TTM_SETMAXTIPWIDTH: return -1;  // tips are one line
    case TTM_ADDTOOLW: return AddTool(tip, *t, reinterpret_cast<const TOOLINFOW*>(lParam));
    case TTM_DELTOOLW: DeleteTool(tip, *t, reinterpret_cast<const TOOLINFOW*>(lParam)); return 0;
    case TTM_NEWTOOLRECTW: {
      const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
      const int index = info != nullptr ? FindTool(*t, info->hwnd, info->uId) : -1;
      if (index >= 0) t->tools[static_cast<std::size_t>(index)].rect = info->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTW: {
      const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
      const int index = info != nullptr ? FindTool(*t, info->hwnd, info->uId) : -1;
      if (index < 0) return 0;
      Tool& tool = t->tools[static_cast<std::size_t>(index)];
      tool.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
      tool.text = tool.callback || info->lpszText == nullptr || IS_INTRESOURCE(info->lpszText)
                      ? std::u16string()
                      : TerminatedText(info->lpszText, kToolTipTextLimit);
      // Hiding and showing again measures the new text, places the tip at the present cursor
      // position and restarts its time on screen.
      if (t->showing && index == t->current) {
        Hide(tip, *t);
        Show(tip, *t);
      }
      return 0;
    }
    default: return DefWindowProcW(tip, message, wParam, lParam);
  }
}

}  // namespace

// Must run before a window of this class is created. CS_SAVEBITS asks the system to keep the
// pixels under the tip, so hiding it need not repaint the windows below.
void RegisterToolTipClass() {
  WNDCLASSW wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = ToolTipProc;
  wc.lpszClassName = TOOLTIPS_CLASSW;
  RegisterClassW(&wc);
}

}  // namespace winapi::detail
