// String list views and windows: picking a name by its first letter, the arrow keys and Tab,
// OK and Cancel ending the modal run, a double click confirming, multiple selection; and the
// window's layout with at least 17 rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_test_env.h"
#include "generate/multi_sel_window.h"
#include "framework_fakes.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/views/list_view.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/views/string_list_view.h"
#include "ui/framework/views/string_list_window.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/window.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

// Drives string list views and windows by sending them messages, then reads the outcome back from
// the selected rows, the current index and the codes passed to the app's stop-modal message.
// StringLists replaces that message's method with a recorder that appends to Stops(), so the end
// of a modal run can be checked without running one. Make builds the list and its OK button for
// the view tests; the window tests first put MakeTestWindow in place of the window-making method.
// Methods belong to classes, which outlive a test, so these replacements are taken off again.
std::vector<int32_t>& Stops() {
  static std::vector<int32_t> stops;
  return stops;
}

// A counted MList of MString names.
ObjRef Names(const std::vector<std::string>& names) {
  // Retained so that it outlives this call; each caller releases it once its view or window is
  // made.
  const ObjRef list = Retain(NewMList(kClassMList, kClassMString));
  for (const std::string& n : names) {
    const ObjRef s = NewMString(kClassMString, n);
    MListInsLast(list, s);
  }
  return list;
}

class StringLists : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    app = Own(ObjRef(SendToClass(kClassZeruApp, kMsgNew)));
    SetTheApp(app);
    DefineMethod(kClassZeruApp, kMsgMAppStopModal, [](uint32_t, MessageArgs a) -> intptr_t {
      Stops().push_back(a.Int(0));
      return 0;
    });
    // Static storage carries codes over from an earlier test in the same run, which would upset
    // the exact comparisons.
    Stops().clear();
    MakeWindow(300, 300);
    root = MakeRootView();
  }
  void TearDown() override {
    // The modifiers are global; a Shift left set would turn a later test's Tab backwards.
    FrameworkGlobals().lastModifiers = 0;
    DefineMethod(kClassZeruApp, kMsgMAppStopModal, nullptr);
    SetTheApp(kNullObject);
    CanvasTest::TearDown();
  }
  // Apple, banana, Mango, pear in a list with an OK button.
  ObjRef Make(uint16_t flags = 0) {
    const Rect okRect{F(230), F(10), F(290), F(30)};
    ok = ObjRef(SendToClass(kClassMButton, kMsgNewMButton2, &okRect, int32_t(3), "OK"));
    ViewAddSubview(root, ok);
    // The root view keeps the button alive from here on; ok is a bare handle, good as long as the
    // view tree stands.
    Release(ok);
    const ObjRef names = Names({"Apple", "banana", "Mango", "pear"});
    // Seventeen rows of 14 make a height of 238; y runs up, so the four names take the top 56
    // units.
    const Rect frame{0, 0, F(215), F(17 * 14)};
    list = NewStringListView(kClassStringListView, frame, names, ok, 0);
    Release(names);
    ViewAddSubview(root, list);
    Release(list);
    Send(list, kMsgLVGetSetFlags, &flags, int32_t(0));
    return list;
  }
  void Key(int32_t key) { Send(list, kMsgMRespKeyDown, key); }
  // Asks about each of the four rows Make fills, so the result comes in ascending order and can be
  // compared with a literal.
  std::vector<int> Selected() {
    std::vector<int> rows;
    for (int16_t r = 0; r < 4; ++r) {
      ListCell cell{{}, r, 0};
      if (Send(list, kMsgLVIsCellSelected, &cell)) rows.push_back(r);
    }
    return rows;
  }
  bool OkEnabled() { return Send(ok, kMsgMCtrlIsEnabled) != 0; }

  ObjRef app = kNullObject, root = kNullObject, list = kNullObject, ok = kNullObject;
};

TEST_F(StringLists, TypingAFirstLetterPicksTheName) {
  Make();
  struct Case {
    int32_t key;
    int row;
  } cases[] = {{'m', 2}, {'z', 3}, {'B', 1}, {'a', 0}, {'N', 3}};
  // One list serves all cases, so each key must also drop the row picked before. Case is ignored:
  // m finds Mango at 2. A letter without a name takes the next name up, so N lands on pear at 3,
  // and z, past them all, falls back to the last row, also 3.
  for (const Case& c : cases) {
    Key(c.key);
    EXPECT_EQ(StringListCurrentIndex(list), c.row) << char(c.key);
    EXPECT_EQ(Selected(), std::vector<int>{c.row}) << char(c.key);
    EXPECT_EQ(ListSelectedCell(list).row, c.row);
  }
  EXPECT_TRUE(OkEnabled());
}

TEST_F(StringLists, ArrowsAndTabStopAtTheEnds) {
  Make();
  Key('p');  // the last name
  // Keys that aren't characters come as 0x1000 plus the Windows virtual key code: 0x28 is Down,
  // 0x26 Up, 0x09 Tab.
  Key(0x1028);
  EXPECT_EQ(Selected(), std::vector<int>{3}) << "Down on the last name keeps it";
  Key(0x1026);
  Key(0x1026);
  EXPECT_EQ(StringListCurrentIndex(list), 1);
  FrameworkGlobals().lastModifiers = 1;  // Shift
  Key(0x1009);
  Key(0x1009);
  EXPECT_EQ(StringListCurrentIndex(list), 0) << "Shift-Tab stops at the first name";
  FrameworkGlobals().lastModifiers = 0;
  Key(0x1009);
  EXPECT_EQ(Selected(), std::vector<int>{1});
  Key(0x0008);  // other control codes do nothing
  EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(StringLists, OkNeedsANameCancelAlwaysEnds) {
  Make();
  Send(list, kMsgOKAction);
  EXPECT_TRUE(Stops().empty()) << "nothing selected: the dialog stays";
  Send(list, kMsgCancelAction);
  EXPECT_EQ(Stops(), std::vector<int32_t>{-1});
  EXPECT_TRUE(StringListCancelled(list));
  // Picking a name and confirming it reports its row, 2, and takes back the cancelled state seen
  // just before.
  Key('m');
  Key(0x100D);  // Return
  EXPECT_EQ(Stops(), (std::vector<int32_t>{-1, 2}));
  EXPECT_FALSE(StringListCancelled(list));
  // A double click on a name ends the run with it (rows run down from the top, 14 high).
  MouseEvent first{F(20), F(17 * 14 - 10), 0, 1, 0};
  // At y 228 the click lies in row 0, which spans 224 to 238; a single click selects without
  // ending the run.
  Send(list, kMsgMRespMouseDown, &first);
  EXPECT_EQ(Selected(), std::vector<int>{0});
  MouseEvent second = first;
  second.clicks = 2;
  Send(list, kMsgMRespMouseDown, &second);
  EXPECT_EQ(Stops(), (std::vector<int32_t>{-1, 2, 0}));
}

TEST_F(StringLists, MultipleSelectionSelectsAllAndClears) {
  Make(kListMultipleSelection);
  Send(list, kMsgLVSelectAll);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(StringListSelectedCount(list), 4);
  const ObjRef flags = ObjRef(Send(list, kMsgGetFlagList));
  EXPECT_EQ(ElementCount(flags), 4);
  Key('b');  // typing starts a new selection
  EXPECT_EQ(Selected(), std::vector<int>{1});
  Send(list, kMsgLVDeselectAll);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(StringListCurrentIndex(list), -1);
  EXPECT_FALSE(OkEnabled());
}

// The window layer's window of a modal chooser comes from the modal run; here the test makes one.
intptr_t MakeTestWindow(uint32_t self, MessageArgs) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.cbWndExtra = 16;
  wc.lpszClassName = u"StringListTest";
  // Both window tests come through here. In one process the second registration fails because the
  // class exists, and the window is then created from the class already there.
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, u"StringListTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 330, 270, nullptr, nullptr,
                              nullptr, nullptr);
  // The handle goes to two places that must agree: the window object's own field and the table
  // behind the fake window methods.
  SetWindowHandleField(self, hwnd);
  Windows()[self].hwnd = hwnd;  // what the fake window methods answer
  return 0;
}

TEST_F(StringLists, WindowHasRoomForSeventeenRowsAndFramesTheList) {
  // Defined before the window object exists, so whichever step asks for a window gets the test's.
  DefineMethod(kClassStringListWindow, kMsg_MWinMakeWindow, MakeTestWindow);
  const ObjRef names = Names({"a", "b", "c", "d", "e"});
  ObjRef w = kNullObject;
  int16_t failure = 0;
  // A failure raised while building is turned into a code, so the test can stop at the assertions
  // below instead of using a null window.
  TryWithFrame([&] { w = NewStringListWindow(kClassStringListWindow, kClassStringListView, names, 3, 0); },
               [&](int16_t code, int32_t) { failure = code; });
  Release(names);
  ASSERT_EQ(failure, 0);
  ASSERT_NE(w, kNullObject);
  const ObjRef view = StringListWindowList(w);
  // Five names would need 70 units, but the list gets the least height of seventeen rows, 238.
  EXPECT_EQ(ViewFrame(view), (Rect{0, 0, F(215), F(17 * 14)}));
  char title[256] = {};
  Send(w, kMsgMWinGetTitle, title);
  EXPECT_STREQ(title, "Choose a Font");
  const ObjRef content = ObjRef(Send(w, kMsgMWinGetContentView));
  const ObjRef subviews = ViewSubviews(content);
  // The order is part of the check: 0 is a process view, 1 OK, 2 Cancel, 3 the scroll view. The
  // multiple-selection window is expected to have two more after these.
  ASSERT_EQ(MListSize(subviews), 4);
  EXPECT_TRUE(IsKindOf(MListAt(subviews, 0), kClassProcView));
  EXPECT_TRUE(IsKindOf(MListAt(subviews, 1), kClassMButton));
  EXPECT_TRUE(IsKindOf(MListAt(subviews, 3), kClassScrollView));
  char ok[64] = {}, cancel[64] = {};
  Send(MListAt(subviews, 1), kMsgMBtnGetTitle, ok);
  Send(MListAt(subviews, 2), kMsgMBtnGetTitle, cancel);
  EXPECT_STREQ(ok, "OK");
  EXPECT_STREQ(cancel, "Cancel");
  const ObjRef scroll = MListAt(subviews, 3);
  EXPECT_EQ(ViewFrame(scroll).left, F(10));
  EXPECT_EQ(ObjRef(LoadInstanceI32(w, kWindowFirstResponderOffset)), view);
  EXPECT_EQ(Send(w, kMsgGetFlagList), Send(view, kMsgGetFlagList));
  // Read while the window object still exists; the test made this handle, so it destroys it itself
  // after the object is freed.
  HWND hwnd = reinterpret_cast<HWND>(Send(w, kMsg_MWinGetWindowHandle));
  SendFree(w);
  DestroyWindow(hwnd);
  DefineMethod(kClassStringListWindow, kMsg_MWinMakeWindow, nullptr);
}

// The multiple-selection window: names selectable together, and a Select All button above
// the OK and Cancel buttons that selects every name.
TEST_F(StringLists, MultipleSelectionWindowSelectsEveryName) {
  DefineMethod(kClassStringListWindow, kMsg_MWinMakeWindow, MakeTestWindow);
  generate::InstallMultiSelWindowMethods();
  const ObjRef names = Names({"a", "b", "c", "d", "e"});
  ObjRef w = kNullObject;
  int16_t failure = 0;
  TryWithFrame([&] { w = ObjRef(SendToClass(kClassMultiSelWindow, kMsgNewStrLstWin, int32_t(kClassStringListView), 0, names, 3, 0)); },
               [&](int16_t code, int32_t) { failure = code; });
  Release(names);
  ASSERT_EQ(failure, 0);
  ASSERT_NE(w, kNullObject);
  EXPECT_EQ(ClassOf(w), kClassMultiSelWindow);
  const ObjRef list = StringListWindowList(w);
  // The caller passes no flags, so the window class itself has to turn this on.
  EXPECT_NE(ListFlags(list) & kListMultipleSelection, 0);
  const ObjRef content = ObjRef(Send(w, kMsgMWinGetContentView));
  const ObjRef subviews = ViewSubviews(content);
  ASSERT_EQ(MListSize(subviews), 6);
  const ObjRef button = MListAt(subviews, 4);
  ASSERT_TRUE(IsKindOf(button, kClassMButton));
  char title[64] = {};
  Send(button, kMsgMBtnGetTitle, title);
  EXPECT_STREQ(title, "Select All");
  const Rect b = ViewBounds(content);
  // Placed from the right and upper edges, since y runs up: bounds of 330 by 270 would give x 230
  // to 320 and y 165 to 185.
  EXPECT_EQ(ViewFrame(button), (Rect{b.right - F(100), b.bottom - F(105), b.right - F(10), b.bottom - F(85)}));
  EXPECT_TRUE(IsKindOf(MListAt(subviews, 5), kClassProcView));
  EXPECT_EQ(StringListSelectedCount(list), 1);
  // Sent to the window, which has to pass it on to its list: the count goes from 1 to 5.
  Send(w, kMsgDoSelectAll);
  EXPECT_EQ(StringListSelectedCount(list), 5);
  HWND hwnd = reinterpret_cast<HWND>(Send(w, kMsg_MWinGetWindowHandle));
  SendFree(w);
  DestroyWindow(hwnd);
  DefineMethod(kClassStringListWindow, kMsg_MWinMakeWindow, nullptr);
}

// The drawing procedures a process view calls, with what they received.
struct ProcCall {
  int which;
  ObjRef view;
  // Kept as a pointer so the test can tell that the very same rectangle was passed; good only
  // while the caller's rectangle lives.
  const Rect* area;
  int16_t flags;
};
std::vector<ProcCall>& ProcCalls() {
  static std::vector<ProcCall> calls;
  return calls;
}
void FirstProc(ObjRef v, const Rect* area, int16_t flags) { ProcCalls().push_back({1, v, area, flags}); }
void SecondProc(ObjRef v, const Rect* area, int16_t flags) { ProcCalls().push_back({2, v, area, flags}); }

// Without a procedure a process view draws nothing and fails nothing; a second procedure
// replaces the first, and the one set gets the view and both drawing arguments as sent.
TEST_F(StringLists, ProcessViewCallsOnlyItsLatestProcedureWithTheDrawArguments) {
  const Rect frame{0, 0, F(50), F(50)};
  const ObjRef view = NewView(kClassProcView, &frame);
  ViewAddSubview(root, view);
  Release(view);
  ProcCalls().clear();
  const Rect area{0, 0, F(10), F(10)};
  EXPECT_TRUE(TryWithFrame([&] { Send(view, kMsgMViewDraw, &area, int16_t(1)); }, [](int16_t, int32_t) {}));
  EXPECT_TRUE(ProcCalls().empty());
  // One procedure is set by message and the other by function call; both must reach the same slot,
  // or the count below would not show a replacement.
  Send(view, kMsgViewSetProcs, reinterpret_cast<void*>(FirstProc));
  ViewSetProcs(view, SecondProc);
  Send(view, kMsgMViewDraw, &area, int16_t(1));
  ASSERT_EQ(ProcCalls().size(), 1u);
  EXPECT_EQ(ProcCalls()[0].which, 2);
  EXPECT_EQ(ProcCalls()[0].view, view);
  EXPECT_EQ(ProcCalls()[0].area, &area);
  EXPECT_EQ(ProcCalls()[0].flags, 1);
  // A null procedure brings back the state from before the first one, so this draw adds no call
  // and the count stays 1.
  ViewSetProcs(view, nullptr);
  Send(view, kMsgMViewDraw, static_cast<const Rect*>(nullptr), int16_t(0));
  EXPECT_EQ(ProcCalls().size(), 1u);
}

}  // namespace
}  // namespace ui::framework::testing
