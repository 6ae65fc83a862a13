/*
 * Builds resource forks in memory, writes them to a stream and reads them back, comparing both the
 * objects and the raw bytes. WriteFork and ReadError carry most tests: the first turns a fork into
 * a stream, the second turns a refused read into its error code. Expected positions rest on one
 * layout: data area at 256, map right after it, type entries from map offset 30, then references,
 * then names. Forks that the writer would not produce come from patching single bytes, either in
 * HandMadeFork or in a stream already written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "mac/mac_error.h"
#include "mac/resource_fork.h"
#include "tests/mac/resource_types.h"

namespace mac {
namespace {

// Takes ints so that plain literals can be listed without a cast for each; every value is cut to
// its low 8 bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// Writes a fork at offset 0 of a fresh stream and answers the stream.
MacStream WriteFork(CResourceFork& fork) {
  MacStream stream;
  std::int32_t written = 0;
  // Write reports the length through its last argument, and starting at 0 in a fresh stream that
  // must equal the stream's size.
  fork.Write(stream, 0, written);
  EXPECT_EQ(written, stream.Size());
  return stream;
}

// Answers 0 when the fork is accepted. Only MacFileError is caught, so another exception type
// would fail the calling test instead of passing as a refusal.
long ReadError(MacStream& stream) {
  try {
    CResourceFork fork;
    fork.Read(stream, 0, static_cast<std::int32_t>(stream.Size()));
  } catch (const MacFileError& e) {
    return e.code;
  }
  return 0;
}

TEST(ResourceFork, EmptyForkStoresNoTypesAndReadsBackEmpty) {
  CResourceFork empty;
  MacStream stream = WriteFork(empty);
  // Without data the map begins at 256 and is just its 30 fixed bytes. The type count at offset 28
  // is stored less one, so no types gives 0xFFFF.
  bytes::Reader map(stream.View(256, 30));
  map.Seek(28);
  EXPECT_EQ(map.U16(), 0xFFFF);
  CResourceFork back;
  back.Read(stream, 0, static_cast<std::int32_t>(stream.Size()));
  EXPECT_EQ(back.CountTypes(), 0);
  EXPECT_EQ(back.ResourceCount(), 0);
}

TEST(ResourceFork, TypesSortAndDataKeepsTheOrderOfAddition) {
  CResourceFork fork;
  fork.NewResource(kNFNT, 300, Bytes({1, 1}), "Small");
  fork.NewResource(kFOND, 128, Bytes({2}), "Family");
  fork.NewResource(kNFNT, 200, Bytes({3, 3, 3}), "");
  MacStream stream = WriteFork(fork);

  // NFNT was added first, yet FOND comes first because types are ordered by value, not by
  // addition.
  ASSERT_EQ(fork.CountTypes(), 2);
  EXPECT_EQ(fork.TypeAt(0), kFOND);
  EXPECT_EQ(fork.TypeAt(1), kNFNT);
  // Data area in the order of addition: lengths 2, 1, 3.
  bytes::Reader data(stream.View(256, 4 + 2 + 4 + 1 + 4 + 3));
  EXPECT_EQ(data.U32(), 2u);
  data.Skip(2);
  EXPECT_EQ(data.U32(), 1u);
  data.Skip(1);
  EXPECT_EQ(data.U32(), 3u);

  CResourceFork back;
  back.Read(stream, 0, static_cast<std::int32_t>(stream.Size()));
  ASSERT_EQ(back.CountOfType(kNFNT), 2);
  EXPECT_EQ(back.ResourceOfType(kNFNT, 0)->GetID(), 200);  // sorted by ID within the type
  EXPECT_EQ(back.ResourceOfType(kNFNT, 1)->GetName(), "Small");
  EXPECT_EQ(back.ResourceOfType(kNFNT, 2), nullptr);
  CResource* unnamed = back.FindResource(kNFNT, 200);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->GetReference().nameOffset, kNoResourceName);
  unnamed->ReadData();
  EXPECT_EQ(unnamed->GetData(), Bytes({3, 3, 3}));
  // Reference lists follow the order of addition within a type: ID 300 first.
  bytes::Reader map(stream.View(256 + back.DataLength(), back.MapLength()));
  // Two type entries of 8 bytes follow offset 30, so the references start at 46. FOND has one
  // 12-byte reference, which puts the first NFNT reference at 58.
  map.Seek(30 + 2 * 8);
  EXPECT_EQ(map.I16(), 128);  // the FOND's entry
  map.Seek(30 + 2 * 8 + 12);
  EXPECT_EQ(map.I16(), 300);
  // The name list holds "Small" and "Family" only.
  EXPECT_EQ(back.MapLength(), 30 + 2 * 8 + 3 * 12 + 6 + 7);
}

// Taken as a signed number 0x8000 would be the lowest ID and sort first. Compared unsigned it is
// the greatest, so UniqueId goes on from it to 0x8001 rather than filling the gap at 503.
TEST(ResourceFork, LookupsCompareIdsUnsignedAndUniqueIdStartsAbove500) {
  CResourceFork fork;
  EXPECT_EQ(fork.UniqueId(), 501);
  fork.NewResource(kPOST, 501, Bytes({1}), "");
  fork.NewResource(kPOST, static_cast<std::int16_t>(0x8000), Bytes({2}), "");
  fork.NewResource(kPOST, 502, Bytes({3}), "");
  EXPECT_EQ(fork.CountOfType(kPOST), 3);
  EXPECT_EQ(fork.FindResource(kPOST, 501)->GetData(), Bytes({1}));
  EXPECT_EQ(fork.FindResource(kPOST, 0x8000)->GetData(), Bytes({2}));
  EXPECT_EQ(fork.ResourceOfType(kPOST, 2)->GetID(), static_cast<std::int16_t>(0x8000));  // last when unsigned
  EXPECT_EQ(fork.UniqueId(), 0x8001);
  EXPECT_EQ(fork.FindResource(kFOND, 501), nullptr);
  EXPECT_EQ(fork.CountOfType(kFOND), 0);
}

TEST(ResourceFork, MapOf4096BytesIsReadAnd4097Refused) {
  // 16 resources: a map of 30 + 8 + 16 × 12 = 230 bytes before the names; fifteen names of
  // 255 characters take 3840 bytes, the last one brings the map to the length wanted.
  for (const auto& [mapLength, expected] : {std::pair{4096, 0L}, std::pair{4097, kMacFileUnavailable}}) {
    CResourceFork fork;
    for (std::int16_t id = 1; id <= 15; ++id) fork.NewResource(kPOST, id, Bytes({0}), std::string(255, 'n'));
    // The last 1 is the name's own length byte: 4096 leaves a name of 25 characters, 4097 one of
    // 26.
    fork.NewResource(kPOST, 16, Bytes({0}), std::string(static_cast<std::size_t>(mapLength - 230 - 3840 - 1), 'n'));
    MacStream stream = WriteFork(fork);
    // Confirms the length arithmetic first, so that the result below can be put down to the limit.
    // Writing has no such limit here: the 4097-byte map is written and only reading refuses it.
    ASSERT_EQ(fork.MapLength(), mapLength);
    EXPECT_EQ(ReadError(stream), expected) << mapLength;
  }
}

// A well-formed fork with one 'POST' resource named "ab" and 2 data bytes, written by hand
// so that single fields can be damaged.
std::vector<std::uint8_t> HandMadeFork() {
  bytes::Writer w;
  w.U32(256), w.U32(256 + 6), w.U32(6), w.U32(30 + 8 + 12 + 3);
  w.Zeros(240);
  w.U32(2), w.U8(7), w.U8(9);                        // data area
  w.Zeros(16), w.U32(0), w.U16(0), w.U16(0);         // map header copy, handle, ref, attrs
  w.U16(28), w.U16(30 + 8 + 12), w.U16(0);           // type list, name list, one type
  w.U32(kPOST), w.U16(0), w.U16(10);                 // one resource, references at 28 + 10
  w.I16(501), w.U16(0), w.U8(0), w.U24(0), w.U32(0); // reference entry
  w.U8(2), w.Text("ab");                             // name list
  return w.Take();
}

TEST(ResourceFork, HostileMapsAreRefused) {
  {
    // The undamaged bytes must read correctly, or the refusals below could come from a mistake in
    // the hand-made fork.
    MacStream good(HandMadeFork());
    CResourceFork fork;
    fork.Read(good, 0, static_cast<std::int32_t>(good.Size()));
    ASSERT_EQ(fork.ResourceCount(), 1);
    EXPECT_EQ(fork.ResourceAt(0)->GetName(), "ab");
    fork.ResourceAt(0)->ReadData();
    EXPECT_EQ(fork.ResourceAt(0)->GetData(), Bytes({7, 9}));
  }
  // The data area is 6 bytes: a 4-byte length and 2 data bytes.
  const std::size_t map = 256 + 6;
  struct Case {
    const char* what;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
    long code;
  };
  // Each case overwrites one field at an absolute offset. Counts are stored less one, so 0xFFFF
  // means no resources and 5 means six types, whose 48 bytes overrun the 53-byte map. Name offset
  // 1 lands on the letter 'a', read as a length of 97. The map length 0x1001 also exceeds the 4096
  // limit, but the expected code is the one for a malformed fork.
  const Case cases[] = {
      {"map beyond the fork", 4, {0, 0, 0x10, 0}, kMacFileMalformed},
      {"map longer than the fork", 12, {0, 0, 0x10, 1}, kMacFileMalformed},
      {"type list outside the map", map + 24, {0x0F, 0xFF}, kMacFileMalformed},
      {"more types than the map holds", map + 28, {0, 5}, kMacFileMalformed},
      {"a type without resources", map + 30 + 4, {0xFF, 0xFF}, kMacFileMalformed},
      {"references outside the map", map + 30 + 6, {0x0F, 0x00}, kMacFileMalformed},
      {"name past the map", map + 30 + 8 + 2, {0, 1}, kMacFileMalformed},
      {"name length past the map", map + 50, {200}, kMacFileMalformed},
      {"data offset past the fork", map + 30 + 8 + 5, {0, 0x10, 0}, kMacFileMalformed},
      {"data length past the fork", 256, {0, 0, 1, 0}, kMacFileMalformed},
      {"short map", 12, {0, 0, 0, 20}, kMacFileMalformed},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = HandMadeFork();
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.at));
    MacStream stream(bytes);
    EXPECT_EQ(ReadError(stream), c.code) << c.what;
  }
  // A type listed twice.
  std::vector<std::uint8_t> twice = HandMadeFork();
  MacStream doubled(twice);
  CResourceFork fork;
  fork.Read(doubled, 0, static_cast<std::int32_t>(doubled.Size()));
  // The data is loaded and the resource given place 0 before the fork goes to a different stream;
  // the FOND added next takes place 1.
  fork.ResourceAt(0)->ReadData();
  fork.ResourceAt(0)->SetOrderNumber(0);
  fork.SetNextOrderNumber(1);
  fork.NewResource(kFOND, 1, Bytes({1}), "");
  MacStream rewritten = WriteFork(fork);
  std::vector<std::uint8_t> bytes = rewritten.bytes();
  const std::size_t mapAt = 256 + static_cast<std::size_t>(fork.DataLength());
  // FOND sorts before POST, so its entry is at map offset 30 and POST's at 38. Copying four bytes
  // replaces the type code and leaves count and reference offset intact.
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(mapAt + 30 + 8),
              4, bytes.begin() + static_cast<std::ptrdiff_t>(mapAt + 30));  // FOND becomes POST
  MacStream duplicate(bytes);
  EXPECT_EQ(ReadError(duplicate), kMacFileMalformed);
}

// A stored name has a single length byte, so 255 is the longest it can describe.
TEST(ResourceFork, LongNamesKeep255BytesAndOversizedOffsetsAreRefused) {
  CResourceFork fork;
  CResource* r = fork.NewResource(kPOST, 1, Bytes({1}), std::string(300, 'x'));
  EXPECT_EQ(r->GetName().size(), 255u);
  MacStream stream = WriteFork(fork);
  CResourceFork back;
  back.Read(stream, 0, static_cast<std::int32_t>(stream.Size()));
  EXPECT_EQ(back.ResourceAt(0)->GetName(), std::string(255, 'x'));

  // Data beyond the 24-bit offsets of the references cannot be written.
  CResourceFork big;
  // The first resource alone fills 0x1000000 bytes, so the second would start past 0xFFFFFF, the
  // greatest 24-bit offset.
  big.NewResource(kPOST, 1, std::vector<std::uint8_t>(0x1000000, 0), "");
  big.NewResource(kPOST, 2, Bytes({1}), "");
  MacStream out;
  std::int32_t written = 0;
  EXPECT_THROW(big.Write(out, 0, written), MacFileError);
}

}  // namespace
}  // namespace mac
