/*
 * Runs a one-column list of names on top of the list view class, keeping a 16-bit flag per row
 * plus a selected count and a current index. Clicks and keys end in `SelectCell`, which updates
 * the flags and both numbers, redraws the row and then hands over to the inherited method.
 * Selecting or clearing all rows goes through `MarkAll`, whose callers set the two numbers
 * themselves. After each of these changes the OK button is enabled or disabled from the count, and
 * the OK and Cancel actions stop the application's modal run. Process views, at the end, only
 * store a drawing procedure and call it.
 */
#include "ui/framework/views/string_list_view.h"

#include <cairo.h>

#include <cctype>
#include <cstring>
#include <string>

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/shapes.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/text_helpers.h"
#include "ui/framework/views/list_view.h"
#include "ui/framework/views/view.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// Key codes of keys without a character.
constexpr int32_t kKeyTab = 0x1009, kKeyEnter = 0x100A, kKeyReturn = 0x100D, kKeyUp = 0x1026, kKeyDown = 0x1028;
constexpr int kNameBytes = 260;

// --- fields ----------------------------------------------------------------------------------

int16_t I16(ObjRef v, int32_t offset) { return int16_t(LoadU16Field(v, offset)); }
void SetI16(ObjRef v, int32_t offset, int16_t x) { StoreU16Field(v, offset, uint16_t(x)); }
ObjRef FieldObject(ObjRef v, int32_t offset) {
  return ObjRef(LoadInstanceI32(v, offset));
}
int16_t Count(ObjRef v) { return I16(v, kStringListCountOffset); }
bool ValidRow(ObjRef v, int32_t row) { return row >= 0 && row < Count(v); }
bool Multiple(ObjRef v) { return (ListFlags(v) & kListMultipleSelection) != 0; }

// The pointer leads straight into the array's element storage and is fetched anew for each access,
// so no caller holds it across a message. It does no range check: callers pass rows that passed
// `ValidRow` or come from a loop bounded by `Count`.
uint16_t* FlagWords(ObjRef v) {
  return reinterpret_cast<uint16_t*>(
      IndexedElements(HandleData(FieldObject(v, kStringListFlagsOffset))));
}
uint16_t Flag(ObjRef v, int32_t row) {
  uint16_t f;
  std::memcpy(&f, FlagWords(v) + row, 2);
  return f;
}
void SetRowFlag(ObjRef v, int32_t row, uint16_t f) {
  std::memcpy(FlagWords(v) + row, &f, 2);
}

// A missing list or a null entry gives an empty string. The buffer starts zeroed and the copy is
// bounded by its 260 bytes.
std::string Name(ObjRef v, int32_t row) {
  const ObjRef strings = FieldObject(v, kStringListStringsOffset);
  const ObjRef s = strings ? MListAt(strings, row) : kNullObject;
  if (!s) return {};
  char buffer[kNameBytes] = {};
  MStrGet(s, buffer, kNameBytes);
  return buffer;
}

// The button is optional: the window creates the list first and stores the button afterwards, so a
// null field is normal during construction.
void EnableOk(ObjRef v) {
  if (const ObjRef ok = FieldObject(v, kStringListOkOffset))
    Send(ok, kMsgMCtrlSetEnabled, int32_t(I16(v, kStringListSelectedOffset) != 0));
}

// The cell starts with an empty rectangle, and `ListGetCellBBox` works out its place from the row
// and column 0.
ListCell RowCell(ObjRef v, int16_t row) {
  ListCell cell{{}, row, 0};
  ListGetCellBBox(v, cell);
  return cell;
}

// Falls back to the whole bounds when the view reports no visible rectangle, so callers then treat
// every part as showing.
Rect Visible(ObjRef v) {
  Rect r{};
  if (!Send(v, kMsgMViewGetVisibleRect, &r)) r = ViewBounds(v);
  return r;
}

// Marks the rectangle's pixels as selected: multiplied with the selection colour.
void HighlightRect(ObjRef view, const Rect& r) {
  // Pending graphics state goes to the canvas first, as the code below draws on its surface
  // directly through cairo.
  graphics::GForceSync();
  const std::shared_ptr<Canvas> canvas = CanvasOf(ViewCanvas(view));
  cairo_surface_t* surface = canvas ? canvas->Surface() : nullptr;
  if (!surface) return;
  const RECT d = UserRectToDevice(r, false);
  const COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
  cairo_surface_flush(surface);
  cairo_t* cr = cairo_create(surface);
  // Device coordinates become surface coordinates: with the canvas origin at (100, 50), device
  // pixel (110, 60) lands on surface pixel (10, 10).
  cairo_translate(cr, -canvas->device->origin.x, -canvas->device->origin.y);
  // Multiplying keeps the text readable: white (1.0) becomes the highlight colour and black (0)
  // stays black. It also means that a second pass over the same pixels darkens them, so the cell
  // must be repainted white before each highlight.
  cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
  cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(surface);
}

void StopModal(int32_t result) {
  if (const ObjRef app = TheApp()) Send(app, kMsgMAppStopModal, result);
}

// --- messages ----------------------------------------------------------------------------------

intptr_t NewStringList(uint32_t cls, MessageArgs a) {
  return NewStringListView(ClassId(cls), *a.Ptr<const Rect>(0), a.Obj(1), a.Obj(2), uint8_t(a.Int(3)));
}

intptr_t GetStringListFlags(uint32_t self, MessageArgs) {
  return FieldObject(self, kStringListFlagsOffset);
}

// The cancelled flag is stored before the modal run is stopped, so whoever resumes after the run
// can already read it.
intptr_t CancelAction(uint32_t self, MessageArgs) {
  HandleData(self)[kStringListCancelledOffset] = 1;
  StopModal(-1);
  return 0;
}

// With nothing selected the modal run goes on. Otherwise it ends with the current index, which in
// a multiple selection is the row most recently switched on, or 0 after selecting all.
intptr_t OkAction(uint32_t self, MessageArgs) {
  HandleData(self)[kStringListCancelledOffset] = 0;
  if (I16(self, kStringListSelectedOffset) > 0) StopModal(I16(self, kStringListCurrentOffset));
  return 0;
}

intptr_t StringListDoesNothing(uint32_t, MessageArgs) {
  return 0;
}
intptr_t StringListAnswersTrue(uint32_t, MessageArgs) {
  return 1;
}

// Starts from row 0 whatever the stored current index is. The cell is written into the list view's
// own current-cell field and marked valid before it is scrolled to and selected. The window is
// redisplayed only if it answers that message.
intptr_t StringListBecomeFirstResponder(uint32_t self, MessageArgs) {
  const ListCell cell = RowCell(self, 0);
  std::memcpy(HandleData(self) + kListCurrentCellOffset, &cell, sizeof cell);
  HandleData(self)[kListCurrentValidOffset] = 1;
  ListScrollCell(self, cell);
  ListSelectCell(self, cell, false);
  if (const ObjRef window = ViewWindow(self); window && RespondsTo(window, kMsgMWinDisplay))
    Send(window, kMsgMWinDisplay, static_cast<const Rect*>(nullptr), int16_t(0));
  return 1;
}

// The first name whose first letter is not below the typed one (letters compared without
// case), else the last.
int16_t RowForCharacter(ObjRef self, int32_t ch) {
  // Only ASCII letters are folded. For the names Alpha, Delta and Mike, a typed "c" becomes "C"
  // (67): "A" (65) is below it and "D" (68) is not, so row 1 is returned. A typed "z" finds
  // nothing and gives the last row, 2.
  const auto fold = [](int32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  const int16_t count = Count(self);
  for (int16_t i = 0; i < count; ++i) {
    const std::string name = Name(self, i);
    // Read as unsigned, so bytes above 127 rank after the letters instead of turning negative. An
    // empty name counts as 0, below any typed character.
    const int32_t first = name.empty() ? 0 : uint8_t(name[0]);
    if (fold(first) >= fold(ch)) return i;
  }
  // For an empty list this is −1, which the key handler takes as no row.
  return int16_t(count - 1);
}

intptr_t StringListKeyDown(uint32_t self, MessageArgs a) {
  const int32_t key = a.Int(0);
  // Read before the deselection further down, which resets the stored index to −1; reading it
  // later would lose the position that the arrows move from.
  int16_t n = I16(self, kStringListCurrentOffset);
  const int16_t last = int16_t(Count(self) - 1);
  const bool shift = (FrameworkGlobals().lastModifiers & 1) != 0;
  // Tab and Shift-Tab move like Down and Up here and stop at the ends without wrapping round.
  if (key == kKeyTab) {
    if (shift) {
      if (n > 0) --n;
    } else if (n < last) {
      ++n;
    }
  } else if (key == kKeyUp) {
    if (n > 0) --n;
  } else if (key == kKeyDown) {
    if (n < last) ++n;
  } else if (key == kKeyEnter || key == kKeyReturn) {
    Send(self, kMsgOKAction);
    return 0;
  } else if (key < 32) {
    // Control characters are dropped. From 32 up to 0xFFF a key counts as typed text, and the keys
    // without a character start above that.
    return 0;
  } else if (key < 0x1000) {
    n = RowForCharacter(self, key);
  } else {
    return 0;
  }
  if (n < 0) return 0;
  const bool multiple = Multiple(self);
  if (multiple) Send(self, kMsgLVDeselectAll);
  const ListCell anchor = ListSelectedCell(self);
  // With single selection, staying on the same row needs no work. With multiple selection the
  // flags were just cleared, so the row is selected again even if it did not change.
  if (n != anchor.row || multiple) {
    const ListCell cell = RowCell(self, n);
    ListSelectCell(self, cell, false);
    ListScrollCell(self, cell);
    // The new row is selected before the old one is cleared, so the selected count goes 1, 2, 1
    // and does not touch 0, which would disable the OK button in between. Clearing the old row
    // leaves the current index on the new one.
    if (!multiple && anchor.row >= 0) ListSelectCell(self, anchor, true);
  }
  return 0;
}

// A double click acts as OK and skips the inherited tracking; other clicks go to the list view's
// own method.
intptr_t MouseDownCell(uint32_t self, MessageArgs a) {
  const MouseEvent* event = a.Ptr<const MouseEvent>(1);
  if (event && event->clicks == 2) {
    Send(self, kMsgOKAction);
    return 0;
  }
  return LookupMethod(kClassListView, kMsgLVMouseDownCell)(self, a);
}

void DrawCell(ObjRef self, const ListCell& cell) { Send(self, kMsgLVDrawCell, &cell); }

// The low bit of the second argument asks for deselection. A row outside the list changes no flag,
// but the inherited method still runs.
intptr_t SelectCell(uint32_t self, MessageArgs a) {
  const ListCell* cell = a.Ptr<const ListCell>(0);
  if (!cell) return 0;
  const bool deselect = (a.Int(1) & 1) != 0;
  if (ValidRow(self, cell->row)) {
    const uint16_t was = Flag(self, cell->row);
    int16_t selected = I16(self, kStringListSelectedOffset);
    // The count moves only when the flag really changes, so selecting row 3 twice still counts
    // one. Deselecting leaves the current index alone.
    if (!deselect && was == 0) {
      ++selected;
      SetI16(self, kStringListCurrentOffset, cell->row);
    } else if (deselect && was != 0) {
      --selected;
    }
    SetI16(self, kStringListSelectedOffset, selected);
    // Stored before drawing, because the cell's drawing method reads the flag to decide on the
    // highlight.
    SetRowFlag(self, cell->row, deselect ? 0 : 1);
    WithViewFocus(self, [&] { DrawCell(self, *cell); });
  }
  EnableOk(self);
  return LookupMethod(kClassListView, kMsgLVSelectCell)(self, a);
}

// Marks (or unmarks) every name, redrawing the rows that show.
void MarkAll(ObjRef self, bool mark) {
  const Rect visible = Visible(self);
  WithViewFocus(self, [&] {
    for (int16_t row = 0; row < Count(self); ++row) {
      // Rows already in the wanted state are skipped, which avoids needless redrawing.
      if ((Flag(self, row) != 0) == mark) continue;
      SetRowFlag(self, row, mark ? 1 : 0);
      const ListCell cell = RowCell(self, row);
      // The flag changes for hidden rows too; only the drawing is limited. Rows that merely touch
      // the visible edge are left out: with 28 to 56 showing, a row from 14 to 28 is skipped and
      // one from 28 to 42 is drawn.
      if (cell.rect.top < visible.bottom && visible.top < cell.rect.bottom) DrawCell(self, cell);
    }
  });
}

// Does nothing in a single-selection list, where more than one set flag would break the rule of
// one chosen row.
intptr_t SelectAllStrings(uint32_t self, MessageArgs) {
  if (!Multiple(self)) return 0;
  MarkAll(self, true);
  SetI16(self, kStringListSelectedOffset, Count(self));
  SetI16(self, kStringListCurrentOffset, 0);
  EnableOk(self);
  return 0;
}

// The current index becomes −1 here, unlike in a new list, where it is 0 with nothing selected.
intptr_t DeselectAll(uint32_t self, MessageArgs) {
  SetI16(self, kStringListSelectedOffset, 0);
  SetI16(self, kStringListCurrentOffset, -1);
  MarkAll(self, false);
  EnableOk(self);
  return 0;
}

intptr_t IsCellSelected(uint32_t self, MessageArgs a) {
  const ListCell* cell = a.Ptr<const ListCell>(0);
  return cell && ValidRow(self, cell->row) && Flag(self, cell->row) != 0;
}

// Paints in a fixed order: white background, black text, then the highlight multiplied over both.
// A row without a name returns before anything is painted.
intptr_t DrawCellMethod(uint32_t self, MessageArgs a) {
  const ListCell* cell = a.Ptr<const ListCell>(0);
  if (!cell || !ValidRow(self, cell->row)) return 0;
  const ObjRef strings = FieldObject(self, kStringListStringsOffset);
  if (!strings || !MListAt(strings, cell->row)) return 0;
  graphics::GSetGray(kFixedOne);
  graphics::GFillRect(cell->rect);
  graphics::GSetGray(0);
  // Sends the black colour to the canvas before the text helper draws.
  graphics::GForceSync();
  const Rect inset{cell->rect.left + 2 * kFixedOne, cell->rect.top + 2 * kFixedOne, cell->rect.right, cell->rect.bottom};
  DrawTextAtRectBase(inset, Name(self, cell->row));
  if (Flag(self, cell->row) != 0) HighlightRect(self, cell->rect);
  return 0;
}

// Each field is cleared before its object is released, so code running during the release finds no
// stale reference. The OK button is not released, as the list holds no count on it.
intptr_t FreeStringList(uint32_t self, MessageArgs a) {
  for (int32_t offset : {kStringListStringsOffset, kStringListFlagsOffset}) {
    const ObjRef o = FieldObject(self, offset);
    StoreInstanceI32(self, offset, 0);
    if (o) Release(o);
  }
  return LookupMethod(kClassListView, kMsgFree)(self, a);
}

// --- process views -------------------------------------------------------------------------------

ViewDrawProc ProcOf(ObjRef v) {
  // Copied bytewise because offset 100 is not a multiple of 8, so an 8-byte pointer there may not
  // be aligned.
  ViewDrawProc p;
  std::memcpy(&p, HandleData(v) + kProcViewProcOffset, sizeof p);
  return p;
}
intptr_t SetProcsMethod(uint32_t self, MessageArgs a) {
  ViewSetProcs(self, reinterpret_cast<ViewDrawProc>(a.Ptr<void>(0)));
  return 0;
}
intptr_t ProcDraw(uint32_t self, MessageArgs a) {
  if (const ViewDrawProc draw = ProcOf(self)) draw(self, a.Ptr<const Rect>(0), static_cast<int16_t>(a.Int(1)));
  return 0;
}

struct StringListMethod {
  ClassId cls;
  MessageId message;
  Method method;
};
constexpr StringListMethod kStringListMethods[] = {
    {kClassStringListView, kMsgNewStrLstView, NewStringList},
    {kClassStringListView, kMsgGetFlagList, GetStringListFlags},
    {kClassStringListView, kMsgCancelAction, CancelAction},
    {kClassStringListView, kMsgOKAction, OkAction},
    {kClassStringListView, kMsgButtonAction, StringListDoesNothing},
    {kClassStringListView, kMsgMRespAcceptsFirstResponder, StringListAnswersTrue},
    {kClassStringListView, kMsgMRespBecomeFirstResponder, StringListBecomeFirstResponder},
    {kClassStringListView, kMsgMRespKeyDown, StringListKeyDown},
    {kClassStringListView, kMsgLVMouseDownCell, MouseDownCell},
    {kClassStringListView, kMsgLVSelectCell, SelectCell},
    {kClassStringListView, kMsgLVSelectAll, SelectAllStrings},
    {kClassStringListView, kMsgLVIsCellSelected, IsCellSelected},
    {kClassStringListView, kMsgLVDeselectAll, DeselectAll},
    {kClassStringListView, kMsgLVDrawCell, DrawCellMethod},
    {kClassStringListView, kMsgFree, FreeStringList},
    {kClassProcView, kMsgViewSetProcs, SetProcsMethod},
    {kClassProcView, kMsgMViewDraw, ProcDraw},
};

}  // namespace

ObjRef NewStringListView(ClassId cls, const Rect& frame, ObjRef strings, ObjRef okButton, uint8_t option) {
  const int16_t count = strings ? int16_t(MListSize(strings)) : 0;
  ListViewSpec spec;
  spec.cls = cls;
  spec.frame = &frame;
  spec.rows = count;
  spec.columns = 1;
  spec.rowHeight = kStringListRowHeight;
  // The single column takes the full frame width, rounded to whole units: a frame 215.0 wide gives
  // 215.
  spec.columnWidth = FixedRound(frame.right - frame.left);
  const ObjRef view = NewListView(spec);
  // If a step fails, the half-built view is freed through its normal free method, which accepts
  // fields that are still zero.
  WithCleanupOnFailure(
      [&] {
        const ObjRef flags = Retain(ObjectNewSetCap(kClassUSArray, count));
        SetElementCountZeroed(flags, count);
        StoreInstanceI32(view, kStringListFlagsOffset, int32_t(flags));
        // The list of names is shared with the caller, not copied; the count taken here is given
        // back when the view is freed.
        if (strings) Retain(strings);
        StoreInstanceI32(view, kStringListStringsOffset, int32_t(strings));
        StoreInstanceI32(view, kStringListOkOffset, int32_t(okButton));
        SetI16(view, kStringListCountOffset, count);
        SetI16(view, kStringListSelectedOffset, 0);
        SetI16(view, kStringListCurrentOffset, 0);
        HandleData(view)[kStringListOptionOffset] = option;
      },
      [&] { SendFree(view); });
  return view;
}

// Read together with the selected count: 0 may mean the first name or a new list with nothing
// selected, and −1 follows a deselection of all rows.
int16_t StringListCurrentIndex(ObjRef view) { return I16(view, kStringListCurrentOffset); }
int16_t StringListSelectedCount(ObjRef view) { return I16(view, kStringListSelectedOffset); }
bool StringListCancelled(ObjRef view) { return HandleData(view)[kStringListCancelledOffset] != 0; }

// Replaces any earlier procedure without redrawing; a null one makes the view draw nothing.
void ViewSetProcs(ObjRef view, ViewDrawProc draw) {
  std::memcpy(HandleData(view) + kProcViewProcOffset, &draw, sizeof draw);
}

void InstallStringListViewMethods() {
  // The registered sizes must cover the fields stored past the parent class's data, or the
  // constructors would write beyond the instance.
  SetFrameworkInstanceSize(kClassStringListView, kStringListViewSize);
  SetFrameworkInstanceSize(kClassProcView, kProcViewSize);
  for (const StringListMethod& r : kStringListMethods) DefineMethod(r.cls, r.message, r.method);
}

}  // namespace ui::framework
