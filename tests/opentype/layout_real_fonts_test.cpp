// Kerning read from real fonts' GPOS (every TeX Gyre font with QUILL_OTF_ALL_FONTS=1) against a fontTools expansion of the same subtables,
// and GSUB/GPOS tables written by the library judged by fontTools and the sanitizer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "opentype/gpos_table.h"
#include "opentype/gsub_table.h"
#include "opentype/head_table.h"
#include "opentype/open_type_font.h"
#include "opentype/table_factory.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::kPython;
using testing::RunProgram;
using LayoutRealFontsTest = testing::FactoryTest;

const std::string kLayoutCheck = std::string(QUILL_SOURCE_DIR) + "/tests/opentype/font_check.py";
const std::string kTexGyreFonts = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";

// The pairs of the font's "kern" features as the library reads them, one "first second
// value" line each.
std::string LibraryKerning(const std::string& path, std::vector<KernPair>* out = nullptr) {
  testing::MemoryStream in(testing::ReadFileBytes(path));
  OpenTypeFont font;
  EXPECT_TRUE(font.Read(in.stream));
  auto* gpos = TableFactory::Instance().Get<GPOSTable>(MakeTag("GPOS"));
  if (gpos == nullptr) return "no GPOS";
  std::vector<KernPair> pairs;
  gpos->GetKernPairs(pairs);
  EXPECT_EQ(pairs.size(), gpos->GetKernPairCount());
  std::ostringstream text;
  for (const KernPair& p : pairs) text << p.first << ' ' << p.second << ' ' << p.value << '\n';
  if (out != nullptr) *out = pairs;
  return text.str();
}

TEST_F(LayoutRealFontsTest, KerningEqualsTheFontToolsExpansion) {
  testing::ScratchDir dir;
  std::string classKern = dir.Path("class-kern.otf"), output;
  ASSERT_EQ(RunProgram({kPython, kLayoutCheck, "class-kern", kTexGyreFonts + "texgyrepagella-regular.otf", classKern},
                       &output),
            0)
      << output;
  std::vector<std::string> fonts = {kTexGyreFonts + "texgyrepagella-regular.otf",
                                    kTexGyreFonts + "texgyreheros-bolditalic.otf", classKern};
  const std::size_t sampled = fonts.size();  // kerned fonts; of the others, Cursor has none
  if (const char* all = std::getenv("QUILL_OTF_ALL_FONTS"); all != nullptr && *all == '1') {
    for (const auto& entry : std::filesystem::directory_iterator(kTexGyreFonts)) {
      if (entry.path().extension() == ".otf") fonts.push_back(entry.path().string());
    }
  }
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const std::string& path = fonts[i];
    SCOPED_TRACE(path);
    std::string expected;
    ASSERT_EQ(RunProgram({kPython, kLayoutCheck, "kern", path}, &expected), 0) << expected;
    std::string actual = LibraryKerning(path);
    TableFactory::Destroy();
    if (i < sampled) {
      EXPECT_GT(expected.size(), 100u);
    }
    EXPECT_TRUE(actual == expected) << "library and fontTools differ";
  }
}

TEST_F(LayoutRealFontsTest, WrittenLayoutTablesPassTheJudges) {
  testing::ScratchDir dir;
  const std::string source = kTexGyreFonts + "texgyretermes-regular.otf";
  std::vector<KernPair> pairs;
  LibraryKerning(source, &pairs);
  TableFactory::Destroy();
  ASSERT_GT(pairs.size(), 1000u);

  // The font again, raw, with its layout tables replaced by the library's.
  std::string target = dir.Path("layout.otf");
  {
    testing::MemoryStream in(testing::ReadFileBytes(source));
    OpenTypeFont font;
    ASSERT_TRUE(font.ReadRaw(in.stream));
    TableFactory& f = TableFactory::Instance();
    for (std::uint32_t tag : {MakeTag("GPOS"), MakeTag("GSUB"), MakeTag("GDEF")}) f.RemoveTable(tag);
    auto* gpos = dynamic_cast<GPOSTable*>(f.GetTable(MakeTag("GPOS"), true));
    auto* gsub = dynamic_cast<GSUBTable*>(f.GetTable(MakeTag("GSUB"), true));
    ASSERT_NE(gpos, nullptr);
    ASSERT_NE(gsub, nullptr);
    gpos->SelectDefaultScript();
    gpos->AddKernPairs(pairs.data(), std::uint32_t(pairs.size()));
    gsub->SelectDefaultScript();
    ASSERT_TRUE(gsub->AddLigatures({300, 301}, {{70, 73}, {70, 76}}));
    f.Get<HEADTable>(MakeTag("head"))->ZeroCheckSumAdjustment();
    testing::MemoryStream out;
    ASSERT_TRUE(font.Write(out.stream));
    testing::WriteFileBytes(target, out.Bytes());
  }
  std::string output;
  EXPECT_EQ(RunProgram({kPython, kLayoutCheck, "layout", target}, &output), 0) << output;
  EXPECT_EQ(RunProgram({"ots-sanitize", target, dir.Path("sanitized.otf")}, &output), 0) << output;
  std::string expected;
  ASSERT_EQ(RunProgram({kPython, kLayoutCheck, "kern", target}, &expected), 0) << expected;
  // Pairs of one first glyph are gathered in its pair set, so the order may change; the
  // pairs themselves must be the same.
  auto sortedLines = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  std::ostringstream written;
  for (const KernPair& p : pairs) written << p.first << ' ' << p.second << ' ' << p.value << '\n';
  EXPECT_TRUE(sortedLines(expected) == sortedLines(written.str()))
      << "fontTools reads other pairs than were written";
}

}  // namespace
}  // namespace otf
