#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/tt_commands.h"
#include "fontlib/glyph/view_context.h"
#include "tests/fontlib/glyph/glyph_builders.h"

namespace fontlib {
namespace {

// A 100-unit-wide stroke: nodes 0..3 at (0,0) (100,0) (100,700) (0,700), then node 4 at
// (50, 350) and node 5 at (0, 0) again in another path.
void Stroke(GLYPH& g) {
  AddRectangle(g, 0, 0, 100, 700);
  AddNode(g, kNodeMove, 50, 350);
  AddNode(g, kNodeLine, 0, 0);
}

TEST(HintLinks, LinksReadAsStems) {
  GLYPH g;
  Stroke(g);
  STEM s;
  struct Case {
    HINT_LINK link;
    int ok;
    STEM stem;
  } cases[] = {{{5, -1}, 1, {21, -21}}, {{5, -2}, 1, {0, -20}}, {{0, 2}, 1, {0, 700}},
               {{6, -1}, 0, {}},        {{0, 9}, 0, {}},        {{-1, 2}, 0, {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.link.ToStem(&g, &s, kHorizontal), c.ok) << c.link.first << "," << c.link.second;
    if (!c.ok) continue;
    EXPECT_EQ(s.position, c.stem.position);
    EXPECT_EQ(s.width, c.stem.width);
  }
}

TEST(HintLinks, StemsFindTheirNodes) {
  GLYPH g;
  Stroke(g);
  struct Case {
    STEM stem;
    int32_t direction;
    int ok;
    int32_t first, second;
  } cases[] = {
      {{0, 100}, kVertical, 1, 0, 1},
      {{3, 97}, kVertical, 1, 0, 1},     // 3 units off: still the nearest nodes
      {{4, 100}, kVertical, 0, -1, -1},  // 4 units off: no first edge
      {{0, 104}, kVertical, 0, -1, -1},  // the second edge misses by 4
      {{700, -20}, kHorizontal, 1, 2, -2},
      {{721, -21}, kHorizontal, 1, 2, -1},
      {{700, 20}, kHorizontal, 1, 2, -1},  // +20 without a node 20 above: a bottom ghost
  };
  for (const Case& c : cases) {
    HINT_LINK link;
    EXPECT_EQ(link.FromStem(&g, &c.stem, c.direction, -1), c.ok) << c.stem.position << " " << c.stem.width;
    if (!c.ok) continue;
    EXPECT_EQ(link.first, c.first) << c.stem.position;
    EXPECT_EQ(link.second, c.second) << c.stem.position;
  }
}

TEST(HintLinks, LinkingUnlinkingAndTheEditBracket) {
  GLYPH g;
  Stroke(g);
  g.hints = new HINTS(1);
  HINTS& h = *g.hints;
  STEM kept{300, 40};  // no nodes there: stays explicit
  h.vertical->Append(&kept, 1);
  STEM stroke{0, 100};
  h.vertical->Append(&stroke, 1);
  HINTSTEP step;
  step.Set(2, 0);
  h.program.Append(&step, 1);
  EXPECT_EQ(h.LinkStems(&g, -1, 0, -1), 1);
  EXPECT_EQ(h.vertical->count, 1);
  ASSERT_NE(h.verticalLinks, nullptr);
  EXPECT_EQ(h.verticalLinks->count, 1);
  EXPECT_EQ(h.program.count, 0);

  // Nested brackets unlink once and relink once; stems from before stay explicit.
  h.BeginOutlineEdit(&g);
  h.BeginOutlineEdit(&g);
  EXPECT_EQ(h.verticalLinks, nullptr);
  EXPECT_EQ(h.vertical->count, 2);
  h.EndOutlineEdit(&g);
  EXPECT_EQ(h.verticalLinks, nullptr);
  h.EndOutlineEdit(&g);
  ASSERT_NE(h.verticalLinks, nullptr);
  EXPECT_EQ(h.vertical->count, 1);
  EXPECT_EQ(h.vertical->Get(0)->position, 300);
  EXPECT_EQ(h.editDepth, 0);
  EXPECT_EQ(h.savedVertical, -1);

  EXPECT_EQ(h.UnlinkAll(&g), 1);
  EXPECT_EQ(h.vertical->count, 2);
  EXPECT_EQ(h.LinkStem(&g, 1, kVertical, 0), 1);
  EXPECT_EQ(h.verticalLinks, nullptr);  // asked only
  EXPECT_EQ(h.LinkStem(&g, 1, kVertical, 1), 1);
  EXPECT_EQ(h.UnlinkLink(&g, 0, kVertical), 1);
  EXPECT_EQ(h.verticalLinks->count, 0);
  EXPECT_EQ(h.UnlinkLink(&g, 0, kHorizontal), 0);

  g.maskFlag = 1;  // the mask stands in: nothing is linked
  EXPECT_EQ(h.LinkStems(&g, 0, 0, -1), 0);
}

TEST(HintLinks, HitTests) {
  GLYPH g;
  Stroke(g);
  g.hints = new HINTS(1);
  g.hints->horizontalLinks = new HintLinks();
  HINT_LINK ghost{5, -1};
  g.hints->horizontalLinks->Append(&ghost, 1);
  VIEW_CONTEXT view;
  int32_t edge = -1, coordinate = 0;
  EXPECT_EQ(g.hints->HitTestLink(view, &g, 2, POINT(0, 0), kHorizontal, &edge, &coordinate), -1);
  view.flags = kViewHints;
  EXPECT_EQ(g.hints->HitTestLink(view, &g, 2, POINT(0, 1), kHorizontal, &edge, &coordinate), 0);
  EXPECT_EQ(edge, 0);  // the far edge was hit; a bottom ghost reports it flipped
  EXPECT_EQ(coordinate, 0);
  EXPECT_EQ(g.hints->LinkEdge(view, &g, 0, 0, kHorizontal, &coordinate), 1);
  EXPECT_EQ(coordinate, 21);
  SHORTPOINT points[6] = {SHORTPOINT(0, 0), SHORTPOINT(100, 0), SHORTPOINT(100, 700),
                          SHORTPOINT(0, 700), SHORTPOINT(50, 350), SHORTPOINT(0, 0)};
  EXPECT_EQ(g.hints->HitTestLinkPoints(view, points, 2, POINT(0, 1), kHorizontal, &edge, &coordinate), 0);
  EXPECT_EQ(edge, 1);  // read from the points: no flip
  EXPECT_EQ(g.hints->LinkEdgePoints(view, points, 0, 1, kHorizontal, &coordinate), 1);
  EXPECT_EQ(coordinate, 0);
}

TEST(HintLinks, RemapNodesKeepsWhatSurvives) {
  GLYPH g;
  Stroke(g);
  TTH_BASIC_INTERPRETER commands;
  auto add = [&commands](int32_t code, std::initializer_list<int32_t> values) {
    TTH_COMMAND* c = commands.CreateCommand(code);
    int32_t j = 0;
    for (int32_t v : values) c->parameters[j++] = v;
    commands.AppendCommand(c);
  };
  add(3, {0, 1, 2, 0});    // link: points 0 and 1, stem 2 is no point
  add(8, {4, 0});          // names the node that goes
  add(13, {2, -1, 6, 0});  // -1 names no point; 6 is the advance phantom point
  int32_t length = 0;
  g.ttInstructions = commands.EncodeProgram(&length);
  g.ttInstructionCount = length;
  g.hints = new HINTS(1);
  g.hints->verticalLinks = new HintLinks();
  HINT_LINK stroke{0, 1}, gone{4, 5};
  g.hints->verticalLinks->Append(&stroke, 1);
  g.hints->verticalLinks->Append(&gone, 1);
  HINTSTEP steps[2];
  steps[0].Set(255, 4);
  steps[1].Set(255, -2);
  g.hints->program.Append(steps, 2);
  g.highlightNode = 3;
  g.highlightPart = 3;

  const int32_t map[6] = {1, 0, 2, 3, -1, 4};  // node 4 removed, 0 and 1 swapped
  g.RemapNodes(map, 6);
  TTH_BASIC_INTERPRETER after;
  after.DecodeProgram(g.ttInstructions, g.ttInstructionCount, 0);
  ASSERT_EQ(after.CommandCount(), 2);  // only the command on the removed node went
  const int32_t* link = after.Command(0)->parameters;
  const int32_t* interpolation = after.Command(1)->parameters;
  EXPECT_EQ((std::vector<int32_t>{link[0], link[1], link[2], link[3]}), (std::vector<int32_t>{1, 0, 2, 0}));
  EXPECT_EQ((std::vector<int32_t>{interpolation[0], interpolation[1], interpolation[2]}),
            (std::vector<int32_t>{2, -1, 5}));
  ASSERT_EQ(g.hints->verticalLinks->count, 1);
  EXPECT_EQ(g.hints->verticalLinks->data[0].first, 1);
  EXPECT_EQ(g.hints->verticalLinks->data[0].second, 0);
  EXPECT_EQ(g.hints->vertical->count, 1);  // the broken link became a stem
  ASSERT_EQ(g.hints->program.count, 1);
  int32_t value = g.hints->program.data[0].value;
  EXPECT_EQ(value, -2);
  EXPECT_EQ(g.highlightNode, 3);
  EXPECT_EQ(g.highlightPart, 0);
}

}  // namespace
}  // namespace fontlib
