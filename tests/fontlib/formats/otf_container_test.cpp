// The sfnt container and the read cursor: directory limits, writing a whole font with its
// checksums, and reads past the end.
#include <gtest/gtest.h>

#include "bytes/sfnt_checksum.h"
#include "bytes/tag.h"
#include "fontlib/formats/otf_font.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

std::vector<uint8_t> Directory(uint16_t numTables) {
  bytes::Writer w;
  w.U32(0x00010000);
  w.U16(numTables);
  w.Zeros(6);
  for (uint16_t i = 0; i < numTables; ++i) {
    w.U32(0x41410000u + i);  // distinct tags
    w.U32(0);
    w.U32(0);
    w.U32(0);
  }
  return w.Take();
}

int32_t DirectoryCode(const std::vector<uint8_t>& file) {
  OTF_FONT font;
  font.SetSource(file);
  try {
    return font.ReadDirectory();
  } catch (const OT_EXCEPTION& e) {
    return e.code;
  }
}

TEST(OtfContainer, DirectoryLimits) {
  EXPECT_EQ(DirectoryCode(Directory(0)), kOtBadDirectory);
  EXPECT_EQ(DirectoryCode(Directory(257)), kOtBadDirectory);
  EXPECT_EQ(DirectoryCode(Directory(256)), 256);
  OTF_FONT none;
  EXPECT_THROW(none.ReadDirectory(), OT_EXCEPTION);
}

TEST(OtfContainer, WrittenFontSumsToTheMagicNumber) {
  const std::vector<uint8_t> file =
      quill::testing::ReadFileBytes("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf");
  OTF_FONT font;
  font.SetSource(file);
  ASSERT_GT(font.ReadDirectory(), 0);
  bytes::Writer out;
  font.output = &out;
  ASSERT_EQ(font.Write(0), 0);
  const std::vector<uint8_t>& written = out.bytes();
  EXPECT_EQ(bytes::TableChecksum(written), bytes::kSfntChecksumMagic);
  EXPECT_EQ(bytes::LoadU32(written.data()), bytes::Tag("OTTO"));
  for (const auto& table : font.tables) EXPECT_EQ(table->offset % 4, 0u);
  EXPECT_EQ(font.AddEmptyGsub(), 0);  // the font has both GPOS and GSUB
}

TEST(OtfContainer, ReadsPastTheEndThrow) {
  const uint8_t bytes[3] = {1, 2, 3};
  OT_BUFFER buffer;
  buffer.Init(bytes);
  EXPECT_EQ(buffer.ReadUShort(), 0x0102);
  EXPECT_THROW(buffer.ReadUShort(), OT_EXCEPTION);
  buffer.Seek(3);
  EXPECT_THROW(buffer.ReadByte(), OT_EXCEPTION);
  EXPECT_THROW(buffer.Seek(4), OT_EXCEPTION);
}

}  // namespace
}  // namespace fontlib::test
