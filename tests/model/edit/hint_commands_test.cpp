// The Hints menu's commands on the small edit glyph: which commands the selection allows,
// the hint-set edits on the worked examples, and the command that makes one undoable step
// of them with the font's hint widths kept in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/undo/commands.h"
#include "model/edit/hint_commands.h"
#include "model/edit/hint_markers.h"
#include "model/edit/selection_queries.h"
#include "model/hints/char_hints.h"
#include "model/hints/clusters.h"
#include "model/hints/hint_lists.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/rect_ops.h"
#include "tests/model/edit/edit_environment.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

using namespace edit_fixture;

class HintCommandTest : public GlyphEditTest {
 protected:
  ObjRef Set() {
    if (!TagKnown(glyph.character, kTagHints)) PutObject(glyph.character, kTagHints, kTagHandOver, ObjectNew(kClassCharHint));
    return TagObject(glyph.character, kTagHints);
  }
  void AddHints(int32_t type, std::initializer_list<std::vector<int>> hints, bool selected = true) {
    for (const std::vector<int>& values : hints) {
      Hint h;
      h.flags = selected ? kHintSelected : 0;
      for (size_t i = 0; i < values.size(); ++i) h.v[i] = U(values[i]);
      AppendHint(GetHintOfType(Set(), type, 0), h);
    }
  }
  // "10 20; 10 30" : the list's hints in order, values in font units.
  std::string Hints(int32_t type) {
    const ObjRef list = GetHintOfType(Set(), type, 1);
    std::vector<std::string> rows;
    for (int32_t i = 0; list != kNullObject && i < ArrayGetCount(list); ++i) {
      Hint h;
      GetNdxHint(list, i, &h);
      std::string row;
      for (int32_t k = 0; k < HintValueCount(list); ++k) row += (k ? " " : "") + std::to_string(h.v[k] >> 16);
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const std::string& r : rows) out += (out.empty() ? "" : "; ") + r;
    return out;
  }
  void MovePoint(int32_t i, double x, double y) {
    PathTriple t = Triple(glyph.character, i);
    t.in.x = t.on.x = t.out.x = U(x);
    t.in.y = t.on.y = t.out.y = U(y);
    PathSetTriple(Outline(glyph.character), i, t);
  }
};

// The availability bits follow the selected points (against 0.5 % and 150 % of the em of
// 1000) and the selected hints.
TEST_F(HintCommandTest, StateFollowsTheSelectedPointsAndHints) {
  struct Case {
    const char* name;
    std::vector<int32_t> points;
    double moved_x;  // triple 1's x, when not 0
    uint16_t expected;
  };
  const Case cases[] = {
      {"nothing", {}, 0, kCanHintingParameters},
      {"two points 200 apart on x", {0, 1}, 0, kCanHintingParameters | kCanVerticalStem},
      {"two points 4 apart (0.4 %)", {0, 1}, 104, kCanHintingParameters},
      {"two points 10 apart (1 %)", {0, 1}, 110, kCanHintingParameters | kCanVerticalStem},
      {"two points 1600 apart", {0, 1}, 1700, kCanHintingParameters},
      {"two points apart on both", {0, 2}, 0, kCanHintingParameters | kCanVerticalStem | kCanHorizontalStem},
      {"four points on distinct x", {0, 1, 4, 5}, 0, kCanHintingParameters | kCanVerticalSerif},
      {"four points sharing an x", {0, 1, 2, 3}, 0, kCanHintingParameters},
      {"three points", {0, 1, 5}, 0, kCanHintingParameters},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathDeselectAll(Outline(glyph.character));
    MovePoint(1, c.moved_x != 0 ? c.moved_x : 300, 100);
    for (int32_t i : c.points) Select(glyph.character, {i});
    EXPECT_EQ(HintCommandState(glyph.character), c.expected);
  }
  PathDeselectAll(Outline(glyph.character));
  AddHints(0, {{0, 30}, {20, 40}});
  EXPECT_EQ(HintCommandState(glyph.character),
            kCanHintingParameters | kCanBuildSerif | kCanChangeDirection | kHasHints);
  AddHints(0, {{100, 120}});  // a third selected stem: no joining
  AddHints(2, {{10, 20, 0, 30}});
  SetCharHintFlags(Set(), kHintSetFixed);
  EXPECT_EQ(HintCommandState(glyph.character),
            kCanHintingParameters | kCanSplitSerif | kCanChangeDirection | kHasHints | kHintsByHand);
}

TEST_F(HintCommandTest, OverlapNeedsTwoStemsOfOneDirection) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> x, y;
    bool overlap;
  };
  const Case cases[] = {
      {"overlapping", {{0, 30}, {20, 40}}, {}, true},
      {"one inside the other", {{0, 40}, {30, 10}}, {}, true},
      {"touching", {{0, 20}, {20, 40}}, {}, false},
      {"apart", {{0, 10}, {20, 30}}, {}, false},
      {"one of each direction", {{0, 30}}, {{20, 40}}, false},
      {"two on y", {}, {{0, 30}, {20, 40}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutObject(glyph.character, kTagHints, kTagHandOver, ObjectNew(kClassCharHint));
    for (const auto& h : c.x) AddHints(0, {h});
    for (const auto& h : c.y) AddHints(1, {h});
    EXPECT_EQ(SelectedHintsOverlap(glyph.character), c.overlap);
  }
}

TEST_F(HintCommandTest, FourEdgeTestWantsDistinctCoordinatesWithinTheExtent) {
  const FixedPoint p[4] = {{U(0), U(5)}, {U(30), U(5)}, {U(10), U(6)}, {U(20), U(7)}};
  EXPECT_TRUE(IsFourEdgeSelection(p, U(5), U(100), kVerticalSerifHintNumber));
  EXPECT_FALSE(IsFourEdgeSelection(p, U(31), U(100), kVerticalSerifHintNumber));  // extent 30 too small
  EXPECT_FALSE(IsFourEdgeSelection(p, U(5), U(29), kVerticalSerifHintNumber));   // too large
  EXPECT_FALSE(IsFourEdgeSelection(p, 0, U(100), kHorizontalSerifHintNumber));   // y 5 twice
}

// The worked examples: joining two stems, breaking a four-edge hint, a four-edge hint from
// four points, and reversing the selected stems only.
TEST_F(HintCommandTest, EditsOfTheHintSet) {
  AddHints(0, {{0, 10}, {20, 30}});
  AddHints(0, {{50, 60}}, false);
  EXPECT_TRUE(MakeFourEdgeHintFromStems(Set(), glyph.character, 0));
  EXPECT_EQ(Hints(2), "10 20 0 30");
  EXPECT_EQ(Hints(0), "50 60");

  PutObject(glyph.character, kTagHints, kTagHandOver, ObjectNew(kClassCharHint));
  AddHints(3, {{10, 20, 0, 30}});
  EXPECT_TRUE(BreakSelectedFourEdgeHints(Set(), glyph.character, 0));
  EXPECT_EQ(Hints(1), "10 20; 10 30; 20 0");
  EXPECT_EQ(Hints(3), "");
  EXPECT_FALSE(BreakSelectedFourEdgeHints(Set(), glyph.character, 0));

  Select(glyph.character, {0, 1, 4, 5});  // x 100, 300, 400, 600
  EXPECT_TRUE(MakeFourEdgeHintFromPoints(Set(), glyph.character, 0, kVerticalSerifHintNumber));
  EXPECT_EQ(Hints(2), "300 400 100 600");

  PutObject(glyph.character, kTagHints, kTagHandOver, ObjectNew(kClassCharHint));
  AddHints(0, {{0, 10}});
  AddHints(0, {{50, 60}}, false);
  EXPECT_TRUE(FlipSelectedStemHints(Set()));
  EXPECT_EQ(Hints(0), "10 0; 50 60");
}

// Add vertical hint is one command: the new stem and its width in the font's clusters come
// with it, Undo takes both away and Redo brings them back.
TEST_F(HintCommandTest, AddingAStemIsOneUndoableCommandWithTheWidths) {
  const auto widths = [&] {
    std::vector<double> out;
    for (int32_t i = 0; GetClusterMean(glyph.font, 0, i) >= 0; ++i) out.push_back(FixedToDouble(GetClusterMean(glyph.font, 0, i)));
    std::sort(out.begin(), out.end());
    return out;
  };
  AddHints(0, {{400, 450}}, false);
  CopyHintSetsAll(glyph.font, Set());
  const ObjRef before = Set();
  Select(glyph.character, {0, 1});
  const ObjRef command = MakeHintCommand(glyph.character, manager, kVerticalStemHintNumber, 0);
  ASSERT_NE(command, kNullObject);
  EXPECT_EQ(app::undo::CmdGetNumber(command), kVerticalStemHintNumber);
  EXPECT_EQ(Set(), before);  // nothing changes until it is done
  Send(command, kMsgDoIt);
  EXPECT_EQ(Hints(0), "100 300; 400 450");
  EXPECT_EQ(GetCharHintFlags(Set()), kHintSetFixed);
  EXPECT_EQ(widths(), (std::vector<double>{50, 200}));
  Send(command, kMsgUndoIt);
  EXPECT_EQ(Set(), before);
  EXPECT_EQ(widths(), (std::vector<double>{50}));
  Send(command, kMsgRedoIt);
  EXPECT_EQ(Hints(0), "100 300; 400 450");
  SendFree(command);
}

// Performed through the manager: the stem is there at once; with nothing selected there is no
// command to perform.
TEST_F(HintCommandTest, PerformingAHintCommandDoesItThroughTheManager) {
  EXPECT_FALSE(PerformHintCommand(glyph.character, manager, kVerticalStemHintNumber, 0));
  EXPECT_EQ(Hints(0), "");
  Select(glyph.character, {0, 1});
  EXPECT_TRUE(PerformHintCommand(glyph.character, manager, kVerticalStemHintNumber, 0));
  EXPECT_EQ(Hints(0), "100 300");
}

TEST_F(HintCommandTest, CommandsThatWouldChangeNothingMakeNone) {
  AddHints(0, {{0, 10}}, false);
  EXPECT_EQ(MakeHintCommand(glyph.character, manager, kChangeHintDirectionNumber, 0), kNullObject);
  EXPECT_EQ(MakeHintCommand(glyph.character, manager, kSplitSerifNumber, 0), kNullObject);
  EXPECT_EQ(MakeHintCommand(glyph.character, manager, kVerticalStemHintNumber, 0), kNullObject);  // no points
  SetCharHintFlags(Set(), kHintSetDerived);
  EXPECT_EQ(MakeHintCommand(glyph.character, manager, kAutohintNumber, 1), kNullObject);  // already automatic
  // Autohint switched off keeps the hints as they are, now as edited by hand.
  const ObjRef command = MakeHintCommand(glyph.character, manager, kAutohintNumber, 0);
  ASSERT_NE(command, kNullObject);
  Send(command, kMsgDoIt);
  EXPECT_EQ(GetCharHintFlags(Set()), kHintSetFixed);
  EXPECT_EQ(Hints(0), "0 10");
  Send(command, kMsgUndoIt);
  EXPECT_EQ(GetCharHintFlags(Set()), kHintSetDerived);
  SendFree(command);
}

}  // namespace

namespace {

// The markers' extent counts the rows from the one after the base: x stems in rows above the
// glyph, y stems in columns right of it; only selected hints of the kinds asked for, or every
// hint when asked for all.
TEST_F(HintCommandTest, MarkerExtentCoversTheCountedHintsOnTheirRows) {
  AddHints(0, {{100, 200}});
  AddHints(0, {{300, 400}}, false);
  AddHints(1, {{50, 150}});
  const HintRows rows = HintMarkerRows(glyph.character);
  ASSERT_GT(rows.row, 0);
  const Fixed first_x = rows.x_base + rows.row, first_y = rows.y_base + rows.row;
  struct Case {
    int32_t which;
    int32_t counted;
    Rect extent;
  };
  const Case cases[] = {
      {0x30, 2, {U(100), U(50), first_y, first_x}},
      {0x20, 1, {first_y, U(50), first_y, U(150)}},
      {0x40, 0, kEmptyRect},
      {kEveryHintMarker, 3, {U(100), U(50), first_y, first_x + rows.row}},
  };
  for (const Case& c : cases) {
    Rect extent = kEmptyRect;
    EXPECT_EQ(HintMarkerExtentIfShown(glyph.character, kNullObject, extent, c.which), c.counted) << c.which;
    EXPECT_EQ(extent, c.extent) << c.which;
  }
}

}  // namespace
