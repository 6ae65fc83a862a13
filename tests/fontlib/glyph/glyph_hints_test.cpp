/*
 * Builds small hint and guide records from literal numbers, runs one operation on them and
 * compares the result with values worked out by hand. Stems and guides lie in lists of entries
 * holding one item per master. Links name nodes instead of positions, and a program lists steps
 * that refer to stems and links by index. One helper fills a stem entry and another flattens a
 * program into pairs, so that a merged program can be compared in one expectation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/view_context.h"
#include "fontlib/outline/node.h"

namespace fontlib {
namespace {

std::vector<std::pair<int, int>> Program(const HINTS& h) {
  std::vector<std::pair<int, int>> steps;
  for (int32_t i = 0; i < h.program.count; ++i) {
    int32_t value = h.program.data[i].value;
    steps.emplace_back(h.program.data[i].code, value);
  }
  return steps;
}

// Asking At for the entry just behind the last one lengthens the list, and the same stem goes into
// each master of that entry.
void AddStem(HINTS& h, int32_t direction, int16_t position, int16_t width) {
  HINTS_STEMS* stems = h.Stems(direction);
  STEM* entry = stems->At(stems->count);
  for (int32_t m = 0; m < h.masters; ++m) entry[m] = STEM{position, width};
}

TEST(Hints, StemsAreFoundFromEitherEdgeInEveryMaster) {
  HINTS h(2);
  AddStem(h, kHorizontal, 100, 20);
  // Master 0 names the stem from its far edge: 120 with width -20 ends at 100, the same two edges
  // as 100 with width 20.
  STEM same[2] = {{120, -20}, {100, 20}};
  EXPECT_EQ(h.FindStem(kHorizontal, same), 0);
  // Master 0 still matches, but 100 + 21 misses the edge at 120 in master 1, and one differing
  // master is enough to reject the stem.
  STEM other[2] = {{120, -20}, {100, 21}};
  EXPECT_EQ(h.FindStem(kHorizontal, other), -1);
  EXPECT_EQ(h.FindStem(kVertical, same), -1);
  h.FlipStem(0, kHorizontal);
  EXPECT_EQ(h.horizontal->At(0)[1].position, 120);
  EXPECT_EQ(h.horizontal->At(-1)[15].width, 21);  // the default entry, in every master
}

TEST(Hints, LinksGiveStemsAndGhosts) {
  SHORTPOINT points[6];
  points[5] = SHORTPOINT(40, 700);
  points[2] = SHORTPOINT(90, 650);
  struct Case {
    HINT_LINK link;
    int ok;
    STEM stem;
  } cases[] = {
      {{5, -1}, 1, {721, -21}},
      {{5, -2}, 1, {700, -20}},
      {{5, -3}, 0, {}},
      {{-1, 2}, 0, {}},
      {{5, 2}, 1, {700, -50}},
  };
  for (const Case& c : cases) {
    STEM stem{0, 0};
    EXPECT_EQ(c.link.ToStemFromPoints(points, &stem, kHorizontal), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(stem.position, c.stem.position);
    EXPECT_EQ(stem.width, c.stem.width);
  }
  // The vertical direction reads x instead of y: 90 - 40 = 50.
  HINT_LINK vertical{5, 2};
  STEM stem;
  vertical.ToStemFromPoints(points, &stem, kVertical);
  EXPECT_EQ(stem.width, 50);
}

TEST(Hints, LinkNodeAdjustment) {
  HINT_LINK link{10, 20};
  // Nodes 12 to 14 go away, so 10 stays and 20 becomes 17. The result 0 means that neither end was
  // removed; the next call removes node 17 itself and returns 1.
  EXPECT_EQ(link.AdjustForRemovedNodes(12, 3), 0);
  EXPECT_EQ(link.first, 10);
  EXPECT_EQ(link.second, 17);
  EXPECT_EQ(link.AdjustForRemovedNodes(17, 1), 1);
  // A negative second value is a ghost code and not a node number, so inserting and reversing must
  // leave it out of the renumbering.
  HINT_LINK ghost{10, -1};
  ghost.AdjustForInsertedNodes(0, 5);
  EXPECT_EQ(ghost.first, 15);
  EXPECT_EQ(ghost.second, -1);
  ghost.Reverse();
  EXPECT_EQ(ghost.first, 15);
}

TEST(Hints, MergeWritesAProgramForBothGlyphs) {
  HINTS own(1);
  AddStem(own, kHorizontal, 0, 50);
  AddStem(own, kVertical, 10, 80);
  own.verticalLinks = new HintLinks();
  HINT_LINK l{1, 2};
  own.verticalLinks->Append(&l, 1);
  HINTS other(1);
  AddStem(other, kHorizontal, 500, 40);
  other.horizontalLinks = new HintLinks();
  HINT_LINK ghost{3, -2};
  other.horizontalLinks->Append(&ghost, 1);
  own.Merge(&other, 12);
  // Without programs of their own, both records get one written. Links are numbered behind the
  // stems of their direction: own has one vertical stem, so its link is {2, 1}. The marker 255
  // carries the node offset 12, and the other record's horizontal stem and link follow as 1 and 2.
  EXPECT_EQ(Program(own), (std::vector<std::pair<int, int>>{
                              {1, 0}, {2, 0}, {2, 1}, {255, 12}, {1, 1}, {1, 2}}));
  ASSERT_NE(own.horizontalLinks, nullptr);
  EXPECT_EQ(own.horizontalLinks->data[0].first, 15);
  EXPECT_EQ(own.horizontalLinks->data[0].second, -2);
  EXPECT_EQ(own.horizontal->count, 2);
}

TEST(Hints, MergeRenumbersTheOtherProgram) {
  HINTS own(1);
  AddStem(own, kHorizontal, 0, 50);
  HINTS other(1);
  AddStem(other, kHorizontal, 500, 40);
  AddStem(other, kVertical, 5, 40);
  HINTSTEP steps[4];
  steps[0].Set(1, 0);
  steps[1].Set(255, 4);
  steps[2].Set(2, 0);
  steps[3].Set(255, -7);
  other.program.Append(steps, 4);
  own.Merge(&other, 10);
  // Horizontal indexes rise by the one horizontal stem already present, while vertical ones rise
  // by 0. Markers move 10 away from zero and keep their sign: 4 becomes 14 and -7 becomes -17.
  EXPECT_EQ(Program(own), (std::vector<std::pair<int, int>>{
                              {1, 0}, {255, 10}, {1, 1}, {255, 14}, {2, 0}, {255, -17}}));
  HINTS empty(1);
  empty.Merge(&own, 3);  // a record without stems takes a copy
  EXPECT_EQ(Program(empty), Program(own));
}

TEST(Hints, AssignNullKeepsTheProgram) {
  HINTS h(2);
  AddStem(h, kHorizontal, 1, 2);
  HINTSTEP step;
  step.Set(1, 0);
  h.program.Append(&step, 1);
  // Assigning null empties the stems and falls back to one master, yet the steps stay.
  h.Assign(nullptr);
  EXPECT_EQ(h.horizontal->count, 0);
  EXPECT_EQ(h.masters, 1);
  EXPECT_EQ(h.program.count, 1);
}

TEST(Hints, ProgramGroups) {
  HINTS h(1);
  HINTSTEP steps[6];
  steps[0].Set(1, 0);
  steps[1].Set(255, 5);  // nodes 0..4 use the group before this marker
  steps[2].Set(1, 1);
  steps[3].Set(2, 0);
  steps[4].Set(255, -9);  // nodes 5..8
  steps[5].Set(2, 1);
  h.program.Append(steps, 6);
  EXPECT_EQ(h.ProgramGroupStart(3), 0);
  // A group starts at the step behind its marker: node 5 is past marker 5 at index 1, so its group
  // starts at 2. The sign of a marker does not count, so -9 ends the group at node 8.
  EXPECT_EQ(h.ProgramGroupStart(5), 2);
  EXPECT_EQ(h.ProgramGroupStart(8), 2);
  EXPECT_EQ(h.ProgramGroupStart(20), 5);
  EXPECT_EQ(h.FindGroupMarker(9), 4);
  EXPECT_EQ(h.FindGroupMarker(6), -1);
  EXPECT_EQ(h.FindInGroup(2, 0, 2), 3);
  EXPECT_EQ(h.FindInGroup(2, 1, 2), -1);  // behind the next marker
}

TEST(Hints, InstanceBlendsStems) {
  HINTS source(2);
  STEM* e = source.horizontal->At(0);
  e[0] = STEM{100, 20};
  e[1] = STEM{201, 40};
  MM_WEIGHTS w(2);
  w.SetEqual();
  HINTS blend(1);
  blend.MakeInstance(source, -1, &w);
  ASSERT_EQ(blend.horizontal->count, 1);
  // 0.5 * 100 + 0.5 * 201 = 150.5, and the half goes down.
  EXPECT_EQ(blend.horizontal->At(0)->position, 150);
  EXPECT_EQ(blend.horizontal->At(0)->width, 30);
  HINTS one(1);
  one.MakeInstance(source, 1, nullptr);
  EXPECT_EQ(one.horizontal->At(0)->position, 201);
  HINTS none(1);
  // With neither a master nor weights there is nothing to take stems from.
  none.MakeInstance(source, -1, nullptr);
  EXPECT_EQ(none.horizontal->count, 0);
}

// The stem lists take the shape of the record's masters whenever it is set up again: an
// instance made into a three-master record holds one stem per entry, read back in order.
TEST(Hints, ReinitialisedStemListsTakeTheNewMasterCount) {
  HINTS source(2);
  for (int16_t i = 0; i < 3; ++i) {
    STEM* e = source.vertical->At(i);
    e[0] = STEM{static_cast<int16_t>(100 * i), 10};
    e[1] = STEM{static_cast<int16_t>(100 * i + 50), 20};
  }
  HINTS target(3);
  // These writes leave entries of three stems behind. If the stride of three outlived the new
  // setup, entry 1 would be read from the fourth stem.
  target.horizontal->At(4)[2] = STEM{7, 7};
  target.vertical->At(1)[1] = STEM{8, 8};
  HINTS_STEMS* vertical = target.vertical;
  target.MakeInstance(source, 1, nullptr);
  EXPECT_EQ(target.masters, 1);
  // The list object is reused, so a pointer taken before the call still refers to the record's
  // list.
  EXPECT_EQ(target.vertical, vertical);
  for (const HINTS_STEMS* stems : {target.horizontal, target.vertical}) {
    EXPECT_EQ(stems->itemsPerEntry, 1);
    EXPECT_EQ(stems->entrySize, static_cast<int32_t>(sizeof(STEM)));
  }
  EXPECT_EQ(target.horizontal->count, 0);
  ASSERT_EQ(target.vertical->count, 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(target.vertical->Get(i)->position, 100 * i + 50) << i;
    EXPECT_EQ(target.vertical->Get(i)->width, 20) << i;
  }
  // A list grown afterwards keeps the defaults of a new one.
  HINTS fresh(1);
  EXPECT_EQ(target.vertical->growStep, fresh.vertical->growStep);
  EXPECT_EQ(target.horizontal->At(0)->width, fresh.horizontal->At(0)->width);
}

TEST(Hints, StemHitsNeedTheHintsShown) {
  HINTS h(1);
  AddStem(h, kVertical, 100, 30);
  VIEW_CONTEXT view;
  int32_t edge = -1, coordinate = 0;
  EXPECT_EQ(h.HitStem(view, 2, POINT(130, 0), kVertical, &edge, &coordinate), -1);
  view.flags = kViewHints;
  // 131 lies within the tolerance 2 of the edge at 100 + 30, and the call reports the edge's
  // coordinate, not the pointer's.
  EXPECT_EQ(h.HitStem(view, 2, POINT(131, 0), kVertical, &edge, &coordinate), 0);
  EXPECT_EQ(edge, 1);
  EXPECT_EQ(coordinate, 130);
}

TEST(NodeTests, DistanceAndEdges) {
  // Room for 2 bytes and one 4-byte point in each of two masters.
  uint8_t bytes[2 + 2 * 4];
  auto* node = reinterpret_cast<NODE*>(bytes);
  node->SetFlags(kNodeLine);
  node->SetPoint(2, SHORTPOINT(10, 100), 0, 0);
  node->SetPoint(2, SHORTPOINT(12, 110), 1, 0);
  const int16_t values[2] = {103, 110};
  // Master -1 takes the smallest distance over the masters: |103 - 100| = 3 and |110 - 110| = 0
  // give 0. Lying on the edge is stricter, as with -1 each master has to match.
  EXPECT_EQ(StemDistanceToNode(node, 2, -1, values, kHorizontal), 0);
  EXPECT_EQ(StemDistanceToNode(node, 2, 0, values, kHorizontal), 3);
  EXPECT_EQ(NodeOnStemEdge(node, 2, 1, values, kHorizontal), 1);
  EXPECT_EQ(NodeOnStemEdge(node, 2, -1, values, kHorizontal), 0);
  node->SetFlags(kNodeQuadratic);
  EXPECT_EQ(StemDistanceToNode(node, 2, -1, values, kHorizontal), -1);
}

TEST(Guides, SlopeAndNamesAndHits) {
  GUIDE guide{100, 5000};
  // Slopes count in ten-thousandths: 100 + 100 * 5000 / 10000 = 150.
  EXPECT_EQ(GuidePositionAt(guide, 100), 150);
  EXPECT_EQ(GuidePositionAt(guide, 0), 100);
  EXPECT_EQ(GuidePositionAt(GUIDE{100, 0}, 12345), 100);

  HINTS2 source(2);
  GUIDE* g = source.horizontal->At(0);
  g[0] = GUIDE{100, 0};
  g[1] = GUIDE{200, 0};
  source.horizontal->At(1)[0] = GUIDE{300, 0};
  auto* name = new GUIDE_NAME();
  std::strcpy(name->name, "baseline");
  source.horizontalNames.Append(&name, 1);
  // An unnamed guide holds a null entry, which keeps the names in step with the guides by index.
  GUIDE_NAME* unnamed = nullptr;
  source.horizontalNames.Append(&unnamed, 1);
  HINTS2 copy(1);
  copy.Assign(&source);
  ASSERT_EQ(copy.horizontalNames.count, 2);
  EXPECT_NE(copy.horizontalNames.data[0], name);
  EXPECT_STREQ(copy.horizontalNames.data[0]->name, "baseline");
  EXPECT_EQ(copy.horizontalNames.data[1], nullptr);
  EXPECT_EQ(copy.IsEqual(source), 0);  // names are compared by identity

  HINTS2 instance(1);
  instance.MakeInstance(source, 1, nullptr);
  EXPECT_EQ(instance.horizontal->At(0)->position, 200);
  // Names do not belong to a master, so picking one master keeps both.
  EXPECT_EQ(instance.horizontalNames.count, 2);

  VIEW_CONTEXT view;
  view.flags = kViewGuides;
  view.master = 0;
  int32_t at = 0;
  // y 298 is within 3 of guide 1, whose position in master 0 is 300.
  EXPECT_EQ(source.HitGuide(view, 3, POINT(50, 298), kHorizontal, &at), 1);
  EXPECT_EQ(at, 300);
  view.flags = 0;
  EXPECT_EQ(source.HitGuide(view, 3, POINT(50, 298), kHorizontal, &at), -1);
}

}  // namespace
}  // namespace fontlib
