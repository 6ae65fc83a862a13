// HashDict, HashLLDict, HashLODict and SaveDict.
#include "runtime/collections/hash_dict.h"

#include <cstring>

#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/database.h"
#include "runtime/io/progress_service.h"

namespace {

// Spreads the entries of one dictionary over many smaller ones: an outer dictionary maps bucket
// numbers to inner dictionaries, and those hold the entries. A look-up, put or remove asks the
// class for the bucket through its hash-key message, finds the inner dictionary by a flat search
// of the outer one, and sends it the matching message. Puts make buckets on demand, and a remove
// that empties one drops it. The inner mode kept in the outer block steers both the hash and the
// order inside buckets, so sorting rebuilds the whole dictionary.
constexpr int32_t kInnerGrowthOffset = 22;
// The mode directly follows the four bytes of the growth mask. Offset 22 is not a multiple of 4,
// so these fields are copied with memcpy, not read through a typed pointer.
constexpr int32_t kInnerModeOffset = 26;
// The value is an object, so the outer dictionary retains its inner dictionaries and the flat
// calls release them on removal.
constexpr DictKind kOuter{false, true};

// The inner class and the messages of the flat kind a hashed class stands for.
struct HashKind {
  ClassId inner_class;
  DictKind inner;
  MessageId hash_key, for_all, get, known, put, remove, search;
};

// A dictionary that is not of kind kClassHashLODict gets the LL table. The tables are static, so
// the returned reference stays valid throughout.
const HashKind& HashKindOf(ObjRef dict) {
  static constexpr HashKind kLL{kClassLLDict,       {false, false},    kMsgLLHashKey,
                                kMsgLLDictForAll,   kMsgLLDictGet,     kMsgLLDictKnown,
                                kMsgLLDictPut,      kMsgLLDictRemove,  kMsgLLDictSearch};
  static constexpr HashKind kLO{kClassLODict,       {false, true},     kMsgLOHashKey,
                                kMsgLODictForAll,   kMsgLODictGet,     kMsgLODictKnown,
                                kMsgLODictPut,      kMsgLODictRemove,  kMsgLODictSearch};
  return IsKindOf(dict, kClassHashLODict) ? kLO : kLL;
}

int32_t InnerGrowth(ObjRef dict) {
  int32_t v;
  std::memcpy(&v, HandleData(dict) + kInnerGrowthOffset, 4);
  return v;
}

void SetInnerMode(ObjRef dict, int16_t mode) {
  std::memcpy(HandleData(dict) + kInnerModeOffset, &mode, 2);
}

// The sign-keeping bucket of the key or, under inner modes above 3, the value.
int32_t HashValue(ObjRef dict, uint32_t key, uint32_t value) {
  const int16_t mode = HashDictInnerMode(dict);
  auto v = static_cast<int32_t>(mode > 3 ? value : key);
  // Modes with bit 2 set hash the absolute value, so -70000 and 70000 share a bucket. Negating as
  // unsigned avoids signed overflow: INT32_MIN stays as it is.
  if ((mode & 2) != 0 && v < 0) v = static_cast<int32_t>(0u - static_cast<uint32_t>(v));
  return v;
}

// The arithmetic shift keeps the sign, so bucket numbers rise with the hashed number: -1 goes to
// bucket -1, 5 to 0 and 70000 to 1.
intptr_t HashKeyMethod(uint32_t self, MessageArgs a) {
  return HashValue(self, static_cast<uint32_t>(a.Long(0)), static_cast<uint32_t>(a.Long(1))) >> 16;
}

// Takes bits 8 to 15, which limits the buckets to 0 through 255. 0x00012345 and 0x00022345 both
// land in 0x23, so bucket order does not follow key order.
intptr_t SaveDictHashKeyMethod(uint32_t self, MessageArgs a) {
  return (HashValue(self, static_cast<uint32_t>(a.Long(0)), static_cast<uint32_t>(a.Long(1))) >> 8) &
         0xFF;
}

// The inner dictionary of a bucket; false when the bucket has none.
bool FindInner(ObjRef dict, int32_t bucket, ObjRef* inner) {
  return FlatDictFind(dict, kOuter, static_cast<uint32_t>(bucket), inner);
}

// A new, empty inner dictionary for the bucket, sorted by the inner mode and held by the
// outer dictionary.
ObjRef NewInner(ObjRef dict, const HashKind& kind, int32_t bucket) {
  const ObjRef inner = NewDict(kind.inner_class, InnerGrowth(dict));
  WithCleanupOnFailure(
      [&] {
        Send(inner, kMsgSort, HashDictInnerMode(dict));
        FlatDictPut(dict, kOuter, static_cast<uint32_t>(bucket), inner);
      },
      [&] { SendFree(inner); });
  return inner;
}

// The bucket depends on the value as well as the key, because inner modes above 3 hash the value.
void HashPut(ObjRef dict, uint32_t key, uint32_t value) {
  const HashKind& kind = HashKindOf(dict);
  const int32_t bucket = HashDictBucket(dict, key, value);
  ObjRef inner = kNullObject;
  if (!FindInner(dict, bucket, &inner)) inner = NewInner(dict, kind, bucket);
  Send(inner, kind.put, key, value);
}

intptr_t PutMethod(uint32_t self, MessageArgs a) {
  HashPut(self, static_cast<uint32_t>(a.Long(0)), static_cast<uint32_t>(a.Long(1)));
  return 0;
}

intptr_t HashGetMethod(uint32_t self, MessageArgs a) {
  const auto key = static_cast<uint32_t>(a.Long(0));
  ObjRef inner = kNullObject;
  if (!FindInner(self, HashDictBucket(self, key, 0), &inner)) return 0;
  return static_cast<int32_t>(Send(inner, HashKindOf(self).get, key));
}

intptr_t KnownMethod(uint32_t self, MessageArgs a) {
  const auto key = static_cast<uint32_t>(a.Long(0));
  ObjRef inner = kNullObject;
  if (!FindInner(self, HashDictBucket(self, key, 0), &inner)) return 0;
  return Send(inner, HashKindOf(self).known, key);
}

intptr_t RemoveMethod(uint32_t self, MessageArgs a) {
  const HashKind& kind = HashKindOf(self);
  const auto key = static_cast<uint32_t>(a.Long(0));
  const int32_t bucket = HashDictBucket(self, key, 0);
  ObjRef inner = kNullObject;
  if (!FindInner(self, bucket, &inner)) return 0;
  // A missing key ends here, so the remove message goes only to an inner dictionary that knows the
  // key.
  if (Send(inner, kind.known, key) == 0) return 0;
  Send(inner, kind.remove, key);
  // Dropping the emptied bucket also releases its inner dictionary, so inner must not be used
  // after this.
  if (DictGetCount(inner) == 0) FlatDictRemove(self, kOuter, static_cast<uint32_t>(bucket));
  return 0;
}

// DictGetCount of the outer dictionary counts buckets, so the entries are summed over the inner
// ones: buckets of 3 and 4 entries give 7, not 2.
intptr_t CountMethod(uint32_t self, MessageArgs) {
  int32_t total = 0;
  for (int32_t i = 0; i < DictGetCount(self); ++i) {
    uint32_t bucket, inner;
    DictElement(self, i, &bucket, &inner);
    total += static_cast<int32_t>(Send(inner, kMsgDictGetCount));
  }
  return total;
}

intptr_t HashCloneMethod(uint32_t self, MessageArgs) {
  // The flat clone copies only the outer level, so at first its slots name the same inner
  // dictionaries as the original. The loop gives the copy its own.
  const ObjRef copy = FlatDictClone(self, kOuter);
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < DictGetCount(copy); ++i) {
          uint32_t bucket, shared;
          DictElement(copy, i, &bucket, &shared);
          const auto own = static_cast<ObjRef>(Send(shared, kMsgClone));
          // DictStoreElement neither retains nor releases, so the new inner dictionary is retained
          // by hand and the copy's hold on the shared one is given up after the store. In this
          // order each slot names a retained object if a later clone fails and the copy is freed.
          Retain(own);
          DictStoreElement(copy, i, bucket, own);
          Release(shared);
        }
      },
      [&] { SendFree(copy); });
  return copy;
}

struct WalkArgs {
  MessageId inner_for_all;
  DictFunction function;
  void* argument;
  bool on_copy;
  ObjRef hashed;
};

// Runs for each outer entry and walks that bucket's entries with the caller's function. The
// function is handed the hashed dictionary, not the inner one, so it never sees the two levels.
intptr_t WalkBucket(uint32_t, uint32_t inner, void* argument, ObjRef) {
  auto* w = static_cast<WalkArgs*>(argument);
  const DictKind kind = DictKindOf(inner);
  FlatDictForAll(inner, kind, w->function, w->argument, w->on_copy, w->hashed);
  return 0;
}

intptr_t ForAllMethod(uint32_t self, MessageArgs a) {
  WalkArgs w{HashKindOf(self).for_all, reinterpret_cast<DictFunction>(a.Ptr<void>(0)),
             a.Ptr<void>(1), a.Bool(2), self};
  FlatDictForAll(self, kOuter, WalkBucket, &w, w.on_copy, self);
  return 0;
}

// Goes through the class's own for-all message, so a class that overrides that message is honoured
// here too.
intptr_t PsOpForAllMethod(uint32_t self, MessageArgs a) {
  return Send(self, HashKindOf(self).for_all, a.Ptr<void>(0), a.Ptr<void>(1), a.Bool(2));
}

intptr_t HashSortMethod(uint32_t self, MessageArgs a) {
  const auto mode = static_cast<int16_t>(a.Int(0));
  const HashKind& kind = HashKindOf(self);
  // The entries are put into a second dictionary of the same class, and self stays untouched until
  // the swap. A failure part way therefore loses nothing.
  const ObjRef rebuilt = NewDict(ClassOf(self), 0);
  WithCleanupOnFailure(
      [&] {
        // The outer level only needs a direction, the low bit of the mode: mode 3 sorts buckets by
        // mode 1, descending. Both modes must be set before the first put, which hashes by the
        // inner mode and gives it to new buckets.
        DictSort(rebuilt, static_cast<int16_t>(mode & 1));
        SetInnerMode(rebuilt, mode);
        for (int32_t i = 0; i < DictGetCount(self); ++i) {
          uint32_t bucket, inner;
          DictElement(self, i, &bucket, &inner);
          for (int32_t j = 0; j < DictGetCount(inner); ++j) {
            uint32_t key, value;
            DictElement(inner, j, &key, &value);
            Send(rebuilt, kind.put, key, value);
          }
          ProgressAdvance(0, 1);
        }
      },
      [&] { SendFree(rebuilt); });
  // The swap puts the rebuilt contents behind self's handle, so references to self stay good, and
  // the free then disposes of the old contents.
  SwapObjects(self, rebuilt);
  SendFree(rebuilt);
  return 0;
}

// Positional and relational searches over both levels; the inner and the outer cursor
// move together, so a sequential walk returns every entry once.
intptr_t HashSearchMethod(uint32_t self, MessageArgs a) {
  const HashKind& kind = HashKindOf(self);
  auto* key = a.Ptr<uint32_t>(0);
  auto* value = a.Ptr<uint32_t>(1);
  const auto type = static_cast<int16_t>(a.Int(2));
  uint32_t bucket_key = 0, inner = 0;
  auto inner_search = [&](ObjRef dict, int16_t t) {
    return Send(dict, kind.search, key, value, t) != 0;
  };
  if (type == kDictFirst || type == kDictLast) {
    if (!FlatDictSearch(self, kOuter, &bucket_key, &inner, type)) return 0;
    return inner_search(inner, type) ? 1 : 0;
  }
  // The caller's key and value are read here, before a search can overwrite them through the same
  // pointers.
  const int32_t b = HashDictBucket(self, *key, *value);
  if (type == kDictNext || type == kDictPrevious) {
    bucket_key = static_cast<uint32_t>(b);
    // This search finds the current bucket and sets the outer cursor on it, which the step to a
    // neighbour below starts from.
    if (FlatDictSearch(self, kOuter, &bucket_key, &inner, kDictEqual) &&
        inner_search(inner, type)) {
      return 1;
    }
    // The outer cursor still names the current bucket: step to its neighbour.
    if (!FlatDictSearch(self, kOuter, &bucket_key, &inner, type)) return 0;
    return inner_search(inner, type == kDictNext ? kDictFirst : kDictLast) ? 1 : 0;
  }
  // Types 0 to 3 have been handled above, so this turns away negative ones.
  if (type < kDictLess) return 0;
  bucket_key = static_cast<uint32_t>(b);
  if (FlatDictSearch(self, kOuter, &bucket_key, &inner, kDictEqual) && inner_search(inner, type)) {
    return 1;
  }
  // An equal entry could only be in its own bucket, so no neighbour is tried.
  if (type == kDictEqual) return 0;
  bucket_key = static_cast<uint32_t>(b);
  // With ascending order at both levels, the nearest lower bucket's last entry is the next smaller
  // one and the nearest higher bucket's first the next greater. If buckets 1 and 3 exist and
  // bucket 1 holds nothing above the key, kDictGreater returns the first entry of bucket 3.
  if (!FlatDictSearch(self, kOuter, &bucket_key, &inner, type < kDictEqual ? kDictLess : kDictGreater)) {
    return 0;
  }
  return inner_search(inner, type < kDictEqual ? kDictLast : kDictFirst) ? 1 : 0;
}

// The buckets of a hashed dictionary read from a file must be dictionaries of its inner
// class: they are walked through their elements directly.
intptr_t HashReadObjectMethod(uint32_t cls, MessageArgs a) {
  // Calls Dict's own read method directly with the class being read; sending the message would
  // come back to this method.
  const Method dict_read = MethodEntry(kClassDict, kMsgReadObject);
  const auto dict = static_cast<ObjRef>(dict_read(cls, a));
  if (dict == kNullObject) return 0;
  const ClassId inner_class = HashKindOf(dict).inner_class;
  for (int32_t i = 0; i < DictGetCount(dict); ++i) {
    uint32_t bucket, inner;
    DictElement(dict, i, &bucket, &inner);
    if (inner == kNullObject || !IsKindOf(inner, inner_class)) Failure(kErrDatabaseFormat, 0);
  }
  return dict;
}

}  // namespace

// The mask is read only when a bucket is made, so existing inner dictionaries keep theirs.
void HashDictSetInnerGrowth(ObjRef dict, int32_t mask) {
  std::memcpy(HandleData(dict) + kInnerGrowthOffset, &mask, 4);
}

int16_t HashDictInnerMode(ObjRef dict) {
  int16_t mode;
  std::memcpy(&mode, HandleData(dict) + kInnerModeOffset, 2);
  return mode;
}

// Sent as a message so that a class with its own hash, such as SaveDict, decides the bucket.
int32_t HashDictBucket(ObjRef dict, uint32_t key, uint32_t value) {
  return static_cast<int32_t>(Send(dict, HashKindOf(dict).hash_key, key, value));
}

int32_t HashDictBucketCount(ObjRef dict) { return DictGetCount(dict); }

// The bucket should not exist yet, since this makes a new inner dictionary without looking for an
// old one. It is sized to count but its entries are not filled in here.
ObjRef HashDictMakeBucket(ObjRef dict, int32_t bucket, int32_t count) {
  const ObjRef inner = NewInner(dict, HashKindOf(dict), bucket);
  AtomSetSize(inner, count);
  return inner;
}

std::vector<ObjRef> HashDictMakeBuckets(ObjRef dict, std::span<const std::pair<int32_t, int32_t>> buckets) {
  std::vector<ObjRef> inners;
  inners.reserve(buckets.size());
  const int32_t held = DictGetCount(dict);
  // Appending is possible only if the outer order is ascending and the new buckets rise strictly
  // from beyond the last one held. After bucket 4, the buckets 5, 7 qualify; 5, 5 or 3, 6 go one
  // by one through HashDictMakeBucket.
  bool at_end = SortableMode(dict) == 0;
  for (size_t i = 0; at_end && i < buckets.size(); ++i) {
    uint32_t last = 0, inner = 0;
    if (i > 0) {
      at_end = buckets[i - 1].first < buckets[i].first;
    } else if (held > 0) {
      DictElement(dict, held - 1, &last, &inner);
      at_end = static_cast<int32_t>(last) < buckets[0].first;
    }
  }
  if (!at_end) {
    for (const auto& [bucket, count] : buckets) inners.push_back(HashDictMakeBucket(dict, bucket, count));
    return inners;
  }
  // The outer capacity follows its count alone, so one sizing leaves what one put per bucket
  // leaves. A failure part way keeps the buckets made so far, as separate puts would.
  const HashKind& kind = HashKindOf(dict);
  const int32_t growth = InnerGrowth(dict);
  const int16_t mode = HashDictInnerMode(dict);
  AtomSetSize(dict, held + static_cast<int32_t>(buckets.size()));
  WithCleanupOnFailure(
      [&] {
        for (const auto& [bucket, count] : buckets) {
          const ObjRef inner = NewDict(kind.inner_class, growth);
          WithCleanupOnFailure([&] { Send(inner, kMsgSort, mode); }, [&] { SendFree(inner); });
          Retain(inner);
          // The number of inner dictionaries made so far gives the next free slot, and the store
          // does not retain, hence the Retain before it.
          DictStoreElement(dict, held + static_cast<int32_t>(inners.size()), static_cast<uint32_t>(bucket), inner);
          inners.push_back(inner);
          // Sized only after being counted in inners, so a failure here still keeps this bucket
          // when the outer dictionary is cut back.
          AtomSetSize(inner, count);
        }
      },
      [&] { AtomSetSize(dict, held + static_cast<int32_t>(inners.size())); });
  return inners;
}

void InstallHashDictMethods() {
  InstallDictMethods();
  DefineMethod(kClassHashDict, kMsgClone, HashCloneMethod);
  DefineMethod(kClassHashDict, kMsgReadObject, HashReadObjectMethod);
  DefineMethod(kClassHashDict, kMsgDictGetCount, CountMethod);
  DefineMethod(kClassHashDict, kMsgSort, HashSortMethod);
  DefineMethod(kClassHashDict, kMsgPsOpForAll, PsOpForAllMethod);
  for (ClassId cls : {kClassHashLLDict, kClassHashLODict}) {
    const bool ll = cls == kClassHashLLDict;
    DefineMethod(cls, ll ? kMsgLLDictForAll : kMsgLODictForAll, ForAllMethod);
    DefineMethod(cls, ll ? kMsgLLDictGet : kMsgLODictGet, HashGetMethod);
    DefineMethod(cls, ll ? kMsgLLDictKnown : kMsgLODictKnown, KnownMethod);
    DefineMethod(cls, ll ? kMsgLLDictPut : kMsgLODictPut, PutMethod);
    DefineMethod(cls, ll ? kMsgLLDictRemove : kMsgLODictRemove, RemoveMethod);
    DefineMethod(cls, ll ? kMsgLLDictSearch : kMsgLODictSearch, HashSearchMethod);
    DefineMethod(cls, ll ? kMsgLLHashKey : kMsgLOHashKey, HashKeyMethod);
  }
  // Only the hash differs for SaveDict; HashDictBucket picks it up through the hash-key message.
  DefineMethod(kClassSaveDict, kMsgLOHashKey, SaveDictHashKeyMethod);
}
