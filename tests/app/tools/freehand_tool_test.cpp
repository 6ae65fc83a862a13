// The freehand tool: samples merged within the spacing and kept past any 16-bit count, the
// pressure level moved by held keys, the fitting parameters, the shapes of a click, the
// palette's mode cycle, and strokes through the tool messages into the edit tests' glyph with
// a stand-in fitter (and the failure naming the fitter while none is installed).
#include "app/tools/freehand_tool.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "app/tools/free_draw_settings.h"
#include "app/tools/freehand_stroke.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/tools/editing_tools_fixture.h"

namespace {

using namespace app::tools;

TEST(StrokeRecorder, NearbySamplesMergeKeepingTheWiderAndLongStrokesHaveNoCountLimit) {
  StrokeRecorder r;
  r.Begin({U(10), U(10)}, 3);
  r.Add({U(10.2), U(10.1)}, U(4));    // within 3 eighths: merged, wider
  r.Add({U(10.25), U(10.25)}, U(2));  // merged, narrower: the width stays
  ASSERT_EQ(r.Samples().size(), 1u);
  EXPECT_EQ(r.Samples()[0], (StrokeSample{80, 80, kStrokeSampleKind, 0, 32}));
  r.Add({U(11), U(10)}, U(1));
  EXPECT_EQ(r.Samples().size(), 2u);
  r.Begin({0, 0}, 0);
  for (int i = 1; i <= 40000; ++i) r.Add({U(i % 4000), U(i / 4000)}, 0);
  EXPECT_EQ(r.Samples().size(), 40001u);
}

TEST(StrokeWidthNext, HeldKeysMoveThePressureLevelWithinItsRange) {
  ResetEmUnitScales();
  SetFontUnitsScale(1000 << 16);
  SetInternalUnitsScale(1000 << 16);
  std::set<int> held;
  SetFreehandKeyState([&](int key) { return held.count(key) != 0; });
  const FreehandMode pressure{true, false, true, false, 45 << 16, 100 << 16, 25 << 16, 75 << 16};
  int32_t level = 0;
  EXPECT_EQ(StrokeWidthNext(pressure, level), 25 << 16);
  held = {0xDD};  // ']'
  for (int i = 0; i < 70; ++i) StrokeWidthNext(pressure, level);
  EXPECT_EQ(level, 64);
  EXPECT_EQ(StrokeWidthNext(pressure, level), 75 << 16);
  held = {0x31, 0x25};  // '1' and Left together count once
  StrokeWidthNext(pressure, level);
  EXPECT_EQ(level, 63);
  const FreehandMode pen{false, true, true, false, 45 << 16, 100 << 16, 25 << 16, 75 << 16};
  EXPECT_EQ(StrokeWidthNext(pen, level), 100 << 16);
  SetFreehandKeyState(nullptr);
  ResetEmUnitScales();
}

TEST(StrokeFitParams, TightOrLooseAndTheSlantedNibClearsTheSecondByte) {
  EXPECT_EQ(StrokeFitParamsFor(true, false, 0).values[0], 8);
  EXPECT_EQ(StrokeFitParamsFor(false, false, 0).values[0], 15);
  EXPECT_EQ(StrokeFitParamsFor(true, true, 45 << 16).bytes[1], 0);
  EXPECT_EQ(StrokeFitParamsFor(true, true, 90 << 16).bytes[1], 1);
  EXPECT_EQ(StrokeFitParamsFor(true, false, 45 << 16).bytes[1], 1);
}

class FreehandToolTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    UseTestPrefBlocks();
    ResetFreeDrawSettingsState();
    FreeDrawToolPrefsInit(std::span<uint8_t>(TestPrefBlock(kFreeDrawPreference), kFreeDrawSettingsSize));
    SelectTheGlyph();
    SetViewScale(1 << 16);
    tool_ = NewTool(kClassFreehandTool, kNullObject);
  }
  void TearDown() override {
    SendFree(tool_);
    SetStrokeFitter(nullptr);
    ResetFreehandState();
    EditingToolsTest::TearDown();
  }
  void Mode(bool pressure, bool calligraphic) {
    int16_t switches[2] = {int16_t(pressure), int16_t(calligraphic)};
    std::memcpy(TestPrefBlock(kFreeDrawPreference) + 18, switches, sizeof switches);
  }
  void Stroke(std::initializer_list<std::pair<double, double>> points) {
    auto it = points.begin();
    Send(tool_, kMsgToolBegin, U(it->first), U(it->second), manager_, 1);
    for (++it; it != points.end(); ++it) Send(tool_, kMsgToolMoved, U(it->first), U(it->second), manager_);
    Send(tool_, kMsgToolEnd, manager_);
  }
  int16_t LastCommandNumber() {
    const ObjRef command = DMCmdStkGetUndoCmd(manager_);
    return command != kNullObject ? app::undo::CmdGetNumber(command) : -1;
  }
  ObjRef Added() {
    const ObjRef list = CompPathList(TagObject(glyph.character, kTagPath));
    return MListAt(list, MListSize(list) - 1);
  }
  ObjRef tool_ = kNullObject;
};

TEST_F(FreehandToolTest, TheToggleCyclesThePenModes) {
  Mode(false, false);
  EXPECT_EQ(Send(tool_, kMsgToolGetDisplayID), 106);
  std::vector<intptr_t> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(Send(tool_, kMsgToolToggleParms));
  EXPECT_EQ(ids, (std::vector<intptr_t>{137, 138, 138, 106}));
}

// A click: nothing in plain mode; a disc of the width with the variable-weight pen (its radius
// at least 5 units); the calligraphic pen's thin mark.
TEST_F(FreehandToolTest, AClickMakesADiscOrANibMarkOrNothing) {
  Mode(false, false);
  Stroke({{500, 500}});
  EXPECT_EQ(LastCommandNumber(), -1);
  Mode(true, false);
  Stroke({{500, 500}});
  EXPECT_EQ(LastCommandNumber(), kFreehandCommandNumber);
  EXPECT_EQ(PathCountTriples(Added()), 4) << "a disc of four quarter curves";
  PathTriple t{};
  PathGetTriple(Added(), 0, t);
  EXPECT_NEAR(FixedToDouble(t.on.x), 500 - 12.5, 0.01) << "25 units wide at the lowest pressure";
  Mode(false, true);
  Stroke({{500, 500}});
  EXPECT_EQ(PathCountTriples(Added()), 4) << "a thin rectangle across the nib";
  // Below 5 units of radius nothing is made.
  Fixed narrow = 9 << 16;
  std::memcpy(TestPrefBlock(kFreeDrawPreference) + 8, &narrow, 4);
  Mode(true, false);
  const ObjRef before = TagObject(glyph.character, kTagPath);
  Stroke({{300, 300}});
  EXPECT_EQ(TagObject(glyph.character, kTagPath), before);
}

TEST_F(FreehandToolTest, AStrokeIsFittedThroughTheInstalledFitterAndNamesItWhenMissing) {
  Mode(false, false);
  int16_t failure = 0;
  TryWithFrame([&] { Stroke({{100, 100}, {200, 150}, {300, 100}}); }, [&](int16_t code, int32_t) { failure = code; });
  EXPECT_EQ(failure, kErrPendingService);
  EXPECT_EQ(LastCommandNumber(), -1);
  std::vector<StrokeSample> seen;
  SetStrokeFitter([&](const StrokeFitParams&, std::span<const StrokeSample> samples, bool* widths) {
    seen.assign(samples.begin(), samples.end());
    *widths = false;
    const ObjRef path = ObjectNew(kClassCubicPath);
    PathMoveto(path, samples.front().x << 16, samples.front().y << 16);
    PathLineto(path, samples.back().x << 16, samples.back().y << 16);
    return path;
  });
  Stroke({{100, 100}, {200, 150}, {300, 100}});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1], (StrokeSample{1600, 1200, kStrokeSampleKind, 0, 0}));
  EXPECT_EQ(LastCommandNumber(), kFreehandCommandNumber);
  PathTriple end{};
  PathGetTriple(Added(), 1, end);
  EXPECT_EQ(end.on.x, U(300)) << "sample units scaled back by 1/8";
}

}  // namespace
