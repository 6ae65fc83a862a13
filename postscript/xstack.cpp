// XStack.
#include "postscript/xstack.h"

#include <algorithm>
#include <cstring>

#include "postscript/ps_errors.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

// Keeps a stack of object references inside one instance: a 16-bit depth, a 16-bit capacity, then
// four bytes per slot. The message handlers in the unnamed namespace pass their arguments on to
// the public functions, which do the range checks. A push retains the object and a pop releases
// it, while peek, exchange and roll leave the counts alone. Slots at or above the depth hold no
// counted reference.
constexpr int32_t kDepthOffset = 2;
constexpr int32_t kCapacityOffset = 4;
constexpr int32_t kElementsOffset = 6;
constexpr int32_t kDefaultCapacity = 500;

int16_t Load16(ObjRef stack, int32_t offset) {
  int16_t v;
  std::memcpy(&v, HandleData(stack) + offset, 2);
  return v;
}
void Store16(ObjRef stack, int32_t offset, int16_t v) {
  std::memcpy(HandleData(stack) + offset, &v, 2);
}
ObjRef Slot(ObjRef stack, int32_t i) {
  return static_cast<ObjRef>(LoadInstanceI32(stack, kElementsOffset + 4 * i));
}
void SetSlot(ObjRef stack, int32_t i, ObjRef obj) {
  StoreInstanceI32(stack, kElementsOffset + 4 * i, static_cast<int32_t>(obj));
}

intptr_t NewXStackMethod(uint32_t, MessageArgs a) { return NewXStack(a.Int(0)); }
// A capacity of 0 selects the default of 500.
intptr_t NewMethod(uint32_t, MessageArgs) { return NewXStack(0); }
intptr_t PushMethod(uint32_t self, MessageArgs a) {
  XStackPush(self, a.Obj(0));
  return 0;
}
intptr_t PopMethod(uint32_t self, MessageArgs) {
  XStackPop(self);
  return 0;
}
intptr_t PeekMethod(uint32_t self, MessageArgs a) { return XStackPeek(self, a.Int(0)); }
intptr_t ExchMethod(uint32_t self, MessageArgs) {
  XStackExch(self);
  return 0;
}
intptr_t RollMethod(uint32_t self, MessageArgs a) {
  XStackRoll(self, static_cast<int16_t>(a.Int(0)), static_cast<int16_t>(a.Int(1)));
  return 0;
}
intptr_t DepthMethod(uint32_t self, MessageArgs) { return XStackDepth(self); }
intptr_t ClearMethod(uint32_t self, MessageArgs) {
  XStackClear(self);
  return 0;
}
// Elements are released first, since the references can no longer be reached once the instance is
// freed.
intptr_t FreeMethod(uint32_t self, MessageArgs) {
  XStackClear(self);
  ObjectFree(self);
  return 0;
}

}  // namespace

ObjRef NewXStack(int32_t capacity) {
  if (capacity <= 0) capacity = kDefaultCapacity;
  // Depth and capacity are stored in 16 bits, so a larger request is cut to 32767.
  capacity = std::min(capacity, int32_t{INT16_MAX});
  const ObjRef stack = Instantiate(kClassXStack, capacity);
  Store16(stack, kCapacityOffset, static_cast<int16_t>(capacity));
  return stack;
}

int32_t XStackDepth(ObjRef stack) { return Load16(stack, kDepthOffset); }
int32_t XStackCapacity(ObjRef stack) { return Load16(stack, kCapacityOffset); }

void XStackPush(ObjRef stack, ObjRef obj) {
  const int32_t depth = XStackDepth(stack);
  if (depth >= XStackCapacity(stack)) Failure(kPsErrStackFull, 0);
  SetSlot(stack, depth, Retain(obj));
  Store16(stack, kDepthOffset, static_cast<int16_t>(depth + 1));
}

void XStackPop(ObjRef stack) {
  const int32_t depth = XStackDepth(stack);
  if (depth <= 0) Failure(kPsErrStackUnderflow, 0);
  const ObjRef obj = Slot(stack, depth - 1);
  // The depth is lowered and the slot emptied before the release, so code run by the release finds
  // the stack already without this element.
  Store16(stack, kDepthOffset, static_cast<int16_t>(depth - 1));
  SetSlot(stack, depth - 1, kNullObject);
  Release(obj);
}

ObjRef XStackPeek(ObjRef stack, int32_t i) {
  const int32_t depth = XStackDepth(stack);
  if (i < 0 || i >= depth) Failure(kPsErrStackUnderflow, 0);
  // Turns a distance from the top into a slot: with depth 5, i = 0 reads slot 4 and i = 4 reads
  // slot 0.
  return Slot(stack, depth - 1 - i);
}

void XStackExch(ObjRef stack) {
  const int32_t depth = XStackDepth(stack);
  if (depth < 2) Failure(kPsErrStackUnderflow, 0);
  // The two references only change places, so no retain or release is needed.
  const ObjRef top = Slot(stack, depth - 1);
  SetSlot(stack, depth - 1, Slot(stack, depth - 2));
  SetSlot(stack, depth - 2, top);
}

void XStackRoll(ObjRef stack, int32_t j, int32_t n) {
  if (n <= 0) Failure(kPsErrRange, 0);
  const int32_t depth = XStackDepth(stack);
  if (n > depth) Failure(kPsErrStackUnderflow, 0);
  // j positive moves the top element to the bottom of the group, once per step; the steps
  // are taken modulo n, so a huge count costs no more than n.
  const int32_t steps = ((j % n) + n) % n;
  if (steps == 0) return;
  uint8_t* group = HandleData(stack) + kElementsOffset + 4 * (depth - n);
  // Slots run from bottom to top, so the last `steps` slots move to the front of the group: a b c
  // with one step becomes c a b. Offsets are multiples of 4, which keeps each reference whole.
  std::rotate(group, group + 4 * (n - steps), group + 4 * n);
}

void XStackClear(ObjRef stack) {
  while (XStackDepth(stack) > 0) XStackPop(stack);
}

void InstallXStackMethods() {
  DefineMethod(kClassXStack, kMsgNew, NewMethod);
  DefineMethod(kClassXStack, kMsgNewXStack, NewXStackMethod);
  DefineMethod(kClassXStack, kMsgXStackPush, PushMethod);
  DefineMethod(kClassXStack, kMsgXStackPop, PopMethod);
  DefineMethod(kClassXStack, kMsgXStackPeek, PeekMethod);
  DefineMethod(kClassXStack, kMsgXStackExch, ExchMethod);
  DefineMethod(kClassXStack, kMsgXStackRoll, RollMethod);
  DefineMethod(kClassXStack, kMsgXStackDepth, DepthMethod);
  DefineMethod(kClassXStack, kMsgXStackClear, ClearMethod);
  DefineMethod(kClassXStack, kMsgFree, FreeMethod);
}
