// Where a combo box's parts lie and how it is painted: a sunken field, the drop-down button
// with its arrow, and the selection of a drop-down list (the owner draws it for owner-drawn
// combo boxes). The edit field and the list paint themselves.
#include <algorithm>

#include "winapi/controls.h"
#include "winapi/controls/combobox_internal.h"
#include "winapi/controls/control_support.h"
#include "winapi/gdi.h"
#include "winapi/owner_draw.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

// The same inset bounds the field and the button on all sides, so neither paints over the edge
// that PaintCombo draws first.
constexpr int kBorder = 2;  // the sunken edge around the field
constexpr int kTextIndent = 2;

int ClientWidth(const ComboBox& cb) {
  RECT client{};
  GetClientRect(cb.self, &client);
  return client.right;
}

bool Enabled(const ComboBox& cb) { return IsWindowEnabled(cb.self) != FALSE; }

// The field's colours: the edit colours while enabled, the static ones when disabled.
HBRUSH FieldColors(const ComboBox& cb, HDC dc) {
  // The message goes to the combo box's parent, which may set colours in `dc` as well as return a
  // brush. PaintCombo relies on this when it reads the text colour afterwards.
  return PrepareControlColors(cb.self, dc, Enabled(cb) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
}

void PaintArrow(HDC dc, const RECT& button, bool enabled) {
  HBRUSH brush = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // Four one-pixel rows, each two pixels narrower than the one above, make a downward triangle.
  // For a button from 100 to 117 across and 2 to 20 down, cx is 108 and top is 9: row 0 fills 105
  // to 111 (7 pixels) and row 3 only 108, as FillRect leaves out the right and bottom edges.
  const int cx = (button.left + button.right) / 2;
  const int top = (button.top + button.bottom) / 2 - 2;
  for (int row = 0; row < 4; ++row) {
    const RECT line{cx - 3 + row, top + row, cx + 4 - row, top + row + 1};
    FillRect(dc, &line, brush);
  }
}

void PaintButton(const ComboBox& cb, HDC dc) {
  RECT button = ButtonRect(cb);
  // Empty for a simple combo box, and also when the control is too narrow to leave room between
  // its borders.
  if (button.right <= button.left) return;
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  if (cb.dropped) {
    FrameRect(dc, &button, GetSysColorBrush(COLOR_BTNSHADOW));
    // A pressed button's arrow moves down and right by a pixel.
    button = RECT{button.left + 1, button.top + 1, button.right + 1, button.bottom + 1};
  } else {
    DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
  }
  PaintArrow(dc, button, Enabled(cb));
}

// The selection of a drop-down list, highlighted while the combo box has the focus.
void PaintSelection(const ComboBox& cb, HDC dc, const RECT& field, COLORREF text) {
  const int current = static_cast<int>(SendMessageW(cb.list, LB_GETCURSEL, 0, 0));
  // While the list is open the highlight belongs to the list, so the field is drawn plain even
  // with the focus.
  const bool highlighted = cb.focused && !cb.dropped;
  RECT inner = field;
  InflateRect(&inner, -1, -1);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(cb.self, GWL_STYLE));
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    HWND parent = GetParent(cb.self);
    if (parent == nullptr) return;
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_COMBOBOX;
    d.CtlID = static_cast<UINT>(GetDlgCtrlID(cb.self));
    // With nothing selected, current is -1 and the owner receives itemID 0xFFFFFFFF. It must check
    // for that before using the item; itemData is 0 then.
    d.itemID = static_cast<UINT>(current);
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = ODS_COMBOBOXEDIT | (highlighted ? ODS_SELECTED | ODS_FOCUS : 0) | (Enabled(cb) ? 0 : ODS_DISABLED);
    d.hwndItem = cb.self;
    d.hDC = dc;
    d.rcItem = inner;
    d.itemData = current >= 0 ? static_cast<ULONG_PTR>(SendMessageW(cb.list, LB_GETITEMDATA, current, 0)) : 0;
    // The owner may select fonts, colours or a clip region into the context. Restoring it keeps
    // those out of PaintButton, which draws next on the same context.
    const int saved = SaveDC(dc);
    SendMessageW(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
    RestoreDC(dc, saved);
    return;
  }
  if (highlighted) {
    FillRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    // No fill is needed here, since PaintCombo has already covered the field with the background
    // brush. `text` is the colour in force after the parent was asked.
    SetTextColor(dc, Enabled(cb) ? text : GetSysColor(COLOR_GRAYTEXT));
  }
  if (current >= 0) {
    const std::u16string label = ComboItemText(cb, current);
    RECT r = inner;
    r.left += kTextIndent;
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, ControlFont(cb.self));
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
  }
  // DrawFocusRect inverts pixels, so it has to come after the fill and the label.
  if (highlighted) DrawFocusRect(dc, &inner);
}

}  // namespace

RECT ButtonRect(const ComboBox& cb) {
  if (ComboKind(cb.self) == CBS_SIMPLE) return RECT{0, 0, 0, 0};
  const int width = ClientWidth(cb);
  // With a client width of 120 and a scroll bar width of 17, the button runs from 101 to 118. At a
  // width of 10 the sum gives -9 and is raised to 2, so the button takes all the space and
  // FieldRect comes out empty.
  const int left = std::max(width - kBorder - GetSystemMetrics(SM_CXVSCROLL), kBorder);
  return RECT{left, kBorder, width - kBorder, FieldHeight(cb) - kBorder};
}

RECT FieldRect(const ComboBox& cb) {
  const RECT button = ButtonRect(cb);
  const int right = ComboKind(cb.self) == CBS_SIMPLE ? ClientWidth(cb) - kBorder : button.left;
  return RECT{kBorder, kBorder, std::max<LONG>(right, kBorder), FieldHeight(cb) - kBorder};
}

void LayoutParts(const ComboBox& cb) {
  RECT client{};
  GetClientRect(cb.self, &client);
  if (cb.edit != nullptr) {
    RECT field = FieldRect(cb);
    // PaintSelection insets the field by the same pixel. An empty field turns negative here, hence
    // the clamps to 0 in the MoveWindow call.
    InflateRect(&field, -1, -1);
    MoveWindow(cb.edit, field.left, field.top, std::max<LONG>(field.right - field.left, 0),
               std::max<LONG>(field.bottom - field.top, 0), TRUE);
  }
  if (ComboKind(cb.self) == CBS_SIMPLE && cb.list != nullptr) {
    // The list gets what is left below the field: a client height of 150 and a field of 24 give it
    // 126, and a control shorter than its field gives it 0.
    const int top = FieldHeight(cb);
    MoveWindow(cb.list, 0, top, client.right, std::max<LONG>(client.bottom - top, 0), TRUE);
  }
}

void PaintCombo(ComboBox& cb, HDC dc) {
  RECT frame{0, 0, ClientWidth(cb), FieldHeight(cb)};
  // This has to run before GetTextColor, because the parent sets the text colour while answering.
  // PaintSelection later changes the context's colour, so the value is passed to it.
  HBRUSH background = FieldColors(cb, dc);
  const COLORREF text = GetTextColor(dc);
  FillRect(dc, &frame, background);
  DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  if (cb.edit == nullptr) PaintSelection(cb, dc, FieldRect(cb), text);
  PaintButton(cb, dc);
}

}  // namespace winapi::detail
