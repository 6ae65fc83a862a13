/*
 * Reads the tables of a TrueType font from a byte span into plain values, with Malformed as the
 * common exit for damage that cannot be worked around. The constructor parses the directory and
 * the glyph count first; the other readers find their tables through the one and size their
 * results by the other. Values taken from 'head' and 'hhea' are handed back by the caller to read
 * glyph positions and metrics. The code mapping and the glyph names finally meet in the naming of
 * codes.
 */
#include "app/fontio/truetype_file_tables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <set>
#include <string_view>

#include "bytes/tag.h"
#include "runtime/core/failure.h"
#include "truetype/post_table.h"

namespace fontio {
namespace {

constexpr uint32_t kTagCmap = bytes::Tag("cmap"), kTagMaxp = bytes::Tag("maxp"), kTagGlyf = bytes::Tag("glyf");
constexpr uint32_t kTagHead = bytes::Tag("head"), kTagHhea = bytes::Tag("hhea"), kTagPost = bytes::Tag("post");
constexpr uint32_t kTagHmtx = bytes::Tag("hmtx"), kTagKern = bytes::Tag("kern"), kTagLoca = bytes::Tag("loca");
constexpr uint32_t kTagName = bytes::Tag("name"), kTagOS2 = bytes::Tag("OS/2");
constexpr uint32_t kHeadMagic = 0x5F0F3CF5;
constexpr size_t kLongestNameText = 511;

// The fifteen tags, each followed by one blank.
constexpr std::string_view kKnownTables = "cmap glyf head hhea hmtx loca maxp name post cvt  fpgm hdmx kern OS/2 prep ";

// Codes that glyphs without a code take from a Macintosh subtable, in order.
constexpr std::array<int32_t, 21> kOrphanCodes = {3, 4, 5, 6, 14, 15, 27, 1, 2, 7, 8,
                                                  11, 12, 28, 29, 23, 26, 25, 21, 22, 24};

[[noreturn]] void Malformed() {
  Failure(kErrTrueTypeMalformed, 0);
  // Failure must not return here: the compiler is told that control cannot pass this point, so
  // returning would be undefined behaviour.
  __builtin_unreachable();
}

void Check(const bytes::Reader& in) {
  if (!in.ok()) Malformed();
}

std::string Printf(const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The cast matters because isalpha is undefined for negative char values, which bytes above 127
// can be.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool IsKnownTrueTypeTable(uint32_t tag) {
  const std::string key = bytes::TagText(tag) + " ";
  // Steps of five keep the comparison on tag boundaries, so the end of one tag and the start of
  // the next cannot match together. 'cvt ' ends in a blank of its own and so has two in the list.
  for (size_t at = 0; at + 5 <= kKnownTables.size(); at += 5) {
    if (kKnownTables.substr(at, 5) == key) return true;
  }
  return false;
}

void CodeMapping::Map(int32_t code, uint16_t glyph) {
  if (glyph >= codeOfGlyph.size()) Malformed();
  glyphOfCode[code] = glyph;
  // When codes share a glyph, glyphOfCode keeps them all and this keeps the last one mapped: 32
  // and then 160 for glyph 3 leave 160.
  codeOfGlyph[glyph] = static_cast<uint16_t>(code);
}

uint16_t CodeMapping::GlyphOf(int32_t code) const {
  const auto it = glyphOfCode.find(code);
  return it != glyphOfCode.end() ? it->second : 0;
}

uint16_t Format4::Glyph(size_t i, uint32_t k) const {
  // The sum wraps modulo 65536, which is how a negative delta works: code 65 with delta -29 gives
  // glyph 36.
  if (idRangeOffset[i] == 0) return static_cast<uint16_t>(k + uint16_t(idDelta[i]));
  // idRangeOffset counts bytes from its own slot in that array, so the slots from i to the end are
  // taken off to get an index into glyphIdArray. With 4 segments, i = 2, offset 8 and the
  // segment's second code: 1 + 4 + 2 - 4 = 3.
  const int64_t index = int64_t(k) - startCode[i] + idRangeOffset[i] / 2 + int64_t(i) - int64_t(startCode.size());
  if (index < 0 || index >= int64_t(glyphIdArray.size())) return 0;
  const uint16_t g = glyphIdArray[size_t(index)];
  // A stored 0 means no glyph and must not have the delta added.
  return g != 0 ? static_cast<uint16_t>(g + uint16_t(idDelta[i])) : 0;
}

TrueTypeFileTables::TrueTypeFileTables(std::span<const uint8_t> file, size_t start) : file_(file), start_(start) {
  // The first comparison guards the subtraction, which would wrap around for a start beyond the
  // file.
  if (start > file.size() || file.size() - start < size_t(kSmallestTrueTypeStream)) Malformed();
  const sfnt::OffsetTable header = sfnt::ParseOffsetTable(file.subspan(start));
  if (header.numTables > kMostTrueTypeTables) Malformed();
  const size_t entriesAt = start + sfnt::kOffsetTableSize;
  // Limited to the bytes present so that subspan stays valid; a directory cut short is then
  // refused through its damage flag.
  const size_t entriesSize = std::min<size_t>(size_t(header.numTables) * sfnt::kDirectoryEntrySize, file.size() - entriesAt);
  directory_ = sfnt::ParseTableDirectory(header, file.subspan(entriesAt, entriesSize), file.size());
  if ((directory_.damage & sfnt::kDirectoryTruncated) != 0 || !Has(kTagGlyf)) Malformed();
  bytes::Reader maxp = TableReader(kTagMaxp);
  maxp.Skip(4);
  numGlyphs_ = maxp.U16();
  Check(maxp);
}

std::span<const uint8_t> TrueTypeFileTables::Table(uint32_t tag) const {
  const sfnt::DirectoryEntry* entry = directory_.Find(tag);
  if (entry == nullptr) return {};
  // An entry out of bounds is refused when its table is asked for.
  if (!entry->inBounds) Malformed();
  // Offsets count from the beginning of the file, not from `start`, as the members of a collection
  // require.
  return file_.subspan(entry->offset, entry->length);
}

bytes::Reader TrueTypeFileTables::TableReader(uint32_t tag) const {
  bytes::Reader in(Table(tag));
  // An absent table looks like an empty one, so the reader is failed explicitly and the caller's
  // next check raises.
  if (!Has(tag)) in.Fail();
  return in;
}

// Expects `sub` just past the format field. Format 0 holds one glyph byte for each of 256 codes;
// format 6 holds a run of glyphs from a first code.
CodeMapping TrueTypeFileTables::MapFromMacintosh(bytes::Reader& sub, uint16_t format) const {
  CodeMapping mapping(numGlyphs_);
  if (format == 0) {
    sub.Skip(4);
    for (int32_t code = 0; code < 256; ++code) {
      const uint8_t glyph = sub.U8();
      if (!sub.ok()) Failure(kErrTrueTypeShort, 0);
      if (glyph == 0) continue;
      mapping.Map(code, glyph);
      // Only glyphs above 3 move the highest code, after which ReadCodeMapping numbers the glyphs
      // left over.
      if (glyph > 3) mapping.highest = code;
    }
    // Glyphs from 4 on without a code take the next free code of the list: if 3 is in use, the
    // first gets 4. Once the list runs out, the rest stay without a code for ReadCodeMapping to
    // number. `highest` is left alone here.
    size_t next = 0;
    for (size_t glyph = 4; glyph < numGlyphs_ && next < kOrphanCodes.size(); ++glyph) {
      if (mapping.codeOfGlyph[glyph] != kNoCodeOfGlyph) continue;
      while (next < kOrphanCodes.size() && mapping.HasGlyph(kOrphanCodes[next])) ++next;
      if (next < kOrphanCodes.size()) mapping.Map(kOrphanCodes[next++], static_cast<uint16_t>(glyph));
    }
    return mapping;
  }
  sub.Skip(4);
  const uint16_t firstCode = sub.U16();
  const uint16_t entryCount = sub.U16();
  Check(sub);
  if (!sub.CanRead(entryCount, 2)) Malformed();
  for (int32_t i = 0; i < entryCount; ++i) {
    const uint16_t glyph = sub.U16();
    if (glyph == 0) continue;
    mapping.Map(firstCode + i, glyph);
    mapping.highest = firstCode + i;
  }
  return mapping;
}

std::optional<Format4> TrueTypeFileTables::FindFormat4(bool anyPlatform) const {
  bytes::Reader cmap = TableReader(kTagCmap);
  cmap.Skip(2);
  const uint16_t count = cmap.U16();
  Check(cmap);
  if (!cmap.CanRead(count, 8)) Malformed();
  struct Record {
    uint16_t platform;
    uint32_t offset;
  };
  std::vector<Record> records;
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t platform = cmap.U16();
    cmap.Skip(2);
    records.push_back({platform, cmap.U32()});
  }
  // Each pass goes over all records, so platform 0 wins over 3 wherever it stands in the table;
  // the third pass accepts any platform.
  for (int pass = 0; pass < (anyPlatform ? 3 : 2); ++pass) {
    for (const Record& r : records) {
      if ((pass == 0 && r.platform != 0) || (pass == 1 && r.platform != 3)) continue;
      bytes::Reader sub = cmap.SubFrom(r.offset);
      // An unsuitable subtable is passed over, but once format 4 in language 0 is found, arrays
      // that do not fit raise a failure instead of trying the next record.
      if (sub.U16() != 4 || !sub.ok()) continue;
      const uint16_t length = sub.U16();
      if (sub.U16() != 0) continue;  // language
      // The field stores twice the segment count. The three search fields after it are skipped, as
      // Walk visits the segments in order.
      const uint16_t segCount = sub.U16() / 2;
      sub.Skip(6);
      Check(sub);
      Format4 table;
      auto list = [&](auto& out, size_t n) {
        // Checked before the resize, so a false count cannot cause a large allocation.
        if (!sub.CanRead(n, 2)) Malformed();
        out.resize(n);
        for (auto& v : out) v = static_cast<std::remove_reference_t<decltype(v)>>(sub.U16());
      };
      list(table.endCode, size_t(segCount) + 1);
      table.endCode.pop_back();  // reservedPad
      list(table.startCode, segCount);
      list(table.idDelta, segCount);
      list(table.idRangeOffset, segCount);
      // The fixed fields and the pad take 16 bytes and each segment 8: length 48 with 2 segments
      // leaves 16 bytes, or 8 glyph indices. The clamp lets a wrong length field pass, taking no
      // more than the bytes present.
      const int64_t glyphIds = (int64_t(length) - 8 * int64_t(segCount) - 16) / 2;
      list(table.glyphIdArray, size_t(std::clamp<int64_t>(glyphIds, 0, int64_t(sub.remaining() / 2))));
      return table;
    }
  }
  return std::nullopt;
}

int32_t TrueTypeFileTables::SymbolOffset(const Format4& table) {
  int32_t found = -1;
  table.Walk([&](int32_t k, uint16_t glyph) {
    // Walk cannot be stopped early, so the test on `found` keeps the first match. Glyph 3 at
    // 0xF020 gives the offset 0xF000.
    if (found < 0 && k != 32 && k != 160 && glyph == 3) found = k;
  });
  return found > 255 ? found - 32 : 0;
}

CodeMapping TrueTypeFileTables::ReadCodeMapping() const {
  bytes::Reader cmap = TableReader(kTagCmap);
  cmap.Skip(2);
  const uint16_t count = cmap.U16();
  Check(cmap);
  if (!cmap.CanRead(count, 8)) Malformed();
  std::optional<CodeMapping> mapping;
  // The choice rests on the format alone: platform and encoding are skipped, and the first
  // subtable in format 0 or 6 ends the search.
  for (uint16_t i = 0; i < count && !mapping; ++i) {
    cmap.Skip(4);
    bytes::Reader sub = cmap.SubFrom(cmap.U32());
    const uint16_t format = sub.U16();
    if (sub.ok() && (format == 0 || format == 6)) mapping = MapFromMacintosh(sub, format);
  }
  if (!mapping) {
    mapping.emplace(numGlyphs_);
    if (const std::optional<Format4> table = FindFormat4(true)) {
      const int32_t offset = SymbolOffset(*table);
      table->Walk([&](int32_t k, uint16_t glyph) {
        // With offset 0xF000, code 0xF041 becomes 0x41; codes below the offset are dropped.
        const int32_t c = k - offset;
        if (c < 0 || glyph == 0) return;
        if (!mapping->HasGlyph(c)) mapping->Map(c, glyph);
        mapping->highest = std::max(mapping->highest, c);
      });
    }
    if (!mapping->glyphOfCode.empty() && mapping->glyphOfCode.rbegin()->first > kCompactCodesAbove) {
      CodeMapping compact(numGlyphs_);
      int32_t previous = -1;
      for (const auto& [code, glyph] : mapping->glyphOfCode) {
        // Relies on the map's ascending order. Codes below 256 stay and each later one follows its
        // predecessor: 65, 8211 and 8212 become 65, 66 and 67.
        previous = code < 256 ? code : previous + 1;
        compact.Map(previous, glyph);
      }
      compact.highest = previous;
      mapping = std::move(compact);
    }
  }
  for (size_t glyph = 4; glyph < numGlyphs_; ++glyph) {
    if (mapping->codeOfGlyph[glyph] != kNoCodeOfGlyph) continue;
    // A code above `highest` can be in use, since format 0 does not count glyphs up to 3, hence
    // the test for each candidate. Tab and carriage return are stepped over: after 8 comes 10.
    int32_t code = mapping->highest + 1;
    while (mapping->HasGlyph(code) || code == 9 || code == 13) ++code;
    mapping->Map(code, static_cast<uint16_t>(glyph));
    mapping->highest = code;
  }
  return *mapping;
}

TrueTypeFontValues TrueTypeFileTables::ReadFontValues() const {
  TrueTypeFontValues v;
  if (Has(kTagHead)) {
    bytes::Reader head = TableReader(kTagHead);
    head.Skip(12);
    const uint32_t magic = head.U32();
    head.Skip(2);
    v.unitsPerEm = head.U16();
    head.Skip(30);
    v.indexToLocFormat = head.I16();
    Check(head);
    if (magic != kHeadMagic) Malformed();
    v.hasHead = true;
  }
  // Without 'hhea', a full metric record is expected for every glyph.
  v.numberOfHMetrics = numGlyphs_;
  if (Has(kTagHhea)) {
    bytes::Reader hhea = TableReader(kTagHhea);
    hhea.Skip(4);
    v.ascender = hhea.I16();
    v.descender = hhea.I16();
    v.lineGap = hhea.I16();
    hhea.Skip(24);
    v.numberOfHMetrics = std::min(hhea.U16(), numGlyphs_);
    Check(hhea);
    v.hasHhea = true;
  }
  if (Has(kTagPost)) {
    bytes::Reader post = TableReader(kTagPost);
    v.postVersion = post.U32();
    v.italicAngle = post.I32();
    v.underlinePosition = post.I16();
    v.underlineThickness = post.I16();
    Check(post);
    v.hasPost = true;
  }
  if (Has(kTagOS2)) {
    bytes::Reader os2 = TableReader(kTagOS2);
    os2.Skip(8);
    const uint16_t fsType = os2.U16();
    // A short 'OS/2' only leaves fsType unset, unlike the tables above, which raise a failure.
    if (os2.ok()) v.fsType = fsType;
  }
  return v;
}

std::vector<std::string> TrueTypeFileTables::ReadGlyphNames() const {
  std::vector<std::string> names(numGlyphs_);
  if (!Has(kTagPost)) return names;
  bytes::Reader post = TableReader(kTagPost);
  const uint32_t version = post.U32();
  post.Skip(28);
  Check(post);
  auto standard = [](int32_t index) { return std::string(truetype::StandardGlyphNameForReaders(index)); };
  switch (version) {
    case 0x00030000: return names;
    case 0x00010000:
      for (size_t g = 0; g < names.size() && g < size_t(truetype::kStandardGlyphNameCount); ++g) names[g] = standard(int32_t(g));
      return names;
    case 0x00020000: {
      const uint16_t count = post.U16();
      Check(post);
      if (!post.CanRead(count, 2)) Malformed();
      std::vector<uint16_t> index(count);
      uint16_t largest = 0;
      // Stores each index and tracks the largest in one step.
      for (auto& i : index) largest = std::max(largest, i = post.U16());
      std::vector<std::string> custom;
      if (largest > 257) {
        // The number of stored strings is inferred from the largest index, as the first 258 are
        // standard names: 260 means three strings. A string cut short ends the list, and glyphs
        // pointing past it get names such as "glyph7".
        for (int32_t n = 0; n < largest - 258 + 1 && post.remaining() > 0; ++n) {
          const uint8_t length = post.U8();
          std::string name(post.Text(length));
          if (!post.ok()) break;
          if (!name.empty() && !IsLetter(name[0]) && name[0] != '-') name = "u" + name;
          custom.push_back(std::move(name));
        }
      }
      for (size_t g = 0; g < names.size() && g < index.size(); ++g) {
        if (index[g] < truetype::kStandardGlyphNameCount) {
          names[g] = standard(index[g]);
        } else if (size_t(index[g] - 258) < custom.size()) {
          names[g] = custom[index[g] - 258];
        } else {
          names[g] = Printf("glyph%ld", long(g));
        }
      }
      return names;
    }
    case 0x00025000: {
      post.Skip(2);
      for (size_t g = 0; g < names.size(); ++g) {
        // This version stores a signed distance from the glyph's own number: glyph 40 with -3
        // takes standard name 37.
        const int32_t index = int32_t(g) + post.I8();
        if (!post.ok()) break;
        if (index >= 0 && index < truetype::kStandardGlyphNameCount) names[g] = standard(index);
      }
      return names;
    }
    default:
      for (size_t g = 0; g < names.size(); ++g) names[g] = Printf("glyph%ld", long(g));
      return names;
  }
}

std::vector<std::pair<uint16_t, int16_t>> TrueTypeFileTables::ReadMetrics(const TrueTypeFontValues& values) const {
  bytes::Reader hmtx = TableReader(kTagHmtx);
  // Limited again because `values` comes from the caller.
  const uint16_t records = std::min(values.numberOfHMetrics, numGlyphs_);
  if (!hmtx.CanRead(records, 4)) Malformed();
  std::vector<std::pair<uint16_t, int16_t>> metrics;
  metrics.reserve(numGlyphs_);
  for (uint16_t i = 0; i < records; ++i) {
    const uint16_t advance = hmtx.U16();
    metrics.emplace_back(advance, hmtx.I16());
  }
  // Glyphs beyond the full records store only a side bearing and share the last advance: with 100
  // glyphs and 98 records, the final two do. Without any record the advance is 0.
  const uint16_t last = metrics.empty() ? 0 : metrics.back().first;
  while (metrics.size() < numGlyphs_) {
    const int16_t lsb = hmtx.I16();
    Check(hmtx);
    metrics.emplace_back(last, lsb);
  }
  return metrics;
}

std::vector<GlyphKernPair> TrueTypeFileTables::ReadKerning() const {
  std::vector<GlyphKernPair> pairs;
  const std::span<const uint8_t> table = Table(kTagKern);
  if (table.size() <= 10) return pairs;
  bytes::Reader kern(table);
  auto readPairs = [&](bytes::Reader& in, uint32_t n) {
    // A count larger than the data is cut to the whole pairs left: 20 bytes give 3.
    if (!in.CanRead(n, 6)) n = uint32_t(in.remaining() / 6);
    for (uint32_t i = 0; i < n; ++i) {
      GlyphKernPair p;
      p.left = in.U16();
      p.right = in.U16();
      p.value = in.I16();
      pairs.push_back(p);
    }
  };
  const uint16_t version = kern.U16();
  if (version == 0) {
    const uint16_t tables = kern.U16();
    for (uint16_t t = 0; t < tables && kern.ok(); ++t) {
      // The next subtable is located from here. One of 11000 pairs needs 66014 bytes, which a
      // 16-bit length stores as 478; the seek then stays behind the pairs already read.
      const size_t start = kern.pos();
      const uint16_t subVersion = kern.U16();
      const uint16_t length = kern.U16();
      const uint16_t coverage = kern.U16();
      const uint16_t n = kern.U16();
      kern.Skip(6);
      if (!kern.ok()) break;
      if (subVersion == 0 && (coverage == 1 || coverage == 0x8000)) readPairs(kern, n);
      // A subtable whose length field could not hold its size runs to the table's end.
      if (length < 14 || !kern.Seek(std::max<size_t>(kern.pos(), start + length))) break;
    }
  } else if (version == 1 && kern.U16() == 0) {
    // This layout has a 32-bit version, whose lower half the condition has just read, so a 32-bit
    // table count follows.
    const uint32_t tables = kern.U32();
    for (uint32_t t = 0; t < tables && kern.ok(); ++t) {
      const size_t start = kern.pos();
      const uint32_t length = kern.U32();
      const uint16_t coverage = kern.U16();
      // A length below the 8-byte header ends the loop; a length of 0 would seek back to the same
      // subtable.
      if (!kern.ok() || length < 8) break;
      if (coverage == 0 || coverage == 0x8000) {
        kern.Skip(2);
        const uint16_t n = kern.U16();
        kern.Skip(6);
        if (kern.ok()) readPairs(kern, n);
      }
      // The sum is made in 64 bits so that a huge length cannot wrap to an earlier position.
      if (!kern.Seek(uint64_t(start) + length)) break;
    }
  }
  return pairs;
}

std::vector<uint32_t> TrueTypeFileTables::ReadLoca(const TrueTypeFontValues& values) const {
  bytes::Reader loca = TableReader(kTagLoca);
  const uint32_t glyfLength = uint32_t(Table(kTagGlyf).size());
  const bool wide = values.indexToLocFormat == 1;
  std::vector<uint32_t> offsets;
  offsets.reserve(size_t(numGlyphs_) + 1);
  uint32_t previous = 0;
  for (size_t i = 0; i <= numGlyphs_; ++i) {
    // The short form stores half the offset: 150 stands for 300.
    uint32_t at = wide ? loca.U32() : uint32_t(loca.U16()) * 2;
    // Where 'loca' ends early, the last glyph with a known start runs to the end of 'glyf' and
    // those after it are empty.
    if (!loca.ok()) at = glyfLength;
    // `previous` starts at 0 and stays within the table, so the clamp's bounds are in order.
    // Offsets 100, 80, 140 become 100, 100, 140, which makes the first glyph empty.
    previous = std::clamp(at, previous, glyfLength);
    offsets.push_back(previous);
  }
  return offsets;
}

std::vector<NameRecordText> TrueTypeFileTables::ReadNames() const {
  std::vector<NameRecordText> records;
  if (!Has(kTagName)) return records;
  bytes::Reader name = TableReader(kTagName);
  name.Skip(2);
  const uint16_t count = name.U16();
  const uint16_t storage = name.U16();
  Check(name);
  if (!name.CanRead(count, 12)) Malformed();
  for (uint16_t i = 0; i < count; ++i) {
    NameRecordText r;
    r.platform = name.U16();
    r.encoding = name.U16();
    r.language = name.U16();
    r.nameId = name.U16();
    const uint16_t length = name.U16();
    const uint16_t offset = name.U16();
    // Added in 32 bits, since two 16-bit values can exceed 65535. Text outside the table costs
    // only its own record.
    bytes::Reader text = name.Sub(uint32_t(storage) + offset, length);
    if (!text.ok()) continue;
    // The cut comes before the zero bytes are dropped, so 600 bytes of Latin text in UTF-16 keep
    // 255 characters.
    std::string_view raw = text.Text(std::min<size_t>(length, kLongestNameText));
    std::copy_if(raw.begin(), raw.end(), std::back_inserter(r.bytes), [](char c) { return c != '\0'; });
    records.push_back(std::move(r));
  }
  return records;
}

std::map<int32_t, std::string> NameCodes(const CodeMapping& mapping, const std::vector<std::string>& glyphNames,
                                         int32_t maxChars, const std::vector<std::string>& oldNames) {
  std::map<int32_t, std::string> named;
  // Reserved from the start, so no code can receive this name.
  std::set<std::string> inUse{".notdef"};
  for (const auto& [code, glyph] : mapping.glyphOfCode) {
    if (code >= maxChars || glyph <= 3) continue;
    std::string name = glyph < glyphNames.size() ? glyphNames[glyph] : std::string();
    if (name.empty()) name = code > 0xFFFF ? Printf("u%lX", code) : Printf("uni%04lX", code);
    // Codes come in ascending order, so the lowest keeps the plain name. If 45 and 173 both lead
    // to "hyphen", 173 becomes "u173", or "u173.002" if that is taken.
    if (inUse.count(name) != 0) {
      const std::string base = Printf("u%ld", code);
      name = base;
      for (long n = 2; inUse.count(name) != 0; ++n) name = base + Printf(".%03ld", n);
    }
    inUse.insert(name);
    named[code] = std::move(name);
  }
  // Runs after all mapped codes have their names, so an old name cannot displace a new one. The
  // limit also keeps the index inside `oldNames`.
  const int32_t restoreBelow = std::min<int32_t>(int32_t(oldNames.size()), maxChars);
  for (int32_t code = 0; code < restoreBelow; ++code) {
    const std::string& old = oldNames[size_t(code)];
    if (old.empty() || old == ".notdef" || named.count(code) != 0 || inUse.count(old) != 0) continue;
    inUse.insert(old);
    named[code] = old;
  }
  return named;
}

}  // namespace fontio
