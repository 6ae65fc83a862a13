// "LinkControlClass": its messages (colours, menus, tips, checks, sizes), the pointer and
// button states with the clicks they make, and the control helpers it uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework_test_env.h"
#include "ui/framework/controls/control_helpers.h"
#include "ui/framework/controls/link_control.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

namespace hl = winapi::headless;

std::vector<std::pair<WORD, WORD>> g_commands;  // (code, identifier) the parent heard

// The parent records each command and still passes it on. The record is global because a window
// procedure has no access to the fixture.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) g_commands.emplace_back(HIWORD(wParam), LOWORD(wParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class LinkControlTest : public testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // Forgets an earlier registration, so that the first call below really registers the class and
    // the second one finds it there, which it reports with 1.
    ResetLinkControlClass();
    ASSERT_NE(RegisterLinkControlClass(), 0);
    EXPECT_EQ(RegisterLinkControlClass(), 1);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = u"LinkParent";
    // The result is not checked: an earlier test may have registered the class already, and the
    // window can be created either way.
    RegisterClassExW(&wc);
    parent_ = CreateWindowExW(0, u"LinkParent", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    // Cleared after the parent exists, so that each test counts only what its own controls send.
    g_commands.clear();
  }
  // For a child window the menu argument carries the control's identifier. The click test expects
  // this 77 back in the low word of WM_COMMAND.
  HWND Make(DWORD style, const char16_t* text = u"Link", int width = 80) {
    return CreateWindowExW(0, kLinkControlClassName, text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, 20, parent_,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(77)), nullptr, nullptr);
  }
  static SIZE SizeOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  HWND parent_ = nullptr;
};

TEST_F(LinkControlTest, MenusFromTextsHandlesAndErrors) {
  HWND link = Make(0);
  // Each line becomes an item whose identifier is its line number, counted from 1. The separator
  // uses up number 3, so "Decimal" gets 4.
  ASSERT_TRUE(SendMessageW(link, LCM_SETMENU, kLinkMenuText,
                           reinterpret_cast<LPARAM>(u"Name\r\nKeystroke\r\n%-%\r\nDecimal")));
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(link, LCM_GETMENU, 0, 0));
  ASSERT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 0), 1u);
  EXPECT_EQ(GetMenuItemID(menu, 1), 2u);
  EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(menu, 3), 4u);

  // A bare line feed separates as well as CR LF does, and an empty line ends the list, so "B" is
  // not added.
  SendMessageW(link, LCM_SETMENU, kLinkMenuText, reinterpret_cast<LPARAM>(u"A\n\nB"));
  // Setting a menu replaces the former one, so the handle has to be fetched again.
  menu = reinterpret_cast<HMENU>(SendMessageW(link, LCM_GETMENU, 0, 0));
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  char16_t text[16] = {};
  GetMenuStringW(menu, 0, text, 16, MF_BYPOSITION);
  EXPECT_EQ(std::u16string(text), u"A");

  // The last error is cleared first, so that the code read afterwards must come from the call
  // under test.
  SetLastError(0);
  EXPECT_FALSE(SendMessageW(link, LCM_SETMENU, kLinkMenuText, reinterpret_cast<LPARAM>(u"")));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The refused empty text has still removed the menu that was set before.
  EXPECT_EQ(SendMessageW(link, LCM_GETMENU, 0, 0), 0);

  HMENU own = CreatePopupMenu();
  EXPECT_EQ(SendMessageW(link, LCM_SETMENU, kLinkMenuHandle, reinterpret_cast<LPARAM>(own)), 1);
  SetLastError(0);
  // An unknown kind fails, and like the empty text it leaves the control without a menu.
  EXPECT_EQ(SendMessageW(link, LCM_SETMENU, 9, reinterpret_cast<LPARAM>(own)), 0);  // taken as kind 0
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SendMessageW(link, LCM_GETMENU, 0, 0), 0);
  EXPECT_TRUE(IsMenu(own));  // not owned, not destroyed
  // A menu passed as a handle stays the caller's, so the test has to destroy it.
  DestroyMenu(own);
  DestroyWindow(link);
}

TEST_F(LinkControlTest, ColoursAreDerivedPerChannel) {
  HWND link = Make(0);
  EXPECT_EQ(SendMessageW(link, LCM_GETCOLOR, 0, 0), RGB(0, 0, 255));
  // The hot colour adds 127 to each channel and the pressed colour takes 127 away, held within 0
  // and 255: blue 255 stays 255 when hot and becomes 128 when pressed.
  EXPECT_EQ(SendMessageW(link, LCM_GETHOTCOLOR, 0, 0), RGB(127, 127, 255));
  EXPECT_EQ(SendMessageW(link, LCM_GETPRESSEDCOLOR, 0, 0), RGB(0, 0, 128));
  // The 1 in the high word asks for the derived colours. Hot is 200+127 cut to 255, 10+127=137 and
  // 128+127=255; pressed is 73, 10-127 raised to 0, and 1.
  SendMessageW(link, LCM_SETCOLOR, RGB(200, 10, 128), MAKELPARAM(0, 1));
  EXPECT_EQ(SendMessageW(link, LCM_GETHOTCOLOR, 0, 0), RGB(255, 137, 255));
  EXPECT_EQ(SendMessageW(link, LCM_GETPRESSEDCOLOR, 0, 0), RGB(73, 0, 1));
  SendMessageW(link, LCM_SETCOLOR, RGB(1, 2, 3), 0);  // no derivation
  EXPECT_EQ(SendMessageW(link, LCM_GETHOTCOLOR, 0, 0), RGB(255, 137, 255));
  // With a zero lParam only the plain colour changes, here read straight from its slot in the data
  // block; the hot colour above is still the one derived earlier.
  EXPECT_EQ(LinkControlDataOf(link)->colours[3], RGB(1, 2, 3));
  SendMessageW(link, LCM_SETBKCOLOR, RGB(9, 8, 7), 0);
  EXPECT_EQ(SendMessageW(link, LCM_GETBKCOLOR, 0, 0), RGB(9, 8, 7));
  DestroyWindow(link);
}

TEST_F(LinkControlTest, TipTextsAndChecks) {
  HWND link = Make(0);
  struct Case {
    INT_PTR setLength;
    const char16_t* text;
    int bufferSize;
    LRESULT answer;
    std::u16string copied;
  };
  // Length -1 takes the whole string. The buffer size counts the terminating zero, so 4 leaves
  // room for "Hel", and the answer is the number of characters copied.
  const std::vector<Case> cases = {
      {-1, u"Hello", 4, 3, u"Hel"},
      {-1, u"Hi", 4, 2, u"Hi"},
      {3, u"Hello", 10, 2, u"He"},     // the length counts the terminating zero
      {50, u"abc", 10, 3, u"abc"},     // never more than the text holds
      {-1, u"Hello", 0, 5, u""},       // no room: the length
  };
  for (const Case& c : cases) {
    SendMessageW(link, LCM_SETTIPTEXT, static_cast<WPARAM>(c.setLength), reinterpret_cast<LPARAM>(c.text));
    // Zeroed for each case, so that the last one, with no room at all, reads as an empty string if
    // nothing was written.
    char16_t buffer[16] = {};
    EXPECT_EQ(SendMessageW(link, LCM_GETTIPTEXT, static_cast<WPARAM>(c.bufferSize), reinterpret_cast<LPARAM>(buffer)),
              c.answer);
    EXPECT_EQ(std::u16string(buffer), c.copied);
  }
  // A null text removes the tip, after which its length is 0.
  EXPECT_EQ(SendMessageW(link, LCM_SETTIPTEXT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(link, LCM_GETTIPTEXT, 0, 0), 0);

  // A control without the toggle style answers 0 just like an unchecked one; only the last error
  // tells them apart.
  SetLastError(0);
  EXPECT_EQ(SendMessageW(link, LCM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HWND toggle = Make(LCS_TOGGLE);
  SendMessageW(toggle, LCM_SETCHECK, 1, 0);
  EXPECT_EQ(SendMessageW(toggle, LCM_GETCHECK, 0, 0), 1);
  SetWindowLongW(toggle, GWL_STYLE, static_cast<LONG>(WS_CHILD | WS_VISIBLE));  // no longer a toggle
  // Read from the data block, because LCM_GETCHECK answers 0 for a control that is not a toggle,
  // even if a check had been left behind.
  EXPECT_EQ(LinkControlDataOf(toggle)->checked, 0);
  DestroyWindow(toggle);
  DestroyWindow(link);
}

TEST_F(LinkControlTest, AutosizeAddsImageArrowAndMaximumWidth) {
  HWND link = Make(LCS_AUTOSIZE | LCS_MENUARROW, u"Hi");
  // The answer packs the width in the low word and the height in the high word; length -1 means a
  // zero-terminated text.
  const LRESULT text = SendMessageW(link, LCM_MEASURE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Hi"));
  const int textWidth = LOWORD(text), textHeight = HIWORD(text);
  SetWindowTextW(link, u"Hi");
  // The arrow style alone adds nothing while the control has no menu.
  EXPECT_EQ(SizeOf(link).cx, textWidth);
  ASSERT_NE(SendMessageW(link, LCM_SETIMAGE, reinterpret_cast<WPARAM>(u"PNG"),
                         reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(7001))),
            0);
  // Picture and text are set 2 pixels apart. The gap exists only between the two: with the text
  // emptied below, the width is exactly the picture's 8.
  EXPECT_EQ(SizeOf(link).cx, textWidth + 8 + 2);  // the picture is 8 pixels square
  EXPECT_EQ(SizeOf(link).cy, std::max(textHeight, 8));
  SetWindowTextW(link, u"");
  EXPECT_EQ(SizeOf(link).cx, 8);
  // A missing picture leaves the image.
  EXPECT_EQ(SendMessageW(link, LCM_SETIMAGE, reinterpret_cast<WPARAM>(u"PNG"),
                         reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(7999))),
            0);
  // The failed call must leave the earlier picture in place, not an empty one.
  EXPECT_NE(SendMessageW(link, LCM_GETIMAGE, 0, 0), 0);
  SendMessageW(link, LCM_SETIMAGE, 0, 0);  // removed
  EXPECT_EQ(SendMessageW(link, LCM_GETIMAGE, 0, 0), 0);

  SendMessageW(link, LCM_SETMENU, kLinkMenuText, reinterpret_cast<LPARAM>(u"One"));
  const LRESULT arrow = SendMessageW(link, LCM_MEASURE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u""));
  // With the picture removed and an empty text, the arrow is all that is left to measure.
  EXPECT_EQ(LOWORD(arrow), kLinkMenuArrowWidth);
  EXPECT_GE(HIWORD(arrow), 3);
  SetWindowTextW(link, u"A rather long text");
  SendMessageW(link, LCM_SETMAXWIDTH, 30, 0);
  SetWindowTextW(link, u"A rather long text again");
  // The maximum limits the whole control, arrow included. The text set after LCM_SETMAXWIDTH makes
  // the control take its size again under the new limit.
  EXPECT_EQ(SizeOf(link).cx, 30);
  // Gives the size for a text other than the control's own, under the same maximum.
  EXPECT_EQ(LOWORD(SendMessageW(link, LCM_GETSIZEFOR, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Wide text"))),
            30);
  DestroyWindow(link);
}

// Each text is measured once per font: what the control answers from its memory is what
// DrawTextW measures in the control's font, also after the font changed.
TEST_F(LinkControlTest, MeasuredTextsAgreeWithDrawTextInTheCurrentFont) {
  HWND link = Make(LCS_AUTOSIZE, u"Hi");
  LOGFONTW small{};
  // A negative height asks GDI for the character height, without the internal leading.
  small.lfHeight = -11;
  // Twelve units: the eleven characters of the name and its terminating zero.
  std::char_traits<char16_t>::copy(small.lfFaceName, u"DejaVu Sans", 12);
  LOGFONTW large = small;
  large.lfHeight = -23;
  large.lfWeight = FW_BOLD;
  // The null entry stands for a control without a font of its own; the expected measure then uses
  // the device context as GetDC delivers it.
  HFONT fonts[] = {nullptr, CreateFontIndirectW(&small), CreateFontIndirectW(&large)};
  const char16_t* texts[] = {u"", u"A", u"View By:", u"Selected 2 of 3377 glyphs", u"0041", u"Wide text W"};
  // Measures independently of the control and packs the result as LCM_MEASURE does, so the two can
  // be compared as one number. DT_CALCRECT only computes the rectangle, without drawing.
  auto expected = [&](HFONT font, const char16_t* text) {
    HDC dc = GetDC(link);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(link, dc);
    return MAKELONG(WORD(r.right - r.left), WORD(r.bottom - r.top));
  };
  // The small font comes back after the large one: measures remembered for one font must neither
  // be lost to nor mixed with the other's.
  for (HFONT font : {fonts[0], fonts[1], fonts[2], fonts[1]}) {
    SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The second round asks for texts already measured in this font, so it checks the remembered
    // answers.
    for (int round = 0; round < 2; ++round) {
      for (const char16_t* text : texts) {
        const LRESULT measured = SendMessageW(link, LCM_MEASURE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(measured, expected(font, text)) << "round " << round;
      }
    }
    // The autosized control takes its text's measure in this font.
    SetWindowTextW(link, u"View By:");
    EXPECT_EQ(SizeOf(link).cx, LOWORD(expected(font, u"View By:")));
  }
  // WM_SETFONT does not hand over the font, so the test deletes the fonts itself, once the control
  // that used them is gone.
  DestroyWindow(link);
  for (HFONT font : fonts) {
    if (font != nullptr) DeleteObject(font);
  }
}

// Measurements are shared by font description: controls whose fonts differ in one field each
// get their own font's measure, whichever measured a text first, and a font handle deleted
// and made again for another description is measured in the new one.
TEST_F(LinkControlTest, MeasuresFollowEachControlsFontDescription) {
  LOGFONTW base{};
  base.lfHeight = -11;
  std::char_traits<char16_t>::copy(base.lfFaceName, u"DejaVu Sans", 12);
  // The first description stays as it is; each of the others changes one field: height, weight,
  // italic or face. A memory that left that field out of its key would give two controls the same
  // measure.
  std::vector<LOGFONTW> descriptions(5, base);
  descriptions[1].lfHeight = -14;
  descriptions[2].lfWeight = FW_BOLD;
  descriptions[3].lfItalic = 1;
  std::char_traits<char16_t>::copy(descriptions[4].lfFaceName, u"DejaVu Serif", 13);
  const char16_t* texts[] = {u"View By:", u"Wide text W", u""};
  auto expected = [&](HWND hwnd, HFONT font, const char16_t* text) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return MAKELONG(WORD(r.right - r.left), WORD(r.bottom - r.top));
  };
  // The second round makes new controls and new font handles from the same descriptions, so
  // measures remembered from the first round must still be right for them.
  for (int round = 0; round < 2; ++round) {
    std::vector<HWND> links;
    std::vector<HFONT> fonts;
    for (const LOGFONTW& lf : descriptions) {
      links.push_back(Make(LCS_AUTOSIZE));
      fonts.push_back(CreateFontIndirectW(&lf));
      SendMessageW(links.back(), WM_SETFONT, reinterpret_cast<WPARAM>(fonts.back()), FALSE);
    }
    // All controls measure one text before the next text comes, so each follows a control with
    // another font; a memory keyed by the text alone would repeat the first one's answer.
    for (const char16_t* text : texts) {
      for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(SendMessageW(links[i], LCM_MEASURE, WPARAM(-1), reinterpret_cast<LPARAM>(text)),
                  expected(links[i], fonts[i], text))
            << "font " << i << " round " << round;
      }
    }
    // The first control's font goes; its next font, of the bold description, may reuse the handle.
    SendMessageW(links[0], WM_SETFONT, 0, FALSE);
    DeleteObject(fonts[0]);
    // Whether or not the handle value is the same as before, its font is now bold. A measure
    // remembered under the handle would still be that of the regular font.
    fonts[0] = CreateFontIndirectW(&descriptions[2]);
    SendMessageW(links[0], WM_SETFONT, reinterpret_cast<WPARAM>(fonts[0]), FALSE);
    // The expected measure comes from another handle of the same bold description, independent of
    // the one just made.
    EXPECT_EQ(SendMessageW(links[0], LCM_MEASURE, WPARAM(-1), reinterpret_cast<LPARAM>(texts[0])),
              expected(links[0], fonts[2], texts[0]));
    for (HWND link : links) DestroyWindow(link);
    for (HFONT font : fonts) DeleteObject(font);
  }
}

TEST_F(LinkControlTest, TipShowsTheTextWhenClipped) {
  HWND link = Make(LCS_TIPWHENCLIPPED, u"A text far wider than the control", 20);
  // The text is set again so that the control works out its size and with it whether the text is
  // clipped.
  SetWindowTextW(link, u"A text far wider than the control");
  char16_t buffer[64] = {};
  EXPECT_GT(SendMessageW(link, LCM_GETTIPTEXT, 64, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(std::u16string(buffer), u"A text far wider than the control");
  // At 390 pixels the text fits. The change of size alone has to remove the tip, without the text
  // being set again.
  SetWindowPos(link, nullptr, 0, 0, 390, 20, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(SendMessageW(link, LCM_GETTIPTEXT, 0, 0), 0);
  DestroyWindow(link);
}

// Its text set again unchanged, a control re-applies its size only where that changes
// something: a new maximum width, a tip that no longer follows the clipping, a missing buffer.
// Otherwise it is left as it is, without a position change.
WNDPROC g_linkProc = nullptr;
int g_positionChanges = 0;
// Stands in front of the control's own procedure and counts WM_WINDOWPOSCHANGING, which a
// SetWindowPos on the control brings about; every message then goes on to the control.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WINDOWPOSCHANGING) ++g_positionChanges;
  return CallWindowProcW(g_linkProc, hwnd, message, wParam, lParam);
}

TEST_F(LinkControlTest, TheSameTextAgainReappliesTheSizeOnlyWhereThatChangesSomething) {
  const char16_t* kText = u"A text far wider than the control";
  auto tip = [](HWND link) {
    char16_t buffer[64] = {};
    SendMessageW(link, LCM_GETTIPTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    return std::u16string(buffer);
  };
  struct Case {
    const char* name;
    DWORD style;
    int width;
    // A plain function pointer is enough, since none of the lambdas in the table captures
    // anything.
    void (*change)(HWND);  // what happens between the two settings of the text
    bool reapplied;
  };
  const Case cases[] = {
      {"autosized, nothing changed", LCS_AUTOSIZE, 80, [](HWND) {}, false},
      {"autosized, maximum width set", LCS_AUTOSIZE, 80, [](HWND l) { SendMessageW(l, LCM_SETMAXWIDTH, 30, 0); }, true},
      {"clipped, tip following", LCS_TIPWHENCLIPPED, 20, [](HWND) {}, false},
      {"clipped, tip replaced", LCS_TIPWHENCLIPPED, 20,
       [](HWND l) { SendMessageW(l, LCM_SETTIPTEXT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"mine")); }, true},
      {"not clipped, tip given", LCS_TIPWHENCLIPPED, 390,
       [](HWND l) { SendMessageW(l, LCM_SETTIPTEXT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"mine")); }, true},
      {"buffered, buffer made", LCS_BUFFERED, 80, [](HWND) {}, false},
  };
  for (const Case& c : cases) {
    HWND link = Make(c.style, kText, c.width);
    SetWindowTextW(link, kText);  // the first setting re-applies the size
    c.change(link);
    const SIZE before = SizeOf(link);
    // Put in only after the change has been made, so that its own position changes are not counted
    // with those of the text set below.
    g_linkProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    g_positionChanges = 0;
    SetWindowTextW(link, kText);
    EXPECT_EQ(g_positionChanges > 0, c.reapplied) << c.name;
    // Whichever way, the control is as a re-application leaves it.
    SIZE expected = before;
    // An autosized control is as wide as its text, or 30 where a maximum was set; 0x7FFF serves as
    // no limit. The other controls keep the width they had.
    if (c.style & LCS_AUTOSIZE) expected.cx = std::min<LONG>(LOWORD(SendMessageW(link, LCM_MEASURE, static_cast<WPARAM>(-1),
                                                                                reinterpret_cast<LPARAM>(kText))),
                                                             SendMessageW(link, LCM_GETMAXWIDTH, 0, 0) > 0 ? 30 : 0x7FFF);
    EXPECT_EQ(SizeOf(link).cx, expected.cx) << c.name;
    if (c.style & LCS_TIPWHENCLIPPED) {
      // In the 20 pixel cases the tip is the clipped text again, even after "mine" replaced it. At
      // 390 nothing is clipped, so a tip given by hand is cleared too.
      EXPECT_EQ(tip(link), c.width < 100 ? std::u16string(kText) : u"") << c.name;
    }
    if (GetWindowLongW(link, GWL_STYLE) & LCS_BUFFERED) {
      EXPECT_NE(LinkControlDataOf(link)->bufferDC, nullptr) << c.name;
    }
    // The control gets its own procedure back before it is destroyed, and the next case starts
    // with an untouched one.
    SetWindowLongPtrW(link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_linkProc));
    DestroyWindow(link);
  }
  // A changed text is always re-applied.
  HWND link = Make(LCS_AUTOSIZE, u"Hi");
  // Settles the size for "Hi" before counting starts, so that the change counted below belongs to
  // "Hello".
  SetWindowTextW(link, u"Hi");
  g_linkProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
  g_positionChanges = 0;
  SetWindowTextW(link, u"Hello");
  EXPECT_GT(g_positionChanges, 0);
  SetWindowLongPtrW(link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_linkProc));
  DestroyWindow(link);
}

TEST_F(LinkControlTest, PointerAndButtonStatesMakeClicks) {
  struct Case {
    DWORD style;
    std::vector<std::string> steps;  // "in", "out", "down", "up"
    std::vector<int> states;        // the state after each step
    int clicks;
  };
  // State 0 is idle, 1 hot, 2 pressed, and 3 pressed with the pointer outside. Leaving and coming
  // back before the release still clicks (2, 3, 2, 1), while releasing outside goes back to 0
  // without a click. With LCS_PRESSACTS the control clicks but stays hot throughout.
  const std::vector<Case> cases = {
      {LCS_NOTIFY, {"in", "down", "up"}, {1, 2, 1}, 1},
      {LCS_NOTIFY, {"in", "down", "out", "in", "up"}, {1, 2, 3, 2, 1}, 1},
      {LCS_NOTIFY, {"in", "down", "out", "up"}, {1, 2, 3, 0}, 0},
      {LCS_NOTIFY | LCS_PRESSACTS, {"in", "down", "up"}, {1, 1, 1}, 1},
      {LCS_NOTIFY, {"down", "up"}, {0, 0}, 0},  // never hot: nothing
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Moves the pointer off the place where the control will appear, so that it starts idle; it
    // covers 10 to 90 across and 10 to 30 down.
    hl::MoveMouse(parent_, 300, 200);
    HWND link = Make(c.style | LCS_TOGGLE);
    hl::RunUntilIdle();
    // Whatever creating the control brought about is handled and forgotten before the first step.
    g_commands.clear();
    for (std::size_t s = 0; s < c.steps.size(); ++s) {
      const std::string& step = c.steps[s];
      if (step == "in") hl::MoveMouse(link, 5, 5);
      if (step == "out") hl::MoveMouse(parent_, 300, 200);
      if (step == "down") hl::PressButton();
      if (step == "up") hl::ReleaseButton();
      // Mouse input arrives as messages, which must be worked off before the state is read.
      hl::RunUntilIdle();
      EXPECT_EQ(LinkControlDataOf(link)->state, c.states[s]) << "case " << i << " step " << s;
    }
    EXPECT_EQ(static_cast<int>(g_commands.size()), c.clicks) << "case " << i;
    // Each click flips the toggle, so the check is set after an odd number of clicks.
    EXPECT_EQ(LinkControlDataOf(link)->checked, c.clicks % 2) << "case " << i;
    if (!g_commands.empty()) {
      EXPECT_EQ(g_commands[0].first, LCN_CLICKED);
      EXPECT_EQ(g_commands[0].second, 77);
    }
    DestroyWindow(link);
    // A capture left over from this case would draw the next one's mouse messages away from its
    // control.
    if (GetCapture() != nullptr) ReleaseCapture();
  }
}

TEST_F(LinkControlTest, KeysClickAndMenuChoicesReachTheParent) {
  HWND link = Make(LCS_NOTIFY | LCS_MENUNOTIFY);
  SendMessageW(link, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(link, WM_KEYDOWN, VK_RETURN, 0);
  SendMessageW(link, WM_KEYDOWN, 'A', 0);
  // Space and Return each click once; the letter does not.
  EXPECT_EQ(g_commands.size(), 2u);
  g_commands.clear();
  SendMessageW(link, WM_COMMAND, MAKEWPARAM(4, 0), 0);  // no menu: ignored
  SendMessageW(link, LCM_SETMENU, kLinkMenuText, reinterpret_cast<LPARAM>(u"a\nb\nc\nd"));
  SendMessageW(link, WM_COMMAND, MAKEWPARAM(4, 0), 0);
  // A 1 in the high word marks an accelerator key, while 0 marks a menu choice.
  SendMessageW(link, WM_COMMAND, MAKEWPARAM(4, 1), 0);  // not a menu choice
  ASSERT_EQ(g_commands.size(), 1u);
  // The low word carries the chosen item's number, 4 for the fourth line "d", and not the
  // control's identifier 77.
  EXPECT_EQ(g_commands[0], (std::pair<WORD, WORD>{LCN_MENUCOMMAND, 4}));
  DestroyWindow(link);

  // A window of another class has no data block.
  SetLastError(0);
  EXPECT_EQ(LinkControlDataOf(parent_), nullptr);
}

TEST_F(LinkControlTest, FittingTextsWithAnEllipsis) {
  HDC dc = GetDC(parent_);
  // Measures without the control helpers, so the limits passed below are exact pixel widths of the
  // texts expected.
  auto width = [dc](const std::u16string& s) {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return static_cast<int>(r.right);
  };
  std::u16string out;
  // A text that fits comes back whole and answers 5, one more than its four characters. A
  // shortened text answers its own length: 7 for three letters, the ellipsis and three letters.
  EXPECT_EQ(FitTextWithEllipsis(dc, 1000, u"Fits", 0, out), 5);
  EXPECT_EQ(out, u"Fits");
  const std::u16string text = u"MMMMMMMM";
  // Letters are taken from the middle: with one gone 3 and 4 remain around the ellipsis, with two
  // gone 3 and 3.
  const std::u16string one = u"MMM\u2026MMMM", two = u"MMM\u2026MMM";
  // If the shortened forms were not narrower in this font, the limits below would not force the
  // shortening they test.
  ASSERT_GT(width(text), width(two));
  ASSERT_GT(width(one), width(two));
  if (width(text) > width(one)) {  // only where the ellipsis is narrower than the letter
    EXPECT_EQ(FitTextWithEllipsis(dc, width(one), text, 0, out), 8);
    EXPECT_EQ(out, one);
  }
  EXPECT_EQ(FitTextWithEllipsis(dc, width(two), text, 0, out), 7);
  EXPECT_EQ(out, two);
  // One pixel is too little even for the ellipsis, yet it is kept as the last thing left; only a
  // width of 0 answers 0.
  EXPECT_EQ(FitTextWithEllipsis(dc, 1, text, 0, out), 1);  // stops with nothing left
  EXPECT_EQ(out, u"\u2026");
  EXPECT_EQ(FitTextWithEllipsis(dc, 0, text, 0, out), 0);
  ReleaseDC(parent_, dc);

  // At most one line break is skipped, CR LF counting as one; a text without a break is returned
  // from its start, and null is passed through.
  const char16_t* texts[] = {u"\r\nx", u"\nx", u"\rx", u"x"};
  for (const char16_t* t : texts) EXPECT_EQ(*SkipLineBreak(t), u'x');
  EXPECT_EQ(SkipLineBreak(nullptr), nullptr);
}

TEST_F(LinkControlTest, ToolbarBackgroundRunsFromHighlightToFaceOverAShadowLine) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen, because a new memory context holds a monochrome bitmap and a bitmap
  // compatible with it could not keep the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 40);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DrawToolbarBackground(dc, RECT{0, 0, 20, 40});
  // Of 40 rows the last, 39, is the shadow line; the gradient fills the rows above it, beginning
  // with the highlight colour at 0.
  EXPECT_EQ(GetPixel(dc, 5, 39), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(dc, 5, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF nearBottom = GetPixel(dc, 5, 37);
  // Row 37 lies just before the end of the gradient, so the face colour is only nearly reached and
  // a difference of 8 is allowed.
  EXPECT_NEAR(GetRValue(nearBottom), GetRValue(face), 8);
  // A bitmap cannot be deleted while it is selected, so the old one goes back in first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace ui::framework
