// Three-dimensional placements of bitmaps: transforms of either kind accumulate on a bitmap,
// the kept placement is its current transform, and the transformed image follows it.
#include <gtest/gtest.h>

#include "app/bitmaps/bitmap_gdi.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/xform.h"
#include "tests/model/bitmaps/pixel_test_support.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;



// A counter-clockwise quarter turn about the centre of pixel (0, 0): pixel (a, b) lands on
// pixel (-b, a).
TransformRecord QuarterTurn(bool three_d) {
  TransformRecord r{};
  XformRecord to_origin, rotate;
  XformSetTranslate(to_origin, F(-0.5), F(-0.5));
  XformSetRotate(rotate, F(90));
  XformSetTranslate(r.xf, F(0.5), F(0.5));
  XformConcat(to_origin, rotate);
  XformConcat(rotate, r.xf);
  if (three_d) TransformMake3DInPlace(r);
  return r;
}

TransformRecord Move(double x, double y, bool three_d) {
  TransformRecord r{};
  XformSetTranslate(r.xf, F(x), F(y));
  if (three_d) TransformMake3DInPlace(r);
  return r;
}

TEST(BitmapPlacement, TransformsOfEitherKindAccumulateAfterThePlacement) {
  enum Start { kNone, kPlaced2D, kPlaced3D };
  struct Case {
    const char* name;
    Start start;
    TransformRecord first;  // placement (unused for kNone)
    TransformRecord then;   // sent with Transform
    Pixels expected;        // the transformed image
  } cases[] = {
      // Moved right by 5, then turned: a 2D transform after a 3D placement goes the same way
      // as it would after a 2D one.
      {"3D move, 2D turn", kPlaced3D, Move(5, 0, true), QuarterTurn(false),
       {{0, 5}, {0, 6}, {0, 7}, {-1, 5}, {-2, 5}, {-3, 5}}},
      {"none, 3D turn", kNone, {}, QuarterTurn(true), {{0, 0}, {0, 1}, {0, 2}, {-1, 0}, {-2, 0}, {-3, 0}}},
      {"2D move, 3D turn", kPlaced2D, Move(0, 2, false), QuarterTurn(true),
       {{-2, 0}, {-2, 1}, {-2, 2}, {-3, 0}, {-4, 0}, {-5, 0}}},
      {"3D turn, 3D turn", kPlaced3D, QuarterTurn(true), QuarterTurn(true),
       {{0, 0}, {-1, 0}, {-2, 0}, {0, -1}, {0, -2}, {0, -3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ObjRef bm = WithPixels(kLShape, {0, 0, F(3), F(3)});
    if (c.start == kPlaced3D) BitmapSetMatrix3D(bm, c.first.m4);
    if (c.start == kPlaced2D) Send(bm, kMsgTransform, &c.first.xf);
    Send(bm, kMsgTransform, &c.then.xf);
    const TransformRecord current = BitmapCurrentTransform(bm);
    EXPECT_TRUE(XformIs3D(current.xf));
    // The field holds the two-dimensional form, which maps the plane alike.
    const XformRecord field = BitmapTransform(bm);
    EXPECT_FALSE(XformIs3D(field));
    FixedPoint a, b;
    XformPoint(current.xf, F(2), F(3), a);
    XformPoint(field, F(2), F(3), b);
    EXPECT_NEAR(a.x, b.x, 2);
    EXPECT_NEAR(a.y, b.y, 2);
    const ObjRef image = TransformedImage(bm);
    ASSERT_NE(image, kNullObject);
    EXPECT_EQ(Inked(LoadPixels(image)), c.expected);
    SendFree(bm);
  }
  EXPECT_EQ(BitmapKeptPlacements(), 0u);
}

TEST(BitmapPlacement, APlacementIsKeptWithTheBitmapAndItsCloneAndGoesWithIt) {
  const size_t before = BitmapKeptPlacements();
  const ObjRef bm = WithPixels(kLShape, {0, 0, F(3), F(3)});
  BitmapSetMatrix3D(bm, Move(10, 20, true).m4);
  EXPECT_EQ(BitmapKeptPlacements(), before + 1);
  // A plain move makes no image; bounds and pixel tests look through the placement.
  EXPECT_EQ(TransformedImage(bm), kNullObject);
  const GlyphRect box = BitmapBBox(bm, true, true);
  EXPECT_EQ(box.left, F(10));
  EXPECT_EQ(box.bottom, F(20));
  EXPECT_EQ(box.right, F(13));
  EXPECT_EQ(box.top, F(23));
  EXPECT_TRUE(BitmapTestPixel(bm, {F(12), F(20)}, true, true));
  EXPECT_FALSE(BitmapTestPixel(bm, {F(12), F(21)}, true, true));

  const auto copy = static_cast<ObjRef>(Send(bm, kMsgClone));
  EXPECT_EQ(BitmapKeptPlacements(), before + 2);
  EXPECT_TRUE(XformIs3D(BitmapCurrentTransform(copy).xf));
  SendFree(copy);
  // A 2D transform replaces nothing of the kind: the result stays three-dimensional.
  const TransformRecord nudge = Move(1, 1, false);
  Send(bm, kMsgTransform, &nudge.xf);
  EXPECT_EQ(BitmapBBox(bm, true, true).left, F(11));
  EXPECT_TRUE(XformIs3D(BitmapCurrentTransform(bm).xf));
  SendFree(bm);
  EXPECT_EQ(BitmapKeptPlacements(), before);
}

TEST(BitmapPlacement, APlacementSetWithoutRenderingIsRenderedWhenNeeded) {
  const ObjRef bm = WithPixels(kLShape, {0, 0, F(3), F(3)});
  BitmapSetMatrix3D(bm, QuarterTurn(true).m4);
  EXPECT_EQ(TransformedImage(bm), kNullObject);
  BitmapEnsureTransformedImage(bm);
  ASSERT_NE(TransformedImage(bm), kNullObject);
  EXPECT_EQ(Inked(LoadPixels(TransformedImage(bm))), (Pixels{{0, 0}, {0, 1}, {0, 2}, {-1, 0}, {-2, 0}, {-3, 0}}));
  EXPECT_TRUE(XformIs3D(BitmapCurrentTransform(bm).xf));  // rebuilt from the same placement
  SendFree(bm);
}

}  // namespace
}  // namespace bitmaps
