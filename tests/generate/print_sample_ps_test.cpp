// The PostScript sample pages: key maps, full-page glyphs and PostScript files run with the
// font downloaded as TestFont, rendered by Ghostscript (-dSAFER) page by page; the escaping of
// the font's texts; the font's names kept through the download.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/fontio/font_rw.h"
#include "generate/generation_context.h"
#include "generate/print_job_state.h"
#include "generate/print_sample_ps.h"
#include "model/document/tag_values.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "tests/fontlib/font/urw_side_file_judges.h"
#include "tests/generate/generate_fixture.h"
#include "tests/generate/print_test_support.h"
#include "tests/support/run_program.h"

namespace generate {
namespace {

// The job's text as the print job passes it through: the last page ends with the job's own
// page end.
SamplePages RenderSample(const std::string& job, const std::string& path) {
  std::ofstream(path, std::ios::binary) << job << "\nshowpage\n";
  return RasterizePages(path);
}

class PrintSampleTest : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    SetPrintJobPage(false, {1, 65535});
    font_ = NewTestFont(1000);
    TagDictPutString(font_, kTagName, 0, "Proof");
  }
  void TearDown() override {
    ClearPrintJobPage();
    GenerateTest::TearDown();
  }
  template <typename Producer>
  std::string Job(Producer produce) {
    HeapStream stream;
    MStreamOpen(stream, 1);
    produce(stream);
    return {stream.Bytes().begin(), stream.Bytes().end()};
  }
  std::string KeyMap(bool show_undefined) {
    return Job([&](MStream& s) { PrintKeyMapPS(s, font_, kNullObject, 10, 36, false, show_undefined); });
  }
  ObjRef font_ = kNullObject;
};

// The header band covers the top of every page; the title button's face is light grey.
void ExpectHeader(const SamplePages& r, size_t page) {
  EXPECT_GT(r.Ink(page, 20, 730, 200, 770, 250), 0.9) << "title button of page " << page;
}

// Three glyphs give one page with their cells where the layout puts them: the first cell
// 4.5% of the text width in from the left margin, one cell height below the header band,
// the rectangle of "A" (50..550 × 0..700 at 36 points) above the baseline of the cell.
TEST_F(PrintSampleTest, KeyMapPlacesTheCellsAndPagesEverySixtyFourCodes) {
  Glyph(font_, 'A', 600, 50, 0, 550, 700);
  Glyph(font_, 'B', 600, 50, 0, 550, 700);
  Glyph(font_, 'C', 600, 50, 0, 550, 700);
  const std::string job = KeyMap(false);
  EXPECT_NE(job.find("%%FontName: TestFont"), std::string::npos);
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const SamplePages r = RenderSample(job, scratch_.Path("keymap.ps"));
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.pages.size(), 1u) << r.errors;
  ExpectHeader(r, 0);
  const double cellX = 8 + .5 * .12 * 596, cellY = 715 - .12 * 689, base = cellY + 36 * .25;
  EXPECT_GT(r.Ink(0, cellX + 3, base + 2, cellX + 18, base + 23), 0.9) << "the glyph of the first cell";
  EXPECT_LT(r.Ink(0, cellX + 3, cellY - 60, cellX + 18, cellY - 40), 0.1) << "nothing in the second row";

  // Every one of the 512 codes shown as undefined: eight full pages and no empty one after.
  const SamplePages all = RenderSample(KeyMap(true), scratch_.Path("undefined.ps"));
  ASSERT_EQ(all.status, 0) << all.errors;
  EXPECT_EQ(all.pages.size(), 8u);
}

TEST_F(PrintSampleTest, KeyMapOfAFontWithoutGlyphsHoldsOnlyTheHeader) {
  const std::string job = KeyMap(false);
  EXPECT_EQ(job.find(") Key_Get_XY"), std::string::npos);
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const SamplePages r = RenderSample(job, scratch_.Path("empty.ps"));
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.pages.size(), 1u);
  ExpectHeader(r, 0);
  EXPECT_LT(r.Ink(0, 10, 30, 600, 700), 0.001) << "below the header";
}

// A glyph with a negative left side bearing fills the page with its origin moved right by the
// overhang: the rectangle -100..500 × 0..700 at 576 points starts at the left margin.
TEST_F(PrintSampleTest, FullPageGlyphStartsAtTheMarginWhateverItsOverhang) {
  Glyph(font_, 'A', 600, -100, 0, 500, 700);
  const std::string job = Job([&](MStream& s) { PrintGlyphPS(s, font_, 'A'); });
  EXPECT_NE(job.find("58 _GetLM tw2 add add 198 moveto end"), std::string::npos) << job.substr(job.size() - 3000);
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const SamplePages r = RenderSample(job, scratch_.Path("glyph.ps"));
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.pages.size(), 1u);
  ExpectHeader(r, 0);
  // Origin at x 8 + 12 + 58 = 78, baseline 198: the rectangle spans x 20.4..366, y 198..601.
  EXPECT_GT(r.Ink(0, 26, 204, 360, 596), 0.95);
  EXPECT_LT(r.Ink(0, 374, 204, 590, 596), 0.05);
}

// A code of 256 or above is drawn as a path without a download; its key inset shows "*".
TEST_F(PrintSampleTest, FullPageGlyphAbove255IsAPathWithoutTheFont) {
  Glyph(font_, 300, 600, 0, 0, 500, 700);
  const std::string job = Job([&](MStream& s) { PrintGlyphPS(s, font_, 300); });
  EXPECT_EQ(job.find("/FontType 3"), std::string::npos);
  EXPECT_NE(job.find("(Key:*) 3 0 InsetShow"), std::string::npos);
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const SamplePages r = RenderSample(job, scratch_.Path("glyph300.ps"));
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_GT(r.Ink(0, 26, 204, 300, 596), 0.95);
}

// The file runs inside the sample's dictionary with TestFont defined: its glyph shows where
// the file puts it.
TEST_F(PrintSampleTest, PostScriptFileRunsWithTestFontDefined) {
  Glyph(font_, 'A', 600, 50, 0, 550, 700);
  const std::string path = scratch_.Path("sample.ps");
  std::ofstream(path) << "%!PS\n/TestFont findfont 200 scalefont setfont 100 200 moveto <41> show\n";
  const std::string job = Job([&](MStream& s) { PrintPSFilePS(s, font_, NewMFile(path, {})); });
  EXPECT_NE(job.find("(File:sample.ps) 1 0 InsetShow"), std::string::npos);
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const SamplePages r = RenderSample(job, scratch_.Path("psfile.ps"));
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.pages.size(), 1u);
  ExpectHeader(r, 0);
  EXPECT_GT(r.Ink(0, 114, 204, 206, 336), 0.95);
  EXPECT_LT(r.Ink(0, 220, 204, 400, 336), 0.05);
}

// Texts of the font reach the page as string bodies, so a name or notice holding parentheses,
// backslashes or line ends adds no code of its own; the three names the download replaces
// come back afterwards (and a missing one stays missing).
TEST_F(PrintSampleTest, FontTextsAreEscapedAndTheNamesKept) {
  Glyph(font_, 'A', 600, 50, 0, 550, 700);
  TagDictPutString(font_, kTagName, 0, "Evil) show quit (");
  TagDictPutString(font_, kTagNotice, 0, "Line\r(c) \\ quit");
  TagDictPutString(font_, kTagFamilyName, 0, "Family");
  RemoveTag(font_, kTagPostScriptFontName);
  const std::string job = KeyMap(false);
  EXPECT_NE(job.find("(Font:Evil\\) show quit \\() 1 0.25 InsetShow"), std::string::npos);
  EXPECT_NE(job.find("(Notice:Line\\015\\(c\\) \\\\ quit) 2 0 2.2 1 NoticeShow"), std::string::npos);
  std::string text;
  EXPECT_TRUE(TagDictCopyString(font_, kTagName, &text));
  EXPECT_EQ(text, "Evil) show quit (");
  EXPECT_TRUE(TagDictCopyString(font_, kTagFamilyName, &text));
  EXPECT_EQ(text, "Family");
  EXPECT_FALSE(TagKnown(font_, kTagPostScriptFontName));
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const SamplePages r = RenderSample(job, scratch_.Path("escaped.ps"));
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.pages.size(), 1u);
}

TEST(PrintKeyText, EscapesDelimitersAndHighBytes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a", "a"}, {"(", "\\("}, {")", "\\)"}, {"\\", "\\\\"}, {"\x80", "\x80"}, {"\x81", "\\201"}, {"\xff", "\\377"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeKeyText(c.in), c.out) << c.in;
}

// A URW font as it comes: the key map and a glyph page render without an error, the key map
// on as many pages as its glyphs need.
TEST_F(PrintSampleTest, UrwFontKeyMapAndGlyphRender) {
  using namespace fontlib::testing::urw;
  const std::vector<std::string> all = UrwFonts();
  if (all.empty()) GTEST_SKIP() << "the URW base 35 Type 1 fonts are not installed";
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const ObjRef document = NewDocument();
  ObjRef font = kNullObject;
  TryWithFrame([&] { font = fontio::FontOpen(document, File(std::string(kUrwFolder) + all.front() + ".t1")); },
               [](int16_t, int32_t) {});
  ASSERT_NE(font, kNullObject);
  const std::string keymap = Job([&](MStream& s) { PrintKeyMapPS(s, font, kNullObject, 16, 36, false, false); });
  const SamplePages k = RenderSample(keymap, scratch_.Path("urw-keymap.ps"));
  ASSERT_EQ(k.status, 0) << k.errors;
  EXPECT_GE(k.pages.size(), 2u);
  for (size_t page = 0; page < k.pages.size(); ++page) ExpectHeader(k, page);
  const SamplePages g = RenderSample(Job([&](MStream& s) { PrintGlyphPS(s, font, 'g'); }), scratch_.Path("urw-g.ps"));
  ASSERT_EQ(g.status, 0) << g.errors;
  ASSERT_EQ(g.pages.size(), 1u);
  EXPECT_GT(g.Ink(0, 20, 20, 600, 700), 0.05);
}

// DejaVuSans as the program reads it: its key map renders without an error, a header on every
// page.
TEST_F(PrintSampleTest, DejaVuSansKeyMapRenders) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "DejaVuSans is not installed";
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const ObjRef document = NewDocument();
  ObjRef font = kNullObject;
  TryWithFrame([&] { font = fontio::FontOpen(document, File(path)); }, [](int16_t, int32_t) {});
  ASSERT_NE(font, kNullObject);
  const std::string keymap = Job([&](MStream& s) { PrintKeyMapPS(s, font, kNullObject, 16, 36, false, false); });
  const SamplePages k = RenderSample(keymap, scratch_.Path("dejavu-keymap.ps"));
  ASSERT_EQ(k.status, 0) << k.errors;
  EXPECT_GE(k.pages.size(), 2u);
  for (size_t page = 0; page < k.pages.size(); ++page) ExpectHeader(k, page);
}

}  // namespace
}  // namespace generate
