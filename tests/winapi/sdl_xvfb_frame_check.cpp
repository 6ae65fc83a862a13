// Shows an MDI frame with its menu bar and a document window, a dialog with the standard
// controls, and then the File menu open, through the SDL back end on an X display (run under
// xvfb-run), and reads the X screen back: every window's pixels on the screen equal the
// layer's own, and the menu bar, the popup and the controls are where the test expects them.
// Exit status 0 when they are. Arguments: PNG files for the screen with the dialog, and with
// the menu open, for a person to look at.
#include <cstdio>
#include <functional>
#include <string>

#include "tests/winapi/xvfb_support.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/listbox.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/dialog.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/mdi.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace {

HWND gClient = nullptr;

// The controls of dialog 100 (resources/xvfb.qres).
enum ControlId {
  kOk = 1,
  kCancel = 2,
  kName = 10,
  kEdit = 11,
  kGroup = 12,
  kHinted = 13,
  kKerned = 14,
  kPoints = 15,
  kPixels = 16,
  kList = 17,
  kCombo = 18,
  kScroll = 19
};

constexpr UINT kLookAtPopup = WM_APP + 1;
std::function<void()> gLookAtPopup;  // runs while the File menu is open on the screen

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A selection in an open popup: look at the screen once the menu loop is back in its wait.
  if (message == WM_MENUSELECT && lParam != 0 && reinterpret_cast<HMENU>(lParam) != GetMenu(hwnd)) {
    PostMessageW(hwnd, kLookAtPopup, 0, 0);
  }
  if (message == kLookAtPopup && gLookAtPopup) {
    auto look = std::move(gLookAtPopup);
    gLookAtPopup = nullptr;
    look();
    return 0;
  }
  return DefFrameProcW(hwnd, gClient, message, wParam, lParam);
}

// The open popup menu window, or null.
HWND OpenPopup() {
  HWND popup = FindWindowExW(nullptr, nullptr, u"#32768", nullptr);
  return popup != nullptr && IsWindowVisible(popup) ? popup : nullptr;
}

// The checks and what they found.
class Checks {
 public:
  void Expect(bool ok, const std::string& what) {
    (ok ? passed_ : failed_)++;
    if (!ok) std::printf("FAILED: %s\n", what.c_str());
  }
  int Finish() const {
    std::printf("%d passed, %d failed\n", passed_, failed_);
    return failed_ == 0 && passed_ > 0 ? 0 : 1;
  }

 private:
  int passed_ = 0;
  int failed_ = 0;
};

unsigned long Rgb(COLORREF c) {
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// How many pixels of a window differ between the X screen and the layer's pixels of the
// window, leaving out what a window above it covers.
int Mismatches(const winapi_test::XScreen& screen, HWND hwnd, HWND above = nullptr) {
  RECT wr, cover{};
  GetWindowRect(hwnd, &wr);
  if (above != nullptr) GetWindowRect(above, &cover);
  int off = 0;
  for (int y = 0; y < wr.bottom - wr.top; ++y) {
    for (int x = 0; x < wr.right - wr.left; ++x) {
      if (PtInRect(&cover, POINT{wr.left + x, wr.top + y})) continue;
      const COLORREF own = winapi::headless::WindowPixelAt(hwnd, x, y);
      if (own != CLR_INVALID && screen.Pixel(wr.left + x, wr.top + y) != Rgb(own)) ++off;
    }
  }
  return off;
}

// Pixels of a screen rectangle that have a colour.
int CountOnScreen(const winapi_test::XScreen& screen, const RECT& r, COLORREF color) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += screen.Pixel(x, y) == Rgb(color) ? 1 : 0;
  }
  return n;
}

INT_PTR CALLBACK ControlsProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  CheckDlgButton(dialog, kHinted, BST_CHECKED);
  CheckRadioButton(dialog, kPoints, kPixels, kPoints);
  for (const char16_t* name : {u"Regular", u"Bold", u"Italic", u"Bold Italic"}) {
    SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 1, 0);
  for (const char16_t* name : {u"1000", u"2048"}) {
    SendDlgItemMessageW(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendDlgItemMessageW(dialog, kCombo, CB_SETCURSEL, 1, 0);
  SetScrollRange(GetDlgItem(dialog, kScroll), SB_CTL, 0, 100, FALSE);
  SetScrollPos(GetDlgItem(dialog, kScroll), SB_CTL, 50, TRUE);
  return TRUE;
}

// A control's window rectangle on the screen.
RECT ItemOnScreen(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return r;
}

// The dark pixels of a check box's or radio button's mark: the square at the control's left,
// as high as the mark, in the middle.
int MarkInk(const winapi_test::XScreen& screen, const RECT& control) {
  constexpr int kMark = 13;
  const int top = (control.top + control.bottom - kMark) / 2;
  return CountOnScreen(screen,
                       RECT{control.left + 3, top + 3, control.left + kMark - 3, top + kMark - 3},
                       GetSysColor(COLOR_WINDOWTEXT));
}

}  // namespace

int main(int argc, char** argv) {
  if (!winapi_test::UseSdlBackend("sdl_xvfb_frame_check")) return 1;
  WNDCLASSW frameClass{};
  frameClass.lpfnWndProc = FrameProc;
  frameClass.lpszClassName = u"XvfbFrame";
  WNDCLASSW docClass{};
  docClass.lpfnWndProc = DefMDIChildProcW;
  docClass.lpszClassName = u"XvfbDocument";
  docClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  if (RegisterClassW(&frameClass) == 0 || RegisterClassW(&docClass) == 0) return 1;

  HMENU bar = CreateMenu();
  HMENU windowMenu = CreatePopupMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 100, u"&Open...\tCtrl+O");
  AppendMenuW(file, MF_STRING | MF_CHECKED, 101, u"&Autosave");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING | MF_GRAYED, 102, u"&Revert");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Edit");
  AppendMenuW(bar, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Hints");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), u"&Window");
  HWND frame =
      CreateWindowExW(0, u"XvfbFrame", u"Quillamander", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10,
                      10, 560, 420, nullptr, bar, nullptr, nullptr);
  RECT area;
  GetClientRect(frame, &area);
  CLIENTCREATESTRUCT ccs{windowMenu, 1000};
  gClient = CreateWindowExW(0, u"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                            area.right, area.bottom, frame, nullptr, nullptr, &ccs);
  MDICREATESTRUCTW mcs{u"XvfbDocument",         u"Glyphs", nullptr, 20, 20, 280, 180,
                       WS_VSCROLL | WS_HSCROLL, 0};
  HWND doc = reinterpret_cast<HWND>(
      SendMessageW(gClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(100), frame, ControlsProc, 0);
  if (frame == nullptr || gClient == nullptr || doc == nullptr || dialog == nullptr) return 1;
  SetWindowPos(dialog, nullptr, 360, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(dialog, SW_SHOW);

  winapi_test::XScreen screen;
  if (!screen.open()) {
    std::fprintf(stderr, "sdl_xvfb_frame_check: no X display\n");
    return 1;
  }
  // The windows show once the display has mapped them: look again until they do (10 s at most).
  int frameOff = -1, dialogOff = -1;
  for (int tries = 0; tries < 100 && (frameOff != 0 || dialogOff != 0); ++tries) {
    winapi_test::PumpMessages(100);
    if (!screen.Grab()) return 1;
    dialogOff = Mismatches(screen, dialog);
    frameOff = Mismatches(screen, frame, dialog);
  }
  if (argc > 1) screen.SavePng(argv[1]);  // for a person to look at

  Checks checks;
  checks.Expect(frameOff == 0, "the frame on the screen is the frame's pixels (" +
                                   std::to_string(frameOff) + " differ)");
  checks.Expect(dialogOff == 0, "the dialog on the screen is its pixels (" +
                                    std::to_string(dialogOff) + " differ)");
  // The menu bar: its row in the menu colour, each title's text inside its item.
  RECT first, window;
  GetMenuItemRect(frame, bar, 0, &first);
  GetMenuItemRect(frame, bar, 3, &window);
  checks.Expect(screen.Pixel(window.right + 20, first.top + 3) == Rgb(GetSysColor(COLOR_MENU)),
                "menu row colour");
  for (int i = 0; i < 4; ++i) {
    RECT item;
    GetMenuItemRect(frame, bar, static_cast<UINT>(i), &item);
    const int ink =
        CountOnScreen(screen, item, GetSysColor(i == 2 ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    checks.Expect(ink > 5, "text of menu item " + std::to_string(i));
  }
  // The caption above it, inactive while the dialog is active; the document's caption inside
  // the MDI client shows it is the active document.
  RECT fr, dr, dlg;
  GetWindowRect(frame, &fr);
  GetWindowRect(doc, &dr);
  GetWindowRect(dialog, &dlg);
  const int border = GetSystemMetrics(SM_CXFRAME);
  checks.Expect(
      screen.Pixel(fr.left + 200, fr.top + border + 3) == Rgb(GetSysColor(COLOR_INACTIVECAPTION)),
      "frame caption");
  checks.Expect(screen.Pixel(dlg.left + 150, dlg.top + GetSystemMetrics(SM_CXDLGFRAME) + 3) ==
                    Rgb(GetSysColor(COLOR_ACTIVECAPTION)),
                "dialog caption");
  checks.Expect(
      screen.Pixel(dr.left + 120, dr.top + border + 3) == Rgb(GetSysColor(COLOR_ACTIVECAPTION)),
      "document caption");
  // The document's own scroll bars along its client area's right and bottom edges.
  RECT docClient{0, 0, 0, 0};
  GetClientRect(doc, &docClient);
  MapWindowPoints(doc, nullptr, reinterpret_cast<POINT*>(&docClient), 2);
  const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
  const RECT vertical{docClient.right, docClient.top, docClient.right + barWidth, docClient.bottom};
  const RECT horizontal{docClient.left, docClient.bottom, docClient.right,
                        docClient.bottom + barWidth};
  checks.Expect(CountOnScreen(screen, vertical, GetSysColor(COLOR_BTNTEXT)) > 6 &&
                    CountOnScreen(screen, horizontal, GetSysColor(COLOR_BTNTEXT)) > 6,
                "the document's scroll bars");
  // The dialog's controls: a checked box has its mark and the other none, the chosen radio
  // button its dot, the default button its dark frame, the texts their ink.
  const int hinted = MarkInk(screen, ItemOnScreen(dialog, kHinted));
  const int kerned = MarkInk(screen, ItemOnScreen(dialog, kKerned));
  checks.Expect(hinted > 5 && kerned == 0,
                "check marks " + std::to_string(hinted) + "/" + std::to_string(kerned));
  const int points = MarkInk(screen, ItemOnScreen(dialog, kPoints));
  const int pixels = MarkInk(screen, ItemOnScreen(dialog, kPixels));
  checks.Expect(points > 3 && pixels == 0,
                "radio dots " + std::to_string(points) + "/" + std::to_string(pixels));
  const RECT ok = ItemOnScreen(dialog, kOk);
  const RECT cancel = ItemOnScreen(dialog, kCancel);
  const unsigned long frameColor = Rgb(GetSysColor(COLOR_WINDOWFRAME));
  checks.Expect(screen.Pixel(ok.left, (ok.top + ok.bottom) / 2) == frameColor &&
                    screen.Pixel(cancel.left, (cancel.top + cancel.bottom) / 2) != frameColor,
                "the default button's frame");
  // The list's second item is selected: highlighted, with text in the highlight's text colour;
  // the combo box shows its choice and its arrow; the scroll bar its arrows and a thumb.
  const RECT list = ItemOnScreen(dialog, kList);
  checks.Expect(CountOnScreen(screen, list, GetSysColor(COLOR_HIGHLIGHT)) > 100,
                "selected list item");
  const RECT combo = ItemOnScreen(dialog, kCombo);
  checks.Expect(CountOnScreen(screen, combo, GetSysColor(COLOR_BTNFACE)) > 50,
                "combo box arrow button");
  const RECT scroll = ItemOnScreen(dialog, kScroll);
  checks.Expect(CountOnScreen(screen, scroll, GetSysColor(COLOR_BTNTEXT)) > 6, "scroll bar arrows");
  for (int id : {kName, kEdit, kOk, kCancel, kGroup, kList, kCombo}) {
    checks.Expect(
        CountOnScreen(screen, ItemOnScreen(dialog, id), GetSysColor(COLOR_WINDOWTEXT)) > 5,
        "text of control " + std::to_string(id));
  }
  DestroyWindow(dialog);

  // The File menu opened from the keyboard shows in a popup window under its bar item, with the
  // first item highlighted; Escape twice closes it.
  int popupOff = -1, highlighted = 0;
  RECT popupRect{}, fileItem{};
  gLookAtPopup = [&] {
    if (const HWND popup = OpenPopup()) {
      GetWindowRect(popup, &popupRect);
      for (int tries = 0; tries < 50 && popupOff != 0; ++tries) {
        winapi_test::PumpMessages(20);
        if (screen.Grab()) popupOff = Mismatches(screen, popup);
      }
      RECT open;
      GetMenuItemRect(frame, file, 0, &open);
      highlighted = CountOnScreen(screen, open, GetSysColor(COLOR_HIGHLIGHT));
      if (argc > 2) screen.SavePng(argv[2]);
    }
    winapi::headless::PressKey(VK_ESCAPE);
    winapi::headless::PressKey(VK_ESCAPE);
  };
  SetActiveWindow(frame);
  winapi::headless::KeyDown(VK_MENU);
  winapi::headless::PressKey('F');
  winapi::headless::KeyUp(VK_MENU);
  winapi_test::PumpMessages(500);
  GetMenuItemRect(frame, bar, 0, &fileItem);
  checks.Expect(popupOff == 0, "the open popup on the screen is its pixels (" +
                                   std::to_string(popupOff) + " differ)");
  checks.Expect(popupRect.left == fileItem.left && popupRect.top == fileItem.bottom,
                "the popup under its bar item");
  checks.Expect(highlighted > 100, "the selected popup item highlighted");
  checks.Expect(OpenPopup() == nullptr, "the popup closed");
  DestroyWindow(frame);
  return checks.Finish();
}
