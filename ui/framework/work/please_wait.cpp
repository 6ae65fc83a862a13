/*
 * Runs a modal progress dialog that mirrors a ProgressModel. RunPleaseWaitDialog passes the
 * controller's record to the dialog procedure, which stores it in the window's user data and puts
 * the window handle into the record; WM_DESTROY undoes both. In between, the update methods read
 * the model and send its values to the dialog, finding it through that handle. The Stop command
 * only marks the model as cancelled; EndProgressDialog is what ends the dialog.
 */
#include "ui/framework/work/please_wait.h"

#include <string>

#include "bytes/utf.h"
#include "winapi/controls/progress.h"
#include "winapi/dialog.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {

HWND ProgressBarHandle(const ProgressDialogRecord& record) {
  const HWND dialog = record.window.load();
  return dialog != nullptr ? GetDlgItem(dialog, kProgressBarItem) : nullptr;
}

namespace Utils {

namespace {

ProgressDialogRecord* RecordOf(HWND dialog) {
  return reinterpret_cast<ProgressDialogRecord*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

void SetMarqueeStyle(HWND bar, bool marquee) {
  DWORD style = static_cast<DWORD>(GetWindowLongW(bar, GWL_STYLE));
  // Exactly one of the two bits is set afterwards, and the other style bits are kept.
  style = marquee ? (style & ~PBS_SMOOTH) | PBS_MARQUEE : (style & ~PBS_MARQUEE) | PBS_SMOOTH;
  SetWindowLongW(bar, GWL_STYLE, static_cast<LONG>(style));
  InvalidateRect(bar, nullptr, TRUE);
}

// Takes one waiting message of the thread out of the queue and handles it as the dialog's
// own loop would, with the Stop accelerator first.
void PumpOneMessage(HWND dialog, HACCEL accelerators) {
  MSG msg;
  // Does not wait, so a timer tick with an empty queue ends at once.
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
  if (msg.message == WM_QUIT) {
    // PM_REMOVE took the quit message out of the queue; posting it again lets the outer message
    // loops see it and end.
    PostQuitMessage(static_cast<int>(msg.wParam));
    return;
  }
  // Must come before IsDialogMessageW, which could otherwise take the key for dialog navigation.
  if (accelerators != nullptr && TranslateAcceleratorW(dialog, accelerators, &msg)) return;
  if (IsDialogMessageW(dialog, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

ProgressController::ProgressController(ProgressModel* model) {
  record_.model = model;
  // The dialog keeps the address of record_, which holds this pointer, so the controller must stay
  // in place while the dialog is open.
  record_.controller = this;
}

ProgressController::~ProgressController() {
  if (const HWND dialog = record_.window.load()) DestroyWindow(dialog);
}

INT_PTR ProgressController::RunPleaseWaitDialog(HWND owner) {
  // Blocks until the dialog ends; the 0 given in EndProgressDialog becomes the result.
  return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kPleaseWaitDialog), owner, &DialogProc,
                         reinterpret_cast<LPARAM>(&record_));
}

bool ProgressController::ProgressDialogIsOpen() const { return record_.window.load() != nullptr; }

void ProgressController::EndProgressDialog() {
  // EndDialog only marks the dialog as ended; ProgressDialogIsOpen stays true until WM_DESTROY
  // clears the handle.
  if (const HWND dialog = record_.window.load()) EndDialog(dialog, 0);
}

void ProgressController::ShowProgressDialog() {
  if (const HWND dialog = record_.window.load()) ShowWindow(dialog, record_.model->IsVisible() ? SW_SHOW : SW_HIDE);
}

void ProgressController::UpdateProgressStopState() {
  const HWND dialog = record_.window.load();
  if (dialog == nullptr) return;
  const bool marquee = record_.model->IsMarquee();
  if (record_.model->IsEnabled()) {
    if (marquee) SendMessageW(ProgressBarHandle(record_), PBM_SETMARQUEE, TRUE, 0);
    EnableWindow(dialog, TRUE);
  } else {
    EnableWindow(dialog, FALSE);
    if (marquee) SendMessageW(ProgressBarHandle(record_), PBM_SETMARQUEE, FALSE, 0);
  }
}

void ProgressController::UpdateProgressPosition() {
  if (record_.model->IsMarquee()) return;
  SendMessageW(ProgressBarHandle(record_), PBM_SETPOS, static_cast<WPARAM>(static_cast<int>(record_.model->Position())), 0);
}

void ProgressController::UpdateProgressRange() {
  if (record_.model->IsMarquee()) return;
  SendMessageW(ProgressBarHandle(record_), PBM_SETRANGE32, static_cast<WPARAM>(static_cast<int>(record_.model->Minimum())),
               static_cast<LPARAM>(static_cast<int>(record_.model->Maximum())));
}

void ProgressController::UpdateProgressStyle() {
  const HWND bar = ProgressBarHandle(record_);
  if (bar == nullptr) return;
  if (record_.model->IsMarquee()) {
    // The style comes first because PBM_SETMARQUEE needs PBS_MARQUEE; on the way back the
    // animation stops before the style goes.
    SetMarqueeStyle(bar, true);
    if (record_.model->IsEnabled()) SendMessageW(bar, PBM_SETMARQUEE, TRUE, 0);
  } else {
    SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
    SetMarqueeStyle(bar, false);
    // Range and position updates are skipped in marquee mode, so the bar may hold old values and
    // gets them anew.
    UpdateProgressRange();
    UpdateProgressRange();
    UpdateProgressPosition();
  }
}

void ProgressController::UpdateProgressMessage() {
  const HWND dialog = record_.window.load();
  if (dialog == nullptr) return;
  const std::u16string text = bytes::Utf8ToUtf16(record_.model->StatusText());
  SetDlgItemTextW(dialog, kProgressTextItem, text.c_str());
}

void ProgressController::UpdateProgressTitle() {
  const HWND dialog = record_.window.load();
  const std::string title = record_.model->Title();
  // An empty title keeps the caption the dialog already has.
  if (dialog == nullptr || title.empty()) return;
  SetWindowTextW(dialog, bytes::Utf8ToUtf16(title).c_str());
}

INT_PTR CALLBACK ProgressController::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (lParam == 0) return TRUE;
      auto* record = reinterpret_cast<ProgressDialogRecord*>(lParam);
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
      // Has to precede the update calls below, which reach the dialog only through this handle.
      record->window.store(dialog);
      record->accelerators = LoadAcceleratorsW(nullptr, u"ACCEL_PROGRESS");
      ProgressController& c = *record->controller;
      c.UpdateProgressRange();
      c.UpdateProgressRange();
      c.UpdateProgressPosition();
      c.UpdateProgressStyle();
      c.UpdateProgressStopState();
      c.UpdateProgressTitle();
      c.UpdateProgressMessage();
      SetTimer(dialog, kPleaseWaitTimer, 100, nullptr);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) != kProgressStopCommand) return FALSE;
      if (ProgressDialogRecord* record = RecordOf(dialog)) record->model->SetCancelled(true);
      return TRUE;
    case WM_DESTROY:
      if (ProgressDialogRecord* record = RecordOf(dialog)) {
        // Messages that arrive after this find no record, so they no longer reach the controller
        // or its model.
        SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
        record->window.store(nullptr);
        if (record->accelerators != nullptr) DestroyAcceleratorTable(record->accelerators);
        record->accelerators = nullptr;
      }
      return FALSE;
    case WM_TIMER:
      if (ProgressDialogRecord* record = RecordOf(dialog)) {
        // Each 100 ms tick handles at most one queued message.
        PumpOneMessage(dialog, record->accelerators);
      } else {
        PumpOneMessage(dialog, nullptr);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace Utils

}  // namespace ui::framework
