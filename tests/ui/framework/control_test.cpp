// Controls (`MControl`): a new control's state, flags, enabling, targets shared by clones and
// released on free, actions through the application, and clearing a tree's targets.
#include <gtest/gtest.h>

#include "canvas_test_env.h"
#include "framework_fakes.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/controls/button_control.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/control_helpers.h"
#include "ui/framework/controls/scroll_bar_control.h"
#include "ui/framework/controls/toolbar.h"
#include "runtime/core/failure.h"
#include "winapi/controls/button.h"
#include "winapi/controls/listview.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/headless.h"

#include <string>
#include <vector>
#include "ui/framework/windows/main_frame.h"
#include "winapi/user.h"
#include "ui/framework/views/view.h"

namespace ui::framework {
namespace {

using testing::F;

class ControlTest : public testing::CanvasTest {
 protected:
  ObjRef NewControl(const Rect& frame) {
    return Own(ObjRef(SendToClass(kClassMControl, kMsgNewMView, &frame)));
  }
};

TEST_F(ControlTest, NewControlIsEnabledWithoutActionOrTargetInItsSuperviewsCoordinates) {
  const ObjRef c = NewControl(Rect{F(10), F(20), F(110), F(40)});
  EXPECT_TRUE(Send(c, kMsgMCtrlIsEnabled));
  EXPECT_FALSE(Send(c, kMsgMCtrlIsContinuous));
  EXPECT_EQ(Send(c, kMsgMCtrlGetAction), 0);
  EXPECT_EQ(Send(c, kMsgMCtrlGetTarget), 0);
  EXPECT_EQ(Send(c, kMsgMCtrlGetValue), 0);
  EXPECT_EQ(Send(c, kMsgMCtrlGetHandle), 0);
  EXPECT_EQ(Send(c, kMsgMViewGetHandle), 0);
  EXPECT_EQ(ViewDrawOrigin(c).x, F(10));
  EXPECT_EQ(ViewDrawOrigin(c).y, F(20));
  EXPECT_EQ(ViewBounds(c).left, F(10));

  Send(c, kMsgMCtrlSetFlag, int32_t(0x8001), int32_t(1));
  EXPECT_TRUE(Send(c, kMsgMCtrlTestFlag, int32_t(0x8000)));
  EXPECT_TRUE(Send(c, kMsgMCtrlTestFlag, int32_t(0x0005)));  // any bit of the mask
  EXPECT_FALSE(Send(c, kMsgMCtrlTestFlag, int32_t(0x0004)));
  Send(c, kMsgMCtrlSetEnabled, int32_t(1));  // already enabled: nothing
  Send(c, kMsgMCtrlSetEnabled, int32_t(0));
  EXPECT_FALSE(Send(c, kMsgMCtrlIsEnabled));
  EXPECT_TRUE(Send(c, kMsgMCtrlIsContinuous));
}

TEST_F(ControlTest, TargetsAreRetainedByEachCopyAndReleasedOnFree) {
  const ObjRef target = Own(NewView(kClassMView, nullptr));
  const uint16_t before = ObjectRefCount(target);
  const Rect frame{0, 0, F(50), F(20)};
  const ObjRef c = ObjRef(SendToClass(kClassMControl, kMsgNewMView, &frame));
  Send(c, kMsgMCtrlSetTarget, target);
  EXPECT_EQ(ObjectRefCount(target), before + 1);
  const ObjRef copy = ObjRef(Send(c, kMsgClone));
  EXPECT_EQ(ObjectRefCount(target), before + 2);
  EXPECT_EQ(Send(copy, kMsgMCtrlGetTarget), intptr_t(target));
  SendFree(copy);
  EXPECT_EQ(ObjectRefCount(target), before + 1);
  ClearControlTargets(c);
  EXPECT_EQ(ObjectRefCount(target), before);
  EXPECT_EQ(Send(c, kMsgMCtrlGetTarget), 0);
  SendFree(c);
}

TEST_F(ControlTest, ActionsGoToTheTargetAndActionZeroDoesNothing) {
  testing::ImplementTestAction(true);
  const ObjRef app = Own(ObjRef(SendToClass(kClassZeruApp, kMsgNew)));
  SetTheApp(app);
  const ObjRef target = Own(NewView(kClassMView, nullptr));
  const ObjRef c = NewControl(Rect{0, 0, F(50), F(20)});
  Send(c, kMsgMCtrlPerformAction);
  EXPECT_TRUE(testing::PerformedActions().empty());
  Send(c, kMsgMCtrlSetTarget, target);
  Send(c, kMsgMCtrlSetAction, int32_t(testing::kTestAction));
  Send(c, kMsgMCtrlPerformAction);
  ASSERT_EQ(testing::PerformedActions().size(), 1u);
  EXPECT_EQ(testing::PerformedActions()[0].receiver, target);
  EXPECT_EQ(testing::PerformedActions()[0].argument, int32_t(c));
  Send(c, kMsgMCtrlSetTarget, kNullObject);
  SetTheApp(kNullObject);
}

}  // namespace
}  // namespace ui::framework

namespace ui::framework {
namespace {

using testing::F;

class ToolbarControlTest : public testing::CanvasTest {};

TEST_F(ToolbarControlTest, WindowIsMadeOnFirstNeedAndSubviewsAreLaidOut) {
  ASSERT_TRUE(RegisterWindowClasses(nullptr));
  MakeWindow(500, 200);
  const ObjRef root = MakeRootView();
  const Rect frame{0, F(155), F(500), F(200)};
  const ObjRef toolbar = ObjRef(SendToClass(kClassMToolbar, kMsgNewMView, &frame));
  EXPECT_EQ(ControlHandleField(toolbar), nullptr);  // no window before it is in one
  EXPECT_EQ(Send(toolbar, kMsgMCtrlGetHandle), 0);
  ViewAddSubview(root, toolbar);
  HWND bar = reinterpret_cast<HWND>(Send(toolbar, kMsgMCtrlGetHandle));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetParent(bar), hwnd);
  RECT r{};
  GetWindowRect(bar, &r);
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, client.bottom - 200 + 0);
  EXPECT_EQ(r.right - r.left, 500);
  EXPECT_EQ(r.bottom - r.top, 45);

  const Rect itemFrame{0, 0, F(100), F(20)};
  const ObjRef left = NewView(kClassMView, &itemFrame);
  const ObjRef right = NewView(kClassMView, &itemFrame);
  const ObjRef fixed = NewView(kClassMView, &itemFrame);
  SetViewAutosizing(left, kToolbarLeftGroup);
  SetViewAutosizing(right, kToolbarRightGroup);
  for (ObjRef v : {left, right, fixed}) ViewAddSubview(toolbar, v);
  ViewMoveTo(fixed, F(7), F(3));
  ViewResizeToBounds(toolbar);
  // Equal priorities: the first takes the whole width offered, the later ones none.
  EXPECT_EQ(ViewFrame(left).left, ViewBounds(toolbar).left);
  EXPECT_EQ(ViewFrame(left).right - ViewFrame(left).left, F(500));
  EXPECT_EQ(ViewFrame(right).right - ViewFrame(right).left, 0);
  EXPECT_EQ(ViewFrame(right).left, ViewBounds(toolbar).left + F(500));
  EXPECT_EQ(ViewFrame(fixed).left, F(7));

  ViewSetVisible(toolbar, false);
  EXPECT_FALSE(IsWindowVisible(bar));
  Send(toolbar, kMsgMCtrlGetHandle);
  EXPECT_FALSE(IsWindowVisible(bar));
  Send(toolbar, kMsgMCtrlSetEnabled, int32_t(0));
  EXPECT_FALSE(IsWindowEnabled(bar));

  ViewRemoveFromSuperview(toolbar);
  SendFree(toolbar);
  EXPECT_FALSE(IsWindow(bar));
}

}  // namespace
}  // namespace ui::framework

namespace ui::framework {
namespace {

using testing::F;

class ScrollBarControlTest : public testing::CanvasTest {};

TEST_F(ScrollBarControlTest, VerticalBarsNegateWhatCrossesToTheWindow) {
  MakeWindow(300, 200);
  const ObjRef root = MakeRootView();
  struct Case {
    Rect frame;
    bool vertical;
  };
  for (const Case& c : {Case{Rect{0, 0, F(16), F(150)}, true}, Case{Rect{0, 0, F(150), F(16)}, false}}) {
    const ObjRef bar = Own(ObjRef(SendToClass(kClassMScrlBar, kMsgNewMView, &c.frame)));
    EXPECT_EQ(Send(bar, kMsgMCtrlGetValue), 0);  // no window yet
    ViewAddSubview(root, bar);
    Send(bar, kMsgMCtrlSetRange, F(0), F(100));
    HWND hwnd = ScrollBarWindow(bar);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(Send(bar, kMsgMCtrlTestFlag, int32_t(kControlVertical)) != 0, c.vertical);
    int low = 0, high = 0;
    GetScrollRange(hwnd, SB_CTL, &low, &high);
    EXPECT_EQ(low, c.vertical ? -100 : 0);
    EXPECT_EQ(high, c.vertical ? 0 : 100);
    Send(bar, kMsgMCtrlSetValue, F(25));
    EXPECT_EQ(GetScrollPos(hwnd, SB_CTL), c.vertical ? -25 : 25);
    EXPECT_EQ(Send(bar, kMsgMCtrlGetValue), F(25));
    Fixed minimum = 1, maximum = 1;
    Send(bar, kMsgMScrlBarGetRange, &minimum, &maximum);
    EXPECT_EQ(minimum, c.vertical ? F(100) : 0);
    EXPECT_EQ(maximum, c.vertical ? 0 : F(100));
    EXPECT_EQ(Send(bar, kMsgMScrlBarGetThumbDelta), 0);
    EXPECT_TRUE(Send(bar, kMsgMViewAcceptsFirstMouse));
    ViewRemoveFromSuperview(bar);
  }
  EXPECT_EQ(VScrollBarWidth(), GetSystemMetrics(SM_CXVSCROLL) << 16);
}

}  // namespace
}  // namespace ui::framework

namespace ui::framework {
namespace {

using testing::F;

class ButtonControlTest : public testing::CanvasTest {
 protected:
  ObjRef NewButton(int16_t kind, const char* title) {
    const Rect frame{F(10), F(10), F(90), F(34)};
    return Own(ObjRef(SendToClass(kClassMButton, kMsgNewMButton2, &frame, int32_t(kind), title)));
  }
};

TEST_F(ButtonControlTest, StateAndTitleReachTheWindowWhenItIsMade) {
  MakeWindow(300, 200);
  const ObjRef root = MakeRootView();
  const ObjRef box = NewButton(kCheckBox, "Grid");
  Send(box, kMsgMCtrlSetValue, int32_t(0x10000));
  EXPECT_EQ(Send(box, kMsgMCtrlGetValue), 0x10000);
  EXPECT_EQ(ButtonWindow(box), nullptr);
  ViewAddSubview(root, box);
  Send(box, kMsgMViewDraw);
  HWND hwnd = ButtonWindow(box);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(SendMessageW(hwnd, BM_GETCHECK, 0, 0), BST_CHECKED);
  char16_t text[32] = {};
  GetWindowTextW(hwnd, text, 32);
  EXPECT_EQ(std::u16string(text), u"Grid");
  Send(box, kMsgMBtnSetTitle, "Guides");
  GetWindowTextW(hwnd, text, 32);
  EXPECT_EQ(std::u16string(text), u"Guides");
  char narrow[300] = {};
  Send(box, kMsgMBtnGetTitle, narrow);
  EXPECT_STREQ(narrow, "Guides");
  Send(box, kMsgMCtrlSetValue, int32_t(0));
  EXPECT_EQ(SendMessageW(hwnd, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ViewRemoveFromSuperview(box);
}

TEST_F(ButtonControlTest, ClicksToggleCheckBoxesAndKeepRadioButtonsOn) {
  testing::ImplementTestAction(true);
  const ObjRef app = Own(ObjRef(SendToClass(kClassZeruApp, kMsgNew)));
  SetTheApp(app);
  MakeWindow(300, 200);
  const ObjRef root = MakeRootView();
  const ObjRef target = Own(NewView(kClassMView, nullptr));
  struct Case {
    int16_t kind;
    std::vector<bool> states;  // after each of two clicks
  };
  for (const Case& c : {Case{kCheckBox, {true, false}}, Case{kRadioButton, {true, true}}, Case{kPushButton, {false, false}}}) {
    testing::PerformedActions().clear();
    const ObjRef button = NewButton(c.kind, "B");
    Send(button, kMsgMCtrlSetTarget, target);
    Send(button, kMsgMCtrlSetAction, int32_t(testing::kTestAction));
    ViewAddSubview(root, button);
    Send(button, kMsgMViewDraw);  // makes the window
    HWND hwnd = ButtonWindow(button);
    ASSERT_NE(hwnd, nullptr);
    for (std::size_t i = 0; i < 2; ++i) {
      winapi::headless::Click(hwnd, 5, 5);
      winapi::headless::RunUntilIdle();
      EXPECT_EQ(Send(button, kMsgMBtnGetState) != 0, c.states[i]) << "kind " << c.kind << " click " << i;
    }
    EXPECT_EQ(testing::PerformedActions().size(), 2u) << "kind " << c.kind;
    // Disabled: a click does nothing.
    Send(button, kMsgMCtrlSetEnabled, int32_t(0));
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    Send(button, kMsgMRespMouseDown, nullptr);
    EXPECT_EQ(testing::PerformedActions().size(), 2u);
    Send(button, kMsgMCtrlSetTarget, kNullObject);
    ViewRemoveFromSuperview(button);
  }
  SetTheApp(kNullObject);
}

TEST_F(ButtonControlTest, ImageButtonShowsTheBitmapItsTitleNamesAndFreesItsImages) {
  MakeWindow(300, 200);
  const ObjRef root = MakeRootView();
  const Rect frame{F(10), F(10), F(90), F(34)};
  const ObjRef button = ObjRef(SendToClass(kClassMButton, kMsgNewMButton2, &frame, int32_t(kImagePushButton), "#7100"));
  ViewAddSubview(root, button);
  Send(button, kMsgMViewDraw);
  HWND hwnd = ButtonWindow(button);
  ASSERT_NE(hwnd, nullptr);
  char16_t text[8] = {u'x'};
  EXPECT_EQ(GetWindowTextW(hwnd, text, 8), 0);  // the image alone
  HIMAGELIST images = GetButtonImageList(hwnd);
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 3);  // 46 pixels in 15-pixel images
  winapi::headless::RunUntilIdle();
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
  EXPECT_EQ(winapi::headless::PixelAt(hwnd, 40, 12), RGB(255, 0, 0));
  EXPECT_EQ(winapi::headless::PixelAt(hwnd, 10, 12), GetSysColor(COLOR_BTNFACE));
  ViewRemoveFromSuperview(button);
  SendFree(button);
  EXPECT_EQ(ImageList_GetImageCount(images), 0);  // destroyed with the button
}

}  // namespace
}  // namespace ui::framework

namespace ui::framework {
namespace {

using testing::F;

class ListControlTest : public testing::CanvasTest {};

TEST_F(ListControlTest, RowsColumnsAndCheckBoxesGoToTheListView) {
  MakeWindow(300, 200);
  const ObjRef root = MakeRootView();
  const Rect frame{F(10), F(10), F(210), F(150)};
  const ObjRef list = Own(ObjRef(SendToClass(kClassMListControl, kMsgNewMListControl, &frame, int32_t(0x400D),
                                             int32_t(0x24), int32_t(200))));
  EXPECT_EQ(Send(list, kMsgMLCGetItemCount), 0);  // in no window: nothing
  ViewAddSubview(root, list);
  EXPECT_EQ(Send(list, kMsgMLCInsertColumn, int32_t(0), "Layer", int32_t(0), int32_t(150)), 0);
  EXPECT_EQ(Send(list, kMsgMLCInsertItem, int32_t(0), "Outline"), 0);
  EXPECT_EQ(Send(list, kMsgMLCInsertItem, int32_t(1), "Template"), 1);
  EXPECT_EQ(Send(list, kMsgMLCGetItemCount), 2);
  HWND hwnd = reinterpret_cast<HWND>(Send(list, kMsgMLCGetList));
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(GetDlgCtrlID(hwnd), 200);
  EXPECT_EQ(SendMessageW(hwnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & 0x24, 0x24);
  Send(list, kMsgMLCSetCheck, int32_t(1), int32_t(1));
  EXPECT_EQ(Send(list, kMsgMLCGetCheck, int32_t(1)), 1);
  Send(list, kMsgMLCSetCheck, int32_t(1), int32_t(0));
  EXPECT_EQ(Send(list, kMsgMLCGetCheck, int32_t(1)), 0);
  Send(list, kMsgMLCSetItemText, int32_t(0), int32_t(0), "Foreground");
  char16_t text[32] = {};
  LVITEMW item{};
  item.pszText = text;
  item.cchTextMax = 32;
  SendMessageW(hwnd, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(std::u16string(text), u"Foreground");
  int16_t code = 0;
  TryWithFrame([&] { Send(list, kMsgMRespMouseDown, nullptr); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrNotEnoughMemory);
  Send(list, kMsgMLCDeleteItem, int32_t(0));
  EXPECT_EQ(Send(list, kMsgMLCGetItemCount), 1);
  Send(list, kMsgMLCDeleteAllItems);
  EXPECT_EQ(Send(list, kMsgMLCGetItemCount), 0);
  ViewRemoveFromSuperview(list);
}

}  // namespace
}  // namespace ui::framework
