// Lists of retained object references (`MList`, `MListExt`) that tolerate deletion while
// they are being walked, and the unretained sorted reference array `ULArray`.
//
// MList layout after the Array fields: hole count (i32), iteration depth (i32), element
// class (u16); MListExt adds the sort mode (i16). The capacity of a list is always its
// number of element slots. While a walk runs (depth above 0) a deleted element leaves a
// hole (all bits set) in its slot; the end of the outermost walk compacts the list.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

inline constexpr ObjRef kListHole = 0xFFFFFFFF;

// function(element, argument, list, index); the result is ignored by walks and ends the
// search of FirstThat/LastThat when it is not 0.
using MListFunction = intptr_t (*)(ObjRef element, void* argument, ObjRef list, int32_t index);

ObjRef NewMList(ClassId cls, ClassId element_class);
ObjRef MListAt(ObjRef list, int32_t index);          // null for a hole or a bad index
void MListInsItem(ObjRef list, int32_t index, ObjRef item);
void MListInsFirst(ObjRef list, ObjRef item);
void MListInsLast(ObjRef list, ObjRef item);
void MListDelAll(ObjRef list);
void MListDelIndex(ObjRef list, int32_t index);
void MListDelItem(ObjRef list, ObjRef item);
void MListEach(ObjRef list, MListFunction function, void* argument);
void MListPerformEach(ObjRef list, MessageId message, intptr_t argument);
ObjRef MListFirst(ObjRef list);
// Whether an element of the list is of the class or of one derived from it.
bool MListHoldsKindOf(ObjRef list, ClassId cls);
intptr_t MListFirstThat(ObjRef list, MListFunction function, void* argument);
intptr_t MListLastThat(ObjRef list, MListFunction function, void* argument);
int32_t MListIndex(ObjRef list, ObjRef item);
void MListReplaceItem(ObjRef list, ObjRef old_item, ObjRef new_item);
void MListSetEntry(ObjRef list, int32_t index, ObjRef item);
int32_t MListSize(ObjRef list);
int32_t MListHoleCount(ObjRef list);
int32_t MListDepth(ObjRef list);
void MListCompact(ObjRef list);
void MListTrim(ObjRef list);
void MListSetCapacity(ObjRef list, int32_t capacity);

void MListFreeWithElements(ObjRef list);
ObjRef MListDeepClone(ObjRef list);

// MListExt.
bool MListExtFind(ObjRef list, ObjRef item, int32_t* position);
void MListAdd(ObjRef list, ObjRef item);
ObjRef NewMListSetCap(ClassId cls, ClassId element_class, int32_t n);
void MListAppendList(ObjRef list, ObjRef other);
void MListArrange(ObjRef list, int32_t from, int32_t to);
void MListReverse(ObjRef list);
void MListSort(ObjRef list, int16_t mode);
void MListSwap(ObjRef list, int32_t i, int32_t j);
int32_t MListExtCompare(ObjRef a, ObjRef b);

// ULArray: plain 32-bit references in `_Compare` order of the objects they name.
bool ULArrayFind(ObjRef array, ObjRef item, int32_t* position);

void InstallListMethods();
