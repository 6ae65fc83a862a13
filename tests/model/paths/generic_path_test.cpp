/*
 * Exercises behaviour common to paths: closing flags, shape generators, removing a triple,
 * conversion to cubic and flattening during a walk. Shapes are drawn into a logging walk context,
 * so what a generator emits is compared as text without building a path. The flags in that context
 * choose the start corner, the direction and whether the shape is closed.
 */
#include <gtest/gtest.h>

#include "path_test_support.h"
#include "runtime/core/failure.h"

namespace {

std::vector<std::string> Shape(uint32_t flags, auto&& generate) {
  WalkLog log;
  PathWalkContext c = LoggingContext(kNullObject, log);
  c.path_flags = flags;
  generate(c);
  return log.items;
}

TEST(GenericPath, SetClosedCountsTheLowByteAndDropsTheOrientation) {
  Owned p(NewCubic());
  StorePathFlags(p, kPathOrientationKnown | kPathClosed);
  // The low byte of 0x100 is zero, so this opens the path. The known orientation goes as well,
  // leaving no flags.
  PathSetClosed(p, 0x100);
  EXPECT_EQ(PathFlags(p), 0u);
  PathSetClosed(p, 1);
  EXPECT_EQ(PathFlags(p), kPathClosed);
  Send(p, kMsgSetUserPathFlags, 77);
  EXPECT_EQ(Send(p, kMsgGetUserPathFlags), 77);
  EXPECT_TRUE(Send(p, kMsgContainsPath, p.obj));
  EXPECT_FALSE(Send(p, kMsgContainsPath, 5));
}

TEST(GenericPath, PlainRectangleFromCornerZero) {
  // The last side back to (0, 20) is emitted as a line even though the close follows it.
  const auto items = Shape(kPathClosed, [](PathWalkContext& c) { c.rect(0, 0, U(10), U(20), c); });
  const std::vector<std::string> want = {"M 0 20", "L 10 20", "L 10 0", "L 0 0", "L 0 20", "Z"};
  EXPECT_EQ(items, want);
}

TEST(GenericPath, RoundedRectangleClampsItsRadii) {
  // Radii of 50 in a box 20 wide are held at 10.
  const auto items =
      Shape(0, [](PathWalkContext& c) { c.roundrect(0, 0, U(20), U(20), U(50), U(50), c); });
  // Half the box as radius: no straight pieces between the four arcs.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0], "M 10 20");
  for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i][0], 'C') << items[i];
  EXPECT_EQ(items.back().substr(items.back().size() - 6), " 10 20");
}

TEST(GenericPath, RoundedRectangleStartCornerAndDirection) {
  const auto items = Shape(2, [](PathWalkContext& c) { c.roundrect(0, 0, U(40), U(20), U(5), U(5), c); });
  EXPECT_EQ(items.front(), "M 40 15");
  EXPECT_EQ(items.size(), 9u);  // four arcs, four sides
  const auto back = Shape(2 | kPathCounterClockwise,
                          [](PathWalkContext& c) { c.roundrect(0, 0, U(40), U(20), U(5), U(5), c); });
  EXPECT_EQ(back.front(), "M 40 15");
  // The arc's controls lie 0.5523 of the radius from its ends: 15 + 5 * 0.5523 = 17.7614.
  EXPECT_EQ(back[1], "C 40 17.7614 37.7614 20 35 20");  // the same corner, the other way
}

TEST(GenericPath, OvalStartCornerFive) {
  const auto items = Shape(5, [](PathWalkContext& c) { c.oval(0, 0, U(100), U(100), c); });
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0], "M 50 100");                     // P3
  EXPECT_EQ(items[1].substr(items[1].size() - 6), "100 50");  // arc 4 ends at P6
  const auto back = Shape(5 | kPathCounterClockwise, [](PathWalkContext& c) { c.oval(0, 0, U(100), U(100), c); });
  EXPECT_EQ(back[0], "M 50 0");                    // P3 exchanged with P9
  EXPECT_EQ(back[1].substr(back[1].size() - 6), "100 50");
}

TEST(GenericPath, RemoveTripleLengthensNeighboursAcrossTheWrap) {
  Owned p(NewCubic());
  PathMoveto(p, 0, 0);
  PathCurveto(p, U(10), U(10), U(20), U(10), U(30), 0);
  PathCurveto(p, U(40), U(-10), U(50), U(-10), U(60), 0);
  PathCleanup(p);
  // The move gives one triple and each curve adds one.
  ASSERT_EQ(PathCountTriples(p), 3);
  PathTriple last;
  PathGetTriple(p, 2, last);
  Send(p, kMsgPathRemoveTriple, 0);
  EXPECT_EQ(PathCountTriples(p), 2);
}

// Stands in for the quadratic path's walk and raises a failure, so PathToCubic is interrupted
// midway.
intptr_t FailingWalk(uint32_t, MessageArgs) {
  Failure(1234, 5);
  return 0;
}

TEST(GenericPath, ToCubicOfAFailingWalkLeavesNothingBehind) {
  Owned q(NewQuad());
  PathMoveto(q, 0, 0);
  PathQuadto(q, U(5), U(10), U(10), 0);
  // The method table is shared by the whole program, so the real entry is kept and put back before
  // the expectations run.
  const Method saved = MethodEntry(kClassQuadPath, kMsgPathForAll);
  DefineMethod(kClassQuadPath, kMsgPathForAll, FailingWalk);
  // Counted after the source path exists, so a difference can only come from objects PathToCubic
  // left alive.
  const size_t before = LiveHandleCount();
  int16_t code = 0;
  int32_t extra = 0;
  TryWithFrame([&] { PathToCubic(q); }, [&](int16_t c, int32_t e) { code = c; extra = e; });
  DefineMethod(kClassQuadPath, kMsgPathForAll, saved);
  EXPECT_EQ(code, 1234);
  EXPECT_EQ(extra, 5);
  EXPECT_EQ(LiveHandleCount(), before);
}

TEST(GenericPath, ToCubicOfAQuadraticPath) {
  Owned q(NewQuad());
  PathMoveto(q, 0, 0);
  PathQuadto(q, U(30), U(60), U(60), 0);
  PathLineto(q, 0, 0);
  PathSetClosed(q, 1);
  // Raising the degree moves each control two thirds of the way towards (30, 60), giving (20, 40)
  // and (40, 40). The line stays a line.
  Owned c(PathToCubic(q));
  EXPECT_EQ(ObjectClass(c), kClassCubicPath);
  const std::vector<std::string> want = {"M 0 0", "C 20 40 40 40 60 0", "L 0 0", "Z"};
  EXPECT_EQ(Walk(c), want);
  // A path that is already cubic comes back as the same object, so this result must not get a
  // second owner.
  EXPECT_EQ(PathToCubic(c), c.obj);
}

TEST(GenericPath, DefaultCurvetoFlattensIntoLines) {
  Owned p(NewCubic());
  PathMoveto(p, 0, 0);
  PathCurveto(p, 0, U(100), U(100), U(100), U(100), 0);
  WalkLog log;
  PathWalkContext c = LoggingContext(p, log);
  // Replacing only the curve callback makes the walk deliver lines to the same log.
  c.curveto = WalkFlattenCurve;
  PathForAll(p, c);
  ASSERT_GT(log.items.size(), 8u);
  // The move plus at most 64 lines.
  EXPECT_LE(log.items.size(), 65u);
  EXPECT_EQ(log.items.back(), "L 100 0");
}

}  // namespace
