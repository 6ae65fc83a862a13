// The alignment zone fields: the zone list split into the baseline, six further top zones and
// five bottom zones with their ranges, rebuilt from the fields, and dialog 156 run headless:
// cleared fields, Recalculate's enabling, and Cancel after the live preview changed the list.
#include "generate/alignment_zone_fields.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/hints/blue_zones.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"
#include "tests/generate/dialog_input.h"
#include "tests/generate/generation_test_support.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace generate {
namespace {

namespace fw = ui::framework;
constexpr Fixed U(int v) { return v * kFixedOne; }

class ZoneFieldsTest : public testing::GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    SetFontUnitsScale(U(1000));
    SetInternalUnitsScale(U(1000));
    PutReal(font_, kTagUserEm, 0, U(1000));
    zones_ = ObjectNew(kClassBlueZone);
    PutObject(font_, kTagYZones, kTagHandOver, zones_);
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::ResetDialogManager();
    ResetEmUnitScales();
    GenerationTest::TearDown();
  }
  void Add(uint32_t kind, int low, int high) {
    BlueZoneRecord z{kind, U(low), U(high)};
    ASSERT_TRUE(BlueZonesInsert(zones_, z));
  }
  std::vector<std::tuple<uint32_t, int, int>> Zones() const {
    std::vector<std::tuple<uint32_t, int, int>> out;
    for (int32_t i = 0; i < ArrayGetCount(zones_); ++i) {
      const BlueZoneRecord z = BlueZoneAt(zones_, i);
      out.emplace_back(z.kind, z.low / kFixedOne, z.high / kFixedOne);
    }
    return out;
  }
  ObjRef zones_ = kNullObject;
};

TEST_F(ZoneFieldsTest, NineTopZonesKeepTheBaselineAndSixWithRangesThreeUnitsShort) {
  Add(kZoneBottom, -200, -190);
  Add(kZoneBaseline, -10, 0);
  for (int i = 0; i < 9; ++i) Add(kZoneTop, 100 + 50 * i, 110 + 50 * i);
  ZoneFieldArrays arrays;
  SplitZones(zones_, arrays);
  ASSERT_EQ(arrays.top_count, 7);
  EXPECT_EQ(arrays.bottom_count, 1);
  EXPECT_EQ(arrays.top[0], (ZoneField{U(-10), U(0), U(-190 + 3), U(100 - 3)})) << "the baseline between its neighbours";
  EXPECT_EQ(arrays.top[6], (ZoneField{U(350), U(360), U(310 + 3), U(400 - 3)}));
  EXPECT_EQ(arrays.bottom[0], (ZoneField{U(-200), U(-190), U(-1000), U(-10 - 3)})) << "the first zone from -em";
  Fixed min = 0, max = 0;
  ZoneFieldBounds(zones_, ArrayGetCount(zones_) - 1, &min, &max);
  EXPECT_EQ(max, U(2000)) << "the last zone up to twice the em";
  RebuildZones(zones_, arrays);
  const auto rebuilt = Zones();
  ASSERT_EQ(rebuilt.size(), 8u) << "the three top zones beyond six are dropped";
  EXPECT_EQ(rebuilt[1], std::make_tuple(kZoneBaseline, -10, 0));
  EXPECT_EQ(rebuilt.back(), std::make_tuple(kZoneTop, 350, 360));
}

void SetField(int16_t item, int value) { testing::TypeField(item, std::to_string(value)); }
using testing::Enabled;

TEST_F(ZoneFieldsTest, ClearedFieldsLeaveTheBaselineOrNothing) {
  Add(kZoneBottom, -200, -190);
  Add(kZoneBaseline, -10, 0);
  Add(kZoneTop, 500, 510);
  Add(kZoneTop, 700, 712);
  quill_test::ModalScript script({[] {
    EXPECT_EQ(fw::GetDialogItemValue(TopLowItem(1)), 500);
    EXPECT_EQ(fw::GetDialogItemValue(TopLowItem(2) + 1), 712);
    EXPECT_FALSE(Enabled(kRecalculateItem)) << "computed zones";
    SetField(TopLowItem(1), 500);
    EXPECT_FALSE(Enabled(kRecalculateItem)) << "the same values typed";
    for (int pair : {1, 2}) {
      SetField(TopLowItem(pair), 0);
      SetField(TopLowItem(pair) + 1, 0);
    }
    EXPECT_TRUE(Enabled(kRecalculateItem)) << "edited by hand";
    testing::Click(1);
  }});
  EXPECT_TRUE(RunAlignmentZonesDialog(font_, kNullObject));
  EXPECT_EQ(Zones(), (std::vector<std::tuple<uint32_t, int, int>>{{kZoneBottom, -200, -190}, {kZoneBaseline, -10, 0}}));
  EXPECT_EQ(BlueZonesGetFlags(zones_) & 1, 1) << "marked as edited by hand";
  EXPECT_EQ(GetFontUnitsPerEm(), U(1000)) << "the unit scaling is restored";

  quill_test::ModalScript again({[] {
    SetField(TopLowItem(0), 0);
    SetField(TopLowItem(0) + 1, 0);
    testing::Click(1);
  }});
  EXPECT_TRUE(RunAlignmentZonesDialog(font_, kNullObject));
  EXPECT_EQ(Zones(), (std::vector<std::tuple<uint32_t, int, int>>{{kZoneBottom, -200, -190}})) << "no top zone";
}

TEST_F(ZoneFieldsTest, CancelPutsBackWhatThePreviewChanged) {
  Add(kZoneBaseline, -10, 0);
  Add(kZoneTop, 500, 510);
  const auto before = Zones();
  const ObjRef zones = zones_;
  quill_test::ModalScript script({[zones] {
    SetField(TopLowItem(1), 450);
    ApplyZoneFields(zones);  // what the preview's timer does
    EXPECT_EQ(BlueZoneAt(zones, 1).low, U(450));
    testing::Click(2);
  }});
  EXPECT_FALSE(RunAlignmentZonesDialog(font_, kNullObject));
  EXPECT_EQ(Zones(), before);
  EXPECT_EQ(BlueZonesGetFlags(zones_) & 1, 0);
}

}  // namespace
}  // namespace generate
