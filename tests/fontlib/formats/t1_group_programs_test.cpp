// The Type 1 writer's remembered hint replacement programs: a glyph's program is the group
// builder's for the glyph as it stands, whether made or remembered, and a glyph changed since
// (a node moved, a stem moved or added, the paths read the other way) gets the program of its new
// input, never the one remembered for the old.
#include "fontlib/formats/t1_group_programs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/hint_groups.h"
#include "tests/fontlib/glyph/hint_coverage.h"

namespace fontlib {
namespace {

using Reading = HINT_GROUP_BUILDER::Reading;

std::unique_ptr<GLYPH> HintedGlyph(const testing::HintedShape& shape, bool clockwise) {
  auto g = std::make_unique<GLYPH>(1);
  shape.AddTo(*g, clockwise);
  g->hints = new HINTS(1);
  for (const STEM& s : shape.stems) g->hints->horizontal->Append(&s, 1);
  return g;
}

std::vector<std::pair<int16_t, int32_t>> Steps(const std::vector<HINTSTEP>& program) {
  std::vector<std::pair<int16_t, int32_t>> out;
  for (const HINTSTEP& s : program)
    out.emplace_back(int16_t{s.code}, int32_t{s.value});  // packed: copied
  return out;
}

std::vector<std::pair<int16_t, int32_t>> Built(GLYPH* g, Reading reading) {
  return Steps(HINT_GROUP_BUILDER(g, reading).MakeProgram());
}

void AddLink(GLYPH& g, int32_t first, int32_t second) {
  if (g.hints->horizontalLinks == nullptr) g.hints->horizontalLinks = new HintLinks(1, true);
  HINT_LINK link;
  link.first = first;
  link.second = second;
  g.hints->horizontalLinks->Append(&link, 1);
}

TEST(Type1GroupPrograms, MadeAndRememberedProgramsAreTheBuildersForTheGlyphAsItStands) {
  ForgetGroupPrograms();
  // Each glyph changed from the shape as remembered: the program must follow the change.
  struct Change {
    const char* label;
    void (*apply)(GLYPH& g);
  };
  const Change changes[] = {
      {"a node moved",
       [](GLYPH& g) {
         NODE* node = g.GetNode(g.nodeCount - 1);
         const SHORTPOINT p = node->Point(1, 0, 0);
         node->SetPoint(1, SHORTPOINT(p.x, static_cast<int16_t>(p.y + 40)), 0, 0);
       }},
      {"a stem moved", [](GLYPH& g) { g.hints->horizontal->At(0)->position += 10; }},
      {"a stem added",
       [](GLYPH& g) {
         const STEM s{20, 30};
         g.hints->horizontal->Append(&s, 1);
       }},
      {"a top ghost stem given by a link", [](GLYPH& g) { AddLink(g, 0, -2); }},
      // After the one above: as many links, one of two nodes (whose stem meets others).
      {"a stem given by a link of two nodes", [](GLYPH& g) { AddLink(g, 0, 5); }},
  };
  for (const testing::HintedShape& shape : testing::HintedShapes()) {
    for (const bool clockwise : {false, true}) {
      for (const Reading reading : {Reading::kAsItIs, Reading::kPathsReversed}) {
        SCOPED_TRACE(testing::Joined({shape.label, clockwise ? "clockwise" : "counter-clockwise",
                                      reading == Reading::kAsItIs ? "as it is" : "reversed"}));
        const std::unique_ptr<GLYPH> g = HintedGlyph(shape, clockwise);
        const auto expected = Built(g.get(), reading);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Steps(GroupProgramRemembered(g.get(), reading)), expected);  // made
        EXPECT_EQ(Steps(GroupProgramRemembered(g.get(), reading)), expected);  // remembered
        for (const Change& change : changes) {
          SCOPED_TRACE(change.label);
          const std::unique_ptr<GLYPH> changed = HintedGlyph(shape, clockwise);
          change.apply(*changed);
          EXPECT_EQ(Steps(GroupProgramRemembered(changed.get(), reading)),
                    Built(changed.get(), reading));
        }
      }
    }
  }
  ForgetGroupPrograms();
}

}  // namespace
}  // namespace fontlib
