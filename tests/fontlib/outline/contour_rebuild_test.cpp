/*
 * Checks the operations that rewrite or question a whole contour: reversal, cleanups,
 * compatibility, direction and queries on runs and segments. Outlines are built node by node,
 * changed in place, then compared by node type, points, flags and bytes used. Many expectations
 * depend on the changes made earlier in the same test, so the order of the calls matters. Point 0
 * of a node is its end point, and a cubic's two controls follow it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "fontlib/outline/contour.h"
#include "tests/fontlib/glyph/glyph_builders.h"

namespace fontlib {
namespace {

// A node of one master, copied out so that it stays readable when the contour is rebuilt.
struct Node {
  int type;
  std::vector<SHORTPOINT> points;  // point 0, then controls
};

// Takes the nodes in order with their points in master m. Flags other than the type are not kept,
// so tests that care about marks ask the contour itself.
std::vector<Node> Nodes(const CONTOUR& c, int m = 0) {
  std::vector<Node> out;
  for (int32_t i = 0; i < c.nodeCount; ++i) {
    const NODE* n = c.GetNode(i);
    Node node{n->GetType(), {}};
    for (int p = 0; p < n->PointCount(); ++p) node.points.push_back(n->Point(c.masters, m, p));
    out.push_back(node);
  }
  return out;
}

// Appends a cubic with the same coordinates in every master. The end point comes before the
// controls in the arguments, as in the node.
void AddCubic(CONTOUR& c, SHORTPOINT end, SHORTPOINT c1, SHORTPOINT c2) {
  NODE_BUFFER b;
  b.SetFlags(kNodeCubic);
  for (int m = 0; m < c.masters; ++m) {
    b.SetPoint(c.masters, end, m, 0);
    b.SetPoint(c.masters, c1, m, 1);
    b.SetPoint(c.masters, c2, m, 2);
  }
  c.AppendNode(b);
}

TEST(ContourReverse, LinesAndTheNodeMap) {
  CONTOUR c;
  AddNode(c, kNodeMove, 0, 0);
  AddNode(c, kNodeLine, 100, 0);
  AddNode(c, kNodeLine, 100, 100);
  // The map is indexed by old node and receives the new index. Filling it with -1 shows which
  // entries were written.
  int32_t map[5] = {-1, -1, -1, -1, -1};
  c.Reverse(map);
  std::vector<Node> n = Nodes(c);
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[0].type, kNodeMove);
  EXPECT_TRUE(n[0].points[0].IsEqual(SHORTPOINT(100, 100)));
  EXPECT_EQ(n[1].type, kNodeLine);
  EXPECT_TRUE(n[1].points[0].IsEqual(SHORTPOINT(100, 0)));
  EXPECT_TRUE(n[2].points[0].IsEqual(SHORTPOINT(0, 0)));
  EXPECT_EQ(map[0], 2);
  EXPECT_EQ(map[1], 1);
  EXPECT_EQ(map[2], 0);
}

TEST(ContourReverse, TwiceRestoresCubicsAndPathOrder) {
  CONTOUR c(2);
  AddNode(c, kNodeMove, 0, 0, 5);
  AddCubic(c, SHORTPOINT(100, 100), SHORTPOINT(10, 50), SHORTPOINT(60, 100));
  AddNode(c, kNodeLine, 100, 0, 5);
  AddRectangle(c, 200, 0, 300, 50, 5);
  // Reverse works in place, so the comparison needs a copy taken first.
  CONTOUR original(c);
  c.Reverse(nullptr);
  std::vector<Node> once = Nodes(c);
  EXPECT_TRUE(once[0].points[0].IsEqual(SHORTPOINT(200, 50)));  // the last path comes first
  // The second call must undo both the order of the paths and the swap of each cubic's controls;
  // master 1 is compared to cover more than the first master.
  c.Reverse(nullptr);
  EXPECT_EQ(c.usedBytes, original.usedBytes);
  std::vector<Node> a = Nodes(c, 1), b = Nodes(original, 1);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].type, b[i].type) << i;
    for (size_t p = 0; p < a[i].points.size(); ++p) EXPECT_TRUE(a[i].points[p].IsEqual(b[i].points[p])) << i;
  }
}

// A reversed outline of one and of two masters, long enough for its block to grow past its
// first chunk, holds the bytes and the block that appending its nodes one by one gives.
TEST(ContourReverse, LandsInTheBlockAppendingItsNodesWouldLeave) {
  for (int masters : {1, 2}) {
    CONTOUR c(masters);
    for (int16_t path = 0; path < 12; ++path) {
      const int16_t x = static_cast<int16_t>(path * 400);
      AddNode(c, kNodeMove, x, 0, 7);
      AddCubic(c, SHORTPOINT(x + 100, 100), SHORTPOINT(x + 10, 50), SHORTPOINT(x + 60, 100));
      AddNode(c, kNodeQuadratic, x + 150, 200, 7);
      AddNode(c, kNodeLine, x + 100, 0, 7);
    }
    c.Reverse(nullptr);
    CONTOUR appended(masters);
    for (int32_t i = 0; i < c.nodeCount; ++i) appended.AppendNode(c.GetNode(i));
    // Twelve paths of four nodes. Each begins and ends on the curve, so reversing adds and drops
    // none.
    EXPECT_EQ(c.nodeCount, 48) << masters;
    EXPECT_EQ(c.usedBytes, appended.usedBytes) << masters;
    EXPECT_EQ(c.allocatedBytes, appended.allocatedBytes) << masters;
    ASSERT_EQ(std::vector<uint8_t>(c.nodes, c.nodes + c.usedBytes),
              std::vector<uint8_t>(appended.nodes, appended.nodes + appended.usedBytes))
        << masters;
  }
}

TEST(ContourReverse, QuadraticEndStartsAtTheMovePoint) {
  CONTOUR c;
  NODE_BUFFER move;
  move.SetFlags(kNodeMove | kNodeMark);
  move.SetPoint(1, SHORTPOINT(0, 0), 0, 0);
  c.AppendNode(move);
  AddNode(c, kNodeLine, 100, 0);
  AddNode(c, kNodeQuadratic, 100, 100);
  // The path ends off the curve, where a reversed path cannot start. It therefore keeps its move
  // point and needs an extra line node to close there: move (0,0), quadratic (100,100), line
  // (100,0), line (0,0), four nodes from three.
  c.Reverse(nullptr);
  std::vector<Node> n = Nodes(c);
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0].type, kNodeMove);
  EXPECT_TRUE(n[0].points[0].IsEqual(SHORTPOINT(0, 0)));
  EXPECT_NE(c.GetNode(0)->Flags() & kNodeMark, 0);
  EXPECT_EQ(n[1].type, kNodeQuadratic);
  EXPECT_EQ(n[2].type, kNodeLine);  // the on-curve point that ends the reversed run
  EXPECT_TRUE(n[2].points[0].IsEqual(SHORTPOINT(100, 0)));
  EXPECT_TRUE(n[3].points[0].IsEqual(SHORTPOINT(0, 0)));

  CONTOUR run;  // a path that starts with an off-curve run: its closing node is implied
  AddNode(run, kNodeMove, 0, 0);
  AddNode(run, kNodeQuadratic, 50, 100);
  AddNode(run, kNodeLine, 0, 0);
  int32_t map[5] = {-1, -1, -1, -1, -1};
  // The old closing line at (0,0) becomes the new move. The old move would only close the path at
  // that same point, so it is dropped and two nodes remain.
  run.Reverse(map);
  ASSERT_EQ(run.nodeCount, 2);
  EXPECT_EQ(run.GetNode(1)->GetType(), kNodeQuadratic);
  EXPECT_EQ(map[2], 0);
  EXPECT_EQ(map[1], 1);
  EXPECT_EQ(map[0], -1);  // left out: the entry keeps what the caller put there
}

TEST(ContourCleanups, SmallPathsClosingAndFlatCurves) {
  CONTOUR c;
  AddRectangle(c, 0, 0, 9, 9);
  AddRectangle(c, 20, 0, 29, 10);
  AddRectangle(c, 40, 0, 48, 5);
  // A path goes when both its sides are under 10: 9 by 9 and 8 by 5 do, while 9 by 10 stays. The
  // result is 1 although two paths went, so it is not a count of them.
  EXPECT_EQ(c.RemoveSmallContours(0, 10), 1);
  EXPECT_EQ(c.CountContours(), 1);
  EXPECT_EQ(c.OnPoint(c.GetNode(0), 0).x, 20);

  // Closing appends a node back at the start, the fifth; a second call finds the path closed and
  // changes nothing.
  EXPECT_EQ(c.CloseContours(), 1);
  EXPECT_EQ(c.nodeCount, 5);
  EXPECT_EQ(c.CloseContours(), 0);
  EXPECT_EQ(c.RemoveClosingSegments(), 1);
  EXPECT_EQ(c.nodeCount, 4);
  AddNode(c, kNodeLine, 20, 0);
  c.RemoveClosingLines();
  EXPECT_EQ(c.nodeCount, 4);

  CONTOUR flat;
  AddNode(flat, kNodeMove, 0, 0);
  // Both controls sit on the ends, (0,0) and (50,50), so the curve is a straight line. The next
  // cubic has controls away from its ends and must stay a cubic through both calls.
  AddCubic(flat, SHORTPOINT(50, 50), SHORTPOINT(0, 0), SHORTPOINT(50, 50));
  AddCubic(flat, SHORTPOINT(90, 0), SHORTPOINT(60, 60), SHORTPOINT(90, 20));
  EXPECT_EQ(flat.FlatCurveToLine(2), 0);
  EXPECT_EQ(flat.FlatCurveToLine(1), 1);
  EXPECT_EQ(flat.GetNode(1)->GetType(), kNodeLine);
  AddCubic(flat, SHORTPOINT(10, 10), SHORTPOINT(90, 0), SHORTPOINT(10, 10));
  flat.FlatCurvesToLines();
  EXPECT_EQ(flat.GetNode(3)->Flags(), kNodeLine);
  EXPECT_EQ(flat.GetNode(2)->GetType(), kNodeCubic);
}

TEST(ContourCleanups, MarkedPathsAreExtracted) {
  CONTOUR c;
  AddRectangle(c, 0, 0, 10, 10);
  NODE_BUFFER move;
  move.SetFlags(kNodeMove | kNodeMark);
  move.SetPoint(1, SHORTPOINT(50, 50), 0, 0);
  c.AppendNode(move);
  AddNode(c, kNodeLine, 60, 50);
  // The mark on the move node selects its whole path, so the line comes along and the rectangle
  // does not. The caller owns the returned contour.
  std::unique_ptr<CONTOUR> marked(c.ExtractMarkedContours());
  EXPECT_EQ(marked->nodeCount, 2);
  EXPECT_EQ(marked->OnPoint(marked->GetNode(0), 0).x, 50);
}

TEST(ContourCompatibility, StructureAndShape) {
  CONTOUR a, b;
  auto path = [](CONTOUR& c, int32_t turn) {
    AddNode(c, kNodeMove, 0, 0);
    AddNode(c, kNodeLine, 200, 0);
    AddNode(c, kNodeLine, 200, turn);
    AddNode(c, kNodeLine, 0, 200);
  };
  path(a, 200);
  path(b, -200);  // the same nodes, but the path turns the other way at node 2
  // Level 1 compares the nodes only, so the different turn does not matter; level 3 also looks at
  // the shape. A small change, 210 for 200, still passes level 3.
  EXPECT_EQ(a.IsCompatible(&b, 1), 1);
  EXPECT_EQ(a.IsCompatible(&b, 3), 0);
  CONTOUR similar;
  path(similar, 210);
  EXPECT_EQ(a.IsCompatible(&similar, 3), 1);
  CONTOUR shorter;
  AddNode(shorter, kNodeMove, 0, 0);
  AddNode(shorter, kNodeLine, 200, 0);
  EXPECT_EQ(a.IsCompatible(&shorter, 1), 0);
  // Level 0 accepts paths with different node counts. A null contour fails even there, while two
  // empty ones match at level 3.
  EXPECT_EQ(a.IsCompatible(&shorter, 0), 1);  // one path each
  EXPECT_EQ(a.IsCompatible(nullptr, 0), 0);
  CONTOUR empty1, empty2;
  EXPECT_EQ(empty1.IsCompatible(&empty2, 3), 1);
}

TEST(ContourQueries, Orientation) {
  CONTOUR square;
  AddRectangle(square, 0, 0, 100, 100);  // (0,0) (100,0) (100,100) (0,100): anticlockwise
  EXPECT_EQ(square.IsClockwise(0, 0), 0);
  square.Reverse(nullptr);
  EXPECT_EQ(square.IsClockwise(0, 0), 1);

  CONTOUR letter;
  AddRectangle(letter, 0, 0, 100, 100);
  AddNode(letter, kNodeMove, 20, 20);  // a clockwise counter
  AddNode(letter, kNodeLine, 20, 80);
  AddNode(letter, kNodeLine, 80, 80);
  AddNode(letter, kNodeLine, 80, 20);
  // Any node names its path: 5 is the second node of the counter. The outer direction still comes
  // from the square, which reaches 100 against the counter's 80.
  EXPECT_EQ(letter.IsClockwise(5, 0), 1);
  EXPECT_EQ(letter.GetOuterDirection(0), 0);
  CONTOUR single;
  AddNode(single, kNodeMove, 1, 1);
  EXPECT_EQ(single.IsClockwise(0, 0), 0);
}

TEST(ContourQueries, OuterDirectionIsThatOfThePathReachingHighest) {
  // Three paths; the tall one decides, wherever it stands among them and whichever way the
  // short ones (drawn the other way) turn.
  for (int tall = 0; tall < 3; ++tall) {
    for (const bool clockwise : {false, true}) {
      CONTOUR c;
      for (int k = 0; k < 3; ++k) {
        // The short paths turn against the tall one, so taking the direction of the first or last
        // path would fail for some position.
        const bool turn = k == tall ? clockwise : !clockwise;
        const int32_t x0 = 200 * k, x1 = x0 + 100, top = k == tall ? 300 : 100;
        // Ends swapped across: the same rectangle drawn the other way round.
        if (turn) {
          AddRectangle(c, x1, 0, x0, top);
        } else {
          AddRectangle(c, x0, 0, x1, top);
        }
      }
      EXPECT_EQ(c.GetOuterDirection(0), clockwise ? 1 : 0) << "tall path " << tall << (clockwise ? ", clockwise" : "");
      // Four nodes a path, so 4 * tall + 2 is the third node of the tall one, such as node 6 when
      // it is second.
      EXPECT_EQ(c.IsClockwise(4 * tall + 2, 0), clockwise ? 1 : 0) << "tall path " << tall;
    }
  }
}

TEST(ContourQueries, TheTopIsSharedWhenAnotherPathReachesIt) {
  struct Case {
    const char* name;
    void (*make)(CONTOUR& c);
    bool shared;
  };
  const Case cases[] = {
      {"one path", [](CONTOUR& c) { AddRectangle(c, 0, 0, 100, 100); }, false},
      {"a lower path after", [](CONTOUR& c) { AddRectangle(c, 0, 0, 100, 100); AddRectangle(c, 200, 0, 300, 99); }, false},
      {"a higher path after", [](CONTOUR& c) { AddRectangle(c, 0, 0, 100, 100); AddRectangle(c, 200, 0, 300, 101); }, false},
      {"two paths as high", [](CONTOUR& c) { AddRectangle(c, 0, 0, 100, 100); AddRectangle(c, 200, 0, 300, 100); }, true},
      {"reached by a handle", [](CONTOUR& c) {
         AddRectangle(c, 0, 0, 100, 100);
         AddNode(c, kNodeMove, 200, 0);
         // The first control is at height 100 while the curve itself stays lower, so control
         // points count towards the top.
         AddCubic(c, SHORTPOINT(300, 0), SHORTPOINT(220, 100), SHORTPOINT(280, 50));
       }, true},
      {"as high, then higher", [](CONTOUR& c) {
         AddRectangle(c, 0, 0, 100, 100);
         AddRectangle(c, 200, 0, 300, 100);
         // The tie at 100 no longer counts once a single path reaches 120.
         AddRectangle(c, 400, 0, 500, 120);
       }, false},
  };
  for (const Case& c : cases) {
    CONTOUR outline;
    c.make(outline);
    // Starts as the opposite of the expected value, so the call must write it in either case.
    bool shared = !c.shared;
    outline.GetOuterDirection(0, &shared);
    EXPECT_EQ(shared, c.shared) << c.name;
  }
}

// Cubic outlines whose topmost point one path alone reaches read the other way once reversed:
// the property that lets a reader that turns clockwise outlines skip asking again.
TEST(ContourQueries, AnUnsharedTopReadsTheOtherWayReversed) {
  // A fixed seed repeats the same outlines with a given standard library.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-300, 300), paths(1, 4), pieces(2, 6), kind(0, 2);
  int turned = 0;
  for (int round = 0; round < 2000; ++round) {
    CONTOUR c;
    const int pathCount = paths(random);
    for (int p = 0; p < pathCount; ++p) {
      AddNode(c, kNodeMove, coordinate(random), coordinate(random));
      for (int k = pieces(random); k > 0; --k) {
        const SHORTPOINT end(coordinate(random), coordinate(random));
        if (kind(random) == 0) {
          AddNode(c, kNodeLine, end.x, end.y);
        } else {
          AddCubic(c, end, SHORTPOINT(coordinate(random), coordinate(random)),
                   SHORTPOINT(coordinate(random), coordinate(random)));
        }
      }
    }
    bool shared = false;
    // Keep only clockwise outlines whose top belongs to one path. The call stands left of the ||,
    // so shared is written before it is read.
    if (c.GetOuterDirection(0, &shared) == 0 || shared) continue;
    c.Reverse(nullptr);
    EXPECT_EQ(c.GetOuterDirection(0), 0) << "round " << round;
    ++turned;
  }
  // Guards against a test that passes because nearly every round was skipped.
  EXPECT_GT(turned, 500);
}

TEST(ContourQueries, RunsSelectionAndClosing) {
  CONTOUR c;
  AddNode(c, kNodeMove, 0, 0);
  AddNode(c, kNodeQuadratic, 50, 100);
  AddNode(c, kNodeQuadratic, 100, 100);
  AddNode(c, kNodeQuadratic, 150, 0);
  AddNode(c, kNodeLine, 200, 0);
  // Nodes 1 to 3 are one off-curve run, so any of them leads to its last node, 3, and back to
  // on-curve node 0. An on-curve node answers itself.
  EXPECT_EQ(c.LastOffCurveOfRun(1), 3);
  EXPECT_EQ(c.LastOffCurveOfRun(4), 4);
  EXPECT_EQ(c.PrevOnCurve(3), 0);
  POINT piece[3];
  ASSERT_EQ(c.GetQuadraticPiece(piece, 2, 0), 1);
  EXPECT_TRUE(piece[0].IsEqual(POINT(75, 100)));  // implied on-curve midpoints
  EXPECT_TRUE(piece[2].IsEqual(POINT(125, 50)));
  EXPECT_EQ(c.GetQuadraticPiece(piece, 4, 0), 0);
  // Halfway along the piece of node 2: x is (75 + 2 * 100 + 125) / 4 = 100, y is (100 + 2 * 100 +
  // 50) / 4 = 87.5.
  POINT mid = c.PointAt(0, nullptr, 2, 0, 0.5, nullptr);
  EXPECT_TRUE(mid.IsEqual(POINT(100, 87)));  // 87.5 rounds down

  c.GetNode(3)->SetFlags(c.GetNode(3)->Flags() | kNodeSelected);
  c.GetNode(4)->SetFlags(c.GetNode(4)->Flags() | kNodeSelected);
  // The segment ending at 4 has nodes 3 and 4 selected. The one ending at 3 begins by node 2,
  // which is not.
  EXPECT_EQ(c.IsSegmentSelected(4, 1, 1.0), 1);
  EXPECT_EQ(c.IsSegmentSelected(3, 1, 1.0), 0);
  EXPECT_EQ(c.IsPathSelected(0), 0);

  // The end lies gap units from the start and the tolerance is 3. At 3 it is moved onto the start,
  // x becoming 0; at 4 it stays where it is. Both calls answer 1 and clear the mark, which is why
  // a second call answers 0.
  for (int32_t gap : {3, 4}) {
    CONTOUR p;
    NODE_BUFFER move;
    move.SetFlags(kNodeMove | kNodeMark);
    move.SetPoint(1, SHORTPOINT(0, 0), 0, 0);
    p.AppendNode(move);
    AddCubic(p, SHORTPOINT(100, 100), SHORTPOINT(0, 50), SHORTPOINT(50, 100));
    AddCubic(p, SHORTPOINT(gap, 0), SHORTPOINT(100, 50), SHORTPOINT(50, 0));
    EXPECT_EQ(p.ClosePath(0, 3), 1);
    EXPECT_EQ(p.GetNode(0)->Flags() & kNodeMark, 0);
    EXPECT_EQ(p.OnPoint(p.GetNode(2), 0).x, gap == 3 ? 0 : gap);
    EXPECT_EQ(p.ClosePath(0, 3), 0);  // no longer marked
  }
}

}  // namespace
}  // namespace fontlib
