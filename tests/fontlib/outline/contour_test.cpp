#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fontlib/outline/contour.h"
#include "tests/fontlib/outline/contour_builder.h"

namespace fontlib {
namespace {

using test::AddNode;
using test::BuildSample;
using test::Cubic;
using test::Line;
using test::MasterPoint;
using test::Move;
using test::Quad;

TEST(Contour, NodeSizesFollowMasterCount) {
  struct Case {
    int masters, move, cubic, quad;
  } cases[] = {{1, 6, 14, 6}, {4, 18, 50, 18}, {16, 66, 194, 66}};
  for (auto c : cases) {
    CONTOUR contour(c.masters);
    Move(contour, 1, 2);
    Cubic(contour, 1, 2, 3, 4, 5, 6);
    Quad(contour, 7, 8);
    EXPECT_EQ(contour.GetNode(0)->Size(c.masters), c.move);
    EXPECT_EQ(contour.GetNode(1)->Size(c.masters), c.cubic);
    EXPECT_EQ(contour.GetNode(2)->Size(c.masters), c.quad);
    EXPECT_EQ(contour.usedBytes, static_cast<uint32_t>(c.move + c.cubic + c.quad));
  }
  EXPECT_EQ(NODE::PointOffset(3, 1, 2), 30);
  EXPECT_EQ(NODE::PointOffset(16, 15, 2), 2 + (2 * 16 + 15) * 4);
}

TEST(Contour, PointsAreLittleEndianPairsPointMajor) {
  CONTOUR c(2);
  Cubic(c, 1, 2, 3, 4, 0x1234, -2);
  const uint8_t* bytes = c.nodes;
  EXPECT_EQ(bytes[0], 0x23);
  EXPECT_EQ(bytes[1], 0x00);
  // Point 0 master 0 = (0x1234, -2), point 0 master 1 = (0x1234 + 7, -5).
  EXPECT_EQ(bytes[2], 0x34);
  EXPECT_EQ(bytes[3], 0x12);
  EXPECT_EQ(bytes[4], 0xFE);
  EXPECT_EQ(bytes[5], 0xFF);
  EXPECT_EQ(bytes[6], 0x3B);
  // Point 1 (first control) of master 0 at 2 + (1*2 + 0)*4.
  EXPECT_EQ(bytes[10], 1);
}

TEST(Contour, NewContourState) {
  CONTOUR two(2);
  EXPECT_EQ(two.growChunk, 72u);
  EXPECT_EQ(two.nodes, nullptr);
  EXPECT_EQ(two.nodeCount, 0);
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.GetNode(0), nullptr);
  CONTOUR fromNull(static_cast<const CONTOUR*>(nullptr));
  EXPECT_EQ(fromNull.masters, 1);
  EXPECT_EQ(fromNull.nodeCount, 0);
  NODE_BUFFER nb;
  EXPECT_EQ(nb.Node()->GetType(), kNodeLine);
  EXPECT_EQ(nb.Node()->Size(1), 6);
}

TEST(Contour, GetNodeThroughIndexAndLastNode) {
  CONTOUR c(1);
  BuildSample(c);
  EXPECT_EQ(c.GetNode(c.nodeCount), nullptr);
  EXPECT_EQ(c.GetNode(-1), c.GetNode(0));
  EXPECT_EQ(c.GetNode(c.nodeCount - 1), c.lastNode);
  ASSERT_NE(c.GetNode(1), nullptr);
  EXPECT_TRUE(c.indexValid);
  EXPECT_EQ(*c.nodeIndex->At(1), 3);  // the second node follows a 6-byte move node
  uint32_t offset = 0;
  for (int i = 0; i < c.nodeCount; ++i) {
    EXPECT_EQ(c.GetNode(i)->Bytes() - c.nodes, offset) << i;
    offset += c.GetNode(i)->Size(1);
  }
}

TEST(Contour, GrowthAndCompaction) {
  CONTOUR c(1);
  Move(c, 0, 0);
  EXPECT_EQ(c.allocatedBytes, 40u);  // grows by the chunk
  EXPECT_EQ(c.GrowBuffer(100), 1);   // a reallocation: earlier node pointers are stale
  EXPECT_EQ(c.allocatedBytes, 140u);
  EXPECT_EQ(c.lastNode, nullptr);

  struct Case {
    uint32_t allocated;
    bool keep;
    uint32_t expected;
  } cases[] = {{200, true, 120}, {150, true, 120}, {140, true, 140}, {140, false, 100}};
  for (auto k : cases) {
    // 100 bytes of nodes: a move, four lines and five cubics of one master.
    CONTOUR d(1);
    Move(d, 0, 0);
    for (int i = 0; i < 4; ++i) Line(d, i, i);
    for (int i = 0; i < 5; ++i) Cubic(d, i, 0, 0, i, i, i);
    ASSERT_EQ(d.usedBytes, 100u);
    d.GrowBuffer(static_cast<int64_t>(k.allocated) - 100);
    d.allocatedBytes = k.allocated;  // the exact sizes of the example
    d.Compact(k.keep);
    EXPECT_EQ(d.allocatedBytes, k.expected) << k.allocated << " " << k.keep;
    EXPECT_EQ(d.GetNode(9)->GetType(), kNodeCubic);
  }
  CONTOUR empty(1);
  Move(empty, 1, 1);
  empty.RemoveLastNode();
  empty.Compact(true);
  EXPECT_EQ(empty.nodes, nullptr);
  EXPECT_EQ(empty.allocatedBytes, 0u);
}

// Nodes laid out elsewhere and handed over in one step land as appending them one by one
// would leave them: the same bytes in a block of the same size, compacted or not, from an
// empty outline or one with nodes, with a reserve, with a chunk smaller than a node, and for
// a block the outline does not own (it cannot grow: the nodes that fit, then the failure).
TEST(Contour, LaidOutNodesLandInTheBlockAppendsWouldLeave) {
  struct Case {
    int masters;
    int before;  // nodes the outline holds first
    int64_t reserve;
    uint32_t chunk;  // 0: the outline's own
    bool borrowed;
    bool compact;
    int nodes;
  } cases[] = {
      {1, 0, 0, 0, false, false, 0},   {1, 0, 0, 0, false, false, 1},     {1, 0, 4096, 0, false, true, 300},
      {1, 3, 0, 0, false, true, 40},   {1, 3, 100, 0, false, false, 40},  {2, 0, 0, 0, false, true, 25},
      {16, 2, 0, 0, false, true, 9},   {1, 0, 0, 5, false, false, 30},    {1, 2, 0, 0, true, false, 12},
      {1, 0, 4096, 0, false, true, 0}, {16, 0, 0, 50, false, true, 7},
  };
  for (const Case& k : cases) {
    // The same start for both: its own block, or one that another outline holds.
    auto start = [&](CONTOUR& c, CONTOUR& holder) {
      for (int i = 0; i < k.before; ++i) Line(c, i, -i);
      if (k.chunk != 0) c.SetGrowthChunk(k.chunk);
      if (k.borrowed) holder.Assign(&c);
    };
    CONTOUR appended(k.masters), appendedHolder(k.masters);
    start(appended, appendedHolder);
    appended.GrowBuffer(k.reserve);
    CONTOUR laidOut(k.masters), laidOutHolder(k.masters);
    start(laidOut, laidOutHolder);
    CONTOUR::BlockPlan plan = laidOut.PlanBlock();
    plan.Reserve(k.reserve);
    std::vector<uint8_t> bytes;
    uint32_t last = 0;
    int counted = 0;
    for (int i = 0; i < k.nodes; ++i) {
      NODE_BUFFER node;
      node.SetFlags(i % 3 == 0 ? kNodeCubic : kNodeLine);
      for (int p = 0; p < node.Node()->PointCount(); ++p) {
        for (int m = 0; m < k.masters; ++m) node.SetPoint(k.masters, SHORTPOINT(i + p, m - i), m, p);
      }
      appended.AppendNode(node);
      const int32_t size = node.Node()->Size(k.masters);
      if (!plan.Take(size)) continue;
      last = static_cast<uint32_t>(bytes.size());
      bytes.insert(bytes.end(), node.bytes, node.bytes + size);
      ++counted;
    }
    if (k.compact) appended.Compact(true);
    laidOut.AppendLaidOut(plan, bytes.data(), counted, last, k.compact);
    const std::string label = ::testing::PrintToString(std::vector<int64_t>{k.masters, k.before, k.reserve, k.chunk, k.borrowed, k.compact, k.nodes});
    EXPECT_EQ(laidOut.allocatedBytes, appended.allocatedBytes) << label;
    EXPECT_EQ(laidOut.status, appended.status) << label;
    EXPECT_EQ(laidOut.status == kContourOk, !k.borrowed || k.nodes == 0) << label;
    ASSERT_EQ(laidOut.usedBytes, appended.usedBytes) << label;
    ASSERT_EQ(laidOut.nodeCount, appended.nodeCount) << label;
    if (laidOut.usedBytes > 0) {
      EXPECT_EQ(std::memcmp(laidOut.nodes, appended.nodes, laidOut.usedBytes), 0) << label;
    }
    // (A borrowed block's outline is left alone: an index it built would outlive it.)
    if (laidOut.nodeCount > 0 && !k.borrowed) {
      EXPECT_EQ(laidOut.GetNode(laidOut.nodeCount - 1)->Bytes() - laidOut.nodes,
                appended.GetNode(appended.nodeCount - 1)->Bytes() - appended.nodes)
          << label;
    }
  }
}

TEST(Contour, InsertAndDeleteKeepTheIndexAndLastNode) {
  CONTOUR c(2);
  BuildSample(c);
  c.BuildIndex();
  NODE_BUFFER cubic;
  cubic.SetFlags(kNodeCubic);
  for (int p = 0; p < 3; ++p)
    for (int m = 0; m < 2; ++m) cubic.SetPoint(2, SHORTPOINT(40 + p, m), m, p);
  ASSERT_NE(c.InsertNode(cubic.Node(), 2), nullptr);
  EXPECT_EQ(c.nodeCount, 11);
  EXPECT_EQ(c.GetNode(2)->GetType(), kNodeCubic);
  EXPECT_EQ(c.GetNode(3)->Point(2, 0, 0).x, 100);
  // Index entries agree with a fresh walk.
  CONTOUR fresh(&c);
  for (int i = 0; i < c.nodeCount; ++i) {
    EXPECT_EQ(c.GetNode(i)->Bytes() - c.nodes, fresh.GetNode(i)->Bytes() - fresh.nodes) << i;
  }
  // Deleting nodes of different sizes, then the last one, leaves the right last node.
  EXPECT_EQ(c.DeleteNode(2), 1);
  EXPECT_EQ(c.DeleteNode(c.nodeCount - 1), 1);
  EXPECT_EQ(c.GetNode(c.nodeCount - 1)->GetType(), kNodeLine);
  EXPECT_EQ(c.GetNode(c.nodeCount - 1)->Point(2, 0, 0).x, 150);
  EXPECT_EQ(c.DeleteNode(99), 0);
  c.RemoveLastNode();
  EXPECT_EQ(c.GetNode(c.nodeCount - 1)->GetType(), kNodeQuadratic);
}

TEST(Contour, RangeEditsCopyBlocksAndCheckMasters) {
  CONTOUR source(1);
  BuildSample(source);
  CONTOUR target(1);
  target.AppendNodes(&source, 4, 3);
  ASSERT_EQ(target.nodeCount, 3);
  EXPECT_EQ(target.GetNode(0)->GetType(), kNodeMove);
  EXPECT_EQ(target.GetNode(2)->GetType(), kNodeQuadratic);
  EXPECT_EQ(target.GetNode(target.nodeCount - 1), target.lastNode);
  target.InsertNodes(&source, 1, 0, 2);
  ASSERT_EQ(target.nodeCount, 5);
  EXPECT_EQ(target.GetNode(1)->Point(1, 0, 0).x, 0);
  EXPECT_EQ(target.GetNode(2)->Point(1, 0, 0).x, 100);
  EXPECT_EQ(target.GetNode(3)->GetType(), kNodeCubic);
  target.RemoveNodes(1, 2);
  EXPECT_EQ(target.nodeCount, 3);
  CONTOUR expect(1);
  expect.AppendNodes(&source, 4, 3);
  EXPECT_TRUE(target.SamePoints(&expect, 0, 0));
  target.RemoveNodes(2, 5);  // past the end
  EXPECT_EQ(target.status, kContourBadRange);

  CONTOUR tail(1);  // counts running past the largest int stop at the source's last node
  tail.AppendNodes(&source, 7, INT32_MAX);
  EXPECT_EQ(tail.nodeCount, 3);
  tail.InsertNodes(&source, 0, 8, INT32_MAX);
  EXPECT_EQ(tail.nodeCount, 5);
  EXPECT_EQ(tail.status, kContourOk);

  CONTOUR self(1);
  BuildSample(self);
  self.AppendNodes(&self, 0, self.nodeCount);  // appending a contour to itself
  EXPECT_EQ(self.nodeCount, 20);
  EXPECT_EQ(self.GetNode(10)->Point(1, 0, 0).x, 0);

  CONTOUR other(2);
  other.AppendNodes(&source, 0, 2);
  EXPECT_EQ(other.status, kContourMasterMismatch);
  EXPECT_EQ(other.nodeCount, 0);
  EXPECT_EQ(other.AppendNode(NODE_BUFFER().Node()), nullptr);  // status is sticky
}

TEST(Contour, AssignHandsTheBufferOver) {
  auto* source = new CONTOUR(2);
  BuildSample(*source);
  uint8_t* buffer = source->nodes;
  CONTOUR target(1);
  target.Assign(source);
  EXPECT_EQ(target.nodes, buffer);
  EXPECT_EQ(target.masters, 2);
  EXPECT_EQ(source->ownsNodes, 0u);
  source->BuildIndex();  // an index made after the hand-over is still the source's to free
  delete source;         // must leave the buffer alone
  EXPECT_EQ(target.GetNode(9)->GetType(), kNodeCubic);
  target.Assign(nullptr);
  EXPECT_EQ(target.nodeCount, 0);
}

TEST(Contour, CopiesBetweenMasters) {
  CONTOUR four(4);
  BuildSample(four);
  CONTOUR one(1);
  one.AssignMaster(&four, 2);
  ASSERT_EQ(one.nodeCount, four.nodeCount);
  EXPECT_TRUE(one.GetNode(1)->Point(1, 0, 0).IsEqual(MasterPoint(100, 0, 2)));
  EXPECT_TRUE(one.SamePoints(&four, 0, 2));

  CONTOUR fromMaster(four, 3, nullptr);
  EXPECT_TRUE(fromMaster.SamePoints(&four, 0, 3));
  MM_WEIGHTS w;
  w.masters = 4;
  for (int m = 0; m < 4; ++m) w.x[m] = w.y[m] = 0.25;
  CONTOUR blend(four, -1, &w);
  // Shift of master m is (7m, -3m): the blend of 0..3 is (10.5, -4.5), rounded halves down.
  EXPECT_TRUE(blend.GetNode(1)->Point(1, 0, 0).IsEqual(SHORTPOINT(110, -5)));
  CONTOUR zero(four, 9, nullptr);
  EXPECT_TRUE(zero.GetNode(1)->Point(1, 0, 0).IsEqual(SHORTPOINT(0, 0)));

  CONTOUR spread(&four);
  spread.SpreadMaster(1);
  EXPECT_TRUE(spread.SamePoints(&four, 3, 1));
  EXPECT_TRUE(spread.SamePoints(&four, 0, 1));

  CONTOUR permuted(&four);
  int32_t order[4] = {3, 2, 1, 0};
  permuted.PermuteMasters(order);
  EXPECT_TRUE(permuted.SamePoints(&four, 0, 3));
  EXPECT_TRUE(permuted.SamePoints(&four, 3, 0));

  ITEMARRAY<SHORTPOINT> rows;
  four.GetMasterPoints(1, nullptr, &rows);
  ASSERT_EQ(rows.count, four.nodeCount);
  EXPECT_EQ(rows.entrySize, 64);
  SHORTPOINT* cubicRow = rows.At(5);
  EXPECT_TRUE(cubicRow[0].IsEqual(MasterPoint(300, 300, 1)));
  EXPECT_TRUE(cubicRow[2].IsEqual(MasterPoint(300, 250, 1)));
  EXPECT_TRUE(cubicRow[3].IsEqual(SHORTPOINT()));
}

TEST(Contour, Queries) {
  CONTOUR c(2);
  BuildSample(c);
  EXPECT_TRUE(c.HasCubic());
  EXPECT_TRUE(c.HasQuadratic());
  EXPECT_TRUE(c.HasMarkedContour());
  EXPECT_EQ(c.CountContours(), 2);
  // 8 non-move nodes; the square's last point (0,100) is off its start, the curve path
  // returns to its start.
  EXPECT_EQ(c.CountSegments(), 9);
  EXPECT_EQ(c.GetContourStart(3), 0);
  EXPECT_EQ(c.GetContourStart(7), 4);
  EXPECT_EQ(c.GetContourEnd(1), 3);
  EXPECT_EQ(c.GetContourEnd(5), 9);
  EXPECT_EQ(c.IsContourClosed(-1, 1, -1), 0);
  EXPECT_EQ(c.IsContourClosed(-1, 6, -1), kNodeCubic);
  EXPECT_EQ(c.IsContourClosed(1, 6, -1), kNodeCubic);
  // A given end node inside the path is followed to the path's last node.
  EXPECT_EQ(c.IsContourClosed(-1, 6, 7), kNodeCubic);
  EXPECT_EQ(c.IsContourClosed(-1, 1, 2), 0);
  BOX box;
  c.GetBounds(&box, 1);
  EXPECT_TRUE(box.min.IsEqual(MasterPoint(0, 0, 1)));
  EXPECT_TRUE(box.max.IsEqual(MasterPoint(300, 400, 1)));

  EXPECT_FALSE(c.HasSelection());
  c.GetNode(6)->SetFlags(c.GetNode(6)->Flags() | kNodeSelected);
  int32_t last = -1;
  EXPECT_EQ(c.CountSelected(&last), 1);
  EXPECT_EQ(last, 6);
  EXPECT_TRUE(c.ContourHasSelection(9));
  EXPECT_FALSE(c.ContourHasSelection(0));
  c.InvertSelection();
  EXPECT_EQ(c.CountSelected(nullptr), 9);
  c.SelectAll();
  EXPECT_FALSE(c.HasUnselected());
  c.ClearSelection();
  EXPECT_FALSE(c.HasSelection());

  CONTOUR same(&c);
  EXPECT_TRUE(same.SameStructure(&c));
  EXPECT_TRUE(same.SamePoints(&c, -1, -1));
  same.OffsetPoints(1, SHORTPOINT(1, 0), 0, -1);
  EXPECT_TRUE(same.SamePoints(&c, 0, 0));
  EXPECT_FALSE(same.SamePoints(&c, -1, -1));
  EXPECT_FALSE(same.SamePoints(nullptr, 0, 0));
}

TEST(Contour, PointTransformsWrapAndRoundHalvesDown) {
  CONTOUR c(1);
  Move(c, 32767, 5);
  Line(c, 3, -3);
  c.OffsetPoints(-1, SHORTPOINT(1, 0), 0, 0);
  EXPECT_EQ(c.GetNode(0)->Point(1, 0, 0).x, -32768);
  EXPECT_EQ(c.GetNode(1)->Point(1, 0, 0).x, 3);
  c.ScalePointsUniform(-1, 0.5, 1, -1);
  EXPECT_TRUE(c.GetNode(1)->Point(1, 0, 0).IsEqual(SHORTPOINT(1, -2)));
}

TEST(Contour, CopyFromNullLeavesTheContourAlone) {
  CONTOUR c(1);
  BuildSample(c);
  c.CopyFrom(nullptr);
  EXPECT_EQ(c.nodeCount, 10);
  CONTOUR copy(c);
  EXPECT_EQ(copy.masters, 1);
  EXPECT_TRUE(copy.SamePoints(&c, -1, -1));
  EXPECT_NE(copy.nodes, c.nodes);
}

TEST(Contour, SmoothFlagsFromGeometry) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Line(c, 100, 0);                        // continues into the next curve's handle
  Cubic(c, 150, 0, 200, 50, 200, 100);    // tangent (0, 50) -> vertical into the next
  Cubic(c, 200, 150, 150, 200, 100, 200); // ends off the start
  Line(c, 0, 200);                        // leaves the curve along its tangent
  c.ComputeSmoothFlags(0);
  EXPECT_EQ(c.GetNode(1)->Flags() & kNodeSmoothGroup, kNodeSmooth);
  EXPECT_EQ(c.GetNode(2)->Flags() & kNodeSmoothGroup, kNodeAxisSmooth);
  EXPECT_EQ(c.GetNode(3)->Flags() & kNodeSmoothGroup, kNodeSmooth);  // cubic into a line: never the axis kind
  EXPECT_EQ(c.GetNode(4)->Flags() & kNodeSmoothGroup, 0);
  EXPECT_EQ(c.GetNode(0)->Flags() & kNodeSmoothGroup, 0);

  // Breaking the tangent at node 1 and updating that node clears its group.
  c.GetNode(1)->SetPoint(1, SHORTPOINT(100, 40), 0, 0);
  EXPECT_EQ(c.UpdateSmoothFlag(0, 1), 1);
  EXPECT_EQ(c.GetNode(1)->Flags() & kNodeSmoothGroup, 0);
  EXPECT_EQ(c.UpdateSmoothFlag(0, 1), 0);
}

TEST(Contour, SmoothClosingCurveMarksTheMoveNode) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Cubic(c, 50, 0, 100, 50, 100, 100);
  Cubic(c, 100, 150, -50, 0, 0, 0);  // returns to the start along the first handle's line
  c.ComputeSmoothFlags(0);
  EXPECT_EQ(c.GetNode(2)->Flags() & kNodeSmoothGroup, kNodeAxisSmooth);
  EXPECT_EQ(c.GetNode(0)->Flags() & kNodeSmoothGroup, kNodeAxisSmooth);
}

}  // namespace
}  // namespace fontlib
