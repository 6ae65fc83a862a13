// Alignment zones and placed bitmaps as things to pick and count: which edges a rectangle
// picks at a zone's marker, how far a dragged edge may go, and the extent of all bitmaps.
#include <gtest/gtest.h>

#include "model/edit/placed_bitmaps.h"
#include "model/edit/zone_edges.h"
#include "model/hints/blue_zones.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"
#include "tests/model/edit/edit_environment.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

using namespace edit_fixture;

// A zone from 0 to 100 with its marker at x = -50; the pick slack is 2 pixels (units here).
TEST(ZoneEdges, ARectanglePicksTheEdgesItReaches) {
  const BlueZoneRecord zone{0, 0, U(100)};
  struct Case {
    const char* what;
    Rect area;
    uint32_t edges;
  };
  const Case cases[] = {
      {"beside the marker", {U(-40), U(-50), U(-30), U(150)}, 0},
      {"above the zone", {U(-60), U(200), U(-40), U(300)}, 0},
      {"over both edges", {U(-60), U(-50), U(-40), U(150)}, kZoneEdges},
      {"over the top edge", {U(-60), U(90), U(-40), U(150)}, kZoneEdgeTop},
      {"over the bottom edge", {U(-60), U(-50), U(-40), U(10)}, kZoneEdgeBottom},
      {"inside: the whole zone", {U(-60), U(40), U(-40), U(60)}, kZoneEdges},
  };
  for (const Case& c : cases) EXPECT_EQ(ZonePickEdges(zone, c.area, U(-50)), c.edges) << c.what;
}

// A dragged edge stops 3 units short of the next zone, and the last zone's top at 2 em.
TEST(ZoneEdges, DraggedEdgesKeepTheirDistance) {
  SetFontUnitsScale(1000 << 16);
  SetInternalUnitsScale(1000 << 16);
  const ObjRef zones = Retain(ObjectNew(kClassBlueZone));
  BlueZoneRecord first{kZoneEdgeTop, 0, U(20)}, second{0, U(100), U(120)};
  ASSERT_TRUE(BlueZonesInsert(zones, first));
  ASSERT_TRUE(BlueZonesInsert(zones, second));
  EXPECT_TRUE(ZoneArrayMoveSelected(zones, U(1000), U(200)));
  EXPECT_EQ(BlueZoneAt(zones, 0).high, U(97));
  EXPECT_EQ(BlueZoneAt(zones, 0).low, 0);
  BlueZonePut(zones, 0, {0, 0, U(97)});
  BlueZonePut(zones, 1, {kZoneEdges, U(100), U(120)});
  EXPECT_TRUE(ZoneArrayMoveSelected(zones, U(1000), U(5000)));
  EXPECT_EQ(BlueZoneAt(zones, 1).high, U(2000));
  Release(zones);
}

using PlacedBitmapsTest = GlyphEditTest;

TEST_F(PlacedBitmapsTest, AllBitmapsAreCountedWithTheirExtent) {
  PlaceInkedBitmap(glyph.character);
  const ObjRef bits = TagObject(glyph.character, kTagBits);
  Rect all = kEmptyRect, selected = kEmptyRect;
  EXPECT_EQ(BitsCountAll(bits, &all), 1);
  EXPECT_EQ(all, BitmapBox(MListAt(bits, 0)));
  EXPECT_EQ(BitsCountSelected(bits, &selected, nullptr), 0);
  EXPECT_EQ(BitsCountAll(kNullObject, &all), 0);
  EXPECT_EQ(all, kEmptyRect);
}

}  // namespace
