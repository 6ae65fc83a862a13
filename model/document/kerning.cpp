/*
 * Keeps kerning amounts in a hashed dictionary keyed by character pair, and measures how closely
 * two characters can stand from banded profiles of their outlines. The pair functions send
 * dictionary messages to the table, whose put and hash-key methods are supplied here; bulk loading
 * sorts the entries first and can then fill whole buckets of an empty table. A profile is built by
 * walking a path: its callbacks flatten curves into lines, lines become points and band crossings,
 * and each value widens the zone's extent and its band's. Smoothing and distance measuring then
 * work on the stored bands. Message adapters near the top expose the same functions to senders and
 * are registered at the end.
 */
#include "model/document/kerning.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/paths/flatten_bezier.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/hash_dict.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"

namespace {

// ---- Kerning

intptr_t KerningPutMethod(uint32_t self, MessageArgs args) {
  const auto key = static_cast<uint32_t>(args.Long(0));
  const auto value = static_cast<uint32_t>(args.Long(1));
  // The inherited put is called through its method entry, because sending the put message again
  // would arrive back in this method.
  if (value != 0) return MethodEntry(kClassHashLLDict, kMsgLLDictPut)(self, args);
  // An amount of 0 is never stored: it takes an existing pair out, and for an unknown pair nothing
  // is sent to remove.
  if (Send(self, kMsgLLDictKnown, key) != 0) Send(self, kMsgLLDictRemove, key);
  return 0;
}

// Buckets group pairs by left character or, under the value orders, amounts by steps of
// 0.125.
intptr_t KerningHashKeyMethod(uint32_t self, MessageArgs args) {
  const int16_t mode = HashDictInnerMode(self);
  auto x = static_cast<int32_t>(mode <= 3 ? args.Long(0) : args.Long(1));
  // Bit 1 of the mode groups by magnitude, so -0.3 and 0.3 share a bucket. Negating through
  // unsigned arithmetic keeps INT32_MIN from overflowing.
  if ((mode & 2) != 0 && x < 0) x = static_cast<int32_t>(0u - static_cast<uint32_t>(x));
  // The shift by 16 leaves the signed left character. The shift by 13 divides a 16.16 amount by
  // 0.125: 0.3 is 19660, which gives bucket 2.
  return mode <= 3 ? x >> 16 : x >> 13;
}

// Puts a pair on one signed scale where the left character weighs more: (-1, 5) becomes -65531 and
// so comes before (0, 0). 64 bits hold every combination.
int64_t PairOrder(int16_t left, uint16_t right) { return int64_t{left} * 0x10000 + right; }

// Stepping to the next or previous pair must move in pair order; a table read from a damaged
// file (pairs in the wrong bucket, a foreign inner order) ends the walk instead of circling.
bool Search(ObjRef table, int16_t* left, uint16_t* right, int16_t type) {
  uint32_t key = KerningKey(*left, *right);
  uint32_t value = 0;
  // When the search fails, or the order check below rejects its result, *left and *right stay as
  // they were, so the caller still has the last good pair.
  if (Send(table, kMsgLLDictSearch, &key, &value, type) == 0) return false;
  const auto found_left = PairKeyLeft(key);
  const auto found_right = PairKeyRight(key);
  const int64_t from = PairOrder(*left, *right), to = PairOrder(found_left, found_right);
  // An equal pair is refused too, since a step that returns its own starting point would repeat
  // without end.
  if ((type == kDictGreater && to <= from) || (type == kDictLess && to >= from)) return false;
  *left = found_left;
  *right = found_right;
  return true;
}

// Carries the caller's typed procedure and its data through the single argument pointer that the
// dictionary walk hands on.
struct PairWalk {
  PairProc procedure;
  void* data;
};

// Unpacks the key into the two characters and turns the stored bits back into a signed amount
// before calling the caller's procedure.
intptr_t PairStep(uint32_t key, uint32_t value, void* argument, ObjRef table) {
  const auto* walk = static_cast<const PairWalk*>(argument);
  walk->procedure(PairKeyLeft(key), PairKeyRight(key),
                  static_cast<Fixed>(value), walk->data, table);
  return 0;
}

intptr_t GetFirstPairMethod(uint32_t self, MessageArgs a) {
  return GetFirstPair(self, a.Ptr<int16_t>(0), a.Ptr<uint16_t>(1)) ? 1 : 0;
}
intptr_t GetLastPairMethod(uint32_t self, MessageArgs a) {
  return GetLastPair(self, a.Ptr<int16_t>(0), a.Ptr<uint16_t>(1)) ? 1 : 0;
}
intptr_t GetNextPairMethod(uint32_t self, MessageArgs a) {
  return GetNextPair(self, a.Ptr<int16_t>(0), a.Ptr<uint16_t>(1)) ? 1 : 0;
}
intptr_t GetPrevPairMethod(uint32_t self, MessageArgs a) {
  return GetPrevPair(self, a.Ptr<int16_t>(0), a.Ptr<uint16_t>(1)) ? 1 : 0;
}
intptr_t GetPairMethod(uint32_t self, MessageArgs a) { return GetPair(self, a.Int(0), a.Int(1)); }
intptr_t PutPairMethod(uint32_t self, MessageArgs a) {
  PutPair(self, a.Int(0), a.Int(1), a.Int(2));
  return 0;
}
intptr_t PairForAllMethod(uint32_t self, MessageArgs a) {
  // The procedure travels as a plain pointer in the message, so the sender must pass a function
  // with exactly the PairProc signature.
  PairForAll(self, reinterpret_cast<PairProc>(a.Ptr<void>(0)), a.Ptr<void>(1), a.Bool(2));
  return 0;
}
intptr_t PairKnownMethod(uint32_t self, MessageArgs a) { return PairKnown(self, a.Int(0), a.Int(1)) ? 1 : 0; }
intptr_t PairRemoveMethod(uint32_t self, MessageArgs a) {
  PairRemove(self, a.Int(0), a.Int(1));
  return 0;
}

// ---- KernZone: fields after the Sortable fields, elements {flags, left, right}.

constexpr int32_t kFirstBandOffset = 14;
// Bit 0 is set once the zone has received a value; until then the minimum and maximum fields mean
// nothing.
constexpr int32_t kZoneFlagsOffset = 18;
constexpr int32_t kBandHeightOffset = 22;
constexpr int32_t kMinOffset = 26;
constexpr int32_t kMaxOffset = 30;
// The width given at creation. KZDistance reads it from the left-hand zone to place the right-hand
// one.
constexpr int32_t kWidthOffset = 34;

Fixed ZoneField(ObjRef zone, int32_t offset) {
  return LoadInstanceI32(zone, offset);
}
void SetField(ObjRef zone, int32_t offset, Fixed v) { StoreInstanceI32(zone, offset, v); }

// An element is 12 bytes: flags, left and right at offsets 0, 4 and 8. The address is looked up on
// each call, so no pointer is carried across a resize. KZBand reads the same layout.
void StoreBand(ObjRef zone, int32_t index, const KernBand& band) {
  uint8_t* at = ArrayItemPtr(HandleData(zone), index);
  std::memcpy(at, &band.flags, 4);
  std::memcpy(at + 4, &band.left, 4);
  std::memcpy(at + 8, &band.right, 4);
}

// Wrap keeps the low 32 bits where Clamp32 stops at the limits: 0x80000000 becomes INT32_MIN here
// and INT32_MAX there.
Fixed Wrap(int64_t v) { return static_cast<Fixed>(static_cast<uint32_t>(v)); }
Fixed Clamp32(int64_t v) { return static_cast<Fixed>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Makes band b exist and returns its element index.
int32_t EnsureBand(ObjRef zone, int32_t b) {
  // Bands are stored without gaps from the first band on, so index = band - first. With bands 2 to
  // 4 stored, band 6 grows the array to 5 elements and returns index 4; band 0 moves the elements
  // up by 2 and returns index 0.
  const int32_t count = ArrayGetCount(zone);
  if (count == 0) {
    AtomSetSize(zone, 1);
    StoreBand(zone, 0, {});
    SetField(zone, kFirstBandOffset, b);
    return 0;
  }
  const int32_t first = ZoneField(zone, kFirstBandOffset);
  const int64_t last = int64_t{first} + count - 1;
  if (b > last) {
    const auto n = static_cast<int32_t>(int64_t{b} - first + 1);
    AtomSetSize(zone, n);
    // Bands skipped over on the way to b are written with flags 0, so they read as holding no
    // data.
    for (int32_t i = count; i < n; ++i) StoreBand(zone, i, {});
  } else if (b < first) {
    SetField(zone, kFirstBandOffset, b);
    ArrayShift(zone, 0, static_cast<int32_t>(int64_t{first} - b));
  }
  return static_cast<int32_t>(int64_t{b} - ZoneField(zone, kFirstBandOffset));
}

void EnterValue(ObjRef zone, int32_t band, Fixed v) {
  int32_t flags = ZoneField(zone, kZoneFlagsOffset);
  // The first value becomes both minimum and maximum; comparing it with the initial zeros would
  // wrongly pull 0 into the extent.
  if ((flags & 1) == 0) {
    SetField(zone, kMinOffset, v);
    SetField(zone, kMaxOffset, v);
    SetField(zone, kZoneFlagsOffset, flags | 1);
  } else if (v < ZoneField(zone, kMinOffset)) {
    SetField(zone, kMinOffset, v);
  } else if (v > ZoneField(zone, kMaxOffset)) {
    SetField(zone, kMaxOffset, v);
  }
  // Growing downwards changes the first band and moves the elements, so the index is taken only
  // now and used at once.
  const int32_t index = EnsureBand(zone, band);
  KernBand e = KZBand(zone, index);
  if ((e.flags & 1) == 0) {
    e = {e.flags | 1, v, v};
  } else if (v < e.left) {
    e.left = v;
  } else if (v > e.right) {
    e.right = v;
  }
  // KZBand returned a copy, so the widened band has to be written back.
  StoreBand(zone, index, e);
}

// The value of one edge of band i; raising (right edges) or lowering (left edges) it.
Fixed EdgeValue(ObjRef zone, int32_t i, bool right) {
  const KernBand b = KZBand(zone, i);
  return right ? b.right : b.left;
}

// An index outside the array also answers false, because KZBand returns an empty band for it.
bool HoldsData(ObjRef zone, int32_t i) { return (KZBand(zone, i).flags & 1) != 0; }

// A monotone run from band j in the direction: its last band (result) and turning band.
int32_t ScanRun(ObjRef zone, int32_t j, int32_t direction, bool right, int32_t* turning) {
  // The first change larger than the tolerance fixes the direction. After that, a step back from
  // the extreme reached ends the run, as does an empty band. With tolerance 1, edges 10, 14, 14.5,
  // 13 give turning band 1, since 14.5 is too small a rise to move it, and last band 2.
  const Fixed tolerance = GetFontUnitsRatio();
  const int32_t count = ArrayGetCount(zone);
  enum { kUndecided, kRising, kFalling } state = kUndecided;
  Fixed high = EdgeValue(zone, j, right);
  Fixed low = high;
  *turning = j;
  int32_t i = j + direction;
  for (; i >= 0 && i < count && HoldsData(zone, i); i += direction) {
    const Fixed v = EdgeValue(zone, i, right);
    if (v >= high) {
      if (state == kFalling) break;
      if (int64_t{v} - high > tolerance) {
        state = kRising;
        high = v;
        *turning = i;
      }
    } else if (v <= low) {
      if (state == kRising) break;
      if (int64_t{low} - v > tolerance) {
        state = kFalling;
        low = v;
        *turning = i;
      }
    } else if (state != kUndecided) {
      break;
    }
  }
  return i - direction;
}

// Fills the dents between bands `from` and `to` with the straight line joining them.
void DrawEdgeLine(ObjRef zone, int32_t from, int32_t to, bool right) {
  // Ordering the ends by index makes both scan directions compute the same line.
  const int32_t lower = std::min(from, to);
  const int32_t higher = std::max(from, to);
  const int32_t distance = higher - lower;
  if (distance < 2) return;
  const Fixed start = EdgeValue(zone, lower, right);
  const Fixed end = EdgeValue(zone, higher, right);
  for (int32_t idx = lower + 1; idx < higher; ++idx) {
    // With edges 0 and 40 four bands apart, the first band between them gets the line value 10.
    const Fixed v = Wrap(int64_t{start} + FixedMulDiv(Wrap(int64_t{end} - start), idx - lower, distance));
    KernBand b = KZBand(zone, idx);
    // Edges only move outwards: on a line value of 10 a right edge of 5 is raised to 10, while one
    // of 12 stays. Left edges are only lowered, so smoothing never makes the profile narrower.
    if (right && b.right < v) b.right = v;
    if (!right && b.left > v) b.left = v;
    StoreBand(zone, idx, b);
  }
}

void SmoothPass(ObjRef zone, int32_t direction, bool right) {
  // An empty zone gives last = -1, and neither direction enters the loop.
  const int32_t last = ArrayGetCount(zone) - 1;
  const int32_t start = direction > 0 ? 0 : last;
  int32_t previous = start;
  for (int32_t j = start; direction > 0 ? j < last : j > 0; j += direction) {
    if (HoldsData(zone, j)) {
      int32_t turning = j;
      const int32_t k = ScanRun(zone, j, direction, right, &turning);
      DrawEdgeLine(zone, previous, k, right);
      // The next line starts at this run's turning band, not at its end, so it also spans the
      // bands after the last change that exceeded the tolerance.
      previous = turning;
      j = k;
    } else {
      // A band without data restarts the line beyond it, so no line is drawn across a gap.
      previous = j + direction;
    }
  }
}

// ---- Kerning zone of a character's outline

void ZoneMoveTo(Fixed x, Fixed y, PathWalkContext& c) {
  // The walk's user pointer holds the zone's object reference. Even a move with no line after it
  // enters its point into the zone.
  KZAddPoint(static_cast<ObjRef>(reinterpret_cast<uintptr_t>(c.user)), x, y, true);
  c.current = c.subpath_start = {x, y};
}

void ZoneLineTo(Fixed x, Fixed y, PathWalkContext& c) {
  // The line must be entered before c.current moves on, since that is its starting point.
  KZAddLine(static_cast<ObjRef>(reinterpret_cast<uintptr_t>(c.user)), c.current.x, c.current.y, x, y, true);
  c.current = {x, y};
}

void ZoneClose(PathWalkContext& c) {
  // The closing edge belongs to the outline too; it is skipped when the subpath has already
  // returned to its start.
  if (c.current != c.subpath_start) ZoneLineTo(c.subpath_start.x, c.subpath_start.y, c);
}

void ZoneCurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  FixedPoint p[4] = {c.current, {x1, y1}, {x2, y2}, {x3, y3}};
  // Flattening works in internal units while the zone is kept in font units, so control points are
  // converted on the way in and each resulting point on the way out.
  for (FixedPoint& q : p) PointFontToInternalUnits(q, q);
  FixedPoint pieces[kFlattenMaxPoints];
  const int16_t n = FlattenBezierFixed(pieces, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
  for (int16_t i = 0; i < n; ++i) {
    FixedPoint q;
    PointInternalToFontUnits(pieces[i], q);
    ZoneLineTo(q.x, q.y, c);
  }
}

// ---- KernZone messages

intptr_t NewKernZoneMethod(uint32_t cls, MessageArgs a) {
  // This message is sent to a class, so the receiver is the class id of the zone to create.
  return NewKernZone(static_cast<ClassId>(cls), a.Int(0), a.Int(1));
}
intptr_t KZAddPointMethod(uint32_t self, MessageArgs a) { return KZAddPoint(self, a.Int(0), a.Int(1), a.Bool(2)); }
intptr_t KZAddLineMethod(uint32_t self, MessageArgs a) {
  KZAddLine(self, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Bool(4));
  return 0;
}
intptr_t KZDistanceMethod(uint32_t self, MessageArgs a) { return KZDistance(self, a.Obj(0), a.Ptr<KernDistance>(1)); }
intptr_t KZGetZoneMethod(uint32_t self, MessageArgs a) { return KZGetZone(self, a.Int(0), a.Ptr<KernBand>(1)); }

}  // namespace

ObjRef NewKerning() { return NewDict(kClassKerning, 0); }

bool GetFirstPair(ObjRef table, int16_t* left, uint16_t* right) { return Search(table, left, right, kDictFirst); }
bool GetLastPair(ObjRef table, int16_t* left, uint16_t* right) { return Search(table, left, right, kDictLast); }
bool GetNextPair(ObjRef table, int16_t* left, uint16_t* right) { return Search(table, left, right, kDictGreater); }
bool GetPrevPair(ObjRef table, int16_t* left, uint16_t* right) { return Search(table, left, right, kDictLess); }

Fixed GetPair(ObjRef table, int32_t left, int32_t right) {
  return static_cast<Fixed>(Send(table, kMsgLLDictGet, KerningKey(left, right)));
}

void PutPair(ObjRef table, int32_t left, int32_t right, Fixed amount) {
  if (amount != 0) {
    // For a Kerning table this put arrives in KerningPutMethod, which passes a nonzero amount to
    // the inherited put.
    Send(table, kMsgLLDictPut, KerningKey(left, right), static_cast<uint32_t>(amount));
  } else if (PairKnown(table, left, right)) {
    PairRemove(table, left, right);
  }
}

bool PairKnown(ObjRef table, int32_t left, int32_t right) {
  return Send(table, kMsgLLDictKnown, KerningKey(left, right)) != 0;
}

void PairRemove(ObjRef table, int32_t left, int32_t right) {
  Send(table, kMsgLLDictRemove, KerningKey(left, right));
}

void PutPairsInOrder(ObjRef table, std::span<const KerningEntry> entries) {
  // Under inner mode 0 a plain table's bucket is the signed left character (the key's high
  // half) and each bucket keeps its keys in ascending signed order: entries in pair order
  // arrive at the end of their bucket, where a put would have placed them. A bucket's size
  // (and so its capacity) depends only on its count, so each bucket is made at its full size
  // and its entries are stored in one run.
  bool ordered = ClassOf(table) == kClassKerning && DictGetCount(table) == 0 && HashDictInnerMode(table) == 0;
  for (size_t i = 0; ordered && i < entries.size(); ++i) {
    // The strict comparison also rejects a repeated pair, and a 0 amount would have to act as a
    // removal; either one sends the whole list through PutPair.
    ordered = entries[i].amount != 0 &&
              (i == 0 || static_cast<int32_t>(entries[i - 1].key) < static_cast<int32_t>(entries[i].key));
  }
  if (!ordered) {
    for (const KerningEntry& e : entries)
      PutPair(table, PairKeyLeft(e.key), PairKeyRight(e.key), e.amount);
    return;
  }
  std::vector<std::pair<int32_t, int32_t>> buckets;  // {left character, its pair count}
  for (size_t i = 0; i < entries.size();) {
    // Entries with the same left character stand next to each other here, so one forward scan
    // finds each bucket's full count.
    const auto left = PairKeyLeft(entries[i].key);
    size_t end = i + 1;
    while (end < entries.size() && PairKeyLeft(entries[end].key) == left) ++end;
    buckets.emplace_back(left, static_cast<int32_t>(end - i));
    i = end;
  }
  // The loop below relies on the inner dictionaries coming back in the order of `buckets`.
  const std::vector<ObjRef> inners = HashDictMakeBuckets(table, buckets);
  size_t i = 0;
  for (size_t b = 0; b < inners.size(); ++b) {
    const DictSlots slots(inners[b]);
    // The entry index i runs on from one bucket to the next; the bucket counts add up to the
    // number of entries.
    for (int32_t n = 0; n < buckets[b].second; ++n, ++i) {
      slots.Store(n, entries[i].key, static_cast<uint32_t>(entries[i].amount));
    }
  }
}

void SortPairsInOrder(std::vector<KerningEntry>& entries) {
  // Short runs sort directly; longer ones by their order keys in passes of at most 11 bits,
  // from the lowest, each pass keeping the order the one before left. Only bits that differ
  // between entries need a pass: document codes mostly fit in 11 bits on each side, so two
  // passes (right code, then left code) do what three fixed ones did.
  constexpr size_t kShortRun = 256;
  if (entries.size() <= kShortRun) {
    std::stable_sort(entries.begin(), entries.end(), InPairOrder{});
    return;
  }
  constexpr int kDigitBits = 11;
  // Flipping the top bit lets unsigned comparison follow the signed left character: the key of
  // (-1, 5), 0xFFFF0005, becomes 0x7FFF0005 and sorts before (0, 0) at 0x80000000.
  auto order = [](const KerningEntry& e) { return e.key ^ 0x80000000u; };
  uint32_t varying = 0;
  const uint32_t firstOrder = order(entries.front());
  // Collects each bit in which some entry differs from the first. If all keys are equal it stays 0
  // and no pass runs.
  for (const KerningEntry& e : entries) varying |= order(e) ^ firstOrder;
  std::vector<KerningEntry> other(entries.size());
  for (int shift = 0; shift < 32 && (varying >> shift) != 0;) {
    // Skips bits that are the same everywhere. With both codes below 2048, the first pass takes
    // bits 0 to 10, then 5 bits are skipped and the second starts at bit 16.
    shift += std::countr_zero(varying >> shift);
    // The topmost digit may be narrower: starting at bit 22, only 10 bits are left.
    const int width = std::min(kDigitBits, 32 - shift);
    const uint32_t mask = (1u << width) - 1;
    auto digit = [&](const KerningEntry& e) { return (order(e) >> shift) & mask; };
    uint32_t starts[(1u << kDigitBits) + 1] = {};
    // Counts go one slot up, so that after the running sum starts[d] is the first output position
    // of digit d. Digits 1, 0, 1 give starts 0 and 1 for digits 0 and 1.
    for (const KerningEntry& e : entries) ++starts[digit(e) + 1];
    for (uint32_t d = 1; d <= mask + 1; ++d) starts[d] += starts[d - 1];
    // Reading forwards keeps entries with equal digits in their previous order, on which both the
    // later passes and the order of repeated pairs depend.
    for (const KerningEntry& e : entries) other[starts[digit(e)]++] = e;
    entries.swap(other);
    shift += width;
  }
}

void PutPairsAsArrived(ObjRef table, std::vector<KerningEntry> entries) {
  if (entries.empty()) return;
  // In a table that already holds pairs, an amount of 0 may have to remove one of them, so entries
  // cannot be reduced beforehand and are put one by one.
  if (DictGetCount(table) != 0) {
    for (const KerningEntry& e : entries)
      PutPair(table, PairKeyLeft(e.key), PairKeyRight(e.key), e.amount);
    return;
  }
  PutPairsInOrder(table, PairsLeftByArrival(std::move(entries)));
}

std::vector<KerningEntry> PairsLeftByArrival(std::vector<KerningEntry> entries) {
  // The sort must be stable: the loop below takes the last entry of a pair as the latest to
  // arrive.
  if (!std::is_sorted(entries.begin(), entries.end(), InPairOrder{})) SortPairsInOrder(entries);
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key) continue;  // a later amount decides
    // Kept entries are moved forward in place, which works because kept never passes i. Amounts 5
    // then 0 for one pair leave nothing, as the 0 decides.
    if (entries[i].amount != 0) entries[kept++] = entries[i];
  }
  entries.resize(kept);
  return entries;
}

void PairForAll(ObjRef table, PairProc procedure, void* data, bool on_copy) {
  PairWalk walk{procedure, data};
  Send(table, kMsgLLDictForAll, reinterpret_cast<void*>(&PairStep), &walk, on_copy);
}

int32_t FloorDiv(Fixed v, Fixed band_height) {
  if (band_height == 0) return 0;
  // With height 2, coordinate 3 is in band 1, -1 in band -1, and exactly -2 in band -2. The clamp
  // matters for tiny heights, where INT32_MIN with raw height 1 would give a number below the
  // 32-bit range.
  const int64_t q = int64_t{v} / band_height;
  return static_cast<int32_t>(std::clamp<int64_t>(v < 0 ? q - 1 : q, INT32_MIN, INT32_MAX));
}

ObjRef NewKernZone(ClassId cls, Fixed band_height, Fixed width) {
  const ObjRef zone = ObjectNew(cls);
  SetField(zone, kFirstBandOffset, 0);
  // With bit 0 clear, the first value entered replaces the zero minimum and maximum set below.
  SetField(zone, kZoneFlagsOffset, 0);
  SetField(zone, kBandHeightOffset, band_height);
  SetField(zone, kMinOffset, 0);
  SetField(zone, kMaxOffset, 0);
  SetField(zone, kWidthOffset, width);
  return zone;
}

int32_t KZFirstBand(ObjRef zone) {
  return ZoneField(zone, kFirstBandOffset);
}
Fixed KZMin(ObjRef zone) {
  return ZoneField(zone, kMinOffset);
}
Fixed KZMax(ObjRef zone) {
  return ZoneField(zone, kMaxOffset);
}

KernBand KZBand(ObjRef zone, int32_t index) {
  KernBand band;
  // Callers count on an index out of range giving an empty band with flags 0; KZGetZone passes -1
  // for just that.
  if (index < 0 || index >= ArrayGetCount(zone)) return band;
  const uint8_t* at = ArrayItemPtr(HandleData(zone), index);
  std::memcpy(&band.flags, at, 4);
  std::memcpy(&band.left, at + 4, 4);
  std::memcpy(&band.right, at + 8, 4);
  return band;
}

int32_t KZAddPoint(ObjRef zone, Fixed x, Fixed y, bool horizontal) {
  const Fixed h = ZoneField(zone, kBandHeightOffset);
  const int32_t band = FloorDiv(horizontal ? y : x, h);
  EnterValue(zone, band, horizontal ? x : y);
  return band;
}

// With horizontal bands the bands run along y and the values are x; otherwise the roles of
// the two coordinates are exchanged throughout.
void KZAddLine(ObjRef zone, Fixed x1, Fixed y1, Fixed x2, Fixed y2, bool horizontal) {
  // Enters both end points, then the crossing at every band boundary between them into the bands
  // on both sides. With height 2, a line from (0, 1) to (4, 5) crosses y = 2 at x = 1 and y = 4 at
  // x = 3, so band 1 spans 1 to 3.
  const int32_t b2 = KZAddPoint(zone, x2, y2, horizontal);
  const int32_t b1 = KZAddPoint(zone, x1, y1, horizontal);
  // The exchange comes after the end points are entered, because KZAddPoint does its own exchange.
  if (!horizontal) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  const bool first_higher = b1 >= b2;
  const Fixed xs = first_higher ? x1 : x2, ys = first_higher ? y1 : y2;
  const Fixed xo = first_higher ? x2 : x1, yo = first_higher ? y2 : y1;
  // The loop below runs only when the ends lie in different bands, so their coordinates differ and
  // dy is not 0 as a divisor.
  const Fixed dy = Clamp32(std::llabs(int64_t{yo} - ys));
  const Fixed dx = Wrap(int64_t{xo} - xs);
  const Fixed h = ZoneField(zone, kBandHeightOffset);
  for (int32_t i = std::min(b1, b2); i < std::max(b1, b2); ++i) {
    // The upper boundary of band i, computed in 64 bits because it can exceed the Fixed range.
    const int64_t y = int64_t{h} * (int64_t{i} + 1);
    const Fixed x = Wrap(int64_t{xs} + FixedMulDiv(dx, Clamp32(std::llabs(y - ys)), dy));
    EnterValue(zone, i, x);
    EnterValue(zone, i + 1, x);
  }
}

Fixed KZDistance(ObjRef a, ObjRef b, KernDistance* out) {
  // Without a zone to compare with, the distance is 0 and *out is not written.
  if (b == kNullObject || !IsKindOf(b, kClassKernZone)) return 0;
  const int64_t width = ZoneField(a, kWidthOffset);
  int64_t result = width - KZMin(a) + KZMin(b);
  int64_t sum = 0;
  int32_t common = 0;
  bool at_data = false;
  int32_t remaining_at_min = 0;
  int32_t first = KZFirstBand(a);
  // Equal band numbers cover the same stretch only when both heights agree; otherwise no bands are
  // compared.
  if (ZoneField(a, kBandHeightOffset) == ZoneField(b, kBandHeightOffset)) {
    first = std::max(KZFirstBand(a), KZFirstBand(b));
    const int32_t ia = first - KZFirstBand(a);
    const int32_t ib = first - KZFirstBand(b);
    // Zones that do not overlap would give a negative count, which is raised to 0.
    common = std::max(0, std::min(ArrayGetCount(a) - ia, ArrayGetCount(b) - ib));
    for (int32_t k = 0; k < common; ++k) {
      const KernBand ba = KZBand(a, ia + k);
      const KernBand bb = KZBand(b, ib + k);
      // Width 500, right edge 480 and left edge 30 leave a gap of 50. A band without data uses a's
      // minimum or b's maximum instead, the values that make the gap widest.
      const int64_t gap = width - ((ba.flags & 1) ? ba.right : KZMin(a)) + ((bb.flags & 1) ? bb.left : KZMax(b));
      if (gap < result) {
        result = gap;
        at_data = (ba.flags & 1) && (bb.flags & 1);
        // Storing common - k makes the band reported below first + k. If no gap beats the starting
        // value, the report is first + common, one past the last shared band.
        remaining_at_min = common - k;
      }
      sum += gap;
    }
  }
  // With no shared band, the estimate from the two maxima can still lower the one from the two
  // minima.
  if (common < 1) result = std::min(result, width - KZMax(a) + KZMax(b));
  if (out != nullptr) {
    out->mean_gap = common > 1 ? Clamp32(sum / common) : Clamp32(result);
    out->band_of_minimum = first + common - remaining_at_min;
    out->flag = at_data ? 0 : 1;
  }
  return Clamp32(result);
}

int32_t KZGetZone(ObjRef zone, Fixed v, KernBand* out) {
  const int32_t band = FloorDiv(v, ZoneField(zone, kBandHeightOffset));
  // The 64-bit difference cannot overflow. The band number is returned even when the zone does not
  // store that band, and *out is then empty.
  const int64_t index = int64_t{band} - KZFirstBand(zone);
  *out = KZBand(zone, index >= 0 && index < ArrayGetCount(zone) ? static_cast<int32_t>(index) : -1);
  return band;
}

Fixed KZMeanBandWidth(ObjRef zone) {
  int64_t sum = 0;
  int32_t n = 0;
  for (int32_t i = 0; i < ArrayGetCount(zone); ++i) {
    const KernBand b = KZBand(zone, i);
    if ((b.flags & 1) == 0) continue;
    sum += int64_t{b.right} - b.left;
    ++n;
  }
  // Bands without data count neither in the sum nor in n; no data gives 0, and dividing only from
  // two bands up avoids a zero divisor.
  return Clamp32(n >= 2 ? sum / n : sum);
}

void KZSmoothEdges(ObjRef zone) {
  for (bool right : {true, false}) {
    // The backward pass starts from the edges the forward pass has already moved.
    SmoothPass(zone, 1, right);
    SmoothPass(zone, -1, right);
  }
}

ObjRef CharMakeKernZone(ObjRef character) {
  const ObjRef font = CharFont(character);
  // The em scales stay set until the function returns, so they cover the path walk in which
  // ZoneCurveTo converts units.
  EmUnitScope scales(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  // The band height is 1.953125 in 16.16. Zones made here all share it, which lets KZDistance
  // compare them band by band.
  ObjRef zone = NewKernZone(kClassKernZone, 0x1F400, TagReal(character, kTagWidth));
  struct FreeUnlessKept {
    ObjRef* zone;
    // Frees the zone if an exception leaves the function during the walk; it watches the variable
    // itself, so setting that to null turns it off.
    ~FreeUnlessKept() {
      if (*zone != kNullObject) SendFree(*zone);
    }
  } guard{&zone};
  const ObjRef path = TagObject(character, kTagPath);
  // A character without a path gets a zone that has its width but no bands.
  if (path != kNullObject) {
    PathWalkContext c;
    PathWalkInit(path, c, nullptr);
    c.moveto = ZoneMoveTo;
    c.lineto = ZoneLineTo;
    c.closepath = ZoneClose;
    c.curveto = ZoneCurveTo;
    c.user = reinterpret_cast<void*>(static_cast<uintptr_t>(zone));
    PathForAll(path, c);
  }
  const ObjRef made = zone;
  // Ownership passes to the caller here; without this the guard would free the zone being
  // returned.
  zone = kNullObject;
  return made;
}

void InstallKerningMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  // The put and hash-key rows change how a Kerning table behaves as a dictionary; the other rows
  // make the functions above available as messages.
  static constexpr Row kRows[] = {
      {kClassKerning, kMsgLLDictPut, KerningPutMethod},
      {kClassKerning, kMsgLLHashKey, KerningHashKeyMethod},
      {kClassKerning, kMsgGetFirstPair, GetFirstPairMethod},
      {kClassKerning, kMsgGetLastPair, GetLastPairMethod},
      {kClassKerning, kMsgGetNextPair, GetNextPairMethod},
      {kClassKerning, kMsgGetPair, GetPairMethod},
      {kClassKerning, kMsgGetPrevPair, GetPrevPairMethod},
      {kClassKerning, kMsgPutPair, PutPairMethod},
      {kClassKerning, kMsgPairForAll, PairForAllMethod},
      {kClassKerning, kMsgPairKnown, PairKnownMethod},
      {kClassKerning, kMsgPairRemove, PairRemoveMethod},
      {kClassKernZone, kMsgNewKernZone, NewKernZoneMethod},
      {kClassKernZone, kMsgKZAddPoint, KZAddPointMethod},
      {kClassKernZone, kMsgKZAddLine, KZAddLineMethod},
      {kClassKernZone, kMsgKZDistance, KZDistanceMethod},
      {kClassKernZone, kMsgKZGetZone, KZGetZoneMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
