/*
 * Runs a nested message loop for one window and hands back the value the stop gave. Each run is a
 * record in RunModalFor's own frame, linked to the run around it, and the framework globals point
 * at the innermost one. StopModal only marks that record; the loop sees the mark once the current
 * message has been handled. One clean-up closure serves both the normal and the failing way out,
 * so the outer run, the modal window and the owner are put back either way.
 */
#include "ui/framework/app/modal_run.h"

#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/windows/window.h"
#include "winapi/user.h"

namespace ui::framework {

struct ModalRun {
  ModalRun* outer = nullptr;
  bool stopped = false;
  // Starts as cancelled, so a run that ends because its window vanished answers −1 without anyone
  // setting a value.
  int32_t value = kModalCancelled;
};

namespace {

FrameworkState& G() { return FrameworkGlobals(); }

// Centres the window over its owner (over the screen without one).
void CentreOverOwner(HWND hwnd) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (HWND owner = GetWindow(hwnd, GW_OWNER)) GetWindowRect(owner, &area);
  RECT r{};
  GetWindowRect(hwnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = area.left + (area.right - area.left - w) / 2;
  const int y = area.top + (area.bottom - area.top - h) / 2;
  // Half the spare room goes on each side: an owner from 100 to 500 and a window 200 wide give x =
  // 100 + (400 − 200) / 2 = 200. A window larger than its owner can come out negative and is then
  // moved to 0.
  SetWindowPos(hwnd, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A window that was key before the run is given back only while it still exists.
bool StillOpen(ObjRef window) {
  // Without a window list there is nothing to check against, and the window counts as open.
  return window && (!G().windowList || MListIndex(G().windowList, window) >= 0);
}

// One message, or the wait for the next; failures are reported to the application and the
// run goes on, as in the main loop.
void PumpOne(ObjRef app, HWND hwnd) {
  TryWithFrame(
      [&] {
        MSG msg{};
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
          RunIdle(app);
          if (!WaitForModalInput()) PostMessageW(hwnd, WM_CLOSE, 0, 0);
          return;
        }
        if (msg.message == WM_QUIT) {
          // PeekMessageW has already taken the quit message off the queue, so it is posted again
          // with the same exit code.
          PostQuitMessage(int(msg.wParam));  // the outer loop ends too
          StopModal(kModalCancelled);
          return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      },
      [&](int16_t code, int32_t extra) {
        // The report runs in a frame of its own with an empty handler: a failure while reporting
        // is dropped and cannot break out of the modal loop.
        TryWithFrame([&] { Send(app, kMsgMAppNotify, code, extra); }, [](int16_t, int32_t) {});
        SetLastFailure(0, 0);
      });
}

intptr_t RunModalForMethod(uint32_t self, MessageArgs args) { return RunModalFor(self, args.Obj(0)); }

intptr_t StopModalMethod(uint32_t, MessageArgs args) {
  StopModal(args.Int(0));
  return 0;
}

}  // namespace

int32_t RunModalFor(ObjRef app, ObjRef window) {
  HWND hwnd = WindowHandleOf(window);
  if (!hwnd) Failure(kErrNotEnoughMemory, 0);  // nothing to show
  ModalRun run;
  run.outer = G().modalRun;
  G().modalRun = &run;
  const ObjRef outerModal = ModalWindow();
  const ObjRef outerKey = G().keyWindow;
  HWND owner = GetWindow(hwnd, GW_OWNER);
  // Remembered so that an owner that was already disabled, say by an outer run, stays disabled
  // when this run ends.
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  const auto finish = [&] {
    G().modalRun = run.outer;
    SetModalWindow(outerModal);
    if (IsWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    // The key window is handed back only if it is still this window or none; another window that
    // became key meanwhile keeps that role.
    if (G().keyWindow == window || G().keyWindow == kNullObject)
      Send(app, kMsg_MAppSetKeyWindow, StillOpen(outerKey) ? outerKey : kNullObject);
  };
  WithCleanupOnFailure(
      [&] {
        SetModalWindow(window);
        if (owner) EnableWindow(owner, FALSE);
        CentreOverOwner(hwnd);
        ShowWindow(hwnd, SW_SHOW);
        SetActiveWindow(hwnd);
        Send(app, kMsg_MAppSetKeyWindow, window);
        while (!run.stopped) {
          PumpOne(app, hwnd);
          if (!IsWindow(hwnd)) run.stopped = true;  // the window went away: cancelled
        }
      },
      finish);
  finish();
  return run.value;
}

void StopModal(int32_t value) {
  ModalRun* run = G().modalRun;
  if (!run) return;
  run->stopped = true;
  run->value = value;
}

bool ModalRunning() { return G().modalRun != nullptr; }

void InstallModalRunMethods() {
  DefineMethod(kClassMApp, kMsgMAppRunModalFor, RunModalForMethod);
  DefineMethod(kClassMApp, kMsgMAppStopModal, StopModalMethod);
}

}  // namespace ui::framework
