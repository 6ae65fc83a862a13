// The header control: column items kept in order, their rectangles side by side from the left
// edge, painted as raised boxes with their titles unless the parent's custom drawing skips it.
#include "winapi/controls/header.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bytes/utf.h"
#include "winapi/controls/control_support.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace {

using namespace winapi::detail;

// One header item. The defaults give an empty, left-aligned title of zero width, and an insert
// keeps them for each field its mask leaves out.
struct Column {
  int width = 0;
  std::string text;
  int format = HDF_LEFT;
};

struct Header {
  std::vector<Column> columns;
};

// Gives null until WM_NCCREATE has stored the pointer and again once WM_NCDESTROY has cleared it;
// HeaderProc relies on that to pass such messages to the default procedure.
Header* HeaderOf(HWND hwnd) {
  return reinterpret_cast<Header*>(GetWindowLongPtrW(hwnd, 0));
}

// Adds up the widths before `index`, so no position is stored and a width change moves the later
// columns by itself. Widths 50, 80 and 30 give column 2 the span 130 to 160. The caller must have
// checked that `index` is below the column count.
RECT ColumnRect(HWND hwnd, const Header& h, std::size_t index) {
  RECT client;
  GetClientRect(hwnd, &client);
  int left = 0;
  for (std::size_t i = 0; i < index; ++i) left += h.columns[i].width;
  return RECT{left, 0, left + h.columns[index].width, client.bottom};
}

// Changes only the fields named in the mask, so inserting and setting can share it. A negative
// width becomes 0, which keeps ColumnRect from running backwards, and a null text pointer leaves
// the old title.
void Apply(Column& column, const HDITEMA& item) {
  if (item.mask & HDI_WIDTH) column.width = std::max(0, item.cxy);
  if ((item.mask & HDI_TEXT) && item.pszText != nullptr) column.text = item.pszText;
  if (item.mask & HDI_FORMAT) column.format = item.fmt;
}

LRESULT Insert(HWND hwnd, Header& h, WPARAM position, const HDITEMA* item) {
  if (item == nullptr) return -1;
  Column column;
  Apply(column, *item);
  // A position past the end appends: 99 in a three-column header becomes 3. WPARAM is unsigned, so
  // -1 arrives as a huge value and also lands at the end.
  const std::size_t at = std::min<std::size_t>(position, h.columns.size());
  h.columns.insert(h.columns.begin() + static_cast<std::ptrdiff_t>(at), column);
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(at);
}

LRESULT Get(const Header& h, WPARAM index, HDITEMA* item) {
  if (item == nullptr || index >= h.columns.size()) return FALSE;
  const Column& column = h.columns[index];
  if (item->mask & HDI_WIDTH) item->cxy = column.width;
  if (item->mask & HDI_FORMAT) item->fmt = column.format;
  if ((item->mask & HDI_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
    std::string text = column.text;
    // One place is kept for the terminator: with cchTextMax 8, at most 7 bytes of title are
    // copied. The test for a positive cchTextMax matters because 0 - 1 would wrap to a huge size
    // here.
    bytes::TruncateUtf8(text, static_cast<std::size_t>(item->cchTextMax - 1));
    std::copy(text.begin(), text.end(), item->pszText);
    item->pszText[text.size()] = '\0';
  }
  return TRUE;
}

void PaintColumns(HWND hwnd, const Header& h, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, ControlFont(hwnd));
  for (std::size_t i = 0; i < h.columns.size(); ++i) {
    RECT r = ColumnRect(hwnd, h, i);
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    // The edge is drawn on the full rectangle first; the inset only keeps the title off it, so a
    // 60-pixel column leaves 52 for text.
    InflateRect(&r, -4, 0);
    const UINT align = h.columns[i].format == HDF_RIGHT ? DT_RIGHT : h.columns[i].format == HDF_CENTER ? DT_CENTER : DT_LEFT;
    const std::u16string text = bytes::Utf8ToUtf16(h.columns[i].text);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  }
}

LRESULT CustomDraw(HWND hwnd, HDC dc, DWORD stage) {
  NMCUSTOMDRAW cd{};
  cd.dwDrawStage = stage;
  cd.hdc = dc;
  GetClientRect(hwnd, &cd.rc);
  return NotifyParentWith(hwnd, NM_CUSTOMDRAW, &cd.hdr);
}

void PaintHeader(HWND hwnd, const Header& h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  // The pre-paint answer decides both later steps, and its bits are tested separately, so a parent
  // that skips the default drawing can still ask for the post-paint call.
  const LRESULT answer = CustomDraw(hwnd, dc, CDDS_PREPAINT);
  if (!(answer & CDRF_SKIPDEFAULT)) PaintColumns(hwnd, h, dc);
  if (answer & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, dc, CDDS_POSTPAINT);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Header* h = HeaderOf(hwnd);
  if (h == nullptr && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new Header));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
      // Cleared before the delete so that a later message finds null and not a dangling pointer.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete h;
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      PaintHeader(hwnd, *h);
      return 0;
    case WM_SETFONT: SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(lParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case HDM_GETITEMCOUNT: return static_cast<LRESULT>(h->columns.size());
    case HDM_INSERTITEMA: return Insert(hwnd, *h, wParam, reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_DELETEITEM:
      if (wParam >= h->columns.size()) return FALSE;
      h->columns.erase(h->columns.begin() + static_cast<std::ptrdiff_t>(wParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case HDM_GETITEMA: return Get(*h, wParam, reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMA: {
      const auto* item = reinterpret_cast<const HDITEMA*>(lParam);
      if (item == nullptr || wParam >= h->columns.size()) return FALSE;
      Apply(h->columns[wParam], *item);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEMRECT:
      if (lParam == 0 || wParam >= h->columns.size()) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = ColumnRect(hwnd, *h, wParam);
      return TRUE;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

void RegisterHeaderClass() { RegisterControlClass(WC_HEADERW, HeaderProc); }

}  // namespace winapi::detail
