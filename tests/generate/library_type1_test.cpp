// Windows and ASCII Type 1 fonts of the generate dialog written through the font library: the
// document font sent to the library and written as a PFB (code 0x82) or a PFA (0x83), with
// the side files the stored generation options choose (PFM and INF only beside a PFB), and
// the GenerateFont message taking that road.
#include "generate/library_type1.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/library_write_reports.h"
#include "fontlib/formats/library_generators.h"
#include "fontlib/formats/library_write.h"
#include "generate/ps_font_generator.h"
#include "generate/ps_font_generator_class.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "tests/fontlib/formats/t1_written.h"
#include "tests/generate/generate_fixture.h"
#include "tests/support/test_files.h"
#include "truetype/tt_layout_service.h"

namespace generate {
namespace {

// The stored generation options: AFM and PFM files chosen, no INF file.
std::array<uint8_t, 26> g_generationOptions = [] {
  std::array<uint8_t, 26> record{};
  record[12] = 1;
  record[13] = 1;
  record[14] = 0;
  return record;
}();

class LibraryType1Test : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    SetPreferenceStore({[](int) -> intptr_t { return 0; },
                        [](int n) -> void* { return n == 38 ? g_generationOptions.data() : nullptr; },
                        []() -> int16_t { return 0; }});
    fontlib::InstallLibraryGenerators();
    bridge::InstallLibraryWriteReports();
  }
  void TearDown() override {
    fontlib::ResetLibraryWriters();
    fontlib::SetLibraryWriteReports({});
    truetype::SetLayoutService({});
    GenerateTest::TearDown();
  }
  // A font of 1000 units whose "A" is a rectangle from (50, 0) to (550, 700).
  ObjRef RectangleFont() {
    const ObjRef font = NewTestFont(1000);
    Glyph(font, 'A', 600, 50, 0, 550, 700);
    Glyph(font, 'B', 500, 0, 0, 0, 0);
    return font;
  }
};

// The unscaled box FreeType finds for glyph "A" of a font file; empty when it cannot load it.
std::vector<long> BoxOfA(const std::string& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  std::vector<long> box;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    const FT_UInt index = FT_Get_Name_Index(face, "A");
    if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
      FT_BBox b;
      FT_Outline_Get_CBox(&face->glyph->outline, &b);
      box = {b.xMin, b.yMin, b.xMax, b.yMax};
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return box;
}

TEST_F(LibraryType1Test, WindowsAndAsciiType1FontsComeFromTheLibraryWithTheChosenSideFiles) {
  const ObjRef font = RectangleFont();
  struct Case {
    uint32_t options;
    const char* file;
    bool binary, pfm;
  };
  const Case cases[] = {
      {kPSFormatPfb | kPSIncludeHints | kPSFlex, "windows/Test.pfb", true, true},
      {kPSFormatPfa | kPSIncludeHints, "unix/Test.pfa", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = scratch_.Path(c.file);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_EQ(GenerateType1FontThroughLibrary(font, c.options, path), path);
    const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    if (c.binary) {
      EXPECT_EQ(bytes[0], 0x80);
      EXPECT_EQ(bytes[1], 0x01);
      int status = 0;
      const std::string text = fontlib::test::Disassembled(bytes, &status);
      if (!text.empty()) {
        EXPECT_EQ(status, 0);
      }
    } else {
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "%!");
    }
    EXPECT_EQ(BoxOfA(path), (std::vector<long>{50, 0, 550, 700}));
    const std::filesystem::path stem = std::filesystem::path(path).replace_extension();
    EXPECT_TRUE(quill::testing::FileExists(stem.string() + ".afm"));
    EXPECT_EQ(quill::testing::FileExists(stem.string() + ".pfm"), c.pfm);
    EXPECT_FALSE(quill::testing::FileExists(stem.string() + ".inf"));
  }
}

// With overwriting off, a font whose side file would land on a file of its name beside it (an
// AFM the user keeps, here beside a Unix font that has no extension of its own to number) is
// numbered with its side files; the earlier file stays whole.
TEST_F(LibraryType1Test, SideFilesNeverReplaceAnEarlierFileWhenOverwritingIsOff) {
  const ObjRef font = RectangleFont();
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.path());
  quill::testing::WriteFileBytes(scratch_.Path("Test.afm"), {'m', 'i', 'n', 'e'});
  const std::string written = GenerateType1FontThroughLibrary(font, kPSFormatPfa | kPSIncludeHints, "");
  std::filesystem::current_path(before);
  EXPECT_EQ(std::filesystem::path(written).filename(), "Test 2.pfa");
  EXPECT_EQ(quill::testing::ReadFileBytes(scratch_.Path("Test.afm")), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
  EXPECT_TRUE(quill::testing::FileExists(scratch_.Path("Test 2.afm")));
  EXPECT_EQ(BoxOfA(scratch_.Path("Test 2.pfa")), (std::vector<long>{50, 0, 550, 700}));
}

// The GenerateFont message writes a Windows Type 1 font beside the font's document (the
// current folder for a document without a file) through the library.
TEST_F(LibraryType1Test, GenerateFontTakesTheLibraryRoadForWindowsType1) {
  const ObjRef font = RectangleFont();
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.path());
  GenerateFontRequest request;
  request.flags = kPSFormatPfb | kPSIncludeHints;
  int16_t code = 0;
  const bool ended = TryWithFrame([&] { SendToClass(kClassPSFontGenerator, kMsgGenerateFont, font, &request); },
                                  [&](int16_t c, int32_t) { code = c; });
  std::filesystem::current_path(before);
  ASSERT_TRUE(ended) << "failure " << code;
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
    if (entry.path().extension() == ".pfb") written.push_back(entry.path().string());
  }
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(BoxOfA(written[0]), (std::vector<long>{50, 0, 550, 700}));
}

}  // namespace
}  // namespace generate
