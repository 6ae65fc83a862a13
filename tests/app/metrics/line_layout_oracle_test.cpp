// The glyph line's layout against fontTools: for real fonts opened into documents, every
// glyph's x on the line, with kerning on and off, equals the sum of the advances and pair
// kerning that fontTools computes from the same font file.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/metrics/glyph_line_layout.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/open_one_font.h"
#include "tests/support/run_program.h"

namespace app::metrics {
namespace {

const std::string kJudge = std::string(QUILL_SOURCE_DIR) + "/tests/app/metrics/line_positions_judge.py";

std::vector<double> JudgePositions(const std::string& path, const std::string& text, bool kerning) {
  std::string out;
  EXPECT_EQ(quill::testing::RunProgram({"/usr/bin/python3", kJudge, path, text, kerning ? "1" : "0"}, &out), 0) << out;
  std::istringstream in(out);
  std::vector<double> xs;
  for (double x; in >> x;) xs.push_back(x);
  return xs;
}

class LineLayoutOracle : public bridge::testing::BridgeTest {};

TEST_F(LineLayoutOracle, PositionsEqualFontToolsAdvancesAndKerning) {
  const std::string fonts[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
      "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf",
  };
  for (const std::string& path : fonts) {
    SCOPED_TRACE(path);
    const bridge::testing::OneFont opened = bridge::testing::OpenOneFont(path);
    ASSERT_NE(opened.font, kNullObject);
    // Stored values are in units of 125 per em: font units = stored × UserEm / 125.
    const double to_font_units = FixedToDouble(TagReal(opened.font, kTagUserEm)) / 125.0;
    for (const std::string text : {"AVATAR To Wa", "HOHOnono"}) {
      SCOPED_TRACE(text);
      const ObjRef list = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
      for (const char c : text) {
        const int32_t code = FontGetCharNumByUnicode(opened.font, static_cast<unsigned char>(c));
        ASSERT_GE(code, 0) << c;
        MListInsLast(list, FontGetChar(opened.font, code, nullptr, false));
      }
      const std::vector<LineGlyph> line = LineGlyphsOfList(opened.font, list, false);
      for (const bool kerning : {true, false}) {
        const std::vector<Fixed> origins = LineOrigins(line, FontPairKerning(opened.font, false), kerning);
        const std::vector<double> expected = JudgePositions(path, text, kerning);
        ASSERT_EQ(origins.size(), expected.size());
        // The first glyph stands at 20 plus its ink's overhang left of its origin.
        const Fixed overhang = line[0].box.left < 0 ? -line[0].box.left : 0;
        EXPECT_EQ(origins[0], kLineStart + overhang);
        for (size_t i = 0; i < origins.size(); ++i) {
          const double x = FixedToDouble(origins[i] - origins[0]) * to_font_units;
          EXPECT_NEAR(x, expected[i], 0.05) << "glyph " << i << (kerning ? " with" : " without") << " kerning";
        }
      }
      Release(list);
    }
    bridge::FreeReceivedFonts(opened.fonts);
  }
}

}  // namespace
}  // namespace app::metrics
