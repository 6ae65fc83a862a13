/*
 * Reads and writes a whole sfnt font, leaving each table's bytes to an object chosen by tag. On
 * reading, the parsed directory gives each tag an object from the factory with its checksum,
 * offset and length, and a second pass reads the contents. On writing, each table first settles
 * its own offset, length and checksum, and the directory is filled in from these afterwards. The
 * "head" adjustment comes after that, because it depends on the sum over the whole file.
 */
#include "epar/font.h"

#include <algorithm>

#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"
#include "epar/epar_context.h"
#include "epar/epar_table.h"
#include "sfnt/table_directory.h"

namespace epar {

namespace {

constexpr std::uint32_t kOffsetTableSize = sfnt::kOffsetTableSize;
constexpr std::uint32_t kDirectoryEntrySize = sfnt::kDirectoryEntrySize;
constexpr std::uint32_t kChecksumTarget = bytes::kSfntChecksumMagic;

SmartPtr<FontTable> createEparTable() { return EPARTable::newEPARTable(); }
SmartPtr<FontTable> createHeadTable() { return SmartPtr<FontTable>(new HEADTable); }

}  // namespace

// ---- TableFactory ----

SmartPtr<TableFactory> TableFactory::GetEparTableFactory() {
  // A reference to the context's pointer, so the new factory is stored there and later calls find
  // it. Registering does not enable: until enableTable() is called for them, both tags still get
  // raw tables.
  TableFactory*& factory = Epar().tableFactory;
  if (!factory) {
    factory = new TableFactory;
    factory->addRef();  // the context's own reference
    factory->registerTableCreator(kEparTag, createEparTable);
    factory->registerTableCreator(kHeadTag, createHeadTable);
  }
  return SmartPtr<TableFactory>(factory);
}

bool TableFactory::registerTableCreator(std::uint32_t tag, Creator creator) {
  creators_[tag] = creator;
  return true;
}

void TableFactory::enableTable(std::uint32_t tag) {
  // A tag without a creator is ignored, and a tag enabled twice is listed once.
  if (!creators_.count(tag)) return;
  if (std::find(enabled_.begin(), enabled_.end(), tag) == enabled_.end()) enabled_.push_back(tag);
}

void TableFactory::disableTable(std::uint32_t tag) {
  enabled_.erase(std::remove(enabled_.begin(), enabled_.end(), tag), enabled_.end());
}

SmartPtr<FontTable> TableFactory::createTable(std::uint32_t tag) const {
  if (std::find(enabled_.begin(), enabled_.end(), tag) != enabled_.end()) {
    auto it = creators_.find(tag);
    if (it != creators_.end() && it->second) {
      // If the creator returns null, so does this method; the raw table is the fallback for tags
      // that are not enabled or have no creator.
      SmartPtr<FontTable> table = it->second();
      if (table) table->setTag(tag);
      return table;
    }
  }
  return DefaultTable::makeDefaultTable(tag);
}

// ---- Font ----

SmartPtr<Font> Font::newFont() { return SmartPtr<Font>(new Font); }

SmartPtr<FontTable> Font::getTable(std::uint32_t tag) const {
  auto it = tables_.find(tag);
  return it == tables_.end() ? SmartPtr<FontTable>() : it->second;
}

void Font::addTable(const SmartPtr<FontTable>& table) {
  if (!table) return;
  // Filed under the tag the table has now: a table already held for that tag is replaced, and a
  // later setTag() does not move it.
  tables_[table->tag()] = table;
}

bool Font::read(IOStream& stream) {
  std::uint16_t count = 0;
  // The directory is found at fixed offsets from the start, so the offset table is too.
  if (!stream.seek(0) || !stream.readUInt32(version_)) return false;
  if (!stream.readUInt16(count) || count == 0) return false;
  const std::int64_t size = stream.size();
  if (size <= 0) return false;
  const auto streamSize = static_cast<std::uint64_t>(size);
  const std::uint64_t directoryBytes = std::uint64_t{kDirectoryEntrySize} * count;
  // Checked before the allocation, so a large count in a short stream is turned down first. A
  // count of 10 needs 12 + 160 = 172 bytes.
  if (kOffsetTableSize + directoryBytes > streamSize) return false;
  std::vector<std::uint8_t> entries(directoryBytes);
  if (!stream.seek(kOffsetTableSize) ||
      stream.read(entries.data(), static_cast<std::uint32_t>(entries.size())) != entries.size())
    return false;
  sfnt::OffsetTable header;
  header.version = version_;
  header.numTables = count;
  const sfnt::TableDirectory directory = sfnt::ParseTableDirectory(header, entries, streamSize);
  directoryDamage_ = directory.damage;

  SmartPtr<TableFactory> factory = TableFactory::GetEparTableFactory();
  for (const sfnt::DirectoryEntry& e : directory.entries) {
    SmartPtr<FontTable> table = factory->createTable(e.tag);
    if (!table) continue;
    table->setEntry(e.checksum, e.offset, e.length);
    tables_[e.tag] = table;
  }

  // Tables lie inside the file and rarely share bytes, so together they never hold more
  // bytes than the file: this bounds what a hostile directory can make us allocate.
  std::uint64_t total = 0;
  for (const auto& [tag, table] : tables_) {
    // Added in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits and pass
    // the test below.
    const std::uint64_t end = std::uint64_t{table->offset()} + table->length();
    total += table->length();
    if (end > streamSize || total > streamSize) return false;
    if (!table->read(stream)) return false;
  }
  return true;
}

bool Font::write(IOStream& stream) {
  SmartPtr<FontTable> headTable = getTable(kHeadTag);
  // A font read while "head" was not enabled holds it as a DefaultTable; the cast then gives null
  // and nothing is written.
  auto* head = dynamic_cast<HEADTable*>(headTable.get());
  if (!head || stream.tell() != 0) return false;
  // Must come before the tables are written: both the "head" entry's checksum and the file sum are
  // taken with this field at zero.
  head->zeroCheckSumAdjustment();

  const auto n = static_cast<std::uint16_t>(tables_.size());
  bytes::Writer offsetTable;
  sfnt::WriteOffsetTable(offsetTable, version_, n);
  stream.write(offsetTable.view().data(), static_cast<std::uint32_t>(offsetTable.size()));
  const std::int64_t directory = stream.tell();
  // Four zero words keep the place of each 16-byte entry until the checksums and lengths are
  // known. With three tables the first one starts at 12 + 48 = 60.
  for (std::uint32_t i = 0; i < 4u * n; ++i) stream.writeUInt32(0);

  for (const auto& [tag, table] : tables_) {
    table->setOffset(static_cast<std::uint32_t>(stream.tell()));
    // A table that cannot be written would leave a stale directory entry: the file is not
    // a font then, and the caller must not keep it.
    if (!table->write(stream)) return false;
  }

  stream.seek(directory);
  bytes::Writer entries;
  for (const auto& [tag, table] : tables_)
    sfnt::WriteDirectoryEntry(entries, {tag, table->checksum(), table->offset(), table->length()});
  stream.write(entries.view().data(), static_cast<std::uint32_t>(entries.size()));

  const std::int64_t end = stream.size();
  const std::uint32_t sum = calcTableChecksum(stream, 0, static_cast<std::uint32_t>(end));
  head->setCheckSumAdjustment(stream, sum, kChecksumTarget);
  stream.seek(end);
  static const std::uint8_t kZeros[3] = {0, 0, 0};
  // A size of 1002 gets 4 - 2 = 2 zeros. The test keeps a multiple of four from asking for 4 bytes
  // out of an array of 3.
  if (end % 4 != 0) stream.write(kZeros, static_cast<std::uint32_t>(4 - end % 4));
  return true;
}

}  // namespace epar
