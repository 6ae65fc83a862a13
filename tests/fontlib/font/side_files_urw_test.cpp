// The side files of every URW base 35 Type 1 font, written from the metrics its shipped AFM
// file gives, checked by independent readers: fontTools' afmLib reads our AFM with the
// shipped widths and kerning, FreeType attaches our AFM and our PFM to the font and reports the
// same kerning, ghostscript's pf2afm turns the font and our PFM into the shipped widths, and
// our AFM read back and written again keeps its metrics and then its bytes.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bytes/whole_file.h"
#include "font_fixtures.h"
#include "fontlib/font/afm_file.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/name_table.h"
#include "fontlib/font/pfm_file.h"
#include "tests/fontlib/font/side_file_fixtures.h"
#include "tests/fontlib/font/temp_folder.h"
#include "tests/support/run_program.h"

namespace fontlib {
namespace {

constexpr const char* kUrwFolder = "/usr/share/fonts/type1/urw-base35/";

struct AfmMetrics {
  std::map<std::string, double> widths;
  std::map<std::pair<std::string, std::string>, double> kerning;
};

// An afmLib dump as maps: kerning only between glyphs that have metrics, zero pairs left out,
// no ".notdef" (the writer never writes it).
AfmMetrics Parse(const std::string& dump) {
  AfmMetrics m;
  std::istringstream lines(dump);
  std::string kind, left, right;
  double value = 0;
  while (lines >> kind) {
    if (kind == "W") {
      lines >> left >> value;
      if (left != ".notdef") m.widths[left] = value;
    } else {
      lines >> left >> right >> value;
      m.kerning[{left, right}] = value;
    }
  }
  std::erase_if(m.kerning, [&](const auto& pair) {
    return pair.second == 0 || !m.widths.count(pair.first.first) || !m.widths.count(pair.first.second);
  });
  return m;
}

std::vector<std::string> UrwFonts() {
  std::vector<std::string> bases;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(kUrwFolder, ignored))
    if (entry.path().extension() == ".t1" && std::filesystem::exists(std::filesystem::path(entry.path()).replace_extension(".afm")))
      bases.push_back(entry.path().stem().string());
  std::sort(bases.begin(), bases.end());
  return bases;
}

struct FreeType {
  FT_Library library = nullptr;
  FreeType() { FT_Init_FreeType(&library); }
  ~FreeType() { FT_Done_FreeType(library); }
};

// The kerning FreeType reports between the named glyphs with the metrics file attached.
std::map<std::pair<std::string, std::string>, double> AttachedKerning(
    FT_Library library, const std::string& font, const std::string& metrics,
    const std::map<std::pair<std::string, std::string>, double>& pairs) {
  std::map<std::pair<std::string, std::string>, double> found;
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.c_str(), 0, &face) != 0) return found;
  EXPECT_EQ(FT_Attach_File(face, metrics.c_str()), 0) << metrics;
  for (const auto& [names, value] : pairs) {
    const FT_UInt left = FT_Get_Name_Index(face, names.first.c_str());
    const FT_UInt right = FT_Get_Name_Index(face, names.second.c_str());
    FT_Vector kerning{};
    if (left != 0 && right != 0 && FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
      found[names] = static_cast<double>(kerning.x);
  }
  FT_Done_Face(face);
  return found;
}

// The glyph names that the font's own encoding puts at the same codes as `names` does: the
// only glyphs whose PFM pairs FreeType can find, since it reads a PFM file by the font's codes.
std::set<std::string> SameCodes(FT_Library library, const std::string& font, const std::array<std::string, 256>& names) {
  std::set<std::string> same;
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.c_str(), 0, &face) != 0) return same;
  for (int i = 0; i < face->num_charmaps; ++i)
    if (face->charmaps[i]->platform_id == 7) FT_Set_Charmap(face, face->charmaps[i]);
  for (FT_ULong code = 0; code < 256; ++code) {
    const std::string& name = names[code];
    if (!name.empty() && FT_Get_Char_Index(face, code) != 0 && FT_Get_Char_Index(face, code) == FT_Get_Name_Index(face, name.c_str()))
      same.insert(name);
  }
  FT_Done_Face(face);
  return same;
}

TEST(UrwSideFiles, JudgesReadOurAfmAndPfmAsTheShippedMetrics) {
  const std::vector<std::string> fonts = UrwFonts();
  if (fonts.empty()) GTEST_SKIP() << "the URW base 35 Type 1 fonts are not installed";
  if (AfmLibDump(std::string(kUrwFolder) + fonts[0] + ".afm").empty()) GTEST_SKIP() << "fontTools is not installed";
  const bool haveGhostscript = std::filesystem::exists("/usr/bin/pf2afm");
  testing::LibraryScope library;
  FreeType freeType;
  TempFolder folder;
  size_t widths = 0, pairs = 0, pfmPairs = 0, pfmWidths = 0;
  for (const std::string& name : fonts) {
    const std::string shippedAfm = std::string(kUrwFolder) + name + ".afm", font = std::string(kUrwFolder) + name + ".t1";
    const AfmMetrics shipped = Parse(AfmLibDump(shippedAfm));
    FONTMETRICS record;
    ASSERT_EQ(ReadAfmFile(&record, shippedAfm.c_str()), 0) << name;
    const std::string afm = folder.Path() + "/" + name + ".afm", pfm = folder.Path() + "/" + name + ".pfm";
    ASSERT_EQ(WriteAfmFile(&record, afm.c_str(), 0), 0) << name;
    ASSERT_EQ(WritePfmFile(&record, pfm.c_str(), 0, nullptr), 0) << name;

    const AfmMetrics ours = Parse(AfmLibDump(afm));
    EXPECT_EQ(ours.widths, shipped.widths) << name;
    EXPECT_EQ(ours.kerning, shipped.kerning) << name;
    widths += ours.widths.size();
    pairs += ours.kerning.size();

    EXPECT_EQ(AttachedKerning(freeType.library, font, afm, shipped.kerning), shipped.kerning) << name;
    // The PFM numbers the glyphs by the names the record's codes take.
    const bool ownCodes = record.encodingKind == 0 || record.info.windowsCharSet != 0;
    std::array<std::string, 256> codeNames = WindowsAnsiGlyphNames();
    if (ownCodes)
      for (int32_t code = 0; code < 256; ++code)
        codeNames[static_cast<size_t>(code)] = record.encoding.NameAt(code) ? record.encoding.NameAt(code) : "";
    const std::set<std::string> comparable = SameCodes(freeType.library, font, codeNames);
    std::map<std::pair<std::string, std::string>, double> expected;
    for (const auto& [names, value] : shipped.kerning)
      if (comparable.count(names.first) && comparable.count(names.second)) expected[names] = value;
    EXPECT_EQ(AttachedKerning(freeType.library, font, pfm, expected), expected) << name;
    pfmPairs += expected.size();

    // pf2afm: the font and our PFM give back the shipped widths of the glyphs it lists.
    if (haveGhostscript) {
      const std::string base = folder.Path() + "/gs" + name;
      std::filesystem::copy_file(font, base + ".pfa");
      std::filesystem::copy_file(pfm, base + ".pfm");
      ASSERT_EQ(quill::testing::RunProgram({"pf2afm", base + ".pfa"}, folder.Path()).status, 0) << name;
      const AfmMetrics judged = Parse(AfmLibDump(base + ".afm"));
      size_t compared = 0;
      for (const auto& [glyph, width] : judged.widths) {
        if (!comparable.count(glyph)) continue;
        EXPECT_EQ(width, shipped.widths.at(glyph)) << name << " " << glyph;
        ++compared;
      }
      EXPECT_GT(compared, 20u) << name;
      pfmWidths += compared;
    }

    // Read back and written again: the same metrics, and from then on the same bytes. (The
    // first file orders its unencoded glyphs by the shipped file's codes, the next by ours.)
    std::string previous = afm;
    std::vector<std::vector<uint8_t>> files;
    for (const char* next : {"/again.afm", "/thrice.afm"}) {
      FONTMETRICS back;
      ASSERT_EQ(ReadAfmFile(&back, previous.c_str()), 0) << name;
      previous = folder.Path() + next;
      ASSERT_EQ(WriteAfmFile(&back, previous.c_str(), 0), 0) << name;
      files.emplace_back();
      ASSERT_TRUE(bytes::ReadWholeFile(previous, &files.back()));
    }
    const AfmMetrics again = Parse(AfmLibDump(folder.Path() + "/again.afm"));
    EXPECT_EQ(again.widths, ours.widths) << name;
    EXPECT_EQ(again.kerning, ours.kerning) << name;
    EXPECT_TRUE(files[0] == files[1]) << name;
  }
  RecordProperty("widths", static_cast<int>(widths));
  RecordProperty("pairs", static_cast<int>(pairs));
  RecordProperty("pfm_pairs", static_cast<int>(pfmPairs));
  RecordProperty("pf2afm_widths", static_cast<int>(pfmWidths));
  EXPECT_GT(widths, 10000u);
  EXPECT_GT(pairs, 10000u);
  EXPECT_GT(pfmPairs, 5000u);
  if (haveGhostscript) EXPECT_GT(pfmWidths, 3000u);
}

}  // namespace
}  // namespace fontlib
