/*
 * Implements a view that shows a grid of cells and turns mouse events into cell selection. Layout
 * comes from row and column counts with either uniform sizes or size arrays, and `Grid` turns it
 * into rectangles. A mouse event is converted to view coordinates, looked up by LVGetCellInfo,
 * which also records the current cell, and passed on as a cell message. Steps between the stages
 * go out as messages, so a subclass can replace the selection or drawing of cells. The tracking
 * mode set at mouse down decides what later moves do.
 */
#include "ui/framework/views/list_view.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/views/view.h"
#include "ui/framework/views/zoomable_view.h"

namespace ui::framework {
namespace {

// --- fields ----------------------------------------------------------------------------------

int16_t I16(ObjRef v, int32_t offset) { return int16_t(LoadU16Field(v, offset)); }
void SetI16(ObjRef v, int32_t offset, int16_t x) { StoreU16Field(v, offset, uint16_t(x)); }
ObjRef Obj(ObjRef v, int32_t offset) { return ObjRef(LoadInstanceI32(v, offset)); }
ListCell LoadCell(ObjRef v, int32_t offset) {
  ListCell c;
  std::memcpy(&c, HandleData(v) + offset, sizeof c);
  return c;
}
void StoreCell(ObjRef v, int32_t offset, const ListCell& c) { std::memcpy(HandleData(v) + offset, &c, sizeof c); }
void SetTracking(ObjRef v, ListTracking mode) { StoreU16Field(v, kListTrackingOffset, uint16_t(mode)); }
bool CurrentValid(ObjRef v) { return HandleData(v)[kListCurrentValidOffset] != 0; }
void SetCurrentValid(ObjRef v, bool valid) { HandleData(v)[kListCurrentValidOffset] = valid ? 1 : 0; }

// Row -1 marks the absence of a cell; the lookup and the selection test row >= 0 before using a
// stored one.
constexpr ListCell kNoCell{kEmptyRect, -1, -1};

// The size of a row or column in whole units: from the array when there is one, else uniform.
int32_t SizeAt(ObjRef sizes, int16_t uniform, int32_t index) {
  if (!sizes) return uniform;
  if (index < 0 || index >= ElementCount(sizes)) return 0;
  int16_t s;
  std::memcpy(&s, IndexedElements(HandleData(sizes)) + 2 * index, 2);
  return s;
}
// The sum of the sizes before `index`, in whole units.
int64_t SumBefore(ObjRef sizes, int16_t uniform, int32_t index) {
  // Passing the count as index gives the total. With an array each call walks from the start, so
  // its cost grows with the index.
  if (!sizes) return int64_t(uniform) * index;
  int64_t sum = 0;
  for (int32_t i = 0; i < index; ++i) sum += SizeAt(sizes, uniform, i);
  return sum;
}

// A snapshot of the view's layout fields, to be built anew after they change. y grows upwards and
// row 0 lies at the top: with bounds 30 high and rows of 10, row 0 spans 20 to 30 and row 2 spans
// 0 to 10.
struct Grid {
  ObjRef widths, heights;
  int16_t rows, columns, rowHeight, columnWidth;
  Fixed top;

  explicit Grid(ObjRef v)
      : widths(Obj(v, kListColumnWidthsOffset)),
        heights(Obj(v, kListRowHeightsOffset)),
        rows(I16(v, kListRowsOffset)),
        columns(I16(v, kListColumnsOffset)),
        rowHeight(I16(v, kListRowHeightOffset)),
        columnWidth(I16(v, kListColumnWidthOffset)),
        top(ViewBounds(v).bottom) {}

  Fixed Left(int32_t c) const { return Fixed(SumBefore(widths, columnWidth, c) << 16); }
  Fixed Right(int32_t c) const { return Left(c) + (SizeAt(widths, columnWidth, c) << 16); }
  Fixed Top(int32_t r) const { return top - Fixed(SumBefore(heights, rowHeight, r) << 16); }
  Fixed Bottom(int32_t r) const { return Top(r) - (SizeAt(heights, rowHeight, r) << 16); }
  // The smaller y goes into the rectangle's `top` and the larger into `bottom`, the order
  // `Overlap` and `Inside` count on.
  Rect CellRect(int32_t r, int32_t c) const { return Rect{Left(c), Bottom(r), Right(c), Top(r)}; }
  bool InRange(int32_t r, int32_t c) const { return r >= 0 && r < rows && c >= 0 && c < columns; }
  Fixed TotalWidth() const { return Left(columns); }
  Fixed TotalHeight() const { return Fixed(SumBefore(heights, rowHeight, rows) << 16); }
};

// Rectangles that share some area (edges alone do not count).
bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Inside(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}
bool SameCell(const ListCell& a, const ListCell& b) { return a.row == b.row && a.column == b.column; }

Rect Visible(ObjRef view) {
  Rect v{};
  if (!Send(view, kMsgMViewGetVisibleRect, &v)) v = ViewBounds(view);
  return v;
}

// The list view's own method answers 0; a class that keeps a selection has to override it for
// shift clicks to toggle a cell off.
bool IsSelected(ObjRef view, const ListCell& cell) { return Send(view, kMsgLVIsCellSelected, &cell) != 0; }
void Select(ObjRef view, const ListCell& cell, bool deselect) {
  Send(view, kMsgLVSelectCell, &cell, int32_t(deselect));
}

// Single selection: the cell is selected, then the old anchor (when there was one) deselected.
void ReplaceSelection(ObjRef view, const ListCell& cell) {
  // Read before selecting, because LVSelectCell overwrites the stored anchor. Deselecting the old
  // cell afterwards leaves the new anchor alone.
  const ListCell old = ListSelectedCell(view);
  if (SameCell(cell, old)) return;
  Select(view, cell, false);
  if (old.row >= 0) Select(view, old, true);
}

// --- messages --------------------------------------------------------------------------------

intptr_t NewMethod(uint32_t cls, MessageArgs a) {
  ListViewSpec spec;
  spec.cls = ClassId(cls);
  spec.frame = a.Ptr<const Rect>(0);
  spec.rows = int16_t(a.Int(1));
  spec.columns = int16_t(a.Int(2));
  spec.columnWidths = a.Obj(3);
  spec.rowHeights = a.Obj(4);
  spec.rowHeight = int16_t(a.Int(5));
  spec.columnWidth = int16_t(a.Int(6));
  spec.flags = uint16_t(a.Int(7));
  return NewListView(spec);
}

intptr_t False(uint32_t, MessageArgs) { return 0; }
intptr_t Nothing(uint32_t, MessageArgs) { return 0; }

// Finds the cell at view point (x, y), remembers it as the current cell and answers whether the
// point hit one. A point outside is clamped to the bounds, so `out` is filled with a nearby cell
// even when the answer is 0.
intptr_t GetCellInfoMethod(uint32_t self, MessageArgs a) {
  ListCell scratch{};
  ListCell* out = a.Ptr<ListCell>(2);
  if (!out) out = &scratch;
  bool valid = true;
  const Rect b = ViewBounds(self);
  Fixed x = a.Int(0), y = a.Int(1);
  if (x < 0 || x > b.right || y < 0 || y > b.bottom) valid = false;
  x = std::clamp(x, Fixed(0), std::max(Fixed(0), b.right));
  y = std::clamp(y, Fixed(0), std::max(Fixed(0), b.bottom));
  const ListCell current = LoadCell(self, kListCurrentCellOffset);
  // Within the current cell nothing is looked up or stored, so the previous cell and the valid
  // flag keep their values.
  if (current.row >= 0 && RectContainsPoint(current.rect, x, y)) {
    *out = current;
    return valid;
  }
  const Grid g(self);
  int32_t column = 0, row = 0;
  const int32_t ux = x >> 16;
  if (g.widths) {
    column = g.columns - 1;
    bool found = false;
    for (int32_t c = 0; c < g.columns && !found; ++c) {
      // Picks the first column whose right edge reaches ux: widths 10 and 20 give column 0 for ux
      // = 10 and column 1 for ux = 11. Past the last edge the last column stays and the answer is
      // 0.
      if (SumBefore(g.widths, 0, c + 1) >= ux) column = c, found = true;
    }
    valid = valid && found;
  } else {
    column = g.columnWidth > 0 ? ux / g.columnWidth : 0;
    if (column >= g.columns) column = g.columns - 1, valid = false;
  }
  if (g.heights) {
    row = g.rows - 1;
    bool found = false;
    for (int32_t r = 0; r < g.rows && !found; ++r) {
      // Rows run downwards from the top, so the first whose lower edge is at or below y holds the
      // point.
      if (g.Bottom(r) <= y) row = r, found = true;
    }
    valid = valid && found;
  } else {
    // The distance is measured down from the top: 25 units with rows of 10 is row 2. A row height
    // of 0 gives row 0 instead of a division by zero.
    row = g.rowHeight > 0 ? ((g.top - y) >> 16) / g.rowHeight : 0;
    if (row >= g.rows) row = g.rows - 1, valid = false;
  }
  const ListCell cell{g.CellRect(row, column), int16_t(row), int16_t(column)};
  // The old current cell becomes the previous one only if its lookup was valid, so clamped cells
  // do not enter there.
  if (CurrentValid(self)) StoreCell(self, kListPreviousCellOffset, current);
  StoreCell(self, kListCurrentCellOffset, cell);
  SetCurrentValid(self, valid);
  *out = cell;
  return valid;
}

intptr_t GetCellBBoxMethod(uint32_t self, MessageArgs a) {
  ListCell* cell = a.Ptr<ListCell>(0);
  const Grid g(self);
  if (!cell || !g.InRange(cell->row, cell->column)) return 0;
  cell->rect = g.CellRect(cell->row, cell->column);
  return 1;
}

intptr_t ScrollCellMethod(uint32_t self, MessageArgs a) {
  const ListCell* cell = a.Ptr<const ListCell>(0);
  if (!cell) return 0;
  const Rect v = Visible(self), c = cell->rect;
  // Moves just far enough to show the cell: visible 0 to 100 and a cell at 90 to 120 give dx = 20.
  // The left edge is tested first, so it decides when the cell sticks out on both sides.
  const Fixed dx = c.left < v.left ? c.left - v.left : c.right > v.right ? c.right - v.right : 0;
  // The sign is opposite to dx: a cell reaching 5 below the visible area's lower edge gives dy =
  // +5.
  const Fixed dy = c.top < v.top ? v.top - c.top : c.bottom > v.bottom ? v.bottom - c.bottom : 0;
  if (dx != 0 || dy != 0) ZeruViewLimitingScroll(self, dx, dy);
  return 0;
}

intptr_t ScrollMethod(uint32_t self, MessageArgs a) {
  ListCell cell{};
  ListGetCellInfo(self, a.Int(0), a.Int(1), cell);
  ListScrollCell(self, cell);
  return 0;
}

intptr_t SelectCellMethod(uint32_t self, MessageArgs a) {
  const ListCell* cell = a.Ptr<const ListCell>(0);
  // Bit 0 of the second argument means deselect, which leaves the anchor. Only the last cell
  // selected is kept here; a multiple selection needs a class that stores its own.
  if (cell && (a.Int(1) & 1) == 0) StoreCell(self, kListSelectedCellOffset, *cell);
  return 0;
}

intptr_t GetSetFlagsMethod(uint32_t self, MessageArgs a) {
  uint16_t* flags = a.Ptr<uint16_t>(0);
  if (!flags) return 0;
  // A nonzero low byte of the second argument reads the flags, zero writes them.
  if ((a.Int(1) & 0xFF) != 0) *flags = ListFlags(self);
  else StoreU16Field(self, kListFlagsOffset, *flags);
  return 0;
}

intptr_t MouseDownCellMethod(uint32_t self, MessageArgs a) {
  const ListCell* cell = a.Ptr<const ListCell>(0);
  const MouseEvent* event = a.Ptr<const MouseEvent>(1);
  if (!cell) return 0;
  if (ListFlags(self) & kListMultipleSelection) {
    SetTracking(self, ListTracking::Extend);
    const bool shift = event && (event->modifiers & 1) != 0;
    // Shift on a selected cell makes the whole drag deselect; shift on another cell adds to the
    // selection.
    if (shift && IsSelected(self, *cell)) {
      SetTracking(self, ListTracking::ToggleOff);
      Select(self, *cell, true);
    } else {
      // Has to precede the selection, or the new cell would be cleared with the rest.
      if (!shift) Send(self, kMsgLVDeselectAll);
      Select(self, *cell, false);
    }
    return 0;
  }
  SetTracking(self, ListTracking::Single);
  ReplaceSelection(self, *cell);
  return 0;
}

intptr_t MouseMovedToCellMethod(uint32_t self, MessageArgs a) {
  const ListCell* cell = a.Ptr<const ListCell>(0);
  if (!cell) return 0;
  const bool selected = IsSelected(self, *cell);
  // Cells that LVIsCellSelected reports in the wanted state are left alone, so a pointer crossing
  // such a cell twice sends no second select.
  switch (ListTrackingMode(self)) {
    case ListTracking::Single:
      if (!selected) ReplaceSelection(self, *cell);
      break;
    case ListTracking::Extend:
      if (!selected) Select(self, *cell, false);
      break;
    case ListTracking::ToggleOff:
      if (selected) Select(self, *cell, true);
      break;
    case ListTracking::None:
      break;
  }
  return 0;
}

intptr_t MouseIdleOrUpCellMethod(uint32_t self, MessageArgs a) {
  Send(self, kMsgLVMouseMovedToCell, a.Ptr<const ListCell>(0), int32_t(0));
  return 0;
}

FixedPoint InView(ObjRef self, Fixed x, Fixed y) { return ViewPointFromView(self, kNullObject, {x, y}); }

intptr_t MouseDownMethod(uint32_t self, MessageArgs a) {
  const MouseEvent* event = a.Ptr<const MouseEvent>(0);
  if (!event) return 0;
  const FixedPoint p = InView(self, event->x, event->y);
  ListCell cell{};
  // A press outside the cells turns tracking off, so the moves that follow select nothing.
  if (ListGetCellInfo(self, p.x, p.y, cell)) Send(self, kMsgLVMouseDownCell, &cell, event);
  else SetTracking(self, ListTracking::None);
  return 0;
}

// The cell under a moved or resting pointer, scrolled into view; true when it changed.
bool TrackTo(ObjRef self, Fixed x, Fixed y, ListCell& cell) {
  // Read before the lookup, which stores the new current cell; afterwards the two would compare
  // equal.
  const ListCell before = ListCurrentCell(self);
  const FixedPoint p = InView(self, x, y);
  // A miss is not checked: dragging outside keeps following the clamped cell and scrolls it into
  // view.
  ListGetCellInfo(self, p.x, p.y, cell);
  ListScrollCell(self, cell);
  return !SameCell(cell, before);
}

intptr_t MouseMovedMethod(uint32_t self, MessageArgs a) {
  ListCell cell{};
  if (TrackTo(self, a.Int(1), a.Int(2), cell)) Send(self, kMsgLVMouseMovedToCell, &cell, a.Int(0));
  return 0;
}

intptr_t MouseIdleMethod(uint32_t self, MessageArgs a) {
  ListCell cell{};
  if (TrackTo(self, a.Int(0), a.Int(1), cell)) Send(self, kMsgLVMouseIdleCell, &cell);
  return 0;
}

intptr_t MouseUpMethod(uint32_t self, MessageArgs a) {
  const FixedPoint p = InView(self, a.Int(0), a.Int(1));
  ListCell cell{};
  ListGetCellInfo(self, p.x, p.y, cell);
  Send(self, kMsgLVMouseUpCell, &cell);
  return 0;
}

// Draws the cells that meet the update rectangles, line by line (rows, or columns).
intptr_t DrawMethod(uint32_t self, MessageArgs a) {
  if (!RespondsTo(self, kMsgLVDrawCell)) return 0;
  const Rect visible = Visible(self);
  const Rect* given = a.Ptr<const Rect>(0);
  const int count = given ? std::max(0, int(a.Int(1))) : 0;
  const Rect* updates = count > 0 ? given : &visible;
  const int n = count > 0 ? count : 1;
  const uint16_t flags = ListFlags(self);
  const Grid g(self);
  const bool byColumns = (flags & kListDrawByColumns) != 0;
  const int lines = byColumns ? g.columns : g.rows, across = byColumns ? g.rows : g.columns;
  const auto draw = [&](const ListCell& cell) {
    if ((flags & kListDrawWholeCellsOnly) && !Inside(visible, cell.rect)) return;
    for (int i = 0; i < n; ++i) {
      if (Overlap(cell.rect, updates[i])) {
        Send(self, kMsgLVDrawCell, &cell);
        // One hit is enough; going on would draw the cell once per rectangle it meets.
        return;
      }
    }
  };
  WithViewFocus(self, [&] {
    for (int line = 0; line < lines; ++line) {
      const Rect whole = byColumns ? Rect{g.Left(line), g.top - g.TotalHeight(), g.Right(line), g.top}
                                   : Rect{0, g.Bottom(line), g.TotalWidth(), g.Top(line)};
      if (!Overlap(whole, visible)) continue;
      if (flags & kListDrawLinesAsCells) {
        // The line goes out as one cell, with 0 for the index that does not apply.
        draw(ListCell{whole, int16_t(byColumns ? 0 : line), int16_t(byColumns ? line : 0)});
        continue;
      }
      for (int k = 0; k < across; ++k) {
        const int row = byColumns ? k : line, column = byColumns ? line : k;
        const ListCell cell{g.CellRect(row, column), int16_t(row), int16_t(column)};
        if (Overlap(cell.rect, visible)) draw(cell);
      }
    }
  });
  return 0;
}

intptr_t FreeMethod(uint32_t self, MessageArgs a) {
  for (int32_t offset : {kListColumnWidthsOffset, kListRowHeightsOffset}) {
    const ObjRef sizes = Obj(self, offset);
    // The field is cleared before the release, so the view at no time holds a reference it has
    // given up. The inherited free comes last, as it ends the instance.
    StoreInstanceI32(self, offset, 0);
    if (sizes) Release(sizes);
  }
  return LookupMethod(kClassZeruView, kMsgFree)(self, a);
}

// A copy shares the size arrays and counts them once more.
intptr_t CloneMethod(uint32_t self, MessageArgs a) {
  const ObjRef copy = ObjRef(LookupMethod(kClassZeruView, kMsgClone)(self, a));
  for (int32_t offset : {kListColumnWidthsOffset, kListRowHeightsOffset}) {
    // The inherited clone copies the handles without counting them; without the Retain the two
    // frees would release one count twice.
    if (const ObjRef sizes = Obj(copy, offset)) Retain(sizes);
  }
  return copy;
}

struct ListViewMethod {
  MessageId message;
  Method method;
};
constexpr ListViewMethod kListViewMethods[] = {
    {kMsgNewListView, NewMethod},
    {kMsgLVIsCellSelected, False},
    {kMsgLVScroll, ScrollMethod},
    {kMsgLVScrollCell, ScrollCellMethod},
    {kMsgLVMouseDownCell, MouseDownCellMethod},
    {kMsgLVMouseIdleCell, MouseIdleOrUpCellMethod},
    {kMsgLVMouseMovedToCell, MouseMovedToCellMethod},
    {kMsgLVMouseUpCell, MouseIdleOrUpCellMethod},
    {kMsgLVSelectCell, SelectCellMethod},
    {kMsgLVGetSetFlags, GetSetFlagsMethod},
    {kMsgLVDeselectAll, Nothing},
    // A list view draws cells only when its class answers LVDrawCell.
    {kMsgLVDrawCell, EmptyMethod},
    {kMsgLVSelectAll, Nothing},
    {kMsgLVGetCellBBox, GetCellBBoxMethod},
    {kMsgLVGetCellInfo, GetCellInfoMethod},
    {kMsgMViewDraw, DrawMethod},
    {kMsgMRespMouseDown, MouseDownMethod},
    {kMsgMRespMouseMoved, MouseMovedMethod},
    {kMsgMRespMouseIdle, MouseIdleMethod},
    {kMsgMRespMouseUp, MouseUpMethod},
    {kMsgFree, FreeMethod},
    {kMsgClone, CloneMethod},
};

}  // namespace

ObjRef NewListView(const ListViewSpec& spec) {
  const Rect total{0, 0, Fixed(SumBefore(spec.columnWidths, spec.columnWidth, spec.columns) << 16),
                   Fixed(SumBefore(spec.rowHeights, spec.rowHeight, spec.rows) << 16)};
  const ObjRef view = NewView(spec.cls, spec.frame ? spec.frame : &total);
  // The view takes its own count on the arrays, given back in `FreeMethod`; the caller keeps and
  // releases its own.
  StoreInstanceI32(view, kListColumnWidthsOffset, int32_t(spec.columnWidths ? Retain(spec.columnWidths) : 0));
  StoreInstanceI32(view, kListRowHeightsOffset, int32_t(spec.rowHeights ? Retain(spec.rowHeights) : 0));
  SetI16(view, kListRowsOffset, spec.rows);
  SetI16(view, kListColumnsOffset, spec.columns);
  SetI16(view, kListRowHeightOffset, spec.rowHeight);
  SetI16(view, kListColumnWidthOffset, spec.columnWidth);
  StoreU16Field(view, kListFlagsOffset, spec.flags);
  // No cell is current yet, so the first lookup cannot take the shortcut or pass on a previous
  // cell.
  for (int32_t offset : {kListCurrentCellOffset, kListPreviousCellOffset, kListSelectedCellOffset})
    StoreCell(view, offset, kNoCell);
  SetCurrentValid(view, false);
  return view;
}

ListCell ListCurrentCell(ObjRef view) { return LoadCell(view, kListCurrentCellOffset); }
ListCell ListSelectedCell(ObjRef view) { return LoadCell(view, kListSelectedCellOffset); }
ListTracking ListTrackingMode(ObjRef view) { return ListTracking(LoadU16Field(view, kListTrackingOffset)); }
uint16_t ListFlags(ObjRef view) { return LoadU16Field(view, kListFlagsOffset); }
int16_t ListRows(ObjRef view) { return I16(view, kListRowsOffset); }

bool ListGetCellInfo(ObjRef view, Fixed x, Fixed y, ListCell& cell) {
  return Send(view, kMsgLVGetCellInfo, x, y, &cell) != 0;
}
bool ListGetCellBBox(ObjRef view, ListCell& cell) { return Send(view, kMsgLVGetCellBBox, &cell) != 0; }
void ListScrollCell(ObjRef view, const ListCell& cell) { Send(view, kMsgLVScrollCell, &cell); }
void ListSelectCell(ObjRef view, const ListCell& cell, bool deselect) { Select(view, cell, deselect); }

void InstallListViewMethods() {
  SetFrameworkInstanceSize(kClassListView, kListViewSize);
  for (const ListViewMethod& r : kListViewMethods)
    DefineMethod(kClassListView, r.message, r.method);
}

}  // namespace ui::framework
