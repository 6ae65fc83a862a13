// The sort engine that every sorted container shares: three installed
// routines (compare the saved pivot with element i, save element i as the pivot, swap two
// elements) drive a quicksort, a Shell sort, a one-item repositioning and a binary search.
//
// compare(context, i) is positive when the pivot orders after element i, negative when
// before, 0 when equal; every sort leaves the elements ascending in that order. The context
// is the address of the container's first element. The routines and their pivot stores are
// the calling thread's own (a font is read on its own thread while the main thread's windows
// search their containers): one sort or search runs at a time on a thread; a compare routine
// that itself sorts saves and restores the routine set around it.
//
// The sorting messages of Array and Sortable (FindItem, InsertSorted, Sort, SortOneItem)
// live here as well.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

using SortCompare = int32_t (*)(void* context, int32_t i);
using SortSavePivot = void (*)(void* context, int32_t i);
using SortSwap = void (*)(void* context, int32_t i, int32_t j);

struct SortRoutines {
  SortCompare compare = nullptr;
  SortSavePivot save_pivot = nullptr;
  SortSwap swap = nullptr;
};

void SortSetRoutines(SortCompare compare, SortSavePivot save_pivot, SortSwap swap);
void SortSaveRoutines(SortRoutines* record);
void SortRestoreRoutines(const SortRoutines* record);
void SortRoutinesInit(SortRoutines* record, SortCompare compare, SortSavePivot save_pivot,
                      SortSwap swap);

// Sorts indices lo..hi.
void SortQuick(void* context, int32_t lo, int32_t hi);
// Sorts indices 0..n-1.
void SortShell(void* context, int32_t n);
// Moves element i of the sorted range 0..n-1 to its place; an equal neighbour stops it.
void SortRepositionItem(void* context, int32_t i, int32_t n);
// True and the index of an equal element, or false and the insertion position.
bool SortBinarySearch(void* context, int32_t lo, int32_t hi, int32_t* position);

// Saves the installed routines and restores them when it goes out of scope.
class SortRoutinesGuard {
 public:
  SortRoutinesGuard() { SortSaveRoutines(&saved_); }
  ~SortRoutinesGuard() { SortRestoreRoutines(&saved_); }
  SortRoutinesGuard(const SortRoutinesGuard&) = delete;
  SortRoutinesGuard& operator=(const SortRoutinesGuard&) = delete;

 private:
  SortRoutines saved_;
};

// Comparison of two signed 32-bit numbers by the sign of their difference, as the
// containers order long fields: positive when a orders after b.
inline int32_t CompareLongs(int32_t a, int32_t b) {
  const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  return d > 0 ? 1 : d < 0 ? -1 : 0;
}

// The address of element 0 of an array object (the sort context).
uint8_t* ArrayElements(ObjRef obj);

// Attaches FindItem, InsertSorted, Sort and SortOneItem to Array and Sortable.
void InstallSortMethods();

// Sortable's stored sort mode, after the Array fields (class, flags, capacity, count).
inline constexpr int32_t kSortModeOffset = 12;
inline int16_t SortableMode(ObjRef obj) { return LoadInstance<int16_t>(obj, kSortModeOffset); }
inline void SetSortableMode(ObjRef obj, int16_t mode) { StoreInstance(obj, kSortModeOffset, mode); }
