#include "opentype/io_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::MemoryStream;

// Records the size of every write it receives.
class ChunkRecorder : public IOStream {
 public:
  bool IsOpen() override { return true; }
  std::int64_t Tell() override { return std::int64_t(data.size()); }
  bool Seek(std::int64_t) override { return true; }
  std::int64_t Size() override { return std::int64_t(data.size()); }
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    chunks.push_back(count);
    data.append(static_cast<const char*>(buffer), count);
    return count;
  }
  std::vector<std::size_t> chunks;
  std::string data;
};

TEST(IOStream, IntegersAreBigEndianAndShortReadsFail) {
  MemoryStream m;
  EXPECT_TRUE(m.stream.WriteUInt16(0x1234));
  EXPECT_TRUE(m.stream.WriteUInt32(0xA1B2C3D4));
  EXPECT_TRUE(m.stream.WriteUInt8(0x7F));
  EXPECT_EQ(m.Bytes(), (std::vector<std::uint8_t>{0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4, 0x7F}));

  m.stream.Seek(0);
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint8_t u8 = 0;
  EXPECT_TRUE(m.stream.ReadUInt16(u16));
  EXPECT_TRUE(m.stream.ReadUInt32(u32));
  EXPECT_TRUE(m.stream.ReadUInt8(u8));
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(u32, 0xA1B2C3D4u);
  EXPECT_EQ(u8, 0x7F);

  m.stream.Seek(5);  // two bytes left
  EXPECT_FALSE(m.stream.ReadUInt32(u32));
}

TEST(IOStream, PrintfWritesLongTextsWhole) {
  MemoryStream m;
  std::string text(5000, 'x');
  EXPECT_EQ(m.stream.Printf("%s", text.c_str()), 5000u);
  EXPECT_EQ(m.Bytes().size(), 5000u);
  EXPECT_EQ(m.stream.Printf("%d-%s", 42, "ok"), 5u);
}

TEST(IOStream, CopyToGoesInChunksFromTheStartAndRestoresThePosition) {
  std::vector<std::uint8_t> bytes(2500);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7);
  MemoryStream m(bytes);
  m.stream.Seek(1234);
  ChunkRecorder out;
  EXPECT_TRUE(m.stream.CopyTo(&out));
  EXPECT_EQ(out.chunks, (std::vector<std::size_t>{1024, 1024, 452}));
  EXPECT_EQ(std::vector<std::uint8_t>(out.data.begin(), out.data.end()), bytes);
  EXPECT_EQ(m.stream.Tell(), 1234);
  EXPECT_TRUE(m.stream.CopyTo(nullptr));  // reads through only
  EXPECT_EQ(m.stream.Tell(), 1234);

  MemoryStream empty;
  ChunkRecorder none;
  EXPECT_TRUE(empty.stream.CopyTo(&none));
  EXPECT_TRUE(none.chunks.empty());
  EXPECT_EQ(empty.stream.Tell(), 0);
}

TEST(IOFStream, ModesDirectoriesAndClosedStreams) {
  testing::ScratchDir dir;
  IOFStream bad(dir.Path("x.bin").c_str(), 7);
  EXPECT_FALSE(bad.Open());
  IOFStream bare("font.otf", 0);
  EXPECT_STREQ(bare.Directory(), "");
  IOFStream nested("/tmp/fonts/font.otf", 0);
  EXPECT_STREQ(nested.Directory(), "/tmp/fonts/");

  char buffer[4];
  EXPECT_EQ(bad.Tell(), -1);
  EXPECT_EQ(bad.Size(), -1);
  EXPECT_EQ(bad.Read(buffer, 4), 0u);
  EXPECT_EQ(bad.Write("abcd", 4), 0u);
  EXPECT_FALSE(bad.Close());
}

TEST(IOFStream, ANewFileReplacesTheOldOneOnlyWhenClosed) {
  testing::ScratchDir dir;
  std::string path = dir.Path("font.otf");
  testing::WriteFileBytes(path, {1, 2, 3});
  {
    IOFStream out(path.c_str(), 4);
    ASSERT_TRUE(out.Open());
    EXPECT_TRUE(out.WriteUInt32(0xDEADBEEF));
    // Abandoned without Close: the old file stays.
  }
  EXPECT_EQ(testing::ReadFileBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
  {
    IOFStream out(path.c_str(), 4);
    ASSERT_TRUE(out.Open());
    EXPECT_TRUE(out.WriteUInt32(0xDEADBEEF));
    EXPECT_EQ(out.Size(), 4);
    EXPECT_TRUE(out.Close());
  }
  EXPECT_EQ(testing::ReadFileBytes(path), (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));

  IOFStream in(path.c_str(), 0);
  ASSERT_TRUE(in.Open());
  std::uint32_t v = 0;
  EXPECT_TRUE(in.Seek(0));
  EXPECT_TRUE(in.ReadUInt32(v));
  EXPECT_EQ(v, 0xDEADBEEFu);
  EXPECT_TRUE(in.Close());
  EXPECT_TRUE(in.Open());  // can be opened again
}

}  // namespace
}  // namespace otf
