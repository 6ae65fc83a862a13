// The EDIT control driven as a user and a program drive it: typing and selecting by keys and
// mouse, limits, notifications, password and read-only fields, lines of a multi-line control,
// scrolling, and a wrapping procedure that sees every message.
#include <array>

#include "bytes/utf.h"
#include "winapi/caret.h"
#include "winapi/clipboard.h"
#include "winapi/controls.h"
#include "winapi/gdi.h"
#include "winapi/memory_stream.h"
#include "winapi_test_support.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;
using Strings = std::vector<std::string>;

// Controls made by MakeEdit share this id, so codes_ mixes their notifications without telling
// which control sent them.
constexpr int kEditId = 7;

// Each test gets a fresh parent window and puts its controls inside it. Type and Press send keys
// and then run the message loop until idle, so a check that follows them sees the finished result;
// Text, Sel and PosOf read the state back through messages. A test that installs its own
// WM_COMMAND handler replaces the one from SetUp, and codes_ stops filling.
class Edit : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    parent_ = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    // Every notification the parent hears, in order.
    rec().anyWindow[WM_COMMAND] = [this](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
      if (LOWORD(wParam) == kEditId) codes_.push_back(HIWORD(wParam));
      return 0;
    };
  }

  // Resetting the layer drops windows without messages: destroy them so that each control
  // frees its state.
  void TearDown() override {
    // Children are destroyed with their parent, so this one call covers the controls a test left
    // behind.
    DestroyWindow(parent_);
    WinapiTest::TearDown();
  }

  // The style is added to WS_CHILD and WS_VISIBLE. Unless a test passes `top`, controls share one
  // place and overlap, which matters to tests that use the mouse or read pixels.
  HWND MakeEdit(DWORD style, const char16_t* text = u"", int width = 200, int height = 24, int top = 10) {
    HWND e = CreateWindowExW(0, u"EDIT", text, WS_CHILD | WS_VISIBLE | style, 10, top, width, height, parent_,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), nullptr, nullptr);
    EXPECT_NE(e, nullptr);
    // Lets pending messages and paints finish, so that what a test records later comes from its
    // own actions.
    hl::RunUntilIdle();
    return e;
  }

  static std::string Text(HWND e) {
    // One unit more than the length, for the terminator that GetWindowTextW writes; the count it
    // returns leaves the terminator out.
    std::u16string buffer(static_cast<std::size_t>(GetWindowTextLengthOf(e)) + 1, u'\0');
    const int n = GetWindowTextW(e, buffer.data(), static_cast<int>(buffer.size()));
    return bytes::Utf16ToUtf8(std::u16string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  static int GetWindowTextLengthOf(HWND e) { return static_cast<int>(SendMessageW(e, WM_GETTEXTLENGTH, 0, 0)); }

  static std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD start = 0, end = 0;
    // Asks through the two pointers because the packed return value has just 16 bits for each end.
    // The result is ordered, so it does not tell at which end the caret is.
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  // Types ASCII text through the keyboard, as key presses.
  static void Type(std::string_view text) {
    for (char c : text) {
      // Stays 0 for a character without a mapping, which the assertion below reports.
      int vk = 0;
      bool shift = false;
      // Virtual key codes of letters are the uppercase ASCII codes: 'c' becomes 'C', pressed
      // without Shift.
      if (c >= 'a' && c <= 'z') vk = c - 'a' + 'A';
      if (c >= 'A' && c <= 'Z') vk = c, shift = true;
      if (c >= '0' && c <= '9') vk = c;
      if (c == ' ') vk = VK_SPACE;
      if (c == '-') vk = VK_OEM_MINUS;
      if (c == '.') vk = VK_OEM_PERIOD;
      if (c == '\n') vk = VK_RETURN;
      // A fatal assertion returns from this helper alone; the calling test goes on with the rest
      // of its text untyped.
      ASSERT_NE(vk, 0) << "no key for " << c;
      if (shift) hl::KeyDown(VK_SHIFT);
      hl::PressKey(vk);
      if (shift) hl::KeyUp(VK_SHIFT);
    }
    // The messages are run once, after the last key, and not between characters.
    hl::RunUntilIdle();
  }

  // Presses a key with modifiers held.
  static void Press(int vk, bool ctrl = false, bool shift = false) {
    // Modifiers go down before the key and come up after it in reverse order, so none stays held
    // for the next step.
    if (ctrl) hl::KeyDown(VK_CONTROL);
    if (shift) hl::KeyDown(VK_SHIFT);
    hl::PressKey(vk);
    if (shift) hl::KeyUp(VK_SHIFT);
    if (ctrl) hl::KeyUp(VK_CONTROL);
    hl::RunUntilIdle();
  }

  static POINT PosOf(HWND e, std::size_t index) {
    const auto packed = static_cast<DWORD>(SendMessageW(e, EM_POSFROMCHAR, index, 0));
    // The casts to SHORT keep the sign for characters scrolled out to the left or top: an x of -12
    // comes packed as 0xFFF4 and would otherwise read as 65524.
    return POINT{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))};
  }

  HWND parent_ = nullptr;
  std::vector<WORD> codes_;
};

TEST_F(Edit, TypingInsertsAtTheCaretAndReplacesTheSelection) {
  HWND e = MakeEdit(ES_AUTOHSCROLL);
  SetFocus(e);
  Type("Hello");
  EXPECT_EQ(Text(e), "Hello");
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{5}, DWORD{5}));
  Press(VK_HOME);
  // Two steps from 0 select "He", so the "J" typed next leaves "Jllo".
  Press(VK_RIGHT, false, true);
  Press(VK_RIGHT, false, true);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{2}));
  Type("J");
  EXPECT_EQ(Text(e), "Jllo");
  EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), TRUE);
  std::array<WCHAR, 16> name{};
  GetClassNameW(e, name.data(), static_cast<int>(name.size()));
  // The class was named "EDIT" at creation but reports its registered spelling, and the lookup
  // below ignores case.
  EXPECT_EQ(std::u16string(name.data()), u"Edit");
  EXPECT_EQ(FindWindowExW(parent_, nullptr, u"edit", nullptr), e);
}

TEST_F(Edit, KeysMoveSelectAndDelete) {
  struct Step {
    int vk;
    bool ctrl, shift;
  };
  // `caret` is where the case starts; `start` and `end` are the selection expected afterwards,
  // equal when just a caret is left.
  struct Case {
    const char* name;
    std::size_t caret;
    std::vector<Step> keys;
    const char* text;
    DWORD start, end;
  };
  // The words begin at 0, 4 and 8 and the length is 13. Ctrl+Left from 5 thus stops at 4 and then
  // at 0, and two Ctrl+Right from 1 stop at 4 and then 8. Ctrl+Backspace at 7 removes "two" but
  // neither blank beside it, which leaves two blanks in a row and the caret at 4.
  const char* initial = "one two three";
  const std::vector<Case> cases = {
      {"Left", 5, {{VK_LEFT, false, false}}, initial, 4, 4},
      {"Ctrl+Left", 5, {{VK_LEFT, true, false}}, initial, 4, 4},
      {"Ctrl+Left twice", 5, {{VK_LEFT, true, false}, {VK_LEFT, true, false}}, initial, 0, 0},
      {"Ctrl+Right", 1, {{VK_RIGHT, true, false}}, initial, 4, 4},
      {"Ctrl+Shift+Right", 1, {{VK_RIGHT, true, true}, {VK_RIGHT, true, true}}, initial, 1, 8},
      {"Shift+End", 4, {{VK_END, false, true}}, initial, 4, 13},
      {"Shift+Home", 4, {{VK_HOME, false, true}}, initial, 0, 4},
      {"Ctrl+End", 0, {{VK_END, true, false}}, initial, 13, 13},
      {"Ctrl+A", 3, {{'A', true, false}}, initial, 0, 13},
      {"Backspace", 4, {{VK_BACK, false, false}}, "onetwo three", 3, 3},
      {"Delete", 3, {{VK_DELETE, false, false}}, "onetwo three", 3, 3},
      {"Ctrl+Backspace", 7, {{VK_BACK, true, false}}, "one  three", 4, 4},
      {"Shift+Left then Delete", 7, {{VK_LEFT, false, true}, {VK_LEFT, false, true}, {VK_DELETE, false, false}},
       "one t three", 5, 5},
      {"Left collapses a selection", 7, {{VK_LEFT, false, true}, {VK_LEFT, false, true}, {VK_RIGHT, false, false}},
       initial, 7, 7},
  };
  // Each case has its own control, so text, selection and undo state do not carry over to the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND e = MakeEdit(ES_AUTOHSCROLL, u"one two three");
    SetFocus(e);
    // An empty selection places the caret.
    SendMessageW(e, EM_SETSEL, c.caret, c.caret);
    for (const auto& k : c.keys) Press(k.vk, k.ctrl, k.shift);
    EXPECT_EQ(Text(e), c.text);
    EXPECT_EQ(Sel(e), std::make_pair(c.start, c.end));
    DestroyWindow(e);
  }
}

TEST_F(Edit, MouseClickDragShiftClickAndDoubleClick) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, u"alpha beta gamma");
  const POINT p3 = PosOf(e, 3);
  const POINT p8 = PosOf(e, 8);
  // One pixel right of the character's left edge falls in its left half, so the caret goes before
  // character 3 and not after it. The 4 pixels down bring the point inside the line.
  hl::Click(e, p3.x + 1, p3.y + 4);
  hl::RunUntilIdle();
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{3}, DWORD{3}));
  POINT caret{};
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, p3.x);

  hl::AdvanceClock(1000);  // not a double click
  // Press, move and release are separate calls here because the selection has to follow the mouse
  // while the button is down.
  hl::MoveMouse(e, p3.x + 1, p3.y + 4);
  hl::PressButton();
  hl::MoveMouse(e, p8.x + 1, p8.y + 4);
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{3}, DWORD{8}));

  hl::AdvanceClock(1000);
  hl::KeyDown(VK_SHIFT);
  hl::Click(e, PosOf(e, 1).x + 1, p3.y + 4);
  hl::KeyUp(VK_SHIFT);
  hl::RunUntilIdle();
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{1}, DWORD{3}));  // the anchor stays at 3

  hl::AdvanceClock(1000);
  // Both clicks fall at the same place with no clock advance between them, which makes them a
  // double click. Index 8 lies inside "beta", which starts at 6; the end of 11 is exclusive and
  // takes in the blank at 10.
  hl::Click(e, p8.x + 1, p8.y + 4);
  hl::Click(e, p8.x + 1, p8.y + 4);
  hl::RunUntilIdle();
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{6}, DWORD{11}));  // "beta " with its blank
}

TEST_F(Edit, LimitCutsTypingAndPastingWithMaxText) {
  HWND e = MakeEdit(ES_AUTOHSCROLL);
  SendMessageW(e, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 3);
  SetFocus(e);
  codes_.clear();
  // Three characters fit and the fourth is refused, which accounts for the single EN_MAXTEXT.
  Type("abcd");
  EXPECT_EQ(Text(e), "abc");
  EXPECT_EQ(std::count(codes_.begin(), codes_.end(), EN_MAXTEXT), 1);
  // The text is full, so nothing of "xyz" fits at position 1: the text stays as it was and a
  // second EN_MAXTEXT arrives.
  SendMessageW(e, EM_SETSEL, 1, 1);
  SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"xyz"));
  EXPECT_EQ(Text(e), "abc");
  EXPECT_EQ(std::count(codes_.begin(), codes_.end(), EN_MAXTEXT), 2);
  SetWindowTextW(e, u"longer text");  // the limit binds the user, not the program
  EXPECT_EQ(Text(e), "longer text");
  // A limit of 0 asks for the largest one, which for a single-line control is 0x7FFFFFFE.
  SendMessageW(e, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

// A wrapping procedure that logs the control's paints among the parent's notifications.
std::vector<std::string>* gLog = nullptr;
// The procedure that was in place before the wrapper. A window procedure gets no user pointer, so
// this has to live outside the test.
WNDPROC gLoggedProc = nullptr;
LRESULT CALLBACK PaintLoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && gLog != nullptr) gLog->push_back("paint");
  // The paint is logged first and then passed on; the control has to handle it, or its update
  // region stays invalid and WM_PAINT keeps coming.
  return CallWindowProcW(gLoggedProc, hwnd, message, wParam, lParam);
}

TEST_F(Edit, UpdateComesBeforeTheRepaintAndChangeAfterIt) {
  HWND e = MakeEdit(ES_AUTOHSCROLL);
  SetFocus(e);
  // Finishes the repaint caused by the focus change before logging starts, so the one "paint" in
  // the log belongs to the typed character.
  hl::RunUntilIdle();
  std::vector<std::string> seen;
  gLog = &seen;
  gLoggedProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintLoggingProc)));
  // Takes the place of the fixture's handler. The text is read inside the notification, which
  // shows that it has already changed when EN_UPDATE arrives.
  rec().anyWindow[WM_COMMAND] = [&](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
    const auto edit = reinterpret_cast<HWND>(lParam);
    if (HIWORD(wParam) == EN_UPDATE) seen.push_back("update:" + Text(edit));
    if (HIWORD(wParam) == EN_CHANGE) seen.push_back("change:" + Text(edit));
    return 0;
  };
  Type("a");
  // The control lives until TearDown, when `seen` is gone, so a later paint must not reach the
  // log.
  gLog = nullptr;
  EXPECT_EQ(seen, (Strings{"update:a", "paint", "change:a"}));
}

TEST_F(Edit, AFilterOnUpdateMayRewriteTheText) {
  // As a number field does: on EN_UPDATE, keep only digits and put the caret back.
  HWND e = MakeEdit(ES_AUTOHSCROLL);
  bool inside = false;
  rec().anyWindow[WM_COMMAND] = [&](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
    const auto edit = reinterpret_cast<HWND>(lParam);
    // SetWindowTextW below can raise EN_UPDATE itself; without the flag the handler would enter
    // itself while still rewriting the text.
    if (HIWORD(wParam) != EN_UPDATE || inside) return 0;
    inside = true;
    std::string t = Text(edit), digits;
    for (char c : t) {
      if (c >= '0' && c <= '9') digits += c;
    }
    // For "1a" the digits are "1", so the text is replaced. Replacing it moves the caret to the
    // start, and without the EM_SETSEL the next key would give "21" and not "12".
    if (digits != t) {
      SetWindowTextW(edit, bytes::Utf8ToUtf16(digits).c_str());
      SendMessageW(edit, EM_SETSEL, digits.size(), digits.size());
    }
    inside = false;
    return 0;
  };
  SetFocus(e);
  Type("1a2");
  EXPECT_EQ(Text(e), "12");
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{2}, DWORD{2}));
}

TEST_F(Edit, AParentMayDestroyTheControlFromANotification) {
  for (WORD code : {EN_UPDATE, EN_CHANGE, EN_MAXTEXT}) {
    SCOPED_TRACE(code);
    HWND e = MakeEdit(ES_AUTOHSCROLL);
    // With a limit of 1, typing "ab" can raise each of the three codes: "a" brings EN_UPDATE and
    // EN_CHANGE, and "b" brings EN_MAXTEXT.
    SendMessageW(e, EM_LIMITTEXT, 1, 0);
    rec().anyWindow[WM_COMMAND] = [code](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
      // The window goes away while its own procedure is still waiting for the parent's answer, so
      // the control must not use its state once the notification returns.
      if (HIWORD(wParam) == code) DestroyWindow(reinterpret_cast<HWND>(lParam));
      return 0;
    };
    SetFocus(e);
    Type("ab");
    EXPECT_FALSE(IsWindow(e));
  }
}

// The clipboard's text, or "(none)".
std::string ClipboardText() {
  std::string out = "(none)";
  // A different answer from "(none)", so that a clipboard left open elsewhere does not pass for an
  // empty one.
  if (!OpenClipboard(nullptr)) return "(not open)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    const auto* units = static_cast<const char16_t*>(GlobalLock(data));
    // The view is bounded by the block's size, since the data may have no terminator. In that case
    // find returns npos and substr takes the whole block; otherwise the text ends at the first
    // null.
    const std::u16string_view block(units, GlobalSize(data) / sizeof(char16_t));
    out = bytes::Utf16ToUtf8(block.substr(0, block.find(u'\0')));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return out;
}

// Puts `units` on the clipboard as they are: no terminator is added.
void PutOnClipboard(std::u16string_view units) {
  // The clipboard takes movable memory, which has to be locked before it is written. Leaving out
  // the terminator makes a reader depend on the block's size.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, units.size() * sizeof(char16_t));
  std::copy(units.begin(), units.end(), static_cast<char16_t*>(GlobalLock(block)));
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Once this succeeds the system owns the block, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

TEST_F(Edit, CopyAndPasteRoundTripWithCrLfLineBreaks) {
  // The break is given as a lone line feed, while the copied text is expected with a carriage
  // return before it.
  HWND source = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, u"one\ntwo", 200, 60);
  HWND single = MakeEdit(ES_AUTOHSCROLL, u"", 200, 24, 80);
  HWND multi = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, u"", 200, 60, 120);
  SetFocus(source);
  Press('A', true);
  Press('C', true);
  EXPECT_EQ(ClipboardText(), "one\r\ntwo");
  SetFocus(single);
  Press('V', true);
  EXPECT_EQ(Text(single), "one");  // a single line takes the first line
  SetFocus(multi);
  // Shift+Insert pastes, the older counterpart of Ctrl+V.
  Press(VK_INSERT, false, true);
  EXPECT_EQ(Text(multi), "one\r\ntwo");
  EXPECT_EQ(SendMessageW(multi, EM_GETLINECOUNT, 0, 0), 2);
  // Pasting left the caret at the end, so extending to the start selects the whole text.
  Press(VK_HOME, true, true);
  Press(VK_DELETE, false, true);  // Shift+Delete cuts
  EXPECT_EQ(Text(multi), "");
  EXPECT_EQ(ClipboardText(), "one\r\ntwo");
  // Undoes the cut, which brings the text back without another paste.
  Press('Z', true);
  EXPECT_EQ(Text(multi), "one\r\ntwo");
}

TEST_F(Edit, APasswordNeverReachesTheClipboard) {
  // Known content goes in first, so a copy or cut that got through would show by replacing it.
  // Ctrl+C, Ctrl+X and Ctrl+Insert are each tried.
  PutOnClipboard(u"before");
  HWND e = MakeEdit(ES_AUTOHSCROLL | ES_PASSWORD, u"secret");
  SetFocus(e);
  Press('A', true);
  Press('C', true);
  Press('X', true);
  Press(VK_INSERT, true);
  EXPECT_EQ(ClipboardText(), "before");
  EXPECT_EQ(Text(e), "secret");  // and a cut that could not copy keeps the text
}

TEST_F(Edit, PastingKeepsToTheLimitTheStyleAndTheBlock) {
  HWND limited = MakeEdit(ES_AUTOHSCROLL);
  SendMessageW(limited, EM_LIMITTEXT, 4, 0);
  PutOnClipboard(u"abcdef");
  // Drops what creating the control and setting its limit may have sent, so the EN_MAXTEXT found
  // below comes from the paste. The first four characters still go in.
  codes_.clear();
  SendMessageW(limited, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(limited), "abcd");
  EXPECT_NE(std::find(codes_.begin(), codes_.end(), EN_MAXTEXT), codes_.end());

  // The clipboard still holds "abcdef" here, so this control is offered letters alone.
  HWND number = MakeEdit(ES_AUTOHSCROLL | ES_NUMBER, u"", 200, 24, 50);
  SendMessageW(number, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(number), "");  // letters are refused whole
  PutOnClipboard(u"2024");
  SendMessageW(number, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(number), "2024");

  HWND upper = MakeEdit(ES_AUTOHSCROLL | ES_UPPERCASE, u"", 200, 24, 90);
  PutOnClipboard(u"mixed Case");
  SendMessageW(upper, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(upper), "MIXED CASE");

  // "mixed Case" is still on the clipboard, so there is text that could have been pasted.
  HWND readOnly = MakeEdit(ES_AUTOHSCROLL | ES_READONLY, u"fixed", 200, 24, 130);
  SendMessageW(readOnly, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(readOnly), "fixed");
}

TEST_F(Edit, PasswordHidesTheTextButGivesItBack) {
  HWND secret = MakeEdit(ES_AUTOHSCROLL | ES_PASSWORD, u"WWWW");
  // An ordinary field that really contains four asterisks serves as the reference picture. It is
  // created without the shared id, so the fixture does not record its notifications.
  HWND shown = CreateWindowExW(0, u"EDIT", u"****", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 50, 200, 24, parent_,
                               nullptr, nullptr, nullptr);
  hl::RunUntilIdle();
  EXPECT_EQ(Text(secret), "WWWW");
  EXPECT_EQ(SendMessageW(secret, EM_GETPASSWORDCHAR, 0, 0), u'*');
  int differing = 0, inked = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 200; ++x) {
      const COLORREF a = hl::PixelAt(secret, x, y);
      differing += a != hl::PixelAt(shown, x, y);
      // The bottom right pixel stands for the background. Counting pixels that differ from it
      // guards against two blank controls passing as equal.
      inked += a != hl::PixelAt(secret, 199, 23);
    }
  }
  EXPECT_EQ(differing, 0) << "the password field should look like one showing ****";
  EXPECT_GT(inked, 0);
  // A password character of 0 turns hiding off and is expected to clear the ES_PASSWORD style too.
  SendMessageW(secret, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_EQ(GetWindowLongW(secret, GWL_STYLE) & ES_PASSWORD, 0);
  EXPECT_EQ(SendMessageW(secret, EM_GETPASSWORDCHAR, 0, 0), 0);
}

TEST_F(Edit, ReadOnlyRefusesEditingButNotSelecting) {
  HWND e = MakeEdit(ES_AUTOHSCROLL | ES_READONLY, u"fixed");
  UINT colorMessage = 0;
  // A read-only control asks its parent for colours with the message of a static control, not
  // WM_CTLCOLOREDIT.
  rec().anyWindow[WM_CTLCOLORSTATIC] = [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    colorMessage = m;
    return 0;
  };
  // The first paint was over before the handler was installed, so another one is forced.
  InvalidateRect(e, nullptr, TRUE);
  hl::RunUntilIdle();
  EXPECT_EQ(colorMessage, UINT{WM_CTLCOLORSTATIC});
  SetFocus(e);
  // The caret goes to 5, the "x" and the Backspace are refused, and Shift+Home then selects 0 to
  // 5. WM_CLEAR therefore has a selection it could delete.
  Press(VK_END);
  Type("x");
  Press(VK_BACK);
  Press(VK_HOME, false, true);
  SendMessageW(e, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(e), "fixed");
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{5}));
  SendMessageW(e, EM_SETREADONLY, FALSE, 0);
  // The whole text is still selected, so one Delete empties the control once editing is allowed.
  Press(VK_DELETE);
  EXPECT_EQ(Text(e), "");
}

TEST_F(Edit, NumbersUpperAndLowerCaseFilterTyping) {
  HWND number = MakeEdit(ES_AUTOHSCROLL | ES_NUMBER);
  SetFocus(number);
  // The filter works on each character: "a" and "-" are dropped while the digits around them go
  // in. Pasting, by contrast, refuses the whole text.
  Type("1a-2");
  EXPECT_EQ(Text(number), "12");
  HWND upper = MakeEdit(ES_AUTOHSCROLL | ES_UPPERCASE);
  SetFocus(upper);
  Type("aB");
  EXPECT_EQ(Text(upper), "AB");
  HWND lower = MakeEdit(ES_AUTOHSCROLL | ES_LOWERCASE);
  SetFocus(lower);
  Type("aB");
  EXPECT_EQ(Text(lower), "ab");
}

// The framework lets a numbers-only control take a sign and a decimal point by taking the style
// away for that one character in a procedure wrapped round the control's.
WNDPROC gEditProc = nullptr;
LRESULT CALLBACK SignedNumberProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR && (wParam == '-' || wParam == '+' || wParam == '.')) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    SetWindowLongW(hwnd, GWL_STYLE, style & ~static_cast<LONG>(ES_NUMBER));
    const LRESULT r = CallWindowProcW(gEditProc, hwnd, message, wParam, lParam);
    // Puts the style back at once, so the next character is filtered again: in "-12.5a" the sign
    // and the point pass and the "a" does not.
    SetWindowLongW(hwnd, GWL_STYLE, style);
    return r;
  }
  return CallWindowProcW(gEditProc, hwnd, message, wParam, lParam);
}

TEST_F(Edit, AWrappedProcedureSeesAndShapesTyping) {
  HWND e = MakeEdit(ES_AUTOHSCROLL | ES_NUMBER);
  // The call returns the procedure it replaces, which the wrapper needs for passing messages on.
  gEditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SignedNumberProc)));
  SetFocus(e);
  Type("-12.5a");
  EXPECT_EQ(Text(e), "-12.5");
}

TEST_F(Edit, GetLineStaysWithinTheBuffer) {
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, u"first\r\nsecond line", 200, 80);
  std::array<WCHAR, 12> buffer{};
  // The filler shows exactly which cells the control writes.
  buffer.fill(u'#');
  // EM_GETLINE has no size argument: the capacity travels in the first unit of the buffer and is
  // overwritten by the text. It must be set again before each call.
  buffer[0] = 4;  // room for four characters
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer.data())), 4);
  EXPECT_EQ(std::u16string(buffer.data(), 6), u"seco##");
  buffer.fill(u'#');
  buffer[0] = 11;
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer.data())), 5);
  EXPECT_EQ(std::u16string(buffer.data(), 6), u"first#");  // no terminator is added
  buffer[0] = 0;
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer.data())), 0);
  buffer[0] = 11;
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 5, reinterpret_cast<LPARAM>(buffer.data())), 0);
  std::array<WCHAR, 4> small{};
  // WM_GETTEXT counts the terminator in its size, unlike EM_GETLINE: four units hold "fir" and the
  // null.
  EXPECT_EQ(SendMessageW(e, WM_GETTEXT, small.size(), reinterpret_cast<LPARAM>(small.data())), 3);
  EXPECT_EQ(std::u16string(small.data()), u"fir");
}

TEST_F(Edit, MultiLineLinesAndIndexes) {
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, u"one\r\ntwo three\r\n\r\nfour", 200, 80);
  // A break takes two positions, so the lines start at 0, 5, 16 and 18; the third one is empty.
  // Asking for a line past the last gives -1.
  EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 3, 0), 18);
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 4, 0), -1);
  // EM_LINELENGTH takes a character index, not a line number: 6 lies in "two three", which has 9
  // characters, and 16 is the empty line.
  EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, 6, 0), 9);
  EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, 16, 0), 0);
  EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, 18, 0), 3);
  // A -1 in the queries below means the line of the caret or selection. The range 7 to 10 covers 3
  // of the line's 9 characters, and EM_LINELENGTH then counts the unselected ones: 2 before and 4
  // after make 6.
  SendMessageW(e, EM_SETSEL, 7, 10);
  EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 5);
  EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 6);  // "tw" and " three"
  SetFocus(e);
  Press(VK_END, true);
  Type("\nfive");
  EXPECT_EQ(Text(e), "one\r\ntwo three\r\n\r\nfour\r\nfive");
  EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 5);
  Press(VK_UP);
  EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 3);
}

TEST_F(Edit, WordWrapFollowsTheWidth) {
  const char16_t* text = u"the quick brown fox jumps over the lazy dog";
  HWND wide = MakeEdit(ES_MULTILINE, text, 380, 80);
  HWND narrow = MakeEdit(ES_MULTILINE, text, 60, 200);
  // Automatic horizontal scrolling turns wrapping off, so the same narrow width keeps one line.
  HWND unwrapped = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL, text, 60, 200);
  EXPECT_EQ(SendMessageW(wide, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_GT(SendMessageW(narrow, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(unwrapped, EM_GETLINECOUNT, 0, 0), 1);
  // Lines have to be broken anew when the size changes, not just when the text does.
  MoveWindow(narrow, 10, 10, 380, 200, TRUE);
  EXPECT_EQ(SendMessageW(narrow, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(Edit, ScrollingMovesTheFirstVisibleLine) {
  std::u16string many;
  // Thirty lines of 6 characters each, breaks included, and a last one without a break: 31 lines
  // in all.
  for (int i = 0; i < 30; ++i) many += u"line\r\n";
  many += u"last";
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, many.c_str(), 200, 80);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(SendMessageW(e, EM_LINESCROLL, 0, 5), TRUE);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
  // The answer packs success in the high word and the number of lines moved in the low word.
  const auto r = static_cast<DWORD>(SendMessageW(e, EM_SCROLL, 1 /* line down */, 0));
  EXPECT_EQ(HIWORD(r), TRUE);
  EXPECT_EQ(LOWORD(r), 1);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 6);
  SendMessageW(e, EM_SETSEL, many.size(), many.size());
  // Setting the selection does not bring the caret into view, so the scroll is asked for
  // separately. How far it goes depends on the font, which is why the check is an inequality.
  SendMessageW(e, EM_SCROLLCARET, 0, 0);
  const auto first = SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(first, 20);
  const POINT last = PosOf(e, many.size() - 1);  // the caret's line is in the box now
  EXPECT_GE(last.y, 0);
  EXPECT_LT(last.y, 80);
  codes_.clear();
  SendMessageW(e, WM_VSCROLL, 0 /* line up */, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), first - 1);
  EXPECT_EQ(codes_, (std::vector<WORD>{EN_VSCROLL}));
  SetFocus(e);
  hl::MoveMouse(e, 20, 20);
  // One notch of 120 scrolls three lines. The view was already one above `first` after the line
  // up, hence `first - 4`.
  hl::Wheel(120);  // away from the user: up by three lines
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), first - 4);
  // Also drops the EN_SETFOCUS recorded since the last clear, so the final comparison sees just
  // what the two keys caused.
  codes_.clear();
  Press(VK_HOME, true);  // a key that moves the view says so
  Press(VK_RIGHT);       // one that does not stays quiet
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(codes_, (std::vector<WORD>{EN_VSCROLL}));
}

TEST_F(Edit, DraggingBelowTheTextKeepsScrolling) {
  std::u16string many;
  for (int i = 0; i < 30; ++i) many += u"line\r\n";
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, many.c_str(), 200, 80);
  // At the left edge of the first line, so the selection is anchored at 0.
  hl::MoveMouse(e, 0, 5);
  hl::PressButton();
  hl::RunUntilIdle();
  // Below the control, which is 80 high, with the button still down.
  hl::MoveMouse(e, 5, 120);
  hl::RunUntilIdle();
  const auto first = SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0);
  // No mouse movement comes in this time, so further scrolling has to be driven by the clock.
  hl::RunFor(500);
  EXPECT_GT(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), first);
  hl::ReleaseButton();
  hl::RunUntilIdle();
  // After the release the same wait must leave the view where it is.
  const auto stopped = SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0);
  hl::RunFor(500);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), stopped);
  EXPECT_EQ(Sel(e).first, 0u);
  // Lines are 6 positions long, so 6 times the first visible line is where that line starts; the
  // selection has to reach beyond it.
  EXPECT_GT(Sel(e).second, 6u * static_cast<DWORD>(stopped));
}

TEST_F(Edit, OwnScrollBarsFollowTheViewAndMoveIt) {
  std::u16string many;
  for (int i = 0; i < 30; ++i) many += u"line\r\n";
  many += u"a much longer last line that passes the right edge of the box";
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL, many.c_str(), 200, 100);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &info));
  // The range counts lines from 0, so 31 lines give a maximum of 30, and the page is the number of
  // lines that fit.
  EXPECT_EQ(info.nMax, 30);
  const int visible = static_cast<int>(info.nPage);
  EXPECT_GT(visible, 1);
  EXPECT_EQ(info.nPos, 0);
  SendMessageW(e, EM_LINESCROLL, 0, 5);
  GetScrollInfo(e, SB_VERT, &info);
  EXPECT_EQ(info.nPos, 5);
  // The thumb position travels in the high word of wParam.
  SendMessageW(e, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 12), 0);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 12);
  SendMessageW(e, WM_VSCROLL, SB_BOTTOM, 0);
  // Scrolling stops once the last line is at the bottom: with 5 visible lines, for example, the
  // first would be 26.
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 31 - visible);

  // A click on the down arrow of the bar, beside the client area.
  RECT client{};
  GetClientRect(e, &client);
  SendMessageW(e, WM_VSCROLL, SB_TOP, 0);
  // The bar lies outside the client area, so the point is to the right of it, 3 pixels above its
  // lower end where the arrow is.
  hl::Click(e, client.right + 3, client.bottom - 3);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);

  GetScrollInfo(e, SB_HORZ, &info);
  EXPECT_GT(info.nMax, static_cast<int>(info.nPage));
  SendMessageW(e, WM_HSCROLL, SB_PAGERIGHT, 0);
  GetScrollInfo(e, SB_HORZ, &info);
  EXPECT_GT(info.nPos, 0);
  // The horizontal position is in pixels, so scrolling by nPos shifts character 0 left by the same
  // amount from its margin of 1.
  EXPECT_EQ(PosOf(e, 0).x, client.left + 1 - info.nPos);
}

TEST_F(Edit, SetSelAcceptsMinusOneAndReversedRanges) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, u"abcdef");
  // An end of -1 means the end of the text.
  SendMessageW(e, EM_SETSEL, 0, static_cast<LPARAM>(-1));
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{6}));
  SendMessageW(e, EM_SETSEL, 5, 2);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{2}, DWORD{5}));
  SetFocus(e);
  Press(VK_LEFT, false, true);  // the caret is at 2: the selection grows to the left
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{1}, DWORD{5}));
  // A start of -1 drops the selection and leaves the caret where it was, at 1.
  SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{1}, DWORD{1}));
  // An end past the text is cut to its length, 6.
  SendMessageW(e, EM_SETSEL, 4, 100);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{4}, DWORD{6}));
  // With no pointers given, the packed return value is the way to read the range.
  EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), MAKELONG(4, 6));
}

TEST_F(Edit, ReplaceSelAndUndo) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, u"hello");
  SendMessageW(e, EM_SETSEL, 5, 5);
  SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u" world"));
  EXPECT_EQ(Text(e), "hello world");
  EXPECT_EQ(SendMessageW(e, EM_CANUNDO, 0, 0), TRUE);
  // There is one level of undo and undoing is itself undoable, so the second request brings "
  // world" back at 5 to 11.
  EXPECT_EQ(SendMessageW(e, EM_UNDO, 0, 0), TRUE);
  EXPECT_EQ(Text(e), "hello");
  SendMessageW(e, WM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "hello world");
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{5}, DWORD{11}));  // what came back is selected
  SendMessageW(e, EM_SETSEL, 11, 11);
  // FALSE makes the replacement one that cannot be undone, and the earlier undo step is gone too.
  SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"!"));
  EXPECT_EQ(SendMessageW(e, EM_CANUNDO, 0, 0), FALSE);
  SetFocus(e);
  Type("ab");
  // Characters typed in a row form a single step: one Ctrl+Z removes both "a" and "b".
  Press('Z', true);
  EXPECT_EQ(Text(e), "hello world!");
  SendMessageW(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_EQ(SendMessageW(e, EM_CANUNDO, 0, 0), FALSE);
  SendMessageW(e, EM_SETMODIFY, FALSE, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), FALSE);
}

TEST_F(Edit, FocusNotifiesAndOwnsTheCaret) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, u"abc");
  HWND other = MakeEdit(ES_AUTOHSCROLL);
  codes_.clear();
  SetFocus(e);
  SendMessageW(e, EM_SETSEL, 2, 2);
  POINT caret{};
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, PosOf(e, 2).x);
  SetFocus(other);
  // The middle code is the first control losing the focus to the second. Moving the caret in
  // between sends nothing.
  EXPECT_EQ(codes_, (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS, EN_SETFOCUS}));
}

TEST_F(Edit, DialogCodes) {
  HWND single = MakeEdit(ES_AUTOHSCROLL);
  HWND multi = MakeEdit(ES_MULTILINE);
  HWND wantsReturn = MakeEdit(ES_MULTILINE | ES_WANTRETURN);
  const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  EXPECT_EQ(SendMessageW(single, WM_GETDLGCODE, 0, 0), base);
  EXPECT_EQ(SendMessageW(multi, WM_GETDLGCODE, 0, 0), base | DLGC_WANTALLKEYS);
  // The dialog manager passes the message in question through lParam. For Enter, a multi-line
  // control without ES_WANTRETURN stops claiming all keys, which leaves the key to the dialog's
  // default button.
  MSG enter{multi, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_EQ(SendMessageW(multi, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)), base);
  enter.hwnd = wantsReturn;
  EXPECT_EQ(SendMessageW(wantsReturn, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)),
            base | DLGC_WANTALLKEYS);
}

TEST_F(Edit, MarginsAndFormatRectangle) {
  HWND e = MakeEdit(ES_MULTILINE, u"x", 200, 80);
  // The low word is the left margin and the high word the right one, so the text rectangle runs
  // from 6 to 191.
  SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(6, 9));
  EXPECT_EQ(SendMessageW(e, EM_GETMARGINS, 0, 0), MAKELONG(6, 9));
  RECT r{};
  SendMessageW(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 6);
  EXPECT_EQ(r.right, 200 - 9);
  const RECT custom{20, 10, 150, 70};
  SendMessageW(e, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&custom));
  SendMessageW(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 10);
  // Text starts exactly at the left of the new rectangle: the margin of 6 is not added to it.
  EXPECT_EQ(PosOf(e, 0).x, 20);
}

TEST_F(Edit, AlignmentPlacesTheText) {
  HWND left = MakeEdit(ES_LEFT, u"abc");
  HWND centre = MakeEdit(ES_CENTER, u"abc");
  HWND right = MakeEdit(ES_RIGHT, u"abc");
  // The width of two characters, "a" and "b". Right-aligned text of three characters has to start
  // within four such widths of the right edge.
  const int width = PosOf(left, 2).x - PosOf(left, 0).x;
  EXPECT_LT(PosOf(left, 0).x, PosOf(centre, 0).x);
  EXPECT_LT(PosOf(centre, 0).x, PosOf(right, 0).x);
  EXPECT_GT(PosOf(right, 0).x, 200 - 4 * width);
}

TEST_F(Edit, TabsStopEveryEightAverageCharacters) {
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL, u"a\tb\r\nabcdefghijk\tc", 300, 80);
  HDC dc = CreateCompatibleDC(nullptr);
  // Measures with the control's own font, since its tab stops depend on that font's average width.
  // The former font is put back before the context is deleted.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(e, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  const int tab = 8 * tm.tmAveCharWidth;
  const int left = PosOf(e, 0).x;
  // Index 2 is the "b" after the first tab, which must land on the first stop.
  EXPECT_EQ(PosOf(e, 2).x - left, tab);
  // The second line starts at 5, so its eleven letters run to 15, the tab is 16 and "c" is 17. The
  // exact stop depends on letter widths, so the test asks for a multiple of the tab width.
  const int after = PosOf(e, 17).x - left;  // past a tab that follows eleven characters
  EXPECT_EQ(after % tab, 0);
  EXPECT_GT(after, PosOf(e, 15).x - left);
}

// How many pixels of the control show the selection colour.
int HighlightedPixels(HWND e, int width, int height) {
  int n = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) n += hl::PixelAt(e, x, y) == GetSysColor(COLOR_HIGHLIGHT);
  }
  return n;
}

TEST_F(Edit, TheSelectionShowsWhileFocusedOrWhenItMayNotHide) {
  HWND hiding = MakeEdit(ES_AUTOHSCROLL, u"selected");
  HWND keeping = MakeEdit(ES_AUTOHSCROLL | ES_NOHIDESEL, u"selected", 200, 24, 50);
  SendMessageW(hiding, EM_SETSEL, 0, -1);
  SendMessageW(keeping, EM_SETSEL, 0, -1);
  // Neither control has been given the focus yet, so just the one with ES_NOHIDESEL may show its
  // selection.
  hl::RunUntilIdle();
  EXPECT_EQ(HighlightedPixels(hiding, 200, 24), 0);
  EXPECT_GT(HighlightedPixels(keeping, 200, 24), 0);
  SetFocus(hiding);
  hl::RunUntilIdle();
  EXPECT_GT(HighlightedPixels(hiding, 200, 24), 0);
}

TEST_F(Edit, AFontChangesTheLineSpacingAndPositionsMapBack) {
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, u"first\r\nsecond\r\nthird", 300, 200);
  // Character 7 starts the second line, so the difference in y is one line's height.
  const int small = PosOf(e, 7).y - PosOf(e, 0).y;
  HFONT big = CreateFontW(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
  SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  const int large = PosOf(e, 7).y - PosOf(e, 0).y;
  EXPECT_GT(large, small + 10);
  // These indexes reach all three lines and avoid the line breaks; the last one, 16, is the second
  // letter of "third".
  for (std::size_t i : {0u, 3u, 7u, 10u, 16u}) {
    const POINT p = PosOf(e, i);
    // Steps slightly into the character's cell, away from its border with the one before. The
    // answer has the character in the low word and the line in the high word.
    const auto packed = static_cast<DWORD>(SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(p.x + 1, p.y + 2)));
    EXPECT_EQ(LOWORD(packed), i);
    EXPECT_EQ(HIWORD(packed), SendMessageW(e, EM_LINEFROMCHAR, i, 0));
  }
  // WM_SETFONT leaves the font with the caller, so it is deleted here, after the control that
  // draws with it.
  DestroyWindow(e);
  DeleteObject(big);
}

TEST_F(Edit, LongSingleLineScrollsToKeepTheCaretSeen) {
  HWND e = MakeEdit(ES_AUTOHSCROLL, u"", 60, 24);
  SetFocus(e);
  Type("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(Text(e), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_GT(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);  // the first visible character
  POINT caret{};
  GetCaretPos(&caret);
  EXPECT_GE(caret.x, 0);
  EXPECT_LT(caret.x, 60);
  Press(VK_HOME);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  Press(VK_END);
  // The text is one word, so Ctrl+Shift+Left from the end selects it whole.
  Press(VK_LEFT, true, true);
  Press(VK_BACK);  // what is left fits: nothing stays scrolled away
  EXPECT_EQ(Text(e), "");
  Type("abcdefghijklmnopqrstuvwxyz");
  // Deletes everything after "ab" while the view is scrolled; the two remaining characters must
  // come back into sight.
  SendMessageW(e, EM_SETSEL, 2, -1);
  Press(VK_BACK);
  EXPECT_EQ(Text(e), "ab");
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  HWND fixed = MakeEdit(0, u"", 60, 24);  // no automatic scrolling: typing stops at the edge
  SetFocus(fixed);
  codes_.clear();
  Type("abcdefghijklmnopqrstuvwxyz");
  EXPECT_LT(Text(fixed).size(), 26u);
  EXPECT_NE(std::find(codes_.begin(), codes_.end(), EN_MAXTEXT), codes_.end());
}

// As a search field does: the text keeps to a rectangle set by EM_SETRECT and a wrapping
// procedure draws its own buttons beside it while erasing.
WNDPROC gFieldProc = nullptr;
LRESULT CALLBACK ButtonsBesideTextProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_WINDOW));
    const RECT button{client.right - 20, client.top, client.right, client.bottom};
    FillRect(reinterpret_cast<HDC>(wParam), &button, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Tells the system that the background is done. The control's own erasing is skipped, as it
    // could paint over the strip.
    return 1;
  }
  return CallWindowProcW(gFieldProc, hwnd, message, wParam, lParam);
}

TEST_F(Edit, AWrappedProcedureMayDrawBesideTheFormatRectangle) {
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL, u"find me", 200, 24);
  // The text ends at 177 and the strip drawn by the wrapper starts at 180, so the two do not
  // touch. EM_SETRECT takes effect on multi-line controls, hence that style on a field one line
  // high.
  const RECT text{3, 0, 200 - 23, 24};
  SendMessageW(e, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&text));
  gFieldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonsBesideTextProc)));
  InvalidateRect(e, nullptr, TRUE);
  hl::RunUntilIdle();
  EXPECT_EQ(hl::PixelAt(e, 190, 12), GetSysColor(COLOR_HIGHLIGHT));
  SetFocus(e);
  Press(VK_END);
  Type("x");
  EXPECT_EQ(Text(e), "find mex");
  // Typing repaints the text; the strip, sampled in its middle, has to survive that.
  EXPECT_EQ(hl::PixelAt(e, 190, 12), GetSysColor(COLOR_HIGHLIGHT));
}

}  // namespace
}  // namespace winapi_test
