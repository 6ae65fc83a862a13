// The hinting-option steps as the generation road runs them: over the edit tests' font, whose
// glyph 'A' has hand-made vertical stems, most of them 200 units wide, stale user stems and stale
// zones are replaced by calculated ones before the font reaches the font library, exactly as the
// font's "HintingOptions" ask, leaving a clean document clean; the preparations of the dialogs
// round and rebuild in place.
#include "app/outline/hinting_option_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bridge/document_sender.h"
#include "fontlib/font/font.h"
#include "model/document/font_document.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/outline/dialog_driving.h"
#include "tests/model/edit/edit_test_support.h"

namespace app::outline {
namespace {
namespace ef = edit_fixture;

// What reached the library: its stems and its zones as the first master holds them.
struct Sent {
  int32_t stdHW = 0, stdVW = 0;
  std::vector<int32_t> snapH, snapV, blues, otherBlues;
};

class HintingOptionSteps : public dialog_driving::HeadlessDialogTest {
 protected:
  void SetUp() override {
    HeadlessDialogTest::SetUp();
    glyph_.Build();
    const ObjRef set = ObjectNew(kClassCharHint);
    // Enough stems of enough widths for the statistics to pick one: 200 ten times.
    std::vector<int> widths(10, 200);
    for (int w : {80, 80, 80, 120, 120, 150, 170, 250}) widths.push_back(w);
    for (size_t i = 0; i < widths.size(); ++i) {
      Hint h;  // each at its own place: a set keeps one of equal hints
      h.v[0] = ef::U(static_cast<int32_t>(10 * i));
      h.v[1] = h.v[0] + ef::U(widths[i]);
      AppendHint(GetHintOfType(set, 0, 0), h);
    }
    SetCharHintFlags(set, kHintSetFixed);
    PutObject(glyph_.character, kTagHints, kTagHandOver, set);
    const ObjRef part_set = ObjectNew(kClassCharHint);
    SetCharHintFlags(part_set, kHintSetFixed);
    PutObject(glyph_.part, kTagHints, kTagHandOver, part_set);
    InstallHintingOptionSteps();
  }
  void TearDown() override {
    bridge::SetHintingOptionSteps({});
    glyph_.Free();
    HeadlessDialogTest::TearDown();
    ResetEmUnitScales();
  }
  void PutStems(uint16_t tag, Fixed first, Fixed second) {
    const ObjRef snaps = ObjectNewSetCap(kClassMRealArray, 2);
    ArrayAppendItem(snaps, &first);
    ArrayAppendItem(snaps, &second);
    PutObject(glyph_.font, tag, kTagHandOver, snaps);
  }
  // Stale zones: a baseline zone and one top zone far above every glyph, kept by hand.
  void PutStaleZones() {
    ObjRef zones = kNullObject;
    FontBuildBlueZones(glyph_.font, &zones);
    AtomSetSize(zones, 0);
    for (BlueZoneRecord z : {BlueZoneRecord{kZoneBaseline, ef::U(-15), 0},
                             BlueZoneRecord{kZoneTop, ef::U(900), ef::U(910)}}) {
      BlueZonesInsert(zones, z);
    }
    BlueZonesSetFlags(zones, kZonesFixed);
    PutObject(glyph_.font, kTagYZones, kTagHandOver, zones);
  }
  Sent Send(int32_t options) {
    PutLong(glyph_.font, kTagHintingOptions, 0, options);
    bridge::TransferSettings settings;
    bridge::InitTransferSettings(&settings);
    std::unique_ptr<bridge::Qlm2ZTTransfer> transfer(
        bridge::NewQlm2ZTTransfer(glyph_.font, &settings));
    EXPECT_NE(transfer, nullptr);
    Sent sent;
    if (transfer == nullptr) return sent;
    const fontlib::FONT* font = transfer->GetFont();
    const auto& master = font->masters.records[0];
    sent.stdHW = master.stdHW;
    sent.stdVW = master.stdVW;
    sent.snapH.assign(master.stemSnapH, master.stemSnapH + font->info.stemSnapHCount);
    sent.snapV.assign(master.stemSnapV, master.stemSnapV + font->info.stemSnapVCount);
    sent.blues.assign(master.blueValues, master.blueValues + font->info.blueValuesCount);
    sent.otherBlues.assign(master.otherBlues, master.otherBlues + font->info.otherBluesCount);
    return sent;
  }
  ef::Glyph glyph_;
};

TEST_F(HintingOptionSteps, CalculatedStemsReplaceStaleOnesOnlyWhenAsked) {
  // Vertical: stale 33; horizontal: 70.4 with no horizontal stem in any glyph to replace it.
  const struct {
    int32_t options;
    int32_t stdHW, stdVW;
    std::vector<int32_t> snapV;
  } cases[] = {
      {0, 70, 33, {33, 33}},
      {2, 70, 33, {33, 33}},
      {1, 70, 200, {200, 200}},
      {3, 70, 200, {200, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    PutStems(kTagUserStemSnapH, ef::U(70) + 0x6666, ef::U(70) + 0x6666);
    PutStems(kTagUserStemSnapV, ef::U(33), ef::U(33));
    const Sent sent = Send(c.options);
    EXPECT_EQ(sent.stdHW, c.stdHW);
    EXPECT_EQ(sent.stdVW, c.stdVW);
    EXPECT_EQ(sent.snapV, c.snapV);
  }
}

TEST_F(HintingOptionSteps, AFontWithoutUserStemsGetsTheCalculatedOnesAndNoZeroWidths) {
  RemoveTag(glyph_.font, kTagUserStemSnapH);
  RemoveTag(glyph_.font, kTagUserStemSnapV);
  const Sent sent = Send(1);
  EXPECT_EQ(sent.stdVW, 200);
  EXPECT_EQ(sent.snapV, (std::vector<int32_t>{200, 200}));
  EXPECT_TRUE(sent.snapH.empty()) << "no horizontal stem exists, so none is sent";
  EXPECT_FALSE(TagKnown(glyph_.font, kTagUserStemSnapH));
}

TEST_F(HintingOptionSteps, CalculatedZonesReplaceStaleOnesOnlyWhenAsked) {
  for (int32_t options : {1, 2, 3}) {
    SCOPED_TRACE(options);
    PutStaleZones();
    const Sent sent = Send(options);
    const bool stale = std::find(sent.blues.begin(), sent.blues.end(), 910) != sent.blues.end();
    EXPECT_EQ(stale, (options & 2) == 0) << ::testing::PrintToString(sent.blues);
    if ((options & 2) == 0) continue;
    // The glyphs' edges at 0 and 100, each widened by a unit.
    EXPECT_EQ(sent.blues, (std::vector<int32_t>{-1, 1, 99, 101}));
  }
}

TEST_F(HintingOptionSteps, ACleanDocumentStaysCleanAndADirtyOneDirty) {
  const ObjRef document = Retain(NewDoc(kClassQlmDoc, glyph_.font));
  for (const bool dirty : {false, true}) {
    SCOPED_TRACE(dirty);
    PutStems(kTagUserStemSnapV, ef::U(33), ef::U(33));
    PutStaleZones();
    DocMakeDirty(document, dirty);
    EXPECT_EQ(Send(3).stdVW, 200);
    EXPECT_EQ(DocIsDirty(document), dirty);
  }
  Release(document);
}

TEST_F(HintingOptionSteps, NormaliseUserStemsRoundsAndMakesMissingOnes) {
  PutStems(kTagUserStemSnapH, ef::U(70) + 0x8000, ef::U(12) + 0x4000);
  RemoveTag(glyph_.font, kTagUserStemSnapV);
  NormaliseUserStems(glyph_.font);
  const auto item = [&](uint16_t tag, int i) {
    Fixed v = -1;
    ArrayGetItem(TagObject(glyph_.font, tag), i, &v);
    return v;
  };
  EXPECT_EQ(item(kTagUserStemSnapH, 0), ef::U(71));
  EXPECT_EQ(item(kTagUserStemSnapH, 1), ef::U(12));
  ASSERT_TRUE(TagKnown(glyph_.font, kTagUserStemSnapV));
  EXPECT_EQ(item(kTagUserStemSnapV, 0), 0);
  EXPECT_EQ(item(kTagUserStemSnapV, 1), 0);
}

}  // namespace
}  // namespace app::outline
