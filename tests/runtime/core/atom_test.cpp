#include "runtime/core/atom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

class AtomTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallAtomMethods(); }
  static ObjRef NewArray(ClassId cls, int32_t n) {
    return static_cast<ObjRef>(SendToClass(cls, kMsgNewSetCap, n));
  }
  static std::vector<uint32_t> Longs(ObjRef obj) {
    std::vector<uint32_t> out(size_t(ArrayGetCount(obj)));
    for (int32_t i = 0; i < ArrayGetCount(obj); ++i) ArrayGetItem(obj, i, &out[size_t(i)]);
    return out;
  }
  static ObjRef Numbers(std::initializer_list<uint32_t> values) {
    ObjRef obj = NewArray(kClassULArray, 0);
    for (uint32_t v : values) ArrayAppendItem(obj, &v);
    return obj;
  }
};

TEST_F(AtomTest, NewSetCapGivesZeroedElementsInUse) {
  ObjRef five = NewArray(kClassULArray, 5);
  EXPECT_EQ(ArrayGetCount(five), 5);
  EXPECT_EQ(ArrayGetCapacity(five), 5);
  EXPECT_EQ(AtomGetSize(five), 5);
  EXPECT_EQ(Longs(five), (std::vector<uint32_t>(5, 0)));
  ObjRef empty = NewArray(kClassULArray, 0);
  EXPECT_EQ(ArrayGetCount(empty), 0);
  DisposeHandle(five);
  DisposeHandle(empty);
}

TEST_F(AtomTest, ShiftInsertsAndDeletes) {
  ObjRef a = Numbers({1, 2, 3});
  ArrayShift(a, ArrayGetCount(a) + 3, 1);
  EXPECT_EQ(Longs(a), (std::vector<uint32_t>{1, 2, 3, 0})) << "position clamped to the capacity";

  uint32_t nine = 9;
  ArrayInsertItemAt(a, 1, &nine);
  EXPECT_EQ(Longs(a), (std::vector<uint32_t>{1, 9, 2, 3, 0}));

  Send(a, kMsgArrayDelete, 1, 2);
  EXPECT_EQ(Longs(a), (std::vector<uint32_t>{1, 3, 0}));

  // Deleting past the end drops elements before `at` from the end as well.
  Send(a, kMsgArrayDelete, 2, 2);
  EXPECT_EQ(Longs(a), (std::vector<uint32_t>{1}));
  Send(a, kMsgArrayDelete, 0, 5);
  EXPECT_EQ(ArrayGetCount(a), 0);
  EXPECT_EQ(ArrayGetCapacity(a), 0);
  DisposeHandle(a);
}

// A size past the largest block fails; with no failure frame to raise to, the array stays as
// it was rather than taking a count its block does not hold (shifts then moved elements past
// the block's end).
TEST_F(AtomTest, ASizePastTheLargestBlockLeavesTheArrayAsItWas) {
  constexpr int32_t kTooMany = 600'000'000;  // four-byte elements: past the largest block
  const std::vector<std::pair<const char*, std::function<void(ObjRef)>>> growths = {
      {"size", [](ObjRef a) { ArraySetSize(a, kTooMany); }},
      {"size by message", [](ObjRef a) { AtomSetSize(a, kTooMany); }},
      {"shift", [](ObjRef a) { ArrayShift(a, 1, kTooMany); }},
  };
  for (const auto& [name, grow] : growths) {
    ObjRef a = Numbers({1, 2, 3});
    grow(a);
    EXPECT_EQ(Longs(a), (std::vector<uint32_t>{1, 2, 3})) << name;
    EXPECT_EQ(ArrayGetCapacity(a), 3) << name;
    DisposeHandle(a);
  }
}

// An insertion by the message at an index past either end goes to that end, as the inserting
// primitives place it: the item is stored in the slot the shift opened.
TEST_F(AtomTest, InsertItemPastAnEndStoresInTheOpenedSlot) {
  ObjRef a = Numbers({1, 2, 3});
  const uint32_t nine = 9, seven = 7;
  Send(a, kMsgInsertItem, 10, &nine);
  EXPECT_EQ(Longs(a), (std::vector<uint32_t>{1, 2, 3, 9}));
  Send(a, kMsgInsertItem, -4, &seven);
  EXPECT_EQ(Longs(a), (std::vector<uint32_t>{7, 1, 2, 3, 9}));
  Send(a, kMsgInsertItem, 2, &nine);
  EXPECT_EQ(Longs(a), (std::vector<uint32_t>{7, 1, 9, 2, 3, 9}));
  DisposeHandle(a);
}

int g_sizeSends = 0;
int g_directResizes = 0;

// Array's own size method, counted when reached by the message or called as the shift's resize.
intptr_t ArraySizeOf(uint32_t self, MessageArgs a) { return MethodEntry(kClassArray, kMsgAtomSetSize)(self, a); }
intptr_t CountedArraySize(uint32_t self, MessageArgs a) {
  ++g_sizeSends;
  return ArraySizeOf(self, a);
}
void CountedDirectResize(ObjRef obj, int32_t n) {
  ++g_directResizes;
  const MessageArg arg(n);
  ArraySizeOf(obj, MessageArgs(&arg, 1));
}

// A shift given a resize calls it for every resize and sends nothing, even to a class that
// answers the message with a method of its own; the plain shift, and Array's inserting and
// deleting messages, send the message to such a class every time. The elements come out the
// same every way.
TEST_F(AtomTest, ShiftsResizeByTheFunctionGivenElseByTheMessage) {
  DefineMethod(kClassULArray, kMsgAtomSetSize, CountedArraySize);
  using Shift = void (*)(ObjRef obj, int32_t at, int32_t delta);
  // Three shifts of an array through `shift`: the resizes made directly and by the message.
  const auto resizes = [](Shift shift) {
    ObjRef a = NewArray(kClassULArray, 0);
    for (uint32_t v : {1u, 2u, 3u}) ArrayInsertItemAt(a, ArrayGetCount(a), &v);
    g_sizeSends = g_directResizes = 0;
    shift(a, 1, 2);
    EXPECT_EQ(Longs(a), (std::vector<uint32_t>{1, 0, 0, 2, 3}));
    shift(a, 0, -3);
    EXPECT_EQ(Longs(a), (std::vector<uint32_t>{2, 3}));
    shift(a, 1, -4);
    EXPECT_EQ(ArrayGetCount(a), 0);
    EXPECT_EQ(ArrayGetCapacity(a), 0);
    DisposeHandle(a);
    return std::pair(g_directResizes, g_sizeSends);
  };
  EXPECT_EQ(resizes([](ObjRef a, int32_t at, int32_t delta) { ArrayShiftWith(a, at, delta, CountedDirectResize); }),
            std::pair(3, 0))
      << "the function given";
  EXPECT_EQ(resizes(ArrayShift), std::pair(0, 3)) << "the plain shift";
  // The messages: an insertion opens a slot, a deletion closes two and then the rest.
  const auto by_messages = [] {
    ObjRef a = Numbers({1, 2, 3});
    const uint32_t nine = 9;
    g_sizeSends = g_directResizes = 0;
    Send(a, kMsgInsertItem, 1, &nine);
    EXPECT_EQ(Longs(a), (std::vector<uint32_t>{1, 9, 2, 3}));
    Send(a, kMsgArrayDelete, 0, 2);
    EXPECT_EQ(Longs(a), (std::vector<uint32_t>{2, 3}));
    Send(a, kMsgArrayDelete, 1, 5);
    EXPECT_EQ(ArrayGetCount(a), 0);
    DisposeHandle(a);
    return std::pair(g_directResizes, g_sizeSends);
  };
  EXPECT_EQ(by_messages(), std::pair(0, 3)) << "Array's methods";
  DefineMethod(kClassULArray, kMsgInsertItem, ArrayInsertItemMethodWith<CountedDirectResize>);
  DefineMethod(kClassULArray, kMsgArrayDelete, ArrayDeleteMethodWith<CountedDirectResize>);
  EXPECT_EQ(by_messages(), std::pair(3, 0)) << "the methods with the function given";
  DefineMethod(kClassULArray, kMsgInsertItem, nullptr);
  DefineMethod(kClassULArray, kMsgArrayDelete, nullptr);
  DefineMethod(kClassULArray, kMsgAtomSetSize, nullptr);
}

// An insertion resizes by Array's own size function while the class keeps Array's size method
// and by the message for a class with one of its own: both leave the same elements, count,
// capacity and block.
TEST_F(AtomTest, InsertionsLeaveTheSameArrayWhicheverWayTheyResize) {
  const auto build = [] {
    ObjRef a = NewArray(kClassULArray, 0);
    for (const auto& [at, v] : {std::pair(0, 1u), std::pair(5, 2u), std::pair(-3, 3u), std::pair(1, 4u), std::pair(3, 5u)})
      ArrayInsertItemAt(a, at, &v);
    return a;
  };
  const ObjRef direct = build();
  DefineMethod(kClassULArray, kMsgAtomSetSize, CountedArraySize);
  g_sizeSends = 0;
  const ObjRef sent = build();
  DefineMethod(kClassULArray, kMsgAtomSetSize, nullptr);
  EXPECT_EQ(g_sizeSends, 5) << "one message per insertion for the class with its own method";
  EXPECT_EQ(Longs(direct), (std::vector<uint32_t>{3, 4, 1, 5, 2}));
  EXPECT_EQ(Longs(sent), Longs(direct));
  EXPECT_EQ(ArrayGetCapacity(sent), ArrayGetCapacity(direct));
  EXPECT_EQ(HandleSize(sent), HandleSize(direct));
  DisposeHandle(direct);
  DisposeHandle(sent);
}

TEST_F(AtomTest, GetItemChecksTheRangeAndEnsureIndexGrows) {
  ObjRef a = Numbers({7, 8});
  uint32_t out = 55;
  EXPECT_FALSE(ArrayGetItem(a, -1, &out));
  EXPECT_FALSE(ArrayGetItem(a, 2, &out));
  EXPECT_EQ(out, 55u);
  EXPECT_TRUE(ArrayGetItem(a, 1, &out));
  EXPECT_EQ(out, 8u);
  Send(a, kMsgArraySwapItems, 0, 1);
  EXPECT_EQ(Longs(a), (std::vector<uint32_t>{8, 7}));

  ObjRef e = NewArray(kClassULArray, 0);
  ArrayEnsureIndex(e, 9);
  EXPECT_EQ(ArrayGetCount(e), 10);
  EXPECT_EQ(ArrayGetCapacity(e), 10);
  DisposeHandle(a);
  DisposeHandle(e);
}

TEST_F(AtomTest, MarkObjectOperations) {
  ObjRef a = NewArray(kClassULArray, 0);
  struct Case {
    int16_t operation;
    uint16_t bits;
    uint16_t expected;
  };
  for (Case c : {Case{kMarkStore, 0x6, 0x6}, Case{kMarkOr, 0x1, 0x7}, Case{kMarkXor, 0x3, 0x4},
                 Case{kMarkClear, 0x4, 0x0}, Case{kMarkStore, 0x9, 0x9}, Case{4, 0xFF, 0x9}}) {
    MarkObject(a, c.bits, c.operation);
    EXPECT_EQ(GetAtomFlags(a), c.expected) << "operation " << c.operation;
  }
  SetCountWord(a, 0x8000);
  MarkObject(a, 0, kMarkStore);
  MarkSubObjects(a, 0, kMarkStore);
  EXPECT_EQ(GetAtomFlags(a), 0x9) << "a marked object is left alone";
  SetCountWord(a, 0);
  DisposeHandle(a);
}

TEST_F(AtomTest, MarkSubObjectsFollowsObjectFieldsAndSurvivesCycles) {
  ObjRef outer = Retain(NewArray(kClassOidArray, 0));
  ObjRef inner = NewArray(kClassOidArray, 0);
  ObjRef leaf = NewArray(kClassULArray, 0);
  ArrayAppendItemFields(outer, {}, {FieldValue(inner)});
  ArrayAppendItemFields(inner, {}, {FieldValue(leaf)});
  ArrayAppendItemFields(inner, {}, {FieldValue(outer)});  // a cycle back to the root
  EXPECT_EQ(ObjectRefCount(inner), 1) << "set from values retains";
  EXPECT_EQ(ObjectRefCount(outer), 2);

  MarkObject(outer, kAtomVisited, kMarkOr);
  MarkSubObjects(outer, kAtomVisited, kMarkOr);
  EXPECT_EQ(GetAtomFlags(outer), kAtomVisited);
  EXPECT_EQ(GetAtomFlags(inner), kAtomVisited);
  EXPECT_EQ(GetAtomFlags(leaf), kAtomVisited);

  // FreeArray releases the object fields (the leaf goes with its last holder) and clears them.
  Send(inner, kMsgFreeArray);
  EXPECT_EQ(ObjectRefCount(outer), 1);
  ObjRef cleared = 99;
  ArrayFetchItemFields(inner, 1, {}, {&cleared});
  EXPECT_EQ(cleared, kNullObject);
  Send(outer, kMsgFreeArray);  // releases and frees inner
  DisposeHandle(outer);
}

TEST_F(AtomTest, SharedObjectsAreEnteredOncePerWalk) {
  // A lattice of 40 levels, each level two arrays that both hold the next level's pair:
  // walked once per path it would take 2^40 steps.
  constexpr int kLevels = 40;
  std::vector<ObjRef> pairs;
  ObjRef below_a = kNullObject, below_b = kNullObject;
  for (int level = 0; level < kLevels; ++level) {
    ObjRef a = NewArray(kClassOidArray, 0), b = NewArray(kClassOidArray, 0);
    if (below_a != kNullObject) {
      for (ObjRef holder : {a, b}) {
        ArrayAppendItemFields(holder, {}, {FieldValue(below_a)});
        ArrayAppendItemFields(holder, {}, {FieldValue(below_b)});
      }
    }
    pairs.push_back(a);
    pairs.push_back(b);
    below_a = a;
    below_b = b;
  }
  MarkSubObjects(below_a, kAtomVisited, kMarkOr);
  EXPECT_EQ(GetAtomFlags(pairs[0]), kAtomVisited);
  EXPECT_EQ(GetAtomFlags(pairs[1]), kAtomVisited);
  MarkSubObjects(below_a, kAtomVisited, kMarkClear);
  EXPECT_EQ(GetAtomFlags(pairs[0]), 0) << "a new walk enters the objects again";
  for (ObjRef obj : pairs) Send(obj, kMsgFreeArray);
  for (ObjRef obj : pairs) {
    if (IsLiveHandle(obj)) DisposeHandle(obj);
  }
}

TEST_F(AtomTest, RemoveItemsReleasesTheirObjects) {
  ObjRef list = NewArray(kClassOidArray, 0);
  ObjRef a = Retain(NewArray(kClassULArray, 0)), b = Retain(NewArray(kClassULArray, 0));
  ArrayAppendItemFields(list, {}, {FieldValue(a)});
  ArrayAppendItemFields(list, {}, {FieldValue(b)});
  EXPECT_EQ(ObjectRefCount(a), 2);
  ArrayRemoveItems(list, 0, 1);
  EXPECT_EQ(ObjectRefCount(a), 1);
  EXPECT_EQ(ArrayGetCount(list), 1);
  ObjRef first = 0;
  ArrayFetchItemFields(list, 0, {}, {&first});
  EXPECT_EQ(first, b);
  Send(list, kMsgFreeArray);
  EXPECT_EQ(ObjectRefCount(b), 1);
  DisposeHandle(list);
  DisposeHandle(a);
  DisposeHandle(b);
}

TEST_F(AtomTest, ForAllItemsWritesRecordsBack) {
  ObjRef a = Numbers({1, 2, 3, 4});
  uint32_t record = 0;
  ArrayForAllItems(
      a, "L",
      [](void* r, void*, int32_t index, ObjRef) {
        *static_cast<uint32_t*>(r) *= 10;
        return index == 2;
      },
      nullptr, &record);
  EXPECT_EQ(Longs(a), (std::vector<uint32_t>{10, 20, 30, 4})) << "stops after index 2";
  DisposeHandle(a);
}

}  // namespace
