// Reads arbitrary bytes as an sfnt directory and its character map: the directory's
// promises are checked, and the 'cmap' table (or, without one, the whole input taken as a
// cmap) goes through the OpenType and TrueType readers and back out through their writers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

#include "bytes/sfnt_checksum.h"
#include "bytes/tag.h"
#include "bytes/writer.h"
#include "opentype/cmap_table.h"
#include "opentype/io_stream.h"
#include "runtime/io/memory_streams.h"
#include "sfnt/table_directory.h"
#include "truetype/sfnt_file.h"
#include "truetype/ttf_file.h"

namespace {

// Aborts, which the fuzzer reports as a crash, when the directory breaks a promise. The bounds are
// worked out again in 64 bits, because a 32-bit sum such as 0xFFFFFFF0 + 0x20 would wrap to 0x10
// and look as if it fitted.
void CheckDirectory(std::span<const std::uint8_t> file, const sfnt::TableDirectory& dir) {
  std::set<std::uint32_t> tags;
  if (dir.entries.size() > dir.header.numTables) std::abort();
  for (const sfnt::DirectoryEntry& e : dir.entries) {
    if (!tags.insert(e.tag).second) std::abort();  // a tag kept twice
    if (e.inBounds != (std::uint64_t{e.offset} + e.length <= file.size())) std::abort();
  }
}

// Four filler bytes put the table at offset 4 in both streams, matching the offset given to
// SetEntry and SetOffset. The glyphs looked up are discarded: the calls only exercise the lookup,
// with one code above 0xFFFF.
void ThroughOpenType(std::span<const std::uint8_t> cmap) {
  HeapStream heap, outHeap;
  otf::IOMStream in(heap), out(outHeap);
  in.Write("\0\0\0\0", 4);
  in.Write(cmap.data(), cmap.size());
  otf::CMAPTable table(bytes::Tag("cmap"));
  table.SetEntry(bytes::TableChecksum(cmap), 4, static_cast<std::uint32_t>(cmap.size()));
  if (!table.Read(in)) return;
  for (std::uint32_t code : {0x41u, 0x4E00u, 0x1F600u}) table.GetGlyphForCode(code);
  out.Write("\0\0\0\0", 4);
  table.SetOffset(4);
  table.Write(out);
}

// Wraps the cmap in a two-table font, beside a maxp that states 10 glyphs.
void ThroughTrueType(std::span<const std::uint8_t> cmap) {
  const std::uint8_t maxp[6] = {0, 0, 0x50, 0, 0, 10};
  bytes::Writer font;
  sfnt::WriteOffsetTable(font, 0x00010000, 2);
  const std::uint32_t data = sfnt::kOffsetTableSize + 2 * sfnt::kDirectoryEntrySize;
  // The entries are in tag order but the data is not: maxp comes first, 6 bytes and 2 of padding,
  // which puts the cmap at data + 8.
  sfnt::WriteDirectoryEntry(font, {bytes::Tag("cmap"), bytes::TableChecksum(cmap), data + 8,
                                   static_cast<std::uint32_t>(cmap.size())});
  sfnt::WriteDirectoryEntry(font, {bytes::Tag("maxp"), bytes::TableChecksum(maxp), data, 6});
  font.Bytes(maxp, 6);
  font.Zeros(2);
  font.Bytes(cmap.data(), cmap.size());
  const auto bytes = font.view();
  truetype::TTF_FILE_RAM in(bytes.data(), static_cast<int32_t>(bytes.size()));
  truetype::TTF ttf;
  if (!ttf.LoadFrom(&in)) return;
  ttf.AcceptRepairs();
  truetype::TTF_FILE_RAM out(4096);
  ttf.SaveTo(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The 1 MiB limit also keeps the font size within the int32_t cast in ThroughTrueType.
  if (size > (1u << 20)) return 0;
  const std::span<const std::uint8_t> file(data, size);
  const sfnt::TableDirectory dir = sfnt::ReadTableDirectory(file);
  CheckDirectory(file, dir);
  std::span<const std::uint8_t> cmap = file;
  // Find may return an entry that runs past the file, and subspan needs a range inside it, so such
  // an entry also leaves the whole input as the cmap.
  if (const sfnt::DirectoryEntry* e = dir.Find(bytes::Tag("cmap")); e && e->inBounds)
    cmap = file.subspan(e->offset, e->length);
  ThroughOpenType(cmap);
  ThroughTrueType(cmap);
  return 0;
}
