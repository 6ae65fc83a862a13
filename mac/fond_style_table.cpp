/*
 * Reads, edits and writes a table that gives each of 48 style codes a full font name, built from a
 * base name plus numbered suffix strings. Bytes go in through FromBytes, which leaves the style
 * map empty. BuildStyleMap then fills it with the composed names. The map can be edited by style
 * and turned back into base name, suffixes and index bytes by RebuildFromStyleNames. Map lookups
 * and edits rely on its entries standing in ascending style order. Serialize measures the table
 * and, when asked, builds the bytes.
 */
#include "mac/fond_style_table.h"

#include <algorithm>
#include <cctype>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "mac/pascal_string.h"

namespace mac {
namespace {

constexpr int kNoNames = -1;
constexpr int kNameWithoutBreak = -3;
constexpr int kNoCommonBase = -4;
// Class (2), glyph-encoding offset (4), reserved (4) and 48 index bytes: 2 + 4 + 4 + 48 = 58. The
// string count follows.
constexpr std::int32_t kStyleTableHeaderBytes = 58;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool StartsWithBreak(const std::string& s) {
  return !s.empty() && (IsUpper(s[0]) || IsDigit(s[0]) || s[0] == '-' || s[0] == '_');
}
std::string WithoutWhiteSpace(const std::string& s) {
  std::string out;
  for (char c : s) {
    // The cast matters: isspace is undefined for the negative values a plain char can hold for
    // bytes above 127.
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}
std::int32_t RoundEven(std::int32_t n) { return (n + 1) & ~1; }

}  // namespace

void MarkWordBreaks(PlainName& name) {
  name.breaks.clear();
  const std::string& s = name.name;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Only the first digit of a run counts, so "Univers55Bold" breaks at 0, 7 and 9.
    const bool digitRunStart = IsDigit(c) && (i == 0 || !IsDigit(s[i - 1]));
    if (c == '-' || IsUpper(c) || digitRunStart || c == '_') {
      name.breaks.push_back(static_cast<std::int16_t>(i));
    }
    if (c == '_') break;
  }
}

CFONDStyleTable::CFONDStyleTable() : baseName("Untitled") { indexes.fill(1); }

// The serialised bytes start out empty, so a copy needs its own Serialize(true) before
// SerializedBytes is of use.
CFONDStyleTable::CFONDStyleTable(const CFONDStyleTable& other)
    : fontClass(other.fontClass),
      glyphEncodingOffset(other.glyphEncodingOffset),
      reserved(other.reserved),
      indexes(other.indexes),
      baseName(other.baseName),
      suffixes(other.suffixes),
      styleMap(other.styleMap),
      glyphEncoding(other.glyphEncoding) {}

CFONDStyleTable CFONDStyleTable::FromBytes(std::span<const std::uint8_t> data) {
  CFONDStyleTable table;
  bytes::Reader r(data);
  table.fontClass = r.I16();
  table.glyphEncodingOffset = r.U32();
  table.reserved = r.U32();
  r.Bytes(table.indexes.data(), table.indexes.size());
  const std::uint16_t count = r.U16();
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::string name(r.Text(r.U8()));
    // Checked after the read, so a string cut short by the end of the data is dropped, not kept in
    // part.
    if (!r.ok()) break;
    if (i == 0) {
      table.baseName = name;
    } else {
      table.suffixes.push_back(name);
    }
  }
  // The offset counts from the start of the table; 0 means there is no list, and one at or past
  // the end is ignored.
  if (table.glyphEncodingOffset != 0 && table.glyphEncodingOffset < data.size()) {
    bytes::Reader list = bytes::Reader(data).SubFrom(table.glyphEncodingOffset);
    const std::uint16_t entries = list.U16();
    for (std::uint16_t i = 0; i < entries; ++i) {
      const std::uint8_t code = list.U8();
      const std::string name(list.Text(list.U8()));
      if (!list.ok()) {
        table.glyphEncoding.clear();  // an entry running past the data spoils the whole list
        break;
      }
      table.glyphEncoding.push_back({code, name});
    }
  }
  return table;
}

std::string CFONDStyleTable::ComposeStyleName(int style) const {
  std::string name = baseName;
  if (style < 0 || style >= kStyleCodes) return name;
  // The index byte is taken as signed: 0x80 and above turn negative and, like 0 and 1, give the
  // bare base name.
  const int index = static_cast<std::int8_t>(indexes[static_cast<std::size_t>(style)]);
  // String number 1 is the base name; 2 … n are the suffix strings. A list naming a string
  // that is not there contributes nothing.
  if (index < 2 || static_cast<std::size_t>(index - 2) >= suffixes.size()) return name;
  // Each byte of the index string is itself a string number. With index 2 and suffixes[0] holding
  // the byte 5, suffixes[3] is appended to the base name.
  for (unsigned char number : suffixes[static_cast<std::size_t>(index - 2)]) {
    if (number >= 2 && static_cast<std::size_t>(number - 2) < suffixes.size()) {
      AppendPascal(name, suffixes[number - 2]);
    }
  }
  return name;
}

// Codes that compose the same name share one entry under the lowest code. Walking the codes
// upwards also gives the map its ascending order.
void CFONDStyleTable::BuildStyleMap() {
  styleMap.clear();
  for (int s = 0; s < kStyleCodes; ++s) {
    std::string name = ComposeStyleName(s);
    const bool known = std::any_of(styleMap.begin(), styleMap.end(),
                                   [&](const StyleMapEntry& e) { return e.name == name; });
    if (!known) styleMap.push_back({static_cast<std::int16_t>(s), std::move(name)});
  }
}

int CFONDStyleTable::FindStyleByName(const std::string& name) const {
  for (const StyleMapEntry& e : styleMap) {
    if (ComparePascal(e.name, name) == 0) return e.style;
  }
  return -1;
}

// Answers null for a code whose name is listed under a lower code. The pointer refers into the
// map, so it must not be kept across an edit.
const std::string* CFONDStyleTable::GetStyleName(int style) const {
  for (const StyleMapEntry& e : styleMap) {
    if (e.style == style) return &e.name;
    if (e.style > style) break;
  }
  return nullptr;
}

bool CFONDStyleTable::RemoveStyle(int style) {
  for (auto it = styleMap.begin(); it != styleMap.end() && it->style <= style; ++it) {
    if (it->style == style) {
      styleMap.erase(it);
      return true;
    }
  }
  return false;
}

// Replaces the entry or inserts it before the first higher style, which keeps the order the early
// exits in GetStyleName and RemoveStyle depend on.
void CFONDStyleTable::SetStyleName(int style, const std::string& name) {
  const std::string clean = PascalFromLiteral(WithoutWhiteSpace(name));
  for (auto it = styleMap.begin(); it != styleMap.end(); ++it) {
    if (it->style == style) {
      it->name = clean;
      return;
    }
    if (it->style > style) {
      styleMap.insert(it, {static_cast<std::int16_t>(style), clean});
      return;
    }
  }
  styleMap.push_back({static_cast<std::int16_t>(style), clean});
}

std::string CFONDStyleTable::GlyphNameForCode(int code, const std::string& defaultName) const {
  for (const GlyphEncodingEntry& e : glyphEncoding) {
    // Only the low byte of the code is compared, so 0x141 finds the entry for 0x41; the first
    // match wins.
    if (e.code == (code & 0xFF)) return e.name;
  }
  return defaultName;
}

std::int32_t CFONDStyleTable::Serialize(bool build) {
  std::int32_t size = kStyleTableHeaderBytes + 2 + static_cast<std::int32_t>(baseName.size()) + 1;
  for (const std::string& s : suffixes) size += static_cast<std::int32_t>(s.size()) + 1;
  // Mirrors the writer's PadTo(2): base name "Helv" without suffixes gives 58 + 2 + 5 = 65,
  // rounded to 66. The measured size and the written bytes must change together.
  size = RoundEven(size);
  if (!glyphEncoding.empty()) {
    size += 2;
    for (const GlyphEncodingEntry& e : glyphEncoding) size += static_cast<std::int32_t>(e.name.size()) + 2;
    size = RoundEven(size);
  }
  if (!build) return size;

  bytes::Writer w;
  w.I16(fontClass);
  const std::size_t encodingOffsetField = w.size();
  w.U32(0);
  w.U32(reserved);
  w.Bytes(indexes.data(), indexes.size());
  w.U16(suffixes.size() + 1);
  w.U8(baseName.size());
  w.Text(baseName);
  for (const std::string& s : suffixes) {
    w.U8(s.size());
    w.Text(s);
  }
  if (!glyphEncoding.empty()) {
    w.PadTo(2);
    glyphEncodingOffset = static_cast<std::uint32_t>(w.size());
    // The offset is known only once the strings are written, so the zero placed in the header
    // earlier is filled in here.
    w.SetU32At(encodingOffsetField, glyphEncodingOffset);
    w.U16(glyphEncoding.size());
    for (const GlyphEncodingEntry& e : glyphEncoding) {
      w.U8(e.code);
      w.U8(e.name.size());
      w.Text(e.name);
    }
  } else {
    w.SetU32At(encodingOffsetField, glyphEncodingOffset = 0);
  }
  w.PadTo(2);
  serialized_ = w.Take();
  return size;
}

// Answers 0 when every name in the map splits after a shared base name, otherwise one of the
// negative codes above. With findBase the base is derived from the names and replaces the one
// passed in.
int CFONDStyleTable::SplitStyleNames(std::vector<PlainName>& list, std::string& base,
                                     bool findBase) const {
  if (!StartsWithBreak(base)) return kNoCommonBase;
  list.clear();
  for (const StyleMapEntry& e : styleMap) {
    if (!StartsWithBreak(e.name)) return kNameWithoutBreak;
    PlainName plain{e.name, {}};
    MarkWordBreaks(plain);
    list.push_back(std::move(plain));
  }
  if (findBase) {
    if (list.empty()) return kNoNames;
    const std::string& first = list[0].name;
    std::size_t length = first.size();
    for (std::size_t k = 1; k < list.size() && length != 0; ++k) {
      const std::string& other = list[k].name;
      length = std::min(length, other.size());
      if (first.compare(0, length, other, 0, length) != 0) {
        // Shrinks the shared prefix to where the names part or to a hyphen: "Times-Roman" and
        // "Times-Bold" leave 5, "Times".
        std::size_t p = 0;
        while (p < length && first[p] != '-' && first[p] == other[p]) ++p;
        length = p;
      }
    }
    std::string found = first.substr(0, length);
    // Still needed when one name is a prefix of the other: "Times-Bold" and "Times-BoldItalic"
    // share ten characters, but the base must be "Times".
    found = found.substr(0, found.find('-'));
    if (found.empty() || !StartsWithBreak(found)) return kNoCommonBase;
    base = found;
  }
  for (PlainName& plain : list) {
    if (plain.name.compare(0, base.size(), base) != 0 || plain.name.size() < base.size()) {
      return kNoCommonBase;
    }
    // Keep the first break and those from the end of the base name on; the next one must be
    // exactly where the base name ends.
    std::vector<std::int16_t> kept;
    for (std::size_t b = 0; b < plain.breaks.size(); ++b) {
      if (b == 0 || plain.breaks[b] >= static_cast<std::int16_t>(base.size())) kept.push_back(plain.breaks[b]);
    }
    if (kept.size() > 1 && kept[1] != static_cast<std::int16_t>(base.size())) return kNoCommonBase;
    plain.breaks = std::move(kept);
  }
  return 0;
}

int CFONDStyleTable::RebuildFromStyleNames(bool findBase) {
  indexes.fill(1);
  std::vector<PlainName> list;
  std::string base = baseName;
  const int status = SplitStyleNames(list, base, findBase);
  if (status != 0) return status;
  baseName = base;
  suffixes.clear();
  // Entries whose names continue after the base name: one index string each, then one suffix
  // string each, in style-map order.
  std::vector<std::size_t> withSuffix;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].breaks.size() > 1) withSuffix.push_back(i);
  }
  const std::size_t count = withSuffix.size();
  for (std::size_t k = 0; k < count; ++k) {
    // Numbers 2 to count + 1 are the index strings and the suffixes follow. With three suffixed
    // names, strings 2, 3, 4 hold the single bytes 5, 6, 7.
    suffixes.push_back(std::string(1, static_cast<char>(2 + count + k)));
  }
  for (std::size_t k = 0; k < count; ++k) {
    const StyleMapEntry& entry = styleMap[withSuffix[k]];
    for (int code = 0; code < kStyleCodes; ++code) {
      // An entry claims every code containing all its style bits, and later entries overwrite
      // earlier ones. With entries 0, 1 and 2, code 3 ends with entry 2; an entry for 3 would take
      // it over. Ascending order lets the more specific style win.
      if ((code & entry.style) == entry.style) indexes[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(k + 2);
    }
    // The suffix keeps its leading break character, as in "-Bold", so base name and suffix join
    // back into the full name.
    suffixes.push_back(list[withSuffix[k]].name.substr(base.size()));
  }
  return 0;
}

}  // namespace mac
