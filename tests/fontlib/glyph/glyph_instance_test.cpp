// One-master instances, doubled and derived masters, and the point transforms of one master.
#include <gtest/gtest.h>

#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/library_helpers.h"
#include "tests/fontlib/glyph/glyph_builders.h"

namespace fontlib {
namespace {


// A glyph of n masters whose values in master m are the base values plus 10 * m (the outline
// a rectangle moved right by 10 * m), with a kerning pair, a component, a named point, an
// anchor, a stem and a guide.
GLYPH* MakeMasters(int32_t n) {
  // The caller owns the returned glyph and deletes it.
  auto* g = new GLYPH(n);
  AddRectangle(*g, 0, 0, 100, 200, 10);
  g->SetName("A", 0);
  std::vector<int16_t> values;
  for (int32_t m = 0; m < n; ++m) {
    g->advances[m] = SHORTPOINT(500 + 10 * m, 900);
    // Bottoms and kerning fall by 10 per master where the other positions grow, so rounding of
    // negative steps is covered too.
    g->bottoms[m] = static_cast<int16_t>(-100 - 10 * m);
    values.push_back(static_cast<int16_t>(-30 - 10 * m));
  }
  g->SetKerningPair(PAIR_REQUEST{4, values[0], 0, 0, values.data()});
  g->components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = 3;
  for (int32_t m = 0; m < n; ++m) {
    c.offsets[m] = SHORTPOINT(20 + 10 * m, 5);
    // Only the x scale differs between masters, by 1.0 each, and it must come through without
    // rounding.
    c.scales[m] = DPOINT(1.0 + m, 2.0);
  }
  g->components->Append(&c, 1);
  NAMED_POINT point;
  point.Init();
  SetString(&point.name, "top");
  for (int32_t m = 0; m < n; ++m) point.positions[m] = POINT(50 + 10 * m, 700);
  g->namedPoints.Append(&point, 1);
  g->layout = new GLYPH_LAYOUT();
  OT_LIST_RECORD* anchor = g->layout->anchors.At(0);
  anchor->Init();
  for (int32_t m = 0; m < n; ++m) anchor->positions[m] = POINT(60 + 10 * m, 650);
  // Stems and guides are sized by their own master count, which has to match the glyph's for the
  // entries written below.
  g->hints = new HINTS(n);
  g->guides = new HINTS2(n);
  for (int32_t m = 0; m < n; ++m) {
    g->hints->vertical->At(0)[m] = STEM{static_cast<int16_t>(10 * m), 80};
    g->guides->horizontal->At(0)[m] = GUIDE{static_cast<int16_t>(300 + 10 * m), 0};
  }
  return g;
}

TEST(GlyphInstance, PickedMasterTakesEveryPartOfThatMaster) {
  GLYPH* source = MakeMasters(3);
  // Master 2 is the third one, so the expected numbers are the base values plus 20: 100 + 20 for
  // the node's x, 500 + 20 for the advance, and -100 - 20 for the bottom.
  GLYPH one(source, 2, nullptr);
  EXPECT_EQ(one.masters, 1);
  ASSERT_EQ(one.nodeCount, 4);
  EXPECT_TRUE(PointOf(one, 1, 0).IsEqual(SHORTPOINT(120, 0)));
  EXPECT_EQ(one.advances[0].x, 520);
  EXPECT_EQ(one.bottoms[0], -120);
  // The pair is looked up by its partner glyph 4, and its value -30 - 20 now sits in master 0, the
  // only one left.
  EXPECT_EQ(one.GetKerningValue(one.FindKerningPair(4), 0, nullptr), -50);
  ASSERT_NE(one.components, nullptr);
  EXPECT_TRUE(one.components->data[0].offsets[0].IsEqual(SHORTPOINT(40, 5)));
  EXPECT_EQ(one.components->data[0].scales[0].x, 3.0);
  EXPECT_EQ(one.namedPoints.data[0].positions[0].x, 70);
  EXPECT_STREQ(one.namedPoints.data[0].name, "top");
  // The anchor's own x value must follow the picked master (60 + 20), as well as its list of
  // positions.
  EXPECT_EQ(one.layout->anchors.data[0].x.value, 80);
  EXPECT_EQ(one.hints->vertical->At(0)[0].position, 20);
  EXPECT_EQ(one.guides->horizontal->At(0)[0].position, 320);
  EXPECT_STREQ(one.GetName(), "A");
  delete source;
}

TEST(GlyphInstance, BlendRoundsHalvesDownExceptScales) {
  GLYPH* source = MakeMasters(3);
  // The odd sums of 500 and 501, and of 10 and 11, put the blended values exactly on a half.
  source->advances[0].x = 500;
  source->advances[1].x = 501;
  source->components->data[0].offsets[0].x = 10;
  source->components->data[0].offsets[1].x = 11;
  source->components->data[0].scales[0].x = 1.0;
  source->components->data[0].scales[1].x = 2.0;
  MM_WEIGHTS w(3);
  w.x[0] = w.y[0] = 0.5;
  w.x[1] = w.y[1] = 0.5;
  // The third master has no weight, so its larger values must not show in any result. The weights
  // sum to 1 on both axes.
  w.x[2] = w.y[2] = 0.0;
  GLYPH one(source, -1, &w);
  EXPECT_EQ(one.advances[0].x, 500);                                      // 500.5
  EXPECT_EQ(one.components->data[0].offsets[0].x, 10);                    // 10.5
  EXPECT_DOUBLE_EQ(one.components->data[0].scales[0].x, 1.5);
  EXPECT_EQ(one.GetKerningValue(0, 0, nullptr), -35);                     // -35
  // Node 1 stands at x 100 and 110 in the two weighted masters, and half of each gives 105.
  EXPECT_TRUE(PointOf(one, 1, 0).IsEqual(SHORTPOINT(105, 0)));                 // 104.5 and 105.5 sum
  delete source;
}

TEST(GlyphInstance, BlendWithoutWeightsStopsAtTheComponents) {
  GLYPH* source = MakeMasters(2);
  // No master is picked and no weights are given. The glyph is still constructed, but the advance
  // stays 0 and neither the components nor the name are carried over.
  GLYPH one(source, -1, nullptr);
  EXPECT_EQ(one.components, nullptr);
  EXPECT_EQ(one.GetName(), nullptr);
  EXPECT_EQ(one.advances[0].x, 0);
  delete source;
}

TEST(GlyphInstance, CopyConstructorIsDeep) {
  GLYPH* source = MakeMasters(2);
  GLYPH copy(source);
  // The source goes away before the copy is read, so a part shared between the two would show up
  // here as freed memory.
  delete source;
  EXPECT_EQ(copy.masters, 2);
  EXPECT_EQ(copy.nodeCount, 4);
  EXPECT_EQ(copy.advances[1].x, 510);
  EXPECT_STREQ(copy.namedPoints.data[0].name, "top");
}

TEST(GlyphDoubleMasters, RepeatsEveryMasterAndStopsAtSixteen) {
  // Eight masters is the largest count that can be doubled, since the result then reaches the
  // limit of sixteen.
  for (int32_t n : {1, 2, 8}) {
    GLYPH* source = MakeMasters(n);
    GLYPH* d = source->DoubleMasters();
    ASSERT_NE(d, nullptr) << n;
    EXPECT_EQ(d->masters, 2 * n);
    for (int32_t j = 0; j < n; ++j) {
      // Master n + j repeats master j: with n = 2, masters 2 and 3 repeat 0 and 1.
      EXPECT_TRUE(PointOf(*d, 2, n + j).IsEqual(PointOf(*source, 2, j)));
      EXPECT_EQ(d->advances[n + j].x, source->advances[j].x);
      EXPECT_EQ(d->GetKerningValue(0, n + j, nullptr), source->GetKerningValue(0, j, nullptr));
      EXPECT_TRUE(d->components->data[0].offsets[n + j].IsEqual(source->components->data[0].offsets[j]));
      EXPECT_EQ(d->namedPoints.data[0].positions[n + j].x, source->namedPoints.data[0].positions[j].x);
      EXPECT_EQ(d->hints->vertical->At(0)[n + j].position, source->hints->vertical->At(0)[j].position);
      EXPECT_EQ(d->guides->horizontal->At(0)[n + j].position, source->guides->horizontal->At(0)[j].position);
    }
    delete d;
    delete source;
  }
  GLYPH sixteen(16);
  // Doubling sixteen masters would need 32, so the call returns null instead of a glyph.
  EXPECT_EQ(sixteen.DoubleMasters(), nullptr);
}

TEST(GlyphDeriveMasters, InterpolatesEveryPartBetweenPairs) {
  GLYPH* source = MakeMasters(4);
  source->advances[0].x = 100;
  source->advances[1].x = 201;
  // Each point serves as a pair of master numbers: x is the master at t = 0 and y the one at t =
  // 1. Every pair yields one master of the result.
  const POINT half[1] = {POINT(0, 1)};
  GLYPH* d = source->DeriveMasters(1, half, 0.5);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->advances[0].x, 150);  // 100 + R(50.5)

  const POINT pairs[2] = {POINT(0, 1), POINT(2, 3)};
  // The ends 0.0 and 1.0 must give back the paired masters themselves, and 0.25 puts the step of
  // 10 on the half 2.5.
  for (double t : {0.0, 0.25, 1.0}) {
    GLYPH* g = source->DeriveMasters(2, pairs, t);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->masters, 2);
    ASSERT_EQ(g->nodeCount, source->nodeCount);
    for (int32_t i = 0; i < g->nodeCount; ++i) EXPECT_EQ(g->GetNode(i)->Flags(), source->GetNode(i)->Flags());
    // Every per-master value of the fixture grows by 10 per master.
    const int32_t step = RoundToInt(10 * t);
    // Result master 0 starts from source master 0 and result master 1 from source master 2, which
    // explains the bases 100 and 120.
    EXPECT_EQ(PointOf(*g, 1, 0).x, 100 + step);
    EXPECT_EQ(PointOf(*g, 1, 1).x, 120 + step);
    // The negative step needs its own rounding: at t = 0.25 the positive step is 2 but this one is
    // -3, so the value is -53.
    EXPECT_EQ(g->GetKerningValue(0, 1, nullptr), -50 + RoundToInt(-10 * t));  // halves go down
    EXPECT_EQ(g->components->data[0].offsets[1].x, 40 + step);
    EXPECT_DOUBLE_EQ(g->components->data[0].scales[1].x, 3.0 + t);
    EXPECT_EQ(g->namedPoints.data[0].positions[1].x, 70 + step);
    EXPECT_EQ(g->layout->anchors.data[0].positions[1].x, 80 + step);
    EXPECT_EQ(g->hints->vertical->At(0)[1].position, 20 + step);
    EXPECT_EQ(g->guides->horizontal->At(0)[1].position, 320 + step);
    delete g;
  }
  delete d;
  GLYPH single(1);
  // A glyph with one master has no second master to pair with, and a request for zero pairs is
  // refused in the same way.
  EXPECT_EQ(single.DeriveMasters(1, half, 0.5), nullptr);
  EXPECT_EQ(source->DeriveMasters(0, half, 0.5), nullptr);
  delete source;
}

TEST(GlyphDeriveMasters, EmptyKerningListGetsNoValueBlockAndStrikesSurvive) {
  GLYPH g(2);
  // The value block exists although no pair was ever entered.
  g.firstValues = new KERNVALUES(2, true);
  BITMAP_STRIKE strike;
  strike.Init();
  strike.size = 12;
  strike.image = new IMAGE();
  g.strikes.Append(&strike, 1);
  const POINT pairs[1] = {POINT(0, 1)};
  GLYPH* d = g.DeriveMasters(1, pairs, 0.5);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->firstValues, nullptr);
  // The caller replaces the glyph by the derived one: the strikes must survive that.
  g.Assign(d);
  // The derived glyph is deleted before the check, so the strikes found afterwards have to belong
  // to g itself.
  delete d;
  ASSERT_EQ(g.strikes.count, 1);
  EXPECT_EQ(g.strikes.data[0].size, 12);
  GLYPH* doubled = g.DoubleMasters();
  ASSERT_NE(doubled, nullptr);
  EXPECT_EQ(doubled->strikes.count, 1);
  delete doubled;
}

TEST(HintRecords, DoublingRepeatsTheMastersAndKeepsLinksAndProgram) {
  HINTS h(2);
  h.horizontal->At(0)[0] = STEM{10, 20};
  h.horizontal->At(0)[1] = STEM{30, 40};
  h.horizontalLinks = new HintLinks();
  HINT_LINK link{1, 2};
  h.horizontalLinks->Append(&link, 1);
  HINTSTEP step;
  step.Set(kStepHorizontal, 0);
  h.program.Append(&step, 1);
  HINTS* d = h.DoubleMasters();
  EXPECT_EQ(d->masters, 4);
  // Masters 2 and 3 repeat 0 and 1. Links and steps are not stored per master, so their counts
  // stay at 1.
  EXPECT_TRUE(d->horizontal->At(0)[2].IsSame(STEM{10, 20}));
  EXPECT_TRUE(d->horizontal->At(0)[3].IsSame(STEM{30, 40}));
  EXPECT_EQ(d->horizontalLinks->count, 1);
  EXPECT_EQ(d->program.count, 1);
  delete d;
}

TEST(GlyphTransforms, RoundingOfEachTransform) {
  struct Case {
    // The four transforms share one signature, which lets a table of member pointers drive them.
    // The meaning of k0 and k1 depends on the transform.
    int (GLYPH::*transform)(int32_t, const double*, const SHORTPOINT&, uint32_t);
    double k0, k1;
    SHORTPOINT reference;
    int16_t x;          // the point's x before
    int16_t expected;   // and after
  } cases[] = {
      {&GLYPH::ScaleMaster, 0.5, 0.5, SHORTPOINT(0, 0), 3, 1},     // 1.5 rounds down
      {&GLYPH::ScaleMaster, 0.5, 0.5, SHORTPOINT(0, 0), -3, -2},   // -1.5 rounds down
      {&GLYPH::SkewMaster, -0.27, 0.0, SHORTPOINT(0, 0), 0, -2},   // -2.7 truncates
      {&GLYPH::MoveMaster, 0.0, 0.0, SHORTPOINT(7, 0), 3, 10},
      {&GLYPH::RotateMaster, 1.0, 0.0, SHORTPOINT(0, 0), 3, -10},  // 90 degrees: x' = -y
  };
  for (const Case& c : cases) {
    GLYPH g(2);
    // The y of 10 is what skewing and rotating turn into x: -0.27 * 10 = -2.7 is cut to -2, and a
    // sine of 1 gives -10. Moving ignores k0 and k1 and adds the reference: 3 + 7 = 10.
    AddNode(g, kNodeMove, c.x, 10);
    const double parameters[2] = {c.k0, c.k1};
    EXPECT_EQ((g.*c.transform)(1, parameters, c.reference, 0), 1);
    EXPECT_EQ(PointOf(g, 0, 1).x, c.expected) << c.x;
    EXPECT_EQ(PointOf(g, 0, 0).x, c.x) << "master 0 is left alone";
  }
}

TEST(GlyphReverseContours, MapsPhantomPointsAfterTheNodes) {
  GLYPH empty;
  empty.ReverseContours();
  EXPECT_EQ(empty.nodeCount, 0);

  GLYPH g;
  AddRectangle(g, 0, 0, 100, 100);
  g.highlightNode = 1;
  g.hints = new HINTS(1);
  g.hints->horizontalLinks = new HintLinks();
  // Phantom points are numbered directly after the nodes, so with four nodes they are 4 and 5.
  // Reversal renumbers the nodes and must leave these two as they are.
  HINT_LINK phantom{4, 5};  // the two phantom points
  g.hints->horizontalLinks->Append(&phantom, 1);
  g.ReverseContours();
  // The former last node now comes first.
  EXPECT_TRUE(PointOf(g, 0, 0).IsEqual(SHORTPOINT(0, 100)));
  EXPECT_EQ(g.hints->horizontalLinks->data[0].first, 4);
  EXPECT_EQ(g.hints->horizontalLinks->data[0].second, 5);
}

TEST(GlyphMakeExtremes, ReportsWhetherNodesWereAdded) {
  GLYPH g;
  AddNode(g, kNodeMove, 0, 0);
  NODE_BUFFER arc;
  arc.SetFlags(kNodeCubic);
  // Point 0 of a cubic node is its end and points 1 and 2 are its controls. The arc runs from (0,
  // 0) to (200, 0) and peaks halfway at y 150, a place without a node.
  arc.SetPoint(1, SHORTPOINT(200, 0), 0, 0);
  arc.SetPoint(1, SHORTPOINT(0, 200), 0, 1);
  arc.SetPoint(1, SHORTPOINT(200, 200), 0, 2);
  g.AppendNode(arc);
  EXPECT_EQ(g.MakeExtremes(0, 0.2), 1);
  const int32_t after = g.nodeCount;
  EXPECT_GT(after, 2);
  // The peak already has its node after the first call, so a second one changes nothing and
  // returns 0.
  EXPECT_EQ(g.MakeExtremes(0, 0.2), 0);
  EXPECT_EQ(g.nodeCount, after);
}

TEST(GlyphConverters, SeveralMastersStayCompatibleBothWays) {
  GLYPH g(2);
  AddNode(g, kNodeMove, 0, 0, 50);
  NODE_BUFFER cubic;
  cubic.SetFlags(kNodeCubic);
  // The masters differ in shape, not just in place, so a split chosen for one master alone would
  // not do for both.
  for (int32_t m = 0; m < 2; ++m) {
    cubic.SetPoint(2, SHORTPOINT(400 + 100 * m, 0), m, 0);
    cubic.SetPoint(2, SHORTPOINT(0, 300 + 50 * m), m, 1);
    cubic.SetPoint(2, SHORTPOINT(400, 300 - 80 * m), m, 2);
  }
  g.AppendNode(cubic);
  g.ToQuadratic();
  EXPECT_FALSE(g.HasCubic());
  EXPECT_TRUE(g.HasQuadratic());
  const int32_t quadraticNodes = g.nodeCount;
  g.ToCubic();
  EXPECT_FALSE(g.HasQuadratic());
  EXPECT_TRUE(g.HasCubic());
  EXPECT_GE(g.nodeCount, 2);
  // Converting back may join quadratic nodes but must not end with more nodes than it started
  // from.
  EXPECT_LE(g.nodeCount, quadraticNodes);
  // The end point survives both conversions in both masters.
  EXPECT_TRUE(PointOf(g, g.nodeCount - 1, 0).IsEqual(SHORTPOINT(400, 0)));
  EXPECT_TRUE(PointOf(g, g.nodeCount - 1, 1).IsEqual(SHORTPOINT(500, 0)));
}

TEST(GlyphConverters, SeveralMasterQuadraticRunBecomesElevatedCubics) {
  GLYPH g(2);
  AddNode(g, kNodeMove, 0, 0, 30);
  // A quadratic node holds only a control point. Between two in a row the curve passes through
  // their midpoint, here (60, 60), and the line node behind them gives the end of the run.
  AddNode(g, kNodeQuadratic, 30, 60, 30);
  AddNode(g, kNodeQuadratic, 90, 60, 30);
  AddNode(g, kNodeLine, 120, 0, 30);
  g.hints = new HINTS(2);
  g.hints->verticalLinks = new HintLinks();
  HINT_LINK link{0, 3};
  g.hints->verticalLinks->Append(&link, 1);
  g.ToCubic();
  // Four nodes become three because the line node is absorbed as the end of the second cubic.
  ASSERT_EQ(g.nodeCount, 3);  // move, cubic to the implied (60, 60), cubic to (120, 0)
  for (int32_t m = 0; m < 2; ++m) {
    const int32_t dx = 30 * m;
    EXPECT_TRUE(PointOf(g, 1, m, 0).IsEqual(SHORTPOINT(60 + dx, 60)));
    // The controls move two thirds of the way from each end to the quadratic control (30, 60): (0,
    // 0) gives (20, 40), and (60, 60) gives (40, 60).
    EXPECT_TRUE(PointOf(g, 1, m, 1).IsEqual(SHORTPOINT(20 + dx, 40)));  // 0 + 2/3 * 30
    EXPECT_TRUE(PointOf(g, 1, m, 2).IsEqual(SHORTPOINT(40 + dx, 60)));  // 60 + 2/3 * (30 - 60)
    EXPECT_TRUE(PointOf(g, 2, m, 0).IsEqual(SHORTPOINT(120 + dx, 0)));
  }
  EXPECT_EQ(g.hints->verticalLinks->data[0].second, 2);  // the line end is node 2 now
}

}  // namespace
}  // namespace fontlib
