// ZoviReal, ZoviRect and ZoviPoint.
#include "runtime/numeric/value_objects.h"

#include <cstdio>
#include <cstring>

#include "runtime/core/class_init.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/numeric_context.h"

namespace {

constexpr int32_t kValueOffset = 4;  // after the class word and the AtomFlags word

// Whether the entry for value is this very object. Two live objects can hold the same value, for
// instance after SetMReal, so finding the value alone does not show that the entry belongs to
// real. Callers test the context's cache for null first, since RealCache() would otherwise make
// one.
bool CacheHolds(ObjRef real, Fixed value) {
  const ObjRef cache = RealCache();
  return Send(cache, kMsgLLDictKnown, value) != 0 &&
         static_cast<ObjRef>(Send(cache, kMsgLLDictGet, value)) == real;
}

void RealCacheInit(ClassId) { RealCache(); }

// ---- ZoviReal

intptr_t NewMRealMethod(uint32_t, MessageArgs a) { return NewMReal(a.Int(0)); }
intptr_t SetMRealMethod(uint32_t self, MessageArgs a) {
  SetMReal(self, a.Int(0));
  return 0;
}
intptr_t AbsMethod(uint32_t self, MessageArgs) {
  const Fixed v = MRealValue(self);
  return v >= 0 ? self : NewMReal(-v);
}
intptr_t CeilingMethod(uint32_t self, MessageArgs) {
  const Fixed v = MRealValue(self);
  if ((v & 0xFFFF) == 0) return self;
  // Masking the fraction rounds down for either sign, so adding one unit gives the ceiling: 2.5
  // (0x28000) goes to 2.0 and then 3.0, and -2.5 goes to -3.0 and then -2.0. Whole values have
  // already returned, or they would move up by one.
  return NewMReal(static_cast<Fixed>((static_cast<uint32_t>(v) & 0xFFFF0000u) + 0x10000u));
}
intptr_t FloorMethod(uint32_t self, MessageArgs) {
  const Fixed v = MRealValue(self);
  if ((v & 0xFFFF) == 0) return self;
  // In two's complement, clearing the fraction moves toward minus infinity: -2.5 (0xFFFD8000)
  // becomes -3.0 (0xFFFD0000).
  return NewMReal(static_cast<Fixed>(static_cast<uint32_t>(v) & 0xFFFF0000u));
}
intptr_t GetIntegerMethod(uint32_t self, MessageArgs) { return FixedRound(MRealValue(self)); }
intptr_t GetMRealMethod(uint32_t self, MessageArgs) { return MRealValue(self); }
intptr_t GetRealMethod(uint32_t self, MessageArgs a) {
  const Fixed v = MRealValue(self);
  // The double is optional: with a null pointer the caller still gets the 16.16 value as the
  // result.
  if (auto* out = a.Ptr<double>(0)) *out = FixedToDouble(v);
  return v;
}
// Numbers compare by value: the other operand gives its value as a double (XNumGetReal),
// so a real compares with any number the same way. -1, 0 or 1 as the receiver is below,
// equal to or above the other.
intptr_t CompareMethod(uint32_t self, MessageArgs a) {
  const double mine = FixedToDouble(MRealValue(self));
  double other = 0;
  Send(a.Obj(0), kMsgXNumGetReal, &other);
  // A NaN from the other operand fails both tests and so compares as 0.
  return mine < other ? -1 : mine > other ? 1 : 0;
}
intptr_t NegMethod(uint32_t self, MessageArgs) {
  // Subtracting as unsigned keeps the lowest value defined: -32768.0 negates to itself.
  return NewMReal(static_cast<Fixed>(0u - static_cast<uint32_t>(MRealValue(self))));
}
intptr_t RoundMethod(uint32_t self, MessageArgs) { return NewMReal(FixedRoundFixed(MRealValue(self))); }
intptr_t TruncateMethod(uint32_t self, MessageArgs) {
  // The shift back to 16.16 is done unsigned, so a negative whole part keeps its bit pattern.
  return NewMReal(static_cast<Fixed>(static_cast<uint32_t>(FixedTrunc(MRealValue(self))) << 16));
}
// The text buffer is the third argument; a name buffer's 260 bytes hold any "%g" text.
intptr_t GetStringMethod(uint32_t self, MessageArgs a) {
  if (char* out = a.Ptr<char>(1)) std::snprintf(out, 260, "%g", FixedToDouble(MRealValue(self)));
  return 0;
}
intptr_t RealFreeMethod(uint32_t self, MessageArgs) {
  // Reads the context's field and not RealCache(), so freeing a real never creates a cache. The
  // entry is removed only when it is this object's own; an uncached real of equal value must leave
  // the other's entry alone.
  if (Numeric().real_cache != kNullObject && CacheHolds(self, MRealValue(self))) {
    Send(Numeric().real_cache, kMsgLLDictRemove, MRealValue(self));
  }
  // Comes last, because the lookup and the removal above still read the value from the object.
  ObjectFree(self);
  return 0;
}

// ---- ZoviRect and ZoviPoint

intptr_t NewSidesMethod(uint32_t, MessageArgs a) { return NewZoviRect(*a.Ptr<const Rect>(0)); }
intptr_t GetSidesMethod(uint32_t self, MessageArgs a) {
  *a.Ptr<Rect>(0) = ZoviRectSides(self);
  return 0;
}
intptr_t SetSidesMethod(uint32_t self, MessageArgs a) {
  SetZoviRectSides(self, *a.Ptr<const Rect>(0));
  return 0;
}
intptr_t NewMPointMethod(uint32_t, MessageArgs a) {
  return NewZoviPoint(*a.Ptr<const FixedPoint>(0));
}
intptr_t GetMPointMethod(uint32_t self, MessageArgs a) {
  *a.Ptr<FixedPoint>(0) = ZoviPointValue(self);
  return 0;
}
intptr_t SetMPointMethod(uint32_t self, MessageArgs a) {
  SetZoviPointValue(self, *a.Ptr<const FixedPoint>(0));
  return 0;
}

}  // namespace

ObjRef RealCache() {
  if (Numeric().real_cache == kNullObject) {
    // The context keeps one reference of its own, which DisposeRealCache gives back.
    Numeric().real_cache = Retain(static_cast<ObjRef>(SendToClass(kClassLLDict, kMsgNew)));
  }
  return Numeric().real_cache;
}

void DisposeRealCache() {
  const ObjRef cache = Numeric().real_cache;
  // Cleared before the release, so a real freed during or after it finds no cache in
  // RealFreeMethod and skips the lookup. The next RealCache() call starts an empty one, in which
  // reals made earlier are not entered.
  Numeric().real_cache = kNullObject;
  Release(cache);
}

// Equal values share one object while its entry lasts, so a caller that later uses SetMReal on the
// result changes the number for every holder.
ObjRef NewMReal(Fixed value) {
  const ObjRef cache = RealCache();
  if (Send(cache, kMsgLLDictKnown, value) != 0) {
    return static_cast<ObjRef>(Send(cache, kMsgLLDictGet, value));
  }
  const ObjRef real = Instantiate(kClassZoviReal, 0);
  StoreInstanceI32(real, kValueOffset, value);
  Send(cache, kMsgLLDictPut, value, real);
  return real;
}

Fixed MRealValue(ObjRef real) { return LoadInstanceI32(real, kValueOffset); }

void SetMReal(ObjRef real, Fixed value) {
  const Fixed old = MRealValue(real);
  // Setting the same value again keeps the entry. Otherwise a cached 1.0 set to 2.0 gives up its
  // 1.0 entry, which would hand out an object now reading 2.0. It is not entered under 2.0, so
  // NewMReal(2.0) does not find it there.
  if (old != value && Numeric().real_cache != kNullObject && CacheHolds(real, old)) {
    Send(Numeric().real_cache, kMsgLLDictRemove, old);
  }
  StoreInstanceI32(real, kValueOffset, value);
}

ObjRef NewZoviRect(const Rect& sides) {
  const ObjRef rect = Instantiate(kClassZoviRect, 0);
  SetZoviRectSides(rect, sides);
  return rect;
}

Rect ZoviRectSides(ObjRef rect) {
  // The sides lie one after another from byte 4, behind the same header that kValueOffset skips;
  // SetZoviRectSides must use the same offsets.
  return {LoadInstanceI32(rect, 4), LoadInstanceI32(rect, 8), LoadInstanceI32(rect, 12), LoadInstanceI32(rect, 16)};
}

void SetZoviRectSides(ObjRef rect, const Rect& sides) {
  StoreInstanceI32(rect, 4, sides.left);
  StoreInstanceI32(rect, 8, sides.top);
  StoreInstanceI32(rect, 12, sides.right);
  StoreInstanceI32(rect, 16, sides.bottom);
}

ObjRef NewZoviPoint(const FixedPoint& point) {
  const ObjRef obj = Instantiate(kClassZoviPoint, 0);
  SetZoviPointValue(obj, point);
  return obj;
}

FixedPoint ZoviPointValue(ObjRef point) { return {LoadInstanceI32(point, 4), LoadInstanceI32(point, 8)}; }

void SetZoviPointValue(ObjRef point, const FixedPoint& value) {
  StoreInstanceI32(point, 4, value.x);
  StoreInstanceI32(point, 8, value.y);
}

void InstallValueObjectMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassZoviReal, kMsgFree, RealFreeMethod},
      {kClassZoviReal, kMsg_Compare, CompareMethod},
      {kClassZoviReal, kMsgNewMReal, NewMRealMethod},
      {kClassZoviReal, kMsgSetMReal, SetMRealMethod},
      {kClassZoviReal, kMsgXNumAbs, AbsMethod},
      {kClassZoviReal, kMsgXNumCeiling, CeilingMethod},
      {kClassZoviReal, kMsgXNumFloor, FloorMethod},
      {kClassZoviReal, kMsgXNumGetInteger, GetIntegerMethod},
      {kClassZoviReal, kMsgXNumGetMReal, GetMRealMethod},
      {kClassZoviReal, kMsgXNumGetReal, GetRealMethod},
      {kClassZoviReal, kMsgXNumNeg, NegMethod},
      {kClassZoviReal, kMsgXNumRound, RoundMethod},
      {kClassZoviReal, kMsgXNumTruncate, TruncateMethod},
      {kClassZoviReal, kMsgXObjGetString, GetStringMethod},
      {kClassZoviRect, kMsgNewSides, NewSidesMethod},
      {kClassZoviRect, kMsgGetSides, GetSidesMethod},
      {kClassZoviRect, kMsgSetSides, SetSidesMethod},
      {kClassZoviPoint, kMsgNewMPoint, NewMPointMethod},
      {kClassZoviPoint, kMsgGetMPoint, GetMPointMethod},
      {kClassZoviPoint, kMsgSetMPoint, SetMPointMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
  // Ties the making of the cache to the class's initialisation; NewMReal would also make it on
  // demand.
  SetClassInitializer(kClassZoviReal, RealCacheInit);
}
