// The proof sheets drawn on the print job's canvas, printed to PDF and PostScript files and
// rasterised by Ghostscript (-dSAFER): every kind renders with its header band on every page,
// glyphs stand where the layout puts them, an empty key map holds only its header, a kerning
// table of exactly one page prints one page, an oversized glyph takes one page and no more,
// and a job cancelled on the way leaves no file.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/fontio/font_rw.h"
#include "generate/print_canvas_page.h"
#include "generate/print_job.h"
#include "model/document/kerning.h"
#include "model/document/tag_values.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/io/progress_service.h"
#include "tests/fontlib/font/urw_side_file_judges.h"
#include "tests/generate/generate_fixture.h"
#include "tests/generate/print_test_support.h"
#include "winapi/print.h"

namespace generate {
namespace {

class PrintCanvasTest : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    font_ = NewTestFont(1000);
    TagDictPutString(font_, kTagName, 0, "Proof");
    for (int code : {'A', 'B', 'C'}) glyphs_.push_back(Glyph(font_, code, 600, 50, 0, 550, 700));
    folder_ = scratch_.Path("out");
    std::filesystem::create_directories(folder_);
    SetPrintedAtClock([] { return std::string("Wednesday"); });
  }
  void TearDown() override {
    SetPrintChooser(nullptr);
    SetProgressService(nullptr);
    SetPrintedAtClock(nullptr);
    GenerateTest::TearDown();
  }
  // Prints the sheet of the settings to a file of the kind and rasterises it.
  SamplePages Print(const PrintSettings& settings, const std::string& name, PrintSampleInputs inputs = {},
                    ObjRef font = kNullObject, int dpi = 36) {
    const std::string path = folder_ + "/" + name;
    const bool postscript = name.ends_with(".ps");
    SetPrintChooser([=](PrintChoice& c, bool) {
      c.destination = postscript ? PrintChoice::kPostScriptFile : PrintChoice::kPdfFile;
      c.path = path;
      return true;
    });
    PrintSampleJob(font != kNullObject ? font : font_, settings, inputs);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return RasterizePages(path, dpi);
  }
  ObjRef Selection() {
    const ObjRef list = NewMList(kClassMList, 0);
    for (ObjRef g : glyphs_) MListInsLast(list, g);
    return list;
  }
  std::string TextFile(const std::string& text) {
    const std::string path = folder_ + "/sample.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ObjRef font_ = kNullObject;
  std::vector<ObjRef> glyphs_;
  std::string folder_;
};

// The header band's title button is light grey; below the band the body begins.
void ExpectHeaders(const SamplePages& r) {
  for (size_t page = 0; page < r.pages.size(); ++page) {
    EXPECT_GT(r.Ink(page, 20, 730, 170, 770, 250), 0.9) << "title button of page " << page;
    EXPECT_GT(r.Ink(page, 9, 716, 603, 717, 250), 0.9) << "the band's bottom edge on page " << page;
  }
}

PrintSettings Sheet(uint16_t kind, uint16_t choice = 0) {
  PrintSettings s;
  s.kind = kind;
  if (kind == kPrintSampleText && choice != 0) s.text_kind = choice;
  if (kind == kPrintKerning && choice != 0) s.kern_font = choice;
  if (kind == kPrintGlyphs && choice != 0) s.glyph_mode = choice;
  return s;
}

// Every kind of canvas sheet, to PDF and to PostScript: one page a glyph for the glyph sheets,
// two for the 512 codes of the glyph set (the empty ones half an em wide), seven for their
// key map (81 cells a page), one page for the others, each under its header band with ink in its body.
TEST_F(PrintCanvasTest, EveryKindRendersUnderItsHeader) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  PutPair(TagObject(font_, kTagKernPairs) != kNullObject ? TagObject(font_, kTagKernPairs) : kNullObject, 'A', 'B', -80 << 16);
  const std::string file = TextFile("ABC\r\nCBA\n");
  const struct {
    const char* name;
    PrintSettings settings;
    size_t pages;
  } cases[] = {
      {"all", Sheet(kPrintSampleText, 6), 2},       {"selected", Sheet(kPrintSampleText, 8), 1},
      {"text", Sheet(kPrintSampleText, 10), 1},     {"file", Sheet(kPrintSampleFile), 1},
      {"keymap", Sheet(kPrintKeyMap), 7},           {"kerning", Sheet(kPrintKerning, 38), 1},
      {"kerning-system", Sheet(kPrintKerning, 39), 1}, {"glyphs-full", Sheet(kPrintGlyphs, 42), 3},
      {"glyphs-sizes", Sheet(kPrintGlyphs, 44), 3}, {"glyphs-points", Sheet(kPrintGlyphs, 46), 3},
      {"glyphs-coordinates", Sheet(kPrintGlyphs, 48), 3},
  };
  for (const char* extension : {".pdf", ".ps"}) {
    for (const auto& c : cases) {
      // PostScript key maps and full-page glyphs are PostScript sheets of their own.
      if (std::string(extension) == ".ps" && PrintWantsPostScript(c.settings)) continue;
      SCOPED_TRACE(std::string(c.name) + extension);
      PrintSettings settings = c.settings;
      settings.text = "ABBA";
      const SamplePages r = Print(settings, std::string(c.name) + extension, {Selection(), nullptr, NewMFile(file, nullptr)});
      ASSERT_EQ(r.status, 0) << r.errors;
      ASSERT_EQ(r.pages.size(), c.pages);
      ExpectHeaders(r);
      EXPECT_GT(r.Ink(0, 9, 9, 603, 700), 0.001) << "the body holds something";
    }
  }
}

// The text sample sets its glyphs from the body's top-left corner: "A" (50..550 × 0..700 at
// 72 points, 0.072 points a unit) on a baseline one ascent (54 points) below the body's top;
// the space, which the font has no glyph for, is skipped, so "C" follows at A's advance.
TEST_F(PrintCanvasTest, TextSampleGlyphsStandWhereTheLayoutPutsThem) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  PrintSettings settings = Sheet(kPrintSampleText, 10);
  settings.text = "A C";
  settings.text_size = 72;
  const SamplePages r = Print(settings, "placed.pdf");
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.pages.size(), 1u);
  const double top = 792 - 85, baseline = top - 54;
  EXPECT_GT(r.Ink(0, 9 + 5, baseline + 2, 9 + 38, baseline + 48), 0.95) << "A";
  EXPECT_LT(r.Ink(0, 9 + 44, baseline + 2, 9 + 43.2 + 3, baseline + 48), 0.05) << "the gap after A";
  EXPECT_GT(r.Ink(0, 9 + 43.2 + 5, baseline + 2, 9 + 43.2 + 38, baseline + 48), 0.95) << "C follows A";
  EXPECT_LT(r.Ink(0, 9 + 87, baseline + 2, 603, baseline + 48), 0.01) << "and nothing after C";
  EXPECT_LT(r.Ink(0, 9, 9, 603, baseline - 20), 0.001) << "nothing below the line";
}

// In a text file a character the font has no glyph for leaves the room of a missing glyph
// (half an em without a glyph for empty slots): "C" starts 36 points after "A" ends; a line
// end starts the next line one ascent and two descents lower.
TEST_F(PrintCanvasTest, ATextFileCharacterWithoutAGlyphLeavesAGap) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  PrintSettings settings = Sheet(kPrintSampleFile);
  settings.file_size = 72;
  const SamplePages r = Print(settings, "gap.pdf", {kNullObject, nullptr, NewMFile(TextFile("A?C\nB"), nullptr)});
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.pages.size(), 1u);
  const double baseline = 792 - 85 - 54, c = 9 + 43.2 + 36;
  EXPECT_GT(r.Ink(0, 9 + 5, baseline + 2, 9 + 38, baseline + 48), 0.95) << "A";
  EXPECT_LT(r.Ink(0, 9 + 44, baseline + 2, c + 2, baseline + 48), 0.01) << "the gap";
  EXPECT_GT(r.Ink(0, c + 5, baseline + 2, c + 38, baseline + 48), 0.95) << "C";
  const double next = baseline - 54 - 2 * 18;
  EXPECT_GT(r.Ink(0, 9 + 5, next + 2, 9 + 38, next + 48), 0.95) << "B on the next line";
}

// Key map cells of the selection: the first cell's square has its left edge 7.7 points right
// of the anchor (body left + 36); a glyph reaching left of its origin gets an arrow pointing
// at the square, half-way up it, and a glyph that does not gets none.
TEST_F(PrintCanvasTest, AKeyMapArrowMarksAGlyphLeftOfItsOrigin) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  PrintSettings settings = Sheet(kPrintKeyMap);
  settings.key_glyphs = 29;
  const double tip = 9 + 36, middle = 792 - 85 - 36 - 18;
  for (const double left : {-100.0, 50.0}) {
    SCOPED_TRACE(left);
    const ObjRef glyph = Glyph(font_, left < 0 ? 'D' : 'E', 600, left, 0, 550, 700);
    const ObjRef selection = NewMList(kClassMList, 0);
    MListInsLast(selection, glyph);
    const SamplePages r = Print(settings, "arrow.pdf", {selection, nullptr}, kNullObject, 144);
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.pages.size(), 1u);
    const double arrow = r.Ink(0, tip - 5.5, middle - 0.5, tip - 1, middle + 0.5);
    if (left < 0) {
      EXPECT_GT(arrow, 0.9);
    } else {
      EXPECT_LT(arrow, 0.05);
    }
    EXPECT_GT(r.Ink(0, tip + 7.7 + 5, middle - 5, tip + 7.7 + 20, middle + 5), 0.9) << "the glyph in its square";
  }
}

TEST_F(PrintCanvasTest, AKeyMapOfEmptyCodesHoldsOnlyTheHeader) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const ObjRef empty = NewTestFont(1000);
  TagDictPutString(empty, kTagName, 0, "Empty");
  PrintSettings settings = Sheet(kPrintKeyMap);
  settings.show_undefined = 0;
  const SamplePages r = Print(settings, "empty-keymap.pdf", {}, empty);
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.pages.size(), 1u);
  ExpectHeaders(r);
  EXPECT_LT(r.Ink(0, 9, 9, 603, 700, 250), 0.0001) << "an empty body";
}

// The system-font table holds four columns of (698 − 9.9) / 9.9 = 69 rows: 276 pairs fill
// exactly one page, one more pair starts a second.
TEST_F(PrintCanvasTest, AKerningTableOfOnePagePrintsOnePage) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const ObjRef pairs = NewKerning();
  PutObject(font_, kTagKernPairs, kTagHandOver, pairs);
  for (int i = 0; i < 276; ++i) PutPair(pairs, 'A' + i / 26, 'a' + i % 26, (i + 1) << 16);
  const SamplePages one = Print(Sheet(kPrintKerning, 39), "kerning-276.pdf");
  ASSERT_EQ(one.status, 0) << one.errors;
  EXPECT_EQ(one.pages.size(), 1u);
  PutPair(pairs, 'Z', 'z', 5 << 16);
  const SamplePages two = Print(Sheet(kPrintKerning, 39), "kerning-277.pdf");
  ASSERT_EQ(two.status, 0) << two.errors;
  EXPECT_EQ(two.pages.size(), 2u);
  ExpectHeaders(two);
}

// A glyph taller than the body at the size asked for is still placed, one to a page.
TEST_F(PrintCanvasTest, AnOversizedGlyphTakesOnePageEach) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  PrintSettings settings = Sheet(kPrintSampleText, 10);
  settings.text = "AB";
  settings.text_size = 1000;
  const SamplePages r = Print(settings, "oversized.pdf");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.pages.size(), 2u);
}

TEST_F(PrintCanvasTest, CancelMidJobLeavesNoFile) {
  for (const char* name : {"cancelled.pdf", "cancelled.ps"}) {
    SCOPED_TRACE(name);
    const std::string path = folder_ + "/" + name;
    SetPrintChooser([=](PrintChoice& c, bool) {
      c.destination = std::string(name).ends_with(".ps") ? PrintChoice::kPostScriptFile : PrintChoice::kPdfFile;
      c.path = path;
      return true;
    });
    CancelAt cancel(40);
    SetProgressService(&cancel);
    int16_t code = 1;
    TryWithFrame([&] { PrintSampleJob(font_, Sheet(kPrintSampleText, 6), {}); }, [&](int16_t c, int32_t) { code = c; });
    SetProgressService(nullptr);
    EXPECT_EQ(code, kErrNone);
    EXPECT_FALSE(PrintJobActive());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 0) << "neither the file nor a temporary one";
  }
}

// A glyph of DejaVu Sans as the text sample sets it (72 points, its origin at the body's left
// edge, its baseline one ascent below the body's top) rasterised at 216 dots per inch against
// FreeType's unhinted rendering of the same outline at 216 pixels per em placed there: the
// dark dots of each lie within two dots of the other's for 98% of them or more, and the two
// hold as much ink within an eighth.
TEST_F(PrintCanvasTest, TextSampleGlyphAgreesWithFreeType) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "DejaVuSans is not installed";
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  ObjRef font = kNullObject;
  TryWithFrame([&] { font = fontio::FontOpen(NewDocument(), File(path)); }, [](int16_t, int32_t) {});
  ASSERT_NE(font, kNullObject);
  PrintSettings settings = Sheet(kPrintSampleText, 10);
  settings.text_size = 72;
  constexpr int kDpi = 216, kTolerance = 2;
  for (const char* letter : {"H", "g", "&"}) {
    SCOPED_TRACE(letter);
    settings.text = letter;
    const std::string pdf = folder_ + "/freetype.pdf";
    SetPrintChooser([=](PrintChoice& c, bool) {
      c.destination = PrintChoice::kPdfFile;
      c.path = pdf;
      return true;
    });
    PrintSampleJob(font, settings, {});
    const SamplePages r = RasterizePages(pdf, kDpi);
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.pages.size(), 1u);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 72 * kDpi / 72);
    ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(letter[0]), FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const double ascent = 72 * FixedToDouble(TagReal(font, kTagAscent)) / FixedToDouble(TagReal(font, kTagEm));
    const int origin_x = 9 * kDpi / 72, baseline_y = static_cast<int>(std::lround((85 + ascent) * kDpi / 72));
    // Dark dots of each picture in page dots; Ghostscript darkens every dot an outline
    // touches, so a dot counts as matched when the other picture has one within two dots of
    // it (two thirds of a point).
    const auto freetype = [&](int px, int py) {
      const int x = px - origin_x - face->glyph->bitmap_left, y = py - baseline_y + face->glyph->bitmap_top;
      return x >= 0 && y >= 0 && x < static_cast<int>(bitmap.width) && y < static_cast<int>(bitmap.rows) &&
             bitmap.buffer[y * bitmap.pitch + x] >= 128;
    };
    const auto printed = [&](int px, int py) {
      return px >= 0 && py >= 0 && px < 612 * kDpi / 72 && py < 792 * kDpi / 72 && r.Dot(0, px, py) < 128;
    };
    const auto near = [](const auto& picture, int px, int py) {
      for (int dy = -kTolerance; dy <= kTolerance; ++dy)
        for (int dx = -kTolerance; dx <= kTolerance; ++dx)
          if (picture(px + dx, py + dy)) return true;
      return false;
    };
    int freetype_dots = 0, freetype_matched = 0, printed_dots = 0, printed_matched = 0;
    const int left = origin_x + face->glyph->bitmap_left - 10, top = baseline_y - face->glyph->bitmap_top - 10;
    for (int py = top; py < top + static_cast<int>(bitmap.rows) + 20; ++py) {
      for (int px = left; px < left + static_cast<int>(bitmap.width) + 20; ++px) {
        if (freetype(px, py)) ++freetype_dots, freetype_matched += near(printed, px, py);
        if (printed(px, py)) ++printed_dots, printed_matched += near(freetype, px, py);
      }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    ASSERT_GT(freetype_dots, 100);
    EXPECT_GE(static_cast<double>(freetype_matched) / freetype_dots, 0.98) << freetype_matched << " of " << freetype_dots;
    EXPECT_GE(static_cast<double>(printed_matched) / printed_dots, 0.98) << printed_matched << " of " << printed_dots;
    EXPECT_LE(std::abs(printed_dots - freetype_dots), freetype_dots / 8) << "as much ink";
  }
}

// Fonts as they come, every canvas sheet to PDF: DejaVuSans and a URW font render without an
// error, a header on every page.
TEST_F(PrintCanvasTest, RealFontsRenderEveryKind) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  std::vector<std::string> paths;
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (std::filesystem::exists(dejavu)) paths.push_back(dejavu);
  using namespace fontlib::testing::urw;
  if (const std::vector<std::string> urw = UrwFonts(); !urw.empty()) paths.push_back(std::string(kUrwFolder) + urw.front() + ".t1");
  if (paths.empty()) GTEST_SKIP() << "neither DejaVuSans nor the URW fonts are installed";
  const std::string file = TextFile("Hamburgefonstiv\nsphinx of black quartz\n");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ObjRef font = kNullObject;
    TryWithFrame([&] { font = fontio::FontOpen(NewDocument(), File(path)); }, [](int16_t, int32_t) {});
    ASSERT_NE(font, kNullObject);
    const ObjRef selection = NewMList(kClassMList, 0);
    for (int code : {'g', 'Q'}) MListInsLast(selection, FontGetChar(font, FontGetCharNumByUnicode(font, code), nullptr, false));
    PrintSettings keymap = Sheet(kPrintKeyMap);
    keymap.key_glyphs = 29;  // the selection: the whole map of a large font is the program road's
    for (const PrintSettings& settings : {Sheet(kPrintSampleText, 10), Sheet(kPrintSampleFile), keymap,
                                          Sheet(kPrintKerning, 38), Sheet(kPrintGlyphs, 48)}) {
      SCOPED_TRACE(settings.kind);
      const SamplePages r = Print(settings, "real.pdf", {selection, nullptr, NewMFile(file, nullptr)}, font);
      ASSERT_EQ(r.status, 0) << r.errors;
      ASSERT_GE(r.pages.size(), 1u);
      ExpectHeaders(r);
      EXPECT_GT(r.Ink(0, 9, 9, 603, 700), 0.0001);
    }
  }
}

}  // namespace
}  // namespace generate
