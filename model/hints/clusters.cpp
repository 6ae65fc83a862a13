#include "model/hints/clusters.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/hints/hints_context.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/database.h"
#include "runtime/numeric/transform_record.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr int32_t kElementSize = 22;
constexpr int32_t kLowOffset = 0;
constexpr int32_t kHighOffset = 4;
constexpr int32_t kSumHighOffset = 8;
constexpr int32_t kSumLowOffset = 12;
constexpr int32_t kMembersOffset = 16;
constexpr int32_t kCountOffset = 20;
constexpr Fixed kMissingMean = static_cast<Fixed>(0xFFFF0000);  // -1.0

template <class T>
T Load(const uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
template <class T>
void Store(uint8_t* at, T v) {
  std::memcpy(at, &v, sizeof v);
}

// The sum's two words lie as a Wide holds them: it is read whole, as one value, so that
// passing it on does not make a load wait on two narrower stores.
static_assert(kSumLowOffset == kSumHighOffset + 4 && sizeof(Wide) == 8 && offsetof(Wide, low) == 4);

ClusterElement Unpack(const uint8_t* at) {
  ClusterElement e;
  e.low = Load<Fixed>(at + kLowOffset);
  e.high = Load<Fixed>(at + kHighOffset);
  e.sum = Load<Wide>(at + kSumHighOffset);
  e.members = Load<ObjRef>(at + kMembersOffset);
  e.count = Load<uint16_t>(at + kCountOffset);
  return e;
}

void Pack(const ClusterElement& e, uint8_t* at) {
  Store(at + kLowOffset, e.low);
  Store(at + kHighOffset, e.high);
  Store(at + kSumHighOffset, e.sum.high);
  Store(at + kSumLowOffset, e.sum.low);
  Store(at + kMembersOffset, e.members);
  Store(at + kCountOffset, e.count);
}

Wide WideAdd(Wide a, Wide b) {
  Wide out{};
  Wide64Add(a, b, out);
  return out;
}

Wide WideSubtract(Wide a, Wide b) { return WideAdd(a, Wide64Negate(b)); }

// ---- Ordering of the elements: by count, most members first.

int32_t CountCompare(void* context, int32_t i) {
  const auto* at = static_cast<const uint8_t*>(context) + int64_t{i} * kElementSize;
  return int32_t{Load<uint16_t>(at + kCountOffset)} - Hints().cluster_count_pivot;
}

void CountSavePivot(void* context, int32_t i) {
  const auto* at = static_cast<const uint8_t*>(context) + int64_t{i} * kElementSize;
  Hints().cluster_count_pivot = Load<uint16_t>(at + kCountOffset);
}

// ---- The ordering of cluster means, ascending.

int32_t MeanCompare(void* context, int32_t i) {
  const Fixed element = Load<Fixed>(static_cast<const uint8_t*>(context) + int64_t{i} * 4);
  const int64_t d = int64_t{Hints().mean_pivot} - element;
  return d < 0 ? -1 : d == 0 ? 0 : 1;
}

void MeanSavePivot(void* context, int32_t i) {
  Hints().mean_pivot = Load<Fixed>(static_cast<const uint8_t*>(context) + int64_t{i} * 4);
}

void MeanSwap(void* context, int32_t i, int32_t j) {
  auto* base = static_cast<uint8_t*>(context);
  const Fixed a = Load<Fixed>(base + int64_t{i} * 4);
  Store(base + int64_t{i} * 4, Load<Fixed>(base + int64_t{j} * 4));
  Store(base + int64_t{j} * 4, a);
}

// ---- Methods

intptr_t ClusterFreeMethod(uint32_t self, MessageArgs) {
  SendFreeArray(self);
  ObjectFree(self);
  return 0;
}

intptr_t ClusterSetComparisonMethod(uint32_t, MessageArgs args) {
  Hints().cluster_count_pivot = Load<uint16_t>(args.Ptr<const uint8_t>(0) + kCountOffset);
  return 0;
}

void SwapClusterElements(void* context, int32_t i, int32_t j) {
  auto* base = static_cast<uint8_t*>(context);
  uint8_t held[kElementSize];
  std::memcpy(held, base + int64_t{i} * kElementSize, kElementSize);
  std::memmove(base + int64_t{i} * kElementSize, base + int64_t{j} * kElementSize, kElementSize);
  std::memcpy(base + int64_t{j} * kElementSize, held, kElementSize);
}

intptr_t ClusterSetSortRoutinesMethod(uint32_t, MessageArgs) {
  SortSetRoutines(CountCompare, CountSavePivot, SwapClusterElements);
  return 0;
}

intptr_t ClusterTransformMethod(uint32_t self, MessageArgs args) {
  const auto& record = *args.Ptr<const XformRecord>(0);
  for (int32_t i = 0; i < ArrayGetCount(self); ++i) {
    ClusterElement e = Unpack(ArrayItemPtr(HandleData(self), i));
    e.low = TransformCoord(record, e.low, true);
    e.high = TransformCoord(record, e.high, true);
    Wide sum{0, 0};
    if (e.members != kNullObject) {
      const int32_t n = std::min<int32_t>(e.count, ArrayGetCount(e.members));
      for (int32_t k = 0; k < n; ++k) {
        Fixed v = 0;
        ArrayGetItem(e.members, k, &v);
        v = TransformCoord(record, v, true);
        ArrayPutItem(e.members, k, &v);
        sum = WideAdd(sum, FixedToWide(v));
      }
    }
    e.sum = sum;
    Pack(e, ArrayItemPtr(HandleData(self), i));
  }
  return 0;
}

intptr_t GetNdxClusterMethod(uint32_t self, MessageArgs args) {
  return GetNdxCluster(self, args.Int(0), args.Ptr<ClusterElement>(1)) ? 1 : 0;
}

intptr_t PutNdxClusterMethod(uint32_t self, MessageArgs args) {
  PutNdxCluster(self, args.Int(0), *args.Ptr<const ClusterElement>(1));
  return 0;
}

intptr_t RemoveNdxClusterMethod(uint32_t self, MessageArgs args) {
  RemoveNdxCluster(self, args.Int(0));
  return 0;
}

intptr_t GetClustersOfTypeMethod(uint32_t self, MessageArgs args) {
  return GetClustersOfType(self, args.Int(0));
}

// A cluster read from a document must hold what its elements claim: a members array of
// 16.16 values for every element, with exactly `count` members.
intptr_t ClusterReadObjectMethod(uint32_t cls, MessageArgs args) {
  const auto cluster =
      static_cast<ObjRef>(MethodEntry(kClassSortable, kMsgReadObject)(cls, args));
  if (cluster == kNullObject) return 0;
  for (int32_t i = 0; i < ArrayGetCount(cluster); ++i) {
    const ClusterElement e = Unpack(ArrayItemPtr(HandleData(cluster), i));
    if (e.members == kNullObject || !IsKindOf(e.members, kClassMRealArray) ||
        ArrayGetCount(e.members) != e.count || e.count == 0) {
      Failure(kErrDatabaseFormat, 0);
      return cluster;
    }
  }
  return cluster;
}

Fixed ElementMean(const ClusterElement& e) { return FixedDivide(WideToFixed(e.sum), int32_t{e.count} << 16); }

Fixed ToleranceOfFont(ObjRef font, int32_t type) { return ClusterTolerance(TagReal(font, kTagEm), type); }

ObjRef ExistingClustersOfType(ObjRef font, int32_t type) {
  const ObjRef clusters = TagObject(font, kTagClusters);
  if (clusters == kNullObject || !IsKindOf(clusters, kClassClusters)) return kNullObject;
  const ObjRef cluster = type < ArrayGetCount(clusters) ? OidArrayGet(clusters, static_cast<uint16_t>(type))
                                                         : kNullObject;
  return cluster != kNullObject && IsKindOf(cluster, kClassCluster) ? cluster : kNullObject;
}

}  // namespace

HintsContext& Hints() {
  thread_local HintsContext context;
  return context;
}

void ResetHintsContext() { Hints() = HintsContext{}; }

bool GetNdxCluster(ObjRef cluster, int32_t index, ClusterElement* element) {
  if (index < 0 || index >= ArrayGetCount(cluster)) return false;
  *element = Unpack(ArrayItemPtr(HandleData(cluster), index));
  return true;
}

void PutNdxCluster(ObjRef cluster, int32_t index, const ClusterElement& element) {
  if (index < 0) return;
  const int32_t old_count = ArrayGetCount(cluster);
  ArrayEnsureIndex(cluster, index);
  ObjRef replaced = kNullObject;
  if (index < old_count) {
    replaced = Unpack(ArrayItemPtr(HandleData(cluster), index)).members;
  } else {
    // New elements between the old count and the index start empty.
    for (int32_t i = old_count; i <= index; ++i) Pack(ClusterElement{}, ArrayItemPtr(HandleData(cluster), i));
  }
  Retain(element.members);
  Pack(element, ArrayItemPtr(HandleData(cluster), index));
  Release(replaced);
}

void RemoveNdxCluster(ObjRef cluster, int32_t index) {
  if (index >= 0 && index < ArrayGetCount(cluster)) ArrayRemoveItems(cluster, index, 1);
}

ObjRef GetClustersOfType(ObjRef clusters, int32_t type) {
  if (type < 0) return kNullObject;
  const int32_t count = ArrayGetCount(clusters);
  if (count < type + 1) {
    AtomSetSize(clusters, type + 1);
    for (int32_t i = count; i <= type; ++i) {
      OidArrayPut(clusters, static_cast<uint16_t>(i), ObjectNew(kClassCluster));
    }
  }
  ObjRef cluster = OidArrayGet(clusters, static_cast<uint16_t>(type));
  if (cluster == kNullObject || !IsKindOf(cluster, kClassCluster)) {
    // A missing or foreign entry (from a damaged document) becomes an empty cluster.
    cluster = ObjectNew(kClassCluster);
    OidArrayPut(clusters, static_cast<uint16_t>(type), cluster);
  }
  return cluster;
}

ObjRef FontGetClusters(ObjRef font) {
  ObjRef clusters = TagObject(font, kTagClusters);
  if (clusters != kNullObject && IsKindOf(clusters, kClassClusters)) return clusters;
  clusters = ObjectNew(kClassClusters);
  PutObject(font, kTagClusters, kTagHandOver, clusters);
  return clusters;
}

ObjRef GetClustersOfTypeOf(ObjRef font, int32_t type) {
  return static_cast<ObjRef>(Send(FontGetClusters(font), kMsgGetClustersOfType, type));
}

Fixed GetClusterMean(ObjRef font, int32_t type, int32_t index) {
  return HintClusterValue(GetClustersOfTypeOf(font, type), index);
}

Fixed ClusterTolerance(Fixed em, int32_t type) {
  Fixed percent = 0;
  switch (type) {
    case 0: case 1: percent = 2 * kFixedOne; break;
    case 2: case 3: percent = 4 * kFixedOne; break;
    case 6: percent = 3 * kFixedOne; break;
    case 4: case 5: case 7: case 8: case 9: case 10: case 11: percent = 5 * kFixedOne; break;
    default: return 0;
  }
  return FixedMulDiv(em, percent, 100 * kFixedOne);
}

void ClusterAddValue(ObjRef cluster, Fixed value, Fixed tolerance) {
  const int32_t index = ClusterFindNearest(cluster, value, tolerance);
  ClusterElement e;
  if (GetNdxCluster(cluster, index, &e)) {
    e.low = std::min(value, e.low);
    e.high = std::max(value, e.high);
    e.count = static_cast<uint16_t>(e.count + 1);
    e.sum = WideAdd(e.sum, FixedToWide(value));
    PutNdxCluster(cluster, index, e);
    Send(cluster, kMsgSortOneItem, index, -1);
  } else {
    e.low = e.high = value;
    e.count = 1;
    e.sum = FixedToWide(value);
    e.members = ObjectNew(kClassMRealArray);
    uint8_t packed[kElementSize];
    Pack(e, packed);
    Send(cluster, kMsgInsertSorted, packed, false);  // the element retains the new array
  }
  ArrayAppendItem(e.members, &value);
}

void ClusterRemoveValue(ObjRef cluster, Fixed value, Fixed tolerance) {
  // The value leaves the element that took it when it was added. That is the nearest element
  // as a rule, but the means move as values come and go, so another element may hold it now;
  // a value no element holds removes nothing. Either way each element's count stays the
  // number of its members, which is what a saved document is read back against.
  const int32_t nearest = ClusterFindNearest(cluster, value, tolerance);
  const auto takes = [&](int32_t index, ClusterElement* e) {
    return GetNdxCluster(cluster, index, e) && e->members != kNullObject && MRADeleteFirst(e->members, value);
  };
  ClusterElement e;
  int32_t index = takes(nearest, &e) ? nearest : -1;
  for (int32_t i = 0; index < 0 && i < ArrayGetCount(cluster); ++i) {
    if (i != nearest && takes(i, &e)) index = i;
  }
  if (index < 0) return;
  if (e.count <= 1) {
    RemoveNdxCluster(cluster, index);
    return;
  }
  e.count = static_cast<uint16_t>(e.count - 1);
  if (value == e.low || value == e.high) MRAFindMinMax(e.members, &e.low, &e.high);
  e.sum = WideSubtract(e.sum, FixedToWide(value));
  PutNdxCluster(cluster, index, e);
  Send(cluster, kMsgSortOneItem, index, -1);
}

void FontClusterAdd(ObjRef font, Fixed value, int32_t type) {
  ClusterAddValue(GetClustersOfTypeOf(font, type), value, ToleranceOfFont(font, type));
}

void FontClusterRemove(ObjRef font, Fixed value, int32_t type) {
  ClusterRemoveValue(GetClustersOfTypeOf(font, type), value, ToleranceOfFont(font, type));
}

Fixed FontSnapToCluster(ObjRef font, Fixed value, int32_t type) {
  const ObjRef cluster = GetClustersOfTypeOf(font, type);
  const int32_t index = ClusterFindNearest(cluster, value, ToleranceOfFont(font, type));
  ClusterElement e;
  return GetNdxCluster(cluster, index, &e) ? ElementMean(e) : value;
}

bool ClusterOrder(ObjRef character, Fixed a, Fixed b, int32_t type) {
  const ObjRef font = character == kNullObject ? kNullObject : CharFont(character);
  if (font == kNullObject) return true;
  const ObjRef cluster = ExistingClustersOfType(font, type);
  if (cluster == kNullObject) return true;
  const Fixed tolerance = ToleranceOfFont(font, type);
  return ClusterFindNearest(cluster, b, tolerance) >= ClusterFindNearest(cluster, a, tolerance);
}

ObjRef FontMainClusterMeans(ObjRef font, int32_t type) {
  return ClusterSortedMeans(GetClustersOfTypeOf(font, type));
}

Fixed HintClusterValue(ObjRef cluster, int32_t index) {
  ClusterElement e;
  if (cluster == kNullObject || !GetNdxCluster(cluster, index, &e) || e.count == 0) return kMissingMean;
  return ElementMean(e);
}

namespace {

// The mean the nearest element is chosen by: FixedMulDiv(rounded sum, one, count) worked out
// in place, as it is asked for every element on every value added, from `scaled`, the rounded
// sum times one. The product is exact in 64 bits and in a double, and the quotient is
// truncated and held in range as FixedMulDiv does.
Fixed NearestMean(int64_t scaled, int64_t count) {
  const double q = static_cast<double>(scaled) / static_cast<double>(count);
  return static_cast<Fixed>(std::clamp(q, -2147483648.0, 2147483647.0));
}

// Whether the element's mean is surely no nearer to `value` than `limit`, told without the
// division. While |scaled| < 2^31 · count the quotient needs no holding in range and its
// truncation lies less than one from scaled / count; |value · count − scaled| of at least
// (limit + 1) · count puts scaled / count at least limit + 1 from the value, so the mean is
// more than limit away. Every product is below 2^48.
bool PlainlyFarther(Fixed value, int64_t scaled, int64_t count, int64_t limit) {
  return std::llabs(scaled) < (count << 31) &&
         std::llabs(int64_t{value} * count - scaled) >= (limit + 1) * count;
}

}  // namespace

int32_t ClusterFindNearest(ObjRef cluster, Fixed value, Fixed width) {
  const int32_t n = ArrayGetCount(cluster);
  int64_t limit = (std::llabs(int64_t{width}) >> 1) + 1;
  int32_t best = n;
  if (n == 0) return best;
  // The elements lie one stride apart: their address is found once, not once an element.
  uint8_t* const data = HandleData(cluster);
  const uint8_t* const first = ArrayItemPtr(data, 0);
  const int64_t stride = ArrayItemPtr(data, 1) - first;
  for (int32_t i = 0; i < n; ++i) {
    const ClusterElement e = Unpack(first + i * stride);
    if (e.count == 0) continue;
    const int64_t scaled = int64_t{WideRoundToInt(e.sum)} * kFixedOne;
    if (PlainlyFarther(value, scaled, e.count, limit)) continue;
    const int64_t d = std::llabs(int64_t{value} - NearestMean(scaled, e.count));
    if (d < limit) {
      best = i;
      limit = d;
    }
  }
  return best;
}

ObjRef ClusterSortedMeans(ObjRef cluster) {
  if (cluster == kNullObject) return kNullObject;
  const int32_t n = std::min(2, ArrayGetCount(cluster));
  if (n <= 0) return kNullObject;
  const ObjRef means = ObjectNewSetCap(kClassMRealArray, n);
  for (int32_t i = 0; i < n; ++i) {
    const Fixed mean = HintClusterValue(cluster, i);
    ArrayAppendItem(means, &mean);
  }
  SortRoutinesGuard guard;
  SortSetRoutines(MeanCompare, MeanSavePivot, MeanSwap);
  SortQuick(ArrayElements(means), 0, n - 1);
  return means;
}

void InstallClusterMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassCluster, kMsgFree, ClusterFreeMethod},
      {kClassCluster, kMsgReadObject, ClusterReadObjectMethod},
      {kClassCluster, kMsgSetComparisonItem, ClusterSetComparisonMethod},
      {kClassCluster, kMsgSetSortRoutines, ClusterSetSortRoutinesMethod},
      {kClassCluster, kMsgTransform, ClusterTransformMethod},
      {kClassCluster, kMsgGetNdxCluster, GetNdxClusterMethod},
      {kClassCluster, kMsgPutNdxCluster, PutNdxClusterMethod},
      {kClassCluster, kMsgRemoveNdxCluster, RemoveNdxClusterMethod},
      {kClassClusters, kMsgGetClustersOfType, GetClustersOfTypeMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
