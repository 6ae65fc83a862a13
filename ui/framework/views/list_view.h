// Cell list views (`ListView`, class 248): a grid of cells (rows and columns) in a scroll
// view. The view maps points to cells and cells to rectangles, tracks the mouse over cells
// with single, extended or toggling selection, scrolls cells into view and draws only the
// cells that need it. What a cell shows and how the selection is stored belong to subclasses,
// through `LVDrawCell`, `LVSelectCell`, `LVIsCellSelected`, `LVDeselectAll`, `LVSelectAll`.
//
// Cell geometry: columns start at x = 0 and run to the right; rows start at the top of the
// view's bounds and run downward. Sizes are whole units, uniform or from a `USArray` of
// 16-bit sizes per column or row.
//
// Instance layout after the zoomable view's (view.h), byte offsets:
//   100 column widths (USArray, counted, or null)   104 row heights (likewise)
//   108 current cell   128 previous cell   148 selected cell (cell records, 20 bytes each)
//   168 rows (i16)   170 columns (i16)   172 row height (i16)   174 column width (i16)
//   176 flags (u16)   178 tracking mode (u16)   180 current valid (u8)          size 182
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace ui::framework {

// A cell: its rectangle in the list view's coordinates, its row and column.
struct ListCell {
  Rect rect;
  int16_t row;
  int16_t column;
};
static_assert(sizeof(ListCell) == 20);

inline constexpr int32_t kListColumnWidthsOffset = 100;
inline constexpr int32_t kListRowHeightsOffset = 104;
inline constexpr int32_t kListCurrentCellOffset = 108;
inline constexpr int32_t kListPreviousCellOffset = 128;
inline constexpr int32_t kListSelectedCellOffset = 148;
inline constexpr int32_t kListRowsOffset = 168;
inline constexpr int32_t kListColumnsOffset = 170;
inline constexpr int32_t kListRowHeightOffset = 172;
inline constexpr int32_t kListColumnWidthOffset = 174;
inline constexpr int32_t kListFlagsOffset = 176;
inline constexpr int32_t kListTrackingOffset = 178;
inline constexpr int32_t kListCurrentValidOffset = 180;
inline constexpr int32_t kListViewSize = 182;

// List flags.
inline constexpr uint16_t kListDrawByColumns = 0x01;
inline constexpr uint16_t kListDrawWholeCellsOnly = 0x02;
inline constexpr uint16_t kListDrawLinesAsCells = 0x04;
inline constexpr uint16_t kListMultipleSelection = 0x10;

// Tracking modes, set at mouse-down.
enum class ListTracking : uint16_t { None = 0, Single = 1, Extend = 2, ToggleOff = 3 };

struct ListViewSpec {
  ClassId cls = 248;
  const Rect* frame = nullptr;  // null: the total size of all columns and rows
  int16_t rows = 0;
  int16_t columns = 0;
  ObjRef columnWidths = kNullObject;  // USArray or null
  ObjRef rowHeights = kNullObject;
  int16_t rowHeight = 0;
  int16_t columnWidth = 0;
  uint16_t flags = 0;
};
ObjRef NewListView(const ListViewSpec& spec);

ListCell ListCurrentCell(ObjRef view);
ListCell ListSelectedCell(ObjRef view);
ListTracking ListTrackingMode(ObjRef view);
uint16_t ListFlags(ObjRef view);
int16_t ListRows(ObjRef view);

// `LVGetCellInfo`: the cell under a point of the view; false when the point had to be
// clamped into the view or lies past the last row or column.
bool ListGetCellInfo(ObjRef view, Fixed x, Fixed y, ListCell& cell);
// `LVGetCellBBox`: fills the rectangle of the cell's row and column; false when out of range.
bool ListGetCellBBox(ObjRef view, ListCell& cell);
void ListScrollCell(ObjRef view, const ListCell& cell);
void ListSelectCell(ObjRef view, const ListCell& cell, bool deselect);

void InstallListViewMethods();

}  // namespace ui::framework
