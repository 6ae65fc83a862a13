/*
 * Checks the pair lists and component references of glyphs that hold values per master. A
 * PAIR_REQUEST goes to the first list through SetKerningPair or to the second through
 * SetPairValue2, and the tests read back the order of the partners and the stored values.
 * PAIR_INDEX makes the same changes by another route, so its tests change twin glyphs in step and
 * compare them, with the glyph's own calls as the reference. The zero-pair option is library-wide,
 * so a test that changes it holds a ScopedLibraryOptions for as long as the setting must last.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/pair_index.h"
#include "fontlib/glyph/view_context.h"

namespace fontlib {
namespace {

// Library options for one test, gone afterwards.
struct ScopedLibraryOptions {
  ScopedLibraryOptions() { CreateLibraryOptions(); }
  // Runs also when a failed ASSERT leaves the test early, so a changed option does not reach the
  // next test.
  ~ScopedLibraryOptions() { DestroyLibraryOptions(); }
};

std::vector<int16_t> Values(const GLYPH& g, int32_t pair) {
  std::vector<int16_t> v;
  for (int32_t m = 0; m < g.masters; ++m) v.push_back(static_cast<int16_t>(g.GetKerningValue(pair, m, nullptr)));
  return v;
}

TEST(Kerning, NewPairTakesTheOtherMastersFromTheRequest) {
  GLYPH g(3);
  const int16_t others[3] = {10, 0, 30};
  // Master 1 takes the request's 20 and the others take their entries of the array; the array's
  // own entry for master 1, 0, is not used.
  g.SetKerningPair(PAIR_REQUEST{7, 20, 1, 0, others});
  ASSERT_EQ(g.FindKerningPair(7), 0);
  EXPECT_EQ(Values(g, 0), (std::vector<int16_t>{10, 20, 30}));
  // With the fourth field set and no array, a new pair gets the value in all its masters: -5 three
  // times.
  g.SetKerningPair(PAIR_REQUEST{8, -5, 0, 1, nullptr});
  EXPECT_EQ(Values(g, 1), (std::vector<int16_t>{-5, -5, -5}));
  g.SetKerningPair(PAIR_REQUEST{7, kNoKerningValue, 2, 1, nullptr});
  EXPECT_EQ(Values(g, 0), (std::vector<int16_t>{10, 20, 30}));
  g.SetKerningPair(PAIR_REQUEST{7, 44, 2, 1, nullptr});  // an existing pair: one master only
  EXPECT_EQ(Values(g, 0), (std::vector<int16_t>{10, 20, 44}));
  EXPECT_EQ(g.GetKerningValue(0, -1, nullptr), 10);  // no weights: master 0
  MM_WEIGHTS w(3);
  w.SetSingleMaster(2);
  EXPECT_EQ(g.GetKerningValue(0, -1, &w), 44);
  EXPECT_EQ(g.GetKerningValue(5, 0, nullptr), 0);
  EXPECT_EQ(g.GetKerningValue(-1, 0, nullptr), 0);
}

TEST(Kerning, ValuesSaturateAndUnknownMastersAreRefused) {
  struct Case {
    int32_t value, master;
    std::vector<int16_t> stored;  // empty: no pair made
  } cases[] = {
      {87758, 0, {32767, 0}},    // would wrap round to the no-value mark
      {-87758, 1, {0, -32768}},
      {32767, 0, {32767, 0}},
      {-32769, 0, {-32768, 0}},
      {40, 2, {}},               // past the glyph's two masters: nothing written
      {40, 16, {}},
      {40, -1, {40, 0}},         // negative: the first master
  };
  for (const Case& c : cases) {
    GLYPH g(2);
    g.SetKerningPair(PAIR_REQUEST{3, c.value, c.master, 0, nullptr});
    // Both lists must clamp and refuse alike, so each case goes into each of them.
    g.SetPairValue2(PAIR_REQUEST{3, c.value, c.master, 0, nullptr});
    if (c.stored.empty()) {
      EXPECT_EQ(g.FindKerningPair(3), -1) << c.value << " @" << c.master;
      EXPECT_EQ(g.FindPair2(3), -1) << c.value << " @" << c.master;
      continue;
    }
    ASSERT_EQ(g.FindKerningPair(3), 0) << c.value << " @" << c.master;
    EXPECT_EQ(Values(g, 0), c.stored) << c.value << " @" << c.master;
    EXPECT_EQ(g.GetPairValue2(0, c.master < 0 ? 0 : c.master, nullptr), c.stored[c.master < 0 ? 0 : c.master]);
  }
  GLYPH g(2);
  g.SetKerningPair(PAIR_REQUEST{3, 5, 0, 0, nullptr});
  g.SetKerningPair(PAIR_REQUEST{3, 9, 2, 0, nullptr});  // an existing pair, an unknown master
  EXPECT_EQ(Values(g, 0), (std::vector<int16_t>{5, 0}));
}

TEST(Kerning, ZeroValuesKeepOrDropPairs) {
  {
    GLYPH g(2);
    g.SetKerningPair(PAIR_REQUEST{3, 0, 0, 0, nullptr});
    EXPECT_EQ(g.FindKerningPair(3), 0);  // zero pairs are kept by default
  }
  ScopedLibraryOptions options;
  LibraryOptions()->dropZeroPairs = 1;
  GLYPH g(2);
  g.SetKerningPair(PAIR_REQUEST{3, 0, 0, 0, nullptr});
  EXPECT_EQ(g.FindKerningPair(3), -1);
  // Master 1 gets -40 and the new pair's other master is 0, so the pair hangs on master 1 alone:
  // it goes once that value is 0 too.
  g.SetKerningPair(PAIR_REQUEST{3, -40, 1, 0, nullptr});
  g.SetKerningPair(PAIR_REQUEST{3, 0, 0, 0, nullptr});  // master 1 still holds -40
  EXPECT_EQ(Values(g, 0), (std::vector<int16_t>{0, -40}));
  g.SetKerningPair(PAIR_REQUEST{3, 0, 1, 0, nullptr});
  EXPECT_EQ(g.FindKerningPair(3), -1);
  EXPECT_EQ(g.firstPairs.count, 0);
  // Dropping the last pair empties the value block but keeps it, so a null block is not the test
  // for an empty list.
  EXPECT_NE(g.firstValues, nullptr);
  EXPECT_EQ(g.firstValues->count, 0);
}

TEST(Kerning, ClearingRemovalAndTheSecondList) {
  GLYPH one;
  one.SetKerningPair(PAIR_REQUEST{1, 5, 0, 0, nullptr});
  // With one master, clearing its values leaves nothing to keep, so the list and its value block
  // both go.
  one.ClearMasterValues(0);
  EXPECT_EQ(one.firstPairs.count, 0);
  EXPECT_EQ(one.firstValues, nullptr);

  GLYPH g(2);
  g.SetKerningPair(PAIR_REQUEST{1, 5, 0, 1, nullptr});
  g.SetKerningPair(PAIR_REQUEST{2, 0, 0, 1, nullptr});
  g.SetKerningPair(PAIR_REQUEST{3, 7, 1, 0, nullptr});
  // The pairs hold 5 5, 0 0 and 0 7: only partner 2 is zero in both masters, and partner 3 moves
  // up to position 1.
  g.RemoveEmptyPairs();
  EXPECT_EQ(g.firstPairs.count, 2);
  EXPECT_EQ(g.FindKerningPair(3), 1);
  g.ClearMasterValues(0);
  EXPECT_EQ(Values(g, 0), (std::vector<int16_t>{0, 5}));
  // The argument is a partner, not a position: position 1 holds partner 3, which must survive.
  g.RemovePair(1);
  EXPECT_EQ(g.FindKerningPair(3), 0);

  g.SetPairValue2(PAIR_REQUEST{9, -30, 0, 1, nullptr});
  EXPECT_EQ(g.FindPair2(9), 0);
  EXPECT_EQ(g.FindKerningPair(9), -1);
  BOX_SCALE scaling;
  scaling.xScale = 0.5;
  VIEW_CONTEXT view;
  view.scaling = &scaling;
  // Half of -30. A partner without a pair gives the no-value mark instead, which keeps it apart
  // from a stored 0.
  EXPECT_EQ(g.GetPairValue2ForView(view, 9), -15);
  EXPECT_EQ(g.GetPairValue2ForView(view, 8), kNoKerningValue);
  g.ClearSecondPairs();
  EXPECT_EQ(g.secondValues, nullptr);
}

// Two glyphs changed alike, one by its own calls and one through the index, must end with the
// same lists after every step: pair order, values per master, and the pair each partner finds.
TEST(Kerning, AnIndexedRunOfChangesEqualsTheGlyphsOwnCalls) {
  for (const int list : {0, 1}) {
    for (const bool dropZero : {false, true}) {
      ScopedLibraryOptions options;
      LibraryOptions()->dropZeroPairs = dropZero ? 1 : 0;
      // Glyph 0 starts with pairs, two of them for one partner after a renumbering; glyph 1
      // starts with no pair block.
      GLYPH own[2] = {GLYPH(3), GLYPH(3)};
      GLYPH indexed[2] = {GLYPH(3), GLYPH(3)};
      // The start pairs 4, 5, 3, 1 become 4, 3, 3, 1, so both routes must choose the same one of
      // the two pairs for partner 3.
      const int32_t merge[] = {0, 1, 2, 3, 4, 3};  // partner 5 becomes a second partner 3
      for (GLYPH* g : {&own[0], &indexed[0]}) {
        for (int32_t partner : {4, 5, 3, 1}) {
          const PAIR_REQUEST start{partner, 10 * partner, 0, 1, nullptr};
          list == 0 ? g->SetKerningPair(start) : g->SetPairValue2(start);
        }
        g->RemapPairGlyphs(merge, 6);
      }
      // The index is made after the direct calls above; from here on the indexed glyphs change
      // only through it.
      PAIR_INDEX index(list);
      // Compares partner order, values and lookups of both twins. An ASSERT here returns from the
      // lambda only, so the step loop asks HasFatalFailure to stop at the first difference.
      auto same = [&](int step) {
        for (int k = 0; k < 2; ++k) {
          const ITEMARRAY<int32_t>& a = list == 0 ? own[k].firstPairs : own[k].secondPairs;
          const ITEMARRAY<int32_t>& b = list == 0 ? indexed[k].firstPairs : indexed[k].secondPairs;
          ASSERT_EQ(std::vector<int32_t>(a.data, a.data + a.count), std::vector<int32_t>(b.data, b.data + b.count))
              << "step " << step << ", glyph " << k;
          for (int32_t pair = 0; pair < a.count; ++pair) {
            for (int32_t m = 0; m < 3; ++m) {
              ASSERT_EQ(list == 0 ? own[k].GetKerningValue(pair, m, nullptr) : own[k].GetPairValue2(pair, m, nullptr),
                        list == 0 ? indexed[k].GetKerningValue(pair, m, nullptr)
                                  : indexed[k].GetPairValue2(pair, m, nullptr))
                  << "step " << step << ", glyph " << k << ", pair " << pair << ", master " << m;
            }
          }
          for (int32_t partner = 0; partner < 8; ++partner) {
            ASSERT_EQ(list == 0 ? own[k].FindKerningPair(partner) : own[k].FindPair2(partner),
                      index.Find(&indexed[k], partner))
                << "step " << step << ", glyph " << k << ", partner " << partner;
          }
        }
      };
      same(-1);
      // A zero can drop a pair, 40000 saturates to 32767, and the mark must change nothing.
      const int32_t values[] = {0, 7, -20, 0, 40000, kNoKerningValue};
      const int16_t others[] = {1, 2, 3};
      uint32_t seed = 12345;
      // A fixed seed and 32-bit wraparound repeat the same steps on each run and platform, so the
      // step number in a failure can be replayed. The upper bits are used because the low bits of
      // such a generator repeat after short periods.
      auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
      };
      for (int step = 0; step < 400; ++step) {
        const int k = static_cast<int>(next(2));
        const auto partner = static_cast<int32_t>(next(8));
        // About one step in five removes, and the partner may have no pair, which both routes must
        // take alike.
        if (next(5) == 0) {
          list == 0 ? own[k].RemovePair(partner) : own[k].RemovePair2(partner);
          index.Remove(&indexed[k], partner);
        } else {
          // Masters run from -1, taken as the first, to 3, one past the last and refused. Braces
          // evaluate left to right, so the order of the calls to next is fixed.
          const PAIR_REQUEST request{partner, values[next(6)], static_cast<int32_t>(next(5)) - 1,
                                     static_cast<int32_t>(next(3) == 0), next(2) == 0 ? others : nullptr};
          list == 0 ? own[k].SetKerningPair(request) : own[k].SetPairValue2(request);
          index.Set(&indexed[k], request);
        }
        same(step);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A run of pairs with rising partners set through the index in one step ends as the same
// pairs set one by one by the glyph's own calls: into an empty list (taken at once) and into
// one holding pairs; values saturate, zeroes stay or go with the option, no-value marks set
// nothing, other masters are 0, and a run that sets nothing makes no pair block.
TEST(Kerning, AnAscendingRunEqualsTheGlyphsOwnCalls) {
  struct Run {
    std::vector<int32_t> partners, values;
  };
  // Taken in turn, partner 6 gets -20 and then 0, so with zero pairs dropped the second run
  // removes a pair that the first one made; the third run sets nothing.
  const std::vector<Run> runs = {{{1, 4, 6, 9, 12}, {0, 7, -20, 40000, kNoKerningValue}},
                                 {{2, 6, 13}, {5, 0, -40000}},
                                 {{3}, {kNoKerningValue}}};
  for (const int list : {0, 1}) {
    for (const bool dropZero : {false, true}) {
      for (const int32_t masters : {1, 3}) {
        for (const bool startWithPairs : {false, true}) {
          // Starting at each run in turn lets each one meet the list in its first state, empty or
          // with two pairs.
          for (size_t first = 0; first < runs.size(); ++first) {
            SCOPED_TRACE(::testing::Message() << "list " << list << " drop " << dropZero << " masters " << masters
                                              << " start " << startWithPairs << " first run " << first);
            ScopedLibraryOptions options;
            LibraryOptions()->dropZeroPairs = dropZero ? 1 : 0;
            GLYPH own(masters), indexed(masters);
            auto set = [&](GLYPH& g, int32_t partner, int32_t value) {
              const PAIR_REQUEST request{partner, value, 0, 0, nullptr};
              list == 0 ? g.SetKerningPair(request) : g.SetPairValue2(request);
            };
            if (startWithPairs) {
              for (GLYPH* g : {&own, &indexed}) {
                set(*g, 9, 30);
                set(*g, 4, -10);
              }
            }
            PAIR_INDEX index(list);
            for (size_t r = first; r < runs.size(); ++r) {
              for (size_t i = 0; i < runs[r].partners.size(); ++i) set(own, runs[r].partners[i], runs[r].values[i]);
              index.SetAscending(&indexed, runs[r].partners, runs[r].values);
            }
            const ITEMARRAY<int32_t>& a = list == 0 ? own.firstPairs : own.secondPairs;
            const ITEMARRAY<int32_t>& b = list == 0 ? indexed.firstPairs : indexed.secondPairs;
            ASSERT_EQ(std::vector<int32_t>(a.data, a.data + a.count), std::vector<int32_t>(b.data, b.data + b.count));
            // Equal partner lists do not show this: an empty list may have a value block or none,
            // and both routes must agree on that too.
            EXPECT_EQ((list == 0 ? own.firstValues : own.secondValues) == nullptr,
                      (list == 0 ? indexed.firstValues : indexed.secondValues) == nullptr);
            auto value = [&](const GLYPH& g, int32_t pair, int32_t m) {
              return list == 0 ? g.GetKerningValue(pair, m, nullptr) : g.GetPairValue2(pair, m, nullptr);
            };
            for (int32_t pair = 0; pair < a.count; ++pair) {
              for (int32_t m = 0; m < masters; ++m) {
                EXPECT_EQ(value(own, pair, m), value(indexed, pair, m)) << "pair " << pair << ", master " << m;
              }
            }
            // Goes past 13, the highest partner used, to cover partners without a pair.
            for (int32_t partner = 0; partner < 16; ++partner) {
              const int32_t found = list == 0 ? own.FindKerningPair(partner) : own.FindPair2(partner);
              EXPECT_EQ(found, index.Find(&indexed, partner)) << "partner " << partner;
            }
          }
        }
      }
    }
  }
}

TEST(Kerning, RenumberingReachesPairsAndComponents) {
  GLYPH g;
  g.SetKerningPair(PAIR_REQUEST{5, 1, 0, 0, nullptr});
  g.SetPairValue2(PAIR_REQUEST{6, 1, 0, 0, nullptr});
  g.components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = 5;
  g.components->Append(&c, 1);
  int32_t map[10] = {0, 1, 2, 3, 4, 8, 9, 7, 6, 5};
  // 5 becomes 8 and 6 becomes 9, in the two pair lists and in the component alike.
  g.RemapPairGlyphs(map, 10);
  EXPECT_EQ(g.firstPairs.data[0], 8);
  g.RemapPairGlyphs(map, 5);  // every index is past this map's count: left as they are
  EXPECT_EQ(g.secondPairs.data[0], 9);
  EXPECT_EQ(g.components->data[0].glyph, 8);
  g.SwapGlyphIndexes(8, 9);
  EXPECT_EQ(g.firstPairs.data[0], 9);
  EXPECT_EQ(g.secondPairs.data[0], 8);
  EXPECT_EQ(g.components->data[0].glyph, 9);
  // Indexes from 9 upward rise by 2, so 9 becomes 11 and 8 stays.
  g.ShiftGlyphIndexes(9, 2);
  EXPECT_EQ(g.firstPairs.data[0], 11);
  EXPECT_EQ(g.secondPairs.data[0], 8);
  EXPECT_EQ(g.components->data[0].glyph, 11);
  g.MoveGlyphIndex(8, 1);
  EXPECT_EQ(g.secondPairs.data[0], 1);
  EXPECT_EQ(g.UsesComponentGlyph(11), 1);
  EXPECT_EQ(g.UsesComponentGlyph(9), 0);
}

TEST(Components, MasterEditsRoundHalvesDown) {
  COMPONENT c;
  c.Init();
  EXPECT_EQ(c.glyph, -1);
  EXPECT_EQ(c.scales[15].y, 1.0);
  c.offsets[0] = SHORTPOINT(10, -10);
  c.offsets[1] = SHORTPOINT(15, -15);
  c.scales[1] = DPOINT(2.0, 1.0);
  const POINT pairs[1] = {POINT(0, 1)};
  // Master 0 takes the midpoint of masters 0 and 1: 12.5 becomes 12 and -12.5 becomes -13, halves
  // going to the lower value. Scales are not rounded.
  c.InterpolateMasters(1, pairs, 0.5);
  EXPECT_EQ(c.offsets[0].x, 12);
  EXPECT_EQ(c.offsets[0].y, -13);
  EXPECT_DOUBLE_EQ(c.scales[0].x, 1.5);
  c.offsets[2] = SHORTPOINT(3, 3);
  c.DuplicateMasters(3);
  EXPECT_TRUE(c.offsets[3].IsEqual(c.offsets[0]));
  EXPECT_TRUE(c.offsets[5].IsEqual(SHORTPOINT(3, 3)));
  const int32_t order[2] = {1, 0};
  c.ReorderMasters(order, 2);
  EXPECT_EQ(c.offsets[0].x, 15);
  EXPECT_EQ(c.offsets[1].x, 12);
}

TEST(Components, UsersOfAMovedGlyphAreCompensatedAndListedOnce) {
  GLYPH base(2);
  GLYPH user(2);
  GLYPH bystander(2);
  user.components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = 0;
  c.offsets[1] = SHORTPOINT(100, 0);
  user.components->Append(&c, 1);
  user.components->Append(&c, 1);
  GLYPH* glyphs[3] = {&base, &user, &bystander};
  const SHORTPOINT deltas[2] = {SHORTPOINT(5, 1), SHORTPOINT(7, 2)};
  ITEMARRAY<int32_t> changed;
  // The components refer to glyph 0, the place of base in the array. Their offsets move against
  // the delta to make up for its shift: 100 - 7 = 93 and 0 - 2 = -2, in master 1 only.
  base.CompensateComponentUsers(1, deltas, glyphs, 3, &changed);
  ASSERT_EQ(changed.count, 1);
  EXPECT_EQ(changed.data[0], 1);
  EXPECT_EQ(user.modified, 1);
  EXPECT_TRUE(user.components->data[1].offsets[1].IsEqual(SHORTPOINT(93, -2)));
  EXPECT_TRUE(user.components->data[1].offsets[0].IsEqual(SHORTPOINT()));
  // Master -1 applies each master's own delta, and the list of changed glyphs may be null.
  base.CompensateComponentUsers(-1, deltas, glyphs, 3, nullptr);
  EXPECT_TRUE(user.components->data[0].offsets[0].IsEqual(SHORTPOINT(-5, -1)));
}

}  // namespace
}  // namespace fontlib
