/*
 * Carries single tables and whole fonts between byte vectors and the library's streams. Writing
 * and reading a table both place it at offset 4, behind four filler bytes, and tell the table so
 * before it touches the stream. The fixture destroys the factory on both sides of a test.
 */
#include "tests/opentype/test_support.h"

#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "opentype/table_factory.h"

namespace otf::testing {

MemoryStream::MemoryStream() : stream(heap) {}

MemoryStream::MemoryStream(const std::vector<std::uint8_t>& bytes) : stream(heap) {
  stream.Write(bytes.data(), bytes.size());
  // Writing leaves the position at the end, and readers expect to begin at 0.
  stream.Seek(0);
}

std::vector<std::uint8_t> MemoryStream::Bytes() const {
  auto view = heap.Bytes();
  return {view.begin(), view.end()};
}

std::vector<std::uint8_t> WriteTableBytes(FontTable& table, bool expected) {
  MemoryStream m;
  // The length is passed explicitly because the filler consists of zero bytes.
  m.stream.Write("\0\0\0\0", 4);
  table.SetOffset(4);
  bool written = table.Write(m.stream);
  EXPECT_EQ(written, expected);
  if (!written) return {};
  std::vector<std::uint8_t> bytes = m.Bytes();
  // A table of 78 bytes has to leave 4 + 80 in the stream; the answer then drops both filler and
  // padding.
  EXPECT_EQ(bytes.size(), 4 + ((table.GetLength() + 3) & ~3u));  // padded to 4
  return {bytes.begin() + 4, bytes.begin() + 4 + table.GetLength()};
}

bool ReadTableBytes(FontTable& table, const std::vector<std::uint8_t>& bytes) {
  return ReadTableBytes(table, bytes, bytes::TableChecksum(bytes));
}

bool ReadTableBytes(FontTable& table, const std::vector<std::uint8_t>& bytes, std::uint32_t checkSum) {
  std::vector<std::uint8_t> file(4, 0);
  file.insert(file.end(), bytes.begin(), bytes.end());
  MemoryStream m(file);
  table.SetEntry(checkSum, 4, std::uint32_t(bytes.size()));
  return table.Read(m.stream);
}

void FactoryTest::SetUp() { TableFactory::Destroy(); }
void FactoryTest::TearDown() { TableFactory::Destroy(); }

// The caller makes sure that four bytes exist from offset on.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return bytes::LoadU32(bytes.data() + offset);
}

std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return bytes::LoadU16(bytes.data() + offset);
}

}  // namespace otf::testing
