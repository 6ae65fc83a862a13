/*
 * Builds small sfnt files in memory for the tests. BuildFont first lays out the data of every
 * table, then writes the directory, then appends the data. The directory has to wait because an
 * entry may point at bytes of another table, even a later one, and its checksum is taken over the
 * bytes it points at.
 */
#include "tests/sfnt/sfnt_fixtures.h"

#include "bytes/sfnt_checksum.h"
#include "bytes/tag.h"
#include "bytes/writer.h"
#include "sfnt/table_directory.h"

namespace sfnt::testing {

std::vector<std::uint8_t> BuildFont(const std::vector<PlacedTable>& tables) {
  const auto count = static_cast<std::uint16_t>(tables.size());
  const std::uint32_t dataStart = kOffsetTableSize + kDirectoryEntrySize * count;
  bytes::Writer data;
  std::vector<std::uint32_t> ownOffsets;
  for (const PlacedTable& t : tables) {
    ownOffsets.push_back(dataStart + static_cast<std::uint32_t>(data.size()));
    // A table's own bytes are stored even when its entry points elsewhere, so they still shift the
    // tables after it.
    data.Bytes(t.bytes.data(), t.bytes.size());
    data.PadTo(4);
  }
  const auto all = data.view();
  bytes::Writer out;
  WriteOffsetTable(out, 0x00010000, count);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const PlacedTable& t = tables[i];
    DirectoryEntry e;
    e.tag = bytes::Tag(t.tag.c_str());
    e.offset = t.sharedOffset < 0 ? ownOffsets[i] : dataStart + static_cast<std::uint32_t>(t.sharedOffset);
    e.length = static_cast<std::uint32_t>(t.length < 0 ? t.bytes.size() : t.length);
    const std::size_t from = e.offset - dataStart;
    // A range that runs past the data has no bytes to sum, so its checksum is 0 and the entry is
    // written all the same.
    e.checksum = from + e.length <= all.size() ? bytes::TableChecksum(all.subspan(from, e.length)) : 0;
    WriteDirectoryEntry(out, e);
  }
  out.Bytes(all.data(), all.size());
  const auto v = out.view();
  return {v.begin(), v.end()};
}

std::vector<std::uint8_t> HeadBytes() {
  bytes::Writer w;
  w.U32(0x00010000);  // version
  w.U32(0x00010000);  // fontRevision
  w.U32(0);           // checkSumAdjustment
  w.U32(0x5F0F3CF5);  // magicNumber
  w.U16(0);           // flags
  w.U16(1000);        // unitsPerEm
  w.Zeros(16);        // created, modified
  w.Zeros(8);         // xMin, yMin, xMax, yMax
  w.U16(0);           // macStyle
  w.U16(8);           // lowestRecPPEM
  w.U16(2);           // fontDirectionHint
  w.U16(0);           // indexToLocFormat
  w.U16(0);           // glyphDataFormat
  const auto v = w.view();
  return {v.begin(), v.end()};
}

std::vector<std::uint8_t> MaxpBytes() { return {0x00, 0x00, 0x50, 0x00, 0x00, 0x00}; }

std::vector<std::uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace sfnt::testing
