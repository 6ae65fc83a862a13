// OpenType generation through the font development kit: real Type 1 fonts become OpenType
// fonts that the sanitizer accepts, whose outlines, advances and kerning fontTools finds equal
// to the source's and which carry the font's values; failures leave an earlier output alone,
// write the problems file and leave no temporary behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/kit_client.h"
#include "fontlib/formats/otf_generation.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/glyph.h"
#include "tests/fontlib/formats/font_holder.h"
#include "tests/fontlib/formats/t1_test_helpers.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test::otfgen {
namespace {

namespace fs = std::filesystem;

const char* const kUrw = "/usr/share/fonts/type1/urw-base35/";
const char* const kGyre = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";

using fontlib::testing::FontHolder;

bool HaveProgram(const std::string& name) {
  return quill::testing::RunProgram({"sh", "-c", "command -v " + name}).status == 0;
}

// Generation with TMPDIR pointed at a folder of the test, so what it leaves there is seen.
struct Generation {
  quill::testing::ScratchDir scratch;
  std::string temp = scratch.path() + "/tmp";
  std::string output = scratch.path() + "/Out.otf";
  ExportOptions options;
  std::string oldTemp;

  Generation() {
    fs::create_directories(temp);
    ClearExportOptions(&options);
    options.kernTable = 0;
    const char* t = std::getenv("TMPDIR");
    oldTemp = t ? t : "";
    setenv("TMPDIR", temp.c_str(), 1);
  }
  ~Generation() {
    if (oldTemp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", oldTemp.c_str(), 1);
  }
  int32_t Run(FONT* font, const char* featureFile = nullptr) {
    FontHolder transfer(font);
    if (featureFile != nullptr) {
      transfer.SetFeatureFile(featureFile);
      options.useFeatureFile = 1;
    }
    return GenerateOpenTypeFont(output.c_str(), nullptr, &transfer, &options);
  }
  bool TempEmpty() const { return fs::is_empty(temp); }
  std::string Problems() const {
    std::vector<uint8_t> b = quill::testing::ReadFileBytes(ProblemsPath(output));
    return std::string(b.begin(), b.end());
  }
};

std::unique_ptr<FONT> ReadUrw(const std::string& name) {
  ReadResult read = ReadType1(quill::testing::ReadFileBytes(kUrw + name + ".t1"));
  return std::move(read.font);
}

// A TeX Gyre font read without its layout and without keeping its tables (which would take
// the place of the compiled ones), so that the values and kerning given here are compiled.
std::unique_ptr<FONT> ReadGyre(const std::string& path) {
  CreateLibraryOptions();
  auto font = std::make_unique<FONT>(1);
  OTF_READER reader;
  const uint32_t flags = kLibraryImportFlags & ~(kTTKeepTables | kTTKeepLayoutTables);
  if (reader.ReadFont(quill::testing::ReadFileBytes(path), font.get(), nullptr, flags) != 0) return nullptr;
  return font;
}

// The fonts judged: two URW fonts and two TeX Gyre fonts, or all of both with
// QUILL_FULL_CORPUS.
std::vector<std::string> Corpus() {
  std::vector<std::string> out;
  const bool all = std::getenv("QUILL_FULL_CORPUS") != nullptr;
  for (const auto& [folder, extension, sample] :
       {std::tuple{kUrw, ".t1", std::vector<std::string>{"NimbusSans-Regular", "NimbusRoman-BoldItalic"}},
        std::tuple{kGyre, ".otf", std::vector<std::string>{"texgyreheros-regular", "texgyrepagella-bolditalic"}}}) {
    if (!fs::is_directory(folder)) continue;
    if (!all) {
      for (const std::string& name : sample) out.push_back(folder + name + extension);
      continue;
    }
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.path().extension() == extension) out.push_back(e.path().string());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

void Kern(FONT& font, const char* left, const char* right, int32_t value) {
  int32_t l = -1, r = -1;
  for (int32_t i = 0; i < font.GlyphCount(); ++i) {
    const GLYPH* g = font.GetGlyph(i);
    if (g == nullptr || g->GetName() == nullptr) continue;
    if (std::string(g->GetName()) == left) l = i;
    if (std::string(g->GetName()) == right) r = i;
  }
  ASSERT_TRUE(l >= 0 && r >= 0) << left << " " << right;
  PAIR_REQUEST pair;
  pair.partner = r;
  pair.value = value;
  font.GetGlyph(l)->SetKerningPair(pair);
}

#define SKIP_WITHOUT_KIT()                                                        \
  if (!LocateKit() || !fs::exists(std::string(kUrw) + "NimbusSans-Regular.t1")) { \
    GTEST_SKIP() << "the kit or the URW fonts are missing";                        \
  }

TEST(OtfGeneration, RealFontsBecomeOpenTypeWithTheirOutlinesKerningAndValues) {
  SKIP_WITHOUT_KIT();
  const bool haveOts = HaveProgram("ots-sanitize");
  for (const std::string& source : Corpus()) {
    SCOPED_TRACE(source);
    std::unique_ptr<FONT> font = source.ends_with(".otf") ? ReadGyre(source)
                                                          : std::move(ReadType1(quill::testing::ReadFileBytes(source)).font);
    ASSERT_TRUE(font);
    font->info.versionMajor = 1;
    font->info.versionMinor = 5;
    font->info.weightClass = 600;
    Kern(*font, "A", "V", -80);
    Kern(*font, "T", "o", -60);
    Generation gen;
    gen.options.verticalMetrics = 1;
    ASSERT_EQ(gen.Run(font.get()), 0) << gen.Problems();
    EXPECT_TRUE(gen.TempEmpty());
    if (haveOts) {
      quill::testing::ProgramResult ots = quill::testing::RunProgram({"ots-sanitize", gen.output});
      EXPECT_EQ(ots.status, 0) << ots.output;
    }
    quill::testing::ProgramResult cmp = quill::testing::RunProgram(
        {"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/otf_compare.py",
         source, gen.output, "A V -80;T o -60"});
    ASSERT_EQ(cmp.status, 0) << cmp.output;
    EXPECT_NE(cmp.output.find("differing 0 "), std::string::npos) << cmp.output;
    EXPECT_NE(cmp.output.find("missing 0 "), std::string::npos) << cmp.output;
    EXPECT_NE(cmp.output.find("kerning equal"), std::string::npos) << cmp.output;
    EXPECT_NE(cmp.output.find("revision 1.00500"), std::string::npos) << cmp.output;
    EXPECT_NE(cmp.output.find("weight 600"), std::string::npos) << cmp.output;
    EXPECT_NE(cmp.output.find("breakchar 32"), std::string::npos) << cmp.output;
    EXPECT_NE(cmp.output.find("gsub True"), std::string::npos) << cmp.output;
    const char* style = (font->info.styleFlags & 0x21) == 0x21 ? "0x21" : (font->info.styleFlags & 0x20) ? "0x20"
                        : (font->info.styleFlags & 0x01)       ? "0x01"
                                                               : "0x40";
    EXPECT_NE(cmp.output.find(std::string("fsSelection ") + style), std::string::npos) << cmp.output;
    quill::testing::ProgramResult vertical = quill::testing::RunProgram(
        {"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/vertical_check.py", gen.output});
    EXPECT_NE(vertical.output.find("mismatches 0 "), std::string::npos) << vertical.output;
    EXPECT_NE(vertical.output.find("vhea ok"), std::string::npos) << vertical.output;
  }
}

// With kernTable the TrueType generator's 'kern' table joins the compiled font, and with
// writerCmap its character map (built from the font's own description, here one Windows
// Unicode subtable) replaces the kit's; both number the glyphs as the compiled font does.
TEST(OtfGeneration, KernTableAndWriterCmapFollowTheCompiledGlyphOrder) {
  SKIP_WITHOUT_KIT();
  const std::string heros = std::string(kGyre) + "texgyreheros-regular.otf";
  if (!fs::exists(heros)) GTEST_SKIP() << "no TeX Gyre Heros";
  // Read from OpenType, its glyphs carry their Unicode values.
  std::unique_ptr<FONT> font = ReadGyre(heros);
  ASSERT_TRUE(font);
  Kern(*font, "A", "V", -80);
  Kern(*font, "T", "o", -60);
  Kern(*font, "quoteright", "s", -40);
  auto* record = new CMAP_RECORD;
  font->ttInfo.cmapRecords.Append(&record, 1);
  Generation gen;
  gen.options.kernTable = 1;
  gen.options.writerCmap = 1;
  ASSERT_EQ(gen.Run(font.get()), 0) << gen.Problems();
  quill::testing::ProgramResult tables = quill::testing::RunProgram({"/usr/bin/python3", "-c", R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
print(sorted(f['kern'].kernTables[0].kernTable.items()))
print([(t.platformID, t.platEncID) for t in f['cmap'].tables])
ours, theirs = f['cmap'].getcmap(3, 1).cmap, TTFont(sys.argv[2]).getBestCmap()
print(len(ours) > 300, {c: n for c, n in ours.items() if theirs.get(c) != n})
)", gen.output, heros});
  ASSERT_EQ(tables.status, 0) << tables.output;
  EXPECT_EQ(tables.output,
            "[(('A', 'V'), -80), (('T', 'o'), -60), (('quoteright', 's'), -40)]\n[(3, 1)]\nTrue {}\n");
  if (HaveProgram("ots-sanitize")) {
    quill::testing::ProgramResult ots = quill::testing::RunProgram({"ots-sanitize", gen.output});
    EXPECT_EQ(ots.status, 0) << ots.output;
  }
}

// The progress hears each stage announced (code 11) with its count started (code 2) and is
// asked (code 1) whether to stop: autohinting first, then the Type 1 font, then the compile.
// Asked to stop, the generation ends with -7 and writes nothing.
TEST(OtfGeneration, ProgressHearsEveryStageAndCanStopIt) {
  SKIP_WITHOUT_KIT();
  std::unique_ptr<FONT> font = ReadUrw("NimbusSans-Regular");
  Generation gen;
  gen.options.autohint = 1;
  std::vector<std::u16string> titles;
  std::vector<int32_t> counts;
  int32_t asked = 0;
  bool stop = false;
  WriterProgress progress = [&](int32_t code, intptr_t value) {
    if (code == 11) titles.emplace_back(reinterpret_cast<const char16_t*>(value));
    if (code == 2) counts.push_back(reinterpret_cast<const int32_t*>(value)[1]);
    if (code == 1) ++asked;
    return code == 1 && stop ? 1 : 0;
  };
  FontHolder transfer(font.get());
  ASSERT_EQ(GenerateOpenTypeFont(gen.output.c_str(), progress, &transfer, &gen.options), 0) << gen.Problems();
  ASSERT_GE(titles.size(), 3u);
  EXPECT_EQ(titles.front(), u"Autohinting font...");
  EXPECT_EQ(titles.back(), u"Generating OpenType font...");
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.front(), font->GlyphCount());
  EXPECT_GT(asked, 0);

  fs::remove(gen.output);
  stop = true;
  EXPECT_EQ(GenerateOpenTypeFont(gen.output.c_str(), progress, &transfer, &gen.options), kOtfCancelled);
  EXPECT_FALSE(fs::exists(gen.output));
  EXPECT_TRUE(gen.TempEmpty());
}

void Store(FONT& font, const char* tag, int32_t extra) {
  auto* table = new STORED_TABLE;
  std::memcpy(table->tag, tag, 4);
  table->data = {'q', 'u', 'i', 'l', 'l', 0, 0, 0};
  table->extra = extra;
  font.storedTables.Append(&table, 1);
}

TEST(OtfGeneration, StoredTablesAreCarriedExceptSignaturesAndMarkedOnes) {
  SKIP_WITHOUT_KIT();
  std::unique_ptr<FONT> font = ReadUrw("NimbusSans-Regular");
  Store(*font, "EULA", 0);
  Store(*font, "DSIG", 0);
  Store(*font, "zzzz", 1);
  Store(*font, "Qlmx", 0);
  Generation gen;
  ASSERT_EQ(gen.Run(font.get()), 0) << gen.Problems();
  quill::testing::ProgramResult tags = quill::testing::RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom fontTools.ttLib import TTFont\nr=TTFont(sys.argv[1]).reader\n"
       "print(' '.join(t + ('=stored' if r[t] == b'quill\\0\\0\\0' else '') for t in sorted(r.keys())))",
       gen.output});
  EXPECT_NE(tags.output.find("EULA=stored"), std::string::npos) << tags.output;
  EXPECT_NE(tags.output.find("Qlmx=stored"), std::string::npos) << tags.output;
  EXPECT_EQ(tags.output.find("DSIG=stored"), std::string::npos) << tags.output;  // the kit's own stub may stay
  EXPECT_EQ(tags.output.find("zzzz"), std::string::npos) << tags.output;
}

TEST(OtfGeneration, ABrokenFeatureFileFailsAndKeepsTheEarlierFont) {
  SKIP_WITHOUT_KIT();
  std::unique_ptr<FONT> font = ReadUrw("NimbusSans-Regular");
  Generation gen;
  const std::string fea = gen.scratch.path() + "/broken.fea";
  quill::testing::WriteFileBytes(fea, {'f', 'e', 'a', 't', 'u', 'r', 'e', ' ', 'l', 'i', 'g', 'a', ' ', '{', ' ',
                                       's', 'u', 'b', ' ', '}', ' ', 'l', 'i', 'g', 'a', ';', '\n'});
  quill::testing::WriteFileBytes(gen.output, {'o', 'l', 'd'});
  EXPECT_EQ(gen.Run(font.get(), fea.c_str()), kOtfNotCompiled);
  EXPECT_EQ(quill::testing::ReadFileBytes(gen.output), (std::vector<uint8_t>{'o', 'l', 'd'}));
  const std::string problems = gen.Problems();
  EXPECT_NE(problems.find("[FATAL] "), std::string::npos) << problems;
  EXPECT_NE(problems.find("[ERROR] "), std::string::npos) << problems;
  EXPECT_TRUE(gen.TempEmpty());
}

TEST(OtfGeneration, AUserFileIncludingOutsideItsFolderIsRefused) {
  SKIP_WITHOUT_KIT();
  std::unique_ptr<FONT> font = ReadUrw("NimbusSans-Regular");
  Generation gen;
  const std::string fea = gen.scratch.path() + "/f.fea";
  const std::string text = "include(/etc/hostname);\n";
  quill::testing::WriteFileBytes(fea, std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(gen.Run(font.get(), fea.c_str()), kOtfNotCompiled);
  EXPECT_NE(gen.Problems().find("[FATAL] Include outside"), std::string::npos) << gen.Problems();
  EXPECT_FALSE(fs::exists(gen.output));
}

std::optional<std::string> NoKit() { return std::nullopt; }

TEST(OtfGeneration, AMissingKitNamesItInTheProblemsFile) {
  auto font = std::make_unique<FONT>(0);
  SetKitLocator(NoKit);
  Generation gen;
  EXPECT_EQ(gen.Run(font.get()), kOtfNotCompiled);
  SetKitLocator(nullptr);
  EXPECT_NE(gen.Problems().find("makeotfexe"), std::string::npos);
  EXPECT_TRUE(gen.TempEmpty());
  FontHolder empty(nullptr);
  EXPECT_EQ(GenerateOpenTypeFont(gen.output.c_str(), nullptr, &empty, &gen.options), kOtfNoFont);
}

}  // namespace
}  // namespace fontlib::test::otfgen
