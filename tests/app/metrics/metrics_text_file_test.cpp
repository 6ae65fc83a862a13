// The button bar's text files: every line-end style and text encoding gives the same lines,
// the arrows wrap at either end, and a file over the limit is refused before it is read.
#include "app/metrics/metrics_text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace app::metrics {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Utf16(const std::u16string& s, bool big_endian) {
  std::vector<uint8_t> out = big_endian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
  for (const char16_t c : s) {
    const uint8_t hi = uint8_t(c >> 8), lo = uint8_t(c & 0xFF);
    out.push_back(big_endian ? hi : lo);
    out.push_back(big_endian ? lo : hi);
  }
  return out;
}

std::vector<std::string> AllLines(MetricsTextFile& file) {
  std::vector<std::string> lines{file.CurrentLine()};
  for (int i = 0; i < 10; ++i) {
    std::string next = file.NextLine();
    if (file.Position() == 0) break;
    lines.push_back(std::move(next));
  }
  return lines;
}

TEST(MetricsTextFile, EveryLineEndAndEncodingGivesTheSameLines) {
  const std::vector<std::string> expected = {"AVATAR", "Caf\xC3\xA9", "", "HOHO"};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"LF", Bytes("AVATAR\nCaf\xC3\xA9\n\nHOHO\n")},
      {"CR", Bytes("AVATAR\rCaf\xC3\xA9\r\rHOHO")},
      {"CRLF", Bytes("AVATAR\r\nCaf\xC3\xA9\r\n\r\nHOHO\r\n")},
      {"UTF-8 with mark", Bytes("\xEF\xBB\xBF" "AVATAR\nCaf\xC3\xA9\n\nHOHO")},
      {"UTF-16LE", Utf16(u"AVATAR\r\nCaf\u00E9\r\n\r\nHOHO", false)},
      {"UTF-16BE", Utf16(u"AVATAR\nCaf\u00E9\n\nHOHO\n", true)},
      {"Mac Roman", Bytes("AVATAR\rCaf\x8E\r\rHOHO\r")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MetricsTextFile file;
    file.Load(c.bytes);
    EXPECT_TRUE(file.HasText());
    EXPECT_EQ(AllLines(file), expected);
  }
}

TEST(MetricsTextFile, TheArrowsWrapAndAnEmptyFileHasNoLines) {
  MetricsTextFile file;
  file.Load(Bytes("one\ntwo\nthree"));
  EXPECT_EQ(file.CurrentLine(), "one");
  EXPECT_EQ(file.PreviousLine(), "three");  // before the first: the last
  EXPECT_EQ(file.PreviousLine(), "two");
  EXPECT_EQ(file.NextLine(), "three");
  EXPECT_EQ(file.NextLine(), "one");  // after the last: the first
  EXPECT_EQ(file.Length(), 13u);

  // A file marked as UTF-8 whose bytes are not: the bad bytes become U+FFFD.
  file.Load(Bytes("\xEF\xBB\xBF" "a\x84z"));
  EXPECT_EQ(file.CurrentLine(), "a\xEF\xBF\xBDz");

  file.Load({});
  EXPECT_FALSE(file.HasText());
  EXPECT_EQ(file.CurrentLine(), "");
  EXPECT_EQ(file.NextLine(), "");
  EXPECT_EQ(file.PreviousLine(), "");
}

TEST(MetricsTextFile, LongLinesAreCutAtACharacterAndLargeFilesAreRefused) {
  MetricsTextFile file;
  std::string line(kTextLineLimit - 1, 'a');
  line += "\xC3\xA9\xC3\xA9";  // the cut falls inside the first é
  file.Load(Bytes(line));
  EXPECT_EQ(file.CurrentLine(), std::string(kTextLineLimit - 1, 'a'));

  const std::string path = ::testing::TempDir() + "/metrics_text_file_large.txt";
  {
    std::ofstream out(path, std::ios::binary);
    out << "kept\n";
  }
  ASSERT_TRUE(file.LoadFile(path));
  EXPECT_EQ(file.CurrentLine(), "kept");
  std::filesystem::resize_file(path, kTextFileLimit + 1);
  EXPECT_FALSE(file.LoadFile(path));
  EXPECT_EQ(file.CurrentLine(), "kept");  // the loaded text stays
  EXPECT_FALSE(file.LoadFile(path + ".missing"));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace app::metrics
