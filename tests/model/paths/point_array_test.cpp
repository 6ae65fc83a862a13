/*
 * Exercises the point storage beneath the path classes: closing, deleting, inserting, rotating,
 * orientation, translation and equality. The editing tests use plain point arrays, where each
 * lineto adds a single point, while the orientation tests mostly use cleaned-up cubic contours.
 * Orientation is cached in the path flags: PathIsClockwise fills it in, and a test that wants a
 * fresh walk has to clear the bit first.
 */
#include "model/paths/point_array.h"

#include <gtest/gtest.h>

#include "path_test_support.h"
#include "runtime/core/failure.h"

namespace {

// Both directions start at the origin with y pointing up, so going up first is clockwise. The
// caller owns the result.
ObjRef Square(bool clockwise) {
  const ObjRef p = NewCubic();
  PathMoveto(p, 0, 0);
  if (clockwise) {
    PathLineto(p, 0, U(100));
    PathLineto(p, U(100), U(100));
    PathLineto(p, U(100), 0);
  } else {
    PathLineto(p, U(100), 0);
    PathLineto(p, U(100), U(100));
    PathLineto(p, 0, U(100));
  }
  PathClose(p);
  PathCleanup(p);
  return p;
}

TEST(PointArray, CloseOnShortPathsOnlyMarksClosed) {
  Owned empty(NewPointArray());
  PathClose(empty);
  EXPECT_TRUE(PathIsClosed(empty));
  EXPECT_EQ(PointArrayGetCount(empty), 0);
  Owned one(NewPointArray());
  PathMoveto(one, U(1), U(2));
  PathClose(one);
  EXPECT_EQ(PointArrayGetCount(one), 1);
  // This path already ends on its start, so closing adds nothing; the two-point path below gains a
  // third, straight point.
  Owned ring(NewPointArray());
  PathMoveto(ring, 0, 0);
  PathLineto(ring, U(5), 0);
  PathLineto(ring, 0, 0);
  PathClose(ring);
  EXPECT_EQ(PointArrayGetCount(ring), 3);
  Owned open(NewPointArray());
  PathMoveto(open, 0, 0);
  PathLineto(open, U(5), 0);
  PathClose(open);
  ASSERT_EQ(PointArrayGetCount(open), 3);
  EXPECT_EQ(PointArrayPoint(open, 2).type, kPointStraight);
}

// The message takes the number of points first, then the index. Deleting 10 from index 2 of five
// points leaves points 0 and 1, and the element count shrinks along with the point count.
TEST(PointArray, DeleteBeyondTheCountTruncatesAtTheIndex) {
  Owned p(NewPointArray());
  for (int i = 0; i < 5; ++i) PathLineto(p, U(i), 0);
  Send(p, kMsgPathDelete, 10, 2);
  EXPECT_EQ(PointArrayGetCount(p), 2);
  EXPECT_EQ(ElementCount(p), 2);
  Send(p, kMsgPathDelete, 1, 0);
  EXPECT_EQ(PointArrayGetCount(p), 1);
  EXPECT_EQ(PointArrayGetXY(p, 0).x, U(1));
  // A negative index must not drive the count below zero; here the array ends up empty.
  Send(p, kMsgPathDelete, 3, -2);
  EXPECT_EQ(PointArrayGetCount(p), 0);
  EXPECT_EQ(ElementCount(p), 0);
}

// Two slots open at index 1, so old points 1 and 2 move to 3 and 4.
TEST(PointArray, InsertOpensSlots) {
  Owned p(NewPointArray());
  for (int i = 0; i < 3; ++i) PathLineto(p, U(i), 0);
  Send(p, kMsgPathInsert, 2, 1);
  ASSERT_EQ(PointArrayGetCount(p), 5);
  EXPECT_EQ(PointArrayGetXY(p, 3).x, U(1));
  EXPECT_EQ(PointArrayGetXY(p, 4).x, U(2));
}

TEST(PointArray, SetFirstPointRotatesOnlyClosedPaths) {
  Owned p(NewPointArray());
  for (int i = 0; i < 4; ++i) PathLineto(p, U(i), 0);
  Send(p, kMsgSetFirstPoint, 2);
  EXPECT_EQ(PointArrayGetXY(p, 0).x, 0);
  PathSetClosed(p, 1);
  // Index 0 and an index equal to the count both leave the order alone; index 2 then turns 0, 1,
  // 2, 3 into 2, 3, 0, 1.
  Send(p, kMsgSetFirstPoint, 0);
  Send(p, kMsgSetFirstPoint, 4);
  EXPECT_EQ(PointArrayGetXY(p, 0).x, 0);
  Send(p, kMsgSetFirstPoint, 2);
  EXPECT_EQ(PointArrayGetXY(p, 0).x, U(2));
  EXPECT_EQ(PointArrayGetXY(p, 3).x, U(1));
}

TEST(PointArray, SetPointRefusesANegativeIndex) {
  Owned p(NewPointArray());
  PathMoveto(p, 0, 0);
  PathPoint q;
  int16_t code = 0;
  // The code stays 0 unless the call fails, so the check also proves that a failure was raised.
  TryWithFrame([&] { PathSetPoint(p, -1, q); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -108);
}

TEST(PointArray, SquareOrientationAndReverse) {
  Owned cw(Square(true));
  EXPECT_EQ(PathIsClockwise(cw), 1);
  EXPECT_TRUE(PathFlags(cw) & kPathOrientationKnown);
  Owned ccw(Square(false));
  EXPECT_EQ(PathIsClockwise(ccw), 0);
  PathReverse(cw);
  EXPECT_TRUE(PathFlags(cw) & kPathOrientationKnown);  // flipped without a new walk
  EXPECT_EQ(PathIsClockwise(cw), 0);
  // Clearing the bit discards the flipped answer and forces the points to be walked again.
  StorePathFlags(cw, PathFlags(cw) & ~kPathOrientationKnown);
  EXPECT_EQ(PathIsClockwise(cw), 0);  // and a new walk agrees
}

TEST(PointArray, OrientationOfCurvesAndOpenPaths) {
  Owned circle(NewCubic());
  PathWalkContext c;
  Send(circle, kMsgToCubicProcs, &c);
  // The oval procedure appends to the path named in the context, so path and flags are set before
  // the call.
  c.path = circle;
  c.path_flags = kPathClosed;
  c.oval(0, 0, U(100), U(100), c);
  EXPECT_EQ(PathIsClockwise(circle), 1);
  Owned open(NewCubic());
  PathMoveto(open, 0, 0);
  PathLineto(open, U(10), U(10));
  // An open path has no direction: the answer is -1, and it is not cached.
  EXPECT_EQ(PathIsClockwise(open), -1);
  EXPECT_FALSE(PathFlags(open) & kPathOrientationKnown);
}

TEST(PointArray, AppendingAtOriginKeepsAKnownOrientation) {
  Owned p(Square(true));
  ASSERT_EQ(PathIsClockwise(p), 1);
  PathLineto(p, 0, 0);  // a cubic lineto copies the last point, then writes (0, 0) twice
  Owned q(NewPointArray());
  PathMoveto(q, 0, 0);
  // The bit is set by hand, so the last check sees only whether the append clears it.
  StorePathFlags(q, kPathOrientationKnown);
  PathLineto(q, 0, 0);
  EXPECT_TRUE(PathFlags(q) & kPathOrientationKnown);
}

TEST(PointArray, TransformAndEquality) {
  Owned a(Square(true));
  Owned b(ObjectClone(a));
  EXPECT_TRUE(PointArraysEqual(a, b));
  // Comparing an array with itself gives false, so a true result needs two distinct objects.
  EXPECT_FALSE(PointArraysEqual(a, a));
  Send(b, kMsgTranslate, U(5), U(-5));
  EXPECT_FALSE(PointArraysEqual(a, b));
  EXPECT_EQ(PointArrayGetXY(b, 0), (FixedPoint{U(5), U(-5)}));
  Send(b, kMsgTranslate, U(-5), U(5));
  EXPECT_TRUE(PointArraysEqual(a, b));
}

}  // namespace
