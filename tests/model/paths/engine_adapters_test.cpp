// The adapters between application paths and curve engine paths.
#include "model/paths/engine_adapters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/engine_state.h"
#include "path_test_support.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/mlist.h"

namespace {

// Resets the engine at the end of the scope, also when an ASSERT leaves the test early. Each test
// declares it first, so it is destroyed last, after the Owned objects declared below it.
struct EngineReset {
  ~EngineReset() { BezEngineReset(); }
};

ObjRef Square(double x, double y, double side) {
  const ObjRef p = NewCubic();
  PathMoveto(p, U(x), U(y));
  PathLineto(p, U(x + side), U(y));
  PathLineto(p, U(x + side), U(y + side));
  PathLineto(p, U(x), U(y + side));
  PathClose(p);
  PathCleanup(p);
  return p;
}

// A quarter of a circle of radius 100 around (100, 0), then a line down to (100, 0.5) and a
// slightly sloping closing edge back to the origin.
ObjRef Bowl() {
  const ObjRef p = NewCubic();
  PathMoveto(p, 0, 0);
  PathCurveto(p, U(0), U(55.25), U(44.75), U(100), U(100), U(100));
  PathLineto(p, U(100), U(0.5));
  PathClose(p);
  PathCleanup(p);
  return p;
}

ObjRef NewPathList() {
  return NewMList(kClassMListExt, kClassGenericPath);
}

// Copies the references out, so tests can index them while the list is still in scope.
std::vector<ObjRef> Members(ObjRef list) {
  std::vector<ObjRef> out;
  for (int32_t i = 0; i < MListSize(list); ++i) out.push_back(MListAt(list, i));
  return out;
}

// Application paths into the engine and back: the same segments, in the engine's order (its
// newest contour first), closed paths closed again.
TEST(EngineAdapters, RoundTripKeepsSegmentsAndReversesTheOrder) {
  EngineReset reset;
  Owned square(Square(10, 20, 30));
  Owned bowl(Bowl());
  BezPath* engine = BezPathNew();
  PathToEngine(engine, square);
  PathToEngine(engine, bowl);
  ASSERT_EQ(engine->contour_count, 2);
  // The square covers only 10 to 40 across and 20 to 50 up, so the 0 and the 100 must come from
  // the bowl: the bounds take in both paths.
  EXPECT_EQ(engine->bounds.min_x, 0);
  EXPECT_EQ(engine->bounds.max_y, 100);
  Owned list(NewPathList());
  EngineToPath(engine, list, false);
  const std::vector<ObjRef> back = Members(list);
  ASSERT_EQ(back.size(), 2u);
  // Square and Bowl clean up their paths before returning them, so the returned paths get the same
  // treatment before the walks are compared.
  for (ObjRef p : back) PathCleanup(p);
  EXPECT_EQ(Walk(back[0]), Walk(bowl));
  EXPECT_EQ(Walk(back[1]), Walk(square));
  EXPECT_TRUE(PathIsClosed(back[0]));
  EXPECT_EQ(engine->contour_count, 2);  // the engine path is left as it was
}

// Contours of groups 1, 1, 2 become three paths; with the select flag every point of each is
// selected.
TEST(EngineAdapters, EveryContourBecomesOnePathSelectedOnRequest) {
  EngineReset reset;
  BezPath* engine = BezPathNew();
  for (int i = 0; i < 3; ++i) {
    BezPathMoveTo(engine, 100 * i, 0);
    BezPathLineTo(engine, 100 * i + 50, 0);
    BezPathLineTo(engine, 100 * i + 50, 50);
    BezPathClosePath(engine);
    // The newest contour is the first in the engine path, so this sets the group of the triangle
    // just closed.
    engine->first->group = i < 2 ? 1 : 2;
  }
  // The same engine path is read twice, which works because reading leaves it unchanged.
  for (bool select : {false, true}) {
    Owned list(NewPathList());
    EngineToPath(engine, list, select);
    const std::vector<ObjRef> paths = Members(list);
    ASSERT_EQ(paths.size(), 3u);
    for (ObjRef p : paths) {
      for (int32_t i = 0; i < PathCountTriples(p); ++i) {
        PathTriple t;
        PathGetTriple(p, i, t);
        EXPECT_EQ((t.on.flags & kPointSelected) != 0, select) << "triple " << i;
      }
    }
  }
}

// Triples as one open contour with pen widths in eighths of a unit; the smallest width comes
// back in 16.16.
TEST(EngineAdapters, TriplesBecomeAnOpenContourWithWidths) {
  EngineReset reset;
  struct Case {
    std::vector<int16_t> eighths;
    Fixed smallest;
  };
  // Zero and negative values do not count for the smallest width: 0, 24, 16 gives 16 / 8 = 2, and
  // 8, -4, 32 gives 1 although the middle segment gets width 0.5. A single point must work too.
  const Case cases[] = {
      {{0, 24, 16}, U(2)},
      {{8, -4, 32}, U(1)},
      {{40}, U(5)},
  };
  for (const Case& c : cases) {
    Owned path(NewCubic());
    PathMoveto(path, 0, 0);
    // The move supplies the first triple, so n widths need n - 1 curves.
    for (size_t i = 1; i < c.eighths.size(); ++i) {
      PathCurveto(path, U(10.0 * i - 7), U(5), U(10.0 * i - 3), U(5), U(10.0 * i), 0);
    }
    PathCleanup(path);
    for (int32_t i = 0; i < PathCountTriples(path); ++i) {
      PathTriple t;
      PathGetTriple(path, i, t);
      // The width travels in the flags of the outgoing control. The cast keeps the bits of a
      // negative value, so -4 is stored as 0xFFFC.
      t.out.flags = static_cast<uint16_t>(c.eighths[i]);
      PathSetTriple(path, i, t);
    }
    BezPath* engine = BezPathNew();
    EXPECT_EQ(PathTriplesToEngine(engine, path), c.smallest);
    ASSERT_EQ(engine->contour_count, 1);
    const BezContour* contour = engine->first;
    // There is one segment for each triple, the starting point included, so widths and segments
    // can be compared index by index.
    EXPECT_EQ(contour->segment_count, static_cast<int32_t>(c.eighths.size()));
    int i = 0;
    for (const BezSegment* s = contour->first; s != nullptr; s = s->next, ++i) {
      // Exact comparison is fine here, since eighths have an exact binary form.
      EXPECT_EQ(s->width, std::abs(c.eighths[i]) / 8.0) << "segment " << i;
    }
    EXPECT_FALSE(BezContourIsClosed(contour));
  }
}

}  // namespace
