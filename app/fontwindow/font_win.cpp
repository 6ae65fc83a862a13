#include "app/fontwindow/font_win.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "app/documents/command_texts.h"
#include "app/documents/document_view.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "app/fontwindow/font_view.h"
#include "app/fontwindow/glyph_grid.h"
#include "app/fontwindow/glyph_windows.h"
#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/label_modes.h"
#include "app/fontwindow/licence_hooks.h"
#include "app/fontwindow/font_toolbar.h"
#include "app/fontwindow/font_window_settings.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/controls/search_field.h"
#include "ui/framework/controls/toolbar.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/mdi_child_placement.h"
#include "ui/framework/windows/window.h"
#include "winapi/mdi.h"
#include "winapi/user.h"

namespace fontwindow {
namespace {

namespace fw = ui::framework;
namespace docs = app::documents;

constexpr DWORD kFontWinStyle = 0x46CF0000;
constexpr uint16_t kTagFile = 21;
constexpr uint16_t kTagImportedFile = 116;
constexpr int kSearchFieldWidth = 207;  // its left edge that far from the toolbar's right edge
constexpr int16_t kSearchFieldTemplate = 500;
constexpr int kMinimumGridWidth = 134, kMinimumGridHeight = 163;  // added to the window's frame
// A while after an item grew for a long text, the items shrink back where their texts fit.
constexpr UINT_PTR kFitTimer = 0;
constexpr UINT kFitDelayMs = 10000;

struct FontWinState {
  ObjRef document = kNullObject;  // retained
  ObjRef font = kNullObject;      // retained
  ObjRef grid = kNullObject;
  ObjRef toolbar = kNullObject;  // the `MToolbar` along the top (font_toolbar.h)
  ObjRef scroll = kNullObject;   // the scroll view holding the grid
  ObjRef search = kNullObject;   // the search field (`MSearchField`), the toolbar's last item
  WNDPROC replaced = nullptr;
  bool sizing = false;  // a size change asked for with `MWinSetSize` is under way
  int layouts = 0;      // how many times LayOut has run
  SIZE laid_out{-1, -1};  // the client size of the last LayOut
  int sizing_mark = 0;  // `layouts` when the innermost size change under way began
  // The last fill of the toolbar with the selection's texts: what it showed, for which modes,
  // and the toolbar as it left it (SetInfoViewStuff).
  struct Fill {
    ToolbarTexts texts;
    std::vector<int32_t> modes;
    ToolbarRecord after;
  };
  std::optional<Fill> last_fill;
};

struct FontWindows {
  std::map<ObjRef, FontWinState> windows;
  void (*closing)(ObjRef font) = nullptr;  // told of the font of a window being closed
  fw::CascadeState cascade;
};

FontWindows& Windows() {
  static FontWindows windows;
  return windows;
}

FontWinState* StateOf(ObjRef window) {
  const auto found = Windows().windows.find(window);
  return found != Windows().windows.end() ? &found->second : nullptr;
}

// A field of the window's state; empty for any other object.
template <class T>
T FieldOf(ObjRef window, T FontWinState::*field) {
  const FontWinState* state = StateOf(window);
  return state != nullptr ? state->*field : T{};
}

HWND Hwnd(ObjRef window) { return reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle)); }

Method Inherited(MessageId message) { return LookupMethod(kClassQKWindow, message); }

int32_t MaxChars(ObjRef font) { return std::max(0, TagLong(font, kTagMaxChars)); }

std::string FilePath(ObjRef document) {
  for (uint16_t tag : {kTagFile, kTagImportedFile}) {
    if (!TagKnown(document, tag)) continue;
    const ObjRef file = TagObject(document, tag);
    if (file != kNullObject && IsKindOf(file, kClassMFile)) return MFileGetPathname(*FileOfObject(file));
  }
  return {};
}

std::string FontName(ObjRef font) {
  const ObjRef name = font != kNullObject && TagKnown(font, kTagName) ? TagObject(font, kTagName) : kNullObject;
  if (name != kNullObject && IsKindOf(name, kClassMString)) return std::string(MStrView(name));
  const char* family = font != kNullObject ? TagDictGetCString(font, kTagFamilyName) : nullptr;
  return family != nullptr ? family : std::string();
}

int32_t GlyphCount(ObjRef font) {
  const ObjRef chars = TagObject(font, kTagChars);
  return chars != kNullObject ? DictGetCount(chars) : 0;
}

// The toolbar along the top, its items laid out again, and the scroll view below it. The
// toolbar lays its items out whenever its frame is set (it resizes its subviews on every size
// set, NewFontWinToolbar), so setting the frame is the one layout.
void LayOut(ObjRef window, FontWinState& state) {
  HWND hwnd = Hwnd(window);
  RECT client{};
  GetClientRect(hwnd, &client);
  const int width = client.right, height = client.bottom;
  const int grid_height = std::max(0, height - kToolbarHeight);
  ++state.layouts;
  state.laid_out = SIZE{width, height};
  fw::ViewSetFrame(state.toolbar, Rect{0, grid_height << 16, width << 16, height << 16});
  fw::ViewSetFrame(state.scroll, Rect{0, 0, width << 16, grid_height << 16});
  fw::ScrollViewSetupScrollBars(state.scroll);
}

// An item whose text is wider than its normal width keeps the room for a while: the items
// shrink back when the timer fires.
void ShrinkItemsLater(ObjRef window, const FontWinState& state) {
  for (int32_t p = kFirstInfoPosition; p <= LastInfoPosition(state.toolbar); ++p) {
    const ObjRef item = ToolbarItemAt(state.toolbar, p);
    if (fw::ViewIsVisible(item) && !InfoTextFitsNormalWidth(item)) {
      if (HWND hwnd = Hwnd(window)) SetTimer(hwnd, kFitTimer, kFitDelayMs, nullptr);
      return;
    }
  }
}

void RedrawAll(FontWinState& state) {
  fw::ScrollViewSetupScrollBars(state.scroll);
  FontViewRedraw(state.grid);
}

LRESULT CALLBACK FontWinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const ObjRef window = fw::WindowObjectOf(hwnd);
  FontWinState* state = window != kNullObject ? StateOf(window) : nullptr;
  if (state == nullptr) return DefMDIChildProcW(hwnd, message, wParam, lParam);
  const WNDPROC next = state->replaced;
  switch (message) {
    case WM_LBUTTONDOWN: {
      const LRESULT result = CallWindowProcW(next, hwnd, message, wParam, lParam);
      SetFocus(hwnd);
      return result;
    }
    case WM_PAINT:
      if (!IsIconic(hwnd)) FontViewPaintIfStale(state->grid);
      break;
    case WM_TIMER:
      if (wParam != kFitTimer) break;
      if (FitSelectionInfoItems(state->toolbar)) fw::ViewResizeToBounds(state->toolbar);
      KillTimer(hwnd, kFitTimer);
      return 0;
    case WM_INPUTLANGCHANGE:
      // Keystroke texts name the keys of the new layout: the labels and the items are made again.
      FontViewRedraw(state->grid);
      SetInfoViewStuff(window);
      return 1;
    default:
      break;
  }
  return CallWindowProcW(next, hwnd, message, wParam, lParam);
}

intptr_t MakeWindowMethod(uint32_t self, MessageArgs) {
  int32_t open = 0;
  docs::EachWindow(kClassFontWin, [](ObjRef, void* n) { ++*static_cast<int32_t*>(n); }, &open);
  HWND client = fw::MDIClientWindowHandle();
  const int width = GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME) + 720;
  const int height = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME) + 399;
  // Before any font window's place is remembered, each new one steps one caption height right
  // and down from the last, as the remembered places cascade: a smaller step would hide the
  // titles of the windows behind.
  const int step = GetSystemMetrics(SM_CYCAPTION) * open;
  MDICREATESTRUCTW create{u"FONTWIN", u"", nullptr, step, step, width, height, kFontWinStyle, 0};
  HWND hwnd = client ? reinterpret_cast<HWND>(SendMessageW(client, WM_MDICREATE, 0, LPARAM(&create))) : nullptr;
  if (hwnd == nullptr) Failure(kErrNotEnoughMemory, 0);
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(kFontWinStyle));
  fw::SetWindowHandleField(self, hwnd);
  fw::ArrangeMDIChild(hwnd, fw::WindowKind::kFont, open, Windows().cascade);
  return 0;
}

intptr_t CheckSizeMethod(uint32_t self, MessageArgs args) {
  auto* size = args.Ptr<FixedPoint>(0);
  const FontWinState* state = StateOf(self);
  if (size == nullptr || state == nullptr || fw::IsWindowMaximized(Hwnd(self))) return 0;
  const ClientSize snapped = CheckWindowSize({size->x, size->y}, MaxChars(state->font), GetSystemMetrics(SM_CXVSCROLL));
  size->x = snapped.width;
  size->y = snapped.height;
  return 0;
}

// A size change keeps the grid's top-left cell at the top left (the columns may change, so
// the grid scrolls to that cell's new row).
intptr_t SetSizeMethod(uint32_t self, MessageArgs args) {
  FontWinState* state = StateOf(self);
  if (state == nullptr || state->grid == kNullObject) return Inherited(kMsgMWinSetSize)(self, args);
  const ObjRef grid = state->grid;
  const int32_t top_left = FontViewTopLeft(grid);
  const bool outer = state->sizing;
  const int outer_mark = state->sizing_mark;
  state->sizing = true;
  state->sizing_mark = state->layouts;
  WithCleanupOnFailure([&] { Inherited(kMsgMWinSetSize)(self, args); }, [&] {
    if (FontWinState* again = StateOf(self)) {
      again->sizing = outer;
      again->sizing_mark = outer_mark;
    }
  });
  state = StateOf(self);
  if (state == nullptr) return 0;
  state->sizing = outer;
  state->sizing_mark = outer_mark;
  FontViewKeepTopLeft(grid, top_left);
  RedrawAll(*state);
  return 0;
}

intptr_t HasResizedMethod(uint32_t self, MessageArgs args) {
  Inherited(kMsgMWinHasResized)(self, args);
  if (FontWinState* state = StateOf(self); state != nullptr && state->grid != kNullObject) {
    // Resizing the frame tells the window twice: first from the size change it makes (a
    // nested MWinSetSize), then when it returns. A layout already done at this size during
    // this size change is not done again; the size change redraws the grid when it ends.
    RECT client{};
    GetClientRect(Hwnd(self), &client);
    if (state->sizing && state->layouts != state->sizing_mark && state->laid_out.cx == client.right &&
        state->laid_out.cy == client.bottom) {
      return 0;
    }
    LayOut(self, *state);
    // A size change that came another way: the grid finds its top-left cell itself.
    if (!state->sizing) FontViewKeepTopLeft(state->grid, -1);
    RedrawAll(*state);
  }
  return 0;
}

// The smallest window shows a few cells under the strip; the largest is the main frame's
// size, at least the full screen's client area, never beyond 32767 pixels.
intptr_t GetResizeLimitsMethod(uint32_t self, MessageArgs args) {
  if (auto* minimum = args.Ptr<FixedPoint>(0)) {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongW(Hwnd(self), GWL_STYLE)), FALSE);
    *minimum = {(frame.right - frame.left + kMinimumGridWidth + GetSystemMetrics(SM_CYHSCROLL)) << 16,
                (frame.bottom - frame.top + kMinimumGridHeight) << 16};
  }
  if (auto* maximum = args.Ptr<FixedPoint>(1)) {
    RECT main{};
    if (HWND frame = fw::MainFrameWindowHandle()) GetWindowRect(frame, &main);
    const int width = std::min(std::max<int>(main.right - main.left, GetSystemMetrics(SM_CXFULLSCREEN)), 32767);
    const int height = std::min(std::max<int>(main.bottom - main.top, GetSystemMetrics(SM_CYFULLSCREEN)), 32767);
    *maximum = {width << 16, height << 16};
  }
  return 0;
}

// Every glyph's undo history goes.
intptr_t FreeUndosMethod(uint32_t self, MessageArgs) {
  const FontWinState* state = StateOf(self);
  const ObjRef chars = state != nullptr ? TagObject(state->font, kTagChars) : kNullObject;
  const ObjRef manager = state != nullptr ? QlmDocDM(state->document) : kNullObject;
  if (chars == kNullObject || manager == kNullObject) return 0;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != 0) DMClearCharCmdStack(manager, static_cast<int32_t>(key));
  }
  return 0;
}

// The glyph images the grid keeps are dropped (made again as cells show), and the document
// lets go of its empty glyphs.
intptr_t FreeMemoryMethod(uint32_t self, MessageArgs) {
  if (FontWinState* state = StateOf(self)) {
    GridOfView(state->grid)->images().Clear();
    Send(state->document, kMsgTrimDict);
  }
  return 0;
}

intptr_t SetTitleMethod(uint32_t self, MessageArgs args) {
  // The font window's title always comes from its font and file, whatever was asked.
  const std::string title = StateOf(self) != nullptr ? FontWinTitle(self) : std::string(args.Ptr<const char>(0));
  const MessageArg packed[2] = {MessageArg(title.c_str())};
  return Inherited(kMsgMWinSetTitle)(self, MessageArgs(packed, 1));
}

intptr_t DocMethod(uint32_t self, MessageArgs) { return FontWinDoc(self); }

intptr_t GetLabelModeMethod(uint32_t self, MessageArgs) {
  const ObjRef document = FontWinDoc(self);
  return document != kNullObject ? DocLabelMode(document) : -1;
}

// The View By link's action: its value is the label mode chosen.
intptr_t SetLabelModeMethod(uint32_t self, MessageArgs args) {
  FontWinState* state = StateOf(self);
  const ObjRef link = args.Obj(0);
  if (state == nullptr || link == kNullObject) return 0;
  const auto mode = static_cast<int32_t>(Send(link, kMsgMCtrlGetValue));
  if (!IsLabelMode(mode) || mode == FontViewLabelMode(state->grid)) return 0;
  ShowLabelMode(link, mode);
  StoreLabelMode(state->document, mode);
  fw::ViewResizeToBounds(state->toolbar);
  FontViewSetLabelMode(state->grid, mode);
  FontViewRedraw(state->grid);
  return 0;
}

// What the toolbar shows for the grid's selection, for the items of these modes.
ToolbarTexts TextsForSelection(const FontWinState& state, const std::vector<int32_t>& modes) {
  return SelectionToolbarTexts(state.font, GridOfView(state.grid)->selection(), modes,
                               docs::Localized("Selected %d of %d glyphs"), GlyphCount(state.font));
}

// The item at the position shows its part of the texts: the counter its count or nothing,
// a selection-information item its text (`index` into the texts' items) or nothing.
void UpdateSelectionInfoItem(ObjRef item, int32_t position, const ToolbarTexts& texts, size_t index) {
  if (position == kCounterPosition) {
    if (texts.counter_shown) {
      ShowCounter(item, texts.counter);
    } else {
      HideCounter(item);
    }
  } else if (texts.counter_shown || index >= texts.items.size()) {
    HideInfoItem(item);
  } else {
    ShowInfoText(item, texts.items[index]);
  }
}

// Every item shows its part of the texts; the row is not laid out again here.
void FillInfoItems(ObjRef toolbar, const ToolbarTexts& texts) {
  for (int32_t p = LastInfoPosition(toolbar); p >= kCounterPosition; --p) {
    UpdateSelectionInfoItem(ToolbarItemAt(toolbar, p), p, texts, size_t(std::max(0, p - kFirstInfoPosition)));
  }
}

void CollectItems(const FontWinState& state) {
  CollectSelectionInfoList(state.document, SelectionInfoModesOf(state.toolbar));
}

// An item's menu: another mode for the item, or "Remove item".
intptr_t SetSelectionInfoModeMethod(uint32_t self, MessageArgs args) {
  FontWinState* state = StateOf(self);
  const ObjRef item = args.Obj(0);
  if (state == nullptr || item == kNullObject) return 0;
  const int32_t mode = InfoItemMode(item);
  if (mode == kInfoRemoveItem) {
    RemoveInfoItem(item);
    CollectItems(*state);
    fw::ViewResizeToBounds(state->toolbar);
    return 0;
  }
  if (FindSelectionInfoMode(mode) == nullptr) return 0;
  const bool wider_or_narrower = SetInfoItemMode(item, mode);
  UpdateSelectionInfoItem(item, MListIndex(fw::ViewSubviews(state->toolbar), item), TextsForSelection(*state, {mode}), 0);
  CollectItems(*state);
  if (wider_or_narrower) fw::ViewResizeToBounds(state->toolbar);
  return 0;
}

// The plus button's menu: a new item of the mode chosen, just before the button.
intptr_t AddSelectionInfoMethod(uint32_t self, MessageArgs args) {
  FontWinState* state = StateOf(self);
  const ObjRef plus = args.Obj(0);
  if (state == nullptr || plus == kNullObject) return 0;
  const auto mode = static_cast<int32_t>(Send(plus, kMsgMCtrlGetValue));
  if (mode < kInfoName || mode > kInfoUnicodeName) return 0;
  const ObjRef item = AddSelectionInfoItem(self, state->toolbar, mode);
  if (item == kNullObject) return 0;
  UpdateSelectionInfoItem(item, mode + 1, TextsForSelection(*state, {mode}), 0);
  CollectItems(*state);
  fw::ViewResizeToBounds(state->toolbar);
  return 0;
}

// The search field's action: its text and its mode (high 16 bits) go to the grid.
intptr_t SetSearchFilterMethod(uint32_t self, MessageArgs args) {
  const ObjRef field = args.Obj(0);
  char text[fw::kSearchFieldTextSize] = {};
  if (field == kNullObject || !fw::SearchFieldGetText(field, text, sizeof text)) return 0;
  const auto kind = static_cast<int32_t>(Send(field, kMsgMCtrlGetValue) & 0xFFFF0000);
  FontWinSearch(self, kind, text);
  return 0;
}

intptr_t InfoViewStuffMethod(uint32_t self, MessageArgs) {
  SetInfoViewStuff(self);
  return 0;
}

intptr_t OpenOutlineMethod(uint32_t self, MessageArgs args) { return DoOpenOutlineChar(self, args.Int(0)); }
intptr_t OpenBitmapMethod(uint32_t self, MessageArgs args) { return DoOpenBitmapChar(self, args.Int(0)); }

intptr_t InvalidateMethod(uint32_t self, MessageArgs) {
  if (FontWinState* state = StateOf(self)) {
    GridOfView(state->grid)->images().Clear();
    RedrawAll(*state);
  }
  return 0;
}

// Closing asks first when the document has unsaved changes (Cancel keeps the window open).
intptr_t CloseMethod(uint32_t self, MessageArgs args) {
  docs::AskToSaveChanges(self);
  docs::RememberWindowPlacement(self, docs::kPlacementFontWindow);
  if (const FontWinState* state = StateOf(self); state != nullptr && Windows().closing) Windows().closing(state->font);
  EparCloseWarningOf(self);
  return Inherited(kMsgMWinClose)(self, args);
}

intptr_t FreeMethod(uint32_t self, MessageArgs args) {
  if (const auto found = Windows().windows.find(self); found != Windows().windows.end()) {
    const FontWinState state = found->second;
    EparForgetWindowFont(state.font, self);
    Windows().windows.erase(found);
    if (HWND hwnd = Hwnd(self); hwnd != nullptr && state.replaced != nullptr) {
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state.replaced));
    }
    Release(state.font);
    Release(state.document);
  }
  return Inherited(kMsgFree)(self, args);
}

intptr_t NewFontWinMethod(uint32_t, MessageArgs args) { return NewFontWin(args.Obj(0)); }

// A view made for the content: the content view keeps it.
void AddToContent(ObjRef window, ObjRef view) {
  fw::ViewAddSubview(ObjRef(Send(window, kMsgMWinGetContentView)), view);
  Release(view);
}

}  // namespace

ObjRef NewFontWin(ObjRef document) {
  const ObjRef font = TagObject(document, kTagFont);
  if (font == kNullObject) Failure(kErrNotEnoughMemory, 0);
  const ObjRef window = docs::NewDocumentWindow(kClassFontWin, 0);
  WithCleanupOnFailure(
      [&] {
        docs::AttachDocumentToWindow(window, document);
        HWND hwnd = Hwnd(window);
        RECT client{};
        GetClientRect(hwnd, &client);
        const int grid_height = std::max(0, int(client.bottom) - kToolbarHeight);
        const ObjRef toolbar = NewFontWinToolbar(Rect{0, grid_height << 16, client.right << 16, client.bottom << 16});
        AddToContent(window, toolbar);
        const int bar = GetSystemMetrics(SM_CXVSCROLL);
        const ObjRef grid = NewFontView(Rect{0, 0, std::max(0, int(client.right) - bar) << 16, grid_height << 16}, font);
        fw::ScrollViewSpec spec;
        spec.frame = Rect{0, 0, client.right << 16, grid_height << 16};
        spec.withHorizontalBar = false;
        // The bar runs along the grid's right edge, from under the strip to the bottom.
        const Rect bar_rect{(client.right - bar) << 16, kToolbarHeight << 16, client.right << 16, client.bottom << 16};
        spec.vBarRect = &bar_rect;
        spec.documentView = grid;
        spec.window = window;
        ObjRef scroll = kNullObject;
        WithCleanupOnFailure([&] { scroll = fw::NewScrollView(spec); }, [&] { Send(grid, kMsgFree); });
        Release(grid);  // the clip view keeps it
        AddToContent(window, scroll);
        Send(scroll, kMsgScrollViewSetCellSize, 1, kCellWidth << 16, kCellHeight << 16);
        fw::StoreU32Field(window, fw::kWindowScrollViewOffset, scroll);
        FontWinState& state = Windows().windows[window];
        state.document = Retain(document);
        state.font = Retain(font);
        state.grid = grid;
        state.toolbar = toolbar;
        state.scroll = scroll;
        FontViewSetLabelMode(grid, DocLabelMode(document));
        state.search = fw::NewSearchField(kClassMSearchField, Rect{0, 0, kSearchFieldWidth << 16, kToolbarHeight << 16},
                                          kSearchFieldTemplate, 0, 0, "Search", "SearchFilter");
        WithCleanupOnFailure(
            [&] {
              Send(state.search, kMsgMCtrlSetTarget, window);
              Send(state.search, kMsgMCtrlSetAction, int32_t(kMsgSetSearchFilter));
              BuildFontWinToolbar(window, toolbar, DocLabelMode(document), OpenSelectionInfoList(document), state.search);
            },
            [&] {
              if (fw::ViewSuperview(state.search) == kNullObject) SendFree(state.search);
            });
        Release(state.search);  // the toolbar keeps it
        state.replaced = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FontWinProc)));
        Send(window, kMsgMWinSetFirstResponder, grid);
        Send(grid, kMsgDVSetDocMan, QlmDocDM(document));
        // The items show the selection before the window takes its size, so that the one
        // layout sizing makes places them as filled; the fill is remembered as that layout
        // left the toolbar, so that a fill asked for later with nothing changed (the window
        // becoming key) finds it done.
        const std::vector<int32_t> modes = SelectionInfoModesOf(toolbar);
        ToolbarTexts texts = TextsForSelection(state, modes);
        FillInfoItems(toolbar, texts);
        const int layouts = state.layouts;
        Send(window, kMsgMWinSetSize, int32_t(client.right) << 16, int32_t(client.bottom) << 16);
        // Sizing lays the window out when it tells the window that it has resized; laying it
        // out again at the same size would change nothing.
        RECT sized{};
        GetClientRect(hwnd, &sized);
        if (state.layouts == layouts || state.laid_out.cx != sized.right || state.laid_out.cy != sized.bottom) {
          LayOut(window, state);
        }
        state.last_fill = FontWinState::Fill{std::move(texts), modes, RecordToolbar(toolbar)};
        FontViewFitWidth(grid, fw::ViewBounds(fw::ScrollViewClipView(scroll)).right -
                                   fw::ViewBounds(fw::ScrollViewClipView(scroll)).left);
        // The grid opens at its top, or with the first selection's row at the top when that
        // lies below the first screen.
        const int32_t first = GridOfView(grid)->selection().current();
        const int32_t first_top = first / FontViewColumns(grid) * kCellHeight;
        FontViewScrollTo(grid, first_top + kCellHeight > FontViewVisibleHeight(grid) ? first_top : 0);
        ShrinkItemsLater(window, state);
        // The window became key while it was being made, before the grid was its first responder.
        if (fw::FrameworkGlobals().keyWindow == window) Send(grid, kMsgMWinBecomeKey);
      },
      [&] { Send(window, kMsgMWinClose); });
  EparAfterWindowOpened(window);
  return window;
}

ObjRef FontWinDoc(ObjRef window) { return FieldOf(window, &FontWinState::document); }
ObjRef FontWinGrid(ObjRef window) { return FieldOf(window, &FontWinState::grid); }
ObjRef FontWinToolbar(ObjRef window) { return FieldOf(window, &FontWinState::toolbar); }
ObjRef FontWinSearchField(ObjRef window) { return FieldOf(window, &FontWinState::search); }

void FontWinFocusSearchField(ObjRef window) {
  if (const ObjRef field = FontWinSearchField(window)) {
    if (HWND edit = fw::SearchFieldEdit(field)) SetFocus(edit);
  }
}

void FontWinSearch(ObjRef window, int32_t kind, std::string_view text) {
  if (FontWinState* state = StateOf(window)) {
    FontViewSetFilter(state->grid, kind, text);
    fw::ScrollViewSetupScrollBars(state->scroll);
  }
}

ObjRef FindFontWindow(ObjRef font) {
  ObjRef found = kNullObject;
  for (const auto& [window, state] : Windows().windows) {
    if (state.font == font) found = state.grid;
  }
  return found;
}

std::vector<int32_t> FontWindowSelection(ObjRef font) {
  const GlyphGrid* grid = GridOfView(FindFontWindow(font));
  return grid != nullptr ? grid->selection().SelectedCells() : std::vector<int32_t>{};
}

ObjRef GetFontWindowOf(ObjRef object) {
  ObjRef window = object;
  if (object != kNullObject && !IsKindOf(object, kClassFontWin)) {
    const ObjRef font = IsKindOf(object, kClassQlmDoc) ? TagObject(object, kTagFont) : object;
    const ObjRef grid = FindFontWindow(font);
    window = grid != kNullObject ? fw::ViewWindow(grid) : kNullObject;
  }
  return StateOf(window) != nullptr ? window : kNullObject;
}

void MarkGlyphInFontWindow(ObjRef font, const char* glyphName) {
  const ObjRef window = GetFontWindowOf(font);
  const ObjRef field = window != kNullObject ? FontWinSearchField(window) : kNullObject;
  if (field == kNullObject || glyphName == nullptr) return;
  char text[fw::kSearchFieldTextSize] = {};
  fw::SearchFieldGetText(field, text, sizeof text);
  const std::string marked = std::string(text) + "/" + glyphName;
  fw::SearchFieldSetText(field, marked);
  FontWinSearch(window, static_cast<int32_t>(Send(field, kMsgMCtrlGetValue) & 0xFFFF0000), marked);
}

ObjRef FontWinOf(ObjRef object, const FontWinRefresh& how) {
  const ObjRef window = GetFontWindowOf(object);
  FontWinState* state = StateOf(window);
  if (state == nullptr) return kNullObject;
  if (how.title) docs::SetWindowTitle(window, FontWinTitle(window));
  if (how.size && GridOfView(state->grid)->SetCellCount(how.count_existing)) {
    RECT client{};
    GetClientRect(Hwnd(window), &client);
    Send(window, kMsgMWinSetSize, int32_t(client.right) << 16, int32_t(client.bottom) << 16);
    LayOut(window, *state);
  }
  if (how.invalidate) GridOfView(state->grid)->images().Clear();
  RedrawAll(*state);
  return window;
}

void RefreshFontWindowAfterTrim(ObjRef document, bool changed) {
  FontWinOf(document, FontWinRefresh{.size = changed, .invalidate = true});
}

std::string FontWinTitle(ObjRef window) {
  const FontWinState* state = StateOf(window);
  if (state == nullptr) return {};
  const std::string path = FilePath(state->document);
  const size_t slash = path.rfind('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const bool read_only = !path.empty() && access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0;
  static const std::string joiner = docs::Localized("/");
  return FontWindowTitle(GetPref(kPrefTitleMode), FontName(state->font), file, joiner, read_only);
}

namespace {

bool SameTexts(const ToolbarTexts& a, const ToolbarTexts& b) {
  return a.counter_shown == b.counter_shown && a.counter == b.counter && a.items == b.items;
}

}  // namespace

void SetInfoViewStuff(ObjRef window) {
  FontWinState* state = StateOf(window);
  if (state == nullptr) return;
  const ObjRef toolbar = state->toolbar;
  const std::vector<int32_t> modes = SelectionInfoModesOf(toolbar);
  ToolbarTexts texts = TextsForSelection(*state, modes);
  // The same texts for the same modes over the toolbar just as the last fill left it: filling
  // again would give every item what it shows and lay the row out where it lies (a window
  // that becomes key as it opens asks for the fill it was made with).
  const bool filled = state->last_fill.has_value() && state->last_fill->modes == modes &&
                      SameTexts(state->last_fill->texts, texts) && state->last_fill->after == RecordToolbar(toolbar);
  if (!filled) {
    state->last_fill.reset();
    FillInfoItems(toolbar, texts);
  }
  ShrinkItemsLater(window, *state);
  if (filled) return;
  fw::ViewResizeToBounds(toolbar);
  if (FontWinState* after = StateOf(window)) {
    after->last_fill = FontWinState::Fill{std::move(texts), modes, RecordToolbar(toolbar)};
  }
}

void SetFontWindowClosingHook(void (*closing)(ObjRef font)) { Windows().closing = closing; }

void InstallFontWinMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kMsg_MWinMakeWindow, MakeWindowMethod},
      {kMsgMWinCheckSize, CheckSizeMethod},
      {kMsgMWinSetSize, SetSizeMethod},
      {kMsgMWinGetResizeLimits, GetResizeLimitsMethod},
      {kMsgFreeUndos, FreeUndosMethod},
      {kMsgFreeMemory, FreeMemoryMethod},
      {kMsgMWinHasResized, HasResizedMethod},
      {kMsgMWinSetTitle, SetTitleMethod},
      {kMsgMWinClose, CloseMethod},
      {kMsgFree, FreeMethod},
      {kMsgFontWinDoc, DocMethod},
      {kMsgGetLabelMode, GetLabelModeMethod},
      {kMsgSetLabelMode, SetLabelModeMethod},
      {kMsgSetSelectionInfoMode, SetSelectionInfoModeMethod},
      {kMsgAddSelectionInfo, AddSelectionInfoMethod},
      {kMsgSetInfoViewStuff, InfoViewStuffMethod},
      {kMsgSetSearchFilter, SetSearchFilterMethod},
      {kMsgDoOpenOutlineChar, OpenOutlineMethod},
      {kMsgDoOpenBitmapChar, OpenBitmapMethod},
      {kMsgWinInvalidate, InvalidateMethod},
      {kMsgEdgeBecomeKey, ZeroMethod},
      {kMsgEdgeResignKey, ZeroMethod},
  };
  for (const Row& row : kRows) DefineMethod(kClassFontWin, row.message, row.method);
  DefineMethod(kClassFontWin, kMsgNewFontWin, NewFontWinMethod);
  InstallFontViewMethods();
}

void ResetFontWindows() {
  Windows() = FontWindows{};
  ResetFontViews();
}

}  // namespace fontwindow
