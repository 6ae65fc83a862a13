// The whole-path steps on small outlines: Remove overlap (what goes to the engine, what stays
// the same object, undo), Clean up (extrema, the selection, the refit tolerances), Decompose,
// the Arrange list moves and the direction of the selected contour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/undo/commands.h"
#include "model/edit/overlap_merge.h"
#include "model/edit/path_list_walk.h"
#include "model/edit/selection_queries.h"
#include "model/edit/whole_path_commands.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_bounds.h"
#include "model/paths/point_types.h"
#include "tests/model/edit/edit_environment.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

using namespace edit_fixture;

ObjRef List(ObjRef character) { return CompPathList(Outline(character)); }

// "C 100 100 300 300" per path: closed or open, then its box in whole units; "K" a component.
std::string Boxes(ObjRef outline) {
  std::string out;
  ForEachListItem(CompPathList(outline), [&](ObjRef p) {
    if (!out.empty()) out += " | ";
    if (IsComposite(p)) {
      out += "K";
      return;
    }
    Rect box{};
    PathGetBBox(p, box);
    auto whole = [](Fixed v) { return std::to_string((v + 0x8000) >> 16); };
    out += std::string(PathIsClosed(p) ? "C " : "O ") + whole(box.left) + " " + whole(box.top) + " " +
           whole(box.right) + " " + whole(box.bottom);
  });
  return out;
}

void SelectAllOf(ObjRef path) {
  for (int32_t i = 0, n = PathCountTriples(path); i < n; ++i) {
    PathTriple t{};
    PathGetTriple(path, i, t);
    t.on.flags |= kPointSelected;
    PathSetTriple(path, i, t);
  }
}

using WholePathTest = GlyphEditTest;

// The fixture's square 100..300 gets a square 200..400 over it: the two merge into one
// contour of the union's box; the other contour and the component stay the very objects they
// were, and Undo gives the old outline back.
TEST_F(WholePathTest, RemoveOverlapMergesClosedContoursAndUndoes) {
  MListInsItem(List(glyph.character), 1, Square(150, 150, 250, 350));
  const std::string before = Boxes(Outline(glyph.character));
  const ObjRef command = CharRemoveOverlapCommand(glyph.character, manager, true);
  ASSERT_NE(command, kNullObject);
  Send(command, kMsgDoIt);
  EXPECT_EQ(app::undo::CmdGetNumber(command), kRemoveOverlapNumber);
  const std::string after = Boxes(Outline(glyph.character));
  EXPECT_NE(after.find("C 100 100 300 350"), std::string::npos) << after;
  EXPECT_EQ(CountPathKinds(Outline(glyph.character)).closed_paths, 2) << after;
  EXPECT_EQ(CountPathKinds(Outline(glyph.character)).components, 1) << after;
  Send(command, kMsgUndoIt);
  EXPECT_EQ(Boxes(Outline(glyph.character)), before);
  SendFree(command);
}

TEST_F(WholePathTest, RemoveOverlapOfTheSelectionKeepsTheOtherContoursAsTheyAre) {
  MListInsItem(List(glyph.character), 1, Square(200, 200, 250, 250));  // inside the square
  const ObjRef inner = MListAt(List(glyph.character), 1);
  const ObjRef curved = MListAt(List(glyph.character), 2);
  SelectAllOf(MListAt(List(glyph.character), 0));
  const ObjRef merged = OutlineRemoveOverlap(Outline(glyph.character), false, false);
  ASSERT_NE(merged, kNullObject);
  EXPECT_NE(MListIndex(CompPathList(merged), inner), -1);
  EXPECT_NE(MListIndex(CompPathList(merged), curved), -1);
  EXPECT_NE(MListIndex(CompPathList(merged), Component(glyph.character)), -1);
  EXPECT_EQ(MListSize(CompPathList(merged)), 4);
  SendFree(merged);
  // All: the inner square vanishes inside the outer one under the non-zero rule.
  const ObjRef whole = OutlineRemoveOverlap(Outline(glyph.character), false, true);
  EXPECT_EQ(MListIndex(CompPathList(whole), inner), -1);
  EXPECT_EQ(MListSize(CompPathList(whole)), 3);
  SendFree(whole);
}

TEST_F(WholePathTest, RemoveOverlapWithoutClosedContoursGivesNoCommand) {
  MListDelIndex(List(glyph.character), 0);
  MListDelIndex(List(glyph.character), 0);
  MListInsLast(List(glyph.character), OpenLine(0, 0, 100, 100));
  EXPECT_EQ(CharRemoveOverlapCommand(glyph.character, manager, true), kNullObject);
  // A contour of one point after repeated points go stays out of the engine and in the result.
  const ObjRef dot = ObjectNew(kClassCubicPath);
  PathMoveto(dot, U(5), U(5));
  PathLineto(dot, U(5), U(5));
  PathClose(dot);
  MListInsLast(List(glyph.character), dot);
  MListInsLast(List(glyph.character), Square(0, 0, 50, 50));
  const ObjRef merged = OutlineRemoveOverlap(Outline(glyph.character), false, true);
  ASSERT_NE(merged, kNullObject);
  EXPECT_EQ(MListSize(CompPathList(merged)), 4) << Boxes(merged);
  SendFree(merged);
}

// Extrema on, simplify off: the curved contour gets on-curve points at its extremes, so its
// box is the box of its on-curve points. Only the selected contour is taken; it comes back at
// the end of the list, selected.
TEST_F(WholePathTest, CleanUpWithExtremaAddsPointsToTheSelectedContourOnly) {
  const ObjRef square = MListAt(List(glyph.character), 0);
  SelectAllOf(MListAt(List(glyph.character), 1));
  const ObjRef command = CharCleanUpCommandWith(glyph.character, manager, false, {true, false, 2});
  Send(command, kMsgDoIt);
  EXPECT_EQ(app::undo::CmdGetNumber(command), kCleanUpPathsNumber);
  const ObjRef list = List(glyph.character);
  ASSERT_EQ(MListSize(list), 3);
  EXPECT_EQ(PathCountTriples(MListAt(list, 0)), 4);
  EXPECT_TRUE(IsComposite(MListAt(list, 1)));
  const ObjRef cleaned = MListAt(list, 2);
  EXPECT_EQ(PathCountSelected(cleaned, nullptr), PathCountTriples(cleaned));
  Fixed right = 0;
  for (int32_t i = 0; i < PathCountTriples(cleaned); ++i) {
    PathTriple t{};
    PathGetTriple(cleaned, i, t);
    right = std::max(right, t.on.x);
  }
  Rect box{};
  PathGetBBox(cleaned, box);
  EXPECT_NEAR(FixedToDouble(right), FixedToDouble(box.right), 0.01);
  EXPECT_GT(FixedToDouble(box.right), 637.0);  // the curve's bulge, not its handles (650)
  Send(command, kMsgUndoIt);
  EXPECT_EQ(MListAt(List(glyph.character), 0), square);
  SendFree(command);
}

TEST_F(WholePathTest, CleanUpGivesACommandAlsoWithNothingToCleanAndUsesTheRigorsTolerance) {
  MListDelIndex(List(glyph.character), 0);
  MListDelIndex(List(glyph.character), 0);
  const ObjRef command = CharCleanUpCommandWith(glyph.character, manager, true, {false, true, 5});
  EXPECT_NE(command, kNullObject);
  SendFree(command);
  const std::pair<int16_t, double> rigors[] = {{1, 1.0}, {2, 2.0}, {3, 1000.0 / 300.0}, {4, 5.0}};
  for (auto [rigor, tolerance] : rigors) EXPECT_NEAR(CleanUpRefitTolerance(U(1000), rigor), tolerance, 1e-4);
}

// Nothing selected: every component goes, nested ones too, and the switch stays set for the
// caller; a component of a missing glyph vanishes.
TEST_F(WholePathTest, DecomposeReplacesComponentsByPlacedSelectedCopies) {
  const ObjRef deep = FontGetChar(glyph.font, 'D', nullptr, true);
  XformRecord up{};
  XformSetTranslate(up, 0, U(500));
  MListInsLast(CompPathList(Outline(deep)), NewCharComp(glyph.font, up, 'B'));
  XformRecord none = IdentityXform;
  MListInsLast(List(glyph.character), NewCharComp(glyph.font, none, 'D'));
  MListInsLast(List(glyph.character), NewCharComp(glyph.font, none, 'Z'));
  bool all = false;
  EXPECT_TRUE(CharDecompose(glyph.character, &all));
  EXPECT_TRUE(all);
  EXPECT_EQ(Boxes(Outline(glyph.character)),
            "C 100 100 300 300 | C 400 100 638 300 | C 700 0 800 100 | C 0 500 100 600");
  EXPECT_EQ(GetUserPathFlags(MListAt(List(glyph.character), 2)) & kUserPathSelected, kUserPathSelected);
  // With one selected component only that one goes.
  all = false;
  MListInsLast(List(glyph.character), NewCharComp(glyph.font, up, 'B'));
  MListInsLast(List(glyph.character), NewCharComp(glyph.font, none, 'B'));
  Send(MListAt(List(glyph.character), 5), kMsgSetUserPathFlags, 1);
  EXPECT_TRUE(CharDecompose(glyph.character, &all));
  EXPECT_FALSE(all);
  EXPECT_TRUE(IsComposite(MListAt(List(glyph.character), 4)));
  EXPECT_FALSE(IsComposite(MListAt(List(glyph.character), 5)));
}

TEST(WholePathLists, ArrangeRoutinesMoveTheMarkedItems) {
  struct Case {
    const char* name;
    ListArrangeRoutine routine;
    std::vector<int> marked;
    std::vector<int> expected;  // old places in the new order
  };
  const Case cases[] = {
      {"send backward of items 2, 3 of 4", ListMoveMarkedBackward, {1, 2}, {1, 2, 0, 3}},
      {"bring forward of items 2, 3 of 4", ListMoveMarkedForward, {1, 2}, {0, 3, 1, 2}},
      {"send to back keeps the order", ListMoveMarkedFirst, {1, 3}, {1, 3, 0, 2}},
      {"bring to front keeps the order", ListMoveMarkedLast, {0, 2}, {1, 3, 0, 2}},
      {"backward at the front stays", ListMoveMarkedBackward, {0}, {0, 1, 2, 3}},
      {"forward at the end stays", ListMoveMarkedForward, {3}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ObjRef outline = NewCompPath();
    std::vector<ObjRef> items;
    for (int i = 0; i < 4; ++i) {
      items.push_back(Square(i * 10, 0, i * 10 + 5, 5));
      MListInsLast(CompPathList(outline), items.back());
    }
    for (int m : c.marked) SelectAllOf(items[m]);
    const bool moved = c.expected != std::vector<int>{0, 1, 2, 3};
    EXPECT_EQ(c.routine(CompPathList(outline), PathListItemSelected), moved);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(MListAt(CompPathList(outline), i), items[c.expected[i]]) << i;
    SendFree(outline);
  }
}

TEST_F(WholePathTest, ArrangeStoresTheListAndDirectionFollowsTheOneSelectedContour) {
  CharRunPathOpResult(glyph.character);  // whole triples, as a glyph read from a font has
  EXPECT_EQ(CharSelectedPathIsClockwise(glyph.character), -1);
  Select(glyph.character, {4});
  const ObjRef curved = MListAt(List(glyph.character), 1);
  EXPECT_TRUE(CharArrangeElements(glyph.character, ArrangeRoutineFor(kSendToBackNumber)));
  EXPECT_EQ(MListAt(List(glyph.character), 0), curved);
  EXPECT_FALSE(CharArrangeElements(glyph.character, ArrangeRoutineFor(kSendToBackNumber)));
  const int16_t was = CharSelectedPathIsClockwise(glyph.character);
  ASSERT_NE(was, -1);
  EXPECT_FALSE(CharSetSelectedDirection(glyph.character, was == 1));
  EXPECT_TRUE(CharSetSelectedDirection(glyph.character, was != 1));
  EXPECT_EQ(CharSelectedPathIsClockwise(glyph.character), was == 1 ? 0 : 1);
  Select(glyph.character, {4});
  EXPECT_EQ(CharSelectedPathIsClockwise(glyph.character), -1);  // two paths
}

// A repeated point goes and the curve that left it leaves the point kept; before, the handle
// went with it and the curve became a line.
TEST(WholePathLists, RepeatedPointsGoWithoutBendingTheCurveAfterThem) {
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, U(0), U(0));
  PathLineto(p, U(100), U(0));
  PathLineto(p, U(100), U(0));
  PathCurveto(p, U(150), U(50), U(150), U(150), U(100), U(200));
  PathLineto(p, U(0), U(200));
  PathClose(p);
  PathCleanup(p);
  ASSERT_EQ(PathCountTriples(p), 5);
  EXPECT_TRUE(PathRemoveRepeatedPoints(p));
  ASSERT_EQ(PathCountTriples(p), 4);
  PathTriple kept{};
  PathGetTriple(p, 1, kept);
  EXPECT_EQ(kept.on.x, U(100));
  EXPECT_EQ(kept.out.x, U(150));
  EXPECT_EQ(kept.out.y, U(50));
  SendFree(p);
}

TEST(WholePathLists, AddPathTakesTheMembersOfAComposite) {
  const ObjRef outline = NewCompPath();
  CharAddPath(outline, Square(0, 0, 1, 1));
  const ObjRef pasted = NewCompPath();
  MListInsLast(CompPathList(pasted), Square(2, 2, 3, 3));
  MListInsLast(CompPathList(pasted), Square(4, 4, 5, 5));
  CharAddPath(outline, pasted);
  EXPECT_EQ(Boxes(outline), "C 0 0 1 1 | C 2 2 3 3 | C 4 4 5 5");
  SendFree(outline);
}

}  // namespace
