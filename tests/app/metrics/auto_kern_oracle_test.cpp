// Auto kern against the designers' own kerning: on real fonts opened into documents, for the
// letter pairs (A-Z, a-z) whose designed kerning is at least 30 units either way (fontTools),
// the pairs the engine measures kern the same way for 90 % of them or more.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "app/metrics/auto_kern_engine.h"
#include "app/metrics/auto_kern_run.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/open_one_font.h"
#include "tests/support/run_program.h"

namespace app::metrics {
namespace auto_kern_oracle {

const std::string kJudge = std::string(QUILL_SOURCE_DIR) + "/tests/app/metrics/kerning_signs_judge.py";

class AutoKernOracle : public bridge::testing::BridgeTest {};

// Only the direction of each pair is compared, never its size, so the engine may kern tighter or
// looser than the designer and still agree.
TEST_F(AutoKernOracle, LetterPairsKernAsTheirDesignersKernedThem) {
  const std::string fonts[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
  };
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c) letters += c;
  for (char c = 'a'; c <= 'z'; ++c) letters += c;
  for (const std::string& path : fonts) {
    SCOPED_TRACE(path);
    const bridge::testing::OneFont opened = bridge::testing::OpenOneFont(path);
    ASSERT_NE(opened.font, kNullObject);
    AutoKernJob job;
    AutoKernJobInit(job, opened.font);
    // A fresh table takes the measured values, so kerning already in the font cannot count as
    // agreement. The reference held here lasts until the Release after the last lookup.
    const ObjRef measured = Retain(NewKerning());
    job.pairs = measured;
    AutoKernSettings settings;
    settings.mode = 6;
    settings.limit_choice = 9;
    // Zero keeps pairs such as "oV", lower case before upper case, in the measurement.
    settings.no_lower_upper = 0;
    AutoKernJobSetup(job, settings);
    // Set after the job setup, which fills the job from the settings; at zero even small values
    // are kept.
    job.threshold = 0;
    job.create_by_equivalence = false;
    // The same 52 letters on both sides give 52 x 52 = 2704 ordered pairs.
    KernGlyphLists(job, GlyphListKind::kText, letters, GlyphListKind::kText, letters);

    std::string out;
    ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", kJudge, path, "30"}, &out), 0) << out;
    std::istringstream in(out);
    int agree = 0, total = 0;
    // Reads triples of two Unicode values and the designed kerning, until the output ends.
    for (int first = 0, second = 0, designed = 0; in >> first >> second >> designed;) {
      const int32_t a = FontGetCharNumByUnicode(opened.font, first), b = FontGetCharNumByUnicode(opened.font, second);
      // A pair the engine left out counts as 0, which matches neither sign: it raises the total
      // but not the agreement.
      const Fixed ours = PairKnown(measured, a, b) ? GetPair(measured, a, b) : 0;
      ++total;
      if ((ours < 0 && designed < 0) || (ours > 0 && designed > 0)) ++agree;
    }
    // Without this, empty output would lead to 0 / 0 below.
    ASSERT_GT(total, 0);
    const double share = double(agree) / total;
    std::printf("%s: %d of %d designed pairs (%.1f %%) kerned the same way\n", path.c_str(), agree, total, share * 100);
    EXPECT_GE(share, 0.9);
    Release(measured);
    bridge::FreeReceivedFonts(opened.fonts);
  }
}

}  // namespace auto_kern_oracle
}  // namespace app::metrics
