// The list view in report view: columns under a header row, items with sub-item texts, states
// and values, check boxes, rows supplied by the parent, sorting, mouse and keys.
#include "winapi/controls/listview.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "winapi/controls/button.h"
#include "winapi/controls/button_drawing.h"
#include "winapi/controls/control_drawing.h"
#include "winapi/controls/control_support.h"
#include "winapi/detail/text.h"
#include "winapi/gdi.h"
#include "winapi/image_list.h"
#include "winapi/user.h"

namespace {

using namespace winapi::detail;

// Inset at both the left and right of a cell's text. Header labels, cells and the measured column
// width all use it, so a change here keeps drawing and LVSCW_AUTOSIZE in step.
constexpr int kCellPad = 4;
// Width taken from the left of column 0 when check boxes are on. DrawCell shifts the text by it,
// HitTest tests clicks against it and the automatic column width adds it, so the three have to
// agree.
constexpr int kCheckArea = kCheckBoxSize + 4;
constexpr std::size_t kDisplayTextLimit = 260;  // units asked of the parent for one cell
// The check mark lives in the state-image bits of an item's state: image 1 is 0x1000, image 2 is
// 0x2000. Zero in those bits means the item has no check box state yet.
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1), kChecked = INDEXTOSTATEIMAGEMASK(2);

struct ListColumn {
  std::u16string text;
  int width = 60;
  int format = LVCFMT_LEFT;
};

// `texts` and `callback` grow together in ReadItem and reach only as far as the highest sub-item
// that was set, so they may be shorter than the column list. Readers check the size before
// indexing.
struct Row {
  std::vector<std::u16string> texts;  // by sub-item
  std::vector<bool> callback;         // the text is asked of the parent
  UINT state = 0;
  int image = 0;
  LPARAM param = 0;
};

// One per window, created in WM_NCCREATE and deleted in WM_NCDESTROY. LVS_OWNERDATA decides which
// storage counts: `rows` holds everything without it, while with it the parent supplies the texts
// and only a count and the non-zero states are kept here. Count, StateOf and StoreState hide the
// difference from the rest of the code.
struct ListView {
  std::vector<ListColumn> columns;
  std::vector<Row> rows;
  int ownerCount = 0;                 // LVS_OWNERDATA: the number of rows
  std::map<int, UINT> ownerStates;    // LVS_OWNERDATA: the states that are not 0
  DWORD exStyle = 0;
  // Index of the first row drawn below the header. Scrolling moves by whole rows.
  int top = 0;
  COLORREF background = GetSysColor(COLOR_WINDOW);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  // Filled behind a cell's text only when it is neither CLR_NONE nor the same as `background`.
  COLORREF textBackground = GetSysColor(COLOR_WINDOW);
  int selectionMark = -1;
};

// The pointer sits at offset 0 of the window's extra bytes, so the class has to reserve room for
// it. It is null before WM_NCCREATE and again after WM_NCDESTROY.
ListView* ListViewOf(HWND hwnd) {
  return reinterpret_cast<ListView*>(GetWindowLongPtrW(hwnd, 0));
}
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool OwnerData(HWND hwnd) { return (StyleOf(hwnd) & LVS_OWNERDATA) != 0; }

// The bound for item indexes in both storage modes. Check an index against this rather than
// `rows.size()`, which says nothing about rows the parent supplies.
int Count(HWND hwnd, const ListView& l) { return OwnerData(hwnd) ? l.ownerCount : static_cast<int>(l.rows.size()); }

// The index must already be in range: stored rows are indexed without a check. For rows supplied
// by the parent a missing map entry means state 0.
UINT StateOf(HWND hwnd, const ListView& l, int index) {
  if (!OwnerData(hwnd)) return l.rows[index].state;
  auto it = l.ownerStates.find(index);
  return it == l.ownerStates.end() ? 0 : it->second;
}

// Writes the state without telling the parent or repainting; SetState is the path that does both.
// Erasing zero states keeps the map as small as the number of selected, focused or otherwise
// marked rows.
void StoreState(HWND hwnd, ListView& l, int index, UINT state) {
  if (!OwnerData(hwnd)) {
    l.rows[index].state = state;
  } else if (state == 0) {
    l.ownerStates.erase(index);
  } else {
    l.ownerStates[index] = state;
  }
}

// Tall enough for both a line of text and a check box, whichever needs more. Painting, hit testing
// and paging all derive from this, so they stay aligned after a font change.
int RowHeight(HWND hwnd) { return std::max(ControlFontHeight(hwnd) + 3, kCheckBoxSize + 4); }

int HeaderHeight(HWND hwnd) { return (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : RowHeight(hwnd) + 4; }

// Counts whole rows: with a client height of 100, a row height of 20 and a header of 24, 76 / 20
// gives 3. The minimum of 1 keeps Page Up and Page Down moving in a window too small for a single
// row.
int RowsPerPage(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  return std::max(1, (client.bottom - HeaderHeight(hwnd)) / RowHeight(hwnd));
}

// Client rectangle of a row, whether or not it is in view: a row above `top` gets a smaller or
// negative y. With a header of 24, rows of 20 and `top` 3, row 5 starts at 24 + 2 * 20 = 64. The
// width covers all columns or the client area, whichever is wider.
RECT RowRect(HWND hwnd, const ListView& l, int index) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int height = RowHeight(hwnd);
  const int y = HeaderHeight(hwnd) + (index - l.top) * height;
  int width = 0;
  for (const ListColumn& c : l.columns) width += c.width;
  return RECT{0, y, std::max<int>(width, client.right), y + height};
}

// The text of a cell: stored, or asked of the parent with LVN_GETDISPINFOW.
std::u16string CellText(HWND hwnd, const ListView& l, int index, int sub) {
  const bool owner = OwnerData(hwnd);
  if (!owner) {
    const Row& row = l.rows[index];
    const bool asks = sub < static_cast<int>(row.callback.size()) && row.callback[sub];
    if (!asks) return sub < static_cast<int>(row.texts.size()) ? row.texts[sub] : std::u16string();
  }
  // Reached for every cell of an LVS_OWNERDATA list and for stored cells marked as callbacks. The
  // parent may write into this buffer or point `pszText` at text of its own.
  std::u16string buffer(kDisplayTextLimit, u'\0');
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = index;
  info.item.iSubItem = sub;
  info.item.pszText = buffer.data();
  info.item.cchTextMax = static_cast<int>(buffer.size());
  info.item.lParam = owner ? 0 : l.rows[index].param;
  NotifyParentWith(hwnd, LVN_GETDISPINFOW, &info.hdr);
  // A null pointer, or the callback marker handed back, is no text and must not be read as a
  // string.
  if (info.item.pszText == nullptr || info.item.pszText == LPSTR_TEXTCALLBACKW) return {};
  std::u16string text;
  // Reads through the pointer the parent left, which need not be `buffer`, and stops at the
  // terminator or after 260 units, so a missing terminator does not run on.
  for (std::size_t i = 0; i < kDisplayTextLimit && info.item.pszText[i] != 0; ++i) text.push_back(info.item.pszText[i]);
  return text;
}

// Builds the NMLISTVIEW for item and column notices and returns the parent's answer. An index of
// -1, used for a column click, or a row the parent supplies gives an lParam of 0. SetState relies
// on the answer to LVN_ITEMCHANGING, where anything but 0 refuses the change.
LRESULT NotifyItem(HWND hwnd, const ListView& l, UINT code, int index, int sub, UINT oldState, UINT newState,
                   POINT at = {}) {
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.iSubItem = sub;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  nm.uChanged = code == LVN_ITEMCHANGING || code == LVN_ITEMCHANGED ? LVIF_STATE : 0;
  nm.ptAction = at;
  nm.lParam = index >= 0 && !OwnerData(hwnd) && index < static_cast<int>(l.rows.size()) ? l.rows[index].param : 0;
  return NotifyParentWith(hwnd, code, &nm.hdr);
}

// Changes the state bits of `mask` of one item, asking the parent and telling it; false when
// the parent refused. One selected item at most under LVS_SINGLESEL, one focused always.
bool SetState(HWND hwnd, ListView& l, int index, UINT state, UINT mask) {
  const UINT old = StateOf(hwnd, l, index);
  // Bits outside `mask` keep their old value: from selected and focused (3), state 0 with mask
  // LVIS_SELECTED (2) leaves focused (1).
  const UINT next = (old & ~mask) | (state & mask);
  if (next == old) return true;
  // The parent is asked before anything is stored, so a refusal leaves the item as it was. An
  // unchanged state returns earlier and sends no notice at all.
  if (NotifyItem(hwnd, l, LVN_ITEMCHANGING, index, 0, old, next) != 0) return false;
  StoreState(hwnd, l, index, next);
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyItem(hwnd, l, LVN_ITEMCHANGED, index, 0, old, next);
  // Runs only when the item has just gained the selection. The nested calls clear bits and gain
  // none, so they do not enter these blocks again and the recursion ends after one level.
  if ((next & ~old & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL)) {
    for (int i = 0; i < Count(hwnd, l); ++i) {
      if (i != index && (StateOf(hwnd, l, i) & LVIS_SELECTED)) SetState(hwnd, l, i, 0, LVIS_SELECTED);
    }
  }
  // The focus is unique with or without LVS_SINGLESEL, so a newly focused item takes it from
  // whichever item had it.
  if (next & ~old & LVIS_FOCUSED) {
    for (int i = 0; i < Count(hwnd, l); ++i) {
      if (i != index && (StateOf(hwnd, l, i) & LVIS_FOCUSED)) SetState(hwnd, l, i, 0, LVIS_FOCUSED);
    }
  }
  return true;
}

// Finds the first item after `start` that has all the wanted states, or -1. The start itself is
// skipped, so -1 searches from item 0. With neither LVNI_FOCUSED nor LVNI_SELECTED nothing is
// required and the next item matches.
int NextItem(HWND hwnd, const ListView& l, int start, int flags) {
  const UINT want = (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0) | (flags & LVNI_SELECTED ? LVIS_SELECTED : 0);
  for (int i = std::max(0, start + 1); i < Count(hwnd, l); ++i) {
    if ((StateOf(hwnd, l, i) & want) == want) return i;
  }
  return -1;
}

void EnsureVisible(HWND hwnd, ListView& l, int index) {
  const int page = RowsPerPage(hwnd);
  // Scrolls no further than needed: a row above the view becomes the top one, a row below becomes
  // the last whole one. With 5 rows per page and `top` 0, index 7 gives 7 - 5 + 1 = 3, showing
  // rows 3 to 7.
  const int top = index < l.top ? index : index >= l.top + page ? index - page + 1 : l.top;
  if (top != l.top) {
    l.top = std::max(0, top);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

// A click or a key makes `index` the one selected and focused item.
void SelectOnly(HWND hwnd, ListView& l, int index) {
  // The others are cleared first, so the parent hears of the lost selections before the new one.
  // The old focus is not handled here because SetState moves it.
  for (int i = 0; i < Count(hwnd, l); ++i) {
    if (i != index && (StateOf(hwnd, l, i) & LVIS_SELECTED)) SetState(hwnd, l, i, 0, LVIS_SELECTED);
  }
  SetState(hwnd, l, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  l.selectionMark = index;
  EnsureVisible(hwnd, l, index);
}

// Any state image other than checked, none included, becomes checked. Going through SetState lets
// the parent refuse the change and tells it of the result.
void ToggleCheck(HWND hwnd, ListView& l, int index) {
  const UINT check = StateOf(hwnd, l, index) & LVIS_STATEIMAGEMASK;
  SetState(hwnd, l, index, check == kChecked ? kUnchecked : kChecked, LVIS_STATEIMAGEMASK);
}

// Where a point falls: the header's column (row -1), or a row and column, and whether on the
// check box.
struct Hit {
  int row = -1;
  int column = -1;
  bool header = false;
  bool checkBox = false;
};

// Columns are laid out from x 0 by adding their widths. A point to the right of the last column
// has column -1 and therefore no row either, even when it is level with one.
Hit HitTest(HWND hwnd, const ListView& l, POINT at) {
  Hit hit;
  int x = 0;
  for (std::size_t c = 0; c < l.columns.size(); ++c) {
    if (at.x >= x && at.x < x + l.columns[c].width) hit.column = static_cast<int>(c);
    x += l.columns[c].width;
  }
  // A negative y, above the client area, is neither header nor row. Returning here also keeps the
  // row division below from seeing a negative offset.
  if (at.y < HeaderHeight(hwnd)) {
    hit.header = at.y >= 0;
    return hit;
  }
  // With `top` 3, a header of 24 and rows of 20, y 70 gives 3 + 46 / 20 = 5. The result may lie
  // past the last item, hence the check against Count.
  const int row = l.top + (at.y - HeaderHeight(hwnd)) / RowHeight(hwnd);
  if (row < Count(hwnd, l) && hit.column >= 0) {
    hit.row = row;
    // The whole strip of kCheckArea at the row's height counts as the check box, not just the
    // drawn square.
    hit.checkBox = (l.exStyle & LVS_EX_CHECKBOXES) && at.x < kCheckArea;
  }
  return hit;
}

void DrawHeader(HDC dc, HWND hwnd, const ListView& l) {
  const int height = HeaderHeight(hwnd);
  // With LVS_NOCOLUMNHEADER the height is 0 and the rows begin at the top of the window.
  if (height == 0) return;
  RECT client;
  GetClientRect(hwnd, &client);
  RECT all{0, 0, client.right, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  int x = 0;
  for (const ListColumn& c : l.columns) {
    RECT r{x, 0, x + c.width, height};
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    RECT label{r.left + kCellPad, r.top, r.right - kCellPad, r.bottom};
    const UINT align = c.format == LVCFMT_RIGHT ? DT_RIGHT : c.format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    DrawControlText(dc, c.text, label, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, true);
    x += c.width;
  }
}

// Tells the parent of a painting stage; the row and cell are those of the stage (-1 for the
// whole list's stages).
LRESULT ListCustomDraw(HWND hwnd, const ListView& l, HDC dc, DWORD stage, int index, int sub,
                       const RECT& rc) {
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  // The field is unsigned, so the -1 of a whole-list stage is sent as 0; the stage tells the
  // parent whether the number means an item. The state and lParam below are likewise 0 without a
  // row.
  cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(std::max(index, 0));
  cd.nmcd.uItemState = index >= 0 ? StateOf(hwnd, l, index) : 0;
  cd.nmcd.lItemlParam = index >= 0 && !OwnerData(hwnd) ? l.rows[index].param : 0;
  cd.clrText = l.text;
  cd.clrTextBk = l.textBackground;
  cd.iSubItem = sub;
  return NotifyParentWith(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
}

void DrawCell(HDC dc, HWND hwnd, const ListView& l, int index, std::size_t c, RECT cell, UINT state, bool highlight) {
  if (c == 0 && (l.exStyle & LVS_EX_CHECKBOXES)) {
    ButtonLook look;
    look.state = (state & LVIS_STATEIMAGEMASK) == kChecked ? BST_CHECKED : BST_UNCHECKED;
    const RECT box{cell.left + 2, cell.top + (cell.bottom - cell.top - kCheckBoxSize) / 2, cell.left + 2 + kCheckBoxSize,
                   cell.top + (cell.bottom - cell.top - kCheckBoxSize) / 2 + kCheckBoxSize};
    DrawCheckBox(dc, box, look);
    // `cell` is a copy, so moving its left edge leaves the caller's rectangle alone. The highlight
    // and the text then start to the right of the check box.
    cell.left += kCheckArea;
  }
  if (highlight) {
    FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
  } else if (l.textBackground != CLR_NONE && l.textBackground != l.background) {
    // Needed only where the text background differs from the list's own, which PaintListView has
    // already filled.
    HBRUSH brush = CreateSolidBrush(l.textBackground);
    FillRect(dc, &cell, brush);
    DeleteObject(brush);
  }
  SetTextColor(dc, highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : l.text);
  RECT label{cell.left + kCellPad, cell.top, cell.right - kCellPad, cell.bottom};
  // Can be compared directly because LVM_INSERTCOLUMNW keeps only the alignment bits of the
  // format.
  const int format = l.columns[c].format;
  const UINT align = format == LVCFMT_RIGHT ? DT_RIGHT : format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
  // The temporary string returned by CellText lives until the end of this statement, so its
  // pointer stays valid for the whole DrawTextW call.
  DrawTextW(dc, CellText(hwnd, l, index, static_cast<int>(c)).c_str(), -1, &label,
            align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Draws one row; with `cellStages` each cell is first offered to the parent (CDRF_SKIPDEFAULT
// keeps the list's own drawing of it, CDRF_NOTIFYPOSTPAINT asks for the cell's post-paint).
void DrawRow(HDC dc, HWND hwnd, const ListView& l, int index, bool focusedWindow, bool cellStages) {
  const RECT row = RowRect(hwnd, l, index);
  const UINT state = StateOf(hwnd, l, index);
  // A selected row looks unselected while the window lacks the focus, unless LVS_SHOWSELALWAYS is
  // set. The state itself does not change.
  const bool selected = (state & LVIS_SELECTED) && (focusedWindow || (StyleOf(hwnd) & LVS_SHOWSELALWAYS));
  const bool fullRow = (l.exStyle & LVS_EX_FULLROWSELECT) != 0;
  int x = 0;
  for (std::size_t c = 0; c < l.columns.size(); ++c) {
    const RECT cell{x, row.top, x + l.columns[c].width, row.bottom};
    x += l.columns[c].width;
    const int sub = static_cast<int>(c);
    const LRESULT answer =
        cellStages ? ListCustomDraw(hwnd, l, dc, CDDS_ITEMPREPAINT | CDDS_SUBITEM, index, sub, cell)
                   : 0;
    // Without LVS_EX_FULLROWSELECT the highlight stays on column 0. When no cell stages are asked
    // for, `answer` is 0 and every cell is drawn here.
    if (!(answer & CDRF_SKIPDEFAULT)) DrawCell(dc, hwnd, l, index, c, cell, state, selected && (c == 0 || fullRow));
    if (answer & CDRF_NOTIFYPOSTPAINT)
      ListCustomDraw(hwnd, l, dc, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM, index, sub, cell);
    if (c == 0 && focusedWindow && (state & LVIS_FOCUSED)) DrawFocusRect(dc, fullRow ? &row : &cell);
  }
  if (l.exStyle & LVS_EX_GRIDLINES) {
    // The stock DC pen takes its colour from the device context, so there is no pen to create or
    // delete.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DC_PEN));
    SetDCPenColor(dc, GetSysColor(COLOR_BTNFACE));
    MoveToEx(dc, row.left, row.bottom - 1, nullptr);
    LineTo(dc, row.right, row.bottom - 1);
    SelectObject(dc, old);
  }
}

// Draws the background, then the rows in view, then the header. The parent's answer to each stage
// decides what follows: row stages come only if it asked at CDDS_PREPAINT, and cell stages only if
// it asked for that row.
void PaintListView(HWND hwnd, const ListView& l) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  // CLR_NONE leaves whatever is already in the device context. Otherwise this fill is the only
  // one, since WM_ERASEBKGND does nothing.
  if (l.background != CLR_NONE) {
    HBRUSH brush = CreateSolidBrush(l.background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
  }
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
  SetBkMode(dc, TRANSPARENT);
  const LRESULT answer = ListCustomDraw(hwnd, l, dc, CDDS_PREPAINT, -1, 0, client);
  if (!(answer & CDRF_SKIPDEFAULT)) {
    const bool focused = GetFocus() == hwnd;
    // One row more than fits whole, for the partly visible one at the bottom: with `top` 10 and 3
    // rows per page, rows 10 to 13 are drawn if they exist.
    const int last = std::min(Count(hwnd, l), l.top + RowsPerPage(hwnd) + 1);
    for (int i = l.top; i < last; ++i) {
      const RECT row = RowRect(hwnd, l, i);
      const LRESULT rowAnswer = (answer & CDRF_NOTIFYITEMDRAW)
                                    ? ListCustomDraw(hwnd, l, dc, CDDS_ITEMPREPAINT, i, 0, row)
                                    : 0;
      // Skipping a row skips its cell stages as well, but a post-paint the parent asked for is
      // still sent.
      if (!(rowAnswer & CDRF_SKIPDEFAULT)) DrawRow(dc, hwnd, l, i, focused, (rowAnswer & CDRF_NOTIFYSUBITEMDRAW) != 0);
      if (rowAnswer & CDRF_NOTIFYPOSTPAINT)
        ListCustomDraw(hwnd, l, dc, CDDS_ITEMPOSTPAINT, i, 0, row);
    }
    DrawHeader(dc, hwnd, l);
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) ListCustomDraw(hwnd, l, dc, CDDS_POSTPAINT, -1, 0, client);
  // The control's font must not remain selected when EndPaint gives the context back.
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

// Copies the fields named by `mask` into the row. State is left to the callers: InsertItem stores
// it directly, while LVM_SETITEMW sends it through SetState so that the parent is asked.
void ReadItem(HWND hwnd, ListView& l, Row& row, const LVITEMW& in) {
  const auto sub = static_cast<std::size_t>(std::max(0, in.iSubItem));
  if (in.mask & LVIF_TEXT) {
    // Both vectors are resized together; sub-items skipped over become empty texts that are not
    // asked of the parent.
    if (row.texts.size() <= sub) row.texts.resize(sub + 1), row.callback.resize(sub + 1);
    row.callback[sub] = in.pszText == LPSTR_TEXTCALLBACKW;
    // The callback marker is not a readable pointer, so it must be ruled out before a string is
    // built from it.
    row.texts[sub] = in.pszText != nullptr && !row.callback[sub] ? std::u16string(in.pszText) : std::u16string();
  }
  // Image and lParam belong to the item as a whole, so a sub-item can change nothing but its text.
  if (sub != 0) return;
  if (in.mask & LVIF_IMAGE) row.image = in.iImage;
  if (in.mask & LVIF_PARAM) row.param = in.lParam;
  (void)hwnd;
  (void)l;
}

// Adds a stored row and returns the index it landed at, or -1 when the parent supplies the rows or
// a sub-item is named, since items are created through sub-item 0.
int InsertItem(HWND hwnd, ListView& l, const LVITEMW& in) {
  if (OwnerData(hwnd) || in.iSubItem != 0) return -1;
  Row row;
  ReadItem(hwnd, l, row, in);
  row.state = (in.mask & LVIF_STATE) ? in.state & in.stateMask : 0;
  // Comes after the caller's state, so a state image passed with the item is kept.
  if ((l.exStyle & LVS_EX_CHECKBOXES) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= kUnchecked;
  // An index past the end appends: 99 in a list of 3 items becomes 3.
  int index = std::clamp(in.iItem, 0, static_cast<int>(l.rows.size()));
  if (StyleOf(hwnd) & LVS_SORTASCENDING) {
    const std::u16string text = row.texts.empty() ? std::u16string() : row.texts[0];
    // In a sorted list the requested index is ignored. The search needs the rows to be in
    // ascending order of their first text already, compared by code unit. A new item goes after
    // its equals: "b" into a, b, c lands at 2.
    index = static_cast<int>(std::upper_bound(l.rows.begin(), l.rows.end(), text, [](const std::u16string& t, const Row& r) {
                               return t < (r.texts.empty() ? std::u16string() : r.texts[0]);
                             }) - l.rows.begin());
  }
  l.rows.insert(l.rows.begin() + index, std::move(row));
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyItem(hwnd, l, LVN_INSERTITEM, index, 0, 0, 0);
  return index;
}

// Fills only what `mask` asks for, and the state only in the bits of `stateMask`. For rows
// supplied by the parent, lParam and image are left as the caller set them.
bool GetItem(HWND hwnd, const ListView& l, LVITEMW& out) {
  if (out.iItem < 0 || out.iItem >= Count(hwnd, l)) return false;
  if ((out.mask & LVIF_TEXT) && out.pszText != nullptr && out.cchTextMax > 0) {
    CopyToBuffer(CellText(hwnd, l, out.iItem, out.iSubItem), out.pszText, static_cast<std::size_t>(out.cchTextMax));
  }
  if (out.mask & LVIF_STATE) out.state = StateOf(hwnd, l, out.iItem) & out.stateMask;
  if (!OwnerData(hwnd)) {
    if (out.mask & LVIF_PARAM) out.lParam = l.rows[out.iItem].param;
    if (out.mask & LVIF_IMAGE) out.iImage = l.rows[out.iItem].image;
  }
  return true;
}

void DeleteRow(HWND hwnd, ListView& l, int index) {
  // Sent while the row still exists, so the notice carries its lParam and the parent can release
  // what belongs to it.
  NotifyItem(hwnd, l, LVN_DELETEITEM, index, 0, 0, 0);
  l.rows.erase(l.rows.begin() + index);
  // The mark follows its item: with the mark at 5, deleting row 2 moves it to 4, and deleting row
  // 5 clears it.
  if (l.selectionMark == index) l.selectionMark = -1;
  else if (l.selectionMark > index) --l.selectionMark;
  l.top = std::clamp(l.top, 0, std::max(0, static_cast<int>(l.rows.size()) - 1));
  InvalidateRect(hwnd, nullptr, TRUE);
}

void MoveFocus(HWND hwnd, ListView& l, WPARAM key) {
  const int count = Count(hwnd, l);
  if (count == 0) return;
  // This is -1 when no item has the focus. The cases below turn that into item 0 for the single
  // steps and count a page down from 0.
  const int focused = NextItem(hwnd, l, -1, LVNI_FOCUSED);
  int next = focused;
  switch (key) {
    case VK_UP: next = std::max(0, focused - 1); break;
    case VK_DOWN: next = focused < 0 ? 0 : std::min(count - 1, focused + 1); break;
    case VK_PRIOR: next = std::max(0, focused - RowsPerPage(hwnd)); break;
    case VK_NEXT: next = std::min(count - 1, std::max(0, focused) + RowsPerPage(hwnd)); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    // Other keys leave the selection alone.
    default: return;
  }
  SelectOnly(hwnd, l, next);
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ListView* l = ListViewOf(hwnd);
  // Some messages arrive before WM_NCCREATE and after WM_NCDESTROY, when there is no state to work
  // on.
  if (l == nullptr && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Meaningful only for the mouse messages, whose lParam holds client coordinates.
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new ListView));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
      // Cleared before the delete, so a later message finds null and takes the default path.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete l;
      return 0;
    // Keeps a dialog from using the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Claims the background as erased; PaintListView fills it in the same pass as the rows, which
    // avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      PaintListView(hwnd, *l);
      return 0;
    case WM_SETFONT: SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam), LOWORD(lParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case WM_SETFOCUS:
    // The highlight and the focus rectangle both depend on the focus, so the rows have to be drawn
    // again.
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      const Hit hit = HitTest(hwnd, *l, at);
      if (hit.header) {
        if (hit.column >= 0) NotifyItem(hwnd, *l, LVN_COLUMNCLICK, -1, hit.column, 0, 0, at);
        return 0;
      }
      // A click on a check box is told before the box changes, so the parent sees the old state.
      if (hit.row >= 0 && hit.checkBox) {
      } else if (hit.row >= 0 && (wParam & MK_CONTROL) && !(StyleOf(hwnd) & LVS_SINGLESEL)) {
        // Flips the selection and sets the focus in one change: from selected and focused (3), 3 ^
        // 2 = 1, so the item loses the selection and keeps the focus.
        SetState(hwnd, *l, hit.row, (StateOf(hwnd, *l, hit.row) ^ LVIS_SELECTED) | LVIS_FOCUSED,
                 LVIS_SELECTED | LVIS_FOCUSED);
      } else if (hit.row >= 0) {
        SelectOnly(hwnd, *l, hit.row);
      }
      // Also sent for a click on empty space, with iItem -1.
      NMITEMACTIVATE nm{};
      nm.iItem = hit.row;
      nm.iSubItem = std::max(0, hit.column);
      nm.ptAction = at;
      nm.lParam = hit.row >= 0 && !OwnerData(hwnd) ? l->rows[hit.row].param : 0;
      NotifyParentWith(hwnd, message == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_CLICK, &nm.hdr);
      // The parent may destroy the list while handling the click, which deletes `l`, so the window
      // is checked before the state is touched.
      if (hit.row >= 0 && hit.checkBox && IsWindow(hwnd)) ToggleCheck(hwnd, *l, hit.row);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && (l->exStyle & LVS_EX_CHECKBOXES)) {
        const int focused = NextItem(hwnd, *l, -1, LVNI_FOCUSED);
        if (focused >= 0) ToggleCheck(hwnd, *l, focused);
        return 0;
      }
      MoveFocus(hwnd, *l, wParam);
      return 0;
    case WM_MOUSEWHEEL: {
      // A forward notch of 120 gives -120 / 120 * 3 = -3, three rows up.
      const int lines = -static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA * 3;
      // Stops where the last page is full: 20 items at 8 per page allow a `top` of at most 12.
      l->top = std::clamp(l->top + lines, 0, std::max(0, Count(hwnd, *l) - RowsPerPage(hwnd)));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LVM_GETITEMCOUNT: return Count(hwnd, *l);
    case LVM_GETBKCOLOR: return l->background;
    case LVM_GETTEXTCOLOR: return l->text;
    case LVM_GETTEXTBKCOLOR: return l->textBackground;
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_SETTEXTBKCOLOR: {
      COLORREF& colour = message == LVM_SETBKCOLOR ? l->background : message == LVM_SETTEXTCOLOR ? l->text : l->textBackground;
      colour = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETSELECTIONMARK: return l->selectionMark;
    case LVM_SETSELECTIONMARK: {
      const int previous = l->selectionMark;
      l->selectionMark = std::max(-1, static_cast<int>(lParam));
      return previous;
    }
    case LVM_SETITEMCOUNT:
      if (!OwnerData(hwnd)) return FALSE;
      l->ownerCount = std::max(0, static_cast<int>(wParam));
      // States past the new end are dropped, or rows added later under the same indexes would
      // appear selected.
      std::erase_if(l->ownerStates, [&](const auto& e) { return e.first >= l->ownerCount; });
      if (l->selectionMark >= l->ownerCount) l->selectionMark = -1;
      l->top = std::clamp(l->top, 0, std::max(0, l->ownerCount - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_INSERTITEMW: return lParam == 0 ? -1 : InsertItem(hwnd, *l, *reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMW:
    case LVM_SETITEMTEXTW: {
      if (lParam == 0) return FALSE;
      LVITEMW in = *reinterpret_cast<const LVITEMW*>(lParam);
      // This message names the item in wParam and sets only text, so the struct's own item and
      // mask are overridden. `in` is a copy, which leaves the caller's struct unchanged.
      if (message == LVM_SETITEMTEXTW) in.iItem = static_cast<int>(wParam), in.mask = LVIF_TEXT;
      if (OwnerData(hwnd) || in.iItem < 0 || in.iItem >= Count(hwnd, *l) || in.iSubItem < 0) return FALSE;
      ReadItem(hwnd, *l, l->rows[in.iItem], in);
      if ((in.mask & LVIF_STATE) && in.iSubItem == 0) SetState(hwnd, *l, in.iItem, in.state, in.stateMask);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case LVM_GETITEMW: return lParam != 0 && GetItem(hwnd, *l, *reinterpret_cast<LVITEMW*>(lParam)) ? TRUE : FALSE;
    case LVM_GETITEMTEXTW: {
      if (lParam == 0) return 0;
      auto* out = reinterpret_cast<LVITEMW*>(lParam);
      // The caller's item and mask are overwritten; its sub-item, buffer and buffer size are used
      // as given.
      out->iItem = static_cast<int>(wParam);
      out->mask = LVIF_TEXT;
      if (!GetItem(hwnd, *l, *out) || out->pszText == nullptr) return 0;
      return static_cast<LRESULT>(std::char_traits<char16_t>::length(out->pszText));
    }
    case LVM_SETITEMSTATE: {
      if (lParam == 0) return FALSE;
      const auto& in = *reinterpret_cast<const LVITEMW*>(lParam);
      const int index = static_cast<int>(wParam);
      // Index -1 means every item. Single refusals by the parent do not show in the result.
      if (index == -1) {
        for (int i = 0; i < Count(hwnd, *l); ++i) SetState(hwnd, *l, i, in.state, in.stateMask);
        return TRUE;
      }
      if (index < 0 || index >= Count(hwnd, *l)) return FALSE;
      return SetState(hwnd, *l, index, in.state, in.stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE: {
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= Count(hwnd, *l)) return 0;
      return StateOf(hwnd, *l, index) & static_cast<UINT>(lParam);
    }
    case LVM_GETNEXTITEM: return NextItem(hwnd, *l, static_cast<int>(wParam), static_cast<int>(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT: {
      int selected = 0;
      for (int i = 0; i < Count(hwnd, *l); ++i) selected += (StateOf(hwnd, *l, i) & LVIS_SELECTED) ? 1 : 0;
      return selected;
    }
    case LVM_DELETEITEM: {
      const int index = static_cast<int>(wParam);
      if (OwnerData(hwnd) || index < 0 || index >= Count(hwnd, *l)) return FALSE;
      DeleteRow(hwnd, *l, index);
      return TRUE;
    }
    case LVM_DELETEALLITEMS:
      if (OwnerData(hwnd)) {
        // Rows the parent supplies go without LVN_DELETEITEM. The loop below serves stored rows,
        // taking the last one each time so that none has to move.
        l->ownerCount = 0;
        l->ownerStates.clear();
        l->selectionMark = -1;
      }
      while (!l->rows.empty()) DeleteRow(hwnd, *l, static_cast<int>(l->rows.size()) - 1);
      l->top = 0;
      return TRUE;
    case LVM_INSERTCOLUMNW: {
      if (lParam == 0) return -1;
      const auto& in = *reinterpret_cast<const LVCOLUMNW*>(lParam);
      ListColumn c;
      if ((in.mask & LVCF_TEXT) && in.pszText != nullptr) c.text = in.pszText;
      if (in.mask & LVCF_WIDTH) c.width = std::max(0, in.cx);
      // The low two bits hold the alignment; the other format flags are dropped.
      if (in.mask & LVCF_FMT) c.format = in.fmt & 3;
      const int index = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(l->columns.size()));
      l->columns.insert(l->columns.begin() + index, std::move(c));
      InvalidateRect(hwnd, nullptr, TRUE);
      return index;
    }
    case LVM_GETCOLUMNW: {
      // wParam is unsigned, so a negative index turns into a huge one and fails the same
      // comparison.
      if (lParam == 0 || wParam >= l->columns.size()) return FALSE;
      auto& out = *reinterpret_cast<LVCOLUMNW*>(lParam);
      const ListColumn& c = l->columns[wParam];
      if ((out.mask & LVCF_TEXT) && out.pszText != nullptr && out.cchTextMax > 0) {
        CopyToBuffer(c.text, out.pszText, static_cast<std::size_t>(out.cchTextMax));
      }
      if (out.mask & LVCF_WIDTH) out.cx = c.width;
      if (out.mask & LVCF_FMT) out.fmt = c.format;
      if (out.mask & LVCF_SUBITEM) out.iSubItem = static_cast<int>(wParam);
      return TRUE;
    }
    case LVM_DELETECOLUMN:
      if (wParam >= l->columns.size()) return FALSE;
      l->columns.erase(l->columns.begin() + static_cast<std::ptrdiff_t>(wParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH: return wParam < l->columns.size() ? l->columns[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (wParam >= l->columns.size()) return FALSE;
      // The cast to SHORT restores the sign: a low word of 0xFFFF becomes -1, which is
      // LVSCW_AUTOSIZE.
      int width = static_cast<int>(static_cast<SHORT>(LOWORD(lParam)));
      if (width == LVSCW_AUTOSIZE) {
        // As wide as the widest text of the column.
        HDC dc = GetDC(hwnd);
        // Measures with the font the cells are painted in; the context's default font would give
        // other widths.
        HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
        width = 0;
        for (int i = 0; i < Count(hwnd, *l); ++i) {
          // May send LVN_GETDISPINFOW for each item, so the cost grows with the number of rows and
          // not with those in view.
          const std::u16string text = CellText(hwnd, *l, i, static_cast<int>(wParam));
          SIZE size{};
          GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
          width = std::max<int>(width, size.cx);
        }
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        // A widest text of 50 gives 50 + 2 * 4 = 58, plus the check box strip in column 0.
        width += 2 * kCellPad + (wParam == 0 && (l->exStyle & LVS_EX_CHECKBOXES) ? kCheckArea : 0);
      }
      l->columns[wParam].width = std::max(0, width);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      // A mask of 0 replaces the whole style; otherwise bits outside it survive. From 0x1, mask
      // 0x4 with value 0x4 gives 0x5.
      const DWORD mask = wParam == 0 ? 0xFFFFFFFF : static_cast<DWORD>(wParam);
      const DWORD previous = l->exStyle;
      l->exStyle = (previous & ~mask) | (static_cast<DWORD>(lParam) & mask);
      // Check boxes appear unchecked on every item that had none.
      if ((l->exStyle & LVS_EX_CHECKBOXES) && !(previous & LVS_EX_CHECKBOXES)) {
        for (Row& row : l->rows) {
          // Set directly, without notices to the parent. Items that already carry a state image
          // keep it.
          if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= kUnchecked;
        }
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return l->exStyle;
    case LVM_SORTITEMS: {
      const auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
      if (compare == nullptr || OwnerData(hwnd)) return FALSE;
      // The parent's function sees the lParam of two items, not their indexes, and must order them
      // consistently. Equal items keep their order, and states travel along because they are part
      // of the row.
      std::stable_sort(l->rows.begin(), l->rows.end(), [&](const Row& a, const Row& b) {
        return compare(a.param, b.param, static_cast<LPARAM>(wParam)) < 0;
      });
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEMRECT: {
      const int index = static_cast<int>(wParam);
      if (lParam == 0 || index < 0 || index >= Count(hwnd, *l)) return FALSE;
      RECT r = RowRect(hwnd, *l, index);
      // The caller passes the wanted part in `left`, so it is read before the rectangle is
      // overwritten. The icon part is the check box strip, or has no width without check boxes.
      if (reinterpret_cast<RECT*>(lParam)->left == LVIR_ICON) r.right = (l->exStyle & LVS_EX_CHECKBOXES) ? kCheckArea : 0;
      *reinterpret_cast<RECT*>(lParam) = r;
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      const int index = static_cast<int>(wParam);
      // On entry `top` holds the column and `left` the wanted part; both are read before the
      // result replaces them.
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r == nullptr || index < 0 || index >= Count(hwnd, *l) || r->top < 0 ||
          r->top >= static_cast<int>(l->columns.size())) {
        return FALSE;
      }
      const RECT row = RowRect(hwnd, *l, index);
      int x = 0;
      for (int c = 0; c < r->top; ++c) x += l->columns[c].width;
      // The label part is inset on both sides: for column 1 of two columns 60 wide it runs from 64
      // to 116.
      const int pad = r->left == LVIR_LABEL ? kCellPad : 0;
      *r = RECT{x + pad, row.top, x + l->columns[r->top].width - pad, row.bottom};
      return TRUE;
    }
    case LVM_UPDATE: {
      const int index = static_cast<int>(wParam);
      if (index < 0 || index >= Count(hwnd, *l)) return FALSE;
      const RECT row = RowRect(hwnd, *l, index);
      InvalidateRect(hwnd, &row, FALSE);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      if (lParam == 0) return -1;
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      const Hit hit = HitTest(hwnd, *l, info->pt);
      info->iItem = hit.row;
      // A point outside the columns reports sub-item 0, so iItem or the flags show whether
      // anything was hit.
      info->iSubItem = std::max(0, hit.column);
      info->flags = hit.row < 0 ? LVHT_NOWHERE : hit.checkBox ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
      return hit.row;
    }
    case LVM_ENSUREVISIBLE:
      if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= Count(hwnd, *l)) return FALSE;
      EnsureVisible(hwnd, *l, static_cast<int>(wParam));
      return TRUE;
    case LVM_GETTOPINDEX: return l->top;
    case LVM_GETCOUNTPERPAGE: return RowsPerPage(hwnd);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

// Has to run before the first window of this class is created.
void RegisterListViewClass() { RegisterControlClass(u"SysListView32", ListViewProc); }

}  // namespace winapi::detail
