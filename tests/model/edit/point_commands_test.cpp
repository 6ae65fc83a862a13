// The point commands on small outlines: the contours the filtered copies leave, grid
// rounding, retracting, aligning, point types, and the deleting command's undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/undo/commands.h"
#include "model/edit/point_commands.h"
#include "model/hints/char_hints.h"
#include "model/hints/clusters.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/point_types.h"
#include "tests/model/edit/edit_environment.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

using namespace edit_fixture;

// One contour of a test outline. Every point has y 0, so x alone identifies it in the expected
// strings.
struct Contour {
  std::vector<int> xs;  // on-curve points (x, 0) joined by lines
  bool closed;
};

// Builds a composite path that the caller frees. Indices in `selected` run through the whole
// outline, not per contour: with contours of 3 and 2 points, index 4 is the second point of the
// second contour.
ObjRef MakeOutline(const std::vector<Contour>& contours, const std::vector<int32_t>& selected) {
  const ObjRef outline = NewCompPath();
  for (const Contour& c : contours) {
    const ObjRef path = ObjectNew(kClassCubicPath);
    for (int x : c.xs) {
      PathTriple t{};
      // Both handles sit on the point itself and are typed straight, so the neighbouring segments
      // are lines.
      t.in = t.on = t.out = {U(x), 0, 0, kPointOnCurve, 0};
      t.in.type = t.out.type = kPointStraight;
      PathInsertTriple(path, PathCountTriples(path), false, t);
    }
    if (c.closed) PathSetClosed(path, 1);
    MListInsLast(CompPathList(outline), path);
  }
  // Selection waits until every contour is in the list, because the indices are resolved against
  // the finished outline.
  for (int32_t i : selected) {
    PathTriple t{};
    PathGetTriple(outline, i, t);
    t.on.flags |= kPointSelected;
    PathSetTriple(outline, i, t);
  }
  return outline;
}

// "C 1 2 3 | O 3 4": the paths of an outline, closed or open, with their points' x.
std::string Describe(ObjRef outline) {
  std::string out;
  const ObjRef list = CompPathList(outline);
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef path = MListAt(list, i);
    if (!out.empty()) out += " | ";
    // A component is tested for first and written as "K" alone, so it is not asked for closedness
    // or points as a contour is.
    if (IsKindOf(path, kClassCharCompPath)) {
      out += "K";
      continue;
    }
    out += PathIsClosed(path) ? "C" : "O";
    for (int32_t k = 0; k < PathCountTriples(path); ++k) {
      PathTriple t{};
      PathGetTriple(path, k, t);
      // The shift drops the 16 fraction bits, which loses nothing for the whole-number coordinates
      // used in these tests.
      out += " " + std::to_string(t.on.x >> 16);
    }
  }
  return out;
}

TEST(PointCommands, FilteredCopiesCutContoursWhereTheSelectionSays) {
  struct Case {
    std::string name;
    std::vector<Contour> contours;
    std::vector<int32_t> selected;
    ObjRef (*make)(ObjRef);
    std::string expected;
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in Case. They also
  // fix the flag of OutlineDeleteSelected: true opens the contour at the gap, false joins the
  // neighbours of a removed point.
  const auto split = [](ObjRef o) { return OutlineSplitAtSelected(o); };
  const auto copy = [](ObjRef o) { return OutlineCopySelected(o); };
  const auto cut = [](ObjRef o) { return OutlineDeleteSelected(o, true); };
  const auto merge = [](ObjRef o) { return OutlineDeleteSelected(o, false); };
  // The selected numbers are indices, while the strings show x values. Splitting {1, 2, 3, 4} at
  // index 2 therefore cuts at x 3, and the contour runs 3 4 1 2 3 with that point at both ends.
  // Cutting index 1 removes x 2, and the open rest begins after the gap: 3 4 1. A split at an open
  // contour's end point, as at x 8, changes nothing.
  const Case cases[] = {
      {"split a closed contour at one point: one open contour from it to it", {{{1, 2, 3, 4}, true}}, {2},
       split, "O 3 4 1 2 3"},
      {"split an open contour at its middle: two sharing it", {{{1, 2, 3}, false}}, {1}, split, "O 1 2 | O 2 3"},
      {"split leaves unselected contours whole", {{{1, 2, 3}, true}, {{7, 8}, false}}, {4}, split,
       "C 1 2 3 | O 7 8"},
      {"copy with nothing selected in a contour copies none of it", {{{1, 2, 3}, true}, {{7, 8, 9}, true}},
       {3, 4, 5}, copy, "C 7 8 9"},
      {"copy keeps the selected runs", {{{1, 2, 3, 4, 5}, false}}, {1, 2, 4}, copy, "O 2 3 | O 5"},
      {"copy of a closed contour's run that wraps", {{{1, 2, 3, 4}, true}}, {3, 0}, copy, "O 4 1"},
      {"cut of two adjacent points leaves two open contours", {{{1, 2, 3, 4, 5, 6}, false}}, {2, 3}, cut,
       "O 1 2 | O 5 6"},
      {"cut of a whole contour drops it", {{{1, 2, 3}, true}, {{7, 8}, false}}, {0, 1, 2}, cut, "O 7 8"},
      {"cut in a closed contour keeps the rest open", {{{1, 2, 3, 4}, true}}, {1}, cut, "O 3 4 1"},
      {"merge takes the points out and keeps contours closed", {{{1, 2, 3, 4}, true}}, {1, 3}, merge, "C 1 3"},
      {"merge of every point leaves no empty path", {{{1, 2}, false}, {{5, 6, 7}, true}}, {0, 1}, merge,
       "C 5 6 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ObjRef outline = MakeOutline(c.contours, c.selected);
    const ObjRef result = c.make(outline);
    EXPECT_EQ(Describe(result), c.expected);
    // The operation returns an outline of its own, so the result and the source are freed
    // separately.
    SendFree(result);
    SendFree(outline);
  }
}

TEST(PointCommands, GridRoundingGoesToTheNearestLineAndHalfWayUp) {
  // Halves go towards the larger value, also below zero: -15 lies midway between -20 and -10 and
  // becomes -10, while -15.1 is nearer to -20. The answer tells whether the point moved; y is
  // already on the grid and so does not affect it.
  const std::pair<double, double> cases[] = {{14.9, 10}, {15, 20}, {19.9, 20}, {-15, -10}, {20, 20}, {-15.1, -20}};
  for (auto [from, to] : cases) {
    FixedPoint p{U(from), U(20)};
    EXPECT_EQ(SnapCoordToGrid(p, 10), from != to) << from;
    EXPECT_EQ(p.x, U(to)) << from;
    EXPECT_EQ(p.y, U(20));
  }
  // Only selected points move (their handles with them) unless all are asked for.
  const ObjRef outline = MakeOutline({{{14, 26, 33}, false}}, {1});
  // First only index 1 moves, from 26 to 30. Asking for all points then takes 14 to 10 and 33 to
  // 30, and the two points now at 30 both stay. The last call finds nothing to move and answers
  // false.
  EXPECT_TRUE(OutlineAlignToGrid(outline, 10, 0, false));
  EXPECT_EQ(Describe(outline), "O 14 30 33");
  EXPECT_TRUE(OutlineAlignToGrid(outline, 10, 0, true));
  EXPECT_EQ(Describe(outline), "O 10 30 30");
  EXPECT_FALSE(OutlineAlignToGrid(outline, 10, 0, true));
  SendFree(outline);
}

using PointCommandTest = GlyphEditTest;

TEST_F(PointCommandTest, RetractAndAlignChangeOnlySelectedPointsAndUndo) {
  Select(glyph.character, {5});
  PathTriple curve = Triple(glyph.character, 5);
  // The curve type is set by hand so that the test can tell that retracting moves the handles but
  // keeps the point's type.
  curve.on.flags |= kPointCurve;
  PathSetTriple(Outline(glyph.character), 5, curve);
  ObjRef command = CharRetractHandlesCommand(glyph.character, manager);
  Send(command, kMsgDoIt);
  EXPECT_EQ(app::undo::CmdGetNumber(command), kRetractHandlesNumber);
  const PathTriple retracted = Triple(glyph.character, 5);
  EXPECT_EQ(retracted.out.x, retracted.on.x);
  EXPECT_EQ(retracted.out.y, retracted.on.y);
  EXPECT_NE(retracted.on.flags & kPointCurve, 0);
  Send(command, kMsgUndoIt);
  EXPECT_EQ(Triple(glyph.character, 5).out.x, U(650));
  SendFree(command);
  // Select adds to the selection, so point 5 is still selected here and is aligned together with
  // point 0. Point 1 is not selected and keeps its y of 100.
  Select(glyph.character, {0});
  // With false the value is a y coordinate: the selected points go to y 150.
  command = CharAlignPointsCommand(glyph.character, manager, false, U(150));
  Send(command, kMsgDoIt);
  EXPECT_EQ(OnCurve(glyph.character, 0).y, U(150));
  EXPECT_EQ(Triple(glyph.character, 5).out.y, U(150) + U(50));  // handle moved with its point
  EXPECT_EQ(OnCurve(glyph.character, 1).y, U(100));
  SendFree(command);
}

TEST_F(PointCommandTest, APointTypeKeyChangesTheHitPointOnlyAndReportsThePart) {
  Select(glyph.character, {0, 1});
  // Points 0 and 1 are both selected, but the reference names point 1, so point 0 must keep its
  // type. The reference is also written to: the two report bits make the call store the outgoing
  // part and a flag of 1 in it.
  ElementRef hit{ElementKind(kTagPath), 1, kPartOnCurve, 0};
  CharSendToPaths(glyph.character, hit, kPointCorner | kTypeReportOutgoing | kTypeReportFlag);
  // Compared as a whole, not by mask, to show that the new type replaces the old one and the
  // selection bit survives.
  EXPECT_EQ(Triple(glyph.character, 1).on.flags, kPointCorner | kPointSelected);
  EXPECT_EQ(Triple(glyph.character, 0).on.flags & kPointCorner, 0);
  EXPECT_EQ(hit.part, kPartOutgoing);
  EXPECT_EQ(hit.flags, 1);
  // Kind 0: every selected point; keeping the type with automatic handles.
  ElementRef selection{kElementSelection, 0, 0, 0};
  // Point 1 stays a corner because the type is kept. Point 0 is selected and gets the automatic
  // mark on its handle; point 2 is not selected and gets none.
  CharSendToPaths(glyph.character, selection, kTypeKeep | kTypeAutomaticHandles);
  EXPECT_EQ(Triple(glyph.character, 1).on.flags, kPointCorner | kPointSelected);
  EXPECT_EQ(Triple(glyph.character, 0).out.flags, kHandleAutomatic);
  EXPECT_EQ(Triple(glyph.character, 2).out.flags, 0);
}

TEST_F(PointCommandTest, ClearTakesSelectedPointsAndComponentAsOneUndoableStep) {
  Select(glyph.character, {1});
  // Marks the component as selected, so that the command has both a point and a component to
  // remove.
  Send(Component(glyph.character), kMsgSetUserPathFlags, 1);
  // Here false merges: the first contour loses its second point, one of the two at x 300, but
  // stays closed. One Undo must bring back the point and the component together.
  const ObjRef command = CharDeleteSelectionCommand(glyph.character, false, manager, kMergePointsNumber);
  Send(command, kMsgDoIt);
  EXPECT_EQ(Describe(Outline(glyph.character)), "C 100 300 100 | C 400 600 600 400");
  Send(command, kMsgUndoIt);
  EXPECT_EQ(Describe(Outline(glyph.character)), "C 100 300 300 100 | C 400 600 600 400 | K");
  SendFree(command);
  EXPECT_EQ(CharAlignWidthToGrid(glyph.character, 300), true);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), U(900));
  // The whole glyph on a grid of 300: (100,100) goes to (0,0) with its handles.
  EXPECT_TRUE(CharAlignToGrid(glyph.character, {300, 0, true}));
  EXPECT_EQ(OnCurve(glyph.character, 0).x, 0);
  EXPECT_EQ(Triple(glyph.character, 0).out.x, 0);
  // The first call has already put everything on the grid, so repeating it reports no change.
  EXPECT_FALSE(CharAlignToGrid(glyph.character, {300, 0, true}));
}

// Clearing a selected hint takes its width out of the font's shared hint data, and Undo puts
// it back, as one step named by the caller.
TEST_F(PointCommandTest, ClearingASelectedHintKeepsTheFontsHintWidthsInStep) {
  const ObjRef set = ObjectNew(kClassCharHint);
  // The set is handed over to the character, so the test does not free it.
  PutObject(glyph.character, kTagHints, kTagHandOver, set);
  // Hints are stored as two edges, not as an edge and a width. The rows become 100 to 150,
  // unselected, and 300 to 500, selected, which gives the widths 50 and 200.
  for (auto [a, width, flags] : {std::tuple{100, 50, 0}, {300, 200, int(kHintSelected)}}) {
    Hint h;
    h.flags = static_cast<uint16_t>(flags);
    h.v[0] = U(a);
    h.v[1] = U(a + width);
    AppendHint(GetHintOfType(set, 0, 0), h);
  }
  // Enters the hints' widths in the font's clusters first; the command then has a width of 200
  // there to take out.
  CopyHintSetsAll(glyph.font, set);
  // Reads the cluster means until a negative one marks the end. They are sorted so that the
  // comparison does not depend on the order in which the font keeps them.
  const auto widths = [&] {
    std::vector<double> out;
    for (int32_t i = 0; GetClusterMean(glyph.font, 0, i) >= 0; ++i) {
      out.push_back(FixedToDouble(GetClusterMean(glyph.font, 0, i)));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  ASSERT_EQ(widths(), (std::vector<double>{50, 200}));
  const ObjRef command = CharDeleteSelectionCommand(glyph.character, true, manager, kClearCommandNumber);
  EXPECT_EQ(app::undo::CmdGetNumber(command), kClearCommandNumber);
  Send(command, kMsgDoIt);
  EXPECT_EQ(CharHintCount(TagObject(glyph.character, kTagHints), 0), 1);
  EXPECT_EQ(widths(), (std::vector<double>{50}));
  Send(command, kMsgUndoIt);
  EXPECT_EQ(CharHintCount(TagObject(glyph.character, kTagHints), 0), 2);
  EXPECT_EQ(widths(), (std::vector<double>{50, 200}));
  // Redo must take the width out again as well, not just the hint, or the font would still list
  // 200 without a hint that has it.
  Send(command, kMsgRedoIt);
  EXPECT_EQ(widths(), (std::vector<double>{50}));
  SendFree(command);
}

}  // namespace
