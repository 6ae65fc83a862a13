#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/truetype/hinting_fixtures.h"

namespace fontlib {
namespace {

using testing::AddNodes;
using testing::Parameters;
using testing::SetHints;
using testing::NodeSpec;

constexpr uint16_t M = kNodeMove, L = kNodeLine, Q = kNodeQuadratic;

// Contours: a square closed by a duplicate of its start (0-4), one lone node (5), a round
// shape (6-9), and a bump whose last node repeats its first (10-13).
void Shapes(GLYPH& g) {
  AddNodes(g, {{M, 0, 0}, {L, 100, 0}, {L, 100, 100}, {L, 0, 100}, {L, 0, 0}, {M, 500, 500}, {M, 300, 0},
               {Q, 350, 50}, {L, 400, 0}, {Q, 350, -50}, {M, 0, 300}, {Q, 50, 350}, {L, 100, 300}, {L, 0, 300}});
}

TEST(HintingOutlineTests, NodeStepsAndRoundPoints) {
  GLYPH g;
  Shapes(g);
  struct Step {
    int32_t a, b, steps;
  } steps[] = {{0, 4, 1}, {4, 0, 1}, {1, 3, 2}, {0, 3, 3}, {2, 2, 0}, {5, 6, 2}, {1, 8, 7}, {6, 9, 1}, {0, 99, 2}};
  for (const Step& s : steps) EXPECT_EQ(TTH_INTERPRETER::NodeStep(&g, s.a, s.b, -1, -1), s.steps) << s.a << "," << s.b;
  EXPECT_EQ(TTH_INTERPRETER::NodeStep(&g, 1, 3, 4, -1), 2);  // the caller may give the contour end

  struct Round {
    int32_t node, round;
  } rounds[] = {{1, 0},    // corner between long straight segments
                {8, 1},    // both neighbours off-curve
                {6, 1},    // the first node's previous neighbour is the contour's last
                {7, 0},    // an off-curve node
                {5, 0},    // alone in its contour
                {10, 0},   // its closing duplicate is passed over: the neighbour is 12, far away
                {-1, 0}, {14, 0}};
  for (const Round& r : rounds) EXPECT_EQ(TTH_INTERPRETER::IsRoundPoint(&g, r.node, -1, -1), r.round) << r.node;
}

TEST(HintingOutlineTests, AlignedSegments) {
  struct Case {
    std::vector<NodeSpec> nodes;
    int vertical, expected;
  } cases[] = {
      {{{M, 0, 0}, {L, 3, 20}, {L, 43, 20}}, 1, 1},      // 3 across, 20 up: 3 < 20 / 4
      {{{M, 0, 0}, {L, 6, 20}, {L, 46, 20}}, 1, 0},      // 6 across: neither segment
      {{{M, 0, 0}, {L, 3, 20}, {L, 43, 20}}, 0, 1},      // the outgoing segment lies along x
      {{{M, 0, 0}, {L, 20, 100}, {L, 41, 200}}, 1, 0},   // a nearly straight run divides by 6
      {{{M, 0, 0}, {L, 20, 100}, {L, 120, 100}}, 1, 1},  // not straight: divides by 4
      {{{M, 0, 0}, {Q, 3, 20}, {L, 43, 20}}, 1, 0},      // off-curve
  };
  for (const Case& c : cases) {
    GLYPH g;
    for (const NodeSpec& n : c.nodes) AddNodes(g, {n});
    EXPECT_EQ(TTH_INTERPRETER::HasAlignedSegment(&g, 1, -1, -1, c.vertical), c.expected)
        << c.nodes[1].x << "," << c.nodes[1].y << " vertical " << c.vertical;
  }
}

TEST(HintingOutlineTests, DoubleLinksMatchNodesNearAnOffset) {
  GLYPH g;
  AddNodes(g, {{M, 100, 0}, {Q, 150, 50}, {L, 200, 10}, {Q, 150, -50}});
  TTH_INTERPRETER it;
  TTH_COMMAND_DOUBLELINKH h(0, 2, -1);
  TTH_COMMAND_DOUBLELINKV v(0, 2, -1);
  auto pack = [](int32_t x, int32_t y) { return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF)); };
  EXPECT_EQ(TTH_INTERPRETER::MatchDoubleLinkH(&h, &g, 5, 1, pack(5, 0), pack(90, 0), -1), 1);  // |100 - 90 - 5| = 5
  EXPECT_EQ(TTH_INTERPRETER::MatchDoubleLinkH(&h, &g, 4, 1, pack(5, 0), pack(90, 0), -1), 0);
  EXPECT_EQ(TTH_INTERPRETER::MatchDoubleLinkH(&v, &g, 5, 1, pack(5, 0), pack(90, 0), -1), 0);  // not an x link
  EXPECT_EQ(TTH_INTERPRETER::MatchDoubleLinkV(&v, &g, 0, 3, pack(0, -5), pack(0, 5), -1), 1);
  EXPECT_EQ(TTH_INTERPRETER::MatchDoubleLinkV(&v, &g, 0, 3, pack(0, 5), pack(0, 5), -1), 2);  // only 10 = 5 + 5
  EXPECT_EQ(TTH_INTERPRETER::MatchDoubleLinkV(&v, &g, 0, 0, pack(0, 5), pack(0, 5), -1), 0);  // 2 is no neighbour of 0
}

TEST(HintingOutlineTests, SmallSizeDeltasOnTheSideOfTheGlyph) {
  struct Case {
    int16_t threshold;  // of vertical stem 0; 0: no stem named
    int32_t centreX, coordinate1, coordinate2;
    std::vector<std::vector<int32_t>> deltas;
  } cases[] = {
      {12, 100, 200, 300, {{0, 2, 9, 11}}},                   // right half: the first point
      {20, 100, 200, 300, {{0, 2, 9, 17}, {0, 3, 18, 19}}},   // L = 19
      {12, 1000, 200, 300, {{2, -2, 9, 11}}},                 // left half: the second point
      {12, 100, 300, 200, {{2, 2, 9, 11}}},                   // coordinates the other way: points swapped
      {0, 100, 200, 300, {{0, 2, 9, 21}, {0, 3, 22, 23}}},    // no stem: L = 23
  };
  for (const Case& c : cases) {
    FONT font(0);
    SetHints(font, 1000, {}, {}, {}, {{80, {c.threshold, 0, 0, 0}}});
    GLYPH g;
    AddNodes(g, {{M, 100, 0}, {Q, 150, 50}, {L, 200, 0}, {Q, 150, -50}});
    TTH_INTERPRETER it;
    it.LoadFontHints(&font);
    AutohintState().centreX = c.centreX;
    it.AddSmallSizeDeltas(&g, c.threshold != 0 ? 0 : -1, 0, 2, c.coordinate1, c.coordinate2, 1, 1);
    std::vector<std::vector<int32_t>> got;
    for (int32_t i = 0; i < it.CommandCount(); ++i) {
      EXPECT_EQ(it.Command(i)->code, kTthMIDDLEDELTAH);
      got.push_back(Parameters(it.Command(i)));
    }
    EXPECT_EQ(got, c.deltas) << c.threshold << " centre " << c.centreX;
  }
  GLYPH corners;
  AddNodes(corners, {{M, 0, 0}, {L, 100, 0}, {L, 100, 100}});
  TTH_INTERPRETER it;
  it.AddSmallSizeDeltas(&corners, -1, 0, 1, 0, 100, 1, 1);
  EXPECT_EQ(it.CommandCount(), 0);
}

TEST(HintingOutlineTests, CandidatesComeSinglesFirstThenZonesThenFarFromTheCentre) {
  FONT font(0);
  SetHints(font, 1000, {{0, 15}}, {{700, 20}}, {}, {});
  GLYPH g;
  AddNodes(g, {{M, 0, 0}, {L, 0, 700}, {L, 0, 300}, {L, 0, 400}, {L, 0, 705}});
  TTH_INTERPRETER it;
  it.LoadFontHints(&font);
  it.LoadGlyph(&g);
  AutohintState().interpreter = &it;
  AutohintState().outline = &g;
  AutohintState().centreY = 350;
  struct Case {
    TTH_CANDIDATE a, b;
    int sign;
  } cases[] = {
      {{0, 2}, {2, 3}, -1},    // lower node in a bottom zone before a pair in none
      {{3, 2}, {2, 0}, 1},     // the same, either way round
      {{2, 4}, {2, 3}, -1},    // upper node in a top zone
      {{2, -1}, {0, 2}, -1},   // a single before a pair
      {{0, 2}, {3, -1}, 1},
      {{0, -1}, {2, -1}, -1},  // 350 from the centre before 50
      {{2, -1}, {3, -1}, 0},   // both 50 away
      {{9, 2}, {0, 2}, 0},     // an invalid node
      {{0, 9}, {0, 2}, 0},
  };
  for (const Case& c : cases) {
    const int got = CompareCandidates(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a.first << "," << c.a.second << " vs " << c.b.first << "," << c.b.second;
  }
}

TEST(HintingOutlineTests, StemsAndZonesComparedBetweenInterpreters) {
  FONT one(0), two(0);
  SetHints(one, 1000, {{0, 15}, {-200, 20}}, {{700, 20}}, {}, {{80, {20, 30, 40, 50}}, {90, {}}});
  SetHints(two, 1000, {{0, 10}, {-210, 20}}, {{700, 20}, {710, 30}, {690, 20}}, {}, {{80, {20, 30, 40, 50}}, {80, {21, 30, 40, 50}}});
  TTH_INTERPRETER a, b;
  a.LoadFontHints(&one);
  b.LoadFontHints(&two);
  EXPECT_EQ(a.SameVStem(b, 0, 0), 1);
  EXPECT_EQ(a.SameVStem(b, 0, 1), 0);  // thresholds differ
  EXPECT_EQ(a.SameVStem(b, 1, 0), 0);  // widths differ
  EXPECT_EQ(a.SameVStem(b, 0, 5), 0);
  EXPECT_EQ(a.SameHStem(b, 0, 0), 0);
  struct Case {
    int32_t a, b, expected;
  } cases[] = {
      {2, 2, 1},  // top (700, 20) and top (700, 20)
      {0, 0, 2},  // bottom 0: same position, the other narrower
      {1, 1, 3},  // bottom -220..-200 overlaps -230..-210
      {2, 3, 3},  // top 700..720 overlaps 710..740
      {2, 4, 3},  // 690..710 overlaps
      {0, 2, 0},  // bottom against top
      {1, 0, 0},  // apart
      {7, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(a.CompareZones(b, c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(HintingOutlineTests, RoundedDistancesInWholePixels) {
  struct Case {
    int32_t c1, c2, rounded, inner, outer;
  } cases[] = {{10, 150, 2, 1, 3}, {150, 10, -2, -1, -3}, {64, 128, 1, 1, 1},
               // The rounding functions act on the magnitude: below 0 "up" is away from zero.
               {-40, 40, 2, 1, 1}};
  for (const Case& c : cases) {
    TTH_POINT p1, p2;
    p1.x = p1.y = c.c1;
    p2.x = p2.y = c.c2;
    EXPECT_EQ(RoundedDistanceY(p1, p2), c.rounded) << c.c1 << " " << c.c2;
    EXPECT_EQ(RoundedDistanceX(p1, p2), c.rounded);
    EXPECT_EQ(InnerDistanceY(p1, p2), c.inner) << c.c1 << " " << c.c2;
    EXPECT_EQ(InnerDistanceX(p1, p2), c.inner);
    EXPECT_EQ(OuterDistanceY(p1, p2), c.outer) << c.c1 << " " << c.c2;
    EXPECT_EQ(OuterDistanceX(p1, p2), c.outer);
    EXPECT_EQ(p1.y, c.c1);  // the points are not changed
  }
}

}  // namespace
}  // namespace fontlib
