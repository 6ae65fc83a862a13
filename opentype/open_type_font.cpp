#include "opentype/open_type_font.h"

#include <vector>

#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"
#include "opentype/font_table.h"
#include "opentype/head_table.h"
#include "opentype/helpers.h"
#include "opentype/table_factory.h"
#include "sfnt/table_directory.h"

namespace otf {

namespace {
constexpr std::uint32_t kOffsetTableSize = sfnt::kOffsetTableSize;
constexpr std::uint32_t kEntrySize = sfnt::kDirectoryEntrySize;
constexpr std::uint32_t kHeadTag = MakeTag("head");
}  // namespace

OpenTypeFont::~OpenTypeFont() { TableFactory::Destroy(); }

bool OpenTypeFont::ReadDirectory(IOStream& stream, std::uint16_t count, bool raw) {
  std::int64_t size = stream.Size();
  std::vector<std::uint8_t> entries;
  if (size < 0 || !stream.ReadRange(kOffsetTableSize, std::uint64_t(kEntrySize) * count, entries)) {
    return false;
  }
  sfnt::OffsetTable header;
  header.version = version_;
  header.numTables = count;
  const sfnt::TableDirectory directory = sfnt::ParseTableDirectory(header, entries, std::uint64_t(size));
  directoryDamage_ = directory.damage;
  // Each table must lie wholly inside the stream.
  if (!directory.AllInBounds()) return false;
  TableFactory& factory = TableFactory::Instance();
  for (const sfnt::DirectoryEntry& e : directory.entries) {
    // A table starting at or running to the stream's end is refused as well.
    if (e.offset >= std::uint64_t(size) || e.length >= std::uint64_t(size)) return false;
    FontTable* table = factory.CreateTable(e.tag, raw && e.tag != kHeadTag);
    if (table != nullptr) table->SetEntry(e.checksum, e.offset, e.length);
  }
  return true;
}

bool OpenTypeFont::Read(IOStream& stream) {
  TableFactory& factory = TableFactory::Instance();
  stream.Seek(0);
  std::uint32_t version = 0;
  std::uint16_t count = 0;
  if (!stream.ReadUInt32(version) || version != kVersionOTTO) return false;
  if (!stream.ReadUInt16(count) || count > kMaxTables) return false;
  version_ = version;
  if (!ReadDirectory(stream, count, false)) return false;

  std::uint32_t required = 0;
  const std::uint32_t* requiredTags = FontInfo::Instance().RequiredTags(&required);
  Progress::Instance().Open(std::int32_t(required));
  for (std::uint32_t i = 0; i < required; ++i) {
    if (FontTable* table = factory.GetTable(requiredTags[i], false)) table->Read(stream);
    Progress::Instance().Advance(1);
  }
  std::uint32_t optional = 0;
  const std::uint32_t* optionalTags = FontInfo::Instance().OptionalTags(&optional);
  for (std::uint32_t i = 0; i < optional; ++i) {
    if (FontTable* table = factory.GetTable(optionalTags[i], false)) table->Read(stream);
  }
  return true;
}

bool OpenTypeFont::ReadRaw(IOStream& stream) {
  TableFactory& factory = TableFactory::Instance();
  stream.Seek(0);
  std::uint32_t version = 0;
  std::uint16_t count = 0;
  if (!stream.ReadUInt32(version) || !stream.ReadUInt16(count)) return false;
  if (count > kMaxRawTables) return false;
  version_ = version;
  if (!ReadDirectory(stream, count, true)) return false;
  std::vector<std::uint32_t> tags;
  factory.SortedTags(tags);
  for (std::uint32_t tag : tags) {
    FontTable* table = factory.GetTable(tag, false);
    if (table == nullptr || !table->Read(stream)) return false;
  }
  return true;
}

bool OpenTypeFont::Write(IOStream& stream) {
  TableFactory& factory = TableFactory::Instance();
  auto* head = dynamic_cast<HEADTable*>(factory.GetTable(kHeadTag, false));
  if (head == nullptr) return false;
  std::vector<std::uint32_t> tags;
  factory.SortedTags(tags);

  bytes::Writer header;
  sfnt::WriteOffsetTable(header, version_, std::uint16_t(tags.size()));
  header.Zeros(kEntrySize * tags.size());
  if (!header.ok() || !stream.Seek(0) || !stream.WriteBytes(header.view())) return false;

  // The head table is summed, in its entry and in the whole file, with a zero adjustment.
  head->ZeroCheckSumAdjustment();
  bytes::Writer directory;
  for (std::uint32_t tag : tags) {
    FontTable* table = factory.GetTable(tag, false);
    std::int64_t offset = stream.Tell();
    if (offset < 0 || offset > INT32_MAX) return false;
    table->SetOffset(std::uint32_t(offset));
    if (!table->Write(stream)) return false;
    sfnt::WriteDirectoryEntry(directory, {tag, table->GetChecksum(), table->GetOffset(), table->GetLength()});
  }
  if (!stream.Seek(kOffsetTableSize) || !stream.WriteBytes(directory.view())) return false;

  // Every table starts on a 4-byte boundary and its padding is zero, so the sum of the whole
  // font is the sum of its offset table and directory plus the tables' checksums.
  std::uint32_t fileSum = bytes::TableChecksum(header.view().first(kOffsetTableSize)) +
                          bytes::TableChecksum(directory.view());
  for (std::uint32_t tag : tags) fileSum += factory.GetTable(tag, false)->GetChecksum();
  return head->SetCheckSumAdjustment(stream, fileSum, bytes::kSfntChecksumMagic);
}

}  // namespace otf
