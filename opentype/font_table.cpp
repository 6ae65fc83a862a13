#include "opentype/font_table.h"

#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"

namespace otf {

std::uint32_t CalcTableChecksum(IOStream& stream, std::uint32_t offset, std::uint32_t length) {
  std::vector<std::uint8_t> bytes;
  if (!stream.ReadRange(offset, length, bytes)) return 0;
  return bytes::TableChecksum(bytes);
}

void FontTable::SetEntry(std::uint32_t checkSum, std::uint32_t offset, std::uint32_t length) {
  checkSum_ = checkSum;
  offset_ = offset;
  length_ = length;
}

bool FontTable::VerifyChecksum(std::span<const std::uint8_t>, std::uint32_t sum) {
  return sum == checkSum_;
}

bool FontTable::LoadTable(IOStream& stream, std::vector<std::uint8_t>& table) {
  table.clear();
  if (offset_ == 0 && length_ == 0) return false;
  if (!stream.ReadRange(offset_, length_, table)) return false;
  // The sum covers the table's own bytes with zeros after a final partial word, as every
  // other tool sums it, whatever bytes follow the table in the file.
  if (!VerifyChecksum(table, bytes::TableChecksum(table))) {
    table.clear();
    return false;
  }
  stream.Seek(offset_);
  return true;
}

bool FontTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  return LoadTable(stream, table);
}

bool FontTable::Write(IOStream& stream) {
  if (offset_ == 0) return false;
  std::int64_t end = stream.Tell();
  if (end < std::int64_t(offset_) || end - offset_ > UINT32_MAX) return false;
  length_ = std::uint32_t(end - offset_);
  static constexpr std::uint8_t kZeros[3] = {};
  std::size_t pad = (4 - length_ % 4) % 4;
  if (pad != 0 && stream.Write(kZeros, pad) != pad) return false;
  checkSum_ = CalcTableChecksum(stream, offset_, length_);
  return true;
}

bool FontTable::WriteTable(IOStream& stream, const bytes::Writer& table) {
  return table.ok() && WriteTable(stream, table.view());
}

bool FontTable::WriteTable(IOStream& stream, std::span<const std::uint8_t> table) {
  if (offset_ == 0 || table.size() > UINT32_MAX) return false;
  if (!table.empty() && !stream.WriteBytes(table)) return false;
  length_ = std::uint32_t(table.size());
  static constexpr std::uint8_t kZeros[3] = {};
  std::size_t pad = (4 - length_ % 4) % 4;
  if (pad != 0 && stream.Write(kZeros, pad) != pad) return false;
  checkSum_ = bytes::TableChecksum(table);
  return true;
}

bool DefaultTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  if (!hasData_) {
    data_ = std::move(table);
    hasData_ = true;
  }
  return true;
}

bool DefaultTable::Write(IOStream& stream) {
  if (!hasData_) {
    data_.assign(GetLength(), 0);
    hasData_ = true;
  }
  return WriteTable(stream, data_);
}

bool DefaultTable::SetData(const std::uint8_t* data, std::uint32_t size) {
  if (data == nullptr && size != 0) return false;
  data_.assign(data, data + size);
  hasData_ = true;
  return true;
}

}  // namespace otf
