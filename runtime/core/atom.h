// `Atom`, the root of every persistent object (a flags word and the persistence messages),
// and `Array`, the root of every object whose indexed elements keep a used count apart from
// the allocation, with the array primitives all element-holding classes use.
//
// Instance layout: class word (u16), AtomFlags (u16); an Array then holds capacity (i32)
// and count (i32); subclass fields follow, and the elements start at the class's instance
// size. Data addresses move when an object grows: nothing here keeps one across a send.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "runtime/core/field_format.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"

// Bit 0 of AtomFlags: visited by the current graph walk.
inline constexpr uint16_t kAtomVisited = 1;

// Operations of MarkObject.
inline constexpr int16_t kMarkStore = 0;
inline constexpr int16_t kMarkOr = 1;
inline constexpr int16_t kMarkXor = 2;
inline constexpr int16_t kMarkClear = 3;

// Attaches the methods of Atom (9-15) and Array (3, 9, 10, 17-20, 22, 24) to their classes.
// The stream messages ReadObject (8) and WriteObject (16) are attached by the stream layer,
// the sorting messages (21, 23, 25, 26) by the sort engine of the collections. Safe to call
// more than once.
void InstallAtomMethods();

uint16_t GetAtomFlags(ObjRef obj);
void MarkObject(ObjRef obj, uint16_t bits, int16_t operation);
void MarkSubObjects(ObjRef obj, uint16_t bits, int16_t operation);
int32_t AtomGetSize(ObjRef obj);       // sends AtomGetSize
void AtomSetSize(ObjRef obj, int32_t n);  // sends AtomSetSize

// Array primitives.
// Item i of an array whose data starts at `data`: after the instance fields of the class
// found in data word 0.
inline uint8_t* ArrayItemPtr(uint8_t* data, int32_t i) {
  ClassId cls;
  std::memcpy(&cls, data, sizeof cls);
  const ClassInfo& info = ClassInfoOf(cls);
  return data + info.instance_size + int64_t(i) * info.element_size;
}
inline constexpr int32_t kArrayCapacityOffset = 4;
inline constexpr int32_t kArrayCountOffset = 8;
inline int32_t ArrayGetCount(ObjRef obj) { return LoadInstanceI32(obj, kArrayCountOffset); }
// The count only, no resizing.
inline void ArraySetCount(ObjRef obj, int32_t n) { StoreInstanceI32(obj, kArrayCountOffset, n); }
inline int32_t ArrayGetCapacity(ObjRef obj) { return LoadInstanceI32(obj, kArrayCapacityOffset); }
void ArrayEnsureIndex(ObjRef obj, int32_t i);
namespace atom_detail {
void ClearVacatedSlots(ObjRef obj, int32_t from, int32_t old_count);
// Raises kErrNotEnoughMemory (and returns when no failure frame is pushed).
void ShiftBeyondLargestCount();
}  // namespace atom_detail

// Opens (delta > 0) or closes (delta < 0) a gap at index `at` (clamped to the capacity) and
// resizes the object to its new count by `resize(obj, n)`, which must do what sending
// AtomSetSize does: a collection passes its own size function where its class is known to
// answer the message with it. An opened gap is cleared; so are the slots a removal leaves
// behind. A count past the largest fails with kErrNotEnoughMemory (nothing changes). Inline,
// so that a shift by a constant keeps only its own branch and the resize is a direct call.
template <class Resize>
inline void ArrayShiftWith(ObjRef obj, int32_t at, int32_t delta, Resize resize) {
  const int32_t count = ArrayGetCount(obj);
  at = std::clamp(at, 0, ArrayGetCapacity(obj));
  if (delta > 0 && count > INT32_MAX - delta) {
    atom_detail::ShiftBeyondLargestCount();
    return;
  }
  if (int64_t{count} + delta <= 0) {
    atom_detail::ClearVacatedSlots(obj, 0, count);
    resize(obj, 0);
    return;
  }
  const int32_t new_count = count + delta;
  if (delta > 0) {
    const int32_t tail = count - at;
    resize(obj, new_count);
    if (ArrayGetCount(obj) != new_count) return;  // it could not grow: nothing moves
    if (tail > 0) {
      const auto size = size_t(ClassInfoOf(ClassOf(obj)).element_size);
      uint8_t* const gap = ArrayItemPtr(HandleData(obj), at);
      std::memmove(gap + size_t(delta) * size, gap, size_t(tail) * size);
      std::memset(gap, 0, size_t(delta) * size);
    }
    return;
  }
  const int32_t tail = count - at + delta;
  if (tail > 0) {
    const auto size = size_t(ClassInfoOf(ClassOf(obj)).element_size);
    uint8_t* const gap = ArrayItemPtr(HandleData(obj), at);
    std::memmove(gap, gap + size_t(-int64_t{delta}) * size, size_t(tail) * size);
  }
  atom_detail::ClearVacatedSlots(obj, new_count, count);
  resize(obj, new_count);
}

// The resize of a shift for a collection whose size method `kMethod` does no more than call its
// size function `kSize`: that function itself while the object's class answers AtomSetSize with
// that method, else the message (a class that sizes itself its own way).
template <Method kMethod, auto kSize>
inline void ResizeDirectlyWhileKept(ObjRef obj, int32_t n) {
  if (AnswersWith(ClassOf(obj), kMsgAtomSetSize, kMethod)) {
    kSize(obj, n);
  } else {
    AtomSetSize(obj, n);
  }
}

// Array's size function and the method that answers AtomSetSize with it.
void ArraySetSize(ObjRef self, int32_t n);
intptr_t ArraySetSizeMethod(uint32_t self, MessageArgs args);

// The resize of an array's shift: Array's size function while its class keeps Array's size
// method, else the message (a class that sizes itself its own way, a dictionary among them).
inline void ArrayShiftResize(ObjRef obj, int32_t n) { ResizeDirectlyWhileKept<ArraySetSizeMethod, ArraySetSize>(obj, n); }

// An array's shift, resizing by ArrayShiftResize.
inline void ArrayShift(ObjRef obj, int32_t at, int32_t delta) { ArrayShiftWith(obj, at, delta, ArrayShiftResize); }

// Array's InsertItem (index, item) and ArrayDelete (index, count) methods, their shifts
// resizing by `kResize` (a function of the object and the new count, as for ArrayShiftWith):
// Array answers them with AtomSetSize; a collection whose size function can stand for the
// message answers them again with that function.
template <auto kResize>
intptr_t ArrayInsertItemMethodWith(uint32_t self, MessageArgs args) {
  // The item goes into the slot the shift opened: an index past either end names that end, as
  // for ArrayInsertItemAt, never a slot outside the elements. A shift that could not grow the
  // array (no failure frame to raise to) stores nothing.
  const int32_t index = args.Int(0);
  const int32_t count = ArrayGetCount(self);
  ArrayShiftWith(self, index, 1, kResize);
  if (ArrayGetCount(self) > count) Send(self, kMsgSetIndexItem, std::clamp(index, 0, count), args.Ptr<const void>(1));
  return 0;
}
template <auto kResize>
intptr_t ArrayDeleteMethodWith(uint32_t self, MessageArgs args) {
  ArrayShiftWith(self, args.Int(0), -args.Int(1), kResize);
  return 0;
}
void ArrayPutItem(ObjRef obj, int32_t i, const void* src);
void ArrayCopyItemOut(const uint8_t* data, int32_t i, void* dst);
bool ArrayGetItem(ObjRef obj, int32_t i, void* dst);
// Opens slot i (clamped to the ends) and copies the element in; the shift resizes directly by
// Array's own size function while the class keeps Array's size method.
void ArrayInsertItemAt(ObjRef obj, int32_t i, const void* src);
void ArrayAppendItem(ObjRef obj, const void* src);
void ArraySwapRaw(uint8_t* data, int32_t i, int32_t j);
void ArraySwapItemsRaw(ObjRef obj, int32_t i, int32_t j);
// Releases the object fields of up to n elements from `start`, then closes the gap.
void ArrayRemoveItems(ObjRef obj, int32_t start, int32_t n);
void SendFreeArray(ObjRef obj);
void FreeArrayAndClear(ObjRef* var);

// Format-driven element access; an empty format means the class's full indexed format.
void ArraySetItemFields(ObjRef obj, int32_t i, std::string_view format,
                        std::initializer_list<FieldValue> values);
void ArrayFetchItemFields(ObjRef obj, int32_t i, std::string_view format,
                          std::initializer_list<void*> pointers);
void ArrayCopyItemFieldsIn(ObjRef obj, int32_t i, std::string_view format, const void* record);
void ArrayCopyItemFieldsOut(ObjRef obj, int32_t i, std::string_view format, void* record);
void ArrayInsertItemFields(ObjRef obj, int32_t i, std::string_view format, const void* record);
void ArrayAppendItemFields(ObjRef obj, std::string_view format,
                           std::initializer_list<FieldValue> values);
void ArrayAppendItemRecord(ObjRef obj, std::string_view format, const void* record);

// For each index from `from` up to, not including, `to` (-1: the count): the element is
// copied into `record` (unpacked by the format when one is given, raw otherwise), the
// function is called, and the record is written back packed by the format (the full
// indexed format when none was given). Stops after a call that returns true.
using ArrayItemFunction = bool (*)(void* record, void* argument, int32_t index, ObjRef obj);
void ArrayForItemsInRange(ObjRef obj, std::string_view format, ArrayItemFunction function,
                          void* argument, int32_t from, int32_t to, void* record);
void ArrayForAllItems(ObjRef obj, std::string_view format, ArrayItemFunction function,
                      void* argument, void* record);
