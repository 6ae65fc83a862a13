/*
 * Checks the memory and file streams and the font tables that are written to and read from them.
 * Numbers go through a stream with the high byte first, at a position that reads and writes move
 * along. A memory stream either owns a growing buffer or works within a fixed one lent by the
 * caller. A table records its length and checksum when it is written, and reading compares the
 * bytes with the entry set beforehand, so setEntry has to come before read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "epar/font_table.h"
#include "epar/io_stream.h"

namespace epar {
namespace {

TEST(MemoryStreamTest, SeekAndReadStopAtTheEnd) {
  std::uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  auto s = IOMStream::newMemoryStream(bytes, 10u);
  // The position may stand right behind the last byte, where reads give nothing, but not beyond
  // it.
  EXPECT_TRUE(s->seek(10));
  std::uint8_t b;
  EXPECT_EQ(s->read(&b, 1), 0u);
  EXPECT_FALSE(s->seek(11));
  EXPECT_FALSE(s->seek(-1));
  EXPECT_TRUE(s->seek(8));
  std::uint32_t v;
  // Only two bytes remain from position 8, so the four-byte read fails.
  EXPECT_FALSE(s->readUInt32(v));
  EXPECT_TRUE(s->seek(0));
  EXPECT_TRUE(s->readUInt32(v));
  EXPECT_EQ(v, 0x01020304u);
}

TEST(MemoryStreamTest, OwnedBufferGrowsInPagesAndKeepsSize) {
  auto s = IOMStream::newMemoryStream();
  std::vector<std::uint8_t> data(5000, 0xAB);
  EXPECT_EQ(s->write(data.data(), 5000), 5000u);
  EXPECT_EQ(s->contentSize(), 5000u);
  // Capacity grows in steps of 4096, so 5000 bytes need two of them, 8192.
  EXPECT_EQ(s->capacity(), 8192u);
  ASSERT_TRUE(s->seek(4096));
  EXPECT_EQ(s->write("xyz", 3), 3u);
  EXPECT_EQ(s->contentSize(), 5000u);
  // Three bytes written at 4096 leave the position at 4099, which is where the high byte 0x12
  // lands.
  EXPECT_TRUE(s->writeUInt16(0x1234));
  // Detaching hands the buffer to the caller, who must free it, and leaves the stream closed.
  std::uint8_t* taken = s->detach();
  EXPECT_EQ(taken[4099], 0x12);
  std::free(taken);
  EXPECT_FALSE(s->isOpen());
}

TEST(MemoryStreamTest, AttachedBufferNeverGrows) {
  std::uint8_t bytes[8] = {};
  auto s = IOMStream::newMemoryStream(bytes, 8u);
  ASSERT_TRUE(s->seek(5));
  // From position 5 three of the eight bytes are left, so the write is cut to "abc" and returns 3.
  EXPECT_EQ(s->write("abcdef", 6), 3u);
  EXPECT_EQ(s->contentSize(), 8u);
  EXPECT_EQ(s->write("z", 1), 0u);
  EXPECT_EQ(bytes[7], 'c');
}

TEST(MemoryStreamTest, CopyToCopiesInChunksAndKeepsPosition) {
  std::vector<std::uint8_t> data(2500);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  auto source = IOMStream::newMemoryStream(data.data(), 2500u, true);
  source->seek(123);
  auto target = IOMStream::newMemoryStream();
  // The copy covers the stream from its start, not from position 123, and puts the position back
  // afterwards.
  EXPECT_TRUE(source->copyTo(target.get()));
  EXPECT_EQ(source->tell(), 123);
  ASSERT_EQ(target->contentSize(), 2500u);
  EXPECT_EQ(std::vector<std::uint8_t>(target->buffer(), target->buffer() + 2500), data);
  EXPECT_TRUE(source->copyTo(nullptr));
}

TEST(MemoryStreamTest, PrintfUsesTheHeapBeyondTheLocalBuffer) {
  // 4095 characters and their terminator make exactly 4096 bytes, and 4096 characters are the
  // first to need more. The terminator is not counted in the result.
  for (std::size_t n : {std::size_t{4095}, std::size_t{4096}, std::size_t{10000}}) {
    auto s = IOMStream::newMemoryStream();
    std::string text(n, 'q');
    EXPECT_EQ(s->printf("%s", text.c_str()), n);
    EXPECT_EQ(s->contentSize(), n);
  }
  auto s = IOMStream::newMemoryStream();
  EXPECT_EQ(s->printf(" %s=\"%d\"", "count", -1), 11u);
  EXPECT_EQ(s->writeString(nullptr), 0u);
}

TEST(FileStreamTest, ModesAndDirectory) {
  auto path = UString::newUString("/tmp/some dir/x.epar", false);
  auto s = IOFStream::newFileStream(path.get(), IOFStream::kWriteUpdate);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->mode(), "w+b");
  EXPECT_EQ(s->directory(), "/tmp/some dir/");
  EXPECT_FALSE(s->isOpen());
  EXPECT_EQ(s->tell(), -1);
  // 5 names no mode. The stream is still created, but its mode is empty and it won't open.
  auto noMode = IOFStream::newFileStream(path.get(), 5);
  EXPECT_EQ(noMode->mode(), "");
  EXPECT_FALSE(noMode->open());
  EXPECT_FALSE(IOFStream::newFileStream(UString::newUString("", false).get(), 0));
  EXPECT_FALSE(IOFStream::newFileStream(static_cast<std::FILE*>(nullptr)));
}

TEST(FileStreamTest, WritesReadsAndMeasuresAFile) {
  char name[] = "/tmp/epar-stream-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  auto path = UString::newUString(name, false);
  auto out = IOFStream::newFileStream(path.get(), IOFStream::kWriteUpdate);
  ASSERT_TRUE(out->open());
  EXPECT_TRUE(out->writeUInt32(0xCAFEF00D));
  // The size must include what was written while the file is still open.
  EXPECT_EQ(out->size(), 4);
  EXPECT_TRUE(out->close());
  auto in = IOFStream::newFileStream(path.get(), IOFStream::kRead);
  ASSERT_TRUE(in->open());
  std::uint32_t v = 0;
  EXPECT_TRUE(in->readUInt32(v));
  EXPECT_EQ(v, 0xCAFEF00Du);
  EXPECT_FALSE(in->readUInt32(v));
  EXPECT_EQ(in->size(), 4);
  in->close();
  std::remove(name);
}

TEST(FontTableTest, WritePadsToFourBytesAndChecksumsTheWords) {
  auto s = IOMStream::newMemoryStream();
  DefaultTable table;
  // The table lives on the stack. Its own reference keeps the count from falling to zero when a
  // holder comes and goes.
  table.addRef();
  std::vector<std::uint8_t> data(18);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  table.setData(data.data(), 18);
  table.setEntry(0, 0, 18);
  ASSERT_TRUE(table.write(*s));
  // The 18 bytes are padded with two zeros in the stream, while the table's length stays 18.
  EXPECT_EQ(s->contentSize(), 20u);
  EXPECT_EQ(table.length(), 18u);
  // The last word is made of the bytes 0x11 and 0x12 and the two padding zeros.
  std::uint32_t expected = 0x01020304 + 0x05060708 + 0x090A0B0C + 0x0D0E0F10 + 0x11120000;
  EXPECT_EQ(table.checksum(), expected);
  EXPECT_EQ(calcTableChecksum(*s, 0, 18), expected);
  EXPECT_EQ(s->tell(), 20);
}

TEST(FontTableTest, HeadChecksumLeavesOutTheAdjustment) {
  auto s = IOMStream::newMemoryStream();
  HEADTable head;
  head.addRef();
  head.setUnitsPerEm(2048);
  ASSERT_TRUE(head.write(*s));
  const std::uint32_t stored = head.checksum();
  // The adjustment is the third argument less the second, here 0x12345678. It is put into the
  // stream after the checksum was taken, so the checksum has to leave that field out to match on
  // reading.
  head.setCheckSumAdjustment(*s, 0x11111111, 0x11111111 + 0x12345678);
  EXPECT_EQ(head.checkSumAdjustment(), 0x12345678u);

  HEADTable back;
  back.addRef();
  back.setEntry(stored, 0, head.length());
  ASSERT_TRUE(back.read(*s));  // fetches the adjustment from offset 8 before comparing
  EXPECT_EQ(back.checkSumAdjustment(), 0x12345678u);
  EXPECT_EQ(back.unitsPerEm(), 2048);

  HEADTable wrong;
  wrong.addRef();
  wrong.setEntry(stored + 1, 0, head.length());
  EXPECT_FALSE(wrong.read(*s));
  HEADTable shortHead;
  shortHead.addRef();
  // A full head table takes 54 bytes, so an entry of 40 is refused.
  shortHead.setEntry(stored, 0, 40);
  EXPECT_FALSE(shortHead.read(*s));
}

TEST(FontTableTest, TagText) { EXPECT_EQ(tagText(kEparTag), "\"EPAR\""); }

}  // namespace
}  // namespace epar
