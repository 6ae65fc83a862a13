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

using testing::AfmLibDumps;
using namespace testing::urw;

// What one font's files came to before afmLib reads them: the files, and the glyphs whose PFM
// codes are the font's own.
struct WrittenFiles {
  std::string afm, again, pf2afm;
  std::set<std::string> comparable;
};

TEST(UrwSideFiles, JudgesReadOurAfmAndPfmAsTheShippedMetrics) {
  const std::vector<std::string> fonts = UrwFonts();
  if (fonts.empty()) GTEST_SKIP() << "the URW base 35 Type 1 fonts are not installed";
  std::vector<std::string> shippedAfms;
  for (const std::string& name : fonts) shippedAfms.push_back(std::string(kUrwFolder) + name + ".afm");
  // afmLib reads the files in two runs: the shipped ones first, ours once they are all written.
  const std::vector<std::string> shippedDumps = AfmLibDumps(shippedAfms);
  if (shippedDumps[0].empty()) GTEST_SKIP() << "fontTools is not installed";
  const bool haveGhostscript = std::filesystem::exists("/usr/bin/pf2afm");
  testing::LibraryScope library;
  FreeType freeType;
  TempFolder folder;
  size_t pfmPairs = 0;
  std::vector<AfmMetrics> shipped;
  std::vector<WrittenFiles> written;
  for (size_t i = 0; i < fonts.size(); ++i) {
    const std::string& name = fonts[i];
    const std::string font = std::string(kUrwFolder) + name + ".t1";
    shipped.push_back(Parse(shippedDumps[i]));
    FONTMETRICS record;
    ASSERT_EQ(ReadAfmFile(&record, shippedAfms[i].c_str()), 0) << name;
    WrittenFiles files{folder.Path() + "/" + name + ".afm", folder.Path() + "/" + name + "-again.afm", {}, {}};
    const std::string pfm = folder.Path() + "/" + name + ".pfm";
    ASSERT_EQ(WriteAfmFile(&record, files.afm.c_str(), 0), 0) << name;
    ASSERT_EQ(WritePfmFile(&record, pfm.c_str(), 0, nullptr), 0) << name;

    EXPECT_EQ(AttachedKerning(freeType.library, font, files.afm, shipped[i].kerning), shipped[i].kerning) << name;
    // The PFM numbers the glyphs by the names the record's codes take.
    const bool ownCodes = record.encodingKind == 0 || record.info.windowsCharSet != 0;
    std::array<std::string, 256> codeNames = WindowsAnsiGlyphNames();
    if (ownCodes)
      for (int32_t code = 0; code < 256; ++code)
        codeNames[static_cast<size_t>(code)] = record.encoding.NameAt(code) ? record.encoding.NameAt(code) : "";
    files.comparable = SameCodes(freeType.library, font, codeNames);
    std::map<std::pair<std::string, std::string>, double> expected;
    for (const auto& [names, value] : shipped[i].kerning)
      if (files.comparable.count(names.first) && files.comparable.count(names.second)) expected[names] = value;
    EXPECT_EQ(AttachedKerning(freeType.library, font, pfm, expected), expected) << name;
    pfmPairs += expected.size();

    // pf2afm: the font and our PFM give back the shipped widths of the glyphs it lists.
    if (haveGhostscript) {
      files.pf2afm = Pf2afm(font, pfm, folder.Path(), name);
      EXPECT_FALSE(files.pf2afm.empty()) << name;
    }

    // Read back and written again: the same metrics, and from then on the same bytes. (The
    // first file orders its unencoded glyphs by the shipped file's codes, the next by ours.)
    std::string previous = files.afm;
    std::vector<std::vector<uint8_t>> copies;
    for (const std::string& next : {files.again, folder.Path() + "/" + name + "-thrice.afm"}) {
      FONTMETRICS back;
      ASSERT_EQ(ReadAfmFile(&back, previous.c_str()), 0) << name;
      previous = next;
      ASSERT_EQ(WriteAfmFile(&back, previous.c_str(), 0), 0) << name;
      copies.emplace_back();
      ASSERT_TRUE(bytes::ReadWholeFile(previous, &copies.back()));
    }
    EXPECT_TRUE(copies[0] == copies[1]) << name;
    written.push_back(files);
  }

  std::vector<std::string> ours;
  for (const WrittenFiles& files : written) ours.insert(ours.end(), {files.afm, files.again, files.pf2afm});
  const std::vector<AfmMetrics> judged = ParseAll(ours);
  size_t widths = 0, pairs = 0, pfmWidths = 0;
  for (size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(fonts[i]);
    const AfmMetrics& afm = judged[3 * i];
    const AfmMetrics& again = judged[3 * i + 1];
    EXPECT_EQ(afm.widths, shipped[i].widths);
    EXPECT_EQ(afm.kerning, shipped[i].kerning);
    widths += afm.widths.size();
    pairs += afm.kerning.size();
    EXPECT_EQ(again.widths, afm.widths);
    EXPECT_EQ(again.kerning, afm.kerning);
    if (haveGhostscript) {
      const AfmMetrics& fromPfm = judged[3 * i + 2];
      EXPECT_FALSE(fromPfm.widths.empty());
      const size_t compared = ExpectShippedWidths(fromPfm, shipped[i], written[i].comparable);
      EXPECT_GT(compared, 20u);
      pfmWidths += compared;
    }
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
