#include "bytes/whole_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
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
  std::remove(path.c_str());
}

}  // namespace
