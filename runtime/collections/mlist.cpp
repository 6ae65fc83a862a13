// MList, MListExt and ULArray.
#include "runtime/collections/mlist.h"

#include <algorithm>
#include <cstring>

#include "runtime/collections/collections_context.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/collections/stream_argument.h"
#include "runtime/io/field_stream.h"

namespace {

// Keeps ordered slots of 32-bit object references in Array storage and answers the list messages
// for them. The list functions retain what they store and release what they remove, while the
// ULArray functions store bare references. Walks raise a depth field; while it is above 0 a
// deletion marks its slot as a hole instead of closing the gap, and the end of the outermost walk
// compacts the list. Searching and sorting go through the shared sort engine, whose routines and
// pivot live in one context, so they are set just before a search or sort starts.
constexpr int32_t kHolesOffset = 12;
constexpr int32_t kDepthOffset = 16;
// Follows the depth at 16 (4 bytes) and the 2-byte element class at 20. Lists without the MListExt
// part do not have this field, so ExtMode and MListSort must not be used on them.
constexpr int32_t kExtModeOffset = 22;
// Capacity grows and shrinks in steps of this many slots, so a run of single insertions or
// deletions does not resize the block each time.
constexpr int32_t kCapacityStep = 4;

// Copies the slot out by address computed anew from the handle, so no pointer is kept across a
// call that may resize the list. The index is not checked here; callers bound it first.
ObjRef Slot(ObjRef list, int32_t i) {
  ObjRef v;
  std::memcpy(&v, ArrayItemPtr(HandleData(list), i), 4);
  return v;
}

void SetSlot(ObjRef list, int32_t i, ObjRef v) {
  std::memcpy(ArrayItemPtr(HandleData(list), i), &v, 4);
}

// Slots that exist in the block (the capacity, bounded by the real size).
int32_t SlotCount(ObjRef list) { return std::min(ArrayGetCapacity(list), ElementCount(list)); }

// Bounds a stored count by the slots really present, so loops cannot run outside the block: a
// count of 9 over 8 slots gives 8, and a negative count gives 0.
int32_t UsedCount(ObjRef list) {
  return std::clamp(ArrayGetCount(list), 0, SlotCount(list));
}

// Null and the hole mark are the two slot values that carry no reference; releasing or messaging
// either as an object would be wrong.
bool IsElement(ObjRef v) { return v != kNullObject && v != kListHole; }

// Moves raw references without touching reference counts. The ranges may overlap, hence memmove.
// The slots left behind still hold their old values, so the caller must overwrite or clear them,
// or one reference would appear twice.
void MoveSlots(ObjRef list, int32_t to, int32_t from, int32_t n) {
  if (n <= 0) return;
  uint8_t* first = ArrayItemPtr(HandleData(list), 0);
  std::memmove(first + int64_t{to} * 4, first + int64_t{from} * 4, size_t(n) * 4);
}

// Runs a walk: depth raised for its duration, restored (and the list compacted at depth 0)
// at its end, also when a failure passes.
template <class Body>
void Walk(ObjRef list, Body&& body) {
  // The old depth is saved and put back, rather than counted down, so nested walks restore it
  // correctly even after a failure: 0, 1, 2, then back to 1 and 0.
  const int32_t saved = MListDepth(list);
  StoreInstanceI32(list, kDepthOffset, saved + 1);
  auto finish = [&] {
    StoreInstanceI32(list, kDepthOffset, saved);
    // An inner walk sees a saved depth of 1 or more and leaves the holes alone, because the outer
    // walk still steps by slot index and compaction would shift elements under it.
    if (saved == 0) MListCompact(list);
  };
  // On failure the cleanup runs finish before the failure passes on; on success the call below
  // runs it.
  WithCleanupOnFailure(body, finish);
  finish();
}

// ---- MListExt ordering


int32_t ListCompareAscending(void* context, int32_t i) {
  // The context is the address of the first slot, not the list's handle. The result is the pivot
  // compared with slot i, which makes the engine order small to large.
  ObjRef element;
  std::memcpy(&element, static_cast<uint8_t*>(context) + int64_t{i} * 4, 4);
  return CompareObjects(Sorting().list_pivot, element);
}

// Swapping the two arguments turns the sign of the comparison around, so the same engine yields
// large to small.
int32_t ListCompareDescending(void* context, int32_t i) {
  ObjRef element;
  std::memcpy(&element, static_cast<uint8_t*>(context) + int64_t{i} * 4, 4);
  return CompareObjects(element, Sorting().list_pivot);
}

// The engine calls this to keep a copy of slot i as the pivot. A binary search instead gets its
// pivot from the caller, which stores the searched item in the same field.
void ListSavePivot(void* context, int32_t i) {
  std::memcpy(&Sorting().list_pivot, static_cast<uint8_t*>(context) + int64_t{i} * 4, 4);
}

// Exchanges the raw 32-bit values; both references stay in the list, so no retain or release is
// needed.
void ListSwap(void* context, int32_t i, int32_t j) {
  auto* slots = static_cast<uint8_t*>(context);
  uint32_t a, b;
  std::memcpy(&a, slots + int64_t{i} * 4, 4);
  std::memcpy(&b, slots + int64_t{j} * 4, 4);
  std::memcpy(slots + int64_t{i} * 4, &b, 4);
  std::memcpy(slots + int64_t{j} * 4, &a, 4);
}

// Mode 0 means ascending and any other value descending. This replaces the routines of whatever
// search or sort ran before, so it must come right before the engine is called.
void InstallListRoutines(int16_t mode) {
  SortSetRoutines(mode == 0 ? ListCompareAscending : ListCompareDescending, ListSavePivot,
                  ListSwap);
}

int16_t ExtMode(ObjRef list) {
  int16_t mode;
  std::memcpy(&mode, HandleData(list) + kExtModeOffset, 2);
  return mode;
}

// ULArray: ascending by `_Compare` of the objects, the item as the pivot.
int32_t ULArrayCompare(void* context, int32_t i) {
  ObjRef element;
  std::memcpy(&element, static_cast<uint8_t*>(context) + int64_t{i} * 4, 4);
  return CompareObjects(Sorting().list_pivot, element);
}

// ---- methods

intptr_t CloneMethod(uint32_t self, MessageArgs) {
  ObjRef copy = ObjectClone(self);
  const int32_t n = UsedCount(copy);
  for (int32_t i = 0; i < n; ++i) {
    if (IsElement(Slot(copy, i))) Retain(Slot(copy, i));
  }
  return copy;
}

// Clears a slot before releasing its element, so code run by the release does not find the dying
// element in the list. The block itself goes last, once the slots are done with.
intptr_t FreeMethod(uint32_t self, MessageArgs) {
  const int32_t n = UsedCount(self);
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef v = Slot(self, i);
    SetSlot(self, i, kNullObject);
    if (IsElement(v)) Release(v);
  }
  ObjectFree(self);
  return 0;
}

intptr_t MListNewMethod(uint32_t cls, MessageArgs) {
  return NewMList(ClassId(cls), 0);
}

// Lists read from a file start outside any walk and without holes, whatever the file says.
intptr_t MListReadObjectMethod(uint32_t cls, MessageArgs args) {
  const ObjRef list = static_cast<ObjRef>(WithStreamFilter(args.Obj(0), [&](Filter& f) -> intptr_t {
    return AtomReadObject(ClassId(cls), f, args.Ptr<ReadObjectHook>(1));
  }));
  if (list == kNullObject) return 0;
  StoreInstanceI32(list, kHolesOffset, 0);
  StoreInstanceI32(list, kDepthOffset, 0);
  // With the hole count set to 0, MListCompact would skip its pass and a stray hole mark would
  // stay in the list for good. Null keeps the position and the count unchanged.
  for (int32_t i = 0; i < UsedCount(list); ++i) {
    if (Slot(list, i) == kListHole) SetSlot(list, i, kNullObject);
  }
  return list;
}

// The adapters from here to SizeMethod unpack the message arguments by position and hand over to
// the list functions; those whose function returns nothing answer 0.
intptr_t AtMethod(uint32_t self, MessageArgs a) { return MListAt(self, a.Int(0)); }
intptr_t InsItemMethod(uint32_t self, MessageArgs a) {
  MListInsItem(self, a.Int(0), a.Obj(1));
  return 0;
}
intptr_t NewMListMethod(uint32_t cls, MessageArgs a) {
  return NewMList(ClassId(cls), static_cast<ClassId>(a.Int(0)));
}
intptr_t DelAllMethod(uint32_t self, MessageArgs) {
  MListDelAll(self);
  return 0;
}
intptr_t DelIndexMethod(uint32_t self, MessageArgs a) {
  MListDelIndex(self, a.Int(0));
  return 0;
}
intptr_t DelItemMethod(uint32_t self, MessageArgs a) {
  MListDelItem(self, a.Obj(0));
  return 0;
}
intptr_t EachMethod(uint32_t self, MessageArgs a) {
  MListEach(self, reinterpret_cast<MListFunction>(a.Ptr<void>(0)), a.Ptr<void>(1));
  return 0;
}
intptr_t FirstMethod(uint32_t self, MessageArgs) { return MListFirst(self); }
intptr_t FirstThatMethod(uint32_t self, MessageArgs a) {
  return MListFirstThat(self, reinterpret_cast<MListFunction>(a.Ptr<void>(0)), a.Ptr<void>(1));
}
intptr_t IndexMethod(uint32_t self, MessageArgs a) { return MListIndex(self, a.Obj(0)); }
intptr_t InsFirstMethod(uint32_t self, MessageArgs a) {
  MListInsFirst(self, a.Obj(0));
  return 0;
}
intptr_t InsLastMethod(uint32_t self, MessageArgs a) {
  MListInsLast(self, a.Obj(0));
  return 0;
}
intptr_t LastThatMethod(uint32_t self, MessageArgs a) {
  return MListLastThat(self, reinterpret_cast<MListFunction>(a.Ptr<void>(0)), a.Ptr<void>(1));
}
intptr_t PerformEachMethod(uint32_t self, MessageArgs a) {
  MListPerformEach(self, static_cast<MessageId>(a.Long(0)), static_cast<intptr_t>(a.Long(1)));
  return 0;
}
intptr_t ReplaceItemMethod(uint32_t self, MessageArgs a) {
  MListReplaceItem(self, a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t SetEntryMethod(uint32_t self, MessageArgs a) {
  MListSetEntry(self, a.Int(0), a.Obj(1));
  return 0;
}
intptr_t SizeMethod(uint32_t self, MessageArgs) { return MListSize(self); }

intptr_t ExtCompareMethod(uint32_t self, MessageArgs a) { return MListExtCompare(self, a.Obj(0)); }
intptr_t AddMethod(uint32_t self, MessageArgs a) {
  MListAdd(self, a.Obj(0));
  return 0;
}
// The position is reported whether or not the item was found, so that MListAdd can insert there.
// The out pointer may be null when the caller wants just the yes or no.
intptr_t SearchMethod(uint32_t self, MessageArgs a) {
  int32_t position = 0;
  const bool found = MListExtFind(self, a.Obj(0), &position);
  if (auto* out = a.Ptr<int32_t>(1)) *out = position;
  return found ? 1 : 0;
}
intptr_t NewSetCapMethod(uint32_t cls, MessageArgs a) {
  return NewMListSetCap(ClassId(cls), static_cast<ClassId>(a.Int(0)), a.Int(1));
}
intptr_t AppendListMethod(uint32_t self, MessageArgs a) {
  MListAppendList(self, a.Obj(0));
  return 0;
}
intptr_t ArrangeMethod(uint32_t self, MessageArgs a) {
  MListArrange(self, a.Int(0), a.Int(1));
  return 0;
}
intptr_t ReverseMethod(uint32_t self, MessageArgs) {
  MListReverse(self);
  return 0;
}
intptr_t SortMethod(uint32_t self, MessageArgs a) {
  MListSort(self, static_cast<int16_t>(a.Int(0)));
  return 0;
}
intptr_t SwapMethod(uint32_t self, MessageArgs a) {
  MListSwap(self, a.Int(0), a.Int(1));
  return 0;
}

// The search result is ignored, so an item that compares equal to one already held is inserted as
// well. The reference is stored without a retain: the caller must keep the object alive while the
// array names it.
intptr_t ULAddMethod(uint32_t self, MessageArgs a) {
  int32_t position = 0;
  ULArrayFind(self, a.Obj(0), &position);
  const uint32_t value = a.Obj(0);
  ArrayInsertItemAt(self, position, &value);
  return 0;
}
intptr_t ULAtMethod(uint32_t self, MessageArgs a) {
  const int32_t i = a.Int(0);
  if (i < 0 || i >= ArrayGetCount(self)) return 0;
  return Slot(self, i);
}
// Inserts at the given index without comparing. ULArrayFind relies on sorted order, so the caller
// must pick an index that keeps it.
intptr_t ULInsItemMethod(uint32_t self, MessageArgs a) {
  const uint32_t value = a.Obj(1);
  ArrayInsertItemAt(self, a.Int(0), &value);
  return 0;
}
intptr_t ULSearchMethod(uint32_t self, MessageArgs a) {
  int32_t position = 0;
  const bool found = ULArrayFind(self, a.Obj(0), &position);
  if (auto* out = a.Ptr<int32_t>(1)) *out = position;
  return found ? 1 : 0;
}

}  // namespace

ObjRef NewMList(ClassId cls, ClassId) { return Instantiate(cls, 0); }

// During a walk this still counts holes, since deleted slots stay inside the count until
// compaction.
int32_t MListSize(ObjRef list) { return ArrayGetCount(list); }
int32_t MListHoleCount(ObjRef list) { return LoadInstanceI32(list, kHolesOffset); }
int32_t MListDepth(ObjRef list) { return LoadInstanceI32(list, kDepthOffset); }

// Resizes the block and records the same number as the capacity, keeping the two equal. A negative
// request counts as 0. Lowering the capacity releases nothing, so slots cut off must hold no
// references.
void MListSetCapacity(ObjRef list, int32_t capacity) {
  capacity = std::max(capacity, 0);
  SetElementCountZeroed(list, capacity);
  StoreInstanceI32(list, 4, capacity);
}

// The reference is returned without a retain, so a caller that keeps it beyond the list's own hold
// must retain it.
ObjRef MListAt(ObjRef list, int32_t index) {
  if (index < 0 || index >= UsedCount(list)) return kNullObject;
  const ObjRef v = Slot(list, index);
  return v == kListHole ? kNullObject : v;
}

void MListInsItem(ObjRef list, int32_t index, ObjRef item) {
  const int32_t count = UsedCount(list);
  // An index outside the list is pulled to the nearest end rather than refused: -1 inserts first,
  // and 10 in a list of 3 inserts last.
  index = std::clamp(index, 0, count);
  if (count >= SlotCount(list)) MListSetCapacity(list, ArrayGetCapacity(list) + kCapacityStep);
  // Shifts everything from index to the end of the block by one; the value pushed out is a free
  // slot past the count, which the growth above guarantees. With 4 of 4 slots used and index 1,
  // capacity becomes 8 and 6 slots move from 1 to 2.
  MoveSlots(list, index + 1, index, SlotCount(list) - 1 - index);
  SetSlot(list, index, Retain(item));
  ArraySetCount(list, count + 1);
}

void MListInsFirst(ObjRef list, ObjRef item) { MListInsItem(list, 0, item); }
void MListInsLast(ObjRef list, ObjRef item) { MListInsItem(list, MListSize(list), item); }

void MListDelAll(ObjRef list) {
  const int32_t n = UsedCount(list);
  if (MListDepth(list) > 0) {
    // Inside a walk every element becomes a hole; the walk's end empties the list.
    int32_t holes = MListHoleCount(list);
    for (int32_t i = 0; i < n; ++i) {
      const ObjRef v = Slot(list, i);
      if (v == kListHole) continue;
      SetSlot(list, i, kListHole);
      ++holes;
      // The count is stored before the release, so code run by the release sees a hole count that
      // includes this slot.
      StoreInstanceI32(list, kHolesOffset, holes);
      if (v != kNullObject) Release(v);
    }
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef v = Slot(list, i);
    SetSlot(list, i, kNullObject);
    if (IsElement(v)) Release(v);
  }
  // The slots are already null here, so trimming afterwards can cut them off without losing a
  // reference.
  ArraySetCount(list, 0);
  StoreInstanceI32(list, kHolesOffset, 0);
  MListTrim(list);
}

void MListDelIndex(ObjRef list, int32_t index) {
  const int32_t count = UsedCount(list);
  if (index < 0 || index >= count) return;
  const ObjRef v = Slot(list, index);
  // A hole was deleted earlier in the walk; going on would count it twice and release the mark as
  // an object.
  if (v == kListHole) return;
  if (MListDepth(list) > 0) {
    // The slot keeps its place and the count stays, so the indexes of the running walk remain
    // valid.
    SetSlot(list, index, kListHole);
    StoreInstanceI32(list, kHolesOffset, MListHoleCount(list) + 1);
  } else {
    // Closes the gap and clears the slot left over at the end. Deleting index 1 of A B C D moves 2
    // slots, giving A C D and a null, with count 3.
    MoveSlots(list, index, index + 1, count - 1 - index);
    SetSlot(list, count - 1, kNullObject);
    ArraySetCount(list, count - 1);
  }
  // Released after slots and count are settled, so code run by the release sees a consistent list.
  if (v != kNullObject) Release(v);
  MListTrim(list);
}

// Deletes the first slot holding this very reference; further occurrences stay, each with its own
// retain. An item not in the list is ignored.
void MListDelItem(ObjRef list, ObjRef item) {
  const int32_t index = MListIndex(list, item);
  if (index < 0) return;
  const int32_t count = UsedCount(list);
  if (MListDepth(list) > 0) {
    SetSlot(list, index, kListHole);
    StoreInstanceI32(list, kHolesOffset, MListHoleCount(list) + 1);
  } else {
    MoveSlots(list, index, index + 1, count - 1 - index);
    SetSlot(list, count - 1, kNullObject);
    ArraySetCount(list, count - 1);
  }
  Release(item);
  MListTrim(list);
}

void MListEach(ObjRef list, MListFunction function, void* argument) {
  // The length is fixed before the walk, so elements the function appends are not visited. The
  // slot bound in the loop is read again at each step because deletions may trim the block.
  const int32_t n = MListSize(list);
  Walk(list, [&] {
    for (int32_t i = 0; i < n && i < SlotCount(list); ++i) {
      const ObjRef v = Slot(list, i);
      // Holes are skipped, but a null slot is passed on, so the function must accept a null
      // element.
      if (v == kListHole) continue;
      function(v, argument, list, i);
    }
  });
}

void MListPerformEach(ObjRef list, MessageId message, intptr_t argument) {
  const int32_t n = MListSize(list);
  Walk(list, [&] {
    for (int32_t i = 0; i < n && i < SlotCount(list); ++i) {
      const ObjRef v = Slot(list, i);
      // Unlike MListEach this skips nulls too, since a message needs a receiver.
      if (!IsElement(v)) continue;
      Send(v, message, argument, list);
    }
  });
}

// Looks at slot 0 alone: during a walk the result is null if that slot is a hole, even when later
// slots hold elements.
ObjRef MListFirst(ObjRef list) { return MListAt(list, 0); }

bool MListHoldsKindOf(ObjRef list, ClassId cls) {
  const int32_t n = UsedCount(list);
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef v = Slot(list, i);
    if (IsElement(v) && IsKindOf(v, cls)) return true;
  }
  return false;
}

// Returns the function's first nonzero result, or 0. The depth is not raised here, so outside a
// walk a deletion made by the function closes its gap at once; the used count is therefore read
// again at each step.
intptr_t MListFirstThat(ObjRef list, MListFunction function, void* argument) {
  const int32_t n = MListSize(list);
  for (int32_t i = 0; i < n && i < UsedCount(list); ++i) {
    const ObjRef v = Slot(list, i);
    if (v == kListHole) continue;
    if (intptr_t r = function(v, argument, list, i)) return r;
  }
  return 0;
}

intptr_t MListLastThat(ObjRef list, MListFunction function, void* argument) {
  for (int32_t i = MListSize(list) - 1; i >= 0; --i) {
    // The list may have shrunk since the start, so indexes now past its end are passed over until
    // the loop is back inside.
    if (i >= UsedCount(list)) continue;
    const ObjRef v = Slot(list, i);
    if (v == kListHole) continue;
    if (intptr_t r = function(v, argument, list, i)) return r;
  }
  return 0;
}

// Compares references, not object contents, and returns -1 when there is no match.
int32_t MListIndex(ObjRef list, ObjRef item) {
  const int32_t n = UsedCount(list);
  for (int32_t i = 0; i < n; ++i) {
    if (Slot(list, i) == item) return i;
  }
  return -1;
}

void MListReplaceItem(ObjRef list, ObjRef old_item, ObjRef new_item) {
  const int32_t n = UsedCount(list);
  for (int32_t i = 0; i < n; ++i) {
    if (Slot(list, i) != old_item) continue;
    // Replaces all occurrences, with one retain and one release per slot. Retaining first keeps
    // the object alive when the old and new item are the same.
    SetSlot(list, i, Retain(new_item));
    Release(old_item);
  }
}

void MListSetEntry(ObjRef list, int32_t index, ObjRef item) {
  if (index < 0 || index >= UsedCount(list)) return;
  const ObjRef old = Slot(list, index);
  // The new item is retained before the old one is released, so setting a slot to the item it
  // already holds is harmless. Overwriting a hole leaves the hole count as it is; compaction goes
  // by slot contents and then resets the count.
  SetSlot(list, index, Retain(item));
  if (IsElement(old)) Release(old);
}

// Slides the kept slots down in order, nulls included, then clears the tail. A, hole, B, hole
// becomes A, B, null, null with count 2 and no holes. It must not run inside a walk, whose indexes
// it would shift.
void MListCompact(ObjRef list) {
  if (MListHoleCount(list) != 0) {
    const int32_t n = UsedCount(list);
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
      const ObjRef v = Slot(list, i);
      if (v != kListHole) SetSlot(list, kept++, v);
    }
    for (int32_t i = kept; i < n; ++i) SetSlot(list, i, kNullObject);
    ArraySetCount(list, kept);
    StoreInstanceI32(list, kHolesOffset, 0);
  }
  MListTrim(list);
}

void MListTrim(ObjRef list) {
  const int32_t capacity = ArrayGetCapacity(list);
  int32_t free = capacity - ArrayGetCount(list) - MListHoleCount(list);
  // Gives back whole steps and leaves up to 3 slots spare. Capacity 12 with count 3 has 9 free,
  // rounded down to 8, so the capacity becomes 4. When holes exceed the free slots the result is
  // not positive and nothing changes.
  free -= free % kCapacityStep;
  if (free > 0) MListSetCapacity(list, capacity - free);
}

void MListFreeWithElements(ObjRef list) {
  const int32_t n = UsedCount(list);
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef v = Slot(list, i);
    SetSlot(list, i, kNullObject);
    // Frees the element outright instead of dropping one reference, so the list must be its owner.
    // Slots and count are cleared first, which leaves the list's own free method nothing to
    // release.
    if (IsElement(v)) SendFree(v);
  }
  ArraySetCount(list, 0);
  SendFree(list);
}

ObjRef MListDeepClone(ObjRef list) {
  const ObjRef copy = static_cast<ObjRef>(Send(list, kMsgClone));
  WithCleanupOnFailure(
      [&] {
        const int32_t n = UsedCount(copy);
        for (int32_t i = 0; i < n; ++i) {
          const ObjRef v = Slot(copy, i);
          if (!IsElement(v)) continue;
          // The copy arrives holding a retain on the original element. The new clone is retained
          // and stored before that retain is given up, so at any failure the slots name references
          // the copy owns and freeing it releases them.
          const ObjRef clone = Retain(static_cast<ObjRef>(Send(v, kMsgClone)));
          SetSlot(copy, i, clone);
          Release(v);
        }
      },
      [&] { SendFree(copy); });
  return copy;
}

// Searches with the mode stored by the last MListSort; the list must already be in that order, or
// the result means nothing.
bool MListExtFind(ObjRef list, ObjRef item, int32_t* position) {
  InstallListRoutines(ExtMode(list));
  Sorting().list_pivot = item;
  return SortBinarySearch(ArrayElements(list), 0, UsedCount(list) - 1, position);
}

void MListAdd(ObjRef list, ObjRef item) {
  int32_t position = 0;
  // Sent as a message so that a class with its own search decides the position. The found result
  // is ignored, so equal items are both kept.
  Send(list, kMsgMListSearch, item, &position);
  MListInsItem(list, position, item);
}

ObjRef NewMListSetCap(ClassId cls, ClassId element_class, int32_t n) {
  const ObjRef list = NewMList(cls, element_class);
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < n; ++i) {
          // An element whose insertion fails is in no list yet, so the inner cleanup frees it; the
          // outer one frees the list with the elements inserted so far.
          ObjRef element = static_cast<ObjRef>(SendToClass(element_class, kMsgNewSetCap, 0));
          // The list's retain is the element's one reference: it dies with the list.
          WithCleanupOnFailure([&] { MListInsLast(list, element); }, [&] { SendFree(element); });
        }
      },
      [&] { SendFree(list); });
  return list;
}

void MListAppendList(ObjRef list, ObjRef other) {
  MListEach(
      other, [](ObjRef element, void* target, ObjRef, int32_t) -> intptr_t {
        MListInsLast(*static_cast<ObjRef*>(target), element);
        return 0;
      },
      &list);
}

void MListArrange(ObjRef list, int32_t from, int32_t to) {
  const int32_t n = UsedCount(list);
  if (from == to || from < 0 || to < 0 || from >= n || to >= n) return;
  const ObjRef moving = Slot(list, from);
  if (from < to) {
    // Moving 0 to 2 in A B C D shifts B and C down and puts A in slot 2, giving B C A D. Moving 3
    // to 1 shifts B and C up, giving A D B C. References just change places, so no retain is
    // needed.
    MoveSlots(list, from, from + 1, to - from);
  } else {
    MoveSlots(list, to + 1, to, from - to);
  }
  SetSlot(list, to, moving);
}

// Swaps inward from both ends; with an odd count the middle element stays where it is.
void MListReverse(ObjRef list) {
  for (int32_t i = 0, j = UsedCount(list) - 1; i < j; ++i, --j) MListSwap(list, i, j);
}

void MListSort(ObjRef list, int16_t mode) {
  // The mode is stored in the list because later searches must use the order it was sorted in.
  std::memcpy(HandleData(list) + kExtModeOffset, &mode, 2);
  InstallListRoutines(mode);
  SortQuick(ArrayElements(list), 0, UsedCount(list) - 1);
}

void MListSwap(ObjRef list, int32_t i, int32_t j) {
  const int32_t n = UsedCount(list);
  if (i < 0 || j < 0 || i >= n || j >= n) return;
  ListSwap(ArrayElements(list), i, j);
}

int32_t MListExtCompare(ObjRef a, ObjRef b) {
  if (!IsKindOf(a, kClassMListExt) || !IsKindOf(b, kClassMListExt)) return ObjectCompare(a, b);
  const int32_t na = MListSize(a);
  const int32_t nb = MListSize(b);
  for (int32_t i = 0; i < std::min(na, nb); ++i) {
    if (int32_t c = CompareObjects(MListAt(a, i), MListAt(b, i))) return c;
  }
  // When the common part is equal, the longer list is the greater: A B against A B C gives -1.
  // Lists of different length thus do not compare equal.
  return na > nb ? 1 : na < nb ? -1 : 0;
}

// Sets its own routines because a list search may have left descending ones behind. An empty array
// searches the range 0 to -1.
bool ULArrayFind(ObjRef array, ObjRef item, int32_t* position) {
  SortSetRoutines(ULArrayCompare, ListSavePivot, ListSwap);
  Sorting().list_pivot = item;
  return SortBinarySearch(ArrayElements(array), 0, ArrayGetCount(array) - 1, position);
}

void InstallListMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  // The ULArray rows answer the same messages as the lists but lead to functions that neither
  // retain nor release, so the two sets must not be mixed up.
  static constexpr Row kRows[] = {
      {kClassMList, kMsgClone, CloneMethod},
      {kClassMList, kMsgFree, FreeMethod},
      {kClassMList, kMsgNew, MListNewMethod},
      {kClassMList, kMsgReadObject, MListReadObjectMethod},
      {kClassMList, kMsgMListAt, AtMethod},
      {kClassMList, kMsgMListInsItem, InsItemMethod},
      {kClassMList, kMsgNewMList, NewMListMethod},
      {kClassMList, kMsgMListDelAll, DelAllMethod},
      {kClassMList, kMsgMListDelIndex, DelIndexMethod},
      {kClassMList, kMsgMListDelItem, DelItemMethod},
      {kClassMList, kMsgMListEach, EachMethod},
      {kClassMList, kMsgMListFirst, FirstMethod},
      {kClassMList, kMsgMListFirstThat, FirstThatMethod},
      {kClassMList, kMsgMListIndex, IndexMethod},
      {kClassMList, kMsgMListInsFirst, InsFirstMethod},
      {kClassMList, kMsgMListInsLast, InsLastMethod},
      {kClassMList, kMsgMListLastThat, LastThatMethod},
      {kClassMList, kMsgMListPerformEach, PerformEachMethod},
      {kClassMList, kMsgMListReplaceItem, ReplaceItemMethod},
      {kClassMList, kMsgMListSetEntry, SetEntryMethod},
      {kClassMList, kMsgMListSize, SizeMethod},
      {kClassMListExt, kMsg_Compare, ExtCompareMethod},
      {kClassMListExt, kMsgMListAdd, AddMethod},
      {kClassMListExt, kMsgMListSearch, SearchMethod},
      {kClassMListExt, kMsgNewMListSetCap, NewSetCapMethod},
      {kClassMListExt, kMsgMListAppendList, AppendListMethod},
      {kClassMListExt, kMsgMListArrange, ArrangeMethod},
      {kClassMListExt, kMsgMListReverse, ReverseMethod},
      {kClassMListExt, kMsgMListSort, SortMethod},
      {kClassMListExt, kMsgMListSwap, SwapMethod},
      {kClassULArray, kMsgMListAdd, ULAddMethod},
      {kClassULArray, kMsgMListAt, ULAtMethod},
      {kClassULArray, kMsgMListInsItem, ULInsItemMethod},
      {kClassULArray, kMsgMListSearch, ULSearchMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
