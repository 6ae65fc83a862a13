// The pick of a character in each mode, with and without Shift and Alt, on the edit tests'
// glyph: what is hit, the detail reported and the selection it leaves.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/tools/bits_pick.h"
#include "app/tools/char_pick.h"
#include "app/tools/guides.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/edit/hint_markers.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/tag_numbers.h"
#include "runtime/core/preferences.h"
#include "tests/app/tools/tools_test_support.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

namespace ef = edit_fixture;

// The tables keep these two negative markers in the same column as tag numbers; the loop turns
// them into kElementNothing and 0 before comparing them with the query.
constexpr int kNothing = -1;
constexpr int kSelection = -2;  // kind 0: a segment, the inside of the outline

// Fixture that keeps a freshly built edit glyph for the length of a test. The rows below rely on
// its shape: points 0 to 3 form one contour, 4 to 7 another, and a component stands beside them,
// so a change to that glyph moves the expected numbers here too.
class CharPickTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    glyph.Build();
  }
  // Undoes SetUp in reverse: the glyph was built on top of what ToolsTest set up, so it goes
  // first.
  void TearDown() override {
    glyph.Free();
    ToolsTest::TearDown();
  }
  ef::Glyph glyph;
};

// Packs an expected detail: index in the low 16 bits, part in the next 8, flags from bit 24 up.
// Detail(5, 2, 0) is 0x00020005 and Detail(0, 1, 4) is 0x04010000. An index above 0xFFFF would
// spill into the part.
uint32_t Detail(uint32_t index, uint32_t part, uint32_t flags) { return index | (part << 16) | (flags << 24); }

TEST_F(CharPickTest, EachModeHitsAndSelectsAsItSays) {
  struct Case {
    std::string name;
    std::vector<int32_t> selected_before;
    // In glyph units; a click is written as a small square round the place, so 97 to 103 both ways
    // stands for a click at 100, 100.
    double x0, y0, x1, y1;  // the search rectangle
    uint32_t modifiers;
    int16_t mode;
    uint16_t elements;
    // Goes into the kPrefClickOnPath preference; the rows with 0 show that neither a segment nor
    // the filled inside then answers.
    intptr_t click_on_path;
    // The return value alone, which does not tell whether the selection changed: the marquee over
    // points 4 and 5 returns false and still selects them.
    bool hit;
    int kind;  // a tag, or kNothing / kSelection
    // Compared only when the row expects an element, so the 0 beside kNothing is a filler.
    uint32_t detail;
    std::vector<int32_t> selected_after;
    bool component_after;
  };
  const uint32_t comp = kCodeItemIndex | 2;
  // Several rows come in pairs that differ in a single input, to show that this input decides. The
  // segment at 500, 100 is hit with click_on_path 1 and missed with 0; the width line at 800, 400
  // is hit with kPickWidthLine and missed without it. Keep both halves when changing one.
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
    // A pick changes the selection, so each row starts from a rebuilt glyph. Free comes first
    // because SetUp or the row before has left one built; TearDown frees the last.
    glyph.Free();
    glyph.Build();
    // Puts the basepoint where its row searches, 47 to 53 across and -53 to -47 up.
    TagDictPutPoint(glyph.character, kTagBasePoint, 0, {ef::U(50), ef::U(-50)});
    const ObjRef guides = NewGuidelines();
    GLAdd(guides, ef::U(500), true);
    // The guide set is handed over to the character, so the test does not release it. Its one
    // guide, at 500, is what the guide row finds as detail 0.
    PutObject(glyph.character, kTagGuidelines, kTagHandOver, guides);
    ef::Select(glyph.character, std::initializer_list<int32_t>{});
    // The indices go in one at a time, and the calls must add up: the row that starts with points
    // 0 and 2 expects both still selected after the pick.
    for (int32_t i : c.selected_before) ef::Select(glyph.character, {i});
    // Written for each row, since the rows mix 0 and 1 and a value left by the row before would
    // change what a click may hit.
    TestPrefs()[kPrefClickOnPath] = c.click_on_path;
    // A new query for each row keeps a kind or detail found earlier from passing as this row's
    // result.
    HitQuery query;
    query.area = {ef::U(c.x0), ef::U(c.y0), ef::U(c.x1), ef::U(c.y1)};
    EXPECT_EQ(CharPointsHit(glyph.character, query, c.modifiers, c.mode, c.elements), c.hit);
    const int32_t kind = c.kind == kNothing ? kElementNothing : c.kind == kSelection ? 0 : ElementKind(c.kind);
    EXPECT_EQ(query.kind, kind);
    // With Shift on a selected point the pick returns true but names no element, so a hit alone is
    // no reason to compare the detail.
    if (kind != kElementNothing) {
      EXPECT_EQ(query.detail, c.detail) << std::hex << query.detail;
    }
    // Checked after a miss as well, because a miss has to leave the selection the row gives.
    EXPECT_EQ(ef::SelectedTriples(glyph.character), c.selected_after);
    EXPECT_EQ(ef::ComponentSelected(glyph.character), c.component_after);
  }
}

TEST_F(CharPickTest, ModesZeroAndTwoClearAndSelectEverything) {
  // The order matters: selecting all comes first, on the same glyph, so that the second pass has
  // something to clear.
  for (int16_t mode : {kPickSelectAll, kPickDeselectAll}) {
    HitQuery query;
    EXPECT_FALSE(CharPointsHit(glyph.character, query, 0, mode, 0));
    const bool on = mode == kPickSelectAll;
    // Eight is the number of points in the two contours of four.
    EXPECT_EQ(ef::SelectedTriples(glyph.character).size(), on ? 8u : 0u);
    EXPECT_EQ(ef::ComponentSelected(glyph.character), on);
  }
}

// Hint markers and zone markers on the edit glyph at one pixel per unit (rows 8 apart): the
// x hints' rows stand above the ascent (800) at 816, 824, 832; the y hint's column right of
// the width (800) at 816; zone markers at x -16, odd zones at -32, their edges 2 wide.
class MarkerPickTest : public CharPickTest {
 protected:
  // Adds three x hints, one y hint and three zones to the glyph. Their order fixes the numbers
  // used in the tables: the hint from 300 to 400 is x hint 1, on the row at 816 + 8 = 824, and the
  // zone from 500 to 520 is zone 1, in the odd column.
  void SetUp() override {
    CharPickTest::SetUp();
    // Keeps segments out of the marker picks, as the rows with click_on_path 0 show above.
    TestPrefs()[kPrefClickOnPath] = 0;
    const ObjRef set = ObjectNew(kClassCharHint);
    PutObject(glyph.character, kTagHints, kTagHandOver, set);
    for (auto [type, a, b] : {std::tuple{0, 100, 200}, {0, 300, 400}, {0, 500, 650}, {1, 100, 300}}) {
      Hint h;
      h.v[0] = ef::U(a);
      h.v[1] = ef::U(b);
      AppendHint(GetHintOfType(set, type, 0), h);
    }
    for (auto [kind, low, high] : {std::tuple{kZoneBaseline, -10, 0}, {kZoneTop, 500, 520}, {kZoneTop, 600, 620}}) {
      BlueZoneRecord z{kind, ef::U(low), ef::U(high)};
      // A failed insert ends SetUp, and gtest then skips the test body, so no pick runs against
      // wrongly numbered zones.
      ASSERT_TRUE(BlueZonesInsert(Zones(), z));
    }
  }
  // The zones hang on the font, whereas the hints hang on the character.
  ObjRef Zones() { return TagObject(glyph.font, kTagYZones); }
  // The selected hints as type * 10 + index.
  std::vector<int> SelectedHints() {
    // So 1 is x hint 1 and 10 is y hint 0. This holds only below ten hints of a type: an eleventh
    // x hint would also read as 10.
    std::vector<int> out;
    const ObjRef set = TagObject(glyph.character, kTagHints);
    for (int type = 0; type < 2; ++type) {
      for (int32_t i = 0; i < CharHintCount(set, type); ++i) {
        if (HintNdxFlags(GetHintOfType(set, type, 1), i) & kHintSelected) out.push_back(type * 10 + i);
      }
    }
    return out;
  }
  // The selected edges of the three zones, taken from two bits of their kind: 4 for the top edge,
  // 8 for the bottom, 12 for both. The mask drops the bits that tell the sort of zone.
  std::vector<uint32_t> ZoneEdgeBits() {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < 3; ++i) out.push_back(BlueZoneAt(Zones(), i).kind & 0xC);
    return out;
  }
};

TEST_F(MarkerPickTest, HintRowsAndZoneEdgesAreHitWhereTheyAreDrawn) {
  struct Case {
    std::string name;
    double x0, y0, x1, y1;
    uint32_t modifiers;
    int16_t mode;
    int kind;
    uint32_t detail;
    std::vector<int> hints_after;
    std::vector<uint32_t> zones_after;
  };
  // The rectangles follow from where the markers stand. Zone 2 runs from 600 to 620 in the column
  // at x -16, so a click at y 620 gives 4, one at 600 gives 8 and one at 610 gives 12. The marquee
  // from y 820 to 835 covers the rows at 824 and 832 but not 816, hence x hints 1 and 2.
  const Case cases[] = {
      {"a click on a hint's first edge names it", 297, 821, 303, 827, 0, kPickClick, kTagHints,
       Detail(1, 0, kHintHitEdge), {1}, {0, 0, 0}},
      {"a click inside a marker selects it without naming an edge", 147, 813, 153, 819, 0, kPickClick, kTagHints, 0,
       {0}, {0, 0, 0}},
      {"a y hint's column", 813, 197, 819, 203, 0, kPickClick, kTagHints, 0, {10}, {0, 0, 0}},
      {"a marquee over two rows", 0, 820, 1000, 835, 0, kPickMarquee, kTagHints, 0, {1, 2}, {0, 0, 0}},
      {"below the first row nothing is tested", 0, 700, 1000, 810, 0, kPickMarquee, kNothing, 0, {}, {0, 0, 0}},
      {"a zone's top edge", -19, 617, -13, 623, 0, kPickClick, kTagYZones, 0, {}, {0, 0, 4}},
      {"a zone's bottom edge", -19, 597, -13, 603, 0, kPickClick, kTagYZones, 0, {}, {0, 0, 8}},
      {"the middle of a zone takes both edges", -19, 607, -13, 613, 0, kPickClick, kTagYZones, 0, {}, {0, 0, 12}},
      {"odd zones stand one column further left", -35, 507, -29, 513, 0, kPickClick, kTagYZones, 0, {}, {0, 12, 0}},
      {"the even column misses an odd zone", -19, 507, -13, 513, 0, kPickClick, kNothing, 0, {}, {0, 0, 0}},
      {"Shift toggles a selected edge off", -19, 617, -13, 623, kPickToggle, kPickClick, kTagYZones, 0, {},
       {4, 0, 0}},
  };
  // Unlike the first table, the glyph is not rebuilt between rows, so the edge bits and hint
  // selection that a pick leaves are reset by hand.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Before each pick: zone 0's top edge selected (a pick without Shift clears it), and
    // for the Shift case zone 2's top edge too; no hint.
    for (int32_t i = 0; i < 3; ++i) {
      BlueZoneRecord z = BlueZoneAt(Zones(), i);
      // Clears both edge bits and keeps the rest of the kind. The record is a local copy, so the
      // change counts only once it is put back. Any nonzero modifiers stand for the Shift row
      // here.
      z.kind = (z.kind & ~0xCu) | ((i == 0 || (i == 2 && c.modifiers)) ? 4 : 0);
      BlueZonePut(Zones(), i, z);
    }
    HintsSetSelected(glyph.character, false);
    HitQuery query;
    query.area = {ef::U(c.x0), ef::U(c.y0), ef::U(c.x1), ef::U(c.y1)};
    // This table has no hit column: a pick must return true exactly when the row names a kind.
    EXPECT_EQ(CharPointsHit(glyph.character, query, c.modifiers, c.mode, kPickHints | kPickZoneEdges),
              c.kind != kNothing);
    EXPECT_EQ(query.kind, c.kind == kNothing ? kElementNothing : ElementKind(c.kind));
    if (c.kind != kNothing) {
      EXPECT_EQ(query.detail, c.detail) << std::hex << query.detail;
    }
    EXPECT_EQ(SelectedHints(), c.hints_after);
    // Zone 0 began with its top edge selected, so a first entry of 0 proves the clearing, even in
    // rows that miss. Under Shift it stays 4, while zone 2 goes from 4 to 0.
    EXPECT_EQ(ZoneEdgeBits(), c.zones_after);
  }
}

// With Alt a zone pick also selects the outline's points that are local extremes inside it.
TEST_F(MarkerPickTest, AltSelectsTheExtremePointsInsideAPickedZone) {
  // Gives the first pick a point to deselect; without it the empty selection expected below would
  // prove nothing.
  ef::Select(glyph.character, {0});
  HitQuery query;
  query.area = {ef::U(-19), ef::U(607), ef::U(-13), ef::U(613)};
  // Zone 2 (600..620) holds no point: every point is deselected.
  ASSERT_TRUE(CharPointsHit(glyph.character, query, kPickHandlesFirst, kPickClick, kPickZoneEdges));
  EXPECT_TRUE(ef::SelectedTriples(glyph.character).empty());
  // Zone 1 moved onto the tops of the contours (y 300): the top points of both contours.
  BlueZoneRecord z = BlueZoneAt(Zones(), 1);
  // Only the heights change. The zone is put back at index 1, so its marker stays in the odd
  // column and the next click goes to x -32, y 300.
  z.low = ef::U(295);
  z.high = ef::U(305);
  BlueZonePut(Zones(), 1, z);
  query.area = {ef::U(-35), ef::U(297), ef::U(-29), ef::U(303)};
  ASSERT_TRUE(CharPointsHit(glyph.character, query, kPickHandlesFirst, kPickClick, kPickZoneEdges));
  EXPECT_EQ(ef::SelectedTriples(glyph.character), (std::vector<int32_t>{2, 3, 6, 7}));
}

// A placed bitmap over x 850..899, y 0..49, inked in its left half: its corners, its inked
// body, its blank body, a marquee; the bitmap is picked only after the outline misses.
TEST_F(CharPickTest, PlacedBitmapsArePickedByCornerInkedBodyOrMarquee) {
  const ObjRef bitmap = ef::PlaceInkedBitmap(glyph.character);
  const ObjRef bits = TagObject(glyph.character, kTagBits);
  // The bitmap just placed is the last entry of the character's list, so its index is the size
  // less one; this has to be read after placing it.
  const uint32_t bm = kCodeItemIndex | static_cast<uint32_t>(MListSize(bits) - 1);
  struct Case {
    std::string name;
    double x, y;
    int16_t mode;
    uint32_t modifiers;
    bool selected_before, hit;
    uint32_t detail;
    bool selected_after;
  };
  // With ink in the left half only, the change from ink to blank falls near x 875: a click at 860
  // meets ink, one at 890 does not.
  const Case cases[] = {
      {"corner 0 is left and the larger y", 850, 49, kPickClick, 0, false, true, Detail(bm, 0, 0), true},
      {"corner 2 is right and the smaller y", 899, 0, kPickClick, 0, false, true, Detail(bm, 2, 0), true},
      {"an inked pixel is the body, moved whole", 860, 25, kPickClick, 0, false, true, Detail(bm, 4, 4), true},
      {"a blank pixel misses", 890, 25, kPickClick, 0, false, false, 0, false},
      {"a plain first click only sees it when selected", 860, 25, kPickSelectedOnly, 0, false, false, 0, false},
      {"Shift takes a selected bitmap off", 860, 25, kPickClick, kPickToggle, true, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bitmap's own flag is the only state set back between rows; the glyph is kept.
    Send(bitmap, kMsgBMSetFlags, c.selected_before ? 1 : 0);
    HitQuery query;
    query.area = {ef::U(c.x - 1), ef::U(c.y - 1), ef::U(c.x + 1), ef::U(c.y + 1)};
    EXPECT_EQ(CharPointsHit(glyph.character, query, c.modifiers, c.mode, 0), c.hit);
    // The Shift row is a hit that leaves the bitmap unselected, and there neither kind nor detail
    // is compared.
    if (c.hit && c.selected_after) {
      EXPECT_EQ(query.kind, ElementKind(kTagBits));
      EXPECT_EQ(query.detail, c.detail) << std::hex << query.detail;
    }
    EXPECT_EQ(BitmapSelected(bitmap), c.selected_after);
  }
  HitQuery marquee;
  // Encloses the whole bitmap. The last row left it unselected, so this marquee has to be what
  // selects it.
  marquee.area = {ef::U(840), ef::U(-10), ef::U(910), ef::U(60)};
  CharPointsHit(glyph.character, marquee, 0, kPickMarquee, 0);
  EXPECT_TRUE(BitmapSelected(bitmap));
  // Stops at x 880, short of the bitmap's right edge at 899. A bitmap only partly inside is
  // deselected, and the marquee before had selected it.
  marquee.area = {ef::U(840), ef::U(-10), ef::U(880), ef::U(60)};
  CharPointsHit(glyph.character, marquee, 0, kPickMarquee, 0);
  EXPECT_FALSE(BitmapSelected(bitmap));
  // No area is set, as this mode is expected to select the bitmap without one. It starts from the
  // unselected state just checked, so it must stay after the second marquee.
  HitQuery all;
  CharPointsHit(glyph.character, all, 0, kPickSelectBitmaps, 0);
  EXPECT_TRUE(BitmapSelected(bitmap));
}

}  // namespace
