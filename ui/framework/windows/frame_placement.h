// Where the main frame opens: at its remembered placement, or centred at a default size
// that is a fixed share of the screen; and the placement it had when it is closed.
#pragma once

#include "ui/framework/windows/placement_record.h"
#include "winapi/win_types.h"

namespace ui::framework {

// The default frame rectangle on a screen of the given size: width × 0.763671875 and
// height × 0.7317708333333334 (truncated), centred with integer halves.
RECT DefaultFrameRect(int screenWidth, int screenHeight);
// Gives the frame its remembered normal position (and marks its class to open maximised when
// the record says so), or the default rectangle without repainting.
void PlaceMainFrame(HWND frame);
// The record describing the frame's present normal position and zoom state.
WindowPlacementRecord FramePlacementRecord(HWND frame);
// Stores FramePlacementRecord as record 0; nothing without an application object.
void SaveMainFramePlacement(HWND frame);

// The class flag that makes the next window of a class open maximised when it is first shown.
void SetMaximizeWhenFirstShown(HWND window, bool on);
bool MaximizeWhenFirstShown(HWND window);

}  // namespace ui::framework
