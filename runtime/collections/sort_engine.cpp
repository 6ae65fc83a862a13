// The sort engine and the sorting messages of Array and Sortable.
#include "runtime/collections/collections_context.h"
#include "runtime/collections/binary_search.h"
#include "runtime/collections/sort_engine.h"

#include <cstring>

#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

int32_t Partition(void* context, int32_t lo, int32_t hi) {
  Sorting().sort_routines.save_pivot(context, (lo + hi) >> 1);
  while (lo <= hi) {
    while (Sorting().sort_routines.compare(context, lo) > 0) ++lo;
    while (Sorting().sort_routines.compare(context, hi) < 0) --hi;
    if (lo <= hi) {
      if (lo != hi) Sorting().sort_routines.swap(context, lo, hi);
      ++lo;
      --hi;
    }
  }
  return lo;
}

// ---- Array and Sortable messages

intptr_t ArrayFindItemMethod(uint32_t self, MessageArgs args) {
  auto* index = args.Ptr<int32_t>(0);
  void* item = args.Ptr<void>(1);
  const bool fetch = args.Bool(2);
  const ClassId cls = ClassOf(self);
  const int16_t kind = IsKindOf(self, kClassSortable) ? SortableMode(self) : 0;
  Send(self, kMsgSetComparisonItem, item);
  SendToClass(cls, kMsgSetSortRoutines, kind);
  int32_t position = 0;
  const bool found =
      SortBinarySearch(ArrayElements(self), 0, ArrayGetCount(self) - 1, &position);
  if (index != nullptr) *index = position;
  if (found && fetch) Send(self, kMsgGetIndexItem, position, item);
  return found ? 1 : 0;
}

intptr_t ArrayInsertSortedMethod(uint32_t self, MessageArgs args) {
  void* item = args.Ptr<void>(0);
  const bool unique = args.Bool(1);
  int32_t index = 0;
  const bool found = Send(self, kMsgFindItem, &index, item, false) != 0;
  if (unique && found) {
    Send(self, kMsgSetIndexItem, index, item);
  } else {
    Send(self, kMsgInsertItem, index, item);
  }
  return 0;
}

intptr_t ArraySortMethod(uint32_t self, MessageArgs args) {
  int16_t kind = static_cast<int16_t>(args.Int(0));
  if (kind == -1) kind = 0;
  SendToClass(ClassOf(self), kMsgSetSortRoutines, kind);
  const int32_t n = ArrayGetCount(self);
  if (kind == 0) {
    SortShell(ArrayElements(self), n);
  } else {
    SortQuick(ArrayElements(self), 0, n - 1);
  }
  return 0;
}

intptr_t ArraySortOneItemMethod(uint32_t self, MessageArgs args) {
  const int32_t index = args.Int(0);
  int16_t kind = static_cast<int16_t>(args.Int(1));
  if (kind == -1) kind = 0;
  SendToClass(ClassOf(self), kMsgSetSortRoutines, kind);
  const int32_t n = ArrayGetCount(self);
  if (n > 1 && index >= 0 && index < n) SortRepositionItem(ArrayElements(self), index, n);
  return 0;
}

intptr_t SortableSortMethod(uint32_t self, MessageArgs args) {
  const auto mode = static_cast<int16_t>(args.Int(0));
  if (mode != -1) SetSortableMode(self, mode);
  SendToClass(ClassOf(self), kMsgSetSortRoutines, SortableMode(self));
  SortQuick(ArrayElements(self), 0, ArrayGetCount(self) - 1);
  return 0;
}

intptr_t SortableSortOneItemMethod(uint32_t self, MessageArgs args) {
  const int32_t index = args.Int(0);
  const auto mode = static_cast<int16_t>(args.Int(1));
  if (mode != -1) SetSortableMode(self, mode);
  SendToClass(ClassOf(self), kMsgSetSortRoutines, SortableMode(self));
  const int32_t n = ArrayGetCount(self);
  if (n > 1 && index >= 0 && index < n) SortRepositionItem(ArrayElements(self), index, n);
  return 0;
}

}  // namespace

void SortSetRoutines(SortCompare compare, SortSavePivot save_pivot, SortSwap swap) {
  Sorting().sort_routines = {compare, save_pivot, swap};
}

void SortSaveRoutines(SortRoutines* record) { *record = Sorting().sort_routines; }
void SortRestoreRoutines(const SortRoutines* record) { Sorting().sort_routines = *record; }

void SortRoutinesInit(SortRoutines* record, SortCompare compare, SortSavePivot save_pivot,
                      SortSwap swap) {
  *record = {compare, save_pivot, swap};
}

void SortQuick(void* context, int32_t lo, int32_t hi) {
  // The smaller part recurses, the larger one loops, so the stack stays logarithmic.
  while (lo < hi) {
    const int32_t p = Partition(context, lo, hi);
    if (p - 1 - lo < hi - p) {
      SortQuick(context, lo, p - 1);
      lo = p;
    } else {
      SortQuick(context, p, hi);
      hi = p - 1;
    }
  }
}

void SortShell(void* context, int32_t n) {
  for (int32_t gap = n >> 1; gap > 0; gap >>= 1) {
    for (int32_t i = gap; i < n; ++i) {
      for (int32_t j = i - gap; j >= 0; j -= gap) {
        Sorting().sort_routines.save_pivot(context, j);
        if (Sorting().sort_routines.compare(context, j + gap) <= 0) break;
        Sorting().sort_routines.swap(context, j, j + gap);
      }
    }
  }
}

void SortRepositionItem(void* context, int32_t i, int32_t n) {
  Sorting().sort_routines.save_pivot(context, i);
  while (i > 0 && Sorting().sort_routines.compare(context, i - 1) < 0) {
    Sorting().sort_routines.swap(context, i, i - 1);
    --i;
    Sorting().sort_routines.save_pivot(context, i);
  }
  while (i < n - 1 && Sorting().sort_routines.compare(context, i + 1) > 0) {
    Sorting().sort_routines.swap(context, i, i + 1);
    ++i;
    Sorting().sort_routines.save_pivot(context, i);
  }
}

bool SortBinarySearch(void* context, int32_t lo, int32_t hi, int32_t* position) {
  return BinarySearchWith([context](int32_t i) { return Sorting().sort_routines.compare(context, i); }, lo, hi,
                          position);
}

uint8_t* ArrayElements(ObjRef obj) { return ArrayItemPtr(HandleData(obj), 0); }

void InstallSortMethods() {
  InstallAtomMethods();
  DefineMethod(kClassArray, kMsgFindItem, ArrayFindItemMethod);
  DefineMethod(kClassArray, kMsgInsertSorted, ArrayInsertSortedMethod);
  DefineMethod(kClassArray, kMsgSort, ArraySortMethod);
  DefineMethod(kClassArray, kMsgSortOneItem, ArraySortOneItemMethod);
  DefineMethod(kClassSortable, kMsgSort, SortableSortMethod);
  DefineMethod(kClassSortable, kMsgSortOneItem, SortableSortOneItemMethod);
}
