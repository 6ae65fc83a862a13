// Nesting order and directions of a character's contours (the step of Correct Direction).
#include "model/paths/path_order.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/engine/engine_state.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_bounds.h"
#include "path_test_support.h"
#include "runtime/collections/mlist.h"

namespace {

// Three triples on (almost) one spot: the engine keeps nothing of it.
ObjRef Speck() {
  const ObjRef p = NewCubic();
  PathMoveto(p, U(5), U(5));
  PathLineto(p, U(5.001), U(5));
  PathLineto(p, U(5.001), U(5.001));
  PathClose(p);
  PathCleanup(p);
  return p;
}

struct Outline {
  ObjRef comp = NewCompPath();
  explicit Outline(const std::vector<ObjRef>& paths) {
    for (ObjRef p : paths) MListInsLast(CompPathList(comp), p);
  }
  ~Outline() {
    SendFree(comp);
    BezEngineReset();
  }
  ObjRef At(int32_t i) const { return MListAt(CompPathList(comp), i); }
  Rect BoxAt(int32_t i) const {
    Rect r;
    PathGetBBox(At(i), r);
    return r;
  }
};

// The outer contour comes first and turns clockwise, its counters the other way; counters
// side by side go right to left, stacked ones top to bottom.
TEST(PathOrder, OuterFirstThenCountersByPlace) {
  struct Case {
    const char* name;
    Rect first_counter;
    Rect second_counter;
  };
  const Case cases[] = {
      {"side by side", Rect{U(60), U(10), U(90), U(90)}, Rect{U(10), U(10), U(40), U(90)}},
      {"stacked", Rect{U(10), U(60), U(90), U(90)}, Rect{U(10), U(10), U(90), U(40)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters first and bottom-left first: every one out of place.
    Outline o({Box(c.second_counter.left / 65536.0, c.second_counter.top / 65536.0,
                   c.second_counter.right / 65536.0, c.second_counter.bottom / 65536.0),
               Box(c.first_counter.left / 65536.0, c.first_counter.top / 65536.0,
                   c.first_counter.right / 65536.0, c.first_counter.bottom / 65536.0),
               Box(0, 0, 100, 100)});
    EXPECT_TRUE(PathListOrderByNesting(o.comp));
    EXPECT_EQ(o.BoxAt(0), (Rect{0, 0, U(100), U(100)}));
    EXPECT_EQ(o.BoxAt(1), c.first_counter);
    EXPECT_EQ(o.BoxAt(2), c.second_counter);
    EXPECT_EQ(PathIsClockwise(o.At(0)), 1);
    EXPECT_EQ(PathIsClockwise(o.At(1)), 0);
    EXPECT_EQ(PathIsClockwise(o.At(2)), 0);
    EXPECT_FALSE(PathListOrderByNesting(o.comp));  // already in order
  }
}

// Nothing to order: no change. A path the engine keeps nothing of goes last without taking
// another path's depth or direction; so does a path of one triple.
TEST(PathOrder, PathsWithoutAnOutlineGoLastAndChangeNothingAlone) {
  {
    const ObjRef single = NewCubic();
    PathMoveto(single, U(1), U(1));
    Outline o({single});
    EXPECT_FALSE(PathListOrderByNesting(o.comp));
  }
  Outline o({Speck(), Box(10, 10, 40, 40), Box(0, 0, 100, 100)});
  ASSERT_EQ(PathCountTriples(o.At(0)), 3);
  EXPECT_TRUE(PathListOrderByNesting(o.comp));
  EXPECT_EQ(o.BoxAt(0), (Rect{0, 0, U(100), U(100)}));
  EXPECT_EQ(o.BoxAt(1), (Rect{U(10), U(10), U(40), U(40)}));
  EXPECT_EQ(PathIsClockwise(o.At(0)), 1);
  EXPECT_EQ(PathIsClockwise(o.At(1)), 0);
  EXPECT_EQ(PathCountTriples(o.At(2)), 3);
}

}  // namespace
