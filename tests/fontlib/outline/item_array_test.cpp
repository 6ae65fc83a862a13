/*
 * Checks how the ITEMARRAY container grows, fills new slots, edits its entries and gives storage
 * back, mostly by comparing its public count, capacity and data fields after each call. At is more
 * than a read: an index past the end grows the array, and -1 reaches the default item that new
 * slots are filled from. Expected capacities follow from growStep, so changing that rule shifts
 * numbers in several tests. Within a test, each step works on the state the earlier ones left.
 */
#include <gtest/gtest.h>

#include "fontlib/outline/item_array.h"

namespace fontlib {
namespace {

// Being only a byte array, it has no alignment padding, so sizeof is exactly N even for odd sizes
// such as 65.
template <int N>
struct Bytes {
  uint8_t b[N];
};

TEST(ItemArray, NewArrayIsEmptyAndNegativeIndexGivesZeroDefault) {
  ITEMARRAY<int32_t> a;
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 0);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(*a.At(-1), 0);
  EXPECT_EQ(a.count, 0);
}

TEST(ItemArray, ReadingAndFillingOutsideTheEntriesOfSixByteEntries) {
  ITEMARRAY<Bytes<6>> a;
  // Asking an empty array for index 2 makes entries 0 to 2 exist, so count becomes 3 and not 1.
  Bytes<6>* first = a.At(2);
  EXPECT_EQ(a.count, 3);
  for (int i = 0; i < 3; ++i) {
    for (uint8_t b : a.At(i)->b) EXPECT_EQ(b, 0) << i;
  }
  // The pointer still matches because the reads above stayed below count and so did not
  // reallocate; a call that grows the array may move data.
  EXPECT_EQ(first, a.data + 2);
  const int32_t capacity = a.capacity;
  for (uint8_t b : a.At(-1)->b) EXPECT_EQ(b, 0);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.capacity, capacity);
  a.FillRange(2, 1, Bytes<6>{{9, 9, 9, 9, 9, 9}});  // last below first: nothing
  for (uint8_t b : a.At(1)->b) EXPECT_EQ(b, 0);
  for (uint8_t b : a.At(2)->b) EXPECT_EQ(b, 0);
  // Both bounds are inclusive: entries 1 and 2 change while entry 0 stays zero.
  a.FillRange(1, 2, Bytes<6>{{9, 9, 9, 9, 9, 9}});
  EXPECT_EQ(a.At(0)->b[0], 0);
  EXPECT_EQ(a.At(1)->b[5], 9);
  EXPECT_EQ(a.At(2)->b[0], 9);
}

TEST(ItemArray, GrowthStepFollowsEntrySize) {
  struct Case {
    int entrySize;
    int step;
  };
  // Up to 64 bytes the step is 64 divided by the entry size, rounded down: 64 / 6 gives 10 and 64
  // / 36 gives 1.
  EXPECT_EQ(ITEMARRAY<Bytes<2>>().growStep, 32);
  EXPECT_EQ(ITEMARRAY<Bytes<4>>().growStep, 16);
  EXPECT_EQ(ITEMARRAY<Bytes<6>>().growStep, 10);
  EXPECT_EQ(ITEMARRAY<Bytes<8>>().growStep, 8);
  EXPECT_EQ(ITEMARRAY<Bytes<10>>().growStep, 6);
  EXPECT_EQ(ITEMARRAY<Bytes<12>>().growStep, 5);
  EXPECT_EQ(ITEMARRAY<Bytes<14>>().growStep, 4);
  EXPECT_EQ(ITEMARRAY<Bytes<18>>().growStep, 3);
  EXPECT_EQ(ITEMARRAY<Bytes<28>>().growStep, 2);
  EXPECT_EQ(ITEMARRAY<Bytes<36>>().growStep, 1);
  EXPECT_EQ(ITEMARRAY<Bytes<64>>().growStep, 1);
  // Above 64 bytes that division would give 0, which could never grow the array, so a fixed step
  // of 4 applies.
  EXPECT_EQ(ITEMARRAY<Bytes<65>>().growStep, 4);
  EXPECT_EQ(ITEMARRAY<Bytes<324>>().growStep, 4);
  // Passing false as the second argument forces single steps, where a 4-byte entry would otherwise
  // get 16.
  EXPECT_EQ((ITEMARRAY<Bytes<4>>(1, false).growStep), 1);
  // Per-master array: three i16 per entry.
  ITEMARRAY<int16_t> perMaster(3, true);
  EXPECT_EQ(perMaster.entrySize, 6);
  EXPECT_EQ(perMaster.growStep, 10);
  *perMaster.At(2) = 5;
  // At counts entries but data counts items, so entry 2 of three items each starts at 2 * 3 = 6.
  EXPECT_EQ(perMaster.data[6], 5);
}

TEST(ItemArray, AtGrowsFromCapacityNotCount) {
  ITEMARRAY<int32_t> a;
  EXPECT_EQ(*a.At(0), 0);
  EXPECT_EQ(a.capacity, 16);
  EXPECT_EQ(a.count, 1);
  *a.At(20) = 7;
  // Growing from the count would need only 21 slots and stop at 32, so 48 tells the two rules
  // apart.
  EXPECT_EQ(a.capacity, 48);  // 16 + 20 rounded up to a multiple of 16
  EXPECT_EQ(a.count, 21);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(*a.At(i), 0) << i;
}

TEST(ItemArray, NewSlotsTakeTheDefaultItem) {
  ITEMARRAY<int16_t> a;
  *a.At(-1) = 22222;
  a.At(3);
  // Runs to capacity rather than count, since the slots allocated beyond the four counted entries
  // must hold the default too.
  for (int i = 0; i < a.capacity; ++i) EXPECT_EQ(a.data[i], 22222) << i;
}

TEST(ItemArray, CompactWithAndWithoutSlack) {
  ITEMARRAY<int32_t> a;
  a.Reserve(128);
  a.count = 100;
  EXPECT_EQ(a.capacity, 128);
  a.Compact(true);
  // With slack, 100 entries round up to the next multiple of the step 16, which is 112. Repeating
  // the call must change nothing.
  EXPECT_EQ(a.capacity, 112);
  a.Compact(true);
  EXPECT_EQ(a.capacity, 112);
  a.Compact(false);
  EXPECT_EQ(a.capacity, 100);
  a.count = 0;
  a.Compact(true);
  // Zero entries round up to zero, so even the call with slack frees the block.
  EXPECT_EQ(a.capacity, 0);
  EXPECT_EQ(a.data, nullptr);
}

TEST(ItemArray, InsertRemoveAndWrite) {
  ITEMARRAY<int32_t> a;
  int32_t v[] = {1, 2, 3, 4, 5};
  a.Append(v, 5);
  int32_t w[] = {9, 8};
  a.Insert(w, 1, 2);
  // The count is checked before the loop because At would itself raise a count that was too small.
  EXPECT_EQ(a.count, 7);
  int32_t expected[] = {1, 9, 8, 2, 3, 4, 5};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(*a.At(i), expected[i]);
  a.Insert(w, 50, 1);  // at or past the end appends
  EXPECT_EQ(a.count, 8);
  EXPECT_EQ(*a.At(7), 9);
  // Takes out the 9 and 8 inserted at index 1, leaving 1, 2, 3, 4, 5 and the appended 9.
  a.Remove(1, 2, false);
  EXPECT_EQ(a.count, 6);
  EXPECT_EQ(*a.At(1), 2);
  a.Write(w, 0, 2);
  EXPECT_EQ(*a.At(0), 9);
  EXPECT_EQ(*a.At(1), 8);

  ITEMARRAY<int32_t> small;
  small.Append(v, 5);
  small.Remove(2, 10, false);  // past the end truncates to the index
  EXPECT_EQ(small.count, 2);
  EXPECT_EQ(*small.At(1), 2);
}

TEST(ItemArray, ClearReleasesStorageUnlikeRemoveAll) {
  ITEMARRAY<int32_t> a;
  int32_t v[] = {1, 2, 3};
  a.Append(v, 3);
  a.Remove(0, 3, false);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 16);
  a.Clear();
  EXPECT_EQ(a.capacity, 0);
  EXPECT_EQ(a.data, nullptr);
}

TEST(ItemArray, ClearingAnEmptyArrayKeepsItEmpty) {
  ITEMARRAY<int32_t> a;
  a.Clear();
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.capacity, 0);
  EXPECT_EQ(a.count, 0);
}

// A record that fills itself in its own constructor, like the named-number records that are
// kept in an array of 88-byte entries.
struct NamedNumbers {
  NamedNumbers() : first(0xFFFF), second(0xFFFF) {}
  char name[80] = {};
  int32_t first;
  int32_t second;
};
// The expected entry size and the byte loop below both rely on 80 + 4 + 4 with no padding.
static_assert(sizeof(NamedNumbers) == 88);

TEST(ItemArray, DefaultItemIsZeroEvenWhenTheItemHasItsOwnConstructor) {
  ASSERT_EQ(NamedNumbers().first, 0xFFFF);
  ITEMARRAY<NamedNumbers> records;
  EXPECT_EQ(records.entrySize, 88);
  EXPECT_EQ(records.growStep, 4);
  const auto* bytes = reinterpret_cast<const uint8_t*>(records.At(-1));
  for (int i = 0; i < 88; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(records.At(0)->first, 0);  // grown slots take the zero default
  EXPECT_EQ(records.capacity, 4);
  EXPECT_EQ((ITEMARRAY<NamedNumbers>(1, false).growStep), 1);

  // Arrays of owned pointers (names, encodings) take about 64 bytes of entries per growth.
  ITEMARRAY<const char*> names;
  EXPECT_EQ(names.entrySize, static_cast<int32_t>(sizeof(const char*)));
  EXPECT_EQ(names.growStep, 64 / static_cast<int32_t>(sizeof(const char*)));
  EXPECT_EQ(ITEMARRAY<Bytes<16>>().growStep, 4);
}

TEST(ItemArray, CopyFromOtherEntrySizeAdoptsItButKeepsGrowthStep) {
  ITEMARRAY<int16_t> wide(3, true);
  // Entry i / 3, item i % 3: the value 5 lands in entry 1, item 2, so data ends up holding 0 to 8
  // in order.
  for (int i = 0; i < 9; ++i) wide.At(i / 3)[i % 3] = static_cast<int16_t>(i);
  ITEMARRAY<int16_t> narrow;
  EXPECT_EQ(narrow.growStep, 32);
  narrow.CopyFrom(&wide);
  EXPECT_EQ(narrow.itemsPerEntry, 3);
  EXPECT_EQ(narrow.entrySize, 6);
  // A new array with 6-byte entries would have step 10; 32 remains from the 2-byte entries it was
  // built with.
  EXPECT_EQ(narrow.growStep, 32);
  EXPECT_EQ(narrow.count, 3);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(narrow.data[i], i);
  narrow.CopyFrom(nullptr);
  EXPECT_EQ(narrow.count, 3);

  ITEMARRAY<int16_t> copy;
  copy = narrow;  // same entry size after adopting
  EXPECT_EQ(copy.count, 3);
  EXPECT_EQ(copy.data[8], 8);
}

TEST(ItemArray, DeleteEntryDeletesThePointee) {
  // Static because a local struct's destructor cannot use an automatic variable of the function.
  // The reset keeps repeated runs in one process from adding up.
  static int destroyed;
  destroyed = 0;
  struct Owned {
    ~Owned() { ++destroyed; }
  };
  ITEMARRAY<Owned*> list;
  *list.At(0) = new Owned;
  list.At(1);  // null entry
  list.DeleteEntry(0);
  list.DeleteEntry(1);
  EXPECT_EQ(destroyed, 1);
  auto* heap = new ITEMARRAY<int32_t>();
  heap->At(3);
  EXPECT_EQ(heap->Delete(1), nullptr);
}

}  // namespace
}  // namespace fontlib
