// The process-wide state of the platform services (catalogue tables and lists, the STR read
// position, the resource error code, the sound switch, the locales) lives in one object;
// tests reset it so that each starts clean.
#pragma once

namespace ui::platform {

void ResetPlatformState();

}  // namespace ui::platform
