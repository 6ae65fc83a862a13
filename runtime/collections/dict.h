// Dictionaries: key/value pairs in one array sorted by the dictionary's sort mode and found
// by binary search. Four kinds differ in what the key and the value are (object or signed
// 32-bit long): OODict/MDict, LLDict, LODict and OLDict. Object fields are retained while
// they are in the dictionary.
//
// Layout after the Sortable fields: cursor (i32, -1 in a new dictionary), growth mask (i32:
// 0 or 1 keeps the capacity equal to the count, 2^k - 1 rounds it up to a multiple of 2^k).
// Elements: key (4 bytes), value (4 bytes).
//
// Sort modes: 0/1 key ascending/descending, 2/3 by absolute key, 4-7 the same by value,
// 8-11 two-field orders (key then value, value then key; ascending, descending), 12-15 as
// 4-7 with puts that never replace; any other mode compares as 4.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "runtime/core/atom.h"
#include "runtime/core/object.h"

// function(key, value, argument, dictionary); results are ignored.
using DictFunction = intptr_t (*)(uint32_t key, uint32_t value, void* argument, ObjRef dict);

// Search types.
enum DictSearchType : int16_t {
  kDictFirst = 0, kDictPrevious = 1, kDictNext = 2, kDictLast = 3,
  kDictLess = 4, kDictLessEqual = 5, kDictEqual = 6, kDictGreaterEqual = 7, kDictGreater = 8,
};

struct DictKind {
  bool key_object;
  bool value_object;
};
DictKind DictKindOf(ObjRef dict);

ObjRef NewDict(ClassId cls, int32_t growth_mask);
// NewDict whose block already has room for `room` entries (see InstantiateWithRoom): for a
// dictionary whose number of entries is known when it is made. The growth mask, capacity and
// count are those NewDict gives.
ObjRef NewDictWithRoom(ClassId cls, int32_t growth_mask, int32_t room);
int32_t DictGetCount(ObjRef dict);
int32_t DictCursor(ObjRef dict);
int32_t DictGrowthMask(ObjRef dict);
void DictSetSize(ObjRef dict, int32_t n);
// Dict's answer to AtomSetSize: DictSetSize.
intptr_t DictSetSizeMethod(uint32_t self, MessageArgs a);
// The resize of a dictionary's shift: DictSetSize itself while the dictionary's class answers
// AtomSetSize with Dict's method, which comes to the same, else the message.
inline void DictShiftResize(ObjRef dict, int32_t n) { ResizeDirectlyWhileKept<DictSetSizeMethod, DictSetSize>(dict, n); }
// ArrayShift of a dictionary (a slot opened for a new key, an entry's slot closed), resized by
// DictShiftResize.
inline void DictShift(ObjRef dict, int32_t at, int32_t delta) { ArrayShiftWith(dict, at, delta, DictShiftResize); }
void DictSort(ObjRef dict, int16_t mode);

// The flat operations of a dictionary of the given kind, whatever its class overrides.
uint32_t FlatDictGet(ObjRef dict, DictKind kind, uint32_t key);
bool FlatDictKnown(ObjRef dict, DictKind kind, uint32_t key);
// Known and Get in one search: false when the key is missing, else true with its value.
bool FlatDictFind(ObjRef dict, DictKind kind, uint32_t key, uint32_t* value);
void FlatDictPut(ObjRef dict, DictKind kind, uint32_t key, uint32_t value);
void FlatDictRemove(ObjRef dict, DictKind kind, uint32_t key);
bool FlatDictSearch(ObjRef dict, DictKind kind, uint32_t* key, uint32_t* value, int16_t type);
void FlatDictForAll(ObjRef dict, DictKind kind, DictFunction function, void* argument,
                    bool on_copy, ObjRef passed_dict);
void FlatDictRemoveAll(ObjRef dict, DictKind kind);
ObjRef FlatDictClone(ObjRef dict, DictKind kind);

// Known and Get (the messages given) in one search when the dictionary's class answers both
// with the flat methods; otherwise by sending them. False when the key is missing, else true
// with its value.
bool DictFindBySend(ObjRef dict, MessageId known, MessageId get, uint32_t key, uint32_t* value);
// Known (the message given) by the flat method when the class answers it with that method.
bool DictKnownBySend(ObjRef dict, MessageId known, uint32_t key);
// Put (the message given) straight to the flat method when the class answers it with that
// method; otherwise by sending it.
void DictPutBySend(ObjRef dict, MessageId put, uint32_t key, uint32_t value);
// Whether Known, Get and Put (the messages given) reach the flat methods for the dictionary's
// class, its keys are numbers and it orders its entries by ascending signed key (mode 0): a
// key is then known exactly when an entry holds it, provided the entries are in that order.
bool DictKeyedPlainly(ObjRef dict, MessageId known, MessageId get, MessageId put);
// Whether Known and Get (the messages given) reach the flat methods for the dictionary's class,
// its keys are objects and it keeps them in ascending order (mode 0): a look-up of a name atom
// that compares by handle then finds the entry holding that very atom, provided the entries
// are in that order.
bool DictFindsObjectKeysPlainly(ObjRef dict, MessageId known, MessageId get);
// The value a table read by DictTableByKey holds for a key the dictionary lacks.
inline constexpr int64_t kDictTableAbsent = INT64_MIN;
// Reads a dictionary keyed plainly (DictKeyedPlainly with the messages given) whose keys are
// numbers from 0 up to `limit`, in ascending order, into a table by key (kDictTableAbsent where
// it holds no entry): the table then answers exactly as the dictionary's look-ups do. False,
// with the table emptied, for any other dictionary.
bool DictTableByKey(ObjRef dict, MessageId known, MessageId get, MessageId put, int32_t limit, std::vector<int64_t>* table);
// Known and Get (the messages given) for each of the keys `first`, `first` + 1, … up to one
// for each of `values`: the value found, or 0 where the key is missing. A dictionary keyed
// plainly (DictKeyedPlainly) is searched once, for the first key, and then walked forward along
// its ascending entries; any other is asked key by key. The keys must not pass INT32_MAX.
void DictFindRunBySend(ObjRef dict, MessageId known, MessageId get, MessageId put, int32_t first,
                       std::span<uint32_t> values);

// Element i of a dictionary (no range check beyond the count), and its store: the key and the
// value written into slot i as they are, nothing retained or released.
void DictElement(ObjRef dict, int32_t i, uint32_t* key, uint32_t* value);
void DictStoreElement(ObjRef dict, int32_t i, uint32_t key, uint32_t value);

// The elements of a dictionary where its block holds them, for a run of reads and stores
// that finds the first slot once: the same slots, bytes and rules as DictElement and
// DictStoreElement. Serves only until the dictionary is next resized, which may move its block.
class DictSlots {
 public:
  // Every dictionary class holds elements of this size: the key, then the value.
  static constexpr int64_t kSlotSize = 8;

  explicit DictSlots(ObjRef dict) : first_(ArrayItemPtr(HandleData(dict), 0)) {}
  void Load(int32_t i, uint32_t* key, uint32_t* value) const {
    const uint8_t* e = Slot(i);
    std::memcpy(key, e, 4);
    std::memcpy(value, e + 4, 4);
  }
  void Store(int32_t i, uint32_t key, uint32_t value) const {
    uint8_t* e = Slot(i);
    std::memcpy(e, &key, 4);
    std::memcpy(e + 4, &value, 4);
  }

 private:
  uint8_t* Slot(int32_t i) const { return first_ + int64_t{i} * kSlotSize; }
  uint8_t* first_;
};

void InstallDictMethods();
