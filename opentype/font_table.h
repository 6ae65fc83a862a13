// A table of an sfnt font: its directory entry and the work common to all tables. Reading
// locates the table in the stream, checks that it lies inside the stream, loads its bytes
// and checks its checksum; a derived table then parses only those bytes, so no parser can
// reach past its own table. Writing lays a table's bytes out in memory first; the finishing
// step writes them at the table's offset, pads them to 4 bytes and records the length and
// checksum.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bytes/tag.h"
#include "opentype/io_stream.h"

#include "opentype/byte_layer_fwd.h"

namespace otf {

// Four ASCII characters packed most significant first ('head' = 0x68656164).
constexpr std::uint32_t MakeTag(const char (&text)[5]) { return bytes::Tag(text); }

// The sum of the big-endian words of [offset, offset + length) of the stream, the last
// partial word padded with zeros; the position is restored. 0 when the range is not in
// the stream.
std::uint32_t CalcTableChecksum(IOStream& stream, std::uint32_t offset, std::uint32_t length);

class FontTable {
 public:
  explicit FontTable(std::uint32_t tag) : tag_(tag) {}
  virtual ~FontTable() = default;
  FontTable(const FontTable&) = delete;
  FontTable& operator=(const FontTable&) = delete;

  virtual void SetEntry(std::uint32_t checkSum, std::uint32_t offset, std::uint32_t length);
  // Whether `sum`, computed over the table's bytes, matches the stored checksum.
  virtual bool VerifyChecksum(std::span<const std::uint8_t> table, std::uint32_t sum);
  // Locates and checks the table; derived tables call it through LoadTable and parse.
  virtual bool Read(IOStream& stream);
  // The finishing step after a table's bytes were written at its offset (see above).
  virtual bool Write(IOStream& stream);
  // The table as feature-file text; nothing by default.
  virtual bool WriteFeatureText(IOStream& stream) { return true; }

  std::uint32_t GetTag() const { return tag_; }
  std::uint32_t GetChecksum() const { return checkSum_; }
  void SetChecksum(std::uint32_t sum) { checkSum_ = sum; }
  std::uint32_t GetOffset() const { return offset_; }
  void SetOffset(std::uint32_t offset) { offset_ = offset; }
  std::uint32_t GetLength() const { return length_; }

 protected:
  // The table's bytes, read from the stream and checked; false (and nothing loaded) for an
  // entry with offset and length 0, a range outside the stream, or a wrong checksum.
  bool LoadTable(IOStream& stream, std::vector<std::uint8_t>& table);
  // Writes the bytes a derived table laid out at the stream position, which must be the
  // table's offset, and finishes as Write does; false when the writer refused a value.
  bool WriteTable(IOStream& stream, const bytes::Writer& table);
  bool WriteTable(IOStream& stream, std::span<const std::uint8_t> table);

 private:
  std::uint32_t tag_;
  std::uint32_t checkSum_ = 0;
  std::uint32_t offset_ = 0;
  std::uint32_t length_ = 0;
};

// A table kept as raw bytes.
class DefaultTable : public FontTable {
 public:
  using FontTable::FontTable;
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;

  bool SetData(const std::uint8_t* data, std::uint32_t size);
  const std::vector<std::uint8_t>& GetData() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
  bool hasData_ = false;
};

}  // namespace otf
