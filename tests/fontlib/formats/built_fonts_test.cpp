// Fonts built at test time with fontTools, read by the OpenType reader: every glyph's name,
// advance and outline equal fontTools' and FreeType's (unscaled, unhinted).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/glyph/glyph.h"
#include "tests/fontlib/formats/freetype_outline.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

struct ToolGlyph {
  std::string name;
  int advance = 0;
  std::string outline;
};

// The "name advance" lines with the outline lines that follow each.
std::vector<ToolGlyph> ParseDump(const std::string& text) {
  std::vector<ToolGlyph> glyphs;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.size() > 1 && line[1] == ' ' && (line[0] == 'M' || line[0] == 'L' || line[0] == 'C')) {
      if (!glyphs.empty()) glyphs.back().outline += line + "\n";
      continue;
    }
    std::istringstream fields(line);
    ToolGlyph g;
    fields >> g.name >> g.advance;
    glyphs.push_back(g);
  }
  return glyphs;
}

// fontTools writes CIDs zero-padded ("cid00011"), the library without padding ("cid11").
std::string UnpaddedCidName(const std::string& name) {
  if (name.rfind("cid", 0) != 0 || name.size() <= 3) return name;
  return "cid" + std::to_string(std::stoi(name.substr(3)));
}

bool PythonHasFontTools() {
  std::string out;
  return quill::testing::RunProgram({kPython, "-c", "import fontTools"}, &out) == 0;
}

// A font made by one of the building scripts beside this test, read by the OpenType reader
// and opened by FreeType; `printed` is what the script printed.
struct BuiltFont {
  FONT font{1};
  std::string printed;
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  BuiltFont(const std::string& script, const std::string& path) {
    const std::string full = std::string(QUILL_SOURCE_DIR "/tests/fontlib/formats/") + script;
    if (quill::testing::RunProgram({kPython, full, path}, &printed) != 0) return;
    const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
    OTF_READER reader;
    if (reader.ReadFont(bytes, &font, nullptr, 0) != 0 || FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) face = nullptr;
  }
  ~BuiltFont() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
  bool Read() const { return face != nullptr; }
};

TEST(FontToolsBuiltFonts, CidKeyedFontWithTwoFontDictsReadsAsFontToolsAndFreeTypeSeeIt) {
  if (!PythonHasFontTools()) GTEST_SKIP() << "python3 without fontTools (Debian python3-fonttools)";
  quill::testing::ScratchDir dir;
  BuiltFont built("make_cid_font.py", dir.Path("cid.otf"));
  ASSERT_TRUE(built.Read()) << built.printed;
  const FONT& font = built.font;
  FT_Face face = built.face;
  const std::vector<ToolGlyph> expected = ParseDump(built.printed);
  ASSERT_EQ(expected.size(), 24u) << built.printed;
  ASSERT_EQ(font.glyphs->count, static_cast<int32_t>(expected.size()));
  ASSERT_EQ(face->num_glyphs, font.glyphs->count);
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    const GLYPH* g = font.glyphs->data[i];
    ASSERT_NE(g, nullptr) << i;
    const ToolGlyph& tool = expected[static_cast<size_t>(i)];
    EXPECT_EQ(std::string(g->GetName() != nullptr ? g->GetName() : ""), UnpaddedCidName(tool.name)) << i;
    const std::string ours = Normalized(ComposedOutline(font, *g));
    const std::string freeType = Normalized(FreeTypeOutlineAt(face, static_cast<FT_UInt>(i)));
    EXPECT_EQ(g->advances[0].x, tool.advance) << tool.name;
    EXPECT_EQ(g->advances[0].x, face->glyph->advance.x) << tool.name;
    EXPECT_EQ(ours, Normalized(tool.outline)) << tool.name;
    EXPECT_EQ(ours, freeType) << tool.name;
  }
}

// Composites whose later components sit on the points of earlier ones (by point numbers,
// after an offset or a scale) stay composites and draw where FreeType draws them.
TEST(FontToolsBuiltFonts, PointMatchedComponentsLandWhereFreeTypePutsThem) {
  if (!PythonHasFontTools()) GTEST_SKIP() << "python3 without fontTools (Debian python3-fonttools)";
  quill::testing::ScratchDir dir;
  BuiltFont built("make_point_matched_font.py", dir.Path("matched.ttf"));
  ASSERT_TRUE(built.Read()) << built.printed;
  FONT& font = built.font;
  FT_Face face = built.face;
  ASSERT_EQ(font.glyphs->count, face->num_glyphs);
  for (const char* name : {"placed", "scaled", "twice"}) {
    int32_t index = -1;
    ASSERT_TRUE(font.FindGlyph(name, &index, 0)) << name;
    const GLYPH* g = font.glyphs->data[index];
    EXPECT_NE(g->components, nullptr) << name << " was flattened";
    EXPECT_EQ(Normalized(ComposedOutline(font, *g)), Normalized(FreeTypeOutline(face, name))) << name;
  }
}

// A CFF font's Unicode values are its 'cmap' codes, however its glyph names read: "Delta"
// keeps U+0394 (its name says U+2206), "space" both of its codes, "leaf" the private code no
// name gives, and "Omega", which 'cmap' leaves out, none. The version is the 'head' revision.
// Without a 'cmap' the names give the values.
TEST(FontToolsBuiltFonts, CffFontTakesItsCodesFromCmapAndItsVersionFromHead) {
  if (!PythonHasFontTools()) GTEST_SKIP() << "python3 without fontTools (Debian python3-fonttools)";
  struct LibraryScope {
    LibraryScope() { InitLibrary(QUILL_STANDARD_NAM); }
    ~LibraryScope() { ShutdownLibrary(); }
  } library_scope;
  quill::testing::ScratchDir dir;
  BuiltFont built("make_cmap_cff_font.py", dir.Path("cmap.otf"));
  ASSERT_TRUE(built.Read()) << built.printed;
  // The same font without its 'cmap' (and renamed so as not to be taken for it).
  const std::string bare = dir.Path("bare.otf");
  std::string out;
  ASSERT_EQ(quill::testing::RunProgram({kPython, "-c",
                                        "import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]); "
                                        "del f['cmap']; f.save(sys.argv[2])",
                                        dir.Path("cmap.otf"), bare},
                                       &out),
            0)
      << out;
  FONT withoutCmap(1);
  ASSERT_EQ(OTF_READER().ReadFont(quill::testing::ReadFileBytes(bare), &withoutCmap, nullptr, 0), 0);
  struct Case {
    const FONT* font;
    const char* glyph;
    std::vector<uint32_t> values;
  };
  const Case cases[] = {
      {&built.font, "A", {0x41}},         {&built.font, "Delta", {0x394}}, {&built.font, "space", {0x20, 0xA0}},
      {&built.font, "leaf", {0xE123}},    {&built.font, "Omega", {}},      {&withoutCmap, "A", {0x41}},
      {&withoutCmap, "Delta", {0x2206}},  {&withoutCmap, "leaf", {}},
  };
  for (const Case& c : cases) {
    int32_t index = -1;
    ASSERT_TRUE(const_cast<FONT*>(c.font)->FindGlyph(c.glyph, &index, 0)) << c.glyph;
    const GLYPH* g = c.font->glyphs->data[index];
    std::vector<uint32_t> values;
    for (int32_t k = 0; k < g->GetUnicodeCount(); ++k) values.push_back(g->GetUnicode(k));
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, c.values) << c.glyph << (c.font == &withoutCmap ? " without 'cmap'" : "");
  }
  EXPECT_EQ(built.font.info.versionMajor, 2);
  EXPECT_EQ(built.font.info.versionMinor, 5);
  // The glyphs keep their CFF names and the CFF's encoding still places them.
  EXPECT_EQ(built.font.GlyphAtSlot(65), 1);
}

// Composites holding a composite under a flip or a scale: the inner components' offsets are
// carried through the outer transform, so every glyph lands where FreeType puts it. So does a
// flipped component whose outline the library moves to its left side bearing: the move is
// flipped with it.
TEST(FontToolsBuiltFonts, NestedCompositesUnderAFlipOrScaleLandWhereFreeTypePutsThem) {
  if (!PythonHasFontTools()) GTEST_SKIP() << "python3 without fontTools (Debian python3-fonttools)";
  quill::testing::ScratchDir dir;
  BuiltFont built("make_nested_composite_font.py", dir.Path("nested.ttf"));
  ASSERT_TRUE(built.Read()) << built.printed;
  FONT& font = built.font;
  for (const char* name : {"pair", "mirrored", "upside", "half", "wide", "twice", "offmirrored"}) {
    int32_t index = -1;
    ASSERT_TRUE(font.FindGlyph(name, &index, 0)) << name;
    const GLYPH* g = font.glyphs->data[index];
    EXPECT_NE(g->components, nullptr) << name << " was flattened";
    EXPECT_EQ(Normalized(ComposedOutline(font, *g)), Normalized(FreeTypeOutline(built.face, name))) << name;
  }
}

}  // namespace
}  // namespace fontlib::test
