/*
 * Puts a WarningTimeline on screen as a layered popup and feeds it timer and mouse messages. The
 * one Warning record in Current() holds window, fonts, layout and timeline; WarningProc passes a
 * message to the timeline, then SyncTimer carries the resulting phase, alpha and scroll offset
 * over to the real window. The record outlives its window: after a fade or click hwnd is null, but
 * the owner and the timeline can still be queried until the next showing or a synchronized close.
 */
#include "app/licence/warning_window.h"

#include <memory>

#include "bytes/utf.h"
#include "ui/framework/app/application.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace licence {

namespace {

constexpr char16_t kWindowClass[] = u"QuillLicenceWarning";
// The window has no caption; its name lets the window system (and tests) tell it apart.
constexpr char16_t kWindowName[] = u"Licence warning";
constexpr UINT_PTR kTimerId = 1;
// Negative, so that it gives the character height and not the cell height: 8 * 96 / 72 is 10.67,
// rounded to 11.
constexpr int kFontHeight = -11;  // 8 points at 96 dots per inch
constexpr COLORREF kWhite = 0xFFFFFF;

struct Warning {
  HWND hwnd = nullptr;
  HWND parent = nullptr;
  ObjRef owner = kNullObject;
  std::u16string title, body;
  bool hasTitle = false;
  std::unique_ptr<WarningTimeline> timeline;
  WarningLayout layout;
  HFONT font = nullptr, bold = nullptr;
  WarningPhase timerPhase = WarningPhase::kNone;

  // When Current() is reset its pointer is already null as this runs, so the WM_DESTROY sent from
  // here goes to DefWindowProcW and not to a half-destroyed record. The fonts go after the window
  // that draws with them.
  ~Warning() {
    if (hwnd != nullptr) DestroyWindow(hwnd);
    if (font != nullptr) DeleteObject(font);
    if (bold != nullptr) DeleteObject(bold);
  }
};

std::unique_ptr<Warning>& Current() {
  static std::unique_ptr<Warning> current;
  return current;
}

LPCWSTR Wide(const std::u16string& text) { return text.c_str(); }

RECT ToRect(const WarningRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Measures a text in the warning's fonts on a screen device context.
TextMeasure MeasureWith(const Warning& w) {
  // Holds a reference to the warning, so the returned measure must not outlive it, and both fonts
  // must exist before it is called. DT_CALCRECT draws nothing and only adjusts the rectangle;
  // without DT_WORDBREAK a width of 0 grows to the text's own.
  auto rect = [&w](const std::u16string& text, bool bold, LONG width, UINT flags) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bold ? w.bold : w.font);
    RECT r{0, 0, width, 0x7FFFFFFF};
    DrawTextW(dc, Wide(text), -1, &r, DT_CALCRECT | flags);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r;
  };
  return TextMeasure{
      [rect](const std::u16string& text, bool bold) { return std::int32_t(rect(text, bold, 0, 0).right); },
      [rect](const std::u16string& text, bool bold, std::int32_t width) {
        return std::int32_t(rect(text, bold, width, DT_WORDBREAK).bottom);
      }};
}

// Keeps the window's timer in step with the timeline's phase.
void SyncTimer(Warning& w) {
  if (w.hwnd == nullptr) return;
  if (w.timeline->Destroyed()) {
    // WM_DESTROY arrives during this call and sets w.hwnd to null, so nothing below may run
    // afterwards.
    DestroyWindow(w.hwnd);
    return;
  }
  if (w.timeline->Phase() == WarningPhase::kNone) {
    KillTimer(w.hwnd, kTimerId);
  } else {
    // Setting the same id again replaces the timer and restarts its wait. Intervals turn from
    // seconds into milliseconds, so a fade-out tick of 0.1 becomes 100.
    SetTimer(w.hwnd, kTimerId, UINT(w.timeline->Interval() * 1000.0f), nullptr);
  }
  w.timerPhase = w.timeline->Phase();
  SetLayeredWindowAttributes(w.hwnd, 0, w.timeline->AlphaByte(), LWA_ALPHA);
  InvalidateRect(w.hwnd, nullptr, FALSE);
}

void Paint(Warning& w, HDC dc) {
  RECT all;
  GetClientRect(w.hwnd, &all);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetTextColor(dc, kWhite);
  SetBkMode(dc, TRANSPARENT);
  const WarningLayout& l = w.layout;
  if (w.hasTitle) {
    RECT title = ToRect(l.title);
    SelectObject(dc, w.bold);
    DrawTextW(dc, Wide(w.title), -1, &title, DT_WORDBREAK);
  }
  SelectObject(dc, w.font);
  RECT body = ToRect(l.frame);
  body.top += w.timeline->BodyTop();
  // The rectangle keeps the body's full height and starts above the frame while scrolled; the clip
  // region below keeps the text inside the frame and off the title.
  body.bottom = body.top + l.body.Height();
  const HRGN clip = CreateRectRgn(l.frame.left, l.frame.top, l.frame.right, l.frame.bottom);
  SelectClipRgn(dc, clip);
  DrawTextW(dc, Wide(w.body), -1, &body, DT_WORDBREAK);
  SelectClipRgn(dc, nullptr);
  // The device context works with a copy of the region, so this one is still ours to delete.
  DeleteObject(clip);
}

LRESULT CALLBACK WarningProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Warning* w = Current().get();
  // While CreateWindowExW runs, hwnd is not stored yet, so the creation messages take the default
  // path.
  if (w == nullptr || w->hwnd != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_TIMER:
      w->timeline->Tick();
      SyncTimer(*w);
      return 0;
    case WM_MOUSEMOVE:
      if (!w->timeline->MouseInside()) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = hwnd;
        // Leave tracking ends with each WM_MOUSELEAVE and is asked for again on the next entry.
        // MouseEnter depends on its success: without a leave message mouseInside_ would stay set
        // and hold off the fade.
        if (TrackMouseEvent(&track)) {
          w->timeline->MouseEnter();
          SyncTimer(*w);
        }
      }
      return 0;
    case WM_MOUSELEAVE:
      w->timeline->MouseLeave();
      SyncTimer(*w);
      return 0;
    case WM_LBUTTONDOWN:
      w->timeline->Click();
      SyncTimer(*w);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(*w, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing first would only flicker.
      return 1;
    case WM_DESTROY:
      KillTimer(hwnd, kTimerId);
      // Keeps ~Warning from destroying the window twice and makes WarningWindowShown answer false.
      w->hwnd = nullptr;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Registered before every showing: a class registered already is refused as such, and one
// gone with a reset of the window system is registered again.
void RegisterWarningClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WarningProc;
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);
}

}  // namespace

// The old warning is closed before the new parent is looked up, so it is gone even when this
// returns false. Its owner is read out first because the reset frees the record.
bool ShowWarningWindow(const WarningRequest& request) {
  ObjRef owner = kNullObject;
  if (Current()) {
    owner = Current()->owner;
    Current().reset();
  }
  const HWND parent = ui::framework::WindowHandleOf(request.window);
  if (parent == nullptr) return false;
  auto w = std::make_unique<Warning>();
  w->parent = parent;
  w->owner = owner;
  w->hasTitle = !request.title.empty();
  w->title = bytes::Utf8ToUtf16(request.title);
  w->body = bytes::Utf8ToUtf16(request.body);
  w->font = CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  w->bold = CreateFontW(kFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  RECT p;
  GetWindowRect(parent, &p);
  w->layout = LayOutWarning(w->hasTitle ? &w->title : nullptr, w->body, MeasureWith(*w), request.limits,
                            WarningRect{p.left, p.top, p.right, p.bottom});
  w->timeline = std::make_unique<WarningTimeline>(request.duration, w->layout.scrollExtent, request.closing);
  RegisterWarningClass();
  Current() = std::move(w);
  Warning& shown = *Current();
  const WarningRect& at = shown.layout.window;
  // As a popup the window is owned by the parent: it stays above it and is destroyed with it.
  shown.hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, kWindowName, WS_POPUP | WS_VISIBLE, at.left, at.top,
                               at.Width(), at.Height(), parent, nullptr, nullptr, nullptr);
  if (shown.hwnd == nullptr) return false;
  // Drawn semi-transparent over the font window.
  SetWindowLongW(shown.hwnd, GWL_EXSTYLE, GetWindowLongW(shown.hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  // A layered window stays invisible until its attributes are set.
  SetLayeredWindowAttributes(shown.hwnd, 0, shown.timeline->AlphaByte(), LWA_ALPHA);
  // Showing the popup may take the keyboard focus, so it goes back to the parent.
  SetFocus(parent);
  shown.timeline->Start();
  SyncTimer(shown);
  return true;
}

bool CloseWarningWindowSynchronized() {
  Current().reset();
  return true;
}

// Harmless after the window has gone: the timeline ignores the request once destroyed, and
// SyncTimer returns on a null hwnd.
void RequestWarningWindowClose() {
  if (!Current()) return;
  Current()->timeline->RequestClose();
  SyncTimer(*Current());
}

ObjRef GetWarningWindowOwner() { return Current() ? Current()->owner : kNullObject; }

void SetWarningWindowOwner(ObjRef owner) {
  if (Current()) Current()->owner = owner;
}

const WarningTimeline* CurrentWarningTimeline() { return Current() ? Current()->timeline.get() : nullptr; }
const WarningLayout* CurrentWarningLayout() { return Current() ? &Current()->layout : nullptr; }
bool WarningWindowShown() { return Current() && Current()->hwnd != nullptr; }

}  // namespace licence
