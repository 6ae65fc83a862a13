// Tool windows (`ToolWin`, class 130; the application's `QKToolWindow`, class 173): small
// floating windows, owned by the main frame, each holding one palette (views/palette.h) made
// from a "TPal" resource. Which one shows follows the application's facts: the kind of the
// key view ("KeyViewType") picks the tool window, which posts itself as "ToolWin", and
// "ToolWinVisible" shows or hides it; closing it posts "ToolWinVisible" = "No". Clicks on a
// tool window give the keyboard focus back to the main frame.
//
// Instance layout after the window's (window.h):
//   42 key view type (an interned name)   46 palette (retained)               size 50
//   QKToolWindow: 50 may come to front (u8)                                   size 51
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kToolWinKeyViewTypeOffset = 42;
inline constexpr int32_t kToolWinPaletteOffset = 46;
inline constexpr int32_t kToolWinSize = 50;
inline constexpr int32_t kQKToolWindowFrontOffset = 50;
inline constexpr int32_t kQKToolWindowSize = 51;

// `NewToolWindow`: a hidden tool window with the palette of "TPal" resource `id`; raises the
// resource error code when the resource is missing.
ObjRef NewToolWindow(ClassId cls, int id);
// `NewToolWindows`: the outline tools (128, "OutlineView") and the bitmap tools (129,
// "BitmapView"), allowed to come to the front; the selection tool (number 100) becomes the
// current tool.
void NewToolWindows();
// Frees the windows `NewToolWindows` made (the program's end).
void FreeToolWindows();
ObjRef ToolWindowPalette(ObjRef window);

LRESULT CALLBACK ToolWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void InstallToolWindowMethods();
void ResetToolWindows();

}  // namespace ui::framework
