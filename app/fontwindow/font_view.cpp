#include "app/fontwindow/font_view.h"

#include <algorithm>
#include <map>
#include <memory>

#include "app/documents/edit_commands.h"
#include "app/documents/window_commands.h"
#include "app/facts/app_facts.h"
#include "app/fontwindow/font_win.h"
#include "app/fontwindow/glyph_windows.h"
#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/grid_key_view.h"
#include "app/fontwindow/grid_painter.h"
#include "app/fontwindow/label_modes.h"
#include "app/fontwindow/paint_surface.h"
#include "app/fontwindow/paste_char.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/views/view.h"
#include "ui/framework/views/zoomable_view.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/work/please_wait.h"
#include "ui/framework/work/progress_window.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace fontwindow {
namespace {

namespace fw = ui::framework;
namespace docs = app::documents;

constexpr int16_t kProgressCountMode = 1;      // a bar from 0 to the number of windows
constexpr const char* kOpeningWindowsText = "Opening the glyphs' windows...";

// The busy cursor for a scope (also when a failure leaves it).
struct BusyCursor {
  BusyCursor() { fw::SetBusyCursor(true); }
  ~BusyCursor() { fw::SetBusyCursor(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

struct FontViewState {
  explicit FontViewState(ObjRef font) : grid(font) {}
  GlyphGrid grid;
  int32_t label_mode = kLabelCharacter;
  bool tracking = false;  // a drag started in the grid
  bool stale = false;     // the grid changed on the screen: paint before the window shows
  PaintSurface surface;
};

std::map<ObjRef, std::unique_ptr<FontViewState>>& Views() {
  static std::map<ObjRef, std::unique_ptr<FontViewState>> views;
  return views;
}

FontViewState* FontViewStateOf(ObjRef view) {
  const auto found = Views().find(view);
  return found != Views().end() ? found->second.get() : nullptr;
}

// The part of the grid its clip view shows, in the grid's coordinates (y up); the bounds
// while the grid is on no screen.
Rect VisibleRect(ObjRef view) {
  Rect visible{};
  if (!fw::ViewGetVisibleRect(view, visible)) visible = fw::ViewBounds(view);
  return visible;
}
// The visible part in window coordinates.
Rect WindowRect(ObjRef view) { return fw::ViewRectToView(view, kNullObject, VisibleRect(view)); }
int32_t WidthOf(const Rect& r) { return (r.right - r.left) >> 16; }
int32_t HeightOf(const Rect& r) { return (r.bottom - r.top) >> 16; }

HWND WindowHandle(ObjRef view) {
  const ObjRef window = fw::ViewWindow(view);
  return window != kNullObject ? reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle)) : nullptr;
}

uint32_t Modifiers() {
  const ObjRef app = fw::TheApp();
  return app != kNullObject && RespondsTo(app, kMsgMAppGetModifiers) ? uint32_t(Send(app, kMsgMAppGetModifiers)) : 0;
}

GridLayout LayoutOf(ObjRef view, const FontViewState& state) {
  return GridLayout{state.grid.count(), FontViewColumns(view), 0, 0};
}

void Paint(ObjRef view) {
  FontViewState* state = FontViewStateOf(view);
  if (state == nullptr || fw::ViewWindow(view) == kNullObject || !fw::ViewIsVisible(view)) return;
  state->stale = false;
  const Rect r = WindowRect(view);
  const int width = WidthOf(r), height = HeightOf(r);
  if (width <= 0 || height <= 0) return;
  // PaintGridCells starts by painting the whole rectangle white.
  const RECT all{0, 0, width, height};
  GridPicture picture;
  picture.font = state->grid.font();
  picture.label_mode = state->label_mode;
  picture.selection = &state->grid.selection();
  picture.columns = FontViewColumns(view);
  picture.count = state->grid.count();
  picture.scroll_y = FontViewScroll(view);
  // Straight into the window's canvas; through a bitmap of its own only when the canvas
  // cannot take it so.
  const auto paint = [&](HDC dc) { PaintGridCells(dc, picture, all, state->grid.images()); };
  if (PaintInWindowCanvas(view, VisibleRect(view), paint)) return;
  HDC dc = state->surface.Ensure(width, height);
  paint(dc);
  ShowInWindowCanvas(view, dc, VisibleRect(view));
}

// Posts the selection as "CharSelection": the characters of the selected cells, made where
// the font has none yet.
void PostSelection(FontViewState& state) {
  const ObjRef list = Retain(NewMList(kClassMList, 0));
  WithCleanupOnFailure(
      [&] {
        for (const ObjRef character : state.grid.SelectionList()) MListInsLast(list, character);
        app::facts::PostCharSelection(list);
      },
      [&] { Release(list); });
  Release(list);
}

void OpenOutlines(ObjRef view, const std::vector<int32_t>& cells) {
  if (!docs::ConfirmManyWindows(cells.size())) return;
  const ObjRef window = fw::ViewWindow(view);
  BusyCursor busy;
  if (cells.size() == 1) {
    DoOpenOutlineChar(window, cells.front());
    return;
  }
  // Several windows take a while: the progress window counts them, and each count lets the
  // program answer its display (and the progress window's Stop, which ends the opening as
  // the user's Cancel) between two windows.
  fw::ProgressOpen(fw::kPleaseWaitDialog, kProgressCountMode, int32_t(cells.size()), 0, 0, false, false);
  fw::ProgressSetText(kOpeningWindowsText);
  WithCleanupOnFailure(
      [&] {
        for (size_t i = 0; i < cells.size(); ++i) {
          fw::ProgressSetValue(0, int32_t(i));
          DoOpenOutlineChar(window, cells[i]);
        }
      },
      [] { fw::ProgressClose(); });
  fw::ProgressClose();
}

// While dragging: the range follows the pointer, scrolling a row at a time past the edges.
void DragTo(ObjRef view, FontViewState& state, Fixed x, Fixed y) {
  const Rect r = WindowRect(view);
  if (y > r.bottom) {
    FontViewScrollTo(view, FontViewScroll(view) - kCellHeight);
  } else if (y < r.top) {
    FontViewScrollTo(view, FontViewScroll(view) + kCellHeight);
  }
  const int32_t cell = FontViewCellAtWindowPoint(view, std::clamp(x, r.left, r.right - 1), std::clamp(y, r.top + 1, r.bottom));
  if (cell == state.grid.selection().current()) return;
  // Only the rows in view can change their look: a range across a large grid costs no more.
  const int32_t columns = FontViewColumns(view), scroll = FontViewScroll(view);
  const int64_t first_row = scroll / kCellHeight;
  const int64_t last_row = (int64_t{scroll} + std::max(1, FontViewVisibleHeight(view)) - 1) / kCellHeight;
  const CellSpan shown{static_cast<int32_t>(std::min<int64_t>(first_row * columns, INT32_MAX)),
                       static_cast<int32_t>(std::min<int64_t>((last_row + 1) * columns - 1, INT32_MAX))};
  state.grid.selection().MouseMoved(cell, shown);
  FontViewSelectionChanged(view, true);
}

intptr_t DrawMethod(uint32_t self, MessageArgs) {
  Paint(self);
  return 0;
}

intptr_t AnswerOne(uint32_t, MessageArgs) { return 1; }

// The clip view changed size: the grid takes its width and as many rows as its cells need.
intptr_t CoordsChangedMethod(uint32_t self, MessageArgs args) {
  if (const auto* size = args.Ptr<FixedPoint>(2)) FontViewFitWidth(self, size->x);
  return 0;
}

// After a scroll the grid paints what came into view itself.
intptr_t ScrollUpdateMethod(uint32_t self, MessageArgs) {
  FontViewRedraw(self);
  return 1;
}

intptr_t MouseDownMethod(uint32_t self, MessageArgs args) {
  FontViewState* state = FontViewStateOf(self);
  const auto* event = args.Ptr<fw::MouseEvent>(0);
  if (state == nullptr || event == nullptr) return 0;
  const int32_t cell = FontViewCellAtWindowPoint(self, event->x, event->y);
  const ClickResult result = state->grid.selection().MouseDown(cell, event->clicks, event->modifiers);
  if (result == ClickResult::kOpenOutline) {
    DoOpenOutlineChar(fw::ViewWindow(self), cell);
  } else if (result == ClickResult::kSelected) {
    state->tracking = true;
    FontViewSelectionChanged(self, true);
  }
  return 0;
}

intptr_t MouseMovedMethod(uint32_t self, MessageArgs args) {
  FontViewState* state = FontViewStateOf(self);
  if (state != nullptr && state->tracking && args.Int(0) == fw::kMouseMoved) DragTo(self, *state, args.Int(1), args.Int(2));
  return 0;
}

intptr_t MouseIdleMethod(uint32_t self, MessageArgs args) {
  FontViewState* state = FontViewStateOf(self);
  if (state == nullptr || !state->tracking) return 0;
  const Rect r = WindowRect(self);
  const Fixed y = args.Int(1);
  if (y > r.bottom || y < r.top) DragTo(self, *state, args.Int(0), y);
  return 0;
}

intptr_t MouseUpMethod(uint32_t self, MessageArgs) {
  FontViewState* state = FontViewStateOf(self);
  if (state == nullptr || !state->tracking) return 0;
  state->tracking = false;
  state->grid.selection().MouseUp();
  FontViewSelectionChanged(self, true);
  return 0;
}

intptr_t KeyDownMethod(uint32_t self, MessageArgs args) {
  FontViewState* state = FontViewStateOf(self);
  if (state == nullptr) return 0;
  const int32_t key = args.Int(0);
  const GridKeyAction action = ClassifyGridKey(key, Modifiers(), FontViewColumns(self));
  GridSelection& selection = state->grid.selection();
  switch (action.kind) {
    case GridKeyAction::kNewOutline:
      OpenOutlines(self, selection.SelectedCells());
      break;
    case GridKeyAction::kMove: {
      const MoveResult moved = selection.MoveSelection(action.delta, action.extend);
      if (moved.moved) FontViewScrollCellIntoView(self, action.delta < 0 ? moved.first_selected : moved.last_selected);
      FontViewSelectionChanged(self, true);
      break;
    }
    case GridKeyAction::kScrollHome:
      FontViewScrollTo(self, 0);
      FontViewRedraw(self);
      break;
    case GridKeyAction::kScrollEnd:
      FontViewScrollTo(self, FontViewContentHeight(self));
      FontViewRedraw(self);
      break;
    case GridKeyAction::kTypeGlyph:
      if (const int32_t cell = state->grid.TypeGlyph(static_cast<char32_t>(key), uintptr_t(self)); cell >= 0) {
        FontViewScrollCellIntoView(self, cell);
        FontViewSelectionChanged(self, true);
      }
      break;
    case GridKeyAction::kFocusSearch:
      FontWinFocusSearchField(fw::ViewWindow(self));
      break;
    case GridKeyAction::kNothing:
      break;
  }
  return 0;
}

intptr_t NewOutlineMethod(uint32_t self, MessageArgs) {
  if (FontViewState* state = FontViewStateOf(self))
    OpenOutlines(self, state->grid.selection().SelectedCells());
  return 0;
}

// Select All: every glyph of the font and of the document's background font, after the
// document dropped its empty glyphs; with the menu key, every cell.
intptr_t SelectAllMethod(uint32_t self, MessageArgs) {
  FontViewState* state = FontViewStateOf(self);
  if (state == nullptr) return 0;
  const bool every_cell = (Modifiers() & kModMenuKey) != 0;
  const ObjRef document = FontWinDoc(fw::ViewWindow(self));
  ObjRef background = kNullObject;
  if (!every_cell && document != kNullObject) {
    app::facts::PostCharSelection(kNullObject);
    Send(document, kMsgTrimDict);
    background = TagObject(document, kTagBackground);
  }
  state->grid.SelectAll(every_cell, background);
  FontViewSelectionChanged(self, true);
  return 0;
}

intptr_t StepMethod(ObjRef self, int32_t delta) {
  FontViewState* state = FontViewStateOf(self);
  if (state == nullptr) return 0;
  const MoveResult moved = state->grid.selection().MoveSelection(delta, false);
  if (moved.moved) FontViewScrollCellIntoView(self, delta < 0 ? moved.first_selected : moved.last_selected);
  FontViewSelectionChanged(self, true);
  return 0;
}
intptr_t NextCharMethod(uint32_t self, MessageArgs) { return StepMethod(self, 1); }
intptr_t PrevCharMethod(uint32_t self, MessageArgs) { return StepMethod(self, -1); }

intptr_t SelectSearchResultsMethod(uint32_t self, MessageArgs) {
  FontViewState* state = FontViewStateOf(self);
  if (state == nullptr) return 0;
  state->grid.SelectSearchResults();
  FontViewSelectionChanged(self, true);
  return 0;
}

// Paste: with fewer glyphs selected than the clipboard holds items, the codes after the last
// selected one join the selection first (one glyph selected, or the menu key held), so that
// every item has a glyph to go to; then the document view's paste runs.
intptr_t PasteMethod(uint32_t self, MessageArgs) {
  FontViewState* state = FontViewStateOf(self);
  if (state == nullptr) return 0;
  const BusyCursor busy;
  const ObjRef items = app::documents::ImportClipboardItems(self);
  GridSelection& selection = state->grid.selection();
  if (items == kNullObject || selection.SelectedCells().empty()) return 0;
  const std::vector<int32_t> added = GrowSelectionForPaste(selection, MListSize(items), (Modifiers() & kModMenuKey) != 0,
                                                           TagLong(state->grid.font(), kTagMaxChars));
  if (!added.empty()) FontViewSelectionChanged(self, true);
  app::documents::DoPaste(self);
  return 0;
}

intptr_t PasteCharMethod(uint32_t, MessageArgs args) {
  PasteChar(args.Obj(0), args.Obj(1));
  return 0;
}

intptr_t IsSingleSelectionMethod(uint32_t self, MessageArgs) {
  const FontViewState* state = FontViewStateOf(self);
  return state != nullptr && state->grid.selection().IsSingleSelection() ? 1 : 0;
}

intptr_t SetFilterMethod(uint32_t self, MessageArgs args) {
  const char* text = args.Ptr<const char>(1);
  FontViewSetFilter(self, args.Int(0), text != nullptr ? std::string_view(text) : std::string_view());
  return 0;
}

intptr_t FreeFontViewMethod(uint32_t self, MessageArgs args) {
  GridKeyViewFreed(self);
  Views().erase(self);
  return LookupMethod(kClassQKView, kMsgFree)(self, args);
}

}  // namespace

ObjRef NewFontView(const Rect& frame, ObjRef font) {
  const ObjRef view = fw::NewView(kClassFontView, &frame);
  WithCleanupOnFailure(
      [&] {
        auto state = std::make_unique<FontViewState>(font);
        state->grid.Setup();
        Views()[view] = std::move(state);
      },
      [&] { Send(view, kMsgFree); });
  return view;
}

GlyphGrid* GridOfView(ObjRef view) {
  FontViewState* state = FontViewStateOf(view);
  return state != nullptr ? &state->grid : nullptr;
}

int32_t FontViewColumns(ObjRef view) { return std::max(1, GridColumns(fw::ViewBounds(view).right - fw::ViewBounds(view).left)); }
int32_t FontViewScroll(ObjRef view) { return (fw::ViewBounds(view).bottom - VisibleRect(view).bottom) >> 16; }
int32_t FontViewLabelMode(ObjRef view) {
  const FontViewState* state = FontViewStateOf(view);
  return state != nullptr ? state->label_mode : kLabelCharacter;
}
void FontViewSetLabelMode(ObjRef view, int32_t mode) {
  if (FontViewState* state = FontViewStateOf(view)) state->label_mode = mode;
}

int32_t FontViewVisibleHeight(ObjRef view) { return HeightOf(VisibleRect(view)); }

int32_t FontViewContentHeight(ObjRef view) {
  const FontViewState* state = FontViewStateOf(view);
  return state != nullptr ? GridRows(state->grid.count(), FontViewColumns(view)) * kCellHeight : 0;
}

bool FontViewScrollTo(ObjRef view, int32_t pixels) {
  if (FontViewStateOf(view) == nullptr) return false;
  const int32_t most = std::max(0, FontViewContentHeight(view) - FontViewVisibleHeight(view));
  const int32_t now = FontViewScroll(view);
  const int32_t scroll = std::clamp(pixels, 0, most);
  if (scroll == now) return false;
  fw::ZeruViewScroll(view, 0, (scroll - now) * 65536);
  // The bar of the scroll view around the clip view follows.
  const ObjRef clip = fw::ViewSuperview(view);
  const ObjRef scroll_view = clip != kNullObject ? fw::ViewSuperview(clip) : kNullObject;
  if (scroll_view != kNullObject && IsKindOf(scroll_view, kClassScrollView)) fw::ScrollViewSetupScrollBars(scroll_view);
  return true;
}

void FontViewScrollCellIntoView(ObjRef view, int32_t cell) {
  FontViewState* state = FontViewStateOf(view);
  if (state == nullptr || cell < 0) return;
  const int32_t top = LayoutOf(view, *state).RowOf(cell) * kCellHeight;
  const int32_t visible = FontViewVisibleHeight(view);
  const int32_t scroll = FontViewScroll(view);
  if (top < scroll) {
    FontViewScrollTo(view, top);
  } else if (top + kCellHeight > scroll + visible) {
    // Whole rows from the top edge: the row lands on the last one that fits completely.
    FontViewScrollTo(view, top + kCellHeight - visible / kCellHeight * kCellHeight);
  }
}

int32_t FontViewTopLeft(ObjRef view) {
  const FontViewState* state = FontViewStateOf(view);
  if (state == nullptr) return -1;
  const Rect visible = VisibleRect(view), bounds = fw::ViewBounds(view);
  const ViewPoint probe = TopLeftProbe(visible.left, visible.bottom);
  return GridLayout{state->grid.count(), FontViewColumns(view), bounds.left, bounds.bottom}.CellAt(probe.x, probe.y);
}

void FontViewKeepTopLeft(ObjRef view, int32_t cell) {
  FontViewState* state = FontViewStateOf(view);
  if (state == nullptr) return;
  if (cell < 0) cell = std::max(0, FontViewTopLeft(view));
  FontViewScrollTo(view, LayoutOf(view, *state).RowOf(cell) * kCellHeight);
}

void FontViewGlyphChanged(ObjRef view, int32_t code) {
  FontViewState* state = FontViewStateOf(view);
  if (state == nullptr) return;
  state->grid.images().Forget(code);
  const int32_t row_top = LayoutOf(view, *state).RowOf(code) * kCellHeight;
  const int32_t scroll = FontViewScroll(view);
  if (code < 0 || code >= state->grid.count() || row_top + kCellHeight <= scroll ||
      row_top >= scroll + FontViewVisibleHeight(view)) {
    return;
  }
  // The glyph may be in the middle of a command: it is drawn when the window next paints.
  state->stale = true;
  if (HWND hwnd = WindowHandle(view)) InvalidateRect(hwnd, nullptr, FALSE);
}

void FontViewPaintIfStale(ObjRef view) {
  FontViewState* state = FontViewStateOf(view);
  if (state == nullptr || !state->stale) return;
  state->stale = false;
  Paint(view);
}

int32_t FontViewCellAtWindowPoint(ObjRef view, Fixed x, Fixed y) {
  const FontViewState* state = FontViewStateOf(view);
  if (state == nullptr) return -1;
  const FixedPoint p = fw::ViewPointFromView(view, kNullObject, FixedPoint{x, y});
  const Rect bounds = fw::ViewBounds(view);
  return GridLayout{state->grid.count(), FontViewColumns(view), bounds.left, bounds.bottom}.CellAt(p.x, p.y);
}

void FontViewFitWidth(ObjRef view, Fixed width) {
  const FontViewState* state = FontViewStateOf(view);
  if (state == nullptr) return;
  // A window too narrow for its cells (a maximised one in a narrow frame is not held to the
  // window's size check) still gets as many columns as keep the grid within the tallest view,
  // whose height the coordinates can hold: the grid is then wider than the window.
  const int32_t count = state->grid.count();
  const int32_t columns = std::max({1, GridColumns(width), GridRows(count, kRowsInTallestView)});
  if (columns > GridColumns(width)) {
    width = FixedHeld((int64_t{columns} * kCellWidth - 1) * 65536);
  }
  fw::ViewSizeTo(view, width, GridRows(count, columns) * kCellHeight * 65536);
}

void FontViewSetFilter(ObjRef view, int32_t kind, std::string_view text) {
  FontViewState* state = FontViewStateOf(view);
  if (state == nullptr) return;
  const GlyphGrid::SearchOutcome outcome = state->grid.SetFilter(kind, text);
  if (outcome.scroll_to >= 0) FontViewScrollCellIntoView(view, outcome.scroll_to);
  if (outcome.selected) {
    FontViewSelectionChanged(view, true);
  } else {
    FontViewRedraw(view);
  }
}

void FontViewRedraw(ObjRef view) {
  FontViewState* state = FontViewStateOf(view);
  if (state == nullptr) return;
  // Painted once when the window next paints: the steps of one change (a resize, its scroll,
  // a new selection) each ask for a redraw.
  state->stale = true;
  if (HWND hwnd = WindowHandle(view)) InvalidateRect(hwnd, nullptr, FALSE);
}

void FontViewSelectionChanged(ObjRef view, bool redraw) {
  FontViewState* state = FontViewStateOf(view);
  if (state == nullptr) return;
  PostSelection(*state);
  const ObjRef window = fw::ViewWindow(view);
  if (window != kNullObject && RespondsTo(window, kMsgSetInfoViewStuff)) Send(window, kMsgSetInfoViewStuff);
  if (redraw) FontViewRedraw(view);
}

void InstallFontViewMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kMsgMViewDraw, DrawMethod},
      {kMsgAVCoordsChanged, CoordsChangedMethod},
      {kMsgAVScrollUpdate, ScrollUpdateMethod},
      {kMsgMRespAcceptsFirstResponder, AnswerOne},
      {kMsgMRespBecomeFirstResponder, AnswerOne},
      {kMsgMRespMouseDown, MouseDownMethod},
      {kMsgMRespMouseMoved, MouseMovedMethod},
      {kMsgMRespMouseIdle, MouseIdleMethod},
      {kMsgMRespMouseUp, MouseUpMethod},
      {kMsgMRespKeyDown, KeyDownMethod},
      {kMsgDoNewOutline, NewOutlineMethod},
      {kMsgDoSelectAll, SelectAllMethod},
      {kMsgDoNextChar, NextCharMethod},
      {kMsgDoPrevChar, PrevCharMethod},
      {kMsgDoSelectSearchResults, SelectSearchResultsMethod},
      {kMsgFontViewIsSingleSelection, IsSingleSelectionMethod},
      {kMsgDoPaste, PasteMethod},
      {kMsgPasteChar, PasteCharMethod},
      {kMsgFontViewSetFilter, SetFilterMethod},
      {kMsgFree, FreeFontViewMethod},
  };
  for (const Row& row : kRows) DefineMethod(kClassFontView, row.message, row.method);
  InstallGridKeyViewMethods();
}

void ResetFontViews() {
  Views().clear();
  ResetGridKeyViews();
}

}  // namespace fontwindow
