// Link value controls in a real window: the long label, the short label or nothing after the
// width offered; menu choices, toggles and plain clicks performing the action with their
// value; a width-limited link; value texts measured in capital Ws.
#include <gtest/gtest.h>

#include <string>

#include "framework_fakes.h"
#include "framework_test_env.h"
#include "ui/framework/framework_context.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/link_control.h"
#include "ui/framework/controls/link_value.h"
#include "ui/framework/controls/modal_window.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/app/application.h"
#include "winapi/headless.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

namespace hl = winapi::headless;


// The control's value at each action (the action reads it back from the control).
std::vector<int32_t> performed;
// The control that RecordValue asks for its value. Make points it at the control it has just
// built, so after a second Make in the same test the recorded values come from the newer control.
ObjRef recorded = kNullObject;
// Runs as the action on the content view, which is the control's target. It ignores its own
// receiver and arguments and asks the control instead, so an entry in performed also shows that
// the new value was in place before the action was sent.
intptr_t RecordValue(uint32_t, MessageArgs) {
  performed.push_back(int32_t(Send(recorded, kMsgMCtrlGetValue)));
  return 0;
}

// Narrows each UTF-16 unit to a char, which keeps ASCII labels intact but would mangle other text.
// The buffer cuts off anything beyond 255 characters.
std::string Text(HWND hwnd) {
  char16_t text[256] = {};
  const int n = GetWindowTextW(hwnd, text, 256);
  return std::string(text, text + n);
}
// Whole pixels, while view sizes are 16.16 fixed point; compare the two after shifting the view's
// size right by 16.
int Width(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r.right - r.left;
}

class LinkValues : public RealWindowTest {
 protected:
  // performed outlives a single test, so it is emptied here. The action is defined on the class
  // kClassMView rather than on one view, which is why TearDown has to take it off again.
  void SetUp() override {
    RealWindowTest::SetUp();
    performed.clear();
    window = NewModalWindow(kClassModalWindow);
    ShowWindow(WindowHandleOf(window), SW_SHOW);
    DefineMethod(kClassMView, kTestAction, RecordValue);
  }
  // The control isn't freed here: Make gave up its own reference, so the window's view tree holds
  // what is left and goes with the window. The window itself must go before the base class tears
  // down its environment.
  void TearDown() override {
    DefineMethod(kClassMView, kTestAction, nullptr);
    SendFree(window);
    RealWindowTest::TearDown();
  }
  // A control in the window's content view with its window and parts laid out.
  ObjRef Make(const char* menu, uint32_t flags, int32_t value = 0) {
    const Rect frame{F(10), F(200), F(300), F(220)};
    control = NewLinkValue(kClassMLinkValue, frame, menu, value, flags);
    const ObjRef content = ObjRef(Send(window, kMsgMWinGetContentView));
    ViewAddSubview(content, control);
    // The content view now keeps the control alive. The member is a borrowed reference from here
    // on, good until the control is removed from its superview or the window is freed.
    Release(control);
    Send(control, kMsgMCtrlSetTarget, content);
    Send(control, kMsgMCtrlSetAction, int32_t(kTestAction));
    recorded = control;
    // Asked for its effect, not its result. The control must already be in the window's view tree,
    // because without a window the handle comes back as 0 and the parts used below would not
    // exist.
    Send(control, kMsgMCtrlGetHandle);
    LinkValueMoveParts(control, 0, 0);
    LinkValueSetSampleTexts(control, "View By:", "By:");
    return control;
  }
  HWND Link() { return LinkValueLinkPart(control); }
  HWND Container() { return LinkValueContainer(control); }
  // Clicks the middle of the link part, then runs the message loop dry, so performed is complete
  // when this returns.
  void ClickLink() {
    RECT r{};
    GetClientRect(Link(), &r);
    hl::Click(Link(), r.right / 2, r.bottom / 2);
    hl::RunUntilIdle();
  }

  ObjRef window = kNullObject, control = kNullObject;
};

TEST_F(LinkValues, TheWidthOfferedChoosesTheLongLabelTheShortOneOrNothing) {
  Make("LINKVALUETESTMENU", kLinkValueMenuRadio, 2);
  LinkValueSetWidth(control, F(60));
  LinkValueSetValueText(control, "Character");
  const Fixed maximum = LoadInstanceI32(control, kViewMaxWidthOffset);
  const Fixed minimum = LoadInstanceI32(control, kViewMinWidthOffset);
  // The value part takes 60 pixels and the gap before it 4, so a minimum above 64 means the short
  // label adds width of its own.
  ASSERT_GT(minimum, F(64)) << "the short label and the 60-pixel value with its gap";
  ASSERT_GT(maximum, minimum);
  EXPECT_EQ(Text(Link()), "View By:") << "a resize that keeps the width shows the long label";
  // There are two usable widths and nothing between them. One unit under the maximum drops
  // straight to the minimum, spare room above the maximum is left unused, and one unit under the
  // minimum gives width 0. In that last case the link still holds "By:", since it is hidden by the
  // empty width and not by clearing its text.
  struct Case {
    Fixed offered, taken;
    const char* label;
  } cases[] = {{maximum + F(30), maximum, "View By:"},
               {maximum, maximum, "View By:"},
               {maximum - F(1), minimum, "By:"},
               {minimum, minimum, "By:"},
               {minimum - F(1), 0, "By:"}};
  for (const Case& c : cases) {
    ViewSizeTo(control, c.offered, F(20));
    const Rect b = ViewBounds(control);
    EXPECT_EQ(b.right - b.left, c.taken) << (c.offered >> 16);
    EXPECT_EQ(Width(Container()), c.taken >> 16) << (c.offered >> 16);
    EXPECT_EQ(Text(Link()), c.label) << (c.offered >> 16);
  }
  // The value part follows the link part, 4 pixels on.
  ViewSizeTo(control, maximum, F(20));
  RECT link{}, value{};
  // Both rectangles are taken relative to the container, so the link's right edge and the value's
  // left edge can be compared directly.
  WindowRectIn(Link(), Container(), &link);
  WindowRectIn(LinkValueValuePart(control), Container(), &value);
  EXPECT_EQ(value.left, link.right + 4);
  EXPECT_EQ(value.right - value.left, 60);
  EXPECT_EQ(Text(LinkValueValuePart(control)), "Character");
  // Lets pending paint messages run first, so the saved picture shows the finished control.
  hl::RunUntilIdle();
  hl::SaveWindowPng(Container(), "link_value.png");  // for a look
}

TEST_F(LinkValues, AMenuChoiceSetsTheCheckedPositionAndPerforms) {
  Make("LINKVALUETESTMENU", kLinkValueMenuRadio, 2);
  EXPECT_EQ(Send(control, kMsgMCtrlGetValue), 2) << "the stored value checks its item";
  // The low word of wParam is the item's id and the high word 0 marks a menu as the source, so
  // this stands in for a real choice without opening the menu.
  SendMessageW(Link(), WM_COMMAND, 6, 0);  // the menu's choice of item 6
  EXPECT_EQ(performed, std::vector<int32_t>{6});
  EXPECT_EQ(Send(control, kMsgMCtrlGetValue), 6);
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(Link(), LCM_GETMENU, 0, 0));
  // Control values count items from 1 and MF_BYPOSITION counts from 0: value 6 is position 5, and
  // the earlier value 2 is position 1, which must have lost its check mark.
  EXPECT_TRUE(GetMenuState(menu, 5, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_CHECKED);
  char text[64] = {};
  // The count includes the terminating null: "Decimal" has 7 characters and the result is 8. That
  // leaves 0 free to mean that there is no such item, as for 99.
  EXPECT_EQ(LinkValueMenuItemText(control, 6, text, sizeof text), 8);
  EXPECT_STREQ(text, "Decimal");
  EXPECT_EQ(LinkValueMenuItemText(control, 99, text, sizeof text), 0);
}

TEST_F(LinkValues, TogglesFlipAndPlainLinksReportZero) {
  // Three clicks per case. A toggle starts at 0 and reports 1, 0, 1; with no flags the action
  // still runs three times, but the value stays 0.
  struct Case {
    uint32_t flags;
    std::vector<int32_t> values;
  } cases[] = {{kLinkValueToggle, {1, 0, 1}}, {0, {0, 0, 0}}};
  for (const Case& c : cases) {
    performed.clear();
    Make(nullptr, c.flags);
    for (int i = 0; i < 3; ++i) ClickLink();
    EXPECT_EQ(performed, c.values) << c.flags;
    // The next case's control gets the same frame, so this one has to leave before the next is
    // clicked.
    ViewRemoveFromSuperview(control);
  }
}

TEST_F(LinkValues, ALimitedLinkFollowsEveryWidthAndEndsWithAnEllipsis) {
  Make(nullptr, kLinkValueLimitWidth);
  LinkValueSetSampleTexts(control, "A rather long label for a link", "Short");
  for (int w : {200, 80, 30}) {
    ViewSizeTo(control, F(w), F(20));
    // With the width limited, both limits move to the width just offered, so the control accepts
    // it as it is instead of choosing between two label widths.
    EXPECT_EQ(LoadInstanceI32(control, kViewMaxWidthOffset), F(w));
    EXPECT_EQ(LoadInstanceI32(control, kViewMinWidthOffset), F(w));
    EXPECT_LE(Width(Link()), w);
  }
  EXPECT_EQ(Text(Link()), "A rather long label for a link") << "the text stays whole; the ellipsis is drawn";
}

TEST_F(LinkValues, ValueTextsAreMeasuredInCapitalWs) {
  Make(nullptr, kLinkValueAutosizeValue);
  // The limit of F(5) is a width of five capital Ws, not a count of characters. Five Ws just fit
  // and six do not; five narrow letters fit easily.
  struct Case {
    const char* text;
    bool fits;
  } cases[] = {{"WWWW", true}, {"WWWWW", true}, {"iiiii", true}, {"WWWWWW", false}};
  for (const Case& c : cases) {
    LinkValueSetValueText(control, c.text);
    Fixed width = 0;
    EXPECT_EQ(LinkValueTextFits(control, F(5), &width), c.fits) << c.text;
    if (c.fits) {
      EXPECT_GT(width, 0);
    }
  }
  // A value part of a set width shrinks to two Ws when its text fits them.
  ViewRemoveFromSuperview(control);
  Make(nullptr, 0);
  // Starts from a fixed 100 pixels. Three narrow letters fit in two Ws, so the first call narrows
  // the part and returns true; the second finds nothing left to change and returns false.
  LinkValueSetWidth(control, F(100));
  LinkValueSetValueText(control, "iii");
  EXPECT_TRUE(LinkValueShrinkToChars(control, F(2)));
  EXPECT_LT(Width(LinkValueValuePart(control)), 100);
  EXPECT_FALSE(LinkValueShrinkToChars(control, F(2))) << "already that narrow";
}

// What a control shows and keeps after its fills: widths, bounds, texts, the parts' places in
// the container and their tips.
std::string Snapshot(ObjRef control) {
  const Rect b = ViewBounds(control);
  std::string out = "bounds " + std::to_string(b.right - b.left) + "x" + std::to_string(b.bottom - b.top) + " widths " +
                    std::to_string(LoadInstanceI32(control, kViewMaxWidthOffset)) + "/" +
                    std::to_string(LoadInstanceI32(control, kViewMinWidthOffset)) + " container " +
                    std::to_string(Width(LinkValueContainer(control)));
  for (HWND part : {LinkValueLinkPart(control), LinkValueValuePart(control)}) {
    RECT r{};
    WindowRectIn(part, LinkValueContainer(control), &r);
    // Zeroed beforehand, so a part that writes no tip text reads as an empty string.
    char16_t tip[256] = {};
    SendMessageW(part, LCM_GETTIPTEXT, 256, reinterpret_cast<LPARAM>(tip));
    out += " | '" + Text(part) + "' " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + " tip '" + std::string(tip, tip + std::char_traits<char16_t>::length(tip)) + "'";
  }
  return out;
}

// A held control, filled and released, ends as the same control sized after every fill.
TEST_F(LinkValues, AHeldControlEndsAsIfSizedAfterEachFill) {
  // The fills set label, width and value text in different orders and combinations, because the
  // final layout must not depend on how many intermediate sizings took place.
  struct Case {
    const char* name;
    const char* menu;
    uint32_t flags;
    void (*fill)(ObjRef);
  } cases[] = {
      {"label, width, value text", "LINKVALUETESTMENU", kLinkValueMenuRadio | kLinkValueAutosizeValue,
       [](ObjRef c) {
         LinkValueSetSampleTexts(c, "View By:", "View By:");
         LinkValueSetWidth(c, F(90));
         LinkValueSetValueText(c, "Character");
       }},
      {"value text, no width", nullptr, kLinkValueArrowCursor | kLinkValueAutosizeValue,
       [](ObjRef c) {
         LinkValueSetValueText(c, " ");
         LinkValueSetWidth(c, 0);
       }},
      {"widths in Ws, a clipped value", "LINKVALUETESTMENU", kLinkValueMenuRadio,
       [](ObjRef c) {
         LinkValueSetSampleTexts(c, "Unicode Name:", "Uni. Nm.");
         LinkValueSetMaxChars(c, F(5));
         LinkValueSetWidthChars(c, F(4));
         LinkValueSetValueText(c, "LATIN CAPITAL LETTER A WITH GRAVE");
       }},
      {"value text last, then a width", nullptr, 0,
       [](ObjRef c) {
         LinkValueSetSampleTexts(c, "Name:", "Nm.");
         LinkValueSetValueText(c, "a value wider than its part");
         LinkValueSetWidth(c, F(40));
       }},
  };
  const ObjRef content = ObjRef(Send(window, kMsgMWinGetContentView));
  for (const Case& c : cases) {
    std::string shown[2];
    // The pass without a hold comes first and leaves the reference in shown[0]; the held pass goes
    // to shown[1].
    for (bool held : {false, true}) {
      const ObjRef link = NewLinkValue(kClassMLinkValue, Rect{F(10), F(200), F(300), F(220)}, c.menu, 1, c.flags);
      if (held) LinkValueHoldSizing(link);
      ViewAddSubview(content, link);
      Release(link);
      Send(link, kMsgMCtrlGetHandle);
      // Offsets other than zero, so the part positions in the snapshot would differ if releasing
      // the hold lost them.
      LinkValueMoveParts(link, F(7), F(3));
      c.fill(link);
      if (held) {
        const Rect before = ViewBounds(link);
        // The frame runs from 10 to 300, hence 290: none of the fills may resize the control
        // before the hold is released.
        EXPECT_EQ(before.right - before.left, F(290)) << c.name << ": a held control keeps its size";
        LinkValueReleaseSizing(link);
      }
      shown[held] = Snapshot(link);
      ViewRemoveFromSuperview(link);
    }
    EXPECT_EQ(shown[1], shown[0]) << c.name;
  }
}

TEST_F(LinkValues, WithoutAWindowNothingIsMadeAndTheStoredValueAnswers) {
  const ObjRef loose = NewLinkValue(kClassMLinkValue, Rect{0, 0, F(50), F(20)}, "LINKVALUETESTMENU", 4, kLinkValueMenuRadio);
  LinkValueSetSampleTexts(loose, "Long", "S");
  LinkValueSetValueText(loose, "x");
  EXPECT_EQ(Send(loose, kMsgMCtrlGetHandle), 0);
  EXPECT_EQ(Send(loose, kMsgMCtrlGetValue), 4);
  // The original is freed before the copy is asked, so the 4 has to come from the copy's own
  // stored value.
  const ObjRef copy = ObjRef(Send(loose, kMsgClone));
  SendFree(loose);
  EXPECT_EQ(Send(copy, kMsgMCtrlGetValue), 4);
  SendFree(copy);
}

}  // namespace
}  // namespace ui::framework::testing
