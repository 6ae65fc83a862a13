// The EDIT control's window state and the calls its files share: the window procedure
// (edit.cpp), the view — layout, positions, scrolling, drawing — (edit_view.cpp) and the
// keyboard and mouse (edit_input.cpp).
#pragma once

#include <string>
#include <string_view>

#include "winapi/controls/edit_text.h"
#include "winapi/gdi_types.h"
#include "winapi/win_types.h"

namespace winapi::detail {

struct EditState {
  explicit EditState(HWND window, bool multiLine) : hwnd(window), text(multiLine) {}

  HWND hwnd;
  EditText text;
  RECT formatRect{};         // where text is laid out, in client coordinates
  bool customRect = false;   // set by EM_SETRECT; otherwise the client area less the margins
  int leftMargin = 1;
  int rightMargin = 1;
  std::size_t firstLine = 0;  // the top visible line (multi-line)
  int xOffset = 0;            // pixels scrolled to the left
  int lineHeight = 1;         // of the font, kept by EditRelayout
  char16_t passwordChar = u'*';
  bool focused = false;
  bool selecting = false;     // the left button is down and drags the selection
  bool updatingBars = false;  // inside EditUpdateScrollBars
  int goalX = -1;             // the x Up and Down keep to, or -1 to take the caret's
};

// The state kept in the window's extra slot, or null.
EditState* EditStateOf(HWND hwnd);
DWORD EditStyle(HWND hwnd);
bool IsMultiLine(HWND hwnd);

// The view.
// Lays the text out again after a change of text, font, size, style or margins, and takes the
// font's line height.
void EditRelayout(EditState& s);
TEXTMETRICW EditFontMetrics(HWND hwnd);
int EditLineHeight(const EditState& s);
// Whole lines that fit in the format rectangle (at least 1).
int EditVisibleLines(const EditState& s);
// The client point of a character position (the top left of its cell), and the position
// nearest a client point.
POINT EditPosFromChar(const EditState& s, std::size_t pos);
std::size_t EditCharFromPoint(const EditState& s, POINT point);
// Scrolls so that the caret is seen; true when the view moved.
bool EditScrollCaretIntoView(EditState& s);
// Scrolls by lines and by pixels, within the text; true when the view moved.
bool EditScrollBy(EditState& s, long long lines, int pixels);
// The width of the widest line.
int EditContentWidth(const EditState& s);
// A multi-line control's own scroll bars (WS_VSCROLL, WS_HSCROLL) show its lines and pixels.
void EditUpdateScrollBars(EditState& s);
// Moves the caret to the model's caret position (when the control has the focus).
void EditPlaceCaret(EditState& s);
// WM_ERASEBKGND fills the client area; WM_PAINT draws the text in the format rectangle.
void EditErase(EditState& s, HDC dc);
void EditPaint(EditState& s, HDC dc);

// Input.
LRESULT EditKeyDown(EditState& s, WPARAM key);
LRESULT EditChar(EditState& s, char16_t c);
void EditMouse(EditState& s, UINT message, WPARAM wParam, LPARAM lParam);
// What of a pasted text the control takes: one line of it when single-line, nothing when a
// numbers-only control would get other characters, and the case the style asks for.
std::u16string EditFilterPasted(HWND hwnd, std::u16string_view text);

// Editing through the procedure, shared by messages and input. Each sends the notifications a
// user's change gives (EN_UPDATE, the repaint, EN_CHANGE; EN_MAXTEXT when the limit cut the
// text). They may destroy the window: callers touch no state afterwards unless `hwnd` lives.
void EditReplaceSelection(HWND hwnd, std::u16string_view text, bool undoable, EditRun run = EditRun::None);
void EditUndo(HWND hwnd);
// The selection to the clipboard as text; false when it could not be put there.
bool EditCopy(HWND hwnd);
// The clipboard's text in place of the selection.
void EditPaste(HWND hwnd);
// Moves the selection (caret end to `caret`; the anchor too unless `extend`), scrolling the
// caret into view and repainting.
void EditMoveCaret(EditState& s, std::size_t caret, bool extend);
void EditSetSelection(EditState& s, std::size_t anchor, std::size_t caret);

}  // namespace winapi::detail
