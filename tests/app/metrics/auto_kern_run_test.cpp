// An auto kern run on a font: the spacing value in outline units, the settings' switches
// (the "pairs to kern first" choices doing what their labels say), the limit that stops a run
// on a font with more pairs, and a run that is one undo step and leaves the font as it was
// when cancelled.
#include "app/metrics/auto_kern_run.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "app/documents/app_commands.h"
#include "app/facts/app_facts.h"
#include "glyph_command_fixture.h"
#include "model/document/font_document.h"
#include "model/document/kerning.h"
#include "named_glyph_font.h"
#include "runtime/core/failure.h"

namespace app::metrics {
namespace auto_kern_run {

namespace ef = app::documents::testing::ef;

TEST(AutoKernSettings, SpacingAndSwitches) {
  EXPECT_EQ(EmFraction(ef::U(1000), 50), ef::U(100));
  EXPECT_EQ(EmFraction(ef::U(2048), 200), ef::U(819.2) + 0);
  struct Case {
    int16_t first_pairs, limit_choice;
    bool common, largest;
  };
  const Case cases[] = {{1, 10, false, false}, {2, 10, true, false}, {3, 10, false, true},
                        {4, 10, true, true},   {5, 10, true, true},  {4, 9, false, false}};
  for (const Case& c : cases) {
    AutoKernJob job;
    job.em = ef::U(1000);
    AutoKernSettings s;
    s.mode = 6;
    s.first_pairs = c.first_pairs;
    s.limit_choice = c.limit_choice;
    s.direction = 1;
    AutoKernJobSetup(job, s);
    EXPECT_EQ(job.common_first, c.common) << c.first_pairs << " " << c.limit_choice;
    EXPECT_EQ(job.select_largest, c.largest) << c.first_pairs << " " << c.limit_choice;
    EXPECT_FALSE(job.may_tighten);
    EXPECT_TRUE(job.may_loosen);
    EXPECT_EQ(job.target, ef::U(100));
  }
  // Easy mode keeps the spacing, the limit and keeping existing pairs only.
  AutoKernSettings record;
  record.spacing = 80;
  record.direction = 2;
  record.pair_limit = 7;
  const AutoKernSettings easy = EffectiveAutoKernSettings(record);
  EXPECT_EQ(easy.spacing, 80);
  EXPECT_EQ(easy.pair_limit, 7);
  EXPECT_EQ(easy.direction, 3);
}

using PairTable = std::map<std::pair<int, int>, double>;

class AutoKernRunTest : public app::documents::testing::GlyphCommandTest {
 protected:
  static intptr_t Prefs(int n) { return n == kPrefUndoDepth ? 10 : app::documents::testing::GlyphCommandPrefs::Get(n); }
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetPreferenceStore({Prefs, app::documents::testing::GlyphCommandPrefs::GetPtr, []() -> int16_t { return 0; }});
    MakeFrameAndMenu();
    document = app::documents::AppNewDocument();
    font = TagObject(document, kTagFont);
    doc_manager = QlmDocDM(document);
    app::facts::AAPushBB(app, DMAttachFontBB(doc_manager));
    PutReal(font, kTagEm, 0, ef::U(1000));
    for (int code : {int('o'), int('V'), int('T')}) {
      const ObjRef g = FontGetChar(font, code, nullptr, true);
      MListInsLast(CompPathList(ef::Outline(g)), ef::Square(20, 0, 80, 700));
      PutReal(g, kTagWidth, 0, ef::U(100));
    }
    PutObject(font, kTagKernPairs, kTagHandOver, NewKerning());
    settings.mode = 6;
    settings.first_list = 28;
    settings.second_list = 34;
    std::snprintf(settings.first_text, sizeof settings.first_text, "oT");
    std::snprintf(settings.second_text, sizeof settings.second_text, "V");
    settings.threshold = 0;
    DocMakeDirty(document, false);
  }
  void TearDown() override {
    DMCharBBsPop(doc_manager);
    GlyphCommandTest::TearDown();
  }
  PairTable All() {
    PairTable out;
    PairForAll(
        TagObject(font, kTagKernPairs),
        [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) { (*static_cast<PairTable*>(data))[{l, r}] = v / 65536.0; },
        &out, false);
    return out;
  }
  bool Run() {
    AutoKernJobInit(job, font);
    return AutoKernFont(font, doc_manager, settings, job);
  }
  ObjRef document = kNullObject, font = kNullObject, doc_manager = kNullObject;
  AutoKernSettings settings;
  AutoKernJob job;
};

TEST_F(AutoKernRunTest, ARunIsOneUndoStep) {
  ASSERT_TRUE(Run());
  // "o V" is lower case before upper case, which is not kerned.
  const PairTable kerned{{{'T', 'V'}, 60}};
  EXPECT_EQ(All(), kerned);
  EXPECT_TRUE(DocIsDirty(document));
  Send(doc_manager, kMsgDMCmdUndoIt);
  EXPECT_EQ(All(), PairTable{});
  Send(doc_manager, kMsgDMCmdRedoIt);
  EXPECT_EQ(All(), kerned);
}

TEST_F(AutoKernRunTest, ACancelledRunOrAPassedLimitChangesNothing) {
  PutPair(TagObject(font, kTagKernPairs), 'T', 'o', ef::U(-5));
  AutoKernJobInit(job, font);
  int steps = 0;
  job.progress = [&] {
    if (++steps == 2) Failure(0, 0);  // the user's Cancel in the progress window
  };
  int16_t code = -1;
  TryWithFrame([&] { AutoKernFont(font, doc_manager, settings, job); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(All(), (PairTable{{{'T', 'o'}, -5}}));
  EXPECT_FALSE(DocIsDirty(document));

  // 600 pairs and a limit of 500: nothing changes and the document stays clean.
  for (int i = 0; i < 600; ++i) PutPair(TagObject(font, kTagKernPairs), 1000 + i, 'o', ef::U(-1));
  settings.limit_choice = 10;
  settings.pair_limit = 500;
  const size_t before = All().size();
  EXPECT_FALSE(Run());
  EXPECT_EQ(All().size(), before);
  EXPECT_FALSE(DocIsDirty(document));
}

}  // namespace auto_kern_run
}  // namespace app::metrics
