// A modal dialog from a compiled resource template, made of the layer's own controls (STATIC,
// EDIT, BUTTON, COMBOBOX) and driven by scripted keys: tab order, typing, check boxes, a radio
// group, a combo selection, mnemonics, Enter and Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "winapi_test_support.h"

using namespace winapi_test;

namespace {

constexpr WORD kGlyphProperties = 310;
enum : int { kNameId = 101, kBoldId = 102, kItalicId = 103, kLeftId = 104, kCentreId = 105, kRightId = 106, kWeightId = 107 };

struct GlyphProperties {
  std::string name;
  bool bold = false;
  bool italic = false;
  int alignment = 0;
  LRESULT weight = -1;
};

INT_PTR GlyphPropertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* out = reinterpret_cast<GlyphProperties*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetDlgItemTextW(dialog, kNameId, u"a");
      for (const char16_t* weight : {u"Light", u"Regular", u"Bold", u"Black"}) {
        SendDlgItemMessageW(dialog, kWeightId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(weight));
      }
      SendDlgItemMessageW(dialog, kWeightId, CB_SETCURSEL, 1, 0);
      CheckRadioButton(dialog, kLeftId, kRightId, kLeftId);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        out->name = TextOf(GetDlgItem(dialog, kNameId));
        out->bold = IsDlgButtonChecked(dialog, kBoldId) == BST_CHECKED;
        out->italic = IsDlgButtonChecked(dialog, kItalicId) == BST_CHECKED;
        for (int id : {kLeftId, kCentreId, kRightId}) {
          if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) out->alignment = id;
        }
        out->weight = SendDlgItemMessageW(dialog, kWeightId, CB_GETCURSEL, 0, 0);
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    default: return FALSE;
  }
}

class DialogEndToEndTest : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    owner_ = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 700, 500);
    SetActiveWindow(owner_);
  }
  INT_PTR Run(std::vector<std::function<void()>> steps, GlyphProperties* out) {
    InputScript script(std::move(steps));
    return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kGlyphProperties), owner_, GlyphPropertiesProc,
                           reinterpret_cast<LPARAM>(out));
  }
  static std::function<void()> NoteFocus(std::vector<int>* ids) {
    return [ids] { ids->push_back(GetDlgCtrlID(GetFocus())); };
  }
  HWND owner_ = nullptr;
};

TEST_F(DialogEndToEndTest, ScriptedKeysFillTheDialogAndEnterAcceptsIt) {
  GlyphProperties out;
  std::vector<int> focus;
  const INT_PTR result = Run(
      {
          NoteFocus(&focus),
          Type("Quill"),                      // replaces the selected "a"
          Press(VK_TAB), NoteFocus(&focus),   // Bold
          Press(VK_SPACE),                    // checked
          Press(VK_TAB), NoteFocus(&focus),   // Italic, left alone for now
          Press(VK_TAB), NoteFocus(&focus),   // the radio group's tab stop
          Press(VK_RIGHT), NoteFocus(&focus), // Centre, checked as the focus reaches it
          Press(VK_TAB), Press(VK_TAB, {VK_SHIFT}), NoteFocus(&focus),  // back into the group: Centre
          Press(VK_TAB), NoteFocus(&focus),   // the weight combo box
          Press(VK_DOWN),                     // Regular -> Bold
          Press(VK_F4), Press(VK_DOWN),       // the list open, Black chosen in it
          Press(VK_RETURN),                   // closes the list; the dialog stays
          Press('W', {VK_MENU}), NoteFocus(&focus),  // Alt+W: the label's combo box
          Press('I', {VK_MENU}), NoteFocus(&focus),  // Alt+I: Italic clicked
          Press(VK_RETURN),
      },
      &out);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(focus, (std::vector<int>{kNameId, kBoldId, kItalicId, kLeftId, kCentreId, kCentreId, kWeightId, kWeightId, kItalicId}));
  EXPECT_EQ(out.name, "Quill");
  EXPECT_TRUE(out.bold);
  EXPECT_TRUE(out.italic);
  EXPECT_EQ(out.alignment, kCentreId);
  EXPECT_EQ(out.weight, 3);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(GetActiveWindow(), owner_);
}

TEST_F(DialogEndToEndTest, EscapeCancelsWithoutReadingTheControls) {
  GlyphProperties out;
  std::vector<int> focus;
  const INT_PTR result = Run({Type("Changed"), Press(VK_TAB, {VK_SHIFT}), NoteFocus(&focus),
                              Press(VK_TAB, {VK_SHIFT}), NoteFocus(&focus), Press(VK_ESCAPE)},
                             &out);
  EXPECT_EQ(result, IDCANCEL);
  // Shift+Tab from the first control wraps to Cancel, then OK.
  EXPECT_EQ(focus, (std::vector<int>{IDCANCEL, IDOK}));
  EXPECT_EQ(out.name, "");
  EXPECT_EQ(out.weight, -1);
}

}  // namespace
