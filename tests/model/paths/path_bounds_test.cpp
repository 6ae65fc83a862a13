// Bounds of a path by its walk, and the extreme on-curve point in each direction.
#include "model/paths/path_bounds.h"

#include <gtest/gtest.h>

#include "path_test_support.h"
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
