// A worker job watched by the Please Wait dialog (`Utils::ProgressThread`): the job changes
// the progress model through these operations, and each change the dialog must show is posted
// to the main thread, where the controller applies it; the worker never waits for that. The
// user's Stop sets the model's cancelled flag, which the job polls to end early; when the job
// ends it ends the dialog.
//
// Each kind of change has a command centre of its own, so a change posted right after another
// of a different kind never takes the place of the first before the main thread ran it.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "ui/framework/work/command_centre.h"
#include "ui/framework/work/please_wait.h"
#include "ui/framework/work/progress_model.h"
#include "ui/framework/work/worker_thread.h"

namespace ui::framework::Utils {

class ProgressThread : public Thread {
 public:
  // The model and the controller live on the main thread and outlive the thread object.
  ProgressThread(ProgressModel* model, ProgressController* controller);
  // Waits for the job to end before the centres go; messages still queued are then ignored.
  ~ProgressThread() override;

  void EndDialog();
  bool IsDialogOpen() const;
  bool SetCancelled(bool on);
  bool IsCancelled() const;
  void SetVisible(bool on);
  void SetEnabled(bool on);
  void SetPosition(double value);
  void SetMaximum(double value);
  void SetMinimum(double value);
  void SetMarquee(bool on);
  void SetStatusText(std::string_view text);
  void SetTitle(std::string_view text);

  ProgressModel& Model() const { return *model_; }

 private:
  enum Change { kEnd, kShow, kStopState, kPosition, kRange, kStyle, kMessage, kTitle, kChangeCount };
  void PostChange(Change change);

  ProgressModel* model_;
  ProgressController* controller_;
  std::array<std::unique_ptr<CommandCentre<ProgressController>>, kChangeCount> centres_;
};

// Runs a job of `thread` under the Please Wait dialog over `owner`: starts it, runs the
// dialog until the job ends it, waits for the job, then raises the job's failure, or the
// user's Cancel (0, 0x10000) when Stop was used.
void RunWithPleaseWait(HWND owner, ProgressThread& thread, ProgressController& controller);

}  // namespace ui::framework::Utils
