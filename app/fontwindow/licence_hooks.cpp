/*
 * Keeps one program-wide set of callbacks and forwards each window event to its own; an empty
 * callback is skipped, so these calls do nothing before SetLicenceHooks has run.
 */
#include "app/fontwindow/licence_hooks.h"

namespace fontwindow {
namespace {

LicenceHooks& Hooks() {
  static LicenceHooks hooks;
  return hooks;
}

template <class Hook, class... Args>
void Run(const Hook& hook, Args... args) {
  if (hook) hook(args...);
}

}  // namespace

// Replaces the whole set, so a member left empty here switches off an earlier hook.
void SetLicenceHooks(LicenceHooks hooks) { Hooks() = std::move(hooks); }

void EparAfterWindowOpened(ObjRef window) { Run(Hooks().after_window_opened, window); }
void EparWarnOnOpen(ObjRef font, ObjRef file, ObjRef window) { Run(Hooks().warn_on_open, font, file, window); }
void EparForgetWindowFont(ObjRef font, ObjRef window) { Run(Hooks().forget_window_font, font, window); }
void EparCloseWarningOf(ObjRef window) { Run(Hooks().close_warning_of, window); }

}  // namespace fontwindow
