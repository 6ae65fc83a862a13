// Remembered window placements: one record per window kind (0 the main frame, 1 font, 2
// outline, 3 metrics, 4 bitmap windows), kept in the preferences. The framework reads and
// writes them through a service the application shell installs; until it does, no record is
// valid and stored records are dropped (a start-up must not fail for want of them).
#pragma once

#include <cstdint>
#include <functional>

namespace ui::framework {

enum class WindowKind : int { kMainFrame = 0, kFont = 1, kOutline = 2, kMetrics = 3, kBitmap = 4 };

struct WindowPlacementRecord {
  int16_t valid = 0;  // non-zero when the record holds a placement
  int16_t left = 0;
  int16_t top = 0;
  uint8_t zoomed = 0;  // non-zero: open maximised
  uint8_t spare = 0;
  int16_t width = 0;
  int16_t height = 0;
};

struct PlacementRecordService {
  std::function<WindowPlacementRecord(WindowKind)> read;
  std::function<void(WindowKind, const WindowPlacementRecord&)> write;
};

void SetPlacementRecordService(PlacementRecordService service);
WindowPlacementRecord ReadPlacementRecord(WindowKind kind);
void WritePlacementRecord(WindowKind kind, const WindowPlacementRecord& record);

}  // namespace ui::framework
