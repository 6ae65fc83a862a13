// The outline window's lock bar (class LockView): three 14-pixel buttons in the window's
// bottom-left corner showing the path direction of the selection, the keyboard lock and
// whether the feedback bar is visible. It keeps only what it shows; a click sends the
// outline view's toggle command for the button. Each button has its tooltip and context help.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "winapi/win_types.h"

inline constexpr uint32_t kLockClockwise = 0x01;
inline constexpr uint32_t kLockDirectionKnown = 0x02;
inline constexpr uint32_t kLockLocked = 0x04;
inline constexpr uint32_t kLockInfoVisible = 0x08;
inline constexpr uint32_t kLockPressed = 0x10;
inline constexpr int kLockCellWidth = 14;

// A new lock view (its flags 0). The window adds it to its content view.
ObjRef NewLockViewObject();
uint32_t LockViewFlags(ObjRef view);
// The texts the three cells show for the flags, left to right (the pictures' stand-ins).
struct LockCellTexts {
  char direction, lock, info;
};
LockCellTexts LockViewCellTexts(uint32_t flags);
// The icon resources of the three cells in the state: path direction 306 clockwise, 307
// counter-clockwise, 308 unknown; lock 309 locked, 310 open; info bar 311 shown, 312 hidden.
struct LockCellIcons {
  int direction, lock, info;
};
LockCellIcons LockViewCellIcons(uint32_t flags);
// Paints the bar into the client rectangle of a device context.
void PaintLockView(uint32_t flags, HDC dc, const RECT& area);
void InstallLockViewMethods();
