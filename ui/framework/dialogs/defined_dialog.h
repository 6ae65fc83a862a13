// A modal dialog in one call: its items declared by `define` between BeginDialog and the run,
// `read` taking the answers when an item ends it, and the dialog torn down however it ends.
#pragma once

#include <cstdint>

#include "runtime/core/failure.h"
#include "ui/framework/dialogs/dialog_manager.h"

namespace ui::framework {

// Answers the item the dialog ended with.
template <class Define>
int16_t RunDefinedDialog(int32_t resource, int16_t ok, int16_t cancel, ValidateProc read, Define&& define) {
  BeginDialog(ok, cancel, 0, 0);
  int16_t answer = cancel;
  WithCleanupOnFailure(
      [&] {
        define();
        answer = RunModalDialog(resource, read);
      },
      [] { TearDownDialog(); });
  TearDownDialog();
  return answer;
}

}  // namespace ui::framework
