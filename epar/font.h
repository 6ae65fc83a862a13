// An sfnt font file held as its version and its tables, read and written table by table,
// and the program-wide factory deciding which class holds a table of a given tag.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "epar/font_table.h"
#include "epar/io_stream.h"
#include "epar/object.h"

namespace epar {

class TableFactory : public Object {
 public:
  using Creator = SmartPtr<FontTable> (*)();

  const char* className() const override { return "TableFactory"; }

  // The program's factory, made on first use with the "EPAR" and "head" creators
  // registered, and kept until the program ends.
  static SmartPtr<TableFactory> GetEparTableFactory();

  bool registerTableCreator(std::uint32_t tag, Creator creator);
  void enableTable(std::uint32_t tag);
  void disableTable(std::uint32_t tag);
  void disableAllTables() { enabled_.clear(); }
  const std::vector<std::uint32_t>& enabledTables() const { return enabled_; }
  // A table of the enabled class for the tag, otherwise a raw table keeping the bytes.
  SmartPtr<FontTable> createTable(std::uint32_t tag) const;

 private:
  std::map<std::uint32_t, Creator> creators_;
  std::vector<std::uint32_t> enabled_;
};

class Font : public Object {
 public:
  using TableMap = std::map<std::uint32_t, SmartPtr<FontTable>>;

  const char* className() const override { return "Font"; }
  static SmartPtr<Font> newFont();

  // Reads the offset table, the directory and every table through the factory. False when
  // the directory or a table does not lie within the stream, or a table fails its checks.
  virtual bool read(IOStream& stream);
  // Writes the font from position 0 with tables in ascending tag order, each on a 4-byte
  // boundary, and sets the "head" checksum adjustment. False without a "head" table, when
  // the stream is not at position 0, or when a table cannot be written.
  virtual bool write(IOStream& stream);

  SmartPtr<FontTable> getTable(std::uint32_t tag) const;
  void addTable(const SmartPtr<FontTable>& table);
  void removeTable(std::uint32_t tag) { tables_.erase(tag); }
  const TableMap& tables() const { return tables_; }
  std::uint32_t version() const { return version_; }
  // What the last read found wrong in the table directory (sfnt::DirectoryDamage bits): a
  // tag listed twice keeps its first entry; overlapping tables are read as they are.
  std::uint32_t directoryDamage() const { return directoryDamage_; }
  void setVersion(std::uint32_t version) { version_ = version; }

 private:
  std::uint32_t version_ = 0;
  std::uint32_t directoryDamage_ = 0;
  TableMap tables_;
};

}  // namespace epar
