#include <gtest/gtest.h>

#include <vector>

#include "fontlib/outline/byte_buffer.h"
#include "fontlib/outline/contour.h"
#include "tests/fontlib/outline/contour_builder.h"

namespace fontlib {
namespace {

using test::BuildSample;
using test::Cubic;
using test::Line;
using test::Move;
using test::Quad;

std::vector<uint8_t> Write(const CONTOUR& c) {
  ByteBuffer b;
  b.Allocate(64);
  b.SetGrowing(true);
  c.WriteTo(b);
  return std::vector<uint8_t>(b.Start(), b.Start() + b.GetSize());
}

int Read(CONTOUR& c, const std::vector<uint8_t>& bytes) {
  ByteBuffer b;
  b.Attach(bytes.data(), static_cast<int32_t>(bytes.size()));
  return c.ReadFrom(b);
}

TEST(ContourBytes, RoundTripsAreIdenticalForOneTwoAndSixteenMasters) {
  for (int masters : {1, 2, 16}) {
    CONTOUR c(masters);
    BuildSample(c);
    // Smoothness set where the geometry gives it survives the normalisation.
    c.GetNode(5)->SetFlags(c.GetNode(5)->Flags() | kNodeSmooth);
    std::vector<uint8_t> bytes = Write(c);
    CONTOUR back(1);
    ASSERT_EQ(Read(back, bytes), 1) << masters;
    EXPECT_EQ(back.masters, masters);
    EXPECT_EQ(back.nodeCount, c.nodeCount);
    ASSERT_EQ(back.usedBytes, c.usedBytes);
    EXPECT_EQ(0, std::memcmp(back.nodes, c.nodes, c.usedBytes)) << masters;
    EXPECT_EQ(Write(back), bytes);
  }
}

TEST(ContourBytes, LayoutOfASmallContour) {
  CONTOUR c(1);
  Move(c, 10, 20, kNodeMark);
  Line(c, 10, -5, kNodeSelected | kNodePairBitA);
  std::vector<uint8_t> expected = {
      139 + 1, 139 + 12, 139 + 2,  // masters, used bytes, nodes
      0x80, 139 + 10, 139 + 20,    // marked move: code 0 with bit 15 in bit 7
      0x01, 139 + 0, 139 - 25,     // line: selection and pair bits are not written
  };
  EXPECT_EQ(Write(c), expected);
}

TEST(ContourBytes, ReadingMapsCodesAndDropsWhatTheFormDoesNotKeep) {
  CONTOUR c(1);
  std::vector<uint8_t> bytes = {139 + 1, 139 + 18, 139 + 3,
                                0x00, 139 + 0, 139 + 0,
                                0x84, 139 + 5, 139 + 5,   // a marked quadratic off-curve node
                                0x71, 139 + 5, 139 + 0};  // a line with smoothness bits
  ASSERT_EQ(Read(c, bytes), 1);
  EXPECT_EQ(c.GetNode(1)->Flags(), kNodeQuadratic | kNodeMark);
  EXPECT_TRUE(c.GetNode(1)->Point(1, 0, 0).IsEqual(SHORTPOINT(5, 5)));
  EXPECT_TRUE(c.GetNode(2)->Point(1, 0, 0).IsEqual(SHORTPOINT(10, 5)));
  // The line ends a path off its start point and is not a cubic: its smoothness goes.
  EXPECT_EQ(c.GetNode(2)->Flags(), kNodeLine);
}

TEST(ContourBytes, WriterNeverReadsPastANodeOfAnotherType) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Cubic(c, 1, 1, 2, 2, 3, 3);
  test::AddNode(c, 0x31, {{9, 9}});  // a one-point node of a type the form has no code for
  test::AddNode(c, kNodeOther, {{4, 4}});
  std::vector<uint8_t> bytes = Write(c);
  CONTOUR back(1);
  ASSERT_EQ(Read(back, bytes), 1);
  ASSERT_EQ(back.nodeCount, 4);
  EXPECT_EQ(back.GetNode(2)->PointCount(), 1);
  EXPECT_TRUE(back.GetNode(2)->Point(1, 0, 0).IsEqual(SHORTPOINT(9, 9)));
  EXPECT_EQ(back.GetNode(3)->GetType(), kNodeOther);
  EXPECT_EQ(back.usedBytes, c.usedBytes);
}

TEST(ContourBytes, NormalizeFlagsRules) {
  CONTOUR c(1);
  Move(c, 0, 0, kNodeSmooth);        // next node is a line: loses it (path open)
  Line(c, 100, 0, kNodeSmooth);      // followed by a line: loses it
  Line(c, 100, 100);
  Quad(c, 50, 150);                  // directly followed by a cubic: becomes a line
  Cubic(c, 40, 150, 10, 120, 0, 100, kNodeSmooth);  // cubic keeps its group
  c.NormalizeFlags();
  EXPECT_EQ(c.GetNode(0)->Flags(), kNodeMove);
  EXPECT_EQ(c.GetNode(1)->Flags(), kNodeLine);
  EXPECT_EQ(c.GetNode(3)->Flags(), kNodeLine);
  EXPECT_EQ(c.GetNode(4)->Flags() & kNodeSmoothGroup, kNodeSmooth);
}

TEST(ContourBytes, HostileInputFailsCleanly) {
  std::vector<std::vector<uint8_t>> cases = {
      {},                                       // nothing
      {139 + 0, 139, 139},                      // no masters
      {139 + 17, 139, 139},                     // too many masters
      {139 + 1, 139 + 6, 139 + 100},            // more nodes than bytes
      {139 + 1, 255, 0x7F, 0, 0, 0, 139 + 1},   // a byte count beyond the data
      {139 + 1, 139 + 6, 139 + 1, 0x06, 139, 139},  // code 6 is not in the table
      {139 + 1, 139 + 6, 139 + 2, 0x00, 139, 139, 0x01, 139, 139},  // nodes overflow the bytes
      {139 + 1, 139 + 6, 139 + 1, 0x00, 139},       // cut short
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    CONTOUR c(1);
    BuildSample(c);
    EXPECT_EQ(Read(c, cases[i]), 0) << i;
    EXPECT_EQ(c.nodeCount, 0) << i;
    EXPECT_EQ(c.usedBytes, 0u) << i;
    test::Move(c, 1, 1);  // still usable
    EXPECT_EQ(c.nodeCount, 1) << i;
  }
}

TEST(ContourBytes, PairBitsSixteenNodesANumber) {
  CONTOUR c(1);
  Move(c, 0, 0);
  for (int i = 1; i < 20; ++i) Line(c, i, 0, i >= 16 ? kNodePairBitA | kNodePairBitB : 0);
  c.GetNode(1)->SetFlags(c.GetNode(1)->Flags() | kNodePairBitB);
  ByteBuffer b;
  b.Allocate(16);
  b.SetGrowing(true);
  EXPECT_EQ(c.WritePairBits(b), 1);
  ByteBuffer r;
  r.Attach(b.Start(), b.GetSize());
  EXPECT_EQ(r.GetNumber(), 0x8);   // node 1, flag bit 9
  EXPECT_EQ(r.GetNumber(), 0xFF);  // nodes 16 to 19 in bits 0 to 7
  EXPECT_TRUE(r.AtEnd());

  CONTOUR d(1);
  Move(d, 0, 0);
  for (int i = 1; i < 20; ++i) Line(d, i, 0);
  r.Rewind();
  EXPECT_EQ(d.ReadPairBits(r), 1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(d.GetNode(i)->Flags(), c.GetNode(i)->Flags()) << i;

  uint8_t shortBytes[1] = {139 + 8};
  ByteBuffer cut;
  cut.Attach(shortBytes, 1);
  EXPECT_EQ(d.ReadPairBits(cut), 0);
}

TEST(ContourBytes, SelectionThirtyTwoNodesANumber) {
  CONTOUR c(1);
  Move(c, 0, 0);
  for (int i = 1; i < 40; ++i) Line(c, i, 0, (i % 3 == 0) ? kNodeSelected : 0);
  ByteBuffer b;
  b.Allocate(16);
  b.SetGrowing(true);
  EXPECT_EQ(c.WriteSelection(b), 1);
  CONTOUR d(&c);
  d.SelectAll();
  ByteBuffer r;
  r.Attach(b.Start(), b.GetSize());
  EXPECT_EQ(d.ReadSelection(r), 1);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(d.GetNode(i)->Flags(), c.GetNode(i)->Flags()) << i;
}

}  // namespace
}  // namespace fontlib
