// Hinting Parameters over the edit tests' font with a baseline zone, seven more top zones
// and one bottom zone: the dialog shows the baseline and the first six others and OK keeps
// those seven; a typed bottom pair of zeros removes that zone; Cancel after switching on the
// calculated zones puts the hinting options back and leaves a clean document clean.
#include "app/outline/hinting_params_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/document/font_document.h"
#include "model/hints/blue_zones.h"
#include "runtime/core/atom.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/outline/dialog_driving.h"
#include "tests/model/edit/edit_test_support.h"
#include "tests/support/modal_script.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/framework_context.h"
#include "winapi/headless.h"

namespace app::outline {
namespace {
namespace fw = ui::framework;
namespace dd = dialog_driving;
namespace ef = edit_fixture;

class HintingParams : public dialog_driving::HeadlessDialogTest {
 protected:
  void SetUp() override {
    HeadlessDialogTest::SetUp();
    glyph_.Build();
    document_ = Retain(NewDoc(kClassQlmDoc, glyph_.font));
    ObjRef zones = kNullObject;
    FontBuildBlueZones(glyph_.font, &zones);
    AtomSetSize(zones, 0);
    std::vector<BlueZoneRecord> records = {{kZoneBaseline, ef::U(-15), 0}, {kZoneBottom, ef::U(-250), ef::U(-240)}};
    for (int i = 0; i < 7; ++i) records.push_back({kZoneTop, ef::U(400 + 50 * i), ef::U(410 + 50 * i)});
    for (BlueZoneRecord& z : records) BlueZonesInsert(zones, z);
    PutObject(glyph_.font, kTagYZones, kTagHandOver, zones);
  }
  void TearDown() override {
    Release(document_);
    glyph_.Free();
    HeadlessDialogTest::TearDown();
    ResetEmUnitScales();
  }
  ObjRef Zones() { return TagObject(glyph_.font, kTagYZones); }
  int Count(uint32_t kind) {
    int n = 0;
    for (int32_t i = 0; i < ArrayGetCount(Zones()); ++i) n += BlueZoneAt(Zones(), i).kind == kind;
    return n;
  }
  bool Scripted(std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    return RunHintingParamsDialog(glyph_.font, kNullObject);
  }
  ef::Glyph glyph_;
  ObjRef document_ = kNullObject;
};

TEST_F(HintingParams, SevenTopZonesAreShownAndKeptAndAZeroPairRemovesItsZone) {
  ASSERT_EQ(Count(kZoneTop), 7);
  ASSERT_TRUE(Scripted({[] {
                          EXPECT_EQ(dd::ItemText(40), "-15");
                          EXPECT_EQ(dd::ItemText(41), "0");
                          EXPECT_EQ(dd::ItemText(42), "400");
                          EXPECT_EQ(dd::ItemText(52), "650");
                          EXPECT_EQ(dd::ItemText(54), "-250");
                          dd::Type(54, "0");
                          dd::Type(55, "0");
                        },
                        [] { dd::Click(1); }}));
  EXPECT_EQ(Count(kZoneBaseline), 1);
  EXPECT_EQ(Count(kZoneTop), 6);
  EXPECT_EQ(Count(kZoneBottom), 0);
}

TEST_F(HintingParams, CancelPutsTheOptionsBackAndLeavesACleanDocumentClean) {
  DocMakeDirty(document_, false);
  EXPECT_FALSE(Scripted({[] { dd::Click(kZonesAutomatic); }, [] { dd::Click(2); }}));
  EXPECT_FALSE(TagKnown(glyph_.font, kTagHintingOptions));
  EXPECT_FALSE(DocIsDirty(document_));
}

}  // namespace
}  // namespace app::outline
