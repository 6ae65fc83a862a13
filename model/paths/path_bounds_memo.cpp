#include "model/paths/path_bounds_memo.h"

#include <string>

#include "bytes/input_memo.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_bounds.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/transform_record.h"

namespace {

RoundMemo<Rect>& RememberedBounds() {
  static RoundMemo<Rect> memo;
  return memo;
}

// How many rounds are open, the outer one with those begun inside it.
int& OpenBoundsRounds() {
  static int open = 0;
  return open;
}

// A cubic contour as its walk reads it: its class, whether it is closed and its stored points.
bool DescribeCubicContour(MemoKeyWriter& key, ObjRef path) {
  StoredCubicPoints stored;
  if (!ReadStoredCubicPoints(path, &stored)) return false;
  key.Add(ClassOf(path), stored.closed);
  key.AddItems(stored.points, stored.count);
  return true;
}

bool DescribeMembers(MemoKeyWriter& key, ObjRef list, bool components_allowed);

// A component as its walk reads it: its placement and the contours of its character (none for
// a missing character, whose list is empty and whose walk draws nothing).
bool DescribeComponent(MemoKeyWriter& key, ObjRef comp) {
  if (ClassOf(comp) != kClassCharCompPath) return false;
  XformRecord m{};
  CharCompMatrix(comp, &m, nullptr);
  if (XformIs3D(m)) return false;
  key.Add(ClassOf(comp), m.flags, m.kind, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return DescribeMembers(key, static_cast<ObjRef>(Send(comp, kMsgGetPathList)), false);
}

// Each path of a list in order; the walk passes over empty places.
bool DescribeMembers(MemoKeyWriter& key, ObjRef list, bool components_allowed) {
  if (list == kNullObject) return false;
  const int32_t n = MListSize(list);
  key.Add(n);
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef member = MListAt(list, i);
    if (member == kNullObject || member == kListHole) {
      key.Add(0);
    } else if (!DescribeCubicContour(key, member) &&
               !(components_allowed && DescribeComponent(key, member))) {
      return false;
    }
  }
  return true;
}

bool DescribeOutline(MemoKeyWriter& key, ObjRef path) {
  if (path == kNullObject) return false;
  if (ClassOf(path) == kClassCompPath) {
    key.Add(ClassOf(path));
    return DescribeMembers(key, CompPathList(path), true);
  }
  return DescribeCubicContour(key, path) || DescribeComponent(key, path);
}

}  // namespace

PathBoundsRound::PathBoundsRound() {
  if (OpenBoundsRounds()++ == 0) RememberedBounds().BeginRound();
}

PathBoundsRound::~PathBoundsRound() {
  --OpenBoundsRounds();
}

void PathGetBBoxRemembered(ObjRef path, Rect& out) {
  static std::string bytes;
  if (OpenBoundsRounds() == 0) return PathGetBBox(path, out);
  MemoKeyWriter key(bytes);
  if (!DescribeOutline(key, path)) return PathGetBBox(path, out);
  if (const Rect* found = RememberedBounds().Find(bytes)) {
    out = *found;
    return;
  }
  PathGetBBox(path, out);
  RememberedBounds().Put(bytes, out);
}
