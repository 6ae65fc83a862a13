#include "generate/outline_compatibility.h"

#include <algorithm>
#include <cmath>

#include "model/document/tag_access.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/outline_direction.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"

namespace generate {
namespace {

ObjRef SubpathList(ObjRef character) {
  const ObjRef outline = TagObjectIfKnown(character, kTagPath);
  return outline != kNullObject ? CompPathList(outline) : kNullObject;
}
int32_t SubpathCount(ObjRef character) {
  const ObjRef list = SubpathList(character);
  return list != kNullObject ? MListSize(list) : 0;
}

PathPoint Mid(const PathPoint& a, const PathPoint& b, uint8_t type) {
  return MakePathPoint(static_cast<Fixed>((int64_t{a.x} + b.x) / 2), static_cast<Fixed>((int64_t{a.y} + b.y) / 2), type);
}

double Length(const PathTriple& a, const PathTriple& b) {
  return std::hypot(static_cast<double>(b.on.x) - a.on.x, static_cast<double>(b.on.y) - a.on.y);
}

// Splits the segment that starts at triple i in half (de Casteljau at 0.5).
void SplitSegment(ObjRef path, int32_t i, int32_t count) {
  const int32_t j = (i + 1) % count;
  PathTriple a, b;
  PathGetTriple(path, i, a);
  PathGetTriple(path, j, b);
  const bool straight = a.out.type == kPointStraight && b.in.type == kPointStraight;
  PathTriple middle;
  if (straight) {
    middle.on = Mid(a.on, b.on, kPointOnCurve);
    middle.in = middle.out = Mid(a.on, b.on, kPointStraight);
  } else {
    const PathPoint m01 = Mid(a.on, a.out, a.out.type), m12 = Mid(a.out, b.in, kPointCubic), m23 = Mid(b.in, b.on, b.in.type);
    const PathPoint m012 = Mid(m01, m12, kPointCubic), m123 = Mid(m12, m23, kPointCubic);
    middle.in = m012;
    middle.out = m123;
    middle.on = Mid(m012, m123, kPointOnCurve);
    a.out = m01;
    b.in = m23;
    PathSetTriple(path, i, a);
    PathSetTriple(path, j, b);
  }
  PathInsertTriple(path, i, false, middle);
}

}  // namespace

void InsertPointsToMatch(ObjRef path, int32_t count) {
  for (int32_t n = PathCountTriples(path); n < count; ++n) {
    const int32_t segments = PathIsClosed(path) ? n : n - 1;
    if (segments < 1 || n < 2) return;
    int32_t longest = 0;
    double best = -1;
    for (int32_t i = 0; i < segments; ++i) {
      PathTriple a, b;
      PathGetTriple(path, i, a);
      PathGetTriple(path, (i + 1) % n, b);
      if (Length(a, b) > best) best = Length(a, b), longest = i;
    }
    SplitSegment(path, longest, n);
  }
}

bool MatchPointStructures(const std::vector<ObjRef>& paths) {
  int32_t most = 0;
  for (ObjRef p : paths) most = std::max(most, PathCountTriples(p));
  for (ObjRef p : paths) InsertPointsToMatch(p, most);
  return std::all_of(paths.begin(), paths.end(), [&](ObjRef p) { return PathCountTriples(p) == most; });
}

CompatibilityResult CheckOutlineCompatibility(const std::vector<ObjRef>& characters, uint16_t options) {
  CompatibilityResult r;
  const size_t n = characters.size();
  if (n < 2) return r;
  for (ObjRef c : characters) {
    CharRunPathOpResult(c);
    if ((options & kMatchCorrectDirections) != 0) {
      if (const ObjRef outline = TagObjectIfKnown(c, kTagPath)) OutlineCorrectDirection(outline, false);
    }
  }
  const int32_t count = SubpathCount(characters[0]);
  for (size_t i = 1; i < n; ++i) {
    if (SubpathCount(characters[i]) != count) return {kErrDifferentPathCount, static_cast<int16_t>(i), 0};
  }
  for (int32_t p = 0; p < count; ++p) {
    const auto path_index = static_cast<int16_t>(p + 1);
    const ObjRef first = MListAt(SubpathList(characters[0]), p);
    const bool component = IsKindOf(first, kClassCharCompPath);
    const int32_t triples = component ? 0 : PathCountTriples(first);
    std::vector<ObjRef> places{first};
    for (size_t i = 1; i < n; ++i) {
      const ObjRef sub = MListAt(SubpathList(characters[i]), p);
      if (ClassOf(sub) != ClassOf(first)) return {kErrDifferentPathKind, static_cast<int16_t>(i), path_index};
      if (!component && (options & kMatchInsertPoints) == 0 && PathCountTriples(sub) != triples) {
        return {kErrDifferentPointCount, static_cast<int16_t>(i), path_index};
      }
      places.push_back(sub);
    }
    if (!component && (options & kMatchInsertPoints) != 0 && !MatchPointStructures(places)) {
      for (size_t i = 1; i < n; ++i) InsertPointsToMatch(places[i], PathCountTriples(places[0]));
      // A path without a segment to split cannot be matched: reported rather than blended.
      for (size_t i = 1; i < n; ++i) {
        if (PathCountTriples(places[i]) != PathCountTriples(places[0])) {
          return {kErrDifferentPointCount, static_cast<int16_t>(i), path_index};
        }
      }
    }
  }
  return r;
}

}  // namespace generate
