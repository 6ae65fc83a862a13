/*
 * Carries a worker's progress changes to the main thread in two steps: the new value is stored in
 * the shared model, then the command centre for that kind of change is posted without the value.
 * The controller method bound to that centre does the rest on the main thread. RunWithPleaseWait
 * joins thread, dialog and outcome into one blocking call.
 */
#include "ui/framework/work/progress_thread.h"

#include "runtime/core/failure.h"

namespace ui::framework::Utils {

namespace {

using Handler = void (ProgressController::*)();

}  // namespace

ProgressThread::ProgressThread(ProgressModel* model, ProgressController* controller)
    : model_(model), controller_(controller) {
  // The order must match enum Change, because PostChange uses the enum value as the index: kRange
  // is 4 and picks UpdateProgressRange.
  constexpr std::array<Handler, kChangeCount> handlers = {
      &ProgressController::EndProgressDialog,     &ProgressController::ShowProgressDialog,
      &ProgressController::UpdateProgressStopState, &ProgressController::UpdateProgressPosition,
      &ProgressController::UpdateProgressRange,   &ProgressController::UpdateProgressStyle,
      &ProgressController::UpdateProgressMessage, &ProgressController::UpdateProgressTitle,
  };
  for (std::size_t i = 0; i < centres_.size(); ++i) {
    centres_[i] = std::make_unique<CommandCentre<ProgressController>>();
    centres_[i]->SetTarget(controller).SetMethod(handlers[i]);
  }
}

// Joins here because centres_ is destroyed before the base destructor runs, and a job still
// running posts through it.
ProgressThread::~ProgressThread() { Terminate(); }

void ProgressThread::PostChange(Change change) { centres_[change]->Post(); }

void ProgressThread::EndDialog() { PostChange(kEnd); }
bool ProgressThread::IsDialogOpen() const { return controller_->ProgressDialogIsOpen(); }
bool ProgressThread::SetCancelled(bool on) { return model_->SetCancelled(on); }
bool ProgressThread::IsCancelled() const { return model_->IsCancelled(); }

void ProgressThread::SetVisible(bool on) {
  if (model_->SetVisible(on)) PostChange(kShow);
}
void ProgressThread::SetEnabled(bool on) {
  if (model_->SetEnabled(on)) PostChange(kStopState);
}
void ProgressThread::SetPosition(double value) {
  // In marquee mode the model stores the position but answers false, so nothing is posted.
  if (model_->SetPosition(value)) PostChange(kPosition);
}
void ProgressThread::SetMaximum(double value) {
  if (model_->SetMaximum(value)) PostChange(kRange);
}
void ProgressThread::SetMinimum(double value) {
  if (model_->SetMinimum(value)) PostChange(kRange);
}
void ProgressThread::SetMarquee(bool on) {
  if (model_->SetMarquee(on)) PostChange(kStyle);
}
void ProgressThread::SetStatusText(std::string_view text) {
  if (model_->SetStatusText(text)) PostChange(kMessage);
}
void ProgressThread::SetTitle(std::string_view text) {
  if (model_->SetTitle(text)) PostChange(kTitle);
}

void RunWithPleaseWait(HWND owner, ProgressThread& thread, ProgressController& controller) {
  if (!thread.Start()) Failure(kErrNotEnoughMemory, 0);
  controller.RunPleaseWaitDialog(owner);
  // The job can end the dialog before its Run returns, and RunFailure answers nothing while the
  // thread runs, so the wait comes first; -1 means no limit.
  thread.Wait(-1);
  // A failure of the job takes precedence over the user's Cancel.
  if (const auto failure = thread.RunFailure()) Failure(failure->code, failure->extra);
  if (thread.IsCancelled()) Failure(kErrNone, kExtraCancel);
}

}  // namespace ui::framework::Utils
