// Menu geometry: the bar's items in the menu row of a window, a popup's items in columns of
// check mark, text, accelerator and submenu arrow.
#include "winapi/detail/menu_layout.h"

#include <algorithm>

#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"
#include "winapi/owner_draw.h"

using namespace winapi::detail;

namespace {

// Predefined menu bitmaps (HBMMENU_*) are small numbers, never handles.
constexpr ULONG_PTR kLastMenuGlyph = 11;

// Owns a memory DC used just for measuring, so text can be sized before its window exists. Copying
// is disabled because two owners would delete the same DC.
class MeasuringDC {
 public:
  MeasuringDC() : dc_(CreateCompatibleDC(nullptr)) {}
  ~MeasuringDC() { DeleteDC(dc_); }
  MeasuringDC(const MeasuringDC&) = delete;
  MeasuringDC& operator=(const MeasuringDC&) = delete;

  // The width of a text as DrawText lays it out ('&' marks take no room).
  int TextWidth(const std::u16string& text, bool bold) {
    if (text.empty()) return 0;
    SelectObject(dc_, MenuFont(bold));
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and widens the rectangle, which starts at 0, so its right edge is
    // the width.
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    return r.right;
  }

 private:
  HDC dc_;
};

SIZE BitmapSize(HBITMAP bitmap) {
  const int row = GetSystemMetrics(SM_CYMENU);
  if (bitmap == nullptr) return SIZE{0, 0};
  // Tested before GetObjectW, since a predefined picture is not a real bitmap handle. It takes a
  // square as high as a menu row.
  if (IsMenuGlyph(bitmap)) return SIZE{row, row};
  BITMAP bm{};
  if (GetObjectW(bitmap, sizeof bm, &bm) == 0) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

// WM_MEASUREITEM for an owner-drawn item; the owner fills in the size.
SIZE MeasureOwnerDrawn(HWND owner, const MenuItemView& item, int defaultHeight) {
  // Width starts at 0 and height at the default, so an owner that leaves the message unanswered
  // gets a default-height item of no width. A height of 0 becomes 1.
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, item.id, 0, static_cast<UINT>(defaultHeight), item.data};
  SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(std::max<UINT>(mis.itemHeight, 1))};
}

}  // namespace

namespace winapi::detail {

// Null is 0 and therefore not a glyph; the values 1 to 11 are.
bool IsMenuGlyph(HBITMAP bitmap) {
  const auto value = reinterpret_cast<ULONG_PTR>(bitmap);
  return value >= 1 && value <= kLastMenuGlyph;
}

HFONT MenuFont(bool bold) {
  // Built once, on the first call, from the GUI font with its weight changed, then shared by all
  // later calls. Callers must not delete either font.
  static const HFONT boldFont = [] {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT made = CreateFontIndirectW(&lf);
    if (auto f = FindObject<Font>(made, Kind::Font)) f->stock = true;
    return made;
  }();
  return bold ? boldFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Takes a snapshot in menu order, so an index here equals the item's position. Each text is read
// in two calls, first its length and then its characters.
std::vector<MenuItemView> ReadMenuItems(HMENU menu) {
  std::vector<MenuItemView> items;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_BITMAP | MIIM_STRING;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);  // without a buffer: the text's length
    MenuItemView item;
    item.type = info.fType;
    item.state = info.fState;
    item.id = info.wID;
    item.submenu = info.hSubMenu;
    item.data = info.dwItemData;
    item.bitmap = info.hbmpItem;
    // One more than the length leaves room for the terminating null; an item without text still
    // gets a buffer of one.
    std::u16string buffer(info.cch + 1, u'\0');
    info.fMask = MIIM_STRING;
    info.dwTypeData = buffer.data();
    info.cch = static_cast<UINT>(buffer.size());
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    const std::u16string text(buffer.c_str());
    const std::size_t tab = text.find(u'\t');
    // "Open\tCtrl+O" becomes label "Open" and accelerator "Ctrl+O". Without a tab, find gives npos
    // and the label is the whole text.
    item.label = text.substr(0, tab);
    if (tab != std::u16string::npos) item.accelerator = text.substr(tab + 1);
    items.push_back(std::move(item));
  }
  return items;
}

// Computed anew on each call, so owner-drawn items get WM_MEASUREITEM each time, including when
// the tracking loop hit-tests the bar.
MenuLayout LayoutMenuBar(HWND hwnd) {
  MenuLayout layout;
  auto w = FindWindowObject(hwnd);
  layout.menu = GetMenu(hwnd);
  if (!w || layout.menu == nullptr) return layout;
  const int row = GetSystemMetrics(SM_CYMENU);
  const POINT client = ClientOriginOnScreen(*w);
  const RECT clientRect = ClientRectOf(*w);
  // The bar lies directly above the client area: with the client's top at 60 and a row of 18, it
  // spans 42 to 60.
  layout.bounds = RECT{client.x, client.y - row, client.x + clientRect.right, client.y};
  layout.items = ReadMenuItems(layout.menu);
  MeasuringDC measure;
  std::vector<int> widths;
  for (const MenuItemView& item : layout.items) {
    int width = 0;
    if (item.type & MFT_OWNERDRAW) width = MeasureOwnerDrawn(hwnd, item, row).cx;
    else if (item.type & MFT_SEPARATOR) width = kMenuBarPadding;
    else if (item.bitmap != nullptr && item.label.empty()) width = BitmapSize(item.bitmap).cx;
    else width = measure.TextWidth(item.label, false) + 2 * kMenuBarPadding + BitmapSize(item.bitmap).cx;
    widths.push_back(width);
  }
  // Left to right; from the first right-justified item on, the rest is flush right.
  std::size_t firstRight = layout.items.size();
  for (std::size_t i = 0; i < layout.items.size(); ++i) {
    if (layout.items[i].type & MFT_RIGHTJUSTIFY) {
      firstRight = i;
      break;
    }
  }
  int x = layout.bounds.left;
  int rightWidth = 0;
  for (std::size_t i = firstRight; i < widths.size(); ++i) rightWidth += widths[i];
  for (std::size_t i = 0; i < layout.items.size(); ++i) {
    // With a bar from 0 to 400 and widths 40, 50 and 60, a right-justified third item starts at
    // max(90, 340) = 340. On a bar 120 wide it starts at max(90, 60) = 90, so it never covers the
    // items before it.
    if (i == firstRight) x = std::max<int>(x, layout.bounds.right - rightWidth);
    layout.items[i].rect = RECT{x, layout.bounds.top, x + widths[i], layout.bounds.bottom};
    x += widths[i];
  }
  return layout;
}

int PopupFrameWidth() { return GetSystemMetrics(SM_CXDLGFRAME); }

// Measures all items first, because the widest label, accelerator and owner-drawn item set one
// width for every row, then places the rows. TrackPopupMenu lays its root popup out twice, once
// for the size and once aligned, so owners are asked to measure twice.
MenuLayout LayoutPopup(HWND owner, HMENU menu, POINT origin) {
  MenuLayout layout;
  layout.menu = menu;
  layout.items = ReadMenuItems(menu);
  const int row = GetSystemMetrics(SM_CYMENU);
  MeasuringDC measure;
  int labelWidth = 0;
  int acceleratorWidth = 0;
  int ownerWidth = 0;
  std::vector<int> heights;
  for (const MenuItemView& item : layout.items) {
    int height = row;
    if (item.type & MFT_OWNERDRAW) {
      const SIZE size = MeasureOwnerDrawn(owner, item, row);
      ownerWidth = std::max<int>(ownerWidth, size.cx);
      height = size.cy;
    } else if (item.type & MFT_SEPARATOR) {
      height = row / 2;
    } else {
      const bool bold = (item.state & MFS_DEFAULT) != 0;
      const SIZE bitmap = BitmapSize(item.bitmap);
      labelWidth = std::max(labelWidth, measure.TextWidth(item.label, bold) + static_cast<int>(bitmap.cx));
      acceleratorWidth = std::max(acceleratorWidth, measure.TextWidth(item.accelerator, bold));
      height = std::max<int>(row, bitmap.cy);
    }
    heights.push_back(height);
  }
  // A popup without accelerators gives up the gap along with the column.
  const int acceleratorColumn = acceleratorWidth > 0 ? kMenuAcceleratorGap + acceleratorWidth : 0;
  const int width = std::max(kMenuCheckColumn + labelWidth + acceleratorColumn + kMenuArrowColumn,
                             kMenuCheckColumn + ownerWidth);
  int height = 0;
  for (int h : heights) height += h;

  // The popup stays on the screen: it moves left or up as far as it must.
  const int frame = PopupFrameWidth();
  const int outerWidth = width + 2 * frame;
  const int outerHeight = height + 2 * frame;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // On a screen 800 wide, a popup 200 wide asked for at 700 moves to 600. If it is wider than the
  // screen, the outer max puts it at 0, keeping its left edge visible.
  origin.x = std::max(0, std::min<int>(origin.x, screenWidth - outerWidth));
  origin.y = std::max(0, std::min<int>(origin.y, screenHeight - outerHeight));

  // The bounds are the inside of the frame, while the origin is its outer corner; PopupWindowRect
  // adds the frame back.
  layout.bounds = RECT{origin.x + frame, origin.y + frame, origin.x + frame + width, origin.y + frame + height};
  layout.acceleratorX = kMenuCheckColumn + labelWidth + kMenuAcceleratorGap;
  int y = layout.bounds.top;
  for (std::size_t i = 0; i < layout.items.size(); ++i) {
    layout.items[i].rect = RECT{layout.bounds.left, y, layout.bounds.right, y + heights[i]};
    y += heights[i];
  }
  return layout;
}

RECT PopupWindowRect(const MenuLayout& layout) {
  RECT r = layout.bounds;
  InflateRect(&r, PopupFrameWidth(), PopupFrameWidth());
  return r;
}

}  // namespace winapi::detail
