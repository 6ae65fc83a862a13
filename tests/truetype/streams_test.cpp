// The font-file streams (memory, file handle, buffered window, LWFN resources) and the file
// utilities around the files the library writes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "mac/mac_error.h"
#include "mac/mac_file.h"
#include "mac/resource_fork.h"
#include "tests/support/test_files.h"
#include "truetype/file_utils.h"
#include "truetype/ttf_file.h"
#include "truetype/ttf_file_handle.h"
#include "truetype/ttf_file_lwfn.h"

namespace truetype {
namespace {

using quill::testing::ScratchDir;

// Values wrap at 256, so byte 1000 is 1000 - 3 * 256 = 232.
std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), uint8_t{0});
  return v;
}

TEST(RamStream, CallerBlockIsNeverGrownAndSeeksAreClamped) {
  std::vector<uint8_t> block(100, 7);
  TTF_FILE_RAM s(block.data(), 100);
  const uint8_t ten[10] = {};
  // Only five bytes remain from here, and the write of ten must be refused whole, not cut to five.
  EXPECT_EQ(s.Seek(95, 0), 95);
  EXPECT_EQ(s.Write(ten, 10), 0);
  EXPECT_EQ(s.State(), -1);
  EXPECT_EQ(block[95], 7);  // nothing written
  // A second stream over the same block, because the first one is now in its error state.
  TTF_FILE_RAM t(block.data(), 100);
  // Origin 2 counts from the end. Position 100 is clamped to 99, so this stream never stands
  // behind its last byte.
  EXPECT_EQ(t.Seek(0, 2), 99);
  EXPECT_EQ(t.Seek(-4, 2), 96);  // counted from the end of the data
  EXPECT_EQ(t.Seek(500, 0), 99);
  EXPECT_EQ(t.Seek(-5, 0), 0);
  // The result is 0 because the seek before it left the position there.
  EXPECT_EQ(t.Seek(3, 7), 0);  // an unknown origin keeps the position
}

TEST(RamStream, OwnedBlockGrowsByTheStepOrTheWriteAndNeverShowsOldHeapBytes) {
  TTF_FILE_RAM s(16);
  EXPECT_EQ(s.Capacity(), 16);
  const auto twenty = Counting(20);
  EXPECT_EQ(s.Write(twenty.data(), 20), 20);
  // 20 bytes do not fit in 16, and the growth is the 4096 step because the write is smaller than
  // that.
  EXPECT_EQ(s.Capacity(), 16 + 4096);
  const auto big = Counting(10000);
  EXPECT_EQ(s.Write(big.data(), 10000), 10000);
  // This write is larger than the step, so the block grows by its full 10000 bytes.
  EXPECT_EQ(s.Capacity(), 16 + 4096 + 10000);
  EXPECT_EQ(s.GetLength(), 10020);
  // Reads reach up to the capacity and raise the length; the bytes past the data are zero.
  std::vector<uint8_t> tail(200, 0xEE);
  // The read starts at 10020, where the data ends, and stays well inside the capacity of 14112.
  EXPECT_EQ(s.Read(tail.data(), 200), 200);
  EXPECT_EQ(s.GetLength(), 10220);
  EXPECT_EQ(tail, std::vector<uint8_t>(200, 0));
  TTF_FILE_RAM fresh(64);
  // The 0xEE filling makes a byte that the read did not set visible.
  std::vector<uint8_t> bytes(64, 0xEE);
  EXPECT_EQ(fresh.Read(bytes.data(), 64), 64);
  EXPECT_EQ(bytes, std::vector<uint8_t>(64, 0));
}

// Gives each test its own folder with a 200000-byte file of known content.
class FileStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.Path("data.bin");
    // Enough for three full windows of 64 KiB and 3392 bytes more, so the tests can cross window
    // edges and still meet a partial window at the end.
    data_ = Counting(200000);
    quill::testing::WriteFileBytes(path_, data_);
  }
  ScratchDir dir_;
  std::string path_;
  std::vector<uint8_t> data_;
};

TEST_F(FileStreams, PlainHandleReadsSeeksAndReportsAFailedOpen) {
  TTF_FILE_PC s(path_.c_str(), O_RDONLY);
  ASSERT_TRUE(s.IsOK());
  EXPECT_EQ(s.GetLength(), 200000);
  EXPECT_EQ(s.Seek(1000, 0), 1000);
  uint8_t b[4];
  EXPECT_EQ(s.Read(b, 4), 4);
  EXPECT_EQ(b[0], data_[1000]);
  EXPECT_EQ(s.Tell(), 1004);
  // Counted back from the length, 200000 - 10.
  EXPECT_EQ(s.Seek(-10, 2), 199990);
  EXPECT_EQ(s.Read(b, 4), 4);
  s.Close();
  // A closed stream answers 0 instead of reading on.
  EXPECT_EQ(s.Read(b, 4), 0);
  TTF_FILE_PC missing(dir_.Path("none").c_str(), O_RDONLY);
  EXPECT_FALSE(missing.IsOK());
  // A failed open leaves a negative state, whereas reaching the end of the data gives 1 in the
  // buffered test below.
  EXPECT_LT(missing.State(), 0);
  EXPECT_EQ(missing.Read(b, 4), 0);
}

TEST_F(FileStreams, BufferedReadsGoThroughTheWindowUpTo64KiB) {
  TTF_FILE_BUFFERED s(path_.c_str(), O_RDONLY);
  ASSERT_TRUE(s.IsOK());
  std::vector<uint8_t> buffer(70000);
  // An odd start makes the following 64 KiB read span a window edge if windows begin at multiples
  // of their size.
  EXPECT_EQ(s.Seek(5, 0), 5);
  EXPECT_EQ(s.Read(buffer.data(), 65536), 65536);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 65536, data_.begin() + 5));
  // One byte over the limit. The direct read must go on at 65541, where the caller stands, and not
  // where the window left the file handle.
  EXPECT_EQ(s.Read(buffer.data(), 65537), 65537);  // straight from the file
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 65537, data_.begin() + 5 + 65536));
  EXPECT_EQ(s.Tell(), 5 + 65536 + 65537);
  // Small reads after seeks anywhere.
  for (int32_t at : {199000, 3, 65530, 131072 - 100}) {
    // The positions jump backwards as well as forwards, and the last two reads span bytes 65536
    // and 131072.
    EXPECT_EQ(s.Seek(at, 0), at);
    uint8_t b[300];
    EXPECT_EQ(s.Read(b, 300), 300);
    EXPECT_TRUE(std::equal(b, b + 300, data_.begin() + at)) << at;
  }
  // Past the end: the seek stops at the length, the read reports the end.
  EXPECT_EQ(s.Seek(200010, 0), 200000);
  uint8_t b;
  // The memory stream stops at its last byte, but here the position can stand at the length, where
  // nothing is left to read. State 1 marks the end and is not a failure.
  EXPECT_EQ(s.Read(&b, 1), 0);
  EXPECT_EQ(s.State(), 1);
}

TEST_F(FileStreams, BufferedWritesLandInTheFileWhenClosed) {
  const std::string out = dir_.Path("out.bin");
  {
    TTF_FILE_BUFFERED s(out.c_str(), O_RDWR | O_CREAT | O_TRUNC);
    ASSERT_TRUE(s.IsOK());
    // Small pieces across the window edge, one direct write, then a patch back at the start.
    for (size_t at = 0; at < 100000; at += 1000) EXPECT_EQ(s.Write(data_.data() + at, 1000), 1000);
    // Bytes of the small writes may still wait in the window, and they must reach the file ahead
    // of this block or the order is lost.
    EXPECT_EQ(s.Write(data_.data() + 100000, 100000), 100000);
    // The length has to count bytes that are not yet in the file.
    EXPECT_EQ(s.GetLength(), 200000);
    EXPECT_EQ(s.Seek(10, 0), 10);
    const uint8_t patch[3] = {0xA1, 0xA2, 0xA3};
    EXPECT_EQ(s.Write(patch, 3), 3);
    EXPECT_EQ(s.Seek(8, 0), 8);
    uint8_t back[6];
    // Covers bytes 8 to 13, so the patch written at 10 shows up from back[2] on. A read must see
    // what was just written even before it is flushed.
    EXPECT_EQ(s.Read(back, 6), 6);
    EXPECT_EQ(back[2], 0xA1);
    s.Close();
    // Asked after Close, since a failure while writing out the remaining bytes shows only then.
    EXPECT_TRUE(s.IsOK());
  }
  auto expected = data_;
  expected[10] = 0xA1, expected[11] = 0xA2, expected[12] = 0xA3;
  EXPECT_EQ(quill::testing::ReadFileBytes(out), expected);

  const std::string writeOnly = dir_.Path("write-only.bin");
  {
    // Nothing closes this stream by hand, so all 70000 bytes must be in the file once its
    // destructor has run.
    TTF_FILE_BUFFERED s(writeOnly.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    EXPECT_EQ(s.Write(data_.data(), 70000), 70000);
    uint8_t b;
    EXPECT_EQ(s.Read(&b, 1), 0);  // a write-only stream never reads
  }
  EXPECT_EQ(quill::testing::ReadFileBytes(writeOnly), std::vector<uint8_t>(data_.begin(), data_.begin() + 70000));
}

TEST_F(FileStreams, BufferedStreamWithoutAHandleAnswersZero) {
  // The folder does not exist, so the open fails and the calls below run without a handle.
  TTF_FILE_BUFFERED s(dir_.Path("missing/x").c_str(), O_RDONLY);
  EXPECT_FALSE(s.IsOK());
  uint8_t b[4] = {};
  EXPECT_EQ(s.Read(b, 4), 0);
  EXPECT_EQ(s.Write(b, 4), 0);
  EXPECT_EQ(s.Seek(2, 0), 0);
  EXPECT_EQ(s.Tell(), 0);
  EXPECT_EQ(s.GetLength(), 0);
}

// A MacBinary file whose 'POST' resources have the given ids and raw sizes (header included);
// data byte k of the stream is k.
std::string MakeLwfn(const ScratchDir& dir, const std::vector<std::pair<int16_t, int32_t>>& resources) {
  // Calls with the same folder write the same file, so a test must be done with one stream before
  // it makes the next.
  const std::string path = dir.Path("font.lwfn");
  mac::CMacFile file;
  file.Create(path, mac::FourCC("ZTDK"), mac::FourCC("LWFN"));
  file.SetName("Font");
  auto* fork = static_cast<mac::CResourceFork*>(file.NewResourceFork(false));
  // Runs on across the resources, so the joined data counts up without a gap and shows any header
  // byte that slips in.
  uint8_t next = 0;
  for (const auto& [id, size] : resources) {
    // A size must be at least 1, as data[0] is set below. A size of 2 gives a resource with a
    // header and no data.
    std::vector<uint8_t> data(static_cast<size_t>(size));
    data[0] = 1;
    for (int32_t k = 2; k < size; ++k) data[k] = next++;
    fork->NewResource(mac::FourCC("POST"), id, std::move(data), "");
  }
  EXPECT_TRUE(file.Close());
  return path;
}

TEST(LwfnStream, PresentsTheDataOfConsecutivePostResources) {
  ScratchDir dir;
  // Without the two-byte headers this is 4 + 0 + 8 = 12 bytes of data, which the stream refuses.
  // The 22 bytes below are accepted.
  EXPECT_EQ(TTF_FILE_LWFN_PC(MakeLwfn(dir, {{501, 6}, {502, 2}, {503, 10}}).c_str()).State(), -1);

  TTF_FILE_LWFN_PC s(MakeLwfn(dir, {{501, 6}, {502, 2}, {503, 20}, {505, 30}}).c_str());
  ASSERT_TRUE(s.IsOK()) << s.State();
  EXPECT_EQ(s.GetLength(), 22);  // 505 does not follow 503
  uint8_t b[40];
  // One read joins 4 bytes of 501 and 18 of 503. The empty 502 between them must not end it.
  EXPECT_EQ(s.Read(b, 40), 22);
  for (int k = 0; k < 22; ++k) EXPECT_EQ(b[k], k);
  EXPECT_EQ(s.Tell(), 22);
  EXPECT_EQ(s.Read(b, 1), 0);
  EXPECT_EQ(s.State(), 1);
  // The stream is read-only and reports a write as -1, not as 0 bytes.
  EXPECT_EQ(s.Write(b, 1), -1);

  TTF_FILE_LWFN_PC t(MakeLwfn(dir, {{501, 6}, {502, 2}, {503, 20}}).c_str());
  // A seek is clamped to the last byte, yet reading can bring the position to 22, as above.
  EXPECT_EQ(t.Seek(0, 2), 21);  // the last data byte
  EXPECT_EQ(t.Seek(3, 0), 3);
  // Takes the last byte of 501 and the first two of 503, again stepping over the empty 502.
  EXPECT_EQ(t.Read(b, 3), 3);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[1], 4);

  // A null path gives a stream that counts as OK but has no data, so IsOK alone does not mean that
  // it can be read.
  TTF_FILE_LWFN_PC none(nullptr);
  EXPECT_TRUE(none.IsOK());
  EXPECT_EQ(none.Read(b, 1), -1);
  EXPECT_EQ(none.Seek(0, 0), -1);
  EXPECT_EQ(TTF_FILE_LWFN_PC(dir.Path("missing").c_str()).State(), -1);
}

TEST(FileUtilities, RenameReplacesTheTargetAndReportsFailures) {
  ScratchDir dir;
  const std::string a = dir.Path("a"), b = dir.Path("b");
  quill::testing::WriteFileBytes(a, {1, 2, 3});
  quill::testing::WriteFileBytes(b, {9});
  EXPECT_EQ(RenameFile(a.c_str(), b.c_str()), kRenameDone);
  EXPECT_EQ(quill::testing::ReadFileBytes(b), (std::vector<uint8_t>{1, 2, 3}));
  // The first rename moved the file away, so its source no longer exists.
  EXPECT_EQ(RenameFile(a.c_str(), b.c_str()), kRenameSourceMissing);
  // A missing target folder gives the same code as a missing source, so callers cannot tell the
  // two apart by it.
  EXPECT_EQ(RenameFile(b.c_str(), dir.Path("no/such/folder").c_str()), kRenameSourceMissing);
  // A folder the process may not write into.
  const std::string locked = dir.Path("locked");
  // Mode 0500 lets the owner list and enter the folder but not create anything in it.
  ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
  // Root is not held back by permission bits, so the check would not hold for it.
  if (::geteuid() != 0) {
    EXPECT_EQ(RenameFile(b.c_str(), (locked + "/b").c_str()), kRenameAccessDenied);
  }
  // A file onto a folder cannot be completed and says so.
  EXPECT_EQ(RenameFile(b.c_str(), locked.c_str()), kRenameFailed);
}

TEST(FileUtilities, RenameAcrossFileSystemsCopiesTheBytes) {
  ScratchDir dir;
  // /dev/shm is a memory file system on Linux, separate from the scratch folder's.
  char shm[] = "/dev/shm/quill-rename-XXXXXX";
  // Fills in the X characters of the array, which is why shm is not a string literal. The file
  // itself is created here too.
  const int fd = ::mkstemp(shm);
  ASSERT_GE(fd, 0);
  ::close(fd);
  quill::testing::WriteFileBytes(shm, Counting(5000));
  const std::string target = dir.Path("copied");
  // The target exists with other content, which the copy must replace.
  quill::testing::WriteFileBytes(target, {1});
  EXPECT_EQ(RenameFile(shm, target.c_str()), kRenameDone);
  EXPECT_EQ(quill::testing::ReadFileBytes(target), Counting(5000));
  // An empty source is still a success, and the 5000 bytes of the target must be gone afterwards.
  quill::testing::WriteFileBytes(shm, {});
  EXPECT_EQ(RenameFile(shm, target.c_str()), kRenameDone);
  EXPECT_TRUE(quill::testing::ReadFileBytes(target).empty());
  ::unlink(shm);
  // A folder cannot be copied as bytes: the failed read gives the cause, the target is kept.
  char folder[] = "/dev/shm/quill-rename-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  EXPECT_EQ(RenameFile(folder, target.c_str()), kRenameFailed);
  // The target was already empty from the step before, so kept means still empty here.
  EXPECT_TRUE(quill::testing::ReadFileBytes(target).empty());
  ::rmdir(folder);
}

TEST(FileUtilities, ExistenceTestsTempFolderAndMacFileType) {
  ScratchDir dir;
  const std::string file = dir.Path("font.ttf");
  quill::testing::WriteFileBytes(file, {1});
  EXPECT_EQ(FileExists(file.c_str()), 1);
  // The name may hold a wildcard, and one matching file is enough.
  EXPECT_EQ(FileExists(dir.Path("*.ttf").c_str()), 1);
  EXPECT_EQ(FileExists(dir.Path("*.otf").c_str()), 0);
  // A folder exists but is not a file, so the answer is 0.
  EXPECT_EQ(FileExists(dir.path().c_str()), 0);
  EXPECT_EQ(DirectoryExists(dir.path().c_str()), 1);
  EXPECT_EQ(DirectoryExists((dir.path() + "/").c_str()), 1);
  EXPECT_EQ(DirectoryExists(file.c_str()), 0);
  EXPECT_EQ(DirectoryExists(""), 0);
  EXPECT_EQ(DirectoryExists(nullptr), 0);

  char buffer[512];
  EXPECT_EQ(GetTempFolder(sizeof buffer, buffer), 0);
  // The closing slash lets callers append a file name directly.
  EXPECT_EQ(std::string(buffer).back(), '/');
  // Two bytes cannot hold the path, and the call fails instead of cutting it.
  EXPECT_EQ(GetTempFolder(2, buffer), -1);

  uint8_t type[4] = {}, creator[4] = {};
  auto header = std::vector<uint8_t>(128, 0);
  // A MacBinary header holds the file type at byte 65 and the creator at byte 69.
  std::memcpy(header.data() + 65, "LWFNZTDK", 8);
  quill::testing::WriteFileBytes(dir.Path("mac.bin"), header);
  EXPECT_EQ(ReadMacFileType(dir.Path("mac.bin").c_str(), type, creator), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(type), 4), "LWFN");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(creator), 4), "ZTDK");
  // 70 bytes contain the whole type but only the first byte of the creator, and a header that is
  // not complete is an error.
  quill::testing::WriteFileBytes(dir.Path("short.bin"), std::vector<uint8_t>(70, 0));
  EXPECT_EQ(ReadMacFileType(dir.Path("short.bin").c_str(), type, creator), -1);
  uint8_t untouched[4] = {'x', 'x', 'x', 'x'};
  // A missing file returns 0, just like a successful read, and leaves the type alone. Callers have
  // to preset the type to notice the difference.
  EXPECT_EQ(ReadMacFileType(dir.Path("none").c_str(), untouched, creator), 0);
  EXPECT_EQ(untouched[0], 'x');
  // A folder opens but cannot be read: it has no header, as a short file has none.
  EXPECT_EQ(ReadMacFileType(dir.Path("").c_str(), untouched, creator), -1);
  EXPECT_EQ(untouched[0], 'x');
}

}  // namespace
}  // namespace truetype
