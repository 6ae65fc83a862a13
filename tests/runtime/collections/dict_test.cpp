#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "collections_fixture.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/dict_commands.h"
#include "runtime/collections/hash_dict.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"

namespace {

class DictTest : public CollectionsTest {
 protected:
  static ObjRef Make(ClassId cls, int32_t growth = 0) {
    return static_cast<ObjRef>(SendToClass(cls, kMsgNewDict, growth));
  }
  static std::vector<int32_t> Keys(ObjRef dict) {
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < DictGetCount(dict); ++i) {
      uint32_t k, v;
      DictElement(dict, i, &k, &v);
      keys.push_back(static_cast<int32_t>(k));
    }
    return keys;
  }
  static bool Search(ObjRef dict, MessageId message, int32_t* key, int16_t type,
                     uint32_t* value = nullptr) {
    uint32_t k = static_cast<uint32_t>(*key), v = value ? *value : 0;
    const bool found = Send(dict, message, &k, &v, type) != 0;
    if (found) *key = static_cast<int32_t>(k);
    if (found && value) *value = v;
    return found;
  }
};

TEST_F(DictTest, RelationalSearchTable) {
  ObjRef d = Make(kClassLODict);
  ObjRef t10 = Text("10"), t20 = Text("20"), t30 = Text("30");
  Send(d, kMsgLODictPut, 20, t20);
  Send(d, kMsgLODictPut, 30, t30);
  Send(d, kMsgLODictPut, 10, t10);
  EXPECT_EQ(Keys(d), (std::vector<int32_t>{10, 20, 30}));
  struct Case {
    int16_t type;
    int32_t key;
    bool found;
    int32_t result;
  };
  const Case cases[] = {
      {kDictLess, 20, true, 10},         {kDictLessEqual, 25, true, 20},
      {kDictEqual, 25, false, 0},        {kDictGreaterEqual, 25, true, 30},
      {kDictGreater, 30, false, 0},      {kDictLess, 10, false, 0},
      {kDictLessEqual, 5, false, 0},     {kDictGreater, 10, true, 20},
      {kDictEqual, 30, true, 30},        {kDictGreaterEqual, 31, false, 0},
  };
  for (const Case& c : cases) {
    int32_t key = c.key;
    uint32_t value = 0;
    EXPECT_EQ(Search(d, kMsgLODictSearch, &key, c.type, &value), c.found)
        << "type " << c.type << " key " << c.key;
    if (c.found) {
      EXPECT_EQ(key, c.result) << "type " << c.type << " key " << c.key;
      EXPECT_EQ(MStrView(value), std::to_string(c.result));
    }
  }
  EXPECT_EQ(DictCursor(d), -1) << "relational searches leave the cursor";
  EXPECT_EQ(ObjectRefCount(t20), 1);
  Send(d, kMsgLODictRemove, 20);
  Send(d, kMsgLODictRemove, 21);
  EXPECT_EQ(Keys(d), (std::vector<int32_t>{10, 30}));
  EXPECT_EQ(Send(d, kMsgLODictGet, 20), 0);
  SendFree(d);
}

TEST_F(DictTest, PositionalWalksBothWays) {
  ObjRef d = Make(kClassLLDict);
  for (int32_t k : {3, 1, 2}) Send(d, kMsgLLDictPut, k, k * 100);
  std::vector<int32_t> forward, backward;
  int32_t key = 0;
  for (bool more = Search(d, kMsgLLDictSearch, &key, kDictFirst); more;
       more = Search(d, kMsgLLDictSearch, &key, kDictNext)) {
    forward.push_back(key);
  }
  for (bool more = Search(d, kMsgLLDictSearch, &key, kDictLast); more;
       more = Search(d, kMsgLLDictSearch, &key, kDictPrevious)) {
    backward.push_back(key);
  }
  EXPECT_EQ(forward, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(backward, (std::vector<int32_t>{3, 2, 1}));
  ObjRef fresh = Make(kClassLLDict);
  Send(fresh, kMsgLLDictPut, 7, 70);
  key = 0;
  EXPECT_TRUE(Search(fresh, kMsgLLDictSearch, &key, kDictNext)) << "cursor -1: next is element 0";
  EXPECT_EQ(key, 7);
  SendFree(d);
  SendFree(fresh);
}

TEST_F(DictTest, SortModesAndPutRules) {
  ObjRef d = Make(kClassLLDict);
  for (int32_t k : {1, 3, 2}) Send(d, kMsgLLDictPut, k, 0);
  Send(d, kMsgSort, 1);
  EXPECT_EQ(Keys(d), (std::vector<int32_t>{3, 2, 1}));
  Send(d, kMsgLLDictPut, 2, 22);
  EXPECT_EQ(DictGetCount(d), 3) << "put of a present key replaces";
  EXPECT_EQ(Send(d, kMsgLLDictGet, 2), 22);
  SendFree(d);

  ObjRef abs = Make(kClassLLDict);
  Send(abs, kMsgSort, 3);
  Send(abs, kMsgLLDictPut, 4, 0);
  Send(abs, kMsgLLDictPut, -5, 0);
  EXPECT_EQ(Keys(abs), (std::vector<int32_t>{-5, 4}));
  SendFree(abs);

  ObjRef repeat = Make(kClassLLDict);
  Send(repeat, kMsgSort, 12);
  Send(repeat, kMsgLLDictPut, 1, 9);
  Send(repeat, kMsgLLDictPut, 2, 9);
  EXPECT_EQ(DictGetCount(repeat), 2) << "mode 12 keeps equal values";
  SendFree(repeat);

  // A two-field queue keeps every pair put.
  ObjRef queue = Make(kClassOODict);
  Send(queue, kMsgSort, 8);
  ObjRef a = Text("a"), b = Text("b");
  Send(queue, kMsgMDictPut, a, b);
  Send(queue, kMsgMDictPut, a, b);
  Send(queue, kMsgMDictPut, b, a);
  EXPECT_EQ(DictGetCount(queue), 3);
  EXPECT_EQ(ObjectRefCount(a), 3);
  SendFree(queue);
}

// Every order on one number field (modes 0-7 and their equal-keeping twins 12-15): puts in
// a scrambled order, in ascending and in descending order (runs past the last element, or
// before the first, in the dictionary's own order) must leave the elements as the sort
// engine orders them (sorting again changes nothing), each key found with its last value,
// and the missing ones not found.
TEST_F(DictTest, OrdersOnANumberFindAndPlaceAsTheSortEngineSorts) {
  // No two keys (nor values) of equal magnitude: the absolute orders keep them all apart.
  const std::vector<int32_t> keys = {7, -8, 0, 1 << 27, -(1 << 27) + 1, 12, -3, 4, 250, -251, 9, 1};
  std::vector<int32_t> ascending = keys;
  std::sort(ascending.begin(), ascending.end());
  const std::vector<int32_t> descending(ascending.rbegin(), ascending.rend());
  for (const int16_t mode : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15}) {
    for (int arrival = 0; arrival < 3; ++arrival) {
      ObjRef d = Make(kClassLLDict);
      Send(d, kMsgSort, mode);
      const bool onValue = mode >= 4;
      // Under the value orders the value is what is searched for: keep it unique and derived
      // from the key so that both fields can be checked.
      auto valueOf = [](int32_t key) { return key * 4 + 1; };
      for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < keys.size(); ++i) {
          const int32_t k = arrival == 0 ? keys[(i * 5 + static_cast<size_t>(round)) % keys.size()]
                            : arrival == 1 ? ascending[i]
                                           : descending[i];
          Send(d, kMsgLLDictPut, k, valueOf(k));
        }
      }
      const int32_t expectedCount = static_cast<int32_t>(keys.size()) * (mode >= 12 ? 2 : 1);
      ASSERT_EQ(DictGetCount(d), expectedCount) << "mode " << mode << " arrival " << arrival;
      std::vector<std::pair<uint32_t, uint32_t>> placed;
      for (int32_t i = 0; i < DictGetCount(d); ++i) {
        uint32_t k, v;
        DictElement(d, i, &k, &v);
        placed.emplace_back(k, v);
      }
      Send(d, kMsgSort, mode);
      for (int32_t i = 0; i < DictGetCount(d); ++i) {
        uint32_t k, v;
        DictElement(d, i, &k, &v);
        const uint32_t field = onValue ? v : k,
                       placedField = onValue ? placed[size_t(i)].second : placed[size_t(i)].first;
        EXPECT_EQ(field, placedField) << "mode " << mode << ": sorting again moved element " << i;
      }
      if (!onValue) {
        for (int32_t k : keys) {
          EXPECT_NE(Send(d, kMsgLLDictKnown, k), 0) << "mode " << mode << " key " << k;
          EXPECT_EQ(Send(d, kMsgLLDictGet, k), valueOf(k)) << "mode " << mode << " key " << k;
        }
        for (int32_t k : {2, -2, 100, -(1 << 28)})
          EXPECT_EQ(Send(d, kMsgLLDictKnown, k), 0) << "mode " << mode << " key " << k;
        EXPECT_EQ(Send(d, kMsgLLDictKnown, -7) != 0, (mode & 2) != 0)
            << "mode " << mode << ": -7 is 7 by magnitude";
      } else {
        for (int32_t k : keys) {
          uint32_t value = static_cast<uint32_t>(valueOf(k));
          int32_t key = 0;
          EXPECT_TRUE(Search(d, kMsgLLDictSearch, &key, kDictEqual, &value))
              << "mode " << mode << " key " << k;
          EXPECT_EQ(key, k) << "mode " << mode;
        }
      }
      SendFree(d);
    }
  }
}

// A dictionary that cannot grow to a size past the largest block (no failure frame to raise
// to) keeps its count, capacity and pairs, whether sized or shifted.
TEST_F(DictTest, ASizePastTheLargestBlockLeavesTheDictionaryAsItWas) {
  constexpr int32_t kTooMany = 300'000'000;  // eight-byte pairs: past the largest block
  const std::vector<std::pair<const char*, std::function<void(ObjRef)>>> growths = {
      {"size", [](ObjRef d) { DictSetSize(d, kTooMany); }},
      {"shift", [](ObjRef d) { DictShift(d, 0, kTooMany); }},
  };
  for (const auto& [name, grow] : growths) {
    ObjRef d = Make(kClassLLDict, 0);
    for (int32_t k = 1; k <= 3; ++k) Send(d, kMsgLLDictPut, k, 10 * k);
    const int32_t capacity = ArrayGetCapacity(d);
    grow(d);
    EXPECT_EQ(DictGetCount(d), 3) << name;
    EXPECT_EQ(ArrayGetCapacity(d), capacity) << name;
    for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(Send(d, kMsgLLDictGet, k), 10 * k) << name << " key " << k;
    SendFree(d);
  }
}

TEST_F(DictTest, GrowthMaskRoundsCapacity) {
  ObjRef d = Make(kClassLLDict, 15);
  Send(d, kMsgLLDictPut, 1, 1);
  EXPECT_EQ(ArrayGetCapacity(d), 16);
  for (int32_t k = 2; k <= 17; ++k) Send(d, kMsgLLDictPut, k, k);
  EXPECT_EQ(ArrayGetCapacity(d), 32);
  SendFree(d);
}

// Room given ahead (at making or later) changes nothing a dictionary shows or stores: for
// growth masks that keep the capacity at the count and that round it, the dictionary grown
// to its room holds what a plain one holds, capacity included, and its block never moved.
TEST_F(DictTest, RoomGivenAheadLeavesCountsCapacitiesAndEntriesAsPlain) {
  for (int32_t growth : {0, 1, 15}) {
    for (bool at_making : {true, false}) {
      constexpr int32_t kRoom = 300;
      const ObjRef plain = NewDict(kClassLLDict, growth);
      const ObjRef roomy = at_making ? NewDictWithRoom(kClassLLDict, growth, kRoom) : NewDict(kClassLLDict, growth);
      if (!at_making) ReserveElementRoom(roomy, kRoom);
      EXPECT_EQ(DictGrowthMask(roomy), growth);
      EXPECT_EQ(DictCursor(roomy), -1);
      const uint8_t* data = HandleData(roomy);
      // Keys out of order, so entries are also moved within the block.
      for (int32_t i = 0; i < kRoom; ++i) {
        const int32_t key = (i * 7919) % kRoom;
        Send(plain, kMsgLLDictPut, key, -key);
        Send(roomy, kMsgLLDictPut, key, -key);
        ASSERT_EQ(ArrayGetCapacity(roomy), ArrayGetCapacity(plain)) << growth << " " << i;
      }
      EXPECT_EQ(HandleData(roomy), data) << "growth " << growth << " at making " << at_making;
      EXPECT_EQ(DictGetCount(roomy), kRoom);
      EXPECT_EQ(HandleCapacity(roomy), HandleCapacity(plain));
      ASSERT_EQ(HandleSize(roomy), HandleSize(plain));
      EXPECT_EQ(std::memcmp(HandleData(roomy), HandleData(plain), size_t(HandleSize(plain))), 0);
      SendFree(plain);
      SendFree(roomy);
    }
  }
}

int g_setSizeSends = 0;

// Stands in for the dictionary's own size method, so that shifts resize by the message.
intptr_t CountingSetSize(uint32_t self, MessageArgs a) {
  ++g_setSizeSends;
  DictSetSize(self, a.Int(0));
  return 0;
}

// Two dictionaries hold the same block (bytes, size and capacity), count, capacity and cursor.
void ExpectSameBlocks(ObjRef direct, ObjRef sent, const std::string& where) {
  EXPECT_EQ(DictGetCount(direct), DictGetCount(sent)) << where;
  EXPECT_EQ(ArrayGetCapacity(direct), ArrayGetCapacity(sent)) << where;
  EXPECT_EQ(DictCursor(direct), DictCursor(sent)) << where;
  EXPECT_EQ(HandleCapacity(direct), HandleCapacity(sent)) << where;
  ASSERT_EQ(HandleSize(direct), HandleSize(sent)) << where;
  EXPECT_EQ(std::memcmp(HandleData(direct), HandleData(sent), size_t(HandleSize(sent))), 0) << where;
}

// Makes a dictionary with `build` twice: once while its class keeps the dictionary's own size
// method (shifts resize it directly), once while the class has a stand-in for it (shifts send
// the resize message); answers both, the second having sent at least once.
template <class Build>
std::pair<ObjRef, ObjRef> BuildDirectAndByMessage(ClassId cls, const Build& build, const std::string& where) {
  const ObjRef direct = build();
  DefineMethod(cls, kMsgAtomSetSize, CountingSetSize);
  g_setSizeSends = 0;
  const ObjRef sent = build();
  DefineMethod(cls, kMsgAtomSetSize, nullptr);
  EXPECT_GT(g_setSizeSends, 0) << where;
  return {direct, sent};
}

// A put of a new key opens its slot directly when the class keeps the dictionary's own size
// method, and through the AtomSetSize message when the class has its own: both leave the
// same block (bytes, size and capacity), count, capacity and cursor, over put orders, growth
// masks, sort modes and room given ahead.
TEST_F(DictTest, DirectPutsLeaveTheBlocksPutsByMessageLeave) {
  struct Pattern {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> puts;
  };
  std::vector<Pattern> patterns = {{"in order", {}}, {"reversed", {}}, {"interleaved", {}}, {"replacing", {}}};
  for (int32_t i = 0; i < 40; ++i) {
    patterns[0].puts.emplace_back(i, i * 3);
    patterns[1].puts.emplace_back(40 - i, -i);
    patterns[2].puts.emplace_back(i % 2 ? 100 - i : i, i);
    patterns[3].puts.emplace_back(i % 7 - 3, i);
  }
  const auto build = [](const Pattern& pattern, int32_t growth, int16_t mode, int32_t room) {
    const ObjRef d = NewDictWithRoom(kClassLLDict, growth, room);
    if (mode != 0) DictSort(d, mode);
    for (const auto& [key, value] : pattern.puts) Send(d, kMsgLLDictPut, key, value);
    return d;
  };
  for (const Pattern& pattern : patterns) {
    for (int32_t growth : {0, 1, 15}) {
      for (int16_t mode : {0, 1, 4, 8, 12}) {
        for (int32_t room : {0, 64}) {
          const std::string where = std::string(pattern.name) + " growth " + std::to_string(growth) + " mode " +
                                    std::to_string(mode) + " room " + std::to_string(room);
          const auto [direct, sent] =
              BuildDirectAndByMessage(kClassLLDict, [&] { return build(pattern, growth, mode, room); }, where);
          ExpectSameBlocks(direct, sent, where);
          SendFree(direct);
          SendFree(sent);
        }
      }
    }
  }
}

// Object keys and values are retained once per put that stores them and released once per
// entry they leave, whichever way the slot was opened.
TEST_F(DictTest, DirectPutsRetainAsPutsByMessage) {
  for (bool by_message : {false, true}) {
    const ObjRef d = NewDict(kClassLODict, 0);
    // Held here too, so the value outlives the dictionary's releases.
    const ObjRef value = Retain(NewDict(kClassLLDict, 0));
    const uint16_t held = ObjectRefCount(value);
    if (by_message) DefineMethod(kClassLODict, kMsgAtomSetSize, CountingSetSize);
    g_setSizeSends = 0;
    for (int32_t key : {5, 1, 9, 1, 3}) Send(d, kMsgLODictPut, key, value);
    if (by_message) DefineMethod(kClassLODict, kMsgAtomSetSize, nullptr);
    EXPECT_EQ(g_setSizeSends > 0, by_message);
    EXPECT_EQ(DictGetCount(d), 4);
    EXPECT_EQ(ObjectRefCount(value), held + 4) << by_message;
    SendFree(d);
    EXPECT_EQ(ObjectRefCount(value), held) << by_message;
    Release(value);
  }
}

// Every class below the abstract dictionary holds elements of the slots' size, so that slots
// read and write where the class's own element accesses do.
TEST_F(DictTest, EveryDictionaryClassHoldsSlotsOfAKeyAndAValue) {
  int dictionaries = 0;
  for (int c = 0; c < ClassCount(); ++c) {
    const auto cls = static_cast<ClassId>(c);
    ClassId ancestor = ParentClass(cls);
    while (IsValidClass(ancestor) && ancestor != kClassDict) ancestor = ParentClass(ancestor);
    if (ancestor != kClassDict) continue;
    ++dictionaries;
    EXPECT_EQ(ClassInfoOf(cls).element_size, DictSlots::kSlotSize) << ClassName(cls);
  }
  EXPECT_GT(dictionaries, 20);
}

// A dictionary sized once and filled through its slots in ascending key order leaves the
// block that puts one by one leave, whatever its growth mask and room given ahead.
TEST_F(DictTest, SlotsFilledInOrderLeaveTheBlockPutsLeave) {
  constexpr int32_t kEntries = 40;
  const auto key_of = [](int32_t i) { return static_cast<uint32_t>(i * 5 - 60); };
  const auto value_of = [](int32_t i) { return static_cast<uint32_t>(-i * 7); };
  for (int32_t growth : {0, 1, 15}) {
    for (int32_t room : {0, 64}) {
      const std::string where = "growth " + std::to_string(growth) + " room " + std::to_string(room);
      const ObjRef put = NewDictWithRoom(kClassLLDict, growth, room);
      for (int32_t i = kEntries - 1; i >= 0; --i) {
        Send(put, kMsgLLDictPut, static_cast<int32_t>(key_of(i)), static_cast<int32_t>(value_of(i)));
      }
      const ObjRef filled = NewDictWithRoom(kClassLLDict, growth, room);
      AtomSetSize(filled, kEntries);
      const DictSlots slots(filled);
      for (int32_t i = 0; i < kEntries; ++i) slots.Store(i, key_of(i), value_of(i));
      ExpectSameBlocks(put, filled, where);
      SendFree(put);
      SendFree(filled);
    }
  }
}

// Every other shift of a dictionary (removals down to empty, a tag dictionary's puts, fill
// and removals, the array messages for deleting and inserting, a hashed dictionary's buckets)
// also leaves the block, count, capacity and cursor that it leaves when resizing by the message.
TEST_F(DictTest, DirectShiftsLeaveTheBlocksShiftsByMessageLeave) {
  struct Case {
    const char* name;
    ClassId cls;
    std::function<ObjRef()> build;
  };
  const auto numbers = [](int32_t growth) {
    const ObjRef d = NewDict(kClassLLDict, growth);
    for (int32_t i = 0; i < 30; ++i) Send(d, kMsgLLDictPut, (i * 7) % 30, i);
    return d;
  };
  const auto tags = [] {
    const ObjRef d = NewTagDict();
    for (int tag : {40, 3, 90, 12, 7, 66, 25}) TagDictPutEntry(d, static_cast<uint16_t>(tag), kTagLong, uint32_t(tag) * 3);
    return d;
  };
  std::vector<TagEntry> filling;
  for (uint16_t tag = 2; tag < 60; tag += 3) filling.push_back({tag, kTagLong, uint32_t{tag} + 1});
  const std::vector<Case> cases = {
      {"removals to empty", kClassLLDict, [&] {
         const ObjRef d = numbers(0);
         for (int32_t i = 0; i < 30; ++i) Send(d, kMsgLLDictRemove, (i * 11) % 30);
         return d;
       }},
      {"removals with growth", kClassLLDict, [&] {
         const ObjRef d = numbers(15);
         for (int32_t key : {0, 29, 14, 15, 3}) Send(d, kMsgLLDictRemove, key);
         return d;
       }},
      {"array delete", kClassLLDict, [&] {
         const ObjRef d = numbers(7);
         Send(d, kMsgArrayDelete, 4, 3);
         Send(d, kMsgArrayDelete, 20, 50);
         return d;
       }},
      {"array delete of all", kClassLLDict, [&] {
         const ObjRef d = numbers(0);
         Send(d, kMsgArrayDelete, 0, 100);
         return d;
       }},
      {"array insert", kClassLLDict, [&] {
         const ObjRef d = numbers(3);
         const uint32_t element[2] = {100, 200};
         for (int32_t at : {0, 5, 32}) Send(d, kMsgInsertItem, at, element);
         return d;
       }},
      {"tag puts and removals", kClassTagDict, [&] {
         const ObjRef d = tags();
         for (int tag : {12, 90, 4}) TagDictRemove(d, static_cast<uint16_t>(tag));
         TagDictPutEntry(d, 1, kTagLong, 1);
         return d;
       }},
      {"tag fill", kClassTagDict, [&] {
         const ObjRef d = NewTagDict();
         TagDictFill(d, filling.data(), static_cast<int32_t>(filling.size()));
         return d;
       }},
      {"tag insert", kClassTagDict, [&] {
         const ObjRef d = tags();
         const TagEntry entry{5, kTagLong, 55};
         Send(d, kMsgInsertItem, 1, &entry);
         return d;
       }},
      {"hashed buckets", kClassHashLLDict, [] {
         const ObjRef d = NewDict(kClassHashLLDict, 0);
         for (int32_t key = 0; key < 600; key += 7) Send(d, kMsgLLDictPut, key, -key);
         for (int32_t key = 0; key < 600; key += 21) Send(d, kMsgLLDictRemove, key);
         return d;
       }},
  };
  for (const Case& c : cases) {
    const auto [direct, sent] = BuildDirectAndByMessage(c.cls, c.build, c.name);
    if (c.cls == kClassHashLLDict) {
      // Its values are its buckets, other objects in each: the same keys, and buckets alike.
      EXPECT_EQ(ArrayGetCapacity(direct), ArrayGetCapacity(sent)) << c.name;
      EXPECT_EQ(HandleSize(direct), HandleSize(sent)) << c.name;
      ASSERT_EQ(DictGetCount(direct), DictGetCount(sent)) << c.name;
      for (int32_t i = 0; i < DictGetCount(direct); ++i) {
        uint32_t key_direct, bucket_direct, key_sent, bucket_sent;
        DictElement(direct, i, &key_direct, &bucket_direct);
        DictElement(sent, i, &key_sent, &bucket_sent);
        EXPECT_EQ(key_direct, key_sent) << c.name << " " << i;
        ExpectSameBlocks(bucket_direct, bucket_sent, std::string(c.name) + " bucket " + std::to_string(i));
      }
    } else {
      ExpectSameBlocks(direct, sent, c.name);
    }
    SendFree(direct);
    SendFree(sent);
  }
}

// Counted objects are retained and released as often whichever way the shifts resize: puts and
// removals of object values, and a tag dictionary's counted entries put, filled and removed.
TEST_F(DictTest, DirectShiftsRetainAsShiftsByMessage) {
  struct Case {
    const char* name;
    ClassId cls;
    int held_while;  // references the dictionary holds before it is freed
    std::function<ObjRef(ObjRef value)> build;
  };
  const std::vector<Case> cases = {
      {"object values put and removed", kClassLODict, 2, [](ObjRef value) {
         const ObjRef d = NewDict(kClassLODict, 0);
         for (int32_t key : {5, 1, 9, 1, 3}) Send(d, kMsgLODictPut, key, value);
         for (int32_t key : {9, 4, 5}) Send(d, kMsgLODictRemove, key);
         return d;
       }},
      {"tag objects put and removed", kClassTagDict, 2, [](ObjRef value) {
         const ObjRef d = NewTagDict();
         for (int tag : {30, 10, 20}) TagDictPutEntry(d, static_cast<uint16_t>(tag), kTagObject, value);
         TagDictRemove(d, 10);
         return d;
       }},
      {"tag objects filled", kClassTagDict, 3, [](ObjRef value) {
         const ObjRef d = NewTagDict();
         const TagEntry entries[] = {{4, kTagObject, value}, {8, kTagLong, 1}, {9, kTagObject, value}, {11, kTagObject, value}};
         TagDictFill(d, entries, 4);
         return d;
       }},
  };
  for (const Case& c : cases) {
    for (bool by_message : {false, true}) {
      // Held here too, so the value outlives the dictionary's releases.
      const ObjRef value = Retain(NewDict(kClassLLDict, 0));
      const uint16_t held = ObjectRefCount(value);
      if (by_message) DefineMethod(c.cls, kMsgAtomSetSize, CountingSetSize);
      g_setSizeSends = 0;
      const ObjRef d = c.build(value);
      if (by_message) DefineMethod(c.cls, kMsgAtomSetSize, nullptr);
      EXPECT_EQ(g_setSizeSends > 0, by_message) << c.name;
      EXPECT_EQ(ObjectRefCount(value), held + c.held_while) << c.name << " by message " << by_message;
      SendFree(d);
      EXPECT_EQ(ObjectRefCount(value), held) << c.name << " by message " << by_message;
      Release(value);
    }
  }
}

intptr_t RemoveVisited(uint32_t key, uint32_t, void* argument, ObjRef dict) {
  ++*static_cast<int*>(argument);
  Send(dict, kMsgOLDictRemove, key);
  return 0;
}

TEST_F(DictTest, ForAllOnCopySurvivesRemoval) {
  ObjRef d = Make(kClassOLDict);
  std::vector<ObjRef> keys;
  for (const char* t : {"p", "q", "r", "s"}) keys.push_back(Retain(Text(t)));
  for (ObjRef k : keys) Send(d, kMsgOLDictPut, k, 1);
  int visits = 0;
  Send(d, kMsgOLDictForAll, reinterpret_cast<void*>(RemoveVisited), &visits, true);
  EXPECT_EQ(visits, 4);
  EXPECT_EQ(DictGetCount(d), 0);
  // In place, a walk that removes ends early instead of reading released elements.
  for (ObjRef k : keys) Send(d, kMsgOLDictPut, k, 1);
  visits = 0;
  Send(d, kMsgOLDictForAll, reinterpret_cast<void*>(RemoveVisited), &visits, false);
  EXPECT_LT(visits, 4);
  SendFree(d);
  for (ObjRef k : keys) {
    EXPECT_EQ(ObjectRefCount(k), 1);
    Release(k);
  }
}

TEST_F(DictTest, CloneSharesRetainedObjects) {
  ObjRef d = Make(kClassOODict);
  ObjRef k = Text("k"), v = Text("v");
  Send(d, kMsgMDictPut, k, v);
  ObjRef copy = static_cast<ObjRef>(Send(d, kMsgClone));
  EXPECT_EQ(ObjectRefCount(v), 2);
  ObjRef v2 = Text("v2");
  Send(d, kMsgMDictPut, k, v2);
  EXPECT_EQ(ObjectRefCount(v), 1);
  SendFree(d);
  EXPECT_EQ(ObjRef(Send(copy, kMsgMDictGet, k)), v);
  SendFree(copy);
}

// Keys of several kinds (texts ordered by their characters, other objects by handle) stay
// found however their handle numbers fall.
TEST_F(DictTest, KeysOfSeveralKindsStayFound) {
  ObjRef d = Make(kClassOODict);
  std::vector<ObjRef> keys;
  for (int i = 0; i < 300; ++i) {
    keys.push_back(i % 3 != 0 ? Text(std::to_string(1000 - i)) : Instantiate(kClassAtom, 0));
    Retain(keys.back());
    Send(d, kMsgMDictPut, keys.back(), keys.back());
  }
  for (ObjRef k : keys) EXPECT_NE(Send(d, kMsgMDictKnown, k), 0) << k;
  SendFree(d);
  for (ObjRef k : keys) Release(k);
}

// Name atoms as keys are searched without a message per probe; the order they are placed in
// must be the order the sort engine gives (kind first, then handle number), so sorting again
// moves nothing, every key is found, and a name not held is not.
TEST_F(DictTest, NameKeysArePlacedAsTheSortEngineOrders) {
  for (const ClassId cls : {kClassOLDict, kClassOODict}) {
    const MessageId put = cls == kClassOLDict ? kMsgOLDictPut : kMsgMDictPut;
    const MessageId known = cls == kClassOLDict ? kMsgOLDictKnown : kMsgMDictKnown;
    const MessageId get = cls == kClassOLDict ? kMsgOLDictGet : kMsgMDictGet;
    ObjRef d = Make(cls);
    std::vector<ObjRef> keys;
    for (int i = 0; i < 120; ++i) {
      // Names (made in an order unlike their texts, so handles and texts disagree) and bare
      // atoms. (Plain texts are left out: they order by text, names by handle, and the two
      // together have no one order.)
      if (i % 7 == 5) {
        keys.push_back(Retain(Instantiate(kClassAtom, 0)));
      } else {
        keys.push_back(MakeName("name" + std::to_string((i * 37) % 120)));
      }
    }
    for (size_t i = 0; i < keys.size(); ++i) Send(d, put, keys[(i * 53) % keys.size()], keys[(i * 53) % keys.size()]);
    ASSERT_EQ(DictGetCount(d), static_cast<int32_t>(keys.size())) << ClassName(cls);
    std::vector<uint32_t> placed;
    for (int32_t i = 0; i < DictGetCount(d); ++i) {
      uint32_t k, v;
      DictElement(d, i, &k, &v);
      placed.push_back(k);
    }
    Send(d, kMsgSort, 0);
    for (int32_t i = 0; i < DictGetCount(d); ++i) {
      uint32_t k, v;
      DictElement(d, i, &k, &v);
      EXPECT_EQ(k, placed[size_t(i)]) << ClassName(cls) << ": sorting again moved element " << i;
    }
    for (ObjRef k : keys) {
      EXPECT_NE(Send(d, known, k), 0) << ClassName(cls) << " " << k;
      EXPECT_EQ(static_cast<ObjRef>(Send(d, get, k)), k) << ClassName(cls);
    }
    const ObjRef absent = MakeName("not held");
    EXPECT_EQ(Send(d, known, absent), 0) << ClassName(cls);
    // The relational search places an absent name where the sort engine would.
    uint32_t key = absent, value = 0;
    const MessageId search = cls == kClassOLDict ? kMsgOLDictSearch : kMsgMDictSearch;
    const bool after = Send(d, search, &key, &value, kDictGreater) != 0;
    Send(d, put, absent, absent);
    int32_t at = -1;
    for (int32_t i = 0; i < DictGetCount(d); ++i) {
      uint32_t k, v;
      DictElement(d, i, &k, &v);
      if (k == absent) at = i;
    }
    ASSERT_GE(at, 0);
    if (after) {
      uint32_t k, v;
      DictElement(d, at + 1, &k, &v);
      EXPECT_EQ(k, key) << ClassName(cls) << ": the next element after the absent name";
    } else {
      EXPECT_EQ(at, DictGetCount(d) - 1) << ClassName(cls);
    }
    SendFree(d);
    Release(absent);
    for (ObjRef k : keys) Release(k);
  }
}

int g_knownSends = 0;
Method g_flatKnown = nullptr;
intptr_t CountingKnown(uint32_t self, MessageArgs a) {
  ++g_knownSends;
  return g_flatKnown(self, a);
}

// The direct reads and puts answer as the messages do, and a class that answers a message its
// own way is still asked by message.
TEST_F(DictTest, FindAndPutBySendFollowTheClassMethods) {
  ObjRef d = Make(kClassLLDict);
  DictPutBySend(d, kMsgLLDictPut, static_cast<uint32_t>(-5), static_cast<uint32_t>(-50));
  DictPutBySend(d, kMsgLLDictPut, 7, 70);
  uint32_t value = 0;
  EXPECT_TRUE(DictFindBySend(d, kMsgLLDictKnown, kMsgLLDictGet, static_cast<uint32_t>(-5), &value));
  EXPECT_EQ(static_cast<int32_t>(value), -50);
  EXPECT_EQ(Send(d, kMsgLLDictGet, -5), -50);
  EXPECT_FALSE(DictFindBySend(d, kMsgLLDictKnown, kMsgLLDictGet, 8, &value));
  EXPECT_TRUE(DictKnownBySend(d, kMsgLLDictKnown, 7));

  g_flatKnown = MethodEntry(kClassLLDict, kMsgLLDictKnown);
  DefineMethod(kClassLLDict, kMsgLLDictKnown, CountingKnown);
  g_knownSends = 0;
  EXPECT_TRUE(DictFindBySend(d, kMsgLLDictKnown, kMsgLLDictGet, 7, &value));
  EXPECT_EQ(value, 70u);
  EXPECT_TRUE(DictKnownBySend(d, kMsgLLDictKnown, static_cast<uint32_t>(-5)));
  EXPECT_FALSE(DictKnownBySend(d, kMsgLLDictKnown, 9));
  DefineMethod(kClassLLDict, kMsgLLDictKnown, g_flatKnown);
  EXPECT_EQ(g_knownSends, 3);
  SendFree(d);
}

// A table read from a dictionary answers as the dictionary's look-ups do, and is refused
// (empty) for a dictionary whose keys go negative or past the limit, that is sorted another
// way, or whose look-ups are answered by methods of its own.
TEST_F(DictTest, TablesByKeyAnswerAsTheLookUps) {
  ObjRef d = Make(kClassLLDict);
  for (int32_t key : {9, 0, 4, 12}) DictPutBySend(d, kMsgLLDictPut, static_cast<uint32_t>(key), static_cast<uint32_t>(-key));
  std::vector<int64_t> table;
  ASSERT_TRUE(DictTableByKey(d, kMsgLLDictKnown, kMsgLLDictGet, kMsgLLDictPut, 12, &table));
  ASSERT_EQ(table.size(), 13u);
  for (int32_t key = 0; key <= 13; ++key) {
    uint32_t value = 0;
    const bool found = DictFindBySend(d, kMsgLLDictKnown, kMsgLLDictGet, static_cast<uint32_t>(key), &value);
    const bool in_table = key < 13 && table[static_cast<size_t>(key)] != kDictTableAbsent;
    EXPECT_EQ(in_table, found) << key;
    if (found && in_table) {
      EXPECT_EQ(table[static_cast<size_t>(key)], static_cast<int32_t>(value)) << key;
    }
  }
  EXPECT_FALSE(DictTableByKey(d, kMsgLLDictKnown, kMsgLLDictGet, kMsgLLDictPut, 11, &table));  // 12 is past the limit
  EXPECT_TRUE(table.empty());

  DictPutBySend(d, kMsgLLDictPut, static_cast<uint32_t>(-3), 30);
  EXPECT_FALSE(DictTableByKey(d, kMsgLLDictKnown, kMsgLLDictGet, kMsgLLDictPut, 100, &table));  // a negative key
  Send(d, kMsgLLDictRemove, -3);
  ASSERT_TRUE(DictTableByKey(d, kMsgLLDictKnown, kMsgLLDictGet, kMsgLLDictPut, 100, &table));

  SetSortableMode(d, 1);  // descending keys
  EXPECT_FALSE(DictTableByKey(d, kMsgLLDictKnown, kMsgLLDictGet, kMsgLLDictPut, 100, &table));
  SetSortableMode(d, 0);

  g_flatKnown = MethodEntry(kClassLLDict, kMsgLLDictKnown);
  DefineMethod(kClassLLDict, kMsgLLDictKnown, CountingKnown);
  EXPECT_FALSE(DictTableByKey(d, kMsgLLDictKnown, kMsgLLDictGet, kMsgLLDictPut, 100, &table));
  DefineMethod(kClassLLDict, kMsgLLDictKnown, g_flatKnown);
  SendFree(d);
}

// A run of keys looked up at once answers as a look-up of each key does (0 where missing),
// wherever the run starts and ends among the entries, and whatever order or methods the
// dictionary has.
TEST_F(DictTest, RunsOfKeysAnswerAsEachLookUp) {
  ObjRef d = Make(kClassLLDict);
  for (int32_t key : {20, -4, 3, 0, 9, 4, -1, 5}) {
    DictPutBySend(d, kMsgLLDictPut, static_cast<uint32_t>(key), static_cast<uint32_t>(100 + key));
  }
  const auto expect_each = [&](const char* order) {
    const struct {
      int32_t first, length;
    } runs[] = {{-10, 8}, {-4, 12}, {1, 2},  {3, 3}, {6, 3},
                {2, 20},  {19, 4},  {30, 3}, {5, 1}, {0, 0}};
    for (const auto& run : runs) {
      std::vector<uint32_t> values(static_cast<size_t>(run.length), 77);
      DictFindRunBySend(d, kMsgLLDictKnown, kMsgLLDictGet, kMsgLLDictPut, run.first, values);
      for (int32_t i = 0; i < run.length; ++i) {
        uint32_t value = 0;
        const bool found = DictFindBySend(d, kMsgLLDictKnown, kMsgLLDictGet,
                                          static_cast<uint32_t>(run.first + i), &value);
        EXPECT_EQ(values[static_cast<size_t>(i)], found ? value : 0u)
            << order << " key " << run.first + i;
      }
    }
  };
  expect_each("ascending");
  SetSortableMode(d, 1);  // descending keys: not walked forward
  expect_each("descending");
  SetSortableMode(d, 0);

  g_flatKnown = MethodEntry(kClassLLDict, kMsgLLDictKnown);
  DefineMethod(kClassLLDict, kMsgLLDictKnown, CountingKnown);
  g_knownSends = 0;
  std::vector<uint32_t> values(4);
  DictFindRunBySend(d, kMsgLLDictKnown, kMsgLLDictGet, kMsgLLDictPut, 3, values);
  DefineMethod(kClassLLDict, kMsgLLDictKnown, g_flatKnown);
  EXPECT_EQ(values, (std::vector<uint32_t>{103, 104, 105, 0}));
  EXPECT_EQ(g_knownSends, 4) << "a class answering Known its own way is asked each key";
  SendFree(d);
}

class HashDictTest : public DictTest {};

TEST_F(HashDictTest, BucketsWalksAndCounts) {
  ObjRef h = Make(kClassHashLLDict);
  EXPECT_EQ(Send(h, kMsgDictGetCount), 0);
  for (uint32_t k : {0x00020001u, 0x00010009u, 0x00010005u}) Send(h, kMsgLLDictPut, k, k & 0xFF);
  EXPECT_EQ(Send(h, kMsgDictGetCount), 3);
  EXPECT_EQ(HashDictBucketCount(h), 2);
  EXPECT_EQ(Send(h, kMsgLLDictGet, 0x00010009), 9);
  EXPECT_NE(Send(h, kMsgLLDictKnown, 0x00010009), 0);
  EXPECT_EQ(Send(h, kMsgLLDictKnown, 0x00030009), 0);

  std::vector<int32_t> walked;
  int32_t key = 0;
  for (bool more = Search(h, kMsgLLDictSearch, &key, kDictFirst); more;
       more = Search(h, kMsgLLDictSearch, &key, kDictNext)) {
    walked.push_back(key);
  }
  EXPECT_EQ(walked, (std::vector<int32_t>{0x00010005, 0x00010009, 0x00020001}));
  walked.clear();
  for (bool more = Search(h, kMsgLLDictSearch, &key, kDictLast); more;
       more = Search(h, kMsgLLDictSearch, &key, kDictPrevious)) {
    walked.push_back(key);
  }
  EXPECT_EQ(walked, (std::vector<int32_t>{0x00020001, 0x00010009, 0x00010005}));

  key = 0x0001000A;
  EXPECT_TRUE(Search(h, kMsgLLDictSearch, &key, kDictGreaterEqual)) << "crosses buckets";
  EXPECT_EQ(key, 0x00020001);
  key = 0x00010006;
  EXPECT_TRUE(Search(h, kMsgLLDictSearch, &key, kDictLess));
  EXPECT_EQ(key, 0x00010005);
  key = 0x00020001;
  EXPECT_FALSE(Search(h, kMsgLLDictSearch, &key, kDictGreater));
  key = 0x00018000;
  EXPECT_TRUE(Search(h, kMsgLLDictSearch, &key, kDictLessEqual));
  EXPECT_EQ(key, 0x00010009);

  ObjRef copy = static_cast<ObjRef>(Send(h, kMsgClone));
  Send(h, kMsgLLDictRemove, 0x00020001);
  EXPECT_EQ(HashDictBucketCount(h), 1) << "the emptied bucket goes";
  EXPECT_EQ(Send(copy, kMsgDictGetCount), 3) << "a clone shares no bucket";
  SendFree(copy);
  SendFree(h);
}

// Buckets made at their full size and filled in place must be the buckets that puts make:
// same class, order, growth, capacity, cursor and holder count, at the same places among the
// buckets held, and the same outer capacity; for growth that rounds capacities up, for a
// descending order, and for buckets that go between or before those held.
TEST_F(HashDictTest, MadeBucketsAreTheBucketsPutsMake) {
  const struct {
    const char* what;
    int32_t growth;  // outer and inner
    int16_t mode;
    std::vector<std::pair<int32_t, int32_t>> buckets;  // {bucket, count}
  } cases[] = {
      {"one after those held", 0, 0, {{7, 1}}},
      {"several after those held", 0, 0, {{6, 9}, {7, 1}, {300, 4}}},
      {"rounded capacities", 3, 0, {{6, 5}, {8, 9}, {9, 2}, {10, 3}}},
      {"between those held", 7, 0, {{2, 9}, {3, 1}}},
      {"not ascending", 0, 0, {{9, 2}, {7, 3}}},
      {"before those held", 0, 0, {{-4, 2}, {0, 3}}},
      {"descending order", 3, 1, {{2, 6}, {7, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto key = [&](int32_t bucket, int32_t i, int32_t count) {
      return PairKey(bucket, (c.mode == 0 ? i : count - i) * 3);
    };
    ObjRef tables[2] = {Make(kClassHashLLDict, c.growth), Make(kClassHashLLDict, c.growth)};
    for (ObjRef h : tables) {
      HashDictSetInnerGrowth(h, c.growth);
      Send(h, kMsgSort, c.mode);
      Send(h, kMsgLLDictPut, 0x00050001, 1);
      Send(h, kMsgLLDictPut, 0x00010001, 1);
    }
    for (const auto& [bucket, count] : c.buckets) {
      for (int32_t i = 0; i < count; ++i) Send(tables[0], kMsgLLDictPut, key(bucket, i, count), i + 1);
    }
    const std::vector<ObjRef> made = HashDictMakeBuckets(tables[1], c.buckets);
    ASSERT_EQ(made.size(), c.buckets.size());
    for (size_t b = 0; b < made.size(); ++b) {
      const auto [bucket, count] = c.buckets[b];
      for (int32_t i = 0; i < count; ++i) {
        const uint32_t element[2] = {key(bucket, i, count), uint32_t(i + 1)};
        std::memcpy(ArrayItemPtr(HandleData(made[b]), i), element, 8);
      }
    }
    std::vector<int64_t> layouts[2];
    for (int t = 0; t < 2; ++t) {
      layouts[t] = {DictGetCount(tables[t]), ArrayGetCapacity(tables[t]), SortableMode(tables[t])};
      for (int32_t i = 0; i < DictGetCount(tables[t]); ++i) {
        uint32_t bucket = 0, inner = 0;
        DictElement(tables[t], i, &bucket, &inner);
        layouts[t].insert(layouts[t].end(), {bucket, ClassOf(inner), DictGetCount(inner), ArrayGetCapacity(inner),
                                             DictGrowthMask(inner), SortableMode(inner), DictCursor(inner),
                                             ObjectRefCount(inner)});
        for (int32_t j = 0; j < DictGetCount(inner); ++j) {
          uint32_t k = 0, v = 0;
          DictElement(inner, j, &k, &v);
          layouts[t].insert(layouts[t].end(), {k, v});
        }
      }
    }
    EXPECT_EQ(layouts[1], layouts[0]);
    const auto [last_bucket, last_count] = c.buckets.back();
    EXPECT_EQ(Send(tables[1], kMsgLLDictGet, key(last_bucket, last_count - 1, last_count)), last_count);
    for (ObjRef h : tables) SendFree(h);
  }
}

TEST_F(HashDictTest, NegativeKeysAndResorting) {
  ObjRef h = Make(kClassHashLLDict);
  EXPECT_EQ(HashDictBucket(h, static_cast<uint32_t>(-0x10000), 0), -1);
  Send(h, kMsgLLDictPut, -0x10000, 1);
  Send(h, kMsgLLDictPut, 0x30000, 2);
  const ObjRef before = h;
  Send(h, kMsgSort, 2);
  EXPECT_EQ(h, before);
  EXPECT_EQ(HashDictInnerMode(h), 2);
  EXPECT_EQ(HashDictBucket(h, static_cast<uint32_t>(-0x10000), 0), 1);
  EXPECT_EQ(Send(h, kMsgLLDictGet, -0x10000), 1);
  EXPECT_EQ(Send(h, kMsgDictGetCount), 2);
  SendFree(h);

  ObjRef ids = Make(kClassSaveDict);
  EXPECT_EQ(HashDictBucket(ids, 0x1234, 0), 0x12);
  ObjRef t = Text("t");
  Send(ids, kMsgLODictPut, 0x1234, t);
  EXPECT_EQ(ObjRef(Send(ids, kMsgLODictGet, 0x1234)), t);
  EXPECT_EQ(ObjectRefCount(t), 1);
  SendFree(ids);
}

// A font is read on its own thread while the main thread's windows search their containers:
// each thread sorts with its own routines and pivot, so neither thread's order is upset by
// the other's sorts running at the same time.
TEST_F(DictTest, TwoThreadsSortTheirOwnDictionariesAtOnce) {
  constexpr int32_t kKeys = 600;
  constexpr int kRounds = 40;
  const auto sorts = [](int32_t seed, int* misordered) {
    const ObjRef d = Make(kClassLLDict);
    for (int32_t i = 0; i < kKeys; ++i) Send(d, kMsgLLDictPut, (i * 7919 + seed) % 10007, i);
    for (int round = 0; round < kRounds; ++round) {
      const int16_t mode = static_cast<int16_t>(round % 2);  // ascending, then descending keys
      DictSort(d, mode);
      const std::vector<int32_t> keys = Keys(d);
      for (size_t i = 1; i < keys.size(); ++i) *misordered += mode == 0 ? keys[i - 1] > keys[i] : keys[i - 1] < keys[i];
    }
    SendFree(d);
  };
  CompleteMethodTables();  // the sorts alone run at the same time
  int misordered_here = 0, misordered_there = 0;
  std::thread other([&] { sorts(3, &misordered_there); });
  sorts(5, &misordered_here);
  other.join();
  EXPECT_EQ(misordered_here, 0);
  EXPECT_EQ(misordered_there, 0);
}

}  // namespace
