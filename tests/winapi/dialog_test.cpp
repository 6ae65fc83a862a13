// The dialog manager with stand-in controls: templates and dialog units, WM_INITDIALOG and the
// first focus, keyboard navigation, the default button, mnemonics, the modal loop and its owner,
// the dialog slots and colours, and the item helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "dialog_test_support.h"
#include "winapi_test_support.h"

using namespace winapi_test;
namespace hl = winapi::headless;

namespace {

// These numbers name templates among the program's resources, so a change here needs the same
// change there. kMissingClass is the one whose creation must fail, because a control class in it
// is not registered.
constexpr WORD kParagraph = 300;
constexpr WORD kPage = 301;
constexpr WORD kHost = 302;
constexpr WORD kMissingClass = 303;
// The radio ids 13 to 15 have to stay consecutive: CheckRadioButton gets only a first and a last
// id and treats everything between them as the group.
enum : int { kLabel = 10, kName = 11, kBold = 12, kLeft = 13, kCentre = 14, kRight = 15, kHidden = 16 };

// What the dialog procedure of a test saw, and what it should do.
struct Probe {
  // Kept in order of arrival, so a test can check that one message came before another or never
  // came at all.
  std::vector<UINT> messages;
  std::vector<std::pair<int, WORD>> commands;  // (id, notification)
  // The wParam of WM_INITDIALOG: the handle of the control that gets the focus if the procedure
  // answers TRUE.
  WPARAM initFocus = 0;
  // Also serves as the mark that WM_INITDIALOG has been seen, so a test that relies on
  // fontBeforeInit must pass a nonzero creation parameter.
  LPARAM initParam = 0;
  HFONT fontBeforeInit = nullptr;
  BOOL initAnswer = TRUE;
  bool endOnInit = false;
  bool endOnCommand = true;  // IDOK and IDCANCEL end the dialog with their id
  // Null makes the procedure answer 0 to WM_CTLCOLORDLG, which leaves the background to the
  // default colour.
  HBRUSH background = nullptr;
  std::function<void(HWND)> onInit;
  std::map<UINT, LRESULT> results;  // answered through DWLP_MSGRESULT
};
// A dialog procedure is a plain function without a fixture pointer, so it finds its record here.
// It must be set before a dialog is created and stay set until the last one is destroyed, since
// TestDialogProc dereferences it unchecked.
Probe* probe = nullptr;

// Records each message first, then answers as the current Probe says. One procedure serves all
// dialogs of a test, so nested or parallel dialogs write into the same record.
INT_PTR TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Probe& p = *probe;
  p.messages.push_back(message);
  switch (message) {
    case WM_SETFONT:
      // Once initParam holds a nonzero value, a later WM_SETFONT no longer overwrites the font
      // seen before initialisation.
      if (p.initParam == 0) p.fontBeforeInit = reinterpret_cast<HFONT>(wParam);
      return TRUE;
    case WM_INITDIALOG:
      p.initFocus = wParam;
      p.initParam = lParam;
      // Runs before the possible EndDialog and before the answer goes back, so a test can change
      // the dialog while the first focus is still undecided.
      if (p.onInit) p.onInit(dialog);
      if (p.endOnInit) EndDialog(dialog, 77);
      return p.initAnswer;
    case WM_COMMAND:
      p.commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
      if (p.endOnCommand && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    // This message is one of those whose result is the return value itself, so the brush does not
    // go through DWLP_MSGRESULT.
    case WM_CTLCOLORDLG: return reinterpret_cast<INT_PTR>(p.background);
    default: {
      auto it = p.results.find(message);
      if (it == p.results.end()) return FALSE;
      // The slot is written directly before returning TRUE, because any message handled in between
      // could overwrite it. TRUE alone only says that the message was handled.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, it->second);
      return TRUE;
    }
  }
}

// Gives each test an active, visible owner window and a fresh Probe. Modal tests go through
// RunParagraph with scripted steps, modeless ones through OpenModeless.
class DialogTest : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    // The control classes have to exist before a template is used: a dialog with an unknown
    // control class is not created.
    RegisterTestControls();
    probe = &probe_;
    owner_ = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400);
    SetActiveWindow(owner_);
  }
  void TearDown() override {
    // The dialog goes before the probe pointer is cleared, because destroying it still sends
    // messages to TestDialogProc. A test may have destroyed it already, hence the IsWindow check.
    if (modeless_ != nullptr && IsWindow(modeless_)) DestroyWindow(modeless_);
    probe = nullptr;
    WinapiTest::TearDown();
  }
  INT_PTR RunParagraph(std::vector<std::function<void()>> steps) {
    // The script stays alive for the whole DialogBoxParamW call, which returns only when the
    // dialog has ended, so the steps run inside the modal loop.
    InputScript script(std::move(steps));
    return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kParagraph), owner_, TestDialogProc, 5);
  }
  // Only the latest handle is kept for TearDown, so a test that opens several dialogs has to
  // destroy the earlier ones itself. The parameter 9 is nonzero, as the fontBeforeInit check
  // needs.
  HWND OpenModeless(WORD id, HWND parent = nullptr) {
    modeless_ = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(id), parent != nullptr ? parent : owner_, TestDialogProc, 9);
    return modeless_;
  }
  // A step that checks the state inside the running dialog.
  std::function<void()> Check(std::function<void(HWND)> check) {
    // A modal dialog's handle is not known outside until the call returns, so the step takes the
    // window that is active when it runs.
    return [check] { check(GetActiveWindow()); };
  }
  static int FocusId() { return GetDlgCtrlID(GetFocus()); }

  Probe probe_;
  HWND owner_ = nullptr;
  HWND modeless_ = nullptr;
};

TEST_F(DialogTest, BuildsControlsFromTheTemplateInTheFontsDialogUnits) {
  const HWND dialog = OpenModeless(kParagraph);
  ASSERT_NE(dialog, nullptr);
  char16_t cls[16];
  GetClassNameW(dialog, cls, 16);
  // "#32770" is the system's class name for dialogs.
  EXPECT_EQ(std::u16string(cls), u"#32770");
  EXPECT_EQ(TextOf(dialog), "Paragraph");
  // The font goes to the dialog procedure before WM_INITDIALOG, and to every control.
  const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(probe_.fontBeforeInit, font);
  const auto& m = probe_.messages;
  const auto setFont = std::find(m.begin(), m.end(), WM_SETFONT);
  // Without any WM_SETFONT the first search would stop at end(), whose distance is not below that
  // of any message, so the check fails for a missing message as well as for a late one.
  EXPECT_LT(setFont - m.begin(), std::find(m.begin(), m.end(), WM_INITDIALOG) - m.begin());
  // The dialog procedure comes in after creation: it hears no WM_CREATE.
  EXPECT_EQ(std::count(m.begin(), m.end(), WM_CREATE), 0);
  EXPECT_EQ(probe_.initParam, 9);
  EXPECT_EQ(reinterpret_cast<HWND>(probe_.initFocus), GetDlgItem(dialog, kName));

  // Sizes follow the font: 4 horizontal units per average character width, 8 per line height.
  RECT units{0, 0, 4, 8};
  // MapDialogRect computes x * width / 4 and y * height / 8, so the rectangle 4 by 8 comes back as
  // the base units themselves.
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  EXPECT_GT(units.right, 2);
  EXPECT_GT(units.bottom, 8);
  RECT client;
  GetClientRect(dialog, &client);
  // The template's 200 by 110 units are the size of the client area; caption and borders are added
  // outside it.
  RECT expected{0, 0, 200, 110};
  MapDialogRect(dialog, &expected);
  EXPECT_EQ(client.right, expected.right);
  EXPECT_EQ(client.bottom, expected.bottom);
  RECT edit;
  GetWindowRect(GetDlgItem(dialog, kName), &edit);
  POINT topLeft{edit.left, edit.top};
  // GetWindowRect gives screen coordinates, while the template places controls relative to the
  // dialog's client area.
  ScreenToClient(dialog, &topLeft);
  RECT place{50, 5, 150, 17};
  MapDialogRect(dialog, &place);
  EXPECT_EQ(topLeft.x, place.left);
  EXPECT_EQ(topLeft.y, place.top);
  EXPECT_NEAR(edit.right - edit.left, place.right - place.left, 1);  // sizes are scaled on their own
  // The template places the client area relative to the owner's client area.
  POINT origin{0, 0}, ownerOrigin{0, 0};
  ClientToScreen(dialog, &origin);
  ClientToScreen(owner_, &ownerOrigin);
  RECT at{20, 10, 0, 0};
  MapDialogRect(dialog, &at);
  EXPECT_EQ(origin.x - ownerOrigin.x, at.left);
  EXPECT_EQ(origin.y - ownerOrigin.y, at.top);
  // A dialog without a font of its own measures in the system font's base units.
  const LONG base = GetDialogBaseUnits();
  // This dialog writes into the same probe and sets initParam to 0, so it comes after the checks
  // on the first one. It is not stored in modeless_ and has to be destroyed at the end of the
  // test.
  const HWND plain = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(305), owner_, TestDialogProc, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(SendMessageW(plain, WM_GETFONT, 0, 0), 0);
  RECT systemUnits{0, 0, 4, 8};
  MapDialogRect(plain, &systemUnits);
  // GetDialogBaseUnits packs the horizontal unit in the low word and the vertical one in the high
  // word.
  EXPECT_EQ(systemUnits.right, LOWORD(static_cast<ULONG_PTR>(base)));
  EXPECT_EQ(systemUnits.bottom, HIWORD(static_cast<ULONG_PTR>(base)));
  // Different heights show that the first dialog really measured in its own font and not in the
  // system font.
  EXPECT_NE(systemUnits.bottom, units.bottom);
  DestroyWindow(plain);
}

TEST_F(DialogTest, InitDialogAnswerDecidesTheFirstFocus) {
  struct Case {
    BOOL answer;
    bool focusOnEdit;
  };
  for (const Case c : {Case{TRUE, true}, Case{FALSE, false}}) {
    // Assigning a new Probe keeps the object's address, so the global pointer stays valid and the
    // procedure writes into the cleared record.
    probe_ = Probe{};
    probe_.initAnswer = c.answer;
    // Puts the focus outside the dialog first, so that after the answer FALSE it cannot be on the
    // edit control left over from an earlier round.
    SetFocus(owner_);
    const HWND dialog = OpenModeless(kParagraph);
    ASSERT_NE(dialog, nullptr);
    const HWND edit = GetDlgItem(dialog, kName);
    EXPECT_EQ(GetFocus() == edit, c.focusOnEdit) << "answer " << c.answer;
    // The focused edit's whole text is selected.
    EXPECT_EQ(LastSelection(edit), c.focusOnEdit ? "0,-1" : "") << "answer " << c.answer;
    DestroyWindow(dialog);
  }
}

TEST_F(DialogTest, ModalDialogRunsWithItsOwnerDisabledAndReturnsTheEndValue) {
  bool ownerDisabledInside = false;
  // The owner's state has to be read from a step, since it is enabled again by the time the call
  // returns. Enter is pressed in the edit control and reaches the default button, IDOK.
  const INT_PTR result = RunParagraph({
      Check([&](HWND) { ownerDisabledInside = !IsWindowEnabled(owner_); }),
      Type("Quill"),
      Press(VK_RETURN),
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(ownerDisabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(GetActiveWindow(), owner_);
  EXPECT_EQ(probe_.initParam, 5);
  // The dialog is gone, and with it its state.
  EXPECT_EQ(FindWindowW(u"#32770", nullptr), nullptr);
}

TEST_F(DialogTest, TabAndShiftTabVisitTheVisibleTabStopsInTemplateOrder) {
  std::vector<int> visited;
  auto note = Check([&](HWND) { visited.push_back(FocusId()); });
  // Five Tabs walk from the edit control through all stops and back to it; two Shift+Tabs then go
  // backwards over the same wrap to Cancel and OK.
  RunParagraph({note, Press(VK_TAB), note, Press(VK_TAB), note, Press(VK_TAB), note, Press(VK_TAB), note,
                Press(VK_TAB), note, Press(VK_TAB, {VK_SHIFT}), note, Press(VK_TAB, {VK_SHIFT}), note});
  // The hidden button and the radio buttons without WS_TABSTOP are skipped; the end wraps.
  EXPECT_EQ(visited, (std::vector<int>{kName, kBold, kLeft, IDOK, IDCANCEL, kName, IDCANCEL, IDOK}));
}

TEST_F(DialogTest, ArrowsMoveWithinTheGroupAndCheckRadioButtons) {
  std::vector<std::pair<int, int>> seen;  // focus, checked radio
  auto note = Check([&](HWND d) {
    // 0 stands for no checked button, which is the state before the first arrow key.
    int checked = 0;
    for (int id : {kLeft, kCentre, kRight}) {
      if (IsDlgButtonChecked(d, id) == BST_CHECKED) checked = id;
    }
    seen.emplace_back(FocusId(), checked);
  });
  // Two Tabs reach kLeft without checking it, giving {kLeft, 0}. Right and Down then move forward
  // one button each and check it, the next Down wraps from kRight to kLeft, and Up wraps back to
  // kRight.
  RunParagraph({Press(VK_TAB), Press(VK_TAB), note, Press(VK_RIGHT), note, Press(VK_DOWN), note, Press(VK_DOWN),
                note, Press(VK_UP), note});
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                      {kLeft, 0}, {kCentre, kCentre}, {kRight, kRight}, {kLeft, kLeft}, {kRight, kRight}}));
}

TEST_F(DialogTest, EnterPressesTheFocusedPushButtonOrTheDefaultOne) {
  struct Case {
    const char* what;
    std::vector<std::function<void()>> steps;
    INT_PTR result;
  };
  // Shift+Tab from the edit control wraps to Cancel. WM_CLOSE is posted, so the modal loop picks
  // it up after the step; TestDialogProc leaves it unanswered and it arrives as an IDCANCEL
  // command.
  const std::vector<Case> cases = {
      {"default button", {Press(VK_RETURN)}, IDOK},
      {"focused Cancel", {Press(VK_TAB, {VK_SHIFT}), Press(VK_RETURN)}, IDCANCEL},
      {"escape", {Press(VK_ESCAPE)}, IDCANCEL},
      {"closing the window", {[] { PostMessageW(GetActiveWindow(), WM_CLOSE, 0, 0); }}, IDCANCEL},
  };
  for (const Case& c : cases) {
    probe_ = Probe{};
    EXPECT_EQ(RunParagraph(c.steps), c.result) << c.what;
    ASSERT_FALSE(probe_.commands.empty()) << c.what;
    // Only the last command counts, so notifications sent earlier by other controls do not disturb
    // the comparison.
    EXPECT_EQ(probe_.commands.back(), std::make_pair(static_cast<int>(c.result), BN_CLICKED)) << c.what;
  }
}

TEST_F(DialogTest, DefaultButtonLookFollowsTheFocusAmongPushButtons) {
  auto types = [](HWND d) {
    // The button type sits in the low bits of the style, next to flags such as WS_TABSTOP in the
    // rest, so it is masked out before comparing.
    auto type = [d](int id) { return static_cast<DWORD>(GetWindowLongW(GetDlgItem(d, id), GWL_STYLE)) & BS_TYPEMASK; };
    return std::make_pair(type(IDOK), type(IDCANCEL));
  };
  std::vector<std::pair<DWORD, DWORD>> seen;
  std::vector<LRESULT> defIds;
  auto note = Check([&](HWND d) {
    seen.push_back(types(d));
    defIds.push_back(SendMessageW(d, DM_GETDEFID, 0, 0));
  });
  // Cancel takes the default look while it has the focus, and the look returns to OK when Tab
  // wraps to the edit control. DM_SETDEFID then moves it to Cancel without any change of focus.
  RunParagraph({note, Press(VK_TAB, {VK_SHIFT}), note, Press(VK_TAB), note,
                [] { SendMessageW(GetActiveWindow(), DM_SETDEFID, IDCANCEL, 0); }, note, Press(VK_ESCAPE)});
  using P = std::pair<DWORD, DWORD>;
  EXPECT_EQ(seen, (std::vector<P>{{BS_DEFPUSHBUTTON, BS_PUSHBUTTON},
                                  {BS_PUSHBUTTON, BS_DEFPUSHBUTTON},
                                  {BS_DEFPUSHBUTTON, BS_PUSHBUTTON},
                                  {BS_PUSHBUTTON, BS_DEFPUSHBUTTON}}));
  // DM_GETDEFID answers with the id in the low word and DC_HASDEFID in the high word.
  EXPECT_EQ(defIds.front(), MAKELONG(IDOK, DC_HASDEFID));
  EXPECT_EQ(defIds.back(), MAKELONG(IDCANCEL, DC_HASDEFID));
}

TEST_F(DialogTest, EnterWithoutDefaultButtonSendsIdOkAndSkipsADisabledDefault) {
  // Keeps the dialog open after the first IDOK so that a second Enter can be tried. The last step
  // has to end it explicitly.
  probe_.endOnCommand = false;
  probe_.onInit = [](HWND d) { SendMessageW(d, DM_SETDEFID, 0, 0); };
  RunParagraph({Press(VK_RETURN), [] { EnableWindow(GetDlgItem(GetActiveWindow(), IDOK), FALSE); },
                Press(VK_RETURN), [] { EndDialog(GetActiveWindow(), 3); }});
  // Without a default id Enter still means IDOK; once the OK button is disabled, nothing.
  EXPECT_EQ(probe_.commands, (std::vector<std::pair<int, WORD>>{{IDOK, BN_CLICKED}}));
}

TEST_F(DialogTest, MnemonicsClickButtonsAndFocusTheControlAfterALabel) {
  std::vector<std::string> seen;
  auto note = Check([&](HWND d) {
    // One string holds the focus and the state of three controls, so a step that changes more than
    // it should is noticed too.
    seen.push_back(std::to_string(FocusId()) + " bold=" + std::to_string(IsDlgButtonChecked(d, kBold)) +
                   " centre=" + std::to_string(IsDlgButtonChecked(d, kCentre)) + " name=" +
                   TextOf(GetDlgItem(d, kName)));
  });
  RunParagraph({Press('B', {VK_MENU}), note,  // Alt+B: the check box, focused and clicked
                Press('C'), note,             // a plain letter on a check box: the radio button
                Press('N', {VK_MENU}), note,  // Alt+N: the label gives the focus to the edit
                Type("c"), note,              // in the edit the letter is text
                Press(VK_ESCAPE)});
  EXPECT_EQ(seen, (std::vector<std::string>{"12 bold=1 centre=0 name=", "14 bold=1 centre=1 name=",
                                            "11 bold=1 centre=1 name=", "11 bold=1 centre=1 name=c"}));
}

// A control that keeps the keys its WM_GETDLGCODE answer names, and logs the keys it gets.
std::vector<WPARAM>* keysSeen = nullptr;
// The answer to WM_GETDLGCODE is read from the window's user data, which lets one control play a
// different kind of control in each case. Keys are logged only while keysSeen is set.
LRESULT WantingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return static_cast<LRESULT>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_KEYDOWN && keysSeen != nullptr) keysSeen->push_back(wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(DialogTest, ControlsKeepTheKeysTheirDialogCodeAsksFor) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WantingProc;
  wc.lpszClassName = u"TestWanting";
  RegisterClassExW(&wc);
  // Enter and Escape in some cases send IDOK or IDCANCEL; the dialog has to survive them for the
  // cases that follow.
  probe_.endOnCommand = false;
  const HWND dialog = OpenModeless(kParagraph);
  // For a child window the menu argument carries the control id, here 90.
  const HWND control = CreateWindowExW(0, u"TestWanting", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10,
                                       dialog, reinterpret_cast<HMENU>(90), nullptr, nullptr);
  struct Case {
    LRESULT code;
    WPARAM key;
    bool controlGetsIt;
  };
  // The pairs mark the limits of each flag: DLGC_WANTARROWS does not cover Tab and DLGC_WANTCHARS
  // does not cover Enter, while DLGC_WANTALLKEYS covers Enter and Escape.
  const Case cases[] = {
      {0, VK_TAB, false},
      {DLGC_WANTTAB, VK_TAB, true},
      {DLGC_WANTARROWS, VK_TAB, false},
      {DLGC_WANTARROWS, VK_DOWN, true},
      {0, VK_DOWN, false},
      {DLGC_WANTALLKEYS, VK_RETURN, true},
      {DLGC_WANTALLKEYS, VK_ESCAPE, true},
      {DLGC_WANTCHARS, VK_RETURN, false},
      {0, VK_ESCAPE, false},
  };
  for (const Case& c : cases) {
    SetWindowLongPtrW(control, GWLP_USERDATA, c.code);
    // Needed in each round, because a key left to the dialog may have moved the focus in the round
    // before.
    SetFocus(control);
    probe_.commands.clear();
    std::vector<WPARAM> keys;
    keysSeen = &keys;
    // The message is built by hand and handed over directly, so no queue or loop is involved. The
    // 1 is a repeat count of one.
    MSG msg{control, WM_KEYDOWN, c.key, 1, 0, {}};
    // TRUE in both outcomes: IsDialogMessageW either acts on the key or dispatches it to the
    // control itself, and the caller must not dispatch it again.
    EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
    keysSeen = nullptr;
    const bool got = !keys.empty();
    EXPECT_EQ(got, c.controlGetsIt) << "code " << c.code << " key " << c.key;
    // A key the control leaves to the dialog moves the focus or sends a command.
    if (!c.controlGetsIt) {
      EXPECT_TRUE(GetFocus() != control || !probe_.commands.empty()) << "key " << c.key;
    }
  }
  // Messages for other windows are not the dialog's.
  MSG other{owner_, WM_KEYDOWN, VK_TAB, 1, 0, {}};
  EXPECT_FALSE(IsDialogMessageW(dialog, &other));
}

TEST_F(DialogTest, HeadlessLoopWithNothingMoreToComeCancels) {
  struct Case {
    bool dialogEnds;
  };
  for (const Case c : {Case{true}, Case{false}}) {
    probe_ = Probe{};
    probe_.endOnCommand = c.dialogEnds;
    // With an empty script no key ends the dialog. When dialogEnds is false the procedure never
    // calls EndDialog, so the loop itself has to return IDCANCEL.
    EXPECT_EQ(RunParagraph({}), IDCANCEL) << c.dialogEnds;
    EXPECT_TRUE(IsWindowEnabled(owner_));
  }
}

TEST_F(DialogTest, NestedDialogsKeepTheirOwnersDisabledUntilTheirOwnEnd) {
  INT_PTR inner = 0;
  HWND outer = nullptr;
  std::vector<std::string> seen;
  auto note = [&](const char* when) {
    // The text pointer is captured by value because the parameter is gone when the step runs; the
    // locals of the test outlive the modal call and can be captured by reference.
    return [&, when] {
      seen.push_back(std::string(when) + " frame=" + (IsWindowEnabled(owner_) ? "on" : "off") +
                     " outer=" + (IsWindowEnabled(outer) ? "on" : "off") + " active=" +
                     (GetActiveWindow() == outer ? "outer" : GetActiveWindow() == owner_ ? "frame" : "inner"));
    };
  };
  const INT_PTR result = RunParagraph({
      [&] {
        // Has to be stored before the inner call, which blocks this step until the inner dialog
        // ends. The inner loop therefore runs the steps up to Escape, and the outer loop the rest.
        outer = GetActiveWindow();
        inner = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kHost), outer, TestDialogProc, 0);
      },
      note("inner"),  // run by the inner dialog's loop
      Press(VK_ESCAPE),
      note("outer"),
      Press(VK_RETURN),
  });
  EXPECT_EQ(inner, IDCANCEL);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(seen, (std::vector<std::string>{"inner frame=off outer=off active=inner",
                                            "outer frame=off outer=on active=outer"}));
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(GetActiveWindow(), owner_);
}

TEST_F(DialogTest, OwnerComesBackWhenTheDialogIsDestroyedInsteadOfEnded) {
  // Neither a command nor the step calls EndDialog here, so the owner has to be enabled again
  // through the destruction alone.
  probe_.endOnCommand = false;
  RunParagraph({[] { DestroyWindow(GetActiveWindow()); }});
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(DialogTest, AFailureInsideTheModalLoopTakesTheDialogAndGivesBackTheOwner) {
  // The second round also leaves the mouse capture on a control of the dialog, which must be
  // released when the exception takes the window away.
  for (const bool capture : {false, true}) {
    bool failed = false;
    try {
      RunParagraph({[capture] {
        if (capture) SetCapture(GetDlgItem(GetActiveWindow(), kName));
        throw std::runtime_error("failure inside the dialog");
      }});
    } catch (const std::runtime_error&) {
      failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(IsWindowEnabled(owner_)) << "capture " << capture;
    EXPECT_EQ(FindWindowW(u"#32770", nullptr), nullptr) << "capture " << capture;
    EXPECT_EQ(GetCapture(), nullptr) << "capture " << capture;
  }
  // Dialogs run as before.
  EXPECT_EQ(RunParagraph({Press(VK_RETURN)}), IDOK);
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(DialogTest, EndDialogDuringInitReturnsAtOnceWithoutDisablingTheOwner) {
  probe_.endOnInit = true;
  // 77 is the value TestDialogProc gives to EndDialog in WM_INITDIALOG. A loop that merely ran out
  // of input would have returned IDCANCEL.
  EXPECT_EQ(RunParagraph({}), 77);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(FindWindowW(u"#32770", nullptr), nullptr);
}

TEST_F(DialogTest, MissingTemplatesAndControlClassesFail) {
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(999), owner_, TestDialogProc, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // One control that cannot be created makes the whole dialog fail with -1, and the owner must not
  // stay disabled after it.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kMissingClass), owner_, TestDialogProc, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  // A template by address must be one of the program's resources: its length is known there.
  const BYTE stray[32] = {};
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(stray), owner_, TestDialogProc, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(DialogTest, NarrowCallsTakeNumbersAndUtf8Names) {
  // A name of the form "#300" is read as the decimal resource number, so this is the same template
  // as kParagraph.
  modeless_ = CreateDialogParamA(nullptr, "#300", owner_, TestDialogProc, 0);
  ASSERT_NE(modeless_, nullptr);
  EXPECT_EQ(TextOf(modeless_), "Paragraph");
  InputScript script({Press(VK_ESCAPE)});
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kParagraph), owner_, TestDialogProc, 0), IDCANCEL);
  EXPECT_EQ(DialogBoxParamA(nullptr, "NoSuchDialog", owner_, TestDialogProc, 0), -1);
}

// Stand-ins for the predefined classes, recording what CreateWindowEx gave them.
struct Created {
  std::u16string text;
  // The whole block from the template, including the size word at its start.
  std::vector<BYTE> creation;
};
// Set only around the creation call, so controls created at other times are not recorded.
std::map<int, Created>* created = nullptr;

LRESULT RecordingControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE && created != nullptr) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    Created c;
    if (IS_INTRESOURCE(cs->lpszName)) {
      // Adds the number to '0', which gives a readable digit only for 0 to 9: resource 7 becomes
      // "resource 7". A null name also counts as a resource number and would read as 0.
      c.text = u"resource " + std::u16string(1, static_cast<char16_t>(u'0' + reinterpret_cast<ULONG_PTR>(cs->lpszName)));
    } else {
      c.text = cs->lpszName;
    }
    if (cs->lpCreateParams != nullptr) {
      const auto* p = static_cast<const BYTE*>(cs->lpCreateParams);
      // The first two bytes are the size of the block, low byte first and counting themselves. For
      // 4, 0, 0xAB, 0xCD that is 4 | 0 << 8 = 4, so all four bytes are copied.
      c.creation.assign(p, p + (p[0] | (p[1] << 8)));
    }
    (*created)[GetDlgCtrlID(hwnd)] = c;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(DialogTest, IndirectTemplateNamesControlsByClassNumberWithTheirCreationData) {
  for (const char16_t* name : {u"BUTTON", u"STATIC"}) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingControlProc;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
  }
  std::map<int, Created> seen;
  created = &seen;
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(304), u"DLGBYTES");
  ASSERT_NE(resource, nullptr);
  // The pointer leads into the program's own resource data, as CreateDialogIndirectParamW requires
  // here; a copy in a local buffer would be refused.
  const auto* bytes = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(nullptr, resource)));
  modeless_ = CreateDialogIndirectParamW(nullptr, bytes, owner_, TestDialogProc, 0);
  created = nullptr;
  ASSERT_NE(modeless_, nullptr);
  char16_t cls[16];
  GetClassNameW(GetDlgItem(modeless_, 61), cls, 16);
  EXPECT_EQ(std::u16string(cls), u"BUTTON");
  GetClassNameW(GetDlgItem(modeless_, 62), cls, 16);
  EXPECT_EQ(std::u16string(cls), u"STATIC");
  EXPECT_EQ(seen[61].text, u"Go");
  EXPECT_TRUE(seen[61].creation.empty());
  // A resource number as text arrives as MAKEINTRESOURCE; creation data with its size.
  EXPECT_EQ(seen[62].text, u"resource 7");
  EXPECT_EQ(seen[62].creation, (std::vector<BYTE>{4, 0, 0xAB, 0xCD}));
}

TEST_F(DialogTest, SlotsCarryTheMessageResultAndTheUsersValue) {
  const HWND dialog = OpenModeless(kParagraph);
  probe_.results[WM_USER + 7] = 1234;
  // The sender gets the value from DWLP_MSGRESULT, not the TRUE the procedure returned. The next
  // message has no entry in results and falls through to 0.
  EXPECT_EQ(SendMessageW(dialog, WM_USER + 7, 0, 0), 1234);
  EXPECT_EQ(SendMessageW(dialog, WM_USER + 8, 0, 0), 0);
  SetWindowLongPtrW(dialog, DWLP_USER, 42);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 42);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&TestDialogProc));
}

TEST_F(DialogTest, BackgroundComesFromWmCtlColorDlg) {
  const HWND dialog = OpenModeless(kParagraph);
  ShowWindow(dialog, SW_SHOW);
  // The face colour comes last, with a null brush, so the probe no longer holds a deleted brush
  // when the test ends.
  for (COLORREF colour : {RGB(200, 10, 10), GetSysColor(COLOR_BTNFACE)}) {
    HBRUSH brush = colour == GetSysColor(COLOR_BTNFACE) ? nullptr : CreateSolidBrush(colour);
    probe_.background = brush;
    InvalidateRect(dialog, nullptr, TRUE);
    // Paints at once, so the pixel can be read in the next line without running a message loop.
    UpdateWindow(dialog);
    EXPECT_EQ(hl::PixelAt(dialog, 1, 1), colour);
    if (brush != nullptr) DeleteObject(brush);
  }
}

TEST_F(DialogTest, PagesWithControlParentTakePartInTabOrder) {
  const HWND host = OpenModeless(kHost);
  ASSERT_NE(host, nullptr);
  // The host stays in modeless_ for TearDown; the page is created inside it as a dialog of its
  // own.
  const HWND page = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kPage), host, TestDialogProc, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  // A page that comes up visible takes the focus to its first control.
  const HWND pageEdit = GetDlgItem(page, 31);
  EXPECT_EQ(GetFocus(), pageEdit);
  // The tab ring is 41, IDOK, 31 and back to 41. The page was created after the host's own
  // controls, so its edit control comes last.
  EXPECT_EQ(GetNextDlgTabItem(host, GetDlgItem(host, 41), FALSE), GetDlgItem(host, IDOK));
  EXPECT_EQ(GetNextDlgTabItem(host, GetDlgItem(host, IDOK), FALSE), pageEdit);
  EXPECT_EQ(GetNextDlgTabItem(host, pageEdit, FALSE), GetDlgItem(host, 41));
  // Without a starting control, going backwards yields the last stop of the ring.
  EXPECT_EQ(GetNextDlgTabItem(host, nullptr, TRUE), pageEdit);
  // WM_NEXTDLGCTL moves the same way; with a handle it goes to that control.
  SendMessageW(host, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(host, IDOK)), TRUE);
  EXPECT_EQ(FocusId(), IDOK);
  // With a lParam of FALSE the wParam is a direction: 0 moves to the next stop, nonzero to the
  // previous one.
  SendMessageW(host, WM_NEXTDLGCTL, 0, FALSE);
  EXPECT_EQ(GetFocus(), pageEdit);
  SendMessageW(host, WM_NEXTDLGCTL, 1, FALSE);
  EXPECT_EQ(FocusId(), IDOK);
  // DS_CENTER puts the dialog in the middle of the screen.
  RECT r;
  GetWindowRect(host, &r);
  EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 8);
}

TEST_F(DialogTest, ItemHelpersReadNumbersAndSetCheckStates) {
  const HWND dialog = OpenModeless(kParagraph);
  struct Case {
    const char16_t* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  };
  // Surrounding blanks are accepted, trailing letters and a lone sign are not. The limits are
  // tested on both sides: 4294967295 fits unsigned and 4294967296 does not; signed, -2147483648
  // fits and 2147483648 is one too large. Failures give 0.
  const Case cases[] = {
      {u" 42 ", FALSE, TRUE, 42},           {u"-7", TRUE, TRUE, static_cast<UINT>(-7)},
      {u"-7", FALSE, FALSE, 0},             {u"4294967295", FALSE, TRUE, 4294967295u},
      {u"4294967296", FALSE, FALSE, 0},     {u"2147483648", TRUE, FALSE, 0},
      {u"-2147483648", TRUE, TRUE, 0x80000000u}, {u"12a", FALSE, FALSE, 0},
      {u"", FALSE, FALSE, 0},               {u"-", TRUE, FALSE, 0},
  };
  for (const Case& c : cases) {
    SetDlgItemTextW(dialog, kName, c.text);
    // -1 is neither TRUE nor FALSE, so the comparison below fails if the call does not write the
    // flag.
    BOOL ok = -1;
    EXPECT_EQ(GetDlgItemInt(dialog, kName, &ok, c.isSigned), c.value) << TextOf(GetDlgItem(dialog, kName));
    EXPECT_EQ(ok, c.ok) << TextOf(GetDlgItem(dialog, kName));
  }
  SetDlgItemInt(dialog, kName, static_cast<UINT>(-15), TRUE);
  EXPECT_EQ(TextOf(GetDlgItem(dialog, kName)), "-15");
  // The same bits read as unsigned: 4294967296 - 15 = 4294967281.
  SetDlgItemInt(dialog, kName, static_cast<UINT>(-15), FALSE);
  EXPECT_EQ(TextOf(GetDlgItem(dialog, kName)), "4294967281");

  CheckRadioButton(dialog, kLeft, kRight, kRight);
  // The second call has to clear kRight as well as check kCentre, which a single call could not
  // show.
  CheckRadioButton(dialog, kLeft, kRight, kCentre);
  EXPECT_EQ(IsDlgButtonChecked(dialog, kLeft), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, kCentre), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, kRight), BST_UNCHECKED);
  EXPECT_TRUE(CheckDlgButton(dialog, kBold, BST_CHECKED));
  EXPECT_EQ(SendDlgItemMessageW(dialog, kBold, BM_GETCHECK, 0, 0), BST_CHECKED);
  // An id without a control is reported as FALSE, and a message sent to it yields 0.
  EXPECT_FALSE(CheckDlgButton(dialog, 999, BST_CHECKED));
  EXPECT_EQ(SendDlgItemMessageW(dialog, 999, BM_GETCHECK, 0, 0), 0);
}

}  // namespace
