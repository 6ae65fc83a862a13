#include "fontlib/formats/sfnt_problem.h"

#include <string_view>

#include "bytes/reader.h"
#include "bytes/tag.h"
#include "sfnt/table_directory.h"

namespace fontlib {
namespace {

constexpr uint32_t kMaxCollectionFonts = 256;

// A tag as the user reads it: its four characters, each one that is not printable as '?'.
std::string TagText(uint32_t tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((tag >> shift) & 0xFF);
    text.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  }
  return "'" + text + "'";
}

bool KnownVersion(uint32_t version) {
  for (uint32_t known : {0x00010000u, bytes::Tag("OTTO"), bytes::Tag("true"), bytes::Tag("typ1")})
    if (version == known) return true;
  return false;
}

// The directory of the font whose offset table starts at `at` (which lies inside the file).
sfnt::TableDirectory DirectoryAt(std::span<const uint8_t> file, uint64_t at) {
  const std::span<const uint8_t> font = file.subspan(static_cast<size_t>(at));
  return sfnt::ParseTableDirectory(sfnt::ParseOffsetTable(font), font.subspan(sfnt::kOffsetTableSize), file.size());
}

bool Has(const sfnt::TableDirectory& directory, const char* tag) { return directory.Find(bytes::Tag(tag)) != nullptr; }

bool Cff2Only(const sfnt::TableDirectory& directory) {
  return Has(directory, "CFF2") && !Has(directory, "glyf") && !Has(directory, "CFF ");
}

// The problem of the font whose offset table starts at `at`.
std::string DescribeFont(std::span<const uint8_t> file, uint64_t at) {
  if (at + sfnt::kOffsetTableSize > file.size()) return "The file ends before the font's header.";
  const sfnt::TableDirectory directory = DirectoryAt(file, at);
  if (!KnownVersion(directory.header.version)) return "The font's header names no kind of font that can be read.";
  if (directory.header.numTables == 0) return "The font lists no tables.";
  if (directory.damage & sfnt::kDirectoryTruncated) return "The file ends inside the font's table directory: it is cut short.";
  for (const sfnt::DirectoryEntry& entry : directory.entries) {
    if (entry.inBounds) continue;
    return "The " + TagText(entry.tag) + " table ends at byte " + std::to_string(uint64_t{entry.offset} + entry.length) +
           ", beyond the end of the file (" + std::to_string(file.size()) + " bytes): the file is cut short.";
  }
  if (!Has(directory, "head")) return "The font has no 'head' table.";
  if (Cff2Only(directory)) return "The font's outlines are in the CFF2 format, which cannot be read.";
  if (Has(directory, "glyf") && !Has(directory, "loca"))
    return "The font has a 'glyf' table but no 'loca' table to find its glyphs.";
  return {};
}

std::string DescribeCollection(std::span<const uint8_t> file) {
  bytes::Reader in(file);
  in.U32();  // 'ttcf'
  in.U32();  // version
  const uint32_t count = in.U32();
  if (!in.ok()) return "The file ends inside the collection's header.";
  if (count == 0) return "The collection lists no fonts.";
  if (count > kMaxCollectionFonts)
    return "The collection lists " + std::to_string(count) + " fonts; at most " + std::to_string(kMaxCollectionFonts) +
           " can be read.";
  if (!in.CanRead(count, 4)) return "The file ends inside the collection's list of fonts: it is cut short.";
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = in.U32();
    if (offset == 0) continue;
    std::string problem = DescribeFont(file, offset);
    if (!problem.empty()) return "Font " + std::to_string(i + 1) + " of the collection: " + problem;
  }
  return {};
}

}  // namespace

bool HasOnlyCff2Outlines(std::span<const uint8_t> file, uint64_t at) {
  return at + sfnt::kOffsetTableSize <= file.size() && Cff2Only(DirectoryAt(file, at));
}

std::string DescribeSfntProblem(std::span<const uint8_t> file) {
  bytes::Reader in(file);
  const uint32_t tag = in.U32();
  if (!in.ok()) return "The file is too short to hold a font.";
  return tag == bytes::Tag("ttcf") ? DescribeCollection(file) : DescribeFont(file, 0);
}

}  // namespace fontlib
