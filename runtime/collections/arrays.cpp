// OidArray, MRealArray, PointInsertArray, FontListArray and the interpreter arrays.
#include "runtime/collections/arrays.h"

#include <algorithm>
#include <cstring>

#include "runtime/collections/collections_context.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

namespace {

// Tags of a font that the encoding length follows.
constexpr int kTagEncoding = 19;
constexpr int kTagOriginalEncoding = 50;

// Shared views: underlying array, start, length after the Atom words.
constexpr int32_t kSharedArrayOffset = 4;
constexpr int32_t kSharedStartOffset = 8;
constexpr int32_t kSharedLengthOffset = 12;


// Copying the bytes lets the value be read at any alignment.
int32_t LoadI32(const uint8_t* at) {
  int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

void StoreI32(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }

ObjRef ObjectSlot(ObjRef array, int32_t i) {
  return static_cast<ObjRef>(LoadI32(ArrayItemPtr(HandleData(array), i)));
}

void SetObjectSlot(ObjRef array, int32_t i, ObjRef v) {
  StoreI32(ArrayItemPtr(HandleData(array), i), static_cast<int32_t>(v));
}

// Takes the smaller of the array's recorded count and its actual element count, so loops bounded
// by it stay inside the storage even when the two differ.
int32_t Count(ObjRef array) { return std::min(ArrayGetCount(array), ElementCount(array)); }

// ---- OidArray

intptr_t OidCloneMethod(uint32_t self, MessageArgs) {
  const ObjRef copy = ObjectClone(self);
  // The copy names the same objects as the original, not clones of them, so it needs its own
  // reference to each. OidFreeMethod gives these back.
  for (int32_t i = 0; i < Count(copy); ++i) Retain(ObjectSlot(copy, i));
  return copy;
}

intptr_t OidFreeMethod(uint32_t self, MessageArgs) {
  for (int32_t i = Count(self) - 1; i >= 0; --i) {
    const ObjRef v = ObjectSlot(self, i);
    // The slot is emptied before the release, so code run by the release cannot reach the object
    // through this array.
    SetObjectSlot(self, i, kNullObject);
    Release(v);
  }
  ObjectFree(self);
  return 0;
}

intptr_t OidTransformMethod(uint32_t self, MessageArgs args) {
  for (int32_t i = Count(self) - 1; i >= 0; --i) {
    // An element's transform may shorten the array, so the count is read again on each turn and
    // positions that have gone are skipped.
    if (i >= Count(self)) continue;
    const ObjRef v = ObjectSlot(self, i);
    if (v != kNullObject && RespondsTo(v, kMsgTransform)) Send(v, kMsgTransform, args.Ptr<void>(0));
  }
  return 0;
}

intptr_t PsArrayLengthMethod(uint32_t self, MessageArgs) { return ArrayGetCount(self); }
// The length is a constant and does not depend on how many elements are stored.
intptr_t SparseDictLengthMethod(uint32_t, MessageArgs) { return 0x10FFFF; }

// ---- MRealArray

intptr_t MRealTransformMethod(uint32_t self, MessageArgs args) {
  const auto* record = args.Ptr<const XformRecord>(0);
  for (int32_t i = 0; i < Count(self); ++i) {
    uint8_t* at = ArrayItemPtr(HandleData(self), i);
    StoreI32(at, TransformCoord(*record, LoadI32(at), true));
  }
  return 0;
}

intptr_t MRADeleteFirstMethod(uint32_t self, MessageArgs args) {
  return MRADeleteFirst(self, args.Int(0)) ? 1 : 0;
}

intptr_t MRAFindMinMaxMethod(uint32_t self, MessageArgs args) {
  MRAFindMinMax(self, args.Ptr<Fixed>(0), args.Ptr<Fixed>(1));
  return 0;
}

// ---- PointInsertArray ordering: descending by segment, then by parameter.


InsertPoint LoadInsertPoint(const uint8_t* at) {
  InsertPoint p;
  std::memcpy(&p, at, sizeof p);
  return p;
}

// A positive result means element i belongs ahead of the pivot. Since the order is descending,
// segment 5 against a pivot segment of 3 gives 1; equal segments are decided by the parameter in
// the same way.
int32_t PointCompare(void* context, int32_t i) {
  const InsertPoint e = LoadInsertPoint(static_cast<uint8_t*>(context) + int64_t{i} * 20);
  if (e.segment != Sorting().point_pivot.segment) return e.segment > Sorting().point_pivot.segment ? 1 : -1;
  if (e.parameter != Sorting().point_pivot.parameter) return e.parameter > Sorting().point_pivot.parameter ? 1 : -1;
  return 0;
}

// The pivot is copied out by value, so later swaps of the elements cannot change it.
void PointSavePivot(void* context, int32_t i) {
  Sorting().point_pivot = LoadInsertPoint(static_cast<uint8_t*>(context) + int64_t{i} * 20);
}

// Swaps two elements of kSize bytes through a local buffer. memmove allows i and j to be equal,
// where source and destination are the same bytes.
template <int kSize>
void SwapFixedElements(void* context, int32_t i, int32_t j) {
  auto* base = static_cast<uint8_t*>(context);
  uint8_t held[kSize];
  std::memcpy(held, base + int64_t{i} * kSize, kSize);
  std::memmove(base + int64_t{i} * kSize, base + int64_t{j} * kSize, kSize);
  std::memcpy(base + int64_t{j} * kSize, held, kSize);
}

intptr_t PointSetSortRoutinesMethod(uint32_t, MessageArgs) {
  // The compare, pivot and swap routines must agree on the element size, here the 20 bytes of an
  // InsertPoint.
  SortSetRoutines(PointCompare, PointSavePivot, SwapFixedElements<20>);
  return 0;
}

intptr_t PointSetComparisonMethod(uint32_t, MessageArgs args) {
  // Loads the pivot from the caller's item, so PointCompare can also measure elements against a
  // point that is not in the array.
  Sorting().point_pivot = *args.Ptr<const InsertPoint>(0);
  return 0;
}

intptr_t AddInsertPointMethod(uint32_t self, MessageArgs args) {
  AddInsertPoint(self, args.Int(0), args.Int(1), *args.Ptr<const FixedPoint>(2));
  return 0;
}

// ---- FontListArray ordering: ascending by the first object.


int32_t FontListCompare(void* context, int32_t i) {
  const auto first =
      static_cast<ObjRef>(LoadI32(static_cast<uint8_t*>(context) + int64_t{i} * 12));
  // The pivot is the first argument here, which keeps the sign rule of PointCompare (positive puts
  // element i ahead of the pivot) while giving ascending order.
  return CompareObjects(Sorting().font_list_pivot, first);
}

void FontListSavePivot(void* context, int32_t i) {
  Sorting().font_list_pivot = static_cast<ObjRef>(LoadI32(static_cast<uint8_t*>(context) + int64_t{i} * 12));
}

// Entries hold their two objects: freeing the array releases them.
intptr_t FontListFreeMethod(uint32_t self, MessageArgs) {
  Send(self, kMsgFreeArray);
  ObjectFree(self);
  return 0;
}

intptr_t FontListSetSortRoutinesMethod(uint32_t, MessageArgs) {
  SortSetRoutines(FontListCompare, FontListSavePivot, SwapFixedElements<12>);
  return 0;
}

intptr_t FontListSetComparisonMethod(uint32_t, MessageArgs args) {
  // Only the leading four bytes are read, so the item needs no more than its first object
  // reference.
  Sorting().font_list_pivot = static_cast<ObjRef>(LoadI32(args.Ptr<const uint8_t>(0)));
  return 0;
}

// ---- SharedArray

ObjRef SharedUnderlying(ObjRef view) {
  return static_cast<ObjRef>(LoadI32(HandleData(view) + kSharedArrayOffset));
}
int32_t SharedStart(ObjRef view) { return LoadI32(HandleData(view) + kSharedStartOffset); }

// A view holds its underlying array.
intptr_t SharedFreeMethod(uint32_t self, MessageArgs) {
  const ObjRef underlying = SharedUnderlying(self);
  StoreI32(HandleData(self) + kSharedArrayOffset, 0);
  Release(underlying);
  ObjectFree(self);
  return 0;
}

// A shared view's length comes straight from its own field; any other container is asked by
// message.
int32_t InterpLength(ObjRef array) {
  if (IsKindOf(array, kClassSharedArray)) return SharedArrayLength(array);
  return static_cast<int32_t>(Send(array, kMsgPsOpLength));
}

}  // namespace

// The new object is retained before the old one is released, so storing the object a slot already
// holds cannot free it. An index at or past the count is ignored.
void OidArrayPut(ObjRef array, uint16_t index, ObjRef obj) {
  if (index >= Count(array)) return;
  const ObjRef old = ObjectSlot(array, index);
  SetObjectSlot(array, index, Retain(obj));
  Release(old);
}

// The reference is returned without a retain, and an index past the count gives the null object.
ObjRef OidArrayGet(ObjRef array, uint16_t index) {
  return index < Count(array) ? ObjectSlot(array, index) : kNullObject;
}

// Looks for the same reference, not an equal object, among the first `limit` elements and at most
// 65536 of them. The stride is measured once from two neighbouring items, so the loop steps
// through memory without a call to locate each item.
bool OidArrayHolds(ObjRef array, ObjRef obj, int32_t limit) {
  const int32_t n = std::min({Count(array), limit, int32_t{0x10000}});
  if (n <= 0) return false;
  uint8_t* data = HandleData(array);
  const uint8_t* slots = ArrayItemPtr(data, 0);
  const ptrdiff_t stride = ArrayItemPtr(data, 1) - slots;
  for (int32_t i = 0; i < n; ++i) {
    if (static_cast<ObjRef>(LoadI32(slots + i * stride)) == obj) return true;
  }
  return false;
}

void OidArrayAppend(ObjRef array, ObjRef obj) {
  const int32_t i = ArrayGetCount(array);
  // The old count is the index of the new element, and the array must reach that index before the
  // slot is written.
  ArrayEnsureIndex(array, i);
  SetObjectSlot(array, i, Retain(obj));
}

bool MRADeleteFirst(ObjRef array, Fixed value) {
  for (int32_t i = 0; i < Count(array); ++i) {
    if (LoadI32(ArrayItemPtr(HandleData(array), i)) == value) {
      // Only the first match goes: deleting 7 from 5, 7, 7 leaves 5, 7. Returning at once avoids
      // walking on over shifted elements.
      Send(array, kMsgArrayDelete, i, 1);
      return true;
    }
  }
  return false;
}

void MRAFindMinMax(ObjRef array, Fixed* min, Fixed* max) {
  // The limits start crossed over, so an empty array reports a minimum above its maximum.
  Fixed lo = 0x7FFFFFFF;
  Fixed hi = -0x7FFFFFFF;
  for (int32_t i = 0; i < Count(array); ++i) {
    const Fixed v = LoadI32(ArrayItemPtr(HandleData(array), i));
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  *min = lo;
  *max = hi;
}

void AddInsertPoint(ObjRef array, int32_t segment, Fixed parameter, const FixedPoint& point) {
  const int32_t c = ArrayGetCount(array);
  // Rounds up to the next multiple of 8 above c, so slot c always fits: c = 7 gives 8 and c = 8
  // gives 16. A run of appends therefore resizes once in eight points.
  const int32_t capacity = (c + 8) & ~7;
  if (capacity != ArrayGetCapacity(array)) {
    SetElementCountZeroed(array, capacity);
    StoreI32(HandleData(array) + 4, capacity);
  }
  const InsertPoint element{0, segment, parameter, point.x, point.y};
  std::memcpy(ArrayItemPtr(HandleData(array), c), &element, sizeof element);
  ArraySetCount(array, c + 1);
}

// Returns a copy of the point. The index is not checked here, so the caller must keep it below the
// count.
InsertPoint GetInsertPoint(ObjRef array, int32_t index) {
  return LoadInsertPoint(ArrayItemPtr(HandleData(array), index));
}

void FontListSetEntry(ObjRef array, uint16_t index, ObjRef first, ObjRef second, int32_t value) {
  if (index >= Count(array)) return;
  ArraySetItemFields(array, index, {}, {first, second, value});
}

bool FontListGetEntry(ObjRef array, uint16_t index, ObjRef* first, ObjRef* second,
                      int32_t* value) {
  // On false the output variables are left untouched.
  if (index >= Count(array)) return false;
  ArrayFetchItemFields(array, index, {}, {first, second, value});
  return true;
}

void FontListAppendEntry(ObjRef array, ObjRef first, ObjRef second, int32_t value) {
  ArrayAppendItemFields(array, {}, {first, second, value});
}

bool FontListFindNth(ObjRef array, ObjRef* second, ObjRef* first, int32_t* index, int16_t a,
                     int16_t b, int32_t n) {
  // An empty array has no element 0 to examine.
  int32_t found = 0;
  for (int32_t i = 0; i < Count(array); ++i) {
    ObjRef f = kNullObject, s = kNullObject;
    int32_t value = 0;
    ArrayFetchItemFields(array, i, {}, {&f, &s, &value});
    // Widened to 64 bits before negation, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const int64_t magnitude = value < 0 ? -int64_t{value} : value;
    if (magnitude == a || magnitude == b) ++found;
    // With values 3, -4, 9 and a = 3, b = 4, n = 2, the second match is index 1. An n of 0 or
    // below accepts element 0 whatever its value.
    if (found >= n) {
      *index = i;
      *second = s;
      *first = f;
      return true;
    }
  }
  return false;
}

// Makes the shared null object on first use and hands out the same one afterwards. The permanent
// count keeps it out of ordinary reference counting, so DisposeInterpNullObject has to end it
// explicitly.
ObjRef InterpNullObject() {
  if (Collections().null_object == kNullObject) {
    Collections().null_object = Instantiate(kClassAtom, 0);
    SetCountWord(Collections().null_object, kPermanentCount);
  }
  return Collections().null_object;
}

void SetInterpNullObject(ObjRef null_object) { Collections().null_object = null_object; }

void DisposeInterpNullObject() {
  if (Collections().null_object != kNullObject && IsLiveHandle(Collections().null_object)) DisposeHandle(Collections().null_object);
  Collections().null_object = kNullObject;
}

// Growing fills the new slots with the null object. Shrinking drops only trailing nulls, so the
// array may stay longer than n: a, null, b, null, null resized to 1 stops at b with length 3.
void PsArrayResize(ObjRef array, int32_t n) {
  int32_t m = static_cast<int32_t>(Send(array, kMsgPsOpLength));
  if (m < n) {
    AtomSetSize(array, n);
    const ObjRef null_object = InterpNullObject();
    for (int32_t i = m; i < n && i < Count(array); ++i) SetObjectSlot(array, i, Retain(null_object));
    return;
  }
  WithCleanupOnFailure(
      [&] {
        while (m > n && m > 0) {
          const ObjRef v = ObjectSlot(array, m - 1);
          if (CompareObjects(v, InterpNullObject()) != 0) break;
          SetObjectSlot(array, m - 1, kNullObject);
          Release(v);
          --m;
        }
      },
      [&] { AtomSetSize(array, m); });
  AtomSetSize(array, m);
}

// Acts on the two classes named here and leaves an object of any other class as it is.
void InterpArrayResize(ObjRef array, int32_t n) {
  if (IsKindOf(array, kClassPSArray)) {
    PsArrayResize(array, n);
  } else if (IsKindOf(array, kClassSharedArray)) {
    SharedArrayResize(array, n);
  }
}

ObjRef NewSharedArray(ObjRef array, int32_t start, int32_t length) {
  const ObjRef view = Instantiate(kClassSharedArray, 0);
  // The view takes its own reference to the array, which SharedFreeMethod releases.
  StoreI32(HandleData(view) + kSharedArrayOffset, static_cast<int32_t>(Retain(array)));
  StoreI32(HandleData(view) + kSharedStartOffset, start);
  StoreI32(HandleData(view) + kSharedLengthOffset, length);
  return view;
}

int32_t SharedArrayLength(ObjRef view) { return LoadI32(HandleData(view) + kSharedLengthOffset); }

void SharedArrayResize(ObjRef view, int32_t n) {
  const int32_t old = SharedArrayLength(view);
  const ObjRef underlying = SharedUnderlying(view);
  const int32_t start = SharedStart(view);
  // The view covers elements start..start+n-1 of the underlying array, which grows to hold
  // them all and sheds trailing nulls when the view shrinks.
  if (underlying != kNullObject &&
      ((n > old && int64_t{start} + n > InterpLength(underlying)) || n < old)) {
    // With start 10 and an underlying length of 20, growing the view to 8 needs only 18 elements
    // and skips this call, while growing to 12 asks for 22. Shrinking to 3 asks for 13, so
    // elements before the view's end are kept. The sum in the test is 64-bit so that it cannot
    // overflow.
    InterpArrayResize(underlying, start + n);
  }
  StoreI32(HandleData(view) + kSharedLengthOffset, n);
}

void FontSetEncodingLength(ObjRef font, int32_t n) {
  const auto encoding = static_cast<ObjRef>(Send(font, kMsgTagDictGet, kTagEncoding));
  if (encoding == kNullObject) return;
  const int32_t m = InterpLength(encoding);
  if (n > m) {
    InterpArrayResize(encoding, n);
  } else if (n < m) {
    const auto original = static_cast<ObjRef>(Send(font, kMsgTagDictGet, kTagOriginalEncoding));
    const int32_t floor = original == kNullObject ? 0 : InterpLength(original);
    // The encoding is not shrunk below the length of the original one: with 300 elements and an
    // original of 256, a request for 260 is passed on and one for 200 changes nothing. Without an
    // original the floor is 0.
    if (n >= floor) InterpArrayResize(encoding, n);
  }
}

void InstallArrayMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassOidArray, kMsgClone, OidCloneMethod},
      {kClassOidArray, kMsgFree, OidFreeMethod},
      {kClassOidArray, kMsgTransform, OidTransformMethod},
      {kClassPSArray, kMsgPsOpLength, PsArrayLengthMethod},
      {kClassSparseDict, kMsgPsOpLength, SparseDictLengthMethod},
      {kClassMRealArray, kMsgTransform, MRealTransformMethod},
      {kClassMRealArray, kMsgMRADeleteFirst, MRADeleteFirstMethod},
      {kClassMRealArray, kMsgMRAFindMinMax, MRAFindMinMaxMethod},
      {kClassPointInsertArray, kMsgSetSortRoutines, PointSetSortRoutinesMethod},
      {kClassPointInsertArray, kMsgSetComparisonItem, PointSetComparisonMethod},
      {kClassPointInsertArray, kMsgAddInsertPoint, AddInsertPointMethod},
      {kClassFontListArray, kMsgFree, FontListFreeMethod},
      {kClassShared, kMsgFree, SharedFreeMethod},
      {kClassFontListArray, kMsgSetSortRoutines, FontListSetSortRoutinesMethod},
      {kClassFontListArray, kMsgSetComparisonItem, FontListSetComparisonMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
