// The freehand tool: samples merged within the spacing and kept past any 16-bit count, the
// pressure level moved by held keys, the fitting parameters, the shapes of a click, the
// palette's mode cycle, strokes through the tool messages into the edit tests' glyph (with a
// stand-in fitter and with the sample fitter), the pens' outlines, joining a stroke onto an open
// path's end, and the nib's handle alignment.
#include "app/tools/freehand_tool.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/tools/free_draw_settings.h"
#include "app/tools/freehand_stroke.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/tools/editing_tools_fixture.h"
#include "tests/support/run_program.h"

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

TEST_F(FreehandToolTest, AStrokeIsFittedThroughAnInstalledFitter) {
  Mode(false, false);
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

// Without a fitter of its own the tool fits with the path operations' sample fitter: a quarter
// circle drawn point by point becomes a few curves that stay on the arc, as one undo step.
TEST_F(FreehandToolTest, APlainStrokeBecomesAFewCurvesAlongThePointerPath) {
  Mode(false, false);
  const int before = int(MListSize(CompPathList(TagObject(glyph.character, kTagPath))));
  const ObjRef tool = tool_;
  const double cx = 300, cy = 300, r = 200;
  const double pi = std::acos(-1.0);
  Send(tool, kMsgToolBegin, U(cx + r), U(cy), manager_, 1);
  for (int i = 1; i <= 90; ++i) {
    const double a = i * pi / 180.0;
    Send(tool, kMsgToolMoved, U(cx + r * std::cos(a)), U(cy + r * std::sin(a)), manager_);
  }
  Send(tool, kMsgToolEnd, manager_);
  ASSERT_EQ(LastCommandNumber(), kFreehandCommandNumber);
  const ObjRef added = Added();
  EXPECT_FALSE(PathIsClosed(added));
  const int32_t count = PathCountTriples(added);
  EXPECT_GE(count, 2);
  EXPECT_LE(count, 10) << "a quarter circle of 91 samples needs only a few curves";
  for (int32_t i = 0; i < count; ++i) {
    PathTriple t{};
    PathGetTriple(added, i, t);
    const double d = std::hypot(FixedToDouble(t.on.x) - cx, FixedToDouble(t.on.y) - cy);
    EXPECT_NEAR(d, r, 2.0) << "point " << i;
    EXPECT_EQ(t.out.flags, 0u) << "no widths are left on the handles";
  }
  PathTriple first{}, last{};
  PathGetTriple(added, 0, first);
  PathGetTriple(added, count - 1, last);
  EXPECT_NEAR(FixedToDouble(first.on.x), cx + r, 1.0);
  EXPECT_NEAR(FixedToDouble(last.on.y), cy + r, 1.0);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(int(MListSize(CompPathList(TagObject(glyph.character, kTagPath)))), before);
}

// python3-beziers' fit of the same points to the same one-unit tolerance, as "curves worst"
// (printed beside ours); why it did not run otherwise.
std::string PeerFit(const std::vector<std::pair<double, double>>& points) {
  const std::string file = (std::filesystem::temp_directory_path() / "quill-freehand-points.txt").string();
  {
    std::ofstream out(file);
    for (const auto& [x, y] : points) out << x << ' ' << y << '\n';
  }
  const quill::testing::ProgramResult run =
      quill::testing::RunProgram({"/usr/bin/python3", QUILL_BEZIERS_FIT_SCRIPT, file, "1"});
  std::filesystem::remove(file);
  if (run.status != 0) return "did not run (python3-beziers missing?)";
  return run.output.substr(0, run.output.find('\n')) + " (curves, worst deviation)";
}

// Recorded strokes (a spiral, an S, a wavering line, one point a unit or two apart) are fitted
// with far fewer curves than samples, and every sample stays within the tight fit's error (one
// unit) of the fitted line.
TEST_F(FreehandToolTest, RecordedStrokesAreFittedWithinTheFitTolerance) {
  const double pi = std::acos(-1.0);
  struct Fixture {
    const char* name;
    std::function<std::pair<double, double>(double)> at;  // t in [0, 1]
    int samples;
  };
  const Fixture fixtures[] = {
      {"spiral", [&](double t) { const double a = 3 * pi * t, r = 60 + 120 * t;
                                 return std::pair{500 + r * std::cos(a), 500 + r * std::sin(a)}; }, 600},
      {"S", [&](double t) { const double a = 2 * pi * t;
                            return std::pair{300 + 200 * t, 500 + 120 * std::sin(a)}; }, 300},
      {"wobble", [&](double t) { return std::pair{100 + 600 * t, 400 + 25 * std::sin(12 * t) + 30 * t * t}; }, 400},
  };
  SetViewScale(8 << 16);  // zoomed in: the recorder keeps every one of these points
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    Mode(false, false);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= f.samples; ++i) points.push_back(f.at(double(i) / f.samples));
    Send(tool_, kMsgToolBegin, U(points[0].first), U(points[0].second), manager_, 1);
    for (size_t i = 1; i < points.size(); ++i)
      Send(tool_, kMsgToolMoved, U(points[i].first), U(points[i].second), manager_);
    Send(tool_, kMsgToolEnd, manager_);
    ASSERT_EQ(LastCommandNumber(), kFreehandCommandNumber);
    const ObjRef fitted = Added();
    const int32_t count = PathCountTriples(fitted);
    std::vector<std::pair<double, double>> line;
    for (int32_t i = 0; i + 1 < count; ++i) {
      PathTriple a{}, b{};
      PathGetTriple(fitted, i, a);
      PathGetTriple(fitted, i + 1, b);
      const double x[4] = {FixedToDouble(a.on.x), FixedToDouble(a.out.x), FixedToDouble(b.in.x), FixedToDouble(b.on.x)};
      const double y[4] = {FixedToDouble(a.on.y), FixedToDouble(a.out.y), FixedToDouble(b.in.y), FixedToDouble(b.on.y)};
      for (int k = 0; k <= 400; ++k) {
        const double t = k / 400.0, u = 1 - t;
        const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
        line.emplace_back(w[0] * x[0] + w[1] * x[1] + w[2] * x[2] + w[3] * x[3],
                          w[0] * y[0] + w[1] * y[1] + w[2] * y[2] + w[3] * y[3]);
      }
    }
    double worst = 0;
    for (const auto& [px, py] : points) {
      double nearest = 1e9;
      for (const auto& [lx, ly] : line) nearest = std::min(nearest, std::hypot(px - lx, py - ly));
      worst = std::max(worst, nearest);
    }
    std::printf("%s: %zu samples, %d curves, worst deviation %.2f units; python3-beziers: %s\n", f.name, points.size(),
                count - 1, worst, PeerFit(points).c_str());
    EXPECT_LT(count, int(points.size()) / 10);
    EXPECT_LE(worst, 1.0);
  }
}

// The variable-weight pen leaves the filled outline of its width (25 units at the lowest
// pressure) around the line, the calligraphic pen the sweep of its 100-unit nib at 45 degrees,
// and the calligraphic pen with pressure the sweep of a nib as wide as the pressure's width.
TEST_F(FreehandToolTest, PenStrokesLeaveTheFilledOutlineOfTheirWidth) {
  struct Case {
    bool pressure, calligraphic;
    double height;
  };
  for (const Case c : {Case{true, false, 25.0}, Case{false, true, 100.0 * std::sqrt(0.5)},
                       Case{true, true, 25.0 * std::sqrt(0.5)}}) {
    SCOPED_TRACE(testing::Message() << "pressure " << c.pressure << " calligraphic " << c.calligraphic);
    Mode(c.pressure, c.calligraphic);
    const ObjRef list = CompPathList(TagObject(glyph.character, kTagPath));
    const int before = int(MListSize(list));
    Send(tool_, kMsgToolBegin, U(100), U(500), manager_, 1);
    for (int x = 105; x <= 400; x += 5) Send(tool_, kMsgToolMoved, U(x), U(500), manager_);
    Send(tool_, kMsgToolEnd, manager_);
    ASSERT_EQ(LastCommandNumber(), kFreehandCommandNumber);
    const ObjRef now = CompPathList(TagObject(glyph.character, kTagPath));
    ASSERT_GT(int(MListSize(now)), before);
    Rect box{};
    const ObjRef added = MListAt(now, MListSize(now) - 1);
    EXPECT_TRUE(PathIsClosed(added)) << "an outline, not a centre line";
    PathGetBBox(added, box);
    EXPECT_NEAR(FixedToDouble(box.bottom - box.top), c.height, 2.0);
    EXPECT_GT(FixedToDouble(box.right - box.left), 295.0);
    app::undo::DMCmdUndoIt(manager_);
    EXPECT_EQ(int(MListSize(CompPathList(TagObject(glyph.character, kTagPath)))), before) << "one undo step";
  }
}

// While drawing, the pens show the stroke as they would leave it: the variable-weight pen a
// band 25 units wide, the calligraphic pen the parallelogram its 45-degree nib sweeps; the
// plain tool only the line.
TEST_F(FreehandToolTest, TheFeedbackShowsThePensShape) {
  struct Case {
    bool pressure, calligraphic;
    bool inked_10_above, inked_30_above;
  };
  for (const Case c : {Case{false, false, false, false}, Case{true, false, true, false},
                       Case{false, true, true, true}}) {
    SCOPED_TRACE(testing::Message() << "pressure " << c.pressure << " calligraphic " << c.calligraphic);
    Mode(c.pressure, c.calligraphic);
    canvas->Clear();
    Send(tool_, kMsgToolBegin, U(50), U(100), manager_, 1);
    Send(tool_, kMsgToolMoved, U(150), U(100), manager_);
    Rect bounds{};
    Send(tool_, kMsgToolGrafFeedback, manager_, 0, &bounds);
    EXPECT_NE(canvas->PixelAt(100, 100), 0xFFFFFFu) << "the line itself";
    EXPECT_EQ(canvas->PixelAt(100, 110) != 0xFFFFFFu, c.inked_10_above);
    EXPECT_EQ(canvas->PixelAt(100, 130) != 0xFFFFFFu, c.inked_30_above);
    EXPECT_EQ(canvas->PixelAt(100, 160), 0xFFFFFFu);
    if (c.calligraphic) {
      EXPECT_GE(bounds.bottom, U(135)) << "the bounds hold what was drawn";
    }
    Send(tool_, kMsgToolEnd, manager_);
  }
}

// A stroke begun where the last one ended continues it: one open contour, not two.
TEST_F(FreehandToolTest, AStrokeFromTheEndOfAnOpenPathContinuesIt) {
  Mode(false, false);
  const int before = int(MListSize(CompPathList(TagObject(glyph.character, kTagPath))));
  Stroke({{100, 700}, {150, 700}, {200, 700}, {250, 700}, {300, 700}});
  Stroke({{300, 700}, {300, 750}, {300, 800}, {300, 850}, {300, 900}});
  const ObjRef list = CompPathList(TagObject(glyph.character, kTagPath));
  ASSERT_EQ(int(MListSize(list)), before + 1);
  const ObjRef joined = MListAt(list, MListSize(list) - 1);
  EXPECT_FALSE(PathIsClosed(joined));
  Rect box{};
  PathGetBBox(joined, box);
  EXPECT_NEAR(FixedToDouble(box.right - box.left), 200.0, 1.0);
  EXPECT_NEAR(FixedToDouble(box.bottom - box.top), 200.0, 1.0);
}

// Handles within two degrees of the nib, its reverse or its perpendicular are put on it,
// keeping their lengths; others, and those exactly on it, stay.
TEST(StrokeAlignHandles, HandlesNearTheNibAngleAreSnappedToIt) {
  struct Case {
    double pen, handle, expected;  // degrees; expected NaN: unchanged
  };
  const double same = std::nan("");
  const Case cases[] = {
      {45, 44, 45},   {45, 46.5, 45}, {45, 47.5, same}, {45, 45, same},   {45, 224, 225},
      {45, 136, 135}, {45, 134, 135}, {135, 134, 135}, {0, -91, -90},  {90, 179, 180},
      {-60, -61, -60}, {-60, 29, 30},
  };
  const double pi = std::acos(-1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pen " << c.pen << " handle " << c.handle);
    const ObjRef path = ObjectNew(kClassCubicPath);
    PathPoint on{}, in{}, out{};
    const double a = c.handle * pi / 180.0;
    on.x = U(100), on.y = U(100), on.flags = 2;
    in.x = DoubleToFixed(100 + 30 * std::cos(a)), in.y = DoubleToFixed(100 + 30 * std::sin(a));
    out.x = DoubleToFixed(100 - 50 * std::cos(a)), out.y = DoubleToFixed(100 - 50 * std::sin(a));
    PathTriple t{in, on, out};
    PathInsertTriple(path, 0, true, t);
    StrokeAlignHandles(path, DoubleToFixed(c.pen));
    PathTriple got{};
    PathGetTriple(path, 0, got);
    if (std::isnan(c.expected)) {
      EXPECT_EQ(got.in.x, in.x);
      EXPECT_EQ(got.in.y, in.y);
    } else {
      const double e = c.expected * pi / 180.0;
      EXPECT_NEAR(FixedToDouble(got.in.x), 100 + 30 * std::cos(e), 0.01);
      EXPECT_NEAR(FixedToDouble(got.in.y), 100 + 30 * std::sin(e), 0.01);
      EXPECT_NEAR(FixedToDouble(got.out.x), 100 - 50 * std::cos(e), 0.01);
      EXPECT_NEAR(FixedToDouble(got.out.y), 100 - 50 * std::sin(e), 0.01);
    }
    SendFree(path);
  }
}

}  // namespace
