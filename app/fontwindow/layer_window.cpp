/*
 * Runs the floating layers palette: a framework window object over a native window, holding a list
 * view with one check box row per layer. A click reaches LayerWindowProc as WM_NOTIFY, passes
 * through RowChanged into the layer's flags and goes out as posted facts. Facts come in through
 * the two receivers, which show or hide the window and bring layers and rows in line. The palette,
 * the class's window procedure and the updating flag are shared statics, so the code serves one
 * palette at a time. InstallLayerWindowMethods must run before NewLayerPalette, because the
 * messages sent here are answered through its table.
 */
#include "app/fontwindow/layer_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/preferences/preferences.h"
#include "bytes/utf.h"
#include "model/document/layers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/views/palette.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/palette_placement.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/windows/window_screen.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/controls/listview.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace fontwindow {
namespace fw = ui::framework;
using app::facts::Fact;
using app::facts::FactName;

namespace {

constexpr int kPrefLayerOffset = 6;           // the palette's place beside the main window
constexpr DWORD kLayerListStyle = 16397;      // report view, single selection, always shown, no header
constexpr DWORD kLayerListExStyle = 36;       // check boxes, full-row selection
constexpr uint32_t kLayerWindowFlags = 0xA0000004;
constexpr UINT kSpiNonClientMetrics = 42;
constexpr int kMinimumWidth = 200, kMinimumHeight = 68;
// The edges a WM_SIZING drag moves that hold the top.
constexpr WPARAM kSizingTop = 3, kSizingTopLeft = 4, kSizingTopRight = 5;

// The procedure the window class gives; the palette's own passes messages on to it.
WNDPROC& ClassProc() {
  static WNDPROC proc = nullptr;
  return proc;
}
// Null while no palette exists, which is what NewLayerPalette tests before building one.
ObjRef& Palette() {
  static ObjRef palette = kNullObject;
  return palette;
}
// Set while the view brings its rows in line with the layers: the list's own notifications
// of those changes are not the user's clicks.
bool& Updating() {
  static bool updating = false;
  return updating;
}

HWND Hwnd(ObjRef window) { return fw::WindowHandleOf(window); }
HWND ListOf(ObjRef view) { return reinterpret_cast<HWND>(Send(view, kMsgMLCGetList)); }
ObjRef LayersOf(ObjRef view) { return ObjRef(LoadInstanceI32(view, kLayerViewListOffset)); }

// Gives the keyboard back to the main window after the palette has been clicked or focused, so
// that it does not keep the focus.
void FocusFrame() {
  if (HWND frame = fw::MainFrameWindowHandle()) SetFocus(frame);
}

// Subscribes the receiver to the facts, or withdraws it; they arrive as kMsgLayerReceiver. The
// list given on removal must match the one given on adding, or a freed object stays subscribed.
void Request(ObjRef receiver, std::initializer_list<Fact> facts, bool add) {
  const ObjRef app = fw::TheApp();
  if (!app || !RespondsTo(app, kMsgAARequestAdd)) return;
  for (Fact fact : facts) {
    if (add) Send(app, kMsgAARequestAdd, FactName(fact), receiver, int32_t(kMsgLayerReceiver));
    else Send(app, kMsgAARequestRemove, FactName(fact), receiver);
  }
}

// The catalogue's text for the key; the key itself when the catalogue has none.
std::string Localized(const char* key) {
  std::u16string text;
  if (!ui::platform::LookupCatalogText(text, u"Localizable", bytes::Utf8ToUtf16(key))) return key;
  return bytes::Utf16ToUtf8(text);
}

int32_t FlagsOf(ObjRef layer) {
  int32_t flags = 0;
  GetSetLayerInfo(layer, nullptr, nullptr, &flags, true);
  return flags;
}

// Outline starts as the active layer and Hints starts hidden. The list comes back without an extra
// reference; NewLayerWindow takes its own.
ObjRef DefaultLayers() {
  const ObjRef list = NewMList(kClassMList, 0);
  const struct {
    const char* name;
    int32_t flags;
  } kLayers[] = {{"Outline", kLayerShown | kLayerActive}, {"Template", kLayerShown}, {"Guides", kLayerShown},
                 {"Hints", 0}};
  for (const auto& l : kLayers) {
    const ObjRef name = NewMString(kClassMString, Localized(l.name));
    MListInsLast(list, NewLayer(kClassLayer, name, kNullObject, l.flags));
  }
  return list;
}

bool RowSelected(HWND list, int row) { return (SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0; }

void SetRowSelected(HWND list, int row, bool selected) {
  LVITEMW item{};
  item.state = selected ? LVIS_SELECTED : 0;
  item.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The check box and selection of each row from its layer's flags 1 and 2.
void SyncRows(ObjRef view) {
  const ObjRef layers = LayersOf(view);
  HWND list = ListOf(view);
  if (!layers || !list) return;
  // Setting a check box or selection makes the list send LVN_ITEMCHANGED at once, from within the
  // call. RowChanged drops it while this is set; otherwise it would write flags and post facts for
  // changes nobody clicked.
  Updating() = true;
  const int rows = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  // Stops at the shorter of the two, as rows and layers can differ in number after a new list
  // arrives.
  for (int i = 0; i < rows && i < MListSize(layers); ++i) {
    const int32_t flags = FlagsOf(MListAt(layers, i));
    const bool shown = (flags & kLayerShown) != 0;
    if ((Send(view, kMsgMLCGetCheck, i) != 0) != shown) Send(view, kMsgMLCSetCheck, i, int32_t(shown));
    const bool active = (flags & kLayerActive) != 0;
    if (RowSelected(list, i) != active) SetRowSelected(list, i, active);
  }
  Updating() = false;
}

// A new layer list: kept, and the palette made exactly as tall as its rows.
void TakeLayerList(ObjRef view, ObjRef layers) {
  const int count = layers ? MListSize(layers) : 0;
  // Retained before the old list is released: if both are the same object, the reverse order could
  // free it.
  if (layers) Retain(layers);
  if (const ObjRef old = LayersOf(view)) Release(old);
  StoreInstanceI32(view, kLayerViewListOffset, int32_t(layers));
  HWND list = ListOf(view);
  const ObjRef window = fw::ViewWindow(view);
  // An empty list is still stored, but the window keeps its size, as there is no row to measure.
  if (count == 0 || !list || !window) return;
  RECT row{};
  // LVM_GETITEMRECT reads the kind of rectangle wanted from the left member, then overwrites the
  // structure with the result.
  row.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  // Row 0 stands for all rows. With rows of 20 pixels, four layers give 80 plus the height of the
  // dialog frame.
  const int height = (row.bottom - row.top) * count + GetSystemMetrics(SM_CYDLGFRAME);
  HWND hwnd = Hwnd(window);
  SetWindowPos(hwnd, nullptr, 0, 0, kLayerWindowWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  const int width = frame.right - frame.left;
  // Replaces a stored offset that still equals the full window width by minus the measured width.
  // Any other offset, such as one remembered by MoveTo, is left alone.
  if (auto* offset = static_cast<Fixed*>(app::preferences::GetPrefPtr(kPrefLayerOffset));
      offset != nullptr && offset[0] == kLayerWindowWidth * kFixedOne) {
    offset[0] = -width * kFixedOne;
    // A shown palette takes its new place at once rather than jumping there when it is next
    // brought to the front.
    if (IsWindowVisible(hwnd)) fw::PalettePlaceNearMainWindow(window, nullptr, kPrefLayerOffset);
  }
  Send(view, kMsgMViewSizeTo, int32_t(width * kFixedOne), int32_t(height * kFixedOne));
  Send(view, kMsgMViewMoveTo, int32_t(0), int32_t(0));
}

// For the selected-layer fact, the layer at `number` becomes active and the others lose that flag,
// so -1 leaves none active. For the other fact the flags stay as they are and only the rows are
// refreshed.
void RowsFollowFact(ObjRef view, bool selected_layer, int32_t number) {
  const ObjRef layers = LayersOf(view);
  if (!layers) return;
  for (int i = 0; i < MListSize(layers); ++i) {
    const ObjRef layer = MListAt(layers, i);
    if (!layer || !selected_layer) continue;
    int32_t flags = FlagsOf(layer);
    flags = i == number ? (flags | kLayerActive) : (flags & ~kLayerActive);
    GetSetLayerInfo(layer, nullptr, nullptr, &flags, false);
  }
  SyncRows(view);
}

// The user's click on a row (LVN_ITEMCHANGED of the list).
void RowChanged(ObjRef view, const NMLISTVIEW& change) {
  // A row of -1 means the change applies to all items of the list, so there is no single layer to
  // update.
  if (Updating() || !(change.uChanged & LVIF_STATE) || change.iItem < 0) return;
  const int row = change.iItem;
  const bool was = (change.uOldState & LVIS_SELECTED) != 0, is = (change.uNewState & LVIS_SELECTED) != 0;
  // A click on another row comes as two notifications, one for the row losing the selection and
  // one for the row gaining it. The last argument is 3 to take a flag away and 1 to give it.
  if (was) Send(view, kMsgLVSetLayerFlags, row, kLayerActive, int32_t(3));
  if (is) {
    Send(view, kMsgLVSetLayerFlags, row, kLayerActive, int32_t(1));
    app::facts::PostAppFactNumber(FactName(Fact::kSelectedLayer), row);
  }
  // With the selection the same before and after, the check box decides. Its state image sits in
  // bits 12 to 15, where 1 is unchecked and 2 checked: 0x2000 gives 2 and shows the layer, 0x1000
  // gives 1 and hides it.
  if (was == is) {
    const UINT image = (change.uNewState & LVIS_STATEIMAGEMASK) >> 12;
    Send(view, kMsgLVSetLayerFlags, row, kLayerShown, int32_t(image != 1 ? 1 : 3));
  }
  app::facts::PostAppFactNumber(FactName(Fact::kLayerInfoChanged), row);
}

// LayerWindow ---------------------------------------------------------------------------

intptr_t MakeWindow(uint32_t self, MessageArgs) {
  RECT client{};
  if (HWND frame = fw::MainFrameWindowHandle()) GetClientRect(frame, &client);
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, u"LAYERWIN", u"", WS_POPUPWINDOW | WS_CLIPSIBLINGS | WS_DLGFRAME, 0, 0,
                              120, (client.bottom - client.top) / 4, fw::MainFrameWindowHandle(), nullptr, nullptr,
                              nullptr);
  if (!hwnd) Failure(kErrNotEnoughMemory, 0);
  // Read before the procedure is replaced below. Afterwards this would return LayerWindowProc
  // itself, and passing a message on would call it without end.
  ClassProc() = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  fw::SetWindowHandleField(self, hwnd);
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LayerWindowProc));
  fw::SetWindowFlags(self, kLayerWindowFlags);
  return 0;
}

intptr_t MoveTo(uint32_t self, MessageArgs a) {
  // The inherited method moves the window first, so the frame read next is the new place.
  LookupMethod(kClassZeruWindow, kMsgMWinMoveTo)(self, a);
  RECT frame{};
  GetWindowRect(Hwnd(self), &frame);
  // The remembered vertical offset counts upwards from the bottom of the screen: on a screen 1080
  // pixels high, a top edge at 100 is kept as 980.
  const Fixed screen_top = Fixed(GetSystemMetrics(SM_CYSCREEN)) * kFixedOne;
  fw::PaletteRememberOffset(kPrefLayerOffset, frame.left * kFixedOne, screen_top - frame.top * kFixedOne);
  return 0;
}

// The top-left corner moves by (dx, dy), as every framework window's does.
intptr_t MoveBy(uint32_t self, MessageArgs a) { return LookupMethod(kClassZeruWindow, kMsgMWinMoveBy)(self, a); }

intptr_t OrderFront(uint32_t self, MessageArgs a) {
  // Placed anew on every showing, so the palette follows a main window that has moved in the
  // meantime.
  fw::PalettePlaceNearMainWindow(self, nullptr, kPrefLayerOffset);
  return LookupMethod(kClassZeruWindow, kMsgMWinOrderFront)(self, a);
}

// The maximum is the view's frame plus one pixel, but not less than the minimum. Without a view it
// is left unwritten, and the caller's zeros then mean no maximum.
intptr_t ResizeLimits(uint32_t self, MessageArgs a) {
  auto* minimum = a.Ptr<FixedPoint>(0);
  auto* maximum = a.Ptr<FixedPoint>(1);
  if (minimum) *minimum = {kMinimumWidth * kFixedOne, kMinimumHeight * kFixedOne};
  const ObjRef view = LayerWindowView(self);
  if (maximum && view) {
    const Rect frame = fw::ViewFrame(view);
    // Absolute differences, so the result does not depend on which way the framework's y axis
    // runs.
    maximum->x = std::max(std::abs(frame.right - frame.left) + kFixedOne, Fixed(kMinimumWidth * kFixedOne));
    maximum->y = std::max(std::abs(frame.top - frame.bottom) + kFixedOne, Fixed(kMinimumHeight * kFixedOne));
  }
  return 0;
}

// Snaps the height to whole rows and leaves the width alone. Sizes are 16.16 fixed point, hence
// the shift to pixels and the multiplication back.
intptr_t CheckSize(uint32_t, MessageArgs a) {
  if (auto* size = a.Ptr<FixedPoint>(0)) size->y = SnapLayerWindowHeight(size->y >> 16) * kFixedOne;
  return 0;
}

// Closing just posts the fact; WindowReceiver then orders the window out. The object lives on
// until FreeLayerPalette, so the palette can be shown again.
intptr_t Close(uint32_t, MessageArgs) {
  app::facts::PostAppFact(FactName(Fact::kLayerWinVisible), ui::framework::FactKey("No"));
  return 0;
}

// The palette comes to the front only when it is wanted and the key view is an outline view,
// whichever fact arrives last. Leaving the outline view hides it without touching the visibility
// fact, so returning there shows it again.
intptr_t WindowReceiver(uint32_t self, MessageArgs a) {
  const ObjRef key = a.Obj(0), value = a.Obj(1);
  const ObjRef yes = fw::FactKey("Yes"), outline = fw::FactKey("OutlineView");
  const bool outline_key = app::facts::PeekAppFact(FactName(Fact::kKeyViewType)) == outline;
  if (key == FactName(Fact::kLayerWinVisible)) {
    if (value == fw::FactKey("No")) Send(self, kMsgMWinOrderOut);
    else if (outline_key) Send(self, kMsgMWinOrderFront);
  } else if (key == FactName(Fact::kKeyViewType)) {
    if (value == outline && app::facts::PeekAppFact(FactName(Fact::kLayerWinVisible)) == yes) Send(self, kMsgMWinOrderFront);
    else Send(self, kMsgMWinOrderOut);
  }
  return 0;
}

intptr_t Nothing(uint32_t, MessageArgs) { return 0; }

intptr_t FreeWindow(uint32_t self, MessageArgs a) {
  // Withdrawn first, so that no fact is delivered to a window that is being torn down.
  Request(self, {Fact::kLayerWinVisible, Fact::kKeyViewType}, false);
  if (const ObjRef view = LayerWindowView(self)) {
    // The field is cleared before the release, so nothing reached from the release can find the
    // dying view through the window. The reference is the one taken in NewLayerWindow.
    StoreInstanceI32(self, kLayerWindowViewOffset, 0);
    Release(view);
  }
  return LookupMethod(kClassZeruWindow, kMsgFree)(self, a);
}

// LayerView -------------------------------------------------------------------------------

intptr_t InitRows(uint32_t self, MessageArgs) {
  Send(self, kMsgMLCInsertColumn, int32_t(0), "", int32_t(LVCFMT_LEFT), int32_t(kLayerWindowWidth));
  const ObjRef layers = LayersOf(self);
  for (int i = 0; layers && i < MListSize(layers); ++i) {
    ObjRef name = kNullObject;
    GetSetLayerInfo(MListAt(layers, i), &name, nullptr, nullptr, true);
    // A layer without a name still gets a row, with empty text, because row numbers serve as layer
    // indexes everywhere else.
    const std::string text = name ? std::string(MStrView(name)) : std::string();
    // Inserting a row also raises item notifications, which must not count as clicks.
    Updating() = true;
    Send(self, kMsgMLCInsertItem, int32_t(i), text.c_str());
    Updating() = false;
  }
  SyncRows(self);
  return 0;
}

intptr_t SetFlags(uint32_t self, MessageArgs a) {
  const int row = a.Int(0);
  if (row < 0) return 0;
  if (const ObjRef layer = LayerViewLayerAt(self, row)) SetLayerFlags(layer, a.Int(1), int16_t(a.Int(2)));
  return 0;
}

intptr_t ViewReceiver(uint32_t self, MessageArgs a) {
  const ObjRef key = a.Obj(0), value = a.Obj(1);
  if (key == FactName(Fact::kLayerList)) {
    // A value of any other class counts as no list.
    TakeLayerList(self, value && IsKindOf(value, kClassMList) ? value : kNullObject);
    SyncRows(self);
  } else if (key == FactName(Fact::kSelectedLayer) || key == FactName(Fact::kLayerInfoChanged)) {
    // A fact without a value becomes -1, which matches no row.
    RowsFollowFact(self, key == FactName(Fact::kSelectedLayer), value ? app::facts::GetIntegerValue(value) : -1);
  }
  return 0;
}

intptr_t DisplayHelp(uint32_t self, MessageArgs) {
  fw::ShowContextHelp(fw::ViewWindow(self), "Layers Palette",
                      "Clicking on a layer name makes that layer active. Clicking on a layer's checkbox toggles its "
                      "visibility.");
  return 0;
}

// Mirrors FreeWindow: subscriptions go first, then the reference to the layer list taken in
// NewLayerView or TakeLayerList.
intptr_t FreeView(uint32_t self, MessageArgs a) {
  Request(self, {Fact::kLayerList, Fact::kSelectedLayer, Fact::kLayerInfoChanged}, false);
  if (const ObjRef layers = LayersOf(self)) {
    StoreInstanceI32(self, kLayerViewListOffset, 0);
    Release(layers);
  }
  return LookupMethod(kClassMListControl, kMsgFree)(self, a);
}

struct Row {
  ClassId cls;
  MessageId message;
  Method method;
};
// Binds the functions above to class and message; one without a row here is not reached by a send.
// Nothing answers its messages with 0 in place of an inherited method.
constexpr Row kMethods[] = {
    {kClassLayerWindow, kMsg_MWinMakeWindow, MakeWindow},
    {kClassLayerWindow, kMsgMWinMoveTo, MoveTo},
    {kClassLayerWindow, kMsgMWinMoveBy, MoveBy},
    {kClassLayerWindow, kMsgMWinOrderFront, OrderFront},
    {kClassLayerWindow, kMsgMWinGetResizeLimits, ResizeLimits},
    {kClassLayerWindow, kMsgMWinCheckSize, CheckSize},
    {kClassLayerWindow, kMsgMWinClose, Close},
    {kClassLayerWindow, kMsgLayerReceiver, WindowReceiver},
    {kClassLayerWindow, kMsgMRespIdle, Nothing},
    {kClassLayerWindow, kMsgFree, FreeWindow},
    {kClassLayerView, kMsgLVInit, InitRows},
    {kClassLayerView, kMsgLVSetLayerFlags, SetFlags},
    {kClassLayerView, kMsgLayerReceiver, ViewReceiver},
    {kClassLayerView, kMsgGetHelpString, Nothing},
    {kClassLayerView, kMsgDisplayHelp, DisplayHelp},
    {kClassLayerView, kMsgFree, FreeView},
};

}  // namespace

// Rounds to the nearest whole number of rows. With rows of 20 pixels, 49 becomes 40 and 50 becomes
// 60; dividing by 2.0 keeps the half pixel when the row height is odd.
int SnapLayerWindowHeight(int height) {
  return static_cast<int>((height + kLayerRowPixels / 2.0) / kLayerRowPixels) * kLayerRowPixels;
}

ObjRef LayerWindowView(ObjRef window) { return ObjRef(LoadInstanceI32(window, kLayerWindowViewOffset)); }

ObjRef LayerViewLayerAt(ObjRef view, int32_t index) {
  const ObjRef layers = LayersOf(view);
  // -1 means no layer. Other indexes go to the list unchecked, so callers keep them in range.
  if (index == -1 || layers == kNullObject) return kNullObject;
  return MListAt(layers, index);
}

ObjRef NewLayerView(const Rect& frame, ObjRef layers) {
  ObjRef view = kNullObject;
  WithCleanupOnFailure(
      [&] {
        view = ObjRef(SendToClass(kClassLayerView, kMsgNewMListControl, &frame, int32_t(kLayerListStyle),
                                  int32_t(kLayerListExStyle), int32_t(kLayerListControlId)));
        Request(view, {Fact::kLayerList, Fact::kSelectedLayer, Fact::kLayerInfoChanged}, true);
        StoreInstanceI32(view, kLayerViewSpareOffset, 0);
        // The view holds its own reference, so the caller may release the list afterwards, as
        // NewLayerWindow does.
        if (layers) Retain(layers);
        StoreInstanceI32(view, kLayerViewListOffset, int32_t(layers));
      },
      [&] {
        if (view) SendFree(view);
      });
  return view;
}

ObjRef NewLayerWindow() {
  ObjRef window = kNullObject, layers = kNullObject;
  WithCleanupOnFailure(
      [&] {
        window = fw::NewMWindow(kClassLayerWindow, 0);
        const ObjRef content = ObjRef(Send(window, kMsgMWinGetContentView));
        Send(content, kMsgMViewSetAutosizeSubviews, int32_t(1));
        // Held for the duration of the building, so a failure part way can release it in the
        // cleanup below.
        layers = Retain(DefaultLayers());
        const ObjRef view = NewLayerView(fw::ViewBounds(content), layers);
        // A second reference beside the content view's, given back in FreeWindow.
        StoreInstanceI32(window, kLayerWindowViewOffset, int32_t(Retain(view)));
        fw::ViewAddSubview(content, view);
        // Needs the layer list already stored in the view, since the rows are made from it.
        Send(view, kMsgLVInit);
        Request(window, {Fact::kLayerWinVisible, Fact::kKeyViewType}, true);
        Send(window, kMsgMWinSetTitle, Localized("Layers").c_str());
        Send(window, kMsgMWinSetFirstResponder, view);
        Send(window, kMsgMWinSetHideOnDeactivate, int32_t(1));
        Send(window, kMsgMWinSetFloating, int32_t(1));
        Release(layers);
        // Cleared so that the cleanup cannot release the list a second time.
        layers = kNullObject;
      },
      [&] {
        if (layers) Release(layers);
        if (window) SendFree(window);
      });
  return window;
}

void NewLayerPalette() {
  if (Palette()) return;
  Palette() = NewLayerWindow();
  // Posted once the window has subscribed and Palette() is set; WindowReceiver answers by showing
  // the palette if the key view is an outline view.
  app::facts::PostAppFact(FactName(Fact::kLayerWinVisible), fw::FactKey("Yes"));
  app::facts::PostAppFact(FactName(Fact::kLayerWin), Palette());
}

void FreeLayerPalette() {
  const ObjRef palette = Palette();
  // Forgotten before it is freed, so code running during the teardown finds no palette.
  Palette() = kNullObject;
  if (palette) SendFree(palette);
}

// Handles the native messages of the palette. Those that leave the switch get the system's default
// handling; just the size and show messages are passed to the class's own procedure.
LRESULT CALLBACK LayerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC pass = ClassProc() ? ClassProc() : DefWindowProcW;
  switch (message) {
    case WM_CREATE:
      if (HMENU system = GetSystemMenu(hwnd, FALSE)) {
        for (UINT item : {0u, 3u, 4u}) EnableMenuItem(system, item, MF_BYPOSITION | MF_GRAYED);
      }
      return 0;
    case WM_SIZE:
      // Plain resizing arrives with this value and stops here, so the class's procedure sees only
      // the other kinds, such as minimizing.
      if (wParam == SIZE_RESTORED) return 0;
      return CallWindowProcW(pass, hwnd, message, wParam, lParam);
    case WM_CLOSE:
      // Not passed on, because the default handling of WM_CLOSE would destroy the window, while
      // the palette is merely hidden.
      if (const ObjRef window = fw::WindowObjectOf(hwnd)) Send(window, kMsgMWinClose);
      return 0;
    case WM_SHOWWINDOW: return CallWindowProcW(pass, hwnd, message, wParam, lParam);
    case WM_SETFOCUS: {
      POINT p{};
      GetCursorPos(&p);
      // Asks which part of the window lies under the pointer. The focus stays when that is the
      // client area or the close button, and otherwise returns to the main window.
      const LRESULT hit = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
      if (hit != HTCLIENT && hit != HTCLOSE) FocusFrame();
      return 0;
    }
    case WM_SETTINGCHANGE:
      if (wParam == kSpiNonClientMetrics) return 0;
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      const ObjRef window = fw::WindowObjectOf(hwnd);
      // Of the list's notifications only item changes matter here. The cast below is valid because
      // NMLISTVIEW begins with the NMHDR that has just been checked.
      if (header && window && header->idFrom == UINT_PTR(kLayerListControlId) && header->code == LVN_ITEMCHANGED) {
        if (const ObjRef view = LayerWindowView(window)) RowChanged(view, *reinterpret_cast<const NMLISTVIEW*>(lParam));
      }
      FocusFrame();
      break;
    }
    case WM_GETMINMAXINFO:
      if (const ObjRef window = fw::WindowObjectOf(hwnd)) {
        FixedPoint minimum{}, maximum{};
        Send(window, kMsgMWinGetResizeLimits, &minimum, &maximum);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{minimum.x >> 16, minimum.y >> 16};
        // Zeros mean that ResizeLimits found no view; the system's own maximum then stands.
        if (maximum.x > 0 && maximum.y > 0) info->ptMaxTrackSize = POINT{maximum.x >> 16, maximum.y >> 16};
        return 0;
      }
      break;
    case WM_SIZING:
      if (const ObjRef window = fw::WindowObjectOf(hwnd)) {
        auto* edge = reinterpret_cast<RECT*>(lParam);
        FixedPoint size{(edge->right - edge->left) * kFixedOne, (edge->bottom - edge->top) * kFixedOne};
        Send(window, kMsgMWinCheckSize, &size);
        // The edge being dragged takes the snapped height and the opposite one stays put. With top
        // 100, bottom 190 and a height snapped to 80, dragging the top gives 110 to 190, dragging
        // the bottom 100 to 180.
        if (wParam == kSizingTop || wParam == kSizingTopLeft || wParam == kSizingTopRight) edge->top = edge->bottom - (size.y >> 16);
        else edge->bottom = edge->top + (size.y >> 16);
        // TRUE tells the system that the rectangle was changed and is to be used.
        return TRUE;
      }
      break;
    case WM_NCMOUSEMOVE: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONUP: case WM_NCMOUSEHOVER:
    case WM_NCMOUSELEAVE:
      // Breaks rather than returns, so dragging by the caption and the close button keep their
      // default handling.
      FocusFrame();
      break;
    case WM_MOVING:
      if (const ObjRef window = fw::WindowObjectOf(hwnd)) {
        const auto* r = reinterpret_cast<const RECT*>(lParam);
        // Goes through the framework during the drag, so the window object keeps up with the
        // native window.
        fw::MoveWindowToPixel(window, r->left, r->top);
      }
      return 0;
    case WM_USER + 1:
      FocusFrame();
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void InstallLayerWindowMethods() {
  // The sizes must be set before the first instance is made, as both classes keep object
  // references in fields of their own.
  fw::SetFrameworkInstanceSize(kClassLayerWindow, kLayerWindowSize);
  fw::SetFrameworkInstanceSize(kClassLayerView, kLayerViewSize);
  for (const Row& r : kMethods) DefineMethod(r.cls, r.message, r.method);
}

}  // namespace fontwindow
