/*
 * Fills the shared encoding table from an installed library source, encoding texts and numbered
 * lists, then derives the menu text and the well-known roles from it. LoadEncodingLists runs the
 * whole load once, until ResetEncodingLoader allows another. Each loader fills the slot at
 * slot_count and raises that count afterwards, so a slot joins the table only at that step. The
 * positions table links slots to menu items; it is written by the menu's New method or by
 * RebuildEncodingPositions and read by the two lookups between slot and position.
 */
#include "model/document/encoding_loader.h"

#include <algorithm>
#include <cstdlib>

#include "model/document/encodings.h"
#include "model/document/list_text.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/memory_streams.h"

namespace {

constexpr int32_t kLookupGrowth = 15;
constexpr int32_t kSparseGrowth = 7;
constexpr int32_t kMaxEncWord = 259;
constexpr int32_t kEncodingMenu = 67;
constexpr int32_t kEncodingMenuGroup = 2000;
constexpr int32_t kMaxCode = 0x10FFFF;

// State kept between calls: `done` stops a second load, `menu_text_built` guards the cached text,
// and `positions`, once filled, holds the menu position by slot number, with -1 for a slot that is
// not in the menu.
struct LoaderState {
  bool done = false;
  bool menu_text_built = false;
  std::string menu_text;
  int16_t positions[kEncodingSlotCount] = {};
  LibraryEncodingSource library = nullptr;
  EncResourceSource enc_source = nullptr;
};
LoaderState g_loader;

// Text that does not begin with a number reads as 0, so a count item without digits yields no
// records.
int32_t ItemNumber(std::string_view list, int32_t item) {
  return static_cast<int32_t>(std::strtol(ListItemText(list, item).c_str(), nullptr, 10));
}

// Calls `each` with every blank-separated name of `text`, in order, and answers how many.
template <class Each>
int32_t ForEachName(std::string_view text, Each&& each) {
  // Only the space character separates names, and a run of spaces is one gap. The second argument
  // of `each` is true for the first name alone, which StoreNames takes as the primary one.
  int32_t count = 0;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = at;
    while (end < text.size() && text[end] != ' ') ++end;
    if (end > at) {
      each(text.substr(at, end - at), count == 0);
      ++count;
    }
    at = end;
  }
  return count;
}

// Gives the slot just past the counted ones without claiming it. Callers check Room first and
// raise slot_count when done; without that step the next caller would fill the same slot again.
EncodingSlot& NextSlot() { return Encodings().slots[Encodings().slot_count]; }

bool Room() { return Encodings().slot_count < kFirstScratchEncodingSlot; }

// Index length - 1 is the last one needed for `length` codes; a length of 0 skips the call, which
// would otherwise ask for index -1.
ObjRef NewVector(int32_t length) {
  const ObjRef v = ObjectNew(kClassPSArray);
  if (length > 0) ArrayEnsureIndex(v, length - 1);
  return v;
}

// Stores the names given for one code: the primary into the vector, all of them into the
// name lists, each into the lookup.
void StoreNames(EncodingSlot& slot, int32_t code, std::string_view item) {
  // For code 32 and the item "space nbspace", the vector gets "space" at 32, the name list gets
  // both names, and the lookup is sent both names with 32.
  const ObjRef list = ObjectNew(kClassOidArray);
  const auto store = [&](std::string_view name, bool primary) {
    const ObjRef atom = MakeName(name);
    OidArrayAppend(list, atom);
    Send(slot.lookup, kMsgOLDictPut, atom, code);
    if (primary) EncodingVectorPut(slot.vector, code, atom);
    Release(atom);
  };
  // A code given no name at all stores the empty name.
  if (ForEachName(item, store) == 0) store(std::string_view(), true);
  EncodingVectorPut(slot.name_lists, code, list);
}

// Item 1 is the record count and each record takes four items: id, name, number of codes, flags.
// Record 0 therefore starts at item 2 and record 1 at item 6. The name also serves as the list
// that holds the glyph names, where code c is item c + 1.
void LoadDense(std::string_view list) {
  const int32_t records = std::min(ItemNumber(list, 1), int32_t(kFirstScratchEncodingSlot));
  for (int32_t r = 0; r < records && Room(); ++r) {
    const int32_t base = 4 * r + 2;
    const int32_t id = ItemNumber(list, base);
    const std::string name = ListItemText(list, base + 1);
    const int32_t codes = std::clamp(ItemNumber(list, base + 2), 0, 0xFFFF);
    const uint32_t flags = static_cast<uint32_t>(ItemNumber(list, base + 3));
    EncodingSlot& slot = NextSlot();
    slot.name = MakeName(name);
    slot.group = static_cast<uint32_t>(Encodings().group_count);
    slot.id = id;
    slot.flags = flags;
    slot.vector = Retain(NewVector(codes));
    slot.name_lists = Retain(NewVector(codes));
    slot.lookup = Retain(NewDict(kClassOLDict, kLookupGrowth));
    for (int32_t c = 0; c < codes; ++c) StoreNames(slot, c, ListItemText(name, c + 1));
    ++Encodings().slot_count;
  }
}

// The new code of a derived encoding for source code s after source code p and new code q.
int32_t DerivedCode(int32_t s, int32_t p, int32_t q, int32_t threshold) {
  // Codes below the threshold stay as they are, and a run of consecutive source codes stays
  // consecutive. After a gap the low hex digit is kept, in the same row of sixteen or, if the
  // source changed rows, in the next one. After p = 0x2014 and q = 0x84, source 0x2018 becomes
  // 0x88; source 0x2020 after that becomes 0x90.
  if (s < threshold) return s;
  if (s == p + 1) return q + 1;
  int32_t n = q & ~0xF;
  if ((s & ~0xF) != (p & ~0xF)) n += 16;
  return n | (s & 0xF);
}

// Loaded records alternate: the first of a pair holds ranges of named codes, the second is derived
// from the one before it. Records differ in length, so `item` walks the list as a cursor instead
// of being computed from the record number.
void LoadSparse(std::string_view list, bool* any_listed) {
  const int32_t records = std::min(ItemNumber(list, 1), int32_t(kFirstScratchEncodingSlot));
  const int32_t items = ListItemCount(list);
  int32_t item = 2;
  bool derived_next = false;
  int16_t source = -1;
  for (int32_t r = 0; r < records && Room() && item <= items; ++r) {
    const int32_t threshold = ItemNumber(list, item++);
    const int32_t id = ItemNumber(list, item++);
    // A record with threshold -1 is just two items long. It counts towards `records` but takes no
    // slot and leaves the alternation of source and derived records unchanged.
    if (threshold == -1) continue;
    const std::string name = ListItemText(list, item++);
    const uint32_t flags = static_cast<uint32_t>(ItemNumber(list, item++));
    if (flags & kEncodingListed) *any_listed = true;
    EncodingSlot& slot = NextSlot();
    slot.name = MakeName(name);
    slot.id = id;
    slot.flags = flags;
    if (!derived_next) {
      slot.vector = Retain(NewDict(kClassSparseDict, kSparseGrowth));
      slot.name_lists = Retain(NewDict(kClassSparseDict, kSparseGrowth));
      slot.lookup = Retain(NewDict(kClassOLDict, kLookupGrowth));
      // The named list is a series of ranges: first code and last code in hex, then one name for
      // each code between them. "41", "43", "A", "B", "C" names codes 0x41 to 0x43 and leaves `at`
      // at 6, where the next range starts.
      const int32_t n = ListItemCount(name);
      int32_t at = 1;
      while (at + 1 <= n) {
        const uint32_t first = ParseHex(ListItemText(name, at));
        if (first == 0xFFFFFFFFu) break;
        const uint32_t last = ParseHex(ListItemText(name, at + 1));
        at += 2;
        // A bound above 0x10FFFF or a reversed range ends the reading, since the start of the next
        // range can no longer be told; names already stored stay. The limit also keeps `++code`
        // from wrapping around.
        if (first > uint32_t(kMaxCode) || last > uint32_t(kMaxCode) || last < first) break;
        for (uint32_t code = first; code <= last && at <= n; ++code, ++at) {
          const std::string text = ListItemText(name, at);
          // "undef" uses up its code without storing a name, so the names after it keep their
          // codes.
          if (text != "undef") StoreNames(slot, int32_t(code), text);
        }
      }
      // Read before slot_count is raised, so this is the index of the slot just filled, which the
      // next loaded record derives from.
      source = Encodings().slot_count;
    } else if (source >= 0) {
      // Every new code depends on the previous pair p and q, so the result follows the order in
      // which DictElement gives the entries. The names are taken over from the source vector; only
      // a vector is made here, with no name lists or lookup.
      const ObjRef from = Encodings().slots[source].vector;
      const int32_t count = DictGetCount(from);
      slot.vector = Retain(NewVector(count));
      int32_t p = 0, q = 0;
      for (int32_t i = 0; i < count; ++i) {
        uint32_t key = 0, value = 0;
        DictElement(from, i, &key, &value);
        const int32_t s = static_cast<int32_t>(key);
        const int32_t code = DerivedCode(s, p, q, threshold);
        EncodingVectorPut(slot.vector, code, static_cast<ObjRef>(value));
        p = s;
        q = code;
      }
    }
    ++Encodings().slot_count;
    derived_next = !derived_next;
  }
}

void LoadEncodingList(std::string_view dense, std::string_view sparse) {
  bool any_listed = false;
  const int16_t before = Encodings().slot_count;
  LoadDense(dense);
  // Only the slots added by this call are looked at, so listed encodings from earlier lists do not
  // count.
  for (int16_t s = before; s < Encodings().slot_count; ++s) {
    if (Encodings().slots[s].flags & kEncodingListed) any_listed = true;
  }
  LoadSparse(sparse, &any_listed);
  // The group number moves on only when this pair of lists had a listed encoding; otherwise the
  // next list goes on with the same number.
  if (any_listed) ++Encodings().group_count;
}

// Fills the next slot but does not count it; LoadEncResources raises slot_count, with or without a
// text.
void FillFromEncText(const EncText& enc, uint32_t flags) {
  EncodingSlot& slot = NextSlot();
  slot.name = MakeName(enc.name);
  slot.group = static_cast<uint32_t>(Encodings().group_count);
  slot.flags = flags;
  slot.vector = Retain(NewVector(int32_t(enc.names.size())));
  slot.lookup = Retain(NewDict(kClassOLDict, kLookupGrowth));
  for (size_t c = 0; c < enc.names.size(); ++c) {
    const ObjRef atom = MakeName(enc.names[c]);
    EncodingVectorPut(slot.vector, int32_t(c), atom);
    Send(slot.lookup, kMsgOLDictPut, atom, int32_t(c));
    Release(atom);
  }
}

void LoadEncResources(std::string_view list) {
  // The library source runs first and adds its slots and groups through the receiver, so its
  // encodings come before those of the list.
  if (g_loader.library != nullptr) {
    LibraryEncodingReceiver receiver;
    g_loader.library(receiver);
  }
  const int32_t groups = std::max(ItemNumber(list, 1), 0);
  int32_t item = 2;
  std::string previous;
  for (int32_t g = 0; g < groups && item <= ListItemCount(list); ++g) {
    const int32_t encodings = ItemNumber(list, item++);
    for (int32_t e = 0; e < encodings && Room() && item <= ListItemCount(list); ++e) {
      const uint32_t flags = static_cast<uint32_t>(ItemNumber(list, item++));
      const std::string resource = ListItemText(list, item++);
      // An empty resource name has used up its two items but takes no slot.
      if (resource.empty()) continue;
      const std::string text = g_loader.enc_source != nullptr ? g_loader.enc_source(resource) : std::string();
      if (!text.empty()) {
        // The name found last is passed on, so a text that does not state its own name takes that
        // of the text before it.
        const EncText enc = ParseEncText(text, previous);
        previous = enc.name;
        FillFromEncText(enc, flags);
      }
      // Raised even when no text was found, so the numbers of later slots do not depend on whether
      // this one could be read.
      ++Encodings().slot_count;
    }
    ++Encodings().group_count;
  }
}

void MakeEmptyEncoding() {
  if (!Room()) return;
  EncodingSlot& slot = NextSlot();
  slot.vector = Retain(NewVector(256));
  slot.lookup = Retain(NewDict(kClassOLDict, kLookupGrowth));
  for (int32_t c = 0; c < 256; ++c) {
    EncodingVectorPut(slot.vector, c, NotdefName());
    Send(slot.lookup, kMsgOLDictPut, NotdefName(), c);
  }
  // Records the index of this slot and claims it in one step. Without room the function returns
  // earlier and the role is left as it was.
  Encodings().roles.empty = Encodings().slot_count++;
}

// Must follow the list loads, which supply the ids searched for, and MakeEmptyEncoding, whose slot
// stands in for the four roles set last.
void FindRoles() {
  EncodingRoles& r = Encodings().roles;
  r.standard = FindEncodingSlotById(2);
  r.latin1 = FindEncodingSlotById(3);
  r.mac = FindEncodingSlotById(4);
  r.windows = FindEncodingSlotById(8);
  r.unicode = FindEncodingSlotById(-1);
  r.expert = r.mac_expert = r.truetype_glyphs = r.unicode_glyph_list = r.empty;
}

int32_t FirstListedGroup() {
  for (int16_t s = 0; s < Encodings().slot_count; ++s) {
    const EncodingSlot& slot = Encodings().slots[s];
    if ((slot.flags & kEncodingListed) && slot.name != kNullObject) return int32_t(slot.group);
  }
  return 0;
}

intptr_t PendingNewMenu(uint32_t, MessageArgs) {
  PendingService("NewMMenu (menus)", "window framework (ui/framework)");
  return 0;
}
intptr_t PendingInsertItem(uint32_t, MessageArgs) {
  PendingService("MMenuInsertItem (menus)", "window framework (ui/framework)");
  return 0;
}

intptr_t EncMenuNewMethod(uint32_t cls, MessageArgs) {
  const auto menu = static_cast<ObjRef>(SendToClass(static_cast<ClassId>(cls), kMsgNewMMenu, kEncodingMenu));
  // Leaves out the last entry of the table. The counter starts at 3 and is raised before use, so
  // the first listed encoding gets position 4; 1 and 2 go to the fixed entries set after the loop.
  std::fill(std::begin(g_loader.positions), std::end(g_loader.positions) - 1, int16_t(-1));
  int16_t counter = 3;
  for (int16_t s = 0; s < Encodings().slot_count; ++s) {
    const EncodingSlot& slot = Encodings().slots[s];
    if (!(slot.flags & kEncodingListed) || slot.name == kNullObject) continue;
    const std::string name(MStrView(slot.name));
    Send(menu, kMsgMMenuInsertItem, kEncodingMenuGroup, int32_t(s), name.c_str(), 0);
    g_loader.positions[s] = ++counter;
  }
  g_loader.positions[1000] = 1;
  g_loader.positions[996] = 2;
  return menu;
}

}  // namespace

// The group number is raised before the encodings of the group arrive, unlike in the list loaders,
// which raise it after them.
void LibraryEncodingReceiver::BeginGroup() { ++Encodings().group_count; }

void LibraryEncodingReceiver::BeginEncoding(std::string_view name, int32_t size, int32_t id,
                                            int32_t mac_script, int32_t win_charset) {
  // With no room slot_ stays -1, which makes Name and EndEncoding do nothing for this encoding, so
  // a source need not check for space itself.
  slot_ = -1;
  if (!Room()) return;
  slot_ = Encodings().slot_count;
  EncodingSlot& slot = NextSlot();
  slot.name = MakeName(name);
  slot.group = static_cast<uint32_t>(Encodings().group_count);
  slot.vector = Retain(NewVector(std::clamp(size, 0, 0xFFFF)));
  slot.lookup = Retain(NewDict(kClassOLDict, kLookupGrowth));
  slot.flags = kEncodingListed;
  slot.id = id;
  slot.mac_script = mac_script;
  slot.win_charset = win_charset;
  position_ = 0;
}

void LibraryEncodingReceiver::Name(std::string_view glyph_name) {
  if (slot_ < 0) return;
  EncodingSlot& slot = Encodings().slots[slot_];
  // An empty name stores nothing but still moves to the next code: "A", "" and "B" give codes 0
  // and 2 a name.
  if (!glyph_name.empty()) {
    const ObjRef atom = MakeName(glyph_name);
    EncodingVectorPut(slot.vector, position_, atom);
    Send(slot.lookup, kMsgOLDictPut, atom, position_);
    Release(atom);
  }
  ++position_;
}

void LibraryEncodingReceiver::EndEncoding() {
  if (slot_ >= 0) ++Encodings().slot_count;
  slot_ = -1;
}

// Takes effect only if set before LoadEncodingLists runs; a reset of the loader keeps both
// sources.
void SetLibraryEncodingSource(LibraryEncodingSource source) { g_loader.library = source; }
void SetEncResourceSource(EncResourceSource source) { g_loader.enc_source = source; }

// Reads the text one character at a time. State 0 is between entries, 1 is a comment, 2 is a
// comment after a second percent sign, 3 is a glyph name and 4 is the number after it. `last`
// follows the code placed last, starting at -1, so that a name without a number goes to the next
// code.
EncText ParseEncText(std::string_view text, std::string_view previous_name) {
  EncText out;
  out.name = std::string(previous_name);
  int state = 0;
  std::string word;
  int32_t last = -1;
  // Characters beyond kMaxEncWord are dropped, so an overlong word is cut, not split in two.
  auto append = [&](char c) {
    if (int32_t(word.size()) < kMaxEncWord) word += c;
  };
  auto place_next = [&] {
    out.names.push_back(word);
    ++last;
    word.clear();
  };
  std::string name_word;
  auto place_numbered = [&] {
    // A missing, unreadable or zero number means the next code. Otherwise the gap is filled first:
    // with nothing placed yet, "A 65" adds 65 ".notdef" names for codes 0 to 64 and then puts A at
    // 65. Numbers above 0xFFFF are cut to that, which bounds the filling.
    const long number = std::strtol(word.c_str(), nullptr, 10);
    if (number <= 0) {
      out.names.push_back(name_word);
      ++last;
    } else {
      const int32_t code = static_cast<int32_t>(std::min<long>(number, 0xFFFF));
      while (last + 1 < code) {
        out.names.push_back(".notdef");
        ++last;
      }
      out.names.push_back(name_word);
      last = std::max(last, code);
    }
    word.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool blank = c == ' ' || c == '\t', eol = c == '\r' || c == '\n';
    switch (state) {
      case 0:
        if (c == '%') state = 1;
        else if (!blank && !eol) { word.assign(1, c); state = 3; }
        break;
      case 1:
        if (c == '%') { word.clear(); state = 2; }
        else if (eol) state = 0;
        break;
      case 2:
        if (blank) {
          // In "%%ZENTRAK a b My Set" the word is recognised at the blank after it, "a" and "b"
          // are skipped, and "My Set" becomes the name, inner blank included.
          if (word == "ZENTRAK") {
            // Skip past two further blanks or tabs; the rest of the line is the name.
            size_t j = i + 1;
            for (int blanks = 0; j < text.size() && blanks < 2; ++j) {
              if (text[j] == ' ' || text[j] == '\t') ++blanks;
            }
            size_t end = j;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
            out.name = std::string(text.substr(j, end - j));
            i = end;
            word.clear();
            state = 0;
          }
          word.clear();
        } else if (eol) {
          word.clear();
          state = 0;
        } else {
          append(c);
        }
        break;
      // A name followed by a blank is not placed yet, because the next word is taken as its code.
      // In "A B" the B reads as 0: A goes to the next code and B is lost, so unnumbered names need
      // a line each.
      case 3:
        if (c == '%') { place_next(); state = 1; }
        else if (blank) { name_word = word; word.clear(); state = 4; }
        else if (eol) { place_next(); state = 0; }
        else append(c);
        break;
      case 4:
        if (c == '%') { place_numbered(); state = 1; }
        else if (blank || eol) { place_numbered(); state = 0; }
        else append(c);
        break;
    }
  }
  // Without a line end at the close of the text, the last entry is still held in `word`; it has to
  // be placed before the padding to 256 names.
  if (state == 3) place_next();
  if (state == 4) place_numbered();
  while (out.names.size() < 256) out.names.push_back(".notdef");
  return out;
}

void LoadEncodingLists() {
  if (g_loader.done) return;
  EncodingTable& t = Encodings();
  ResetEncodingTable();
  t.slot_count = t.group_count = 0;
  NotdefName();
  LoadEncResources("ZTEncodings");
  LoadEncodingList("EncodingList", "EncodingListNC");
  LoadEncodingList("UserEncodingList", "UserEncodingListNC");
  // The text is cached, so it is built only after every list is in. The empty encoding added next
  // is not marked as listed and has no place in it.
  BuildEncodingMenuText();
  MakeEmptyEncoding();
  FindRoles();
  g_loader.done = true;
}

// Clears the cached menu text along with `done`; otherwise a later load would go on showing the
// old encodings.
void ResetEncodingLoader() {
  ResetEncodingTable();
  g_loader.done = false;
  g_loader.menu_text_built = false;
  g_loader.menu_text.clear();
}

const std::string& BuildEncodingMenuText() {
  if (g_loader.menu_text_built) return g_loader.menu_text;
  std::string text;
  // Starting from the first listed group avoids a separator at the top. Two encodings in one group
  // and one in the next give "A|B|%-%|C|".
  int32_t group = FirstListedGroup();
  for (int16_t s = 0; s < Encodings().slot_count; ++s) {
    const EncodingSlot& slot = Encodings().slots[s];
    if (!(slot.flags & kEncodingListed)) continue;
    if (int32_t(slot.group) != group) {
      if (!text.empty()) text += "%-%|";
      group = int32_t(slot.group);
    }
    if (slot.name != kNullObject) text += std::string(MStrView(slot.name));
    text += "|";
  }
  g_loader.menu_text = std::move(text);
  g_loader.menu_text_built = true;
  return g_loader.menu_text;
}

void RebuildEncodingPositions() {
  // Counts the separators as well: with two listed encodings in one group and one in the next, the
  // positions are 4, 5 and 7, and 6 is the separator.
  int32_t group = FirstListedGroup();
  int16_t counter = 3;
  for (int16_t s = 0; s < kEncodingSlotCount - 1; ++s) {
    const EncodingSlot& slot = Encodings().slots[s];
    const bool listed = (slot.flags & kEncodingListed) != 0;
    if (listed && int32_t(slot.group) != group) {
      group = int32_t(slot.group);
      ++counter;
    }
    g_loader.positions[s] = listed && s < Encodings().slot_count ? ++counter : int16_t(-1);
  }
  g_loader.positions[1000] = 1;
  g_loader.positions[996] = 2;
}

// Needs the positions to be filled first. Position 1 then gives slot 1000 and 2 gives slot 996; a
// position that no slot has gives -1.
int16_t EncodingSlotAtPosition(int16_t position) {
  for (int16_t s = 0; s < kEncodingSlotCount; ++s) {
    if (g_loader.positions[s] == position) return s;
  }
  return -1;
}

int16_t EncodingPositionOfSlot(int16_t slot) {
  return slot >= 0 && slot < kEncodingSlotCount ? g_loader.positions[slot] : int16_t(-1);
}

void InstallEncodingMenuMethods() {
  DefineMethod(kClassEncMenu, kMsgNew, EncMenuNewMethod);
  // The two menu methods are attached only where none is found, so a window framework that
  // installed its own earlier keeps them.
  if (MethodEntry(kClassMMenu, kMsgNewMMenu) == nullptr) DefineMethod(kClassMMenu, kMsgNewMMenu, PendingNewMenu);
  if (MethodEntry(kClassMMenu, kMsgMMenuInsertItem) == nullptr) {
    DefineMethod(kClassMMenu, kMsgMMenuInsertItem, PendingInsertItem);
  }
}
