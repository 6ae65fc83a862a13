#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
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

// Rows narrower than 16 hold the first masters of the full rows, normalised alike: a reversed
// stem flipped, a horizontal ghost kept as it is.
TEST(Autohint, CollectedRowsOfAnyWidthHoldTheFirstMasters) {
  GLYPH g(2);
  g.hints = new HINTS(2);
  const STEM horizontal[][2] = {{{100, 50}, {110, 60}}, {{700, kGhostTopWidth}, {710, kGhostTopWidth}}, {{300, -40}, {320, -30}}};
  const STEM vertical[][2] = {{{80, -70}, {90, 75}}, {{400, 30}, {400, 35}}};
  for (const auto& stem : horizontal) g.hints->horizontal->Append(stem, 1);
  for (const auto& stem : vertical) g.hints->vertical->Append(stem, 1);
  for (const bool normalise : {false, true}) {
    std::vector<STEM> wholeH, wholeV;
    CollectStems(*g.hints, &g, &wholeH, &wholeV, nullptr, normalise);
    ASSERT_EQ(wholeH.size(), 3u * 16);
    ASSERT_EQ(wholeV.size(), 2u * 16);
    for (const int32_t width : {1, 2, 5}) {
      std::vector<STEM> h, v;
      CollectStems(*g.hints, &g, &h, &v, nullptr, normalise, width);
      for (const auto& [rows, whole] : {std::pair{&h, &wholeH}, std::pair{&v, &wholeV}}) {
        ASSERT_EQ(rows->size() * 16, whole->size() * static_cast<size_t>(width)) << width;
        for (size_t k = 0; k < rows->size(); ++k) {
          const STEM& want = (*whole)[k / static_cast<size_t>(width) * 16 + k % static_cast<size_t>(width)];
          EXPECT_EQ((*rows)[k].position, want.position) << "width " << width << " value " << k;
          EXPECT_EQ((*rows)[k].width, want.width) << "width " << width << " value " << k;
        }
      }
    }
  }
  std::vector<STEM> h, v;
  CollectStems(*g.hints, &g, &h, &v, nullptr, true, 1);
  EXPECT_EQ(h[2].position, 260);  // 300 - 40, flipped
  EXPECT_EQ(h[2].width, 40);
  EXPECT_EQ(h[1].width, kGhostTopWidth);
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

// A tall box with a wide one across it: their horizontal stems overlap.
void OverlappingBoxes(GLYPH& g) {
  AddRectangle(g, 0, 0, 100, 700);
  AddRectangle(g, 60, 300, 300, 400);
}

// A box with two overlapping horizontal stems already among its hints.
void KeptOverlappingStems(GLYPH& g) {
  AddRectangle(g, 0, 0, 100, 700);
  g.hints = new HINTS(1);
  STEM a{0, 100}, b{50, 100};
  g.hints->horizontal->Append(&a, 1);
  g.hints->horizontal->Append(&b, 1);
}

// The conflict and program flags the hinter leaves say what the hints it leaves hold: for
// outlines hinted afresh, kept hints with and without a program, clockwise outlines given
// back, and stems that overlap (grouped by a program the hinter builds).
TEST(Autohint, FlagsAgreeWithTheHintsLeft) {
  struct Case {
    const char* name;
    void (*make)(GLYPH& g);
    int replace;
  };
  const Case cases[] = {
      {"box", [](GLYPH& g) { Box(g, 100, 700); }, 1},
      {"clockwise box", [](GLYPH& g) { Box(g, 100, 700); g.Reverse(nullptr); }, 1},
      {"overlapping boxes", OverlappingBoxes, 1},
      {"clockwise overlapping boxes", [](GLYPH& g) { OverlappingBoxes(g); g.Reverse(nullptr); }, 1},
      {"kept conflicting stems", KeptOverlappingStems, 0},
      {"kept program", [](GLYPH& g) {
         KeptOverlappingStems(g);
         HINTSTEP steps[3];
         steps[0].Set(1, 0);
         steps[1].Set(255, 4);
         steps[2].Set(1, 1);
         g.hints->program.Append(steps, 3);
       }, 0},
  };
  for (const Case& c : cases) {
    GLYPH g;
    c.make(g);
    g.flags |= kGlyphStemConflict | kGlyphHasProgram;
    AutohintGlyph(&g, 0, nullptr, 0, 1000, kLibraryParams, c.replace);
    ASSERT_NE(g.hints, nullptr) << c.name;
    const bool conflict = HasConflictingHints(&g) != 0;
    EXPECT_EQ((g.flags & kGlyphStemConflict) != 0, conflict) << c.name;
    EXPECT_EQ((g.flags & kGlyphHasProgram) != 0, !conflict && g.hints->program.count > 0) << c.name;
  }
}

TEST(Autohint, ConflictsInALargeGroupAreFoundAmongItsLastStems) {
  // 100 disjoint stems in force together, then one more that meets only the last.
  GLYPH g;
  g.hints = new HINTS(1);
  HINTSTEP group;
  group.Set(kStepGroup, 0);
  g.hints->program.Append(&group, 1);
  for (int16_t k = 0; k < 100; ++k) {
    STEM s{static_cast<int16_t>(k * 10), 5};
    g.hints->vertical->Append(&s, 1);
    HINTSTEP step;
    step.Set(kStepVertical, k);
    g.hints->program.Append(&step, 1);
  }
  EXPECT_EQ(HasConflictingHints(&g), 0);
  STEM late{993, 20};
  g.hints->vertical->Append(&late, 1);
  HINTSTEP step;
  step.Set(kStepVertical, 100);
  g.hints->program.Append(&step, 1);
  EXPECT_EQ(HasConflictingHints(&g), 1);
}

// The plain reading of a conflict: two stems of one direction in force together (all of a
// direction without a program, else those named in one group) that meet in some master.
int PairwiseConflict(const GLYPH& g) {
  std::vector<STEM> h, v;
  CollectStems(*g.hints, &g, &h, &v, nullptr, false);
  const std::vector<STEM>* lists[3] = {nullptr, &h, &v};
  std::vector<std::vector<int32_t>> sets[3];
  for (int code : {1, 2}) {
    sets[code].emplace_back();
    if (g.hints->program.count == 0) {
      for (int32_t i = 0; i < static_cast<int32_t>(lists[code]->size() / 16); ++i) sets[code].back().push_back(i);
    }
  }
  for (int32_t i = 0; i < g.hints->program.count; ++i) {
    const int16_t code = g.hints->program.data[i].code;  // the steps are packed
    const int32_t value = g.hints->program.data[i].value;
    if (code == kStepGroup) {
      for (int c : {1, 2}) sets[c].emplace_back();
    } else if ((code == 1 || code == 2) && value >= 0 && static_cast<size_t>(value) < lists[code]->size() / 16) {
      sets[code].back().push_back(value);
    }
  }
  for (int code : {1, 2}) {
    const std::vector<STEM>& all = *lists[code];
    for (const std::vector<int32_t>& set : sets[code]) {
      for (size_t i = 0; i < set.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
          for (int32_t m = 0; m < g.hints->masters; ++m) {
            if (StemIntervalsOverlap(all[set[i] * 16 + m], all[set[j] * 16 + m])) return 1;
          }
        }
      }
    }
  }
  return 0;
}

TEST(Autohint, LoneStemsAndOneStemGroups) {
  // Horizontal stems 0 and 1 meet; a program step names (code, stem), group markers split sets.
  struct Case {
    const char* what;
    int32_t horizontal;  // how many of the two meeting stems the glyph has
    std::vector<std::pair<int16_t, int32_t>> program;
    int expected;
  } cases[] = {
      {"no stems", 0, {}, 0},
      {"one stem in force", 1, {}, 0},
      {"two meeting stems in force", 2, {}, 1},
      {"each in its own group", 2, {{kStepGroup, 0}, {kStepHorizontal, 0}, {kStepGroup, 4}, {kStepHorizontal, 1}}, 0},
      {"a lone stem before the first group", 2, {{kStepHorizontal, 0}, {kStepGroup, 4}, {kStepHorizontal, 1}}, 0},
      {"both in one group", 2, {{kStepGroup, 0}, {kStepHorizontal, 0}, {kStepHorizontal, 1}}, 1},
      {"one stem named twice", 1, {{kStepGroup, 0}, {kStepHorizontal, 0}, {kStepHorizontal, 0}}, 1},
  };
  for (const Case& c : cases) {
    GLYPH g;
    g.hints = new HINTS(1);
    const STEM stems[2] = {{0, 100}, {50, 100}};
    g.hints->horizontal->Append(stems, c.horizontal);
    const STEM vertical{0, 100};
    g.hints->vertical->Append(&vertical, 1);
    for (const auto& [code, value] : c.program) {
      HINTSTEP step;
      step.Set(code, value);
      g.hints->program.Append(&step, 1);
    }
    EXPECT_EQ(HasConflictingHints(&g), c.expected) << c.what;
    EXPECT_EQ(PairwiseConflict(g), c.expected) << c.what;
  }
}

TEST(Autohint, ConflictsAgreeWithComparingEveryPairInForce) {
  // Random stems (ghost widths, reversed and touching ones among them), programs with
  // groups and out-of-range steps, links to outline nodes, one to three masters.
  std::mt19937 random(53);
  auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
  int conflicts = 0;
  for (int round = 0; round < 3000; ++round) {
    const int32_t masters = pick(1, 3);
    GLYPH g(masters);
    AddRectangle(g, pick(0, 300), pick(0, 300), pick(0, 300), pick(0, 300), pick(0, 40));
    g.hints = new HINTS(masters);
    for (int32_t direction : {kHorizontal, kVertical}) {
      for (int32_t k = pick(0, pick(0, 1) ? 4 : 40); k > 0; --k) {
        STEM* slot = g.hints->Stems(direction)->At(g.hints->Stems(direction)->count);
        for (int32_t m = 0; m < masters; ++m) {
          const int32_t width = pick(0, 5) == 0 ? -20 - pick(0, 1) : pick(-60, 60);
          slot[m] = STEM{static_cast<int16_t>(pick(0, 60) * 5), static_cast<int16_t>(width)};
        }
      }
    }
    if (pick(0, 3) == 0) {
      g.hints->verticalLinks = new HintLinks();
      HINT_LINK link{pick(0, 3), pick(-2, 3)};
      g.hints->verticalLinks->Append(&link, 1);
    }
    if (pick(0, 1) == 0) {
      for (int32_t k = pick(1, 30); k > 0; --k) {
        HINTSTEP step;
        const int32_t kind = pick(0, 6);
        step.Set(kind == 0 ? kStepGroup : kind <= 3 ? kStepHorizontal : kStepVertical, pick(-1, 42));
        g.hints->program.Append(&step, 1);
      }
    }
    const int expected = PairwiseConflict(g);
    conflicts += expected;
    ASSERT_EQ(HasConflictingHints(&g), expected) << "round " << round;
  }
  EXPECT_GT(conflicts, 300);
  EXPECT_LT(conflicts, 2700);
}

}  // namespace
}  // namespace fontlib
