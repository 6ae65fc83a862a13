// The Set Metrics dialog over a real glyph: which controls each choice enables, the refusal of
// references that do not name one glyph or lie beyond the font's limits, and a run that sets
// the chosen metric of the selection from a reference letter.
#include "app/metrics/set_metrics_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "glyph_command_fixture.h"
#include "bytes/text_conversion.h"
#include "tests/support/modal_script.h"
#include "ui/framework/work/alerts.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::metrics {
namespace {

namespace fw = ui::framework;
namespace ef = edit_fixture;
using namespace app::documents;

bool ItemEnabled(int16_t item) { return IsWindowEnabled(fw::DialogItemWindow(item)) != 0; }
void Type(int16_t item, const std::string& text) { fw::SetWindowTextUTF8(fw::DialogItemWindow(item), text); }
std::string Text(int16_t item) {
  char buffer[260] = {};
  fw::GetDialogItemTextValidated(item, buffer, sizeof buffer);
  return buffer;
}
// A check box set as a click sets it.
void Tick(int16_t item) {
  fw::SetDialogItemValue(item, 1);
  fw::DialogItemHit(item);
}

void Click(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}

std::vector<std::string>& Alerts() {
  static std::vector<std::string> shown;
  return shown;
}

HRESULT RecordAlert(const TASKDIALOGCONFIG* c, int* button, int*, BOOL*) {
  Alerts().push_back(c->pszMainInstruction != nullptr ? bytes::WideToUtf8(c->pszMainInstruction) : "");
  if (button != nullptr) *button = IDOK;
  return S_OK;
}

class SetMetricsDialogTest : public app::documents::testing::GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
    PostAppFact(Fact::kFont, glyph.font);
    InstallSetMetricsDialog();
    Alerts().clear();
    fw::SetTaskDialogEntry(&RecordAlert);
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::SetTaskDialogEntry(nullptr);
    fw::ResetDialogManager();
    ResetSetMetrics();
    PostAppFact(Fact::kFont, kNullObject);
    ResetEmUnitScales();
    GlyphCommandTest::TearDown();
  }
};

TEST_F(SetMetricsDialogTest, EachChoiceEnablesItsOwnControls) {
  SetMetricsSettings settings;
  SetMetricsAnswer answer;
  quill_test::ModalScript script({[] {
    EXPECT_EQ(fw::GetDialogItemValue(4), 4) << "left sidebearing";
    EXPECT_NE(fw::GetDialogItemValue(13), 0) << "selected glyphs";
    EXPECT_FALSE(ItemEnabled(15));
    EXPECT_TRUE(ItemEnabled(20));
    EXPECT_FALSE(ItemEnabled(26));
    Tick(14);
    EXPECT_TRUE(ItemEnabled(15));
    Click(17);
    EXPECT_FALSE(ItemEnabled(20));
    EXPECT_TRUE(ItemEnabled(26));
    Click(2);
  }});
  EXPECT_FALSE(RunSetMetricsDialog(glyph.font, settings, answer));
}

// A click on "These glyphs:" turns its field on and off at once: the procedure reads the box
// as the click left it, not the value the dialog held before.
TEST_F(SetMetricsDialogTest, ClickingTheTheseGlyphsBoxSwitchesItsFieldAtOnce) {
  SetMetricsSettings settings;
  SetMetricsAnswer answer;
  quill_test::ModalScript script({[] {
    ASSERT_FALSE(ItemEnabled(15));
    Click(14);
    EXPECT_TRUE(ItemEnabled(15)) << "ticked";
    Click(14);
    EXPECT_FALSE(ItemEnabled(15)) << "unticked";
    Click(17);
    Click(14);
    EXPECT_TRUE(ItemEnabled(15)) << "ticked again";
    EXPECT_FALSE(ItemEnabled(20)) << "the attribute's controls keep the radio choice";
    EXPECT_TRUE(ItemEnabled(26));
    Click(2);
  }});
  EXPECT_FALSE(RunSetMetricsDialog(glyph.font, settings, answer));
}

// Boxes ticked and a choice made with the keyboard change only the controls (no click reaches
// the dialog): the settings still follow what the controls show.
TEST_F(SetMetricsDialogTest, ChoicesMadeOnTheControlsAreRead) {
  SetMetricsSettings settings;
  SetMetricsAnswer answer;
  quill_test::ModalScript script({[] {
    SendMessageW(fw::DialogItemWindow(7), BM_SETCHECK, BST_CHECKED, 0);   // A-Z
    SendMessageW(fw::DialogItemWindow(13), BM_SETCHECK, BST_UNCHECKED, 0);  // selected glyphs
    SendMessageW(fw::DialogItemWindow(18), CB_SETCURSEL, 1, 0);             // a value
    Type(20, "50");
    Click(1);
  }});
  ASSERT_TRUE(RunSetMetricsDialog(glyph.font, settings, answer));
  EXPECT_EQ(settings.groups[app::documents::kGroupUpper], 1);
  EXPECT_EQ(settings.groups[app::documents::kGroupSelected], 0);
  EXPECT_EQ(settings.source, app::documents::SetMetricsSource::kValue);
  EXPECT_STREQ(settings.reference, "50");
}

TEST_F(SetMetricsDialogTest, ReferencesThatNameNoSingleGlyphOrLieOutOfBoundsAreRefused) {
  SetMetricsSettings settings;
  SetMetricsAnswer answer;
  quill_test::ModalScript script({
      [] {
        Type(20, "AB");
        Click(1);
      },
      [] {
        EXPECT_EQ(Alerts(), std::vector<std::string>{"The value is bad."}) << "two glyphs are refused";
        Type(20, "Z");
        Click(1);
      },
      [] {
        ASSERT_EQ(Alerts().size(), 2u);
        EXPECT_EQ(Alerts()[1], "Set equal glyph does not exist in font.");
        fw::SetDialogItemValue(18, 2);  // a value
        Type(20, "5000");
        Click(1);
      },
      [] {
        ASSERT_EQ(Alerts().size(), 3u);
        EXPECT_EQ(Text(20), "1000") << "replaced by the font's limit";
        Type(20, "B");
        fw::SetDialogItemValue(18, 1);
        Click(1);
      },
  });
  EXPECT_TRUE(RunSetMetricsDialog(glyph.font, settings, answer));
  EXPECT_EQ(answer.reference, glyph.part);
  EXPECT_STREQ(settings.reference, "B");
}

TEST_F(SetMetricsDialogTest, SetMetricsCopiesTheReferenceWidthToTheSelection) {
  PutReal(glyph.part, kTagWidth, 0, ef::U(640));
  quill_test::ModalScript script({[] {
    Click(6);  // width
    Type(20, "B");
    Click(1);
  }});
  Send(view, kMsgDoSetMetrics);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(640));
  EXPECT_EQ(LastSetMetricsSettings().metric, SetMetric::kWidth) << "the dialog reopens with the choice";
}

TEST_F(SetMetricsDialogTest, TypedGlyphsKeepOnlyWhatNamesAGlyphOfTheFont) {
  SetMetricsSettings settings;
  SetMetricsAnswer answer;
  quill_test::ModalScript script({[] {
    Tick(14);
    Type(15, "AZB");
    Type(20, "A");
    Click(1);
  }});
  ASSERT_TRUE(RunSetMetricsDialog(glyph.font, settings, answer));
  ASSERT_NE(answer.typed, kNullObject);
  ASSERT_EQ(MListSize(answer.typed), 2);
  EXPECT_EQ(MListAt(answer.typed, 0), glyph.character);
  EXPECT_EQ(MListAt(answer.typed, 1), glyph.part);
  EXPECT_STREQ(settings.these_glyphs, "AB");
  Release(answer.typed);
}

// Texts beyond ASCII: what is kept is whole characters of the typed text, found by the
// places the glyph text gives in UTF-16 and cut from the text as typed.
TEST_F(SetMetricsDialogTest, TypedGlyphsBeyondAsciiAreKeptWhole) {
  for (const char32_t code : {U'\u00C0', U'\u0416'}) FontGetChar(glyph.font, int32_t(code), nullptr, true);
  struct Case {
    const char* typed;
    const char* kept;
    int32_t glyphs;
  };
  const Case cases[] = {
      {"\u00C0ZB", "\u00C0B", 2},                // two-byte character first, a missing one between
      {"Z\u0416A", "\u0416A", 2},                // a missing glyph before a Cyrillic one
      {"A\U0001F600\u00C0", "A\u00C0", 2},       // a character beyond the first plane, not in the font
      {"\u0416\u00C0\u0416", "\u0416\u00C0\u0416", 3},  // nothing dropped
  };
  for (const Case& c : cases) {
    SetMetricsSettings settings;
    SetMetricsAnswer answer;
    quill_test::ModalScript script({[&] {
      Tick(14);
      Type(15, c.typed);
      Type(20, "A");
      Click(1);
    }});
    ASSERT_TRUE(RunSetMetricsDialog(glyph.font, settings, answer)) << c.typed;
    EXPECT_STREQ(settings.these_glyphs, c.kept) << c.typed;
    ASSERT_NE(answer.typed, kNullObject) << c.typed;
    EXPECT_EQ(MListSize(answer.typed), c.glyphs) << c.typed;
    Release(answer.typed);
  }
}

TEST_F(SetMetricsDialogTest, APercentAmountStaysWithinAHundred) {
  SetMetricsSettings settings;
  SetMetricsAnswer answer;
  quill_test::ModalScript script({
      [] {
        Click(17);
        fw::SetDialogItemValue(27, 2);  // %
        Type(26, "150");
        Click(1);
      },
      [] {
        ASSERT_EQ(Alerts().size(), 1u);
        EXPECT_EQ(Alerts()[0], "Value has been substituted");
        EXPECT_EQ(fw::GetWindowTextUTF8(fw::DialogItemWindow(26)), "100");
        Click(1);
      },
  });
  ASSERT_TRUE(RunSetMetricsDialog(glyph.font, settings, answer));
  EXPECT_EQ(settings.how, SetMetricsHow::kRelative);
  EXPECT_EQ(settings.relative_units, kPopupSecond);
  EXPECT_EQ(settings.relative_amount, 100 << 16);
}

}  // namespace
}  // namespace app::metrics
