// Search fields: the mode as the control's value, actions at typing, clearing and choosing a
// mode (and none when the text is set by the program), Return kept out of the text, the cue
// text, the width rule and the edit laid out from its template.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "canvas_test_env.h"
#include "framework_fakes.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/search_edit.h"
#include "ui/framework/controls/search_field.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/platform/services/dialog_helpers.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

namespace headless = winapi::headless;

class SearchFields : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    ASSERT_TRUE(RegisterWindowClasses(nullptr));
    ImplementTestAction(true);
    app = Own(ObjRef(SendToClass(kClassZeruApp, kMsgNew)));
    SetTheApp(app);
    MakeWindow(400, 100);
    root = MakeRootView();
    target = Own(NewView(kClassMView, nullptr));
  }
  void TearDown() override {
    headless::SetIdleHandler(nullptr);
    if (field && IsLiveHandle(field)) Send(field, kMsgMCtrlSetTarget, kNullObject);
    SetTheApp(kNullObject);
    ImplementTestAction(false);
    CanvasTest::TearDown();
  }

  // A 140 × 30 field in the window, its action the test action; its window made.
  void Make(int16_t templateId = -1, int16_t mode = 0) {
    const Rect frame{F(10), F(50), F(150), F(80)};
    field = NewSearchField(kClassMSearchField, frame, templateId, 0, mode, "Search", "SearchFilter");
    ViewAddSubview(root, field);
    Release(field);
    Send(field, kMsgMCtrlSetTarget, target);
    Send(field, kMsgMCtrlSetAction, int32_t(kTestAction));
    container = reinterpret_cast<HWND>(Send(field, kMsgMCtrlGetHandle));
    edit = SearchFieldEdit(field);
    ASSERT_NE(edit, nullptr);
    data = SearchEditDataOf(edit);
    ASSERT_NE(data, nullptr);
  }
  size_t Actions() const { return PerformedActions().size(); }
  std::string Text() {
    char buffer[300] = {};
    EXPECT_EQ(SearchFieldGetText(field, buffer, sizeof buffer), 1);
    return buffer;
  }
  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  void Type(const char* keys) {
    SetFocus(edit);
    for (const char* k = keys; *k; ++k) headless::PressKey(*k);
    headless::RunUntilIdle();
  }
  // Grey pixels of the cue text inside the text rectangle, past where the caret stands.
  int GreyPixels() {
    UpdateWindow(edit);
    headless::RunUntilIdle();
    int n = 0;
    for (int y = data->text.top; y < data->text.bottom; ++y)
      for (int x = data->text.left + 4; x < data->text.right; ++x)
        if (headless::PixelAt(edit, x, y) != GetSysColor(COLOR_WINDOW)) ++n;
    return n;
  }

  ObjRef app = kNullObject, root = kNullObject, target = kNullObject, field = kNullObject;
  HWND container = nullptr, edit = nullptr;
  SearchEditData* data = nullptr;
};

TEST_F(SearchFields, ModeIsTheValueBeforeAndAfterTheWindowExists) {
  const Rect frame{0, 0, F(140), F(30)};
  const std::string longText(300, 'x');
  const ObjRef loose = Own(NewSearchField(kClassMSearchField, frame, -1, 7, 1, longText.c_str(), nullptr));
  EXPECT_EQ(Send(loose, kMsgMCtrlGetValue), 0x10000) << "in no window: the initial mode";
  const char* first = reinterpret_cast<const char*>(HandleData(loose) + kSearchFieldFirstTextOffset);
  EXPECT_EQ(std::strlen(first), 259u);
  char buffer[8] = "keep";
  EXPECT_EQ(SearchFieldGetText(loose, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "keep");

  Make(-1, 2);
  EXPECT_EQ(Send(field, kMsgMCtrlGetValue), 0x20000);
  Send(field, kMsgMCtrlSetValue, int32_t(0x70003));
  EXPECT_EQ(Send(field, kMsgMCtrlGetValue), 0x30000) << "the low 16 bits are the mode";
  EXPECT_EQ(SearchModeCueText(3), u"Search by unicode name");
}

TEST_F(SearchFields, EachTypedCharacterActsOnceAndProgramTextNever) {
  Make();
  Type("AB");
  EXPECT_EQ(Actions(), 2u);
  EXPECT_EQ(Text(), "ab");
  SearchFieldSetText(field, "gr\xC3\xBC\xC3\x9F");  // "grüß"
  EXPECT_EQ(Actions(), 2u);
  EXPECT_EQ(Text(), "gr\xC3\xBC\xC3\x9F");
  // Too small for the UTF-8 form (6 bytes and the zero).
  char small[6] = {};
  EXPECT_EQ(SearchFieldGetText(field, small, sizeof small), 0);
  // Return never enters the text.
  Type("\r");
  EXPECT_EQ(Text(), "gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(Actions(), 2u);
}

TEST_F(SearchFields, ClearButtonEmptiesTheBoxAndActsOnceEvenWhenEmpty) {
  Make();
  SearchFieldSetText(field, "abc");
  const POINT clear = Centre(data->clear);
  headless::Click(edit, clear.x, clear.y);
  headless::RunUntilIdle();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Actions(), 1u);
  headless::AdvanceClock(1000);  // not a double click
  headless::Click(edit, clear.x, clear.y);
  headless::RunUntilIdle();
  EXPECT_EQ(Actions(), 2u);

  // Pressed on the button but released over the text: only the look changes.
  SearchFieldSetText(field, "abc");
  headless::AdvanceClock(1000);
  headless::MoveMouse(edit, clear.x, clear.y);
  headless::PressButton();
  headless::RunUntilIdle();
  EXPECT_EQ(data->clearPressed, 1);
  const POINT text = Centre(data->text);
  headless::MoveMouse(edit, text.x, text.y);
  headless::ReleaseButton();
  headless::RunUntilIdle();
  EXPECT_EQ(data->clearPressed, 0);
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(Actions(), 2u);
}

TEST_F(SearchFields, ReleasingOverTheMenuButtonChoosesAMode) {
  Make();
  // The button goes down in the text and comes up over the menu button; the menu opens and
  // the second item is chosen with the keyboard.
  int steps = 0;
  headless::SetIdleHandler([&] {
    if (steps++ > 0) return false;
    headless::PressKey(VK_DOWN);
    headless::PressKey(VK_DOWN);
    headless::PressKey(VK_RETURN);
    return true;
  });
  const POINT text = Centre(data->text), menu = Centre(data->menu);
  headless::MoveMouse(edit, text.x, text.y);
  headless::PressButton();
  headless::RunUntilIdle();
  headless::MoveMouse(edit, menu.x, menu.y);
  headless::ReleaseButton();
  headless::RunUntilIdle();
  EXPECT_GE(steps, 1) << "the menu opened";
  EXPECT_EQ(data->mode, 1);
  EXPECT_EQ(Send(field, kMsgMCtrlGetValue), 0x10000);
  EXPECT_EQ(Actions(), 1u);
}

TEST_F(SearchFields, CueTextShowsOnlyWhileEmptyAndUnfocused) {
  Make(-1, 1);
  SetFocus(hwnd);
  EXPECT_GT(GreyPixels(), 20);
  SetFocus(edit);
  EXPECT_EQ(GreyPixels(), 0);
  SetFocus(hwnd);
  EXPECT_GT(GreyPixels(), 20);
}

TEST_F(SearchFields, TakesItsMaximumWidthOrNothing) {
  Make();
  struct Case {
    double offered, taken;
  } cases[] = {{100, 0}, {139.5, 0}, {140, 140}, {400, 140}};
  for (const Case& c : cases) {
    ViewSizeTo(field, F(c.offered), F(30));
    const Rect b = ViewBounds(field);
    EXPECT_EQ(b.right - b.left, F(c.taken)) << c.offered;
    RECT r{};
    GetWindowRect(container, &r);
    EXPECT_EQ(r.right - r.left, int(c.taken));
  }
  // Moves go to the top of the parent at the given x.
  ViewMoveTo(field, F(33), F(50));
  RECT r{};
  GetWindowRect(container, &r);
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 33);
  EXPECT_EQ(r.top, 0);
}

TEST_F(SearchFields, TemplatePlacesTheEditAndFreeDestroysTheWindows) {
  Make(500);
  HWND dialog = platform::CreateModelessDialog(500);
  ASSERT_NE(dialog, nullptr);
  RECT item{};
  ASSERT_TRUE(platform::GetDlgItemScreenRect(&item, dialog, 1));
  DestroyWindow(dialog);
  RECT e{};
  GetWindowRect(edit, &e);
  MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&e), 2);
  EXPECT_EQ(e.left, item.left);
  EXPECT_EQ(e.top, item.top);
  EXPECT_EQ(e.right - e.left, item.right - item.left);
  EXPECT_GT(e.right - e.left, 100);
  ViewRemoveFromSuperview(field);
  EXPECT_FALSE(IsWindow(container));
  EXPECT_FALSE(IsWindow(edit));
  field = kNullObject;
}

}  // namespace
}  // namespace ui::framework::testing
