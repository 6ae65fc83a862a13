// Real fonts' layouts written as feature text and judged by the compilers: the text of
// DejaVu Sans, Liberation Sans and a TeX Gyre font compiles with feaLib and makeotfexe, the
// rebuilt fonts shape a multi-script text as their sources do, Liberation's kerning written
// as a kern feature compiles to the source's pairs, the VOLT text parses, and writing the
// blocks read back from the text gives the text again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bytes/reader.h"
#include "fontlib/layout/feature_text.h"
#include "fontlib/layout/layout_context.h"
#include "fontlib/layout/layout_kerning.h"
#include "tests/fontlib/layout/layout_dump.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::layout {
namespace {

using namespace fontlib::layout::testing;
using quill::testing::ReadFileBytes;
using quill::testing::RunProgram;
using quill::testing::ScratchDir;

const std::string kFeatureJudge = std::string(QUILL_SOURCE_DIR) + "/tests/fontlib/layout/feature_judge.py";
const char* kMakeOtf = "/usr/libexec/afdko/makeotfexe";
const char* kTx = "/usr/libexec/afdko/tx";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kTermes = kTexGyre + "texgyretermes-regular.otf";

// Latin with ligatures and kerning, accents, Greek, Cyrillic, Arabic and Hebrew.
const char* kShapingText =
    "AVATAR Wave Yo To. fi fl ffi office\n"
    "Àgéñç ŐŰ ǅ ĳ Ǻǻ Ḉ ṩ\n"
    "Ζεύς Ἀθηνᾶ ΑΥΓΟ\n"
    "Съешь же ещё этих мягких булок бгдпт\n"
    "العربية لا لله\n"
    "עברית שָׁלוֹם\n"
    "a\xCC\x81 e\xCC\x88\xCC\x81 i\xCC\x87 n\xCC\x83\n";

std::string WholeText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool PathExists(const std::string& path) { return std::filesystem::exists(path); }

// A font's layout read into the model as the importer reads it.
struct ReadFont {
  std::unique_ptr<FONT> font;
  OT_DATA data;
};

void ReadFontLayout(const std::string& path, const ScratchDir& dir, ReadFont* out) {
  std::string output;
  ASSERT_EQ(RunProgram({kPython, kJudge, "dump", dir.path(), path}, &output), 0) << output;
  out->font = FontWithGlyphs(Lines(WholeText(dir.Path("0.order"))));
  ASSERT_EQ(ReadLayout(ReadFileBytes(path), out->font.get(), &out->data), 0);
  out->data.NameClasses();
}

// Language systems, then the class definitions and every block.
std::string FeatureFile(OT_DATA& data) {
  std::string text;
  WriteLanguageSystems(text, data);
  data.WriteFeaturesExcept(text, "");
  return text;
}

class FeatureFonts : public ::testing::TestWithParam<std::string> {};

TEST_P(FeatureFonts, LayoutAsFeatureTextCompilesAndShapesAsTheSource) {
  const std::string path = GetParam();
  if (!PathExists(path)) GTEST_SKIP() << path << " is not installed";
  ResetLayoutContext();
  ScratchDir dir;
  ReadFont read;
  ASSERT_NO_FATAL_FAILURE(ReadFontLayout(path, dir, &read));
  read.data.BuildFeatureBlocks(true);
  const std::string fea = FeatureFile(read.data);
  PutText(dir.Path("layout.fea"), fea);
  if (const char* keep = std::getenv("QUILL_KEEP_FEA")) PutText(keep, fea);

  // A table holding a lookup the text cannot carry is kept from the source, as the
  // generators keep it.
  std::vector<std::string> compile = {kPython, kFeatureJudge, "compile", path, dir.Path("layout.fea"),
                                      dir.Path("rebuilt" + std::filesystem::path(path).extension().string())};
  if (!read.data.UnwritableLookups(kTableGpos).empty()) compile.push_back("GPOS");
  if (!read.data.UnwritableLookups(kTableGsub).empty()) compile.push_back("GSUB");
  std::string output;
  ASSERT_EQ(RunProgram(compile, &output), 0) << output;

  PutText(dir.Path("text.txt"), kShapingText);
  EXPECT_EQ(RunProgram({kPython, kFeatureJudge, "shape", path, compile[5], dir.Path("text.txt")}, &output), 0)
      << output;

  // makeotfexe builds from a Type 1 font: the source's outlines are converted by tx.
  if (PathExists(kMakeOtf) && PathExists(kTx)) {
    ASSERT_EQ(RunProgram({kTx, "-t1", path, dir.Path("source.pfa")}, &output), 0) << output;
    quill::testing::ProgramResult made = RunProgram(
        {kMakeOtf, "-f", dir.Path("source.pfa"), "-ff", dir.Path("layout.fea"), "-o", dir.Path("made.otf")}, dir.path());
    EXPECT_GT(std::filesystem::file_size(dir.Path("made.otf")), 0u) << made.output;
  }
}

TEST_P(FeatureFonts, TextReadBackWritesTheSameTextAndVoltTextParses) {
  const std::string path = GetParam();
  if (!PathExists(path)) GTEST_SKIP() << path << " is not installed";
  ResetLayoutContext();
  ScratchDir dir;
  ReadFont read;
  ASSERT_NO_FATAL_FAILURE(ReadFontLayout(path, dir, &read));
  read.data.BuildFeatureBlocks(true);
  std::string first = FeatureFile(read.data);
  OT_DATA once, twice;
  bytes::Reader in1(reinterpret_cast<const uint8_t*>(first.data()), first.size());
  once.ParseFeatureText(in1, first.size());
  size_t written = 0;
  for (const auto& b : read.data.featureBlocks) written += b->text.empty() ? 0 : 1;
  EXPECT_EQ(once.featureBlocks.size(), written);
  std::string second;
  once.WriteFeaturesExcept(second, "");
  bytes::Reader in2(reinterpret_cast<const uint8_t*>(second.data()), second.size());
  twice.ParseFeatureText(in2, second.size());
  std::string third;
  twice.WriteFeaturesExcept(third, "");
  EXPECT_TRUE(second == third) << "first difference at byte "
                               << std::mismatch(second.begin(), second.end(), third.begin(), third.end()).first - second.begin();

  std::string volt;
  WriteVoltProject(read.data, volt, read.font.get());
  PutText(dir.Path("project.vtp"), volt);
  std::string output;
  EXPECT_EQ(RunProgram({kPython, kFeatureJudge, "volt", dir.Path("project.vtp")}, &output), 0) << output;
}

TEST(FeatureFontKerning, LiberationKerningAsKernFeatureCompilesToTheSourcePairs) {
  if (!PathExists(kLiberation)) GTEST_SKIP() << kLiberation << " is not installed";
  ResetLayoutContext();
  ScratchDir dir;
  ReadFont read;
  ASSERT_NO_FATAL_FAILURE(ReadFontLayout(kLiberation, dir, &read));
  KernPairsFromFeatures(read.font.get(), &read.data, nullptr, nullptr);
  ASSERT_GT(read.font->CountKerningPairs(0), 0);
  PutText(dir.Path("kern.fea"), "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n" + FontKernFeatureText(read.font.get()));
  std::string output;
  EXPECT_EQ(RunProgram({kPython, kFeatureJudge, "kernpairs", kLiberation, dir.Path("kern.fea")}, &output), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(RealFonts, FeatureFonts, ::testing::Values(kDejaVu, kLiberation, kTermes),
                         [](const auto& info) {
                           return std::filesystem::path(info.param).stem().string().substr(0, 12) ==
                                          "texgyreterme"
                                      ? std::string("TexGyreTermes")
                                      : std::filesystem::path(info.param).stem().string().substr(0, 10) == "DejaVuSans"
                                            ? std::string("DejaVuSans")
                                            : std::string("LiberationSans");
                         });

}  // namespace
}  // namespace fontlib::layout
