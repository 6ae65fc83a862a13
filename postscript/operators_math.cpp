// Arithmetic, relational and logical operators.
#include <cmath>
#include <limits>

#include "postscript/executive.h"
#include "postscript/executive_state.h"
#include "postscript/ps_errors.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

// The factors of the trigonometric operators.
constexpr double kDegreesToRadians = 0.0174533;
constexpr double kRadiansToDegrees = 57.29578;

using NumberOp = ObjRef (*)(ObjRef, ObjRef);

void Binary(ObjRef executive, NumberOp op) {
  OwnedRef b(XPopObject(executive, kClassXNumber));
  OwnedRef a(XPopObject(executive, kClassXNumber));
  XPushNew(executive, op(a, b));
}

void Unary(ObjRef executive, MessageId message) {
  OwnedRef a(XPopObject(executive, kClassXNumber));
  XPushNew(executive, static_cast<ObjRef>(Send(a, message)));
}

void RealFunction(ObjRef executive, double (*f)(double)) {
  const double x = XPopReal(executive);
  XPushReal(executive, f(x));
}

// idiv and mod refuse a zero divisor and the one quotient that does not fit.
void IntegerDivision(ObjRef executive, bool remainder) {
  const int32_t b = XPopInteger(executive);
  const int32_t a = XPopInteger(executive);
  if (b == 0 || (a == std::numeric_limits<int32_t>::min() && b == -1)) Failure(kPsErrRange, 0);
  XPushInteger(executive, remainder ? a % b : a / b);
}

bool Comparable(ObjRef a, ObjRef b) {
  if (a == kNullObject || b == kNullObject) return false;
  return (IsNumber(a) && IsNumber(b)) || (IsStringView(a) && IsStringView(b));
}

void Relation(ObjRef executive, uint16_t code) {
  OwnedRef b(XPopAny(executive));
  OwnedRef a(XPopAny(executive));
  if (!Comparable(a, b)) Failure(kPsErrType, 0);
  const int32_t order = CompareObjects(a, b);
  const bool result = code == 39 ? order >= 0 : code == 40 ? order > 0 : code == 41 ? order <= 0
                                                                                    : order < 0;
  XPushBoolean(executive, result);
}

void Equality(ObjRef executive, bool equal) {
  OwnedRef b(XPopAny(executive));
  OwnedRef a(XPopAny(executive));
  bool same;
  if (a.get() == kNullObject || b.get() == kNullObject) {
    same = a.get() == b.get();
  } else {
    same = a.get() == b.get() || CompareObjects(a, b) == 0;
  }
  XPushBoolean(executive, same == equal);
}

void Logical(ObjRef executive, uint16_t code) {
  const ObjRef top = XecutivePeek(executive, 0);
  if (top != kNullObject && IsKindOf(top, kClassXBoolean)) {
    const bool b = XPopBoolean(executive);
    const bool a = XPopBoolean(executive);
    XPushBoolean(executive, code == 104 ? a && b : code == 105 ? a || b : a != b);
    return;
  }
  const int32_t b = XPopInteger(executive);
  const int32_t a = XPopInteger(executive);
  XPushInteger(executive, code == 104 ? a & b : code == 105 ? a | b : a ^ b);
}

// Shifts left for a positive count and right (bringing in zeros) for a negative one; bits
// shifted out are lost.
void BitShift(ObjRef executive) {
  const int32_t shift = XPopInteger(executive);
  const auto value = static_cast<uint32_t>(XPopInteger(executive));
  uint32_t result = 0;
  if (shift >= 0 && shift < 32) result = value << shift;
  if (shift < 0 && shift > -32) result = value >> -shift;
  XPushInteger(executive, static_cast<int32_t>(result));
}

}  // namespace

bool RunMathOperator(ObjRef executive, uint16_t code) {
  switch (code) {
    case 36: Equality(executive, true); return true;
    case 37: Equality(executive, false); return true;
    case 39:
    case 40:
    case 41:
    case 42: Relation(executive, code); return true;
    case 50: Binary(executive, NumAdd); return true;
    case 51: Binary(executive, NumDiv); return true;
    case 52: IntegerDivision(executive, false); return true;
    case 53: IntegerDivision(executive, true); return true;
    case 54: Binary(executive, NumMul); return true;
    case 55: Binary(executive, NumSub); return true;
    case 56: Unary(executive, kMsgXNumAbs); return true;
    case 57: Unary(executive, kMsgXNumNeg); return true;
    case 58: Unary(executive, kMsgXNumCeiling); return true;
    case 59: Unary(executive, kMsgXNumFloor); return true;
    case 60: Unary(executive, kMsgXNumRound); return true;
    case 61: Unary(executive, kMsgXNumTruncate); return true;
    case 62: RealFunction(executive, [](double x) { return std::sqrt(x); }); return true;
    case 63: {  // atan
      const double den = XPopReal(executive);
      const double num = XPopReal(executive);
      double degrees = std::atan2(num, den) * kRadiansToDegrees;
      if (degrees < 0) degrees += 360.0;
      XPushReal(executive, degrees);
      return true;
    }
    case 64:
      RealFunction(executive, [](double x) { return std::cos(x * kDegreesToRadians); });
      return true;
    case 65:
      RealFunction(executive, [](double x) { return std::sin(x * kDegreesToRadians); });
      return true;
    case 66: {  // exp
      const double exponent = XPopReal(executive);
      const double base = XPopReal(executive);
      XPushReal(executive, std::pow(base, exponent));
      return true;
    }
    case 67: RealFunction(executive, [](double x) { return std::log(x); }); return true;
    case 68: RealFunction(executive, [](double x) { return std::log10(x); }); return true;
    case 92: {  // not
      const ObjRef top = XecutivePeek(executive, 0);
      if (top != kNullObject && IsKindOf(top, kClassXBoolean)) {
        XPushBoolean(executive, !XPopBoolean(executive));
      } else {
        XPushInteger(executive, ~XPopInteger(executive));
      }
      return true;
    }
    case 104:
    case 105:
    case 106: Logical(executive, code); return true;
    case 107: BitShift(executive); return true;
    default: return false;
  }
}
