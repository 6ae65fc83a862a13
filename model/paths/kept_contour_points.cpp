#include "model/paths/kept_contour_points.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "model/paths/comp_path.h"
#include "model/paths/path_walk.h"
#include "model/paths/point_array.h"
#include "model/paths/point_types.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/xform.h"

namespace {

// Where a contour's stored points start.
PathPoint* FirstStoredPoint(ObjRef path) {
  return reinterpret_cast<PathPoint*>(IndexedElements(HandleData(path)));
}

// A contour's stored points, as the in-place walks and the transform read them.
PathPoint* StoredPointsOf(ObjRef path, int32_t* count) {
  const std::span<PathPoint> run = PointArrayStoredRun(path);
  *count = static_cast<int32_t>(run.size());
  return run.empty() ? FirstStoredPoint(path) : run.data();
}

bool HeldOnce(ObjRef object) { return ObjectRefCount(object) == 1; }

// Exchanges two runs of points, a block of bytes at a time through two small buffers, then
// the last few words: a contour's run is a few hundred bytes, too short for a string move's
// start-up to pay.
void SwapPoints(PathPoint* a, PathPoint* b, int32_t count) {
  constexpr size_t kBlock = 32;
  constexpr size_t kWord = 4;
  static_assert(sizeof(PathPoint) % kWord == 0);
  auto* x = reinterpret_cast<uint8_t*>(a);
  auto* y = reinterpret_cast<uint8_t*>(b);
  const size_t bytes = sizeof(PathPoint) * static_cast<size_t>(std::max(count, 0));
  size_t at = 0;
  for (; at + kBlock <= bytes; at += kBlock) {
    uint8_t held_x[kBlock];
    uint8_t held_y[kBlock];
    std::memcpy(held_x, x + at, kBlock);
    std::memcpy(held_y, y + at, kBlock);
    std::memcpy(x + at, held_y, kBlock);
    std::memcpy(y + at, held_x, kBlock);
  }
  for (; at < bytes; at += kWord) {
    uint32_t held_x = 0;
    uint32_t held_y = 0;
    std::memcpy(&held_x, x + at, kWord);
    std::memcpy(&held_y, y + at, kWord);
    std::memcpy(x + at, &held_y, kWord);
    std::memcpy(y + at, &held_x, kWord);
  }
}

// The contours of the outlines kept, gathered again for each: one room for all.
std::vector<ObjRef>& GatheredContours() {
  static std::vector<ObjRef> contours;
  return contours;
}

// Room for `count` items, in steps of powers of two: rooms are taken again for outlines of
// other sizes, and mostly fit them without growing.
size_t RoomFor(size_t count) {
  return std::bit_ceil(std::max<size_t>(count, 16));
}

// At most this many rooms wait spare, none larger than this many points.
constexpr size_t kSpareRooms = 1 << 14;
constexpr size_t kSparePoints = 1 << 12;

}  // namespace

// Never destroyed, so that points kept until exit still find it.
std::vector<KeptContourPoints::Room>& KeptContourPoints::SpareRooms() {
  static auto* const rooms = new std::vector<Room>;
  return *rooms;
}

KeptContourPoints::~KeptContourPoints() {
  std::vector<Room>& spare = SpareRooms();
  if (room_.points.capacity() == 0 || room_.points.capacity() > kSparePoints || spare.size() >= kSpareRooms) return;
  room_.contours.clear();
  spare.push_back(std::move(room_));
}

bool KeptContourPoints::Keep(ObjRef outline) {
  std::vector<ObjRef>& paths = GatheredContours();
  if (!OutlinePlainCubicContours(outline, paths) || !HeldOnce(outline) || !HeldOnce(CompPathList(outline)) ||
      !std::all_of(paths.begin(), paths.end(), HeldOnce)) {
    return false;
  }
  outline_ = outline;
  std::vector<Room>& spare = SpareRooms();
  if (room_.points.capacity() == 0 && !spare.empty()) {
    room_ = std::move(spare.back());
    spare.pop_back();
  }
  room_.contours.clear();
  room_.contours.reserve(RoomFor(paths.size()));
  size_t total = 0;
  for (const ObjRef path : paths) {
    int32_t count = 0;
    StoredPointsOf(path, &count);
    room_.contours.push_back({path, count, PathFlags(path)});
    total += static_cast<size_t>(count);
  }
  // The room is filled by whole runs over points it already holds: making points, whose
  // members start at zero, goes one by one, so a room is only ever made larger, and then to
  // its full size at once.
  const size_t room = RoomFor(total);
  if (room_.points.size() < room) {
    room_.points.clear();
    room_.points.resize(room);
  }
  PathPoint* kept = room_.points.data();
  // Each contour's count was read just above.
  for (const Contour& c : room_.contours) {
    std::memcpy(static_cast<void*>(kept), FirstStoredPoint(c.path),
                sizeof(PathPoint) * static_cast<size_t>(c.count));
    kept += c.count;
  }
  return true;
}

void KeptContourPoints::TransformAndRefresh(const XformRecord& t, CubicPointsSeen* seen) {
  // The member walks of the outline's own transform count one more level of nesting.
  ComponentNesting nesting;
  seen = ContoursSeenBy(seen);
  // The kept points of every contour lie in one run, mapped at once before each contour's
  // refresh: a contour's refresh reads its own points alone.
  PathPoint* kept = room_.points.data();
  size_t total = 0;
  for (const Contour& c : room_.contours) total += static_cast<size_t>(c.count);
  XformPointsInPlace(t, std::span<PathPoint>(kept, total));
  for (Contour& c : room_.contours) {
    ContourRefreshMapped(c.path, kept, c.count, c.flags, seen);
    kept += c.count;
  }
  if (seen != nullptr) seen->outline = outline_;
}

bool KeptContourPoints::Exchange(ObjRef outline) {
  if (outline != outline_ || outline == kNullObject) return false;
  const ObjRef list = CompPathList(outline);
  if (list == kNullObject || MListSize(list) != static_cast<int32_t>(room_.contours.size())) return false;
  for (size_t i = 0; i < room_.contours.size(); ++i) {
    int32_t count = 0;
    if (MListAt(list, static_cast<int32_t>(i)) != room_.contours[i].path) return false;
    StoredPointsOf(room_.contours[i].path, &count);
    if (count != room_.contours[i].count) return false;
  }
  // Every contour holds the count kept, as checked just above.
  PathPoint* kept = room_.points.data();
  for (Contour& c : room_.contours) {
    SwapPoints(kept, FirstStoredPoint(c.path), c.count);
    kept += c.count;
    const uint32_t flags = PathFlags(c.path);
    StorePathFlags(c.path, c.flags);
    c.flags = flags;
  }
  return true;
}

bool KeptContourPoints::StoreInto(ObjRef outline) const {
  std::vector<ObjRef>& paths = GatheredContours();
  if (!OutlinePlainCubicContours(outline, paths) || paths.size() != room_.contours.size()) return false;
  for (size_t i = 0; i < paths.size(); ++i) {
    int32_t count = 0;
    StoredPointsOf(paths[i], &count);
    if (count != room_.contours[i].count) return false;
  }
  const PathPoint* kept = room_.points.data();
  for (size_t i = 0; i < paths.size(); ++i) {
    int32_t count = 0;
    PathPoint* stored = StoredPointsOf(paths[i], &count);
    std::copy(kept, kept + count, stored);
    kept += count;
    StorePathFlags(paths[i], room_.contours[i].flags);
  }
  return true;
}
