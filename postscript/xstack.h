// The interpreter's stacks (`XStack`): a fixed capacity of retained object references,
// slot 0 the bottom. An element may be an empty reference.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

// A stack of `capacity` elements (500 when capacity is 0 or below).
ObjRef NewXStack(int32_t capacity);
int32_t XStackDepth(ObjRef stack);
int32_t XStackCapacity(ObjRef stack);
// Raises 1001 when full.
void XStackPush(ObjRef stack, ObjRef obj);
// Raises 1002 when empty; the element is released.
void XStackPop(ObjRef stack);
// The element i places below the top (0 = the top), not retained; 1002 beyond the depth.
ObjRef XStackPeek(ObjRef stack, int32_t i);
void XStackExch(ObjRef stack);
// Rolls the top n elements by j steps (j taken modulo n); n of 0 or below raises 1000,
// n above the depth 1002.
void XStackRoll(ObjRef stack, int32_t j, int32_t n);
void XStackClear(ObjRef stack);

void InstallXStackMethods();
