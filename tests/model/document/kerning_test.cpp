// Kerning pairs (keys, removal by 0, navigation, walks, a saved table) and kerning zones
// (bands, lines, distances, mean widths, edge smoothing, the zone of an outline).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "model/document/characters.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/paths.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "tests/model/document/fixed_units.h"
#include "tests/model/document/kerning_layout.h"
#include "tests/model/object_stream_support.h"

namespace {

using Pair = std::tuple<int, int, Fixed>;

// PairForAll takes a plain function and a data pointer, so the lambda captures nothing and reaches
// the vector through data. The left character arrives signed and the right one unsigned, so a left
// of 0xFFFF is listed as -1. The result keeps the order of the walk, which lets callers check
// order and contents with one comparison.
std::vector<Pair> PairsOf(ObjRef table) {
  std::vector<Pair> out;
  PairForAll(
      table,
      [](int16_t l, uint16_t r, Fixed a, void* data, ObjRef) { static_cast<std::vector<Pair>*>(data)->emplace_back(l, r, a); },
      &out, false);
  return out;
}

// Gives each test an empty table of its own. The fixture holds one reference from SetUp to
// TearDown, so a test releases only the further tables it retains itself.
class KerningTest : public ::testing::Test {
 protected:
  void SetUp() override { table_ = Retain(NewKerning()); }
  void TearDown() override { Release(table_); }
  ObjRef table_ = kNullObject;
};

TEST_F(KerningTest, PuttingZeroRemovesAndKeysKeepBothParts) {
  PutPair(table_, 65, 86, U(-80));
  EXPECT_TRUE(PairKnown(table_, 65, 86));
  EXPECT_EQ(GetPair(table_, 65, 86), U(-80));
  PutPair(table_, 65, 86, 0);
  EXPECT_FALSE(PairKnown(table_, 65, 86));
  EXPECT_EQ(GetPair(table_, 65, 86), 0);
  // This put goes straight to the dictionary message with a finished key, so the rule that 0
  // removes has to hold there too and not only in PutPair. The count of 0 also shows that no trace
  // of the pair (65, 86) removed above is counted.
  Send(table_, kMsgLLDictPut, KerningKey(1, 2), 0);  // absent: nothing happens
  EXPECT_EQ(Send(table_, kMsgDictGetCount), 0);

  // The left character fills the high 16 bits and the right one the low 16. A left of -1 becomes
  // 0xFFFF in the high half and must not spill into the low one, so (-1, 1) gives 0xFFFF0001.
  EXPECT_EQ(KerningKey(1, 0xFFFF), 0x0001FFFFu);
  EXPECT_EQ(KerningKey(-1, 1), 0xFFFF0001u);
  // Pairs that differ in one half never share a key.
  const int pairs[][2] = {{1, 0xFFFF}, {0, 0xFFFF}, {1, -1}, {2, 0}, {0x1FFFF, 0}, {-1, 1}};
  // The amount is the position in the list plus one, so a value read back names the put that wrote
  // it. The third put, (1, -1), lands on the key of the first, which is why (1, 0xFFFF) reads 3
  // below and not 1.
  for (int i = 0; i < 6; ++i) PutPair(table_, pairs[i][0], pairs[i][1], U(i + 1));
  // Character numbers are 16 bits: (1, -1) is (1, 0xFFFF) and 0x1FFFF is 0xFFFF.
  EXPECT_EQ(GetPair(table_, 1, 0xFFFF), U(3));
  EXPECT_EQ(GetPair(table_, 0, 0xFFFF), U(2));
  EXPECT_EQ(GetPair(table_, 2, 0), U(4));
  EXPECT_EQ(GetPair(table_, 0xFFFF, 0), U(5));
  EXPECT_EQ(GetPair(table_, -1, 1), U(6));
  // Six puts leave five pairs, because one of them overwrote another. (0x1FFFF, 0) and (-1, 1)
  // share the left half 0xFFFF but differ in the right half, so both stay.
  EXPECT_EQ(Send(table_, kMsgDictGetCount), 5);
}

TEST_F(KerningTest, NavigationRunsByLeftThenRight) {
  // The pairs go in out of order, so the order of insertion cannot pass for the sorted one. The
  // two pairs with left 65 check that the right character decides between equal left ones.
  const Pair pairs[] = {{86, 65, U(-50)}, {65, 86, U(-80)}, {65, 87, U(-60)}, {300, 2, U(5)}};
  for (const auto& [l, r, a] : pairs) PutPair(table_, l, r, a);
  const std::vector<Pair> expected = {{65, 86, U(-80)}, {65, 87, U(-60)}, {86, 65, U(-50)}, {300, 2, U(5)}};
  EXPECT_EQ(PairsOf(table_), expected);

  int16_t left = 0;
  uint16_t right = 0;
  std::vector<std::pair<int, int>> forward, backward;
  // left and right are both input and output: each step starts from the pair they hold and
  // replaces it with its neighbour. They must not be changed between steps.
  for (bool ok = GetFirstPair(table_, &left, &right); ok; ok = GetNextPair(table_, &left, &right)) {
    forward.emplace_back(left, right);
  }
  EXPECT_EQ(forward, (std::vector<std::pair<int, int>>{{65, 86}, {65, 87}, {86, 65}, {300, 2}}));
  EXPECT_EQ(left, 300);  // the failed step left the last pair alone
  EXPECT_EQ(right, 2);
  // GetLastPair sets both variables afresh, so the backward walk does not depend on where the
  // forward one stopped.
  for (bool ok = GetLastPair(table_, &left, &right); ok; ok = GetPrevPair(table_, &left, &right)) {
    backward.emplace_back(left, right);
  }
  EXPECT_EQ(backward, (std::vector<std::pair<int, int>>{{300, 2}, {86, 65}, {65, 87}, {65, 86}}));

  const ObjRef empty = Retain(NewKerning());
  // Values that no call here would produce, so an unchanged left proves that a failed search
  // writes nothing to it.
  left = 7;
  right = 8;
  EXPECT_FALSE(GetFirstPair(empty, &left, &right));
  EXPECT_EQ(left, 7);
  Release(empty);
}

TEST_F(KerningTest, WalksOfDamagedTablesEnd) {
  // Four pairs end up in the table, so a walk that visits each once needs four steps after the
  // first call, the last of them failing. The bound of 10 leaves room for that and still stops a
  // walk that goes in circles.
  for (int left : {65, 66, 70}) PutPair(table_, left, 86, U(-10));
  // A pair filed in the wrong bucket, as a damaged file may hold it.
  uint32_t bucket = 0, inner = 0;
  DictElement(table_, 1, &bucket, &inner);
  // Sending to the inner dictionary goes around the table, which would otherwise choose the bucket
  // from the key. The left character 10 sorts before all the others, so a walk that continues from
  // this key alone could fall back to pairs it has already passed.
  Send(static_cast<ObjRef>(inner), kMsgLLDictPut, KerningKey(10, 5), U(-3));
  for (bool forward : {true, false}) {
    int16_t left = 0;
    uint16_t right = 0;
    int steps = 0;
    bool ok = forward ? GetFirstPair(table_, &left, &right) : GetLastPair(table_, &left, &right);
    for (; ok && steps < 10; ++steps) ok = forward ? GetNextPair(table_, &left, &right) : GetPrevPair(table_, &left, &right);
    EXPECT_LT(steps, 10) << (forward ? "forward" : "backward");
  }
}

TEST_F(KerningTest, ThousandPairsSavedAndReadBackIdentically) {
  // 50 left characters (32 to 81) times 20 right ones (32 to 89 in steps of 3) give 1000 different
  // pairs. The amounts run from -1 to -97 and never reach 0, which would remove a pair instead of
  // adding it.
  for (int i = 0; i < 1000; ++i) PutPair(table_, 32 + i % 50, 32 + i / 50 * 3, U(-(i % 97) - 1));
  const std::vector<uint8_t> bytes = SaveToBytes(table_);
  const ObjRef copy = LoadFromBytes(bytes);
  ASSERT_NE(copy, kNullObject);
  EXPECT_EQ(PairsOf(copy), PairsOf(table_));
  EXPECT_EQ(PairsOf(copy).size(), 1000u);
  // Saving the copy again must give the same bytes, which also covers saved content that a walk
  // over the pairs does not show.
  EXPECT_EQ(SaveToBytes(copy), bytes);
  // This is the pair put at i = 1 with the amount -2, so it is present before the removal.
  PutPair(copy, 33, 32, 0);  // the copy still removes by 0
  EXPECT_FALSE(PairKnown(copy, 33, 32));
  Release(copy);
}

TEST_F(KerningTest, PairsPutInOrderMakeTheTablePutsOneByOneMake) {
  // Many pairs per bucket (the inner arrays grow several times), negative left characters
  // before positive ones, and inputs that must take the one-by-one way: out of order, a
  // repeated pair, an amount of 0.
  std::vector<KerningEntry> many;
  // The order that counts is that of the signed left character, not of the raw key: -300 has the
  // high half 0xFED4, which as an unsigned number lies above that of 65. Each left character gets
  // 24 pairs, and the amount is at least 1, so none of them is a removal.
  for (int left : {-300, -2, -1, 0, 1, 65, 0x7FFF}) {
    for (int right = 0; right < 70; right += 3) many.push_back({KerningKey(left, right), U(right + 1 + (left & 3))});
  }
  many.push_back({KerningKey(0x7FFF, 0xFFFF), U(9)});
  const struct {
    const char* name;
    std::vector<KerningEntry> entries;
  } cases[] = {
      {"none", {}},
      {"one", {{KerningKey(65, 86), U(-80)}}},
      {"many buckets", many},
      {"out of order", {{KerningKey(66, 1), U(1)}, {KerningKey(65, 2), U(2)}, {KerningKey(-1, 3), U(3)}}},
      {"repeated", {{KerningKey(65, 1), U(1)}, {KerningKey(65, 1), U(2)}, {KerningKey(65, 3), U(3)}}},
      {"amount 0", {{KerningKey(65, 1), U(1)}, {KerningKey(65, 2), 0}, {KerningKey(65, 3), U(3)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ObjRef one_by_one = Retain(NewKerning());
    // The casts undo KerningKey. Going through int16_t brings the sign back, so the key 0xFFFF0001
    // is put as (-1, 1).
    for (const KerningEntry& e : c.entries) PutPair(one_by_one, int16_t(e.key >> 16), uint16_t(e.key & 0xFFFF), e.amount);
    const ObjRef in_order = Retain(NewKerning());
    PutPairsInOrder(in_order, c.entries);
    // The layouts are compared before PairsOf walks the tables, so the cursors are those the puts
    // left behind. Equal pairs alone would not be enough: capacity, growth and sort mode have to
    // match as well.
    EXPECT_EQ(TableLayout(in_order), TableLayout(one_by_one));
    EXPECT_EQ(PairsOf(in_order), PairsOf(one_by_one));
    Release(one_by_one);
    Release(in_order);
  }
  // A table that already holds pairs takes the new ones among them.
  PutPair(table_, 65, 10, U(5));
  const ObjRef reference = Retain(NewKerning());
  PutPair(reference, 65, 10, U(5));
  for (const KerningEntry& e : many) PutPair(reference, int16_t(e.key >> 16), uint16_t(e.key & 0xFFFF), e.amount);
  // The right character 10 is not among the multiples of 3 in the list, so the pair already there
  // belongs between (65, 9) and (65, 12), and adding at the end of the bucket would be wrong.
  PutPairsInOrder(table_, many);
  EXPECT_EQ(TableLayout(table_), TableLayout(reference));
  Release(reference);
}

// The pair sort must leave what a stable sort by pair order leaves: negative left characters
// first, and entries of one pair in the order given (the amounts tell them apart), for runs
// short and long and for keys that differ only in one part.
TEST(KerningSort, SortsAsAStableSortInPairOrder) {
  struct Run {
    const char* what;
    size_t count;
    int32_t lowest;  // left characters drawn from [lowest, lefts)
    int32_t lefts;
    int32_t rights;  // right characters drawn from [0, rights)
  };
  // Count and ranges together decide how often pairs repeat. The second run draws 20000 entries
  // from 37 * 30 = 1110 possible pairs, about 18 of each, so an unstable sort would show.
  const Run runs[] = {
      {"short", 200, -10, 40, 40},
      {"long, many repeated pairs", 20000, -7, 30, 30},
      {"long, one left character", 5000, 0, 1, 4000},
      {"long, one right character", 5000, -750, 3000, 1},
      {"long, full range", 30000, -8192, 32768, 65536},
      // Codes of a document on both sides: the left codes differ only in low bits too.
      {"long, small codes on both sides", 14000, 0, 1100, 1100},
      {"long, right codes past one digit", 5000, 0, 40, 40000},
      {"long, small left codes, some negative", 8000, -3, 1100, 300},
  };
  std::mt19937 random(7);
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    // The distribution includes both ends, hence the - 1. With rights of 1 every right character
    // is 0, and with 65536 they reach 0xFFFF.
    std::uniform_int_distribution<int32_t> left(run.lowest, run.lefts - 1), right(0, run.rights - 1);
    std::vector<KerningEntry> entries;
    for (size_t i = 0; i < run.count; ++i)
      entries.push_back({KerningKey(left(random), right(random)), static_cast<Fixed>(i)});
    // SortPairsInOrder works in place, so the reference has to be copied before it runs.
    std::vector<KerningEntry> expected = entries;
    std::stable_sort(expected.begin(), expected.end(), PairOrderBefore);
    SortPairsInOrder(entries);
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      ASSERT_EQ(entries[i].key, expected[i].key) << "at " << i;
      ASSERT_EQ(entries[i].amount, expected[i].amount) << "at " << i;
    }
  }
}

TEST(KernZoneTest, BandsOfCoordinates) {
  // The quotient rounds down and not towards zero: -0.01 belongs to band -1, where truncation
  // would put it into band 0 with the points just above the line. A value on a boundary belongs to
  // the upper band, as 4 / 2 = 2 shows.
  const std::pair<double, int> cases[] = {{-2.0, -2}, {-1.0, -1}, {-0.01, -1}, {0, 0}, {1.99, 0}, {3.9, 1}, {4, 2}};
  for (const auto& [v, band] : cases) EXPECT_EQ(FloorDiv(U(v), U(2)), band) << v;
  EXPECT_EQ(FloorDiv(U(5), 0), 0);  // a zone without height has one band
}

TEST(KernZoneTest, BandsGrowBothWaysWithEmptyGaps) {
  const ObjRef zone = Retain(NewKernZone(kClassKernZone, U(2), U(50)));
  EXPECT_EQ(KZAddPoint(zone, U(7), U(10), true), 5);
  // y 4 lies in band 2, below the band 5 created first, so the array grows at its front. Index 0
  // now stands for band 2 and index 3 for band 5; the index is the band number minus KZFirstBand.
  EXPECT_EQ(KZAddPoint(zone, U(3), U(4), true), 2);
  EXPECT_EQ(KZFirstBand(zone), 2);
  ASSERT_EQ(ArrayGetCount(zone), 4);
  EXPECT_EQ(KZBand(zone, 0).left, U(3));
  EXPECT_EQ(KZBand(zone, 1).flags, 0);
  EXPECT_EQ(KZBand(zone, 2).flags, 0);
  EXPECT_EQ(KZBand(zone, 3).right, U(7));
  EXPECT_EQ(KZMin(zone), U(3));
  EXPECT_EQ(KZMax(zone), U(7));
  KernBand out;
  EXPECT_EQ(KZGetZone(zone, U(11), &out), 5);
  EXPECT_EQ(out.right, U(7));
  // y 40 lies far above the last band. The band number is still worked out, 40 / 2 = 20, and the
  // band handed back is an empty one.
  EXPECT_EQ(KZGetZone(zone, U(40), &out), 20);
  EXPECT_EQ(out.flags, 0);
  Release(zone);
}

TEST(KernZoneTest, LinesEnterEachBoundaryIntoBothBands) {
  for (bool reversed : {false, true}) {
    const ObjRef zone = Retain(NewKernZone(kClassKernZone, U(2), U(50)));
    if (reversed) {
      KZAddLine(zone, U(10), U(4), 0, 0, true);
    } else {
      KZAddLine(zone, 0, 0, U(10), U(4), true);
    }
    ASSERT_EQ(ArrayGetCount(zone), 3);
    // The line gains 2.5 in x for each unit of y, so it crosses y 2 at x 5 and y 4 at x 10. The
    // third band is touched only by the end point on its lower boundary, so its left and right are
    // equal. Both directions must give the same bands.
    const Fixed expected[3][2] = {{0, U(5)}, {U(5), U(10)}, {U(10), U(10)}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(KZBand(zone, i).left, expected[i][0]) << i;
      EXPECT_EQ(KZBand(zone, i).right, expected[i][1]) << i;
    }
    Release(zone);
  }
}

TEST(KernZoneTest, DistanceAndMeanWidth) {
  // Left character: a vertical bar x 0..10 over bands 0..2; right one: x 4..20 over 1..3.
  const ObjRef a = Retain(NewKernZone(kClassKernZone, U(2), U(30)));
  const ObjRef b = Retain(NewKernZone(kClassKernZone, U(2), U(40)));
  for (double y : {0.0, 2.0, 4.0}) {
    KZAddPoint(a, 0, U(y), true);
    // The bulge to 14 in the middle band gives the common bands different gaps, so the minimum and
    // the mean can be told apart.
    KZAddPoint(a, U(y == 2.0 ? 14 : 10), U(y), true);
  }
  for (double y : {2.0, 4.0, 6.0}) {
    KZAddPoint(b, U(4), U(y), true);
    KZAddPoint(b, U(20), U(y), true);
  }
  KernDistance d;
  // Bands 1 and 2 are common: gaps 30 - 14 + 4 = 20 and 30 - 10 + 4 = 24.
  EXPECT_EQ(KZDistance(a, b, &d), U(20));
  // The mean takes in only the common bands: (20 + 24) / 2 = 22. Band 0 of the left zone and band
  // 3 of the right one have no partner and do not count.
  EXPECT_EQ(d.mean_gap, U(22));
  EXPECT_EQ(d.band_of_minimum, 1);
  EXPECT_EQ(d.flag, 0);
  EXPECT_EQ(KZDistance(a, kNullObject, &d), 0);

  // A band height of 3 against 2 means that bands with the same number cover different heights, so
  // the distance comes from the outermost edges of the whole zones, and flag 1 reports it.
  const ObjRef c = Retain(NewKernZone(kClassKernZone, U(3), U(40)));
  KZAddPoint(c, U(6), 0, true);
  KZAddPoint(c, U(25), U(1), true);
  // Different band heights: min(30 - 0 + 6, 30 - 14 + 25).
  EXPECT_EQ(KZDistance(a, c, &d), U(36));
  EXPECT_EQ(d.flag, 1);

  // The widths are 10, 14 and 10. The zone without bands below checks that the division by the
  // band count is avoided.
  EXPECT_EQ(KZMeanBandWidth(a), U(34.0 / 3));
  const ObjRef one = Retain(NewKernZone(kClassKernZone, U(2), 0));
  EXPECT_EQ(KZMeanBandWidth(one), 0);
  KZAddPoint(one, U(2), 0, true);
  KZAddPoint(one, U(5), 0, true);
  EXPECT_EQ(KZMeanBandWidth(one), U(3));
  for (ObjRef z : {a, b, c, one}) Release(z);
}

TEST(KernZoneTest, SmoothingFillsTheDentsOfAnEdge) {
  const ObjRef zone = Retain(NewKernZone(kClassKernZone, U(1), U(20)));
  const double rights[] = {10, 5, 2, 5, 10};
  for (int i = 0; i < 5; ++i) {
    KZAddPoint(zone, 0, U(i), true);
    KZAddPoint(zone, U(rights[i]), U(i), true);
  }
  KZSmoothEdges(zone);
  // Bands 1 and 3 rise to the middle of their neighbours, (10 + 2) / 2 = 6, while the ends and the
  // deepest band keep their values. The left edge is straight and must stay at 0.
  const double expected[] = {10, 6, 2, 6, 10};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(KZBand(zone, i).right, U(expected[i])) << i;
    EXPECT_EQ(KZBand(zone, i).left, 0) << i;
  }
  Release(zone);
}

TEST(KernZoneTest, ZoneOfACharacterOutline) {
  const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  const ObjRef ch = Retain(NewChar(kClassOutlineCharacter, 65, font));
  // The width has to be set before the zone is made, because the distance at the end is measured
  // from it: 70 - 60 + 10 = 20.
  PutReal(ch, kTagWidth, 0, U(70));
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, U(10), 0);
  PathLineto(p, U(10), U(50));
  PathCurveto(p, U(30), U(70), U(40), U(70), U(60), U(50));
  PathLineto(p, U(60), 0);
  PathClose(p);
  MListInsLast(CompPathList(TagObject(ch, kTagPath)), p);
  const ObjRef zone = CharMakeKernZone(ch);
  EXPECT_EQ(KZFirstBand(zone), 0);
  // The curve peaks halfway, at y (50 + 3 * 70 + 3 * 70 + 50) / 8 = 65. Divided by 125/64 that is
  // 33.28, so the bands run from 0 to 33.
  EXPECT_EQ(ArrayGetCount(zone), 34);  // up to y 65 (the curve's top) in bands of 125/64
  EXPECT_EQ(KZMin(zone), U(10));
  EXPECT_EQ(KZMax(zone), U(60));
  EXPECT_EQ(KZBand(zone, 0).left, U(10));
  EXPECT_EQ(KZBand(zone, 0).right, U(60));
  // This band starts at y 64.45, so it holds only the tip of the curve around x 35. Its edges must
  // come from the curve itself and not from the control points or the sides at 10 and 60.
  const KernBand top = KZBand(zone, 33);
  EXPECT_EQ(top.flags & 1, 1);
  EXPECT_GT(top.left, U(25));
  EXPECT_LT(top.right, U(45));
  KernDistance d;
  EXPECT_EQ(KZDistance(zone, zone, &d), U(70 - 60 + 10));
  // The zone was never retained here, so it is freed directly, unlike the character and the font.
  SendFree(zone);
  Release(ch);
  Release(font);
}

}  // namespace
