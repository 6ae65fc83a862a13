// Message boxes: the answers of every button set to keys, the default button, the layout fitted
// to the text, the icon, the owner's colours and the owner's state around the box.
#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "winapi_test_support.h"

using namespace winapi_test;
namespace hl = winapi::headless;

namespace {

constexpr WORD kTextId = 0xFFFF;

class MessageBoxTest : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    owner_ = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 600, 400);
    SetActiveWindow(owner_);
  }
  int Ask(const char16_t* text, UINT type, std::vector<std::function<void()>> steps) {
    InputScript script(std::move(steps));
    return MessageBoxW(owner_, text, u"Quill", type);
  }
  // A step that looks at the open box.
  static std::function<void()> Inside(std::function<void(HWND)> look) {
    return [look] { look(GetActiveWindow()); };
  }
  HWND owner_ = nullptr;
};

TEST_F(MessageBoxTest, KeysAnswerWithTheButtonsOfEachSet) {
  struct Case {
    UINT type;
    std::vector<std::function<void()>> keys;
    int answer;
  };
  const std::vector<Case> cases = {
      {MB_OK, {Press(VK_RETURN)}, IDOK},
      {MB_OK, {Press(VK_ESCAPE)}, IDOK},
      {MB_OKCANCEL, {Press(VK_RETURN)}, IDOK},
      {MB_OKCANCEL, {Press(VK_ESCAPE)}, IDCANCEL},
      {MB_OKCANCEL, {Press(VK_TAB), Press(VK_RETURN)}, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, {Press(VK_RETURN)}, IDCANCEL},
      {MB_YESNO, {Press(VK_RETURN)}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {Press(VK_RETURN)}, IDNO},
      {MB_YESNO, {Press(VK_ESCAPE), Press('N')}, IDNO},  // no Cancel: Escape does nothing
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {Press(VK_RETURN)}, IDCANCEL},
      {MB_YESNOCANCEL, {Press('Y')}, IDYES},
      {MB_RETRYCANCEL, {Press('R')}, IDRETRY},
      {MB_ABORTRETRYIGNORE, {Press('I', {VK_MENU})}, IDIGNORE},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON4, {Press(VK_RETURN)}, IDABORT},  // no fourth button
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, {Press(VK_RETURN)}, IDCONTINUE},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Ask(u"Save changes?", cases[i].type, cases[i].keys), cases[i].answer) << "case " << i;
    EXPECT_TRUE(IsWindowEnabled(owner_)) << "case " << i;
    EXPECT_EQ(GetActiveWindow(), owner_) << "case " << i;
  }
}

TEST_F(MessageBoxTest, BoxIsSizedToItsTextAndCentredOverTheOwner) {
  struct Seen {
    RECT client{}, text{}, yes{}, no{}, box{};
    std::string caption, label;
    bool ownerDisabled = false;
    int focus = 0;
  };
  auto look = [](Seen* s) {
    return Inside([s](HWND box) {
      GetClientRect(box, &s->client);
      GetWindowRect(box, &s->box);
      auto place = [box](int id, RECT* r) {
        GetWindowRect(GetDlgItem(box, id), r);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(r), 2);
      };
      place(kTextId, &s->text);
      place(IDYES, &s->yes);
      place(IDNO, &s->no);
      s->caption = TextOf(box);
      s->label = TextOf(GetDlgItem(box, kTextId));
      s->ownerDisabled = GetWindow(box, GW_OWNER) != nullptr && !IsWindowEnabled(GetWindow(box, GW_OWNER));
      s->focus = GetDlgCtrlID(GetFocus());
    });
  };
  Seen small, wide, withIcon;
  Ask(u"#1", MB_YESNO | MB_DEFBUTTON2, {look(&small), Press(VK_RETURN)});
  Ask(u"A much longer question that needs far more room than the first one did?", MB_YESNO,
      {look(&wide), Press(VK_RETURN)});
  Ask(u"#1", MB_YESNO | MB_ICONQUESTION, {look(&withIcon), Press(VK_RETURN)});

  EXPECT_EQ(small.caption, "Quill");
  EXPECT_EQ(small.label, "#1");  // plain text, never a resource number
  EXPECT_TRUE(small.ownerDisabled);
  EXPECT_EQ(small.focus, IDNO);
  // Buttons side by side under the text, inside the box; the box grows with the text.
  for (const Seen* s : {&small, &wide, &withIcon}) {
    EXPECT_LE(s->yes.right, s->no.left);
    EXPECT_EQ(s->yes.top, s->no.top);
    EXPECT_GE(s->yes.top, s->text.bottom);
    EXPECT_GE(s->yes.left, 0);
    EXPECT_LE(s->no.right, s->client.right);
    EXPECT_LE(s->no.bottom, s->client.bottom);
    EXPECT_LE(s->text.right, s->client.right);
  }
  EXPECT_GT(wide.text.right - wide.text.left, small.text.right - small.text.left);
  EXPECT_GT(wide.client.right, small.client.right);
  // The icon takes room on the left.
  EXPECT_GE(withIcon.text.left, small.text.left + 32);
  // Centred over the owner.
  RECT owner;
  GetWindowRect(owner_, &owner);
  EXPECT_NEAR((small.box.left + small.box.right) / 2, (owner.left + owner.right) / 2, 1);
  EXPECT_NEAR((small.box.top + small.box.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
}

TEST_F(MessageBoxTest, OwnerColoursTheBoxAndTheIconIsDrawn) {
  HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  rec().handlers[{owner_, WM_CTLCOLORMSGBOX}] = [green](HWND, UINT, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(green);
  };
  COLORREF background = 0, icon = 0;
  Ask(u"Stop.", MB_OK | MB_ICONSTOP, {Inside([&](HWND box) {
        UpdateWindow(box);
        RECT client;
        GetClientRect(box, &client);
        background = hl::PixelAt(box, client.right - 2, 2);
        // The disc of the stop symbol, left of its white cross.
        RECT units{7, 7, 0, 0};
        MapDialogRect(box, &units);
        icon = hl::PixelAt(box, units.left + 4, units.top + 16);
      }),
      Press(VK_RETURN)});
  EXPECT_EQ(background, RGB(0, 160, 0));
  EXPECT_EQ(icon, RGB(200, 30, 30));
  DeleteObject(green);
}

TEST_F(MessageBoxTest, BadArgumentsAndHeadlessSilence) {
  EXPECT_EQ(MessageBoxW(owner_, u"x", nullptr, 0x0F), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // With no input to come, the box is cancelled; without Cancel, OK alone answers it.
  EXPECT_EQ(Ask(u"x", MB_OKCANCEL, {}), IDCANCEL);
  EXPECT_EQ(Ask(u"x", MB_OK, {}), IDOK);
  EXPECT_EQ(Ask(u"x", MB_YESNO, {}), IDCANCEL);
  // The narrow form takes UTF-8; a box without caption is an "Error".
  std::string caption;
  InputScript script({[&] { caption = TextOf(GetActiveWindow()); }, Press(VK_RETURN)});
  EXPECT_EQ(MessageBoxA(owner_, "Gr\xC3\xBC\xC3\x9F" "e", nullptr, MB_OK), IDOK);
  EXPECT_EQ(caption, "Error");
}

}  // namespace
