/*
 * Drives framework windows through a headless window system and checks what arrives at the views,
 * the scroll view and the application object. Methods put over those of the framework classes
 * write what they are sent as text into shared lists, which the tests compare whole, so a missing,
 * extra or misplaced event fails. The fixture installs these methods, makes the application object
 * and frees the windows. A main frame comes before its documents, because these are made by the
 * frame's MDI client. Queued input takes effect when a test runs the message loop, while a message
 * sent directly acts at once.
 */
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework_fakes.h"
#include "framework_test_env.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/mfile.h"
#include "tests/support/test_files.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/windows/clipboard_viewer.h"
#include "ui/framework/windows/frame_placement.h"
#include "ui/framework/windows/held_frame_paint.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/mdi_child_placement.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/windows/window_screen.h"
#include "winapi/clipboard.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/controls/tooltip.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/mdi.h"
#include "winapi/memory_stream.h"
#include "winapi/menu.h"
#include "winapi/shell_drop.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

namespace hl = winapi::headless;

// What the views were sent, as "Down 1 50 240 c1", "Key 2 4109", ...: views are named by the
// window (1 or 2) whose content view they are.
std::vector<std::string> events;
// Note looks views up with operator[], so a view that was not entered here is reported as number 0
// instead of stopping the test.
std::map<ObjRef, int> viewNames;
// Run when a view is told the mouse is idle during a drag: the user's next action.
std::vector<std::function<void()>> idleScript;
// How the test's document windows are made: their style, and their cascade when `cascade` is set.
DWORD documentStyle = WS_CLIPSIBLINGS;
// Borrowed from the running test, which owns the state as a local; null leaves documents where
// MakeDocument puts them.
CascadeState* cascade = nullptr;
// The place in the cascade of the next document; MakeDocument raises it by one for each window it
// arranges.
int32_t cascadeIndex = 0;

// Fixed values hold the whole part in the upper 16 bits. The shift drops the fraction downwards:
// 5.5 is written as 5, and -0.5 as -1.
std::string Pt(Fixed x, Fixed y) { return std::to_string(x >> 16) + " " + std::to_string(y >> 16); }
void Note(const std::string& what, ObjRef view, const std::string& rest) {
  events.push_back(what + " " + std::to_string(viewNames[view]) + " " + rest);
}

// Each view answers a hit test with itself, so the content view gets the clicks anywhere in its
// window and viewNames can name it.
intptr_t HitTest(uint32_t self, MessageArgs) { return self; }
// Without this consent a click would not make the content view first responder, and the key tests
// depend on that.
intptr_t Accepts(uint32_t, MessageArgs) { return 1; }
// The event's y counts upwards from the bottom of the view: in a document 300 high, a click 60
// below the top is noted as 240.
intptr_t Down(uint32_t self, MessageArgs args) {
  const MouseEvent* e = args.Ptr<MouseEvent>(0);
  Note("Down", self, Pt(e->x, e->y) + " c" + std::to_string(e->clicks));
  return 0;
}
intptr_t Up(uint32_t self, MessageArgs args) {
  Note("Up", self, Pt(args.Int(0), args.Int(1)));
  return 0;
}
// The first argument tells the sort of move: the tests expect 0 for entering, 1 for a move and 2
// for leaving. Modifiers are not part of the message, so they are asked of the application at this
// moment.
intptr_t Moved(uint32_t self, MessageArgs args) {
  const auto modifiers = Send(TheApp(), kMsgMAppGetModifiers);
  Note("Moved", self, std::to_string(args.Int(0)) + " " + Pt(args.Int(1), args.Int(2)) + " m" + std::to_string(modifiers));
  return 0;
}
// Runs one scripted step per idle report, which lets a test act while the drag loop has control
// and the test body is blocked. The step is copied and taken off the list before it runs, so a
// further idle report during it would go on to the next step.
intptr_t Idle(uint32_t self, MessageArgs args) {
  Note("Idle", self, Pt(args.Int(0), args.Int(1)));
  if (!idleScript.empty()) {
    const auto next = idleScript.front();
    idleScript.erase(idleScript.begin());
    next();
  }
  return 0;
}
intptr_t Key(uint32_t self, MessageArgs args) {
  Note("Key", self, std::to_string(args.Int(0)));
  return 0;
}

// Document windows of these tests, documents of the frame's MDI client made hidden: kind 1 on
// the left of the frame, kind 2 on the right.
intptr_t MakeDocument(uint32_t self, MessageArgs args) {
  // Kind 1 covers x from 0 to 300 and any other kind 400 to 700, so the two documents do not
  // overlap and a click can hit just one of them.
  const int x = args.Int(0) == 1 ? 0 : 400;
  MDICREATESTRUCTW create{u"MDOCUMENT", u"", nullptr, x, 0, 300, 300, documentStyle, 0};
  // The MDI client makes the child, so the main frame has to exist before a document is asked for.
  HWND hwnd = reinterpret_cast<HWND>(SendMessageW(MDIClientWindowHandle(), WM_MDICREATE, 0, LPARAM(&create)));
  // The failure leaves the method here, so no null handle is stored in the window object.
  if (!hwnd) Failure(kErrNotEnoughMemory, 0);
  SetWindowHandleField(self, hwnd);
  if (cascade) ArrangeMDIChild(hwnd, WindowKind::kFont, cascadeIndex++, *cascade);
  return 0;
}

// Names without their directories, in the order the files were handed to the application.
std::vector<std::string> opened;
// The name is recorded before the failure is raised, so a busy file still appears in the list and
// the tests can see that the files after it were tried too.
intptr_t RecordOpen(uint32_t, MessageArgs args) {
  const MFile* file = args.Ptr<MFile>(0);
  opened.push_back(file->Name());
  if (file->Name() == "busy.qlm") Failure(kErrFileBusy, 0);
  return 0;
}

// Writes the direction (1 vertical, 0 horizontal), the scroll code and the thumb position.
intptr_t ScrollHit(uint32_t, MessageArgs args) {
  events.push_back("Scroll " + std::to_string(args.Int(0)) + " " + std::to_string(args.Int(1)) + " " +
                   std::to_string(args.Int(2)));
  return 0;
}

// One replaced method; the class and the message together say which one, so the same pair serves
// to remove it again.
struct TestMethod {
  ClassId cls;
  MessageId message;
  Method method;
};
// SetUp installs this table and TearDown clears it, so a method added here needs no clean-up of
// its own.
const TestMethod kTestMethods[] = {
    {kClassMView, kMsgMViewHitTest, HitTest},
    {kClassMView, kMsgMRespAcceptsFirstResponder, Accepts},
    {kClassMView, kMsgMRespMouseDown, Down},
    {kClassMView, kMsgMRespMouseUp, Up},
    {kClassMView, kMsgMRespMouseMoved, Moved},
    {kClassMView, kMsgMRespMouseIdle, Idle},
    {kClassMView, kMsgMRespKeyDown, Key},
    {kClassZeruWindow, kMsg_MWinMakeWindow, MakeDocument},
    {kClassZeruApp, kMsgMAppOpenFile, RecordOpen},
    {kClassScrollView, kMsgScrollViewHit, ScrollHit},
};

// Holds what the tests share. Windows made by a test belong in `windows`, in the order they were
// made, because TearDown frees them backwards from there.
class WindowTest : public FrameworkTest {
 protected:
  // The classes are registered before the table is applied, as its methods replace those of
  // registered classes. The lists are globals that outlive a test, so they are emptied here.
  void SetUp() override {
    FrameworkTest::SetUp();
    RemoveFakes();
    RegisterFrameworkClasses();
    for (const TestMethod& m : kTestMethods) DefineMethod(m.cls, m.message, m.method);
    events.clear();
    viewNames.clear();
    idleScript.clear();
    opened.clear();
    // A fixed screen size gives the centred frame and the conversions from the bottom of the
    // screen the same numbers on every machine.
    hl::SetScreenSize(1920, 1080);
    ASSERT_TRUE(RegisterWindowClasses(nullptr));
    // The application object has to be in place before input is sent: Moved asks it for the
    // modifier keys.
    app = Keep(ObjRef(SendToClass(kClassZeruApp, kMsgNew)));
    SetTheApp(app);
  }
  void TearDown() override {
    // Documents first, the frame last.
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
      // A test may already have closed a document or freed the frame, so handles that are no
      // longer live are passed over.
      if (IsLiveHandle(*w)) SendFree(*w);
    }
    // Clearing goes by class and message, so it also removes a method that a test put over one of
    // the table's, as the tool-tip test does with the hit test.
    for (const TestMethod& m : kTestMethods) DefineMethod(m.cls, m.message, nullptr);
    // Methods single tests define.
    DefineMethod(kClassZeruWindow, kMsgMWinClose, nullptr);
    DefineMethod(kClassMView, kMsgMViewTrackMouse, nullptr);
    DefineMethod(kClassToolView, kMsgGetHelpString, nullptr);
    documentStyle = WS_CLIPSIBLINGS;
    // The state it pointed to was a local of the test body and is gone by now.
    cascade = nullptr;
    cascadeIndex = 0;
    FrameworkTest::TearDown();
  }

  // The main frame with its MDI client, shown.
  ObjRef Frame() {
    // Kept in `windows` ahead of the documents made later, which is what makes it the last one
    // freed.
    frame = NewMWindow(kClassQKMainWindow, 0);
    windows.push_back(frame);
    SetMainFrameObject(frame);
    frameHwnd = WindowHandleOf(frame);
    Send(frame, kMsgMWinOrderFront);
    return frame;
  }

  // Needs Frame() first. The kind becomes both the argument by which MakeDocument picks the side
  // and the number under which the view's events are noted.
  ObjRef Document(int kind) {
    const ObjRef w = NewMWindow(kClassZeruWindow, int16_t(kind));
    windows.push_back(w);
    // The view is named before the window is brought to the front, so events caused by the showing
    // already carry the right number.
    viewNames[ObjRef(Send(w, kMsgMWinGetContentView))] = kind;
    Send(w, kMsgMWinOrderFront);
    return w;
  }
  // The main frame with two document windows side by side.
  void TwoDocuments() {
    Frame();
    left = Document(1);
    right = Document(2);
    leftHwnd = WindowHandleOf(left);
    rightHwnd = WindowHandleOf(right);
    // Making and showing windows leaves messages behind; running them out and clearing the list
    // lets a test compare `events` with just what it caused itself.
    hl::RunUntilIdle();
    events.clear();
  }

  ObjRef app = kNullObject;
  ObjRef frame = kNullObject;
  HWND frameHwnd = nullptr;
  std::vector<ObjRef> windows;
  ObjRef left = kNullObject, right = kNullObject;
  HWND leftHwnd = nullptr, rightHwnd = nullptr;
};

// Clicks go to the window under the pointer but keys to the window with the focus, so the test
// sets the focus explicitly before it presses keys.
TEST_F(WindowTest, ClicksAndKeysReachTheResponderOfTheWindowUnderThem) {
  TwoDocuments();
  hl::Click(rightHwnd, 50, 60);
  hl::RunUntilIdle();
  // The button-up was queued before the drag began, so the loop waits once (an idle report)
  // and then finds the button up.
  EXPECT_EQ(events, (std::vector<std::string>{"Down 2 50 240 c1", "Idle 2 50 240", "Up 2 50 240"}));
  EXPECT_EQ(ObjRef(Send(right, kMsgMWinGetFirstResponder)), ObjRef(Send(right, kMsgMWinGetContentView)));

  events.clear();
  SetFocus(rightHwnd);
  hl::PressKey('A');
  hl::PressKey(VK_RETURN);  // reaches the responder once, as an editing key
  hl::PressKey(VK_LEFT);
  hl::RunUntilIdle();
  // Letters arrive as characters, unshifted 'A' as 97. Editing keys arrive as 4096 plus the key
  // code: Return is 4096 + 13 = 4109 and Left is 4096 + 37 = 4133.
  EXPECT_EQ(events, (std::vector<std::string>{"Key 2 97", "Key 2 4109", "Key 2 4133"}));

  events.clear();
  hl::Click(leftHwnd, 10, 20);
  SetFocus(leftHwnd);
  hl::PressKey('B');
  hl::RunUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"Down 1 10 280 c1", "Idle 1 10 280", "Up 1 10 280", "Key 1 98"}));
}

TEST_F(WindowTest, DoubleClickIsReportedWithoutTracking) {
  TwoDocuments();
  // Sent directly, with no button-up to follow. The view still gets its Up at the same point, y
  // being 300 - 7 = 293, and no Idle between the two, which shows that no drag loop ran.
  SendMessageW(leftHwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 7));
  EXPECT_EQ(events, (std::vector<std::string>{"Down 1 5 293 c2", "Up 1 5 293"}));
}

TEST_F(WindowTest, DragTrackingReportsIdleMovesAndModifierKeysAndEndsOnMouseUp) {
  TwoDocuments();
  // Steps taken by Idle, one at each report; the last must release the button, since that is what
  // ends the drag loop.
  idleScript = {
      [&] { hl::MoveMouse(leftHwnd, 20, 30); },
      [&] { hl::KeyDown(VK_SHIFT); },  // counts as a move with the new modifiers
      [&] { hl::ReleaseButton(); },
  };
  hl::MoveMouse(leftHwnd, 10, 10);
  hl::RunUntilIdle();
  events.clear();
  const auto start = hl::Now();
  hl::PressButton();
  // The whole drag happens inside this call: the press starts the tracking loop, and the loop's
  // idle reports supply the rest of the input.
  hl::RunUntilIdle();
  // Shift is let go after the drag so that the key does not stay down in the headless keyboard.
  hl::KeyUp(VK_SHIFT);
  hl::RunUntilIdle();
  // The move to (20, 30) is reported at y = 300 - 30 = 270 without modifiers. Pressing Shift
  // repeats that point with m1, and the release gives Up with no further Idle.
  EXPECT_EQ(events, (std::vector<std::string>{"Down 1 10 290 c1", "Idle 1 10 290", "Moved 1 1 20 270 m0",
                                              "Idle 1 20 270", "Moved 1 1 20 270 m1", "Idle 1 20 270",
                                              "Up 1 20 270"}));
  // There were three idle reports, and the loop waits a full interval before each.
  EXPECT_GE(hl::Now() - start, 3 * kTrackingIdleMs);
  // Tracking holds the mouse capture, and it has to be given back when the drag ends.
  EXPECT_EQ(hl::Capture(), nullptr);
}

// A pointer dragged further from the window than the fixed coordinates reach is reported at the
// end of their range on its own side: past each edge, in both directions.
TEST_F(WindowTest, DragTrackingHoldsAPointerFarBeyondTheWindowAtTheEndOfTheRange) {
  TwoDocuments();
  idleScript = {
      [&] { hl::MoveMouse(leftHwnd, 40000, 40000); },
      [&] { hl::MoveMouse(leftHwnd, -40000, -40000); },
      [&] { hl::ReleaseButton(); },
  };
  hl::MoveMouse(leftHwnd, 10, 10);
  hl::RunUntilIdle();
  events.clear();
  hl::PressButton();
  hl::RunUntilIdle();
  // The axes leave the range at opposite ends because y is turned over: at 40000 down, y is 300 -
  // 40000 = -39700 and holds at -32768, while x holds at 32767. The move to -40000 gives the
  // reverse.
  EXPECT_EQ(events, (std::vector<std::string>{"Down 1 10 290 c1", "Idle 1 10 290", "Moved 1 1 32767 -32768 m0",
                                              "Idle 1 32767 -32768", "Moved 1 1 -32768 32767 m0",
                                              "Idle 1 -32768 32767", "Up 1 -32768 32767"}));
}

TEST_F(WindowTest, WheelAndPageKeysScrollTheScrollView) {
  TwoDocuments();
  const ObjRef scrollView = Keep(NewFrameworkObject(kClassScrollView));
  // Writing the handle straight into the window's field gives the left window a scroll view
  // without building a view tree for it.
  StoreInstanceI32(left, kWindowScrollViewOffset, int32_t(scrollView));
  const auto wheel = [&](UINT message, WPARAM keys, int delta) {
    // The high word carries a signed distance. The casts keep its bits, so -120 travels as 0xFF88
    // and is read back as negative.
    SendMessageW(leftHwnd, message, MAKEWPARAM(WORD(keys), WORD(int16_t(delta))), MAKELPARAM(5, 5));
  };
  wheel(WM_MOUSEWHEEL, 0, 240);           // up, two notches
  wheel(WM_MOUSEWHEEL, 0, -120);          // down
  wheel(WM_MOUSEWHEEL, MK_SHIFT, 120);    // sideways
  wheel(WM_MOUSEWHEEL, MK_CONTROL, 120);  // nothing here
  wheel(WM_MOUSEHWHEEL, 0, -360);
  SendMessageW(leftHwnd, WM_KEYDOWN, VK_NEXT, 0);
  SendMessageW(leftHwnd, WM_VSCROLL, MAKEWPARAM(5, 77), 0);  // thumb dragged to 77
  // A scroll-bar control's step carries the control's position.
  HWND bar = CreateWindowExW(0, u"SCROLLBAR", nullptr, WS_CHILD | SBS_VERT, 0, 0, 16, 100, leftHwnd, nullptr,
                             nullptr, nullptr);
  SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
  SetScrollPos(bar, SB_CTL, 42, FALSE);
  // The high word of the first parameter is 0 here, so the 42 expected below can have come only
  // from the control named in the last parameter.
  SendMessageW(leftHwnd, WM_VSCROLL, SB_LINEDOWN, LPARAM(bar));
  // One message gives one step whatever its distance: 240 scrolls once, and so does -360. The
  // codes are those of Windows scroll bars: 0 line up, 1 line down, 3 page down, 5 thumb being
  // dragged.
  EXPECT_EQ(events, (std::vector<std::string>{"Scroll 1 0 0", "Scroll 1 1 0", "Scroll 0 0 0", "Scroll 0 1 0",
                                              "Scroll 1 3 0", "Scroll 1 5 77", "Scroll 1 1 42"}));
}

TEST_F(WindowTest, PlainWindowsReportEnterAndLeaveButNoMovesWithoutAButton) {
  // The base class cannot make a window by itself, as the next test shows, so it borrows the
  // method of the documents.
  DefineMethod(kClassMWindow, kMsg_MWinMakeWindow, MakeDocument);
  TwoDocuments();
  const ObjRef a = NewMWindow(kClassMWindow, 1), b = NewMWindow(kClassMWindow, 2);
  windows.push_back(a);
  windows.push_back(b);
  // Numbers 3 and 4 keep these views apart from the two documents, which are already 1 and 2.
  viewNames[ObjRef(Send(a, kMsgMWinGetContentView))] = 3;
  viewNames[ObjRef(Send(b, kMsgMWinGetContentView))] = 4;
  Send(a, kMsg_MWinMouseMoved, kMouseMoved, 5 * 65536, 5 * 65536);
  Send(a, kMsg_MWinMouseMoved, kMouseMoved, 6 * 65536, 5 * 65536);
  Send(b, kMsg_MWinMouseMoved, kMouseMoved, 7 * 65536, 5 * 65536);
  Send(b, kMsg_MWinMouseMoved, kMouseLeft, 7 * 65536, 5 * 65536);
  // The first move enters view 3 and the second, inside the same window, reports nothing. The move
  // in the other window first makes view 3 leave, at the new point 7 5, and then enters view 4,
  // which leaves on the last message.
  EXPECT_EQ(events, (std::vector<std::string>{"Moved 3 0 5 5 m0", "Moved 3 2 7 5 m0", "Moved 4 0 7 5 m0",
                                              "Moved 4 2 7 5 m0"}));
}

TEST_F(WindowTest, TheBaseClassMakesNoWindow) {
  int16_t code = 0;
  // The handler receives the code of the failure raised inside the body; had none been raised,
  // `code` would still be 0 and the comparison would fail.
  TryWithFrame([] { NewMWindow(kClassMWindow, 0); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrNotEnoughMemory);
}

TEST_F(WindowTest, ActivationMakesKeyAndMainWindowAndClosingClearsThem) {
  TwoDocuments();
  SendMessageW(leftHwnd, WM_CHILDACTIVATE, 0, 0);
  EXPECT_EQ(FrameworkGlobals().keyWindow, left);
  EXPECT_EQ(FrameworkGlobals().mainWindow, left);
  // A window that is not visible cannot become main.
  Send(right, kMsgMWinOrderOut);
  // The hidden window still becomes key, so key and main window now differ, and the steps below
  // can tell which of the two changes.
  SendMessageW(rightHwnd, WM_CHILDACTIVATE, 0, 0);
  EXPECT_EQ(FrameworkGlobals().keyWindow, right);
  EXPECT_EQ(FrameworkGlobals().mainWindow, left);

  // While another window is modal, activating this one changes neither.
  SetModalWindow(right);
  SendMessageW(leftHwnd, WM_CHILDACTIVATE, 0, 0);
  EXPECT_EQ(FrameworkGlobals().keyWindow, right);
  EXPECT_EQ(FrameworkGlobals().mainWindow, left);
  SetModalWindow(kNullObject);

  // The left window is main but not key at this point, so closing it must clear the one and leave
  // the other alone.
  SendMessageW(leftHwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(leftHwnd));
  EXPECT_EQ(FrameworkGlobals().mainWindow, kNullObject);
  EXPECT_EQ(FrameworkGlobals().keyWindow, right);
}

// A document window shown with its frame paint held back, and then not activated, has no
// frame drawn until the hold ends; then it gets the frame a repaint of it draws.
TEST_F(WindowTest, AFramePaintHeldBackWhileADocumentShowsIsMadeWhenTheHoldEnds) {
  // The default style of these tests has no caption; this one gives the window a frame whose
  // drawing can be seen.
  documentStyle = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS;
  Frame();
  // Made without Document(), which would bring the window to the front and show it before the
  // frame paint could be held.
  const ObjRef document = NewMWindow(kClassZeruWindow, 1);
  windows.push_back(document);
  HWND hwnd = WindowHandleOf(document);
  // Reads one row of pixels, 8 below the top of the window and 300 across, which runs through the
  // caption.
  const auto caption = [&] {
    std::vector<COLORREF> row;
    for (int x = 0; x < 300; ++x) row.push_back(hl::WindowPixelAt(hwnd, x, 8));
    return row;
  };
  const std::vector<COLORREF> unshown = caption();
  ShowWithFramePaintHeld(hwnd);
  ASSERT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(caption() == unshown) << "the frame was drawn while held back";
  PaintHeldFrame(hwnd);
  const std::vector<COLORREF> drawn = caption();
  EXPECT_FALSE(drawn == unshown) << "no frame was drawn when the hold ended";
  // Forces an immediate full paint of the frame, the standard against which the delayed one is
  // compared.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(caption() == drawn);
}

TEST_F(WindowTest, SizeAndFrameCoordinates) {
  TwoDocuments();
  Send(left, kMsgMWinSetSize, 200 * 65536, 100 * 65536);
  Rect client{};
  Send(left, kMsg_MWinGetClientRect, &client);
  EXPECT_EQ(client, (Rect{0, 0, 200 * 65536, 100 * 65536}));
  // A zero-size client (minimised) is not resized.
  SendMessageW(leftHwnd, WM_SIZE, 0, 0);
  // The size is read from the window object, which keeps 200 by 100 although it has just been told
  // of a size of zero.
  Send(left, kMsg_MWinGetClientRect, &client);
  EXPECT_EQ(client.right, 200 * 65536);

  Rect before{}, after{};
  Send(right, kMsgMWinGetFrame, &before);
  // Moving by nothing has to give back the same frame, which shows that turning the position into
  // screen pixels and back does not drift.
  Send(right, kMsgMWinMoveBy, 0, 0);
  Send(right, kMsgMWinGetFrame, &after);
  EXPECT_EQ(before, after);
  Send(right, kMsgMWinMoveBy, 5 * 65536, -3 * 65536);  // right and down
  Send(right, kMsgMWinGetFrame, &after);
  // Y counts upwards, so moving down by 3 lowers both top and bottom by 3.
  EXPECT_EQ(after, (Rect{before.left + 5 * 65536, before.top - 3 * 65536, before.right + 5 * 65536,
                         before.bottom - 3 * 65536}));

  FixedPoint maximum{};
  // Null may be passed for a limit the caller does not want. The maximum, 32767 in both
  // directions, is the largest whole number a fixed value holds.
  Send(left, kMsgMWinGetResizeLimits, nullptr, &maximum);
  EXPECT_EQ(maximum, (FixedPoint{32767 * 65536, 32767 * 65536}));

  // The title is UTF-8 with a two-byte and a three-byte character, so it returns unchanged only if
  // both directions convert through the same encoding.
  char title[256] = "Caf\xC3\xA9 \xE2\x80\x94 A.qlm";
  Send(left, kMsgMWinSetTitle, title);
  char back[256] = {};
  Send(left, kMsgMWinGetTitle, back);
  EXPECT_STREQ(back, "Caf\xC3\xA9 \xE2\x80\x94 A.qlm");
}

TEST_F(WindowTest, MainFrameOpensCentredAndTakesHandedOverAndDroppedFiles) {
  // The frame is made here without Frame(), which would show it at once; its place and its
  // documents' area must be checked before that too.
  const ObjRef frame = NewMWindow(kClassQKMainWindow, 0);
  windows.push_back(frame);
  SetMainFrameObject(frame);
  HWND hwnd = WindowHandleOf(frame);
  RECT r{};
  GetWindowRect(hwnd, &r);
  // Centred on the 1920 by 1080 screen set in SetUp: (1920 - 1466) / 2 = 227 and (1080 - 790) / 2
  // = 145.
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.right - r.left, r.bottom - r.top), std::make_tuple(227, 145, 1466, 790));
  // The documents' area fills the frame's client area from the start, before and after the
  // frame is first shown (placed before the area existed, the frame hears no size then).
  for (bool shown : {false, true}) {
    if (shown) Send(frame, kMsgMWinOrderFront);
    RECT area{}, documents{};
    GetClientRect(hwnd, &area);
    GetClientRect(MDIClientWindowHandle(), &documents);
    // Rules out two empty areas, which would also compare as equal below.
    EXPECT_GT(area.right, 0);
    EXPECT_EQ(std::make_pair(documents.right, documents.bottom),
              std::make_pair(area.right, area.bottom))
        << shown;
  }

  quill::testing::ScratchDir dir;
  for (const char* name : {"a.qlm", "busy.qlm", "c.qlm"}) quill::testing::WriteFileBytes(dir.Path(name), {1});

  // A hand-over with no bytes opens nothing; one not terminated within its count is refused.
  COPYDATASTRUCT empty{0, 0, nullptr};
  EXPECT_EQ(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 0);
  char unterminated[] = {'a', 'b'};
  COPYDATASTRUCT cut{0, 2, unterminated};
  // Two bytes are announced and neither is a terminator, so the text has no end within its count.
  EXPECT_EQ(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cut)), 0);
  const std::string line = dir.Path("a.qlm") + " " + dir.Path("c.qlm");
  // The count takes in the terminating zero, hence the + 1. The paths are separated by a space,
  // and each becomes one opened file.
  COPYDATASTRUCT text{0, DWORD(line.size() + 1), const_cast<char*>(line.c_str())};
  EXPECT_EQ(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&text)), 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"a.qlm", "c.qlm"}));

  // Three dropped files, the second already open: all are handled, in order.
  opened.clear();
  HandleDroppedFiles(hwnd, {dir.Path("a.qlm"), dir.Path("busy.qlm"), dir.Path("c.qlm")});
  EXPECT_EQ(opened, (std::vector<std::string>{"a.qlm", "busy.qlm", "c.qlm"}));
  EXPECT_TRUE(Send(frame, kMsgMWinIsVisible));
  // The mark for a single file is set again once the group of three has been dealt with.
  EXPECT_TRUE(SingleFileDrop());

  // Closing the frame stores where it was.
  std::vector<WindowPlacementRecord> stored;
  SetPlacementRecordService({nullptr, [&](WindowKind, const WindowPlacementRecord& record) { stored.push_back(record); }});
  SaveMainFramePlacement(hwnd);
  ASSERT_EQ(stored.size(), 1u);
  // The frame has not been moved since it opened, so the stored place equals the centred one.
  EXPECT_EQ(std::make_tuple(stored[0].valid, stored[0].left, stored[0].top, stored[0].width, stored[0].height),
            std::make_tuple(int16_t(1), int16_t(227), int16_t(145), int16_t(1466), int16_t(790)));
}

TEST_F(WindowTest, DocumentWindowsCascadeFromTheirRememberedPlace) {
  const ObjRef frame = NewMWindow(kClassQKMainWindow, 0);
  windows.push_back(frame);
  SetMainFrameObject(frame);
  HWND hwnd = WindowHandleOf(frame);
  WindowPlacementRecord record;
  record.valid = 1;
  record.left = 10;
  record.top = 10;
  // Only the font kind has a remembered place; another kind is given an empty record.
  SetPlacementRecordService({[&](WindowKind kind) { return kind == WindowKind::kFont ? record : WindowPlacementRecord{}; },
                             nullptr});
  // The cascade steps by the height of a caption, so the title of the window beneath stays in
  // view.
  const int c = GetSystemMetrics(SM_CYCAPTION);
  CascadeState state;
  // Makes a child at (300, 200), lets it be arranged and returns its left, top and width. The
  // origin is converted to the frame's client area, the coordinates in which the remembered place
  // is given.
  const auto place = [&](WindowKind kind, int index) {
    HWND child = CreateWindowExW(0, u"FONTWIN", u"", WS_CHILD, 300, 200, 100, 80, hwnd, nullptr, nullptr, nullptr);
    ArrangeMDIChild(child, kind, index, state);
    RECT r{};
    GetWindowRect(child, &r);
    POINT origin{r.left, r.top};
    ScreenToClient(hwnd, &origin);
    return std::make_tuple(int(origin.x), int(origin.y), int(r.right - r.left));
  };
  EXPECT_EQ(place(WindowKind::kFont, 0), std::make_tuple(10, 10, 100));
  // Index 3 lies three steps on: with a caption of 23 pixels, both coordinates would be 10 + 69 =
  // 79.
  EXPECT_EQ(place(WindowKind::kFont, 3), std::make_tuple(10 + 3 * c, 10 + 3 * c, 100));
  // Without a remembered place a window stays where it was made.
  EXPECT_EQ(place(WindowKind::kMetrics, 1), std::make_tuple(300, 200, 100));
}


// A menu bar of eight popups, as the frame's own bar has, the Window menu last.
HMENU EightPopupBar() {
  HMENU bar = CreateMenu();
  for (int i = 0; i < 8; ++i) AppendMenuW(bar, MF_POPUP, UINT_PTR(CreatePopupMenu()), u"Menu");
  return bar;
}

// The user cancels closing a window.
intptr_t CancelClose(uint32_t, MessageArgs) {
  // A failure with no error code abandons the closing without counting as an error.
  Failure(kErrNone, 0);
  return 0;
}

TEST_F(WindowTest, MaximisedDocumentsBarButtonsMinimiseRestoreAndClose) {
  Frame();
  HMENU bar = EightPopupBar();
  SetMenu(frameHwnd, bar);
  documentStyle = kDocumentWindowStyle;
  left = Document(1);
  right = Document(2);
  leftHwnd = WindowHandleOf(left);
  rightHwnd = WindowHandleOf(right);
  HWND client = MDIClientWindowHandle();
  ASSERT_EQ(reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)), rightHwnd);
  const auto maximise = [&] {
    SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(rightHwnd), 0);
    // Eight popups plus the system menu and three buttons make 12. Checking this at each
    // maximising also shows that the four extra items went away in between; otherwise there would
    // be 16.
    ASSERT_EQ(GetMenuItemCount(bar), 12) << "the child's system menu first, three buttons last";
  };
  // Buttons are counted from the end of the bar: of 12 items, 0 is close at position 11, 1 is
  // restore at 10 and 2 is minimise at 9. The message carries a position and a menu, not a command
  // number.
  const auto button = [&](int fromEnd) {
    return SendMessageW(frameHwnd, WM_MENUCOMMAND, WPARAM(GetMenuItemCount(bar) - 1 - fromEnd), LPARAM(bar));
  };

  maximise();
  EXPECT_EQ(button(2), 0);
  EXPECT_TRUE(IsIconic(rightHwnd));
  maximise();
  EXPECT_EQ(button(1), 0);
  EXPECT_FALSE(IsZoomed(rightHwnd));
  EXPECT_FALSE(IsIconic(rightHwnd));

  // The bar's first popup is the child's system menu: its items act on the child.
  maximise();
  HMENU systemMenu = GetSubMenu(bar, 0);
  int minimisePosition = -1;
  // The position of the minimise item is searched for by its command, and -1 means it was not
  // found.
  for (int i = 0; i < GetMenuItemCount(systemMenu); ++i) {
    if (GetMenuItemID(systemMenu, i) == SC_MINIMIZE) minimisePosition = i;
  }
  ASSERT_GE(minimisePosition, 0);
  EXPECT_EQ(SendMessageW(frameHwnd, WM_MENUCOMMAND, WPARAM(minimisePosition), LPARAM(systemMenu)), 1);
  EXPECT_TRUE(IsIconic(rightHwnd));
  // Another popup is not the system menu: the command goes to the application.
  maximise();
  // With the system menu at position 0, this is the bar's own first popup, and its command must
  // leave the child maximised.
  EXPECT_EQ(SendMessageW(frameHwnd, WM_MENUCOMMAND, 0, LPARAM(GetSubMenu(bar, 1))), 1);
  EXPECT_TRUE(IsZoomed(rightHwnd));

  // Close: cancelled, the child stays; done, only that child goes.
  ASSERT_EQ(FrameworkGlobals().mainWindow, right);
  DefineMethod(kClassZeruWindow, kMsgMWinClose, CancelClose);
  EXPECT_EQ(button(0), 0);
  EXPECT_TRUE(IsWindow(rightHwnd));
  EXPECT_TRUE(IsLiveHandle(right));
  // Removing the method brings back the closing the class has without it, so the same button now
  // goes through.
  DefineMethod(kClassZeruWindow, kMsgMWinClose, nullptr);
  EXPECT_EQ(button(0), 0);
  EXPECT_FALSE(IsWindow(rightHwnd));
  EXPECT_TRUE(IsWindow(leftHwnd)) << "the document activated next is not closed with it";
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)), leftHwnd);
}

TEST_F(WindowTest, ANewDocumentOpensMaximisedExactlyWhenTheActiveOneIs) {
  Frame();
  WindowPlacementRecord record;
  record.valid = 1;
  record.left = record.top = 10;
  SetPlacementRecordService({[&](WindowKind) { return record; }, nullptr});
  CascadeState state;
  // From here on MakeDocument arranges the documents it makes, so they go through the placement
  // code that this test is about.
  cascade = &state;
  documentStyle = kDocumentWindowStyle;
  HWND client = MDIClientWindowHandle();
  const auto open = [&](int kind) {
    // Document() has already shown the window when the flag is asked for.
    HWND hwnd = WindowHandleOf(Document(kind));
    EXPECT_FALSE(MaximizeWhenFirstShown(hwnd)) << "the class flag is used up by the first showing";
    return hwnd;
  };
  HWND first = open(1);
  EXPECT_FALSE(IsZoomed(first));
  HWND second = open(2);
  EXPECT_FALSE(IsZoomed(second));
  SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(second), 0);
  // The active document is maximised now, so the new one opens so too and becomes active; after it
  // is restored, the fourth opens at normal size.
  HWND third = open(1);
  EXPECT_TRUE(IsZoomed(third));
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)), third);
  SendMessageW(client, WM_MDIRESTORE, WPARAM(third), 0);
  HWND fourth = open(2);
  EXPECT_FALSE(IsZoomed(fourth));
}

TEST_F(WindowTest, ResizingTheFramePlacesMinimisedDocumentsAtTheBottom) {
  Frame();
  documentStyle = kDocumentWindowStyle;
  HWND minimisable = WindowHandleOf(Document(1));
  // The style is read when a document is made, so changing it between the two calls gives just the
  // second one no minimise box.
  documentStyle = WS_CLIPSIBLINGS | WS_CAPTION;
  HWND fixed = WindowHandleOf(Document(2));
  // Resizing the frame is what sets the minimised positions; both documents are still at normal
  // size.
  SetWindowPos(frameHwnd, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT area{};
  GetClientRect(frameHwnd, &area);
  const auto minPosition = [](HWND hwnd) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(hwnd, &placement);
    return placement.ptMinPosition;
  };
  EXPECT_EQ(minPosition(minimisable).y, area.bottom - GetSystemMetrics(SM_CYMINIMIZED));
  // Windows reports -1 for a minimised position that has not been set.
  EXPECT_EQ(minPosition(fixed).y, -1) << "a document without a minimise box keeps its own";
  ShowWindow(minimisable, SW_MINIMIZE);
  RECT r{};
  GetWindowRect(minimisable, &r);
  POINT topLeft{r.left, r.top};
  // The MDI client fills the frame's client area, so the height measured from the frame also holds
  // in the client's coordinates.
  ScreenToClient(MDIClientWindowHandle(), &topLeft);
  EXPECT_EQ(topLeft.y, area.bottom - GetSystemMetrics(SM_CYMINIMIZED));
}

// A window moved on the screen stays inside the MDI client's area: right edge first (so a
// window wider than the area ends on its right edge), then left; top first, then bottom.
TEST_F(WindowTest, AWindowMovedOnTheScreenIsKeptInsideTheClientArea) {
  TwoDocuments();
  RECT area{};
  GetWindowRect(MDIClientWindowHandle(), &area);
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  // Screen positions are given to the framework upwards from the bottom: on a screen 1080 high, a
  // pixel row of 100 becomes 980.
  const auto upY = [&](int y) { return Fixed(screen - y) << 16; };
  // Asks for a place for the window's top left corner and returns where the window really ended
  // up, in pixels.
  const auto moveTo = [&](int x, int y) {
    MoveWindowOnScreen(left, Fixed(x) << 16, upY(y));
    RECT r{};
    GetWindowRect(leftHwnd, &r);
    return r;
  };
  RECT r = moveTo(area.right + 500, area.top + 20);
  EXPECT_EQ(r.right, area.right);
  EXPECT_EQ(r.top, area.top + 20);
  r = moveTo(area.left - 50, area.top - 80);
  EXPECT_EQ(r.left, area.left);
  EXPECT_EQ(r.top, area.top);
  r = moveTo(area.left + 10, area.bottom + 40);
  EXPECT_EQ(r.bottom, area.bottom);
  // The window is now 100 wider than the area, so it cannot fit; with its right edge held, the
  // left edge sticks out by 100.
  SetWindowPos(leftHwnd, nullptr, 0, 0, (area.right - area.left) + 100, 200, SWP_NOMOVE | SWP_NOZORDER);
  r = moveTo(area.left, area.top);
  EXPECT_EQ(r.right, area.right);
  EXPECT_LT(r.left, area.left);
}

TEST_F(WindowTest, ThreeFilesDroppedOnTheFrameAreOpenedInOrder) {
  Frame();
  quill::testing::ScratchDir dir;
  for (const char* name : {"a.qlm", "busy.qlm", "c.qlm"}) quill::testing::WriteFileBytes(dir.Path(name), {1});
  // The files are dropped on the MDI client, yet the window that takes them is its parent, the
  // frame.
  EXPECT_EQ(hl::DropFiles(MDIClientWindowHandle(), 50, 50, {dir.Path("a.qlm"), dir.Path("busy.qlm"), dir.Path("c.qlm")}),
            frameHwnd)
      << "the frame takes drops on its client area";
  hl::RunUntilIdle();
  EXPECT_EQ(opened, (std::vector<std::string>{"a.qlm", "busy.qlm", "c.qlm"}));
  EXPECT_TRUE(SingleFileDrop());
}

// Stands at the end of the chain, so it notes the message and has no further viewer to pass it to.
LRESULT CALLBACK EarlierViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWCLIPBOARD) events.push_back("earlier viewer told");
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, TheFrameWatchesTheClipboardForPicturesInTheViewerChain) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = EarlierViewerProc;
  wc.lpszClassName = u"EarlierViewer";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND earlier = CreateWindowExW(0, u"EarlierViewer", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetClipboardViewer(earlier);
  // The frame joins the chain as it is made, in front of the earlier viewer, and has to remember
  // that one as its next.
  Frame();
  EXPECT_EQ(GetClipboardViewer(), frameHwnd);
  EXPECT_EQ(FrameClipboardViewer().next(), earlier);
  // Joining the chain can itself notify the viewers, so the list is cleared before the first copy.
  events.clear();
  // The clipboard owns the data once it is set, so the bitmap and the memory block are not freed
  // here. The viewers are told when the clipboard is closed.
  const auto copy = [&](UINT format, HANDLE data) {
    ASSERT_TRUE(OpenClipboard(frameHwnd));
    EmptyClipboard();
    SetClipboardData(format, data);
    CloseClipboard();
  };
  copy(CF_BITMAP, CreateBitmap(2, 2, 1, 32, nullptr));
  EXPECT_TRUE(FrameClipboardViewer().PictureOnClipboard());
  EXPECT_EQ(events, (std::vector<std::string>{"earlier viewer told"}));
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
  copy(CF_UNICODETEXT, text);
  EXPECT_FALSE(FrameClipboardViewer().PictureOnClipboard());

  // The earlier viewer leaves: the frame mends its link; the frame leaves when it is destroyed.
  ChangeClipboardChain(earlier, nullptr);
  EXPECT_EQ(FrameClipboardViewer().next(), nullptr);
  // Freed within the test so that its leaving can be checked; TearDown then finds the handle dead
  // and skips it.
  SendFree(frame);
  EXPECT_EQ(GetClipboardViewer(), nullptr);
  DestroyWindow(earlier);
}

// Reports the fixed point (5, 5) wherever the mouse is, which makes the help text predictable.
intptr_t TrackMouse(uint32_t, MessageArgs args) {
  *args.Ptr<FixedPoint>(0) = FixedPoint{5 * 65536, 5 * 65536};
  return 0;
}
// Help texts come from views that have them, such as tool views.
ObjRef helpView = kNullObject;
intptr_t HitHelpView(uint32_t, MessageArgs) { return helpView; }
// The text is static because the caller gets a bare pointer to it; the next call overwrites it.
// The x coordinate becomes a single digit, so it must lie between 0 and 9: 5 gives "Help at 5".
intptr_t HelpString(uint32_t, MessageArgs args) {
  static std::u16string help;
  help = u"Help at " + std::u16string(1, char16_t(u'0' + (args.Int(0) >> 16)));
  return reinterpret_cast<intptr_t>(help.c_str());
}

TEST_F(WindowTest, ADocumentsToolTipShowsTheHelpOfTheViewUnderTheMouse) {
  DefineMethod(kClassMView, kMsgMViewTrackMouse, TrackMouse);
  // Replaces the table's hit test, so the view found under the mouse is the tool view, which has a
  // help text.
  DefineMethod(kClassMView, kMsgMViewHitTest, HitHelpView);
  DefineMethod(kClassToolView, kMsgGetHelpString, HelpString);
  helpView = Keep(NewFrameworkObject(kClassToolView));
  TwoDocuments();
  HWND tip = reinterpret_cast<HWND>(Send(left, kMsg_MWinGetToolTip));
  ASSERT_NE(tip, nullptr);
  // The tool a view registers: its rectangle, its text asked for when needed.
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_TRANSPARENT;
  tool.hwnd = leftHwnd;
  tool.uId = 1;
  // With this value the tip holds no text of its own and asks the window in `hwnd`, the document,
  // when it is about to show.
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  GetClientRect(leftHwnd, &tool.rect);
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, LPARAM(&tool)));

  hl::MoveMouse(leftHwnd, 30, 30);
  hl::RunFor(900);
  EXPECT_FALSE(IsWindowVisible(tip)) << "a second passes first";
  // Brings the total to 1100 ms, past the one-second delay that 900 ms had not reached.
  hl::RunFor(200);
  ASSERT_TRUE(IsWindowVisible(tip));
  char16_t text[64] = {};
  GetWindowTextW(tip, text, 64);
  EXPECT_EQ(std::u16string(text), u"Help at 5");
  hl::Click(leftHwnd, 30, 30);
  hl::RunUntilIdle();
  EXPECT_FALSE(IsWindowVisible(tip)) << "a click takes the tip away";
}

}  // namespace
}  // namespace ui::framework::testing
