// The read of a font file as a worker job under the "Please Wait" dialog, and the commands it
// hands to the main thread.
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "app/fontio/open_font_host.h"
#include "bytes/utf.h"
#include "runtime/core/failure.h"
#include "ui/framework/app/application.h"
#include "ui/framework/work/command_centre.h"
#include "ui/framework/work/please_wait.h"
#include "ui/framework/work/progress_model.h"
#include "ui/framework/work/progress_thread.h"
#include "ui/framework/work/progress_window.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/user.h"

namespace fontio {
namespace fw = ui::framework;

// The read's own kinds, named (not file-local) because the host's Read record holds them.
namespace open_font_read {

// One command for the main thread. A command that fails still lets its poster go on.
class CommandOfTheRead : public fw::Utils::SystemCommandCentre {
 public:
  explicit CommandOfTheRead(std::function<void()> run) : run_(std::move(run)) {}
  void Invoke() override {
    try {
      run_();
    } catch (...) {
    }
  }

 private:
  std::function<void()> run_;
};

// The read as the dialog's job: it ends the dialog however the read ends.
class ReaderJob : public fw::Utils::ProgressThread {
 public:
  ReaderJob(fw::ProgressModel* model, fw::Utils::ProgressController* dialog, const std::function<void()>& read)
      : ProgressThread(model, dialog), read_(read) {}
  ~ReaderJob() override { Terminate(); }
  void Run() override {
    try {
      read_();
    } catch (...) {
    }
    EndDialog();
  }

 private:
  const std::function<void()>& read_;
};

}  // namespace open_font_read

namespace {

// Handles the thread's waiting messages until the job ends: the commands the read posts still
// run when the dialog could not be shown or ended early.
void PumpUntilEnded(open_font_read::ReaderJob& job) {
  while (!job.Wait(0.01f)) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace

struct DialogOpenFontHost::Read {
  explicit Read(const std::function<void()>& read) : dialog(&model), job(&model, &dialog, read) {}
  fw::ProgressModel model;
  fw::Utils::ProgressController dialog;
  std::mutex lock;
  std::deque<std::unique_ptr<open_font_read::CommandOfTheRead>>
      posted;                     // commands not waited for, kept until the read ends
  open_font_read::ReaderJob job;  // last: its end is waited for before the rest goes
};

void DialogOpenFontHost::RunReader(bridge::ProgressController& controller, const std::function<void()>& read) {
  if (fw::Utils::CommandCentreWindow() == nullptr) {
    ThreadOpenFontHost::RunReader(controller, read);
    return;
  }
  Read run(read);
  // The bar runs as a marquee until the glyphs are counted.
  run.model.SetMarquee(true);
  read_ = &run;
  if (!run.job.Start()) {
    read_ = nullptr;
    Failure(kErrNotEnoughMemory, 0);
  }
  run.dialog.RunPleaseWaitDialog(fw::MainFrameWindowHandle());
  PumpUntilEnded(run.job);
  if (run.model.IsCancelled()) controller.PressStop();
  read_ = nullptr;
}

void DialogOpenFontHost::Post(std::function<void()> command, bool wait) {
  Read* run = read_;
  if (run == nullptr) {
    ThreadOpenFontHost::Post(std::move(command), wait);
    return;
  }
  if (wait) {
    open_font_read::CommandOfTheRead waited(std::move(command));
    waited.Post();
    waited.Wait(-1);
    return;
  }
  std::lock_guard<std::mutex> guard(run->lock);
  run->posted.push_back(std::make_unique<open_font_read::CommandOfTheRead>(std::move(command)));
  run->posted.back()->Post();
}

bool DialogOpenFontHost::StopRequested() { return read_ != nullptr && read_->model.IsCancelled(); }

void DialogOpenFontHost::ClearStopRequest() {
  if (read_ != nullptr) read_->model.SetCancelled(false);
}

void DialogOpenFontHost::ProgressTextKey(const std::string& key) {
  if (read_ == nullptr) return;
  // The key is the English text, shown as it is when the catalogue has no table.
  std::u16string text;
  if (!ui::platform::LookupCatalogText(text, u"Localizable", bytes::Utf8ToUtf16(key))) text = bytes::Utf8ToUtf16(key);
  read_->model.SetStatusText(bytes::Utf16ToUtf8(text));
  read_->dialog.UpdateProgressMessage();
}

void DialogOpenFontHost::ProgressRange(int32_t maximum) {
  if (read_ == nullptr) return;
  fw::ProgressModel& model = read_->model;
  model.SetPosition(0);
  model.SetMinimum(0);
  model.SetMaximum(maximum);
  model.SetMarquee(false);
  read_->dialog.UpdateProgressStyle();
}

void DialogOpenFontHost::ProgressValue(int32_t value) {
  if (read_ == nullptr) return;
  if (read_->model.SetPosition(value)) read_->dialog.UpdateProgressPosition();
}

void DialogOpenFontHost::ProgressShown(bool shown) {
  if (read_ == nullptr) return;
  read_->model.SetVisible(shown);
  read_->dialog.ShowProgressDialog();
}

void DialogOpenFontHost::CloseAppProgressWindow() { fw::ProgressClose(); }

void DialogOpenFontHost::ReopenAppProgressWindow() {
  fw::ProgressOpen(fw::kPleaseWaitDialog, fw::kProgressMarqueeMode, 0, 0, 0, false, false);
}

}  // namespace fontio
