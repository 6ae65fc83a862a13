// The EDIT control's view: measuring with the control's font, laying lines out in the format
// rectangle, character positions, scrolling and drawing.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "winapi/caret.h"
#include "winapi/controls/control_support.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/edit_state.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

// A memory device context with the control's font selected, for measuring.
class MeasuringDC {
 public:
  explicit MeasuringDC(HWND hwnd) : dc_(CreateCompatibleDC(nullptr)) {
    old_ = SelectObject(dc_, ControlFont(hwnd));
  }
  ~MeasuringDC() {
    // The old font goes back in before the context is deleted, so the control's font is not left
    // selected in it.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  MeasuringDC(const MeasuringDC&) = delete;
  MeasuringDC& operator=(const MeasuringDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A multi-line control shows its characters even with ES_PASSWORD set.
bool IsPassword(const EditState& s) { return (EditStyle(s.hwnd) & ES_PASSWORD) != 0 && !s.text.multiLine(); }

// What the line shows: its characters, or the password character in place of each.
std::u16string Shown(const EditState& s, const EditLine& line) {
  // One mask character stands for each code unit, so positions in the shown text and in the real
  // text stay the same.
  if (IsPassword(s)) return std::u16string(line.length, s.passwordChar);
  return s.text.text().substr(line.start, line.length);
}

// Tab stops stand every eight average characters.
int TabWidth(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // Measure divides by this width, so it must not be 0.
  return std::max<int>(1, 8 * tm.tmAveCharWidth);
}

void Measure(HDC dc, std::u16string_view text, std::vector<int>& ends) {
  ends.assign(text.size(), 0);
  int x = 0;
  int tab = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == u'\t') {
      if (tab == 0) tab = TabWidth(dc);
      // A tab goes to the next stop beyond x, even from a stop: with stops every 64, x = 10 gives
      // 64 and x = 64 gives 128.
      x = (x / tab + 1) * tab;
      ends[i++] = x;
      continue;
    }
    const std::size_t j = std::min(text.find(u'\t', i), text.size());
    // With no fit count asked for, the width limit is ignored and the edge of every character in
    // the run is written. The edges count from the run's start, so the loop below adds the x at
    // which the run begins.
    GetTextExtentExPointW(dc, text.data() + i, static_cast<int>(j - i), -1, nullptr, ends.data() + i, nullptr);
    for (std::size_t k = i; k < j; ++k) ends[k] += x;
    x = ends[j - 1];
    i = j;
  }
}

int FormatWidth(const EditState& s) { return std::max<int>(0, s.formatRect.right - s.formatRect.left); }

// Left edge of a line's text in client coordinates, after alignment and scrolling.
int LineLeft(const EditState& s, int lineWidth) {
  const DWORD style = EditStyle(s.hwnd);
  // A line wider than the rectangle leaves no room and starts at the left whatever the style. In
  // 100 pixels, a line of 40 shifts by 30 when centred and by 60 at the right; centring wins if
  // both styles are set.
  const int room = FormatWidth(s) - lineWidth;
  int shift = 0;
  if (room > 0 && (style & ES_CENTER) != 0) shift = room / 2;
  if (room > 0 && (style & ES_RIGHT) != 0 && (style & ES_CENTER) == 0) shift = room;
  return s.formatRect.left + shift - s.xOffset;
}

// `left` already has the horizontal scrolling taken off, so XOf gives client coordinates.
struct MeasuredLine {
  std::u16string shown;
  std::vector<int> ends;
  int left = 0;
  int width() const { return ends.empty() ? 0 : ends.back(); }
  // x of the boundary before character k of the line.
  int XOf(std::size_t k) const { return left + (k == 0 ? 0 : ends[std::min(k, ends.size()) - 1]); }
};

MeasuredLine MeasureLine(const EditState& s, HDC dc, std::size_t index) {
  MeasuredLine m;
  const auto& lines = s.text.lines();
  // An index past the end gives an empty line with its left at 0.
  if (index >= lines.size()) return m;
  m.shown = Shown(s, lines[index]);
  Measure(dc, m.shown, m.ends);
  m.left = LineLeft(s, m.width());
  return m;
}

// Draws a measured line at `top`, run by run between its tabs, clipped to `clip` when given.
void DrawLine(HDC dc, const MeasuredLine& m, int top, const RECT* clip) {
  const std::u16string_view shown = m.shown;
  for (std::size_t i = 0; i < shown.size();) {
    if (shown[i] == u'\t') {
      ++i;
      continue;
    }
    const std::size_t j = std::min(shown.find(u'\t', i), shown.size());
    // Tabs draw nothing, so each run is placed at its measured x. The context must have the font
    // selected with which the line was measured.
    ExtTextOutW(dc, m.XOf(i), top, clip != nullptr ? ETO_CLIPPED : 0, clip, shown.data() + i, static_cast<UINT>(j - i),
                nullptr);
    i = j;
  }
}

bool WrapsWords(HWND hwnd) {
  const DWORD style = EditStyle(hwnd);
  // A multi-line control that can scroll sideways does not wrap. The scrolling code relies on
  // this: where words wrap, the horizontal offset stays 0.
  return (style & ES_MULTILINE) != 0 && (style & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0;
}

int LineTop(const EditState& s, std::size_t line) {
  // Both indices become signed before the subtraction, so a line above the view gets a negative
  // offset and not a huge one.
  return s.formatRect.top + (static_cast<int>(line) - static_cast<int>(s.firstLine)) * EditLineHeight(s);
}

}  // namespace

TEXTMETRICW EditFontMetrics(HWND hwnd) {
  MeasuringDC dc(hwnd);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc.get(), &tm);
  return tm;
}

int EditLineHeight(const EditState& s) { return s.lineHeight; }

int EditVisibleLines(const EditState& s) {
  // The line height starts at 1 and EditRelayout keeps it at least 1, so the division is sound.
  return std::max(1, static_cast<int>(s.formatRect.bottom - s.formatRect.top) / EditLineHeight(s));
}

void EditRelayout(EditState& s) {
  // The height comes first, because placing a single line below depends on it.
  s.lineHeight = std::max<int>(1, EditFontMetrics(s.hwnd).tmHeight);
  if (!s.customRect) {
    RECT client{};
    GetClientRect(s.hwnd, &client);
    s.formatRect = RECT{client.left + s.leftMargin, client.top, client.right - s.rightMargin, client.bottom};
    if (!s.text.multiLine()) {
      // A single line sits in the middle of a box taller than it.
      const int spare = (client.bottom - client.top) - EditLineHeight(s);
      // In a client area 30 high, a line of 16 leaves 14 spare, so the rectangle runs from 7 to
      // 23.
      if (spare > 0) s.formatRect.top += spare / 2;
      s.formatRect.bottom = s.formatRect.top + EditLineHeight(s);
    }
  }
  MeasuringDC dc(s.hwnd);
  const bool password = IsPassword(s);
  const char16_t mask = s.passwordChar;
  // A width of 0 tells Layout not to wrap, so a wrapping control with no width to give passes 1
  // instead.
  s.text.Layout(WrapsWords(s.hwnd) ? std::max(1, FormatWidth(s)) : 0,
                [&](std::u16string_view text, std::vector<int>& ends) {
                  if (password) {
                    Measure(dc.get(), std::u16string(text.size(), mask), ends);
                  } else {
                    Measure(dc.get(), text, ends);
                  }
                });
  const std::size_t count = s.text.lines().size();
  // The text may have become shorter than the scroll position. Layout always leaves at least one
  // line, so count - 1 does not wrap round.
  if (s.firstLine >= count) s.firstLine = count - 1;
}

POINT EditPosFromChar(const EditState& s, std::size_t pos) {
  pos = s.text.Snap(pos);
  const std::size_t index = s.text.LineOf(pos);
  MeasuringDC dc(s.hwnd);
  const MeasuredLine m = MeasureLine(s, dc.get(), index);
  const EditLine& line = s.text.lines()[index];
  // A position at the line's break characters is drawn at the end of its shown text.
  return POINT{m.XOf(std::min(pos - line.start, line.length)), LineTop(s, index)};
}

std::size_t EditCharFromPoint(const EditState& s, POINT point) {
  const auto& lines = s.text.lines();
  const int height = EditLineHeight(s);
  const int dy = point.y - s.formatRect.top;
  // The row is rounded downwards, also above the rectangle: with a height of 16, a dy of -1 gives
  // row -1 and -17 gives row -2. Plain division would turn -1 into 0, and a drag just above the
  // text would not scroll it.
  const long long row = static_cast<long long>(s.firstLine) + (dy >= 0 ? dy / height : -((-dy + height - 1) / height));
  const std::size_t index = static_cast<std::size_t>(std::clamp<long long>(row, 0, static_cast<long long>(lines.size()) - 1));
  MeasuringDC dc(s.hwnd);
  const MeasuredLine m = MeasureLine(s, dc.get(), index);
  const EditLine& line = lines[index];
  // The caret goes to the nearer side of a character: for one from 10 to 20 the middle is 15, so x
  // = 14 stays before it and x = 15 goes behind it.
  std::size_t k = 0;
  while (k < line.length && point.x >= (m.XOf(k) + m.XOf(k + 1) + 1) / 2) ++k;
  return s.text.Snap(line.start + k);
}

bool EditScrollCaretIntoView(EditState& s) {
  const std::size_t oldFirst = s.firstLine;
  const int oldX = s.xOffset;
  const std::size_t caret = s.text.caret();
  const std::size_t line = s.text.LineOf(caret);
  if (s.text.multiLine()) {
    const std::size_t visible = static_cast<std::size_t>(EditVisibleLines(s));
    if (line < s.firstLine) s.firstLine = line;
    if (line >= s.firstLine + visible) s.firstLine = line - visible + 1;
  }
  if (!WrapsWords(s.hwnd)) {
    MeasuringDC dc(s.hwnd);
    const MeasuredLine m = MeasureLine(s, dc.get(), line);
    const EditLine& l = s.text.lines()[line];
    // Where the caret and the line's end would stand with nothing scrolled.
    const int caretX = m.XOf(caret - l.start) + oldX;
    const int endX = m.XOf(l.length) + oldX;
    // A quarter of the width is scrolled on top of what is needed, so the view does not move at
    // every character.
    const int step = std::max(1, FormatWidth(s) / 4);
    if (caretX < s.formatRect.left + s.xOffset) {
      s.xOffset = std::max(0, caretX - s.formatRect.left - step);
    } else if (caretX >= s.formatRect.right + s.xOffset) {
      // The extra step stops at the line's end. With right = 100 and a caret at the end at 150,
      // the offset becomes 51 and the caret stands at 99, the last pixel inside.
      s.xOffset = caretX - s.formatRect.right + 1 + std::min(step, endX - caretX);
    }
    if (!s.text.multiLine()) {
      // Keep no blank space on the right while the text could fill it.
      const int spare = s.formatRect.right + s.xOffset - (endX + 1);
      // With right = 100 and an offset of 51, a text that shrinks to end at 120 leaves 30 pixels
      // spare; the offset falls to 21 and the end stands at 99 again.
      if (spare > 0) s.xOffset = std::max(0, s.xOffset - spare);
    }
  } else {
    s.xOffset = 0;
  }
  return s.firstLine != oldFirst || s.xOffset != oldX;
}

bool EditScrollBy(EditState& s, long long lines, int pixels) {
  const std::size_t oldFirst = s.firstLine;
  const int oldX = s.xOffset;
  if (s.text.multiLine() && lines != 0) {
    const long long count = static_cast<long long>(s.text.lines().size());
    // Scrolling stops when the last line reaches the bottom: 20 lines with 5 visible give 15 as
    // the highest first line.
    const long long last = std::max(0LL, count - EditVisibleLines(s));
    s.firstLine = static_cast<std::size_t>(std::clamp(static_cast<long long>(s.firstLine) + lines, 0LL, last));
  }
  if (pixels != 0 && !WrapsWords(s.hwnd)) {
    const int widest = std::max(0, EditContentWidth(s) - FormatWidth(s) + 1);
    // An offset already past the widest line stays allowed as the upper end, so scrolling right
    // does not pull the view back to the left.
    s.xOffset = std::clamp(s.xOffset + pixels, 0, std::max(widest, s.xOffset));
  }
  return s.firstLine != oldFirst || s.xOffset != oldX;
}

int EditContentWidth(const EditState& s) {
  MeasuringDC dc(s.hwnd);
  int widest = 0;
  // Every line is measured anew on each call, so the cost grows with the text.
  for (std::size_t i = 0; i < s.text.lines().size(); ++i) {
    widest = std::max(widest, MeasureLine(s, dc.get(), i).width());
  }
  return widest;
}

void EditUpdateScrollBars(EditState& s) {
  const DWORD style = EditStyle(s.hwnd);
  if (!s.text.multiLine() || (style & (WS_VSCROLL | WS_HSCROLL)) == 0 || s.updatingBars) return;
  // Setting a bar may resize the client area and lay the text out again: once is enough.
  s.updatingBars = true;
  // The bars stay shown, disabled while there is nothing to scroll.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
  if ((style & WS_VSCROLL) != 0) {
    // The range includes its maximum, so the bar's furthest position is nMax - nPage + 1: 19 - 5 +
    // 1 = 15 for 20 lines, the same end that EditScrollBy keeps.
    info.nMax = static_cast<int>(s.text.lines().size()) - 1;
    info.nPage = static_cast<UINT>(EditVisibleLines(s));
    info.nPos = static_cast<int>(s.firstLine);
    SetScrollInfo(s.hwnd, SB_VERT, &info, TRUE);
  }
  if ((style & WS_HSCROLL) != 0) {
    // A width of 300 in 100 pixels lets the bar reach 300 - 100 + 1 = 201, again the end in
    // EditScrollBy. The values are read after the vertical bar is set, since that may have changed
    // the layout.
    info.nMax = EditContentWidth(s);
    info.nPage = static_cast<UINT>(FormatWidth(s));
    info.nPos = s.xOffset;
    SetScrollInfo(s.hwnd, SB_HORZ, &info, TRUE);
  }
  s.updatingBars = false;
}

void EditPlaceCaret(EditState& s) {
  // The system caret is shared by the thread's windows, so a control without the focus must not
  // move it.
  if (!s.focused) return;
  const POINT p = EditPosFromChar(s, s.text.caret());
  SetCaretPos(p.x, p.y);
}

namespace {

// The colours the parent chooses (WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC for a read-only or
// disabled control) set on `dc`, and the brush to fill with.
HBRUSH PrepareColors(const EditState& s, HDC dc) {
  const bool grey = (EditStyle(s.hwnd) & ES_READONLY) != 0 || IsWindowEnabled(s.hwnd) == FALSE;
  return PrepareControlColors(s.hwnd, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
}

}  // namespace

void EditErase(EditState& s, HDC dc) {
  HBRUSH background = PrepareColors(s, dc);
  RECT client{};
  GetClientRect(s.hwnd, &client);
  if (background != nullptr) FillRect(dc, &client, background);
}

// Paints the format rectangle only: the rest of the client area belongs to the erasing, which
// a wrapping procedure may take over to draw there.
void EditPaint(EditState& s, HDC dc) {
  const DWORD style = EditStyle(s.hwnd);
  const bool enabled = IsWindowEnabled(s.hwnd) != FALSE;
  HBRUSH background = PrepareColors(s, dc);
  if (background != nullptr) FillRect(dc, &s.formatRect, background);
  // This follows PrepareColors, so a disabled control's grey replaces the text colour the parent
  // chose.
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  // The font must be selected before the loop, as MeasureLine measures with this same context.
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(s.hwnd));
  SetBkMode(dc, TRANSPARENT);
  const int saved = SaveDC(dc);
  // Clipping cuts off text scrolled past the sides and a last line that fits just in part.
  IntersectClipRect(dc, s.formatRect.left, s.formatRect.top, s.formatRect.right, s.formatRect.bottom);

  const bool showSelection = s.text.hasSelection() && (s.focused || (style & ES_NOHIDESEL) != 0);
  const std::size_t selStart = s.text.selStart();
  const std::size_t selEnd = s.text.selEnd();
  const int height = EditLineHeight(s);
  const auto& lines = s.text.lines();
  for (std::size_t i = s.firstLine; i < lines.size(); ++i) {
    const int top = LineTop(s, i);
    if (top >= s.formatRect.bottom) break;
    const MeasuredLine m = MeasureLine(s, dc, i);
    const EditLine& line = lines[i];
    DrawLine(dc, m, top, nullptr);
    if (!showSelection) continue;
    // The selection is cut to the characters this line shows: 3 to 8 on a line from 6 to 11 gives
    // 6 to 8. A selected line break gets no band.
    const std::size_t from = std::max(selStart, line.start);
    const std::size_t to = std::min(selEnd, line.start + line.length);
    if (from >= to) continue;
    const RECT band{m.XOf(from - line.start), top, m.XOf(to - line.start), top + height};
    FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    // The whole line is drawn again in the highlight colour but clipped to the band, so the
    // characters stay exactly where the first drawing put them.
    DrawLine(dc, m, top, &band);
    SetTextColor(dc, oldText);
  }
  // The saved state still has the control's font selected, so the old font goes back after the
  // restore; the other way round the restore would undo it.
  RestoreDC(dc, saved);
  SelectObject(dc, oldFont);
}

}  // namespace winapi::detail
