// The pick of a character in each mode, with and without Shift and Alt, on the edit tests'
// glyph: what is hit, the detail reported and the selection it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tools/char_pick.h"
#include "app/tools/guides.h"
#include "model/tag_numbers.h"
#include "runtime/core/preferences.h"
#include "tests/app/tools/tools_test_support.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

namespace ef = edit_fixture;

constexpr int kNothing = -1;
constexpr int kSelection = -2;  // kind 0: a segment, the inside of the outline

class CharPickTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    glyph.Build();
  }
  void TearDown() override {
    glyph.Free();
    ToolsTest::TearDown();
  }
  ef::Glyph glyph;
};

uint32_t Detail(uint32_t index, uint32_t part, uint32_t flags) { return index | (part << 16) | (flags << 24); }

TEST_F(CharPickTest, EachModeHitsAndSelectsAsItSays) {
  struct Case {
    std::string name;
    std::vector<int32_t> selected_before;
    double x0, y0, x1, y1;  // the search rectangle
    uint32_t modifiers;
    int16_t mode;
    uint16_t elements;
    intptr_t click_on_path;
    bool hit;
    int kind;  // a tag, or kNothing / kSelection
    uint32_t detail;
    std::vector<int32_t> selected_after;
    bool component_after;
  };
  const uint32_t comp = kCodeItemIndex | 2;
  const Case cases[] = {
      {"plain click looks only at the selection", {}, 97, 97, 103, 103, 0, kPickSelectedOnly, 0, 1, false,
       kNothing, 0, {}, false},
      {"click selects the point", {}, 97, 97, 103, 103, 0, kPickClick, 0, 1, true, kTagPath, Detail(0, 1, 4), {0},
       false},
      {"Shift deselects a selected point", {0}, 97, 97, 103, 103, kPickToggle, kPickClick, 0, 1, true, kNothing, 0,
       {}, false},
      {"plain click on a selected point keeps the selection", {0, 2}, 97, 97, 103, 103, 0, kPickSelectedOnly, 0, 1,
       true, kTagPath, Detail(0, 1, 4), {0, 2}, false},
      {"a selected point's outgoing handle", {5}, 647, 147, 653, 153, 0, kPickClick, 0, 1, true, kTagPath,
       Detail(5, 2, 0), {5}, false},
      {"the same handle with Alt", {5}, 647, 147, 653, 153, kPickHandlesFirst, kPickClick, 0, 1, true, kTagPath,
       Detail(5, 2, 0), {5}, false},
      {"an unselected point's handle is not picked", {}, 647, 147, 653, 153, 0, kPickClick, 0, 0, false, kNothing,
       0, {}, false},
      {"the nearer of two points wins, the farther is deselected again", {}, 90, 90, 320, 120, 0, kPickClick, 0, 0,
       true, kTagPath, Detail(1, 1, 4), {1}, false},
      {"a component's corner", {}, 797, 97, 803, 103, 0, kPickClick, 0, 1, true, kTagPath, Detail(comp, 1, 0), {},
       true},
      {"a component's outline", {}, 747, -3, 753, 3, 0, kPickClick, 0, 1, true, kTagPath, Detail(comp, 4, 4), {},
       true},
      {"a segment selects its ends and may be reshaped", {}, 497, 97, 503, 103, 0, kPickClick, 0, 1, true,
       kSelection, Detail(4, 0, 0x10), {4, 5}, false},
      {"no segments when a click on a path does nothing", {}, 497, 97, 503, 103, 0, kPickClick, 0, 0, false,
       kNothing, 0, {}, false},
      {"a double click on a segment selects its contour", {}, 497, 97, 503, 103, 0, kPickDoubleClick, 0, 1, true,
       kSelection, Detail(0xFFFF, 0, 4), {4, 5, 6, 7}, false},
      {"a double click on a point selects its contour", {}, 97, 97, 103, 103, 0, kPickDoubleClick, 0, 1, true,
       kTagPath, Detail(0, 1, 4), {0, 1, 2, 3}, false},
      {"inside the filled outline selects every point", {}, 197, 197, 203, 203, 0, kPickClick, kPickInsideFill, 1,
       true, kSelection, 0, {0, 1, 2, 3, 4, 5, 6, 7}, false},
      {"but not when a click on a path does nothing", {}, 197, 197, 203, 203, 0, kPickClick, kPickInsideFill, 0,
       false, kNothing, 0, {}, false},
      {"the width line", {}, 797, 397, 803, 403, 0, kPickClick, kPickWidthLine, 1, true, kTagWidth, 0, {}, false},
      {"the width line only when asked for", {}, 797, 397, 803, 403, 0, kPickClick, 0, 1, false, kNothing, 0, {},
       false},
      {"a marquee selects inside and deselects outside", {0}, 350, 50, 650, 150, 0, kPickMarquee, 0, 1, false,
       kNothing, 0, {4, 5}, false},
      {"a marquee with Shift keeps what lies outside", {0}, 350, 50, 650, 150, kPickToggle, kPickMarquee, 0, 1,
       false, kNothing, 0, {0, 4, 5}, false},
      // (the marquee crosses the baseline, which the guides answer for as guide 255)
      {"a marquee takes components wholly inside", {}, 690, -10, 810, 110, 0, kPickMarquee, 0, 1, true,
       kTagGuidelines, 255, {}, true},
      {"the basepoint", {}, 47, -53, 53, -47, 0, kPickClick, 0, 1, true, kTagBasePoint, 0, {}, false},
      {"a guide", {}, 197, 497, 203, 503, 0, kPickClick, 0, 1, true, kTagGuidelines, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glyph.Free();
    glyph.Build();
    TagDictPutPoint(glyph.character, kTagBasePoint, 0, {ef::U(50), ef::U(-50)});
    const ObjRef guides = NewGuidelines();
    GLAdd(guides, ef::U(500), true);
    PutObject(glyph.character, kTagGuidelines, kTagHandOver, guides);
    ef::Select(glyph.character, std::initializer_list<int32_t>{});
    for (int32_t i : c.selected_before) ef::Select(glyph.character, {i});
    TestPrefs()[kPrefClickOnPath] = c.click_on_path;
    HitQuery query;
    query.area = {ef::U(c.x0), ef::U(c.y0), ef::U(c.x1), ef::U(c.y1)};
    EXPECT_EQ(CharPointsHit(glyph.character, query, c.modifiers, c.mode, c.elements), c.hit);
    const int32_t kind = c.kind == kNothing ? kElementNothing : c.kind == kSelection ? 0 : ElementKind(c.kind);
    EXPECT_EQ(query.kind, kind);
    if (kind != kElementNothing) EXPECT_EQ(query.detail, c.detail) << std::hex << query.detail;
    EXPECT_EQ(ef::SelectedTriples(glyph.character), c.selected_after);
    EXPECT_EQ(ef::ComponentSelected(glyph.character), c.component_after);
  }
}

TEST_F(CharPickTest, ModesZeroAndTwoClearAndSelectEverything) {
  for (int16_t mode : {kPickSelectAll, kPickDeselectAll}) {
    HitQuery query;
    EXPECT_FALSE(CharPointsHit(glyph.character, query, 0, mode, 0));
    const bool on = mode == kPickSelectAll;
    EXPECT_EQ(ef::SelectedTriples(glyph.character).size(), on ? 8u : 0u);
    EXPECT_EQ(ef::ComponentSelected(glyph.character), on);
  }
}

}  // namespace
