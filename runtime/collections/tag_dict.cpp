// TagDict: typed entries, put options, persistence with tags by name.
#include "runtime/collections/tag_dict.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "runtime/collections/binary_search.h"
#include "runtime/collections/collections_context.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/field_format.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/method_generation.h"
#include "runtime/io/byte_order.h"
#include "runtime/collections/stream_argument.h"
#include "runtime/io/field_stream.h"
#include "runtime/io/object_stream.h"
#include "runtime/io/value_run.h"

namespace {

constexpr std::array<std::string_view, kTagCount> kTagNames = {
#define TAG_NAME(number, name) name,
#include "runtime/collections/tag_names.inc"
#undef TAG_NAME
};

// Bytes an entry takes at least in a stream: tag, flags and a 4-byte value.
constexpr int64_t kMinEntryBytes = 8;

template <class T>
T LoadAt(const uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// Field by field: callers mostly want one field, which a whole copy would have to be split for.
TagEntry LoadEntry(const uint8_t* at) { return {LoadAt<uint16_t>(at), LoadAt<uint16_t>(at + 2), LoadAt<uint32_t>(at + 4)}; }

// A slot holds an entry as TagEntry lays it out in memory: tag, flags, value, no padding.
static_assert(sizeof(TagEntry) == 8 && offsetof(TagEntry, flags) == 2 && offsetof(TagEntry, value) == 4);
void StoreEntry(uint8_t* at, const TagEntry& e) { std::memcpy(at, &e, sizeof e); }

int32_t UsedCount(ObjRef dict) { return std::clamp(ArrayGetCount(dict), 0, ElementCount(dict)); }

// ---- tag order


// The tag of entry i of the entries starting at `entries`.
uint16_t TagAt(const void* entries, int32_t i) {
  return LoadAt<uint16_t>(static_cast<const uint8_t*>(entries) + int64_t{i} * 8);
}

// The order of the entries: -1 when the sought tag comes before the stored one, 0 when they
// are the same, else 1. The sort routines and the search of TagDictFind both compare by it.
template <bool kDescending>
int32_t CompareTags(uint16_t sought, uint16_t stored) {
  if (sought == stored) return 0;
  return (kDescending ? stored < sought : sought < stored) ? -1 : 1;
}

template <bool kDescending>
int32_t TagCompare(void* context, int32_t i) {
  return CompareTags<kDescending>(Sorting().tag_pivot, TagAt(context, i));
}

void TagSavePivot(void* context, int32_t i) {
  Sorting().tag_pivot = TagAt(context, i);
}

void TagSwap(void* context, int32_t i, int32_t j) {
  auto* base = static_cast<uint8_t*>(context);
  const TagEntry a = LoadEntry(base + int64_t{i} * 8);
  StoreEntry(base + int64_t{i} * 8, LoadEntry(base + int64_t{j} * 8));
  StoreEntry(base + int64_t{j} * 8, a);
}

uint32_t Combine(uint32_t stored, uint32_t value, uint16_t flags) {
  switch ((flags & kTagCombineMask) >> 8) {
    case 1: return stored | value;
    case 3: return stored & value;
    default: return stored ^ value;
  }
}

// Entry replacement: a transient or back-reference attribute of the slot stays; the new
// value is counted in before the old one is counted out.
void SetEntry(ObjRef dict, int32_t index, TagEntry* entry) {
  const TagEntry old = TagDictEntryAt(dict, index);
  entry->flags |= old.flags & kTagBackReference;
  TagEntry stored = *entry;
  stored.flags |= old.flags & kTagTransient;
  if (IsCountedTagValue(stored.flags)) Retain(stored.value);
  StoreEntry(ArrayItemPtr(HandleData(dict), index), stored);
  if (IsCountedTagValue(old.flags)) Release(old.value);
}

// ---- methods

intptr_t CloneMethod(uint32_t self, MessageArgs) {
  const ObjRef copy = ObjectClone(self);
  // Counting the values in leaves the copy's entries as they are: counted once.
  const int32_t n = UsedCount(copy);
  for (int32_t i = 0; i < n; ++i) {
    const TagEntry e = TagDictEntryAt(copy, i);
    if (IsCountedTagValue(e.flags)) Retain(e.value);
  }
  return copy;
}

ObjRef ReadTagDict(ClassId cls, Filter& stream, ReadObjectHook* hook) {
  ObjectFilter* objects = ObjectFilterOf(stream);
  int32_t n = MStreamReadLong(stream);
  const int64_t left = int64_t{stream.GetEnd()} - stream.GetPosition();
  if (n < 0 || n * kMinEntryBytes > left) Failure(kErrShortRead, 0);
  const auto dict = static_cast<ObjRef>(SendToClass(cls, kMsgNewSetCap, n));
  if (hook != nullptr) {
    WithCleanupOnFailure([&] { hook->call(stream, dict, hook); }, [&] { SendFree(dict); });
  }
  auto body = [&] {
    ReadFixedFields(stream, dict);
    int32_t stored = 0;
    uint16_t last_tag = 0;
    const bool descending = SortableMode(dict) != 0;
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t tag = ReadTagRef(stream);
      TagEntry entry{tag, static_cast<uint16_t>(static_cast<uint16_t>(MStreamReadShort(stream)) &
                                                kTagStoredFlags),
                     0};
      const uint16_t type = entry.flags & kTagTypeMask;
      if (type == kTagObject) {
        entry.value = MStreamReadObject(stream);
      } else {
        entry.value = static_cast<uint32_t>(MStreamReadLong(stream));
        if (type == kTagClass) {
          entry.value = stream.ReadClassRef(static_cast<uint16_t>(entry.value));
        }
      }
      if (tag == kUnknownTag) continue;  // a name this program does not know: dropped
      // Entries must come in the dictionary's tag order, each tag once; lookups rely on it.
      if (stored > 0 && (descending ? tag >= last_tag : tag <= last_tag)) {
        Failure(kErrDatabaseFormat, 0);
      }
      last_tag = tag;
      if (type == kTagObject && !IsCountedTagValue(entry.flags) && objects != nullptr) {
        objects->NoteUncountedReference(entry.value);
      }
      SetEntry(dict, stored++, &entry);
    }
    if (stored != n) AtomSetSize(dict, stored);
    Send(dict, kMsgDictInit);
  };
  if (hook != nullptr) {
    body();
  } else {
    WithCleanupOnFailure(body, [&] { SendFree(dict); });
  }
  return dict;
}

intptr_t ReadObjectMethod(uint32_t cls, MessageArgs a) {
  return WithStreamFilter(a.Obj(0), [&](Filter& f) -> intptr_t {
    return ReadTagDict(ClassId(cls), f, a.Ptr<ReadObjectHook>(1));
  });
}

intptr_t MarkSubObjectsMethod(uint32_t self, MessageArgs a) {
  if (IsMarked(self)) return 0;
  const auto bits = static_cast<uint16_t>(a.Int(0));
  const auto operation = static_cast<int16_t>(a.Int(1));
  MarkObjectFields(self, bits, operation);
  // Name objects and counted values, collected first: marking may move this object.
  const int32_t used = UsedCount(self);
  std::vector<ObjRef> targets;
  targets.reserve(size_t(used) * 2);
  for (int32_t i = 0; i < used; ++i) {
    const TagEntry e = TagDictEntryAt(self, i);
    if (e.flags & kTagTransient) continue;
    if (ObjRef name = GetTagNameObject(e.tag)) targets.push_back(name);
    if (IsCountedTagValue(e.flags) && e.value != kNullObject) targets.push_back(e.value);
  }
  if (targets.empty()) return 0;
  // The targets are marked as a record of object fields; its format is made only for more
  // targets than a dictionary mostly holds.
  static const std::string kObjectLetters(256, '@');
  std::string longer;
  if (targets.size() > kObjectLetters.size()) longer.assign(targets.size(), '@');
  const std::string_view format = longer.empty() ? std::string_view(kObjectLetters).substr(0, targets.size()) : longer;
  MarkFieldsByFormat(reinterpret_cast<const uint8_t*>(targets.data()), format, bits, operation);
  return 0;
}

void WriteTagDict(ObjRef self, Filter& stream) {
  const int32_t used = UsedCount(self);
  std::vector<TagEntry> entries;
  entries.reserve(size_t(used));
  for (int32_t i = 0; i < used; ++i) {
    const TagEntry e = TagDictEntryAt(self, i);
    if (!(e.flags & kTagTransient)) entries.push_back(e);
  }
  // The objects the entries hold are asked for together, before the first is written.
  for (const TagEntry& e : entries) {
    if ((e.flags & kTagTypeMask) == kTagObject) PrefetchObjectData(e.value);
  }
  ValueRun run(stream);
  run.Long(static_cast<int32_t>(entries.size()));
  EncodeFixedFields(run, self);
  for (const TagEntry& e : entries) {
    EncodeTagRef(run, e.tag);
    run.Short(static_cast<int16_t>(e.flags));
    const uint16_t type = e.flags & kTagTypeMask;
    if (type == kTagObject) {
      run.Object(e.value);
    } else {
      run.Long(static_cast<int32_t>(e.value));
      if (type == kTagClass && IsValidClass(e.value & 0xFFFF)) {
        run.ClassName(static_cast<ClassId>(e.value & 0xFFFF));
      }
    }
  }
  run.Flush();
}

intptr_t WriteObjectMethod(uint32_t self, MessageArgs a) {
  return WithStreamFilter(a.Obj(0), [&](Filter& f) -> intptr_t {
    WriteTagDict(self, f);
    return 0;
  });
}

intptr_t SetIndexItemMethod(uint32_t self, MessageArgs a) {
  const int32_t index = a.Int(0);
  if (index < 0 || index >= UsedCount(self)) return 0;
  SetEntry(self, index, a.Ptr<TagEntry>(1));
  return 0;
}

intptr_t GetIndexItemMethod(uint32_t self, MessageArgs a) {
  const int32_t index = a.Int(0);
  if (index < 0 || index >= UsedCount(self)) return 0;
  *a.Ptr<TagEntry>(1) = TagDictEntryAt(self, index);
  return 1;
}

intptr_t SetComparisonItemMethod(uint32_t, MessageArgs a) {
  Sorting().tag_pivot = a.Ptr<const TagEntry>(0)->tag;
  return 0;
}

intptr_t SetSortRoutinesMethod(uint32_t, MessageArgs a) {
  SortSetRoutines(a.Int(0) == 0 ? TagCompare<false> : TagCompare<true>, TagSavePivot, TagSwap);
  return 0;
}

intptr_t RemoveAllMethod(uint32_t self, MessageArgs) {
  for (int32_t i = UsedCount(self) - 1; i >= 0; --i) {
    const TagEntry e = TagDictEntryAt(self, i);
    StoreEntry(ArrayItemPtr(HandleData(self), i), {e.tag, 0, 0});
    if (IsCountedTagValue(e.flags)) Release(e.value);
  }
  AtomSetSize(self, 0);
  return 0;
}

intptr_t ChangedMethod(uint32_t self, MessageArgs a) {
  return Send(self, kMsgDictChanged, GetTagNameObject(a.Int(0)));
}

template <uint16_t kWanted>
intptr_t GetTypedMethod(uint32_t self, MessageArgs a) {
  return static_cast<intptr_t>(static_cast<int32_t>(
      TagDictGetTyped(self, static_cast<uint16_t>(a.Int(0)), kWanted, nullptr)));
}

intptr_t GetObjectMethod(uint32_t self, MessageArgs a) {
  return TagDictGetTyped(self, static_cast<uint16_t>(a.Int(0)), kTagObject, nullptr);
}

intptr_t GetAnyMethod(uint32_t self, MessageArgs a) {
  return static_cast<intptr_t>(static_cast<int32_t>(
      TagDictGetTyped(self, static_cast<uint16_t>(a.Int(0)), kTagAny, a.Ptr<uint16_t>(1))));
}

intptr_t GetNOIDMethod(uint32_t self, MessageArgs a) {
  int32_t index = 0;
  if (!TagDictFind(self, static_cast<uint16_t>(a.Int(0)), &index)) return 0;
  return static_cast<intptr_t>(static_cast<int32_t>(TagDictEntryAt(self, index).value));
}

intptr_t KnownMethod(uint32_t self, MessageArgs a) {
  int32_t index = 0;
  return TagDictFind(self, static_cast<uint16_t>(a.Int(0)), &index) ? 1 : 0;
}

intptr_t PutAnyMethod(uint32_t self, MessageArgs a) {
  TagDictPutEntry(self, static_cast<uint16_t>(a.Int(0)), static_cast<uint16_t>(a.Int(1)),
                  static_cast<uint32_t>(a.Long(2)));
  return 0;
}

template <uint16_t kType>
intptr_t PutTypedMethod(uint32_t self, MessageArgs a) {
  const auto flags = static_cast<uint16_t>((a.Int(1) & ~kTagTypeMask) | kType);
  uint32_t value = static_cast<uint32_t>(a.Long(2));
  if (kType == kTagClass) value &= 0xFFFF;
  TagDictPutEntry(self, static_cast<uint16_t>(a.Int(0)), flags, value);
  return 0;
}

intptr_t RemoveMethod(uint32_t self, MessageArgs a) {
  TagDictRemove(self, static_cast<uint16_t>(a.Int(0)));
  return 0;
}

void TagNamesInit(ClassId) { InternTagNames(); }

}  // namespace

std::string_view TagName(int tag) {
  return tag >= 0 && tag < kTagCount ? kTagNames[size_t(tag)] : std::string_view();
}

constinit std::array<ObjRef, kTagCount> tag_dict_detail::g_tag_names{};

void InternTagNames() {
  for (int tag = 0; tag < kTagCount; ++tag) {
    if (tag_dict_detail::g_tag_names[size_t(tag)] == kNullObject) {
      tag_dict_detail::g_tag_names[size_t(tag)] = MakeName(kTagNames[size_t(tag)]);
    }
  }
}

void FreeTagNames() {
  for (ObjRef& name : tag_dict_detail::g_tag_names) ReleaseAndClear(&name);
}

ObjRef tag_dict_detail::InternedTagName(int tag) {
  InternTagNames();
  return g_tag_names[size_t(tag)];
}

uint16_t TagOfNameObject(ObjRef name) {
  if (name == kNullObject) return kUnknownTag;
  if (tag_dict_detail::g_tag_names[0] == kNullObject) InternTagNames();
  for (int tag = 0; tag < kTagCount; ++tag) {
    if (tag_dict_detail::g_tag_names[size_t(tag)] == name) return static_cast<uint16_t>(tag);
  }
  return kUnknownTag;
}

ObjRef NewTagDict(ClassId cls) { return NewDict(cls, 0); }

ObjRef NewTagDictWithRoom(ClassId cls, int32_t room) { return NewDictWithRoom(cls, 0, room); }

namespace {

// True when the class finds entries as the tag dictionary does: the array's binary search in
// tag order.
bool ClassFindsInTagOrder(ClassId cls) {
  return KeepsMethodsOf(cls, kClassArray, kMsgFindItem) &&
         AnswersWith(cls, kMsgSetComparisonItem, &SetComparisonItemMethod) &&
         AnswersWith(cls, kMsgSetSortRoutines, &SetSortRoutinesMethod);
}

MethodTablesAnswer g_finds_in_tag_order[kClassCount];

bool FindsInTagOrder(ObjRef dict) {
  const ClassId cls = ClassOf(dict);
  if (!IsValidClass(cls)) return ClassFindsInTagOrder(cls);
  return g_finds_in_tag_order[cls].Get([cls] { return ClassFindsInTagOrder(cls); });
}

}  // namespace

namespace {

// The binary search of the sort engine over `count` entries in tag order, its comparison
// written out: the same probes, the index of the entry found or where the tag would go.
template <bool kDescending>
bool SearchTags(const uint8_t* entries, int32_t count, uint16_t tag, int32_t* index) {
  return BinarySearchWith([&](int32_t i) { return CompareTags<kDescending>(tag, TagAt(entries, i)); }, 0, count - 1,
                          index);
}

// A class that finds entries its own way answers through the find message.
[[gnu::noinline]] bool TagDictFindBySend(ObjRef dict, uint16_t tag, int32_t* index) {
  TagEntry pivot{tag, 0, 0};
  return Send(dict, kMsgFindItem, index, &pivot, false) != 0;
}

// The entry a put of `entry` with `flags` leaves in place of `stored`: a combining put merges
// its value into a stored number; object references cannot be combined, so such a put
// replaces the object.
TagEntry CombinedEntry(const TagEntry& stored, TagEntry entry, uint16_t flags) {
  if ((flags & kTagCombineMask) == 0 || (stored.flags & kTagTypeMask) == kTagObject) return entry;
  const uint32_t value = entry.value;
  entry = stored;
  entry.value = Combine(stored.value, value, flags);
  return entry;
}

// Whether storing `entry` over `stored` leaves the slot as it was: a number with the same
// flags (beyond the transient and back-reference marks a slot keeps) and the same value.
bool LeavesAsIs(const TagEntry& stored, const TagEntry& entry) {
  const uint16_t kept = stored.flags & (kTagBackReference | kTagTransient);
  return !IsCountedTagValue(stored.flags) && stored.value == entry.value && stored.flags == (entry.flags | kept);
}

// The slot of a new tag, opened out of line: most puts replace or keep an entry, and their path
// stays as short as it is without the shift.
[[gnu::noinline]] void OpenSlot(ObjRef dict, int32_t index) { DictShift(dict, index, 1); }

}  // namespace

namespace {

// The search the find message makes, without its sends: same pivot and routines left set, same
// position for an entry that is missing. For a dictionary whose class finds in tag order.
bool SearchInTagOrder(ObjRef dict, uint16_t tag, int32_t* index) {
  const bool descending = IsKindOf(dict, kClassSortable) && SortableMode(dict) != 0;
  const uint8_t* entries = ArrayItemPtr(HandleData(dict), 0);
  const int32_t count = ArrayGetCount(dict);
  SortingContext& context = Sorting();
  context.tag_pivot = tag;
  context.sort_routines = {descending ? TagCompare<true> : TagCompare<false>, TagSavePivot, TagSwap};
  return descending ? SearchTags<true>(entries, count, tag, index)
                    : SearchTags<false>(entries, count, tag, index);
}

// A find whose class has no answer kept for the tables as they are, or searches its own way.
[[gnu::noinline]] bool TagDictFindWorkedOut(ObjRef dict, uint16_t tag, int32_t* index) {
  return FindsInTagOrder(dict) ? SearchInTagOrder(dict, tag, index)
                               : TagDictFindBySend(dict, tag, index);
}

}  // namespace

bool TagDictFind(ObjRef dict, uint16_t tag, int32_t* index) {
  // Most finds are of a class already known to find in tag order: their way makes no call.
  const ClassId cls = ClassOf(dict);
  if (!IsValidClass(cls) || !g_finds_in_tag_order[cls].KeptTrue())
    return TagDictFindWorkedOut(dict, tag, index);
  return SearchInTagOrder(dict, tag, index);
}

void TagDictPutEntry(ObjRef dict, uint16_t tag, uint16_t flags, uint32_t value) {
  int32_t index = 0;
  const bool exists = TagDictFind(dict, tag, &index);
  TagDictPutAt(dict, index, exists, tag, flags, value);
}

void TagDictPutAt(ObjRef dict, int32_t index, bool exists, uint16_t tag, uint16_t flags, uint32_t value) {
  TagEntry entry{tag, static_cast<uint16_t>(flags & kTagStoredFlags), value};
  const bool held = (flags & kTagHandOver) && IsCountedTagValue(entry.flags) && value != 0;
  if (held) Retain(value);
  auto body = [&] {
    if (exists && (flags & kTagKeep)) return;
    if (exists) {
      entry = CombinedEntry(TagDictEntryAt(dict, index), entry, flags);
    } else {
      OpenSlot(dict, index);
    }
    if (!AnswersWith(ClassOf(dict), kMsgSetIndexItem, &SetIndexItemMethod)) {
      Send(dict, kMsgSetIndexItem, index, &entry);
      return;
    }
    // The dictionary's own entry storing, without the send; a put that leaves the entry as it
    // was has nothing to store.
    if (exists && LeavesAsIs(TagDictEntryAt(dict, index), entry)) return;
    SetEntry(dict, index, &entry);
  };
  if (held) {
    WithCleanupOnFailure(body, [&] { Release(value); });
    Release(value);
  } else {
    body();
  }
}

bool TagDictLongPutLeavesAsIs(ObjRef dict, uint16_t tag, uint16_t flags, uint32_t value) {
  int32_t index = 0;
  if (!TagDictFind(dict, tag, &index)) return false;
  const TagEntry stored = TagDictEntryAt(dict, index);
  if ((stored.flags & kTagTypeMask) != kTagLong) return false;
  if (flags & kTagKeep) return true;
  if (!AnswersWith(ClassOf(dict), kMsgSetIndexItem, &SetIndexItemMethod)) return false;
  // The entry TagDictPutAt would store (CombinedEntry) compared as LeavesAsIs compares it,
  // for a stored long: a combining put keeps the stored flags.
  if (flags & kTagCombineMask) return Combine(stored.value, value, flags) == stored.value;
  const uint16_t kept = stored.flags & (kTagBackReference | kTagTransient);
  const auto put_flags = static_cast<uint16_t>(((flags & ~kTagTypeMask) | kTagLong) & kTagStoredFlags);
  return stored.value == value && stored.flags == (put_flags | kept);
}

bool TagDictObjectPutLeavesAsIs(ObjRef dict, uint16_t tag, ObjRef value) {
  int32_t index = 0;
  return value != kNullObject && TagDictFind(dict, tag, &index) && TagDictObjectPutAtLeavesAsIs(dict, index, value);
}

bool TagDictObjectPutAtLeavesAsIs(ObjRef dict, int32_t index, ObjRef value) {
  if (value == kNullObject) return false;
  const TagEntry stored = TagDictEntryAt(dict, index);
  if ((stored.flags & kTagTypeMask) != kTagObject || stored.value != value) return false;
  if (!AnswersWith(ClassOf(dict), kMsgSetIndexItem, &SetIndexItemMethod)) return false;
  // The slot keeps its marks; a counted value is counted in and out again, which leaves a
  // count of 1 up to two below the permanent count as it was, and a permanent one alone.
  if (!IsCountedTagValue(stored.flags)) return true;
  const uint16_t count = CountWord(value);
  return (count >= 1 && count + 1 < kPermanentCount) || count >= kPermanentCount;
}

void TagDictFill(ObjRef dict, const TagEntry* entries, int32_t count) {
  if (count <= 0) return;
  // A class that stores entries its own way gets them through its own puts.
  if (!AnswersWith(ClassOf(dict), kMsgSetIndexItem, &SetIndexItemMethod) || ArrayGetCount(dict) != 0) {
    for (int32_t i = 0; i < count; ++i) TagDictPutEntry(dict, entries[i].tag, entries[i].flags, entries[i].value);
    return;
  }
  DictShift(dict, 0, count);
  uint8_t* const data = HandleData(dict);
  for (int32_t i = 0; i < count; ++i) {
    TagEntry e = entries[i];
    e.flags &= kTagStoredFlags;
    if (IsCountedTagValue(e.flags)) Retain(e.value);
    StoreEntry(ArrayItemPtr(data, i), e);
  }
}

uint32_t TagDictGetTyped(ObjRef dict, uint16_t tag, uint16_t wanted, uint16_t* stored_type) {
  int32_t index = 0;
  if (!TagDictFind(dict, tag, &index)) return 0;
  return TagDictTypedAt(dict, index, wanted, stored_type);
}

bool IsTagDictOwnLongPut(Method method) { return method == &PutTypedMethod<kTagLong>; }

uint32_t TagDictTypedAt(ObjRef dict, int32_t index, uint16_t wanted, uint16_t* stored_type) {
  const TagEntry e = TagDictEntryAt(dict, index);
  const uint16_t type = e.flags & kTagTypeMask;
  if (stored_type != nullptr) *stored_type = type;
  if (type == wanted || wanted == kTagAny) return e.value;
  if (wanted == kTagLong && type == kTagReal) {
    uint32_t v = e.value;
    if (static_cast<int32_t>(v) < 0) v -= 1;
    v += 0x8000;
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v >> 16)));
  }
  if (wanted == kTagReal && type == kTagLong) return e.value << 16;
  // Only an object entry holds an object: a number under the tag (a document file can put
  // one anywhere) is never handed out as one.
  if (wanted == kTagObject) return 0;
  return e.value;
}

void TagDictRemove(ObjRef dict, uint16_t tag) {
  int32_t index = 0;
  if (!TagDictFind(dict, tag, &index)) return;
  const TagEntry e = TagDictEntryAt(dict, index);
  DictShift(dict, index, -1);
  if (IsCountedTagValue(e.flags)) Release(e.value);
}

void EncodeTagRef(ValueRun& run, uint16_t tag) {
  run.Short(static_cast<int16_t>(tag));
  ObjectStreamPass& pass = CurrentObjectStreamPass();
  const bool first_use = tag < 117 && !pass.written_tags.test(tag);
  if (tag >= 117 || first_use) {
    if (tag < 128) pass.written_tags.set(tag);
    run.Object(GetTagNameObject(tag));
  }
}

void WriteTagRef(Filter& stream, uint16_t tag) {
  ValueRun run(stream);
  EncodeTagRef(run, tag);
  run.Flush();
}

uint16_t ReadTagRef(Filter& stream) {
  const auto stored = static_cast<uint16_t>(MStreamReadShort(stream));
  ObjectStreamPass& pass = CurrentObjectStreamPass();
  if (stored < kTagMapEntries && pass.tag_map[stored] != kUnknownMapping) return pass.tag_map[stored];
  ObjectFilter* objects = ObjectFilterOf(stream);
  const ObjRef name = objects != nullptr ? objects->ReadObjectOfClass(kClassMName, false)
                                         : MStreamReadObject(stream);
  if (name == kNullObject || !IsKindOf(name, kClassMName)) Failure(kErrDatabaseFormat, 0);
  const uint16_t tag = TagOfNameObject(name);
  if (tag < 117 && stored < kTagMapEntries) pass.tag_map[stored] = tag;
  return tag;
}

void InstallTagDictMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassTagDict, kMsgClone, CloneMethod},
      {kClassTagDict, kMsgReadObject, ReadObjectMethod},
      {kClassTagDict, kMsgMarkSubObjects, MarkSubObjectsMethod},
      {kClassTagDict, kMsgWriteObject, WriteObjectMethod},
      {kClassTagDict, kMsgGetIndexItem, GetIndexItemMethod},
      {kClassTagDict, kMsgSetIndexItem, SetIndexItemMethod},
      {kClassTagDict, kMsgSetComparisonItem, SetComparisonItemMethod},
      {kClassTagDict, kMsgSetSortRoutines, SetSortRoutinesMethod},
      {kClassTagDict, kMsgDictRemoveAll, RemoveAllMethod},
      {kClassTagDict, kMsgTagDictChanged, ChangedMethod},
      {kClassTagDict, kMsgTagDictGet, GetObjectMethod},
      {kClassTagDict, kMsgTagDictGetAny, GetAnyMethod},
      {kClassTagDict, kMsgTagDictGetClass, GetTypedMethod<kTagClass>},
      {kClassTagDict, kMsgTagDictGetLong, GetTypedMethod<kTagLong>},
      {kClassTagDict, kMsgTagDictGetMReal, GetTypedMethod<kTagReal>},
      {kClassTagDict, kMsgTagDictGetNOID, GetNOIDMethod},
      {kClassTagDict, kMsgTagDictKnown, KnownMethod},
      {kClassTagDict, kMsgTagDictPutAny, PutAnyMethod},
      {kClassTagDict, kMsgTagDictPutClass, PutTypedMethod<kTagClass>},
      {kClassTagDict, kMsgTagDictPutLong, PutTypedMethod<kTagLong>},
      {kClassTagDict, kMsgTagDictPutMReal, PutTypedMethod<kTagReal>},
      {kClassTagDict, kMsgTagDictPutObj, PutTypedMethod<kTagObject>},
      {kClassTagDict, kMsgTagDictRemove, RemoveMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
  // The tag names follow the name pool in the start-up order.
  SetClassInitializer(kClassMName, TagNamesInit);
}
