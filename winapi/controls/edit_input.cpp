// The EDIT control's keyboard and mouse: caret movement and selection, typing and deleting,
// and the clipboard and undo keys (sent as messages, so a wrapping procedure sees them).
#include <string>

#include "winapi/controls/control_support.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/edit_state.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

// While a drag holds the pointer outside the text, a timer keeps the selection moving so that
// the text scrolls under it.
constexpr UINT_PTR kDragScrollTimer = 1;
constexpr UINT kDragScrollInterval = 50;

// GetKeyState sets the top bit of its SHORT while the key is down, which makes the value negative.
bool KeyIsDown(int key) { return GetKeyState(key) < 0; }

// The right and bottom edges count as outside, as is usual for a RECT: with right = 100, x = 99 is
// inside and x = 100 is not.
bool Outside(const EditState& s, POINT p) {
  return p.x < s.formatRect.left || p.x >= s.formatRect.right || p.y < s.formatRect.top || p.y >= s.formatRect.bottom;
}

void EndDrag(EditState& s) {
  s.selecting = false;
  KillTimer(s.hwnd, kDragScrollTimer);
}

bool ReadOnly(const EditState& s) { return (EditStyle(s.hwnd) & ES_READONLY) != 0; }

// The case styles apply to what the user types and pastes.
char16_t Cased(DWORD style, char16_t c) {
  // Besides ASCII this covers the Latin-1 letters, whose two cases also stand 0x20 apart: 0xE9
  // becomes 0xC9. The division sign (0xF7) and multiplication sign (0xD7) sit among them but are
  // no letters, and 0xDF and 0xFF have no partner at that distance.
  const bool lower = (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
  const bool upper = (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
  if ((style & ES_UPPERCASE) != 0 && lower) return static_cast<char16_t>(c - 0x20);
  if ((style & ES_LOWERCASE) != 0 && upper) return static_cast<char16_t>(c + 0x20);
  return c;
}

// Where End puts the caret: the end of the line, but before a blank at which the line wraps,
// so that the caret stays on that line.
std::size_t LineEnd(const EditState& s, const EditLine& line) {
  const std::size_t end = line.start + line.length;
  // A wrapped line has no break characters, so the next line starts right where this one ends. The
  // text's last line looks the same, hence the test against the size.
  const bool wrapped = line.next == end && end < s.text.size();
  if (wrapped && line.length > 0) {
    // With "hello world" wrapped after the blank, the line runs from 0 to 6, and LineOf puts
    // position 6 on the next line. Returning 5 keeps the caret on this one.
    const char16_t last = s.text.text()[end - 1];
    if (last == u' ' || last == u'\t') return end - 1;
  }
  return end;
}

// Up and Down (and the page keys): the position `rows` lines away at the remembered x.
std::size_t VerticalTarget(EditState& s, long long rows) {
  const POINT caret = EditPosFromChar(s, s.text.caret());
  if (s.goalX < 0) s.goalX = caret.x;
  const std::size_t count = s.text.lines().size();
  // The row is held within the lines there are: on row 1, a step of -5 gives row 0. Signed
  // arithmetic is needed because the sum may fall below zero.
  const long long target = std::clamp<long long>(static_cast<long long>(s.text.LineOf(s.text.caret())) + rows, 0,
                                                 static_cast<long long>(count) - 1);
  // The row's top is taken relative to the first visible line, so it is negative for a row above
  // the view. EditCharFromPoint turns it back into the same row.
  const int top = s.formatRect.top + static_cast<int>(target - static_cast<long long>(s.firstLine)) * EditLineHeight(s);
  return EditCharFromPoint(s, POINT{s.goalX, top});
}

void MoveVertically(EditState& s, long long rows, bool extend) {
  // The goal x is put back after the move, so a series of Up and Down presses keeps its column
  // through shorter lines whatever the caret move does to goalX.
  const int goal = s.goalX;
  const std::size_t target = VerticalTarget(s, rows);
  const int kept = s.goalX;
  EditMoveCaret(s, target, extend);
  s.goalX = goal < 0 ? kept : goal;
}

void DeleteBackward(EditState& s, bool word) {
  if (!s.text.hasSelection()) {
    const std::size_t caret = s.text.caret();
    const std::size_t from = word ? s.text.PrevWordStart(caret) : s.text.PrevPosition(caret);
    // At the start of the text there is nothing to delete, and returning here sends no empty
    // replacement.
    if (from == caret) return;
    // What is to go is first selected, then replaced by nothing, so one path serves both cases.
    // PrevPosition steps over a CR LF as a whole, so a line break goes in one press.
    s.text.Select(caret, from);
  }
  EditReplaceSelection(s.hwnd, u"", true, EditRun::Deleting);
}

void DeleteForward(EditState& s) {
  if (!s.text.hasSelection()) {
    const std::size_t caret = s.text.caret();
    const std::size_t to = s.text.NextPosition(caret);
    if (to == caret) return;
    s.text.Select(caret, to);
  }
  // Marking the change as Deleting lets the model join successive presses into one undo.
  EditReplaceSelection(s.hwnd, u"", true, EditRun::Deleting);
}

// The work of a key press; the view may scroll on the way.
void ActOnKey(EditState& s, WPARAM key) {
  const bool shift = KeyIsDown(VK_SHIFT);
  const bool ctrl = KeyIsDown(VK_CONTROL);
  const bool multi = s.text.multiLine();
  const EditText& t = s.text;
  // This refers into the model's line list and goes stale when the text is laid out again, so a
  // case must read it before it changes anything.
  const EditLine& line = t.lines()[t.LineOf(t.caret())];
  switch (static_cast<int>(key)) {
    case VK_LEFT:
    case VK_RIGHT: {
      const bool left = key == VK_LEFT;
      // A plain arrow drops the selection and goes to its edge instead of stepping: with 3 to 7
      // selected, Left gives 3 and Right gives 7.
      if (!shift && !ctrl && t.hasSelection()) {
        EditMoveCaret(s, left ? t.selStart() : t.selEnd(), false);
      } else if (left) {
        EditMoveCaret(s, ctrl ? t.PrevWordStart(t.caret()) : t.PrevPosition(t.caret()), shift);
      } else {
        EditMoveCaret(s, ctrl ? t.NextWordStart(t.caret()) : t.NextPosition(t.caret()), shift);
      }
      // A sideways move makes the next Up or Down take its x from the new caret position.
      s.goalX = -1;
      return;
    }
    case VK_UP:
    case VK_DOWN:
      // With one line there is no row to go to, so Up and Down act as Left and Right, with the
      // same modifier keys.
      if (!multi) return ActOnKey(s, key == VK_UP ? VK_LEFT : VK_RIGHT);
      MoveVertically(s, key == VK_UP ? -1 : 1, shift);
      return;
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multi) return;
      const long long page = EditVisibleLines(s);
      const long long rows = key == VK_PRIOR ? -page : page;
      // The view moves by a page before the caret does, so the caret keeps its row in the window
      // where neither is stopped by an end of the text.
      EditScrollBy(s, rows, 0);
      MoveVertically(s, rows, shift);
      return;
    }
    case VK_HOME:
      EditMoveCaret(s, ctrl ? 0 : line.start, shift);
      s.goalX = -1;
      return;
    case VK_END:
      EditMoveCaret(s, ctrl ? t.size() : LineEnd(s, line), shift);
      s.goalX = -1;
      return;
    case VK_DELETE:
      if (shift && !ctrl) {
        SendMessageW(s.hwnd, WM_CUT, 0, 0);
      } else if (!ReadOnly(s)) {
        DeleteForward(s);
      }
      return;
    case VK_INSERT:
      if (shift && !ctrl) SendMessageW(s.hwnd, WM_PASTE, 0, 0);
      if (ctrl && !shift) SendMessageW(s.hwnd, WM_COPY, 0, 0);
      return;
    default: return;
  }
}

}  // namespace

// A key that moves the view tells the parent (EN_VSCROLL, EN_HSCROLL) before the screen is
// updated.
LRESULT EditKeyDown(EditState& s, WPARAM key) {
  // The key may destroy the window and its state, so what is needed later is copied first.
  // Afterwards the state is looked up by handle again, also between the two notifications, since
  // the parent may destroy the window in the first.
  const HWND hwnd = s.hwnd;
  const std::size_t firstLine = s.firstLine;
  const int xOffset = s.xOffset;
  ActOnKey(s, key);
  const EditState* live = EditStateOf(hwnd);
  if (live != nullptr && live->firstLine != firstLine) NotifyParent(hwnd, EN_VSCROLL);
  live = EditStateOf(hwnd);
  if (live != nullptr && live->xOffset != xOffset) NotifyParent(hwnd, EN_HSCROLL);
  return 0;
}

LRESULT EditChar(EditState& s, char16_t c) {
  const DWORD style = EditStyle(s.hwnd);
  const bool multi = s.text.multiLine();
  switch (c) {
    case 0x01: EditSetSelection(s, 0, s.text.size()); return 0;  // Ctrl+A
    case 0x03: SendMessageW(s.hwnd, WM_COPY, 0, 0); return 0;    // Ctrl+C
    case 0x16: SendMessageW(s.hwnd, WM_PASTE, 0, 0); return 0;   // Ctrl+V
    case 0x18: SendMessageW(s.hwnd, WM_CUT, 0, 0); return 0;     // Ctrl+X
    case 0x1A: SendMessageW(s.hwnd, WM_UNDO, 0, 0); return 0;    // Ctrl+Z
    default: break;
  }
  // The commands above come before this test, so selecting all and copying also work in a
  // read-only control.
  if (ReadOnly(s)) return 0;
  switch (c) {
    case 0x08: DeleteBackward(s, false); return 0;  // Backspace
    case 0x7F: DeleteBackward(s, true); return 0;   // Ctrl+Backspace
    case u'\r':
    case u'\n':
      if (multi) EditReplaceSelection(s.hwnd, u"\r\n", true, EditRun::Typing);
      return 0;
    case u'\t':
      if (multi) EditReplaceSelection(s.hwnd, u"\t", true, EditRun::Typing);
      return 0;
    default: break;
  }
  // Other control characters, such as Escape (0x1B), insert nothing.
  if (c < 0x20) return 0;
  if ((style & ES_NUMBER) != 0 && (c < u'0' || c > u'9')) return 0;
  const char16_t typed = Cased(style, c);
  EditReplaceSelection(s.hwnd, std::u16string_view(&typed, 1), true, EditRun::Typing);
  return 0;
}

std::u16string EditFilterPasted(HWND hwnd, std::u16string_view text) {
  const DWORD style = EditStyle(hwnd);
  std::u16string out;
  if ((style & ES_MULTILINE) == 0) {
    // A single line takes the pasted text up to its first line break.
    const std::size_t stop = text.find_first_of(u"\r\n");
    // Without a line break `stop` is npos, and substr then keeps the whole text.
    text = text.substr(0, stop);
  }
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // One wrong character refuses the whole paste: "12a" gives an empty string, and EditPaste then
    // leaves the selection alone. In a multi-line control a line break is such a character too.
    if ((style & ES_NUMBER) != 0 && (c < u'0' || c > u'9')) return std::u16string();
    out.push_back(Cased(style, c));
  }
  return out;
}

void EditMouse(EditState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = s.hwnd;
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // Taking the focus runs other handlers, which may destroy the window, so `s` is not used
      // past this point.
      EditState* live = EditStateOf(hwnd);
      if (live == nullptr) return;
      const std::size_t pos = EditCharFromPoint(*live, point);
      EditMoveCaret(*live, pos, (wParam & MK_SHIFT) != 0);
      live->goalX = -1;
      // With the capture, moves and the button's release reach the control even when the pointer
      // is outside it.
      SetCapture(hwnd);
      live->selecting = true;
      return;
    }
    case WM_LBUTTONDBLCLK: {
      const auto [first, last] = s.text.WordAround(EditCharFromPoint(s, point));
      EditMoveCaret(s, first, false);
      EditMoveCaret(s, last, true);
      return;
    }
    case WM_MOUSEMOVE:
      if (!s.selecting) return;
      EditMoveCaret(s, EditCharFromPoint(s, point), true);
      if (Outside(s, point)) {
        // Setting a timer that is already running restarts it, so repeated moves outside leave a
        // single timer.
        SetTimer(hwnd, kDragScrollTimer, kDragScrollInterval, nullptr);
      } else {
        KillTimer(hwnd, kDragScrollTimer);
      }
      return;
    case WM_LBUTTONUP:
      if (s.selecting) {
        // The drag ends first, because ReleaseCapture sends WM_CAPTURECHANGED, which then finds
        // nothing left to end.
        EndDrag(s);
        ReleaseCapture();
      }
      return;
    case WM_CAPTURECHANGED:
      if (s.selecting) EndDrag(s);
      return;
    case WM_TIMER: {
      if (!s.selecting || wParam != kDragScrollTimer) return;
      // A timer message carries no pointer position, so `point` is meaningless here and the cursor
      // is asked for.
      POINT cursor{};
      GetCursorPos(&cursor);
      ScreenToClient(hwnd, &cursor);
      EditMoveCaret(s, EditCharFromPoint(s, cursor), true);
      return;
    }
    default: return;
  }
}

}  // namespace winapi::detail
