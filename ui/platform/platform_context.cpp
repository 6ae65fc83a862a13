/*
 * Keeps one state object, built on first use; a reset assigns a fresh one over it.
 */
#include "ui/platform/platform_context.h"

#include "ui/platform/services/platform_state.h"

namespace ui::platform {

PlatformState& State() {
  static PlatformState state;
  return state;
}

void ResetPlatformState() { State() = PlatformState(); }

}  // namespace ui::platform
