// The metrics files the export writes for every URW base 35 Type 1 font opened as the program
// opens it, with the shipped kerning imported, checked by independent readers: fontTools' afmLib reads our AFM with the widths and
// kerning of the shipped AFM, and FreeType attaches our AFM and our PFM files (by the program's
// Windows codes, and by the font's own codes) to the font and reports the shipped kerning,
// and ghostscript's pf2afm turns the font and our PFM files into the shipped widths.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/fontio/font_rw.h"
#include "app/fontio/metrics_file.h"
#include "app/fontio/pfm_read.h"
#include "app/shell/resource_lists.h"
#include "generate/afm_write.h"
#include "generate/pfm_write.h"
#include "model/document/characters.h"
#include "bytes/whole_file.h"
#include "model/document/encoding_loader.h"
#include "model/document/encodings.h"
#include "postscript/ps_views.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "model/document/fonts.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "tests/app/fontio/fontio_fixture.h"
#include "tests/fontlib/font/side_file_fixtures.h"
#include "tests/fontlib/font/urw_side_file_judges.h"

namespace generate {
namespace {

using fontlib::testing::AfmLibDumps;
using namespace fontlib::testing::urw;

// The glyph names of an encoding's codes.
std::array<std::string, 256> CodeNames(int16_t slot) {
  std::array<std::string, 256> names;
  for (int32_t code = 0; code < 256; ++code) {
    const ObjRef name = EncodingNameOfCode(slot, code);
    if (name != kNullObject) names[static_cast<size_t>(code)] = std::string(MStrView(name));
  }
  return names;
}

// The widths of the glyphs that hold something: a glyph without an outline and one em wide is
// an empty slot of the font, not listed.
std::map<std::string, double> WithData(std::map<std::string, double> widths, ObjRef font) {
  const ObjRef chars = TagObject(font, kTagChars);
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t number = 0, character = 0;
    DictElement(chars, i, &number, &character);
    const ObjRef name = EncodingNameOfCode(1000, static_cast<int32_t>(number));
    if (name != kNullObject && !CharHasData(character, font)) widths.erase(std::string(MStrView(name)));
  }
  return widths;
}

class UrwMetricsFilesTest : public fontio::testing::FontIOTest {
 protected:
  void SetUp() override {
    FontIOTest::SetUp();
    app::shell::InstallResourceLists();
    saved_slot_ = GetDefaultEncodingSlot();
    saved_roles_ = Encodings().roles;
    LoadWindowsEncoding();
  }
  void TearDown() override {
    SetDefaultEncodingSlot(saved_slot_);
    Encodings().roles = saved_roles_;
    SetEncodingSlot(kNullObject, kWindowsSlot);
    Release(windows_);
    app::shell::RemoveResourceLists();
    FontIOTest::TearDown();
  }
  // The program's Windows encoding file in a slot of its own, standing as the Windows
  // encoding.
  void LoadWindowsEncoding() {
    std::vector<uint8_t> file;
    ASSERT_TRUE(bytes::ReadWholeFile(PROGRAM_SHARE "/quillamander/Encoding/Windows.enc", &file));
    const EncText text = ParseEncText(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), "Windows");
    windows_ = Retain(NewPSArray(256));
    for (size_t code = 0; code < 256 && code < text.names.size(); ++code) {
      if (!text.names[code].empty() && text.names[code] != ".notdef")
        EncodingVectorPut(windows_, static_cast<int32_t>(code), FindMName(kClassMName, text.names[code]));
    }
    SetEncodingSlot(windows_, kWindowsSlot);
    Encodings().roles.windows = kWindowsSlot;
  }
  static constexpr int16_t kWindowsSlot = 995;
  int16_t saved_slot_ = 0;
  EncodingRoles saved_roles_;
  ObjRef windows_ = kNullObject;
};

// What one font's files came to before afmLib reads them: our AFM, and what pf2afm made of
// each PFM file with the glyphs it is compared on.
struct WrittenFiles {
  std::string afm;
  std::vector<std::pair<std::string, std::set<std::string>>> pf2afm;
};

TEST_F(UrwMetricsFilesTest, JudgesReadOurAfmAndPfmAsTheShippedMetrics) {
  const std::vector<std::string> fonts = UrwFonts();
  if (fonts.empty()) GTEST_SKIP() << "the URW base 35 Type 1 fonts are not installed";
  std::vector<std::string> shippedAfms;
  for (const std::string& name : fonts) shippedAfms.push_back(std::string(kUrwFolder) + name + ".afm");
  // afmLib reads the files in two runs: the shipped ones first, ours once they are all written.
  const std::vector<std::string> shippedDumps = AfmLibDumps(shippedAfms);
  if (shippedDumps[0].empty()) GTEST_SKIP() << "fontTools is not installed";
  FreeType freeType;
  constexpr uint32_t kBoth = fontio::kMetricsWidths | fontio::kMetricsKerning;
  const bool haveGhostscript = std::filesystem::exists("/usr/bin/pf2afm");
  size_t pfmPairs = 0;
  std::vector<AfmMetrics> shipped;
  std::vector<std::map<std::string, double>> listed;  // the shipped widths of glyphs with data
  std::vector<WrittenFiles> written;
  for (size_t i = 0; i < fonts.size(); ++i) {
    const std::string& name = fonts[i];
    SCOPED_TRACE(name);
    const std::string font_file = std::string(kUrwFolder) + name + ".t1";
    shipped.push_back(Parse(shippedDumps[i]));
    const ObjRef document = NewDocument();
    ObjRef font = kNullObject;
    TryWithFrame([&] { font = fontio::FontOpen(document, File(font_file)); }, [](int16_t, int32_t) {});
    ASSERT_NE(font, kNullObject);
    // The font program holds no kerning: the shipped pairs come in through File ▸ Import ▸
    // Metrics.
    ASSERT_TRUE(fontio::ReadMetricsFile(font, shippedAfms[i], fontio::kMetricsKerning));
    CharsShareTagValue(font);

    // The AFM in the font's own encoding; the PFM by Windows codes, as the export writes it,
    // and by the font's own codes, as for a symbol font.
    WrittenFiles files{scratch_.Path(name + ".afm"), {}};
    const std::string pfm = scratch_.Path(name + ".pfm"), symbolPfm = scratch_.Path(name + "-symbol.pfm");
    SetDefaultEncodingSlot(1000);
    AFMWrite(font, NewMFile(files.afm, nullptr), kBoth);
    PFMWrite(font, NewMFile(symbolPfm, nullptr));
    SetDefaultEncodingSlot(kWindowsSlot);
    PFMWrite(font, NewMFile(pfm, nullptr));
    listed.push_back(WithData(shipped[i].widths, font));
    EXPECT_EQ(AttachedKerning(freeType.library, font_file, files.afm, shipped[i].kerning), shipped[i].kerning);

    // FreeType finds a PFM pair by the font's codes: the glyphs whose code in the file is their
    // code in the font are compared.
    for (const auto& [path, slot] : {std::pair{pfm, kWindowsSlot}, std::pair{symbolPfm, int16_t{1000}}}) {
      const std::set<std::string> comparable = SameCodes(freeType.library, font_file, CodeNames(slot));
      std::map<std::pair<std::string, std::string>, double> expected;
      for (const auto& [names, value] : shipped[i].kerning)
        if (comparable.count(names.first) && comparable.count(names.second)) expected[names] = value;
      EXPECT_EQ(AttachedKerning(freeType.library, font_file, path, expected), expected) << path;
      pfmPairs += expected.size();
      // pf2afm: the font and our PFM give back the shipped widths of the glyphs it lists.
      if (haveGhostscript) {
        const std::string judged = Pf2afm(font_file, path, scratch_.path(), std::filesystem::path(path).stem());
        EXPECT_FALSE(judged.empty()) << path;
        files.pf2afm.emplace_back(judged, comparable);
      }
    }
    written.push_back(files);
    ReleaseOpened(font);
    Release(document);
  }

  std::vector<std::string> ours;
  for (const WrittenFiles& files : written) {
    ours.push_back(files.afm);
    for (const auto& [path, comparable] : files.pf2afm) ours.push_back(path);
  }
  const std::vector<AfmMetrics> judged = ParseAll(ours);
  size_t widths = 0, pairs = 0, pfmWidths = 0, next = 0;
  for (size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(fonts[i]);
    const AfmMetrics& afm = judged[next++];
    EXPECT_EQ(afm.widths, listed[i]);
    EXPECT_EQ(afm.kerning, shipped[i].kerning);
    widths += afm.widths.size();
    pairs += afm.kerning.size();
    for (const auto& [path, comparable] : written[i].pf2afm) {
      const AfmMetrics& fromPfm = judged[next++];
      EXPECT_FALSE(fromPfm.widths.empty()) << path;
      const size_t compared = ExpectShippedWidths(fromPfm, shipped[i], comparable);
      // (A symbol font shares almost no names with the Windows codes.)
      if (comparable.size() > 100) {
        EXPECT_GT(compared, 20u) << path;
      }
      pfmWidths += compared;
    }
  }
  RecordProperty("widths", static_cast<int>(widths));
  RecordProperty("pairs", static_cast<int>(pairs));
  RecordProperty("pfm_pairs", static_cast<int>(pfmPairs));
  RecordProperty("pf2afm_widths", static_cast<int>(pfmWidths));
  if (haveGhostscript) {
    EXPECT_GT(pfmWidths, 3000u);
  }
  EXPECT_GT(widths, 10000u);
  EXPECT_GT(pairs, 10000u);
  EXPECT_GT(pfmPairs, 5000u);
}

}  // namespace
}  // namespace generate
