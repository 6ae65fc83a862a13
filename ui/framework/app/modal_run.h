// Modal runs of framework windows (`MAppRunModalFor`, `MAppStopModal`): the window is shown
// over its owner, which is disabled meanwhile, becomes the key and the modal window, and a
// message loop of its own runs until `MAppStopModal` gives the run's value. Closing the window,
// a quit message, or (without a display) input that has run out end the run with −1. Runs nest:
// a stop ends the innermost run.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace ui::framework {

// The value a run ends with when it is cancelled rather than stopped.
inline constexpr int32_t kModalCancelled = -1;

// Runs `window` modally for the application `app`; answers the value of the stop.
int32_t RunModalFor(ObjRef app, ObjRef window);
// Ends the innermost run with `value`; nothing when no run is under way.
void StopModal(int32_t value);
bool ModalRunning();

void InstallModalRunMethods();

}  // namespace ui::framework
