// Whole fonts from Debian's font packages, read and written by the library and judged by
// fontTools and the OpenType sanitizer.
#include <gtest/gtest.h>

#include <sstream>

#include "opentype/cmap_table.h"
#include "opentype/head_table.h"
#include "opentype/name_table.h"
#include "opentype/open_type_font.h"
#include "opentype/table_factory.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using testing::kPython;
using testing::RunProgram;
using RealFontsTest = testing::FactoryTest;

const std::string kScript = std::string(QUILL_SOURCE_DIR) + "/tests/opentype/font_check.py";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kTexGyre = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf";
const std::string kNimbus = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

std::vector<std::uint8_t> WriteToBytes(OpenTypeFont& font) {
  testing::MemoryStream out;
  EXPECT_TRUE(font.Write(out.stream));
  return out.Bytes();
}

TEST_F(RealFontsTest, ReadRawThenWriteKeepsEveryTableAndPassesTheJudges) {
  testing::ScratchDir dir;
  for (const std::string& path : {kDejaVu, kTexGyre, kNimbus}) {
    SCOPED_TRACE(path);
    std::vector<std::uint8_t> written;
    {
      IOFStream in(path.c_str(), 0);
      ASSERT_TRUE(in.Open());
      OpenTypeFont font;
      ASSERT_TRUE(font.ReadRaw(in));
      TableFactory::Instance().Get<HEADTable>(MakeTag("head"))->ZeroCheckSumAdjustment();
      std::string target = dir.Path("written.font");
      IOFStream out(target.c_str(), 4);
      ASSERT_TRUE(out.Open());
      ASSERT_TRUE(font.Write(out));
      ASSERT_TRUE(out.Close());
    }
    std::string target = dir.Path("written.font");
    std::string output;
    EXPECT_EQ(RunProgram({kPython, kScript, "compare", path, target}, &output), 0) << output;
    EXPECT_EQ(RunProgram({"ots-sanitize", target, dir.Path("sanitized.font")}, &output), 0) << output;
  }
}

TEST_F(RealFontsTest, ReadThenWriteKeepsTheBestCmap) {
  testing::ScratchDir dir;
  for (const std::string& path : {kTexGyre, kNimbus}) {
    SCOPED_TRACE(path);
    std::string target = dir.Path("cmap.otf");
    {
      testing::MemoryStream in(testing::ReadFileBytes(path));
      OpenTypeFont font;
      ASSERT_TRUE(font.Read(in.stream));
      TableFactory& f = TableFactory::Instance();
      ASSERT_NE(f.Get<CMAPTable>(MakeTag("cmap")), nullptr);
      std::string family;
      EXPECT_TRUE(f.Get<NAMETable>(MakeTag("name"))->GetName(1, family));
      EXPECT_FALSE(family.empty());
      testing::WriteFileBytes(target, WriteToBytes(font));
    }
    std::string expected, actual;
    ASSERT_EQ(RunProgram({kPython, kScript, "cmap", path}, &expected), 0) << expected;
    ASSERT_EQ(RunProgram({kPython, kScript, "cmap", target}, &actual), 0) << actual;
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(actual, expected);
  }
}

}  // namespace
}  // namespace otf
