#include "model/document/encodings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"

namespace {

constexpr int32_t kLookupGrowth = 15;
constexpr int32_t kMaxNameText = 255;

EncodingTable g_table;

bool ValidSlot(int16_t slot) { return slot >= 0 && slot < kEncodingSlotCount; }

int16_t Resolve(int16_t slot) { return slot == -1 ? g_table.default_slot : slot; }

EncodingSlot* SlotOf(int16_t slot) {
  slot = Resolve(slot);
  return ValidSlot(slot) ? &g_table.slots[slot] : nullptr;
}

bool IsSparse(ObjRef vector) { return vector != kNullObject && IsKindOf(vector, kClassLODict); }

// The entries of a vector in code order: (code, name).
template <class Visit>
void ForEachEntry(ObjRef vector, Visit&& visit) {
  if (vector == kNullObject) return;
  if (IsSparse(vector)) {
    const int32_t n = DictGetCount(vector);
    for (int32_t i = 0; i < n; ++i) {
      uint32_t key = 0, value = 0;
      DictElement(vector, i, &key, &value);
      if (!visit(static_cast<int32_t>(key), static_cast<ObjRef>(value))) return;
    }
    return;
  }
  const int32_t n = EncodingVectorLength(vector);
  for (int32_t code = 0; code < n; ++code) {
    if (!visit(code, EncodingVectorGet(vector, code))) return;
  }
}

bool SameName(ObjRef a, ObjRef b) { return CompareObjects(a, b) == 0; }

bool VectorHoldsName(ObjRef vector, ObjRef name) {
  if (IsSparse(vector)) {
    bool found = false;
    ForEachEntry(vector, [&](int32_t, ObjRef element) {
      found = element == name;
      return !found;
    });
    return found;
  }
  // A dense vector's names are read straight from its array (codes past 0xFFFF hold none).
  if (name != kNullObject && IsKindOf(vector, kClassOidArray)) {
    return OidArrayHolds(vector, name, EncodingVectorLength(vector));
  }
  for (int32_t code = EncodingVectorLength(vector) - 1; code >= 0; --code) {
    if (EncodingVectorGet(vector, code) == name) return true;
  }
  return false;
}

bool IsNotdef(ObjRef name) { return name != kNullObject && name == NotdefName(); }

// Whether a name lookup of a slot holds the name, with its code.
bool LookupCode(ObjRef lookup, ObjRef name, int32_t* code) {
  uint32_t value = 0;
  if (!DictFindBySend(lookup, kMsgOLDictKnown, kMsgOLDictGet, name, &value)) return false;
  *code = static_cast<int32_t>(value);
  return true;
}

}  // namespace

EncodingTable& Encodings() { return g_table; }

void ResetEncodingTable() {
  for (EncodingSlot& s : g_table.slots) {
    Release(s.name);
    Release(s.vector);
    Release(s.name_lists);
    Release(s.lookup);
    s = EncodingSlot{};
  }
  Release(g_table.notdef);
  g_table.notdef = kNullObject;
  g_table.slot_count = g_table.group_count = g_table.default_slot = 0;
  g_table.roles = EncodingRoles{};
}

ObjRef NotdefName() {
  if (g_table.notdef == kNullObject) g_table.notdef = MakeName(".notdef");
  return g_table.notdef;
}

int32_t EncodingVectorLength(ObjRef vector) {
  if (vector == kNullObject) return 0;
  if (IsKindOf(vector, kClassSharedArray)) return SharedArrayLength(vector);
  return static_cast<int32_t>(Send(vector, kMsgPsOpLength));
}

ObjRef EncodingVectorGet(ObjRef vector, int32_t code) {
  if (vector == kNullObject || code < 0) return kNullObject;
  if (IsSparse(vector)) {
    uint32_t name = kNullObject;
    return FlatDictFind(vector, DictKindOf(vector), static_cast<uint32_t>(code), &name) ? static_cast<ObjRef>(name)
                                                                                      : kNullObject;
  }
  if (IsKindOf(vector, kClassOidArray) && code <= 0xFFFF) {
    return OidArrayGet(vector, static_cast<uint16_t>(code));
  }
  return kNullObject;
}

void EncodingVectorPut(ObjRef vector, int32_t code, ObjRef name) {
  if (vector == kNullObject || code < 0) return;
  if (IsSparse(vector)) {
    FlatDictPut(vector, DictKindOf(vector), static_cast<uint32_t>(code), name);
  } else if (IsKindOf(vector, kClassOidArray) && code <= 0xFFFF) {
    ArrayEnsureIndex(vector, code);
    OidArrayPut(vector, static_cast<uint16_t>(code), name);
  }
}

void SetDefaultEncodingSlot(int16_t slot) { g_table.default_slot = slot < 0 ? 0 : slot; }
int16_t GetDefaultEncodingSlot() { return g_table.default_slot; }

ObjRef GetEncodingVector(int16_t slot) {
  const EncodingSlot* s = SlotOf(slot);
  if (s != nullptr && s->vector != kNullObject) return s->vector;
  return g_table.slots[0].vector;
}

ObjRef CloneEncodingVector(int16_t slot) {
  const ObjRef v = GetEncodingVector(slot);
  return v != kNullObject ? static_cast<ObjRef>(Send(v, kMsgClone)) : kNullObject;
}

ObjRef EncodingSlotNameLists(int16_t slot) {
  const EncodingSlot* s = SlotOf(slot);
  return s != nullptr ? s->name_lists : kNullObject;
}

std::string EncodingSlotName(int16_t slot) {
  const EncodingSlot* s = SlotOf(slot);
  if (s == nullptr || s->name == kNullObject) return {};
  std::string text(MStrView(s->name));
  if (text.size() > size_t(kMaxNameText)) text.resize(size_t(kMaxNameText));
  return text;
}

uint32_t EncodingSlotFlags(int16_t slot) { const EncodingSlot* s = SlotOf(slot); return s ? s->flags : 0; }
int32_t EncodingSlotId(int16_t slot) { const EncodingSlot* s = SlotOf(slot); return s ? s->id : 0; }
int32_t EncodingSlotMacScript(int16_t slot) { const EncodingSlot* s = SlotOf(slot); return s ? s->mac_script : 0; }
int32_t EncodingSlotWinCharset(int16_t slot) { const EncodingSlot* s = SlotOf(slot); return s ? s->win_charset : 0; }

int16_t FindEncodingSlotById(int32_t id) {
  for (int16_t i = 0; i < g_table.slot_count; ++i) {
    if (g_table.slots[i].id == id) return i;
  }
  return g_table.roles.empty;
}

void SetEncodingSlot(ObjRef vector, int16_t slot) {
  if (!ValidSlot(slot)) return;
  EncodingSlot& s = g_table.slots[slot];
  if (s.vector == vector && vector != kNullObject) return;
  ReleaseAndClear(&s.vector);
  ReleaseAndClear(&s.lookup);
  if (vector != kNullObject && (IsKindOf(vector, kClassPSArray) || IsKindOf(vector, kClassSharedArray))) {
    s.vector = Retain(vector);
  }
}

bool EncodingHasCode(int16_t slot, int32_t code) {
  return code >= 0 && code < EncodingVectorLength(GetEncodingVector(slot));
}

ObjRef EncodingNameAt(ObjRef vector, int32_t code) {
  if (vector == kNullObject || code < 0 || code >= EncodingVectorLength(vector)) return kNullObject;
  const ObjRef name = EncodingVectorGet(vector, code);
  if (name == kNullObject || !IsNotdef(name)) return name;
  bool lower = false;
  ForEachEntry(vector, [&](int32_t c, ObjRef element) {
    if (c >= code) return false;
    lower = IsNotdef(element);
    return !lower;
  });
  return lower ? kNullObject : name;
}

ObjRef EncodingNameOfCode(int16_t slot, int32_t code) {
  return EncodingNameAt(GetEncodingVector(slot), code);
}

ObjRef GetEncodingLookup(int16_t slot) {
  EncodingSlot* s = SlotOf(slot);
  if (s == nullptr || s->vector == kNullObject) return g_table.slots[0].lookup;
  if (s->lookup == kNullObject) {
    std::vector<std::pair<ObjRef, int32_t>> entries;
    ForEachEntry(s->vector, [&](int32_t code, ObjRef name) {
      if (name != kNullObject) entries.emplace_back(name, code);
      return true;
    });
    // Put in the dictionary's own order (a name key sorts by its handle), each entry lands
    // after the ones before it instead of shifting them: a font's vector of thousands of
    // names would otherwise move the whole dictionary once per name. The sort is stable, so a
    // name at several codes keeps the last one, as in code order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const ObjRef lookup = NewDictWithRoom(kClassOLDict, kLookupGrowth, static_cast<int32_t>(entries.size()));
    WithCleanupOnFailure(
        [&] {
          for (const auto& [name, code] : entries) Send(lookup, kMsgOLDictPut, name, code);
        },
        [&] { SendFree(lookup); });
    s->lookup = Retain(lookup);
  }
  return s->lookup != kNullObject ? s->lookup : g_table.slots[0].lookup;
}

int32_t EncodingCodeOfName(ObjRef name, int16_t slot) {
  if (name == kNullObject) return -1;
  const ObjRef lookup = GetEncodingLookup(slot);
  int32_t code = -1;
  return lookup != kNullObject && LookupCode(lookup, name, &code) ? code : -1;
}

EncodingLookupCopy::EncodingLookupCopy(ObjRef lookup) : lookup_(lookup) {
  if (lookup == kNullObject || !DictFindsObjectKeysPlainly(lookup, kMsgOLDictKnown, kMsgOLDictGet)) return;
  const int32_t n = DictGetCount(lookup);
  entries_.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    uint32_t key = 0, value = 0;
    DictElement(lookup, i, &key, &value);
    const bool in_order = entries_.empty() || (key > entries_.back().first && ClassOf(key) == ClassOf(entries_.back().first));
    if (!ComparesByHandle(key) || !in_order) {
      entries_.clear();
      return;
    }
    entries_.emplace_back(key, static_cast<int32_t>(value));
  }
  copied_ = true;
}

bool EncodingLookupCopy::Find(ObjRef name, int32_t* code) const {
  if (!copied_ || !ComparesByHandle(name)) return LookupCode(lookup_, name, code);
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                                   [](const std::pair<ObjRef, int32_t>& e, ObjRef n) { return e.first < n; });
  if (it == entries_.end() || it->first != name) return false;
  *code = it->second;
  return true;
}

int32_t EncodingCodeFinder::CodeOf(ObjRef name) {
  if (name == kNullObject) return -1;
  int32_t code = -1;
  if (copy_) return copy_->Find(name, &code) ? code : -1;
  const ObjRef lookup = GetEncodingLookup(slot_);
  if (lookup == kNullObject) return -1;
  if (++asked_ * 8 >= DictGetCount(lookup)) {
    copy_.emplace(lookup);
    return copy_->Find(name, &code) ? code : -1;
  }
  return LookupCode(lookup, name, &code) ? code : -1;
}

namespace {

// Reads of a vector by code for the many codes of one pass, while the vector does not change.
// A sparse vector is searched code by code until the searches have cost about what a table of
// its names by code costs to make (one search for some seven entries read and some hundred
// codes spanned, up to the highest code below 0x10000); from there the table answers. A pass
// of few codes never makes one. The table is made only from entries in strictly ascending
// code, where the search finds the one entry of a code; the answers are the same either way.
class VectorReads {
 public:
  explicit VectorReads(ObjRef vector) : vector_(vector), sparse_(IsSparse(vector)) {}
  ObjRef Get(int32_t code) {
    if (!tabled_ && sparse_ && !given_up_ && ++asked_ >= TableCost()) MakeTable();
    if (tabled_ && code >= 0 && static_cast<size_t>(code) < by_code_.size())
      return by_code_[static_cast<size_t>(code)];
    return EncodingVectorGet(vector_, code);
  }

 private:
  static constexpr int32_t kTabledCodes = 0x10000;
  // The codes the table spans: up to the highest the vector holds, below kTabledCodes.
  int32_t Span() const {
    const int32_t n = DictGetCount(vector_);
    if (n == 0) return 0;
    uint32_t last = 0, ignored = 0;
    DictElement(vector_, n - 1, &last, &ignored);
    return std::clamp(static_cast<int32_t>(last), -1, kTabledCodes - 1) + 1;
  }
  // What making the table costs, in searches.
  int64_t TableCost() {
    if (cost_ < 0) cost_ = (int64_t{DictGetCount(vector_)} + Span() / 16) / 7;
    return cost_;
  }
  void MakeTable() {
    given_up_ = true;
    if (SortableMode(vector_) != 0) return;
    std::vector<ObjRef> table(static_cast<size_t>(Span()), kNullObject);
    int64_t previous = -1;
    for (int32_t i = 0, n = DictGetCount(vector_); i < n; ++i) {
      uint32_t key = 0, value = 0;
      DictElement(vector_, i, &key, &value);
      const auto code = static_cast<int32_t>(key);
      if (code <= previous) return;
      previous = code;
      if (static_cast<size_t>(code) < table.size())
        table[static_cast<size_t>(code)] = static_cast<ObjRef>(value);
    }
    by_code_.swap(table);
    tabled_ = true;
  }
  ObjRef vector_;
  bool sparse_;
  bool tabled_ = false;
  bool given_up_ = false;
  int64_t asked_ = 0;
  int64_t cost_ = -1;
  std::vector<ObjRef> by_code_;
};

// The Unicode encoding's name lists and names, with their lengths, read once for the values
// asked of them; the names are read when a value first needs them.
class UnicodeNames {
 public:
  UnicodeNames()
      : unicode_(g_table.roles.unicode),
        lists_(EncodingSlotNameLists(unicode_)),
        list_reads_(lists_) {
    if (lists_ != kNullObject) lists_length_ = EncodingVectorLength(lists_);
  }
  ObjRef lists() const { return lists_; }
  int32_t lists_length() const { return lists_length_; }
  ObjRef ListAt(int32_t code_point) { return list_reads_.Get(code_point); }
  int32_t vector_length() {
    Read();
    return vector_length_;
  }
  ObjRef NameAt(int32_t code_point) {
    Read();
    return name_reads_->Get(code_point);
  }

 private:
  void Read() {
    if (name_reads_) return;
    const ObjRef vector = GetEncodingVector(unicode_);
    vector_length_ = EncodingVectorLength(vector);
    name_reads_.emplace(vector);
  }
  int16_t unicode_;
  ObjRef lists_;
  int32_t lists_length_ = 0;
  VectorReads list_reads_;
  std::optional<VectorReads> name_reads_;
  int32_t vector_length_ = 0;
};

// The code of a Unicode value found through `find` (a look-up of a name's code): the first of
// the value's names that has one, else the name the Unicode encoding gives the value. `unicode`
// holds the Unicode encoding as read for the value (or for many values while no encoding
// changes).
template <class Find>
int32_t CodeOfUnicodeWith(int32_t code_point, UnicodeNames& unicode, Find&& find) {
  const ObjRef lists = unicode.lists();
  if (code_point >= 0 && lists != kNullObject && code_point < unicode.lists_length()) {
    const ObjRef names = unicode.ListAt(code_point);
    if (names != kNullObject && !IsNotdef(names)) {
      const int32_t n = ArrayGetCount(names);
      for (int32_t i = 0; i < n && i <= 0xFFFF; ++i) {
        const ObjRef name = OidArrayGet(names, static_cast<uint16_t>(i));
        int32_t code = -1;
        if (name != kNullObject && find(name, &code)) return code;
      }
    }
  }
  if (code_point < 0 || code_point >= unicode.vector_length()) return -1;
  const ObjRef name = unicode.NameAt(code_point);
  int32_t code = -1;
  return name != kNullObject && find(name, &code) ? code : -1;
}

}  // namespace

int32_t EncodingCodeOfUnicode(int32_t code_point, int16_t slot) {
  const ObjRef lookup = GetEncodingLookup(slot);
  if (lookup == kNullObject) return -1;
  UnicodeNames unicode;
  return CodeOfUnicodeWith(code_point, unicode,
                           [lookup](ObjRef name, int32_t* code) { return LookupCode(lookup, name, code); });
}

bool EncodingMatches(ObjRef vector, int16_t slot) {
  const ObjRef own = GetEncodingVector(slot);
  const int32_t given = EncodingVectorLength(vector), wanted = EncodingVectorLength(own);
  if (given < wanted) return false;
  if (IsSparse(vector) && IsSparse(own)) {
    const int32_t n = DictGetCount(vector), m = DictGetCount(own);
    for (int32_t i = 0; i < m; ++i) {
      if (i >= n) return false;
      uint32_t k1 = 0, v1 = 0, k2 = 0, v2 = 0;
      DictElement(vector, i, &k1, &v1);
      DictElement(own, i, &k2, &v2);
      if (k1 != k2 || !SameName(ObjRef(v1), ObjRef(v2))) return false;
    }
    return true;
  }
  for (int32_t code = 0; code < wanted; ++code) {
    if (!SameName(EncodingVectorGet(vector, code), EncodingVectorGet(own, code))) return false;
  }
  return true;
}

namespace {

// Whether every name the vector holds is retained by it, so that a name whose only holder
// is its maker cannot be among them.
bool VectorRetainsNames(ObjRef vector) {
  if (IsSparse(vector)) return DictKindOf(vector).value_object;
  return IsKindOf(vector, kClassOidArray);
}

}  // namespace

ObjRef UniqueGlyphName(int32_t code, ObjRef vector) {
  // Each retry adds a "0"; the vector holds finitely many names, so a free one is found.
  // A name just made (counted once, by this call) is in no vector that retains its names,
  // so the scan of the vector is skipped for it.
  const bool retains = vector != kNullObject && VectorRetainsNames(vector);
  std::string prefix = "_";
  for (;;) {
    const ObjRef name = MakeName(prefix + std::to_string(code));
    if (vector == kNullObject || (retains && ObjectRefCount(name) == 1) || !VectorHoldsName(vector, name)) return name;
    Release(name);
    prefix += "0";
  }
}

int32_t RecodeChar(int16_t from, int16_t to, int32_t code) {
  const ObjRef name = EncodingNameOfCode(from, code);
  if (name == kNullObject || IsNotdef(name)) return -1;
  return EncodingCodeOfName(name, to);
}

int32_t RecodeCharByName(int16_t from, int16_t to, int32_t code) {
  return EncodingCodeOfName(EncodingNameOfCode(from, code), to);
}

namespace {

ObjRef BuildRecode(int16_t from, int32_t* max_code, auto&& target) {
  const ObjRef dict = NewDict(kClassLLDict, kLookupGrowth);
  int32_t highest = 0;
  WithCleanupOnFailure(
      [&] {
        ForEachEntry(GetEncodingVector(from), [&](int32_t code, ObjRef name) {
          if (IsNotdef(name)) return true;
          const int32_t to_code = target(code, name);
          if (to_code != -1) {
            Send(dict, kMsgLLDictPut, code, to_code);
            highest = std::max(highest, to_code);
          }
          return true;
        });
      },
      [&] { SendFree(dict); });
  if (max_code != nullptr) *max_code = highest;
  return dict;
}

}  // namespace

ObjRef BuildRecodeDict(int16_t from, int16_t to, int32_t* max_code) {
  return BuildRecode(from, max_code, [&](int32_t, ObjRef name) { return EncodingCodeOfName(name, to); });
}

namespace {

// The Unicode value of a font's code whose character (none when missing) is `ch`.
int32_t UnicodeOfCode(ObjRef font, ObjRef ch, int32_t code) {
  int32_t u = -1;
  if (ch != kNullObject && CharFindUnicode(ch, &u)) return u;
  const auto vector = static_cast<ObjRef>(TagDictGetTyped(font, kTagEncoding, kTagObject, nullptr));
  if (vector == kNullObject || code < 0 || code >= EncodingVectorLength(vector)) return -1;
  const ObjRef name = EncodingVectorGet(vector, code);
  return name != kNullObject ? CharGetUnicode(name) : -1;
}

// A font's characters read once into a table by number, for many look-ups. Only a character
// dictionary whose look-ups go straight to its entries, held in ascending number order from 0
// up to a bound, is read so; otherwise the font is asked each time.
class CharsByNumber {
 public:
  explicit CharsByNumber(ObjRef font) : font_(font) {
    const ObjRef chars = font != kNullObject ? TagObject(font, kTagChars) : kNullObject;
    read_ = chars != kNullObject && IsKindOf(chars, kClassLODict) &&
            DictTableByKey(chars, kMsgLODictKnown, kMsgLODictGet, kMsgLODictPut, kLimit, &by_number_);
  }
  ObjRef Get(int32_t number) const {
    if (!read_) return FontGetChar(font_, number, nullptr, false);
    if (number < 0 || static_cast<size_t>(number) >= by_number_.size()) return kNullObject;
    const int64_t value = by_number_[static_cast<size_t>(number)];
    return value == kDictTableAbsent ? kNullObject : static_cast<ObjRef>(value);
  }
  // Starts bringing the entries of the character of a number asked for later into the cache:
  // after a large font is read they lie far apart, and each look-up would wait for them.
  void FetchAhead(int32_t number) const {
    if (!read_ || number < 0 || static_cast<size_t>(number) >= by_number_.size()) return;
    const int64_t value = by_number_[static_cast<size_t>(number)];
    if (value != kDictTableAbsent) FetchCharacter(static_cast<ObjRef>(value));
  }

 private:
  static constexpr int32_t kLimit = 1 << 17;
  ObjRef font_;
  bool read_ = false;
  std::vector<int64_t> by_number_;  // by number: the character, kDictTableAbsent when missing
};

}  // namespace

// How many codes ahead of the one mapped the build fetches a character.
constexpr int32_t kRecodeLookAhead = 8;

ObjRef BuildFontRecodeDict(int16_t from, int16_t to, int32_t* max_code, ObjRef font) {
  // The target's look-up is read once for the many names asked of it.
  const ObjRef lookup = GetEncodingLookup(to);
  const EncodingLookupCopy target_codes(lookup);
  auto find = [&](ObjRef name, int32_t* code) { return target_codes.Find(name, code); };
  // So are the font's characters, for the Unicode value of each code.
  const CharsByNumber chars(font);
  // And the Unicode encoding, which no step of the build changes.
  UnicodeNames unicode;
  return BuildRecode(from, max_code, [&](int32_t code, ObjRef name) {
    // The codes come in ascending order.
    chars.FetchAhead(code + kRecodeLookAhead);
    const int32_t u = font != kNullObject ? UnicodeOfCode(font, chars.Get(code), code) : -1;
    int32_t target = u >= 0 && lookup != kNullObject ? CodeOfUnicodeWith(u, unicode, find) : -1;
    if (target < 0 && name != kNullObject && lookup != kNullObject && !find(name, &target))
      target = -1;
    return target;
  });
}

int32_t FontCodeGetUnicode(ObjRef font, int32_t code) {
  if (font == kNullObject) return -1;
  return UnicodeOfCode(font, FontGetChar(font, code, nullptr, false), code);
}

int32_t FontCodeToEncodingCode(ObjRef font, int16_t slot, int32_t code) {
  if (font == kNullObject) return -1;
  const auto vector = static_cast<ObjRef>(TagDictGetTyped(font, kTagEncoding, kTagObject, nullptr));
  if (vector == kNullObject) return -1;
  const int32_t u = FontCodeGetUnicode(font, code);
  if (u >= 0) return EncodingCodeOfUnicode(u, slot);
  const ObjRef name = EncodingNameAt(vector, code);
  return name != kNullObject ? EncodingCodeOfName(name, slot) : -1;
}

void NumberNewKeys(ObjRef numbers, ObjRef keys, int32_t* next) {
  int32_t counter = *next;
  const int32_t n = DictGetCount(keys);
  for (int32_t i = 0; i < n; ++i) {
    uint32_t key = 0, value = 0;
    DictElement(keys, i, &key, &value);
    if (!Send(numbers, kMsgLLDictKnown, key)) Send(numbers, kMsgLLDictPut, key, ++counter);
  }
  *next = counter;
}
