// A whole sfnt font file: the offset table, the table directory and, through the tables of
// the table factory, the tables themselves. The font's tables live in the factory for as
// long as the font object exists; destroying the font destroys them.
#pragma once

#include <cstdint>

#include "opentype/io_stream.h"

namespace otf {

class OpenTypeFont {
 public:
  static constexpr std::uint32_t kVersionOTTO = 0x4F54544F;
  // Read refuses directories with more tables than this.
  static constexpr std::uint16_t kMaxTables = 255;
  // ReadRaw refuses directories with more tables than this.
  static constexpr std::uint16_t kMaxRawTables = 1024;

  OpenTypeFont() = default;
  virtual ~OpenTypeFont();
  OpenTypeFont(const OpenTypeFont&) = delete;
  OpenTypeFont& operator=(const OpenTypeFont&) = delete;

  // Reads an OpenType font with PostScript outlines into typed tables. False for another
  // flavour, too many tables or a directory entry outside the stream; single tables that do
  // not read keep their defaults and do not change the result.
  virtual bool Read(IOStream& stream);
  // Reads any sfnt font: 'head' typed, every other table raw. False when a table is missing
  // from the stream or its checksum does not match. The stream is not changed.
  virtual bool ReadRaw(IOStream& stream);
  // Writes every table of the factory as a font at the stream's position 0, in ascending tag
  // order, and sets the whole-file checksum adjustment. False without a 'head' table or
  // when a table could not be written.
  virtual bool Write(IOStream& stream);

  std::uint32_t GetVersion() const { return version_; }
  // What the last read found wrong in the table directory (sfnt::DirectoryDamage bits): a
  // tag listed twice keeps its first entry; overlapping tables are read as they are.
  std::uint32_t GetDirectoryDamage() const { return directoryDamage_; }
  void SetVersion(std::uint32_t version) { version_ = version; }

 private:
  // Reads the directory of `count` entries; false when an entry lies outside the stream.
  bool ReadDirectory(IOStream& stream, std::uint16_t count, bool raw);

  std::uint32_t version_ = kVersionOTTO;
  std::uint32_t directoryDamage_ = 0;
};

}  // namespace otf
