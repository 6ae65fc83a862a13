#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/hint_groups.h"
#include "tests/fontlib/glyph/glyph_builders.h"
#include "tests/fontlib/glyph/hint_coverage.h"

namespace fontlib {
namespace {

std::vector<std::pair<int, int>> Program(const GLYPH& g) {
  std::vector<std::pair<int, int>> out;
  for (int32_t i = 0; i < g.hints->program.count; ++i) {
    int32_t v = g.hints->program.data[i].value;
    out.emplace_back(g.hints->program.data[i].code, v);
  }
  return out;
}

// Two boxes side by side whose horizontal edges overlap: 0..100 and 50..150 high.
void TwoBoxes(GLYPH& g) {
  AddRectangle(g, 0, 0, 100, 100);
  AddRectangle(g, 300, 50, 400, 150);
  g.hints = new HINTS(1);
  STEM low{0, 100}, high{50, 100};
  g.hints->horizontal->Append(&low, 1);
  g.hints->horizontal->Append(&high, 1);
}

TEST(HintGroups, OverlappingStemsOnDifferentContoursGetGroups) {
  GLYPH g;
  TwoBoxes(g);
  BuildHintReplacement(&g);
  // The second box's first node lies on the stem that overlaps: the new group starts there.
  EXPECT_EQ(Program(g), (std::vector<std::pair<int, int>>{{1, 0}, {255, 4}, {1, 1}}));
  EXPECT_EQ(HasConflictingHints(&g), 0);
  EXPECT_NE(g.flags & kGlyphHasProgram, 0u);

  GLYPH apart;
  AddRectangle(apart, 0, 0, 100, 100);
  apart.hints = new HINTS(1);
  STEM a{0, 20}, b{80, 20};
  apart.hints->horizontal->Append(&a, 1);
  apart.hints->horizontal->Append(&b, 1);
  BuildHintReplacement(&apart);
  EXPECT_EQ(apart.hints->program.count, 0);
}

TEST(HintGroups, StemsNoNodeLiesOnGoIntoEveryGroup) {
  // A third horizontal stem, 500..520, touches no node: each group offers it after the stems
  // its nodes lie on. A vertical stem on the first box's sides, which no node of the second
  // lies on, joins the second group as it closes: nothing there overlaps it.
  GLYPH g;
  TwoBoxes(g);
  STEM loose{500, 20};
  g.hints->horizontal->Append(&loose, 1);
  BuildHintReplacement(&g);
  EXPECT_EQ(Program(g), (std::vector<std::pair<int, int>>{{1, 0}, {1, 2}, {255, 4}, {1, 1}, {1, 2}}));

  GLYPH both;
  TwoBoxes(both);
  STEM left{0, 100};
  both.hints->vertical->Append(&left, 1);
  BuildHintReplacement(&both);
  EXPECT_EQ(Program(both), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {255, 4}, {1, 1}, {2, 0}}));
}

TEST(HintGroups, ANodeLiesOnAStemOnlyInEveryMaster) {
  // The two boxes in two masters, the second master moved right (stems measure y, which
  // stays). With every master's stems on the boxes' edges the groups are those of one master;
  // when the upper stem lies elsewhere in the second master, no node lies on it: it is
  // offered as a loose stem, overlaps the lower one, and no group is needed.
  for (const bool upperOnEdges : {true, false}) {
    GLYPH g(2);
    AddRectangle(g, 0, 0, 100, 100, 10);
    AddRectangle(g, 300, 50, 400, 150, 10);
    g.hints = new HINTS(2);
    const STEM low[2] = {{0, 100}, {0, 100}};
    const STEM high[2] = {{50, 100}, {upperOnEdges ? int16_t{50} : int16_t{60}, 100}};
    g.hints->horizontal->Append(low, 1);
    g.hints->horizontal->Append(high, 1);
    BuildHintReplacement(&g);
    const auto expected = upperOnEdges ? std::vector<std::pair<int, int>>{{1, 0}, {255, 4}, {1, 1}}
                                       : std::vector<std::pair<int, int>>{};
    EXPECT_EQ(Program(g), expected) << upperOnEdges;
  }
}

TEST(HintGroups, AutohinterBuildsTheProgramOnConflict) {
  GLYPH g;
  AddRectangle(g, 0, 0, 100, 700);
  AddRectangle(g, 300, 0, 350, 700);  // two stems of different widths, one direction, no overlap
  AutohintGlyph(&g, 0, nullptr, 0, 1000, AUTOHINT_PARAMS(), 1);
  EXPECT_EQ(HasConflictingHints(&g), 0);
  EXPECT_EQ(g.hints->vertical->count, 2);
}

// Groups made on a glyph, the glyph's paths then reversed: each node is still drawn under a
// stem on it, in either direction, and reversing back gives the groups first made.
TEST(HintGroups, ReversingThePathsReordersTheGroups) {
  for (const testing::HintedShape& shape : testing::HintedShapes()) {
    for (const bool clockwise : {false, true}) {
      GLYPH g;
      shape.AddTo(g, clockwise);
      g.hints = new HINTS(1);
      for (const STEM& s : shape.stems) g.hints->horizontal->Append(&s, 1);
      BuildHintReplacement(&g);
      const std::string label = std::string(shape.label) + (clockwise ? ", clockwise" : "");
      ASSERT_GT(g.hints->program.count, 0) << label;
      ASSERT_EQ(testing::Joined(testing::UncoveredNodes(g)), "") << label;
      const auto made = Program(g);
      g.ReverseContours();
      EXPECT_EQ(testing::Joined(testing::UncoveredNodes(g)), "") << label << ", reversed";
      g.ReverseContours();
      EXPECT_EQ(Program(g), made) << label << ", reversed back";
    }
  }
}

// A program of one group is every node's; groups keyed past the last node stay.
TEST(HintGroups, ReversingKeepsAProgramOfOneGroupAndGroupsPastTheNodes) {
  GLYPH g;
  TwoBoxes(g);
  HINTSTEP steps[5];
  steps[0].Set(kStepHorizontal, 0);
  steps[1].Set(kStepHorizontal, 1);
  g.hints->program.Append(steps, 2);
  g.ReverseContours();
  EXPECT_EQ(Program(g), (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}}));

  GLYPH past;
  TwoBoxes(past);
  steps[0].Set(kStepHorizontal, 0);
  steps[1].Set(kStepGroup, 4);
  steps[2].Set(kStepHorizontal, 1);
  steps[3].Set(kStepGroup, 40);
  steps[4].Set(kStepHorizontal, 0);
  past.hints->program.Append(steps, 5);
  past.ReverseContours();
  // Reversed, the second box comes first.
  EXPECT_EQ(Program(past), (std::vector<std::pair<int, int>>{{1, 1}, {255, 4}, {1, 0}, {255, 40}, {1, 0}}));
}

TEST(HintGroups, InsertingBoundaries) {
  GLYPH g;
  TwoBoxes(g);
  HINT_GROUP_BUILDER builder(&g);
  EXPECT_EQ(builder.InsertBoundary(4), 2);
  EXPECT_EQ(Program(g), (std::vector<std::pair<int, int>>{{1, 0}, {255, 4}, {1, 1}}));
  // At an existing boundary: nothing is appended out of order.
  EXPECT_EQ(builder.InsertBoundary(4), 2);
  EXPECT_EQ(Program(g), (std::vector<std::pair<int, int>>{{1, 0}, {255, 4}, {1, 1}}));
  EXPECT_EQ(builder.InsertBoundary(2), 2);
  EXPECT_EQ(Program(g), (std::vector<std::pair<int, int>>{{1, 0}, {255, 2}, {1, 0}, {255, 4}, {1, 1}}));
  GLYPH none;
  HINT_GROUP_BUILDER empty(&none);
  EXPECT_EQ(empty.InsertBoundary(1), 0);
}

TEST(HintGroups, RecomputingOneGroup) {
  GLYPH g;
  TwoBoxes(g);
  HINTSTEP steps[3];
  steps[0].Set(1, 1);  // out of date: the first box lies on stem 0
  steps[1].Set(255, 4);
  steps[2].Set(1, 1);
  g.hints->program.Append(steps, 3);
  HINT_GROUP_BUILDER builder(&g);
  EXPECT_EQ(builder.RecomputeGroup(0), 0);
  EXPECT_EQ(Program(g), (std::vector<std::pair<int, int>>{{1, 0}, {255, 4}, {1, 1}}));
  EXPECT_EQ(builder.RecomputeGroup(-1), 0);
}

}  // namespace
}  // namespace fontlib
