/*
 * Wraps a run in a progress window or in the font's command context, and undoes that setup whether
 * the run returns or fails.
 */
#include "app/metrics/auto_run_progress.h"

#include "app/facts/app_facts.h"
#include "model/document/doc_manager.h"
#include "runtime/core/failure.h"
#include "ui/framework/work/progress_window.h"

namespace app::metrics {

namespace fw = ui::framework;

namespace {
constexpr int16_t kProgressDialog = 146;
}  // namespace

bool WithRunProgress(AutoKernJob& job, std::string_view text, const std::function<bool()>& run) {
  fw::ProgressOpen(kProgressDialog, fw::kProgressMarqueeMode, 0, 0, 0, false, false);
  fw::ProgressSetText(text);
  job.progress = [] { fw::ProgressAdvance(0, 1); };
  bool changed = false;
  // The cleanup serves a failure only; a run that returns has its window closed by the line after.
  WithCleanupOnFailure([&] { changed = run(); }, [] { fw::ProgressClose(); });
  fw::ProgressClose();
  return changed;
}

bool WithFontCommandStack(ObjRef manager, const std::function<bool()>& run) {
  const ObjRef app = app::facts::FactApplication();
  // Without a manager or an application there is nothing to push, so the run works with the
  // context as it is.
  if (manager == kNullObject || app == kNullObject) return run();
  app::facts::AAPushBB(app, DMAttachFontBB(manager));
  bool changed = false;
  WithCleanupOnFailure([&] { changed = run(); }, [&] { app::facts::AAPopBB(app); });
  app::facts::AAPopBB(app);
  return changed;
}

}  // namespace app::metrics
