// PostScript paths and paint for printing: a style's fill, even-odd fill and stroke, and a
// glyph's outline as moveto, lineto and closepath in user units.
#include <gtest/gtest.h>

#include <string>

#include "generate/ps_path_writer.h"
#include "model/document/styles.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/em_units.h"
#include "tests/generate/generate_fixture.h"

namespace generate {
namespace {

using testing::U;

std::string Written(const HeapStream& s) {
  const auto b = s.Bytes();
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

class PsPathWriterTest : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    mode_ = GetLineEndMode();
    SetLineEndMode(2);
  }
  void TearDown() override {
    SetLineEndMode(mode_);
    GenerateTest::TearDown();
  }
  int mode_ = 0;
};

TEST_F(PsPathWriterTest, PaintFollowsTheStylesFillAndStroke) {
  struct Case {
    int32_t fill_mode;
    bool stroke;
    const char* written;
  };
  const Case cases[] = {
      {0, false, "0.25 setgray\nfill\n"},
      {1, false, "0.25 setgray\neofill\n"},
      {0, true, "2 setlinewidth\n0.25 setgray\ngsave\nfill\ngrestore\n0.5 setgray\nstroke\n"},
      {2, true, "2 setlinewidth\n0.5 setgray\nstroke\n"},
      {2, false, "newpath\n"},
  };
  for (const Case& c : cases) {
    const ObjRef style = Retain(NewQlmStyle(kClassQlmStyle, c.fill_mode, U(0.25), c.stroke, U(0.5), 0, 0, U(2)));
    HeapStream s;
    WritePSPaint(s, style);
    EXPECT_EQ(Written(s), c.written) << c.fill_mode << " " << c.stroke;
    Release(style);
  }
}

TEST_F(PsPathWriterTest, AnOutlineIsWrittenInUserUnits) {
  EmUnitScope units(1000 << 16, 1000 << 16);
  const ObjRef font = NewTestFont(1000);
  const ObjRef glyph = Glyph(font, 'A', 500, 10, 0, 110, 50);
  HeapStream s;
  WritePSPath(s, TagObject(glyph, kTagPath));
  EXPECT_EQ(Written(s), "10 0 moveto\n10 50 lineto\n110 50 lineto\n110 0 lineto\n10 0 lineto\nclosepath\n");
}

}  // namespace
}  // namespace generate
