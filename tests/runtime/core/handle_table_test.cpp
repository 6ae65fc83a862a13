#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"

namespace {

TEST(Handles, BlockCapacityKeepsASpareByteInSixtyFourByteSteps) {
  struct Case {
    int32_t size;
    int32_t capacity;
  };
  const Case cases[] = {{0, 64}, {51, 64}, {52, 128}, {115, 128}, {116, 192}, {1000, 1024}};
  for (const Case& c : cases) {
    EXPECT_EQ(BlockCapacityFor(c.size), c.capacity) << "size " << c.size;
    const ObjRef h = NewHandle(c.size);
    EXPECT_EQ(HandleCapacity(h), c.capacity) << "size " << c.size;
    EXPECT_EQ(HandleSize(h), c.size);
    EXPECT_EQ(ClassOf(h), kNoClass);
    EXPECT_EQ(CountWord(h), 0);
    DisposeHandle(h);
  }
}

TEST(Handles, NewDataIsZeroedAlignedAndOwnedByItsHandle) {
  const ObjRef h = NewHandle(40);
  const uint8_t* data = HandleData(h);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(data[i], 0) << i;
  EXPECT_EQ(BlockOwner(data), h);
  DisposeHandle(h);
}

TEST(Handles, GrowsAcrossBoundaryKeepsBytesAndNeverShrinks) {
  const ObjRef h = NewHandle(10);
  std::memcpy(HandleData(h), "abcdefghij", 10);
  SetHandleSize(h, 51);
  EXPECT_EQ(HandleCapacity(h), 64);
  SetHandleSize(h, 200);
  EXPECT_EQ(HandleCapacity(h), 256);
  EXPECT_EQ(HandleSize(h), 200);
  EXPECT_EQ(std::memcmp(HandleData(h), "abcdefghij", 10), 0);
  EXPECT_EQ(BlockOwner(HandleData(h)), h);
  // Shrinking lowers only the logical size; the bytes beyond it stay.
  SetHandleSize(h, 3);
  EXPECT_EQ(HandleSize(h), 3);
  EXPECT_EQ(HandleCapacity(h), 256);
  SetHandleSize(h, 10);
  EXPECT_EQ(std::memcmp(HandleData(h), "abcdefghij", 10), 0);
  DisposeHandle(h);
}

// An object that grows a little at a time (a dictionary taking entries one by one) moves
// its block only a logarithmic number of times, while its capacity still follows the
// 64-byte steps; the live byte count follows every block made, grown and freed.
TEST(Handles, SteadyGrowthMovesTheBlockRarelyAndLiveBytesFollowIt) {
  const size_t before = LiveBlockBytes();
  const ObjRef h = NewHandle(8);
  EXPECT_GE(LiveBlockBytes(), before + 64);
  std::memcpy(HandleData(h), "grows", 5);
  int moves = 0;
  const uint8_t* data = HandleData(h);
  for (int32_t size = 16; size <= (1 << 20); size += 8) {
    SetHandleSize(h, size);
    ASSERT_EQ(HandleCapacity(h), BlockCapacityFor(size)) << size;
    if (HandleData(h) != data) ++moves;
    data = HandleData(h);
  }
  EXPECT_LE(moves, 40) << "131,072 steps of 8 bytes";
  EXPECT_EQ(std::memcmp(HandleData(h), "grows", 5), 0);
  EXPECT_EQ(BlockOwner(HandleData(h)), h);
  EXPECT_GE(LiveBlockBytes(), before + (1 << 20));
  EXPECT_LE(LiveBlockBytes(), before + 2 * (1 << 20));
  DisposeHandle(h);
  EXPECT_EQ(LiveBlockBytes(), before);
}

TEST(Handles, OutOfMemoryRaisesMinus108AndLeavesTheObject) {
  const ObjRef h = NewHandle(8);
  int16_t code = 0;
  const bool ok = TryWithFrame([&] { SetHandleSize(h, INT32_MAX - 8); },
                               [&](int16_t c, int32_t) { code = c; });
  EXPECT_FALSE(ok);
  EXPECT_EQ(code, kErrNotEnoughMemory);
  EXPECT_EQ(HandleSize(h), 8);
  EXPECT_EQ(HandleCapacity(h), 64);
  code = 0;
  EXPECT_FALSE(TryWithFrame([&] { NewHandle(INT32_MAX); }, [&](int16_t c, int32_t) { code = c; }));
  EXPECT_EQ(code, kErrNotEnoughMemory);
  DisposeHandle(h);
}

TEST(Handles, HandleNumbersAreReusedAndCountedLive) {
  const size_t before = LiveHandleCount();
  const ObjRef a = NewHandle(1);
  EXPECT_TRUE(IsLiveHandle(a));
  EXPECT_EQ(LiveHandleCount(), before + 1);
  DisposeHandle(a);
  EXPECT_FALSE(IsLiveHandle(a));
  EXPECT_EQ(LiveHandleCount(), before);
  EXPECT_FALSE(IsLiveHandle(kNullObject));
}

// Room reserved in the table changes no number handed out: freed numbers are still taken
// first, lowest first, every number once; objects made into the room (the records moved
// once when it was made) read back what was stored.
TEST(Handles, ReservingRoomKeepsTheNumbersHandedOut) {
  const size_t before = LiveHandleCount();
  std::vector<ObjRef> freed;
  for (int i = 0; i < 3; ++i) freed.push_back(NewHandle(4));
  const ObjRef highest = NewHandle(4);
  for (ObjRef obj : freed) DisposeHandle(obj);
  ReserveHandles(5000);
  std::vector<ObjRef> made;
  for (int i = 0; i < 5000; ++i) {
    made.push_back(NewHandle(4));
    std::memcpy(HandleData(made.back()), &i, sizeof i);
  }
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(made[0], freed[0]);
  EXPECT_EQ(made[1], freed[1]);
  EXPECT_EQ(made[2], freed[2]);
  EXPECT_EQ(std::set<ObjRef>(made.begin(), made.end()).size(), made.size());
  for (int i = 0; i < 5000; ++i) {
    int stored = -1;
    std::memcpy(&stored, HandleData(made[size_t(i)]), sizeof stored);
    EXPECT_EQ(stored, i);
  }
  for (ObjRef obj : made) DisposeHandle(obj);
  DisposeHandle(highest);
  EXPECT_EQ(LiveHandleCount(), before);
}

// Numbers freed in any order (a font's objects freed as its dictionaries are walked) come
// back lowest first, so that objects made one after another get numbers close together.
TEST(Handles, FreedNumbersAreHandedOutLowestFirstWhateverTheOrderTheyWereFreedIn) {
  const size_t before = LiveHandleCount();
  std::vector<ObjRef> made;
  for (int i = 0; i < 300; ++i) made.push_back(NewHandle(8));
  for (size_t i = made.size() - 1; i < made.size(); i -= 2) DisposeHandle(made[i]);
  for (size_t i = 0; i < made.size(); i += 2) DisposeHandle(made[i]);
  std::sort(made.begin(), made.end());
  for (ObjRef expected : made) {
    const ObjRef again = NewHandle(8);
    EXPECT_EQ(again, expected);
  }
  for (ObjRef obj : made) DisposeHandle(obj);
  EXPECT_EQ(LiveHandleCount(), before);
}

TEST(Instances, InstantiateSizesForElementsAndRecordsTheClass) {
  const ClassInfo& info = ClassInfoOf(kClassMList);
  ASSERT_GT(info.element_size, 0);
  const ObjRef list = Instantiate(kClassMList, 3);
  EXPECT_EQ(HandleSize(list), info.instance_size + 3 * info.element_size);
  EXPECT_EQ(ClassOf(list), kClassMList);
  ClassId word0;
  std::memcpy(&word0, HandleData(list), sizeof word0);
  EXPECT_EQ(word0, kClassMList);
  EXPECT_EQ(ElementCount(list), 3);
  EXPECT_EQ(IndexedElements(HandleData(list)), HandleData(list) + info.instance_size);
  DisposeHandle(list);
}

// Room made ahead is seen nowhere but in the block staying put: size, capacity, element
// count, zeroed data and class are those of a plain instance, and growing to the room (but not
// past it) keeps the data where it was, with the capacity a plain object of that size has.
TEST(Instances, RoomMadeAheadIsInvisibleAndGrowingIntoItKeepsTheBlock) {
  const ClassInfo& info = ClassInfoOf(kClassMList);
  ASSERT_GT(info.element_size, 0);
  struct Case {
    int32_t n;
    int32_t room;
    bool reserves;  // whether the allocation holds more than a plain instance's
  };
  const Case cases[] = {{0, 15, true}, {2, 40, true}, {0, 1, false}, {5, 3, false}, {0, 0, false},
                        {1, INT32_MAX, false}, {0, -4, false}};
  for (const Case& c : cases) {
    const size_t base_bytes = LiveBlockBytes();
    const ObjRef plain = Instantiate(kClassMList, c.n);
    const size_t plain_bytes = LiveBlockBytes() - base_bytes;
    const ObjRef roomy = InstantiateWithRoom(kClassMList, c.n, c.room);
    ASSERT_NE(roomy, kNullObject) << c.room;
    const size_t roomy_bytes = LiveBlockBytes() - base_bytes - plain_bytes;
    EXPECT_EQ(roomy_bytes > plain_bytes, c.reserves) << "n " << c.n << " room " << c.room;
    EXPECT_EQ(HandleSize(roomy), HandleSize(plain));
    EXPECT_EQ(HandleCapacity(roomy), HandleCapacity(plain));
    EXPECT_EQ(ElementCount(roomy), c.n);
    EXPECT_EQ(ClassOf(roomy), kClassMList);
    EXPECT_EQ(BlockOwner(HandleData(roomy)), roomy);
    EXPECT_EQ(std::memcmp(HandleData(roomy), HandleData(plain), size_t(HandleSize(plain))), 0);
    if (c.reserves) {
      const uint8_t* data = HandleData(roomy);
      for (int32_t n = c.n + 1; n <= c.room; ++n) {
        SetElementCountZeroed(roomy, n);
        SetElementCountZeroed(plain, n);
        EXPECT_EQ(HandleData(roomy), data) << "grown to " << n << " of room " << c.room;
        EXPECT_EQ(HandleCapacity(roomy), HandleCapacity(plain)) << n;
        EXPECT_EQ(std::memcmp(HandleData(roomy), HandleData(plain), size_t(HandleSize(plain))), 0) << n;
      }
      // Past the room it grows as any block does.
      SetElementCountZeroed(roomy, c.room + 200);
      EXPECT_EQ(HandleCapacity(roomy), BlockCapacityFor(HandleSize(roomy)));
      EXPECT_EQ(BlockOwner(HandleData(roomy)), roomy);
    }
    DisposeHandle(roomy);
    DisposeHandle(plain);
    EXPECT_EQ(LiveBlockBytes(), base_bytes);
  }
}

// Reserving room for an object already made keeps its contents, size and capacity, moves it
// at most once (now), and does nothing when the block already holds the room asked for.
TEST(Instances, ReservedRoomKeepsTheObjectAndLaterGrowthInPlace) {
  const ClassInfo& info = ClassInfoOf(kClassMList);
  const ObjRef list = Instantiate(kClassMList, 2);
  std::memset(HandleData(list) + info.instance_size, 0x5A, size_t(2 * info.element_size));
  const int32_t size = HandleSize(list);
  const int32_t capacity = HandleCapacity(list);
  ReserveElementRoom(list, 300);
  EXPECT_EQ(HandleSize(list), size);
  EXPECT_EQ(HandleCapacity(list), capacity);
  EXPECT_EQ(BlockOwner(HandleData(list)), list);
  for (int i = 0; i < 2 * info.element_size; ++i) ASSERT_EQ(HandleData(list)[info.instance_size + i], 0x5A) << i;
  const uint8_t* data = HandleData(list);
  const size_t bytes = LiveBlockBytes();
  // Asking for less than the block holds, for nothing, or for more than a block can hold
  // leaves it as it is.
  for (int32_t n : {300, 10, 0, -1, INT32_MAX}) {
    ReserveElementRoom(list, n);
    EXPECT_EQ(HandleData(list), data) << n;
    EXPECT_EQ(LiveBlockBytes(), bytes) << n;
  }
  for (int32_t n = 3; n <= 300; ++n) {
    SetElementCountZeroed(list, n);
    ASSERT_EQ(HandleData(list), data) << n;
    ASSERT_EQ(HandleCapacity(list), BlockCapacityFor(HandleSize(list))) << n;
  }
  EXPECT_EQ(HandleData(list)[info.instance_size], 0x5A);
  DisposeHandle(list);
}

TEST(Instances, ElementCountOfAClassWithoutElementsIsZero) {
  const ObjRef obj = Instantiate(kClassObject, 0);
  SetHandleSize(obj, 100);
  EXPECT_EQ(ElementCount(obj), 0);
  DisposeHandle(obj);
}

TEST(Instances, SetElementCountZeroedClearsOnlyNewBytes) {
  const ClassInfo& info = ClassInfoOf(kClassMList);
  const ObjRef list = Instantiate(kClassMList, 0);
  SetElementCount(list, 4);
  uint8_t* elements = HandleData(list) + info.instance_size;
  std::memset(elements, 0xAB, size_t(4 * info.element_size));
  SetElementCount(list, 1);
  EXPECT_EQ(ElementCount(list), 1);
  // Plain growth keeps the old bytes beyond the size; zeroed growth clears them.
  SetElementCount(list, 2);
  elements = HandleData(list) + info.instance_size;
  EXPECT_EQ(elements[info.element_size], 0xAB);
  SetElementCountZeroed(list, 4);
  elements = HandleData(list) + info.instance_size;
  EXPECT_EQ(elements[0], 0xAB);
  EXPECT_EQ(elements[info.element_size], 0xAB);
  for (int i = 2 * info.element_size; i < 4 * info.element_size; ++i) EXPECT_EQ(elements[i], 0);
  DisposeHandle(list);
}

TEST(Instances, SwapObjectsExchangesContentsClassesAndCounts) {
  const ObjRef a = Instantiate(kClassMList, 0);
  const ObjRef b = Instantiate(kClassAtom, 0);
  Retain(b);
  Retain(b);
  SwapObjects(a, b);
  EXPECT_EQ(ClassOf(a), kClassAtom);
  EXPECT_EQ(ClassOf(b), kClassMList);
  ClassId word0;
  std::memcpy(&word0, HandleData(a), sizeof word0);
  EXPECT_EQ(word0, kClassAtom);
  EXPECT_EQ(ObjectRefCount(a), 2);
  EXPECT_EQ(ObjectRefCount(b), 0);
  EXPECT_EQ(BlockOwner(HandleData(a)), a);
  EXPECT_EQ(BlockOwner(HandleData(b)), b);
  DisposeHandle(a);
  DisposeHandle(b);
}

// Counts, driven through a class whose Free is observed.
int g_freed = 0;
intptr_t CountingFree(uint32_t self, MessageArgs) {
  ++g_freed;
  ObjectFree(self);
  return 0;
}

class Counts : public ::testing::Test {
 protected:
  void SetUp() override {
    g_freed = 0;
    DefineMethod(kClassMDash, kMsgFree, CountingFree);
  }
  void TearDown() override { DefineMethod(kClassMDash, kMsgFree, nullptr); }
};

TEST_F(Counts, RetainStopsAtPermanentCount) {
  const ObjRef obj = Instantiate(kClassMDash, 0);
  SetCountWord(obj, 0x3FFE);
  EXPECT_EQ(Retain(obj), obj);
  EXPECT_EQ(CountWord(obj), 0x3FFF);
  Retain(obj);
  EXPECT_EQ(CountWord(obj), 0x3FFF);
  Release(obj);
  EXPECT_EQ(CountWord(obj), 0x3FFF);
  EXPECT_EQ(g_freed, 0);
  DisposeHandle(obj);
}

TEST_F(Counts, ReleaseToZeroSendsFreeOnce) {
  const ObjRef obj = Instantiate(kClassMDash, 0);
  Retain(obj);
  Retain(obj);
  Release(obj);
  EXPECT_EQ(g_freed, 0);
  EXPECT_EQ(ObjectRefCount(obj), 1);
  Release(obj);
  EXPECT_EQ(g_freed, 1);
  EXPECT_FALSE(IsLiveHandle(obj));
}

TEST_F(Counts, ReleaseAtZeroMakesThePermanentMarkedWord) {
  const ObjRef obj = Instantiate(kClassMDash, 0);
  Release(obj);
  EXPECT_EQ(g_freed, 0);
  EXPECT_EQ(CountWord(obj), 0xFFFF);
  EXPECT_EQ(ObjectRefCount(obj), 0x3FFF);
  EXPECT_TRUE(IsMarked(obj));
  Retain(obj);
  Release(obj);
  EXPECT_EQ(CountWord(obj), 0xFFFF);
  DisposeHandle(obj);
}

TEST_F(Counts, NullIsAcceptedAndClearHelpersEmptyTheVariable) {
  EXPECT_EQ(Retain(kNullObject), kNullObject);
  Release(kNullObject);
  SendFree(kNullObject);
  EXPECT_EQ(ObjectRefCount(kNullObject), 0);
  EXPECT_FALSE(IsMarked(kNullObject));

  ObjRef held = Retain(Instantiate(kClassMDash, 0));
  EXPECT_EQ(ReleaseAndClear(&held), &held);
  EXPECT_EQ(held, kNullObject);
  EXPECT_EQ(g_freed, 1);

  ObjRef owned = Instantiate(kClassMDash, 0);
  FreeAndClear(&owned);
  EXPECT_EQ(owned, kNullObject);
  EXPECT_EQ(g_freed, 2);
  ReleaseAndClear(&held);
  FreeAndClear(&owned);
  EXPECT_EQ(g_freed, 2);
}

}  // namespace

// While one thread makes and frees objects enough to grow the table many times over, another
// reads and writes an object made before: the record it reads never moves under it, and
// numbers taken and given back on both threads stay distinct.
TEST(Handles, AThreadMakingObjectsLeavesAnotherThreadsObjectsInPlace) {
  const size_t before = LiveHandleCount();
  const ObjRef held = NewHandle(sizeof(int));
  std::atomic<bool> done{false};
  std::vector<ObjRef> made;
  std::thread maker([&] {
    for (int i = 0; i < 300000; ++i) {
      made.push_back(NewHandle(4));
      if (i % 3 == 0) {
        DisposeHandle(made.back());
        made.pop_back();
      }
    }
    done = true;
  });
  std::vector<ObjRef> mine;
  int reads = 0;
  while (!done) {
    std::memcpy(HandleData(held), &reads, sizeof reads);
    int back = -1;
    std::memcpy(&back, HandleData(held), sizeof back);
    ASSERT_EQ(back, reads);
    if (++reads % 64 == 0) {
      mine.push_back(NewHandle(8));
      if (mine.size() > 16) {
        DisposeHandle(mine.front());
        mine.erase(mine.begin());
      }
    }
  }
  maker.join();
  std::set<ObjRef> distinct(made.begin(), made.end());
  distinct.insert(mine.begin(), mine.end());
  EXPECT_EQ(distinct.size(), made.size() + mine.size());
  for (ObjRef obj : made) DisposeHandle(obj);
  for (ObjRef obj : mine) DisposeHandle(obj);
  DisposeHandle(held);
  EXPECT_EQ(LiveHandleCount(), before);
}
