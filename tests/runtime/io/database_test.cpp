#include "runtime/io/database.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/io/io_context.h"
#include "runtime/io/memory_streams.h"
#include "tests/runtime/io/stream_test_helpers.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::shared_ptr<HeapStream> HeapOf(const Bytes& bytes) {
  return HeapStream::Holding(bytes);
}

Bytes Contents(const HeapStream& s) {
  return Bytes(s.Bytes().begin(), s.Bytes().end());
}

Bytes Packed(const Bytes& data, int version) {
  auto file = std::make_shared<HeapStream>();
  DatabaseFilter filter;
  filter.BeginWrite(file);
  int32_t n = static_cast<int32_t>(data.size());
  filter.Write(n, data.data());
  filter.EndWrite(version);
  filter.Detach();
  return Contents(*file);
}

// Reads `n` object-stream bytes of a file.
Bytes Unpacked(const Bytes& file, int32_t n, DatabaseFilter& filter) {
  Bytes out(static_cast<size_t>(n));
  filter.BeginRead(HeapOf(file));
  filter.Read(n, out.data());
  return out;
}

// The object stream of a point (1.0, 2.0) of class 151 under id 0x1000.
const Bytes kPointStream = {0x51, 0x6C, 0x6D, 0x34, 0xAE, 0x93, 0x92, 0xCB, 0x00, 0x00, 0x10,
                            0x00, 0x00, 0x97, 0x09, 'Z',  'o',  'v',  'i',  'P',  'o',  'i',
                            'n',  't',  0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00};

TEST(DatabaseContainer, PointStreamPacksToTheKnownBytes) {
  Bytes expected = {0x43, 0x66, 0x66, 0x31, 0xBC, 0x99, 0x99, 0xCE,
                    0x00, 0x20, 0x00, 0x16, 0xFF, 0x27, 0xFF, 0x44};
  for (uint8_t b : kPointStream) {
    if (b != 0) expected.push_back(b);
  }
  ASSERT_EQ(expected.size(), 38u);
  EXPECT_EQ(Packed(kPointStream, 1), expected);

  DatabaseFilter filter;
  EXPECT_EQ(Unpacked(expected, 32, filter), kPointStream);
  EXPECT_TRUE(filter.Packed());
  EXPECT_EQ(filter.MarkerVersion(), 1);
  EXPECT_EQ(filter.DataLength(), 32);
  EXPECT_EQ(filter.GetPosition(), 32);
}

TEST(DatabaseContainer, VersionTwoKeepsTheCff2Marker) {
  Bytes file = Packed(kPointStream, 2);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "Cff2");
  DatabaseFilter filter;
  EXPECT_EQ(Unpacked(file, 32, filter), kPointStream);
  EXPECT_EQ(filter.MarkerVersion(), 2);
}

TEST(DatabaseContainer, ZeroBlockIsAllMask) {
  Bytes file = Packed(Bytes(16384, 0), 1);
  ASSERT_EQ(file.size(), 8u + 4 + 2048);
  EXPECT_EQ(file[8], 0x40);
  EXPECT_EQ(file[9], 0x00);
  EXPECT_EQ(file[10], 0x00);
  EXPECT_EQ(file[11], 0x00);
  EXPECT_EQ(Bytes(file.begin() + 12, file.end()), Bytes(2048, 0));
}

TEST(DatabaseContainer, ManyBlocksRoundTrip) {
  Bytes data(40000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (i % 7 == 0) ? 0 : uint8_t(i * 31);
  Bytes file = Packed(data, 1);
  // Two full blocks and one of 40000 - 32768 bytes.
  EXPECT_EQ(file[8], 0x40);
  DatabaseFilter filter;
  EXPECT_EQ(Unpacked(file, int32_t(data.size()), filter), data);
  EXPECT_EQ(filter.DataLength(), 40000);
  uint8_t more;
  int32_t one = 1;
  EXPECT_EQ(FailureOf([&] { filter.Read(one, &more); }), kErrShortRead) << "past the data";
}

TEST(DatabaseContainer, UnpackedFilesAreReadPlain) {
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes bad_complement = Packed(kPointStream, 1);
  bad_complement[5] ^= 0x01;
  Bytes zero_block = {0x43, 0x66, 0x66, 0x31, 0xBC, 0x99, 0x99, 0xCE, 0x00, 0x00, 0x00, 0x00};
  const Case cases[] = {{"no marker", kPointStream},
                        {"complement one bit off", bad_complement},
                        {"first block of n = 0", zero_block}};
  for (const Case& c : cases) {
    DatabaseFilter filter;
    EXPECT_EQ(Unpacked(c.file, 8, filter), Bytes(c.file.begin(), c.file.begin() + 8)) << c.what;
    EXPECT_FALSE(filter.Packed()) << c.what;
    EXPECT_EQ(filter.MarkerVersion(), 0) << c.what;
    EXPECT_EQ(filter.DataLength(), int32_t(c.file.size())) << c.what;
  }
}

TEST(DatabaseContainer, DamagedBlocksFailWithShortRead) {
  const Bytes good = Packed(kPointStream, 1);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"last block cut short", [](Bytes& f) { f.pop_back(); }},
      {"block header cut short", [](Bytes& f) { f.resize(10); }},
      {"n above 16384", [](Bytes& f) { f[8] = 0x40, f[9] = 0x01; }},
      {"k above n", [](Bytes& f) { f[11] = 0x21; }},
      {"mask names more bytes than k", [](Bytes& f) { f[13] = 0x2F; }},
      {"mask names fewer bytes than k", [](Bytes& f) { f[13] = 0x26; }},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    c.damage(file);
    DatabaseFilter filter;
    EXPECT_EQ(FailureOf([&] { Unpacked(file, 32, filter); }), kErrShortRead) << c.what;
  }
}

TEST(DatabaseContainer, MaskBitsBeyondTheDataAreIgnored) {
  Bytes data = {1, 0, 2};
  Bytes file = Packed(data, 1);
  ASSERT_EQ(file.size(), 8u + 4 + 1 + 2);
  EXPECT_EQ(file[12], 0xA0);
  file[12] |= 0x1F;  // bits 3..7 lie beyond n = 3
  DatabaseFilter filter;
  EXPECT_EQ(Unpacked(file, 3, filter), data);
}

// Blocks whose eight-byte groups are all zero, all set, mixed, and cut short at every tail
// length: the mask names exactly the non-zero bytes, they come out in order, the mask bits
// past the data keep what they held, and unpacking gives the block back.
// Each test runs both ways of packing: by the processor's byte shuffle and by word arithmetic.
TEST(DatabaseContainer, ZeroSuppressionOfEveryGroupKindAndTail) {
  for (bool shuffle : {true, false}) {
    SCOPED_TRACE(shuffle ? "byte shuffle" : "word arithmetic");
    Bytes block;
    for (int group = 0; group < 12; ++group) {
      for (int j = 0; j < 8; ++j) {
        const int kind = group % 4;  // 0 zeros, 1 all set, 2 alternating, 3 one byte set
        const bool set = kind == 1 || (kind == 2 && j % 2 == 0) || (kind == 3 && j == 5);
        block.push_back(set ? static_cast<uint8_t>(group * 8 + j + 1) : 0);
      }
    }
    for (int32_t n = 1; n <= static_cast<int32_t>(block.size()); ++n) {
      Bytes mask(static_cast<size_t>((n + 7) / 8), 0xFF);
      Bytes out(static_cast<size_t>(n), 0xEE);
      const int32_t k = PackNonZero(mask.data(), block.data(), out.data(), n, shuffle);
      Bytes expected;
      for (int32_t i = 0; i < n; ++i) {
        const bool bit = (mask[size_t(i >> 3)] & (0x80 >> (i & 7))) != 0;
        EXPECT_EQ(bit, block[size_t(i)] != 0) << "n " << n << " byte " << i;
        if (block[size_t(i)] != 0) expected.push_back(block[size_t(i)]);
      }
      if (n % 8 != 0) {
        EXPECT_EQ(mask.back() & (0xFF >> (n % 8)), 0xFF >> (n % 8)) << "n " << n;
      }
      ASSERT_EQ(k, static_cast<int32_t>(expected.size())) << "n " << n;
      EXPECT_EQ(Bytes(out.begin(), out.begin() + k), expected) << "n " << n;
      Bytes back(static_cast<size_t>(n), 0xEE);
      UnpackNonZero(mask.data(), out.data(), back.data(), n);
      EXPECT_EQ(back, Bytes(block.begin(), block.begin() + n)) << "n " << n;
    }
  }
}

// Every pattern of zero and non-zero bytes in an eight-byte group, with values that have only
// the top bit, only low bits or all bits set, behind a tail that shifts where the output starts:
// the mask and the non-zero bytes in order.
TEST(DatabaseContainer, ZeroSuppressionOfEveryZeroPattern) {
  for (bool shuffle : {true, false}) {
    SCOPED_TRACE(shuffle ? "byte shuffle" : "word arithmetic");
    Bytes block;
    for (int pattern = 0; pattern < 256; ++pattern) {
      for (int j = 0; j < 8; ++j) {
        const uint8_t values[] = {0x80, 0x01, 0xFF, 0x7F};
        block.push_back((pattern >> j) & 1 ? values[size_t(pattern + j) % 4] : 0);
      }
    }
    const auto n = static_cast<int32_t>(block.size());
    Bytes mask(size_t(n / 8), 0x5A);
    Bytes out(size_t(n), 0xEE);
    const int32_t k = PackNonZero(mask.data(), block.data(), out.data(), n, shuffle);
    Bytes expected;
    for (int32_t i = 0; i < n; ++i) {
      const bool bit = (mask[size_t(i >> 3)] & (0x80 >> (i & 7))) != 0;
      ASSERT_EQ(bit, block[size_t(i)] != 0) << "byte " << i;
      if (block[size_t(i)] != 0) expected.push_back(block[size_t(i)]);
    }
    ASSERT_EQ(k, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + k), expected);
  }
}

TEST(DatabaseContainer, MatchAltHeaderGivesTheMarkerPosition) {
  uint8_t header[8];
  ComplementSignature("Cff2", header);
  EXPECT_EQ(MatchAltHeader(header, {"Cff1", "Cff2"}), 2);
  EXPECT_EQ(MatchAltHeader(header, {"Qlm4"}), 0);
  header[7] ^= 0x80;
  EXPECT_EQ(MatchAltHeader(header, {"Cff1", "Cff2"}), 0);
  CopySignature("Qlm", header);
  EXPECT_EQ(Bytes(header, header + 8), (Bytes{'Q', 'l', 'm', 0, 'Q', 'l', 'm', 0}));
}

TEST(DatabaseContainer, CompressionSwitchWritesPlainDocumentsThatReadBack) {
  const Bytes data = {1, 0, 0, 2, 0, 3};
  SetDBCompression(false);
  const Bytes plain = Packed(data, 1);
  ResetIoContext();  // compression on again, as a fresh program has it
  EXPECT_EQ(plain, data) << "no marker, no blocks";
  DatabaseFilter filter;
  EXPECT_EQ(Unpacked(plain, 6, filter), data);
  EXPECT_FALSE(filter.Packed());
  EXPECT_NE(Packed(data, 1), data) << "packed again after the reset";
}

}  // namespace
