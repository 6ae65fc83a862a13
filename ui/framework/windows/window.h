// Framework windows (`MWindow`, `ZeruWindow`): one object per window-layer window. It owns
// the content view (the root of the window's views), the canvas the views draw into, a
// tool-tip control and the first responder; it turns the input its window procedure hands
// it into responder messages, runs the modal mouse-tracking loop of a drag, keeps the
// application's key and main window in step, and shows, sizes, moves and closes the window.
//
// Coordinates are 16.16 with the origin at the bottom left of the client area, y upward.
//
// Instance layout after the responder's (framework_object.h); window-layer handles get
// pointer-sized slots:
//   6 content view   10 first responder   14 canvas   18 flags (u32)
//   22 window handle (8 bytes)   30 scroll view   34 tool tip (8 bytes)   size 42
//   QKMainWindow: 42 MDI client handle (8 bytes)                          size 50
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kWindowContentViewOffset = 6;
inline constexpr int32_t kWindowFirstResponderOffset = 10;
inline constexpr int32_t kWindowCanvasOffset = 14;
inline constexpr int32_t kWindowFlagsOffset = 18;
inline constexpr int32_t kWindowHandleOffset = 22;
inline constexpr int32_t kWindowScrollViewOffset = 30;
inline constexpr int32_t kWindowToolTipOffset = 34;
inline constexpr int32_t kWindowSize = 42;
inline constexpr int32_t kMainWindowClientOffset = 42;
inline constexpr int32_t kMainWindowSize = 50;

// Window flags.
inline constexpr uint32_t kWinVisible = 0x1;
inline constexpr uint32_t kWinHideOnDeactivate = 0x2;
inline constexpr uint32_t kWinFloating = 0x4;
inline constexpr uint32_t kWinWorksWhenModal = 0x8;
inline constexpr uint32_t kWinSendPosChanging = 0x20000000;
inline constexpr uint32_t kWinRepaintOnResize = 0x40000000;

// How long the tracking loop waits for input before it reports the mouse as idle.
inline constexpr DWORD kTrackingIdleMs = 167;

// Makes a window of the class (a class-level `NewMWindow`); the class's `_MWinMakeWindow`
// creates the window-layer window and stores it with `SetWindowHandleField`.
ObjRef NewMWindow(ClassId cls, int16_t kind);
void SetWindowHandleField(ObjRef window, HWND hwnd);
uint32_t WindowFlags(ObjRef window);
void SetWindowFlags(ObjRef window, uint32_t flags);
// The framework object in slot 0 of a window-layer window (null when it has none).
ObjRef WindowObjectOf(HWND hwnd);
// The window's MDI client, for the main frame window.
HWND MainWindowClientHandle(ObjRef frame);
void SetMainWindowClientHandle(ObjRef frame, HWND client);

// True while `MWinHasResized` runs.
bool WindowIsResizing();
// Stores the application's modal window (null: none).
void SetModalWindow(ObjRef window);
ObjRef ModalWindow();

bool IsWindowMinimized(HWND hwnd);
bool IsWindowMaximized(HWND hwnd);
Rect ClientRectFixed(HWND hwnd);  // (0, 0, width, height)
int ClientHeight(HWND hwnd);
FixedPoint PixelToWindowPoint(HWND hwnd, int x, int y);
// The outer size, as a resize limit, of a window with `hwnd`'s style around a client area of
// the size given.
FixedPoint OuterSizeOfClient(HWND hwnd, int width, int height);
// Converts the pixel point to window coordinates against the MDI client's height and sends
// `MWinMoveTo`.
void MoveWindowToPixel(ObjRef window, int x, int y);

void InstallWindowMethods();

}  // namespace ui::framework
