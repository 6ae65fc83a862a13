// The modal "Please Wait" dialog (resource 146) that watches a job on a worker thread: the
// controller owns the dialog, shows its progress model and carries each kind of change from
// the model into the dialog's controls. All of it runs on the main thread; the worker reaches
// it through a command centre (progress_thread.h).
#pragma once

#include <atomic>

#include "ui/framework/work/progress_model.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int kPleaseWaitDialog = 146;
inline constexpr int kProgressBarItem = 1;
inline constexpr int kProgressTextItem = 3;
inline constexpr int kProgressStopCommand = 4;
inline constexpr UINT_PTR kPleaseWaitTimer = 100;

namespace Utils {
class ProgressController;
}

struct ProgressDialogRecord {
  ProgressModel* model = nullptr;
  Utils::ProgressController* controller = nullptr;
  std::atomic<HWND> window{nullptr};  // while the dialog is open; read by the worker too
  HACCEL accelerators = nullptr;      // while the dialog is open
};

// The progress bar (item 1) of the record's dialog; null while it is closed.
HWND ProgressBarHandle(const ProgressDialogRecord& record);

namespace Utils {

class ProgressController {
 public:
  explicit ProgressController(ProgressModel* model);
  virtual ~ProgressController();
  ProgressController(const ProgressController&) = delete;
  ProgressController& operator=(const ProgressController&) = delete;

  ProgressDialogRecord& Record() { return record_; }

  // Runs dialog 146 modally over `owner` until the worker ends it; answers its result.
  INT_PTR RunPleaseWaitDialog(HWND owner);
  bool ProgressDialogIsOpen() const;
  void EndProgressDialog();
  void ShowProgressDialog();
  void UpdateProgressStopState();
  void UpdateProgressPosition();
  void UpdateProgressRange();
  void UpdateProgressStyle();
  void UpdateProgressMessage();
  void UpdateProgressTitle();

  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  ProgressDialogRecord record_;
};

}  // namespace Utils

}  // namespace ui::framework
