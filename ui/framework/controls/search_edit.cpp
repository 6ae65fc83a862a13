/*
 * Turns a standard EDIT window into a search box by replacing its window procedure and attaching a
 * state block to it. Setup divides the client area into text, clear and menu rectangles, which
 * serve both hit tests and painting. Mouse messages update hot and pressed flags and invalidate
 * the window; the background erase then draws the buttons from those flags, and the paint message
 * adds the cue. Messages passed on go to the EDIT procedure kept in process-wide state, so setup
 * has to store that before it installs the replacement.
 */
#include "ui/framework/controls/search_edit.h"

#include <cstdlib>

#include "ui/framework/app/application.h"
#include "ui/framework/app/system_version.h"
#include "ui/framework/controls/toolbar.h"
#include "winapi/controls/edit.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// The index is the mode, so the order has to follow the menu items: item 40001 is mode 1, the
// glyph name search.
constexpr std::u16string_view kCueTexts[kSearchModeCount] = {
    u"Search by text ranges",
    u"Search by glyph name",
    u"Search by unicode codepoint",
    u"Search by unicode name",
};

// Loaded once by the first search field and kept for the process.
struct SearchEditGlobals {
  HICON magnifier = nullptr;
  HICON clear = nullptr;
  // Set before the first load, so icons that fail to load are not tried again for each new field.
  // A null magnifier then means a box without buttons.
  bool iconsTried = false;
  WNDPROC standard = nullptr;  // the EDIT class's own procedure
};
SearchEditGlobals& Globals() {
  static SearchEditGlobals g;
  return g;
}

LRESULT Standard(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(Globals().standard, hwnd, message, wParam, lParam);
}

// A null rectangle means the whole client area. The erase flag has to stay TRUE, because the
// buttons are drawn while the background is erased.
void Repaint(HWND hwnd, const RECT* r = nullptr) { InvalidateRect(hwnd, r, TRUE); }

// PtInRect leaves out the right and bottom edges, so a point on the border between the clear and
// menu rectangles belongs to the menu alone. Empty rectangles contain no point, which turns the
// buttons off when there are no icons.
bool In(const RECT& r, POINT p) { return PtInRect(&r, p) != 0; }
// The words are signed: with the mouse captured, a point left of the window arrives as 0xFFFB and
// has to become -5, not 65531.
POINT ClientPoint(LPARAM lParam) { return POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))}; }

bool HasText(HWND edit) { return SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0) > 0; }
// Whether part of the edit waits to be painted (its paint message is pending).
bool WaitsForPaint(HWND edit) {
  MSG pending{};
  return PeekMessageW(&pending, edit, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE;
}
bool Focused(HWND edit) { return GetFocus() == edit; }

// The pen and brush colours of a button in its state.
struct ButtonLook {
  int penStyle = PS_SOLID;
  int penWidth = 0;
  int penColor = COLOR_WINDOW;
  int brushColor = COLOR_WINDOW;
};
// Pressed wins over hot, and hot over focus. At rest the focus only changes the outline, which
// otherwise has the window colour and cannot be seen. The inside-frame style keeps the two-pixel
// pressed border within the rectangle.
ButtonLook Look(bool pressed, bool hot, bool focused) {
  if (pressed) return {PS_INSIDEFRAME, 2, COLOR_BTNSHADOW, COLOR_BTNFACE};
  if (hot) return {PS_SOLID, 0, COLOR_BTNSHADOW, COLOR_BTNFACE};
  return {PS_SOLID, 0, focused ? COLOR_BTNFACE : COLOR_WINDOW, COLOR_WINDOW};
}

void DrawButton(HDC dc, const RECT& r, const ButtonLook& look) {
  HPEN pen = CreatePen(look.penStyle, look.penWidth, GetSysColor(look.penColor));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(look.brushColor));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  // The pen can be deleted only after the old one is selected back. The brush belongs to the
  // system and is not deleted.
  DeleteObject(pen);
}

void PaintBackground(HWND edit, HDC dc, const SearchEditData* d) {
  RECT client{};
  GetClientRect(edit, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  if (!d || !Globals().magnifier) return;
  const bool focused = Focused(edit), text = HasText(edit);
  // The clear button: a plain magnifier while the box is empty.
  const ButtonLook clearLook = text ? Look(d->clearPressed, d->clearHot, focused) : ButtonLook{};
  DrawButton(dc, d->clear, clearLook);
  const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  // Centres the icon across the button: in a clear rectangle 26 pixels wide, a 16-pixel icon
  // starts (26 - 16) / 2 = 5 pixels in.
  DrawIconEx(dc, d->clear.left + (d->clear.right - d->clear.left - cx) / 2, 1,
             text ? Globals().clear : Globals().magnifier, cx, cy, 0, nullptr, DI_NORMAL);
  DrawButton(dc, d->menu, Look(d->menuPressed, d->menuHot, focused));
  // The menu button's triangle.
  const int mx = d->menu.left + (d->menu.right - d->menu.left) / 2;
  const int my = d->menu.top + (d->menu.bottom - d->menu.top) / 2 - 1;
  // For a menu rectangle 14 wide and 20 high, the corners lie at (4, 9), (10, 9) and (7, 12) from
  // its top left, a triangle pointing down.
  const POINT triangle[3] = {{mx - 3, my}, {mx + 3, my}, {mx, my + 3}};
  HPEN pen = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
  Polygon(dc, triangle, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void PaintCueText(HWND edit, const SearchEditData* d) {
  RECT r{};
  GetClientRect(edit, &r);
  if (Globals().magnifier) {
    r.left += 3;
    r.right -= GetSystemMetrics(SM_CXSMICON) + 17;
  } else {
    // Without icons there are no buttons to avoid, so the cue follows the edit's own margins, left
    // in the low word and right in the high word.
    const LRESULT margins = SendMessageW(edit, EM_GETMARGINS, 0, 0);
    r.left += LOWORD(margins) + 1;
    r.right -= HIWORD(margins) + 1;
  }
  r.top += 1;
  const std::u16string_view cue = SearchModeCueText(d ? d->mode : 0);
  // The edit has already finished its own BeginPaint and EndPaint by now, so a separate DC is
  // taken. Its font, background mode and text colour are put back before it is released.
  HDC dc = GetDC(edit);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, cue.data(), int(cue.size()), &r, DT_SINGLELINE | DT_EDITCONTROL);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  ReleaseDC(edit, dc);
}

// The mode menu at the menu button's lower-left corner; the choice reaches the container.
void OpenModeMenu(HWND edit, const SearchEditData* d) {
  HMENU loaded = LoadMenuW(nullptr, MAKEINTRESOURCEW(kSearchMenuResource));
  if (!loaded) return;
  // The modes are the resource's first submenu; a resource that lists them directly is used as it is.
  HMENU modes = GetSubMenu(loaded, 0);
  if (!modes) modes = loaded;
  // Mode 2 puts the radio mark on item 40002 within 40000 to 40003. A mode outside the range
  // leaves the menu without a new mark.
  if (d->mode >= 0 && d->mode < kSearchModeCount)
    CheckMenuRadioItem(modes, kSearchModeFirstItem, kSearchModeFirstItem + kSearchModeCount - 1,
                       kSearchModeFirstItem + UINT(d->mode), MF_BYCOMMAND);
  POINT corner{d->menu.left, d->menu.bottom};
  ClientToScreen(edit, &corner);
  // The parent owns the menu, so the choice goes to it and not to the edit. The call returns once
  // the menu has closed, and destroying the loaded menu then takes its submenu along.
  TrackPopupMenu(modes, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, corner.x, corner.y, 0, GetParent(edit), nullptr);
  DestroyMenu(loaded);
}

LRESULT CALLBACK SearchEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null when the block could not be allocated and again after WM_DESTROY, so the uses below test
  // for it or hand it to functions that do.
  SearchEditData* d = SearchEditDataOf(hwnd);
  switch (message) {
    case WM_SETCURSOR: {
      POINT p{};
      GetCursorPos(&p);
      ScreenToClient(hwnd, &p);
      // The buttons lie in the edit's client area, where EDIT would show its text cursor.
      // Returning 1 ends the cursor handling with the arrow in place.
      if (d && !In(d->text, p)) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return 1;
      }
      return Standard(hwnd, message, wParam, lParam);
    }
    case WM_KEYDOWN: {
      if (wParam == VK_RETURN) {
        // Return never enters the text: it goes to the main window, if there is one.
        if (HWND main = MainFrameWindowHandle()) SendMessageA(main, WM_KEYDOWN, wParam, lParam);
        return 0;
      }
      const LRESULT result = Standard(hwnd, message, wParam, lParam);
      // The button's icon depends on whether there is text, and a key such as Delete may just have
      // removed the last character.
      if (d) Repaint(hwnd, &d->clear);
      return result;
    }
    case WM_MOUSEMOVE: {
      if (d) {
        const POINT p = ClientPoint(lParam);
        if (In(d->text, p)) {
          // Repaints only when a flag changes, so moving within one area does not flicker. At most
          // one of the two buttons is hot at a time.
          if (d->clearHot || d->menuHot) {
            d->clearHot = d->menuHot = 0;
            Repaint(hwnd);
          }
        } else if (In(d->clear, p)) {
          if (!d->clearHot) {
            d->clearHot = 1;
            d->menuHot = 0;
            Repaint(hwnd);
          }
        } else if (In(d->menu, p)) {
          if (!d->menuHot) {
            d->menuHot = 1;
            d->clearHot = 0;
            Repaint(hwnd);
          }
        }
      }
      // Windows drops a leave request once it has delivered the message, so it is renewed with
      // every move.
      TrackMouseLeave(hwnd);
      return Standard(hwnd, message, wParam, lParam);
    }
    case WM_MOUSELEAVE:
      if (d) d->clearHot = d->menuHot = 0;
      Repaint(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
      if (d) {
        const POINT p = ClientPoint(lParam);
        if (In(d->menu, p)) {
          d->menuPressed = 1;
          Repaint(hwnd, &d->menu);
        } else if (In(d->clear, p)) {
          d->clearPressed = 1;
          Repaint(hwnd, &d->clear);
        }
      }
      return Standard(hwnd, message, wParam, lParam);
    case WM_LBUTTONUP:
      if (d) {
        const POINT p = ClientPoint(lParam);
        // The flags remember where the press began. The clear button acts only if the release is
        // also inside it, so dragging off cancels the click.
        if (d->menuPressed) {
          d->menuPressed = 0;
          Repaint(hwnd, &d->menu);
        } else if (d->clearPressed) {
          d->clearPressed = 0;
          if (In(d->clear, p)) {
            SetWindowTextW(hwnd, u"");
            // A multiline edit sends no EN_CHANGE for text set through SetWindowText, so the
            // notification is sent by hand; without it the parent would not learn that the text is
            // gone.
            SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(hwnd));
          }
          Repaint(hwnd, &d->clear);
        }
        if (In(d->menu, p)) OpenModeMenu(hwnd, d);
      }
      return Standard(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND:
      PaintBackground(hwnd, reinterpret_cast<HDC>(wParam), d);
      return 1;
    case WM_PAINT: {
      // The cue goes over what this paint draws. A paint that finds nothing left to draw (the
      // frame's repaint just before it drew the box and its cue) leaves the cue alone: drawn
      // again through the edit's unclipped DC, its antialiased edges would blend twice and darken.
      const bool drawing = WaitsForPaint(hwnd);
      // The check above has to come before this call, which validates the update region and so
      // removes the pending paint.
      const LRESULT result = Standard(hwnd, message, wParam, lParam);
      if (drawing && !HasText(hwnd) && !Focused(hwnd)) PaintCueText(hwnd, d);
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = Standard(hwnd, message, wParam, lParam);
      // Losing the focus changes the button outlines and lets the cue appear in an empty box, so
      // everything is redrawn.
      Repaint(hwnd);
      return result;
    }
    case WM_NCPAINT: {
      const LRESULT result = Standard(hwnd, message, wParam, lParam);
      if (WindowsMajorVersion() == 6) {
        Repaint(hwnd);
        UpdateWindow(hwnd);
      }
      return result;
    }
    case WM_DESTROY:
      std::free(d);
      // Cleared so that messages arriving after this one, such as WM_NCDESTROY, find null and not
      // the freed block.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return Standard(hwnd, message, wParam, lParam);
    default:
      return Standard(hwnd, message, wParam, lParam);
  }
}

}  // namespace

std::u16string_view SearchModeCueText(int16_t mode) {
  return mode >= 0 && mode < kSearchModeCount ? kCueTexts[mode] : std::u16string_view();
}

SearchEditData* SearchEditDataOf(HWND edit) {
  return edit ? reinterpret_cast<SearchEditData*>(GetWindowLongPtrW(edit, GWLP_USERDATA)) : nullptr;
}

void SearchEditSetup(HWND edit) {
  SearchEditGlobals& g = Globals();
  // Zeroed memory starts with no button hot or pressed and with mode 0. If the allocation fails
  // the edit still works, but without drawn buttons.
  auto* d = static_cast<SearchEditData*>(std::calloc(1, sizeof(SearchEditData)));
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  if (!g.iconsTried) {
    g.iconsTried = true;
    const auto load = [](int id) {
      return static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_LOADTRANSPARENT));
    };
    g.magnifier = load(kMagnifierIcon);
    g.clear = load(kClearIcon);
  }
  RECT r{};
  GetClientRect(edit, &r);
  RECT text = r, clear{}, menu{};
  if (g.magnifier) {
    // In a client area 200 wide the menu button takes 186 to 200, the clear button 160 to 186 and
    // the text 3 to 157, which leaves a 3-pixel gap on either side of the text. Without icons the
    // text keeps the whole area.
    menu = RECT{r.right - 14, r.top, r.right, r.bottom};
    clear = RECT{r.right - 40, r.top, r.right - 14, r.bottom};
    text = RECT{r.left + 3, r.top, r.right - 43, r.bottom};
  }
  // Only multiline edits obey EM_SETRECT, so the edit has to be created with ES_MULTILINE or text
  // would run under the buttons.
  SendMessageW(edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&text));
  if (d) {
    d->text = text;
    d->clear = clear;
    d->menu = menu;
  }
  SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d));
  // Read before the replacement below, which forwards to it from its first message. One copy
  // serves all the edits, since they share the EDIT class.
  if (!g.standard) g.standard = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SearchEditProc));
  TrackMouseLeave(edit);
}

void TrackMouseLeave(HWND window) {
  if (!window) return;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = window;
  TrackMouseEvent(&track);
}

void PaintParentBackground(HWND window) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  HWND parent = GetParent(window);
  if (dc && parent) {
    RECT r{};
    GetClientRect(window, &r);
    // Maps the two corners as points: a 50 by 20 window at (10, 5) in its parent gives (10, 5) to
    // (60, 25), the area to copy from.
    MapWindowPoints(window, parent, reinterpret_cast<POINT*>(&r), 2);
    HDC source = reinterpret_cast<HDC>(SendMessageA(parent, CM_GETBACKGROUNDDC, 0, 0));
    HDC parentDc = source ? nullptr : GetDC(parent);
    BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, source ? source : parentDc, r.left, r.top, SRCCOPY);
    // Only a DC obtained here is released; one answered by the parent stays the parent's.
    if (parentDc) ReleaseDC(parent, parentDc);
  }
  EndPaint(window, &ps);
}

// Call it only when no subclassed edit is alive: their procedure forwards through the pointer that
// this sets to null.
void ResetSearchEdits() {
  SearchEditGlobals& g = Globals();
  g = SearchEditGlobals();
}

}  // namespace ui::framework
