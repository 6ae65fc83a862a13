// The Kerning Pairs dialog driven as a user drives it: choosing two glyphs selects their pair
// or clears the selection, Add and Remove follow what is chosen, the offset field changes the
// selected pair, OK writes the list back (a 0 offset removes the pair) and Cancel leaves the
// font untouched; the vertical list appears only with vertical kerning on.
#include "app/metrics/kerning_pairs_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "app/documents/app_commands.h"
#include "app/documents/app_facts.h"
#include "app/metrics/kerning_pairs_source.h"
#include "app/metrics/metrics_menu_commands.h"
#include "app/metrics/win_table_view.h"
#include "glyph_command_fixture.h"
#include "model/document/font_document.h"
#include "model/document/kerning.h"
#include "named_glyph_font.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/controls/combobox.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::metrics {
namespace {

namespace fw = ui::framework;
namespace ef = app::documents::testing::ef;
using PairTable = std::map<std::pair<int, int>, double>;

intptr_t g_vertical_pref = 0;
intptr_t Prefs(int n) { return n == 25 ? g_vertical_pref : app::documents::testing::GlyphCommandPrefs::Get(n); }

bool ItemEnabled(int16_t item) { return IsWindowEnabled(fw::DialogItemWindow(item)) != 0; }
bool Visible(int16_t item) { return IsWindowVisible(fw::DialogItemWindow(item)) != 0; }
std::string Text(int16_t item) { return fw::GetWindowTextUTF8(fw::DialogItemWindow(item)); }
// A glyph picked from a box's list, as the list tells its dialog.
void Choose(int16_t box, int32_t code) {
  const HWND control = fw::DialogItemWindow(box);
  SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(fw::FindPopupEntryByValue(box, code) - 1), 0);
  SendMessageW(fw::CurrentDialogWindow(), WM_COMMAND, MAKEWPARAM(box, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
}
void SetOffset(double value) {
  fw::SetDialogItemValue(107, ef::U(value));
  fw::DialogItemHit(107);
}
void Click(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}
WinTableView* Table() { return WinTableView::OfList(fw::DialogItemWindow(101)); }

class KerningPairsDialogTest : public app::documents::testing::GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetPreferenceStore({Prefs, app::documents::testing::GlyphCommandPrefs::GetPtr, []() -> int16_t { return 0; }});
    g_vertical_pref = 0;
    InstallTableViewMaker();
    testing::NameGlyphs(glyph.font, {{'A', "A"}, {'T', "T"}, {'V', "V"}, {'o', "o"}});
    Put('A', 'V', -70);
    Put('T', 'o', -60);
  }
  void TearDown() override {
    fw::ResetDialogManager();
    GlyphCommandTest::TearDown();
  }
  void Put(int l, int r, double v, bool vertical = false) {
    const uint16_t tag = vertical ? kTagVertKernPairs : kTagKernPairs;
    if (!TagKnown(glyph.font, tag)) PutObject(glyph.font, tag, kTagHandOver, NewKerning());
    PutPair(TagObject(glyph.font, tag), l, r, ef::U(v));
  }
  PairTable All(bool vertical = false) {
    PairTable out;
    const ObjRef table = KerningPairsDictionary(glyph.font, vertical);
    if (table == kNullObject) return out;
    PairForAll(
        table, [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) { (*static_cast<PairTable*>(data))[{l, r}] = v / 65536.0; },
        &out, false);
    return out;
  }
  EmUnitScope same{ef::U(1000), ef::U(1000)};
};

TEST_F(KerningPairsDialogTest, ChoosingGlyphsAddingAndRemovingAreWrittenOnOK) {
  quill_test::ModalScript script({[] {
    // The first pair is selected when the dialog opens and fills the fields.
    EXPECT_EQ(Text(104), "2");
    EXPECT_EQ(Table()->SelectedRow(), 0);
    EXPECT_EQ(fw::GetPopupEntryValue(105, fw::GetPopupSelection(105)), 'A');
    EXPECT_EQ(fw::GetPopupEntryValue(106, fw::GetPopupSelection(106)), 'V');
    EXPECT_EQ(Text(102), "1");
    EXPECT_FALSE(ItemEnabled(109)) << "the pair exists";
    EXPECT_TRUE(ItemEnabled(110));
    EXPECT_FALSE(Visible(114)) << "vertical kerning is off";

    // A pair not in the list: no row selected, Add enabled.
    Choose(105, 'T');
    EXPECT_EQ(Table()->SelectedRow(), -1);
    EXPECT_TRUE(ItemEnabled(109));
    EXPECT_FALSE(ItemEnabled(110));
    EXPECT_EQ(Text(102), "-");
    SetOffset(0);
    EXPECT_FALSE(ItemEnabled(109)) << "a zero offset";
    EXPECT_EQ(Text(113), "Kerning pair cannot have zero offset");
    SetOffset(-45);
    Click(109);
    EXPECT_EQ(Text(104), "3");
    EXPECT_EQ(CurrentKerningPairsSource().NameAt(CurrentKerningPairsSource().FirstOf(Table()->SelectedRow())), "T");

    // Choosing A V again selects its row; its offset set to 0 drops it on OK.
    Choose(105, 'A');
    EXPECT_EQ(Table()->SelectedRow(), 0);
    SetOffset(0);
    // T o is removed.
    Choose(105, 'T');
    Choose(106, 'o');
    Click(110);
    EXPECT_EQ(Text(104), "2");
    Click(1);
  }});
  EXPECT_TRUE(EditKerningPairs(glyph.font));
  EXPECT_EQ(All(), (PairTable{{{'T', 'V'}, -45}}));
}

// A pair chosen glyph by glyph in the boxes selects its row, and the offset field then shows
// that pair's offset, not the one of the row selected before: a change typed there is the
// chosen pair's.
TEST_F(KerningPairsDialogTest, APairChosenInTheBoxesShowsItsOwnOffset) {
  const auto field = [] {
    int32_t value = 0;
    return fw::ReadDialogItemValue(107, &value) ? value / 65536.0 : 0.0;
  };
  quill_test::ModalScript script({[&] {
    EXPECT_EQ(field(), -70) << "A V, the first row";
    Choose(105, 'T');
    Choose(106, 'o');
    EXPECT_EQ(CurrentKerningPairsSource().NameAt(CurrentKerningPairsSource().SecondOf(Table()->SelectedRow())), "o");
    EXPECT_EQ(field(), -60) << "T o's offset";
    SetOffset(-25);
    Choose(105, 'A');
    Choose(106, 'V');
    EXPECT_EQ(field(), -70) << "back to A V";
    Click(1);
  }});
  EXPECT_TRUE(EditKerningPairs(glyph.font));
  EXPECT_EQ(All(), (PairTable{{{'A', 'V'}, -70}, {{'T', 'o'}, -25}}));
}

TEST_F(KerningPairsDialogTest, CancelLeavesTheFontAndTheVerticalListNeedsItsPreference) {
  quill_test::ModalScript cancel({[] {
    Choose(105, 'T');
    SetOffset(-10);
    Click(109);
    Click(2);
  }});
  EXPECT_FALSE(EditKerningPairs(glyph.font));
  EXPECT_EQ(All(), (PairTable{{{'A', 'V'}, -70}, {{'T', 'o'}, -60}}));

  g_vertical_pref = 1;
  Put('V', 'o', -30, true);
  quill_test::ModalScript vertical({[] {
    EXPECT_TRUE(Visible(114));
    EXPECT_EQ(Text(104), "1") << "the vertical list comes first";
    fw::SetDialogItemValue(114, 0);
    fw::DialogItemHit(114);
    EXPECT_EQ(Text(104), "2");
    Click(1);
  }});
  EXPECT_TRUE(EditKerningPairs(glyph.font));
  EXPECT_EQ(All(true), (PairTable{{{'V', 'o'}, -30}}));
  EXPECT_EQ(All(), (PairTable{{{'A', 'V'}, -70}, {{'T', 'o'}, -60}}));
}

// A letter typed in a glyph box chooses the first name that begins with it, as a pick from the
// list does: the pair of the two boxes is then selected in the table (or no row, for a pair
// that is not there) and the field shows its offset.
TEST_F(KerningPairsDialogTest, TypingInAGlyphBoxChoosesTheNameItBegins) {
  const auto chosen = [](int16_t box) { return fw::GetPopupEntryValue(box, fw::GetPopupSelection(box)); };
  quill_test::ModalScript script({[&] {
    SetFocus(fw::DialogItemWindow(105));
    winapi::headless::AdvanceClock(2000);
    winapi::headless::PressKey('T');
    winapi::headless::RunUntilIdle();
    EXPECT_EQ(chosen(105), 'T');
    EXPECT_EQ(Table()->SelectedRow(), -1) << "T V is no pair";
    SetFocus(fw::DialogItemWindow(106));
    winapi::headless::AdvanceClock(2000);
    winapi::headless::PressKey('O');
    winapi::headless::RunUntilIdle();
    EXPECT_EQ(chosen(106), 'o');
    ASSERT_GE(Table()->SelectedRow(), 0);
    EXPECT_EQ(CurrentKerningPairsSource().NameAt(CurrentKerningPairsSource().SecondOf(Table()->SelectedRow())), "o");
    int32_t offset = 0;
    EXPECT_TRUE(fw::ReadDialogItemValue(107, &offset));
    EXPECT_EQ(offset, ef::U(-60));
    Click(2);
  }});
  EXPECT_FALSE(EditKerningPairs(glyph.font));
}

// A Tab from the second glyph box and "-60" typed before the dialog has read any of them, as a
// quick typist on a busy machine types: the Tab takes the focus to the offset field and the
// keys behind it land there, over the field's text.
TEST_F(KerningPairsDialogTest, AnOffsetTypedAheadOfATabLandsInTheOffsetField) {
  quill_test::ModalScript script({[] { SetFocus(fw::DialogItemWindow(106)); },
                                  [] {
                                    // All queued at once; the dialog's own loop reads them.
                                    for (const int key : {VK_TAB, VK_OEM_MINUS, int{'6'}, int{'0'}})
                                      winapi::headless::PressKey(key);
                                  },
                                  [] {
                                    EXPECT_EQ(GetFocus(), fw::DialogItemWindow(107));
                                    EXPECT_EQ(Text(107), "-60");
                                    Click(1);
                                  }});
  EXPECT_TRUE(EditKerningPairs(glyph.font));
  EXPECT_EQ(All(), (PairTable{{{'A', 'V'}, -60}, {{'T', 'o'}, -60}}));
}

// The "Vertical" box switched by a click shows the other list at once.
TEST_F(KerningPairsDialogTest, AClickOnVerticalSwitchesTheList) {
  g_vertical_pref = 1;
  Put('V', 'o', -30, true);
  quill_test::ModalScript script({[] {
    EXPECT_EQ(Text(104), "1") << "the vertical list";
    Click(114);
    EXPECT_EQ(Text(104), "2") << "the horizontal list";
    Click(114);
    EXPECT_EQ(Text(104), "1") << "the vertical list again";
    Click(2);
  }});
  EXPECT_FALSE(EditKerningPairs(glyph.font));
}

// Metrics > Edit kerning... on the current font: an accepted pair lands in the font and the
// document knows it changed.
TEST_F(KerningPairsDialogTest, TheMenuCommandEditsTheCurrentFontAndMarksItsDocumentChanged) {
  InstallMetricsMenuCommands();
  MakeFrameAndMenu();
  const ObjRef document = app::documents::AppNewDocument();
  const ObjRef font = TagObject(document, kTagFont);
  testing::NameGlyphs(font, {{'T', "T"}, {'o', "o"}});
  DocMakeDirty(document, false);
  app::documents::PostAppFact(app::documents::Fact::kFont, font);
  quill_test::ModalScript script({[] {
    Choose(105, 'T');
    Choose(106, 'o');
    SetOffset(-60);
    Click(109);
    Click(1);
  }});
  Send(view, kMsgDoEditKerning);
  PairTable pairs;
  PairForAll(
      TagObject(font, kTagKernPairs),
      [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) { (*static_cast<PairTable*>(data))[{l, r}] = v / 65536.0; },
      &pairs, false);
  // A new font stores 125 units per em and shows 1000: the -60 typed is -7.5 stored.
  EXPECT_EQ(pairs, (PairTable{{{'T', 'o'}, -7.5}}));
  EXPECT_TRUE(DocIsDirty(document));
  app::documents::PostAppFact(app::documents::Fact::kFont, kNullObject);
}

}  // namespace
}  // namespace app::metrics
