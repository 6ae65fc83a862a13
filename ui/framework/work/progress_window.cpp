/*
 * Keeps one process-wide progress dialog in step with a job that occupies the main thread.
 * Advancing, setting a value or setting a fraction changes the shared state, pumps the dialog's
 * messages and then sends the main counter to the bar; the sub counter is stored but has no bar of
 * its own. Pumping can close the window or raise a failure, so the window is checked again after
 * it. The state has no lock and belongs to the main thread.
 */
#include "ui/framework/work/progress_window.h"

#include <algorithm>
#include <array>
#include <limits>

#include "bytes/utf.h"
#include "runtime/core/failure.h"
#include "runtime/io/progress_service.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/work/please_wait.h"
#include "ui/platform/services/sounds.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/controls/progress.h"
#include "winapi/dialog.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

constexpr uint32_t kShowAfterTicks = 90;
constexpr uint32_t kRefreshTicks = 30;
constexpr int16_t kSavedStates = 4;

// Index 0 of the arrays is the main counter, index 1 the sub counter. A fraction above 0 also
// tells the next step to put the bar's range back. Times are in ticks, and frameWasEnabled is the
// state ProgressHide gives back to the main frame.
struct ProgressState {
  HWND window = nullptr;
  std::array<int32_t, 2> maximum{};
  std::array<int32_t, 2> value{};
  std::array<double, 2> fraction{};
  uint32_t lastRefresh = 0;
  uint32_t openTime = 0;
  int16_t mode = 0;
  int32_t userValue = 0;
  bool shown = false;
  bool cancelRequested = false;
  bool reserved = false;
  HACCEL accelerators = nullptr;
  bool frameWasEnabled = true;
};

struct ProgressGlobals {
  ProgressState state;
  std::array<ProgressState, kSavedStates> saved;
  int16_t depth = 0;
};

ProgressGlobals& Globals() {
  static ProgressGlobals globals;
  return globals;
}
ProgressState& S() { return Globals().state; }

uint32_t NowTicks() { return static_cast<uint32_t>(GetTickCount() * 60u / 1000u); }

HWND Bar() { return S().window != nullptr ? GetDlgItem(S().window, kProgressBarItem) : nullptr; }

// The bar's messages take 32-bit values while ProgressSetFraction multiplies in 64 bits: 100000 *
// 100000 becomes 2147483647 here instead of wrapping.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

LRESULT SetBarRange(int64_t maximum) {
  return SendMessageW(Bar(), PBM_SETRANGE32, 0, static_cast<LPARAM>(Clamp32(maximum)));
}
LRESULT SetBarPosition(int64_t position) {
  return SendMessageW(Bar(), PBM_SETPOS, static_cast<WPARAM>(static_cast<uint32_t>(Clamp32(position))), 0);
}

bool BarIsMarquee() { return (GetWindowLongW(Bar(), GWL_STYLE) & PBS_MARQUEE) != 0; }

void SetBarMarquee(bool on) {
  const HWND bar = Bar();
  DWORD style = static_cast<DWORD>(GetWindowLongW(bar, GWL_STYLE));
  if (on) {
    // The style is set before the message, and removed after it below, because the message works
    // only on a bar that has PBS_MARQUEE.
    SetWindowLongW(bar, GWL_STYLE, static_cast<LONG>((style & ~PBS_SMOOTH) | PBS_MARQUEE));
    SendMessageW(bar, PBM_SETMARQUEE, TRUE, 0);
  } else {
    SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongW(bar, GWL_STYLE, static_cast<LONG>((style & ~PBS_MARQUEE) | PBS_SMOOTH));
  }
}

// Shows the window once the delay has passed; from then on it repaints when more than 30 ticks
// have gone by or when forced. Before the delay is over even force does nothing.
void UpdateProgressWindow(int16_t, bool force) {
  ProgressState& s = S();
  const uint32_t now = NowTicks();
  if (!s.shown) {
    if (now - s.openTime < kShowAfterTicks) return;
    ProgressShowAgain();
    s.shown = true;
  }
  if (now - s.lastRefresh > kRefreshTicks || force) {
    s.lastRefresh = now;
    if (s.window != nullptr) UpdateWindow(s.window);
  }
}

// Handles the messages waiting for the window and its controls only; raises the user's
// Cancel once Stop was used.
void PumpProgressMessages() {
  MSG msg;
  // The window is read anew each round, because a dispatched message may close it.
  while (S().window != nullptr && PeekMessageW(&msg, S().window, 0, 0, PM_REMOVE)) {
    if (S().accelerators == nullptr || !TranslateAcceleratorW(S().window, S().accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (S().cancelRequested) Failure(kErrNone, kExtraCancel);
  }
  if (S().cancelRequested) Failure(kErrNone, kExtraCancel);
}

// A failure while pumping (Stop, or any other) closes the window before it goes on.
void PumpClosingOnFailure() {
  TryWithFrame(PumpProgressMessages, [](int16_t code, int32_t extra) {
    ProgressClose();
    Failure(code, extra);
  });
}

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      S().accelerators = LoadAcceleratorsW(nullptr, u"ACCEL_PROGRESS");
      return TRUE;
    case WM_DESTROY:
      if (S().accelerators != nullptr) DestroyAcceleratorTable(S().accelerators);
      S().accelerators = nullptr;
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) != kProgressStopCommand) return FALSE;
      // Only noted here; the pump raises it after the dispatch has returned, so the failure does
      // not unwind through the window procedure.
      S().cancelRequested = true;
      return TRUE;
    default:
      return FALSE;
  }
}

// With set false and amount 0 no counter changes, but messages are still handled and the bar is
// brought up to date; ProgressPump relies on this.
void AdvanceOrSet(int16_t counter, int32_t amount, bool set) {
  ProgressState& s = S();
  // A fraction of either counter stretched the bar's range; the next step puts it back.
  const bool hadFraction = s.fraction[0] > 0 || s.fraction[1] > 0;
  if (s.window == nullptr || counter < 0 || counter > 1) return;
  if (set) {
    s.value[counter] = amount;
    s.fraction[counter] = 0;
  } else if (amount != 0) {
    s.value[counter] += amount;
    s.fraction[counter] = 0;
  }
  PumpClosingOnFailure();
  if (S().window == nullptr) return;
  if (s.mode != kProgressMarqueeMode) {
    if (hadFraction) SetBarRange(s.maximum[0]);
    SetBarPosition(s.value[0]);
  }
  UpdateProgressWindow(counter, false);
}

class WindowProgressService : public ProgressService {
 public:
  void SetMax(int bar, int32_t maximum, bool reset) override {
    ProgressSetMax(static_cast<int16_t>(bar), maximum, reset);
  }
  void SetValue(int bar, int32_t value) override { ProgressSetValue(static_cast<int16_t>(bar), value); }
  void Advance(int bar, int32_t amount) override { ProgressAdvance(static_cast<int16_t>(bar), amount); }
  void SetText(std::string_view utf8) override { ProgressSetText(utf8); }
};

}  // namespace

void ProgressOpen(int16_t templateId, int16_t mode, int32_t mainMaximum, int32_t userValue, int32_t subMaximum,
                  bool showNow, bool reserved) {
  SetBusyCursor(true);
  ProgressState& s = S();
  // Stored before the ProgressSetMax calls below, which switch the bar's style to match the mode.
  s.mode = mode;
  s.userValue = userValue;
  if (s.window != nullptr) {
    ProgressSetMax(0, mainMaximum, true);
    ProgressSetMax(1, subMaximum, true);
  } else {
    s.window = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(templateId)), MainFrameWindowHandle(),
                                  &ProgressDialogProc, 0);
    if (s.window == nullptr) Failure(kErrNotEnoughMemory, 0);
  }
  s.openTime = NowTicks();
  s.cancelRequested = false;
  if (mode == kProgressMarqueeMode) {
    SetBarMarquee(true);
  } else {
    SetBarRange(mainMaximum);
    SetBarPosition(0);
  }
  s.lastRefresh = 0;
  s.shown = false;
  s.maximum = {mainMaximum, subMaximum};
  s.reserved = reserved;
  s.value = {0, 0};
  s.fraction = {0, 0};
  if (showNow) {
    // Recorded only while the window is hidden: once it is visible, ProgressShowAgain may have
    // disabled the frame, and saving that would leave the frame disabled after ProgressHide.
    if (!IsWindowVisible(s.window)) s.frameWasEnabled = IsWindowEnabled(MainFrameWindowHandle()) != FALSE;
    ShowWindow(s.window, SW_SHOWNORMAL);
    s.shown = true;
  }
  UpdateProgressWindow(0, false);
  UpdateProgressWindow(1, false);
}

void ProgressClose() {
  ProgressGlobals& g = Globals();
  ProgressState& s = g.state;
  g.depth = 0;
  if (s.window == nullptr) return;
  // Leaves both counters complete, so ProgressBarComplete answers true after a close.
  s.value = s.maximum;
  s.fraction = {0, 0};
  if (s.shown) {
    platform::PlayResourceSound(kProgressDoneSound);
    // Comes before the handle is cleared, since ProgressHide does nothing without one and the
    // frame would stay disabled.
    ProgressHide();
    s.shown = false;
  }
  const HWND window = s.window;
  // Cleared first, so that code run by the messages of DestroyWindow already finds the window
  // closed.
  s.window = nullptr;
  DestroyWindow(window);
}

void ProgressAdvance(int16_t counter, int32_t amount) { AdvanceOrSet(counter, amount, false); }
void ProgressPump() { ProgressAdvance(0, 0); }
void ProgressSetValue(int16_t counter, int32_t value) { AdvanceOrSet(counter, value, true); }

// The last argument is ignored: the counter goes back to 0 either way. Whichever counter is given,
// the bar receives the main one.
LRESULT ProgressSetMax(int16_t counter, int32_t maximum, bool) {
  ProgressState& s = S();
  if (s.window == nullptr || counter < 0 || counter > 1) return 0;
  s.value[counter] = 0;
  s.fraction[counter] = 0;
  s.maximum[counter] = maximum;
  UpdateProgressWindow(counter, true);
  const bool marquee = BarIsMarquee();
  if (marquee && s.mode != kProgressMarqueeMode) SetBarMarquee(false);
  if (!marquee && s.mode == kProgressMarqueeMode) SetBarMarquee(true);
  SetBarRange(s.maximum[0]);
  return SetBarPosition(s.value[0]);
}

// Scales the main counter by the denominator so that part of a step shows: maximum 10, value 3 and
// fraction 1/4 give range 40 and position 13. The value itself stays 3, and the next advance puts
// the range back to 10.
void ProgressSetFraction(int16_t counter, int32_t numerator, int32_t denominator) {
  ProgressState& s = S();
  if (s.window == nullptr || counter < 0 || counter > 1) return;
  const double f = denominator == 0 ? 1.0 : static_cast<double>(numerator) / denominator;
  s.fraction[counter] = std::clamp(f, 0.0, 1.0);
  UpdateProgressWindow(counter, false);
  PumpClosingOnFailure();
  if (S().window == nullptr) return;
  SetBarRange(static_cast<int64_t>(s.maximum[0]) * denominator);
  SetBarPosition(static_cast<int64_t>(s.value[0]) * denominator + numerator);
}

void ProgressSetText(std::string_view utf8) {
  if (S().window == nullptr) return;
  const std::u16string wide = bytes::Utf8ToUtf16(utf8);
  // Text that would not fit the buffer of ProgressGetText with its terminator is dropped, not cut:
  // 259 units pass, 260 do not.
  if (wide.size() >= kProgressTextUnits) return;
  SetDlgItemTextW(S().window, kProgressTextItem, wide.c_str());
}

void ProgressSetTextKey(std::u16string_view key) {
  if (S().window == nullptr) return;
  std::u16string text;
  if (!platform::LookupCatalogText(text, u"Localizable", key) || text.size() >= kProgressTextUnits) return;
  SetDlgItemTextW(S().window, kProgressTextItem, text.c_str());
}

void ProgressGetText(std::string& out, std::size_t size) {
  out.clear();
  // Size 0 is turned away because size - 1 below would wrap to a huge count.
  if (S().window == nullptr || size == 0) return;
  char16_t wide[kProgressTextUnits] = {};
  GetDlgItemTextW(S().window, kProgressTextItem, wide, static_cast<int>(kProgressTextUnits));
  out = bytes::Utf16ToUtf8(wide);
  bytes::TruncateUtf8(out, size - 1);
}

bool ProgressIsOpen() { return S().window != nullptr; }

// Needs no open window; a fresh state compares 0 with 0 and answers true.
bool ProgressBarComplete(int16_t counter) {
  if (counter < 0 || counter > 1) return false;
  return S().value[counter] == S().maximum[counter];
}

// The current state stays live after the copy, so an inner ProgressOpen takes over the same
// window. At depth 1 it fills saved[1] and answers 1; at depth 4 it answers 4 and saves nothing,
// so that call must not be paired with a pop.
int16_t PushProgressState() {
  ProgressGlobals& g = Globals();
  const int16_t previous = g.depth;
  if (g.depth < kSavedStates) g.saved[static_cast<std::size_t>(g.depth++)] = g.state;
  return previous;
}

void PopProgressState() {
  ProgressGlobals& g = Globals();
  if (g.depth <= 0) return;
  g.state = g.saved[static_cast<std::size_t>(--g.depth)];
  UpdateProgressWindow(0, false);
  UpdateProgressWindow(1, false);
}

// The shown flag is left as it is, so UpdateProgressWindow does not bring a window hidden here
// back by itself; ProgressShowAgain does.
void ProgressHide() {
  ProgressState& s = S();
  if (s.window == nullptr || !IsWindowVisible(s.window)) return;
  // The frame is enabled before the window hides, so that it is the window activated next and
  // takes the keyboard again without a click.
  if (const HWND frame = MainFrameWindowHandle()) EnableWindow(frame, s.frameWasEnabled ? TRUE : FALSE);
  ShowWindow(s.window, SW_HIDE);
}

void ProgressShowAgain() {
  ProgressState& s = S();
  if (s.window == nullptr) return;
  const HWND frame = MainFrameWindowHandle();
  if (!IsWindowVisible(s.window)) s.frameWasEnabled = frame == nullptr || IsWindowEnabled(frame) != FALSE;
  ShowWindow(s.window, SW_SHOW);
  // Disabling the frame makes the modeless dialog act as modal to it.
  if (frame != nullptr) EnableWindow(frame, FALSE);
  s.shown = true;
}

HWND ProgressWindowHandle() { return S().window; }
int32_t ProgressUserValue() { return S().userValue; }

void InstallProgressService() {
  static WindowProgressService service;
  SetProgressService(&service);
}

// The window goes before the state is cleared, because WM_DESTROY finds the accelerator table
// through that state. IsWindow covers a handle whose window is already gone.
void ResetProgressWindow() {
  if (S().window != nullptr && IsWindow(S().window)) DestroyWindow(S().window);
  Globals() = ProgressGlobals();
}

}  // namespace ui::framework
