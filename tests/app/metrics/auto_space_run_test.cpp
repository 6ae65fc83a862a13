// Auto space: the space width rule, the width chosen from a glyph's pair values (with the
// slack of 1/15 when negative right sidebearings are allowed), and a run that is one undo step
// marking the document changed, or, cancelled, leaves every glyph as it was and says so.
#include "app/metrics/auto_space_run.h"

#include <gtest/gtest.h>

#include "app/documents/app_commands.h"
#include "app/facts/app_facts.h"
#include "glyph_command_fixture.h"
#include "model/document/font_document.h"
#include "model/document/styles.h"
#include "runtime/core/failure.h"

namespace app::metrics {
namespace auto_space_run {

namespace ef = app::documents::testing::ef;

TEST(AutoSpaceWidths, TheChosenWidthFollowsThePairValuesAndTheRightEdge) {
  struct Case {
    const char* name;
    std::vector<double> values;
    double advance, right;
    bool negative_right;
    double expected;
  };
  const Case cases[] = {
      {"the values' cluster", {10, 10, 12}, 100, 50, false, 111},
      {"never short of the right edge", {-80}, 100, 150, false, 150},
      {"short of it by 1/15 when allowed", {-80}, 100, 150, true, 140},
  };
  for (const Case& c : cases) {
    std::vector<Fixed> values;
    for (double v : c.values) values.push_back(ef::U(v));
    const Fixed width = WidthFromPairValues(values, ef::U(2), ef::U(c.advance), ef::U(c.right), c.negative_right);
    EXPECT_NEAR(width / 65536.0, c.expected, 0.01) << c.name;
  }
}

class AutoSpaceRunTest : public app::documents::testing::GlyphCommandTest {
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
    // O is centred in its advance; H's ink starts at its origin.
    for (int code : {int('H'), int('O')}) {
      const ObjRef g = FontGetChar(font, code, nullptr, true);
      const double left = code == 'H' ? 0 : 50;
      MListInsLast(CompPathList(ef::Outline(g)), ef::Square(left, 0, left + 600, 700));
      PutReal(g, kTagWidth, 0, ef::U(700));
    }
    PutReal(FontGetChar(font, ' ', nullptr, true), kTagWidth, 0, ef::U(10));
    settings.mode = 6;
    settings.first_list = 12;
    settings.second_list = 18;
    std::snprintf(settings.first_text, sizeof settings.first_text, "HO ");
    std::snprintf(settings.second_text, sizeof settings.second_text, "HO");
    DocMakeDirty(document, false);
  }
  void TearDown() override {
    DMCharBBsPop(doc_manager);
    GlyphCommandTest::TearDown();
  }
  double Left(int code) {
    Rect box{};
    CharGetBBox(FontGetChar(font, code, nullptr, false), &box);
    return box.left / 65536.0;
  }
  double Width(int code) { return TagReal(FontGetChar(font, code, nullptr, false), kTagWidth) / 65536.0; }
  ObjRef document = kNullObject, font = kNullObject, doc_manager = kNullObject;
  AutoSpaceSettings settings;
  AutoKernJob job;
};

TEST_F(AutoSpaceRunTest, TheSpaceWidthRules) {
  EXPECT_EQ(SpaceWidth(font), ef::U(1000) / 3) << "neither n nor i";
  PutReal(FontGetChar(font, 'i', nullptr, true), kTagWidth, 0, ef::U(280));
  EXPECT_EQ(SpaceWidth(font), ef::U(280));
  PutReal(FontGetChar(font, 'n', nullptr, true), kTagWidth, 0, ef::U(600));
  EXPECT_EQ(SpaceWidth(font), ef::U(300));
}

TEST_F(AutoSpaceRunTest, ARunIsOneUndoStepAndACancelledOneChangesNothing) {
  settings.adjust_left = 1;  // centring moves H's outline at the first step
  AutoKernJobInit(job, font);
  int steps = 0;
  job.progress = [&] {
    if (++steps == 4) Failure(0, 0);  // Cancel in the progress window
  };
  int16_t code = -1;
  TryWithFrame([&] { AutoSpaceFont(font, doc_manager, settings, job); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 0) << "the cancel is reported";
  EXPECT_EQ(Left('H'), 0) << "the outline centred before the cancel is put back";
  EXPECT_EQ(Width('H'), 700);
  EXPECT_EQ(Width(' '), 10);
  EXPECT_FALSE(DocIsDirty(document));

  AutoKernJobInit(job, font);
  ASSERT_TRUE(AutoSpaceFont(font, doc_manager, settings, job));
  // H is centred like O; both keep 50 of ink to each edge, the gap of 100 is the target
  // (spacing 50 of an em of 1000), so the widths stay; the empty space takes a third of the
  // em.
  EXPECT_EQ(Left('H'), 50);
  EXPECT_EQ(Width('H'), 700);
  EXPECT_NEAR(Width(' '), 333.33, 0.01);
  EXPECT_TRUE(DocIsDirty(document));
  Send(doc_manager, kMsgDMCmdUndoIt);
  EXPECT_EQ(Width(' '), 10);
  EXPECT_EQ(Left('H'), 0);
  Send(doc_manager, kMsgDMCmdRedoIt);
  EXPECT_NEAR(Width(' '), 333.33, 0.01);
}

}  // namespace auto_space_run
}  // namespace app::metrics
