// Alerts: the flag mappings, the catalogue texts and placeholders, the custom buttons taking
// over common ones (through a recording task dialog), and the real headless boxes.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "bytes/utf.h"
#include "framework_test_env.h"
#include "runtime/core/alert.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/app/application.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/work/alerts.h"
#include "winapi/controls.h"
#include "winapi/dialog.h"
#include "winapi/headless.h"

namespace ui::framework {
namespace {

std::string Narrow(LPCWSTR text) { return text != nullptr ? bytes::Utf16ToUtf8(text) : std::string("<none>"); }

struct ShownTaskDialog {
  HWND owner = nullptr;
  std::string title, instruction, content;
  DWORD common = 0;
  LPCWSTR icon = nullptr;
  std::vector<std::pair<int, std::string>> buttons;
  int defaultButton = 0;
};

std::vector<ShownTaskDialog> g_shown;
int g_answer = IDOK;

HRESULT RecordingTaskDialog(const TASKDIALOGCONFIG* c, int* button, int*, BOOL*) {
  ShownTaskDialog s;
  s.owner = c->hwndParent;
  s.title = Narrow(c->pszWindowTitle);
  s.instruction = Narrow(c->pszMainInstruction);
  s.content = Narrow(c->pszContent);
  s.common = c->dwCommonButtons;
  s.icon = c->pszMainIcon;
  for (UINT i = 0; i < c->cButtons; ++i) s.buttons.emplace_back(c->pButtons[i].nButtonID, Narrow(c->pButtons[i].pszButtonText));
  s.defaultButton = c->nDefaultButton;
  g_shown.push_back(s);
  *button = g_answer;
  return S_OK;
}

class AlertsTest : public testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    g_shown.clear();
    g_answer = IDOK;
    SetTaskDialogEntry(&RecordingTaskDialog);
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    SetCatalogueLookup({});
    FrameworkTest::TearDown();
  }
  // Runs the steps one by one whenever a modal box waits for input.
  void Script(std::vector<std::function<void()>> steps) {
    auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
    winapi::headless::SetIdleHandler([queue] {
      if (queue->empty()) return false;
      auto step = queue->front();
      queue->pop_front();
      step();
      return true;
    });
  }
};

TEST_F(AlertsTest, FlagsMapToTaskDialogButtonsAndMessageBoxStyles) {
  struct Case {
    uint16_t flags;
    DWORD common;
    LPCWSTR icon;
    int defaultIndex;
    UINT style;
  };
  const std::vector<Case> cases = {
      {0x00, TDCBF_OK_BUTTON, nullptr, 0, MB_OK},
      {0x10, TDCBF_OK_BUTTON, TD_INFORMATION_ICON, 0, MB_OK | MB_ICONINFORMATION},
      {0x20, TDCBF_CLOSE_BUTTON, TD_WARNING_ICON, 0, MB_OK | MB_ICONWARNING},
      {0x30, TDCBF_CLOSE_BUTTON, TD_ERROR_ICON, 0, MB_OK | MB_ICONERROR},
      {0x01, TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON, nullptr, 0, MB_OKCANCEL},
      {0x02, TDCBF_CANCEL_BUTTON | TDCBF_RETRY_BUTTON, nullptr, 0, MB_RETRYCANCEL},
      {0x103, TDCBF_YES_BUTTON | TDCBF_NO_BUTTON, nullptr, 1, MB_YESNO | MB_DEFBUTTON2},
      {0x234, TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON, TD_ERROR_ICON, 1,
       MB_YESNOCANCEL | MB_ICONERROR | MB_DEFBUTTON3},
      {0x305, 0, nullptr, 1, MB_ABORTRETRYIGNORE | MB_DEFBUTTON4},
      {0x09, 0, nullptr, 0, MB_OK},
      {0x05, 0, nullptr, 0, MB_ABORTRETRYIGNORE},
      {0x110, TDCBF_OK_BUTTON, TD_INFORMATION_ICON, 1, MB_OK | MB_ICONINFORMATION | MB_DEFBUTTON2},
  };
  for (const Case& c : cases) {
    LPCWSTR icon = u"unset";
    int defaultIndex = -1;
    EXPECT_EQ(AlertButtonsForFlags(c.flags, &icon, &defaultIndex), c.common) << std::hex << c.flags;
    EXPECT_EQ(icon, c.icon) << std::hex << c.flags;
    EXPECT_EQ(defaultIndex, c.defaultIndex) << std::hex << c.flags;
    EXPECT_EQ(MessageBoxStyleForFlags(c.flags), c.style) << std::hex << c.flags;
  }
}

TEST_F(AlertsTest, ForegroundWarningShowsCatalogueTextsWithClose) {
  EXPECT_EQ(AlertForeground(0x20, u"The value was out of bounds.", nullptr), IDOK);
  ASSERT_EQ(g_shown.size(), 1u);
  const ShownTaskDialog& s = g_shown[0];
  EXPECT_EQ(s.title, "Quillamander");
  EXPECT_EQ(s.instruction, "Value has been substituted");
  EXPECT_EQ(s.content,
            "The value that you have entered was out of the allowable range and has been substituted with the "
            "closest possible value.");
  EXPECT_EQ(s.common, TDCBF_CLOSE_BUTTON);
  EXPECT_EQ(s.icon, TD_WARNING_ICON);
  EXPECT_TRUE(s.buttons.empty());
}

TEST_F(AlertsTest, CustomButtonsTakeOverCommonButtons) {
  struct Case {
    uint16_t flags;
    std::vector<const char16_t*> texts;  // button1..3, null for none
    std::vector<std::pair<int, std::string>> buttons;
    DWORD common;
    int defaultButton;
  };
  const std::vector<Case> cases = {
      {0x03, {u"Replace", u"Keep", nullptr}, {{IDYES, "Replace"}, {IDNO, "Keep"}}, 0, IDYES},
      {0x103, {u"Replace", u"Keep", nullptr}, {{IDYES, "Replace"}, {IDNO, "Keep"}}, 0, IDNO},
      {0x01, {u"Save", nullptr, nullptr}, {{IDOK, "Save"}}, TDCBF_CANCEL_BUTTON, IDOK},
      {0x04, {u"Save", u"Cancel", u"Discard"}, {{IDYES, "Save"}, {IDCANCEL, "Cancel"}, {IDNO, "Discard"}}, 0, IDYES},
      {0x02, {nullptr, nullptr, u"Again"}, {{IDCANCEL, "Again"}}, TDCBF_RETRY_BUTTON, IDCANCEL},
      // A lone Close button: the first custom text finds no OK or Yes and keeps identifier 0.
      {0x20, {u"Fine", nullptr, u"Later"}, {{0, "Fine"}, {IDCLOSE, "Later"}}, 0, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    g_shown.clear();
    const Case& c = cases[i];
    ShowAlert(c.flags, c.texts[0], c.texts[1], c.texts[2], u"Replace the file?", nullptr);
    ASSERT_EQ(g_shown.size(), 1u) << "case " << i;
    EXPECT_EQ(g_shown[0].buttons, c.buttons) << "case " << i;
    EXPECT_EQ(g_shown[0].common, c.common) << "case " << i;
    EXPECT_EQ(g_shown[0].defaultButton, c.defaultButton) << "case " << i;
    EXPECT_EQ(g_shown[0].content, "") << "case " << i;
  }
}

TEST_F(AlertsTest, PlaceholdersAreFilledAsPlainText) {
  ShowAlert(0x30, nullptr, nullptr, nullptr, u"Could not %@, because %@.", nullptr, {u"open \"a%s%n\"", u"it is locked"});
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].instruction, "Could not open \"a%s%n\", because it is locked.");
  EXPECT_EQ(g_shown[0].content, "");
  // A key without an entry is shown as it stands; a given explanation without an entry too.
  ShowAlert(0, nullptr, nullptr, nullptr, u"Unknown %@", u"Details 100%", {u"thing"});
  EXPECT_EQ(g_shown[1].instruction, "Unknown thing");
  EXPECT_EQ(g_shown[1].content, "Details 100%");
}

TEST_F(AlertsTest, LongTextsAreCutToTheirBuffers) {
  const std::u16string longArgument(400, u'x');
  ShowAlert(0, nullptr, nullptr, nullptr, u"%@", nullptr, {longArgument});
  EXPECT_EQ(g_shown[0].instruction.size(), 259u);
}

TEST_F(AlertsTest, AlertChoiceAsksOnlyForItsThreeSets) {
  struct Case {
    uint16_t flags;
    int answer;
    int result;
    DWORD common;  // 0xFFFF: nothing shown
  };
  const std::vector<Case> cases = {
      {0x10, IDOK, 1, TDCBF_OK_BUTTON},
      {0x21, IDCANCEL, 2, TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON},
      {0x103, IDYES, 1, TDCBF_YES_BUTTON | TDCBF_NO_BUTTON},  // the default bits are dropped
      {0x03, IDNO, 2, TDCBF_YES_BUTTON | TDCBF_NO_BUTTON},
      {0x02, IDOK, 2, 0xFFFF},
      {0x04, IDYES, 2, 0xFFFF},
  };
  for (const Case& c : cases) {
    g_shown.clear();
    g_answer = c.answer;
    EXPECT_EQ(AlertChoice(c.flags, u"Continue?"), c.result) << std::hex << c.flags;
    if (c.common == 0xFFFF) {
      EXPECT_TRUE(g_shown.empty()) << std::hex << c.flags;
    } else {
      ASSERT_EQ(g_shown.size(), 1u) << std::hex << c.flags;
      EXPECT_EQ(g_shown[0].common, c.common) << std::hex << c.flags;
      EXPECT_EQ(g_shown[0].defaultButton, 0) << std::hex << c.flags;
    }
  }
}

TEST_F(AlertsTest, RuntimeAlertsAreShownByTheTaskDialog) {
  InstallAlertPresenter();
  g_answer = IDCANCEL;
  EXPECT_EQ(::ShowAlert(kAlertError, {"Retry", "", ""}, "The value was out of bounds.", "", {}), IDCANCEL);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].instruction, "Value has been substituted");
  EXPECT_EQ(g_shown[0].common, DWORD{TDCBF_CLOSE_BUTTON});
  EXPECT_EQ(g_shown[0].icon, TD_ERROR_ICON);
  const std::vector<std::pair<int, std::string>> buttons = {{0, "Retry"}};
  EXPECT_EQ(g_shown[0].buttons, buttons);
}

// With no document window, the main frame owns an alert: the frame is disabled under it, so
// it cannot take the keyboard or the top place from the alert.
TEST_F(AlertsTest, WithoutAMainWindowTheMainFrameOwnsAlerts) {
  InstallAlertPresenter();
  ::ShowAlert(kAlertError, {}, "Done.", "", {});
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].owner, nullptr) << "no frame yet: no owner";

  RegisterFrameworkClasses();
  ASSERT_TRUE(RegisterWindowClasses(nullptr));
  const ObjRef app = ObjRef(SendToClass(kClassZeruApp, kMsgNew));
  SetTheApp(app);
  const ObjRef frame = NewMWindow(kClassQKMainWindow, 0);
  SetMainFrameObject(frame);
  ::ShowAlert(kAlertError, {}, "Done.", "", {});
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_NE(g_shown[1].owner, nullptr);
  EXPECT_EQ(g_shown[1].owner, MainFrameWindowHandle());
  SetMainFrameObject(kNullObject);
  SendFree(frame);
  SetTheApp(kNullObject);
  SendFree(app);
}

TEST_F(AlertsTest, WithoutTaskDialogsAMessageBoxShowsBothTexts) {
  SetTaskDialogEntry(nullptr);
  std::string caption, text;
  Script({[&] {
    HWND box = GetActiveWindow();
    char16_t buffer[600] = {};
    GetWindowTextW(box, buffer, 600);
    caption = bytes::Utf16ToUtf8(buffer);
    GetDlgItemTextW(box, 0xFFFF, buffer, 600);
    text = bytes::Utf16ToUtf8(buffer);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  }});
  EXPECT_EQ(AlertYesNo(0x20, u"The value was out of bounds."), IDNO);
  EXPECT_EQ(caption, "Quillamander");
  EXPECT_EQ(text,
            "Value has been substituted\n\nThe value that you have entered was out of the allowable range and has "
            "been substituted with the closest possible value.");
  EXPECT_FALSE(TaskDialogsInUse());
  // Switched off for the rest of the run, even when an entry turns up.
  g_shown.clear();
  Script({[] { PostMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }});
  EXPECT_EQ(AlertKey(0, u"Done."), IDOK);
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(AlertsTest, HeadlessTaskDialogShowsCustomButtons) {
  SetTaskDialogEntry(&TaskDialogIndirect);
  struct Seen {
    std::string yes, no;
    bool hasCommonYes = false;
  } seen;
  Script({[&] {
    HWND box = GetActiveWindow();
    char16_t buffer[100] = {};
    GetDlgItemTextW(box, IDYES, buffer, 100);
    seen.yes = bytes::Utf16ToUtf8(buffer);
    GetDlgItemTextW(box, IDNO, buffer, 100);
    seen.no = bytes::Utf16ToUtf8(buffer);
    winapi::headless::PressKey(VK_RETURN);
  }});
  EXPECT_EQ(AlertTwoButtons(0, u"Replace the file?", nullptr, u"Replace", u"Keep"), IDYES);
  EXPECT_EQ(seen.yes, "Replace");
  EXPECT_EQ(seen.no, "Keep");
  Script({[] { PostMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0); }});
  EXPECT_EQ(AlertTwoButtons(0, u"Replace the file?", nullptr, u"Replace", u"Keep"), IDNO);
}

}  // namespace
}  // namespace ui::framework
