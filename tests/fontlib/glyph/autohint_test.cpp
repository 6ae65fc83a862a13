#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "tests/fontlib/glyph/glyph_builders.h"

namespace fontlib {
namespace {

const AUTOHINT_PARAMS kLibraryParams;  // 60, 60, 20, 20, 250, 250, 2.0, 2.0

std::vector<std::pair<int, int>> Stems(const GLYPH& g, int32_t direction) {
  std::vector<std::pair<int, int>> out;
  if (g.hints == nullptr) return out;
  const HINTS_STEMS* stems = g.hints->Stems(direction);
  for (int32_t i = 0; i < stems->count; ++i) out.emplace_back(stems->Get(i)->position, stems->Get(i)->width);
  return out;
}

// Two opposite vertical edges `distance` apart, each `length` long (an anticlockwise box).
void Box(GLYPH& g, int32_t distance, int32_t length) { AddRectangle(g, 0, 0, distance, length); }

TEST(Autohint, RectangleGivesOneStemAndTwoGhosts) {
  GLYPH g;
  Box(g, 100, 700);
  AutohintGlyph(&g, 0, nullptr, 0, 1000, kLibraryParams, 1);
  EXPECT_EQ(Stems(g, kVertical), (std::vector<std::pair<int, int>>{{0, 100}}));
  std::vector<std::pair<int, int>> h = Stems(g, kHorizontal);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_NE(std::find(h.begin(), h.end(), std::make_pair(700, -20)), h.end());
  EXPECT_NE(std::find(h.begin(), h.end(), std::make_pair(21, -21)), h.end());
  EXPECT_EQ(g.hints->program.count, 0);
  EXPECT_EQ(HasConflictingHints(&g), 0);
}

TEST(Autohint, StemWidthLimits) {
  struct Case {
    int32_t distance, length;
    bool stem;
  } cases[] = {{250, 700, true}, {251, 700, false}, {20, 700, true}, {19, 700, false},
               {250, 84, true},  {250, 83, false}};  // the integer quotient 250/84 = 2, 250/83 = 3
  for (const Case& c : cases) {
    GLYPH g;
    Box(g, c.distance, c.length);
    AutohintGlyph(&g, 0, nullptr, 0, 1000, kLibraryParams, 1);
    bool found = false;
    for (const auto& s : Stems(g, kVertical)) found = found || (s.first == 0 && s.second == c.distance);
    EXPECT_EQ(found, c.stem) << c.distance << " x " << c.length;
  }
}

TEST(Autohint, OutsizedStoredLimitsSaturate) {
  // Limits come from stored options: scaled to a large em they pass the int range.
  AUTOHINT_PARAMS wide;
  wide.hMaxStemWidth = wide.vMaxStemWidth = INT32_MAX;
  wide.hMinPieceLength = wide.vMinPieceLength = INT32_MIN;
  GLYPH g;
  Box(g, 100, 700);
  AutohintGlyph(&g, 0, nullptr, 0, 2048, wide, 1);
  EXPECT_EQ(Stems(g, kVertical), (std::vector<std::pair<int, int>>{{0, 100}}));
}

TEST(Autohint, HugeEmScalesWithoutOverflow) {
  // The merge tolerance is 12 thousandths of the em: at the top of the int range the
  // product is taken in 64 bits (the sanitizers stop the test on an overflow).
  for (int32_t em : {INT32_MAX, 200000000}) {
    GLYPH g;
    Box(g, 100, 700);
    AutohintGlyph(&g, 0, nullptr, 0, em, kLibraryParams, 1);
    EXPECT_TRUE(Stems(g, kVertical).empty()) << em;  // every piece is shorter than the minimum there
  }
}

TEST(Autohint, ShortPiecesAreDropped) {
  for (int32_t length : {59, 60}) {
    GLYPH g;
    Box(g, 100, length);
    AutohintGlyph(&g, 0, nullptr, 0, 1000, kLibraryParams, 1);
    EXPECT_EQ(Stems(g, kVertical).size(), length == 60 ? 1u : 0u) << length;
  }
}

TEST(Autohint, PiecesWithinTheToleranceMerge) {
  for (int32_t apart : {11, 12}) {
    // A left edge in two parts, the second moved right by `apart`: merged they make one
    // piece and one stem; apart they pair separately.
    GLYPH g;
    AddNode(g, kNodeMove, 0, 0);
    AddNode(g, kNodeLine, 200, 0);
    AddNode(g, kNodeLine, 200, 700);
    AddNode(g, kNodeLine, apart, 700);
    AddNode(g, kNodeLine, apart, 350);
    AddNode(g, kNodeLine, 0, 350);
    AutohintGlyph(&g, 0, nullptr, 0, 1000, kLibraryParams, 1);
    EXPECT_EQ(Stems(g, kVertical).size(), apart == 11 ? 1u : 2u) << apart;
  }
}

TEST(Autohint, NodeLimit) {
  for (int32_t nodes : {1000, 1001}) {
    GLYPH g;
    AddNode(g, kNodeMove, 0, 0);
    for (int32_t i = 1; i < nodes - 2; ++i) AddNode(g, kNodeLine, 100, i * 700 / (nodes - 2));
    AddNode(g, kNodeLine, 100, 700);
    AddNode(g, kNodeLine, 0, 700);
    ASSERT_EQ(g.nodeCount, nodes);
    AutohintGlyph(&g, 0, nullptr, 0, 1000, kLibraryParams, 1);
    EXPECT_EQ(g.hints != nullptr, nodes == 1000) << nodes;
  }
}

TEST(Autohint, ClockwiseOutlinesAreGivenBackAsTheyWere) {
  GLYPH g;
  Box(g, 100, 700);
  g.Reverse(nullptr);
  CONTOUR before(g);
  AutohintGlyph(&g, 0, nullptr, 0, 1000, kLibraryParams, 1);
  EXPECT_EQ(g.SamePoints(&before, 0, 0), 1);
  EXPECT_EQ(g.GetOuterDirection(0), 1);
  EXPECT_EQ(Stems(g, kVertical), (std::vector<std::pair<int, int>>{{0, 100}}));
}

TEST(Autohint, QuadraticOutlinesAreHintedOnTheirCubicForm) {
  GLYPH g;
  AddNode(g, kNodeMove, 0, 0);
  AddNode(g, kNodeLine, 100, 0);
  AddNode(g, kNodeLine, 100, 600);
  AddNode(g, kNodeQuadratic, 100, 700);
  AddNode(g, kNodeLine, 50, 700);
  AddNode(g, kNodeQuadratic, 0, 700);
  AddNode(g, kNodeLine, 0, 600);
  CONTOUR before(g);
  AutohintGlyph(&g, 0, nullptr, 0, 1000, kLibraryParams, 1);
  EXPECT_EQ(g.HasQuadratic(), 1);
  EXPECT_EQ(g.usedBytes, before.usedBytes);
  EXPECT_EQ(g.SamePoints(&before, 0, 0), 1);
  EXPECT_EQ(Stems(g, kVertical), (std::vector<std::pair<int, int>>{{0, 100}}));
}

TEST(Autohint, NoDuplicatesWithoutReplacingAndZones) {
  GLYPH g;
  Box(g, 100, 700);
  AutohintGlyph(&g, 0, nullptr, 0, 1000, kLibraryParams, 0);
  AutohintGlyph(&g, 0, nullptr, 0, 1000, kLibraryParams, 0);
  EXPECT_EQ(Stems(g, kVertical).size(), 1u);
  EXPECT_EQ(Stems(g, kHorizontal).size(), 2u);

  std::vector<HINT_ZONE> zones(28, HINT_ZONE{-15, 15});
  zones.back() = HINT_ZONE{500, 12};
  GLYPH x;
  AddRectangle(x, 0, 0, 100, 500);
  EXPECT_EQ(AutohintGlyph(&x, 0, zones.data(), 28, 1000, kLibraryParams, 1), 0);
  EXPECT_EQ(Stems(x, kVertical).size(), 1u);
  zones.push_back(HINT_ZONE{700, 12});
  EXPECT_EQ(AutohintGlyph(&x, 0, zones.data(), 29, 1000, kLibraryParams, 1), kAutohintZonesCapped);
}

TEST(Autohint, OverlappingStemsConflict) {
  GLYPH g;
  g.hints = new HINTS(1);
  STEM a{0, 100}, b{50, 100}, c{200, 50};
  g.hints->horizontal->Append(&a, 1);
  g.hints->horizontal->Append(&c, 1);
  EXPECT_EQ(HasConflictingHints(&g), 0);
  g.hints->horizontal->Append(&b, 1);
  EXPECT_EQ(HasConflictingHints(&g), 1);
  HINTSTEP steps[4];
  steps[0].Set(1, 0);
  steps[1].Set(1, 1);
  steps[2].Set(255, 4);
  steps[3].Set(1, 2);
  g.hints->program.Append(steps, 4);
  EXPECT_EQ(HasConflictingHints(&g), 0);  // the program keeps them apart
}

}  // namespace
}  // namespace fontlib
