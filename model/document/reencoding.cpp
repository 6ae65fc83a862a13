#include "model/document/reencoding.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"

namespace {

// The numbers of a code map read once into a table by key, kept in step with the puts a pass
// makes to it. Only a map whose look-ups go straight to its entries, held in ascending key
// order, is read so (a key is then known exactly when an entry holds it), and only while its
// keys are character numbers from 0 up to a bound; otherwise, or once a put falls outside
// the table, the map itself is asked. While the map is read, its new entries wait here and
// are merged into it at once when the pass ends: nothing else looks at the map meanwhile
// (a character given its new number is not told the map's entries).
class MapMirror {
 public:
  void Read(ObjRef map) {
    map_ = map;
    read_ = DictTableByKey(map, kMsgLLDictKnown, kMsgLLDictGet, kMsgLLDictPut, kLimit, &numbers_);
  }
  bool read() const { return read_; }
  bool Find(int32_t key, int32_t* number) const {
    if (key < 0 || static_cast<size_t>(key) >= numbers_.size() || numbers_[static_cast<size_t>(key)] == kAbsent)
      return false;
    *number = static_cast<int32_t>(numbers_[static_cast<size_t>(key)]);
    return true;
  }
  // Gives the map a key it lacks.
  void Put(int32_t key, int32_t number) {
    if (read_ && key >= 0 && key <= kLimit) {
      if (static_cast<size_t>(key) >= numbers_.size()) numbers_.resize(static_cast<size_t>(key) + 1, kAbsent);
      numbers_[static_cast<size_t>(key)] = number;
      waiting_.emplace_back(key, number);
      return;
    }
    Flush();
    read_ = false;
    DictPutBySend(map_, kMsgLLDictPut, static_cast<uint32_t>(key), static_cast<uint32_t>(number));
  }
  // Merges what waits into the map, whose entries stay in ascending key order.
  void Flush() {
    if (waiting_.empty()) return;
    // The keys wait in ascending order when the map's characters came in that order.
    if (!std::is_sorted(waiting_.begin(), waiting_.end())) std::sort(waiting_.begin(), waiting_.end());
    const int32_t count = DictGetCount(map_);
    const auto added = static_cast<int32_t>(waiting_.size());
    AtomSetSize(map_, count + added);
    const DictSlots slots(map_);
    // From the top down, each entry moves once: an old entry whose key is above the next
    // waiting one moves up by the number of waiting keys still below it.
    int32_t old_at = count - 1;
    int32_t new_at = added - 1;
    for (int32_t at = count + added - 1; new_at >= 0; --at) {
      uint32_t old_key = 0, old_number = 0;
      if (old_at >= 0) slots.Load(old_at, &old_key, &old_number);
      if (old_at >= 0 && static_cast<int32_t>(old_key) > waiting_[size_t(new_at)].first) {
        slots.Store(at, old_key, old_number);
        --old_at;
      } else {
        const auto& [key, number] = waiting_[size_t(new_at)];
        slots.Store(at, static_cast<uint32_t>(key), static_cast<uint32_t>(number));
        --new_at;
      }
    }
    waiting_.clear();
  }

 private:
  static constexpr int64_t kAbsent = kDictTableAbsent;
  static constexpr int32_t kLimit = 1 << 17;
  ObjRef map_ = kNullObject;
  bool read_ = false;
  std::vector<int64_t> numbers_;  // by key: the number, kAbsent when the map lacks the key
  std::vector<std::pair<int32_t, int32_t>> waiting_;
};

// The numbers a pass has placed into its new dictionary, when that dictionary's look-ups go
// straight to its entries (it starts empty and takes only the pass's puts); numbers from 0
// up to a bound are kept, and one outside leaves the dictionary to be asked.
// While the numbers are kept, the characters themselves wait here and go into the dictionary
// at once when the pass ends: its entries are then written in ascending order, as the puts
// one by one would have left them, without moving the entries already placed for each put.
class PlacedNumbers {
 public:
  void Start(ObjRef chars) {
    chars_ = chars;
    kept_ = DictGetCount(chars) == 0 && DictKeyedPlainly(chars, kMsgLODictKnown, kMsgLODictGet, kMsgLODictPut);
    placed_.clear();
    waiting_ = 0;
  }
  bool kept() const { return kept_; }
  bool Holds(int32_t number) const {
    return number >= 0 && static_cast<size_t>(number) < placed_.size() && placed_[static_cast<size_t>(number)] != kNullObject;
  }
  void Place(int32_t number, ObjRef character) {
    if (kept_ && number >= 0 && number <= kLimit && character != kNullObject) {
      if (static_cast<size_t>(number) >= placed_.size()) placed_.resize(static_cast<size_t>(number) + 1, kNullObject);
      placed_[static_cast<size_t>(number)] = character;
      ++waiting_;
      return;
    }
    // From here on the dictionary is asked: what waits goes in first.
    Flush();
    kept_ = false;
    DictPutBySend(chars_, kMsgLODictPut, static_cast<uint32_t>(number), character);
  }
  // Puts what waits into the dictionary, which then holds every character placed.
  void Flush() {
    if (waiting_ == 0) return;
    // Every number is placed once (a placed number is never placed again) and the dictionary
    // was empty: its entries are the placed ones in ascending number.
    AtomSetSize(chars_, waiting_);
    const DictSlots slots(chars_);
    int32_t at = 0;
    for (size_t n = 0; n < placed_.size(); ++n) {
      const ObjRef character = placed_[n];
      if (character == kNullObject) continue;
      Retain(character);
      slots.Store(at++, static_cast<uint32_t>(n), character);
    }
    waiting_ = 0;
  }

 private:
  static constexpr int32_t kLimit = 1 << 20;
  ObjRef chars_ = kNullObject;
  bool kept_ = false;
  std::vector<ObjRef> placed_;  // by number: the character placed there, none when free
  int32_t waiting_ = 0;           // how many placed characters the dictionary still lacks
};

// The names a pass appends to its new encoding, when that is a dense vector (an array whose
// length is its count): they wait here, the vector's last index kept as each put would leave
// it, and go in at once when the pass ends, the vector grown once to the length the puts one
// by one would have grown it to. Nothing reads the new encoding while the pass runs; the
// waiting names are held meanwhile.
class AppendedNames {
 public:
  void Start(ObjRef vector) {
    vector_ = vector;
    dense_ =
        vector != kNullObject && !IsKindOf(vector, kClassLODict) && IsKindOf(vector, kClassPSArray);
    last_ = vector != kNullObject ? LastIndex(vector) : 0;
  }
  int64_t last() const { return last_; }
  void Put(int32_t code, ObjRef name) {
    if (!dense_) {
      EncodingVectorPut(vector_, code, name);
      last_ = LastIndex(vector_);
      return;
    }
    if (code < 0 || code > 0xFFFF) return;  // a dense vector holds no code past 0xFFFF
    waiting_.emplace_back(code, Retain(name));
    last_ = std::max<int64_t>(last_, code);
  }
  void Flush() {
    if (waiting_.empty()) return;
    ArrayEnsureIndex(vector_, static_cast<int32_t>(last_));
    for (const auto& [code, name] : waiting_) {
      OidArrayPut(vector_, static_cast<uint16_t>(code), name);
      Release(name);
    }
    waiting_.clear();
  }

 private:
  static int64_t LastIndex(ObjRef vector) { return int64_t{EncodingVectorLength(vector)} - 1; }
  ObjRef vector_ = kNullObject;
  bool dense_ = false;
  int64_t last_ = 0;
  std::vector<std::pair<int32_t, ObjRef>> waiting_;
};

struct ReencodeContext {
  ObjRef code_map = kNullObject;     // borrowed
  ObjRef new_chars = kNullObject;    // owned until stored
  ObjRef new_encoding = kNullObject; // owned until stored; none without an encoding
  ObjRef old_encoding = kNullObject;
  int64_t last = 0;
  int32_t highest = 255;
  bool unmapped_seen = false;
  MapMirror map;
  PlacedNumbers placed;
  AppendedNames appended;
  CharRenumbering renumbering;
};

// Releases what a pass made unless it was stored.
struct ReleaseOnExit {
  ReencodeContext& c;
  ~ReleaseOnExit() {
    Release(c.new_chars);
    Release(c.new_encoding);
  }
};

// The code map's number for an old number, when it has one.
bool MapFind(const ReencodeContext& c, int32_t key, int32_t* number) {
  if (c.map.read()) return c.map.Find(key, number);
  uint32_t value = 0;
  if (!DictFindBySend(c.code_map, kMsgLLDictKnown, kMsgLLDictGet, static_cast<uint32_t>(key), &value)) return false;
  *number = static_cast<int32_t>(value);
  return true;
}
bool MapKnown(const ReencodeContext& c, int32_t key) {
  int32_t number = 0;
  return MapFind(c, key, &number);
}
bool Placed(const ReencodeContext& c, int32_t number) {
  if (c.placed.kept()) return c.placed.Holds(number);
  return DictKnownBySend(c.new_chars, kMsgLODictKnown, static_cast<uint32_t>(number));
}
void Place(ReencodeContext& c, int32_t number, ObjRef character) { c.placed.Place(number, character); }

int64_t LastIndex(ObjRef vector) { return int64_t{EncodingVectorLength(vector)} - 1; }

// Without an encoding vector there is no last code to follow: the next number above every
// number placed so far that is still free.
int32_t NextFreeNumber(const ReencodeContext& c) {
  int32_t n = c.highest + 1;
  while (Placed(c, n)) ++n;
  return n;
}

// The characters of a dictionary in ascending number.
std::vector<std::pair<int32_t, ObjRef>> Entries(ObjRef chars) {
  std::vector<std::pair<int32_t, ObjRef>> out;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != kNullObject) out.emplace_back(static_cast<int32_t>(key), value);
  }
  return out;
}

void ReencodeOneChar(int32_t old, ObjRef character, ReencodeContext& c) {
  int32_t mapped = 0;
  if (!MapFind(c, old, &mapped)) {
    c.unmapped_seen = true;
    return;
  }
  int64_t number = mapped;
  if (number == -1 || Placed(c, static_cast<int32_t>(number))) {
    number = c.new_encoding != kNullObject ? c.last + 1 : NextFreeNumber(c);
  }
  if (number > INT32_MAX) return;
  const auto n = static_cast<int32_t>(number);
  if (!(n == old && n <= c.last)) {
    if (c.old_encoding != kNullObject && c.new_encoding != kNullObject && n > c.last) {
      ObjRef name = kNullObject;
      if (old >= 0 && old <= LastIndex(c.old_encoding)) name = EncodingVectorGet(c.old_encoding, old);
      if (name == kNullObject) name = FindMName(kClassMName, "eec" + std::to_string(n));
      c.appended.Put(n, name);
      c.last = c.appended.last();
    }
    CharTakeNumber(character, n, c.code_map, &c.renumbering);
  }
  Place(c, n, character);
  if (n > c.highest) c.highest = n;
}

void ReencodeUnmappedChar(int32_t old, ObjRef character, ReencodeContext& c) {
  if (MapKnown(c, old) || c.last >= INT32_MAX) return;
  const int32_t next = c.new_encoding != kNullObject ? static_cast<int32_t>(c.last + 1) : NextFreeNumber(c);
  c.map.Put(old, next);
  ReencodeOneChar(old, character, c);
}

void Passes(const std::vector<std::pair<int32_t, ObjRef>>& entries, ReencodeContext& c) {
  for (const auto& [old, character] : entries) ReencodeOneChar(old, character, c);
  if (!c.unmapped_seen) return;
  for (const auto& [old, character] : entries) ReencodeUnmappedChar(old, character, c);
}

void RunPasses(ObjRef chars, ReencodeContext& c) {
  const auto entries = Entries(chars);
  if (entries.empty()) return;
  c.map.Read(c.code_map);
  c.placed.Start(c.new_chars);
  // The map, the new dictionary and the new encoding get what waits however the passes end.
  try {
    Passes(entries, c);
  } catch (...) {
    c.map.Flush();
    c.placed.Flush();
    c.appended.Flush();
    throw;
  }
  c.map.Flush();
  c.placed.Flush();
  c.appended.Flush();
}

intptr_t ReencodeFontMethod(uint32_t self, MessageArgs a) {
  ReencodeFont(self, a.Obj(0), static_cast<int16_t>(a.Int(1)));
  return 0;
}

intptr_t FontReencodeDictMethod(uint32_t self, MessageArgs a) {
  return FontReencodeDict(self, static_cast<int16_t>(a.Int(0)));
}

}  // namespace

void ReencodeFont(ObjRef font, ObjRef code_map, int16_t target_slot) {
  const ObjRef chars = TagObject(font, kTagChars);
  if (chars == kNullObject || !IsKindOf(chars, kClassLODict)) return;
  ReencodeContext c;
  c.code_map = code_map;
  c.old_encoding = TagObject(font, kTagEncoding);
  ReleaseOnExit release{c};
  c.new_chars = Retain(NewDict(ClassOf(chars), 0));
  if (c.old_encoding != kNullObject) {
    c.new_encoding = Retain(CloneEncodingVector(target_slot));
    c.appended.Start(c.new_encoding);
    c.last = c.appended.last();
  }
  RunPasses(chars, c);
  PutObject(font, kTagChars, 0, c.new_chars);
  if (c.new_encoding != kNullObject) PutObject(font, kTagEncoding, 0, c.new_encoding);
  PutLong(font, kTagMaxChars, 0, c.highest + 1);
}

ObjRef FontReencodeDict(ObjRef font, int16_t number) {
  EncodingSlotScope own(TagObject(font, kTagEncoding), kOwnEncodingSlot);
  int32_t max_code = 0;
  return BuildFontRecodeDict(kOwnEncodingSlot, number, &max_code, font);
}

void DocReencodeBackground(ObjRef document, ObjRef code_map) {
  const ObjRef background = TagObject(document, kTagBackground);
  if (background == kNullObject || !IsKindOf(background, kClassLODict)) return;
  ReencodeContext c;
  c.code_map = code_map;
  ReleaseOnExit release{c};
  c.new_chars = Retain(NewDict(ClassOf(background), 0));
  RunPasses(background, c);
  PutObject(document, kTagBackground, 0, c.new_chars);
}

int32_t FontCodeCountForEncoding(ObjRef font, int16_t number) {
  const ObjRef own = TagObject(font, kTagEncoding);
  const ObjRef original = TagObject(font, kTagOriginalEncoding);
  // The original encoding is looked at through its scratch slot, emptied again afterwards.
  EncodingSlotScope original_slot(number == kOriginalEncodingSlot ? (original != kNullObject ? original : own) : kNullObject,
                            kOriginalEncodingSlot);
  ObjRef target = kNullObject;
  if (number >= 0 && number < kEncodingSlotCount) target = Encodings().slots[number].vector;
  if (target == kNullObject || number == kNoEncodingSlot) return static_cast<int32_t>(LastIndex(own) + 1);
  EncodingSlotScope scratch(own, kOwnEncodingSlot);
  int64_t unencoded = 0;
  const ObjRef chars = TagObject(font, kTagChars);
  if (chars != kNullObject && IsKindOf(chars, kClassLODict)) {
    for (const auto& [code, character] : Entries(chars)) {
      unencoded += FontCodeToEncodingCode(font, number, code) < 0;
    }
  }
  return static_cast<int32_t>(LastIndex(target) + unencoded + 1);
}

void InstallReencodingMethods() {
  DefineMethod(kClassGenericFont, kMsgReencodeFont, ReencodeFontMethod);
  DefineMethod(kClassOutlineFont, kMsgFontReencodeDict, FontReencodeDictMethod);
}
