// The standard BUTTON, STATIC and SCROLLBAR controls inside a dialog made from a template and
// driven by keys through IsDialogMessage: Tab order, Space on check boxes, arrows in a radio
// group, Enter on the default button, scroll codes from a focused bar.
#include "control_test_support.h"
#include "winapi/dialog.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;

constexpr WORD kOptions = 400;

std::vector<std::pair<int, int>>* commands = nullptr;  // (id, code) of each WM_COMMAND
std::vector<int>* scrolls = nullptr;                  // codes of WM_HSCROLL

INT_PTR OptionsProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND) commands->push_back({LOWORD(wParam), HIWORD(wParam)});
  if (message == WM_HSCROLL) scrolls->push_back(LOWORD(wParam));
  return FALSE;
}

class DialogControls : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    commands = &commands_;
    scrolls = &scrolls_;
    owner_ = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400);
    SetActiveWindow(owner_);
    dialog_ = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kOptions), owner_, OptionsProc, 0);
    ShowWindow(dialog_, SW_SHOW);
    Pump();
    commands_.clear();
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    DestroyWindow(owner_);
    commands = nullptr;
    scrolls = nullptr;
    WinapiTest::TearDown();
  }
  // The modeless dialog's loop: keys go through IsDialogMessage first.
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (IsDialogMessageW(dialog_, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  void Press(int key) {
    hl::PressKey(key);
    Pump();
  }
  LRESULT Check(int id) const { return SendDlgItemMessageW(dialog_, id, BM_GETCHECK, 0, 0); }
  int FocusId() const { return GetDlgCtrlID(GetFocus()); }

  std::vector<std::pair<int, int>> commands_;
  std::vector<int> scrolls_;
  HWND owner_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_F(DialogControls, KeysDriveTheControlsThroughTheDialog) {
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(FocusId(), 10);
  Press(VK_SPACE);
  EXPECT_EQ(Check(10), static_cast<LRESULT>(BST_CHECKED));
  Press(VK_TAB);
  EXPECT_EQ(FocusId(), 11);
  Press(VK_SPACE);
  Press(VK_SPACE);
  EXPECT_EQ(Check(11), static_cast<LRESULT>(BST_INDETERMINATE));

  // Into the radio group, then along it with the arrows: the focused button is checked.
  Press(VK_TAB);
  EXPECT_EQ(FocusId(), 13);
  Press(VK_DOWN);
  EXPECT_EQ(FocusId(), 14);
  EXPECT_EQ(Check(14), static_cast<LRESULT>(BST_CHECKED));
  Press(VK_DOWN);
  EXPECT_EQ(Check(15), static_cast<LRESULT>(BST_CHECKED));
  EXPECT_EQ(Check(14), static_cast<LRESULT>(BST_UNCHECKED));
  // Tab leaves the group and Shift+Tab comes back to its checked button.
  Press(VK_TAB);
  EXPECT_EQ(FocusId(), 22);
  hl::KeyDown(VK_SHIFT);
  Press(VK_TAB);
  hl::KeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(FocusId(), 15);

  // The focused scroll bar takes the arrows itself.
  Press(VK_TAB);
  Press(VK_RIGHT);
  EXPECT_EQ(scrolls_, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));

  commands_.clear();
  Press(VK_RETURN);
  ASSERT_FALSE(commands_.empty());
  EXPECT_EQ(commands_.back(), (std::pair<int, int>{IDOK, BN_CLICKED}));
}

TEST_F(DialogControls, IconLabelShowsTheIconItsTemplateNames) {
  HWND icon = GetDlgItem(dialog_, 23);
  EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
  RECT r;
  GetClientRect(icon, &r);
  EXPECT_EQ(r.right, 16);
  EXPECT_EQ(r.bottom, 16);
}

TEST_F(DialogControls, MnemonicsClickTheirButtons) {
  hl::KeyDown(VK_MENU);
  Press('B');
  hl::KeyUp(VK_MENU);
  Pump();
  EXPECT_EQ(Check(10), static_cast<LRESULT>(BST_CHECKED));
  EXPECT_EQ(FocusId(), 10);
  hl::KeyDown(VK_MENU);
  Press('R');
  hl::KeyUp(VK_MENU);
  Pump();
  EXPECT_EQ(Check(15), static_cast<LRESULT>(BST_CHECKED));
}

}  // namespace
}  // namespace winapi_test
