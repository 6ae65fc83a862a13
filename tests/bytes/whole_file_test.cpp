#include "bytes/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// A file is read whole up to the limit; past it or missing, the answer is false
// with nothing kept.
TEST(WholeFile, ReadsUpToTheLimitAndRefusesWhatItCannotRead) {
  const std::string path = ::testing::TempDir() + "/whole_file_test.bin";
  std::vector<std::uint8_t> written(70000);
  for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::uint8_t>(i * 7);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(written.data(), 1, written.size(), f), written.size());
  std::fclose(f);

  std::vector<std::uint8_t> read{1, 2, 3};
  EXPECT_TRUE(bytes::ReadWholeFile(path, &read));
  EXPECT_EQ(read, written);
  EXPECT_TRUE(bytes::ReadWholeFile(path, &read, written.size())) << "exactly the limit";
  EXPECT_EQ(read, written);
  EXPECT_FALSE(bytes::ReadWholeFile(path, &read, written.size() - 1));
  EXPECT_TRUE(read.empty());
  read = {1};
  EXPECT_FALSE(bytes::ReadWholeFile(path + ".missing", &read));
  EXPECT_TRUE(read.empty());
  read = {1};
  EXPECT_FALSE(bytes::ReadFileHead(path + ".missing", &read, 16));
  EXPECT_TRUE(read.empty());
  std::remove(path.c_str());
}

// Sizes around the read's steps (empty, one byte, the first request, its multiples) and limits
// around each size read the same bytes and refuse exactly the files longer than the limit; a
// head is the first bytes up to its count, all of a shorter file. A folder is refused with
// nothing kept.
TEST(WholeFile, SizesAndLimitsAroundTheReadSteps) {
  const std::string path = ::testing::TempDir() + "/whole_file_sizes.bin";
  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                   std::size_t{65537}, std::size_t{131072}, std::size_t{200001}}) {
    std::vector<std::uint8_t> written(length);
    for (std::size_t i = 0; i < length; ++i) written[i] = static_cast<std::uint8_t>(i * 13 + 5);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (length > 0) {
      ASSERT_EQ(std::fwrite(written.data(), 1, length, f), length);
    }
    std::fclose(f);
    for (const std::uint64_t limit : {std::uint64_t{length}, std::uint64_t{length} + 1, std::uint64_t{70000},
                                      std::numeric_limits<std::uint64_t>::max()}) {
      std::vector<std::uint8_t> read{9};
      EXPECT_EQ(bytes::ReadWholeFile(path, &read, limit), length <= limit) << length << " / " << limit;
      EXPECT_EQ(read, length <= limit ? written : std::vector<std::uint8_t>{}) << length << " / " << limit;
    }
    if (length > 0) {
      std::vector<std::uint8_t> read{9};
      EXPECT_FALSE(bytes::ReadWholeFile(path, &read, length - 1)) << length;
      EXPECT_TRUE(read.empty());
    }
    for (const std::uint64_t count : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{length > 0 ? length - 1 : 0},
                                      std::uint64_t{length}, std::uint64_t{length} + 1, std::uint64_t{65536},
                                      std::numeric_limits<std::uint64_t>::max()}) {
      std::vector<std::uint8_t> read{9};
      EXPECT_TRUE(bytes::ReadFileHead(path, &read, count)) << length << " / " << count;
      const std::size_t kept = count < length ? static_cast<std::size_t>(count) : length;
      EXPECT_EQ(read, std::vector<std::uint8_t>(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(kept)))
          << length << " / " << count;
    }
  }
  std::remove(path.c_str());
  std::vector<std::uint8_t> read{9};
  EXPECT_FALSE(bytes::ReadWholeFile(::testing::TempDir(), &read)) << "a folder";
  EXPECT_TRUE(read.empty());
  read = {9};
  EXPECT_FALSE(bytes::ReadFileHead(::testing::TempDir(), &read, 16)) << "a folder";
  EXPECT_TRUE(read.empty());
}

// A failed read says why: the errno of the open or read that failed, EFBIG for a file over the
// limit, whether the file had opened (a folder opens, then fails to read), and no cause once a
// read succeeds again (a stale cause would pass for a new failure).
TEST(WholeFile, AFailedReadGivesItsCause) {
  const std::string path = ::testing::TempDir() + "/whole_file_cause.bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite("abcd", 1, 4, f), 4u);
  std::fclose(f);
  const struct {
    const char* what;
    std::string path;
    std::uint64_t limit;
    int cause;
    bool opened;
  } cases[] = {
      {"a missing file", path + ".missing", std::numeric_limits<std::uint64_t>::max(), ENOENT, false},
      {"a folder", ::testing::TempDir(), std::numeric_limits<std::uint64_t>::max(), EISDIR, true},
      {"past the limit", path, 3, EFBIG, true},
      {"a readable file", path, 4, 0, false},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> read{9};
    bytes::ReadError whole{-1, true};
    EXPECT_EQ(bytes::ReadWholeFile(c.path, &read, c.limit, &whole), c.cause == 0) << c.what;
    EXPECT_EQ(whole.cause, c.cause) << c.what;
    EXPECT_EQ(whole.opened, c.opened) << c.what;
    if (c.cause == EFBIG) continue;
    bytes::ReadError head{-1, true};
    EXPECT_EQ(bytes::ReadFileHead(c.path, &read, 2, &head), c.cause == 0) << c.what;
    EXPECT_EQ(head.cause, c.cause) << c.what;
    EXPECT_EQ(head.opened, c.opened) << c.what;
  }
  std::remove(path.c_str());
}

// A pipe hands its bytes over in the pieces they were written in; every piece is read, across
// the read steps, until the writer closes its end.
TEST(WholeFile, APipeFedInPiecesIsReadWhole) {
  const std::string path = ::testing::TempDir() + "/whole_file_fifo";
  std::remove(path.c_str());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // A reader that stops early closes the pipe: the writer then fails its write, not the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::uint8_t> sent(150'000);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  std::thread writer([&] {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    std::setvbuf(out, nullptr, _IONBF, 0);
    for (size_t at = 0; at < sent.size();) {
      const size_t n = std::min<size_t>(1000 + at % 7919, sent.size() - at);
      std::fwrite(sent.data() + at, 1, n, out);
      at += n;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::fclose(out);
  });
  std::vector<std::uint8_t> read;
  const bool ok = bytes::ReadWholeFile(path, &read);
  writer.join();
  std::remove(path.c_str());
  EXPECT_TRUE(ok);
  EXPECT_EQ(read, sent);
}

}  // namespace
