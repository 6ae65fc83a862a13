// The Preferences dialog as a user drives it: each page shows and stores the fields of the
// general preferences, the point popups map to their bits both ways, the password rules, the
// CJK line-spacing rule, Restore defaults (undone by Cancel), and what OK sets off.
#include "app/shell/preferences_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/preferences/preferences.h"
#include "runtime/collections/collections.h"
#include "runtime/core/message_numbers.h"
#include "tests/support/modal_script.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::shell {
namespace {
namespace fw = ui::framework;
namespace pf = app::preferences;
using namespace prefs_item;

class PreferencesDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCollectionClasses();
    fw::RegisterFrameworkClasses();
    winapi::headless::UseHeadless();
    fw::ResetFrameworkState();
    fw::InitFrameworkState();
    pf::ResetPreferences();
    pf::InstallPreferenceStore();
    pf::SetDefaultPreferences();
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::ResetDialogManager();
    fw::ResetFrameworkState();
    winapi::headless::Reset();
    pf::ResetPreferences();
    ShutdownCollections();
  }
  static GeneralBlock Block() { return GeneralBlock(static_cast<uint8_t*>(pf::GetPrefPtr(47)), kGeneralBlockSize); }
  static bool Run(std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    return DoPreferencesDialog(Block());
  }
  static std::array<uint8_t, kGeneralBlockSize> Copy() {
    std::array<uint8_t, kGeneralBlockSize> copy{};
    std::memcpy(copy.data(), Block().data(), copy.size());
    return copy;
  }
};

int32_t Field32(int32_t at) {
  int32_t v;
  std::memcpy(&v, static_cast<uint8_t*>(pf::GetPrefPtr(47)) + at, 4);
  return v;
}
int16_t Field16(int32_t at) {
  int16_t v;
  std::memcpy(&v, static_cast<uint8_t*>(pf::GetPrefPtr(47)) + at, 2);
  return v;
}
uint8_t Byte(int32_t at) { return static_cast<uint8_t*>(pf::GetPrefPtr(47))[at]; }
std::string TextField(int32_t at) { return reinterpret_cast<const char*>(static_cast<uint8_t*>(pf::GetPrefPtr(47)) + at); }

void Settle() { winapi::headless::RunUntilIdle(); }
// A button's click: the control's own click, as the mouse or the space bar gives it.
void Click(int16_t item) {
  SendMessageW(fw::DialogItemWindow(item), BM_CLICK, 0, 0);
  Settle();
}
void Page(int page) {
  // As a click on the tab: the control changes its page, then tells the dialog.
  const HWND tabs = fw::DialogItemWindow(kTabs);
  SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(page - 1), 0);
  NMHDR header{tabs, static_cast<UINT_PTR>(kTabs), TCN_SELCHANGE};
  SendMessageW(GetParent(tabs), WM_NOTIFY, static_cast<WPARAM>(kTabs), reinterpret_cast<LPARAM>(&header));
  Settle();
}
void Type(int16_t item, const std::string& text) {
  fw::SetWindowTextUTF8(fw::DialogItemWindow(item), text);
  Settle();
}
void Choose(int16_t popup, int entry) {
  const HWND combo = fw::DialogItemWindow(popup);
  SendMessageW(combo, CB_SETCURSEL, entry - 1, 0);
  SendMessageW(fw::CurrentDialogWindow(), WM_COMMAND, MAKEWPARAM(popup, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  Settle();
}
bool Shown(int16_t item) { return fw::DialogItemVisible(item); }
bool Enabled(int16_t item) { return IsWindowEnabled(fw::DialogItemWindow(item)) != FALSE; }

TEST(PointPopups, EntriesAndBitsMapBothWays) {
  struct Case {
    int entry;
    uint16_t label_bits, coord_bits;
  };
  const Case cases[] = {{1, 0x70, 0x380}, {2, 0, 0}, {4, 0x20, 0x100}, {5, 0x40, 0x200}, {6, 0x60, 0x300}};
  for (const Case& c : cases) {
    EXPECT_EQ(LabelBitsFromPopup(c.entry), c.label_bits) << c.entry;
    EXPECT_EQ(CoordBitsFromPopup(c.entry), c.coord_bits) << c.entry;
    EXPECT_EQ(LabelPopupFromFlags(c.label_bits), c.entry) << c.entry;
    EXPECT_EQ(CoordPopupFromFlags(c.coord_bits), c.entry) << c.entry;
  }
  EXPECT_EQ(LabelBitsFromPopup(3), 0) << "the separator";
  // The "all" bit alone, or with one of the other two, is not All.
  EXPECT_EQ(LabelPopupFromFlags(0x10), 2);
  EXPECT_EQ(LabelPopupFromFlags(0x30), 4);
  EXPECT_EQ(CoordPopupFromFlags(0x280), 5);
  // Other point display bits do not disturb either popup.
  EXPECT_EQ(LabelPopupFromFlags(0x080E | 0x70), 1);
  EXPECT_EQ(CoordPopupFromFlags(0x080E), 2);
}

TEST_F(PreferencesDialogTest, TheDialogsDefaultsAreThoseOfAFreshPreferenceFile) {
  std::array<uint8_t, kGeneralBlockSize> mine{};
  GeneralPrefsDefaults(GeneralBlock(mine));
  EXPECT_EQ(std::memcmp(mine.data(), Block().data(), mine.size()), 0);
}

TEST_F(PreferencesDialogTest, EveryPageShowsAndStoresItsFields) {
  ASSERT_TRUE(Run({[] {
                     EXPECT_EQ(fw::GetDialogItemValue(kTabs), 1);
                     EXPECT_EQ(fw::ReadDialogItemText(kUndoSteps), "100");
                     EXPECT_TRUE(Enabled(kAutosaveMinutes));
                     Click(kAutosave);
                     EXPECT_FALSE(Enabled(kAutosaveMinutes)) << "minutes only with autosave";
                     Type(kUndoSteps, "32");
                     Click(kCjk);
                     Page(2);
                     EXPECT_TRUE(Shown(kCjkEm));
                     Click(kCjkEm);
                     Click(kAdobeStandard);
                     Page(3);
                     EXPECT_TRUE(Shown(kNudge));
                     Type(kNudge, "2.5");
                     Type(kSnapDistance, "7");
                     Click(kSnapAll);
                     Click(kClickDrag);
                     Page(4);
                     EXPECT_FALSE(Shown(kNudge)) << "page 3's items hide on other pages";
                     EXPECT_TRUE(Shown(kPreview));
                     Choose(kLabelPopup, 1);
                     Choose(kCoordinatePopup, 2);
                     Click(kLargerPoints);
                     Click(kBcpLines);
                     winapi::headless::SaveWindowPng(fw::CurrentDialogWindow(), "preferences_points.png");  // for a look
                     Page(5);
                     Choose(kViewBy, 3);
                     Click(kRememberValues);
                   },
                   [] { Click(kOk); }}));
  EXPECT_EQ(Field16(pf::kDialogPage), 5);
  EXPECT_EQ(Field16(pf::kUndoDepth), 32);
  EXPECT_EQ(Byte(29), 0);
  EXPECT_EQ(Byte(16), 1);
  EXPECT_EQ(Field16(pf::kLineSpacing), 2);
  EXPECT_EQ(Byte(23), 0) << "Type 1 Adobe Standard";
  EXPECT_EQ(Field32(pf::kNudgeDistance), (5 << 16) / 2);
  EXPECT_EQ(Field16(pf::kSnapDistance), 7);
  EXPECT_EQ(Field16(pf::kSnapToAllPoints), 1);
  EXPECT_EQ(Field16(pf::kPathClick), 1);
  // All labels, no coordinates; larger points added, BCP lines removed from 0x080E.
  EXPECT_EQ(static_cast<uint16_t>(Field16(pf::kPointDisplay)), 0x0070 | 0x080C | 0x0001);
  EXPECT_EQ(Field32(pf::kTitleForm), 2);
  EXPECT_EQ(Byte(22), 0);
}

TEST_F(PreferencesDialogTest, ThePasswordIsKeptOnlyWhenChosenAndGiven) {
  struct Case {
    const char* name;
    bool use_password;
    const char* typed;
    uint8_t ask;
    const char* stored;
  };
  const Case cases[] = {
      {"a given password is kept", true, "secret", 0, "secret"},
      {"an empty password means asking every time", true, "", 1, ""},
      {"asking every time erases the password", false, "secret", 1, ""},
  };
  for (const Case& c : cases) {
    pf::SetDefaultPreferences();
    static const Case* current;
    current = &c;
    ASSERT_TRUE(Run({[] {
                       Page(6);
                       EXPECT_FALSE(Enabled(kCertificate)) << "signing items wait for DSIG";
                       Click(kDsig);
                       EXPECT_TRUE(Enabled(kCertificate));
                       Click(kUsePassword);
                       EXPECT_TRUE(Enabled(kPassword));
                       Type(kPassword, current->typed);
                       if (!current->use_password) Click(kAskEveryTime);
                       EXPECT_EQ(Enabled(kPassword), current->use_password);
                     },
                     [] { Click(kOk); }}))
        << c.name;
    EXPECT_EQ(Byte(pf::kAskPassword), c.ask) << c.name;
    EXPECT_EQ(TextField(pf::kKeyPassword), c.stored) << c.name;
    EXPECT_EQ(Byte(26), 1) << c.name;
  }
}

TEST_F(PreferencesDialogTest, UncheckingCjkEditingLeavesTheCjkEm) {
  Block()[16] = 1;
  std::memcpy(Block().data() + pf::kLineSpacing, "\x02\x00", 2);
  ASSERT_TRUE(Run({[] {
                     Page(2);
                     EXPECT_EQ(fw::GetDialogItemValue(kStrictSpacing), kCjkEm);
                     Page(1);
                     Click(kCjk);
                     Page(2);
                     EXPECT_FALSE(Shown(kCjkEm));
                     EXPECT_EQ(fw::GetDialogItemValue(kStrictSpacing), kStrictSpacing);
                   },
                   [] { Click(kOk); }}));
  EXPECT_EQ(Field16(pf::kLineSpacing), 0);
  EXPECT_EQ(Byte(16), 0);
}

TEST_F(PreferencesDialogTest, RestoreDefaultsResetsTheShownPageAndCancelUndoesIt) {
  const auto set_up = [] {
    Block()[18] = 0;  // smooth outline off
    std::memcpy(Block().data() + pf::kSnapDistance, "\x09\x00", 2);
    Block()[16] = 1;  // CJK on page 1 stays
  };
  const auto restore_page_3 = [] {
    Page(3);
    Click(kRestoreDefaults);
    EXPECT_EQ(fw::GetDialogItemValue(kSmooth), 1);
    EXPECT_EQ(fw::ReadDialogItemText(kSnapDistance), "4");
  };
  set_up();
  const auto before = Copy();
  EXPECT_FALSE(Run({restore_page_3, [] { Click(kCancel); }}));
  EXPECT_EQ(Copy(), before) << "Cancel changes nothing, Restore defaults included";

  ASSERT_TRUE(Run({restore_page_3, [] { Click(kOk); }}));
  EXPECT_EQ(Byte(18), 1);
  EXPECT_EQ(Field16(pf::kSnapDistance), 4);
  EXPECT_EQ(Byte(16), 1) << "other pages keep their values";
}

// The application object of these tests counts the retitling requests.
int retitled = 0;
intptr_t CountRetitle(uint32_t, MessageArgs) {
  ++retitled;
  return 0;
}

TEST_F(PreferencesDialogTest, OnlyAChangedTitleFormRetitlesTheFontWindows) {
  DefineMethod(kClassQKApp, kMsgDoViewFontNames, CountRetitle);
  fw::FrameworkGlobals().app = Instantiate(kClassQKApp, 0);
  retitled = 0;
  ASSERT_TRUE(Run({[] {
                     Page(3);
                     Type(kGrid, "2");
                   },
                   [] { Click(kOk); }}));
  EXPECT_EQ(retitled, 0) << "grid spacing redraws nothing at once";
  ASSERT_TRUE(Run({[] {
                     Page(5);
                     Choose(kViewBy, 2);
                   },
                   [] { Click(kOk); }}));
  EXPECT_EQ(retitled, 1);
  EXPECT_EQ(Field32(pf::kTitleForm), 1);
  Release(fw::FrameworkGlobals().app);
  fw::FrameworkGlobals().app = kNullObject;
}

TEST_F(PreferencesDialogTest, AnOutOfRangeNumberIsSubstitutedBeforeTheDialogCloses) {
  ASSERT_TRUE(Run({[] {
                     Type(kUndoSteps, "900");
                   },
                   [] { Click(kOk); },
                   [] {
                     EXPECT_TRUE(fw::DialogIsOpen());
                     EXPECT_EQ(fw::ReadDialogItemText(kUndoSteps), "256");
                     Click(kOk);
                   }}));
  EXPECT_EQ(Field16(pf::kUndoDepth), 256);
}

}  // namespace
}  // namespace app::shell
