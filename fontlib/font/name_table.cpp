/*
 * Keeps glyph names with their Unicode values and answers look-ups in both directions. Load parses
 * the file into the entries, and Index then orders them and builds the code look-ups, the sorted
 * name index and the hashed name slots. These structures refer to an entry by its number, so after
 * Index the entries may not be reordered; AddName only appends or changes a code and updates the
 * look-ups itself. Names and codes missing from the table fall back to the uniXXXX rules. One
 * table lives in the library context between InitLibrary and ShutdownLibrary, beside the folders
 * searched for files.
 */
#include "fontlib/font/name_table.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "bytes/fnv_hash.h"
#include "bytes/hex_text.h"
#include "bytes/safe_replace.h"
#include "bytes/whole_file.h"
#include "fontlib/font/code_pages.h"
#include "fontlib/font/library_context.h"
#include "fontlib/font/text_utilities.h"
#include "fontlib/glyph/library_options.h"

namespace fontlib {

namespace {

constexpr char kHeader[] = "%%ZENTRAK NAMETABLE";
// The header without its closing zero: 2 + 7 + 1 + 9 characters. Load compares just these, so more
// text may follow on the first line.
constexpr size_t kHeaderLength = 19;
constexpr size_t kLongestTableLine = 2046;

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// C's %i: optional sign, then 0x hexadecimal, leading 0 octal or decimal. False when no
// digits were read. Values beyond 32 bits saturate.
bool ReadCInteger(const char*& p, int64_t* value) {
  while (*p == ' ' || *p == '\t') ++p;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(p, &end, 0);
  if (end == p) return false;
  p = end;
  // The clamp keeps a code within int32_t, the type in which the look-ups return it: "0x80000000"
  // is read as 0x7FFFFFFF.
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *value = v;
  return true;
}

// Orders entry numbers and names by the entries' names, as the name index is sorted.
struct NameIndexOrder {
  const std::vector<NAMEENTRY>* entries;
  std::string_view NameOf(int32_t e) const { return (*entries)[static_cast<size_t>(e)].name; }
  // Both argument orders are needed, because equal_range compares an element with the wanted name
  // and the wanted name with an element.
  bool operator()(int32_t a, std::string_view b) const { return NameOf(a) < b; }
  bool operator()(std::string_view a, int32_t b) const { return a < NameOf(b); }
};

bool FileExists(const std::string& path) {
  struct stat st {};
  // Only a regular file counts, so a directory of that name does not stop the search through the
  // folders.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// The length picks the form: "uni0041" gives 0x41 and "u1F600" gives 0x1F600. "uni00410" has 8
// characters and falls into the "u" form, where its "n" is no hexadecimal digit, so the result is
// -1. Lower-case digits are accepted too.
int32_t ParseUniName(const char* name) {
  if (name == nullptr) return -1;
  size_t n = std::strlen(name);
  const char* digits = nullptr;
  if (n == 7 && std::strncmp(name, "uni", 3) == 0) {
    digits = name + 3;
  } else if (name[0] == 'u' && n >= 5 && n <= 9) {
    digits = name + 1;
  } else {
    return -1;
  }
  uint32_t value = 0;
  for (const char* p = digits; *p != 0; ++p) {
    if (!IsHex(*p)) return -1;
    value = value * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (std::toupper(*p) - 'A' + 10));
  }
  return static_cast<int32_t>(value);
}

std::string UniNameOf(uint32_t code) {
  // Starts at four digits and adds one while higher bits remain: 0x41 stays at four and gives
  // "uni0041", 0x1F600 needs five and gives "u1F600". Testing digits < 8 first avoids a shift by
  // 32 bits, which is undefined.
  int digits = 4;
  while (digits < 8 && (code >> (4 * digits)) != 0) ++digits;
  std::string name = code < 0x10000 ? "uni" : "u";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) name += bytes::HexDigit(code >> shift, bytes::HexCase::kUpper);
  return name;
}

void BMP_CODE_INDEX::Set(uint32_t code, int32_t e) {
  // A reference, so the assignment below records the new block. For 0x20AC the block is 0x20 and
  // the slot is its start plus 0xAC. The mask would fold a code of 0x10000 or more onto a lower
  // one, so callers test the range first.
  int32_t& start = blockStart_[(code >> 8) & 0xFF];
  if (start < 0) {
    start = static_cast<int32_t>(slots_.size());
    slots_.resize(slots_.size() + 256, -1);
  }
  slots_[static_cast<size_t>(start) + (code & 0xFF)] = e;
}

void BMP_CODE_INDEX::Clear() {
  // The starts are offsets into slots_, so they have to be reset together with it.
  blockStart_.fill(-1);
  slots_.clear();
}

NAMETABLE::NAMETABLE() = default;

// Empties the entries and the structures that hold entry numbers together, since a number left
// behind would point at nothing or at the wrong name after the next load.
void NAMETABLE::Clear() {
  entries.clear();
  nameIndex.clear();
  nameSlots.clear();
  sharedName.clear();
  namesHeld = 0;
  highCodes.clear();
  unicodeIndex.Clear();
}

int NAMETABLE::Load(const std::string& path) {
  Clear();
  std::vector<uint8_t> file;
  if (!bytes::ReadWholeFile(path, &file)) return 0;
  // An entry a line: the entries are made in one block.
  entries.reserve(static_cast<size_t>(std::count(file.begin(), file.end(), uint8_t{'\n'})) + 1);
  CStringLines lines(&file);
  std::string_view line;
  if (!lines.Next(&line) || !line.starts_with(std::string_view(kHeader, kHeaderLength))) return 0;
  while (lines.Next(&line)) {
    // An overlong line ends the reading, but the entries before it are still indexed and the
    // result is 1.
    if (line.size() > kLongestTableLine) break;
    if (!line.empty() && line[0] == '%') continue;
    const char* p = line.data();
    int64_t code = 0;
    if (!ReadCInteger(p, &code)) continue;
    if (*p != ' ' && *p != '\t') continue;  // the code must end at a blank
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (*p != 0 && *p != ' ' && *p != '\t') ++p;
    if (start == p || code < 0) continue;
    // The line "0x0041 !Aalt" becomes the name "Aalt" with code 0x41 and flags 1. A lone "!" is
    // skipped, and text after the name is ignored.
    uint16_t flags = 0;
    if (*start == '!') {
      ++start;
      flags = 1;
      if (start == p) continue;
    }
    entries.push_back(NAMEENTRY{std::string(start, p), static_cast<uint32_t>(code), flags});
  }
  Index();
  return 1;
}

// Expects the look-ups to be empty, as Clear leaves them: the code look-ups keep the first entry
// they are given, and the name slots are only added to.
void NAMETABLE::Index() {
  // By code, main names before alternates; the file order among equals decides which main
  // name a code gets.
  const auto byCode = [](const NAMEENTRY& a, const NAMEENTRY& b) { return a.code < b.code; };
  if (std::is_sorted(entries.begin(), entries.end(), byCode)) {
    // A file in code order (as the shipped table is) only needs each code's main names moved
    // before its alternates.
    for (auto run = entries.begin(); run != entries.end();) {
      auto end = run + 1;
      while (end != entries.end() && end->code == run->code) ++end;
      // Has to be stable, because the first main name of a run becomes the name of the code.
      if (end - run > 1)
        std::stable_partition(run, end, [](const NAMEENTRY& e) { return (e.flags & 1) == 0; });
      run = end;
    }
  } else {
    // The keys are sorted with the entry number as the last key, which keeps the file
    // order among equals without moving the names around while sorting; the entries then
    // move once into place.
    struct CodeKey {
      uint32_t code;
      uint16_t alternate;
      int32_t entry;
    };
    std::vector<CodeKey> keys(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      keys[i] = CodeKey{entries[i].code, static_cast<uint16_t>(entries[i].flags & 1),
                        static_cast<int32_t>(i)};
    }
    // With entry 0 "0x42 B", entry 1 "0x41 !Aalt" and entry 2 "0x41 A", the keys sort to entries
    // 2, 1, 0, giving A, Aalt, B.
    std::sort(keys.begin(), keys.end(), [](const CodeKey& a, const CodeKey& b) {
      if (a.code != b.code) return a.code < b.code;
      if (a.alternate != b.alternate) return a.alternate < b.alternate;
      return a.entry < b.entry;
    });
    std::vector<NAMEENTRY> sorted;
    sorted.reserve(entries.size());
    for (const CodeKey& k : keys)
      sorted.push_back(std::move(entries[static_cast<size_t>(k.entry)]));
    entries.swap(sorted);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const NAMEENTRY& e = entries[i];
    // Alternates never enter the code look-ups, so a code that has only alternate names is treated
    // as having no name.
    if (e.flags & 1) continue;
    if (e.code < 0x10000) {
      // Only the first main entry of a code is entered; later ones can still be found by name.
      if (unicodeIndex.At(e.code) < 0) unicodeIndex.Set(e.code, static_cast<int32_t>(i));
    } else if (highCodes.empty() || highCodes.back().second != e.code) {
      highCodes.emplace_back(static_cast<int32_t>(i), e.code);  // entries are in code order
    }
  }
  // By name, entry numbers in order among equal names.
  struct NameKey {
    std::string_view name;
    int32_t entry;
  };
  // The keys are views of the names inside `entries`, which must therefore stay unchanged until
  // the last use of byName.
  std::vector<NameKey> byName(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    byName[i] = NameKey{entries[i].name, static_cast<int32_t>(i)};
  std::sort(byName.begin(), byName.end(), [](const NameKey& a, const NameKey& b) {
    // Most names already differ in their first byte.
    if (!a.name.empty() && !b.name.empty() && a.name[0] != b.name[0]) {
      // Compared as unsigned bytes, as string compare and strcmp do. SearchByName runs strcmp over
      // this same order, and signed bytes would put names starting at 0x80 or above in the wrong
      // place.
      return static_cast<unsigned char>(a.name[0]) < static_cast<unsigned char>(b.name[0]);
    }
    const int c = a.name.compare(b.name);
    return c != 0 ? c < 0 : a.entry < b.entry;
  });
  nameIndex.resize(entries.size());
  for (size_t i = 0; i < byName.size(); ++i) nameIndex[i] = byName[i].entry;
  // The name slots are made at their full size at once; each name then goes in without
  // a rehash.
  ReserveNameSlots(entries.size());
  // A name held once is found at its entry; for a name held more than once the search
  // decides which of its entries answers.
  sharedName.assign(entries.size(), false);
  // Walks runs of equal names and gives each run one slot. For the sorted names A, B, B, B, C the
  // run of B is 1 to 3, and the binary search over 0 to 4 hits position 2 first, so the middle B
  // answers. This needs nameIndex to be complete already.
  for (size_t i = 0; i < byName.size();) {
    const std::string_view name = byName[i].name;
    size_t end = i + 1;
    while (end < byName.size() && byName[end].name == name) ++end;
    PutNameSlot(end - i == 1
                    ? nameIndex[i]
                    : SearchByName(entries[static_cast<size_t>(nameIndex[i])].name.c_str()));
    for (size_t k = i; end - i > 1 && k < end; ++k)
      sharedName[static_cast<size_t>(nameIndex[k])] = true;
    i = end;
  }
}

int NAMETABLE::LoadFromMappingFolder(const char* fileName) {
  std::string path;
  // A file that is not found leaves the present table untouched, because Load, which clears it, is
  // not reached.
  if (!FindLibraryFile(&path, "mapping", fileName)) return 0;
  return Load(path);
}

bool NAMETABLE::Save(const char* fileName) const {
  // Sorts pointers, so the table itself stays as it is. Sorting is needed because AddName appends
  // entries and changes codes, which breaks the code order Index made.
  std::vector<const NAMEENTRY*> order;
  for (const NAMEENTRY& e : entries) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(), [](const NAMEENTRY* a, const NAMEENTRY* b) {
    return a->code != b->code ? a->code < b->code : a->name < b->name;
  });
  std::string text = std::string(kHeader) + "\r\n";
  for (const NAMEENTRY* e : order) {
    char code[16];
    // Pads to at least four digits: 0x41 gives "0x0041 " and 0x1F600 gives "0x1F600 ". The longest
    // result has 11 characters plus the zero. The blank at the end is required by Load.
    std::snprintf(code, sizeof code, "0x%.4X ", e->code);
    text += code;
    if (e->flags & 1) text += "!";
    text += e->name + "\r\n";
  }
  // Folder 1 is also the first one LoadFromMappingFolder searches, so a saved table is found ahead
  // of others with its name.
  std::string path = LibraryFolder(1) + "mapping/" + (fileName ? fileName : "");
  return bytes::ReplaceFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void NAMETABLE::ReserveNameSlots(size_t names) {
  // Growing overshoots to at least four times the names, so that it is rare: 100 names make 512
  // slots, which last up to 256 names, and the 257th makes 2048. The size stays a power of two
  // because the probes wrap with a mask.
  if (names == 0 || 2 * names <= nameSlots.size()) return;
  size_t size = 64;
  while (size < 4 * names) size *= 2;
  std::vector<int32_t> old(size, -1);
  // After the swap nameSlots is the new, empty table. The held entries have to be hashed again,
  // since the larger mask changes where they belong.
  old.swap(nameSlots);
  for (int32_t held : old) {
    if (held < 0) continue;
    size_t at = bytes::Fnv1a(entries[static_cast<size_t>(held)].name) & (nameSlots.size() - 1);
    while (nameSlots[at] >= 0) at = (at + 1) & (nameSlots.size() - 1);
    nameSlots[at] = held;
  }
}

void NAMETABLE::PutNameSlot(int32_t e) {
  // Kept at most half full: grown (and refilled) before the entry would pass that.
  ReserveNameSlots(namesHeld + 1);
  // The entry must already be in `entries`, as its name is hashed from there. A taken slot sends
  // the probe to the next one, and free slots are sure to exist at half load.
  size_t at = bytes::Fnv1a(entries[static_cast<size_t>(e)].name) & (nameSlots.size() - 1);
  while (nameSlots[at] >= 0) at = (at + 1) & (nameSlots.size() - 1);
  nameSlots[at] = e;
  ++namesHeld;
}

int32_t NAMETABLE::FindByName(const char* name) const {
  if (name == nullptr || nameSlots.empty()) return -1;
  const std::string_view wanted(name);
  // The loop needs no counter: at least half of the slots are free and one of them ends it. Single
  // names are never removed, so a free slot proves that the name is absent.
  for (size_t at = bytes::Fnv1a(wanted) & (nameSlots.size() - 1);; at = (at + 1) & (nameSlots.size() - 1)) {
    const int32_t e = nameSlots[at];
    if (e < 0) return -1;
    if (entries[static_cast<size_t>(e)].name == wanted) return e;
  }
}

// Index uses this to settle which entry of a repeated name answers; FindByName then returns that
// choice from the slots. The name must not be null.
int32_t NAMETABLE::SearchByName(const char* name) const {
  int32_t low = 0, high = static_cast<int32_t>(nameIndex.size()) - 1;
  while (low <= high) {
    int32_t mid = (low + high) / 2;
    int c = std::strcmp(entries[static_cast<size_t>(nameIndex[static_cast<size_t>(mid)])].name.c_str(), name);
    if (c == 0) return nameIndex[static_cast<size_t>(mid)];
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return -1;
}

int32_t NAMETABLE::AppendEntriesNamed(const char* name, std::vector<int32_t>* out) const {
  const int32_t hit = FindByName(name);
  if (hit < 0) return 0;
  if (static_cast<size_t>(hit) >= sharedName.size() || !sharedName[static_cast<size_t>(hit)]) {
    out->push_back(hit);
    return 1;
  }
  // The entries of a shared name lie together in the name index, by entry number: those
  // before the entry found, nearest first, then those after it.
  const std::string_view wanted(name);
  const auto [first, last] =
      std::equal_range(nameIndex.begin(), nameIndex.end(), wanted, NameIndexOrder{&entries});
  // If entries 3, 7, 9 and 12 share the name and 9 is the hit, out receives 9, 7, 3, 12 and the
  // result is 4.
  const auto at = std::find(first, last, hit);
  out->push_back(hit);
  out->insert(out->end(), std::make_reverse_iterator(at), std::make_reverse_iterator(first));
  out->insert(out->end(), at + 1, last);
  return static_cast<int32_t>(last - first);
}

int32_t NAMETABLE::UnicodeOfName(const char* name) const {
  if (name == nullptr) return -1;
  int32_t e = FindByName(name);
  // The table goes first, so an entry named "uni0041" with another code overrides what its digits
  // say.
  return e >= 0 ? static_cast<int32_t>(entries[static_cast<size_t>(e)].code) : ParseUniName(name);
}

int32_t NAMETABLE::UnicodesOfName(const char* name, std::vector<int32_t>* out) const {
  out->clear();
  std::vector<int32_t> found;
  if (AppendEntriesNamed(name, &found) > 0) {
    for (int32_t e : found) out->push_back(static_cast<int32_t>(entries[static_cast<size_t>(e)].code));
    return static_cast<int32_t>(out->size());
  }
  int32_t value = ParseUniName(name);
  // 0xFFFF is turned down only when it comes from the digits of a name; codes from the table are
  // passed on unchanged.
  if (value == -1 || value == 0xFFFF) return 0;
  out->push_back(value);
  return 1;
}

int32_t NAMETABLE::FindHighCode(uint32_t code) const {
  auto it = std::lower_bound(highCodes.begin(), highCodes.end(), code,
                             [](const std::pair<int32_t, uint32_t>& p, uint32_t c) { return p.second < c; });
  return it != highCodes.end() && it->second == code ? it->first : -1;
}

void NAMETABLE::IndexCode(uint32_t code, int32_t e) {
  if (code < 0x10000) {
    if (unicodeIndex.At(code) < 0) unicodeIndex.Set(code, e);
    return;
  }
  auto it = std::lower_bound(highCodes.begin(), highCodes.end(), code,
                             [](const std::pair<int32_t, uint32_t>& p, uint32_t c) { return p.second < c; });
  // Inserting at the lower bound keeps the list sorted by code, on which the binary searches rely.
  // A code that already has a name keeps it.
  if (it == highCodes.end() || it->second != code) highCodes.insert(it, {e, code});
}

void NAMETABLE::UnindexCode(uint32_t code, int32_t e) {
  auto high = std::lower_bound(highCodes.begin(), highCodes.end(), code,
                               [](const std::pair<int32_t, uint32_t>& p, uint32_t c) { return p.second < c; });
  // When another entry names the code, moving `e` away changes nothing. `high` is used only for
  // codes from 0x10000 on.
  const bool indexed = code < 0x10000 ? unicodeIndex.At(code) == e
                                      : high != highCodes.end() && high->second == code && high->first == e;
  if (!indexed) return;
  int32_t next = -1;
  for (size_t i = 0; i < entries.size() && next < 0; ++i) {
    if (static_cast<int32_t>(i) != e && entries[i].code == code && !(entries[i].flags & 1)) next = static_cast<int32_t>(i);
  }
  if (code < 0x10000) {
    // `next` may be -1 here, which marks the code as unnamed; a high code without a successor
    // loses its pair instead.
    unicodeIndex.Set(code, next);
  } else if (next >= 0) {
    high->first = next;
  } else {
    highCodes.erase(high);
  }
}

void NAMETABLE::AddName(const char* name, uint32_t code) {
  if (name == nullptr || *name == 0) return;
  int32_t e = FindByName(name);
  if (e < 0) {
    e = static_cast<int32_t>(entries.size());
    // The entry comes first because the steps below read its name through its number. sharedName
    // grows along with the entries, and the new name is unshared since FindByName did not find it.
    entries.push_back(NAMEENTRY{name, code, 0});
    // The name index stays sorted: the new entry goes after the names that sort before it.
    auto at = std::upper_bound(nameIndex.begin(), nameIndex.end(), entries.back().name,
                               [this](const std::string& n, int32_t k) { return n < entries[static_cast<size_t>(k)].name; });
    nameIndex.insert(at, e);
    sharedName.resize(entries.size(), false);
    PutNameSlot(e);
    IndexCode(code, e);
    return;
  }
  NAMEENTRY& entry = entries[static_cast<size_t>(e)];
  if (entry.code == code) return;
  const uint32_t old = entry.code;
  entry.code = code;
  // Alternate names are never what a code is named by.
  if (entry.flags & 1) return;
  // Moving A from 0x41 to 0x391 hands 0x41 to another main entry of that code, or leaves it
  // unnamed; 0x391 is then named A only if it had no name yet.
  UnindexCode(old, e);
  IndexCode(code, e);
}

int NAMETABLE::GetName(std::string* out, uint32_t code) const {
  // `out` is left untouched here; GlyphNameOfValue relies on that to return an empty name.
  if (code == 0xFFFF) return 0;
  int32_t e = code < 0x10000 ? unicodeIndex.At(code) : FindHighCode(code);
  if (e >= 0) {
    *out = entries[static_cast<size_t>(e)].name;
    return 1;
  }
  *out = UniNameOf(code);
  return 1;
}

void SetLibraryFolder(int32_t which, const std::string& folder) {
  if (which >= 1 && which <= 4) LibraryContext().folders[which - 1] = folder;
}

const std::string& LibraryFolder(int32_t which) {
  // Static, because a reference to it is returned for numbers outside 1 to 4.
  static const std::string kNone;
  return which >= 1 && which <= 4 ? LibraryContext().folders[which - 1] : kNone;
}

bool FindLibraryFile(std::string* out, const char* subfolder, const char* fileName) {
  for (int32_t i = 1; i <= 4; ++i) {
    *out = LibraryFolder(i) + (subfolder ? subfolder : "") + "/" + (fileName ? fileName : "");
    if (FileExists(*out)) return true;
  }
  return false;
}

void InitLibrary(const char* nameTablePath) {
  LIBRARY_CONTEXT& context = LibraryContext();
  // A second call does nothing, even with a different path, until ShutdownLibrary has run.
  if (context.initialised) return;
  if (!context.nameTable) context.nameTable = std::make_unique<NAMETABLE>();
  // The result is not looked at: after a failed load the table is empty, and codes get their
  // uniXXXX names.
  if (nameTablePath != nullptr) context.nameTable->Load(nameTablePath);
  CreateLibraryOptions();
  context.initialised = true;
}

void ShutdownLibrary() {
  LIBRARY_CONTEXT& context = LibraryContext();
  // Pointers obtained from LibraryNameTable are invalid from here on.
  context.nameTable.reset();
  DestroyLibraryOptions();
  context.initialised = false;
}

const NAMETABLE* LibraryNameTable() { return LibraryContext().nameTable.get(); }

std::string GlyphNameOfValue(uint32_t code) {
  std::string name;
  if (const NAMETABLE* table = LibraryNameTable()) {
    table->GetName(&name, code);
  } else {
    // An empty table gives the same fallback as a loaded one that lacks the code: 0x41 becomes
    // "uni0041".
    NAMETABLE empty;
    empty.GetName(&name, code);
  }
  return name;
}

std::array<std::string, 256> WindowsAnsiGlyphNames() {
  std::array<std::string, 256> names;
  const CODEPAGE_MAP* ansi = GetCodePageMap(0);
  for (size_t c = 0; c < names.size(); ++c) {
    const int32_t value = ansi->unicode[c];
    // Without the test for negative values, -1 would be cast to 0xFFFFFFFF and come out as the
    // name "uFFFFFFFF".
    if (value >= 0 && value != 0xFFFF) names[c] = GlyphNameOfValue(static_cast<uint32_t>(value));
  }
  return names;
}

NAMETABLE* LibraryNameTableForUpdate() { return LibraryContext().nameTable.get(); }

}  // namespace fontlib
