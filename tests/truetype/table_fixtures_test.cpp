// Tables other programs made: a fixture written as TTX XML and compiled with ttx reads and
// writes back to the same ttx dump, and real fonts with glyphs deleted keep character maps and
// device widths that agree with fontTools' subset of the same glyphs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "tests/truetype/test_support.h"
#include "truetype/sfnt_file.h"

namespace truetype {
namespace {

using quill::testing::RunProgram;
using quill::testing::ScratchDir;
using testing::LoadFromBytes;
using testing::SaveToBytes;

const std::string kSource = QUILL_SOURCE_DIR;
const std::string kFontJudge = kSource + "/tests/truetype/font_judge.py";

std::string RunTool(const std::vector<std::string>& argv) {
  const auto result = RunProgram(argv);
  EXPECT_EQ(result.status, 0) << argv[1] << "\n" << result.output;
  return result.output;
}

TEST(TableFixtures, TtxCompiledTablesComeBackAsTtxWroteThem) {
  ScratchDir dir;
  const std::string original = dir.Path("tables.ttf"), written = dir.Path("written.ttf");
  RunTool({"ttx", "-q", "-o", original, kSource + "/tests/truetype/data/device_tables.ttx"});
  const std::vector<std::string> tables = {"cmap", "hdmx", "VDMX", "LTSH", "gasp", "PCLT", "cvt "};
  auto dump = [&](const std::string& font) {
    std::vector<std::string> argv = {"/usr/bin/python3", kFontJudge, "dump", font};
    argv.insert(argv.end(), tables.begin(), tables.end());
    return RunTool(argv);
  };
  const std::string expected = dump(original);
  for (uint32_t mode : {0u, kLoadGlyphHeadersOnly}) {
    auto f = LoadFromBytes(quill::testing::ReadFileBytes(original), mode);
    ASSERT_EQ(f.font->GetError(), kTTNoError);
    ASSERT_EQ(f.font->GetDamage(), 0u) << f.font->DescribeDamage();
    quill::testing::WriteFileBytes(written, SaveToBytes(*f.font));
    ASSERT_EQ(f.font->GetError(), kTTNoError);
    EXPECT_EQ(dump(written), expected) << "mode " << mode;
    const std::string sanitized = RunTool({"ots-sanitize", written, dir.Path("sanitized.ttf")});
    EXPECT_EQ(sanitized.find("ERROR"), std::string::npos) << sanitized;
  }
}

// Fonts without a kerning table or layout tables (whose glyph numbers would stay raw, so
// deletion is refused while they are there: they are taken out first), and ten glyphs that no
// composite glyph uses (fontTools would keep those).
TEST(TableFixtures, DeletedGlyphsLeaveTheMapsFontToolsWouldLeave) {
  struct Case {
    const char* path;
    int32_t first;
  };
  for (const Case& c : {Case{"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 124},
                        Case{"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", 94}}) {
    SCOPED_TRACE(c.path);
    ScratchDir dir;
    const std::string path = dir.Path("without-layout.ttf");
    RunTool({"/usr/bin/python3", kJudge, "strip", c.path, path, "GDEF", "GPOS", "GSUB"});
    auto f = LoadFromBytes(quill::testing::ReadFileBytes(path), kLoadGlyphHeadersOnly);
    ASSERT_EQ(f.font->GetError(), kTTNoError);
    const int32_t first = c.first, end = c.first + 10;
    ASSERT_EQ(f.font->DeleteGlyphs(first, end), 0);
    const std::string written = dir.Path("deleted.ttf");
    quill::testing::WriteFileBytes(written, SaveToBytes(*f.font));
    ASSERT_EQ(f.font->GetError(), kTTNoError);
    EXPECT_EQ(RunTool({"/usr/bin/python3", kFontJudge, "deleted", path, written, std::to_string(first),
                   std::to_string(end)}),
              "ok\n");
  }
}

}  // namespace
}  // namespace truetype
