// The root class `Object`: copying, freeing, construction, chains and the default order.
#include <cstring>

#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/core/object_class.h"

// Gives objects their default behaviour as functions on handles, with thin adapters that fit them
// to the message calling form. ObjectClassMethods pairs the adapters with message numbers for
// dispatch. The perform functions ask each member for its successor by a send, so a class that
// answers kMsgObjectGetNext itself can form chains.
ObjRef ObjectClone(ObjRef obj) {
  const ObjRef copy = NewHandleCopy(HandleData(obj), HandleSize(obj));
  if (copy == kNullObject) return copy;
  // NewHandleCopy makes a bare block; the copy takes the original's class.
  SetHandleClass(copy, ClassOf(obj));
  return copy;
}

void ObjectFree(ObjRef obj) { DisposeHandle(obj); }

ObjRef ObjectNew(ClassId cls) { return Instantiate(cls, 0); }

ObjRef ObjectNewSetCap(ClassId cls, int32_t n) { return Instantiate(cls, n); }

void ObjectPerformEach(ObjRef obj, MessageId message, MessageArg argument) {
  for (ObjRef member = obj; member != kNullObject;) {
    if (RespondsTo(member, message)) {
      MethodForSend(ClassOf(member), message)(member, MessageArgs(&argument, 1));
    }
    // The successor is asked for only after the method returns, so that method must leave this
    // member alive.
    member = ObjRef(Send(member, kMsgObjectGetNext));
  }
}

void ObjectPerformFirst(ObjRef obj, MessageId message, MessageArg argument) {
  for (ObjRef member = obj; member != kNullObject;
       member = ObjRef(Send(member, kMsgObjectGetNext))) {
    if (RespondsTo(member, message)) {
      MethodForSend(ClassOf(member), message)(member, MessageArgs(&argument, 1));
      return;
    }
  }
}

int32_t ObjectCompare(ObjRef a, ObjRef b) {
  // Handle numbers give an arbitrary but stable order.
  const int64_t difference = int64_t(a) - int64_t(b);
  // The 64-bit difference can go negative: handles 5 and 9 give -4, so -1, where an unsigned
  // 32-bit subtraction would wrap to 4294967292.
  return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

namespace {

intptr_t CloneMethod(uint32_t self, MessageArgs) { return ObjectClone(self); }
intptr_t FreeMethod(uint32_t self, MessageArgs) {
  ObjectFree(self);
  return 0;
}
// For both New messages the receiver is a class number, not an object handle.
intptr_t NewMethod(uint32_t cls, MessageArgs) { return ObjectNew(ClassId(cls)); }
intptr_t NewSetCapMethod(uint32_t cls, MessageArgs args) {
  return ObjectNewSetCap(ClassId(cls), args.Int(0));
}
// Ends the chain at the object itself unless its class overrides this.
intptr_t GetNextMethod(uint32_t, MessageArgs) { return kNullObject; }
intptr_t PerformEachMethod(uint32_t self, MessageArgs args) {
  ObjectPerformEach(self, MessageId(args.Long(0)), MessageArg(args.Long(1)));
  return 0;
}
intptr_t PerformFirstMethod(uint32_t self, MessageArgs args) {
  ObjectPerformFirst(self, MessageId(args.Long(0)), MessageArg(args.Long(1)));
  return 0;
}
intptr_t CompareMethod(uint32_t self, MessageArgs args) { return ObjectCompare(self, args.Obj(0)); }

}  // namespace

std::span<const OwnMethod> ObjectClassMethods() {
  static constexpr OwnMethod kMethods[] = {
      {kMsgClone, CloneMethod},
      {kMsgFree, FreeMethod},
      {kMsgNew, NewMethod},
      {kMsgNewSetCap, NewSetCapMethod},
      {kMsgObjectGetNext, GetNextMethod},
      {kMsgObjectPerformEach, PerformEachMethod},
      {kMsgObjectPerformFirst, PerformFirstMethod},
      {kMsg_Compare, CompareMethod},
  };
  // Static storage keeps the returned span valid after the call.
  return kMethods;
}
