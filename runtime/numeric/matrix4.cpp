// 4×4 matrix transforms and the operations that take a transform of either kind.
#include "runtime/numeric/matrix4.h"

#include <cmath>
#include <cstring>

#include "runtime/core/failure.h"
#include "runtime/numeric/numeric_context.h"
#include "runtime/numeric/xform.h"

namespace {

// Flag bit 4 * i + j stands for cell (i, j), so the diagonal is bits 0, 5, 10 and 15.
constexpr uint32_t kDiagonalBits = 0x8421;
// Cells that may differ from the identity while points of the plane z = 0 stay in place:
// (0,0), (1,1), the z row (2,0) to (2,3) and (3,3).
constexpr uint32_t kPlanarCellMask = 0xDFFF70DE;

// A NaN cell is near nothing, so Matrix4UpdateFlags counts it as nonzero.
bool Near(double cell, double value) { return std::fabs(cell - value) < kMatrix4Epsilon; }

void RangeError(const char* text) {
  // Stored before raising, so the text can still be read after the failure. Only the pointer is
  // kept; callers pass string literals.
  Numeric().last_range_error = text;
  if (Numeric().raise_on_range_error) Failure(kErrTransformRange, 0);
}

Matrix4Record MakeIdentity() {
  Matrix4Record r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0;
  // Must equal what Matrix4UpdateFlags would work out, since the identity shortcuts go by these
  // flags alone.
  r.SetFlags(kMatrix4Identity | kMatrix4Is3D | kDiagonalBits);
  return r;
}

// Permutations of (0, 1, 2, 3) with their signs, in lexicographic order.
struct Permutation4 {
  int p[4];
  int sign;
};
constexpr Permutation4 kPermutations4[24] = {
    {{0, 1, 2, 3}, 1},  {{0, 1, 3, 2}, -1}, {{0, 2, 1, 3}, -1}, {{0, 2, 3, 1}, 1},
    {{0, 3, 1, 2}, 1},  {{0, 3, 2, 1}, -1}, {{1, 0, 2, 3}, -1}, {{1, 0, 3, 2}, 1},
    {{1, 2, 0, 3}, 1},  {{1, 2, 3, 0}, -1}, {{1, 3, 0, 2}, -1}, {{1, 3, 2, 0}, 1},
    {{2, 0, 1, 3}, 1},  {{2, 0, 3, 1}, -1}, {{2, 1, 0, 3}, -1}, {{2, 1, 3, 0}, 1},
    {{2, 3, 0, 1}, 1},  {{2, 3, 1, 0}, -1}, {{3, 0, 1, 2}, -1}, {{3, 0, 2, 1}, 1},
    {{3, 1, 0, 2}, 1},  {{3, 1, 2, 0}, -1}, {{3, 2, 0, 1}, -1}, {{3, 2, 1, 0}, 1},
};
struct Permutation3 {
  int p[3];
  int sign;
};
constexpr Permutation3 kPermutations3[6] = {
    {{0, 1, 2}, 1}, {{0, 2, 1}, -1}, {{1, 0, 2}, -1},
    {{1, 2, 0}, 1}, {{2, 0, 1}, 1},  {{2, 1, 0}, -1},
};

// Turns axis p towards axis q: with p = 0, q = 1 and 90 degrees, (1, 0) goes to (0, 1). Swapping p
// and q reverses the turn. The closing flag update also clears residues such as the cosine of 90
// degrees, which comes out near 6e-17 instead of 0.
void SetRotation(Matrix4Record& r, double degrees, int p, int q) {
  double t = PiValue() * degrees / 180;
  double c = std::cos(t), s = std::sin(t);
  Matrix4InitIdentity(r);
  r.m[p][p] = c;
  r.m[q][q] = c;
  r.m[p][q] = s;
  r.m[q][p] = -s;
  Matrix4UpdateFlags(r);
}

}  // namespace

double PiValue() {
  static const double pi = 2 * std::asin(1.0);
  return pi;
}

// With store set, a cell within the epsilon is overwritten by the exact value, which removes
// rounding residue. The flags are left as they were.
bool Matrix4CellIs(Matrix4Record& r, int i, int j, double value, bool store) {
  if (!Near(r.m[i][j], value)) return false;
  if (store) r.m[i][j] = value;
  return true;
}

// Snaps cells near 0 to exactly 0 and records the others as bits: a translation in x, cell (3, 0),
// sets 0x1000. Matrix4Concat, Matrix4Equal and the identity tests rely on these flags, so code
// that writes cells directly has to call this afterwards.
uint32_t Matrix4UpdateFlags(Matrix4Record& r) {
  uint32_t flags = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (Near(r.m[i][j], 0.0)) {
        r.m[i][j] = 0.0;
      } else {
        flags |= 1u << (4 * i + j);
      }
    }
  }
  if (flags == kDiagonalBits) {
    bool all_one = true;
    for (int i = 0; i < 4 && all_one; ++i) all_one = Matrix4CellIs(r, i, i, 1.0, true);
    if (all_one) flags |= kMatrix4Identity;
  }
  flags |= kMatrix4Is3D;
  r.SetFlags(flags);
  return flags;
}

void Matrix4InitIdentity(Matrix4Record& r) { r = MakeIdentity(); }

const Matrix4Record& Matrix4Identity() {
  static const Matrix4Record identity = MakeIdentity();
  return identity;
}

void Matrix4SetIdentity(Matrix4Record& r) { r = Matrix4Identity(); }

// Points are row vectors (x, y, z, 1) multiplied from the left, so the translation sits in row 3.
void Matrix4SetTranslate(Matrix4Record& r, const double v[3]) {
  Matrix4InitIdentity(r);
  for (int c = 0; c < 3; ++c) r.m[3][c] = v[c];
  Matrix4UpdateFlags(r);
}

void Matrix4SetTranslateFixed(Matrix4Record& r, Fixed x, Fixed y, Fixed z) {
  const double v[3] = {FixedToDouble(x), FixedToDouble(y), FixedToDouble(z)};
  Matrix4SetTranslate(r, v);
}

// A factor of 0 is accepted, but the determinant is then 0 and Matrix4Invert refuses the matrix.
void Matrix4SetScale(Matrix4Record& r, double sx, double sy, double sz) {
  Matrix4InitIdentity(r);
  r.m[0][0] = sx;
  r.m[1][1] = sy;
  r.m[2][2] = sz;
  Matrix4UpdateFlags(r);
}

void Matrix4SetRotateZ(Matrix4Record& r, double degrees) { SetRotation(r, degrees, 0, 1); }

void Matrix4SetRotateY(Matrix4Record& r, double degrees) {
  // m[0][0] = m[2][2] = cos, m[0][2] = -sin, m[2][0] = sin.
  SetRotation(r, degrees, 2, 0);
}

void Matrix4SetRotateX(Matrix4Record& r, double degrees) { SetRotation(r, degrees, 1, 2); }

// Each rotation goes in front of the product so far, which ends as X × Y × Z: a point turns about
// x first, then y, then z, although the loop runs z, y, x. Angles of 0 are skipped; when all three
// are 0 the identity's flags are returned.
uint32_t Matrix4SetRotateXYZ(Matrix4Record& r, double az, double ay, double ax) {
  Matrix4InitIdentity(r);
  uint32_t flags = r.Flags();
  struct Step {
    double angle;
    void (*build)(Matrix4Record&, double);
  };
  const Step steps[3] = {{az, Matrix4SetRotateZ}, {ay, Matrix4SetRotateY},
                         {ax, Matrix4SetRotateX}};
  for (const Step& step : steps) {
    if (step.angle == 0) continue;
    Matrix4Record rotation;
    step.build(rotation, step.angle);
    Matrix4Concat(rotation, r);
    flags = r.Flags();
  }
  return flags;
}

// Makes w = 1 + z / d and flattens z to 0: with d = 4, a point at z = 4 gets w = 2, so its x and y
// are halved. A d within the epsilon of 0 leaves the identity.
void Matrix4SetPerspective(Matrix4Record& r, double d) {
  Matrix4InitIdentity(r);
  if (std::fabs(d) >= kMatrix4Epsilon) {
    r.m[2][2] = 0;
    r.m[2][3] = 1 / d;
  }
  Matrix4UpdateFlags(r);
}

void Matrix4ScaleAll(Matrix4Record& r, double factor) {
  for (auto& row : r.m) {
    for (double& cell : row) cell *= factor;
  }
  Matrix4UpdateFlags(r);
}

// Scales the matrix so that m[3][3] becomes 1, and answers true only when it had to. With copy
// given, r stays as it is and copy receives the matrix even when the answer is false.
bool Matrix4Normalize(Matrix4Record& r, Matrix4Record* copy) {
  Matrix4Record& target = copy != nullptr ? *copy : r;
  if (copy != nullptr) *copy = r;
  double w = target.m[3][3];
  if (Near(w, 1.0) || Near(w, 0.0)) return false;
  Matrix4ScaleAll(target, 1 / w);
  return true;
}

bool Matrix4NormalizeIsIdentity(Matrix4Record& r) {
  Matrix4Normalize(r, nullptr);
  return (r.Flags() & kMatrix4Identity) != 0;
}

// With normalise set, both arguments are themselves rescaled. Differing flags settle the answer
// before any cell is compared, so the flags of both must be current.
bool Matrix4Equal(Matrix4Record& r, Matrix4Record& s, bool normalise) {
  if (normalise) {
    Matrix4Normalize(r, nullptr);
    Matrix4Normalize(s, nullptr);
  }
  if (r.Flags() != s.Flags()) return false;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (!Near(r.m[i][j], s.m[i][j])) return false;
    }
  }
  return true;
}

bool Matrix4IsTranslationOnly(Matrix4Record& r, bool normalise) {
  if (normalise) Matrix4Normalize(r, nullptr);
  uint32_t flags = r.Flags();
  // Row 3 is left out of this zero test because it holds the translation.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (i != j && (flags & (1u << (4 * i + j))) != 0) return false;
    }
  }
  return Near(r.m[0][0], 1.0) && Near(r.m[1][1], 1.0) && Near(r.m[2][2], 1.0) &&
         Near(r.m[3][3], 1.0);
}

// second becomes first × second, so a point goes through first and then through second. Unless
// first is the identity, the two must be distinct records: first is still read while second is
// being written.
void Matrix4Concat(const Matrix4Record& first, Matrix4Record& second) {
  if (first.Flags() & kMatrix4Identity) return;
  if (second.Flags() & kMatrix4Identity) {
    second = first;
    return;
  }
  Matrix4Record old = second;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += first.m[i][k] * old.m[k][j];
      second.m[i][j] = sum;
    }
  }
  Matrix4UpdateFlags(second);
}

// Adds 24 signed products, each with one cell from every row and column. For a scale by 2, 3 and 4
// only the unpermuted product is nonzero, giving 24.
double Matrix4Determinant(const Matrix4Record& r) {
  double det = 0;
  for (const Permutation4& perm : kPermutations4) {
    double product = perm.sign * r.m[0][perm.p[0]] * r.m[1][perm.p[1]] * r.m[2][perm.p[2]] *
                     r.m[3][perm.p[3]];
    det += product;
  }
  return det;
}

// The determinant of the 3×3 matrix left without row i and column j; for i = 1, rows holds 0, 2,
// 3.
double Matrix4Minor(const Matrix4Record& r, int i, int j) {
  int rows[3], cols[3];
  for (int k = 0, n = 0; k < 4; ++k) {
    if (k != i) rows[n++] = k;
  }
  for (int k = 0, n = 0; k < 4; ++k) {
    if (k != j) cols[n++] = k;
  }
  double minor = 0;
  for (const Permutation3& perm : kPermutations3) {
    minor += perm.sign * r.m[rows[0]][cols[perm.p[0]]] * r.m[rows[1]][cols[perm.p[1]]] *
             r.m[rows[2]][cols[perm.p[2]]];
  }
  return minor;
}

// Matrix4Minor gets j and i swapped, which transposes the cofactors. The result is built aside, so
// out may be r. Its flags are still those of r; Matrix4Invert renews them through Matrix4ScaleAll.
void Matrix4Adjugate(const Matrix4Record& r, Matrix4Record& out) {
  Matrix4Record result = r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sign = ((i + j) % 2 == 0) ? 1.0 : -1.0;
      result.m[i][j] = sign * Matrix4Minor(r, j, i);
    }
  }
  out = result;
}

bool Matrix4Invert(const Matrix4Record& r, Matrix4Record& out) {
  double det = Matrix4Determinant(r);
  // The negated comparison refuses a NaN determinant too, and out is then untouched. The limit is
  // absolute: a uniform scale by 1e-5 has a determinant of 1e-15 and is refused.
  if (!(std::fabs(det) >= kMatrix4Epsilon)) return false;
  Matrix4Record adjugate;
  Matrix4Adjugate(r, adjugate);
  Matrix4ScaleAll(adjugate, 1 / det);
  out = adjugate;
  return true;
}

double Matrix4ApplyColumn(const Matrix4Record& r, const double v[3], int column,
                          bool no_translate) {
  // Leaving out row 3 treats v as a direction, as if its fourth component were 0 instead of 1.
  double sum = v[0] * r.m[0][column] + v[1] * r.m[1][column] + v[2] * r.m[2][column];
  if (!no_translate) sum += r.m[3][column];
  return sum;
}

// Column 3 supplies the divisor w. A w of 0 gives infinities or NaN, which Vec3CoordToFixed clamps
// or turns into 0x80000000. The local result lets out be the same array as v.
void Matrix4MapPoint(const Matrix4Record& r, const double v[3], double out[3]) {
  double w = Matrix4ApplyColumn(r, v, 3, false);
  double result[3];
  for (int c = 0; c < 3; ++c) result[c] = Matrix4ApplyColumn(r, v, c, false) / w;
  std::memcpy(out, result, sizeof result);
}

// Only the numerators drop the translation; w still includes m[3][3], so it is the same divisor as
// for a point at v.
void Matrix4MapVector(const Matrix4Record& r, const double v[3], double out[3]) {
  double w = Matrix4ApplyColumn(r, v, 3, false);
  double result[3];
  for (int c = 0; c < 3; ++c) result[c] = Matrix4ApplyColumn(r, v, c, true) / w;
  std::memcpy(out, result, sizeof result);
}

void TransformCopy(const XformRecord& src, XformRecord& dst) {
  if (XformIs3D(src)) {
    AsMatrix4(dst) = AsMatrix4(src);
  } else {
    dst = src;
  }
}

bool TransformIsIdentity(const XformRecord& t) {
  if (XformIs3D(t)) return (AsMatrix4(t).Flags() & kMatrix4Identity) != 0;
  return (t.flags & kXformIdentity) != 0;
}

bool TransformIsPlanarIdentity(const XformRecord& t) {
  if (!XformIs3D(t)) return (t.flags & kXformIdentity) != 0;
  const Matrix4Record& r = AsMatrix4(t);
  if (r.Flags() & kMatrix4Identity) return true;
  // A translation in x sets 0x1000, which is in the mask, and is refused; a scale in z alone sets
  // only cell (2, 2) and passes. The diagonal cells the mask lets through still need their values
  // checked below.
  if (r.Flags() & kPlanarCellMask) return false;
  return Near(r.m[0][0], 1.0) && Near(r.m[1][1], 1.0) && Near(r.m[3][3], 1.0);
}

// The record keeps its kind, so a 2D record is not written past its own size.
void TransformSetIdentity(XformRecord& t) {
  if (XformIs3D(t)) {
    Matrix4SetIdentity(AsMatrix4(t));
  } else {
    t = IdentityXform;
  }
}

void XformTo3D(const XformRecord& t, Matrix4Record& out) {
  if (XformIs3D(t)) {
    out = AsMatrix4(t);
    return;
  }
  bool floating = (t.flags & kXformFloat) != 0;
  // The same 32-bit field holds either the bits of a float or a 16.16 value, as the flag says; as
  // Fixed, 0x18000 is 1.5.
  auto value = [floating](int32_t v) {
    return floating ? static_cast<double>(XformFloat(v)) : FixedToDouble(v);
  };
  Matrix4Record r = MakeIdentity();
  r.m[0][0] = value(t.a);
  r.m[0][1] = value(t.b);
  r.m[1][0] = value(t.c);
  r.m[1][1] = value(t.d);
  r.m[3][0] = value(t.tx);
  r.m[3][1] = value(t.ty);
  Matrix4UpdateFlags(r);
  out = r;
}

// xf and m4 share storage, so the 3D form is built aside before it overwrites the fields it is
// read from.
void TransformMake3DInPlace(TransformRecord& t) {
  if (XformIs3D(t.xf)) return;
  Matrix4Record r;
  XformTo3D(t.xf, r);
  t.m4 = r;
}

// Drops the z row and column and the perspective column, and narrows the doubles to float.
// Normalising comes first so that the lost m[3][3] still counts: with m[3][3] = 2 and m[0][0] = 4,
// the 2D scale is 2.
void Matrix4To2D(const XformRecord& r, XformRecord& out) {
  if (!XformIs3D(r)) {
    out = r;
    return;
  }
  Matrix4Record normal;
  // Given a copy to fill, Matrix4Normalize only reads r, which is what the const_cast relies on.
  Matrix4Normalize(const_cast<Matrix4Record&>(AsMatrix4(r)), &normal);
  XformRecord result{};
  result.flags = kXformFloat;
  result.kind = 0;
  result.a = XformFloatBits(static_cast<float>(normal.m[0][0]));
  result.b = XformFloatBits(static_cast<float>(normal.m[0][1]));
  result.c = XformFloatBits(static_cast<float>(normal.m[1][0]));
  result.d = XformFloatBits(static_cast<float>(normal.m[1][1]));
  result.tx = XformFloatBits(static_cast<float>(normal.m[3][0]));
  result.ty = XformFloatBits(static_cast<float>(normal.m[3][1]));
  XformUpdateFlags(result, true);
  out = result;
}

void TransformTo2D(const XformRecord& t, XformRecord& out) { Matrix4To2D(t, out); }

// Compares without normalising, so a matrix with every cell doubled is unequal although it maps
// points alike.
bool TransformEqual3D(const Matrix4Record& r, const XformRecord& t) {
  Matrix4Record left = r, right;
  XformTo3D(t, right);
  return Matrix4Equal(left, right, false);
}

void TransformConcatInto3D(const XformRecord& first, Matrix4Record& second) {
  Matrix4Record first3d;
  XformTo3D(first, first3d);
  Matrix4Concat(first3d, second);
}

void TransformConcat3DInto2D(const Matrix4Record& first, XformRecord& second) {
  if (XformIs3D(second)) {
    Matrix4Concat(first, AsMatrix4(second));
    return;
  }
  // A 2D second stays 2D: the product is worked out in separate full-size storage and flattened
  // back, losing its z and perspective cells.
  TransformRecord product;
  XformTo3D(second, product.m4);
  Matrix4Concat(first, product.m4);
  Matrix4To2D(product.xf, second);
}

void XformPoint3D(const Matrix4Record& r, Fixed x, Fixed y, FixedPoint& out) {
  const double v[3] = {FixedToDouble(x), FixedToDouble(y), 0.0};
  double mapped[3];
  Matrix4MapPoint(r, v, mapped);
  Vec3ToFixedPoint(mapped, out);
}

void XformVector3D(const Matrix4Record& r, Fixed x, Fixed y, FixedPoint& out) {
  const double v[3] = {FixedToDouble(x), FixedToDouble(y), 0.0};
  double mapped[3];
  Matrix4MapVector(r, v, mapped);
  Vec3ToFixedPoint(mapped, out);
}

// Both coordinates are stored before the z test, so out is filled even if that test raises. The
// mapped z is not returned; a positive one is only reported.
void Vec3ToFixedPoint(const double v[3], FixedPoint& out) {
  out.x = Vec3CoordToFixed(v[0]);
  out.y = Vec3CoordToFixed(v[1]);
  if (v[2] > 0) RangeError("Overlap error\n");
}

// Reports and clamps beyond ±1000: 1200.5 becomes 1000.0, stored as 0x3E80000, while exactly
// 1000.0 passes unreported.
Fixed Vec3CoordToFixed(double v) {
  if (v > 1000.0) {
    RangeError("Fix Range error\n");
    v = 1000.0;
  } else if (v < -1000.0) {
    RangeError("Neg Fix Range error\n");
    v = -1000.0;
  }
  return DoubleToFixed(v);  // NaN converts to the out-of-range value 0x80000000
}

// The setting lives in the Numeric() context; a caller can hand the returned value back to restore
// it.
bool TransformSetRaiseOnRangeError(bool raise) {
  bool previous = Numeric().raise_on_range_error;
  Numeric().raise_on_range_error = raise;
  return previous;
}

// A later conversion that stays in range does not clear the text, so it may belong to an earlier
// call.
const char* TransformLastRangeErrorText() { return Numeric().last_range_error; }
