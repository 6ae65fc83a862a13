/*
 * Keeps drawing paths as packed byte records in a runtime handle, and clips as small handles that
 * own one GDI region. Path building runs through Append and Reserve. Reading runs through
 * WalkStored, on which the bounds, the callback walk and the in-place transform are built. The
 * static message functions only unpack arguments and forward to the public functions;
 * InstallScreenPathMethods binds them to the two classes. The Bézier flattening stands apart and
 * touches no object.
 */
#include "ui/framework/canvas/screen_path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "winapi/gdi.h"

namespace ui::framework {
namespace {

// The fields are packed without padding, so the region at 10 and the subpath count at 19 are not
// aligned for their types. That is why 32-bit fields are copied with memcpy and not read through a
// typed pointer.
constexpr int32_t kUsedOffset = 2, kCapacityOffset = 6, kRegionOffset = 10, kRuleOffset = 18, kSubpathOffset = 19;
constexpr int32_t kClipRegionOffset = 2, kClipSize = 10;

uint32_t U32(ObjRef obj, int32_t offset) {
  uint32_t v;
  std::memcpy(&v, HandleData(obj) + offset, 4);
  return v;
}
void SetU32(ObjRef obj, int32_t offset, uint32_t v) { std::memcpy(HandleData(obj) + offset, &v, 4); }


// Room for n more bytes of path data: the object grows by about 1000 bytes at a time.
uint8_t* Reserve(ObjRef path, uint32_t n) {
  // One growth step is always enough: it adds at least 1000 bytes, while the largest operation, a
  // curve, needs 2 + 24 = 26.
  const uint32_t used = U32(path, kUsedOffset);
  uint32_t capacity = U32(path, kCapacityOffset);
  if (used + n > capacity) {
    // Rounds down to whole 4-byte elements: a capacity of 250 gives (250 + 1003) / 4 = 313
    // elements, so 1252 bytes; the next step gives 2252.
    const uint32_t elements = (capacity + 1003) / 4;
    const uint32_t grown = 4 * elements;
    const int32_t old = HandleSize(path);
    SetHandleSize(path, kPathDataOffset + int32_t(grown));
    // Clears only the added tail. The data pointer is fetched again after the resize, so nothing
    // depends on the handle's old address.
    std::memset(HandleData(path) + old, 0, size_t(kPathDataOffset + int32_t(grown) - old));
    SetU32(path, kCapacityOffset, grown);
    capacity = grown;
  }
  // The used length already covers the new bytes here, before they are written, so the caller must
  // fill all n of them at once. The returned pointer is based on the old length.
  SetU32(path, kUsedOffset, used + n);
  return HandleData(path) + kPathDataOffset + used;
}

// Writes byte by byte because operands follow a 2-byte code and so need not be aligned. 1.5 is
// 0x00018000 and is stored as 00 80 01 00.
void WriteFixed(uint8_t* p, Fixed v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(u >> (8 * i));
}

// An operation takes 2 bytes for its code and 4 for each value: 2 for a close, 10 for a move or
// line, 26 for a curve. WalkStored steps by the same sizes, so both must change together.
void Append(ObjRef path, PathCode code, std::initializer_list<Fixed> values) {
  uint8_t* p = Reserve(path, uint32_t(2 + 4 * values.size()));
  const uint16_t c = code;
  p[0] = uint8_t(c);
  p[1] = uint8_t(c >> 8);
  p += 2;
  for (Fixed v : values) {
    WriteFixed(p, v);
    p += 4;
  }
}

Fixed ReadFixed(const uint8_t* p) {
  return Fixed(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Visits each operation with the bytes of its points; a code no writer produces, or one cut
// short by the used length, ends the walk.
template <class Fn>
void WalkStored(ObjRef path, Fn&& fn) {
  // A null path walks as an empty one. The used length is read once, so operations appended during
  // the walk are not visited.
  if (!path) return;
  const uint32_t used = U32(path, kUsedOffset);
  uint32_t at = 0;
  while (at + 2 <= used) {
    uint8_t* p = HandleData(path) + kPathDataOffset + at;
    const uint16_t code = uint16_t(p[0] | p[1] << 8);
    const int points = code == kPathClose ? 0 : code == kPathCurve ? 3 : 1;
    // An unknown code was given one point above, but is rejected here before its size matters. A
    // move at offset 0 needs 0 + 2 + 8 = 10 used bytes.
    if (code > kPathCurve || at + 2 + 8u * points > used) return;
    at += 2 + 8 * points;
    fn(PathCode(code), p + 2, points);
  }
}

// Visits each operation with its points mapped.
template <class Fn>
void Walk(ObjRef path, const XformRecord* transform, Fn&& fn) {
  // The points are decoded into a local array before the callback runs, so the callback gets no
  // pointer into the handle. For a close the array holds only zeros.
  WalkStored(path, [&](PathCode code, const uint8_t* p, int points) {
    FixedPoint pt[3]{};
    for (int i = 0; i < points; ++i) {
      pt[i] = FixedPoint{ReadFixed(p + 8 * i), ReadFixed(p + 4 + 8 * i)};
      if (transform) XformPoint(*transform, pt[i].x, pt[i].y, pt[i]);
    }
    fn(code, pt);
  });
}

// --- messages --------------------------------------------------------------------------------

intptr_t PathNew(uint32_t, MessageArgs) { return NewMPath(); }
// Clearing comes first because the region handle must be read out of the object and deleted while
// the object still exists.
intptr_t PathFree(uint32_t self, MessageArgs) {
  MPathClear(self);
  ObjectFree(self);
  return 0;
}
// The copy starts without a cached region, so that the handle keeps one owner; if both paths held
// it, freeing them would delete it twice.
intptr_t PathClone(uint32_t self, MessageArgs) {
  const ObjRef copy = ObjectClone(self);
  StoreInstance<HRGN>(copy, kRegionOffset, nullptr);
  return copy;
}
intptr_t PathClear(uint32_t self, MessageArgs) {
  MPathClear(self);
  return 0;
}
intptr_t PathClose(uint32_t self, MessageArgs) {
  MPathClose(self);
  return 0;
}
intptr_t PathMove(uint32_t self, MessageArgs a) {
  MPathMove(self, a.Int(0), a.Int(1));
  return 0;
}
intptr_t PathLine(uint32_t self, MessageArgs a) {
  MPathLine(self, a.Int(0), a.Int(1));
  return 0;
}
intptr_t PathCurve(uint32_t self, MessageArgs a) {
  MPathCurve(self, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
  return 0;
}
intptr_t PathGetBBox(uint32_t self, MessageArgs a) {
  if (Rect* out = a.Ptr<Rect>(1)) *out = MPathGetBBox(self, a.Ptr<const XformRecord>(0));
  return 0;
}
using MoveFn = void (*)(Fixed, Fixed);
using CurveFn = void (*)(Fixed, Fixed, Fixed, Fixed, Fixed, Fixed);
using CloseFn = void (*)();
// Arguments 1 to 4 are plain function pointers. A null one leaves its visitor slot empty, and
// MPathForAll then skips that kind of operation.
intptr_t PathForAll(uint32_t self, MessageArgs a) {
  const auto move = reinterpret_cast<MoveFn>(a.Ptr<void>(1));
  const auto line = reinterpret_cast<MoveFn>(a.Ptr<void>(2));
  const auto curve = reinterpret_cast<CurveFn>(a.Ptr<void>(3));
  const auto close = reinterpret_cast<CloseFn>(a.Ptr<void>(4));
  PathVisitor v;
  if (move) v.move = move;
  if (line) v.line = line;
  if (curve) v.curve = curve;
  if (close) v.close = close;
  MPathForAll(self, a.Ptr<const XformRecord>(0), v);
  return 0;
}

intptr_t ClipNew(uint32_t, MessageArgs) { return NewRectClip(nullptr); }
intptr_t ClipNewRect(uint32_t, MessageArgs a) { return NewRectClip(a.Ptr<const Rect>(0)); }
// The clip owns its region, so the region goes before the object that holds its handle.
intptr_t ClipFree(uint32_t self, MessageArgs) {
  if (HRGN r = MClipRegion(self)) DeleteObject(r);
  ObjectFree(self);
  return 0;
}
intptr_t ClipActivate(uint32_t, MessageArgs) { return 0; }
intptr_t ClipToRectMethod(uint32_t self, MessageArgs a) { return MClipToRect(self, *a.Ptr<const Rect>(0)); }
// Only the low byte of the rule argument counts: 0x100 means false.
intptr_t ClipToPathMethod(uint32_t self, MessageArgs a) {
  return MClipToPath(self, a.Obj(0), a.Int(1) & 0xFF, a.Ptr<const XformRecord>(2));
}

}  // namespace

// Allocates 24 + 250 bytes. Only class and capacity are set here; the used length, region, rule
// and subpath count must arrive as zero from NewHandle for the path to be empty.
ObjRef NewMPath() {
  const ObjRef path = NewHandle(kPathDataOffset + int32_t(kPathInitialCapacity));
  SetHandleClass(path, kClassMPath);
  const uint16_t cls = kClassMPath;
  std::memcpy(HandleData(path), &cls, 2);
  SetU32(path, kCapacityOffset, kPathInitialCapacity);
  return path;
}

// Only the header is reset. The capacity and the old data bytes stay, so a reused path fills its
// present room before it grows again.
void MPathClear(ObjRef path) {
  if (!path) return;
  SetU32(path, kUsedOffset, 0);
  SetU32(path, kSubpathOffset, 0);
  if (HRGN r = LoadInstance<HRGN>(path, kRegionOffset)) DeleteObject(r);
  StoreInstance<HRGN>(path, kRegionOffset, nullptr);
  HandleData(path)[kRuleOffset] = 0;
}

void MPathClose(ObjRef path) { Append(path, kPathClose, {}); }
void MPathMove(ObjRef path, Fixed x, Fixed y) {
  Append(path, kPathMove, {x, y});
  // Subpaths are counted by moves alone; lines, curves and closes leave the count as it is.
  SetU32(path, kSubpathOffset, U32(path, kSubpathOffset) + 1);
}
void MPathLine(ObjRef path, Fixed x, Fixed y) { Append(path, kPathLine, {x, y}); }
void MPathCurve(ObjRef path, Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
  Append(path, kPathCurve, {x1, y1, x2, y2, x3, y3});
}
uint32_t MPathUsedLength(ObjRef path) { return U32(path, kUsedOffset); }
uint32_t MPathCapacity(ObjRef path) { return U32(path, kCapacityOffset); }
uint32_t MPathSubpathCount(ObjRef path) { return U32(path, kSubpathOffset); }

// The region remains the path's, which deletes it on clear, transform and free; a caller must not
// delete it. The path must not be null.
HRGN MPathCachedRegion(ObjRef path, bool* evenOdd) {
  if (evenOdd) *evenOdd = HandleData(path)[kRuleOffset] != 0;
  return LoadInstance<HRGN>(path, kRegionOffset);
}

// The path takes ownership of the region and remembers the fill rule, so a later caller can tell
// whether the region suits its own rule.
void MPathSetCachedRegion(ObjRef path, HRGN region, bool evenOdd) {
  StoreInstance<HRGN>(path, kRegionOffset, region);
  HandleData(path)[kRuleOffset] = evenOdd ? 1 : 0;
}

void MPathForAll(ObjRef path, const XformRecord* transform, const PathVisitor& v) {
  Walk(path, transform, [&](PathCode code, const FixedPoint* p) {
    switch (code) {
      case kPathClose: if (v.close) v.close(); break;
      case kPathMove: if (v.move) v.move(p[0].x, p[0].y); break;
      case kPathLine: if (v.line) v.line(p[0].x, p[0].y); break;
      case kPathCurve: if (v.curve) v.curve(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
    }
  });
}

PackedPointPair PackShortPairs(int32_t a, int32_t b, int32_t c, int32_t d) {
  // Each word holds its first value in the high half and its second in the low half.
  const auto pack = [](int32_t high, int32_t low) {
    // MAKELONG takes the low word first, hence the swapped order. The values 1, 2, 3, 4 give
    // 0x00010002 and 0x00030004; −1 becomes 0xFFFF.
    return static_cast<uint32_t>(MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high)));
  };
  return {pack(a, b), pack(c, d)};
}

// GET_Y_LPARAM reads the high word, which holds x here, so the macro names look reversed.
// 0xFFFF0002 as the first word gives left −1 and top 2.
Rect RectFromPackedPoints(uint32_t first, uint32_t second) {
  return Rect{GET_Y_LPARAM(first), GET_X_LPARAM(first), GET_Y_LPARAM(second), GET_X_LPARAM(second)};
}

void MPathTransform(ObjRef path, const XformRecord& transform) {
  if (!path) return;
  WalkStored(path, [&](PathCode, uint8_t* p, int points) {
    for (int i = 0; i < points; ++i, p += 8) {
      // Both coordinates are read and mapped before either is written, because the new x must not
      // enter the calculation of y. Overwriting in place works since an operation keeps its size.
      FixedPoint mapped{};
      XformPoint(transform, ReadFixed(p), ReadFixed(p + 4), mapped);
      WriteFixed(p, mapped.x);
      WriteFixed(p + 4, mapped.y);
    }
  });
  if (HRGN r = LoadInstance<HRGN>(path, kRegionOffset)) DeleteObject(r);
  StoreInstance<HRGN>(path, kRegionOffset, nullptr);
}

Rect MPathGetBBox(ObjRef path, const XformRecord* transform) {
  // The box starts inside out, so the first point sets all four sides: a lone point (5.0, 7.0)
  // gives 5.0, 7.0, 5.0, 7.0.
  Rect box{0x7FFF0000, 0x7FFF0000, Fixed(0x80010000), Fixed(0x80010000)};
  // The walk keeps its offset in 16 bits, as the simple-polygon test does.
  Walk(path, transform, [&](PathCode code, const FixedPoint* p) {
    const int n = code == kPathCurve ? 3 : code == kPathClose ? 0 : 1;
    for (int i = 0; i < n; ++i) {
      box.left = std::min(box.left, p[i].x);
      box.top = std::min(box.top, p[i].y);
      box.right = std::max(box.right, p[i].x);
      box.bottom = std::max(box.bottom, p[i].y);
    }
  });
  return box;
}

// Splits the curve depth first with an explicit stack. Each level leaves one right half waiting,
// so with a depth limit of 6 at most 6 of the 8 slots are in use, and at most 2^6 = 64 pieces come
// out, which is the size of the output array.
int FlattenBezierFixed(FixedPoint out[kFlattenMaxPoints], Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed x2, Fixed y2,
                       Fixed x3, Fixed y3) {
  struct Piece {
    FixedPoint p[4];
    int depth;
  };
  Piece stack[8];
  int top = 0, count = 0;
  Piece cur{{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}, 0};
  // Halving before adding keeps the sum within 32 bits. The cost is the last bit when both values
  // are odd: raw 3 and 5 give 1 + 2 = 3.
  const auto half = [](Fixed a, Fixed b) { return (a >> 1) + (b >> 1); };
  const auto mid = [&](FixedPoint a, FixedPoint b) { return FixedPoint{half(a.x, b.x), half(a.y, b.y)}; };
  const auto round16 = [](Fixed v) { return int32_t(int16_t(FixedRound(v))); };
  for (;;) {
    const FixedPoint* p = cur.p;
    bool flat = cur.depth >= 6;
    if (!flat) {
      // Flat at once when each control point rounds to zero pixels away from its own end point.
      flat = FixedRound(p[0].x - p[1].x) == 0 && FixedRound(p[0].y - p[1].y) == 0 &&
             FixedRound(p[3].x - p[2].x) == 0 && FixedRound(p[3].y - p[2].y) == 0;
    }
    if (!flat) {
      const int32_t ax = round16(p[0].x - p[1].x), ay = round16(p[0].y - p[1].y);
      const int32_t bx = round16(p[0].x - p[2].x), by = round16(p[0].y - p[2].y);
      const int32_t cx = round16(p[0].x - p[3].x), cy = round16(p[0].y - p[3].y);
      const int32_t acx = std::abs(cx), acy = std::abs(cy);
      // Estimates the chord length without a square root, as the longer side plus half the
      // shorter: sides 30 and 4 give 30 + 5 / 2 = 32.
      int32_t length = acx >= acy ? acx + (acy + 1) / 2 : acx / 2 + acy;
      // When start and end fall on the same pixel both cross products are 0 and would pass as
      // flat. A length of −1 makes the test fail, so a loop is split further.
      if (length == 0) length = -1;
      // The cross product is the control point's distance from the chord times the chord length,
      // so the test allows about one pixel. For a chord (0,0) to (30,0), a control point at (10,1)
      // gives 30 ≤ 30 and passes, while (10,2) gives 60 and splits.
      const int32_t crossA = SMul16(ax, cy) - SMul16(ay, cx);
      const int32_t crossB = SMul16(bx, cy) - SMul16(by, cx);
      flat = std::abs(crossA) <= length && std::abs(crossB) <= length;
    }
    if (flat) {
      // Only the end point is written; the start is the end of the piece before, or P0, which the
      // caller already has.
      out[count++] = p[3];
      if (top == 0 || count >= kFlattenMaxPoints) return count;
      cur = stack[--top];
      continue;
    }
    // De Casteljau subdivision at the middle; m lies on the curve and is shared by both halves.
    const FixedPoint m01 = mid(p[0], p[1]), m12 = mid(p[1], p[2]), m23 = mid(p[2], p[3]);
    const FixedPoint m012 = mid(m01, m12), m123 = mid(m12, m23), m = mid(m012, m123);
    // The right half waits while the left is worked on, which makes the points come out in curve
    // order.
    stack[top++] = Piece{{m, m123, m23, p[3]}, cur.depth + 1};
    cur = Piece{{p[0], m01, m012, m}, cur.depth + 1};
  }
}

ObjRef NewRectClip(const Rect* rect) {
  const ObjRef clip = NewHandle(kClipSize);
  SetHandleClass(clip, kClassMClip);
  const uint16_t cls = kClassMClip;
  std::memcpy(HandleData(clip), &cls, 2);
  if (rect) {
    const RECT r = RectFromFixedRect(*rect);
    StoreInstance<HRGN>(clip, kClipRegionOffset, CreateRectRgn(r.left, r.top, r.right, r.bottom));
  }
  return clip;
}

HRGN MClipRegion(ObjRef clip) { return clip ? LoadInstance<HRGN>(clip, kClipRegionOffset) : nullptr; }

// The old region is deleted before the new one is stored, so the region passed in must not be the
// one the clip already holds.
void SetClipRegion(ObjRef clip, HRGN region) {
  if (HRGN old = MClipRegion(clip)) DeleteObject(old);
  StoreInstance<HRGN>(clip, kClipRegionOffset, region);
}

namespace {
ObjRef ClipFromIntersection(ObjRef clip, HRGN other) {
  const ObjRef made = NewRectClip(nullptr);
  // CombineRgn needs an existing region to write into, so an empty one is made first. If the clip
  // has no region, the result stays empty.
  HRGN result = CreateRectRgn(0, 0, 0, 0);
  if (!result) {
    // The new clip is freed before Failure is raised, as nothing after that call would release it.
    SendFree(made);
    Failure(kErrNotEnoughMemory, 0);
  }
  if (HRGN own = MClipRegion(clip)) CombineRgn(result, own, other, RGN_AND);
  SetClipRegion(made, result);
  return made;
}
}  // namespace

ObjRef MClipToRect(ObjRef clip, const Rect& rect) {
  const RECT r = RectFromFixedRect(rect);
  HRGN box = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  if (!box) Failure(kErrNotEnoughMemory, 0);
  ObjRef made = kNullObject;
  // The box is deleted exactly once either way: by the cleanup if building the clip fails,
  // otherwise by the line below.
  WithCleanupOnFailure([&] { made = ClipFromIntersection(clip, box); }, [&] { DeleteObject(box); });
  DeleteObject(box);
  return made;
}

// The message functions have internal linkage, so messages reach them only through the entries
// made here.
void InstallScreenPathMethods() {
  DefineMethod(kClassMPath, kMsgNew, PathNew);
  DefineMethod(kClassMPath, kMsgFree, PathFree);
  DefineMethod(kClassMPath, kMsgClone, PathClone);
  DefineMethod(kClassMPath, kMsgMPathClear, PathClear);
  DefineMethod(kClassMPath, kMsgMPathClose, PathClose);
  DefineMethod(kClassMPath, kMsgMPathCurve, PathCurve);
  DefineMethod(kClassMPath, kMsgMPathForAll, PathForAll);
  DefineMethod(kClassMPath, kMsgMPathGetBBox, PathGetBBox);
  DefineMethod(kClassMPath, kMsgMPathLine, PathLine);
  DefineMethod(kClassMPath, kMsgMPathMove, PathMove);
  DefineMethod(kClassMClip, kMsgNew, ClipNew);
  DefineMethod(kClassMClip, kMsgFree, ClipFree);
  DefineMethod(kClassMClip, kMsgMClipPathActivate, ClipActivate);
  DefineMethod(kClassMClip, kMsgMClipToRect, ClipToRectMethod);
  DefineMethod(kClassMClip, kMsgMClipToPath, ClipToPathMethod);
  DefineMethod(kClassMClip, kMsgNewRectClipPath, ClipNewRect);
}

}  // namespace ui::framework
