/*
 * Restores the main frame's position from a stored record and makes such a record from the live
 * window. Reading and writing go through a service held in the framework globals; without its
 * functions a read gives a default record and a write does nothing.
 */
#include "ui/framework/windows/frame_placement.h"

#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_state.h"
#include "winapi/user.h"

namespace ui::framework {

void SetPlacementRecordService(PlacementRecordService service) {
  FrameworkGlobals().services.placementRecords = std::move(service);
}

WindowPlacementRecord ReadPlacementRecord(WindowKind kind) {
  const PlacementRecordService& service = FrameworkGlobals().services.placementRecords;
  return service.read ? service.read(kind) : WindowPlacementRecord{};
}

void WritePlacementRecord(WindowKind kind, const WindowPlacementRecord& record) {
  const PlacementRecordService& service = FrameworkGlobals().services.placementRecords;
  if (service.write) service.write(kind, record);
}

// On a 1024 by 768 screen this gives 782 by 562, with left 512 - 391 = 121 and top 384 - 281 =
// 103.
RECT DefaultFrameRect(int screenWidth, int screenHeight) {
  const int width = int(screenWidth * 0.763671875);
  const int height = int(screenHeight * 0.7317708333333334);
  const int left = screenWidth / 2 - width / 2;
  const int top = screenHeight / 2 - height / 2;
  return RECT{left, top, left + width, top + height};
}

// The flag lies in the class's extra bytes at offset 0, so windows of one class share it and the
// class must be registered with room for it.
void SetMaximizeWhenFirstShown(HWND window, bool on) { SetClassLongPtrW(window, 0, on ? 1 : 0); }
bool MaximizeWhenFirstShown(HWND window) { return GetClassLongPtrW(window, 0) != 0; }

void PlaceMainFrame(HWND frame) {
  const WindowPlacementRecord record = ReadPlacementRecord(WindowKind::kMainFrame);
  if (record.valid) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // Reading the placement first keeps the present show state and the other fields when it is
    // written back.
    GetWindowPlacement(frame, &placement);
    placement.flags = 0;
    placement.rcNormalPosition = RECT{record.left, record.top, record.left + record.width, record.top + record.height};
    SetWindowPlacement(frame, &placement);
    if (record.zoomed) SetMaximizeWhenFirstShown(frame, true);
    return;
  }
  const RECT r = DefaultFrameRect(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

WindowPlacementRecord FramePlacementRecord(HWND frame) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(frame, &placement);
  const RECT& r = placement.rcNormalPosition;
  WindowPlacementRecord record;
  record.valid = 1;
  record.left = int16_t(r.left);
  record.top = int16_t(r.top);
  record.width = int16_t(r.right - r.left);
  record.height = int16_t(r.bottom - r.top);
  // The normal rectangle is the restored one even while the frame is maximised, so the zoom state
  // is kept separately.
  record.zoomed = IsZoomed(frame) ? 1 : 0;
  return record;
}

void SaveMainFramePlacement(HWND frame) {
  if (!TheApp()) return;
  WritePlacementRecord(WindowKind::kMainFrame, FramePlacementRecord(frame));
}

}  // namespace ui::framework
