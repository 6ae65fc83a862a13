/*
 * Stores hints in arrays whose elements hold 16 bits of flags followed by fixed-point values, the
 * number of values depending on the list's class. GetNdxHint and PutNdxHint move elements between
 * an array and a `Hint` record, and the transforms, marks and copies work through them. AddHint
 * drops a hint that SameHint matches and asks HintsInOrder where a new one belongs; copying and
 * re-sorting build on it, and AppendHints does its unordered case in bulk. The message methods are
 * thin wrappers that InstallHintListMethods registers, and SegmentDirection reads its length limit
 * from the shared hints context.
 */
#include "model/hints/hint_lists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/hints/clusters.h"
#include "model/hints/hints_context.h"
#include "model/paths/fixed_geometry.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/transform_record.h"
#include "runtime/numeric/xform.h"

namespace {

// The values start right after the two flag bytes, so they are not 4-byte aligned and are moved
// with memcpy.
constexpr int32_t kValuesOffset = 2;

// Option bits of the two groups: which values order the hints and in which direction.
constexpr int32_t kGroupClear = 0xF8;
// Each group is five bits, from the lowest: cluster order, width ascending, width descending,
// lower edge ascending, upper edge descending. The masks below cover both groups at once, so
// options must be cut down to one group before testing them.
constexpr int32_t kGroupSet = 0x1F00;
constexpr int32_t kByWidth = 0x738;
constexpr int32_t kByLowerEdge = 0x840;
constexpr int32_t kByUpperEdge = 0x1080;
constexpr int32_t kByCluster = 0x108;
constexpr int32_t kAscending = 0xB58;
constexpr int32_t kDescending = 0x14A0;

bool IsDiagonal(ObjRef list) { return IsKindOf(list, kClassDiagonalHint); }

// A two-value hint has one pair of edges; a larger one is placed by its second pair, the same pair
// HintWidth measures.
Fixed LowerEdge(ObjRef list, const Hint& h) {
  return HintValueCount(list) == 2 ? std::min(h.v[0], h.v[1]) : std::min(h.v[2], h.v[3]);
}
Fixed UpperEdge(ObjRef list, const Hint& h) {
  return HintValueCount(list) == 2 ? std::max(h.v[0], h.v[1]) : std::max(h.v[2], h.v[3]);
}

// The difference is taken in 64 bits and capped, so values at opposite ends of the range give
// INT32_MAX and not a wrapped, negative distance.
Fixed Distance(Fixed a, Fixed b) {
  return static_cast<Fixed>(std::min<int64_t>(std::llabs(int64_t{a} - b), INT32_MAX));
}

Hint ArgHint(const MessageArgs& args, size_t i) { return *args.Ptr<const Hint>(i); }

// ---- Messages

// A list moved on its own: each stem or serif hint maps its values as x coordinates when it
// is a vertical hint (flag 0x02) and as y coordinates otherwise.
intptr_t TransformMethod(uint32_t self, MessageArgs args) {
  HintsTransform(self, *args.Ptr<const XformRecord>(0));
  return 0;
}

intptr_t AddHintMethod(uint32_t self, MessageArgs a) {
  AddHint(self, a.Obj(0), a.Int(1), ArgHint(a, 2));
  return 0;
}
intptr_t AppendHintMethod(uint32_t self, MessageArgs a) {
  AppendHint(self, ArgHint(a, 0));
  return 0;
}
intptr_t GetNdxHintMethod(uint32_t self, MessageArgs a) { return GetNdxHint(self, a.Int(0), a.Ptr<Hint>(1)) ? 1 : 0; }
intptr_t PutNdxHintMethod(uint32_t self, MessageArgs a) {
  PutNdxHint(self, a.Int(0), ArgHint(a, 1));
  return 0;
}
intptr_t HintNdxFlagsMethod(uint32_t self, MessageArgs a) { return HintNdxFlags(self, a.Int(0)); }
intptr_t HintsInOrderMethod(uint32_t self, MessageArgs a) {
  return HintsInOrder(self, a.Obj(0), a.Int(1), ArgHint(a, 2), ArgHint(a, 3)) ? 1 : 0;
}
intptr_t HintNdxWidthMethod(uint32_t self, MessageArgs a) { return HintNdxWidth(self, a.Int(0)); }
intptr_t HintWidthMethod(uint32_t self, MessageArgs a) { return HintWidth(self, ArgHint(a, 0)); }
intptr_t SameHintMethod(uint32_t self, MessageArgs a) { return SameHint(self, ArgHint(a, 0), ArgHint(a, 1)) ? 1 : 0; }
intptr_t GetNdxVectorMethod(uint32_t self, MessageArgs a) {
  return GetNdxVector(self, a.Int(0), a.Ptr<HintVector>(1)) ? 1 : 0;
}
intptr_t PutNdxVectorMethod(uint32_t self, MessageArgs a) {
  PutNdxVector(self, a.Int(0), *a.Ptr<const HintVector>(1));
  return 0;
}

}  // namespace

// The caller picks one axis for the whole list, whatever the flags of each hint say;
// HintsTransform picks it hint by hint. Diagonal hints ignore `is_y`.
void HintListTransform(ObjRef list, const XformRecord& record, bool is_y) {
  const int32_t n = HintValueCount(list);
  for (int32_t i = 0; i < ArrayGetCount(list); ++i) {
    Hint h;
    GetNdxHint(list, i, &h);
    if (IsDiagonal(list)) {
      for (int32_t k = 0; k + 1 < n; k += 2) {
        FixedPoint p;
        // Both coordinates go through together, because under a rotation or slant the new x
        // depends on the old y as well.
        XformPoint(record, h.v[k], h.v[k + 1], p);
        h.v[k] = p.x;
        h.v[k + 1] = p.y;
      }
    } else {
      for (int32_t k = 0; k < n; ++k) h.v[k] = TransformCoord(record, h.v[k], is_y);
    }
    PutNdxHint(list, i, h);
  }
}

void HintsTransform(ObjRef list, const XformRecord& record) {
  if (IsDiagonal(list)) {
    // The axis argument has no effect here, since diagonal values are mapped as whole points.
    HintListTransform(list, record, true);
    return;
  }
  const int32_t n = HintValueCount(list);
  for (int32_t i = 0; i < ArrayGetCount(list); ++i) {
    Hint h;
    GetNdxHint(list, i, &h);
    const bool is_y = (h.flags & kHintMeasuresX) == 0;
    for (int32_t k = 0; k < n; ++k) h.v[k] = TransformCoord(record, h.v[k], is_y);
    PutNdxHint(list, i, h);
  }
}

// Derived from the class's element size: 10 bytes give (10 - 2) / 4 = 2 values, 18 give 4 and 34
// give 8. The clamp keeps the copies in GetNdxHint and PutNdxHint to at most eight values.
int32_t HintValueCount(ObjRef list) {
  return std::clamp((ClassInfoOf(ClassOf(list)).element_size - kValuesOffset) / 4, 0, 8);
}

// On a bad index the result is false and `*hint` is left as it was; several loops use that false
// as their end test. Values beyond the class's own count read back as zero.
bool GetNdxHint(ObjRef list, int32_t index, Hint* hint) {
  if (index < 0 || index >= ArrayGetCount(list)) return false;
  const uint8_t* at = ArrayItemPtr(HandleData(list), index);
  *hint = Hint{};
  std::memcpy(&hint->flags, at, 2);
  std::memcpy(hint->v, at + kValuesOffset, size_t(HintValueCount(list)) * 4);
  return true;
}

// An index at or past the end grows the array, which is how AddHint appends at index n. A negative
// index is ignored.
void PutNdxHint(ObjRef list, int32_t index, const Hint& hint) {
  if (index < 0) return;
  ArrayEnsureIndex(list, index);
  // The address is taken only after the array has grown, since one read earlier could point into
  // the old storage.
  uint8_t* at = ArrayItemPtr(HandleData(list), index);
  std::memcpy(at, &hint.flags, 2);
  std::memcpy(at + kValuesOffset, hint.v, size_t(HintValueCount(list)) * 4);
}

// A missing index reads as 0, the same as a hint with no flags set.
uint16_t HintNdxFlags(ObjRef list, int32_t index) {
  Hint h;
  return GetNdxHint(list, index, &h) ? h.flags : 0;
}

void SetHintNdxFlags(ObjRef list, int32_t index, uint16_t flags) {
  Hint h;
  if (!GetNdxHint(list, index, &h)) return;
  h.flags = flags;
  PutNdxHint(list, index, h);
}

// For a diagonal, the distance between the line through the first two points and the third point;
// for four values, the extent of the second pair.
Fixed HintWidth(ObjRef list, const Hint& h) {
  if (IsDiagonal(list)) return PointLineDistance(h.v[0], h.v[1], h.v[2], h.v[3], h.v[4], h.v[5], nullptr);
  return HintValueCount(list) == 2 ? Distance(h.v[1], h.v[0]) : Distance(h.v[3], h.v[2]);
}

Fixed HintNdxWidth(ObjRef list, int32_t index) {
  Hint h;
  return GetNdxHint(list, index, &h) ? HintWidth(list, h) : 0;
}

// Two hints are the same when each pair's lower edges and upper edges differ by less than
// 2.0 internal units (in font units): stems compare their one pair, serifs both pairs.
bool SameHint(ObjRef list, const Hint& a, const Hint& b) {
  // Diagonal hints never match, so AddHint keeps every one of them, even exact repeats.
  if (IsDiagonal(list)) return false;
  const Fixed tolerance = InternalToFontUnits(2 * kFixedOne);
  const int32_t pairs = HintValueCount(list) / 2;
  for (int32_t k = 0; k < pairs * 2; k += 2) {
    // Sorting each pair first makes the direction irrelevant: (100, 20) matches (20, 100).
    const Fixed lower_a = std::min(a.v[k], a.v[k + 1]), upper_a = std::max(a.v[k], a.v[k + 1]);
    const Fixed lower_b = std::min(b.v[k], b.v[k + 1]), upper_b = std::max(b.v[k], b.v[k + 1]);
    if (Distance(lower_a, lower_b) >= tolerance || Distance(upper_a, upper_b) >= tolerance) return false;
  }
  return true;
}

// True means `fresh` goes before `existing`. Diagonal hints disregard the options and are ordered
// by the cluster of their widths.
bool HintsInOrder(ObjRef list, ObjRef character, int32_t options, const Hint& fresh, const Hint& existing) {
  if (IsDiagonal(list)) {
    return ClusterOrder(character, HintWidth(list, fresh), HintWidth(list, existing), kClusterDiagonalWidths);
  }
  const bool second = (fresh.flags & kHintMeasuresX) != 0;
  // The flags of `fresh` alone choose the group; those of `existing` are not consulted. With
  // options 0x10 and the flag clear, the group is 0x10, width ascending, so a width of 80 goes
  // before 100. If several bits are set, width wins over lower edge, and lower edge over upper
  // edge.
  const int32_t group = options & (second ? kGroupSet : kGroupClear);
  Fixed a = 0, b = 0;
  if ((group & kByWidth) != 0) {
    a = HintWidth(list, fresh);
    b = HintWidth(list, existing);
    // Cluster types: 1 horizontal and 0 vertical stems, 3 and 2 for serifs.
    if ((group & kByCluster) != 0) {
      const int32_t type = (second ? 0 : 1) + (HintValueCount(list) == 4 ? 2 : 0);
      return ClusterOrder(character, a, b, type);
    }
  } else if ((group & kByLowerEdge) != 0) {
    a = LowerEdge(list, fresh);
    b = LowerEdge(list, existing);
  } else if ((group & kByUpperEdge) != 0) {
    a = UpperEdge(list, fresh);
    b = UpperEdge(list, existing);
  } else {
    return false;  // no order asked for: hints keep the order they came in
  }
  // A tie puts the new hint ahead of its equals; HintListReorder counts on this to keep ties in
  // their old order.
  if (a == b) return true;
  if ((group & kAscending) != 0) return a < b;
  if ((group & kDescending) != 0) return a > b;
  return false;
}

// A duplicate is dropped whole, so the hint already listed keeps its own values and flags.
void AddHint(ObjRef list, ObjRef character, int32_t options, const Hint& hint) {
  const int32_t n = ArrayGetCount(list);
  Hint element;
  // The whole list is searched for a duplicate before any placing, because a match may stand after
  // the insertion point.
  for (int32_t i = 0; i < n; ++i) {
    GetNdxHint(list, i, &element);
    if (SameHint(list, hint, element)) return;
  }
  if (character != kNullObject) {
    for (int32_t i = 0; i < n; ++i) {
      GetNdxHint(list, i, &element);
      // The hint goes in front of the first one it should precede. With widths 40 and 80
      // ascending, a new 60 fails against 40, passes against 80, and is put at index 1 after the
      // shift opens a gap there. If none qualifies it lands at the end.
      if (HintsInOrder(list, character, options, hint, element)) {
        ArrayShift(list, i, 1);
        PutNdxHint(list, i, hint);
        return;
      }
    }
  }
  PutNdxHint(list, n, hint);
}

// The null character skips the ordering step, but duplicates are still dropped.
void AppendHint(ObjRef list, const Hint& hint) { AddHint(list, kNullObject, 0, hint); }

// Gives the list that AppendHint on each hint in turn would give, but compares in memory and grows
// the array once.
void AppendHints(ObjRef list, const Hint* hints, int32_t count) {
  if (count <= 0) return;
  // The list's hints as they read back, then each hint kept, as the list holds it: its flags
  // and its values, the rest zero.
  const int32_t n = ArrayGetCount(list);
  const int32_t values = HintValueCount(list);
  // A glyph's stems are few: those are held without an allocation.
  constexpr size_t kFew = 24;
  const size_t room = static_cast<size_t>(n) + static_cast<size_t>(count);
  Hint few[kFew];
  // Stays empty unless needed: 20 listed hints plus 5 new ones make 25, which is over 24 and uses
  // the vector.
  std::vector<Hint> more(room > kFew ? room : 0);
  Hint* const held = room > kFew ? more.data() : few;
  for (int32_t i = 0; i < n; ++i) GetNdxHint(list, i, &held[size_t(i)]);
  size_t total = size_t(n);
  for (int32_t k = 0; k < count; ++k) {
    bool same = false;
    // `total` includes hints accepted earlier in this call, so duplicates within the batch are
    // caught too.
    for (size_t i = 0; i < total && !same; ++i) same = SameHint(list, hints[k], held[i]);
    if (same) continue;
    Hint& stored = held[total++];
    stored.flags = hints[k].flags;
    std::copy(hints[k].v, hints[k].v + values, stored.v);
  }
  if (total == size_t(n)) return;
  ArrayEnsureIndex(list, static_cast<int32_t>(total) - 1);
  for (int32_t i = n; i < static_cast<int32_t>(total); ++i) {
    uint8_t* at = ArrayItemPtr(HandleData(list), i);
    std::memcpy(at, &held[size_t(i)].flags, 2);
    std::memcpy(at + kValuesOffset, held[size_t(i)].v, size_t(values) * 4);
  }
}

// The lists must be different, because the destination is emptied before the source is counted.
// The result is the source's count, even when duplicates leave the destination shorter.
int32_t HintListCopy(ObjRef source, ObjRef destination) {
  AtomSetSize(destination, 0);
  const int32_t n = ArrayGetCount(source);
  Hint h;
  for (int32_t i = 0; i < n; ++i) {
    GetNdxHint(source, i, &h);
    AppendHint(destination, h);
  }
  return n;
}

// Re-sorting keeps one of two hints that are the same hint; the indices the shorter sorted
// list cannot fill are dropped, so the list never holds a stale copy.
void HintListReorder(ObjRef list, ObjRef character, int32_t options) {
  const int32_t n = ArrayGetCount(list);
  if (n < 1) return;
  // The scratch list has the same class, so its elements have the same number of values; the guard
  // frees it on every way out.
  ObjRef sorted = ObjectNew(ClassOf(list));
  struct FreeOnExit {
    ObjRef list;
    ~FreeOnExit() { SendFree(list); }
  } guard{sorted};
  Hint h;
  // Walks from last to first because AddHint places a hint ahead of its equals, so ordered ties
  // end up as they stood. Of two hints that are the same, the later one survives.
  for (int32_t i = n - 1; i >= 0; --i) {
    GetNdxHint(list, i, &h);
    AddHint(sorted, character, options, h);
  }
  const int32_t m = ArrayGetCount(sorted);
  for (int32_t i = 0; i < m; ++i) {
    GetNdxHint(sorted, i, &h);
    PutNdxHint(list, i, h);
  }
  if (m < n) AtomSetSize(list, m);
}

int32_t HintListCountSelected(ObjRef list) {
  if (list == kNullObject) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < ArrayGetCount(list); ++i) count += (HintNdxFlags(list, i) & kHintSelected) != 0;
  return count;
}

// `*index` is written only when the result is true.
bool HintListFirstSelected(ObjRef list, int32_t* index) {
  if (list == kNullObject) return false;
  for (int32_t i = 0; i < ArrayGetCount(list); ++i) {
    if ((HintNdxFlags(list, i) & kHintSelected) != 0) {
      *index = i;
      return true;
    }
  }
  return false;
}

// Leaves the value nearer the reference in `*a`, or in `*b` with `nearer_last`; a tie changes
// nothing. For 100 and 20 with reference 0, the distances 100 and 20 cause a swap to 20, 100,
// while `nearer_last` keeps 100, 20.
void OrderByNearness(Fixed* a, Fixed* b, Fixed reference, bool nearer_last) {
  const int64_t da = std::llabs(int64_t{*a} - reference);
  const int64_t db = std::llabs(int64_t{*b} - reference);
  if (nearer_last ? da < db : db < da) std::swap(*a, *b);
}

// Only the first pair is reordered; a four-value hint keeps its second pair as it is.
void HintsOrderByNearness(ObjRef list, Fixed reference, bool nearer_last) {
  Hint h;
  for (int32_t i = 0; GetNdxHint(list, i, &h); ++i) {
    OrderByNearness(&h.v[0], &h.v[1], reference, nearer_last);
    PutNdxHint(list, i, h);
  }
}

// The source is left unchanged, since the swap happens in the caller's buffer, which ends up
// holding the last hint read. The destination is not emptied: hints merge into what it already
// holds.
void HintsCopyOrdered(ObjRef source, ObjRef destination, ObjRef character, int32_t options, Hint* buffer,
                      Fixed reference, bool nearer_last) {
  for (int32_t i = 0; i < ArrayGetCount(source); ++i) {
    GetNdxHint(source, i, buffer);
    OrderByNearness(&buffer->v[0], &buffer->v[1], reference, nearer_last);
    AddHint(destination, character, options, *buffer);
  }
}

void HintsCopy(ObjRef source, ObjRef destination, ObjRef character, int32_t options, Hint* buffer) {
  for (int32_t i = 0; i < ArrayGetCount(source); ++i) {
    GetNdxHint(source, i, buffer);
    AddHint(destination, character, options, *buffer);
  }
}

// Run this before marking again: HintsMarkOverlaps never clears a mark, and it passes over earlier
// hints that still carry one.
void HintsClearMarks(ObjRef list) {
  for (int32_t i = 0; i < ArrayGetCount(list); ++i) {
    SetHintNdxFlags(list, i, static_cast<uint16_t>(HintNdxFlags(list, i) & ~kHintConflicts));
  }
}

// Earlier hints take priority, so the list order decides which of two touching hints gets marked.
void HintsMarkOverlaps(ObjRef list) {
  Hint hi, hj;
  for (int32_t i = 1; i < ArrayGetCount(list); ++i) {
    GetNdxHint(list, i, &hi);
    if ((hi.flags & kHintNoConflictTest) != 0) continue;
    for (int32_t j = 0; j < i; ++j) {
      GetNdxHint(list, j, &hj);
      // A marked hint no longer blocks later ones. With 0-50, 40-90 and 80-120, the second is
      // marked for touching the first, and the third stays unmarked because it meets only the
      // second.
      if ((hj.flags & (kHintNoConflictTest | kHintConflicts)) != 0) continue;
      if (SegmentsTouch(hi.v[0], hi.v[1], hj.v[0], hj.v[1])) {
        SetHintNdxFlags(list, i, static_cast<uint16_t>(hi.flags | kHintConflicts));
        break;
      }
    }
  }
}

// Vector elements have no flags in front, so the values are read from the very start of the
// element.
bool GetNdxVector(ObjRef list, int32_t index, HintVector* vector) {
  if (index < 0 || index >= ArrayGetCount(list)) return false;
  std::memcpy(vector->v, ArrayItemPtr(HandleData(list), index), sizeof vector->v);
  return true;
}

void PutNdxVector(ObjRef list, int32_t index, const HintVector& vector) {
  if (index < 0) return;
  ArrayEnsureIndex(list, index);
  std::memcpy(ArrayItemPtr(HandleData(list), index), vector.v, sizeof vector.v);
}

// Finds a bar across the stroke between edges p1-p2 and p3-p4: it starts at the middle of the
// shorter edge and runs at right angles to it, as far as the other edge's line. `a` belongs to the
// first edge and `b` to the second, whichever is the start.
void DiagonalHintWidthBar(const Hint& h, FixedPoint* a, FixedPoint* b) {
  const FixedPoint p1{h.v[0], h.v[1]}, p2{h.v[2], h.v[3]}, p3{h.v[4], h.v[5]}, p4{h.v[6], h.v[7]};
  // Subtracting as unsigned lets an extreme difference wrap instead of being a signed overflow,
  // which is undefined.
  auto sub = [](Fixed u, Fixed v) { return static_cast<Fixed>(static_cast<uint32_t>(u) - static_cast<uint32_t>(v)); };
  auto mid = [](FixedPoint u, FixedPoint v) {
    return FixedPoint{static_cast<Fixed>((int64_t{u.x} + v.x) >> 1), static_cast<Fixed>((int64_t{u.y} + v.y) >> 1)};
  };
  const int32_t l1 = FixedLength(sub(p2.x, p1.x), sub(p2.y, p1.y));
  const int32_t l2 = FixedLength(sub(p4.x, p3.x), sub(p4.y, p3.y));
  // Edges of equal length are settled by x: the bar starts on the first edge unless p3 lies left
  // of p1.
  if (l1 < l2 || (l1 == l2 && p3.x >= p1.x)) {
    *a = mid(p1, p2);
    const int32_t d = PointLineDistance(p3.x, p3.y, p4.x, p4.y, a->x, a->y, nullptr);
    // (dy, -dx) is the edge direction turned a quarter: an edge from (0, 0) to (0, 100) gives
    // (100, 0), and the bar starts at (0, 50).
    PointAtDistance(sub(p2.y, p1.y), sub(p1.x, p2.x), d, a->x, a->y, *b);
  } else {
    *b = mid(p3, p4);
    const int32_t d = PointLineDistance(p1.x, p1.y, p2.x, p2.y, b->x, b->y, nullptr);
    PointAtDistance(sub(p4.y, p3.y), sub(p3.x, p4.x), d, b->x, b->y, *a);
  }
}

// Classifies the segment from (s[0], s[1]) to (s[2], s[3]), with `a` as the angular tolerance in
// fixed-point degrees. With a tolerance of 10, 8 degrees gives 3, 95 gives 0, and 45 fits no axis
// and falls through to the quadrant codes 4 to 7.
int32_t SegmentDirection(const Fixed s[4], Fixed a) {
  const int64_t dx = int64_t{s[2]} - s[0];
  const int64_t dy = int64_t{s[3]} - s[1];
  // Length is the sum of both extents, not the straight distance: 30 across and 40 up count as 70.
  if (std::llabs(dx) + std::llabs(dy) < Hints().minimum_segment_length) return -1;
  auto clamp = [](int64_t v) { return static_cast<Fixed>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX)); };
  const Fixed e = FixedAtan2Deg(clamp(dx), clamp(dy));
  const Fixed d90 = 90 * kFixedOne, d180 = 180 * kFixedOne;
  if (-a <= e && e <= a) return 3;
  // Needs two tests because the angle jumps from 180 to -180: with a tolerance of 10, both 175 and
  // -175 belong here.
  if (e >= d180 - a || e <= a - d180) return 2;
  if (d90 - a <= e && e <= d90 + a) return 0;
  if (-d90 - a <= e && e <= a - d90) return 1;
  if (dx >= 0) return dy >= 0 ? 4 : 5;
  return dy < 0 ? 6 : 7;
}

// The limit is shared through the hints context, so it affects later SegmentDirection calls from
// anywhere.
void SetMinimumSegmentLength(Fixed length) { Hints().minimum_segment_length = length; }

// Storage messages go on the generic class, while those that depend on the value layout are
// EmptyMethod there and get real methods on the three concrete classes. The functions above call
// one another directly, so replacing a handler here does not change what AddHint does.
void InstallHintListMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassGenericHint, kMsgAddHint, AddHintMethod},
      {kClassGenericHint, kMsgAppendHint, AppendHintMethod},
      {kClassGenericHint, kMsgGetNdxHint, GetNdxHintMethod},
      {kClassGenericHint, kMsgPutNdxHint, PutNdxHintMethod},
      {kClassGenericHint, kMsgHintNdxFlags, HintNdxFlagsMethod},
      {kClassGenericHint, kMsgHintsInOrder, EmptyMethod},
      {kClassGenericHint, kMsgHintNdxWidth, EmptyMethod},
      {kClassGenericHint, kMsgHintWidth, EmptyMethod},
      {kClassGenericHint, kMsgSameHint, EmptyMethod},
      {kClassHintVect, kMsgGetNdxVector, GetNdxVectorMethod},
      {kClassHintVect, kMsgPutNdxVector, PutNdxVectorMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
  for (ClassId cls : {kClassStemHint, kClassSerifHint, kClassDiagonalHint}) {
    DefineMethod(cls, kMsgTransform, TransformMethod);
    DefineMethod(cls, kMsgHintsInOrder, HintsInOrderMethod);
    DefineMethod(cls, kMsgHintNdxWidth, HintNdxWidthMethod);
    DefineMethod(cls, kMsgHintWidth, HintWidthMethod);
    DefineMethod(cls, kMsgSameHint, SameHintMethod);
  }
}

// `n` is the room in `points`, and the result is how many were filled. Each point carries the two
// edges of one hint, not a position; a hint with any of the skip flags is left out.
int32_t HintEdgePairs(ObjRef list, int32_t n, FixedPoint* points, uint16_t skip_flags) {
  if (list == kNullObject) return 0;
  int32_t written = 0;
  Hint h;
  for (int32_t i = 0; written < n && GetNdxHint(list, i, &h); ++i) {
    if ((h.flags & skip_flags) != 0) continue;
    points[written++] = {h.v[0], h.v[1]};
  }
  return written;
}

// Each serif hint yields two points, pairing v[0] with v[3] and v[1] with v[2], so `n` counts
// points and not hints.
int32_t SerifHintEdgePairs(ObjRef list, int32_t n, FixedPoint* points, uint16_t skip_flags) {
  if (list == kNullObject) return 0;
  int32_t written = 0;
  Hint h;
  for (int32_t i = 0; written < n && GetNdxHint(list, i, &h); ++i) {
    if ((h.flags & skip_flags) != 0) continue;
    points[written++] = {h.v[0], h.v[3]};
    // Guards an odd `n`: with room for 3, the second hint writes only its first point.
    if (written == n) break;
    points[written++] = {h.v[1], h.v[2]};
  }
  return written;
}
