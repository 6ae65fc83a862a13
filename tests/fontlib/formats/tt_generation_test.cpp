// TrueType generation through the library's write entry once the generators are installed:
// DejaVu Sans, its layout dropped but its kerning kept as glyph pairs and classes, is written
// with the kerning compiled by the font development kit and keeps the kerning of its source;
// a feature file the kit refuses still gives the font, with its stored layout tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/formats/kit_client.h"
#include "fontlib/formats/kit_truetype_layout.h"
#include "fontlib/formats/library_generators.h"
#include "fontlib/formats/library_write.h"
#include "fontlib/formats/otf_generation.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/formats/tt_generation.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/layout/layout_data.h"
#include "tests/fontlib/formats/font_holder.h"
#include "tests/fontlib/formats/t1_assembled.h"
#include "tests/fontlib/formats/t1_test_helpers.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "truetype/tt_layout_service.h"

namespace fontlib::test::ttgen {
namespace {

namespace fs = std::filesystem;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using fontlib::testing::FontHolder;

struct Installed {
  Installed() { InstallLibraryGenerators(); }
  ~Installed() {
    ResetLibraryWriters();
    truetype::SetLayoutService({});
  }
};

std::unique_ptr<FONT> ReadDejaVu(layout::OT_DATA* data) {
  CreateLibraryOptions();
  auto font = std::make_unique<FONT>(1);
  OTF_READER reader(data);
  EXPECT_EQ(reader.ReadFont(quill::testing::ReadFileBytes(kDejaVu), font.get(), nullptr, kLibraryImportFlags), 0);
  return font;
}

// The export defaults without TrueType hinting, whose program builder is installed elsewhere.
ExportOptions Unhinted() {
  ExportOptions options;
  ClearExportOptions(&options);
  options.ttHinting = options.ttOption800 = options.ttOption400 = 0;
  return options;
}

std::string Kerning(const std::string& path) {
  std::vector<std::string> argv = {"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/gpos_kerning.py",
                                   path};
  for (const char* g : {"A", "V", "W", "Y", "T", "L", "P", "F", "a", "o", "e", "y", "v", "period", "comma",
                        "quoteright", "r", "c"}) {
    argv.push_back(g);
  }
  quill::testing::ProgramResult run = quill::testing::RunProgram(argv);
  EXPECT_EQ(run.status, 0) << run.output;
  return run.output;
}

std::string TableOf(const std::string& path, const char* tag) {
  quill::testing::ProgramResult run = quill::testing::RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom fontTools.ttLib import TTFont\nf=TTFont(sys.argv[1])\n"
       "print(f.reader[sys.argv[2]].hex() if sys.argv[2] in f.reader else 'none')",
       path, tag});
  return run.output;
}

// Glyph order and advances of a written font, as fontTools reads them.
std::string OrderAndWidths(const std::string& path) {
  return quill::testing::RunProgram({"/usr/bin/python3", "-c",
                                     "import sys\nfrom fontTools.ttLib import TTFont\nf=TTFont(sys.argv[1])\n"
                                     "print(' '.join('%s:%d' % (n, f['hmtx'][n][0]) for n in f.getGlyphOrder()))",
                                     path})
      .output;
}

// A font of two masters is written as its instance at its current weights (¾ of the way to
// the bold master: A is 637.5 units wide there, written 637), and keeps its masters; a font whose TrueType
// flag word asks for the TrueType order of the special glyphs gets NULL, CR and space after
// .notdef.
TEST(TrueTypeGeneration, MastersGiveTheirInstanceAndTheSpecialGlyphsTheirOrder) {
  if (quill::testing::RunProgram({"sh", "-c", "command -v t1asm"}).status != 0) GTEST_SKIP() << "no t1asm";
  std::unique_ptr<FONT> font = std::move(test::ReadType1(test::Assembled(test::TwoMasterSource(), "-b")).font);
  ASSERT_TRUE(font);
  ASSERT_EQ(font->design->Masters(), 2);
  font->ttInfo.headFlags |= 0x40000;
  quill::testing::ScratchDir dir;
  const std::string out = dir.path() + "/Instance.ttf";
  ExportOptions options = Unhinted();
  options.useFontLayout = options.kernTable = 0;
  FontHolder transfer(font.get());
  ASSERT_EQ(GenerateTrueTypeFont(out.c_str(), nullptr, &transfer, &options), 0)
      << quill::testing::RunProgram({"cat", ProblemsPath(out)}).output;
  EXPECT_EQ(font->design->Masters(), 2);
  const std::string order = OrderAndWidths(out);
  EXPECT_EQ(order.rfind(".notdef:", 0), 0u) << order;
  EXPECT_NE(order.find(" NULL:0 CR:"), std::string::npos) << order;
  EXPECT_NE(order.find(" space:"), std::string::npos) << order;
  EXPECT_EQ(order.find(" space:"), order.find(" ", order.find(" CR:") + 1)) << order;
  EXPECT_NE(order.find(" A:637"), std::string::npos) << order;
}

// The stored TrueType programs (0x200) are left out only when visual commands are compiled at
// an em other than the one the stored programs were made for.
TEST(TrueTypeGeneration, StoredProgramsGiveWayToCommandsCompiledAtAnotherEm) {
  if (quill::testing::RunProgram({"sh", "-c", "command -v t1asm"}).status != 0) GTEST_SKIP() << "no t1asm";
  struct Case {
    const char* what;
    bool commands, otherEm, programs, option200;
    bool stored;
  };
  const Case cases[] = {
      {"commands at another em over stored programs", true, true, true, true, false},
      {"the same em", true, false, true, true, true},
      {"no commands", false, true, true, true, true},
      {"no stored programs", true, true, false, true, true},
      {"stored programs not asked for", true, true, true, false, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<FONT> font = std::move(test::ReadType1(test::Assembled(test::TinySource(), "-b")).font);
    ASSERT_TRUE(font);
    font->ttInfo.unitsPerEm = static_cast<uint16_t>(c.otherEm ? 2048 : font->info.unitsPerEm);
    if (c.commands) font->GetGlyph(1)->ttInstructionCount = 1;
    if (c.programs) font->ttInfo.fpgm = {0xB0, 0x00};
    ExportOptions options;
    ClearExportOptions(&options);
    options.ttOption200 = c.option200 ? 1 : 0;
    EXPECT_EQ((TrueTypeGeneratorFlags(*font, options) & 0x200) != 0, c.stored) << c.what;
  }
}

// verticalMetrics asks the TrueType generator for 'vhea' and 'vmtx'; without it there are none.
TEST(TrueTypeGeneration, VerticalMetricsAreWrittenWhenAsked) {
  if (quill::testing::RunProgram({"sh", "-c", "command -v t1asm"}).status != 0) GTEST_SKIP() << "no t1asm";
  for (const int32_t vertical : {0, 1}) {
    std::unique_ptr<FONT> font = std::move(test::ReadType1(test::Assembled(test::TinySource(), "-b")).font);
    ASSERT_TRUE(font);
    quill::testing::ScratchDir dir;
    const std::string out = dir.path() + "/Vertical.ttf";
    ExportOptions options = Unhinted();
    options.useFontLayout = options.kernTable = 0;
    options.verticalMetrics = vertical;
    FontHolder transfer(font.get());
    ASSERT_EQ(GenerateTrueTypeFont(out.c_str(), nullptr, &transfer, &options), 0);
    for (const char* tag : {"vhea", "vmtx"}) EXPECT_EQ(TableOf(out, tag) == "none\n", vertical == 0) << tag << " " << vertical;
  }
}

// Resetting the TrueType state drops the VDMX request and the hdmx sizes the font kept; the
// generation leaves the kern-feature setting of its options in the library options and clears
// the Macintosh typographic names, the single-source name records and the GPOS read-back.
TEST(TrueTypeGeneration, ResetStateAndTheLibrarySettingsItLeaves) {
  if (quill::testing::RunProgram({"sh", "-c", "command -v t1asm"}).status != 0) GTEST_SKIP() << "no t1asm";
  LIBRARY_OPTIONS* library = CreateLibraryOptions();
  for (const int32_t reset : {0, 1}) {
    std::unique_ptr<FONT> font = std::move(test::ReadType1(test::Assembled(test::TinySource(), "-b")).font);
    ASSERT_TRUE(font);
    font->ttInfo.headFlags |= 0x20000;
    font->ttInfo.hdmxSizes = {12, 16};
    font->ttInfo.hdmxSizesCopy = {12, 16};
    library->option28 = library->option29 = library->nameRecordSource = 1;
    library->option21 = 7;
    quill::testing::ScratchDir dir;
    const std::string out = dir.path() + "/Reset.ttf";
    ExportOptions options = Unhinted();
    options.useFontLayout = options.kernTable = 0;
    options.resetTrueTypeState = reset;
    options.kernFeature = reset;
    FontHolder transfer(font.get());
    ASSERT_EQ(GenerateTrueTypeFont(out.c_str(), nullptr, &transfer, &options), 0) << reset;
    EXPECT_EQ((font->ttInfo.headFlags & 0x20000) != 0, reset == 0) << reset;
    EXPECT_EQ(font->ttInfo.hdmxSizes.empty(), reset != 0) << reset;
    EXPECT_EQ(font->ttInfo.hdmxSizesCopy.empty(), reset != 0) << reset;
    EXPECT_EQ(TableOf(out, "VDMX") == "none\n", reset != 0) << reset;
    EXPECT_EQ(library->option21, reset) << "kern feature";
    EXPECT_EQ(library->option28, 0);
    EXPECT_EQ(library->option29, 0);
    EXPECT_EQ(library->nameRecordSource, 0);
  }
}

TEST(TrueTypeGeneration, KerningCompiledByTheKitMatchesTheSource) {
  if (!LocateKit() || !fs::exists(kDejaVu)) GTEST_SKIP() << "the kit or DejaVu Sans is missing";
  Installed installed;
  layout::OT_DATA data;
  std::unique_ptr<FONT> font = ReadDejaVu(&data);
  ASSERT_GT(font->CountKerningPairs(0), 0);
  font->layout = nullptr;  // only the kerning is compiled
  font->DropLayoutTables(0);
  quill::testing::ScratchDir dir;
  const std::string out = dir.path() + "/Kerned.ttf";
  ExportOptions options = Unhinted();
  FontHolder transfer(font.get());
  ASSERT_EQ(WriteFontFile(nullptr, out.c_str(), kWriteKindTrueType, nullptr, &transfer, &options), 0)
      << quill::testing::RunProgram({"cat", ProblemsPath(out)}).output;
  const std::string source = Kerning(kDejaVu), written = Kerning(out);
  EXPECT_FALSE(source.empty());
  EXPECT_EQ(written, source);
  if (quill::testing::RunProgram({"sh", "-c", "command -v ots-sanitize"}).status == 0) {
    quill::testing::ProgramResult ots = quill::testing::RunProgram({"ots-sanitize", out});
    EXPECT_EQ(ots.status, 0) << ots.output;
  }
}

// A counting stand-in for the kit: a script beside the test's files that notes each run in
// its folder and runs the real kit.
std::string g_countingKit;
std::optional<std::string> CountingKit() { return g_countingKit; }

int KitRuns(const quill::testing::ScratchDir& dir) {
  const std::vector<uint8_t> runs = quill::testing::ReadFileBytes(dir.Path("runs"));
  return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
}

// The same font generated again takes the layout the kit compiled the first time, with the
// same tables; a changed advance runs the kit again, and so does a changed kerning pair, which
// is compiled into the font.
TEST(TrueTypeGeneration, TheKitRunsAgainOnlyWhenTheCompiledLayoutWouldChange) {
  const std::optional<std::string> kit = LocateKit();
  if (!kit || !fs::exists(kDejaVu)) GTEST_SKIP() << "the kit or DejaVu Sans is missing";
  Installed installed;
  ForgetKitLayoutCompiles();
  std::unique_ptr<FONT> font = ReadDejaVu(nullptr);
  font->layout = nullptr;
  font->DropLayoutTables(0);
  quill::testing::ScratchDir dir;
  const std::string script = "#!/bin/sh\necho run >> '" + dir.Path("runs") + "'\nexec '" + *kit + "' \"$@\"\n";
  quill::testing::WriteFileBytes(dir.Path("kit"), std::vector<uint8_t>(script.begin(), script.end()));
  fs::permissions(dir.Path("kit"), fs::perms::owner_all);
  g_countingKit = dir.Path("kit");
  SetKitLocator(CountingKit);
  int32_t a = -1, v = -1;
  ASSERT_NE(font->FindGlyph("A", &a, 0), 0);
  ASSERT_NE(font->FindGlyph("V", &v, 0), 0);
  auto generate = [&](const char* name) {
    const std::string out = dir.Path(name);
    ExportOptions options = Unhinted();
    FontHolder transfer(font.get());
    EXPECT_EQ(WriteFontFile(nullptr, out.c_str(), kWriteKindTrueType, nullptr, &transfer, &options), 0);
    return TableOf(out, "GPOS");
  };
  const std::string first = generate("First.ttf");
  EXPECT_EQ(KitRuns(dir), 1);
  EXPECT_TRUE(generate("Again.ttf") == first);
  EXPECT_EQ(KitRuns(dir), 1);
  const struct {
    const char* what;
    bool changesLayout;
    std::function<void()> change;
  } kChanges[] = {
      {"an advance", false, [&] { font->GetGlyph(v)->advances[0].x += 7; }},
      {"a kerning pair", true, [&] {
         PAIR_REQUEST pair;
         pair.partner = v;
         pair.value = -321;
         font->GetGlyph(a)->SetKerningPair(pair);
       }},
  };
  int runs = 1;
  std::string before = first;
  for (const auto& c : kChanges) {
    c.change();
    const std::string changed = generate("Changed.ttf");
    EXPECT_EQ(KitRuns(dir), ++runs) << c.what;
    EXPECT_EQ(changed != before, c.changesLayout) << c.what;
    before = changed;
  }
  SetKitLocator(nullptr);
  ForgetKitLayoutCompiles();
}

TEST(TrueTypeGeneration, ARefusedFeatureFileKeepsTheStoredLayout) {
  if (!LocateKit() || !fs::exists(kDejaVu)) GTEST_SKIP() << "the kit or DejaVu Sans is missing";
  Installed installed;
  std::unique_ptr<FONT> font = ReadDejaVu(nullptr);
  quill::testing::ScratchDir dir;
  const std::string fea = dir.path() + "/broken.fea";
  const std::string text = "feature liga { sub } liga;\n";
  quill::testing::WriteFileBytes(fea, std::vector<uint8_t>(text.begin(), text.end()));
  const std::string out = dir.path() + "/Stored.ttf";
  ExportOptions options = Unhinted();
  options.useFeatureFile = 1;
  FontHolder transfer(font.get());
  transfer.SetFeatureFile(fea.c_str());
  ASSERT_EQ(WriteFontFile(nullptr, out.c_str(), kWriteKindTrueType, nullptr, &transfer, &options), 0);
  EXPECT_EQ(TableOf(out, "GPOS"), TableOf(kDejaVu, "GPOS"));
  EXPECT_EQ(TableOf(out, "GSUB"), TableOf(kDejaVu, "GSUB"));
  std::vector<uint8_t> problems = quill::testing::ReadFileBytes(ProblemsPath(out));
  EXPECT_NE(std::string(problems.begin(), problems.end()).find("[ERROR] "), std::string::npos);
}

}  // namespace
}  // namespace fontlib::test::ttgen
