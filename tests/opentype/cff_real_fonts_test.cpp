// Every glyph of real CFF fonts interpreted by the library and by fontTools' Type 2
// decompiler must give the same points and widths. The test run samples a few fonts; with
// QUILL_OTF_ALL_FONTS=1 it takes every .otf of the URW base 35 and TeX Gyre packages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "opentype/cff_table.h"
#include "opentype/open_type_font.h"
#include "opentype/path_builder.h"
#include "opentype/table_factory.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::kPython;
using testing::RunProgram;
using CffRealFontsTest = testing::FactoryTest;

const std::string kT2Dump = std::string(QUILL_SOURCE_DIR) + "/tests/opentype/t2_dump.py";
const std::string kUrw = "/usr/share/fonts/opentype/urw-base35";
const std::string kTexGyreFolder = "/usr/share/texmf/fonts/opentype/public/tex-gyre";

// Writes coordinates as raw 16.16 integers, so that comparing the text compares points exactly.
// Components follow their parent's contours; their points already include the component's offset,
// so none is added here.
void DumpOutline(const GlyphOutline& outline, std::ostringstream& out) {
  for (const OutlineContour& c : outline.contours) {
    for (const OutlineSegment& s : c.segments) {
      if (s.kind == OutlineSegment::kMove) out << " M " << s.points[0].x << ' ' << s.points[0].y;
      if (s.kind == OutlineSegment::kLine) out << " L " << s.points[0].x << ' ' << s.points[0].y;
      if (s.kind == OutlineSegment::kCurve) {
        out << " C";
        for (const OutlinePoint& p : s.points) out << ' ' << p.x << ' ' << p.y;
      }
    }
    out << " Z";
  }
  for (const GlyphOutline& component : outline.components) DumpOutline(component, out);
}

// The library's dump of every glyph, in the script's text form.
std::vector<std::string> LibraryDump(const std::string& path) {
  std::vector<std::string> lines;
  testing::MemoryStream in(testing::ReadFileBytes(path));
  OpenTypeFont font;
  EXPECT_TRUE(font.Read(in.stream));
  // The tables of the font just read are found through the shared TableFactory, so it must hold
  // this font's tables and no earlier one's.
  auto* cff = TableFactory::Instance().Get<CFFTable>(MakeTag("CFF "));
  if (cff == nullptr || cff->GetFontCount() != 1) {
    ADD_FAILURE() << "no CFF font in " << path;
    return lines;
  }
  const CFFFont& cffFont = *cff->GetFont(0);
  PathBuilder builder(*cff, cffFont);
  for (std::uint32_t g = 0; g < cffFont.GetCharStrings().GetCount(); ++g) {
    std::int32_t width = 0;
    std::optional<GlyphOutline> outline = builder.BuildGlyph(g, nullptr, &width);
    std::ostringstream line;
    line << g << ' ' << width << ':';
    if (outline) DumpOutline(*outline, line);
    // Each outline piece starts with a space, and a blank or failed glyph gets a lone space
    // instead: glyph 3 of width 250 becomes "3 250: ". The space matters because lines are
    // compared as whole strings.
    if (!outline || (outline->contours.empty() && outline->components.empty())) line << ' ';
    lines.push_back(line.str());
  }
  return lines;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lets the script write its dump into the scratch folder, then compares it line by line with the
// library's; the line number is the glyph number. A failed ASSERT leaves this function but not the
// calling test, so the fonts after a failing one are still compared.
void CompareWithFontTools(const std::string& path, const testing::ScratchDir& dir) {
  SCOPED_TRACE(path);
  std::string dump = dir.Path("fonttools.txt"), output;
  ASSERT_EQ(RunProgram({kPython, kT2Dump, "dump", path, dump}, &output), 0) << output;
  std::vector<std::string> expected = ReadLines(dump);
  std::vector<std::string> actual = LibraryDump(path);
  // Drops the tables of this font before another is read. LibraryDump returned plain text, so
  // nothing here still points into them.
  TableFactory::Destroy();
  ASSERT_EQ(actual.size(), expected.size());
  int mismatches = 0;
  // Stops after three mismatches, each cut to 300 characters; without the limit one interpreter
  // error could print a whole font.
  for (std::size_t g = 0; g < expected.size() && mismatches < 3; ++g) {
    if (actual[g] != expected[g]) {
      ++mismatches;
      ADD_FAILURE() << "glyph " << g << "\n fontTools: " << expected[g].substr(0, 300)
                    << "\n library:   " << actual[g].substr(0, 300);
    }
  }
}

std::vector<std::string> FontsIn(const std::string& folder) {
  std::vector<std::string> fonts;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".otf") fonts.push_back(entry.path().string());
  }
  // directory_iterator gives no fixed order; sorting makes runs repeatable.
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

TEST_F(CffRealFontsTest, EveryGlyphMatchesFontTools) {
  testing::ScratchDir dir;
  std::vector<std::string> fonts;
  // The first character decides, so "1" turns the full run on and an unset or empty variable
  // doesn't.
  if (const char* all = std::getenv("QUILL_OTF_ALL_FONTS"); all != nullptr && *all == '1') {
    fonts = FontsIn(kUrw);
    for (const std::string& f : FontsIn(kTexGyreFolder)) fonts.push_back(f);
  } else {
    fonts = {kUrw + "/NimbusRoman-Italic.otf", kUrw + "/URWBookman-Demi.otf",
             kTexGyreFolder + "/texgyreheros-bold.otf"};
  }
  for (const std::string& font : fonts) CompareWithFontTools(font, dir);
}

TEST_F(CffRealFontsTest, CidKeyedFontMatchesFontTools) {
  testing::ScratchDir dir;
  std::string cid = dir.Path("cid.otf"), output;
  // The CID-keyed font is made by the script from an ordinary one; a failed run stops the test
  // with the script's output.
  ASSERT_EQ(RunProgram({kPython, kT2Dump, "make-cid", kTexGyreFolder + "/texgyrepagella-regular.otf", cid},
                       &output),
            0)
      << output;
  CompareWithFontTools(cid, dir);

  // CompareWithFontTools has destroyed the factory, so the font is read again for the checks on
  // the table itself.
  testing::MemoryStream in(testing::ReadFileBytes(cid));
  OpenTypeFont font;
  ASSERT_TRUE(font.Read(in.stream));
  const CFFFont& cff = *TableFactory::Instance().Get<CFFTable>(MakeTag("CFF "))->GetFont(0);
  EXPECT_TRUE(cff.IsCID());
  std::string name;
  cff.CFFGlyphName(5, name);
  // A CID-keyed font has no glyph names. The name is made from the CID, which for glyph 5 is 105,
  // while glyph 0 stays .notdef.
  EXPECT_EQ(name, "cid105");
  cff.CFFGlyphName(0, name);
  EXPECT_EQ(name, ".notdef");
  EXPECT_EQ(cff.GetNominalWidthX(70), 300);  // from the glyph's Font DICT
  EXPECT_EQ(cff.GetNominalWidthX(0), 0);     // glyph 0: the font-level value
}

}  // namespace
}  // namespace otf
