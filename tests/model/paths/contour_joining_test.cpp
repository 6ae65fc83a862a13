// Joining the free ends of open contours.
#include "model/paths/contour_joining.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/paths/comp_path.h"
#include "model/paths/point_types.h"
#include "path_test_support.h"
#include "runtime/collections/mlist.h"

namespace {

ObjRef Stroke(const std::vector<std::pair<double, double>>& points) {
  const ObjRef p = NewCubic();
  PathMoveto(p, U(points[0].first), U(points[0].second));
  for (size_t i = 1; i < points.size(); ++i) PathLineto(p, U(points[i].first), U(points[i].second));
  PathCleanup(p);
  return p;
}

ObjRef OutlineOf(const std::vector<ObjRef>& paths) {
  const ObjRef o = NewCompPath();
  for (ObjRef p : paths) MListInsLast(CompPathList(o), p);
  return o;
}

std::vector<std::string> OnPoints(ObjRef path) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < PathCountTriples(path); ++i) {
    PathTriple t;
    PathGetTriple(path, i, t);
    out.push_back(Num(t.on.x) + " " + Num(t.on.y));
  }
  return out;
}

// The nearest pair of ends is found whichever way round the contours run.
TEST(ContourJoining, ClosestEndsGiveTheJoinCode) {
  struct Case {
    std::vector<std::pair<double, double>> b;
    int code;
  };
  const Case cases[] = {
      {{{11, 0}, {20, 0}}, kJoinEndToStart},
      {{{20, 0}, {11, 0}}, kJoinEndToEnd},
      {{{-1, 0}, {-20, 0}}, kJoinStartToStart},
      {{{-20, 0}, {-1, 0}}, kJoinStartToEnd},
  };
  for (const Case& c : cases) {
    Owned a(Stroke({{0, 0}, {10, 0}}));
    Owned b(Stroke(c.b));
    Fixed d = 0;
    EXPECT_EQ(ClosestContourEnds(a, b, false, &d), c.code);
    EXPECT_EQ(d, U(1));
  }
  Owned self(Stroke({{0, 0}, {10, 0}, {0, 3}}));
  Fixed d = 0;
  EXPECT_EQ(ClosestContourEnds(self, self, false, &d), kJoinEndToStart);
  EXPECT_EQ(d, U(3));
  // Only pairs with exactly one end selected, when asked: neither end is.
  EXPECT_EQ(ClosestContourEnds(self, self, true, &d), 0);
}

// Ends within the tolerance become one corner point; two strokes become one path in the
// outline; a stroke whose ends meet is closed.
TEST(ContourJoining, NearEndsJoinIntoOneCornerAndOneContour) {
  Owned outline(OutlineOf({Stroke({{0, 0}, {10, 0}}), Stroke({{20, 0}, {10.5, 0}}),
                           Stroke({{0, 50}, {10, 50}, {10, 60}, {0.25, 50}})}));
  JoinOpenContours(outline, U(1), false, false);
  const ObjRef list = CompPathList(outline);
  ASSERT_EQ(MListSize(list), 2);
  const ObjRef joined = MListAt(list, 0);
  EXPECT_EQ(OnPoints(joined), (std::vector<std::string>{"0 0", "10 0", "20 0"}));
  EXPECT_FALSE(PathIsClosed(joined));
  PathTriple middle;
  PathGetTriple(joined, 1, middle);
  EXPECT_EQ(middle.on.flags & kPointTypeBits, kPointCorner);
  const ObjRef loop = MListAt(list, 1);
  EXPECT_TRUE(PathIsClosed(loop));
  EXPECT_EQ(PathCountTriples(loop), 3);
}

// Ends further apart than the tolerance stay apart, unless forced: then straight segments
// join them between corners until no open end is left.
TEST(ContourJoining, FarEndsJoinOnlyWhenForced) {
  for (bool force : {false, true}) {
    Owned outline(OutlineOf({Stroke({{0, 0}, {100, 0}}), Stroke({{105, 0}, {205, 0}})}));
    JoinOpenContours(outline, U(1), false, force);
    const ObjRef list = CompPathList(outline);
    ASSERT_EQ(MListSize(list), force ? 1 : 2);
    if (force) {
      EXPECT_EQ(OnPoints(MListAt(list, 0)),
                (std::vector<std::string>{"0 0", "100 0", "105 0", "205 0"}));
      EXPECT_TRUE(PathIsClosed(MListAt(list, 0)));
    }
  }
}

}  // namespace
