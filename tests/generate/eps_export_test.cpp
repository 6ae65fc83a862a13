// Glyphs exported as an EPS page: the pen, scale, kerning and wrap of the set lines, the
// glyph groups and their comments, the bounding box written in whole points with the exact
// box beside it, and pages of whole real fonts that ghostscript runs cleanly inside that box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/fontio/font_rw.h"
#include "generate/eps_generator.h"
#include "model/document/kerning.h"
#include "model/document/tag_values.h"
#include "runtime/core/failure.h"
#include "runtime/io/text_stream.h"
#include "tests/generate/generate_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace generate {
namespace {

using testing::U;

std::string FileText(const std::string& path) {
  const auto bytes = quill::testing::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The lines of a page (any line end).
std::vector<std::string> Lines(const std::string& page) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : page) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The "%%Note:" lines of a page.
std::vector<std::string> Notes(const std::string& page) {
  std::vector<std::string> notes;
  for (const std::string& line : Lines(page)) {
    if (line.rfind("%%Note:", 0) == 0) notes.push_back(line);
  }
  return notes;
}

struct Box {
  double llx = 0, lly = 0, urx = 0, ury = 0;
};
bool FindBox(const std::string& page, const std::string& key, Box& box) {
  const size_t at = page.find(key);
  if (at == std::string::npos) return false;
  std::istringstream in(page.substr(at + key.size()));
  return static_cast<bool>(in >> box.llx >> box.lly >> box.urx >> box.ury);
}

class EpsExportTest : public testing::GenerateTest {};

TEST_F(EpsExportTest, GlyphsAreSetAsLinesWithKerningWrapAndTheirNotes) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'A', 500, 0, 0, 500, 700);
  Glyph(font, 'V', 500, 0, 0, 500, 700);
  Glyph(font, 'B', 0, 0, 0, 0, 0);  // no outline: no group, no advance
  const ObjRef kerning = NewKerning();
  PutPair(kerning, 'A', 'V', U(-50));
  PutObject(font, kTagKernPairs, kTagHandOver, kerning);

  EPSExportOptions options;
  const char text[] = "AVB\rAV";
  options.text = text;
  options.text_length = static_cast<int16_t>(sizeof text - 1);
  const std::string page = EPSPageBytes(font, &options);
  // 0.048 points per unit at 48 points: A at the first pen (9, 672), V 24 points on less the
  // kerning of 2.4, the next line 48 points lower with no kerning across the break (the pair
  // after it is kerned again).
  EXPECT_EQ(Notes(page), (std::vector<std::string>{"%%Note:A=65 9 672 500 0 65", "%%Note:V=86 30.6 672 500 0 86",
                                                    "%%Note:A=65 9 624 500 0 65", "%%Note:V=86 30.6 624 500 0 86"}));
  const std::vector<std::string> lines = Lines(page);
  const auto first = std::find(lines.begin(), lines.end(), "%%Note:A=65 9 672 500 0 65");
  ASSERT_NE(first, lines.end());
  // The origin mark, the outline through the glyph scale, the advance mark.
  EXPECT_EQ(std::vector<std::string>(first + 1, first + 10),
            (std::vector<std::string>{"9 672 m", "S", "9 672 m", "9 705.6 l", "33 705.6 l", "33 672 l", "9 672 l",
                                      "s", "33 672 m"}));

  Box box, hires;
  ASSERT_TRUE(FindBox(page, "%%BoundingBox:", box));
  ASSERT_TRUE(FindBox(page, "%%HiResBoundingBox:", hires));
  EXPECT_EQ((std::vector<double>{box.llx, box.lly, box.urx, box.ury}), (std::vector<double>{8, 623, 56, 707}));
  EXPECT_EQ((std::vector<double>{hires.llx, hires.lly, hires.urx, hires.ury}),
            (std::vector<double>{8.5, 623.5, 55.1, 706.1}));
  // Nothing else of the page moved: the header still ends its comments in order.
  EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
  EXPECT_EQ(lines[3], "%%Creator:Adobe Illustrator(TM) 1.1");
}

TEST_F(EpsExportTest, LinesWrapAtTheRightMarginAndCodesBeyondTheEncodingAreNumbered) {
  const ObjRef font = NewTestFont(1000);
  for (int32_t code = 'a'; code <= 'z'; ++code) Glyph(font, code, 1000, 0, 0, 900, 500);
  Glyph(font, 300, 1000, 0, 0, 900, 500);
  // An encoding vector of 256 codes, which the glyph's code lies beyond.
  PutObject(font, kTagEncoding, kTagHandOver, CloneEncodingVector(kLatinSlot));
  const std::string page = EPSPageBytes(font, nullptr);
  // 48 points a glyph: x runs 9, 57, ... 393 (beyond 360), and the next would end past 540.
  std::vector<std::string> pens;
  for (const std::string& note : Notes(page)) pens.push_back(note.substr(note.find(' ') + 1));
  ASSERT_EQ(pens.size(), 27u);
  EXPECT_EQ(pens[8].substr(0, 7), "393 672");
  EXPECT_EQ(pens[9].substr(0, 7), "441 672");  // noted before the wrap is decided
  EXPECT_NE(page.find("9 624 m"), std::string::npos);
  EXPECT_NE(page.find("%%Note:Character #300 "), std::string::npos);
}

TEST_F(EpsExportTest, NamesReachThePageWithoutControlCharacters) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'A', 500, 0, 0, 500, 700);
  TagDictPutString(font, kTagName, 0, "Evil\rshowpage\r%%EOF");
  const std::string path = scratch_.Path("out.eps");
  EPSGenerateFont(font, NewMFile(path, nullptr), nullptr);
  const std::string page = FileText(path);
  for (const std::string& line : Lines(page)) EXPECT_NE(line, "showpage");
  EXPECT_NE(page.find("%%Title:Evil"), std::string::npos);
}

TEST_F(EpsExportTest, AFailedExportLeavesNoFile) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'A', 500, 0, 0, 500, 700);
  const std::string path = scratch_.Path("missing-folder/out.eps");
  int16_t code = 0;
  TryWithFrame([&] { EPSGenerateFont(font, NewMFile(path, nullptr), nullptr); },
               [&](int16_t c, int32_t) { code = c; });
  EXPECT_NE(code, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));
}

// Every glyph of a real font on one page: ghostscript's bounding-box device runs it without
// an error, and the box it measures lies inside the box the page declares.
TEST_F(EpsExportTest, PagesOfRealFontsRunInGhostscriptInsideTheirBox) {
  for (const char* source : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"}) {
    SCOPED_TRACE(source);
    const ObjRef document = NewDocument();
    ObjRef font = kNullObject;
    TryWithFrame([&] { font = fontio::FontOpen(document, File(source)); }, [](int16_t, int32_t) {});
    ASSERT_NE(font, kNullObject);
    const std::string path = scratch_.Path("page.eps");
    EPSGenerateFont(font, NewMFile(path, nullptr), nullptr);
    const auto run = quill::testing::RunProgram(
        {{"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path}, "", "", true});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("Error"), std::string::npos) << run.errors;
    Box measured, declared;
    ASSERT_TRUE(FindBox(run.errors, "%%HiResBoundingBox:", measured)) << run.errors;
    ASSERT_TRUE(FindBox(FileText(path), "%%BoundingBox:", declared));
    EXPECT_GE(measured.llx, declared.llx);
    EXPECT_GE(measured.lly, declared.lly);
    EXPECT_LE(measured.urx, declared.urx);
    EXPECT_LE(measured.ury, declared.ury);
    ReleaseOpened(font);
    Release(document);
  }
}

}  // namespace
}  // namespace generate
