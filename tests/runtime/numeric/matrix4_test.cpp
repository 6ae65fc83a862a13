#include "runtime/numeric/matrix4.h"

#include <gtest/gtest.h>

#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"

namespace {

TEST(Matrix4Record, SharesTheKindWordWithTheFlatRecord) {
  static_assert(sizeof(XformRecord) == 28);
  TransformRecord t;
  Matrix4InitIdentity(t.m4);
  EXPECT_EQ(t.m4.Flags(), 0x60008421u);
  EXPECT_NE(t.xf.kind, 0);
  EXPECT_TRUE(TransformIsIdentity(t.xf));
}

TEST(Matrix4Flags, TranslateAndCleanUp) {
  Matrix4Record r;
  const double v[3] = {1, 2, 0};
  Matrix4SetTranslate(r, v);
  EXPECT_EQ(r.Flags(), 0x20000000u | 0x8421u | (1u << 12) | (1u << 13));

  Matrix4InitIdentity(r);
  r.m[0][1] = 1e-15;
  r.m[2][2] = 1 + 1e-15;
  EXPECT_EQ(Matrix4UpdateFlags(r), 0x60008421u);
  EXPECT_EQ(r.m[0][1], 0.0);
  EXPECT_EQ(r.m[2][2], 1.0);
}

TEST(Matrix4Ops, RotationsDeterminantsAndInverses) {
  Matrix4Record r;
  Matrix4SetRotateZ(r, 90);
  const double x[3] = {1, 0, 0};
  double out[3];
  Matrix4MapPoint(r, x, out);
  EXPECT_NEAR(out[0], 0, 1e-14);
  EXPECT_NEAR(out[1], 1, 1e-14);

  Matrix4SetRotateXYZ(r, 0, 0, 0);
  EXPECT_EQ(r.Flags(), 0x60008421u);

  EXPECT_EQ(Matrix4Determinant(Matrix4Identity()), 1.0);
  Matrix4SetScale(r, 2, 3, 4);
  EXPECT_EQ(Matrix4Determinant(r), 24.0);

  Matrix4Record inverse, expected;
  Matrix4SetScale(r, 2, 2, 2);
  ASSERT_TRUE(Matrix4Invert(r, inverse));
  Matrix4SetScale(expected, 0.5, 0.5, 0.5);
  EXPECT_TRUE(Matrix4Equal(inverse, expected, false));

  const double t[3] = {1, 2, 3}, minus_t[3] = {-1, -2, -3};
  Matrix4SetTranslate(r, t);
  ASSERT_TRUE(Matrix4Invert(r, inverse));
  Matrix4SetTranslate(expected, minus_t);
  EXPECT_TRUE(Matrix4Equal(inverse, expected, false));

  Matrix4InitIdentity(r);
  r.m[1][0] = 1;
  Matrix4UpdateFlags(r);
  ASSERT_TRUE(Matrix4Invert(r, inverse));
  EXPECT_EQ(inverse.m[1][0], -1.0);
  EXPECT_EQ(inverse.m[0][1], 0.0);

  Matrix4InitIdentity(r);
  r.m[2][2] = 0;
  Matrix4UpdateFlags(r);
  inverse = Matrix4Identity();
  inverse.m[0][0] = 7;
  EXPECT_FALSE(Matrix4Invert(r, inverse)) << "a zero row has no inverse";
  EXPECT_EQ(inverse.m[0][0], 7.0) << "output unchanged";
}

TEST(Matrix4Ops, NormaliseAndPerspective) {
  Matrix4Record r;
  Matrix4SetScale(r, 4, 4, 4);
  r.m[3][3] = 2;
  Matrix4UpdateFlags(r);
  EXPECT_TRUE(Matrix4Normalize(r, nullptr));
  EXPECT_EQ(r.m[0][0], 2.0);
  EXPECT_EQ(r.m[3][3], 1.0);
  EXPECT_FALSE(Matrix4Normalize(r, nullptr));

  Matrix4SetPerspective(r, 10);
  const double p[3] = {10, 0, 10};
  double out[3];
  Matrix4MapPoint(r, p, out);
  EXPECT_DOUBLE_EQ(out[0], 5.0);
  EXPECT_EQ(out[2], 0.0);
}

TEST(Matrix4Generic, ConversionsBetweenKinds) {
  XformRecord tenth;
  XformSetScaleFloat(tenth, 0.1f, 0.1f);
  Matrix4Record r;
  XformTo3D(tenth, r);
  EXPECT_EQ(r.m[0][0], static_cast<double>(0.1f)) << "the float value widened";

  TransformRecord t;
  XformSetTranslate(t.xf, 0x10000, 0x20000);
  TransformMake3DInPlace(t);
  EXPECT_NE(t.xf.kind, 0);
  FixedPoint p;
  XformPoint(t.xf, 0x10000, 0, p);
  EXPECT_EQ(p, (FixedPoint{0x20000, 0x20000}));

  XformRecord back;
  TransformTo2D(t.xf, back);
  EXPECT_EQ(back.flags, 0x390) << "exact values come back in the fixed form";
  EXPECT_EQ(back.tx, 0x10000);
  XformRecord shift;
  XformSetTranslate(shift, 0x10000, 0x20000);
  EXPECT_TRUE(XformEqual(t.xf, shift));

  TransformRecord copy;
  TransformCopy(t.xf, copy.xf);
  EXPECT_TRUE(TransformEqual3D(copy.m4, shift));
  EXPECT_TRUE(TransformIsPlanarIdentity(IdentityXform));
  Matrix4SetScale(copy.m4, 1, 1, 5);
  EXPECT_TRUE(TransformIsPlanarIdentity(copy.xf));

  // 2D first, 3D second; and a 3D first brought back into a 2D second.
  TransformRecord rotated;
  Matrix4SetRotateZ(rotated.m4, 90);
  XformConcat(shift, rotated.xf);
  XformPoint(rotated.xf, 0, 0, p);
  EXPECT_EQ(p, (FixedPoint{-0x20000, 0x10000}));
  XformRecord flat = shift;
  XformConcat(rotated.xf, flat);
  EXPECT_EQ(flat.kind, 0);
}

TEST(Matrix4Generic, RangeErrorsClampOrRaise) {
  EXPECT_EQ(Vec3CoordToFixed(1500.0), 0x3E80000);
  EXPECT_EQ(Vec3CoordToFixed(-1500.0), -0x3E80000);
  bool previous = TransformSetRaiseOnRangeError(true);
  int16_t code = 0;
  EXPECT_FALSE(TryWithFrame([] { Vec3CoordToFixed(1500.0); },
                            [&](int16_t c, int32_t) { code = c; }));
  EXPECT_EQ(code, 12060);
  EXPECT_STREQ(TransformLastRangeErrorText(), "Fix Range error\n");
  const double behind[3] = {0, 0, 1};
  FixedPoint p;
  EXPECT_FALSE(TryWithFrame([&] { Vec3ToFixedPoint(behind, p); }, [](int16_t, int32_t) {}));
  EXPECT_STREQ(TransformLastRangeErrorText(), "Overlap error\n");
  TransformSetRaiseOnRangeError(previous);
}

}  // namespace
