/*
 * Reads an sfnt directory into table objects and writes those objects back as a new sfnt.
 * ReadDirectory records where each table lies in the source and parses 'head'; other tables stay
 * in the source until Write copies them. Tables reach the source and the default output through
 * their owner, so the owner and its source bytes must outlive them. Write lets each table put its
 * data and settle its checksum first, then fills in the directory, and last the 'head' adjustment,
 * which depends on everything else.
 */
#include "fontlib/formats/otf_font.h"

#include <algorithm>
#include <iterator>

#include "bytes/sfnt_checksum.h"
#include "bytes/tag.h"
#include "sfnt/table_directory.h"

namespace fontlib {

namespace {

constexpr uint32_t kMaxTables = 256;
constexpr uint8_t kEmptyGsub[16] = {0, 1, 0, 0, 0, 10, 0, 12, 0, 14, 0, 0, 0, 0, 0, 0};

// The order of table data in a written font; other tags follow every listed one.
constexpr const char* kDataOrder[] = {
    "head", "hhea", "vhea", "maxp", "OS/2", "gasp", "name", "cmap", "loca", "LTSH",
    "VDMX", "prep", "fpgm", "cvt ", "hmtx", "vmtx", "hdmx", "glyf", "post", "kern",
    "PCLT", "EBLC", "EBSC", "EBDT", "GDEF", "GPOS", "GSUB", "JSTF", "BASE", "DSIG",
};

// A listed tag gets its index, so "head" is 0 and "DSIG" 29; any other, such as "CFF ", gets 30
// and sorts last.
size_t DataRank(uint32_t tag) {
  for (size_t i = 0; i < std::size(kDataOrder); ++i) {
    if (bytes::Tag(kDataOrder[i]) == tag) return i;
  }
  return std::size(kDataOrder);
}

void PadOutput(bytes::Writer* out) {
  while (out->size() % 4 != 0) out->U8(0);
}

}  // namespace

// The offset counts from the start of the whole source, not from this font's offset table. With a
// source of 100 bytes, offset 90 and length 20 give 10 bytes, and Write adds the other 10 as
// zeros.
std::span<const uint8_t> OTF_TABLE::SourceBytes() const {
  if (owner == nullptr || !owner->hasSource || offset >= owner->source.size()) return {};
  return owner->source.subspan(offset, std::min<size_t>(length, owner->source.size() - offset));
}

bytes::Writer* OTF_TABLE::Output(bytes::Writer* out) const {
  if (out == nullptr && owner != nullptr) out = owner->output;
  if (out == nullptr) throw OT_EXCEPTION{kOtNoOutput};
  return out;
}

int32_t OTF_TABLE::Write(bytes::Writer* out) {
  if (owner == nullptr) throw OT_EXCEPTION{kOtNoOwner};
  if (state != kTableInSource) throw OT_EXCEPTION{kOtNotInSource};
  if (!owner->hasSource) throw OT_EXCEPTION{kOtNoSource};
  out = Output(out);
  // A table that reaches past the source's end is written at its full length, zero-filled.
  std::span<const uint8_t> bytes = SourceBytes();
  out->Bytes(bytes);
  out->Zeros(length - bytes.size());
  return 0;
}

void OTF_TABLE::WriteHeld(std::span<const uint8_t> bytes, bytes::Writer* out) {
  checksum = bytes::TableChecksum(bytes);
  Output(out)->Bytes(bytes);
}

OTF_BINARY_TABLE::OTF_BINARY_TABLE(uint32_t tableTag, std::vector<uint8_t> bytes) : OTF_TABLE(tableTag), data(std::move(bytes)) {
  length = static_cast<uint32_t>(data.size());
  state = kTableHeld;
}

// An empty table writes nothing and keeps checksum 0. Otherwise `length` limits what is written
// and is also what the directory records, so code that changes `data` must set it too.
int32_t OTF_BINARY_TABLE::Write(bytes::Writer* out) {
  if (owner == nullptr && out == nullptr) throw OT_EXCEPTION{kOtNoOwner};
  checksum = 0;
  if (data.empty() || length == 0) return 0;
  WriteHeld(std::span<const uint8_t>(data).first(std::min<size_t>(length, data.size())), out);
  return 0;
}

int32_t TABLE_HEAD::Read() {
  if (owner == nullptr) throw OT_EXCEPTION{kOtNoOwner};
  if (!owner->hasSource) throw OT_EXCEPTION{kOtNoSource};
  sfnt::ReadHead(SourceBytes(), fields);
  state = kTableHeld;
  return 0;
}

int32_t TABLE_HEAD::Write(bytes::Writer* out) {
  if (owner == nullptr) throw OT_EXCEPTION{kOtNoOwner};
  GetLength();
  bytes::Writer block;
  sfnt::HeadFields written = fields;
  // The table checksum is defined with this field as zero; a copy is changed so that the parsed
  // fields keep their value.
  written.checkSumAdjustment = 0;
  sfnt::WriteHead(block, written);
  out = Output(out);
  // Taken before the block is written, as an absolute position in the output; OTF_FONT::Write
  // patches the final adjustment there.
  owner->headAdjustmentPos = static_cast<uint32_t>(out->size() + sfnt::kHeadChecksumAdjustmentOffset);
  WriteHeld(block.view(), out);
  return 0;
}

std::unique_ptr<OTF_TABLE> OTF_FONT::CreateTable(uint32_t tag) {
  std::unique_ptr<OTF_TABLE> table;
  if (tag == bytes::Tag("head")) {
    table = std::make_unique<TABLE_HEAD>(tag);
  } else {
    table = std::make_unique<OTF_TABLE>(tag);
  }
  table->owner = this;
  return table;
}

int32_t OTF_FONT::ReadDirectory() {
  if (!hasSource) throw OT_EXCEPTION{kOtNoSource};
  const uint64_t size = source.size();
  if (start > size) throw OT_EXCEPTION{kOtBadDirectory};
  const std::span<const uint8_t> font = source.subspan(start);
  const sfnt::OffsetTable header = sfnt::ParseOffsetTable(font.first(std::min<size_t>(font.size(), sfnt::kOffsetTableSize)));
  if (header.numTables == 0 || header.numTables > kMaxTables) throw OT_EXCEPTION{kOtBadDirectory};
  const sfnt::TableDirectory directory =
      sfnt::ParseTableDirectory(header, font.subspan(std::min<size_t>(font.size(), sfnt::kOffsetTableSize)), size);
  for (const sfnt::DirectoryEntry& entry : directory.entries) {
    // Offset and length are each held to the file's size; their sum is not.
    if (entry.offset > size || entry.length > size) throw OT_EXCEPTION{kOtBadDirectory};
    std::unique_ptr<OTF_TABLE> table = CreateTable(entry.tag);
    if (!table) throw OT_EXCEPTION{kOtBadDirectory};
    table->checksum = entry.checksum;
    table->offset = entry.offset;
    table->length = entry.length;
    table->state = kTableInSource;
    tables.push_back(std::move(table));
  }
  // Tested after the loop, so the entries that could be read are already in `tables` when this
  // throws.
  if (directory.damage & sfnt::kDirectoryTruncated) throw OT_EXCEPTION{kOtBadDirectory};
  if (OTF_TABLE* head = FindTable(bytes::Tag("head"))) head->Read();
  return static_cast<int32_t>(tables.size());
}

int32_t OTF_FONT::FindTableIndex(uint32_t tag) const {
  for (size_t i = 0; i < tables.size(); ++i) {
    if (tables[i] && tables[i]->tag == tag) return static_cast<int32_t>(i);
  }
  return -1;
}

OTF_TABLE* OTF_FONT::FindTable(uint32_t tag) const {
  int32_t i = FindTableIndex(tag);
  return i < 0 ? nullptr : tables[static_cast<size_t>(i)].get();
}

void OTF_FONT::SortByTag() {
  // Each pointer is dereferenced, so null entries must be gone first, as Write sees to; tables
  // with equal tags keep their order.
  std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a->tag < b->tag; });
}

int32_t OTF_FONT::Write(int32_t forceCff) {
  std::erase(tables, nullptr);
  SortByTag();
  if (output == nullptr) throw OT_EXCEPTION{kOtNoOutput};
  const uint16_t count = static_cast<uint16_t>(std::min<size_t>(tables.size(), 0xFFFF));
  const uint32_t version = forceCff || FindTable(bytes::Tag("CFF ")) ? bytes::Tag("OTTO") : 0x00010000;
  const size_t base = output->size();
  // Space for the directory is reserved now and filled once offsets and checksums are known; 10
  // tables take 12 + 16 * 10 = 172 bytes.
  const size_t headerSize = sfnt::kOffsetTableSize + sfnt::kDirectoryEntrySize * count;
  output->Zeros(headerSize);
  std::vector<OTF_TABLE*> order;
  for (auto& table : tables) order.push_back(table.get());
  // Only this list of pointers follows the data order; `tables` stays sorted by tag, the order the
  // directory entries must have.
  std::stable_sort(order.begin(), order.end(), [](const OTF_TABLE* a, const OTF_TABLE* b) { return DataRank(a->tag) < DataRank(b->tag); });
  headAdjustmentPos = 0;
  for (OTF_TABLE* table : order) {
    const size_t at = output->size();
    OTF_FONT* tableOwner = table->owner;
    table->Write(output);
    table->offset = static_cast<uint32_t>(at - base);
    // A 'head' table owned by another font has noted the position in that font, so it is fetched
    // from there.
    if (table->tag == bytes::Tag("head") && tableOwner != nullptr && tableOwner != this) headAdjustmentPos = tableOwner->headAdjustmentPos;
    PadOutput(output);
  }
  bytes::Writer header;
  sfnt::WriteOffsetTable(header, version, count);
  uint32_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    const OTF_TABLE& t = *tables[i];
    sfnt::WriteDirectoryEntry(header, sfnt::DirectoryEntry{t.tag, t.checksum, t.offset, t.length, true});
    // With every table padded to 4 bytes, the table checksums plus the header's checksum make up
    // the sum of the whole font.
    total += t.checksum;
  }
  for (size_t i = 0; i < header.size(); ++i) output->SetUBigAt(base + i, header.bytes()[i], 1);
  // Zero means no 'head' position was noted; a real one is never 0, because the directory comes
  // first.
  if (headAdjustmentPos != 0) {
    total += bytes::TableChecksum(header.view());
    output->SetU32At(headAdjustmentPos, sfnt::ChecksumAdjustment(total));
  }
  return 0;
}

int32_t OTF_FONT::AddEmptyGsub() {
  if (FindTable(bytes::Tag("GPOS")) == nullptr || FindTable(bytes::Tag("GSUB")) != nullptr) return 0;
  auto gsub = std::make_unique<OTF_BINARY_TABLE>(bytes::Tag("GSUB"), NewEmptyGsub());
  gsub->owner = this;
  tables.push_back(std::move(gsub));
  return 1;
}

std::vector<uint8_t> NewEmptyGsub() { return std::vector<uint8_t>(std::begin(kEmptyGsub), std::end(kEmptyGsub)); }

}  // namespace fontlib
