/*
 * Checks the MacBinary container by writing files with CMacFile, looking at the raw bytes, and
 * opening them again. A typical test creates a file, adds forks, calls Close and then reads the
 * result with a second CMacFile, so writer and reader are tested against each other as well as
 * against fixed offsets. Hand-made headers cover the refusals. The update tests open an existing
 * file with OpenUpdate and check what Close leaves on disk, including when the open or the write
 * fails. Each test works in its own scratch directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes/reader.h"
#include "mac/mac_error.h"
#include "mac/mac_file.h"
#include "tests/support/test_files.h"
#include "tests/mac/resource_types.h"

namespace mac {
namespace {

using quill::testing::ReadFileBytes;
using quill::testing::ScratchDir;
using quill::testing::WriteFileBytes;

constexpr std::uint32_t kLWFN = FourCC("LWFN");

// 0x31C3 is the published check value of CRC-16/XMODEM for these nine digits. An empty input gives
// the starting value, 0.
TEST(MacBinary, CrcIsXmodem) {
  const std::string check = "123456789";
  EXPECT_EQ(MacBinaryCrc({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0x31C3);
  EXPECT_EQ(MacBinaryCrc({}), 0);
}

// The header takes 128 bytes and the 300 data bytes end at 428, so the fork is padded to 512,
// where the resource fork begins. That fork is padded to a multiple of 128 as well.
TEST(MacBinary, ForksArePaddedAndTheHeaderCarriesItsCrc) {
  ScratchDir dir;
  const std::string path = dir.Path("font.bin");
  {
    CMacFile file;
    file.Create(path, FourCC("ZTDK"), kLWFN);
    file.SetName("Font");
    file.NewDataFork()->SetData(std::vector<std::uint8_t>(300, 0xAA));
    auto* fork = static_cast<CResourceFork*>(file.NewResourceFork(false));
    fork->NewResource(kPOST, 501, {1, 0, 'x'}, "");
    ASSERT_TRUE(file.Close());
  }
  const auto bytes = ReadFileBytes(path);
  bytes::Reader header(bytes);
  // The data fork's length is at offset 83 and the resource fork's follows at 87, so two reads in
  // a row fetch both.
  header.Seek(83);
  EXPECT_EQ(header.U32(), 300u);
  const std::uint32_t resourceLength = header.U32();
  // Rounds up to whole 128-byte blocks: a length of 128 stays 128, while 129 becomes 256. The 512
  // before it is the header and the padded data fork.
  EXPECT_EQ(bytes.size(), 512 + (resourceLength + 127) / 128 * 128);
  // The MacBinary version the file was written with, followed by the lowest version a reader must
  // support.
  EXPECT_EQ(bytes[122], 130);
  EXPECT_EQ(bytes[123], 129);
  EXPECT_EQ((bytes[124] << 8) | bytes[125], MacBinaryCrc(std::span(bytes).first(124)));
  EXPECT_EQ(bytes[428], 0);  // padding after the data fork
  EXPECT_EQ(bytes[511], 0);

  CMacFile back;
  back.Open(path);
  EXPECT_EQ(back.GetName(), "Font");
  EXPECT_EQ(back.GetType(), kLWFN);
  EXPECT_EQ(back.ResourceStart(), 512);
  auto* fork = dynamic_cast<CResourceFork*>(back.GetResourceFork());
  ASSERT_NE(fork, nullptr);
  ASSERT_NE(fork->FindResource(kPOST, 501), nullptr);
  EXPECT_EQ(back.GetDataFork()->Data(), std::vector<std::uint8_t>(300, 0xAA));
}

// Data runs from 128 to 328 and is padded to 384; the 10 raw resource bytes end at 394 and are
// padded to 512. Both gaps must hold zeros.
TEST(MacBinary, DataAndRawResourceForkMakeA512ByteFile) {
  ScratchDir dir;
  const std::string path = dir.Path("raw.bin");
  CMacFile file;
  file.Create(path, 0, FourCC("FFIL"));
  file.NewDataFork()->SetData(std::vector<std::uint8_t>(200, 1));
  static_cast<CDataFork*>(file.NewResourceFork(true))->SetData(std::vector<std::uint8_t>(10, 2));
  ASSERT_TRUE(file.Close());
  const auto bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 512u);
  for (std::size_t i = 328; i < 384; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[384], 2);
  for (std::size_t i = 394; i < 512; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(MacBinary, DatesSurviveARoundTrip) {
  ScratchDir dir;
  const std::string path = dir.Path("dates.bin");
  CMacFile file;
  file.Create(path, 0, kLWFN);
  const std::time_t made = file.CreationDate();
  ASSERT_TRUE(file.Close());
  CMacFile back;
  back.Open(path);
  EXPECT_EQ(back.CreationDate(), made);
  EXPECT_EQ(back.ModificationDate(), made);
}

// Builds a header by hand with just a name, a type and a resource length; the rest, CRC and
// version included, stays zero. The length is stored high byte first: 1000 is 0x3E8, so byte 89 is
// 3 and byte 90 is 0xE8. fileSize is independent of it, which lets a case claim more than the file
// holds.
std::vector<std::uint8_t> MinimalFile(std::uint32_t resourceLength, std::size_t fileSize) {
  std::vector<std::uint8_t> bytes(fileSize, 0);
  bytes[1] = 4;
  std::copy_n("Name", 4, bytes.begin() + 2);
  std::copy_n("LWFN", 4, bytes.begin() + 65);
  bytes[87] = static_cast<std::uint8_t>(resourceLength >> 24);
  bytes[88] = static_cast<std::uint8_t>(resourceLength >> 16);
  bytes[89] = static_cast<std::uint8_t>(resourceLength >> 8);
  bytes[90] = static_cast<std::uint8_t>(resourceLength);
  return bytes;
}

// A file's bytes and the code opening it should fail with (0: it opens).
struct Case {
  const char* what;
  std::vector<std::uint8_t> bytes;
  long code;
};

TEST(MacBinary, HeadersAreCheckedBeforeUse) {
  ScratchDir dir;
  std::vector<Case> cases;
  // 128 header bytes plus 1000 fork bytes make exactly 1128, so the missing padding after the last
  // fork is tolerated. The next case needs 1129 bytes and is refused.
  cases.push_back({"valid, raw fork ends at the file's end", MinimalFile(1000, 1128), 0});
  cases.push_back({"fork one byte past the end", MinimalFile(1001, 1128), kMacFileMalformed});
  auto text = MinimalFile(0, 128);
  std::copy_n("TEXT", 4, text.begin() + 65);
  cases.push_back({"file type TEXT", text, kMacFileMalformed});
  auto longName = MinimalFile(0, 128);
  // One more than the 63 characters a name may have.
  longName[1] = 64;
  cases.push_back({"name of 64 characters", longName, kMacFileMalformed});
  auto colon = MinimalFile(0, 128);
  colon[3] = ':';
  cases.push_back({"':' in the name", colon, kMacFileMalformed});
  auto nul = MinimalFile(0, 128);
  nul[4] = 0;
  cases.push_back({"NUL in the name", nul, kMacFileMalformed});
  cases.push_back({"shorter than a header", MinimalFile(0, 127), kMacFileMalformed});
  // In 32 bits, 128 + 0xFFFFFFF0 wraps to 112, which would seem to fit in 200 bytes; the bounds
  // check must not be fooled by that.
  auto huge = MinimalFile(0xFFFFFFF0u, 200);
  cases.push_back({"fork length that wraps", huge, kMacFileMalformed});
  auto data = MinimalFile(0, 200);
  // Byte 86 is the lowest byte of the data fork's length. The fork would end at 328.
  data[86] = 200;  // data fork of 200 bytes in a 200-byte file
  cases.push_back({"data fork past the end", data, kMacFileMalformed});

  for (const Case& c : cases) {
    const std::string path = dir.Path("case.bin");
    WriteFileBytes(path, c.bytes);
    long code = 0;
    try {
      CMacFile file;
      file.Open(path);
      // Kept inside the try block so that a refusal counts whether it comes from Open or from
      // fetching the data fork.
      file.GetDataFork();
    } catch (const MacFileError& e) {
      code = e.code;
    }
    EXPECT_EQ(code, c.code) << c.what;
  }
  long missing = 0;
  try {
    CMacFile file;
    file.Open(dir.Path("absent.bin"));
  } catch (const MacFileError& e) {
    missing = e.code;
  }
  // A file that is absent reports a different code from one that is malformed, so callers can tell
  // the two apart.
  EXPECT_EQ(missing, kMacFileUnavailable);
}

// Shrinks one resource from 600 bytes to 1 and checks that the other resources keep their names,
// attributes and data. The final size check fails if the tail of the longer old file is left
// behind.
TEST(MacBinary, UpdateKeepsEveryResourceAndCutsStaleBytes) {
  ScratchDir dir;
  const std::string path = dir.Path("suitcase.bin");
  {
    CMacFile file;
    file.Create(path, FourCC("DMOV"), FourCC("FFIL"));
    auto* fork = static_cast<CResourceFork*>(file.NewResourceFork(false));
    fork->NewResource(FourCC("FOND"), 128, std::vector<std::uint8_t>(600, 5), "Family");
    CResource* strike = fork->NewResource(FourCC("NFNT"), 129, {1, 2, 3}, "Family 12");
    strike->SetAttributes(0x20);
    fork->NewResource(FourCC("NFNT"), 130, {4}, "");
    ASSERT_TRUE(file.Close());
  }
  {
    CMacFile file;
    file.OpenUpdate(path);
    auto* fork = static_cast<CResourceFork*>(file.GetResourceFork());
    // Drop most of the FOND's bytes: the rewritten file is shorter than the old one.
    fork->FindResource(FourCC("FOND"), 128)->SetData({9});
    ASSERT_TRUE(file.Close());
  }
  const auto bytes = ReadFileBytes(path);
  CMacFile back;
  back.Open(path);
  auto* fork = static_cast<CResourceFork*>(back.GetResourceFork());
  ASSERT_EQ(fork->ResourceCount(), 3);
  CResource* strike = fork->FindResource(FourCC("NFNT"), 129);
  ASSERT_NE(strike, nullptr);
  EXPECT_EQ(strike->GetName(), "Family 12");
  EXPECT_EQ(strike->GetAttributes(), 0x20);
  strike->ReadData();
  EXPECT_EQ(strike->GetData(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(back.ResourceStart()) +
                              (back.ResourceForkLength() + 127) / 128 * 128);
}

TEST(MacBinary, AnUpdateThatCannotBeWrittenLeavesTheFile) {
  ScratchDir dir;
  const std::string path = dir.Path("keep.bin");
  {
    CMacFile file;
    file.Create(path, 0, kLWFN);
    static_cast<CResourceFork*>(file.NewResourceFork(false))->NewResource(kPOST, 501, {1}, "");
    ASSERT_TRUE(file.Close());
  }
  const auto before = ReadFileBytes(path);
  CMacFile file;
  file.OpenUpdate(path);
  auto* fork = static_cast<CResourceFork*>(file.GetResourceFork());
  // 0x1000000 bytes is one more than the largest 24-bit offset, 0xFFFFFF. This resource can still
  // start low, but whatever follows it cannot be addressed, so Close has to return false and leave
  // the old bytes on disk.
  fork->NewResource(kPOST, 502, std::vector<std::uint8_t>(0x1000000, 0), "");
  fork->NewResource(kPOST, 503, {1}, "");  // its data offset no longer fits 24 bits
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(MacBinary, AFileThatDoesNotOpenForUpdateIsNeverWritten) {
  ScratchDir dir;
  const std::string text(300, 'x');
  std::vector<Case> cases;
  cases.push_back({"a text file", std::vector<std::uint8_t>(text.begin(), text.end()), kMacFileMalformed});
  // The same bytes open without error in HeadersAreCheckedBeforeUse, which never asks for the
  // resource fork. OpenUpdate refuses them because a fork of zeros is not a usable resource fork.
  cases.push_back({"a resource fork of zeros", MinimalFile(1000, 1128), kMacFileMalformed});
  cases.push_back({"a fork past the end", MinimalFile(1001, 1128), kMacFileMalformed});
  cases.push_back({"shorter than a header", MinimalFile(0, 100), kMacFileMalformed});
  for (const Case& c : cases) {
    // Runs each case with an explicit Close and with the destructor alone, since either could
    // write. After a failed open the object is back in kClosed, and Close returns true with
    // nothing to do.
    for (const bool closeExplicitly : {true, false}) {
      const std::string path = dir.Path("case.bin");
      WriteFileBytes(path, c.bytes);
      {
        CMacFile file;
        long code = 0;
        try {
          file.OpenUpdate(path);
        } catch (const MacFileError& e) {
          code = e.code;
        }
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(file.GetState(), CMacFile::kClosed) << c.what;
        EXPECT_FALSE(file.IsWritable()) << c.what;
        if (closeExplicitly) {
          EXPECT_TRUE(file.Close()) << c.what;
        }
      }  // the destructor closes too
      EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.what << (closeExplicitly ? ", closed" : ", destroyed");
    }
  }
}

// Taking a fork moves its ownership to the caller, yet Close must still write that fork's
// contents. Each combination starts from the file the previous one left, so a loss in one round
// would also show up in the next.
TEST(MacBinary, ForksHandedToTheCallerStayInTheFile) {
  ScratchDir dir;
  const std::string path = dir.Path("forks.bin");
  const std::vector<std::uint8_t> data(300, 0xAA);
  {
    CMacFile file;
    file.Create(path, 0, kLWFN);
    file.NewDataFork()->SetData(data);
    static_cast<CResourceFork*>(file.NewResourceFork(false))->NewResource(kPOST, 501, {1, 0, 'x'}, "");
    ASSERT_TRUE(file.Close());
  }
  const auto before = ReadFileBytes(path);
  for (const char* taken : {"data", "resource", "both"}) {
    {
      CMacFile file;
      file.OpenUpdate(path);
      std::unique_ptr<CDataFork> dataFork;
      std::unique_ptr<CMacFork> resourceFork;
      if (std::string(taken) != "resource") dataFork = file.TakeDataFork();
      if (std::string(taken) != "data") resourceFork = file.TakeResourceFork();
      if (dataFork) {
      EXPECT_EQ(dataFork->Data(), data) << taken;
    }
      ASSERT_TRUE(file.Close()) << taken;
    }
    EXPECT_EQ(ReadFileBytes(path).size(), before.size()) << taken;
    CMacFile back;
    ASSERT_NO_THROW(back.Open(path)) << taken;
    EXPECT_EQ(back.DataForkLength(), data.size()) << taken;
    EXPECT_EQ(back.GetDataFork()->Data(), data) << taken;
    auto* fork = dynamic_cast<CResourceFork*>(back.GetResourceFork());
    ASSERT_NE(fork, nullptr) << taken;
    CResource* post = fork->FindResource(kPOST, 501);
    ASSERT_NE(post, nullptr) << taken;
    post->ReadData();
    EXPECT_EQ(post->GetData(), (std::vector<std::uint8_t>{1, 0, 'x'})) << taken;
  }
}

// Creates files with names a header cannot carry and checks that GetName already shows the stored
// form before Close. Colons and backslashes become hyphens, a NUL ends the name, and 70 characters
// are cut to 63. Without such changes, Open would refuse some of these files.
TEST(MacBinary, NamesTheHeaderCannotHoldAreMadeSafe) {
  ScratchDir dir;
  struct Case {
    std::string given;
    std::string stored;
  };
  const Case cases[] = {
      {"Plain Name", "Plain Name"},
      {"Disk:Fonts", "Disk-Fonts"},
      {"back\\slash", "back-slash"},
      {std::string("cut\0here", 8), "cut"},
      {std::string(70, 'n'), std::string(63, 'n')},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Path("name.bin");
    {
      CMacFile file;
      file.Create(path, 0, kLWFN);
      file.SetName(c.given);
      EXPECT_EQ(file.GetName(), c.stored);
      ASSERT_TRUE(file.Close());
    }
    CMacFile back;
    ASSERT_NO_THROW(back.Open(path)) << c.stored;
    EXPECT_EQ(back.GetName(), c.stored);
  }
}

// Resources whose bytes were taken or released before Close keep their entry but are written with
// length 0. The third one checks that its data is still found once the two before it have shrunk.
TEST(MacBinary, ResourcesWithoutTheirDataAreWrittenEmpty) {
  ScratchDir dir;
  const std::string path = dir.Path("taken.bin");
  {
    CMacFile file;
    file.Create(path, 0, kLWFN);
    auto* fork = static_cast<CResourceFork*>(file.NewResourceFork(false));
    fork->NewResource(kPOST, 501, {1, 2, 3}, "");
    fork->NewResource(kPOST, 502, {4, 5}, "");
    fork->NewResource(kPOST, 503, {6, 7, 8, 9}, "");
    ASSERT_TRUE(file.Close());
  }
  {
    CMacFile file;
    file.OpenUpdate(path);
    auto* fork = static_cast<CResourceFork*>(file.GetResourceFork());
    // No ReadData comes before this, so OpenUpdate must already have loaded the bytes.
    EXPECT_EQ(fork->FindResource(kPOST, 501)->TakeData(), (std::vector<std::uint8_t>{1, 2, 3}));
    fork->FindResource(kPOST, 502)->ReleaseData();
    ASSERT_TRUE(file.Close());
  }
  CMacFile back;
  back.Open(path);
  auto* fork = static_cast<CResourceFork*>(back.GetResourceFork());
  const std::pair<std::int16_t, std::vector<std::uint8_t>> expected[] = {{501, {}}, {502, {}}, {503, {6, 7, 8, 9}}};
  for (const auto& [id, bytes] : expected) {
    CResource* r = fork->FindResource(kPOST, static_cast<std::uint16_t>(id));
    ASSERT_NE(r, nullptr) << id;
    EXPECT_EQ(r->DataLength(), static_cast<std::int32_t>(bytes.size())) << id;
    r->ReadData();
    EXPECT_EQ(r->GetData(), bytes) << id;
  }
}

}  // namespace
}  // namespace mac
