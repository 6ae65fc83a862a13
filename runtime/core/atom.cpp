// Atom and Array: flags, marking, sizes and the array primitives.
#include "runtime/core/atom.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

// Holds the method bodies that Atom and Array answer messages with, and the functions other code
// calls directly. DefineAll binds the bodies to their classes. Wrappers such as MarkObject and
// AtomSetSize send the message, so a class with its own answer is honoured, while the item
// primitives work straight on the object's memory. Growth and removal go through ArrayShift or
// ArrayEnsureIndex, which change the stored capacity and count before an item is written. A resize
// can move the data, so item addresses are computed again from HandleData after it.
constexpr int32_t kFlagsOffset = 2;

int32_t ElementSizeOf(ObjRef obj) { return ClassInfoOf(ClassOf(obj)).element_size; }

std::string IndexedFormatOr(ObjRef obj, std::string_view format) {
  return format.empty() ? FullIndexedFormat(ClassOf(obj)) : std::string(format);
}

// ---- Atom's methods

intptr_t AtomGetSizeMethod(uint32_t self, MessageArgs) { return ElementCount(self); }

// The answer is 0 whatever the resize returned, so a sender that must know whether it worked reads
// the size again, as ArrayShiftWith does with the count.
intptr_t AtomSetSizeMethod(uint32_t self, MessageArgs args) {
  SetElementCountZeroed(self, args.Int(0));
  return 0;
}

intptr_t GetAtomFlagsMethod(uint32_t self, MessageArgs) { return GetAtomFlags(self); }

intptr_t MarkObjectMethod(uint32_t self, MessageArgs args) {
  // This test comes before the operation is looked at, so a marked object keeps its flags even
  // under kMarkClear.
  if (IsMarked(self)) return 0;
  uint16_t bits = static_cast<uint16_t>(args.Int(0));
  uint16_t flags = GetAtomFlags(self);
  // With flags 5 (101) and bits 6 (110), store gives 6, or gives 7, xor gives 3 and clear gives 1.
  // An unknown operation returns without writing.
  switch (static_cast<int16_t>(args.Int(1))) {
    case kMarkStore: flags = bits; break;
    case kMarkOr: flags |= bits; break;
    case kMarkXor: flags ^= bits; break;
    case kMarkClear: flags &= static_cast<uint16_t>(~bits); break;
    default: return 0;
  }
  // Only the two bytes after the class word are written, so the class number stays intact.
  std::memcpy(HandleData(self) + kFlagsOffset, &flags, 2);
  return 0;
}

intptr_t MarkSubObjectsMethod(uint32_t self, MessageArgs args) {
  if (IsMarked(self)) return 0;
  MarkWalkScope walk;
  auto bits = static_cast<uint16_t>(args.Int(0));
  auto operation = static_cast<int16_t>(args.Int(1));
  // The object's own fields are marked before its elements, and also for classes that have no
  // elements.
  MarkObjectFields(self, bits, operation);
  const ClassInfo& info = ClassInfoOf(ClassOf(self));
  if (info.element_size == 0) return 0;
  const std::string_view format = ClassFullIndexedFormat(ClassOf(self));
  // Elements of numbers alone (the points of a path) lead to no object.
  if (!FormatFollowsObjects(format)) return 0;
  // Each element is copied out first: marking may resize this object.
  std::vector<uint8_t> element(size_t(info.element_size));
  // The starting size comes from a message, so an Array walks only its used count, not its whole
  // allocation.
  for (int32_t i = AtomGetSize(self) - 1; i >= 0; --i) {
    // The block is measured again on each pass because marking may have shrunk it. If five
    // elements become two while element 4 is marked, 3 and 2 are skipped and 1 and 0 are still
    // visited, which is why this continues instead of stopping.
    if (i >= ElementCount(self)) continue;
    ArrayCopyItemOut(HandleData(self), i, element.data());
    MarkFieldsByFormat(element.data(), format, bits, operation);
  }
  return 0;
}

intptr_t PostReadMethod(uint32_t self, MessageArgs) { return self; }
intptr_t PreWriteMethod(uint32_t, MessageArgs) { return 0; }

// ---- Array's methods

intptr_t ArrayNewSetCapMethod(uint32_t cls, MessageArgs args) {
  // The receiver here is a class number, not an object. A negative size counts as 0; a size of 5
  // gives capacity 5 and count 5.
  int32_t n = std::max(0, args.Int(0));
  ObjRef obj = Instantiate(static_cast<ClassId>(cls), n);
  if (obj == kNullObject) return 0;
  StoreInstanceI32(obj, kArrayCapacityOffset, n);
  StoreInstanceI32(obj, kArrayCountOffset, n);
  return obj;
}

// Answers with the used count, where Atom's method gives the number of elements in the block.
intptr_t ArrayGetSizeMethod(uint32_t self, MessageArgs) { return ArrayGetCount(self); }

// Array's own, resizing as its shift does.
constexpr Method ArrayDeleteMethod = ArrayDeleteMethodWith<ArrayShiftResize>;
constexpr Method InsertItemMethod = ArrayInsertItemMethodWith<ArrayShiftResize>;

intptr_t ArraySwapItemsMethod(uint32_t self, MessageArgs args) {
  ArraySwapItemsRaw(self, args.Int(0), args.Int(1));
  return 0;
}

intptr_t FreeArrayMethod(uint32_t self, MessageArgs) {
  ReleaseFieldsByFormat(HandleData(self) + kFieldAreaOffset, FullFormat(ClassOf(self)));
  std::string format = FullIndexedFormat(ClassOf(self));
  if (format.empty() || ElementSizeOf(self) == 0) return 0;
  // Slots past the used count are not released, and the block's real element count bounds the loop
  // as well. With room for 8 and a count of 3, elements 0 to 2 are released.
  const int32_t count = std::min(ArrayGetCount(self), ElementCount(self));
  for (int32_t i = 0; i < count; ++i) {
    ReleaseFieldsByFormat(ArrayItemPtr(HandleData(self), i), format);
  }
  return 0;
}

intptr_t GetIndexItemMethod(uint32_t self, MessageArgs args) {
  return ArrayGetItem(self, args.Int(0), args.Ptr<void>(1)) ? 1 : 0;
}

// The empty format selects the class's full indexed format, so the item is packed field by field
// and not copied raw. The index is not checked here; InsertItem sends this message only once its
// shift has raised the count.
intptr_t SetIndexItemMethod(uint32_t self, MessageArgs args) {
  ArrayCopyItemFieldsIn(self, args.Int(0), {}, args.Ptr<const void>(1));
  return 0;
}

void DefineAll() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassAtom, kMsgAtomGetSize, AtomGetSizeMethod},
      {kClassAtom, kMsgAtomSetSize, AtomSetSizeMethod},
      {kClassAtom, kMsgGetAtomFlags, GetAtomFlagsMethod},
      {kClassAtom, kMsgMarkObject, MarkObjectMethod},
      {kClassAtom, kMsgMarkSubObjects, MarkSubObjectsMethod},
      {kClassAtom, kMsgPostRead, PostReadMethod},
      {kClassAtom, kMsgPreWrite, PreWriteMethod},
      {kClassArray, kMsgNewSetCap, ArrayNewSetCapMethod},
      {kClassArray, kMsgAtomGetSize, ArrayGetSizeMethod},
      {kClassArray, kMsgAtomSetSize, ArraySetSizeMethod},
      {kClassArray, kMsgArrayDelete, ArrayDeleteMethod},
      {kClassArray, kMsgArraySwapItems, ArraySwapItemsMethod},
      {kClassArray, kMsgFreeArray, FreeArrayMethod},
      {kClassArray, kMsgInsertItem, InsertItemMethod},
      {kClassArray, kMsgGetIndexItem, GetIndexItemMethod},
      {kClassArray, kMsgSetIndexItem, SetIndexItemMethod},
  };
  // FindItem, InsertSorted, Sort and SortOneItem drive the sort engine and are attached
  // with it by the collections.
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}

}  // namespace

// Array's size: n elements, all in use, the block holding exactly them.
void ArraySetSize(ObjRef self, int32_t n) {
  // A size equal to the capacity leaves the block alone and only sets the count: with capacity 8
  // and count 3, asking for 8 gives count 8. Otherwise the block is resized before either field is
  // stored, so a failed resize leaves both as they were.
  n = std::max(0, n);
  // A block that could not grow (no failure frame to raise to) keeps the old size.
  if (n != ArrayGetCapacity(self) && !SetElementCountZeroed(self, n)) return;
  StoreInstanceI32(self, kArrayCapacityOffset, n);
  StoreInstanceI32(self, kArrayCountOffset, n);
}

// Must do no more than call ArraySetSize: ResizeDirectlyWhileKept treats the two as
// interchangeable and skips the message for classes that answer with this method.
intptr_t ArraySetSizeMethod(uint32_t self, MessageArgs args) {
  ArraySetSize(self, args.Int(0));
  return 0;
}

void InstallAtomMethods() {
  // The initialiser of a local static runs once, so later calls do not define the methods again.
  static const bool installed = (DefineAll(), true);
  (void)installed;
}

uint16_t GetAtomFlags(ObjRef obj) {
  uint16_t flags;
  std::memcpy(&flags, HandleData(obj) + kFlagsOffset, 2);
  return flags;
}

void MarkObject(ObjRef obj, uint16_t bits, int16_t operation) {
  Send(obj, kMsgMarkObject, bits, operation);
}

void MarkSubObjects(ObjRef obj, uint16_t bits, int16_t operation) {
  Send(obj, kMsgMarkSubObjects, bits, operation);
}

int32_t AtomGetSize(ObjRef obj) { return static_cast<int32_t>(Send(obj, kMsgAtomGetSize)); }

void AtomSetSize(ObjRef obj, int32_t n) { Send(obj, kMsgAtomSetSize, n); }


// With capacity 4 and count 2, index 1 changes nothing, index 3 only raises the count to 4, and
// index 5 sends AtomSetSize with 6. A negative index is ignored.
void ArrayEnsureIndex(ObjRef obj, int32_t i) {
  if (i < 0) return;
  if (ArrayGetCapacity(obj) < i + 1) {
    AtomSetSize(obj, i + 1);
  } else if (ArrayGetCount(obj) < i + 1) {
    ArraySetCount(obj, i + 1);
  }
}

namespace atom_detail {

// Slots from `from` up to the old count that a removal leaves behind are cleared: a
// collection that keeps room ahead of its count opens them again on a later insertion at its
// end without clearing them, and must find them empty there, not holding a removed element.
void ClearVacatedSlots(ObjRef obj, int32_t from, int32_t old_count) {
  // Removing two of five elements clears slots 3 and 4. The end is held to the block's element
  // count so that the clearing stays inside the allocation.
  const int32_t end = std::min(old_count, ElementCount(obj));
  if (from < 0 || from >= end) return;
  std::memset(ArrayItemPtr(HandleData(obj), from), 0, size_t(end - from) * size_t(ElementSizeOf(obj)));
}

void ShiftBeyondLargestCount() { Failure(kErrNotEnoughMemory, 0); }

}  // namespace atom_detail

// Copies raw bytes and releases nothing the slot held before. The slot must already exist, as it
// does after a successful shift.
void ArrayPutItem(ObjRef obj, int32_t i, const void* src) {
  std::memcpy(ArrayItemPtr(HandleData(obj), i), src, size_t(ElementSizeOf(obj)));
}

// Works from a data address instead of a handle, finding the class, and so the element size, in
// the first word. The const_cast only satisfies ArrayItemPtr; nothing is written through it.
void ArrayCopyItemOut(const uint8_t* data, int32_t i, void* dst) {
  ClassId cls;
  std::memcpy(&cls, data, sizeof cls);
  std::memcpy(dst, ArrayItemPtr(const_cast<uint8_t*>(data), i),
              size_t(ClassInfoOf(cls).element_size));
}

bool ArrayGetItem(ObjRef obj, int32_t i, void* dst) {
  // The bound is the used count, not the capacity; on false, `dst` is left untouched.
  if (i < 0 || i >= ArrayGetCount(obj)) return false;
  ArrayCopyItemOut(HandleData(obj), i, dst);
  return true;
}

// `src` must lie outside this array, because the shift can move the block or its elements before
// the copy is made.
void ArrayInsertItemAt(ObjRef obj, int32_t i, const void* src) {
  const int32_t count = ArrayGetCount(obj);
  ArrayShift(obj, i, 1);
  // A raised count shows that the shift succeeded. The clamp uses the old count: with three
  // elements, index 10 stores at 3 and index -2 at 0.
  if (ArrayGetCount(obj) > count) ArrayPutItem(obj, std::clamp(i, 0, count), src);
}

void ArrayAppendItem(ObjRef obj, const void* src) {
  // Read before the array grows, since the old count is the index of the new element.
  int32_t i = ArrayGetCount(obj);
  ArrayEnsureIndex(obj, i);
  ArrayPutItem(obj, i, src);
}

void ArraySwapRaw(uint8_t* data, int32_t i, int32_t j) {
  ClassId cls;
  std::memcpy(&cls, data, sizeof cls);
  const size_t size = size_t(ClassInfoOf(cls).element_size);
  std::vector<uint8_t> held(size);
  std::memcpy(held.data(), ArrayItemPtr(data, i), size);
  // When i equals j both addresses are the same, which memmove allows and memcpy does not.
  std::memmove(ArrayItemPtr(data, i), ArrayItemPtr(data, j), size);
  std::memcpy(ArrayItemPtr(data, j), held.data(), size);
}

void ArraySwapItemsRaw(ObjRef obj, int32_t i, int32_t j) { ArraySwapRaw(HandleData(obj), i, j); }

void ArrayRemoveItems(ObjRef obj, int32_t start, int32_t n) {
  std::string format = FullIndexedFormat(ClassOf(obj));
  const int32_t count = ArrayGetCount(obj);
  // The release must precede the shift, which overwrites these slots. With ten elements, start 2
  // and n 3, elements 2 to 4 are released, then 5 to 9 move down to 2 to 6. The sum is taken in 64
  // bits so that a large n cannot overflow it.
  for (int32_t i = std::max(0, start); i < count && i < int64_t{start} + n; ++i) {
    ReleaseFieldsByFormat(ArrayItemPtr(HandleData(obj), i), format);
  }
  ArrayShift(obj, start, -n);
}

void SendFreeArray(ObjRef obj) {
  if (obj != kNullObject) Send(obj, kMsgFreeArray);
}

void FreeArrayAndClear(ObjRef* var) {
  if (*var == kNullObject) return;
  // The variable is cleared before the send, so code run by FreeArray that reads it finds null and
  // not the object being freed.
  ObjRef obj = *var;
  *var = kNullObject;
  Send(obj, kMsgFreeArray);
}

void ArraySetItemFields(ObjRef obj, int32_t i, std::string_view format,
                        std::initializer_list<FieldValue> values) {
  SetFieldsByFormat(values, IndexedFormatOr(obj, format), ArrayItemPtr(HandleData(obj), i));
}

void ArrayFetchItemFields(ObjRef obj, int32_t i, std::string_view format,
                          std::initializer_list<void*> pointers) {
  GetFieldsByFormat(ArrayItemPtr(HandleData(obj), i), IndexedFormatOr(obj, format), pointers);
}

// The final argument gives the direction: true here, where the record is packed into the element,
// and false in ArrayCopyItemFieldsOut, where it is unpacked.
void ArrayCopyItemFieldsIn(ObjRef obj, int32_t i, std::string_view format, const void* record) {
  CopyFieldsByFormat(static_cast<const uint8_t*>(record), IndexedFormatOr(obj, format),
                     ArrayItemPtr(HandleData(obj), i), true);
}

void ArrayCopyItemFieldsOut(ObjRef obj, int32_t i, std::string_view format, void* record) {
  CopyFieldsByFormat(ArrayItemPtr(HandleData(obj), i), IndexedFormatOr(obj, format),
                     static_cast<uint8_t*>(record), false);
}

void ArrayInsertItemFields(ObjRef obj, int32_t i, std::string_view format, const void* record) {
  ArrayShift(obj, i, 1);
  // The count is read after the shift, so its last index is the old count: inserting at 10 into
  // three elements stores at 3.
  ArrayCopyItemFieldsIn(obj, std::clamp(i, 0, ArrayGetCount(obj) - 1), format, record);
}

void ArrayAppendItemFields(ObjRef obj, std::string_view format,
                           std::initializer_list<FieldValue> values) {
  int32_t i = ArrayGetCount(obj);
  ArrayEnsureIndex(obj, i);
  ArraySetItemFields(obj, i, format, values);
}

void ArrayAppendItemRecord(ObjRef obj, std::string_view format, const void* record) {
  int32_t i = ArrayGetCount(obj);
  ArrayEnsureIndex(obj, i);
  ArrayCopyItemFieldsIn(obj, i, format, record);
}

void ArrayForItemsInRange(ObjRef obj, std::string_view format, ArrayItemFunction function,
                          void* argument, int32_t from, int32_t to, void* record) {
  const std::string packing = IndexedFormatOr(obj, format);
  // The end is fixed here, so elements the function appends during the walk are not visited.
  if (to < 0) to = ArrayGetCount(obj);
  // The count is read again on each pass because the function may shorten the array.
  for (int32_t i = std::max(0, from); i < to && i < ArrayGetCount(obj); ++i) {
    if (format.empty()) {
      ArrayCopyItemOut(HandleData(obj), i, record);
    } else {
      ArrayCopyItemFieldsOut(obj, i, format, record);
    }
    bool stop = function(record, argument, i, obj);
    // The write-back comes before the stop is obeyed, so changes made by the last call are kept.
    // It is skipped when the function has left no element at this index.
    if (i < ArrayGetCount(obj)) ArrayCopyItemFieldsIn(obj, i, packing, record);
    if (stop) return;
  }
}

void ArrayForAllItems(ObjRef obj, std::string_view format, ArrayItemFunction function,
                      void* argument, void* record) {
  ArrayForItemsInRange(obj, format, function, argument, 0, -1, record);
}
