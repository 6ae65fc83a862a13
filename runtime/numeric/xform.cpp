// Two-dimensional transform records.
#include "runtime/numeric/xform.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/failure.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/numeric_context.h"

namespace {

constexpr float kOneFloatBits = 1.0f;

// The flags are those XformUpdateFlags would work out for these coefficients, identity bit
// included, so XformEqual, which compares flags first, matches a computed fixed identity with this
// one.
constexpr XformRecord MakeFixedIdentity() {
  return XformRecord{kXformIdentity | kXformA | kXformD, 0, kFixedOne, 0, 0, kFixedOne, 0, 0};
}

// XformUpdateFlags never sets the identity bit on a record that stays floating; here it is written
// by hand.
XformRecord MakeFloatIdentity() {
  return XformRecord{static_cast<uint16_t>(kXformFloat | kXformIdentity | kXformA | kXformD),
                     0,
                     XformFloatBits(kOneFloatBits),
                     XformFloatBits(0.0f),
                     XformFloatBits(0.0f),
                     XformFloatBits(kOneFloatBits),
                     XformFloatBits(0.0f),
                     XformFloatBits(0.0f)};
}

// Floating mapping clamps coordinates here and remembers that it did.
constexpr double kFloatMapLimit = 31000.0;

// Treats the six coefficients as an array, which relies on a to ty being adjacent and in this
// order. kCoefficientBits follows the same order, so a change to the record must be made in both.
int32_t* Coefficients(XformRecord& r) { return &r.a; }
const int32_t* Coefficients(const XformRecord& r) { return &r.a; }
constexpr uint16_t kCoefficientBits[6] = {kXformA, kXformB, kXformC, kXformD, kXformTx, kXformTy};

bool IsFloating(const XformRecord& r) { return (r.flags & kXformFloat) != 0; }

// Keeps the low 32 bits, so a sum one past 0x7FFFFFFF comes out as the lowest negative value.
int32_t WrapSum(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// A result of 40000 becomes 31000 and sets the context's flag, which stays set until
// XformOverflowTestAndClear reads it. The limit lies inside the 16.16 range of just under 32768,
// so the conversion that follows has room.
double ClampMapped(double v) {
  if (std::fabs(v) > kFloatMapLimit) {
    Numeric().xform_overflow = true;
    return v < 0 ? -kFloatMapLimit : kFloatMapLimit;
  }
  return v;
}

void MapFloat(const XformRecord& r, Fixed x, Fixed y, bool translate, FixedPoint& out) {
  double dx = FixedToDouble(x), dy = FixedToDouble(y);
  double a = XformFloat(r.a), b = XformFloat(r.b), c = XformFloat(r.c), d = XformFloat(r.d);
  double rx = a * dx + c * dy;
  double ry = b * dx + d * dy;
  if (translate) {
    rx += XformFloat(r.tx);
    ry += XformFloat(r.ty);
  }
  out.x = DoubleToFixed(ClampMapped(rx));
  out.y = DoubleToFixed(ClampMapped(ry));
}

// truncate(n × r + 0.5) of a raw 16.16 integer.
int32_t IntTimesDoublePlusHalf(int32_t n, double r) { return DoubleToInt32Trunc(n * r + 0.5); }

// The inverse of a 2 × 2 matrix swaps a and d, negates b and c, and divides by the determinant.
// Raw 16.16 integers times a real factor stay raw 16.16. With a = d = 2.0 and tx = 3.0, det is 4
// and k is 0.25, so a and d become 0.5 and tx becomes 2 × 3 × -0.25 = -1.5.
bool InvertFixed(const XformRecord& r, XformRecord& out) {
  double A = FixedToDouble(r.a), B = FixedToDouble(r.b), C = FixedToDouble(r.c),
         D = FixedToDouble(r.d), TX = FixedToDouble(r.tx), TY = FixedToDouble(r.ty);
  double det = A * D - B * C;
  if (det == 0) return false;  // singular: no inverse
  double k = 1 / det;
  XformRecord result{};
  result.a = IntTimesDoublePlusHalf(r.d, k);
  result.d = IntTimesDoublePlusHalf(r.a, k);
  result.ty = DoubleToFixed((B * TX - A * TY) * k);
  // b, c and tx need the reciprocal with the opposite sign, so a, d and ty must be worked out
  // above this line and these three below it.
  k = -k;
  result.b = IntTimesDoublePlusHalf(r.b, k);
  result.c = IntTimesDoublePlusHalf(r.c, k);
  result.tx = DoubleToFixed((D * TX - C * TY) * k);
  // A coefficient that left the 32-bit range cannot be held in the fixed form; the inverse
  // is then computed in the floating form instead.
  for (int i = 0; i < 6; ++i) {
    if (Coefficients(result)[i] == kDoubleOutOfRange) {
      XformRecord floating;
      XformToFloat(r, floating);
      return XformInvertFloat(floating, out);
    }
  }
  result.flags = 0;
  result.kind = 0;
  XformUpdateFlags(result, true);
  // Written only after r has been read for the last time, so out may be the same record as r; a
  // singular r leaves out as it was.
  out = result;
  return true;
}

}  // namespace

const XformRecord IdentityXform = MakeFixedIdentity();
const XformRecord IdentityXformFloat = MakeFloatIdentity();

void XformInitIdentities() {}

// Rebuilds the flag word from the coefficients. The kind and the float bit must already be right,
// since they select how the coefficients are read. The mapping functions trust the result: a stale
// identity bit would make XformPoint return its input unchanged.
void XformUpdateFlags(XformRecord& r, bool try_fixed) {
  if (XformIs3D(r)) {
    Matrix4UpdateFlags(AsMatrix4(r));
    return;
  }
  uint16_t flags = r.flags & kXformFloat;
  int32_t* v = Coefficients(r);
  if (flags != 0) {
    // XformMakeFixed calls back here with try_fixed false and the float bit cleared, so on success
    // the flags are already done and the recursion ends after one step.
    if (try_fixed && XformMakeFixed(r, false)) return;
    for (int i = 0; i < 6; ++i) {
      // XformRectBounds tests b and c as raw integers, so a zero must have no bits set; -0.0 is
      // stored as 0x80000000.
      if (XformFloat(v[i]) == 0.0f) {
        v[i] = XformFloatBits(0.0f);  // -0.0 becomes +0.0
      } else {
        flags |= kCoefficientBits[i];
      }
    }
    r.flags = flags;
    return;
  }
  for (int i = 0; i < 6; ++i) {
    if (v[i] != 0) flags |= kCoefficientBits[i];
  }
  // The equality rules out any other non-zero coefficient, so only an exact 1.0 on the diagonal
  // with no translation counts.
  if (flags == (kXformA | kXformD) && r.a == kFixedOne && r.d == kFixedOne) {
    flags |= kXformIdentity;
  }
  r.flags = flags;
}

// The result says whether r is now in the fixed form. Without force it converts only when no
// coefficient would change; with force it accepts the loss.
bool XformMakeFixed(XformRecord& r, bool force) {
  if (XformIs3D(r)) return false;
  if (!IsFloating(r)) return true;
  int32_t* v = Coefficients(r);
  if (!force) {
    // Tests the six before converting the first, so a refusal leaves r wholly floating.
    for (int i = 0; i < 6; ++i) {
      if (!FloatIsFixedExact(XformFloat(v[i]))) return false;
    }
  }
  // Must be cleared before the update below, which would otherwise read the new integers as float
  // bits.
  r.flags &= static_cast<uint16_t>(~kXformFloat);
  for (int i = 0; i < 6; ++i) v[i] = FloatToFixed(XformFloat(v[i]));
  XformUpdateFlags(r, false);
  return true;
}

void XformToFloat(const XformRecord& r, XformRecord& out) {
  if (IsFloating(r)) {
    out = r;
    return;
  }
  XformRecord result{};
  const int32_t* v = Coefficients(r);
  int32_t* o = Coefficients(result);
  // A float carries 24 significant bits, so large fixed values are rounded: 0x7FFFFFFF becomes
  // 32768.0.
  for (int i = 0; i < 6; ++i) o[i] = XformFloatBits(static_cast<float>(FixedToDouble(v[i])));
  result.flags = kXformFloat;
  result.kind = 0;
  // try_fixed is false because these values came from the fixed form and would often be turned
  // straight back into it.
  XformUpdateFlags(result, false);
  out = result;
}

void XformSetScale(XformRecord& out, Fixed sx, Fixed sy) {
  out = IdentityXform;
  out.a = sx;
  out.d = sy;
  // Drops the identity bit copied from IdentityXform unless both scales are 1.0.
  XformUpdateFlags(out, true);
}

void XformSetScaleFloat(XformRecord& out, float sx, float sy) {
  out = IdentityXformFloat;
  out.a = XformFloatBits(sx);
  out.d = XformFloatBits(sy);
  // Leaves a fixed record when the scales fit 16.16 exactly, as 0.5 does, so the caller cannot
  // count on the floating form.
  XformUpdateFlags(out, true);
}

void XformSetRotate(XformRecord& out, Fixed angle) {
  out = IdentityXform;
  out.a = out.d = FixedCosDeg(angle);
  out.b = FixedSinDeg(angle);
  // With x' = a·x + c·y and y' = b·x + d·y, a turn of 90 degrees has b = 1 and c = -1 and takes
  // (1, 0) to (0, 1).
  out.c = -out.b;
  XformUpdateFlags(out, true);
}

void XformSetTranslate(XformRecord& out, Fixed tx, Fixed ty) {
  out = IdentityXform;
  out.tx = tx;
  out.ty = ty;
  XformUpdateFlags(out, true);
}

// c comes first in the arguments: it adds a share of y to x, so c = 0.5 takes (0, 2) to (1, 2),
// while b adds a share of x to y.
void XformSetSkew(XformRecord& out, Fixed c, Fixed b) {
  out = IdentityXform;
  out.c = c;
  out.b = b;
  XformUpdateFlags(out, true);
}

// Turns the direction from p0 to p1 onto the y axis. A direction of (0.6, 0.8) maps to x' = 0.8 ×
// 0.6 - 0.6 × 0.8 = 0 and y' = 0.36 + 0.64 = 1. Without a unit vector the result stays the
// identity.
void XformRotateToVertical(XformRecord& out, FixedPoint p0, FixedPoint p1) {
  out = IdentityXform;
  FixedPoint u;
  if (!FixedUnitVector(p0, p1, u)) return;
  // A line has no preferred end, so the direction pointing to positive y is taken; the cosine is
  // then not negative and the turn is at most 90 degrees.
  if (u.y < 0) u = FixedPoint{-u.x, -u.y};
  out.a = out.d = u.y;
  out.b = u.x;
  out.c = -u.x;
  XformUpdateFlags(out, true);
}

void XformPoint(const XformRecord& r, Fixed x, Fixed y, FixedPoint& out) {
  // The 3D test has to come first. A 3D record keeps its cell bits where the 2D flags lie, and
  // kXformIdentity (0x400) is there the bit for cell (2, 2).
  if (XformIs3D(r)) {
    XformPoint3D(AsMatrix4(r), x, y, out);
  } else if (r.flags & kXformIdentity) {
    out = FixedPoint{x, y};
  } else if (IsFloating(r)) {
    XformPointFloat(r, x, y, out);
  } else {
    out = XformMapFixed(r, x, y, true);
  }
}

void XformVector(const XformRecord& r, Fixed x, Fixed y, FixedPoint& out) {
  if (XformIs3D(r)) {
    XformVector3D(AsMatrix4(r), x, y, out);
  } else if (r.flags & kXformIdentity) {
    out = FixedPoint{x, y};
  } else if (IsFloating(r)) {
    XformVectorFloat(r, x, y, out);
  } else {
    // The last argument leaves out tx and ty: a vector is a difference of points, in which the
    // translation cancels.
    out = XformMapFixed(r, x, y, false);
  }
}

void XformPointFloat(const XformRecord& r, Fixed x, Fixed y, FixedPoint& out) {
  MapFloat(r, x, y, true, out);
}

void XformVectorFloat(const XformRecord& r, Fixed x, Fixed y, FixedPoint& out) {
  MapFloat(r, x, y, false, out);
}

bool XformOverflowTestAndClear() {
  bool was = Numeric().xform_overflow;
  Numeric().xform_overflow = false;
  return was;
}

// Maps one coordinate with the other taken as 0, so for a 2D record the answer is a·value + tx or
// d·value + ty, without any share from the other axis.
Fixed TransformCoord(const XformRecord& r, Fixed value, bool is_y) {
  FixedPoint p;
  if (is_y) {
    XformPoint(r, 0, value, p);
    return p.y;
  }
  XformPoint(r, value, 0, p);
  return p.x;
}

void XformPointList(const XformRecord& r, std::initializer_list<FixedPoint*> points) {
  for (FixedPoint* p : points) {
    // A null pointer ends the list; points after it are not mapped.
    if (p == nullptr) return;
    XformPoint(r, p->x, p->y, *p);
  }
}

// The corners come in the order of RectCorner's indices 0 to 3, so opposite corners are two apart;
// XformScaleFromCorner relies on this.
void XformRectCorners(const XformRecord& r, const Rect& rect, FixedPoint out[4]) {
  XformPoint(r, rect.left, rect.bottom, out[0]);
  XformPoint(r, rect.right, rect.bottom, out[1]);
  XformPoint(r, rect.right, rect.top, out[2]);
  XformPoint(r, rect.left, rect.top, out[3]);
}

void TransformRectByRecord(const XformRecord* r, const Rect& in, Rect& out) {
  // Identity is judged by the record's kind, so a 3D identity also copies.
  if (r == nullptr || TransformIsIdentity(*r)) {
    out = in;
    return;
  }
  FixedPoint corners[4];
  XformRectCorners(*r, in, corners);
  // Starts inverted, so the first corner sets the four sides. For the rectangle 0, 0, 2, 1 (left,
  // top, right, bottom) under a 90 degree turn, the corners reach x from -1 to 0 and y from 0 to
  // 2.
  Rect box{0x7FFF0000, 0x7FFF0000, static_cast<int32_t>(0x80010000),
           static_cast<int32_t>(0x80010000)};
  for (const FixedPoint& p : corners) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
  out = box;
}

// Succeeds only when the image is itself an upright rectangle, where TransformRectByRecord gives a
// box around any image. On false, out is not written.
bool XformRectBounds(const XformRecord& r, const Rect& in, Rect& out) {
  if (TransformIsIdentity(r)) {
    out = in;
    return true;
  }
  if (XformIs3D(r)) return false;
  Rect result = in;
  int32_t x_scale = r.a, y_scale = r.d;
  // With b or c present, the sides stay upright only if a and d are both 0, which exchanges the
  // axes.
  if (r.b != 0 || r.c != 0) {
    bool floating = IsFloating(r);
    bool a_zero = floating ? XformFloat(r.a) == 0.0f : r.a == 0;
    bool d_zero = floating ? XformFloat(r.d) == 0.0f : r.d == 0;
    if (!a_zero || !d_zero) return false;
    // x' now depends on y alone, so top and bottom feed left and right. With b = 1, c = -1 and the
    // rectangle 0, 0, 2, 1 this gives 0, 0, 1, 2; scaling x by -1 yields 0 and -1, which the swap
    // at the end orders as -1 and 0.
    result = Rect{in.top, in.left, in.bottom, in.right};
    x_scale = r.c;
    y_scale = r.b;
  }
  if (IsFloating(r)) {
    auto map = [](int32_t side, int32_t scale, int32_t offset, int32_t& to) {
      double v = FixedToDouble(side) * XformFloat(scale) + XformFloat(offset);
      // Refuses a side past the limit where MapFloat would clamp it, and leaves the overflow flag
      // alone.
      if (std::fabs(v) > kFloatMapLimit) return false;
      to = DoubleToFixed(v);
      return true;
    };
    if (!map(result.left, x_scale, r.tx, result.left) ||
        !map(result.right, x_scale, r.tx, result.right) ||
        !map(result.top, y_scale, r.ty, result.top) ||
        !map(result.bottom, y_scale, r.ty, result.bottom)) {
      return false;
    }
  } else {
    result.left = WrapSum(static_cast<int64_t>(FixedMultiply(result.left, x_scale)) + r.tx);
    result.right = WrapSum(static_cast<int64_t>(FixedMultiply(result.right, x_scale)) + r.tx);
    result.top = WrapSum(static_cast<int64_t>(FixedMultiply(result.top, y_scale)) + r.ty);
    result.bottom = WrapSum(static_cast<int64_t>(FixedMultiply(result.bottom, y_scale)) + r.ty);
  }
  // A negative scale mirrors the rectangle, so its sides come back in the wrong order.
  if (result.right < result.left) std::swap(result.left, result.right);
  if (result.bottom < result.top) std::swap(result.top, result.bottom);
  out = result;
  return true;
}

bool XformIsTranslationOnly(const XformRecord& r) {
  if (XformIs3D(r)) {
    // Hands over a copy, so the caller's const record cannot be changed by the test.
    Matrix4Record copy = AsMatrix4(r);
    return Matrix4IsTranslationOnly(copy, false);
  }
  if (IsFloating(r)) {
    return XformFloat(r.a) == 1.0f && XformFloat(r.d) == 1.0f && XformFloat(r.b) == 0.0f &&
           XformFloat(r.c) == 0.0f;
  }
  return r.a == kFixedOne && r.d == kFixedOne && r.b == 0 && r.c == 0;
}

bool XformIsPositiveScale(const XformRecord& r) {
  if (TransformIsIdentity(r)) return true;
  if (XformIs3D(r)) {
    const Matrix4Record& m = AsMatrix4(r);
    // Allows the diagonal cells (bits 0, 5, 10, 15) and the first three of the bottom row (bits 12
    // to 14), which carry the translation of a row vector. A bit for another cell means rotation,
    // skew or perspective.
    if ((m.Flags() & 0xFFFF & ~0xF421u) != 0) return false;
    for (int i = 0; i < 4; ++i) {
      if (!(m.m[i][i] > 0)) return false;
    }
    return true;
  }
  if (r.flags & (kXformB | kXformC)) return false;
  // Judged after conversion to 16.16, so a tiny positive scale such as 0.000001, which becomes 0
  // there, does not pass.
  if (IsFloating(r)) return FloatToFixed(XformFloat(r.a)) > 0 && FloatToFixed(XformFloat(r.d)) > 0;
  return r.a > 0 && r.d > 0;
}

bool XformEqual(const XformRecord& r, const XformRecord& other) {
  if (XformIs3D(r)) return TransformEqual3D(AsMatrix4(r), other);
  // The float bit takes part, so a fixed and a floating record of the same mapping are not equal.
  if (r.flags != other.flags) return false;
  const int32_t* u = Coefficients(r);
  const int32_t* v = Coefficients(other);
  for (int i = 0; i < 6; ++i) {
    bool same = IsFloating(r) ? XformFloat(u[i]) == XformFloat(v[i]) : u[i] == v[i];
    if (!same) return false;
  }
  return true;
}

// Replaces second by the mapping that applies first and then second. Order matters: a move by 5
// followed by a scale of 2 gives tx = 10, while the scale followed by the move gives tx = 5.
void XformConcat(const XformRecord& first, XformRecord& second) {
  if (XformIs3D(second)) {
    TransformConcatInto3D(first, AsMatrix4(second));
    return;
  }
  if (XformIs3D(first)) {
    TransformConcat3DInto2D(AsMatrix4(first), second);
    return;
  }
  if (first.flags & kXformIdentity) return;
  if (second.flags & kXformIdentity) {
    second = first;
    return;
  }
  if (IsFloating(first) || IsFloating(second)) {
    XformConcatFloat(first, second);
    return;
  }
  // The products need the old coefficients, and the floating retry below starts again from them.
  const XformRecord u = second;
  // Products that overflow the fixed form fall back to the floating form; nothing is
  // reported to the caller.
  bool fixed_done = TryWithFrame(
      [&] {
        auto mul = FixedMultiplyChecked;
        XformRecord result{};
        result.a = WrapSum(static_cast<int64_t>(mul(first.a, u.a)) + mul(first.b, u.c));
        result.b = WrapSum(static_cast<int64_t>(mul(first.a, u.b)) + mul(first.b, u.d));
        result.c = WrapSum(static_cast<int64_t>(mul(first.c, u.a)) + mul(first.d, u.c));
        result.d = WrapSum(static_cast<int64_t>(mul(first.c, u.b)) + mul(first.d, u.d));
        result.tx = FixedAdd3Checked(mul(first.tx, u.a), mul(first.ty, u.c), u.tx);
        result.ty = FixedAdd3Checked(mul(first.tx, u.b), mul(first.ty, u.d), u.ty);
        second = result;
      },
      [](int16_t, int32_t) {});
  if (!fixed_done) {
    second = u;
    XformConcatFloat(first, second);
    return;
  }
  XformUpdateFlags(second, true);
}

void XformConcatFloat(const XformRecord& first, XformRecord& second) {
  XformRecord f, s;
  XformToFloat(first, f);
  XformToFloat(second, s);
  float fa = XformFloat(f.a), fb = XformFloat(f.b), fc = XformFloat(f.c), fd = XformFloat(f.d);
  float ftx = XformFloat(f.tx), fty = XformFloat(f.ty);
  float ua = XformFloat(s.a), ub = XformFloat(s.b), uc = XformFloat(s.c), ud = XformFloat(s.d);
  float utx = XformFloat(s.tx), uty = XformFloat(s.ty);
  XformRecord result{};
  result.a = XformFloatBits(fa * ua + fb * uc);
  result.b = XformFloatBits(fa * ub + fb * ud);
  result.c = XformFloatBits(fc * ua + fd * uc);
  result.d = XformFloatBits(fc * ub + fd * ud);
  result.tx = XformFloatBits(ftx * ua + fty * uc + utx);
  result.ty = XformFloatBits(ftx * ub + fty * ud + uty);
  result.flags = kXformFloat;
  result.kind = 0;
  // Returns to the fixed form when the six results fit it exactly, so a chain of transforms does
  // not stay floating after one such step.
  XformUpdateFlags(result, true);
  second = result;
}

// For a 3D record, out must be the xf member of a TransformRecord, because the inverse is written
// through its m4 member.
bool XformInvert(const XformRecord& r, XformRecord& out) {
  if (XformIs3D(r)) {
    out.kind = 0;
    return Matrix4Invert(AsMatrix4(r), AsMatrix4(out));
  }
  if (r.flags & kXformIdentity) {
    // The floating identity is answered with the fixed one too.
    out = IdentityXform;
    return true;
  }
  if (IsFloating(r)) return XformInvertFloat(r, out);
  return InvertFixed(r, out);
}

bool XformInvertFloat(const XformRecord& record, XformRecord& out) {
  XformRecord r;
  // Accepts either form, which lets InvertFixed fall back to this function.
  XformToFloat(record, r);
  float a = XformFloat(r.a), b = XformFloat(r.b), c = XformFloat(r.c), d = XformFloat(r.d);
  float tx = XformFloat(r.tx), ty = XformFloat(r.ty);
  float k = b * c - a * d;
  if (k == 0.0f) return false;
  k = 1 / k;  // -1 / determinant
  XformRecord result{};
  // The flags tell which coefficients are zero; those give a plain 0.0 and not a product with k,
  // which could be -0.0.
  result.b = XformFloatBits((r.flags & kXformB) ? b * k : 0.0f);
  result.c = XformFloatBits((r.flags & kXformC) ? c * k : 0.0f);
  result.tx = XformFloatBits(k * (d * tx - c * ty));
  k = -k;
  result.a = XformFloatBits((r.flags & kXformD) ? d * k : 0.0f);
  result.d = XformFloatBits((r.flags & kXformA) ? k * a : 0.0f);
  result.ty = XformFloatBits(k * (b * tx - a * ty));
  result.flags = kXformFloat;
  result.kind = 0;
  XformUpdateFlags(result, true);
  out = result;
  return true;
}

// Gives the view transform with a scale added about the corner opposite the dragged one, which
// stays in place. The drag is applied in the view's space, while the scale is measured in the
// rectangle's own.
void XformScaleFromCorner(const Rect& rect, const XformRecord* view, uint16_t corner,
                          bool uniform, const XformRecord& drag, XformRecord& out) {
  const XformRecord& view_record = view != nullptr ? *view : IdentityXform;
  // The full union is needed because the inverse of a 3D view is a 3D record. The identity set
  // first is what a singular 2D view is left with.
  TransformRecord inverse;
  inverse.xf = IdentityXform;
  XformInvert(view_record, inverse.xf);

  FixedPoint k[4];
  XformRectCorners(IdentityXform, rect, k);
  int from = corner % 4;
  // Corner 1 (right, bottom) pairs with 3 (left, top), and 0 with 2.
  int opposite = (from + 2) % 4;
  FixedPoint q = k[from];
  // Takes the corner into view space, drags it there and brings it back to the rectangle's space.
  XformPoint(view_record, q.x, q.y, q);
  XformPoint(drag, q.x, q.y, q);
  XformPoint(inverse.xf, q.x, q.y, q);

  auto diff = [](Fixed p, Fixed o) { return WrapSum(static_cast<int64_t>(p) - o); };
  // Ratio of the new to the old distance from the fixed corner: with that corner at 10, the
  // dragged one at 20 and its new place at 30, sx = 20 / 10 = 2.
  Fixed sx = FixedDivide(diff(q.x, k[opposite].x), diff(k[from].x, k[opposite].x));
  Fixed sy = FixedDivide(diff(q.y, k[opposite].y), diff(k[from].y, k[opposite].y));
  // The larger ratio serves both axes, so the proportions are kept.
  if (uniform) sx = sy = std::max(sx, sy);

  TransformCopy(view_record, out);
  XformRecord step;
  XformSetTranslate(step, k[opposite].x, k[opposite].y);
  // Each call puts its step in front of what out already does, so a point goes through them in
  // reverse: inverse view, move of the fixed corner to the origin, scale, move back, view. With
  // the numbers above, 20 goes to 10, 20 and then 30 between the two view steps.
  XformConcat(step, out);
  XformSetScale(step, sx, sy);
  XformConcat(step, out);
  XformSetTranslate(step, diff(0, k[opposite].x), diff(0, k[opposite].y));
  XformConcat(step, out);
  XformConcat(inverse.xf, out);
}
