// Mouse cursors (`MCursor`): a window-layer cursor handle the framework makes current on
// request. Cursors are found by name in a dictionary filled from the program's cursor
// resources on first use, or made from a resource number or a handle. A separate busy
// cursor is shown around long operations.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/object.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kNoThemeCursor = -1;
inline constexpr uint16_t kNoResourceCursor = 0xFFFF;

// The named cursor, loaded from the cursor resource of that name once; null when there is
// no such resource.
ObjRef FindMCursorNamed(std::string_view name);
ObjRef NewMCursor(uint16_t resource);     // 0: the standard arrow
ObjRef NewMCursorTheme(int32_t theme);
ObjRef NewMCursorData(HCURSOR handle);
HCURSOR CursorHandle(ObjRef cursor);
// Shows the busy cursor (made once and kept), or the application's default cursor again.
void SetBusyCursor(bool on);

void InstallCursorMethods();

}  // namespace ui::framework
