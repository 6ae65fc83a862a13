// The road of a chosen menu item or accelerator: the menu bar performs it, and a command that
// stops because a service it needs is not built yet is reported by the command's name and
// the missing service, not as a failure of unknown cause.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/core/pending_service.h"

namespace app::documents {

// Performs the chosen item (code: position << 16 | element number). Other failures go on.
void RunMenuCommand(ObjRef menu, uint32_t code);

// The alert that names a command that waits for a service: its menu text and the service.
void ReportWaitingCommand(uint16_t number, const PendingServiceNote& missing);

// Makes RunMenuCommand the framework's road for chosen items.
void InstallMenuCommandRoad();

}  // namespace app::documents
