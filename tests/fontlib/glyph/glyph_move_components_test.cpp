// Moving glyph parts, interpolation of untouched points, components, bounds, merging and the
// mask exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/tt_commands.h"
#include "fontlib/glyph/view_context.h"
#include "tests/fontlib/glyph/glyph_builders.h"

namespace fontlib {
namespace {


// Ties the library options to the scope of one test, so they are destroyed even when a failed
// ASSERT returns early. Declare it before anything that reads LibraryOptions().
struct OptionsForTest {
  OptionsForTest() { CreateLibraryOptions(); }
  ~OptionsForTest() { DestroyLibraryOptions(); }
};

COMPONENT Component(int32_t glyph, SHORTPOINT offset, DPOINT scale = DPOINT(1.0, 1.0)) {
  COMPONENT c;
  c.Init();
  c.glyph = glyph;
  // All sixteen master slots are filled, so the component fits a glyph of any master count used
  // here.
  for (int32_t m = 0; m < 16; ++m) {
    c.offsets[m] = offset;
    c.scales[m] = scale;
  }
  return c;
}

void AddComponentEntry(GLYPH& g, const COMPONENT& c) {
  // The component list is made on first use, since a glyph without components has a null one.
  if (g.components == nullptr) g.components = new GlyphComponents();
  g.components->Append(&c, 1);
}

// A font's glyph list owning its glyphs.
struct Glyphs {
  // The glyphs are held by unique_ptr, so pointers handed out by Add stay valid while the vectors
  // grow.
  std::vector<std::unique_ptr<GLYPH>> owned;
  std::vector<GLYPH*> items;
  GLYPH_LIST list;

  GLYPH* Add(int32_t masters = 1) {
    owned.push_back(std::make_unique<GLYPH>(masters));
    items.push_back(owned.back().get());
    // Appending can move the storage of items, so the list is rebuilt with the new address and
    // count on each Add. Code that copied the list earlier would hold the old address.
    list = GLYPH_LIST{items.data(), static_cast<int32_t>(items.size())};
    return owned.back().get();
  }
};

TEST(GlyphShift, MovesStemsGuidesAndCompensatesUsers) {
  Glyphs font;
  for (int i = 0; i < 8; ++i) font.Add();
  GLYPH* base = font.items[2];
  AddRectangle(*base, 0, 0, 100, 100);
  base->hints = new HINTS(1);
  base->hints->horizontal->At(0)[0] = STEM{100, 50};
  base->hints->horizontal->At(1)[0] = STEM{700, kGhostTopWidth};
  base->hints->vertical->At(0)[0] = STEM{10, 80};
  base->guides = new HINTS2(1);
  base->guides->horizontal->At(0)[0] = GUIDE{300, 5000};
  // Glyph 7 uses the base glyph 2 at (40, 40), and should look the same after the base has moved.
  AddComponentEntry(*font.items[7], Component(2, SHORTPOINT(40, 40)));

  ITEMARRAY<int32_t> changed;
  // Master -1 shifts every master. The base goes up by 10, so the offset in glyph 7 drops from 40
  // to 30 to cancel it, and glyph 7 is reported in the changed list.
  base->Shift(-1, SHORTPOINT(0, 10), 0, &font.list, &changed);
  EXPECT_EQ(base->hints->horizontal->At(0)[0].position, 110);
  EXPECT_EQ(base->hints->horizontal->At(1)[0].position, 710);  // the ghost moves too
  // A vertical stem is placed along x, so a shift in y leaves it at 10.
  EXPECT_EQ(base->hints->vertical->At(0)[0].position, 10);
  EXPECT_TRUE(PointOf(*base, 0).IsEqual(SHORTPOINT(0, 10)));
  EXPECT_TRUE(font.items[7]->components->data[0].offsets[0].IsEqual(SHORTPOINT(40, 30)));
  ASSERT_EQ(changed.count, 1);
  EXPECT_EQ(changed.data[0], 7);

  // With the flag 2 the users are not compensated: the offset stays at (40, 30) and no further
  // glyph is reported.
  base->Shift(-1, SHORTPOINT(100, 0), 2, &font.list, &changed);
  EXPECT_EQ(base->guides->horizontal->At(0)[0].position, 360);  // 310, and slope 5000: +50
  EXPECT_TRUE(font.items[7]->components->data[0].offsets[0].IsEqual(SHORTPOINT(40, 30)));
  EXPECT_EQ(changed.count, 1);
}

TEST(GlyphApplyPointFunction, ScalingWithMetricsDoublesAdvanceAndKerningKeepsGhosts) {
  GLYPH g(2);
  AddRectangle(g, 10, 0, 110, 100);
  g.advances[1] = SHORTPOINT(500, 0);
  const int16_t values[2] = {-40, -60};
  g.SetKerningPair(PAIR_REQUEST{3, -40, 0, 0, values});
  g.hints = new HINTS(2);
  // The width of a ghost stem is a marker and not a length, so scaling has to move its position
  // and leave the width alone.
  for (int32_t m = 0; m < 2; ++m) g.hints->horizontal->At(0)[m] = STEM{500, kGhostTopWidth};
  g.hints->horizontal->At(1)[1] = STEM{100, 30};
  const double twice[2] = {2.0, 2.0};
  // Only master 1 is scaled: its advance goes from 500 to 1000 and its kerning from -60 to -120,
  // while master 0 keeps -40 and its point at x 10.
  EXPECT_EQ(g.ApplyPointFunction(1, ScalePoint, twice, SHORTPOINT(0, 0), 1 | 2), 1);
  EXPECT_EQ(g.advances[1].x, 1000);
  EXPECT_EQ(g.GetKerningValue(0, 1, nullptr), -120);
  EXPECT_EQ(g.GetKerningValue(0, 0, nullptr), -40);
  EXPECT_TRUE(PointOf(g, 0, 1).IsEqual(SHORTPOINT(20, 0)));  // the origin stays at (0, 0)
  EXPECT_TRUE(PointOf(g, 0, 0).IsEqual(SHORTPOINT(10, 0)));
  EXPECT_EQ(g.hints->horizontal->At(0)[1].position, 1000);
  EXPECT_EQ(g.hints->horizontal->At(0)[1].width, kGhostTopWidth);
  // An ordinary stem scales in width as well, from 30 to 60.
  EXPECT_EQ(g.hints->horizontal->At(1)[1].width, 60);

  // About a reference point the glyph is moved back so that the origin stays.
  GLYPH h;
  AddNode(h, kNodeMove, 100, 100);
  h.advances[0] = SHORTPOINT(300, 0);
  h.extraPoint = SHORTPOINT(100, 100);
  h.layout = new GLYPH_LAYOUT();
  OT_LIST_RECORD* anchor = h.layout->anchors.At(0);
  anchor->Init();
  anchor->positions[0] = POINT(100, 100);
  h.ApplyPointFunction(0, ScalePoint, twice, SHORTPOINT(200, 200), 2);  // about (100, 100)
  // Scaling by 2 about (100, 100) leaves the node in place and sends the origin to (-100, -100).
  // Moving the glyph back by 100 brings the node to (200, 200).
  EXPECT_TRUE(PointOf(h, 0).IsEqual(SHORTPOINT(200, 200)));
  EXPECT_EQ(h.advances[0].x, 600);
  // The extra point and the anchor stay with the outline point they shared a place with.
  EXPECT_TRUE(h.extraPoint.IsEqual(SHORTPOINT(200, 200)));
  EXPECT_EQ(anchor->positions[0].x, 200);
  // The anchor's own x value has to be updated together with its position, or the two would
  // disagree.
  EXPECT_EQ(anchor->x.value, 200);
}

TEST(ContourInterpolateUntouched, OneTwoAndOutsidePoints) {
  CONTOUR reference(1);
  AddRectangle(reference, 0, 0, 100, 100);  // nodes (0,0) (100,0) (100,100) (0,100)
  AddNode(reference, kNodeMove, 500, 500);  // a second path
  AddNode(reference, kNodeLine, 600, 500);

  // Each case changes a copy, while the reference keeps the coordinates from before the move that
  // the deltas are measured against.
  CONTOUR one(reference);
  // Node 1 goes from (100, 0) to (110, 5). A single touched point gives just one delta, (10, 5),
  // and that is applied to all nodes, other paths included.
  TOUCHED_POINT single{1, SHORTPOINT(110, 5)};
  one.InterpolateUntouched(&single, 1, 0, &reference);
  EXPECT_TRUE(PointOf(one, 3).IsEqual(SHORTPOINT(10, 105)));
  EXPECT_TRUE(PointOf(one, 5).IsEqual(SHORTPOINT(610, 505)));  // the whole outline moves

  CONTOUR two(reference);
  // Touched points need not come in node order. Node 2 has the delta (0, 20) and node 0 has none.
  TOUCHED_POINT pair[2] = {{2, SHORTPOINT(100, 120)}, {0, SHORTPOINT(0, 0)}};
  two.InterpolateUntouched(pair, 2, 0, &reference);
  EXPECT_TRUE(PointOf(two, 2).IsEqual(SHORTPOINT(100, 120)));
  // x and y are treated separately. Node 1 shares its x with node 2, whose x delta is 0, and its y
  // with node 0, whose y delta is 0, so it stays. Node 3 shares y 100 with node 2 and rises to
  // 120.
  EXPECT_TRUE(PointOf(two, 1).IsEqual(SHORTPOINT(100, 0)));  // x at B's side, y at A's
  EXPECT_TRUE(PointOf(two, 3).IsEqual(SHORTPOINT(0, 120)));
  EXPECT_TRUE(PointOf(two, 4).IsEqual(SHORTPOINT(500, 500)));  // an untouched path stays

  CONTOUR halfway(1);
  AddNode(halfway, kNodeMove, 0, 0);
  AddNode(halfway, kNodeLine, 50, 0);
  AddNode(halfway, kNodeLine, 100, 0);
  AddNode(halfway, kNodeLine, 150, 0);
  CONTOUR moved(halfway);
  TOUCHED_POINT ends[2] = {{0, SHORTPOINT(10, 0)}, {2, SHORTPOINT(130, 0)}};
  moved.InterpolateUntouched(ends, 2, 0, &halfway);
  // The deltas are 10 at x 0 and 30 at x 100, so node 1 at x 50 gets 20 and lands on 70. Node 3
  // lies outside that span and takes the nearer delta unchanged: 150 + 30 = 180.
  EXPECT_EQ(PointOf(moved, 1).x, 70);   // halfway between the deltas 10 and 30
  EXPECT_EQ(PointOf(moved, 3).x, 180);  // beyond the second touched point: its delta
}

TEST(Components, MakeGlyphPlacesPointsAndStems) {
  Glyphs font;
  GLYPH* part = font.Add();
  AddNode(*part, kNodeMove, 3, 5);
  part->hints = new HINTS(1);
  part->hints->horizontal->At(0)[0] = STEM{100, 21};
  COMPONENT c = Component(0, SHORTPOINT(100, 0), DPOINT(0.5, 0.5));
  // MakeGlyph returns a new glyph that the caller has to delete.
  std::unique_ptr<GLYPH> placed(c.MakeGlyph(&font.list));
  ASSERT_NE(placed, nullptr);
  // (3, 5) scaled by 0.5 is (1.5, 2.5). The halves go down to (1, 2) before the offset (100, 0) is
  // added.
  EXPECT_TRUE(PointOf(*placed, 0).IsEqual(SHORTPOINT(101, 2)));
  EXPECT_EQ(placed->hints->horizontal->At(0)[0].position, 50);
  // Both edges are placed and the width is their difference: 100 becomes 50, and 121 becomes 60.5,
  // which rounds to 60.
  EXPECT_EQ(placed->hints->horizontal->At(0)[0].width, 10);  // round(60.5) - 50
  // A scale that takes points past the 32-bit range: the placed values saturate, and the
  // sums with the offset wrap to their low 16 bits as every placed point keeps them.
  COMPONENT huge = Component(0, SHORTPOINT(100, 0), DPOINT(1e12, 1e12));
  std::unique_ptr<GLYPH> far(huge.MakeGlyph(&font.list));
  ASSERT_NE(far, nullptr);
  // The low 16 bits of INT32_MAX are all ones, which reads as -1, and adding the offset 100 gives
  // 99.
  EXPECT_TRUE(PointOf(*far, 0).IsEqual(SHORTPOINT(99, -1)));  // 100 + INT32_MAX, 0 + INT32_MAX
  EXPECT_EQ(far->hints->horizontal->At(0)[0].position, -1);
  // Both edges saturate at the same value, so no width is left between them.
  EXPECT_EQ(far->hints->horizontal->At(0)[0].width, 0);
  // The list holds glyph 0 only. An index past its end or below zero gives null, so callers have
  // to test the result.
  EXPECT_EQ(Component(1, SHORTPOINT()).MakeGlyph(&font.list), nullptr);
  EXPECT_EQ(Component(-1, SHORTPOINT()).MakeGlyph(&font.list), nullptr);
}

TEST(Components, DecomposeKeepsOrDropsTheList) {
  Glyphs font;
  AddRectangle(*font.Add(), 0, 0, 10, 10);
  // The flag 1 drops the component list after drawing, while 0 draws the parts and keeps the list.
  for (uint32_t flags : {0u, 1u}) {
    GLYPH g;
    AddComponentEntry(g, Component(0, SHORTPOINT(5, 0)));
    AddComponentEntry(g, Component(9, SHORTPOINT()));  // outside the list: skipped
    EXPECT_NE(g.DecomposeComponents(&font.list, flags), 0);
    EXPECT_EQ(g.nodeCount, 4);
    // Node 1 of the square is at (10, 0), and the offset adds 5. The component with the index 9
    // adds no nodes.
    EXPECT_TRUE(PointOf(g, 1).IsEqual(SHORTPOINT(15, 0)));
    EXPECT_EQ(g.components == nullptr, flags == 1);
  }
  GLYPH none;
  EXPECT_EQ(none.DecomposeComponents(&font.list, 1), 0);
}

TEST(Components, DecomposeDrawsInComponentsOfComponents) {
  Glyphs font;
  AddRectangle(*font.Add(), 0, 0, 10, 10);                           // 0: a square
  GLYPH* middle = font.Add();                                         // 1: the square, raised and doubled
  AddComponentEntry(*middle, Component(0, SHORTPOINT(0, 5), DPOINT(2, 2)));
  GLYPH* self = font.Add();                                           // 2: a node and itself twice
  AddNode(*self, kNodeMove, 1, 1);
  // Each copy of this glyph asks for two more, so the nesting has no end of its own.
  AddComponentEntry(*self, Component(2, SHORTPOINT(1, 0)));
  AddComponentEntry(*self, Component(2, SHORTPOINT(0, 1)));

  GLYPH g;
  AddComponentEntry(g, Component(1, SHORTPOINT(100, 0)));
  EXPECT_NE(g.DecomposeComponents(&font.list, 1), 0);
  ASSERT_EQ(g.nodeCount, 4);
  // The inner placement applies first: (0, 0) doubled and raised is (0, 5), then the outer offset
  // gives (100, 5). Node 2 goes from (10, 10) over (20, 25) to (120, 25).
  EXPECT_TRUE(PointOf(g, 0).IsEqual(SHORTPOINT(100, 5)));
  EXPECT_TRUE(PointOf(g, 2).IsEqual(SHORTPOINT(120, 25)));
  EXPECT_NE(middle->components, nullptr) << "the referenced glyph is not changed";

  // A glyph that refers to itself stops at the nesting depth and the parts budget.
  GLYPH loop;
  AddComponentEntry(loop, Component(2, SHORTPOINT()));
  loop.DecomposeComponents(&font.list, 1);
  // Four full levels would give 1 + 2 + 4 + 8 = 15 nodes, so more than 16 shows that the nesting
  // was followed deeper than that. The upper bound shows that it ended in reasonable time.
  EXPECT_GT(loop.nodeCount, 16);
  EXPECT_LE(loop.nodeCount, 4096);
}

TEST(Components, MergedInstructionsNameThePhantomPointsAfterAllNodes) {
  Glyphs font;
  GLYPH* part = font.Add();
  AddRectangle(*part, 0, 0, 10, 10);
  TTH_BASIC_INTERPRETER commands;  // an interpolation of a point between both phantom points
  TTH_COMMAND* interpolation = commands.CreateCommand(13);
  // The part has four nodes, so 4 and 5 are its phantom points, and 1 is an ordinary node.
  const int32_t parameters[4] = {1, 4, 5, -1};
  std::copy(parameters, parameters + 4, interpolation->parameters);
  commands.AppendCommand(interpolation);
  part->ttInstructions = commands.EncodeProgram(&part->ttInstructionCount);
  GLYPH g;
  AddComponentEntry(g, Component(0, SHORTPOINT()));
  AddComponentEntry(g, Component(0, SHORTPOINT(20, 0)));
  g.DecomposeComponents(&font.list, 2 | 1);
  ASSERT_EQ(g.nodeCount, 8);
  TTH_BASIC_INTERPRETER merged;
  merged.DecodeProgram(g.ttInstructions, g.ttInstructionCount, 0);
  ASSERT_EQ(merged.CommandCount(), 2);
  // The parameters are copied into a vector so that a whole command can be compared at once.
  auto parametersOf = [&merged](int32_t i) {
    const int32_t* p = merged.Command(i)->parameters;
    return std::vector<int32_t>(p, p + 4);
  };
  // In the first copy the phantom point 4 must become 8. Left alone, it would name the first node
  // of the second copy.
  EXPECT_EQ(parametersOf(0), (std::vector<int32_t>{1, 8, 9, -1}));
  // The ordinary node moves by the four nodes before this copy, 1 + 4 = 5, while the phantom
  // points are the same 8 and 9 for both copies.
  EXPECT_EQ(parametersOf(1), (std::vector<int32_t>{5, 8, 9, -1}));
}

TEST(Components, AddComponentResolvesOneLevelAndRefusesMixedGlyphs) {
  Glyphs font;
  AddRectangle(*font.Add(), 0, 0, 10, 10);                 // 0
  GLYPH* pair = font.Add();                                 // 1: two components
  AddComponentEntry(*pair, Component(0, SHORTPOINT(5, 0)));
  AddComponentEntry(*pair, Component(0, SHORTPOINT(50, 0), DPOINT(2.0, 1.0)));
  GLYPH* mixed = font.Add();                                // 2: outline and a component
  AddRectangle(*mixed, 0, 0, 1, 1);
  AddComponentEntry(*mixed, Component(0, SHORTPOINT()));

  GLYPH g;
  const SHORTPOINT offset[1] = {SHORTPOINT(100, 7)};
  // Glyph 1 consists only of components, so its two parts are entered in its place and g refers to
  // glyph 0 directly. The given offset is added to each part's own: 5 + 100 and 50 + 100, both
  // with y 7.
  EXPECT_EQ(g.AddComponent(nullptr, 1, &font.list, offset, 0), 1);
  ASSERT_EQ(g.components->count, 2);
  EXPECT_EQ(g.components->data[0].glyph, 0);
  EXPECT_TRUE(g.components->data[0].offsets[0].IsEqual(SHORTPOINT(105, 7)));
  EXPECT_TRUE(g.components->data[1].offsets[0].IsEqual(SHORTPOINT(150, 7)));
  EXPECT_EQ(g.components->data[1].scales[0].x, 2.0);
  // A glyph with both an outline and components cannot be replaced by its parts, so it is refused,
  // as is the index 9 outside the list.
  EXPECT_EQ(g.AddComponent(nullptr, 2, &font.list, nullptr, 0), 0);
  EXPECT_EQ(g.AddComponent(nullptr, 9, &font.list, nullptr, 0), 0);
  // With the flag 2 the call answers 1 for a glyph it would accept but enters nothing, so the
  // count stays at 2.
  EXPECT_EQ(g.AddComponent(nullptr, 0, &font.list, nullptr, 2), 1);
  EXPECT_EQ(g.components->count, 2);

  // With a view, the offset is a view point on which the component's box is centred.
  VIEW_CONTEXT view;
  GLYPH centred;
  const SHORTPOINT at[1] = {SHORTPOINT(100, 100)};
  centred.AddComponent(&view, 0, &font.list, at, 0);
  // The square is 10 wide and high, so its centre (5, 5) lands on (100, 100) with the offset (95,
  // 95).
  EXPECT_TRUE(centred.components->data[0].offsets[0].IsEqual(SHORTPOINT(95, 95)));
}

TEST(Components, RemovingAGlyphRangeRenumbersPairsAndComponents) {
  Glyphs font;
  for (int i = 0; i < 10; ++i) AddRectangle(*font.Add(), 0, 0, 10, 10);
  GLYPH g;
  // The partners lie before, inside and behind the range that is removed.
  for (int32_t partner : {4, 6, 9}) g.SetKerningPair(PAIR_REQUEST{partner, -10, 0, 1, nullptr});
  AddComponentEntry(g, Component(4, SHORTPOINT()));
  AddComponentEntry(g, Component(6, SHORTPOINT()));
  AddComponentEntry(g, Component(9, SHORTPOINT()));
  // The range includes both ends, so three glyphs go away. The entries for 6 are dropped, 4 keeps
  // its number and 9 becomes 9 - 3 = 6.
  EXPECT_EQ(g.RemoveGlyphRange(5, 7, &font.list, 0), 1);
  EXPECT_EQ(g.firstPairs.count, 2);
  EXPECT_GE(g.FindKerningPair(4), 0);
  EXPECT_GE(g.FindKerningPair(6), 0);  // the old 9
  ASSERT_EQ(g.components->count, 2);
  EXPECT_EQ(g.components->data[0].glyph, 4);
  EXPECT_EQ(g.components->data[1].glyph, 6);

  GLYPH keep;
  AddComponentEntry(keep, Component(6, SHORTPOINT()));
  AddComponentEntry(keep, Component(9, SHORTPOINT()));
  // The reference to 6 is drawn as four nodes and leaves the list; the one to 9 stays a component
  // and becomes 6.
  keep.RemoveGlyphRange(5, 7, &font.list, 2);  // resolve the removed one into the outline
  EXPECT_EQ(keep.nodeCount, 4);
  ASSERT_EQ(keep.components->count, 1);
  EXPECT_EQ(keep.components->data[0].glyph, 6);

  GLYPH remapped;
  remapped.SetKerningPair(PAIR_REQUEST{1, -10, 0, 1, nullptr});
  remapped.SetKerningPair(PAIR_REQUEST{2, -20, 0, 1, nullptr});
  AddComponentEntry(remapped, Component(2, SHORTPOINT()));
  AddComponentEntry(remapped, Component(40, SHORTPOINT()));  // outside the map: kept
  // The map gives each old index its new one, with -1 for a removed glyph. Pair 1 disappears, and
  // pair 2 and component 2 both become 0.
  const int32_t map[3] = {0, -1, 0};
  EXPECT_EQ(remapped.RemapGlyphs(map, 3, &font.list, 0), 1);
  EXPECT_EQ(remapped.firstPairs.count, 1);
  EXPECT_EQ(remapped.firstPairs.data[0], 0);
  EXPECT_EQ(remapped.components->data[0].glyph, 0);
  EXPECT_EQ(remapped.components->data[1].glyph, 40);
}

TEST(GlyphBounds, EmptyComponentsSlantAndBarExtent) {
  OptionsForTest options;
  Glyphs font;
  AddRectangle(*font.Add(), 0, 0, 100, 200);
  GLYPH empty;
  BOX box;
  // A glyph with neither nodes nor components gives an empty box, not a box at the origin.
  empty.GetBounds(0, &box, &font.list, 0.0, 0);
  EXPECT_TRUE(box.IsEmpty());

  GLYPH g;
  AddRectangle(g, 0, 0, 10, 10);
  AddComponentEntry(g, Component(0, SHORTPOINT(300, 0)));
  g.GetBounds(0, &box, &font.list, 0.0, 0);
  // The component's rectangle ends at 300 + 100 and 200, beyond the glyph's own 10 by 10.
  EXPECT_TRUE(box.max.IsEqual(SHORTPOINT(400, 200)));
  g.GetBounds(0, &box, nullptr, 0.5, 0);  // without the list only the own outline, slanted
  // Slanting adds 0.5 * y to x, so the corner (10, 10) reaches x 15. The component cannot be found
  // without a list and adds nothing.
  EXPECT_TRUE(box.max.IsEqual(SHORTPOINT(15, 10)));

  int32_t min = 0, max = 0;
  // At height 100 the bar passes above the glyph's own rectangle, which ends at 10, and meets only
  // the component from 300 to 400. At 500 it meets nothing and the call returns 0.
  EXPECT_EQ(g.GetBarExtent(0, 100, &min, &max, &font.list), 1);
  EXPECT_EQ(min, 300);
  EXPECT_EQ(max, 400);
  EXPECT_EQ(g.GetBarExtent(0, 500, &min, &max, &font.list), 0);
}

// A closed path of two masters whose curves bulge past their ends on every side (the second
// master moved right by `spread` and wider).
void AddBulgingPath(CONTOUR& c, int32_t x, int32_t y, int32_t spread) {
  AddNode(c, kNodeMove, x, y, spread);
  // Takes both controls and the end relative to (x, y). The node stores the end first, so the
  // order of the arguments differs from the point indexes.
  const auto curve = [&](SHORTPOINT c1, SHORTPOINT c2, SHORTPOINT end) {
    NODE_BUFFER node;
    node.SetFlags(kNodeCubic);
    for (int32_t m = 0; m < c.masters; ++m) {
      const int32_t dx = m * spread;
      node.SetPoint(c.masters, SHORTPOINT(x + end.x + dx, y + end.y), m, 0);
      node.SetPoint(c.masters, SHORTPOINT(x + c1.x + dx, y + c1.y), m, 1);
      // The second control moves by twice the master's shift, so master 1 is not just master 0
      // moved sideways.
      node.SetPoint(c.masters, SHORTPOINT(x + c2.x + 2 * dx, y + c2.y), m, 2);
    }
    c.AppendNode(node);
  };
  // The controls reach left of 0, above 203, right of 301 and below 0, so a box taken from the end
  // points alone would be too small. The second curve ends at (0, 0) and closes the path.
  curve(SHORTPOINT(-37, 101), SHORTPOINT(263, 311), SHORTPOINT(301, 203));
  curve(SHORTPOINT(341, 97), SHORTPOINT(119, -83), SHORTPOINT(0, 0));
}

TEST(Components, DecomposeDrawsEachPartAsItsPlacedCopyWouldBeAppended) {
  // Each part drawn in lands as its placed copy (MakeGlyph) appended after the nodes before it,
  // with its stems placed and merged at that node: parts of curves, of a mask standing in for
  // the outline, with stems and links, placed past the 16-bit range, of another master count.
  Glyphs font;
  GLYPH* hinted = font.Add(2);  // 0: a bulging path with a stem in each master and a link
  AddBulgingPath(*hinted, 13, -7, 9);
  hinted->hints = new HINTS(2);
  hinted->hints->horizontal->At(0)[0] = STEM{-40, 33};
  hinted->hints->horizontal->At(0)[1] = STEM{7, 21};
  // Only master 1 is written here, and with a negative width, so the stems differ between masters
  // in sign as well as in size.
  hinted->hints->vertical->At(0)[1] = STEM{101, -20};
  hinted->hints->verticalLinks = new HintLinks();
  const HINT_LINK link{1, 3};
  hinted->hints->verticalLinks->Append(&link, 1);
  GLYPH* masked = font.Add(2);  // 1: a square whose mask stands in
  AddRectangle(*masked, 0, 0, 50, 50);
  masked->mask = new CONTOUR(2);
  AddBulgingPath(*masked->mask, -20, 40, 5);
  // With the flag set, the part is drawn from its mask instead of the square.
  masked->maskFlag = 1;
  AddRectangle(*font.Add(1), 0, 0, 10, 10);  // 2: one master only

  const COMPONENT parts[] = {Component(0, SHORTPOINT(517, -211)), Component(1, SHORTPOINT(31, 17), DPOINT(0.37, -1.61)),
                             Component(0, SHORTPOINT(-5, 8), DPOINT(-0.5, 2.25)),
                             Component(1, SHORTPOINT(30000, -30000), DPOINT(3.0, 3.0)),
                             Component(2, SHORTPOINT(9, 9))};  // last: the outline's failure stops further appends
  // The flag 4 brings the parts' stems and links along. Without it the composite must keep just
  // the stem it began with.
  for (uint32_t withHints : {0u, 4u}) {
    GLYPH composite(2);  // an outline and a stem of its own before the parts
    AddRectangle(composite, 1, 2, 3, 4);
    composite.hints = new HINTS(2);
    composite.hints->horizontal->At(0)[0] = STEM{5, 6};
    // The copy is made while the composite has no components yet, so parts reach it only through
    // the appends below.
    GLYPH expected(&composite);
    for (COMPONENT c : parts) {
      // Master 1 gets an offset of its own, which shows up any code that places both masters by
      // the offset of master 0.
      c.offsets[1] = c.offsets[1].Sum(SHORTPOINT(3, -4));
      AddComponentEntry(composite, c);
      std::unique_ptr<GLYPH> placed(c.MakeGlyph(&font.list));
      // The node count before the append is the offset by which the part's links are renumbered,
      // so it has to be read first.
      const int32_t before = expected.nodeCount;
      expected.AppendNodes(placed.get(), 0, placed->nodeCount);
      if (withHints != 0 && placed->hints != nullptr) expected.hints->Merge(placed->hints, before);
    }
    composite.DecomposeComponents(&font.list, 1 | withHints);
    ASSERT_EQ(composite.nodeCount, expected.nodeCount) << withHints;
    // The sizes must agree before the bytes are compared, because memcmp reads the expected length
    // from both buffers.
    ASSERT_EQ(composite.usedBytes, expected.usedBytes);
    EXPECT_EQ(std::memcmp(composite.nodes, expected.nodes, expected.usedBytes), 0) << withHints;
    // The failed append of the one-master part has to leave the same status on both sides.
    EXPECT_EQ(composite.status, expected.status);
    for (int32_t direction : {kHorizontal, kVertical}) {
      const HINTS_STEMS* got = composite.hints->Stems(direction);
      const HINTS_STEMS* want = expected.hints->Stems(direction);
      ASSERT_EQ(got->count, want->count) << withHints << " " << direction;
      // The stems of both masters lie one after the other in data, so two masters give count * 2
      // items.
      for (int32_t i = 0; i < want->count * 2; ++i) {
        EXPECT_EQ(got->data[i].position, want->data[i].position) << withHints << " " << direction << " " << i;
        EXPECT_EQ(got->data[i].width, want->data[i].width) << withHints << " " << direction << " " << i;
      }
      const HintLinks* gotLinks = composite.hints->Links(direction);
      const HintLinks* wantLinks = expected.hints->Links(direction);
      // Either both link lists are missing or both exist, so after this the loop may read them
      // side by side.
      ASSERT_EQ(gotLinks == nullptr, wantLinks == nullptr);
      for (int32_t i = 0; wantLinks != nullptr && i < wantLinks->count; ++i) EXPECT_EQ(gotLinks->data[i], wantLinks->data[i]);
    }
    ASSERT_EQ(composite.hints->program.count, expected.hints->program.count) << withHints;
    for (int32_t i = 0; i < expected.hints->program.count; ++i)
      EXPECT_EQ(std::memcmp(&composite.hints->program.data[i], &expected.hints->program.data[i], sizeof(HINTSTEP)), 0);
  }
}

TEST(GlyphBounds, ComponentsMeasureAsTheirPlacedCopies) {
  // A part's box is its referenced glyph's (its mask, when its mask flag is set) placed by the
  // component in the measured master: the box of the glyph with the part drawn in.
  Glyphs font;
  AddBulgingPath(*font.Add(2), 13, -7, 9);
  GLYPH* masked = font.Add(2);
  AddRectangle(*masked, 0, 0, 50, 50);
  masked->mask = new CONTOUR(2);
  AddBulgingPath(*masked->mask, -20, 40, 5);
  masked->maskFlag = 1;
  struct Case {
    int32_t glyph;
    SHORTPOINT offset;
    DPOINT scale;
    double slant;
  };
  const Case cases[] = {
      {0, SHORTPOINT(0, 0), DPOINT(1.0, 1.0), 0.0},     {0, SHORTPOINT(517, -211), DPOINT(1.0, 1.0), 0.0},
      {0, SHORTPOINT(31, 17), DPOINT(0.37, -1.61), 0.0}, {0, SHORTPOINT(-5, 8), DPOINT(1.3, 0.7), 0.21},
      {1, SHORTPOINT(40, 3), DPOINT(1.0, 1.0), 0.0},     {1, SHORTPOINT(-9, 22), DPOINT(-0.5, 2.25), -0.3},
  };
  for (const Case& c : cases) {
    // Master 5 does not exist in these two-master glyphs, but both ways of measuring still have to
    // agree on the box.
    for (int32_t m : {0, 1, 5}) {
      GLYPH composite(2);
      AddComponentEntry(composite, Component(c.glyph, c.offset, c.scale));
      composite.components->data[0].offsets[1] = composite.components->data[0].offsets[1].Sum(SHORTPOINT(3, -4));
      BOX got;
      composite.GetBounds(m, &got, &font.list, c.slant, 0);
      GLYPH drawn(&composite);
      // The copy has its parts drawn in and its list dropped, so it can be measured below without
      // a glyph list.
      drawn.DecomposeComponents(&font.list, 1);
      BOX expected;
      drawn.GetBounds(m, &expected, nullptr, c.slant, 0);
      // The box from the component list has to equal that of the drawn outline exactly, rounding
      // included, even for flipping scales and slants in either direction.
      EXPECT_TRUE(got.min.IsEqual(expected.min) && got.max.IsEqual(expected.max))
          << "glyph " << c.glyph << " offset " << c.offset.x << "," << c.offset.y << " master " << m << ": got "
          << got.min.x << " " << got.min.y << " " << got.max.x << " " << got.max.y << ", expected " << expected.min.x
          << " " << expected.min.y << " " << expected.max.x << " " << expected.max.y;
    }
  }
}

TEST(GlyphMerge, CopiesTheChosenPartsOnlyBetweenEqualMasterCounts) {
  GLYPH g;
  AddRectangle(g, 0, 0, 10, 10);
  GLYPH other;
  AddRectangle(other, 50, 50, 60, 70);
  other.advances[0] = SHORTPOINT(321, 0);
  other.label = 9;
  other.mask = new CONTOUR(1);
  AddNode(*other.mask, kNodeMove, 1, 1);
  EXPECT_EQ(g.Merge(nullptr, 0x1, -1, nullptr, nullptr, 0, 0), 0);
  // The bits choose which parts are copied: outline, advance, label and mask are all asked for and
  // checked one by one.
  g.Merge(&other, 0x0001 | 0x0008 | 0x8000 | 0x0400, -1, nullptr, nullptr, 0, 0);
  EXPECT_TRUE(PointOf(g, 0).IsEqual(SHORTPOINT(50, 50)));
  EXPECT_EQ(g.advances[0].x, 321);
  EXPECT_EQ(g.label, 9);
  ASSERT_NE(g.mask, nullptr);
  EXPECT_EQ(g.mask->nodeCount, 1);

  GLYPH two(2);
  // One master cannot fill two, so the outline is left out although its bit is set.
  two.Merge(&other, 0x0001 | 0x0008, -1, nullptr, nullptr, 0, 0);
  EXPECT_EQ(two.nodeCount, 0);
}

TEST(GlyphSwapMask, TwiceRestoresOutlineMaskAndAdvances) {
  OptionsForTest options;
  // With this option the mask has advances of its own, kept in maskOffsets, and the swap exchanges
  // them too: 500 and 400 change places.
  LibraryOptions()->maskOwnAdvances = 1;
  GLYPH g;
  AddRectangle(g, 0, 0, 10, 10);
  g.mask = new CONTOUR(1);
  AddNode(*g.mask, kNodeMove, 7, 7);
  g.advances[0] = SHORTPOINT(500, 0);
  g.maskOffsets[0] = SHORTPOINT(400, 0);
  g.SwapMask(0);
  // maskFlag tells which side is in nodes at the moment. The second swap clears it and puts
  // everything back.
  EXPECT_EQ(g.maskFlag, 1u);
  EXPECT_EQ(g.nodeCount, 1);
  EXPECT_EQ(g.mask->nodeCount, 4);
  EXPECT_EQ(g.advances[0].x, 400);
  g.SwapMask(0);
  EXPECT_EQ(g.maskFlag, 0u);
  EXPECT_EQ(g.nodeCount, 4);
  EXPECT_TRUE(PointOf(*g.mask, 0).IsEqual(SHORTPOINT(7, 7)));
  EXPECT_EQ(g.advances[0].x, 500);
  EXPECT_EQ(g.maskOffsets[0].x, 400);

  AddNode(*g.mask, kNodeMove, 9, 9);  // two paths against one
  g.UpdateMaskFlags();
  // The flags are masked down to these two bits so that others cannot disturb the check. One path
  // against two counts as compared but not compatible.
  EXPECT_EQ(g.flags & (kGlyphMaskCompared | kGlyphMaskCompatible), kGlyphMaskCompared);
  // After the outline is copied into the mask both have the same structure, so the second bit
  // joins the first.
  g.mask->CopyFrom(&g);
  g.UpdateMaskFlags();
  EXPECT_EQ(g.flags & (kGlyphMaskCompared | kGlyphMaskCompatible), kGlyphMaskCompared | kGlyphMaskCompatible);
}

TEST(GlyphApplyMask, ExchangesOutlineAndMaskOnlyForAGlyphWithAMask) {
  for (const bool withMask : {false, true}) {
    SCOPED_TRACE(withMask ? "with a mask" : "without a mask");
    GLYPH g;
    AddRectangle(g, 0, 0, 10, 10);
    if (withMask) {
      g.mask = new CONTOUR(1);
      AddNode(*g.mask, kNodeMove, 7, 7);
    }
    // The outline's four nodes and the mask's single one change places. Without a mask the call
    // leaves the outline and the flag alone, and does not create an empty mask.
    g.ApplyMask(0);
    EXPECT_EQ(g.maskFlag, withMask ? 1u : 0u);
    EXPECT_EQ(g.nodeCount, withMask ? 1 : 4);
    EXPECT_EQ(g.mask != nullptr, withMask) << "no mask is made for a glyph without one";
    g.ApplyMask(0);
    EXPECT_EQ(g.maskFlag, 0u);
    EXPECT_EQ(g.nodeCount, 4);
  }
}

}  // namespace
}  // namespace fontlib

namespace fontlib {
namespace {

TEST(GlyphCloseNearPaths, SnapsWithinTheCloseDistanceAndOpensNoMore) {
  OptionsForTest options;  // closeDistance 3
  struct Case {
    int32_t lastY;
    int changed;
    int32_t expectedLastY;
  } cases[] = {{3, 1, 0}, {4, 1, 4}};
  for (const Case& c : cases) {
    GLYPH g;
    AddNode(g, static_cast<uint16_t>(kNodeMove | kNodeMark), 0, 0);
    AddNode(g, kNodeLine, 100, 0);
    AddNode(g, kNodeLine, 0, c.lastY);
    // The result is 1 in both cases, since clearing the mark on the start node counts as a change
    // even when no point moves.
    EXPECT_EQ(g.CloseNearPaths(1), c.changed);
    EXPECT_EQ(PointOf(g, 2).y, c.expectedLastY);
    EXPECT_EQ(g.GetNode(0)->Flags() & kNodeMark, 0);
  }
  GLYPH two;
  AddNode(two, static_cast<uint16_t>(kNodeMove | kNodeMark), 0, 0);
  AddNode(two, kNodeLine, 0, 1);
  // A path of only two nodes is left alone, although its ends are just 1 apart.
  EXPECT_EQ(two.CloseNearPaths(1), 0);
  // Only paths with a selected node qualify when something is selected.
  GLYPH chosen;
  AddNode(chosen, static_cast<uint16_t>(kNodeMove | kNodeMark), 0, 0);
  AddNode(chosen, kNodeLine, 100, 0);
  AddNode(chosen, kNodeLine, 0, 2);
  // The selected start node makes the second path the only candidate. Both paths have a gap of 2,
  // so just the selection decides which of them closes.
  AddNode(chosen, static_cast<uint16_t>(kNodeMove | kNodeMark | kNodeSelected), 500, 0);
  AddNode(chosen, kNodeLine, 600, 0);
  AddNode(chosen, kNodeLine, 500, 2);
  EXPECT_EQ(chosen.CloseNearPaths(0), 1);
  EXPECT_EQ(PointOf(chosen, 2).y, 2);
  EXPECT_EQ(PointOf(chosen, 5).y, 0);
}

}  // namespace
}  // namespace fontlib
