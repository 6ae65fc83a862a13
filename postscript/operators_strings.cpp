// String, array, conversion, font and save operators.
#include <string>
#include <unordered_set>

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

// Nested procedures deeper than this are left unbound (self-containing ones included).
constexpr int kMaxBindDepth = 64;

// Rewrites the procedure in place: an executable name that currently stands for a primitive is
// replaced by that primitive, and nested procedures are treated the same way. `seen` holds
// storages rather than views, so a procedure that contains itself, directly or through another, is
// entered once and the recursion ends.
void Bind(ObjRef executive, ObjRef proc, int depth, std::unordered_set<ObjRef>& seen) {
  if (depth > kMaxBindDepth || !seen.insert(ViewStorage(proc)).second) return;
  ChargeOperations(executive, ViewCount(proc));
  for (int32_t i = 0; i < ViewCount(proc); ++i) {
    const ObjRef element = ContainerGet(proc, i);
    if (IsProc(element)) {
      Bind(executive, element, depth + 1, seen);
    } else if (element != kNullObject && IsKindOf(element, kClassMName)) {
      // An undefined name is no error here. The failed lookup is caught and the recorded failure
      // reset, so the name stays in the procedure and is looked up when it runs.
      ObjRef definition = kNullObject;
      const bool found = TryWithFrame([&] { definition = XGetDefinition(executive, element); },
                                      [](int16_t, int32_t) { SetLastFailure(0, 0); });
      // Names that stand for procedures, numbers or other values keep their late lookup, so
      // redefining them still affects a bound procedure.
      if (found && definition != kNullObject && IsKindOf(definition, kClassXPrim)) {
        ContainerPut(proc, i, definition);
      }
    }
  }
}

void Cvx(ObjRef executive) {
  OwnedRef obj(XPopAny(executive));
  if (obj.get() == kNullObject) return;
  if (IsKindOf(obj, kClassXLiteral)) {
    // A literal already holds its name object, and that name is the executable form: /a becomes a.
    XPushObject(executive, XLiteralName(obj));
  } else if (IsArrayView(obj) && !IsProc(obj)) {
    ChargeOperations(executive, ViewCount(obj));
    XPushNew(executive, ProcFromArray(obj));
  }
}

// cvs writes the text into the start of its string and gives that part of it.
void Cvs(ObjRef executive) {
  OwnedRef string(XPopObject(executive, kClassSharedString));
  OwnedRef obj(XPopAny(executive));
  const std::string text = ObjectText(obj, false);
  // Tested before anything is written, so a string that is too short keeps its contents. "true"
  // needs a string of at least 4 bytes, and exactly 4 is enough.
  if (text.size() > size_t(ViewCount(string))) Failure(kPsErrRange, 0);
  ChargeOperations(executive, ElementWork(string, static_cast<int64_t>(text.size())));
  OwnedRef part(Retain(ViewGetInterval(string, 0, static_cast<int32_t>(text.size()))));
  OwnedRef source(Retain(NewSharedString(text)));
  ViewPutInterval(part, 0, source);
  XPushObject(executive, part);
}

// Fills the array from its last index down, because the top operand belongs in the last element.
// With 1 2 3 below an array of 3, index 2 gets 3, index 1 gets 2 and index 0 gets 1.
void Astore(ObjRef executive) {
  OwnedRef array(XPopObject(executive, kClassSharedArray));
  const int32_t n = ViewCount(array);
  // The array itself is already popped, so the depth counts just the possible elements. Testing it
  // first means no element is stored when there are too few.
  if (n > XStackDepth(OperandStack(executive))) Failure(kPsErrStackUnderflow, 0);
  for (int32_t i = n - 1; i >= 0; --i) {
    // The element is popped only after the array has it, so the stack still refers to it during
    // the store.
    ContainerPut(array, i, XecutivePeek(executive, 0));
    XecutivePopN(executive, 1);
  }
  XPushObject(executive, array);
}

// Looks the directory up in systemdict on each call, so a replaced entry takes effect at once. A
// missing entry fails as undefined; a null value or one that cannot take a put fails as a type
// error.
ObjRef FontDirectory(ObjRef executive) {
  const ObjRef key = XLiteralName(Interpreter().font_directory_literal);
  const ObjRef systemdict = SystemDict(executive);
  if (Send(systemdict, kMsgMDictKnown, key) == 0) Failure(kPsErrUndefined, 0);
  const auto directory = static_cast<ObjRef>(Send(systemdict, kMsgMDictGet, key));
  if (directory == kNullObject || !RespondsTo(directory, kMsgMDictPut)) Failure(kPsErrType, 0);
  return directory;
}

void DefineFont(ObjRef executive) {
  OwnedRef font(XPopAny(executive));
  OwnedRef key(XPopAny(executive));
  if (key.get() == kNullObject) Failure(kPsErrType, 0);
  const ObjRef directory = FontDirectory(executive);
  // `DictKeyOf` turns a literal key into its name, which is the key `FindFont` looks up.
  Send(directory, kMsgMDictPut, DictKeyOf(key), font.get());
  // This second entry has a fixed key, so each definition overwrites it and it names the font
  // defined last.
  Send(directory, kMsgMDictPut, XLiteralName(Interpreter().my_font_name_literal), key.get());
  XPushObject(executive, font);
}

void FindFont(ObjRef executive) {
  OwnedRef literal(XPopObject(executive, kClassXLiteral));
  const ObjRef directory = FontDirectory(executive);
  const ObjRef key = XLiteralName(literal);
  if (Send(directory, kMsgMDictKnown, key) != 0) {
    XPushObject(executive, static_cast<ObjRef>(Send(directory, kMsgMDictGet, key)));
  } else {
    // An unknown font name is not a failure: the executive's default font takes its place.
    XPushObject(executive, StateOf(executive).default_font);
  }
}

}  // namespace

// Answers false, with the stack untouched, for a code that has no case here. Errors in a handled
// operator are raised as failures and not reported through the result.
bool RunStringOperator(ObjRef executive, uint16_t code) {
  switch (code) {
    case 13: Cvs(executive); return true;
    case 14: {  // string
      const int32_t n = XPopInteger(executive);
      if (n < 0 || n > kPsMaxStringLength) Failure(kPsErrRange, 0);
      // Size and cost are charged before the string is made, so a refused request allocates
      // nothing.
      ChargeMemory(executive, n);
      ChargeOperations(executive, n / kBytesPerOperation);
      XPushNew(executive, NewSharedStringOfSpaces(n));
      return true;
    }
    case 74: {  // array
      const int32_t n = XPopInteger(executive);
      if (n < 0 || n > kPsMaxArrayLength) Failure(kPsErrRange, 0);
      // Each element is counted as 4 bytes, so 100 elements charge 400. The product is formed in
      // 64 bits.
      ChargeMemory(executive, int64_t{n} * 4);
      ChargeOperations(executive, int64_t{n} * 4 / kBytesPerOperation);
      XPushNew(executive, NewArrayView(kClassSharedArray, n));
      return true;
    }
    case 75: {  // getinterval
      const int32_t count = XPopInteger(executive);
      const int32_t index = XPopInteger(executive);
      OwnedRef view(XPopAny(executive));
      OwnedRef part(Retain(ViewGetInterval(view, index, count)));
      ChargeOperations(executive, ElementWork(view, count));
      XPushObject(executive, part);
      return true;
    }
    case 85: {  // putinterval
      OwnedRef source(XPopAny(executive));
      const int32_t index = XPopInteger(executive);
      OwnedRef view(XPopAny(executive));
      if (!IsView(view) || !IsView(source)) Failure(kPsErrType, 0);
      ViewPutInterval(view, index, source);
      ChargeOperations(executive, ElementWork(source, ViewCount(source)));
      return true;
    }
    case 81: DefineFont(executive); return true;
    case 82: {  // bind
      // The procedure is only peeked at and stays on the stack, changed in place. Any other
      // operand is left as it is.
      const ObjRef top = XecutivePeek(executive, 0);
      std::unordered_set<ObjRef> seen;
      if (IsProc(top)) Bind(executive, top, 0, seen);
      return true;
    }
    case 83: Astore(executive); return true;
    case 84: FindFont(executive); return true;
    case 87:  // readonly, executeonly, noaccess: no access control
    case 89:
    case 90: return true;
    case 93: {  // type
      OwnedRef obj(XPopAny(executive));
      // The type is given as a class number, not as a name. Codes 94 and 103 push such numbers
      // too, so a program can compare them with this result.
      XPushInteger(executive, obj.get() == kNullObject ? ClassId{kClassObject} : ClassOf(obj));
      return true;
    }
    case 94: XPushInteger(executive, kClassXInteger); return true;
    case 95: XPushNew(executive, StandardEncodingArray()); return true;
    case 98:  // save
      // Each save pushes the same integer; the nesting is recorded in `save_depth` alone, and
      // restore does not look at the operand it pops.
      XPushInteger(executive, 42);
      ++StateOf(executive).save_depth;
      return true;
    case 99:  // restore: never below 0, so defs are dropped only while a save is open
      XecutivePopN(executive, 1);
      if (StateOf(executive).save_depth > 0) --StateOf(executive).save_depth;
      return true;
    case 100: Cvx(executive); return true;
    case 101: {  // matrix
      OwnedRef array(Retain(NewArrayView(kClassSharedArray, 6)));
      const int32_t identity[6] = {1, 0, 0, 1, 0, 0};
      for (int32_t i = 0; i < 6; ++i) ContainerPut(array, i, NewXInteger(identity[i]));
      XPushObject(executive, array);
      return true;
    }
    case 103: XPushInteger(executive, kClassSharedArray); return true;
    default: return false;
  }
}
