// Path fills and regions: the framework's own scan converter. A path's outline is flattened
// into edges in device pixels and swept scanline by scanline under the non-zero winding or
// the even-odd rule; each scanline record lists where the row's inside spans differ from the
// row above (inversion points), and the records become a window-layer region. Simple paths
// are filled with Polygon instead.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"
#include "winapi/gdi_types.h"

namespace ui::framework {

// Scanline region data: records in ascending y, each an even number of ascending inversion
// points. `box` is left, top, right, bottom of all points (all zero when empty).
struct ScanlineRecord {
  int16_t y;
  std::vector<int16_t> points;
};
struct ScanlineRegion {
  std::vector<ScanlineRecord> records;
  RECT box{0, 0, 0, 0};
  // Bytes the packed form takes: 18 header bytes, per record its y, points and 0x7FFF, and a
  // final 0x7FFF (18 for an empty region).
  size_t PackedSize() const;
};

// The clip rectangle of a build, in device pixels.
struct ScanClip {
  int16_t top, left, bottom, right;
};

// Builds the scanline region of a path (device coordinates, mapped through `transform`).
ScanlineRegion ScanPath(ObjRef path, const XformRecord* transform, bool evenOdd, const ScanClip& clip);
// Vertical compaction of data over 20000 bytes: groups of N records merge into one.
inline constexpr size_t kCompactAbove = 20000;
ScanlineRegion CompactScanlines(const ScanlineRegion& region);
// The region the records describe (the exclusive-or of their strips down to the bottom).
HRGN RegionFromScanlines(const ScanlineRegion& region);

// Whether Polygon may fill the path under the rule.
bool PathIsSimple(ObjRef path, bool evenOdd);

// The messages: the path's cached region (owned by the path), its fill on the focused
// canvas, its hit test and its invalidation.
HRGN MPathGetRgn(ObjRef path, bool evenOdd, const XformRecord* transform);
void MPathFill(ObjRef path, bool evenOdd, const XformRecord* transform);
bool MPathInFill(ObjRef path, Fixed x, Fixed y, bool evenOdd, const XformRecord* transform);
bool MPathInval(ObjRef path, bool evenOdd, const XformRecord* transform);

void InstallPathFillMethods();

}  // namespace ui::framework
