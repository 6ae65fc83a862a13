// Numbers, booleans, the mark, literals, primitives, files, transforms, stored classes.
#include "postscript/ps_objects.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "postscript/method_rows.h"
#include "postscript/ps_errors.h"
#include "postscript/ps_views.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/value_objects.h"
#include "runtime/numeric/xform.h"

namespace {

// Field offsets after the class word (and the AtomFlags word of Atom's descendants).
constexpr int32_t kAtomFields = 4;
// A primitive's fields start right after the 2-byte class word: the message takes bytes 2 to 5,
// the code bytes 6 and 7, and the name pointer starts at 8.
constexpr int32_t kPrimMessageOffset = 2;
constexpr int32_t kPrimCodeOffset = 6;
constexpr int32_t kPrimNameOffset = 8;
constexpr int32_t kFileHandleOffset = 2;
constexpr int32_t kXformOffset = 4;
// The matrix has 28 bytes from offset 4, so the inverse starts at 32. The accessors copy
// `sizeof(XformRecord)` bytes, so a larger record would run into the inverse.
constexpr int32_t kXformInverseOffset = 4 + 28;

constexpr DictKind kLongLong{false, false};

// Objects that exist once and are handed out again and again. A non-null `integers` also serves as
// the sign that the whole set has been created. Because the table holds no count on its integers,
// an integer can still be freed, and `IntFreeMethod` must then take it out.
struct Shared {
  ObjRef integers = kNullObject;  // LLDict value -> XInteger, not counting
  ObjRef real_zero = kNullObject;
  ObjRef yes = kNullObject;
  ObjRef no = kNullObject;
  ObjRef mark = kNullObject;
};
Shared g_shared;

// Gives the object the permanent count. Objects marked this way are taken down by
// `DisposeSharedObjects`, which disposes of their handles directly.
ObjRef MakePermanent(ObjRef obj) {
  SetCountWord(obj, kPermanentCount);
  return obj;
}


bool IsInteger(ObjRef obj) { return obj != kNullObject && IsKindOf(obj, kClassXInteger); }

// Keeps the low 32 bits, so integer results wrap around: 2147483647 + 1 is 2147483648 in 64 bits
// and comes out as -2147483648.
int32_t WrapInt(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// A double converted to a 32-bit integer, truncated toward zero; refused outside the range.
int32_t CheckedTruncate(double x) {
  // Both bounds are exclusive and lie one past the integer limits, so 2147483647.9 still gives
  // 2147483647 while 2147483648.0 is refused. The test is written in the negative so that NaN,
  // which fails every comparison, is refused too; casting such values would be undefined.
  if (!(x > -2147483649.0 && x < 2147483648.0)) Failure(kPsErrRange, 0);
  return static_cast<int32_t>(x);
}

// ---- Number messages

intptr_t NumAddMethod(uint32_t self, MessageArgs a) { return NumAdd(self, a.Obj(0)); }
intptr_t NumSubMethod(uint32_t self, MessageArgs a) { return NumSub(self, a.Obj(0)); }
intptr_t NumMulMethod(uint32_t self, MessageArgs a) { return NumMul(self, a.Obj(0)); }
intptr_t NumDivMethod(uint32_t self, MessageArgs a) { return NumDiv(self, a.Obj(0)); }

// Two integers are compared exactly, and any other pair of numbers as doubles, so 1 and 1.0 are
// equal. If one side is NaN, neither test holds and the answer is 0.
int32_t CompareNumbers(ObjRef a, ObjRef b) {
  if (IsInteger(a) && IsInteger(b)) {
    const int32_t x = XIntegerValue(a), y = XIntegerValue(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (b != kNullObject && IsNumber(b)) {
    const double x = NumGetReal(a), y = NumGetReal(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // A null or non-number on the right falls back to the general object comparison instead of
  // raising a type error.
  return ObjectCompare(a, b);
}
intptr_t NumCompareMethod(uint32_t self, MessageArgs a) { return CompareNumbers(self, a.Obj(0)); }

intptr_t IntNewMethod(uint32_t, MessageArgs) { return NewXInteger(0); }
intptr_t IntNewXIntegerMethod(uint32_t, MessageArgs a) { return NewXInteger(a.Int(0)); }
// Takes the integer out of the shared table before its storage goes; otherwise `NewXInteger` would
// hand out a dead handle for the same value.
intptr_t IntFreeMethod(uint32_t self, MessageArgs) {
  const int32_t v = XIntegerValue(self);
  const auto key = static_cast<uint32_t>(v);
  // The entry is removed only if it is this very object. An integer that outlived
  // `DisposeSharedObjects` may find no table, or a new table with another object under its value,
  // and that entry must stay.
  if (g_shared.integers != kNullObject && FlatDictKnown(g_shared.integers, kLongLong, key) &&
      FlatDictGet(g_shared.integers, kLongLong, key) == self) {
    FlatDictRemove(g_shared.integers, kLongLong, key);
  }
  ObjectFree(self);
  return 0;
}
intptr_t IntAbsMethod(uint32_t self, MessageArgs) {
  const int32_t v = XIntegerValue(self);
  // A value that is not negative is answered as the same object. The negation is done in 64 bits
  // and wrapped, so the absolute value of -2147483648 is -2147483648 again.
  return v >= 0 ? self : NewXInteger(WrapInt(-int64_t{v}));
}
intptr_t IntNegMethod(uint32_t self, MessageArgs) {
  return NewXInteger(WrapInt(-int64_t{XIntegerValue(self)}));
}
// Serves floor, ceiling, round and truncate of integers, which are already whole; no new object is
// made.
intptr_t SelfMethod(uint32_t self, MessageArgs) { return self; }
intptr_t IntGetIntegerMethod(uint32_t self, MessageArgs) { return XIntegerValue(self); }
intptr_t IntGetMRealMethod(uint32_t self, MessageArgs) { return NumGetMReal(self); }
intptr_t IntGetRealMethod(uint32_t self, MessageArgs a) {
  if (auto* out = a.Ptr<double>(0)) *out = XIntegerValue(self);
  return 0;
}

// Writes to the buffer in argument 1, or nowhere if it is null. No size is passed, so the caller
// must supply 260 bytes: up to 259 of text and the terminating zero. `ObjectText` provides exactly
// that.
void WriteText(const MessageArgs& a, const std::string& text) {
  if (char* out = a.Ptr<char>(1)) {
    const size_t n = std::min<size_t>(text.size(), 259);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
}
// Output beyond 63 characters would be cut by `snprintf`; the formats used here, a 32-bit integer
// and %g, stay well below that.
std::string Formatted(const char* format, auto value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}
intptr_t IntGetStringMethod(uint32_t self, MessageArgs a) {
  WriteText(a, Formatted("%ld", long{XIntegerValue(self)}));
  return 0;
}

intptr_t RealNewMethod(uint32_t, MessageArgs) { return NewXReal(0.0); }
intptr_t RealNewXRealMethod(uint32_t, MessageArgs a) { return NewXReal(a.Real(0)); }
intptr_t RealAbsMethod(uint32_t self, MessageArgs) { return NewXReal(std::fabs(XRealValue(self))); }
intptr_t RealNegMethod(uint32_t self, MessageArgs) { return NewXReal(-XRealValue(self)); }
intptr_t RealFloorMethod(uint32_t self, MessageArgs) { return NewXReal(std::floor(XRealValue(self))); }
intptr_t RealCeilingMethod(uint32_t self, MessageArgs) { return NewXReal(std::ceil(XRealValue(self))); }
intptr_t RealRoundMethod(uint32_t self, MessageArgs) {
  // Halves go up, not away from zero: 2.5 gives 3, but -2.5 gives floor(-2.0), which is -2.
  // `std::round` would give -3.
  return NewXReal(std::floor(XRealValue(self) + 0.5));
}
intptr_t RealTruncateMethod(uint32_t self, MessageArgs) {
  const double x = XRealValue(self);
  // Rounds toward zero and keeps a real result: -1.5 gives -1.0 and 1.5 gives 1.0. Since no
  // integer is involved, large values are not refused here.
  return NewXReal(x < 0 ? std::ceil(x) : std::floor(x));
}
intptr_t RealGetIntegerMethod(uint32_t self, MessageArgs) { return CheckedTruncate(XRealValue(self)); }
intptr_t RealGetMRealMethod(uint32_t self, MessageArgs) { return NumGetMReal(self); }
intptr_t RealGetRealMethod(uint32_t self, MessageArgs a) {
  if (auto* out = a.Ptr<double>(0)) *out = XRealValue(self);
  return 0;
}
intptr_t RealGetStringMethod(uint32_t self, MessageArgs a) {
  // %g keeps six significant digits and drops trailing zeros, so 3.14159265 prints as 3.14159 and
  // 2.0 prints as 2, just like an integer.
  WriteText(a, Formatted("%g", XRealValue(self)));
  return 0;
}

intptr_t BoolGetXBooleanMethod(uint32_t, MessageArgs a) { return GetXBoolean(a.Bool(0)); }
// Also registered for `kMsgXNumGetInteger`, so a boolean asked for its integer answers 1 or 0.
intptr_t BoolGetValueMethod(uint32_t self, MessageArgs) { return XBooleanValue(self) ? 1 : 0; }
intptr_t BoolGetStringMethod(uint32_t self, MessageArgs a) {
  WriteText(a, XBooleanValue(self) ? "true" : "false");
  return 0;
}

intptr_t MarkGetMethod(uint32_t, MessageArgs) { return GetXMark(); }
intptr_t MarkGetStringMethod(uint32_t, MessageArgs a) {
  WriteText(a, "mark");
  return 0;
}

intptr_t LiteralNewMethod(uint32_t, MessageArgs a) { return NewXLiteral(a.Obj(0)); }
// Answering the key message is what makes `DictKeyOf` treat /a and the name a as one dictionary
// key.
intptr_t LiteralKeyMethod(uint32_t self, MessageArgs) { return XLiteralName(self); }
// Gives back the count on the name that `NewXLiteral` took. The field is cleared before the
// release, so the literal never refers to a name that may already be gone.
intptr_t LiteralFreeMethod(uint32_t self, MessageArgs) {
  const ObjRef name = XLiteralName(self);
  StoreInstance<uint32_t>(self, kAtomFields, 0);
  Release(name);
  ObjectFree(self);
  return 0;
}
// Literals compare by their names, so /a /a eq holds although each token makes a literal.
intptr_t LiteralCompareMethod(uint32_t self, MessageArgs a) {
  const ObjRef other = a.Obj(0);
  const ObjRef key = other == kNullObject ? kNullObject : DictKeyOf(other);
  // The other side is reduced to its key first, so a literal also equals a plain name with the
  // same text. Whatever does not reduce to a name is compared as a general object.
  if (key != kNullObject && IsKindOf(key, kClassMName)) return CompareObjects(XLiteralName(self), key);
  return ObjectCompare(self, other);
}
intptr_t LiteralGetStringMethod(uint32_t self, MessageArgs a) {
  WriteText(a, "/" + std::string(MStrView(XLiteralName(self))));
  return 0;
}

intptr_t PrimNewMethod(uint32_t, MessageArgs a) {
  return NewXPrim(static_cast<MessageId>(a.Int(0)), static_cast<uint16_t>(a.Int(1)),
                  a.Ptr<const char>(2));
}
// Sends the primitive's message to the executive when its class implements it; otherwise
// nothing happens.
intptr_t PrimExecMethod(uint32_t self, MessageArgs a) {
  const ObjRef executive = a.Obj(0);
  if (!RespondsTo(executive, XPrimMessage(self))) return 0;
  // The code travels as the argument, so one message can serve many operators and the receiver
  // picks the operator by code.
  return Send(executive, XPrimMessage(self), XPrimCode(self));
}
intptr_t PrimGetStringMethod(uint32_t self, MessageArgs a) {
  const char* name = XPrimName(self);
  // With the flag set, a primitive named add is written as --add--; without it, as add.
  WriteText(a, a.Bool(0) ? "--" + std::string(name) + "--" : std::string(name));
  return 0;
}

intptr_t StoredNewMethod(uint32_t, MessageArgs a) {
  return NewStoredClass(static_cast<uint16_t>(a.Int(0)));
}
intptr_t StoredGetMethod(uint32_t self, MessageArgs) { return StoredClassNumber(self); }

intptr_t FileOpenMethod(uint32_t self, MessageArgs a) {
  XFileOpen(self, a.Ptr<const char>(0), a.Ptr<const char>(1));
  return 0;
}
intptr_t FileWriteMethod(uint32_t self, MessageArgs a) {
  XFileWrite(self, a.Ptr<const void>(0), static_cast<size_t>(a.Long(1)));
  return 0;
}
intptr_t FileCloseMethod(uint32_t self, MessageArgs) {
  XFileClose(self);
  return 0;
}
intptr_t FileFreeMethod(uint32_t self, MessageArgs) {
  // The stream must be closed while the object can still be read, or the open `FILE` would be lost
  // with it.
  XFileClose(self);
  ObjectFree(self);
  return 0;
}

// No matrix is given, so the new transform starts as the identity.
intptr_t XformNewMethod(uint32_t, MessageArgs) { return NewXform(nullptr); }
intptr_t XformNewXformMethod(uint32_t, MessageArgs a) {
  return NewXform(a.Ptr<const XformRecord>(0));
}
intptr_t XformGetMatrixMethod(uint32_t self, MessageArgs a) {
  if (auto* out = a.Ptr<XformRecord>(0)) XformGetMatrix(self, *out);
  return 0;
}
intptr_t XformGetInverseMethod(uint32_t self, MessageArgs a) {
  if (auto* out = a.Ptr<XformRecord>(0)) XformGetInverseMatrix(self, *out);
  return 0;
}
intptr_t XformSetMatrixMethod(uint32_t self, MessageArgs a) {
  XformSetMatrix(self, a.Ptr<const XformRecord>(0));
  return 0;
}
// Applies the current transform first and t after it.
intptr_t XformTransformMethod(uint32_t self, MessageArgs a) {
  const auto* t = a.Ptr<const XformRecord>(0);
  // A null argument leaves the transform as it is, unlike setting a null matrix, which resets it
  // to the identity.
  if (t == nullptr) return 0;
  TransformRecord copy{};
  TransformCopy(*t, copy.xf);
  XformRecord plain{};
  TransformTo2D(copy.xf, plain);
  XformRecord current{};
  XformGetMatrix(self, current);
  // The product is left in `plain`, which is then stored through `XformSetMatrix` so that the kept
  // inverse is renewed along with the matrix.
  XformConcat(current, plain);
  XformSetMatrix(self, &plain);
  return 0;
}

// One row for each class and message. Arithmetic and comparison sit on the common number class and
// so serve integers and reals alike, while sign, rounding and conversion have rows per class. A
// new method takes effect only once it has a row here.
constexpr MethodRow kMethods[] = {
    {kClassXNumber, kMsgXNumAdd, NumAddMethod},
    {kClassXNumber, kMsgXNumSub, NumSubMethod},
    {kClassXNumber, kMsgXNumMul, NumMulMethod},
    {kClassXNumber, kMsgXNumDiv, NumDivMethod},
    {kClassXNumber, kMsg_Compare, NumCompareMethod},
    {kClassXInteger, kMsgNew, IntNewMethod},
    {kClassXInteger, kMsgNewXInteger, IntNewXIntegerMethod},
    {kClassXInteger, kMsgFree, IntFreeMethod},
    {kClassXInteger, kMsgXNumAbs, IntAbsMethod},
    {kClassXInteger, kMsgXNumNeg, IntNegMethod},
    {kClassXInteger, kMsgXNumFloor, SelfMethod},
    {kClassXInteger, kMsgXNumCeiling, SelfMethod},
    {kClassXInteger, kMsgXNumRound, SelfMethod},
    {kClassXInteger, kMsgXNumTruncate, SelfMethod},
    {kClassXInteger, kMsgXNumGetInteger, IntGetIntegerMethod},
    {kClassXInteger, kMsgXNumGetMReal, IntGetMRealMethod},
    {kClassXInteger, kMsgXNumGetReal, IntGetRealMethod},
    {kClassXInteger, kMsgXObjGetString, IntGetStringMethod},
    {kClassXReal, kMsgNew, RealNewMethod},
    {kClassXReal, kMsgNewXReal, RealNewXRealMethod},
    {kClassXReal, kMsgXNumAbs, RealAbsMethod},
    {kClassXReal, kMsgXNumNeg, RealNegMethod},
    {kClassXReal, kMsgXNumFloor, RealFloorMethod},
    {kClassXReal, kMsgXNumCeiling, RealCeilingMethod},
    {kClassXReal, kMsgXNumRound, RealRoundMethod},
    {kClassXReal, kMsgXNumTruncate, RealTruncateMethod},
    {kClassXReal, kMsgXNumGetInteger, RealGetIntegerMethod},
    {kClassXReal, kMsgXNumGetMReal, RealGetMRealMethod},
    {kClassXReal, kMsgXNumGetReal, RealGetRealMethod},
    {kClassXReal, kMsgXObjGetString, RealGetStringMethod},
    {kClassXBoolean, kMsgGetXBoolean, BoolGetXBooleanMethod},
    {kClassXBoolean, kMsgXBoolGetValue, BoolGetValueMethod},
    {kClassXBoolean, kMsgXNumGetInteger, BoolGetValueMethod},
    {kClassXBoolean, kMsgXObjGetString, BoolGetStringMethod},
    {kClassXMark, kMsgGetXMark, MarkGetMethod},
    {kClassXMark, kMsgXObjGetString, MarkGetStringMethod},
    {kClassXLiteral, kMsgNewXLiteral, LiteralNewMethod},
    {kClassXLiteral, kMsgXObjKey, LiteralKeyMethod},
    {kClassXLiteral, kMsgFree, LiteralFreeMethod},
    {kClassXLiteral, kMsg_Compare, LiteralCompareMethod},
    {kClassXLiteral, kMsgXObjGetString, LiteralGetStringMethod},
    {kClassXPrim, kMsgNewXPrim, PrimNewMethod},
    {kClassXPrim, kMsgXObjExec, PrimExecMethod},
    {kClassXPrim, kMsgXObjGetString, PrimGetStringMethod},
    {kClassStoredClass, kMsgNewStoredClass, StoredNewMethod},
    {kClassStoredClass, kMsgGetStoredClass, StoredGetMethod},
    {kClassXFile, kMsgNew, [](uint32_t, MessageArgs) -> intptr_t { return NewXFile(); }},
    {kClassXFile, kMsgXFileOpen, FileOpenMethod},
    {kClassXFile, kMsgXFileWrite, FileWriteMethod},
    {kClassXFile, kMsgXFileClose, FileCloseMethod},
    {kClassXFile, kMsgFree, FileFreeMethod},
    {kClassXform, kMsgNew, XformNewMethod},
    {kClassXform, kMsgNewXform, XformNewXformMethod},
    {kClassXform, kMsgXformGetMatrix, XformGetMatrixMethod},
    {kClassXform, kMsgXformGetInverseMatrix, XformGetInverseMethod},
    {kClassXform, kMsgXformSetMatrix, XformSetMatrixMethod},
    {kClassXform, kMsgTransform, XformTransformMethod},
};

}  // namespace

// ---- Construction

ObjRef NewXInteger(int32_t value) {
  InitSharedObjects();
  const auto key = static_cast<uint32_t>(value);
  // One live object is kept for each value, so equal integers share a handle. The key is the
  // value's bit pattern: -1 is stored under 4294967295.
  if (FlatDictKnown(g_shared.integers, kLongLong, key)) {
    return static_cast<ObjRef>(FlatDictGet(g_shared.integers, kLongLong, key));
  }
  const ObjRef obj = Instantiate(kClassXInteger, 0);
  StoreInstance<int32_t>(obj, kAtomFields, value);
  // If the table cannot take the entry, the new object is disposed of, since nothing else refers
  // to it yet.
  WithCleanupOnFailure([&] { FlatDictPut(g_shared.integers, kLongLong, key, obj); },
                       [&] { DisposeHandle(obj); });
  return obj;
}

ObjRef NewXReal(double value) {
  // Only positive zero is shared. Negative zero equals 0.0 in a comparison, so its sign bit is
  // tested and it gets an object of its own. The null test lets `InitSharedObjects` create the
  // shared zero through this same function.
  if (value == 0.0 && !std::signbit(value) && g_shared.real_zero != kNullObject) {
    return g_shared.real_zero;
  }
  const ObjRef obj = Instantiate(kClassXReal, 0);
  StoreInstance<double>(obj, kAtomFields, value);
  return obj;
}

ObjRef GetXBoolean(bool value) {
  InitSharedObjects();
  return value ? g_shared.yes : g_shared.no;
}

ObjRef GetXMark() {
  InitSharedObjects();
  return g_shared.mark;
}

ObjRef NewXLiteral(ObjRef name) {
  const ObjRef obj = Instantiate(kClassXLiteral, 0);
  // The literal keeps its own count on the name until `LiteralFreeMethod` releases it.
  StoreInstance<uint32_t>(obj, kAtomFields, Retain(name));
  return obj;
}

ObjRef NewXLiteralText(std::string_view text) {
  return NewXLiteral(FindMName(kClassMName, text));
}

ObjRef NewXPrim(MessageId message, uint16_t code, const char* name) {
  const ObjRef obj = Instantiate(kClassXPrim, 0);
  StoreInstance<uint32_t>(obj, kPrimMessageOffset, message);
  StoreInstance<uint16_t>(obj, kPrimCodeOffset, code);
  // Only the pointer is stored, so the text must outlive the primitive. A null name becomes an
  // empty text, which lets `PrimGetStringMethod` build a string from it without a test.
  StoreInstance<const char*>(obj, kPrimNameOffset, name == nullptr ? "" : name);
  return obj;
}

ObjRef NewStoredClass(uint16_t cls) {
  const ObjRef obj = Instantiate(kClassStoredClass, 0);
  StoreInstance<uint16_t>(obj, kAtomFields, cls);
  return obj;
}

ObjRef NewXform(const XformRecord* t) {
  const ObjRef obj = Instantiate(kClassXform, 0);
  // Fills in both the matrix and its inverse; a null `t` gives the identity for both.
  XformSetMatrix(obj, t);
  return obj;
}

// A real object of the base class, which containers and stacks can tell from the null handle.
ObjRef NewPsNull() { return Instantiate(kClassObject, 0); }

ObjRef NewXFile() { return Instantiate(kClassXFile, 0); }

// ---- Accessors

int32_t XIntegerValue(ObjRef integer) { return LoadInstance<int32_t>(integer, kAtomFields); }
// These accessors read a field at a fixed offset and do not test the class themselves. The caller
// must already know what the object is, or bytes of another layout are read as a value.
double XRealValue(ObjRef real) { return LoadInstance<double>(real, kAtomFields); }
bool XBooleanValue(ObjRef boolean) { return LoadInstance<uint8_t>(boolean, kAtomFields) != 0; }
ObjRef XLiteralName(ObjRef literal) { return LoadInstance<uint32_t>(literal, kAtomFields); }
MessageId XPrimMessage(ObjRef prim) { return LoadInstance<uint32_t>(prim, kPrimMessageOffset); }
uint16_t XPrimCode(ObjRef prim) { return LoadInstance<uint16_t>(prim, kPrimCodeOffset); }
const char* XPrimName(ObjRef prim) { return LoadInstance<const char*>(prim, kPrimNameOffset); }
uint16_t StoredClassNumber(ObjRef stored) { return LoadInstance<uint16_t>(stored, kAtomFields); }

// ---- Numbers

bool IsNumber(ObjRef obj) { return obj != kNullObject && IsKindOf(obj, kClassXNumber); }

int32_t NumGetInteger(ObjRef number) {
  if (!IsNumber(number)) Failure(kPsErrType, 0);
  // The answer comes from the number's own class: an integer gives its value, and a real is
  // truncated and fails with a range error if it does not fit in 32 bits.
  return static_cast<int32_t>(Send(number, kMsgXNumGetInteger));
}

double NumGetReal(ObjRef number) {
  if (!IsNumber(number)) Failure(kPsErrType, 0);
  // Integers and reals are read directly, without a message. Other kinds of number are asked
  // through the message, which writes its answer to `x`.
  if (IsInteger(number)) return XIntegerValue(number);
  if (IsKindOf(number, kClassXReal)) return XRealValue(number);
  double x = 0.0;
  Send(number, kMsgXNumGetReal, &x);
  return x;
}

Fixed NumGetMReal(ObjRef number) {
  // This class already carries a fixed-point value, which is passed on without a detour through
  // double.
  if (IsKindOf(number, kClassZoviReal)) return MRealValue(number);
  // Coordinates outside the 16.16 range are refused rather than wrapped.
  const double scaled = NumGetReal(number) * 65536.0;
  // 1.5 becomes 98304. The scaled value must fit in 32 bits, so -32768 is still accepted while
  // 32768 would be 2147483648 and is refused. Fractions finer than 1/65536 are cut toward zero.
  return CheckedTruncate(scaled);
}

namespace {
// Stays in integers only if both operands are integers; otherwise both are read as doubles and the
// result is real, with a type error for a non-number. The integer operation runs in 64 bits, where
// it cannot overflow, and is then wrapped: 65536 * 65536 is 4294967296 and comes out as 0. An
// overflow does not turn into a real.
template <class IntOp, class RealOp>
ObjRef Arithmetic(ObjRef a, ObjRef b, IntOp int_op, RealOp real_op) {
  if (IsInteger(a) && IsInteger(b)) {
    return NewXInteger(WrapInt(int_op(int64_t{XIntegerValue(a)}, int64_t{XIntegerValue(b)})));
  }
  return NewXReal(real_op(NumGetReal(a), NumGetReal(b)));
}
}  // namespace

ObjRef NumAdd(ObjRef a, ObjRef b) {
  return Arithmetic(a, b, [](int64_t x, int64_t y) { return x + y; },
                    [](double x, double y) { return x + y; });
}
ObjRef NumSub(ObjRef a, ObjRef b) {
  return Arithmetic(a, b, [](int64_t x, int64_t y) { return x - y; },
                    [](double x, double y) { return x - y; });
}
ObjRef NumMul(ObjRef a, ObjRef b) {
  return Arithmetic(a, b, [](int64_t x, int64_t y) { return x * y; },
                    [](double x, double y) { return x * y; });
}
// Division gives a real even for two integers: 7 by 2 is 3.5, and 4 by 2 is the real 2.0.
ObjRef NumDiv(ObjRef a, ObjRef b) { return NewXReal(NumGetReal(a) / NumGetReal(b)); }

// ---- Keys and text

ObjRef DictKeyOf(ObjRef obj) {
  // An object that does not answer the key message, or null, is its own key.
  if (obj != kNullObject && RespondsTo(obj, kMsgXObjKey)) {
    return static_cast<ObjRef>(Send(obj, kMsgXObjKey));
  }
  return obj;
}

// Tries the sources of text in order: the object's own text message, then a name, then a string.
// The flag asks for the marked form, such as the slash before a name, and also selects the text
// for objects that have none.
std::string ObjectText(ObjRef obj, bool flag) {
  if (obj == kNullObject) return "null";
  if (RespondsTo(obj, kMsgXObjGetString)) {
    // The size matches the 259 bytes and terminator that `WriteText` may write; a smaller buffer
    // would be overrun.
    char buffer[260] = {};
    Send(obj, kMsgXObjGetString, flag ? 1 : 0, buffer);
    return buffer;
  }
  if (IsKindOf(obj, kClassMName)) {
    // Cut to 258 so that the text with its slash has at most 259 characters, the same limit as
    // above.
    std::string text(MStrView(obj).substr(0, 258));
    return flag ? "/" + text : text;
  }
  if (RespondsTo(obj, kMsgMStrGet)) {
    char buffer[256] = {};
    Send(obj, kMsgMStrGet, buffer, 256);
    return buffer;
  }
  // The marked text is "-", four question marks, "-".
  return flag ? std::string("-") + std::string(4, '?') + "-" : "--nostringval--";
}

// ---- Files

void XFileOpen(ObjRef file, const char* name, const char* access) {
  // An earlier stream is closed first so that reopening does not lose it. If the new open fails,
  // the object is therefore left closed and not with its old file.
  XFileClose(file);
  std::FILE* f = std::fopen(name == nullptr ? "" : name, access == nullptr ? "r" : access);
  if (f == nullptr) Failure(kPsErrFile, 0);
  StoreInstance<std::FILE*>(file, kFileHandleOffset, f);
}

void XFileWrite(ObjRef file, const void* data, size_t n) {
  std::FILE* f = LoadInstance<std::FILE*>(file, kFileHandleOffset);
  // A closed file and an incomplete write raise the same failure. Part of the data may already
  // have been written by then.
  if (f == nullptr || std::fwrite(data, 1, n, f) != n) Failure(kPsErrFile, 0);
}

void XFileClose(ObjRef file) {
  std::FILE* f = LoadInstance<std::FILE*>(file, kFileHandleOffset);
  // The field is cleared before the stream is closed, so a second close, or the one made on
  // freeing, finds null and does nothing.
  StoreInstance<std::FILE*>(file, kFileHandleOffset, nullptr);
  if (f != nullptr) std::fclose(f);
}

// ---- Xform

void XformGetMatrix(ObjRef xform, XformRecord& out) {
  std::memcpy(&out, HandleData(xform) + kXformOffset, sizeof out);
}

void XformGetInverseMatrix(ObjRef xform, XformRecord& out) {
  std::memcpy(&out, HandleData(xform) + kXformInverseOffset, sizeof out);
}

// Sets the matrix and its inverse together, which keeps the two in step. The argument is first
// reduced to a plain 2D record, and storage is written only after both results are ready.
void XformSetMatrix(ObjRef xform, const XformRecord* t) {
  XformRecord plain = IdentityXform;
  if (t != nullptr) {
    TransformRecord copy{};
    TransformCopy(*t, copy.xf);
    TransformTo2D(copy.xf, plain);
  }
  XformRecord inverse = IdentityXform;
  // A matrix that cannot be inverted is not refused: its stored inverse is the identity, so a
  // caller cannot tell this case from the inverse alone.
  if (!XformInvert(plain, inverse)) inverse = IdentityXform;
  std::memcpy(HandleData(xform) + kXformOffset, &plain, sizeof plain);
  std::memcpy(HandleData(xform) + kXformInverseOffset, &inverse, sizeof inverse);
}

// ---- Registration and shared objects

void InstallObjectMethods() {
  // Must run before numbers are converted or texts are asked for, because those functions send
  // messages that are answered by these rows.
  DefineMethods(kMethods);
}

void InitSharedObjects() {
  // Repeated calls do nothing, so the constructors can call this each time they need a shared
  // object.
  if (g_shared.integers != kNullObject) return;
  g_shared.integers = MakePermanent(NewDict(kClassLLDict, 0));
  // Cleared so that `NewXReal` makes a fresh object on the next line instead of answering an old
  // handle.
  g_shared.real_zero = kNullObject;
  g_shared.real_zero = MakePermanent(NewXReal(0.0));
  g_shared.yes = MakePermanent(Instantiate(kClassXBoolean, 0));
  StoreInstance<uint8_t>(g_shared.yes, kAtomFields, 1);
  // No value is stored for false: it relies on a new instance having zero in that field.
  g_shared.no = MakePermanent(Instantiate(kClassXBoolean, 0));
  g_shared.mark = MakePermanent(Instantiate(kClassXMark, 0));
}

void DisposeSharedObjects() {
  if (g_shared.integers == kNullObject) return;
  // Integers still held somewhere keep working; they simply leave no table behind.
  for (ObjRef* obj : {&g_shared.real_zero, &g_shared.yes, &g_shared.no, &g_shared.mark}) {
    // A handle that is no longer live is skipped, and each field is then set to null so that a
    // later start creates new objects.
    if (IsLiveHandle(*obj)) DisposeHandle(*obj);
    *obj = kNullObject;
  }
  // The shared field is cleared before the table goes, so an integer freed from then on sees that
  // there is no table and leaves it alone.
  const ObjRef table = g_shared.integers;
  g_shared.integers = kNullObject;
  DisposeHandle(table);
}
