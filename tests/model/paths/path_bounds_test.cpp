// Bounds of a path by its walk, and the extreme on-curve point in each direction.
#include "model/paths/path_bounds.h"

#include <gtest/gtest.h>

#include "model/paths/comp_path.h"
#include "path_test_support.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/rect_ops.h"

namespace {

// The box holds what the outline covers: a curve bulging past its ends widens it, a control
// point outside the curve does not, and a path of fewer than three points draws nothing.
TEST(PathBounds, TrueExtentsOfTheOutline) {
  Owned bulge(NewCubic());
  PathMoveto(bulge, 0, 0);
  PathCurveto(bulge, 0, U(100), U(100), U(100), U(100), 0);  // peaks at y = 75
  PathClose(bulge);
  PathCleanup(bulge);
  Rect box;
  PathGetBBox(bulge, box);
  EXPECT_EQ(box, (Rect{0, 0, U(100), U(75)}));

  Owned point(NewCubic());
  PathMoveto(point, U(5), U(5));
  PathGetBBox(point, box);
  EXPECT_EQ(box, kEmptyRect);

  Owned square(NewCubic());
  PathMoveto(square, U(-10), U(-20));
  PathLineto(square, U(30), U(-20));
  PathLineto(square, U(30), U(40));
  PathLineto(square, U(-10), U(40));
  PathClose(square);
  PathCleanup(square);
  PathGetBBox(square, box);
  EXPECT_EQ(box, (Rect{U(-10), U(-20), U(30), U(40)}));
}

// Bounds within a limit: a curve whose controls pass the limit while the curve itself stays
// inside is within, and so is an outline reaching the limit exactly; a unit past it is not, on
// any side, for contours alone and for a composite holding a path of another kind.
TEST(PathBounds, WithinALimitJudgesTheCurvesNotTheirControls) {
  auto bulge = [](Fixed sign) {  // 60 wide, peaks at y = 75 × sign, its controls at 100 × sign
    const ObjRef p = NewCubic();
    PathMoveto(p, 0, 0);
    PathCurveto(p, 0, sign * U(100), U(60), sign * U(100), U(60), 0);
    PathClose(p);
    PathCleanup(p);
    return p;
  };
  auto square = [](Fixed left, Fixed bottom, Fixed right, Fixed top) {
    const ObjRef p = NewCubic();
    PathMoveto(p, left, bottom);
    PathLineto(p, right, bottom);
    PathLineto(p, right, top);
    PathLineto(p, left, top);
    PathClose(p);
    PathCleanup(p);
    return p;
  };
  auto composite = [](std::initializer_list<ObjRef> members) {
    const ObjRef c = NewCompPath();
    for (ObjRef m : members) MListInsLast(CompPathList(c), m);
    return c;
  };
  auto quad = [] {
    const ObjRef p = NewQuad();
    PathMoveto(p, 0, 0);
    PathQuadto(p, U(-50), U(40), U(-90), 0);
    PathClose(p);
    return p;
  };
  const struct Case {
    const char* what;
    ObjRef path;
    Fixed limit;
    bool within;
  } kCases[] = {
      {"bulge up, controls past the limit", bulge(1), U(80), true},
      {"bulge up past the limit", bulge(1), U(74), false},
      {"bulge down, controls past the limit", composite({bulge(-1)}), U(80), true},
      {"bulge down past the limit", composite({bulge(-1)}), U(74), false},
      {"a bulge whose controls reach the limit", composite({square(U(-30), U(-20), U(30), U(20)), bulge(1)}), U(100), true},
      {"square on every edge", square(U(-30), U(-30), U(30), U(30)), U(30), true},
      {"square a unit past the right", square(U(-29), U(-29), U(31), U(29)), U(30), false},
      {"square a unit past the left", square(U(-31), U(-29), U(29), U(29)), U(30), false},
      {"square a unit past the top", composite({square(U(-29), U(-29), U(29), U(31))}), U(30), false},
      {"square a unit past the bottom", composite({square(U(-29), U(-31), U(29), U(29))}), U(30), false},
      {"quadratic inside", composite({square(0, 0, U(10), U(10)), quad()}), U(91), true},
      {"quadratic past the left", composite({square(0, 0, U(10), U(10)), quad()}), U(89), false},
      {"empty composite", NewCompPath(), U(1), true},
  };
  for (const Case& c : kCases) {
    Owned path(c.path);
    EXPECT_EQ(PathBoundsWithin(path, c.limit), c.within) << c.what;
  }
}

TEST(PathBounds, ExtremeTripleInEachDirectionWithItsTieBreak) {
  // A square's corners in order: bottom left, bottom right, top right, top left.
  Owned square(NewCubic());
  PathMoveto(square, 0, 0);
  PathLineto(square, U(10), 0);
  PathLineto(square, U(10), U(10));
  PathLineto(square, 0, U(10));
  PathClose(square);
  PathCleanup(square);
  struct Case {
    int direction;
    int32_t triple;
  };
  for (const Case& c : {Case{kExtremeTop, 2}, Case{kExtremeLeft, 3}, Case{kExtremeBottom, 0},
                        Case{kExtremeRight, 1}, Case{7, 0}}) {
    EXPECT_EQ(PathExtremeTriple(square, c.direction), c.triple) << "direction " << c.direction;
  }
  Owned empty(NewCubic());
  EXPECT_EQ(PathExtremeTriple(empty, kExtremeTop), 0);
}

}  // namespace
