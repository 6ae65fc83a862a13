// The PFB segment filter: data read across segment boundaries without the headers, the end
// marker, damaged headers and segments that claim more than the file holds, and a real PFB
// whose data equals the text t1ascii makes of it.
#include "app/fontio/pc_font_filter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "runtime/io/memory_streams.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontio {
namespace {

// Builds small PFB files in memory, reads them back through PCFontFilter and compares the joined
// data with what is expected. Segment writes one header plus its data and Join strings segments
// together; ReadAll then drives the filter with a fixed request size, checking the count and end
// flag of each read. The last test does the same with a PFB made by t1utils, taking segment
// lengths from its headers to line the filter's output up with t1ascii's text.
std::vector<uint8_t> Segment(uint8_t type, const std::string& data, uint32_t claimed) {
  std::vector<uint8_t> bytes = {kPfbMarker, type, uint8_t(claimed), uint8_t(claimed >> 8), uint8_t(claimed >> 16),
                                uint8_t(claimed >> 24)};
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}
// The honest form: the header states the real data size, while the three-argument form lets the
// two disagree.
std::vector<uint8_t> Segment(uint8_t type, const std::string& data) {
  return Segment(type, data, static_cast<uint32_t>(data.size()));
}
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Reads the filter in pieces of `chunk` bytes until it reports the end.
std::string ReadAll(const std::vector<uint8_t>& file, int32_t chunk, int* reads_after_end = nullptr) {
  PCFontFilter filter(HeapStream::Holding(file));
  std::string out;
  // The bound stops a filter that never reports its end from hanging the test.
  for (int guard = 0; guard < 100000; ++guard) {
    std::vector<char> buffer(static_cast<size_t>(chunk));
    // Goes in as the room in the buffer and comes back as the number of bytes delivered.
    int32_t n = chunk;
    const bool ended = filter.Read(n, buffer.data());
    EXPECT_GE(n, 0);
    EXPECT_LE(n, chunk);
    out.append(buffer.data(), static_cast<size_t>(n));
    if (ended) {
      // A full read may not report the end, so "abc" read by 3 takes a second read that returns 0
      // bytes.
      EXPECT_LT(n, chunk) << "the end comes with a short count";
      break;
    }
  }
  // A further read must still report the end; -1 marks one that does not, which callers can tell
  // from a count of 0.
  if (reads_after_end != nullptr) {
    int32_t n = 4;
    char more[4];
    *reads_after_end = filter.Read(n, more) ? n : -1;
  }
  return out;
}

TEST(PCFontFilter, SegmentsAreJoinedWithoutHeadersUpToTheEnd) {
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    std::string data;
  } cases[] = {
      {"text, binary, end", Join({Segment(1, "abc"), Segment(2, "\x01\x02\x03\x04"), Segment(3, "")}),
       "abc\x01\x02\x03\x04"},
      {"an empty segment between", Join({Segment(1, "ab"), Segment(2, ""), Segment(1, "cd"), Segment(3, "")}), "abcd"},
      {"no end marker", Join({Segment(1, "abc"), Segment(2, "de")}), "abcde"},
      {"a damaged header ends the data", Join({Segment(1, "abc"), Segment(7, "zz"), Segment(1, "x")}), "abc"},
      {"a header that is cut short", Join({Segment(1, "abc"), {0x80, 0x02, 0x10}}), "abc"},
      {"a wrong marker", Join({Segment(1, "abc"), {0x7F, 0x01, 1, 0, 0, 0, 'x'}}), "abc"},
      {"a length beyond the file", Join({Segment(1, "ab"), Segment(2, "cd", 0xFFFFFFF0u)}), "abcd"},
      {"nothing", {}, ""},
  };
  for (const auto& c : cases) {
    // Small sizes make reads stop inside and cross segments: with 3, "ab" and "cd" arrive as "abc"
    // and "d".
    for (int32_t chunk : {1, 3, 7, 4096}) {
      int after = 0;
      EXPECT_EQ(ReadAll(c.file, chunk, &after), c.data) << c.what << ", reads of " << chunk;
      EXPECT_EQ(after, 0) << c.what << ": a read after the end gives nothing";
    }
  }
  EXPECT_EQ(PfbData(Join({Segment(1, "abc"), Segment(2, "d"), Segment(3, "")})), std::vector<uint8_t>({'a', 'b', 'c', 'd'}));
  EXPECT_EQ(PfbData(std::vector<uint8_t>{'%', '!'}), std::vector<uint8_t>({'%', '!'})) << "a PFA passes as it is";
}

// Expects a hexadecimal digit in either case: 'F' becomes 'f' - 'a' + 10 = 15.
int HexValue(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10; }

TEST(PCFontFilter, APfbReadsAsTheTextT1asciiMakesOfIt) {
  const std::string t1 = std::string("/usr/share/fonts/type1/urw-base35/") + "NimbusSans-Regular.t1";
  quill::testing::ScratchDir scratch;
  const std::string pfb = scratch.Path("font.pfb"), pfa = scratch.Path("font.pfa");
  if (quill::testing::RunProgram({"t1binary", t1, pfb}, nullptr) != 0 ||
      quill::testing::RunProgram({"t1ascii", pfb, pfa}, nullptr) != 0) {
    GTEST_SKIP() << "t1utils or the URW fonts are missing";
  }
  const std::vector<uint8_t> file = quill::testing::ReadFileBytes(pfb);
  const std::vector<uint8_t> ascii = quill::testing::ReadFileBytes(pfa);
  uint32_t text_length = 0, binary_length = 0;
  ASSERT_TRUE(ReadPfbSegmentHeader(std::span(file).first(kPfbHeaderSize), &text_length));
  // The second header follows the first header and its text, so this offset depends on the length
  // just read.
  ASSERT_TRUE(ReadPfbSegmentHeader(std::span(file).subspan(kPfbHeaderSize + text_length, kPfbHeaderSize), &binary_length));
  const std::string data = ReadAll(file, 4093);
  ASSERT_GE(data.size(), size_t{text_length} + binary_length);

  // The text segment as it is, the binary one as t1ascii's hexadecimal, the rest as text.
  EXPECT_EQ(data.substr(0, text_length), std::string(ascii.begin(), ascii.begin() + text_length));
  std::string binary;
  size_t at = text_length;
  // Stops at the binary length because the text that follows can also contain hexadecimal digits.
  while (binary.size() < binary_length && at + 1 < ascii.size()) {
    // Skips line breaks between digit pairs; "4a" then gives 4 * 16 + 10 = 74.
    if (!std::isxdigit(ascii[at])) {
      ++at;
      continue;
    }
    binary.push_back(static_cast<char>(HexValue(static_cast<char>(ascii[at])) * 16 + HexValue(static_cast<char>(ascii[at + 1]))));
    at += 2;
  }
  EXPECT_TRUE(binary == data.substr(text_length, binary_length)) << "the eexec section";
  while (at < ascii.size() && std::isspace(ascii[at])) ++at;
  std::string rest = data.substr(size_t{text_length} + binary_length);
  // Leading white space is dropped on both sides, so line breaks around the hexadecimal do not
  // count as a difference.
  rest.erase(0, rest.find_first_not_of(" \r\n\t"));
  EXPECT_EQ(rest, std::string(ascii.begin() + static_cast<std::ptrdiff_t>(at), ascii.end()));
}

}  // namespace
}  // namespace fontio
