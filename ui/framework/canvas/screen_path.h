// Screen paths (`MPath`, class 13) and clips (`MClip`, class 14), and the cubic flattening
// that fills, strokes and hit tests share.
//
// A path holds device coordinates (16.16 pixels, Y down) as packed operations, each a
// little-endian 16-bit code and its 32-bit operands: 0 close, 1 move (x, y), 2 line (x, y),
// 3 curve (x1, y1, x2, y2, x3, y3). Values are stored as given. A clip is a window-layer
// region owned by the clip object.
//
// Object layout of a path (the runtime's handle, bytes):
//   0 class   2 used length (u32)   6 capacity (u32)   10 cached region (8 bytes)
//   18 cached even-odd flag   19 subpath count (u32)   24.. path data (capacity bytes)
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"
#include "winapi/gdi_types.h"

namespace ui::framework {

enum PathCode : uint16_t { kPathClose = 0, kPathMove = 1, kPathLine = 2, kPathCurve = 3 };

inline constexpr uint32_t kPathInitialCapacity = 250;
inline constexpr int32_t kPathDataOffset = 24;

ObjRef NewMPath();
void MPathClear(ObjRef path);  // null is allowed
void MPathClose(ObjRef path);
void MPathMove(ObjRef path, Fixed x, Fixed y);
void MPathLine(ObjRef path, Fixed x, Fixed y);
void MPathCurve(ObjRef path, Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3);
uint32_t MPathUsedLength(ObjRef path);
uint32_t MPathCapacity(ObjRef path);
uint32_t MPathSubpathCount(ObjRef path);
// The cached region and the rule it was built with (null when none).
HRGN MPathCachedRegion(ObjRef path, bool* evenOdd = nullptr);
void MPathSetCachedRegion(ObjRef path, HRGN region, bool evenOdd);

// Walks the operations, mapping every point through `transform` when it is not null.
struct PathVisitor {
  std::function<void(Fixed, Fixed)> move, line;
  std::function<void(Fixed, Fixed, Fixed, Fixed, Fixed, Fixed)> curve;
  std::function<void()> close;
};
void MPathForAll(ObjRef path, const XformRecord* transform, const PathVisitor& visitor);
// Maps every stored point through `transform` in place; the codes and the length stay. A
// region built from the old points is dropped.
void MPathTransform(ObjRef path, const XformRecord& transform);
// A rectangle as two packed 16-bit points, each word x in its high half and y in its low half:
// (left, top), then (right, bottom). Only the low 16 bits of each value count.
struct PackedPointPair {
  uint32_t first;
  uint32_t second;
};
PackedPointPair PackShortPairs(int32_t a, int32_t b, int32_t c, int32_t d);
// The inverse within 16 bits: each half sign-extended to 32 bits.
Rect RectFromPackedPoints(uint32_t first, uint32_t second);
// Bounds (x0, y0, x1, y1 in a Rect's fields) of every stored point, control points
// included; {32767.0, 32767.0, −32767.0, −32767.0} for an empty path.
Rect MPathGetBBox(ObjRef path, const XformRecord* transform);

// Flattens the cubic P0..P3 into at most 64 line pieces; writes each piece's end point
// (the last is P3) and answers their number.
inline constexpr int kFlattenMaxPoints = 64;
int FlattenBezierFixed(FixedPoint out[kFlattenMaxPoints], Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed x2, Fixed y2,
                       Fixed x3, Fixed y3);

// Clips. `rect` is a 16.16 device rectangle (left, top, right, bottom), or null for a clip
// without a region.
ObjRef NewRectClip(const Rect* rect);
HRGN MClipRegion(ObjRef clip);
// Gives the clip a region it then owns (deleting the one it had).
void SetClipRegion(ObjRef clip, HRGN region);
// New clips holding the intersection of the clip's region with a rectangle or a path's region.
ObjRef MClipToRect(ObjRef clip, const Rect& rect);
ObjRef MClipToPath(ObjRef clip, ObjRef path, bool evenOdd, const XformRecord* transform);

void InstallScreenPathMethods();

}  // namespace ui::framework
