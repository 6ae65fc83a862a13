#include <gtest/gtest.h>

#include "model/edit/element_query.h"
#include "model/edit/element_refs.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

using namespace edit_fixture;

class ElementQueryTest : public ::testing::Test {
 protected:
  void SetUp() override { glyph.Build(); }
  void TearDown() override { glyph.Free(); }
  Glyph glyph;
};

TEST_F(ElementQueryTest, GeometryOfEachKindOfElement) {
  TagDictPutPoint(glyph.character, kTagBasePoint, 0, {U(50), U(-20)});
  struct Case {
    const char* name;
    uint16_t tag;
    uint32_t code;
    bool found;
    double px, py, ax, ay, nx, ny;
  };
  const Case cases[] = {
      // point = the on-curve point, anchor = the part, neighbour = the previous triple's point
      {"outgoing handle of triple 5", kTagPath, 5 | (2u << 16), true, 600, 100, 650, 150, 400, 100},
      {"on-curve triple 0", kTagPath, 0 | (1u << 16), true, 100, 100, 100, 100, 100, 100},
      // a corner: the anchor is the corner dragged, the point the opposite one
      {"component corner 0", kTagPath, kCodeItemIndex | 2, true, 800, 0, 700, 100, 800, 0},
      {"component body", kTagPath, kCodeItemIndex | 2 | (4u << 16), false, 0, 0, 0, 0, 0, 0},
      {"triple past the end", kTagPath, 8 | (1u << 16), false, 0, 0, 0, 0, 0, 0},
      {"width", kTagWidth, 0, true, 800, 0, 800, 0, 800, 0},
      {"basepoint", kTagBasePoint, 0, true, 50, -20, 50, -20, 50, -20},
      {"vertical origin", kTagVertOrigin, 0, true, 0, 800, 0, 800, 0, 800},
      {"hints", kTagHints, 0, false, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementGeometry g;
    ASSERT_EQ(CharPointQuery(glyph.character, ElementKind(c.tag), c.code, g), c.found);
    if (!c.found) continue;
    EXPECT_EQ(g.point.x, U(c.px));
    EXPECT_EQ(g.point.y, U(c.py));
    EXPECT_EQ(g.anchor.x, U(c.ax));
    EXPECT_EQ(g.anchor.y, U(c.ay));
    EXPECT_EQ(g.neighbour.x, U(c.nx));
    EXPECT_EQ(g.neighbour.y, U(c.ny));
  }
}

TEST_F(ElementQueryTest, NextAndPreviousPointRunOverAllContoursAndWrap) {
  struct Case {
    std::vector<int32_t> selected;
    bool forward;
    std::vector<int32_t> after;
  };
  const Case cases[] = {
      {{3}, true, {4}},        // the last point of a contour goes to the next contour
      {{7}, true, {0}},        // the last point of the outline wraps to 0
      {{0}, false, {7}},       // and back
      {{}, true, {0}},         // nothing selected: triple 0
      {{2, 5}, true, {3, 5}},  // only the first selected point moves on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.selected));
    for (int32_t i = 0; i < 8; ++i) {
      PathTriple t = Triple(glyph.character, i);
      t.on.flags &= ~kPointSelected;
      PathSetTriple(Outline(glyph.character), i, t);
    }
    for (int32_t i : c.selected) Select(glyph.character, {i});
    PathSelectNextPoint(Outline(glyph.character), c.forward);
    EXPECT_EQ(SelectedTriples(glyph.character), c.after);
  }
}

}  // namespace
