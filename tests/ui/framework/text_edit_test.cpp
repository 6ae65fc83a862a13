// Text editing: the edit object's number fields, texts in and out, clicks handed to the owner
// view, re-creation on a new alignment; the text edit view's life before and after it first
// becomes key; and modal windows passing key changes down their views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_test_env.h"
#include "framework_fakes.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/controls/modal_window.h"
#include "ui/framework/controls/text_edit.h"
#include "ui/framework/views/text_edit_view.h"
#include "ui/framework/views/view.h"
#include "winapi/controls/edit.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

namespace headless = winapi::headless;

// Runs edit objects and text edit views over an edit control in the fixture's window, checking
// what their messages answer against the control's own state. MakeEdit builds an edit object in
// the focused root view; Read and ControlText then give the two sides of a text, through the
// object and straight from the control. Clicks and key changes are seen through recorders defined
// for a while on kClassProcView, which fill Clicks() and Calls(). Framework rectangles have y
// running up and the control's pixels y running down, so expected positions are converted between
// the two.
std::vector<MouseEvent>& Clicks() {
  static std::vector<MouseEvent> clicks;
  return clicks;
}

class TextEditing : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    MakeWindow(300, 100);
    root = MakeRootView();
  }
  void TearDown() override {
    // Only the click test defines this recorder, but it is taken off here so that it goes however
    // that test ends.
    DefineMethod(kClassProcView, kMsgMRespMouseDown, nullptr);
    CanvasTest::TearDown();
  }
  // An edit object over (20, 40)-(120, 60) of the root view, made in its focus.
  ObjRef MakeEdit(uint32_t flags, ObjRef owner = kNullObject) {
    Rect r{F(20), F(40), F(120), F(60)};
    ViewFocus(root);
    const ObjRef edit = Own(Retain(NewTextEdit(kClassMTxtEdit, r, flags, 300, owner ? owner : root)));
    ViewUnfocus(root);
    return edit;
  }
  static std::u16string ControlText(HWND control) {
    char16_t buffer[600] = {};
    GetWindowTextW(control, buffer, 600);
    return buffer;
  }
  // MTEGetText into a buffer: (text, length).
  static std::pair<std::string, int> Read(ObjRef edit, bool cString) {
    char buffer[300] = {};
    // Starts at -1, which no length can be, so a call that leaves it alone shows up.
    int16_t length = -1;
    Send(edit, kMsgMTEGetText, buffer, &length, int32_t(cString));
    // The length-prefixed form keeps its count in byte 0; the cast keeps 200 from reading as
    // negative where char is signed.
    return {cString ? std::string(buffer) : std::string(buffer + 1, uint8_t(buffer[0])), length};
  }
  ObjRef root = kNullObject;
};

TEST_F(TextEditing, NumberFieldsTakeASignAndADecimalPoint) {
  const ObjRef edit = MakeEdit(kTextEditNumbers | kTextEditLeft);
  HWND control = TextEditControl(edit);
  // WM_CHAR goes in one character at a time, as typing does; the trailing a shows that letters
  // stay out.
  for (char16_t ch : std::u16string(u"-12.5a")) SendMessageW(control, WM_CHAR, ch, 0);
  EXPECT_EQ(ControlText(control), u"-12.5") << "the letter is refused";
  // ES_NUMBER by itself admits digits alone, so the sign and the point need it lifted while they
  // go in, and it must be set again afterwards.
  EXPECT_NE(GetWindowLongPtrW(control, GWL_STYLE) & ES_NUMBER, 0) << "the style is back";
}

TEST_F(TextEditing, TextsGoInAndComeOutAsUtf8) {
  const ObjRef edit = MakeEdit(kTextEditLeft);
  EXPECT_EQ(Read(edit, true), (std::pair<std::string, int>{"", 0})) << "empty control";
  int16_t units = -1;
  // Lengths count UTF-8 bytes: the five letters of the first case take 7, two of them needing two
  // bytes. Its literal is split before the e because a hex escape would take in that letter too.
  // The 260-byte text comes back empty rather than cut.
  struct Case {
    const char* what;
    std::string in;
    bool cString;
    std::pair<std::string, int> out;
  } cases[] = {
      {"a C string", "Gr\xC3\xBC\xC3\x9F" "e", true, {"Gr\xC3\xBC\xC3\x9F" "e", 7}},
      {"200 bytes length-prefixed", std::string(1, char(200)) + std::string(200, 'k'), false,
       {std::string(200, 'k'), 200}},
      {"too long for the C-string buffer", std::string(260, 'x'), true, {"", 0}},
  };
  for (const Case& c : cases) {
    Send(edit, kMsgMTESetText, c.in.c_str(), int32_t(c.cString));
    EXPECT_EQ(Read(edit, c.cString), c.out) << c.what;
  }
  // Relies on the last case above having left its 260 letters in the control.
  Send(edit, kMsgMTEGetText, static_cast<char*>(nullptr), &units, int32_t(1));
  EXPECT_EQ(units, 260) << "without a buffer: the length in UTF-16 units";
}

TEST_F(TextEditing, ClickMakesTheOwnerFirstResponderWithAYUpPoint) {
  DefineMethod(kClassProcView, kMsgMRespMouseDown, [](uint32_t, MessageArgs a) -> intptr_t {
    Clicks().push_back(*a.Ptr<const MouseEvent>(0));
    return 0;
  });
  Clicks().clear();
  const Rect frame{0, 0, F(300), F(100)};
  const ObjRef owner = NewView(kClassProcView, &frame);
  ViewAddSubview(root, owner);
  Release(owner);
  const ObjRef edit = MakeEdit(kTextEditLeft, owner);
  HWND control = TextEditControl(edit);
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 40);  // (20, 40)-(120, 60) up from the bottom of a 100-pixel client
  // Point (5, 3) of the control is (25, 43) in the client, and 43 down from the top of 100 is 57
  // up.
  headless::Click(control, 5, 3);
  headless::RunUntilIdle();
  ASSERT_EQ(Clicks().size(), 1u);
  EXPECT_EQ(Clicks()[0].x, F(25));
  EXPECT_EQ(Clicks()[0].y, F(100 - 43));
  EXPECT_EQ(Clicks()[0].clicks, 1);
}

TEST_F(TextEditing, NewAlignmentRecreatesTheControlKeepingTextAndFocus) {
  const ObjRef edit = MakeEdit(kTextEditLeft | kTextEditSunken);
  HWND first = TextEditControl(edit);
  Send(edit, kMsgMTESetText, "\xE2\x86\x92 na\xC3\xAFve", int32_t(1));  // "→ naïve"
  // Gives the control the focus, so that the GetFocus check below can show it moving to the new
  // control.
  Send(edit, kMsgMTEActivate);
  Send(edit, kMsgMTESetJustify, int32_t(kTextEditLeft));
  EXPECT_EQ(TextEditControl(edit), first) << "already left-aligned";
  // Measured now, because the change of alignment destroys this control.
  RECT before{};
  GetWindowRect(first, &before);
  Send(edit, kMsgMTESetJustify, int32_t(kTextEditRight));
  HWND second = TextEditControl(edit);
  ASSERT_NE(second, first);
  EXPECT_FALSE(IsWindow(first));
  RECT after{};
  GetWindowRect(second, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(ControlText(second), u"\u2192 na\u00EFve") << "text outside the ANSI code page survives";
  EXPECT_EQ(GetFocus(), second);
  EXPECT_NE(GetWindowLongPtrW(second, GWL_STYLE) & ES_RIGHT, 0);
  EXPECT_NE(GetWindowLongPtrW(second, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(TextEditFlags(edit) & kTextEditAlignments, kTextEditRight);
}

TEST_F(TextEditing, ViewKeepsSettingsUntilItFirstBecomesKey) {
  const Rect frame{0, 0, F(300), F(100)}, bounds{F(10), F(10), F(110), F(30)};
  const ObjRef view = NewTextEditView(kClassTextEditView, &frame, bounds, kTextEditLeft);
  ViewAddSubview(root, view);
  Release(view);
  char buffer[300] = "stale";
  int16_t length = -1;
  // There is no control yet, so this text is dropped; the buffer's old contents make sure that the
  // empty answer was really written.
  Send(view, kMsgTEViewSetText, "ignored", int32_t(1));
  Send(view, kMsgTEViewGetText, buffer, &length, int32_t(1));
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(Send(view, kMsgTEViewGetFlags), intptr_t(kTextEditLeft));
  EXPECT_EQ(Send(view, kMsgTEViewAllocated), 0);

  // Set before the view becomes key, so that becoming key also activates the edit.
  Windows()[window].firstResponder = view;
  Send(view, kMsgMViewBecomeKey);
  ASSERT_EQ(Send(view, kMsgTEViewAllocated), 1);
  EXPECT_EQ(Send(view, kMsgTEViewGetFlags), intptr_t(kTextEditLeft | kTextEditActive)) << "activated as first responder";
  Send(view, kMsgTEViewSetText, "hello", int32_t(1));
  Send(view, kMsgTEViewGetText, buffer, &length, int32_t(1));
  EXPECT_STREQ(buffer, "hello");
  // Setting the text from code doesn't count as a change.
  EXPECT_EQ(Send(view, kMsgTEViewHasChanged), 0);
  Send(view, kMsgMRespKeyDown, int32_t(0x1025));  // a key that changes nothing still counts
  EXPECT_EQ(Send(view, kMsgTEViewHasChanged), 1);
  Send(view, kMsgDoSelectAll);
  int16_t start = -1, end = -1;
  Send(view, kMsgTEViewGetSelection, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);

  // Clicks: outside the edit bounds unhandled, on their edge handled.
  struct Case {
    double x, y;
    bool handled;
  } clicks[] = {{5, 20, false}, {10, 20, true}, {110, 30, true}, {111, 30, false}};
  // The bounds run from (10, 10) to (110, 30) with the edges included; a handled click answers the
  // view itself.
  for (const Case& c : clicks) {
    MouseEvent e{F(c.x), F(c.y), 0, 1, 0};
    EXPECT_EQ(Send(view, kMsgMRespMouseDown, &e) == intptr_t(view), c.handled) << c.x << "," << c.y;
  }
  Send(view, kMsgMViewResignKey);
  EXPECT_EQ(Send(view, kMsgTEViewIsActive), 0);
  Windows()[window].firstResponder = kNullObject;
}

TEST_F(TextEditing, ModalWindowPassesKeyChangesDownItsViews) {
  Calls().clear();
  // One recorder serves both messages and notes the view alone, which is why Calls() is emptied
  // between the two sends.
  for (MessageId m : {kMsgMViewBecomeKey, kMsgMViewResignKey}) {
    DefineMethod(kClassProcView, m, [](uint32_t self, MessageArgs) -> intptr_t {
      Calls().push_back("key " + std::to_string(self));
      return 0;
    });
  }
  const ObjRef modal = Own(NewModalWindow(kClassModalWindow));
  ASSERT_NE(modal, kNullObject);
  const ObjRef content = ObjRef(Send(modal, kMsgMWinGetContentView));
  ASSERT_NE(content, kNullObject);
  const Rect frame{0, 0, F(100), F(40)};
  const ObjRef outer = NewView(kClassProcView, &frame);
  // A plain view has no recorder, so group stays out of the expected order while still passing the
  // change to inner.
  const ObjRef group = NewView(kClassMView, &frame);
  const ObjRef inner = NewView(kClassProcView, &frame);
  ViewAddSubview(group, inner);
  ViewAddSubview(content, group);
  ViewAddSubview(content, outer);
  // Released only when all three are in the tree, which keeps them from here on.
  for (ObjRef v : {outer, group, inner}) Release(v);
  const std::vector<std::string> order{"key " + std::to_string(inner), "key " + std::to_string(outer)};
  Send(modal, kMsgMWinBecomeKey);
  EXPECT_EQ(Calls(), order) << "depth first, in list order";
  Calls().clear();
  Send(modal, kMsgMWinResignKey);
  EXPECT_EQ(Calls(), order);
  for (MessageId m : {kMsgMViewBecomeKey, kMsgMViewResignKey}) DefineMethod(kClassProcView, m, nullptr);
}

}  // namespace
}  // namespace ui::framework::testing
