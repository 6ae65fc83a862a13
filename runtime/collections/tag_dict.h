// Tag dictionaries: sorted sets of typed entries keyed by a tag number 0..126. Documents,
// fonts, characters and drawing styles are tag dictionaries.
//
// Entry (8 bytes): tag (u16), flags (u16: bits 0-7 the type, 0x4000 back-reference,
// 0x8000 transient), value (u32). An object value is counted (retained by the dictionary)
// exactly when flags & 0x40FF is 4. Entries stay in ascending tag order.
//
// Tags travel in files by name; the 127 names are interned as name atoms at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/core/atom.h"
#include "runtime/core/object.h"
#include "runtime/io/stream.h"

class ValueRun;

enum TagValueType : uint16_t {
  kTagAny = 0, kTagLong = 1, kTagReal = 2, kTagClass = 3, kTagObject = 4,
};
inline constexpr uint16_t kTagTypeMask = 0x00FF;
inline constexpr uint16_t kTagBackReference = 0x4000;
inline constexpr uint16_t kTagTransient = 0x8000;
inline constexpr uint16_t kTagStoredFlags = 0xC0FF;
// Put options (not stored).
inline constexpr uint16_t kTagCombineMask = 0x0F00;
inline constexpr uint16_t kTagCombineOr = 0x0100;
inline constexpr uint16_t kTagCombineXor = 0x0200;
inline constexpr uint16_t kTagCombineAnd = 0x0300;
inline constexpr uint16_t kTagKeep = 0x1000;
inline constexpr uint16_t kTagHandOver = 0x2000;

inline constexpr int kTagCount = 127;
inline constexpr uint16_t kUnknownTag = 127;

struct TagEntry {
  uint16_t tag;
  uint16_t flags;
  uint32_t value;
};

inline bool IsCountedTagValue(uint16_t flags) { return (flags & 0x40FF) == kTagObject; }

std::string_view TagName(int tag);  // empty outside 0..126
namespace tag_dict_detail {
// The name atom of each tag once interned, null before; the names are asked for on every
// change notice, so they are read where they are asked for.
extern std::array<ObjRef, kTagCount> g_tag_names;
// Interns the names and gives the tag's.
ObjRef InternedTagName(int tag);
}  // namespace tag_dict_detail
// Null outside 0..126.
inline ObjRef GetTagNameObject(int tag) {
  if (tag < 0 || tag >= kTagCount) return kNullObject;
  const ObjRef name = tag_dict_detail::g_tag_names[size_t(tag)];
  return name != kNullObject ? name : tag_dict_detail::InternedTagName(tag);
}
uint16_t TagOfNameObject(ObjRef name);  // 127 for none
// Interns the 127 names (start-up); FreeTagNames releases them.
void InternTagNames();
void FreeTagNames();

ObjRef NewTagDict(ClassId cls = kClassTagDict);
// A new tag dictionary with room for `room` entries before its block moves: for one about to
// be filled with a number of entries known in advance (TagDictFill).
ObjRef NewTagDictWithRoom(ClassId cls, int32_t room);
void TagDictPutEntry(ObjRef dict, uint16_t tag, uint16_t flags, uint32_t value);
uint32_t TagDictGetTyped(ObjRef dict, uint16_t tag, uint16_t wanted, uint16_t* stored_type);
bool TagDictFind(ObjRef dict, uint16_t tag, int32_t* index);
// Entry `index` as it is stored; read where it is asked for, as most reads want one field.
inline TagEntry TagDictEntryAt(ObjRef dict, int32_t index) {
  TagEntry e;
  std::memcpy(&e, ArrayItemPtr(HandleData(dict), index), sizeof e);
  return e;
}
// A get and a put split at the search: TagDictGetTyped is TagDictFind then TagDictTypedAt
// (at an index found), TagDictPutEntry is TagDictFind then TagDictPutAt (at the index and
// answer the search gave). A caller that reads a tag and puts it back searches once, as
// TagDictUpdateLong does.
uint32_t TagDictTypedAt(ObjRef dict, int32_t index, uint16_t wanted, uint16_t* stored_type);
void TagDictPutAt(ObjRef dict, int32_t index, bool exists, uint16_t tag, uint16_t flags, uint32_t value);
// Reads the long under `tag` as TagDictGetTyped(…, kTagLong, …) reads it (`absent` when the
// tag is missing) and puts update(old) back as a long put without options puts it
// (TagDictPutEntry with kTagLong), after one search. Returns the value put.
template <class Update>
int32_t TagDictUpdateLong(ObjRef dict, uint16_t tag, int32_t absent, Update&& update) {
  int32_t index = 0;
  const bool exists = TagDictFind(dict, tag, &index);
  const int32_t old = exists ? static_cast<int32_t>(TagDictTypedAt(dict, index, kTagLong, nullptr)) : absent;
  const int32_t value = update(old);
  TagDictPutAt(dict, index, exists, tag, kTagLong, static_cast<uint32_t>(value));
  return value;
}
// Whether a long put of `value` with `flags` (its type bits aside) under `tag` would find the
// tag holding a long and leave it as it is: TagDictPutAt there stores and sends nothing. It
// searches as TagDictFind does. A caller whose put is the tag dictionary's own (or watches
// nothing such a put leaves alone) can then leave the put out.
bool TagDictLongPutLeavesAsIs(ObjRef dict, uint16_t tag, uint16_t flags, uint32_t value);
// Whether a put of `value` under `tag` as an object, without options, would leave the
// dictionary and the value as they are: the tag holds that very object already. The caller
// answers for the put being the tag dictionary's own.
bool TagDictObjectPutLeavesAsIs(ObjRef dict, uint16_t tag, ObjRef value);
// The same for the entry at `index`, found by TagDictFind.
bool TagDictObjectPutAtLeavesAsIs(ObjRef dict, int32_t index, ObjRef value);
// Whether `method` is the tag dictionary's own long put: the put of a long with its options
// and nothing else, as the tag dictionary class answers the long put message.
bool IsTagDictOwnLongPut(Method method);
void TagDictRemove(ObjRef dict, uint16_t tag);
// Gives an empty dictionary its first entries in one step: `entries` in the dictionary's tag
// order, each tag once, stored as puts without options would store them (counted values are
// retained by the dictionary). For a dictionary built whole, in place of one put per entry.
void TagDictFill(ObjRef dict, const TagEntry* entries, int32_t count);

// Tag references of the object stream: the tag, and its name object on the tag's first use
// in the stream (always for tags 117 to 126). Reading gives 127 for a name this program
// does not know and fails with 4 when the name object is not a name.
void WriteTagRef(Filter& stream, uint16_t tag);
// The same into a run of values on its way to the stream.
void EncodeTagRef(ValueRun& run, uint16_t tag);
uint16_t ReadTagRef(Filter& stream);

void InstallTagDictMethods();
