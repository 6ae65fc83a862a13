/*
 * Checks the text form of hinting data: points, zones, stems and a program of commands. Text goes
 * in through ReadText or ReadTextFrom, which return 0 or a negative code for the kind of failure,
 * and comes out through DumpText, which needs a size in ppem to turn pixels back into font units.
 * The tests compare a full round trip, the rounding on output, and what is kept when reading
 * fails.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tests/truetype/hinting_fixtures.h"

namespace fontlib {
namespace {

using quill::testing::ReadFileBytes;
using quill::testing::ScratchDir;
using quill::testing::WriteFileBytes;
using testing::Codes;
using testing::Parameters;

// Each section opens with its count and name, and DumpText must reproduce the line ends and blank
// lines exactly. The last two points are the phantom points, with advance 300.
const char kExample[] =
    "5 POINTS\r\n0 0 17\r\n100 700 1\r\n200 0 1\r\n0 -20 17\r\n300 -20 17\r\n\r\n"
    "1 BOTTOMZONES\r\n0 15\r\n\r\n1 TOPZONES\r\n700 12\r\n\r\n1 HSTEMS\r\n80\r\n\r\n0 VSTEMS\r\n\r\n"
    "2 PROGRAM\r\nAB 0 0\r\nAT 1 0\r\n";

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(HintingDump, TheExampleReadsAndWritesBackByteForByte) {
  ScratchDir dir;
  const std::string in = dir.path() + "/in.txt", out = dir.path() + "/out.txt";
  // The final NUL of the array is not part of the text, hence the - 1.
  WriteFileBytes(in, std::vector<uint8_t>(kExample, kExample + sizeof kExample - 1));
  TTH_INTERPRETER it;
  ASSERT_EQ(it.ReadText(in.c_str()), 0);
  ASSERT_EQ(it.unhintedPoints.count, 5);
  // Coordinates are held in 1/64 units, so 700 is stored as 44800.
  EXPECT_EQ(it.unhintedPoints.data[1].y, 700 * 64);
  EXPECT_EQ(it.unhintedPoints.data[1].kind, 1);
  EXPECT_EQ(it.points.data[4].x, 300 * 64);
  EXPECT_EQ(it.topZones.data[0].width, 12);
  EXPECT_EQ(it.hStemsPx.data[0], 80);
  EXPECT_EQ(Codes(it), (std::vector<int32_t>{kTthALIGNBOTTOM, kTthALIGNTOP}));

  EXPECT_FALSE(it.DumpText(out.c_str()));  // no size set yet
  // The field is set directly because SetPpem would also rescale the points.
  it.ppem = it.unitsPerEm;                 // one font unit per 1/64 pixel: values come back as read
  ASSERT_TRUE(it.DumpText(out.c_str()));
  EXPECT_EQ(ReadText(out), kExample);

  // Without a glyph each size starts again from the points read.
  it.SetPpem(20);
  // Calling it twice shows that scaling does not build on the last result: 14 pixels scaled once
  // more would be 0.28.
  it.SetPpem(20);
  EXPECT_EQ(it.unhintedPoints.data[1].y, 14 * 64);  // 700 units at 20 of 1000
}

TEST(HintingDump, PointsAreWrittenInWholePixelsScaledBack) {
  ScratchDir dir;
  const std::string out = dir.path() + "/out.txt";
  TTH_INTERPRETER it;
  TTH_POINT p;
  // Sets the kind, 0x11 or 17 in the text; the coordinates are then replaced by values in 1/64
  // pixel.
  p.SetFontUnits(0, 0, 0x11);
  p.x = 130;  // 2.03 pixels: 2 pixels of 50 units
  p.y = 96;   // 1.5 pixels: the half goes down, 1 pixel
  it.unhintedPoints.Append(&p, 1);
  // At 20 ppem a pixel is 1000 / 20 = 50 units, so 2 and 1 whole pixels are written as 100 and 50.
  it.ppem = 20;
  ASSERT_TRUE(it.DumpText(out.c_str()));
  EXPECT_EQ(ReadText(out).substr(0, 20), "1 POINTS\r\n100 50 17\r");
}

TEST(HintingDump, ReadingReportsUnknownMnemonicsAndCodesWithoutCommands) {
  // Single spaces do as well as line ends between the numbers and names.
  const std::string head = "0 POINTS 0 BOTTOMZONES 0 TOPZONES 0 HSTEMS 0 VSTEMS ";
  struct Case {
    std::string program;
    int32_t result;
    // Commands read before a failure stay in the program, while the one that failed is not added.
    std::vector<std::vector<int32_t>> commands;
  } cases[] = {
      {"1 PROGRAM dlv 3 9 -1", 0, {{6, 3, 9, -1}}},
      {"2 PROGRAM DlV 3 9 -1 Ih 1 2 3 0", 0, {{6, 3, 9, -1}, {13, 1, 2, 3, 0}}},
      {"0 PROGRAM", 0, {}},
      {"2 PROGRAM AH 1 0 RGH 1", -3, {{7, 1, 0}}},  // "rgh" is code 11 first, which has no command
      {"2 PROGRAM AH 1 0 XYZ 1", -2, {{7, 1, 0}}},
      {"2 PROGRAM AH 1 0 AV 1", -4, {{7, 1, 0}}},      // too few numbers
      {"1 PROGRAM AH 1 x", -4, {}},
      {"1 PROGRAM AH 99999999999 0", -4, {}},
  };
  for (const Case& c : cases) {
    TTH_INTERPRETER it;
    const std::string text = head + c.program;
    EXPECT_EQ(it.ReadTextFrom(text.data(), text.size()), c.result) << c.program;
    // Has to stop the test on a mismatch, since the loop below indexes the commands by the
    // expected count.
    ASSERT_EQ(it.CommandCount(), static_cast<int32_t>(c.commands.size())) << c.program;
    for (size_t i = 0; i < c.commands.size(); ++i) {
      std::vector<int32_t> got{it.Command(static_cast<int32_t>(i))->code};
      for (int32_t v : Parameters(it.Command(static_cast<int32_t>(i)))) got.push_back(v);
      EXPECT_EQ(got, c.commands[i]) << c.program;
    }
  }
  TTH_INTERPRETER it;
  // A file that cannot be read (missing, or a folder) is not a malformed text.
  for (const std::string& unreadable : {std::string("/nonexistent/hinting.txt"), ::testing::TempDir()})
    EXPECT_EQ(it.ReadText(unreadable.c_str()), -1) << unreadable;
  // In turn: no text at all, fewer points than announced, a kind one above the 16-bit limit of
  // 65535, and a zone position above 32767.
  for (const char* bad : {"", "2 POINTS 1 2 3", "1 POINTS 1 2 65536", "0 POINTS 1 BOTTOMZONES 40000 0"}) {
    EXPECT_EQ(it.ReadTextFrom(bad, std::string(bad).size()), -4) << bad;
  }
}

}  // namespace
}  // namespace fontlib
