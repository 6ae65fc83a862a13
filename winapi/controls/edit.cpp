// The EDIT control's window procedure: creation and state, the text and EM_* messages, focus,
// notifications and the class registration. Everything is reached through messages, so the
// control behaves the same when a program wraps its procedure.
#include "winapi/controls/edit.h"

#include <algorithm>
#include <new>

#include "winapi/caret.h"
#include "winapi/controls/control_support.h"
#include "winapi/controls/edit_state.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/gdi.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

// What EM_LIMITTEXT(0) gives: the largest limits a single-line and a multi-line control have.
constexpr std::size_t kLargestSingleLineLimit = 0x7FFFFFFE;
constexpr std::size_t kLargestMultiLineLimit = 0xFFFFFFFF;
constexpr int kWheelLines = 3;

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// Each half saturates at 65535 instead of wrapping: position 70000 comes back as 65535, not 4464.
// The cast through DWORD keeps a large high half from being sign-extended in a wider LRESULT.
LRESULT PackPair(std::size_t low, std::size_t high) {
  const auto clip = [](std::size_t v) { return static_cast<WORD>(std::min<std::size_t>(v, 0xFFFF)); };
  return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(clip(low), clip(high))));
}

// After the view moved: the caret follows and the picture is redrawn.
void ViewMoved(EditState& s) {
  EditPlaceCaret(s);
  EditUpdateScrollBars(s);
  Redraw(s.hwnd);
}

// Without automatic scrolling (across for a single line, down for several) the text must stay
// inside the box: a change that leaves it is refused like one past the limit.
bool Bounded(const EditState& s) {
  const DWORD style = EditStyle(s.hwnd);
  return s.text.multiLine() ? (style & (ES_AUTOVSCROLL | WS_VSCROLL)) == 0 : (style & ES_AUTOHSCROLL) == 0;
}

// Needs a fresh layout, so EditReplaceSelection calls EditRelayout first. With four visible lines
// a fifth line overflows; a single-line text that ends exactly on the right edge still fits.
bool Overflows(const EditState& s) {
  if (s.text.multiLine()) return s.text.lines().size() > static_cast<std::size_t>(EditVisibleLines(s));
  return EditPosFromChar(s, s.text.size()).x > s.formatRect.right;
}

// The notifications of a change the user sees: EN_UPDATE once the text is laid out, then the
// repaint, then EN_CHANGE.
void AnnounceChange(HWND hwnd) {
  NotifyParent(hwnd, EN_UPDATE);
  // The parent may destroy the control while it handles EN_UPDATE. The function takes the window
  // handle, not the state, because the state may be gone when it returns; callers touch no
  // EditState afterwards.
  if (!IsWindow(hwnd)) return;
  Redraw(hwnd);
  // Paints now, so the new text is on the screen when the parent gets EN_CHANGE.
  UpdateWindow(hwnd);
  NotifyParent(hwnd, EN_CHANGE);
}

// Null counts as empty text. The scroll position is cleared because the old one may lie beyond the
// new text. The box test of Bounded does not apply here, and notifications are left to WM_SETTEXT.
void SetText(EditState& s, LPCWSTR text) {
  s.text.SetText(text != nullptr ? std::u16string_view(text) : std::u16string_view());
  s.firstLine = 0;
  s.xOffset = 0;
  s.goalX = -1;
  EditRelayout(s);
  EditScrollCaretIntoView(s);
  ViewMoved(s);
}

// size counts the terminator: a text of 10 with size 5 gives 4 characters, a null and the answer
// 4. Size 0 leaves early, since size - 1 would wrap.
LRESULT GetText(const EditState& s, WPARAM size, LPWSTR out) {
  if (out == nullptr || size == 0) return 0;
  const std::size_t n = std::min<std::size_t>(s.text.size(), size - 1);
  std::copy_n(s.text.text().data(), n, out);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

// EM_SETSEL: a negative start drops the selection where the caret is; a negative end means
// the end of the text.
void SetSel(EditState& s, LONG_PTR start, LONG_PTR end) {
  const std::size_t size = s.text.size();
  if (start < 0) {
    EditSetSelection(s, s.text.caret(), s.text.caret());
  } else {
    // Both ends are cut to the text, so (3, 99) on 10 characters selects 3 to 10. An end below the
    // start is kept as given and puts the caret before the anchor.
    const std::size_t anchor = std::min<std::size_t>(static_cast<std::size_t>(start), size);
    const std::size_t caret = end < 0 ? size : std::min<std::size_t>(static_cast<std::size_t>(end), size);
    EditSetSelection(s, anchor, caret);
  }
  if (!s.text.multiLine() && EditScrollCaretIntoView(s)) ViewMoved(s);
}

std::size_t LineForChar(const EditState& s, LONG_PTR pos) {
  if (pos < 0) return s.text.LineOf(s.text.hasSelection() ? s.text.selStart() : s.text.caret());
  return s.text.LineOf(std::min<std::size_t>(static_cast<std::size_t>(pos), s.text.size()));
}

// A negative line means the caret's line, even when the selection starts on an earlier line, where
// LineForChar would take the selection's start. A line past the last answers -1.
LRESULT LineIndex(const EditState& s, LONG_PTR line) {
  const auto& lines = s.text.lines();
  if (line < 0) return static_cast<LRESULT>(lines[s.text.LineOf(s.text.caret())].start);
  if (static_cast<std::size_t>(line) >= lines.size()) return -1;
  return static_cast<LRESULT>(lines[static_cast<std::size_t>(line)].start);
}

// EM_LINELENGTH: the length of the line holding the character; for -1, the characters of the
// selection's lines that are not selected.
LRESULT LineLength(const EditState& s, LONG_PTR pos) {
  const auto& lines = s.text.lines();
  if (pos >= 0) return static_cast<LRESULT>(lines[LineForChar(s, pos)].length);
  const EditLine& first = lines[s.text.LineOf(s.text.selStart())];
  const EditLine& last = lines[s.text.LineOf(s.text.selEnd())];
  const std::size_t before = s.text.selStart() - first.start;
  // With a line from 10 of length 8 and 12 to 15 selected, before is 2 and after is 18 - 15 = 3,
  // so the answer is 5. The comparison keeps the unsigned subtraction from wrapping when the
  // selection ends beyond the line's length.
  const std::size_t after = last.start + last.length > s.text.selEnd() ? last.start + last.length - s.text.selEnd() : 0;
  return static_cast<LRESULT>(before + after);
}

// EM_GETLINE: the buffer's first WORD gives its size in characters; the line is copied
// without a terminator, within that size.
LRESULT GetLine(const EditState& s, WPARAM line, LPARAM buffer) {
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  if (out == nullptr) return 0;
  // Read before the copy, which overwrites this first WORD.
  const std::size_t room = *reinterpret_cast<const WORD*>(out);
  const auto& lines = s.text.lines();
  const std::size_t index = s.text.multiLine() ? static_cast<std::size_t>(line) : 0;
  if (index >= lines.size()) return 0;
  const std::size_t n = std::min(room, lines[index].length);
  std::copy_n(s.text.text().data() + lines[index].start, n, out);
  return static_cast<LRESULT>(n);
}

LRESULT CharFromPos(const EditState& s, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const std::size_t pos = EditCharFromPoint(s, p);
  return PackPair(pos, s.text.LineOf(pos));
}

// The position just after the last character also answers -1. Each coordinate keeps its low 16
// bits, so x = -5 becomes 0xFFFB and the caller must read the halves as signed.
LRESULT PosFromChar(const EditState& s, WPARAM pos) {
  if (pos >= s.text.size()) return -1;
  const POINT p = EditPosFromChar(s, pos);
  return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
}

// The flags choose which margin is stored. EC_USEFONTINFO replaces both with half the average
// character width, at least 1: a width of 7 gives 3.
void SetMargins(EditState& s, WPARAM flags, LPARAM lParam) {
  int left = LOWORD(static_cast<ULONG_PTR>(lParam));
  int right = HIWORD(static_cast<ULONG_PTR>(lParam));
  if (flags == EC_USEFONTINFO) {
    left = right = std::max<int>(1, EditFontMetrics(s.hwnd).tmAveCharWidth / 2);
    flags = EC_LEFTMARGIN | EC_RIGHTMARGIN;
  }
  if ((flags & EC_LEFTMARGIN) != 0) s.leftMargin = left;
  if ((flags & EC_RIGHTMARGIN) != 0) s.rightMargin = right;
  EditRelayout(s);
  ViewMoved(s);
}

void SetRect(EditState& s, LPARAM lParam, bool redraw) {
  const auto* rect = reinterpret_cast<const RECT*>(lParam);
  s.customRect = rect != nullptr;
  if (rect != nullptr) s.formatRect = *rect;
  EditRelayout(s);
  EditScrollCaretIntoView(s);
  EditPlaceCaret(s);
  if (redraw) Redraw(s.hwnd);
}

void SetLimit(EditState& s, WPARAM limit) {
  if (limit == 0) limit = s.text.multiLine() ? kLargestMultiLineLimit : kLargestSingleLineLimit;
  s.text.setLimit(limit);
}

// Clears before it sets, so a bit in both masks ends up set. SetWindowLongW may send
// WM_STYLECHANGED to the control before it returns, which lays the text out again.
void ChangeStyle(HWND hwnd, DWORD add, DWORD remove) {
  const DWORD style = EditStyle(hwnd);
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~remove) | add));
}

int AverageCharWidth(HWND hwnd) { return std::max<int>(1, EditFontMetrics(hwnd).tmAveCharWidth); }

// The lines a vertical scroll request (WM_VSCROLL, EM_SCROLL) moves the view by.
long long LinesToScroll(const EditState& s, WORD request, int thumb) {
  const long long page = EditVisibleLines(s);
  const auto first = static_cast<long long>(s.firstLine);
  switch (request) {
    case SB_LINEUP: return -1;
    case SB_LINEDOWN: return 1;
    case SB_PAGEUP: return -page;
    case SB_PAGEDOWN: return page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumb - first;
    case SB_TOP: return -first;
    // The full line count reaches the end from any first line; stopping there is left to
    // EditScrollBy.
    case SB_BOTTOM: return static_cast<long long>(s.text.lines().size());
    default: return 0;
  }
}

// The pixels a horizontal scroll request (WM_HSCROLL) moves the view by.
int PixelsToScroll(const EditState& s, WORD request, int thumb) {
  const int step = AverageCharWidth(s.hwnd);
  const int page = std::max<int>(step, s.formatRect.right - s.formatRect.left);
  switch (request) {
    case SB_LINELEFT: return -step;
    case SB_LINERIGHT: return step;
    case SB_PAGELEFT: return -page;
    case SB_PAGERIGHT: return page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumb - s.xOffset;
    case SB_LEFT: return -s.xOffset;
    case SB_RIGHT: return EditContentWidth(s);
    default: return 0;
  }
}

// WM_VSCROLL and WM_HSCROLL from the control's scroll bars: the parent hears EN_VSCROLL or
// EN_HSCROLL before the view moves.
void UserScroll(EditState& s, bool vertical, WPARAM wParam) {
  const HWND hwnd = s.hwnd;
  const WORD request = LOWORD(wParam);
  if (request == SB_ENDSCROLL) return;
  // Dragging the thumb is not announced; the arrows, the track and the wheel are.
  if (request != SB_THUMBTRACK && request != SB_THUMBPOSITION) NotifyParent(hwnd, vertical ? EN_VSCROLL : EN_HSCROLL);
  // The parent may have destroyed the control during the notification, so the state is looked up
  // again and s is not used past this point.
  EditState* live = EditStateOf(hwnd);
  if (live == nullptr) return;
  const int thumb = HIWORD(wParam);
  const bool moved = vertical ? EditScrollBy(*live, LinesToScroll(*live, request, thumb), 0)
                              : EditScrollBy(*live, 0, PixelsToScroll(*live, request, thumb));
  if (moved) ViewMoved(*live);
}

LRESULT GetDialogCode(const EditState& s, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (!s.text.multiLine()) return code;
  // A multi-line control takes every key but those that move between dialog controls: Tab,
  // Escape, and Return unless it wants returns.
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  // lParam is null when the dialog asks in general rather than about one key; the answer then
  // includes DLGC_WANTALLKEYS.
  if (msg != nullptr && msg->message == WM_KEYDOWN) {
    const bool returnKey = msg->wParam == VK_RETURN && (EditStyle(s.hwnd) & ES_WANTRETURN) == 0;
    if (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE || returnKey) return code;
  }
  return code | DLGC_WANTALLKEYS;
}

// A new caret starts hidden, so it is put in place before ShowCaret. EN_SETFOCUS comes last
// because the parent may destroy the control in it, and s with it.
void TakeFocus(EditState& s) {
  s.focused = true;
  CreateCaret(s.hwnd, nullptr, 1, EditLineHeight(s));
  EditPlaceCaret(s);
  ShowCaret(s.hwnd);
  Redraw(s.hwnd);
  NotifyParent(s.hwnd, EN_SETFOCUS);
}

void LoseFocus(EditState& s) {
  s.focused = false;
  // A selection drag cannot go on without the focus. EditMouse is given WM_CAPTURECHANGED
  // directly, so ending the drag does not depend on ReleaseCapture sending it.
  if (s.selecting) {
    ReleaseCapture();
    EditMouse(s, WM_CAPTURECHANGED, 0, 0);
  }
  DestroyCaret();
  Redraw(s.hwnd);
  NotifyParent(s.hwnd, EN_KILLFOCUS);
}

// Line height comes from the font, so a focused control needs a caret of the new height;
// CreateCaret replaces the old one. The repaint is left to WM_SETFONT.
void FontChanged(EditState& s) {
  EditRelayout(s);
  EditScrollCaretIntoView(s);
  EditUpdateScrollBars(s);
  if (s.focused) {
    CreateCaret(s.hwnd, nullptr, 1, EditLineHeight(s));
    EditPlaceCaret(s);
    ShowCaret(s.hwnd);
  }
}

// The state lives from WM_NCCREATE to WM_NCDESTROY. A handler that notifies the parent may lose
// it, and from there on must use the handle or ask EditStateOf again.
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // The kind is taken once, from the creation style; the handlers then ask s->text.multiLine()
    // rather than the current style.
    const bool multiLine = cs != nullptr && (static_cast<DWORD>(cs->style) & ES_MULTILINE) != 0;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new EditState(hwnd, multiLine)));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  EditState* s = EditStateOf(hwnd);
  if (s == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      // Cleared before the delete so that EditStateOf answers null from here on.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete s;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The name can be a resource number in place of a pointer; reading that as a string would
      // follow a bad address, so the control starts empty.
      const bool named = cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName);
      s->text.SetText(named ? std::u16string_view(cs->lpszName) : std::u16string_view());
      EditRelayout(*s);
      EditUpdateScrollBars(*s);
      return 0;
    }
    case WM_DESTROY:
      if (s->focused) DestroyCaret();
      return 0;
    case WM_SIZE:
      EditRelayout(*s);
      EditScrollCaretIntoView(*s);
      ViewMoved(*s);
      return 0;
    case WM_STYLECHANGED:
      EditRelayout(*s);
      ViewMoved(*s);
      return 0;
    case WM_SETFONT:
      // FALSE holds back the repaint until FontChanged has laid the text out in the new font.
      SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam), FALSE);
      FontChanged(*s);
      if (LOWORD(lParam) != 0) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case WM_SETTEXT:
      SetText(*s, reinterpret_cast<LPCWSTR>(lParam));
      // A single-line control reports a text set from outside as a change; a multi-line one
      // does not.
      if (!s->text.multiLine()) AnnounceChange(hwnd);
      return TRUE;
    case WM_GETTEXT: return GetText(*s, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_ERASEBKGND:
      EditErase(*s, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc != nullptr) EditPaint(*s, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS: TakeFocus(*s); return 0;
    case WM_KILLFOCUS: LoseFocus(*s); return 0;
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_GETDLGCODE: return GetDialogCode(*s, lParam);
    case WM_KEYDOWN: return EditKeyDown(*s, wParam);
    case WM_CHAR: return EditChar(*s, static_cast<char16_t>(wParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_CAPTURECHANGED:
    case WM_TIMER:
      EditMouse(*s, message, wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      if (s->text.multiLine()) {
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        NotifyParent(hwnd, EN_VSCROLL);
        // The division comes first: a delta of 240 gives -2 * 3 = -6, six lines up. The state is
        // looked up again because the parent may destroy the control in EN_VSCROLL.
        if (EditState* live = EditStateOf(hwnd); live != nullptr && EditScrollBy(*live, -delta / 120 * kWheelLines, 0)) {
          ViewMoved(*live);
        }
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return TRUE;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_VSCROLL: UserScroll(*s, true, wParam); return 0;
    case WM_HSCROLL: UserScroll(*s, false, wParam); return 0;
    case WM_CUT:
      if ((EditStyle(hwnd) & ES_READONLY) != 0 || !s->text.hasSelection()) return 0;
      // The selection goes only once it is safely on the clipboard.
      if (EditCopy(hwnd) && IsWindow(hwnd)) EditReplaceSelection(hwnd, u"", true);
      return 0;
    case WM_COPY: EditCopy(hwnd); return 0;
    case WM_PASTE:
      if ((EditStyle(hwnd) & ES_READONLY) == 0) EditPaste(hwnd);
      return 0;
    case WM_CLEAR:
      if ((EditStyle(hwnd) & ES_READONLY) == 0 && s->text.hasSelection()) EditReplaceSelection(hwnd, u"", true);
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      // Read before EditUndo, whose notifications may end with the state deleted.
      const bool could = s->text.canUndo();
      EditUndo(hwnd);
      return could ? TRUE : FALSE;
    }
    case EM_CANUNDO: return s->text.canUndo() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: s->text.EmptyUndo(); return 0;
    case EM_GETSEL:
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s->text.selStart());
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(s->text.selEnd());
      return PackPair(s->text.selStart(), s->text.selEnd());
    case EM_SETSEL:
      // The casts through DWORD and int turn 0xFFFFFFFF into -1 even when the upper half of a
      // wider wParam is zero, so (0, -1) selects the whole text.
      SetSel(*s, static_cast<int>(static_cast<DWORD>(wParam)), static_cast<int>(static_cast<DWORD>(lParam)));
      return 0;
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      EditReplaceSelection(hwnd, text != nullptr ? std::u16string_view(text) : std::u16string_view(), wParam != 0);
      return 0;
    }
    case EM_GETLINECOUNT: return static_cast<LRESULT>(s->text.lines().size());
    case EM_LINEINDEX: return LineIndex(*s, static_cast<int>(static_cast<DWORD>(wParam)));
    case EM_LINELENGTH: return LineLength(*s, static_cast<int>(static_cast<DWORD>(wParam)));
    case EM_LINEFROMCHAR: return static_cast<LRESULT>(LineForChar(*s, static_cast<int>(static_cast<DWORD>(wParam))));
    case EM_GETLINE: return GetLine(*s, wParam, lParam);
    case EM_GETFIRSTVISIBLELINE:
      if (s->text.multiLine()) return static_cast<LRESULT>(s->firstLine);
      // A single line has no line number worth reporting, so the answer is the character at the
      // left edge of the box.
      return static_cast<LRESULT>(EditCharFromPoint(*s, POINT{s->formatRect.left, s->formatRect.top}));
    case EM_POSFROMCHAR: return PosFromChar(*s, wParam);
    case EM_CHARFROMPOS: return CharFromPos(*s, lParam);
    case EM_GETMODIFY: return s->text.modified() ? TRUE : FALSE;
    case EM_SETMODIFY: s->text.setModified(wParam != 0); return 0;
    case EM_LIMITTEXT: SetLimit(*s, wParam); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->text.limit());
    case EM_SETREADONLY:
      ChangeStyle(hwnd, wParam != 0 ? ES_READONLY : 0, wParam != 0 ? 0 : ES_READONLY);
      Redraw(hwnd);
      return TRUE;
    case EM_SETPASSWORDCHAR:
      if (s->text.multiLine()) return 0;
      // Stored before the style changes, as that change may already lay the text out. With 0 the
      // old character stays and the style bit goes. The state is looked up again below because the
      // style messages can reach a program's own procedure.
      if (wParam != 0) s->passwordChar = static_cast<char16_t>(wParam);
      ChangeStyle(hwnd, wParam != 0 ? ES_PASSWORD : 0, wParam != 0 ? 0 : ES_PASSWORD);
      if (EditState* live = EditStateOf(hwnd)) {
        EditRelayout(*live);
        EditScrollCaretIntoView(*live);
        ViewMoved(*live);
      }
      return 0;
    case EM_GETPASSWORDCHAR: return (EditStyle(hwnd) & ES_PASSWORD) != 0 ? s->passwordChar : 0;
    case EM_SETMARGINS: SetMargins(*s, wParam, lParam); return 0;
    case EM_GETMARGINS: return PackPair(static_cast<std::size_t>(s->leftMargin), static_cast<std::size_t>(s->rightMargin));
    case EM_GETRECT:
      if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = s->formatRect;
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP: SetRect(*s, lParam, message == EM_SETRECT); return 0;
    case EM_SCROLL: {
      if (!s->text.multiLine()) return FALSE;
      const WORD request = LOWORD(wParam);
      if (request > SB_PAGEDOWN) return FALSE;
      const std::size_t before = s->firstLine;
      if (EditScrollBy(*s, LinesToScroll(*s, request, 0), 0)) ViewMoved(*s);
      // Measured rather than taken from the request, as the view may move less near either end of
      // the text. One line up packs -1 and TRUE as 0x0001FFFF.
      const long long moved = static_cast<long long>(s->firstLine) - static_cast<long long>(before);
      return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(static_cast<SHORT>(moved)), TRUE)));
    }
    case EM_LINESCROLL:
      if (!s->text.multiLine()) return FALSE;
      // lParam counts lines and wParam characters; the latter become pixels, so 3 characters of
      // width 7 move the view by 21.
      if (EditScrollBy(*s, static_cast<int>(static_cast<DWORD>(lParam)),
                       static_cast<int>(static_cast<DWORD>(wParam)) * AverageCharWidth(hwnd))) {
        ViewMoved(*s);
      }
      return TRUE;
    case EM_SCROLLCARET:
      if (EditScrollCaretIntoView(*s)) ViewMoved(*s);
      return TRUE;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// IsWindow comes first, so the handle of a destroyed control gives null; callers rely on this
// after a notification.
EditState* EditStateOf(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  return reinterpret_cast<EditState*>(GetWindowLongPtrW(hwnd, 0));
}

DWORD EditStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

bool IsMultiLine(HWND hwnd) { return (EditStyle(hwnd) & ES_MULTILINE) != 0; }

// Does not scroll; the caller decides, as SetSel does. goalX goes back to -1 here, while
// EditMoveCaret leaves it as it is.
void EditSetSelection(EditState& s, std::size_t anchor, std::size_t caret) {
  s.text.Select(anchor, caret);
  s.goalX = -1;
  EditPlaceCaret(s);
  Redraw(s.hwnd);
}

void EditMoveCaret(EditState& s, std::size_t caret, bool extend) {
  // Extending keeps the anchor: from 4, a move to 9 selects 4 to 9. Otherwise both ends meet at
  // the caret and the selection is gone.
  s.text.Select(extend ? s.text.anchor() : caret, caret);
  EditScrollCaretIntoView(s);
  EditPlaceCaret(s);
  EditUpdateScrollBars(s);
  Redraw(s.hwnd);
}

void EditReplaceSelection(HWND hwnd, std::u16string_view text, bool undoable, EditRun run) {
  EditState* s = EditStateOf(hwnd);
  if (s == nullptr) return;
  bool cut = false;
  try {
    const bool bounded = Bounded(*s);
    // The whole text object is copied, with its selection and undo state, so a refused change can
    // be put back complete. When nothing can be refused, an empty object saves the cost of the
    // copy.
    EditText before = bounded ? s->text : EditText(s->text.multiLine());
    const bool changed = s->text.Replace(text, undoable, true, run, &cut);
    if (changed) EditRelayout(*s);
    if (changed && bounded && Overflows(*s)) {
      // A refused change ends with the old text laid out again and EN_MAXTEXT, without EN_UPDATE
      // or EN_CHANGE.
      s->text = std::move(before);
      EditRelayout(*s);
      NotifyParent(hwnd, EN_MAXTEXT);
      return;
    }
    s->goalX = -1;
    EditScrollCaretIntoView(*s);
    EditPlaceCaret(*s);
    EditUpdateScrollBars(*s);
    if (changed) AnnounceChange(hwnd);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes a notification, so the exception does not leave through the
    // window procedure.
    NotifyParent(hwnd, EN_ERRSPACE);
    return;
  }
  // cut is a local, so it outlives the state; the window is tested because the parent may have
  // destroyed it during AnnounceChange.
  if (cut && IsWindow(hwnd)) NotifyParent(hwnd, EN_MAXTEXT);
}

void EditUndo(HWND hwnd) {
  EditState* s = EditStateOf(hwnd);
  if (s == nullptr || !s->text.Undo()) return;
  EditRelayout(*s);
  EditScrollCaretIntoView(*s);
  EditPlaceCaret(*s);
  EditUpdateScrollBars(*s);
  AnnounceChange(hwnd);
}

void RegisterEditClass() {
  WNDCLASSW wc{};
  // Without CS_DBLCLKS the control would get no WM_LBUTTONDBLCLK, which EditProc passes to
  // EditMouse.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = EditProc;
  // Room for the pointer at index 0 that WM_NCCREATE stores and EditStateOf reads.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  wc.lpszClassName = u"Edit";  // the name GetClassNameW reports, as programs compare it
  RegisterClassW(&wc);
}

}  // namespace winapi::detail
