// The Auto Space and Auto Kern dialogs and their commands: the settings as their preference
// records keep them; the items each mode and tab shows and enables; the spacing buttons,
// slider and field following each other; Cancel leaving the record as it was; and a
// confirmed dialog storing its choices (glyph texts kept to the font's glyphs) and running on
// the font as one undo step.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "app/documents/app_commands.h"
#include "app/facts/app_facts.h"
#include "app/metrics/auto_dialog_items.h"
#include "app/metrics/auto_run_progress.h"
#include "app/metrics/auto_settings_blocks.h"
#include "app/metrics/kern_pairs_file.h"
#include "app/metrics/metrics_menu_commands.h"
#include "glyph_command_fixture.h"
#include "model/document/font_document.h"
#include "model/document/kerning.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/work/please_wait.h"
#include "ui/framework/work/progress_window.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/tab.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::metrics {
namespace auto_dialogs {

namespace fw = ui::framework;
namespace ef = app::documents::testing::ef;
using app::documents::testing::GlyphCommandPrefs;

// The record layout is checked in both directions, because settings already kept in preference
// blocks stay readable only while each field keeps its byte offset. Fields are written through the
// block functions and then looked up at fixed offsets in the raw bytes.
TEST(AutoSettingsBlocks, FieldsKeepTheirPlacesAndANeverWrittenBlockGivesTheDefaults) {
  // With every byte zero the mode still reads 5 and the limit 500, so zeros here count as "nothing
  // stored" and not as fields that were set to 0.
  uint8_t block[kAutoSettingsBlockSize] = {};
  EXPECT_EQ(AutoKernSettingsFromBlock(block).mode, 5) << "a zero block holds no settings";
  EXPECT_EQ(AutoKernSettingsFromBlock(block).pair_limit, 500);
  EXPECT_EQ(AutoSpaceSettingsFromBlock(block).allow_negative_right, 1);

  // The values are picked to show a misplaced field: the limit 0x01020304 has four different
  // bytes, and the two neighbouring flags at 556 and 557 get opposite values, so swapping them
  // would fail.
  AutoKernSettings kern;
  kern.mode = 6;
  kern.threshold = 0x00123456;
  kern.numerals = 0;
  std::snprintf(kern.second_text, sizeof kern.second_text, "V W");
  kern.pair_limit = 0x01020304;
  kern.speed = 2;
  kern.no_lower_upper = 0;
  kern.keep_existing = 1;
  AutoKernSettingsToBlock(kern, block);
  // The second argument only gives the type to read; its value is not used. The bytes are copied
  // out because nothing aligns the byte array for a wider type.
  const auto at = [&](std::size_t offset, auto value) {
    decltype(value) stored;
    std::memcpy(&stored, block + offset, sizeof stored);
    return stored;
  };
  // The places the preferences file swaps: two fixed, seven 16-bit, the flag and a spare
  // byte, the texts, the limit and four 16-bit values, two flags; 558 bytes.
  EXPECT_EQ(at(4, Fixed{}), 0x00123456);
  EXPECT_EQ(at(8, int16_t{}), 6);
  // The offsets add up from the sizes: 8 bytes of fixed values, 14 of 16-bit values and 2 for the
  // flag and its spare put the first text at 24. With 260 bytes for each text the second starts at
  // 284 and the limit at 544; three 16-bit values after the limit, the speed lies at 544 + 4 + 6 =
  // 554.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 284)), "V W");
  EXPECT_EQ(at(544, int32_t{}), 0x01020304);
  EXPECT_EQ(at(554, int16_t{}), 2);
  EXPECT_EQ(block[556], 1);
  EXPECT_EQ(block[557], 0);
  const AutoKernSettings back = AutoKernSettingsFromBlock(block);
  EXPECT_EQ(back.pair_limit, kern.pair_limit);
  EXPECT_EQ(back.keep_existing, 1);
  EXPECT_STREQ(back.second_text, "V W");

  AutoSpaceSettings space;
  space.mode = 6;
  space.adjust_left = 1;
  space.allow_negative_right = 0;
  // The array still holds the kerning record, so it is cleared first. The spacing record uses the
  // same bytes differently: offset 544 starts the pair limit there, but is the adjust_left flag
  // here.
  std::memset(block, 0, sizeof block);
  AutoSpaceSettingsToBlock(space, block);
  EXPECT_EQ(block[544], 1);
  EXPECT_EQ(block[545], 0);
  EXPECT_EQ(AutoSpaceSettingsFromBlock(block).adjust_left, 1);
}

// Each helper below ends with this, so that messages the dialog posted to itself are handled
// before a test reads the state of its items.
void Settle() { winapi::headless::RunUntilIdle(); }
// BM_CLICK goes straight to the button, which notifies its dialog as for a press and release. No
// position is involved, so it works even where another window covers the button; MouseOn is the
// stricter check.
void Click(int16_t item) {
  SendMessageW(fw::DialogItemWindow(item), BM_CLICK, 0, 0);
  Settle();
}
// Replaces the whole text instead of adding to it, then sends EN_CHANGE to the parent explicitly,
// so that the dialog's handler for edits runs. Both go by message, so a disabled field can be
// filled too.
void Type(int16_t item, const std::string& text) {
  const HWND field = fw::DialogItemWindow(item);
  fw::SetWindowTextUTF8(field, text);
  SendMessageW(GetParent(field), WM_COMMAND, MAKEWPARAM(item, EN_CHANGE), reinterpret_cast<LPARAM>(field));
  Settle();
}
// Entries count from 1 and the combo box from 0, so entry 3 selects index 2. CB_SETCURSEL does not
// notify the parent, so without the CBN_SELCHANGE sent here the dialog would not react to the
// choice.
void Choose(int16_t popup, int entry) {
  const HWND combo = fw::DialogItemWindow(popup);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry - 1), 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(popup, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  Settle();
}
// As a click on a tab: the control changes its page, then tells the dialog.
void Page(int page) {
  // Item 7 is the tab control in both dialogs. Pages count from 1 and the control from 0; as
  // TCM_SETCURSEL sends no TCN_SELCHANGE, the dialog has to be told by hand or it would go on
  // showing the old page.
  const HWND tabs = fw::DialogItemWindow(7);
  SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(page - 1), 0);
  NMHDR header{tabs, 7, TCN_SELCHANGE};
  SendMessageW(GetParent(tabs), WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header));
  Settle();
}
// Real mouse clicks, through the window layer's hit test: on an item's middle, or on a tab.
void MouseOn(int16_t item) {
  const HWND window = fw::DialogItemWindow(item);
  // The client rectangle starts at 0, 0, so half of its right and bottom edges is the middle: a
  // control of 80 by 20 is clicked at 40, 10.
  RECT r{};
  GetClientRect(window, &r);
  winapi::headless::Click(window, r.right / 2, r.bottom / 2);
  Settle();
}
// The tab's rectangle comes in the tab control's own client coordinates, so its middle is the
// average of opposite edges and is clicked relative to that control.
void MouseOnTab(int page) {
  const HWND tabs = fw::DialogItemWindow(7);
  RECT r{};
  SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(page - 1), reinterpret_cast<LPARAM>(&r));
  winapi::headless::Click(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Settle();
}
bool Shown(int16_t item) { return fw::DialogItemVisible(item); }
// Independent of Shown: item 30, for one, is visible on its page while it is still disabled, so
// the tests check the two separately.
bool ItemEnabled(int16_t item) { return IsWindowEnabled(fw::DialogItemWindow(item)) != 0; }
bool Focused(int16_t item) { return GetFocus() == fw::DialogItemWindow(item); }

using PairTable = std::map<std::pair<int, int>, double>;

// Builds a small font with three glyphs, an empty kerning table and a current command stack, and
// lends the commands its own preference records. The records are static because the preference
// store takes plain functions, which can't reach a fixture object; they outlive a test, so SetUp
// writes the defaults again each time.
class AutoDialogsTest : public app::documents::testing::GlyphCommandTest {
 protected:
  static inline uint8_t kern_block[kAutoSettingsBlockSize] = {};
  static inline uint8_t space_block[kAutoSettingsBlockSize] = {};
  static intptr_t Prefs(int n) { return n == kPrefUndoDepth ? 10 : GlyphCommandPrefs::Get(n); }
  // Hands out the arrays themselves and not copies, so what a confirmed dialog stores can be read
  // directly from kern_block and space_block.
  static void* PrefBlocks(int n) {
    if (n == kPrefAutoKernSettings) return kern_block;
    if (n == kPrefAutoSpaceSettings) return space_block;
    return GlyphCommandPrefs::GetPtr(n);
  }
  // The font has to be posted as the current one, or the commands show no dialog. The dirty flag
  // is cleared last, after the glyphs and the kerning table are put in, so that a document found
  // dirty later was changed by the command under test.
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetPreferenceStore({Prefs, PrefBlocks, []() -> int16_t { return 0; }});
    AutoKernBlockDefaults(kern_block);
    AutoSpaceBlockDefaults(space_block);
    InstallMetricsMenuCommands();
    MakeFrameAndMenu();
    document = app::documents::AppNewDocument();
    font = TagObject(document, kTagFont);
    doc_manager = QlmDocDM(document);
    // Makes the font's command stack the current one; the test of a window without a stack takes
    // it off again.
    app::facts::AAPushBB(app, DMAttachFontBB(doc_manager));
    PutReal(font, kTagEm, 0, ef::U(1000));
    PutReal(font, kTagUserEm, 0, ef::U(1000));
    for (int code : {int('o'), int('V'), int('T')}) {
      const ObjRef g = FontGetChar(font, code, nullptr, true);
      // All three glyphs get the same outline and width, so their shapes give no reason to kern
      // one pair differently from another: which pairs come out depends on the lists and the
      // rules.
      MListInsLast(CompPathList(ef::Outline(g)), ef::Square(20, 0, 80, 700));
      PutReal(g, kTagWidth, 0, ef::U(100));
    }
    PutObject(font, kTagKernPairs, kTagHandOver, NewKerning());
    app::documents::PostAppFact(app::documents::Fact::kFont, font);
    DocMakeDirty(document, false);
  }
  // The current font and the dialog manager's state are not members of the fixture, so they are
  // cleared here and do not carry over into the next test.
  void TearDown() override {
    app::documents::PostAppFact(app::documents::Fact::kFont, kNullObject);
    DMCharBBsPop(doc_manager);
    fw::ResetDialogManager();
    GlyphCommandTest::TearDown();
  }
  // Reads the kerning table into a map that can be compared whole, so an unexpected extra pair
  // fails a test as a missing one does. Values are 16.16 fixed point: 3932160 / 65536 gives 60,
  // and whole units convert exactly, so comparing doubles for equality is sound.
  PairTable All() {
    PairTable out;
    PairForAll(
        TagObject(font, kTagKernPairs),
        [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) { (*static_cast<PairTable*>(data))[{l, r}] = v / 65536.0; },
        &out, false);
    return out;
  }
  double Width(int code) { return TagReal(FontGetChar(font, code, nullptr, false), kTagWidth) / 65536.0; }
  ObjRef document = kNullObject, font = kNullObject, doc_manager = kNullObject;
};

TEST_F(AutoDialogsTest, AutoKernShowsAndEnablesItemsByModeTabAndChoice) {
  uint8_t before[kAutoSettingsBlockSize];
  std::memcpy(before, kern_block, sizeof before);
  // The expectations sit in a script that runs while the dialog is open. Were no dialog to open
  // they would be skipped without a failure, which is why the flag is checked afterwards.
  bool ran = false;
  quill_test::ModalScript script({[&] {
    ran = true;
    // Easy: one tab, the spacing page, the easy "Change existing kerning pairs" box.
    EXPECT_EQ(fw::TabPageCount(7), 1);
    EXPECT_TRUE(Shown(59));
    EXPECT_TRUE(Shown(19));
    EXPECT_EQ(fw::ReadDialogItemText(19), "50");
    EXPECT_FALSE(Shown(42));
    EXPECT_TRUE(ItemEnabled(11)) << "the limit is on by default";
    // Item 9 switches the pair limit off, and its field 11 and item 63 are disabled with it.
    Click(9);
    EXPECT_FALSE(ItemEnabled(11));
    EXPECT_FALSE(ItemEnabled(63));
    // The spacing trio, the slider and the field follow each other.
    Click(15);
    EXPECT_EQ(fw::ReadDialogItemText(19), "0");
    EXPECT_EQ(fw::GetSliderValue(18), 0);
    Click(17);
    EXPECT_EQ(fw::GetSliderValue(18), 200);
    Type(19, "70");
    EXPECT_EQ(fw::GetSliderValue(18), 70);
    // Advanced: four tabs from the first; the easy box hides.
    Click(6);
    EXPECT_EQ(fw::TabPageCount(7), 4);
    EXPECT_EQ(fw::GetSelectedTab(7), 1);
    EXPECT_FALSE(Shown(59));
    Page(2);
    EXPECT_TRUE(Shown(30));
    EXPECT_FALSE(Shown(19));
    EXPECT_FALSE(ItemEnabled(24)) << "Browse only for pairs from a file";
    EXPECT_FALSE(ItemEnabled(30)) << "the text only with These glyphs";
    Click(28);
    EXPECT_TRUE(ItemEnabled(30));
    // Taking the pairs from a file overrules the glyph lists: item 30 is disabled again although
    // These glyphs was chosen just before.
    Click(22);
    EXPECT_TRUE(ItemEnabled(24));
    EXPECT_TRUE(ItemEnabled(60));
    EXPECT_FALSE(ItemEnabled(27));
    EXPECT_FALSE(ItemEnabled(30));
    Page(3);
    EXPECT_FALSE(ItemEnabled(52));
    Choose(49, 3);
    EXPECT_TRUE(ItemEnabled(52));
    EXPECT_TRUE(ItemEnabled(61));
    EXPECT_TRUE(Focused(52)) << "the weight field takes the focus";
    EXPECT_EQ(fw::ReadDialogItemText(45), "Most common then largest") << "the default past the list";
    // Back to easy on the third tab: one tab, the first.
    Click(5);
    EXPECT_EQ(fw::TabPageCount(7), 1);
    EXPECT_EQ(fw::GetSelectedTab(7), 1);
    // Each script has to end its dialog, here with Cancel (2) and elsewhere with OK (1), because
    // Send returns only when the dialog has closed.
    Click(2);
  }});
  Send(view, kMsgDoAutoKern);
  EXPECT_TRUE(ran);
  EXPECT_EQ(std::memcmp(before, kern_block, sizeof before), 0) << "Cancel leaves the record";
  EXPECT_EQ(All(), PairTable{});
  EXPECT_FALSE(DocIsDirty(document));
}

// The tabs and the controls of the page beneath them take the mouse in both dialogs.
TEST_F(AutoDialogsTest, TabsAndTheirPagesControlsAnswerMouseClicks) {
  int scripts = 0;
  quill_test::ModalScript kern({[&] {
    ++scripts;
    MouseOn(6);
    EXPECT_EQ(fw::TabPageCount(7), 4) << "Advanced chosen by the mouse";
    MouseOnTab(2);
    EXPECT_EQ(fw::GetSelectedTab(7), 2);
    EXPECT_TRUE(Shown(30));
    EXPECT_FALSE(ItemEnabled(30));
    // This click reaches the item only if the page's controls lie above the tab control for the
    // hit test; a message sent directly to the button would not show that.
    MouseOn(28);
    EXPECT_TRUE(ItemEnabled(30)) << "These glyphs ticked on the page";
    MouseOn(22);
    EXPECT_TRUE(ItemEnabled(24)) << "pairs from a file chosen on the page";
    MouseOn(2);
  }});
  Send(view, kMsgDoAutoKern);
  quill_test::ModalScript space({[&] {
    ++scripts;
    MouseOn(6);
    EXPECT_EQ(fw::TabPageCount(7), 3);
    MouseOnTab(3);
    EXPECT_EQ(fw::GetSelectedTab(7), 3);
    EXPECT_TRUE(Shown(28));
    MouseOn(2);
  }});
  Send(view, kMsgDoAutoSpace);
  EXPECT_EQ(scripts, 2);
  EXPECT_EQ(All(), PairTable{});
  EXPECT_FALSE(DocIsDirty(document));
}

TEST_F(AutoDialogsTest, KernStoresTheChoicesAndKernsAsOneUndoStep) {
  quill_test::ModalScript script({[&] {
    Click(6);
    Page(2);
    Click(28);
    Type(30, "T o Q");  // no Q in the font
    Click(34);
    Type(36, "V");
    Page(4);
    EXPECT_TRUE(fw::GetCheckBox(54) != 0);
    // The box and the stored field have opposite senses: the box starts ticked, and unticking it
    // stores keep_existing as 1.
    Click(54);
    Click(1);
  }});
  Send(view, kMsgDoAutoKern);
  // Choices are stored as the item numbers of the chosen buttons: mode 6 is the Advanced button,
  // and lists 28 and 34 are the These glyphs buttons of the first and second glyph.
  const AutoKernSettings stored = AutoKernSettingsFromBlock(kern_block);
  EXPECT_EQ(stored.mode, 6);
  EXPECT_EQ(stored.tab, 4);
  EXPECT_EQ(stored.first_list, 28);
  EXPECT_EQ(stored.second_list, 34);
  // Of "T o Q" the spaces and the Q are dropped, as the fixture's font has only o, V and T.
  EXPECT_STREQ(stored.first_text, "To") << "only the glyphs the font has";
  EXPECT_STREQ(stored.second_text, "V");
  EXPECT_EQ(stored.keep_existing, 1);
  EXPECT_EQ(stored.first_pairs, 5) << "an unchanged popup keeps the default past its list";
  // "o V" is lower case before upper case, which is not kerned.
  const PairTable kerned{{{'T', 'V'}, 60}};
  EXPECT_EQ(All(), kerned);
  EXPECT_TRUE(DocIsDirty(document));
  // A single Undo must empty the table again, which shows that the run was recorded as one step.
  Send(doc_manager, kMsgDMCmdUndoIt);
  EXPECT_EQ(All(), PairTable{});

  // The record comes back the next time.
  bool shown = false;
  quill_test::ModalScript again({[&] {
    shown = true;
    // Four tabs appear only in advanced mode, so the count shows that the stored mode was read
    // back as well as the tab and the text.
    EXPECT_EQ(fw::TabPageCount(7), 4);
    EXPECT_EQ(fw::GetSelectedTab(7), 4);
    EXPECT_EQ(fw::ReadDialogItemText(30), "To");
    EXPECT_EQ(fw::GetCheckBox(54), 0);
    Click(2);
  }});
  Send(view, kMsgDoAutoKern);
  EXPECT_TRUE(shown);
}

// Chosen where no command stack is current (the font window has none of its own), the run
// still lands on the font's stack as one undo step and the document knows it changed.
TEST_F(AutoDialogsTest, ARunFromAWindowWithoutAStackGoesToTheFontsStack) {
  app::facts::AAPopBB(app);
  // The command still needs a current font to show its dialog, so the font is posted again after
  // the stack is taken off.
  app::documents::PostAppFact(app::documents::Fact::kFont, font);
  bool shown = false;
  quill_test::ModalScript script({[&] {
    shown = true;
    Click(6);
    Page(2);
    Click(28);
    Type(30, "T");
    Click(34);
    Type(36, "V");
    Click(1);
  }});
  Send(view, kMsgDoAutoKern);
  ASSERT_TRUE(shown);
  EXPECT_EQ(All(), (PairTable{{{'T', 'V'}, 60}}));
  EXPECT_TRUE(DocIsDirty(document));
  // The stack is made current again before Undo is sent, and TearDown then finds it in place as
  // after SetUp.
  app::facts::AAPushBB(app, DMAttachFontBB(doc_manager));
  Send(doc_manager, kMsgDMCmdUndoIt);
  EXPECT_EQ(All(), PairTable{}) << "Undo on the font's stack takes the run back";
}

TEST_F(AutoDialogsTest, AutoSpaceRulesAndARunThatStoresItsSpacing) {
  quill_test::ModalScript script({[&] {
    EXPECT_EQ(fw::TabPageCount(7), 1);
    EXPECT_TRUE(Shown(25));
    Click(6);
    EXPECT_EQ(fw::TabPageCount(7), 3);
    Page(2);
    EXPECT_TRUE(Shown(14));
    EXPECT_FALSE(Shown(25));
    EXPECT_FALSE(ItemEnabled(14));
    // Item 10 answers with the number of the chosen button of its group. The text goes in while
    // the field is disabled, and the edit itself moves the choice to button 12, which enables the
    // field.
    Type(14, "o");
    EXPECT_EQ(fw::GetDialogItemNumber(10), 12) << "typing a text chooses These glyphs";
    EXPECT_TRUE(ItemEnabled(14));
    Page(3);
    EXPECT_TRUE(Shown(28));
    EXPECT_FALSE(ItemEnabled(38));
    Choose(35, 3);
    EXPECT_TRUE(ItemEnabled(38));
    EXPECT_TRUE(Focused(38));
    Click(5);
    EXPECT_EQ(fw::TabPageCount(7), 1);
    EXPECT_EQ(fw::GetSelectedTab(7), 1);
    EXPECT_TRUE(Shown(25));
    Click(23);
    Click(1);
  }});
  Send(view, kMsgDoAutoSpace);
  const AutoSpaceSettings stored = AutoSpaceSettingsFromBlock(space_block);
  EXPECT_EQ(stored.mode, 5);
  EXPECT_EQ(stored.spacing, 200);
  // The text typed on the advanced page is stored although the dialog was confirmed in easy mode,
  // so switching modes loses no choice.
  EXPECT_STREQ(stored.first_text, "o");
  EXPECT_TRUE(DocIsDirty(document));
  EXPECT_NE(Width('o'), 100.0) << "easy mode spaces every glyph";
  Send(doc_manager, kMsgDMCmdUndoIt);
  EXPECT_EQ(Width('o'), 100.0);
}

TEST_F(AutoDialogsTest, WithoutAFontNoDialogShows) {
  app::documents::PostAppFact(app::documents::Fact::kFont, kNullObject);
  bool shown = false;
  // The script should not run. It cancels all the same, so that a dialog shown by mistake fails
  // the test instead of leaving it waiting.
  quill_test::ModalScript script({[&] {
    shown = true;
    Click(2);
  }});
  Send(view, kMsgDoAutoKern);
  Send(view, kMsgDoAutoSpace);
  EXPECT_FALSE(shown);
}

// The runs show the progress window with their text; its Stop cancels the run inside the
// engine, the font stays as it was and the window closes.
TEST_F(AutoDialogsTest, StopInTheProgressWindowCancelsAndRestores) {
  // A pair that is there beforehand shows two things: a finished run leaves pairs outside its
  // lists alone, and a stopped run gives back the old table, not an empty one.
  PutPair(TagObject(font, kTagKernPairs), 'T', 'o', ef::U(-5));
  AutoKernSettings settings;
  settings.mode = 6;
  settings.first_list = 28;
  settings.second_list = 34;
  std::snprintf(settings.first_text, sizeof settings.first_text, "oT");
  std::snprintf(settings.second_text, sizeof settings.second_text, "V");
  settings.threshold = 0;
  struct Case {
    std::string_view text;
    bool stop;
  };
  // The run that finishes comes first; its result is undone and the dirty flag cleared, so both
  // stopped runs start from the same font and can expect a clean document.
  for (const Case c : {Case{kAutoKerningText, false}, Case{kAutoKerningText, true}, Case{kAutoSpacingText, true}}) {
    AutoKernJob job;
    AutoKernJobInit(job, font);
    std::string shown;
    // Tells three ends apart: 1 when the run returned normally, 0 when the cancel arrived as a
    // failure, and -1 when neither place was reached.
    int16_t code = -1;
    TryWithFrame(
        [&] {
          WithRunProgress(job, c.text, [&] {
            EXPECT_TRUE(fw::ProgressIsOpen());
            fw::ProgressGetText(shown, fw::kProgressTextUnits);
            if (c.stop) {
              // Posted and not sent, so the press waits in the queue until messages are handled
              // during the run, as a user's click on Stop would.
              PostMessageW(fw::ProgressWindowHandle(), WM_COMMAND, MAKEWPARAM(fw::kProgressStopCommand, BN_CLICKED), 0);
            }
            if (c.text == kAutoSpacingText) {
              AutoSpaceSettings space;
              space.mode = 6;
              return AutoSpaceFont(font, doc_manager, space, job);
            }
            return AutoKernFont(font, doc_manager, settings, job);
          });
          code = 1;
        },
        [&](int16_t failure, int32_t) { code = failure; });
    EXPECT_EQ(shown, c.text);
    // Checked for finished and stopped runs alike: the window must also close when a failure
    // leaves the run early.
    EXPECT_FALSE(fw::ProgressIsOpen()) << c.text;
    if (!c.stop) {
      EXPECT_EQ(code, 1);
      // The lists offer o V and T V, but o V is lower case before upper case and is left out, so
      // only T V joins the old pair.
      EXPECT_EQ(All(), (PairTable{{{'T', 'o'}, -5}, {{'T', 'V'}, 60}}));
      Send(doc_manager, kMsgDMCmdUndoIt);
      DocMakeDirty(document, false);
      continue;
    }
    EXPECT_EQ(code, 0) << "the user's cancel reaches the command: " << c.text;
    EXPECT_EQ(All(), (PairTable{{{'T', 'o'}, -5}}));
    EXPECT_EQ(Width('o'), 100.0);
    EXPECT_FALSE(DocIsDirty(document)) << c.text;
  }
}

// Pairs from a file: the file's pairs are measured in place of the lists; a file that holds no
// pair, or none that can be read, stops the run with 12050 naming the file, and the font and
// the document stay as they were.
TEST_F(AutoDialogsTest, PairsFromAFileOrFailure12050) {
  const std::string folder = ::testing::TempDir();
  // Binary mode keeps the line ends exactly as given. The path is returned so that a case can both
  // read the file and look for its name in the alert.
  const auto write = [&](const std::string& name, const std::string& text) {
    const std::string path = folder + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
    return path;
  };
  const std::string afm = write("pairs.afm",
                                "StartFontMetrics 2.0\nStartKernData\nStartKernPairs 1\nKPX T V -80\n"
                                "EndKernPairs\nEndKernData\nEndFontMetrics\n");
  AutoKernSettings settings;
  settings.mode = 6;
  // 22 is the number of the dialog's button for pairs from a file; the glyph lists are left at
  // their defaults, as the file decides the pairs.
  settings.source = 22;
  settings.threshold = 0;
  AutoKernJob job;
  AutoKernJobInit(job, font);
  EXPECT_TRUE(AutoKernFont(font, doc_manager, settings, job, afm));
  // The file says -80 for T V, yet 60 is stored: the file only names which pairs to measure, and
  // its values are not taken over.
  EXPECT_EQ(All(), (PairTable{{{'T', 'V'}, 60}})) << "only the file's pair, measured";
  // The pairs read from the file must not stay on the job once the run is over.
  EXPECT_EQ(job.file_pairs, kNullObject);
  Send(doc_manager, kMsgDMCmdUndoIt);
  DocMakeDirty(document, false);

  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"metrics without pairs", write("widths.afm", "StartFontMetrics 2.0\nC 84 ; WX 600 ; N T ;\nEndFontMetrics\n")},
      {"not a metrics file", write("words.txt", "These are not the metrics you are looking for.\n")},
      {"no such file", folder + "missing.afm"},
  };
  for (const Case& c : cases) {
    AutoKernJobInit(job, font);
    int16_t code = -1;
    AlertRequest shown;
    // Catches the alert instead of showing it, so that its message and explanation can be read
    // below.
    SetAlertPresenter([&](const AlertRequest& request) {
      shown = request;
      return 1;
    });
    TryWithFrame([&] { AutoKernFont(font, doc_manager, settings, job, c.path); },
                 [&](int16_t failure, int32_t extra) {
                   code = failure;
                   ReportFailure(failure, extra);
                 });
    // The presenter refers to this round's local request, so it is removed before that goes out of
    // scope.
    SetAlertPresenter(nullptr);
    // A file that can't be opened ends with the same code as one without pairs, so callers have
    // one failure to handle for all three cases.
    EXPECT_EQ(code, kErrNoKerningPairs) << c.name;
    EXPECT_NE(shown.message.find("there were no kerning pairs in the file"), std::string::npos) << shown.message;
    EXPECT_NE(shown.explanation.find(c.path), std::string::npos) << c.name << ": " << shown.explanation;
    EXPECT_EQ(All(), PairTable{}) << c.name;
    EXPECT_EQ(Width('T'), 100.0) << c.name;
    EXPECT_FALSE(DocIsDirty(document)) << c.name;
  }
}

}  // namespace auto_dialogs
}  // namespace app::metrics
