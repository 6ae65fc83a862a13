// The table's cell painter: the list asks for every cell's post-paint stage and the table draws
// the source's value there (text and numbers as the editor would show them, check boxes, the
// chosen entry of a choice), skipping the cell being edited.
#include <string>

#include "app/metrics/win_table_view.h"
#include "bytes/utf.h"
#include "winapi/controls/combobox.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace app::metrics {

// The cells are drawn in the same rectangles that place the in-place editors, so a value keeps its
// position when editing starts or ends.
struct TableCellPainter {
  static void Text(WinTableView& table, HDC dc, int32_t row, int32_t column, const TableItemData& data, bool focused_row) {
    TableDataSource& source = *table.source_;
    const TableColumn& descriptor = table.Column(column);
    // The kind the source answered: a table may hold a row of text across number columns.
    const bool number = data.kind == kItemNumber;
    const std::string utf8 = number ? FormatTableNumber(data.number, descriptor.decimals) : data.text;
    std::u16string text = bytes::Utf8ToUtf16(utf8);
    const COLORREF list_colour = static_cast<COLORREF>(SendMessageW(table.list_, LVM_GETTEXTCOLOR, 0, 0));
    COLORREF colour = list_colour;
    HFONT italic = nullptr;
    // An empty value asks the source for a placeholder instead of a colour; the placeholder keeps
    // the list's text colour and is drawn in italics.
    if (!text.empty()) {
      TableItemData asked;
      asked.kind = kItemTextColor;
      if (source.GetItemData(row, column, asked)) {
        // The colour parts are fractions of 1 and the cast drops the remainder: 0.5 gives 127, 1.0
        // gives 255.
        colour = RGB(static_cast<int>(asked.red * 255), static_cast<int>(asked.green * 255), static_cast<int>(asked.blue * 255));
      }
    } else {
      TableItemData asked;
      asked.kind = kItemPlaceholder;
      if (source.GetItemData(row, column, asked) && !asked.text.empty()) {
        text = bytes::Utf8ToUtf16(asked.text);
        LOGFONTW face{};
        GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof face, &face);
        face.lfItalic = TRUE;
        italic = CreateFontIndirectW(&face);
      }
    }
    // Text that still has the list's colour turns to the highlight colour on a focused selected
    // row; a different colour from the source stays.
    if (focused_row && colour == list_colour) colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    RECT r = table.EditorRect(row, column, table.editor_height_);
    InflateRect(&r, -1, 0);  // the editor's border
    HGDIOBJ old_font = italic != nullptr ? SelectObject(dc, italic) : nullptr;
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              (number ? DT_RIGHT : DT_LEFT) | DT_END_ELLIPSIS | DT_EDITCONTROL | DT_NOPREFIX);
    if (italic != nullptr) {
      // The old font goes back first, since a font must not be deleted while it is selected into a
      // device context.
      SelectObject(dc, old_font);
      DeleteObject(italic);
    }
  }

  static void CheckBox(WinTableView& table, HDC dc, int32_t row, int32_t column, const TableItemData& data) {
    const RECT box = table.CheckBoxRect(row, column);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    if (data.check_state != 0) {
      // The points are offsets into the box from CheckBoxRect: with its corner at 123, 43 the tick
      // runs from 126, 49 through 128, 52 to 133, 46.
      const POINT mark[3] = {{box.left + 3, box.top + 6}, {box.left + 5, box.top + 9}, {box.left + 10, box.top + 3}};
      Polyline(dc, mark, 3);
    }
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
  }

  static void Choice(WinTableView& table, HDC dc, int32_t row, int32_t column, const TableItemData& data) {
    RECT r = table.ChoiceRect(row, column);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, old_brush);
    int index = 0;
    const TableChoice* entry = table.Column(column).choices;
    // Counts along the linked entries, so choice 2 stops at the third. A choice past the end runs
    // out to null, while a negative one stops at once on the first entry and needs its own test
    // below. Either way the empty frame is already drawn.
    for (; entry != nullptr && index < data.choice; entry = entry->next) ++index;
    if (entry == nullptr || data.choice < 0) return;
    const std::u16string text = bytes::Utf8ToUtf16(entry->text);
    InflateRect(&r, -3, 0);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  }

  static void Cell(WinTableView& table, HDC dc, int32_t row, int32_t column, UINT state) {
    if (table.source_ == nullptr || column < 0 || column >= table.NumberOfColumns()) return;
    if (row == table.edited_row_ && column == table.edited_column_) return;
    TableItemData data;
    if (!table.source_->GetItemData(row, column, data)) return;
    // While an in-place editor has the focus the row does not count as focused, as GetFocus then
    // answers the editor.
    const bool focused_row = (state & LVIS_SELECTED) && GetFocus() == table.list_;
    // The column's kind picks the painter, but Text goes on to format by the kind the source
    // answered.
    switch (table.Column(column).kind) {
      case kItemCheckBox: CheckBox(table, dc, row, column, data); break;
      case kItemChoice: Choice(table, dc, row, column, data); break;
      default: Text(table, dc, row, column, data, focused_row); break;
    }
  }
};

LRESULT WinTableView::CustomDraw(HWND, NMCUSTOMDRAW* draw) {
  if (draw == nullptr) return CDRF_DODEFAULT;
  auto* cell = reinterpret_cast<NMLVCUSTOMDRAW*>(draw);
  switch (draw->dwDrawStage) {
    // Each answer asks for the next stage: the whole list, then its rows, then their cells, then
    // the moment after a cell is drawn. If one of these requests is left out, the later stages do
    // not come and the cells stay blank.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
      TableCellPainter::Cell(*this, draw->hdc, static_cast<int32_t>(draw->dwItemSpec), cell->iSubItem, draw->uItemState);
      return CDRF_SKIPDEFAULT;
    default: return CDRF_SKIPDEFAULT;
  }
}

}  // namespace app::metrics
