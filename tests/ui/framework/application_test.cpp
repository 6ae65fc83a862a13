/*
 * Drives one application object by messages, without a real desktop, and checks what it tells its
 * windows, menu and responders in return. The fixture swaps the open-file method for a recorder,
 * makes the object the current application, and installs a preference store and a menu service
 * backed by its own fields. A test then sends activation, idle or command messages and compares
 * the recorded calls, command codes and performed actions, in order. Failures raised inside a
 * message are caught with TryWithFrame, or by the event loop in the last test. Command-line
 * splitting, the autosave timer and the hand-over lock are covered beside it.
 */
#include "ui/framework/app/application.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework_fakes.h"
#include "framework_test_env.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/io/mfile.h"
#include "ui/framework/app/autosave.h"
#include "ui/framework/app/command_line.h"
#include "ui/framework/app/hand_over_lock.h"
#include "ui/framework/app/responder.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

// The application of these tests: a subclass of the framework's, so that tests can watch
// the messages the shell's class overrides.
std::vector<std::string> opened;
// A plain function cannot capture the fixture, so the names go to a file-level list that SetUp
// empties for each test. Path and name are joined without a separator, which relies on the
// directory's path ending in one.
intptr_t RecordOpen(uint32_t, MessageArgs args) {
  const MFile* file = args.Ptr<MFile>(0);
  opened.push_back(file->Directory()->Path() + file->Name());
  return 0;
}

class Application : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    opened.clear();
    // The recorder belongs to the class, not to one object, so it would outlive the test; TearDown
    // takes it out again before the base class cleans up.
    DefineMethod(kClassZeruApp, kMsgMAppOpenFile, RecordOpen);
    app = Keep(ObjRef(SendToClass(kClassZeruApp, kMsgNew)));
    SetTheApp(app);
    // Only preference 47 has data, the bytes of `general`; any other number gets a null pointer.
    SetPreferenceStore({nullptr, [this](int n) -> void* { return n == 47 ? general : nullptr; }, nullptr});
    // The code is recorded before the failure is raised, so `codes` also holds the commands that
    // failed.
    SetMenuExecuteService([this](ObjRef, uint32_t code) {
      codes.push_back(code);
      if (fail) Failure(failCode, kExtraCancel);
    });
  }
  void TearDown() override {
    DefineMethod(kClassZeruApp, kMsgMAppOpenFile, nullptr);
    FrameworkTest::TearDown();
  }
  void Activate() { Send(app, kMsgMAppBecomeActive); }
  void Dispatch(UINT message, WPARAM wParam, HWND hwnd = nullptr) {
    AppEvent event{hwnd, message, wParam, 0};
    Send(app, kMsg_MAppDispatchEvent, &event);
  }

  ObjRef app = kNullObject;
  // Zeroed for each test, which means autosave is off. The tests write byte 29 and the four bytes
  // from 828, so the buffer must reach at least to byte 831.
  uint8_t general[900] = {};
  std::vector<uint32_t> codes;
  bool fail = false;
  int16_t failCode = 0;
};

TEST_F(Application, KeyAndMainWindowsAreToldOnlyWhileActive) {
  const ObjRef a = NewFakeWindow(), b = NewFakeWindow();
  // The application is still inactive: the window is remembered but told nothing until Activate.
  Send(app, kMsg_MAppSetKeyWindow, a);
  EXPECT_TRUE(Calls().empty());
  Activate();
  EXPECT_EQ(Calls(), std::vector<std::string>{"BecomeKey " + std::to_string(a)});
  Calls().clear();
  Send(app, kMsg_MAppSetKeyWindow, b);
  // Setting the same key window again adds no call, which is why three calls are expected from
  // these three sends and the earlier clear.
  Send(app, kMsg_MAppSetKeyWindow, b);
  Send(app, kMsg_MAppSetMainWindow, a);
  const std::vector<std::string> expected = {"ResignKey " + std::to_string(a), "BecomeKey " + std::to_string(b),
                                             "BecomeMain " + std::to_string(a)};
  EXPECT_EQ(Calls(), expected);
  EXPECT_TRUE(Send(app, kMsgMAppIsActive));
}

TEST_F(Application, IdleReportsModifiersOnlyWhenTheyChange) {
  const ObjRef first = Keep(ObjRef(SendToClass(kClassMRespond, kMsgNew)));
  const ObjRef window = NewFakeWindow(nullptr, first);
  Send(first, kMsgMRespSetNext, window);  // what the first responder passes on reaches the window
  Send(app, kMsg_MAppSetKeyWindow, window);
  winapi::headless::KeyDown(VK_SHIFT);
  winapi::headless::KeyDown(VK_CONTROL);
  // The first idle sees both keys down and reports 17 once; the second finds no change. After both
  // releases a single report of 0 follows, not one per key.
  Send(app, kMsgMAppIdle);
  Send(app, kMsgMAppIdle);
  winapi::headless::KeyUp(VK_SHIFT);
  winapi::headless::KeyUp(VK_CONTROL);
  Send(app, kMsgMAppIdle);
  std::vector<std::string> reported;
  for (const std::string& call : Calls()) {
    if (call.starts_with("Modifiers")) reported.push_back(call);
  }
  EXPECT_EQ(reported, (std::vector<std::string>{"Modifiers 17", "Modifiers 0"}));
}

TEST_F(Application, CommandCodesOfMenusAndAccelerators) {
  Send(app, kMsgMAppSetMenu, NewFakeMenu());
  struct Case {
    WPARAM wParam;
    uint32_t code;
  };
  // The low 16 bits of a code are the element and the high 16 bits a position in it: 420 falls in
  // element 400 at 420 − 400 = 20. The high word of wParam is 1 for an accelerator and 0 for a
  // menu, as Windows sends it.
  const Case cases[] = {
      {MAKEWPARAM(420, 1), (20u << 16) | 400},  // accelerator inside element 400
      {MAKEWPARAM(511, 1), (4u << 16) | 510},   // second item of list element 510
      {MAKEWPARAM(250, 0), 250},                // a menu identifier is its own code
  };
  for (const Case& c : cases) {
    codes.clear();
    Dispatch(WM_COMMAND, c.wParam);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], c.code);
  }
  // The window list's identifiers go to the frame's default procedure only.
  codes.clear();
  Send(app, kMsgMAppUpdate);  // clears the mark
  Dispatch(WM_COMMAND, MAKEWPARAM(1500, 0));
  EXPECT_TRUE(codes.empty());
  EXPECT_FALSE(AppFlags(app) & kAppMarkedForUpdate);
}

TEST_F(Application, AfterACommandTheWindowsAndTheMenuAreUpdated) {
  const ObjRef menu = NewFakeMenu();
  Send(app, kMsgMAppSetMenu, menu);
  const ObjRef visible = NewFakeWindow(), hidden = NewFakeWindow();
  Windows()[hidden].visible = false;
  Send(app, kMsg_MAppAddWindow, visible);
  Send(app, kMsg_MAppAddWindow, hidden);
  Send(app, kMsgMAppSetAutoUpdate, true);
  Calls().clear();
  Dispatch(WM_COMMAND, 40);
  const std::vector<std::string> expected = {"WinUpdate " + std::to_string(visible), "MenuUpdate " + std::to_string(menu)};
  EXPECT_EQ(Calls(), expected);
  EXPECT_FALSE(AppFlags(app) & kAppMarkedForUpdate);  // the update clears the mark
  // The hidden window stays in the list, yet the next update still reaches the menu alone.
  Send(app, kMsg_MAppRemoveWindow, visible);
  Calls().clear();
  Send(app, kMsgMAppUpdate);
  EXPECT_EQ(Calls(), std::vector<std::string>{"MenuUpdate " + std::to_string(menu)});
}

TEST_F(Application, CancelFromAMenuIsSilentFromAnAcceleratorItIsRaised) {
  Send(app, kMsgMAppSetMenu, NewFakeMenu());
  fail = true;
  failCode = kErrNone;
  // For WM_MENUCOMMAND wParam is the item's index, here 2, and it becomes the high half of the
  // code: (2 << 16) | 120.
  AppEvent event{nullptr, WM_MENUCOMMAND, 2, 0};
  EXPECT_FALSE(DispatchMenuItem(event, 120));  // Cancel: no update
  EXPECT_EQ(codes.back(), (2u << 16) | 120);
  EXPECT_FALSE(DispatchMenuItem(event, 0xFFFFFFFF));  // a submenu: nothing
  EXPECT_EQ(codes.size(), 1u);
  // Starts at 99 so that a handler that never ran is told apart from one that received kErrNone.
  int16_t caught = 99;
  TryWithFrame([&] { Dispatch(WM_COMMAND, MAKEWPARAM(120, 1)); }, [&](int16_t code, int32_t) { caught = code; });
  EXPECT_EQ(caught, kErrNone);
  // Only the cancel code is swallowed for a menu; a real error such as −50 still reaches the
  // caller.
  failCode = -50;
  TryWithFrame([&] { DispatchMenuItem(event, 120); }, [&](int16_t code, int32_t) { caught = code; });
  EXPECT_EQ(caught, -50);
  fail = false;
  EXPECT_TRUE(DispatchMenuItem(event, 120));
}

TEST_F(Application, ActionsGoToTheKeyWindowThenTheMainWindowThenTheApplication) {
  ImplementTestAction(true);
  const ObjRef plain = Keep(ObjRef(SendToClass(kClassMRespond, kMsgNew)));
  const ObjRef view = Keep(ObjRef(SendToClass(kClassMView, kMsgNew)));
  const ObjRef key = NewFakeWindow(nullptr, plain), main = NewFakeWindow(nullptr, view);
  Send(app, kMsg_MAppSetKeyWindow, key);
  Send(app, kMsg_MAppSetMainWindow, main);
  // Without a target the search begins at the key window. Its first responder is a bare MRespond
  // that does not take the action, so the main window's view gets it.
  Send(app, kMsg_MAppPerformAction, kNullObject, kTestAction, 9, 3);
  ASSERT_EQ(PerformedActions().size(), 1u);
  EXPECT_EQ(PerformedActions()[0].receiver, view);
  const ObjRef target = Keep(ObjRef(SendToClass(kClassMView, kMsgNew)));
  // A given target receives the action directly, though it belongs to neither window.
  Send(app, kMsg_MAppPerformAction, target, kTestAction, 1, 2);
  EXPECT_EQ(PerformedActions().back().receiver, target);
  Send(app, kMsg_MAppPerformAction, target, 0, 1, 2);  // message 0: nothing
  EXPECT_EQ(PerformedActions().size(), 2u);
}

TEST_F(Application, NotImplementedMessagesFailAsOutOfMemory) {
  // A modal run needs a window to show.
  for (MessageId m : {kMsgMAppInterrupt, kMsgMAppRunModalFor, kMsgMAppSetCursor}) {
    int16_t caught = 0;
    TryWithFrame([&] { Send(app, m); }, [&](int16_t code, int32_t) { caught = code; });
    EXPECT_EQ(caught, kErrNotEnoughMemory) << m;
  }
  EXPECT_EQ(Send(app, kMsgMRespKeyDown, 65), 0);
  EXPECT_EQ(Send(app, kMsgMAppGetModalWindow), 0);
}

TEST_F(Application, AutosaveTimerFollowsThePreferences) {
  EXPECT_EQ(AutosavePeriod(), 0x7FFFFFFFu);
  // Byte 29 switches autosave on and the 32-bit value at 828 is the period in minutes: 5 × 60000 =
  // 300000 ms.
  general[29] = 1;
  const uint32_t minutes = 5;
  std::memcpy(general + 828, &minutes, 4);
  EXPECT_EQ(AutosavePeriod(), 300000u);
  // 100000 × 60000 is 6,000,000,000 ms, more than 32 bits hold.
  const uint32_t forever = 100000;
  std::memcpy(general + 828, &forever, 4);
  EXPECT_EQ(AutosavePeriod(), 0x7FFFFFFFu);  // would wrap: the longest period instead
  std::memcpy(general + 828, &minutes, 4);
  int autosaves = 0;
  SetAutosaveAllFontWindows([&] { ++autosaves; });
  ArmAutosaveTimer();
  // 300100 ms covers one period of 300000 but not a second.
  winapi::headless::RunFor(5 * 60000 + 100, 1000);
  EXPECT_EQ(autosaves, 1);
  // The timer is neither stopped nor armed again here; clearing the preference alone must keep the
  // next 20 minutes, four periods long, free of autosaves.
  general[29] = 0;
  winapi::headless::RunFor(20 * 60000, 60000);
  EXPECT_EQ(autosaves, 1);
}

TEST(CommandLine, SplitsQuotedAndPlainNames) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  // Blanks separate names unless quoted, an empty pair of quotes yields no name, and an unclosed
  // quote runs to the end of the text.
  const Case cases[] = {
      {"a b", {"a", "b"}},
      {"aa bb cc dd", {"aa", "bb", "cc", "dd"}},
      {"\"My Font.qlm\" \"b.qlm\"", {"My Font.qlm", "b.qlm"}},
      {"\"My Font.qlm\" b.qlm", {"My Font.qlm", "b.qlm"}},
      {"  a  \"\"  b ", {"a", "b"}},
      {"\"unclosed name", {"unclosed name"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.names) << c.text;
}

// A missing name is opened as given too, so that its open reports the missing file.
TEST_F(Application, CommandLineOpensEveryNameInOrder) {
  // mkdtemp writes the unique name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/quill_cmd_XXXXXX";
  const std::string folder = mkdtemp(pattern);
  std::ofstream(folder + "/My Font.qlm") << "x";
  std::ofstream(folder + "/b.qlm") << "x";
  const std::string text = "\"" + folder + "/My Font.qlm\" " + folder + "/missing.qlm " + folder + "/b.qlm";
  Send(app, kMsg_MAppSetCmdLine, "");
  Send(app, kMsg_MAppExecuteCmdLine);
  EXPECT_TRUE(opened.empty());
  Send(app, kMsg_MAppSetCmdLine, text.c_str());
  EXPECT_EQ(HandOverLock::Acquire(0), nullptr);  // held until this start has opened its files
  Send(app, kMsg_MAppExecuteCmdLine);
  EXPECT_NE(HandOverLock::Acquire(0), nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{folder + "/My Font.qlm", folder + "/missing.qlm", folder + "/b.qlm"}));
  Send(app, kMsg_MAppExecuteCmdLine);  // the text is used once
  EXPECT_EQ(opened.size(), 3u);
  std::filesystem::remove_all(folder);
}

// The whole loop, headless: accelerators typed on the frame reach the responder chain, a
// failure in one command is reported once and the loop goes on, and quitting ends it.
LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window procedure has no fixture at hand, so it reaches the application through TheApp().
  if (message == WM_COMMAND) {
    AppEvent event{hwnd, message, wParam, lParam};
    Send(TheApp(), kMsg_MAppDispatchEvent, &event);
    return 0;
  }
  // Destroying the frame posts the quit message that lets the loop end.
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(Application, EventLoopDispatchesAcceleratorsReportsFailuresAndQuits) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = u"TestFrame";
  ASSERT_TRUE(RegisterClassExW(&wc));
  HWND frame = CreateWindowExW(0, u"TestFrame", u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(frame);
  SetActiveWindow(frame);
  SetFocus(frame);
  const ObjRef frameObject = NewFakeWindow(frame);
  SetMainFrameObject(frameObject);
  ImplementTestAction(true);
  const ObjRef view = Keep(ObjRef(SendToClass(kClassMView, kMsgNew)));
  const ObjRef key = NewFakeWindow(frame, view);
  Send(app, kMsg_MAppSetKeyWindow, key);
  Send(app, kMsgMAppSetMenu, NewFakeMenu());
  Send(app, kMsgMAppSetAutoUpdate, true);
  // Takes the place of the fixture's service. The code is stored first and the failure skips the
  // action, so three commands leave three codes but two actions.
  SetMenuExecuteService([&](ObjRef, uint32_t code) {
    codes.push_back(code);
    if ((code & 0xFFFF) == 10) Failure(-50, 7);  // "New" fails
    Send(app, kMsg_MAppPerformAction, kNullObject, kTestAction, int32_t(code), 0);
  });
  std::vector<int16_t> reports;
  // The failure code is read while the alert is up, because it is back to 0 once the loop has
  // ended.
  SetAlertPresenter([&](const AlertRequest&) {
    reports.push_back(LastFailureCode());
    return 1;
  });
  // Modifiers are held across the key press and released after it, so they do not leak into the
  // next shortcut.
  const auto type = [](std::initializer_list<int> modifiers, int key) {
    for (int m : modifiers) winapi::headless::KeyDown(m);
    winapi::headless::PressKey(key);
    for (int m : modifiers) winapi::headless::KeyUp(m);
  };
  type({VK_CONTROL, VK_SHIFT}, 'C');  // 420: element 400, position 20
  type({VK_CONTROL}, 'N');            // 10: fails
  type({VK_CONTROL}, 'S');            // 40: still dispatched after the failure
  // Nothing else in the test quits, so without this timer the run below would not return. The
  // callback kills the timer by the id it is handed, making it fire once, and has no captures
  // because Windows takes a plain function pointer.
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    Send(TheApp(), kMsgMAppQuit);
  });
  EXPECT_EQ(Send(app, kMsgMAppRun), 0);
  EXPECT_EQ(codes, (std::vector<uint32_t>{(20u << 16) | 400, 10, 40}));
  ASSERT_EQ(PerformedActions().size(), 2u);
  EXPECT_EQ(PerformedActions()[0].receiver, view);
  EXPECT_EQ(PerformedActions()[0].argument, int32_t((20u << 16) | 400));
  EXPECT_EQ(PerformedActions()[1].argument, 40);
  EXPECT_EQ(reports.size(), 1u);  // the failure was reported once
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(LastFailureCode(), 0);
}

}  // namespace
}  // namespace ui::framework::testing
