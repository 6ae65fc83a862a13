// Glyph classes of a font: the class text grammar ("name: members", one member may be
// marked as the key with an apostrophe), lookups on it, the per-glyph lists of keyed
// classes, and the kerning and metrics flag records packed in the font's two blobs.
// Also the font's stored sfnt tables.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib {

namespace {

// These lengths leave out the closing zero, so buffers are declared one larger. Longer names are
// cut, not rejected.
constexpr size_t kLongestClassName = 254;
constexpr size_t kLongestKeyName = 126;
constexpr size_t kLongestMemberName = 127;
constexpr int32_t kLongestBlobName = 511;
constexpr int32_t kBlobStart = 2048;
// Bits of the flags number in both blobs. They lie above the two low bits, where a metrics entry
// keeps its mode plus one.
constexpr int32_t kFlagLeft = 0x400;
constexpr int32_t kFlagRight = 0x800;
constexpr int32_t kFlagWidth = 0x1000;

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n'; }

// The tokens of a member text; with apostrophes as separators too when asked.
std::vector<std::string_view> Members(std::string_view text, bool apostropheSeparates) {
  // The views point into the caller's text, which must outlive them. Runs of separators give no
  // empty tokens: "A,, B'" yields A and B', or A and B when the apostrophe separates too.
  std::vector<std::string_view> out;
  size_t i = 0;
  auto separates = [&](char c) { return IsSeparator(c) || (apostropheSeparates && c == '\''); };
  while (i < text.size()) {
    while (i < text.size() && separates(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !separates(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// A lone apostrophe counts as an ordinary member, so stripping the mark never leaves an empty key
// name.
bool IsMarked(std::string_view member) { return member.size() > 1 && member.back() == '\''; }

// The text after the first colon, or false.
bool MemberText(const char* text, std::string_view* members) {
  if (text == nullptr) return false;
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return false;
  *members = std::string_view(colon + 1);
  return true;
}

// The size must be at least 1, because size - 1 would wrap around at 0; the callers check this.
// The output is zero-terminated even when the text is cut.
void CopyCut(char* out, size_t size, std::string_view text) {
  size_t n = std::min(text.size(), size - 1);
  if (n > 0) std::memcpy(out, text.data(), n);
  out[n] = 0;
}

std::string ClassNameOf(const char* text, size_t most) {
  char name[kLongestBlobName + 1];
  FONT::ClassName(name, std::min(most + 1, sizeof name), text);
  return name;
}

}  // namespace

// Null text and text without a colon both give an empty name, so the output is a valid string
// whenever it has room for one byte.
void FONT::ClassName(char* out, size_t size, const char* text) {
  if (out == nullptr || size == 0) return;
  const char* colon = text != nullptr ? std::strchr(text, ':') : nullptr;
  if (colon == nullptr) {
    out[0] = 0;
    return;
  }
  CopyCut(out, size, std::string_view(text, static_cast<size_t>(colon - text)));
}

// The key is the marked member without its apostrophe, or the first member if none is marked; with
// several marks the last one wins. "_x: A B' C" gives B. On a return of 0 the output is left
// untouched.
int FONT::ClassKeyName(char* out, size_t size, const char* text) {
  std::string_view members;
  if (out == nullptr || size == 0 || !MemberText(text, &members)) return 0;
  std::vector<std::string_view> list = Members(members, false);
  if (list.empty()) return 0;
  std::string_view key = list.front();
  for (std::string_view m : list) {
    if (IsMarked(m)) key = m.substr(0, m.size() - 1);
  }
  CopyCut(out, size, key);
  return 1;
}

// Both names are cut to 254 characters before the comparison, so longer names that agree up to
// there count as the same class. With duplicate names the lowest index is returned.
int32_t FONT::FindClass(const char* name) const {
  if (name == nullptr) return -1;
  std::string wanted = std::string(name).substr(0, kLongestClassName);
  for (int32_t i = 0; i < classes.count; ++i) {
    if (classes.data[i] != nullptr && ClassNameOf(classes.data[i], kLongestClassName) == wanted) return i;
  }
  return -1;
}

// Compares the member text as a whole after skipping leading spaces and colons. Member order,
// inner spacing and the key's apostrophe must therefore match exactly: "A B" does not find a class
// listing "B A".
int32_t FONT::FindClassWithMembers(const char* members, int kerningOnly, int dotOnly) const {
  if (members == nullptr) return -1;
  for (int32_t i = 0; i < classes.count; ++i) {
    const char* text = classes.data[i];
    if (text == nullptr) continue;
    if (kerningOnly && text[0] != '_') continue;
    if (dotOnly && text[0] != '.') continue;
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) continue;
    const char* p = colon + 1;
    while (*p == ' ' || *p == ':') ++p;
    if (std::strcmp(p, members) == 0) return i;
  }
  return -1;
}

// Apostrophes act as separators here, so a marked key is found by its plain name: B is at position
// 1 in "_x: A B' C". The class name is written out even when the member is not found.
int32_t FONT::FindMemberInClass(const char* member, const char* text, char* name, size_t size) {
  std::string_view members;
  if (member == nullptr || !MemberText(text, &members)) return -1;
  if (name != nullptr && size > 0) ClassName(name, size, text);
  std::vector<std::string_view> list = Members(members, true);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == member) return static_cast<int32_t>(i);
  }
  return -1;
}

// Appends to the list without clearing it. The returned key is an index into the whole list, not
// into the text, and is -1 only if the input is unusable or the list ends up empty.
int32_t FONT::ParseMemberList(ITEMARRAY<int32_t>* out, const char* text) {
  if (out == nullptr || text == nullptr || text[0] == 0) return -1;
  int32_t key = -1;
  for (std::string_view m : Members(text, false)) {
    bool marked = IsMarked(m);
    if (marked) {
      m.remove_suffix(1);
      // Unknown glyphs are skipped, so the key's index is the count of entries already stored. For
      // "A B' C" into an empty list it is 1, or 0 if A is unknown.
      key = out->count;
    }
    std::string name(m.substr(0, kLongestMemberName));
    int32_t index = -1;
    if (FindGlyph(name.c_str(), &index, 1)) {
      out->Append(&index, 1);
    } else if (marked) {
      // A marked member that is not in the font cannot be the key; unless a later mark is found,
      // the first entry of the list takes its place below.
      key = -1;
    }
  }
  if (key == -1 && out->count > 0) key = 0;
  return key;
}

// The per-glyph lists hold class indices, so they go stale when classes are added, removed or
// reordered. All of them are cleared before any is filled, or old indices would remain beside the
// new ones.
int32_t FONT::RebuildClassKeys() {
  for (int32_t g = 0; g < glyphs->count; ++g) {
    if (glyphs->data[g] != nullptr) glyphs->data[g]->keyedClasses.Clear();
  }
  for (int32_t c = 0; c < classes.count; ++c) {
    const char* text = classes.data[c];
    if (text == nullptr || (text[0] != '_' && text[0] != '.')) continue;
    char key[kLongestKeyName + 1];
    int32_t g = -1;
    if (ClassKeyName(key, sizeof key, text) && FindGlyph(key, &g, 0)) glyphs->data[g]->keyedClasses.Append(&c, 1);
  }
  return classes.count;
}

// The result has one record per class, at the same index, with defaults where the blob has no
// entry. Entries are matched by name, so they still find their class after the classes are
// reordered.
void FONT::LoadKerningClassFlags(ITEMARRAY<KERN_CLASS_INFO>* out) const {
  out->Clear();
  KERN_CLASS_INFO fresh;
  for (int32_t c = 0; c < classes.count; ++c) out->Append(&fresh, 1);
  if (kerningClassBlob == nullptr || kerningClassBlobSize <= 0) return;
  ByteBuffer buffer;
  buffer.Attach(kerningClassBlob, kerningClassBlobSize);
  const std::optional<int32_t> n = buffer.GetNumber();
  // Every entry takes at least three bytes and one cut short by the end stops the loop, so a
  // claimed count never outruns the blob's work.
  for (int32_t i = 0; n && i < *n; ++i) {
    char name[kLongestBlobName + 1] = {};
    const bool named = buffer.GetBlock(name, kLongestBlobName).has_value();
    const std::optional<int32_t> flags = buffer.GetNumber();
    const std::optional<int32_t> tag = buffer.GetNumber();
    if (!named || !flags || !tag) break;  // an entry cut short by the blob's end is damage
    // All fields of the entry are read before it can be skipped, so the next pass starts at the
    // next entry.
    int32_t c = FindClass(name);
    if (c < 0 || name[0] != '_') continue;
    KERN_CLASS_INFO* r = out->At(c);
    r->left = (*flags & kFlagLeft) ? 1 : 0;
    r->right = (*flags & kFlagRight) ? 1 : 0;
    r->tag = static_cast<uint16_t>(*tag);
  }
}

// Works like the kerning loader, but accepts classes with any first character and marks each
// record found in the blob as stored.
void FONT::LoadMetricsClassFlags(ITEMARRAY<METRICS_CLASS_INFO>* out) const {
  out->Clear();
  METRICS_CLASS_INFO fresh;
  for (int32_t c = 0; c < classes.count; ++c) out->Append(&fresh, 1);
  if (metricsClassBlob == nullptr || metricsClassBlobSize <= 0) return;
  ByteBuffer buffer;
  buffer.Attach(metricsClassBlob, metricsClassBlobSize);
  const std::optional<int32_t> n = buffer.GetNumber();
  for (int32_t i = 0; n && i < *n; ++i) {
    char name[kLongestBlobName + 1] = {};
    const bool named = buffer.GetBlock(name, kLongestBlobName).has_value();
    const std::optional<int32_t> value = buffer.GetNumber();
    const std::optional<int32_t> flags = buffer.GetNumber();
    const std::optional<int32_t> tag = buffer.GetNumber();
    if (!named || !value || !flags || !tag) break;  // an entry cut short by the blob's end is damage
    int32_t c = FindClass(name);
    if (c < 0) continue;
    METRICS_CLASS_INFO* r = out->At(c);
    r->value = *value;
    r->left = (*flags & kFlagLeft) ? 1 : 0;
    r->right = (*flags & kFlagRight) ? 1 : 0;
    r->width = (*flags & kFlagWidth) ? 1 : 0;
    // The low bits hold the mode plus one: 3 reads as mode 2, while 1 and 0 both read as mode 0.
    r->mode = static_cast<uint16_t>(std::max(0, (*flags & 3) - 1));
    r->tag = static_cast<uint16_t>(*tag);
    r->stored = 1;
  }
}

namespace {

// Overwrites the blob pointer without freeing it, so the caller must release the old block first.
void TakeBlob(ByteBuffer* buffer, uint8_t** blob, int32_t* size) {
  *size = buffer->GetSize();
  *blob = DupBlock(buffer->Start(), *size);
}

}  // namespace

// Only classes whose name starts with an underscore and that have a side set are written; a tag
// alone is not kept. With no such class the blob still holds a count of zero.
void FONT::StoreKerningClassFlags(const ITEMARRAY<KERN_CLASS_INFO>& records) {
  FreeBlock(&kerningClassBlob);
  kerningClassBlobSize = 0;
  // The count precedes the entries in the blob, so the classes to write are collected first.
  std::vector<int32_t> written;
  for (int32_t c = 0; c < classes.count && c < records.count; ++c) {
    const KERN_CLASS_INFO& r = records.data[c];
    if ((r.left || r.right) && ClassNameOf(classes.data[c], kLongestBlobName).starts_with("_")) written.push_back(c);
  }
  ByteBuffer buffer;
  buffer.Allocate(kBlobStart);
  buffer.SetGrowing(true);
  buffer.PutNumber(static_cast<int32_t>(written.size()));
  for (int32_t c : written) {
    const KERN_CLASS_INFO& r = records.data[c];
    buffer.PutString(ClassNameOf(classes.data[c], kLongestBlobName).c_str());
    buffer.PutNumber((r.left ? kFlagLeft : 0) | (r.right ? kFlagRight : 0));
    buffer.PutNumber(r.tag);
  }
  TakeBlob(&buffer, &kerningClassBlob, &kerningClassBlobSize);
}

// A record needs a side, the width flag or a nonzero value to be written; mode or tag alone is not
// enough. With nothing to write the blob stays null, which the loader reads as all defaults.
void FONT::StoreMetricsClassFlags(const ITEMARRAY<METRICS_CLASS_INFO>& records) {
  FreeBlock(&metricsClassBlob);
  metricsClassBlobSize = 0;
  std::vector<int32_t> written;
  for (int32_t c = 0; c < classes.count && c < records.count; ++c) {
    const METRICS_CLASS_INFO& r = records.data[c];
    if (r.left || r.right || r.width || r.value) written.push_back(c);
  }
  if (written.empty()) return;
  ByteBuffer buffer;
  buffer.Allocate(kBlobStart);
  buffer.SetGrowing(true);
  buffer.PutNumber(static_cast<int32_t>(written.size()));
  for (int32_t c : written) {
    const METRICS_CLASS_INFO& r = records.data[c];
    buffer.PutString(ClassNameOf(classes.data[c], kLongestBlobName).c_str());
    buffer.PutNumber(r.value);
    // The mode must be 0 to 2, so that mode plus one fits the two low bits. Mode 1 with the left
    // flag gives 0x402.
    buffer.PutNumber((r.mode + 1) | (r.left ? kFlagLeft : 0) | (r.right ? kFlagRight : 0) | (r.width ? kFlagWidth : 0));
    buffer.PutNumber(r.tag);
  }
  TakeBlob(&buffer, &metricsClassBlob, &metricsClassBlobSize);
}

// ---- stored tables ----

int STORED_TABLE::Equals(const STORED_TABLE& other) const {
  if (std::memcmp(tag, other.tag, 4) != 0 || extra != other.extra) return 0;
  return BuffersEqual(data.data(), other.data.data(), static_cast<int32_t>(data.size()),
                      static_cast<int32_t>(other.data.size()));
}

// Short tags are padded with spaces to four characters, so "cvt" finds the table stored as "cvt ".
// Characters after the fourth are ignored.
int32_t FONT::FindStoredTable(const char* tag) const {
  char wanted[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; tag != nullptr && i < 4 && tag[i] != 0; ++i) wanted[i] = tag[i];
  for (int32_t i = 0; i < storedTables.count; ++i) {
    const STORED_TABLE* t = storedTables.data[i];
    if (t != nullptr && std::memcmp(t->tag, wanted, 4) == 0) return i;
  }
  return -1;
}

// With testOnly set, nothing is removed and the result tells whether one of the three tables is
// present. Otherwise it tells whether one was dropped.
int FONT::DropLayoutTables(int32_t testOnly) {
  if (storedTables.count == 0) return 0;
  int dropped = 0;
  for (const char* tag : {"GDEF", "GSUB", "GPOS"}) {
    int32_t at = FindStoredTable(tag);
    if (at < 0) continue;
    if (testOnly) return 1;
    storedTables.DeleteEntry(at);
    storedTables.Remove(at, 1, true);
    dropped = 1;
  }
  return dropped;
}

}  // namespace fontlib
