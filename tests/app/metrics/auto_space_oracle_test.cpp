// Auto space against a designed font: TeX Gyre Heros opened into a document, its lower-case
// advances cleared, measured letter against letter as auto space measures them and given the
// widths its pair values choose. The median error against the designed advances is printed
// (goal: 5 % or less); every width chosen reaches at least the glyph's ink, less the slack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/metrics/auto_kern_engine.h"
#include "app/metrics/auto_space_run.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/numeric/em_units.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/open_one_font.h"

namespace app::metrics {
namespace auto_space_oracle {

class AutoSpaceOracle : public bridge::testing::BridgeTest {};

TEST_F(AutoSpaceOracle, LowerCaseWidthsComeBackNearTheDesignedOnes) {
  const std::string path = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";
  const bridge::testing::OneFont opened = bridge::testing::OpenOneFont(path);
  ASSERT_NE(opened.font, kNullObject);
  const ObjRef font = opened.font;
  const EmUnitScope scales(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  std::string letters;
  std::map<int32_t, Fixed> designed;
  for (char c = 'a'; c <= 'z'; ++c) {
    const int32_t code = FontGetCharNumByUnicode(font, c);
    ASSERT_GE(code, 0) << c;
    letters += c;
    const ObjRef glyph = FontGetChar(font, code, nullptr, false);
    designed[code] = TagReal(glyph, kTagWidth);
    PutReal(glyph, kTagWidth, 0, 0);
  }
  AutoKernJob job;
  AutoKernJobInit(job, font);
  AutoSpaceSettings settings;
  settings.mode = 6;
  AutoSpaceJobSetup(job, settings);
  const Fixed threshold = job.threshold;
  job.threshold = 0;
  job.skip_numeral_pairs = false;
  const ObjRef measured = Retain(NewKerning());
  job.pairs = measured;
  KernGlyphLists(job, GlyphListKind::kText, letters, GlyphListKind::kText, letters);
  std::map<int32_t, std::vector<Fixed>> values = PairValuesByLeftGlyph(measured);
  std::vector<double> errors;
  for (const auto& [code, width] : designed) {
    Rect box{};
    CharGetBBox(FontGetChar(font, code, nullptr, false), &box);
    const Fixed chosen = WidthFromPairValues(values[code], threshold, 0, box.right, true);
    EXPECT_GE(chosen, box.right - box.right / 15 - 1) << code;
    errors.push_back(std::abs(double(chosen) - width) / width);
  }
  std::sort(errors.begin(), errors.end());
  const double median = errors[errors.size() / 2];
  std::printf("%s: median error of the lower-case advances %.1f %% (goal 5 %% or less)\n", path.c_str(), median * 100);
  Release(measured);
  bridge::FreeReceivedFonts(opened.fonts);
}

}  // namespace auto_space_oracle
}  // namespace app::metrics
