// Path fills and regions: the framework's own scan converter. A path's outline is flattened
// into edges in device pixels and swept scanline by scanline under the non-zero winding or
// the even-odd rule; each scanline record lists where the row's inside spans differ from the
// row above (inversion points), and the records become a window-layer region. Simple paths
// are filled with Polygon instead.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"
#include "winapi/gdi_types.h"

namespace ui::framework {

// Scanline region data: records in ascending y, each an even number of ascending inversion
// points, held one after another in `data` as y, point count, points. `box` is left, top,
// right, bottom of all points (all zero when empty).
struct ScanlineRegion {
  std::vector<int16_t> data;
  size_t records = 0;
  size_t points = 0;
  RECT box{0, 0, 0, 0};
  bool Empty() const { return records == 0; }
  void Append(int16_t y, const std::vector<int16_t>& row);
  // fn(y, points, count) for every record in order.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (size_t at = 0; at < data.size(); at += 2 + size_t(data[at + 1])) fn(data[at], &data[at + 2], size_t(data[at + 1]));
  }
  // Bytes the packed form takes: 18 header bytes, per record its y, points and 0x7FFF, and a
  // final 0x7FFF (18 for an empty region).
  size_t PackedSize() const { return records == 0 ? 18 : 20 + 4 * records + 2 * points; }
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
// fn(top, bottom, spans, count): the region band by band, `spans` holding left, right pairs.
void ForEachBand(const ScanlineRegion& region, const std::function<void(int, int, const int16_t*, size_t)>& fn);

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
