// Operand-stack, mark and dictionary operators.
#include <string>

#include "postscript/executive.h"
#include "postscript/executive_state.h"
#include "postscript/ps_errors.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "postscript/xstack.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

// Dictionaries made by dict may be asked for at most this many entries.
constexpr int32_t kMaxDictRequest = 65535;
// A dictionary keeps its entries sorted, so a new key moves the entries after it; moving
// this many counts as one operation.
constexpr int32_t kEntriesPerOperation = 256;

int32_t MarkDepth(ObjRef executive) {
  const ObjRef operands = OperandStack(executive);
  for (int32_t i = 0; i < XStackDepth(operands); ++i) {
    const ObjRef obj = XStackPeek(operands, i);
    if (obj != kNullObject && IsKindOf(obj, kClassXMark)) return i;
  }
  Failure(kPsErrNoMark, 0);
  return 0;
}

bool IsDict(ObjRef obj) { return obj != kNullObject && RespondsTo(obj, kMsgMDictGet); }

ObjRef TopDict(ObjRef executive) { return XStackPeek(DictStack(executive), 0); }

bool DictKnows(ObjRef dict, ObjRef key) { return Send(dict, kMsgMDictKnown, key) != 0; }

ObjRef DictValue(ObjRef dict, ObjRef key) {
  return static_cast<ObjRef>(Send(dict, kMsgMDictGet, key));
}

// The dictionary key of an operand; an empty reference cannot be a key.
ObjRef KeyOf(ObjRef obj) {
  if (obj == kNullObject) Failure(kPsErrType, 0);
  return DictKeyOf(obj);
}

// Charges the run for the entries a new key may move in the dictionary.
void ChargeInsertion(ObjRef executive, ObjRef dict, ObjRef key) {
  if (!IsKindOf(dict, kClassDict) || DictKnows(dict, key)) return;
  ChargeOperations(executive, DictGetCount(dict) / kEntriesPerOperation);
}

// The topmost dictionary of the dictionary stack that knows the key, or none.
ObjRef WhereDefined(ObjRef executive, ObjRef key) {
  const ObjRef dicts = DictStack(executive);
  for (int32_t i = 0; i < XStackDepth(dicts); ++i) {
    const ObjRef dict = XStackPeek(dicts, i);
    if (DictKnows(dict, key)) return dict;
  }
  return kNullObject;
}

void Copy(ObjRef executive) {
  const ObjRef top = XecutivePeek(executive, 0);
  if (IsView(top)) {
    OwnedRef destination(XPopAny(executive));
    OwnedRef source(XPopAny(executive));
    if (source.get() == kNullObject || !IsKindOf(source, ClassOf(destination))) {
      Failure(kPsErrType, 0);
    }
    ViewPutInterval(destination, 0, source);
    ChargeOperations(executive, ElementWork(source, ContainerLength(source)));
    XPushObject(executive, destination);
    return;
  }
  const int32_t n = XPopInteger(executive);
  if (n < 0 || n > XStackDepth(OperandStack(executive))) Failure(kPsErrStackUnderflow, 0);
  ChargeOperations(executive, n);
  for (int32_t i = 0; i < n; ++i) XecutivePushPeek(executive, n - 1);
}

void Get(ObjRef executive) {
  OwnedRef key(XPopAny(executive));
  OwnedRef container(XPopAny(executive));
  if (IsDict(container)) {
    const ObjRef k = KeyOf(key);
    if (!DictKnows(container, k)) Failure(kPsErrUndefined, 0);
    XPushObject(executive, DictValue(container, k));
    return;
  }
  if (!IsView(container)) Failure(kPsErrType, 0);
  if (key.get() == kNullObject || !IsKindOf(key, kClassXInteger)) Failure(kPsErrType, 0);
  XPushNew(executive, ContainerGet(container, XIntegerValue(key)));
}

void Put(ObjRef executive) {
  OwnedRef value(XPopAny(executive));
  OwnedRef key(XPopAny(executive));
  OwnedRef container(XPopAny(executive));
  if (container.get() != kNullObject && RespondsTo(container, kMsgMDictPut)) {
    ChargeMemory(executive, 8);
    ChargeInsertion(executive, container, KeyOf(key));
    Send(container, kMsgMDictPut, KeyOf(key), value.get());
    return;
  }
  if (!IsView(container)) Failure(kPsErrType, 0);
  if (key.get() == kNullObject || !IsKindOf(key, kClassXInteger)) Failure(kPsErrType, 0);
  ContainerPut(container, XIntegerValue(key), value);
}

void Length(ObjRef executive) {
  OwnedRef obj(XPopAny(executive));
  if (IsDict(obj)) {
    XPushInteger(executive, DictGetCount(obj));
  } else if (IsView(obj)) {
    XPushInteger(executive, ViewCount(obj));
  } else if (obj.get() != kNullObject && IsKindOf(obj, kClassMName)) {
    XPushInteger(executive, MStrLength(obj));
  } else if (obj.get() != kNullObject && IsKindOf(obj, kClassXLiteral)) {
    XPushInteger(executive, MStrLength(XLiteralName(obj)));
  } else {
    Failure(kPsErrType, 0);
  }
}

}  // namespace

bool RunStackOperator(ObjRef executive, uint16_t code) {
  const ObjRef operands = OperandStack(executive);
  switch (code) {
    case 0:  // pop
    case 8:  // inspect
      XStackPop(operands);
      return true;
    case 1: XStackExch(operands); return true;
    case 2: XecutivePushPeek(executive, 0); return true;
    case 3: Copy(executive); return true;
    case 4: {  // index
      const int32_t n = XPopInteger(executive);
      if (n < 0) Failure(kPsErrStackUnderflow, 0);
      XecutivePushPeek(executive, n);
      return true;
    }
    case 5: {  // roll
      const int32_t j = XPopInteger(executive);
      const int32_t n = XPopInteger(executive);
      XecutiveRoll(executive, j, n);
      return true;
    }
    case 6: XStackClear(operands); return true;
    case 7: XPushInteger(executive, XStackDepth(operands)); return true;
    case 16:  // mark
    case 29:  // [
      XPushObject(executive, GetXMark());
      return true;
    case 17: XecutivePopN(executive, MarkDepth(executive) + 1); return true;
    case 18: XPushInteger(executive, MarkDepth(executive)); return true;
    case 19: XPushNew(executive, NewPsNull()); return true;
    case 30: XecutiveBuildArray(executive, kClassSharedArray); return true;
    case 32: XPushBoolean(executive, true); return true;
    case 33: XPushBoolean(executive, false); return true;
    default: return false;
  }
}

bool RunDictOperator(ObjRef executive, uint16_t code) {
  switch (code) {
    case 20: {  // dict: the size is only checked, dictionaries grow as they need
      OwnedRef size(XPopObject(executive, kClassXInteger));
      if (XIntegerValue(size) < 0 || XIntegerValue(size) > kMaxDictRequest) {
        Failure(kPsErrRange, 0);
      }
      ChargeMemory(executive, 64);
      XPushNew(executive, NewDict(kClassOODict, 0));
      return true;
    }
    case 21: {  // begin
      OwnedRef dict(XPopObject(executive, kClassOODict));
      XStackPush(DictStack(executive), dict);
      return true;
    }
    case 22:  // end
      if (XStackDepth(DictStack(executive)) <= 2) Failure(kPsErrDictStack, 0);
      XStackPop(DictStack(executive));
      return true;
    case 23: {  // def
      OwnedRef value(XPopAny(executive));
      OwnedRef key(XPopAny(executive));
      if (StateOf(executive).save_depth > 0) return true;
      ChargeMemory(executive, 8);
      ChargeInsertion(executive, TopDict(executive), KeyOf(key));
      Send(TopDict(executive), kMsgMDictPut, KeyOf(key), value.get());
      return true;
    }
    case 24: {  // load
      OwnedRef key(XPopAny(executive));
      XPushObject(executive, XGetDefinition(executive, KeyOf(key)));
      return true;
    }
    case 25: Get(executive); return true;
    case 26: XPushInteger(executive, XStackDepth(DictStack(executive))); return true;
    case 27: {  // store
      OwnedRef value(XPopAny(executive));
      OwnedRef key(XPopAny(executive));
      const ObjRef dict = WhereDefined(executive, KeyOf(key));
      if (dict == kNullObject) Failure(kPsErrUndefined, 0);
      Send(dict, kMsgMDictPut, KeyOf(key), value.get());
      return true;
    }
    case 28: Put(executive); return true;
    case 44: XPushObject(executive, SystemDict(executive)); return true;
    case 45: XPushObject(executive, UserDict(executive)); return true;
    case 46: XPushObject(executive, TopDict(executive)); return true;
    case 47: {  // known
      OwnedRef key(XPopAny(executive));
      OwnedRef dict(XPopObject(executive, kClassOODict));
      XPushBoolean(executive, DictKnows(dict, KeyOf(key)));
      return true;
    }
    case 48: {  // where
      OwnedRef key(XPopAny(executive));
      const ObjRef dict = WhereDefined(executive, KeyOf(key));
      if (dict != kNullObject) XPushObject(executive, dict);
      XPushBoolean(executive, dict != kNullObject);
      return true;
    }
    case 49: Length(executive); return true;
    case 96: {  // internaldict
      XecutivePopN(executive, 1);
      XPushObject(executive, SystemDict(executive));
      return true;
    }
    case 102:  // maxlength
      XecutivePopN(executive, 1);
      XPushInteger(executive, 4096);
      return true;
    default: return false;
  }
}
