// The side files of every URW base 35 Type 1 font, written from the metrics its shipped AFM
// file gives, checked by independent readers: fontTools' afmLib reads our AFM with the
// shipped widths and kerning, FreeType attaches our AFM and our PFM to the font and reports the
// same kerning, ghostscript's pf2afm turns the font and our PFM into the shipped widths, and
// our AFM read back and written again keeps its metrics and then its bytes.
#include <gtest/gtest.h>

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
#include "tests/fontlib/font/urw_side_file_judges.h"
#include "tests/support/run_program.h"

namespace fontlib {
namespace {

using namespace testing::urw;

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
      const AfmMetrics judged = Pf2afm(font, pfm, folder.Path(), name);
      ASSERT_FALSE(judged.widths.empty()) << name;
      const size_t compared = ExpectShippedWidths(judged, shipped, comparable);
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
  if (haveGhostscript) {
    EXPECT_GT(pfmWidths, 3000u);
  }
}

}  // namespace
}  // namespace fontlib
