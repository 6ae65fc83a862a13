// Hint lists and hint sets: ordering by the hint options, sameness, conflicts, selection,
// copies, the update of a character's hints through the autohinter with the width clusters
// kept in step, and hint sets saved and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "model/document/characters.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/metric_equivalence.h"
#include "model/document/styles.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/clusters.h"
#include "model/hints/hint_lists.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/io/database.h"
#include "runtime/io/progress_service.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"
#include "runtime/collections/arrays.h"
#include "tests/model/hints/hint_test_support.h"
#include "tests/model/object_stream_support.h"

namespace {

Hint Stem(double a, double b, uint16_t flags = 0) {
  Hint h;
  h.flags = flags;
  h.v[0] = U(a);
  h.v[1] = U(b);
  return h;
}

std::vector<std::pair<double, double>> EdgesOf(ObjRef list) {
  std::vector<std::pair<double, double>> out;
  Hint h;
  for (int32_t i = 0; GetNdxHint(list, i, &h); ++i) out.emplace_back(h.v[0] / 65536.0, h.v[1] / 65536.0);
  return out;
}

// The stand-in autohinter: one vertical stem at the left of the outline's box and one
// horizontal stem at its bottom, of fixed widths.
int g_autohint_calls = 0;
bool FakeAutohint(ObjRef character, ObjRef set) {
  ++g_autohint_calls;
  Rect box{};
  PathGetBBox(TagObject(character, kTagPath), box);
  AppendHint(GetHintOfType(set, 0, 0), Hint{2, {box.left, box.left + U(10)}});
  AppendHint(GetHintOfType(set, 1, 0), Hint{4, {box.top, box.top + U(8)}});
  return true;
}
ObjRef FakeVectors(ObjRef) { return ObjectNew(kClassCharVect); }

class HintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEmUnitScales();  // SameHint's tolerance: 2.0 internal = 0.25 font units
    font_ = NewFontWithEm(125);
    SetAutohintService({FakeVectors, FakeAutohint});
    g_autohint_calls = 0;
  }
  void TearDown() override {
    SetAutohintService({});
    for (ObjRef c : chars_) Release(c);
    Release(font_);
  }
  ObjRef Character(int32_t number) {
    bool created = false;
    const ObjRef ch = Retain(FontGetChar(font_, number, &created, true));
    chars_.push_back(ch);
    return ch;
  }
  ObjRef font_ = kNullObject;
  std::vector<ObjRef> chars_;
};

TEST_F(HintTest, ListsDropTheSameHintAndAppendInOrderGiven) {
  const ObjRef stems = Retain(ObjectNew(kClassStemHint));
  AppendHint(stems, Stem(30, 40));
  AppendHint(stems, Stem(10, 12));
  AppendHint(stems, Stem(30.2, 39.8));  // the same hint within 0.25
  AppendHint(stems, Stem(40, 30));      // edges in the other order: still the same
  AppendHint(stems, Stem(30.5, 40));
  EXPECT_EQ(EdgesOf(stems), (std::vector<std::pair<double, double>>{{30, 40}, {10, 12}, {30.5, 40}}));
  EXPECT_EQ(HintNdxWidth(stems, 0), U(10));
  EXPECT_EQ(Send(stems, kMsgHintNdxWidth, 1), U(2));

  const ObjRef diagonals = Retain(ObjectNew(kClassDiagonalHint));
  const Hint d{0, {0, 0, 0, U(100), U(10), 0, U(10), U(100)}};
  AppendHint(diagonals, d);
  AppendHint(diagonals, d);
  EXPECT_EQ(ArrayGetCount(diagonals), 2);
  EXPECT_EQ(HintWidth(diagonals, d), U(10));

  const ObjRef serifs = Retain(ObjectNew(kClassSerifHint));
  AppendHint(serifs, Hint{0, {U(1), U(2), U(3), U(7)}});
  AppendHint(serifs, Hint{0, {U(1), U(2), U(3.5), U(7)}});
  EXPECT_EQ(ArrayGetCount(serifs), 2);
  EXPECT_EQ(HintNdxWidth(serifs, 0), U(4));
  for (ObjRef l : {stems, diagonals, serifs}) Release(l);
}

// Appending hints at once keeps what appending them one at a time keeps: each dropped when the
// list (with the hints kept before it) holds the same hint, every byte and the room alike.
TEST_F(HintTest, AppendingHintsAtOnceMatchesOneAtATime) {
  struct Case {
    const char* name;
    ClassId cls;
    std::vector<Hint> held;  // in the list before
    std::vector<Hint> added;
    int32_t room;  // the list's room before, at least its count
  };
  const std::vector<Case> cases = {
      {"stems into an empty list", kClassStemHint, {}, {Stem(30, 40), Stem(10, 12, 4), Stem(30.2, 39.8), Stem(40, 30)}, 0},
      {"stems the same as held ones", kClassStemHint, {Stem(10, 12), Stem(50, 60)}, {Stem(10.1, 12), Stem(20, 22), Stem(60, 50)}, 2},
      {"stems into a list with room to spare", kClassStemHint, {Stem(10, 12)}, {Stem(20, 22), Stem(30, 32)}, 8},
      {"only hints the list holds", kClassStemHint, {Stem(10, 12)}, {Stem(10, 12), Stem(12, 10)}, 1},
      {"serifs", kClassSerifHint, {}, {Hint{0, {U(1), U(2), U(3), U(7)}}, Hint{0, {U(1), U(2), U(3.1), U(7)}}, Hint{0, {U(1), U(2), U(3.5), U(7)}}}, 0},
      {"diagonals, never the same",
       kClassDiagonalHint,
       {},
       {Hint{0, {0, 0, 0, U(100), U(10), 0, U(10), U(100)}}, Hint{0, {0, 0, 0, U(100), U(10), 0, U(10), U(100)}}},
       0},
      {"values beyond the hint's own", kClassStemHint, {}, {Hint{0, {U(1), U(5), U(9), U(9)}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto make = [&] {
      const ObjRef list = Retain(ObjectNew(c.cls));
      for (const Hint& h : c.held) AppendHint(list, h);
      if (c.room > ArrayGetCount(list)) {
        const int32_t count = ArrayGetCount(list);
        AtomSetSize(list, c.room);
        ArraySetCount(list, count);
      }
      return list;
    };
    const ObjRef once = make(), each = make();
    AppendHints(once, c.added.data(), static_cast<int32_t>(c.added.size()));
    for (const Hint& h : c.added) AppendHint(each, h);
    EXPECT_EQ(ArrayGetCount(once), ArrayGetCount(each));
    EXPECT_EQ(ArrayGetCapacity(once), ArrayGetCapacity(each));
    ASSERT_EQ(HandleSize(once), HandleSize(each));
    EXPECT_EQ(std::vector<uint8_t>(HandleData(once), HandleData(once) + HandleSize(once)),
              std::vector<uint8_t>(HandleData(each), HandleData(each) + HandleSize(each)));
    Release(once);
    Release(each);
  }
}

TEST_F(HintTest, OptionsOrderTheHints) {
  const ObjRef ch = Character(65);
  struct Case {
    const char* name;
    int32_t options;
    uint16_t flags;
    std::vector<std::pair<double, double>> expected;
  };
  // Added in this order: (50, 80) width 30, (0, 10) width 10, (20, 40) width 20.
  const Case cases[] = {
      {"widths ascending", 0x10, 0, {{0, 10}, {20, 40}, {50, 80}}},
      {"widths descending", 0x20, 0, {{50, 80}, {20, 40}, {0, 10}}},
      {"lower edges ascending", 0x40, 0, {{0, 10}, {20, 40}, {50, 80}}},
      {"upper edges descending", 0x80, 0, {{50, 80}, {20, 40}, {0, 10}}},
      {"second group ascending", 0x200, 2, {{0, 10}, {20, 40}, {50, 80}}},
      {"first group options ignored by the second", 0x10, 2, {{50, 80}, {0, 10}, {20, 40}}},
      {"no options", 0, 0, {{50, 80}, {0, 10}, {20, 40}}},
  };
  for (const Case& c : cases) {
    const ObjRef list = Retain(ObjectNew(kClassStemHint));
    for (const Hint& h : {Stem(50, 80, c.flags), Stem(0, 10, c.flags), Stem(20, 40, c.flags)}) {
      AddHint(list, ch, c.options, h);
    }
    EXPECT_EQ(EdgesOf(list), c.expected) << c.name;
    HintListReorder(list, ch, 0x20);
    if (c.flags == 0) {
      EXPECT_EQ(EdgesOf(list).front(), std::make_pair(50.0, 80.0)) << c.name;
    }
    Release(list);
  }
  // By cluster: the most common width first.
  for (double w : {10.0, 10.0, 30.0}) FontClusterAdd(font_, U(w), 1);
  const ObjRef list = Retain(ObjectNew(kClassStemHint));
  for (const Hint& h : {Stem(50, 80), Stem(0, 10), Stem(20, 40)}) AddHint(list, ch, 0x8, h);
  EXPECT_EQ(EdgesOf(list), (std::vector<std::pair<double, double>>{{0, 10}, {50, 80}, {20, 40}}));
  Release(list);
}

TEST_F(HintTest, EdgesOrderedByNearness) {
  struct Case {
    double a, b, reference;
    bool nearer_last;
    double first, second;
  };
  const Case cases[] = {
      {10, 20, 0, true, 20, 10}, {10, 20, 0, false, 10, 20}, {20, 10, 0, false, 10, 20},
      {10, 20, 15, true, 10, 20}, {10, 20, 30, true, 10, 20},
  };
  for (const Case& c : cases) {
    Fixed a = U(c.a), b = U(c.b);
    OrderByNearness(&a, &b, U(c.reference), c.nearer_last);
    EXPECT_EQ(a, U(c.first));
    EXPECT_EQ(b, U(c.second));
  }
}

// Sameness: each pair's lower and upper edges must differ by less than the tolerance (2.0
// internal units in font units); serifs compare both pairs, each in either edge order.
TEST_F(HintTest, SamenessIsStrictlyBelowTheToleranceOnEveryPair) {
  struct Case {
    const char* name;
    ClassId cls;
    Fixed internal_per_em;  // the tolerance is 2.0 internal units: 2 × font em / this
    Hint a, b;
    bool same;
  };
  const Fixed em125 = 125 << 16;
  const Case cases[] = {
      {"within a tolerance above one", kClassStemHint, em125, Stem(100, 150), Stem(101, 149), true},
      {"ten apart at tolerance two", kClassStemHint, em125, Stem(100, 150), Stem(100, 160), false},
      {"exactly the tolerance apart", kClassStemHint, em125, Stem(100, 150), Stem(102, 150), false},
      {"edges given the other way", kClassStemHint, em125, Stem(150, 100), Stem(101, 149), true},
      {"serif pairs in either order", kClassSerifHint, em125, Hint{0, {U(1), U(5), U(30), U(20)}},
       Hint{0, {U(5), U(1), U(20), U(30)}}, true},
      {"serif second pair apart", kClassSerifHint, em125, Hint{0, {U(1), U(5), U(20), U(30)}},
       Hint{0, {U(1), U(5), U(20), U(33)}}, false},
  };
  for (const Case& c : cases) {
    ResetEmUnitScales();
    SetInternalUnitsScale(c.internal_per_em);
    const ObjRef list = Retain(ObjectNew(c.cls));
    EXPECT_EQ(SameHint(list, c.a, c.b), c.same) << c.name;
    EXPECT_EQ(Send(list, kMsgSameHint, &c.a, &c.b) != 0, c.same) << c.name;
    Release(list);
  }
  ResetEmUnitScales();
}

// A list moved on its own maps vertical hints (flag 0x02) as x and the others as y; the
// nearness helper orders the edges of every hint.
TEST_F(HintTest, ListsMoveByEachHintsDirectionAndOrderEdgesByNearness) {
  const ObjRef stems = Retain(ObjectNew(kClassStemHint));
  AppendHint(stems, Stem(0, 10, kHintMeasuresX));
  AppendHint(stems, Stem(100, 110));
  XformRecord shift;
  XformSetTranslate(shift, U(10), U(20));
  Send(stems, kMsgTransform, &shift);
  EXPECT_EQ(EdgesOf(stems), (std::vector<std::pair<double, double>>{{10, 20}, {120, 130}}));

  HintsOrderByNearness(stems, U(128), false);
  EXPECT_EQ(EdgesOf(stems), (std::vector<std::pair<double, double>>{{20, 10}, {130, 120}}));
  HintsOrderByNearness(stems, U(128), true);
  EXPECT_EQ(EdgesOf(stems), (std::vector<std::pair<double, double>>{{10, 20}, {120, 130}}));
  Release(stems);
}

// The overlap marks on their own: (0,10), (5,15), (20,30) mark the second only; clearing
// removes every mark.
TEST_F(HintTest, OverlapMarksFallOnHintsTouchingAnEarlierOne) {
  const ObjRef stems = Retain(ObjectNew(kClassStemHint));
  for (const Hint& h : {Stem(0, 10), Stem(5, 15), Stem(20, 30)}) AppendHint(stems, h);
  HintsMarkOverlaps(stems);
  EXPECT_EQ(HintNdxFlags(stems, 0), 0);
  EXPECT_EQ(HintNdxFlags(stems, 1), kHintConflicts);
  EXPECT_EQ(HintNdxFlags(stems, 2), 0);
  HintsClearMarks(stems);
  EXPECT_EQ(HintNdxFlags(stems, 1), 0);
  Release(stems);
}

TEST_F(HintTest, ConflictsAreMarkedAgainstEarlierHints) {
  const ObjRef set = Retain(ObjectNew(kClassCharHint));
  const ObjRef stems = GetHintOfType(set, 0, 0);
  for (const Hint& h : {Stem(0, 10), Stem(5, 15), Stem(14, 30), Stem(20, 25, 0x10), Stem(40, 50, 8)}) {
    AppendHint(stems, h);
  }
  CharCleanupHints(set, 0);
  EXPECT_EQ(HintNdxFlags(stems, 4), 8);  // without bit 3 nothing is touched
  CharCleanupHints(set, 8);
  const uint16_t expected[] = {0, 8, 0, 0x10, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(HintNdxFlags(stems, i), expected[i]) << i;
  Release(set);
}

TEST_F(HintTest, SetsGrowByTypeAndCloneDeeply) {
  const ObjRef set = Retain(ObjectNew(kClassCharHint));
  EXPECT_EQ(GetHintOfType(set, 3, 1), kNullObject);
  EXPECT_EQ(ArrayGetCount(set), 4);
  EXPECT_EQ(GetHintOfType(kNullObject, 0, 0), kNullObject);
  EXPECT_TRUE(IsClass(GetHintOfType(set, 1, 0), kClassStemHint));
  EXPECT_TRUE(IsClass(GetHintOfType(set, 2, 0), kClassSerifHint));
  AppendHint(GetHintOfType(set, 1, 0), Stem(0, 10, kHintSelected));
  AppendHint(GetHintOfType(set, 1, 0), Stem(20, 30, kHintSelected));
  AppendHint(GetHintOfType(set, 2, 0), Hint{kHintSelected, {1, 2, 3, 4}});
  EXPECT_EQ(CharHintCountSelected(set), 3);
  int32_t type = -1, index = -1;
  EXPECT_TRUE(CharHintFirstSelected(set, &type, &index));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(index, 0);

  const ObjRef copy = Retain(static_cast<ObjRef>(Send(set, kMsgClone)));
  EXPECT_NE(GetHintOfType(copy, 1, 1), GetHintOfType(set, 1, 1));
  AppendHint(GetHintOfType(copy, 1, 1), Stem(50, 60));
  EXPECT_EQ(CharHintCount(copy, 1), 3);
  EXPECT_EQ(CharHintCount(set, 1), 2);
  CharHintCopy(copy, set);
  EXPECT_EQ(CharHintCount(set, 1), 3);
  Release(copy);
  Release(set);
}

TEST_F(HintTest, UpdatesDeriveHintsAndKeepTheWidthClustersInStep) {
  const ObjRef ch = Character(66);
  AddRectangle(ch, 10, 0, 60, 80);
  CharUpdateHints(ch);
  EXPECT_EQ(g_autohint_calls, 1);
  ObjRef set = TagObject(ch, kTagHints);
  EXPECT_EQ(GetCharHintFlags(set), kHintSetDerived);
  EXPECT_EQ(GetCharHintDefaults(set), TagLong(font_, kTagHintDefaults));
  EXPECT_EQ(EdgesOf(GetHintOfType(set, 0, 1)), (std::vector<std::pair<double, double>>{{10, 20}}));
  EXPECT_NE(TagLong(ch, kTagFlags) & kCharHintsCurrent, 0);
  EXPECT_EQ(GetClusterMean(font_, 0, 0), U(10));
  EXPECT_EQ(GetClusterMean(font_, 1, 0), U(8));

  CharUpdateHints(ch);  // up to date: nothing happens
  EXPECT_EQ(g_autohint_calls, 1);

  // A changed outline: the old widths leave the clusters before the new ones arrive.
  PutLong(ch, kTagFlags, kTagCombineAnd, ~kCharHintsCurrent);
  CharUpdateHints(ch);
  EXPECT_EQ(g_autohint_calls, 2);
  ClusterElement e;
  ASSERT_TRUE(GetNdxCluster(GetClustersOfTypeOf(font_, 0), 0, &e));
  EXPECT_EQ(e.count, 1);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 0)), 1);

  // A fixed set is left alone.
  set = TagObject(ch, kTagHints);
  SetCharHintFlags(set, kHintSetFixed);
  PutLong(ch, kTagFlags, kTagCombineAnd, ~kCharHintsCurrent);
  const int32_t flags = TagLong(ch, kTagFlags);
  CharUpdateHints(ch);
  EXPECT_EQ(g_autohint_calls, 2);
  EXPECT_EQ(TagObject(ch, kTagHints), set);
  EXPECT_EQ(TagLong(ch, kTagFlags), flags);
}

TEST_F(HintTest, MergingAddsFreshHintsMarkedExempt) {
  const ObjRef ch = Character(67);
  AddRectangle(ch, 10, 0, 60, 80);
  CharUpdateHints(ch);
  const ObjRef set = TagObject(ch, kTagHints);
  AtomSetSize(GetHintOfType(set, 0, 0), 0);
  AppendHint(GetHintOfType(set, 0, 0), Stem(30, 35));
  RemoveHintSetsAll(font_, set);
  CopyHintSetsAll(font_, set);
  CharMergeHints(ch);
  const ObjRef stems = GetHintOfType(set, 0, 1);
  ASSERT_EQ(ArrayGetCount(stems), 2);
  EXPECT_EQ(HintNdxFlags(stems, 0), 0);
  EXPECT_EQ(HintNdxFlags(stems, 1), 2 | kHintNoConflictTest);
  // Widths 5 and 10 once each: nothing counted twice.
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 0)), 2);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 1)), 1);
}

TEST_F(HintTest, FlaggedHintsStayOutOfWidthClusterOneBothWays) {
  const ObjRef set = Retain(ObjectNew(kClassCharHint));
  AppendHint(GetHintOfType(set, 1, 0), Stem(0, 10));
  AppendHint(GetHintOfType(set, 1, 0), Stem(50, 70, kHintNotMerged));
  AppendHint(GetHintOfType(set, 0, 0), Stem(0, 30, kHintNotMerged));
  CopyHintSetsAll(font_, set);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 1)), 1);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 0)), 1);
  FontClusterAdd(font_, U(20), 1);  // another character's hint of width 20
  RemoveHintSetsAll(font_, set);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 0)), 0);
  ASSERT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 1)), 1);
  EXPECT_EQ(GetClusterMean(font_, 1, 0), U(20));
  Release(set);
}

TEST_F(HintTest, ASetWithoutWidthsMakesNoClusters) {
  const ObjRef set = Retain(ObjectNew(kClassCharHint));
  GetHintOfType(set, 0, 0);  // an empty list of stems
  AppendHint(GetHintOfType(set, 1, 0), Stem(0, 30, kHintNotMerged));  // skipped by the width cluster
  CopyHintSetsAll(font_, set);
  RemoveHintSetsAll(font_, set);
  EXPECT_FALSE(TagKnown(font_, kTagClusters));
  Release(set);
}

TEST_F(HintTest, ApplyingOptionsReordersEdgesAgainstTheBox) {
  const ObjRef ch = Character(68);
  AddRectangle(ch, 0, 0, 100, 50);
  const ObjRef set = Retain(ObjectNew(kClassCharHint));
  AppendHint(GetHintOfType(set, 0, 0), Stem(10, 20));
  AppendHint(GetHintOfType(set, 0, 0), Stem(90, 80));
  AppendHint(GetHintOfType(set, 2, 0), Hint{0, {1, 2, 3, 4}});
  // Stems re-added, x reference = right (100), the nearer edge last.
  ApplyHintDefaults(set, ch, 0x1);
  EXPECT_EQ(EdgesOf(GetHintOfType(set, 0, 1)), (std::vector<std::pair<double, double>>{{10, 20}, {80, 90}}));
  EXPECT_EQ(CharHintCount(set, 2), 0);  // serifs only come back with bit 1
  EXPECT_EQ(GetCharHintDefaults(set), 1);
  // Reference = middle (50), the nearer edge first.
  ApplyHintDefaults(set, ch, 0x1 | 0x20000 | 0x80000);
  EXPECT_EQ(EdgesOf(GetHintOfType(set, 0, 1)), (std::vector<std::pair<double, double>>{{20, 10}, {80, 90}}));
  Release(set);
}

class CountingProgress : public ProgressService {
 public:
  void SetMax(int, int32_t maximum, bool) override { max = maximum; }
  void SetValue(int, int32_t) override {}
  void Advance(int, int32_t amount) override { advanced += amount; }
  int32_t max = -1;
  int32_t advanced = 0;
};

TEST_F(HintTest, FontUpdateWorksOnlyWhereNeeded) {
  CountingProgress progress;
  ProgressService* previous = SetProgressService(&progress);
  for (int32_t n : {70, 71, 72}) AddRectangle(Character(n), 0, 0, 40, 40);
  PutLong(chars_[0], kTagFlags, kTagCombineOr, kCharHintsCurrent);
  FontUpdateGlyphHints(font_, kUpdateApplyOptions);
  EXPECT_EQ(progress.max, 4);  // two characters need work, twice
  EXPECT_EQ(progress.advanced, 6);
  EXPECT_EQ(g_autohint_calls, 2);
  for (ObjRef c : chars_) EXPECT_NE(TagLong(c, kTagFlags) & kCharHintsCurrent, 0);

  progress.max = -1;
  FontUpdateGlyphHints(font_, 0);  // everything current: nothing at all
  EXPECT_EQ(progress.max, -1);
  EXPECT_EQ(g_autohint_calls, 2);
  SetProgressService(previous);
}

TEST_F(HintTest, SetupBeforeDrawingDerivesOnceAndAppliesTheFontsOptions) {
  // x reference = the middle of the box (35), the nearer edge first: the fresh stem (10, 20)
  // turns round.
  PutLong(font_, kTagHintDefaults, 0, 0x1 | 0x20000 | 0x80000);
  const ObjRef ch = Character(74);
  AddRectangle(ch, 10, 0, 60, 80);
  FontSetupHintDefaults(ch);
  EXPECT_EQ(g_autohint_calls, 1);
  const ObjRef set = TagObject(ch, kTagHints);
  ASSERT_NE(set, kNullObject);
  EXPECT_EQ(GetCharHintDefaults(set), 0x1 | 0x20000 | 0x80000);
  EXPECT_EQ(EdgesOf(GetHintOfType(set, 0, 1)), (std::vector<std::pair<double, double>>{{20, 10}}));
  EXPECT_NE(TagLong(ch, kTagFlags) & kCharHintsCurrent, 0);
  FontSetupHintDefaults(ch);  // up to date: nothing derived again
  EXPECT_EQ(g_autohint_calls, 1);
}

// The font's options keep no stems (neither bit 0 nor bit 1): the derived stems are dropped
// as the options are applied, and their widths leave the clusters with them.
TEST_F(HintTest, ApplyingTheFontsOptionsKeepsTheWidthClustersInStep) {
  PutLong(font_, kTagHintDefaults, 0, 0);
  const ObjRef ch = Character(75);
  AddRectangle(ch, 10, 0, 60, 80);
  FontSetupHintDefaults(ch);
  EXPECT_EQ(CharHintCount(TagObject(ch, kTagHints), 0), 0);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 0)), 0);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 1)), 0);

  // The same through the font-wide update that applies the options.
  const ObjRef other = Character(76);
  AddRectangle(other, 0, 0, 40, 40);
  FontUpdateGlyphHints(font_, kUpdateApplyOptions);
  EXPECT_EQ(CharHintCount(TagObject(other, kTagHints), 1), 0);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 0)), 0);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, 1)), 0);
}

TEST_F(HintTest, WithoutAnAutohinterTheUpdateSaysWhatIsMissing) {
  SetAutohintService({});
  const ObjRef ch = Character(73);
  AddRectangle(ch, 0, 0, 10, 10);
  EXPECT_EQ(FailureOf([&] { CharUpdateHints(ch); }), -4);
}

TEST_F(HintTest, SegmentDirections) {
  SetMinimumSegmentLength(U(1));
  struct Case {
    double x0, y0, x1, y1;
    int32_t direction;
  };
  const Case cases[] = {
      {0, 0, 10, 0.5, 3},  {0, 0, -10, 10, 7}, {0, 0, -10, 0.5, 2}, {0, 0, 0.5, 10, 0},
      {0, 0, 0.5, -10, 1}, {0, 0, 10, 10, 4},  {0, 0, 10, -10, 5},  {0, 0, -10, -10, 6},
      {0, 0, 0.5, 0.4, -1},
  };
  for (const Case& c : cases) {
    const Fixed s[4] = {U(c.x0), U(c.y0), U(c.x1), U(c.y1)};
    EXPECT_EQ(SegmentDirection(s, U(5)), c.direction) << c.x1 << "," << c.y1;
  }
  SetMinimumSegmentLength(0);
}

TEST_F(HintTest, DiagonalWidthBar) {
  FixedPoint a, b;
  DiagonalHintWidthBar(Hint{0, {0, 0, 0, U(100), U(10), 0, U(10), U(100)}}, &a, &b);
  EXPECT_EQ(a, (FixedPoint{0, U(50)}));
  EXPECT_EQ(b, (FixedPoint{U(10), U(50)}));
  // The longer first edge: measured from the middle of the second, edges running opposite ways.
  DiagonalHintWidthBar(Hint{0, {0, 0, 0, U(200), U(10), U(100), U(10), 0}}, &a, &b);
  EXPECT_EQ(b, (FixedPoint{U(10), U(50)}));
  EXPECT_EQ(a, (FixedPoint{0, U(50)}));
}

TEST_F(HintTest, HintSetsSavedAndReadBack) {
  const ObjRef ch = Character(74);
  AddRectangle(ch, 10, 0, 60, 80);
  CharUpdateHints(ch);
  AppendHint(GetHintOfType(TagObject(ch, kTagHints), 2, 0), Hint{0, {U(1), U(2), U(3), U(4)}});
  const std::vector<uint8_t> bytes = SaveToBytes(font_);
  const ObjRef copy = LoadFromBytes(bytes);
  ASSERT_NE(copy, kNullObject);
  const ObjRef read = TagObject(FontGetChar(copy, 74, nullptr, false), kTagHints);
  EXPECT_EQ(EdgesOf(GetHintOfType(read, 0, 1)), (std::vector<std::pair<double, double>>{{10, 20}}));
  EXPECT_EQ(CharHintCount(read, 2), 1);
  EXPECT_EQ(SaveToBytes(copy), bytes);
  Release(copy);

  // A hint set whose place holds something other than a hint list is refused.
  const ObjRef set = Retain(ObjectNew(kClassCharHint));
  AtomSetSize(set, 1);
  OidArrayPut(set, 0, ObjectNew(kClassMRealArray));
  const std::vector<uint8_t> bad = SaveToBytes(set);
  EXPECT_EQ(FailureOf([&] { Release(LoadFromBytes(bad)); }), kErrDatabaseFormat);
  Release(set);
}

}  // namespace

namespace {

TEST_F(HintTest, WritesFuzzSeedsWhenAsked) {
  const char* folder = getenv("QUILL_WRITE_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "set QUILL_WRITE_SEEDS to a folder to write the seeds";
  const ObjRef document = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
  const ObjRef font = TagObject(document, kTagFont);
  bool created = false;
  const ObjRef h = FontGetChar(font, 'H', &created, true);
  const ObjRef x = FontGetChar(font, 'x', &created, true);
  AddRectangle(h, 10, 0, 60, 80);
  AddRectangle(x, 5, 0, 45, 50);
  for (ObjRef ch : {h, x}) {
    CharUpdateHints(ch);
    CharUpdateAlignmentClusters(ch);
  }
  AppendHint(GetHintOfType(TagObject(h, kTagHints), 2, 0), Hint{0, {U(1), U(2), U(3), U(4)}});
  PutPair(TagObject(font, kTagKernPairs), 'H', 'x', U(-5));
  const ObjRef item = NewMetricEqu(kClassMEItem, 'H', 0, 0x200);
  MEAddRange(item, 'I', 'M');
  MListInsLast(TagObject(document, 43), item);
  const std::vector<uint8_t> bytes = SaveToBytes(document);
  FILE* out = fopen((std::string(folder) + "/document_with_hints.qlm").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
  Release(document);
}

}  // namespace

namespace {

TEST_F(HintTest, EdgePairsOfStemAndSerifLists) {
  const ObjRef stems = Retain(ObjectNew(kClassStemHint));
  for (const Hint& h : {Stem(0, 10), Stem(20, 30, 0x100), Stem(40, 50)}) AppendHint(stems, h);
  FixedPoint points[10] = {};
  EXPECT_EQ(HintEdgePairs(stems, 10, points, 0x100), 2);
  EXPECT_EQ(points[0], (FixedPoint{0, U(10)}));
  EXPECT_EQ(points[1], (FixedPoint{U(40), U(50)}));
  EXPECT_EQ(HintEdgePairs(stems, 0, points, 0), 0);
  EXPECT_EQ(HintEdgePairs(kNullObject, 10, points, 0), 0);

  const ObjRef serifs = Retain(ObjectNew(kClassSerifHint));
  AppendHint(serifs, Hint{0, {U(1), U(2), U(3), U(4)}});
  AppendHint(serifs, Hint{0, {U(5), U(6), U(7), U(8)}});
  EXPECT_EQ(SerifHintEdgePairs(serifs, 3, points, 0), 3);
  EXPECT_EQ(points[0], (FixedPoint{U(1), U(4)}));
  EXPECT_EQ(points[1], (FixedPoint{U(2), U(3)}));
  EXPECT_EQ(points[2], (FixedPoint{U(5), U(8)}));
  Release(stems);
  Release(serifs);
}

}  // namespace
