#include "ui/framework/windows/tool_window.h"

#include <vector>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/views/palette.h"
#include "ui/framework/views/palette_layout.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/document_window_proc.h"
#include "ui/framework/windows/palette_placement.h"
#include "ui/framework/windows/window.h"
#include "ui/platform/services/resource_access.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

constexpr int kCascadeStep = 9;
constexpr UINT kSpiSetNonClientMetrics = 42;
constexpr int16_t kSelectionTool = 100;

int& ToolWindowsMade() {
  static int made = 0;
  return made;
}

// The windows of `NewToolWindows`, owned here until the program's end.
std::vector<ObjRef>& StartUpToolWindows() {
  static std::vector<ObjRef> windows;
  return windows;
}

ObjRef Palette(ObjRef window) { return ObjRef(LoadInstanceI32(window, kToolWinPaletteOffset)); }
ObjRef KeyViewType(ObjRef window) { return ObjRef(LoadInstanceI32(window, kToolWinKeyViewTypeOffset)); }
HWND Hwnd(ObjRef window) { return WindowHandleOf(window); }

void RequestFacts(ObjRef window, bool add) {
  const ObjRef app = TheApp();
  if (!app || !RespondsTo(app, kMsgAARequestAdd)) return;
  for (const char* key : {"ToolWinVisible", "KeyViewType"}) {
    if (add) Send(app, kMsgAARequestAdd, FactKey(key), window, int32_t(kMsgToolWinReceiver));
    else Send(app, kMsgAARequestRemove, FactKey(key), window);
  }
}

// The window takes the size that fits its palette's grid.
void FitToGrid(HWND hwnd) {
  const ObjRef window = WindowObjectOf(hwnd);
  const ObjRef palette = window ? Palette(window) : kNullObject;
  if (!palette) return;
  int w = 0, h = 0;
  ToolWindowSizeForGrid(&w, &h, int(Send(palette, kMsgPaletteGetRows)), int(Send(palette, kMsgPaletteGetColumns)));
  SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FocusFrame() {
  if (HWND frame = MainFrameWindowHandle()) SetFocus(frame);
}

intptr_t NewToolWindowMethod(uint32_t cls, MessageArgs a) { return NewToolWindow(ClassId(cls), a.Int(0)); }

intptr_t MakeToolWindow(uint32_t self, MessageArgs) {
  int rows = 0, columns = 0, w = 0, h = 0;
  KeptToolWindowGrid(&rows, &columns);
  ToolWindowSizeForGrid(&w, &h, rows, columns);
  const int at = kCascadeStep * ToolWindowsMade();
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, u"MDOCUMENT", u"", WS_POPUPWINDOW | WS_CLIPSIBLINGS | WS_DLGFRAME, at,
                              at, w, h, MainFrameWindowHandle(), nullptr, nullptr, nullptr);
  if (!hwnd) Failure(kErrNotEnoughMemory, 0);
  ++ToolWindowsMade();
  SetWindowHandleField(self, hwnd);
  SetWindowFlags(self, (WindowFlags(self) | kWinFloating | kWinHideOnDeactivate) & ~kWinVisible);
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolWindowProc));
  return 0;
}

intptr_t Receiver(uint32_t self, MessageArgs a) {
  const ObjRef key = a.Obj(0), value = a.Obj(1);
  const ObjRef yes = FactKey("Yes");
  if (key == FactKey("ToolWinVisible")) {
    if (PeekFact("ToolWin") != self) return 0;
    if (value == yes && PeekFact("KeyViewType") == KeyViewType(self)) Send(self, kMsgMWinOrderFront);
    else Send(self, kMsgMWinOrderOut);
  } else if (key == FactKey("KeyViewType")) {
    Send(self, kMsgMWinOrderOut);
    if (value && value == KeyViewType(self)) {
      PostFact("ToolWin", self);
      // The fact goes to the board on top, which may be a window's own rather than the one the
      // palette listens on: the palette is told itself, so that it shows its selected tool.
      if (const ObjRef palette = Palette(self)) Send(palette, kMsgToolChanged, FactKey("ToolWin"), self);
      if (PeekFact("ToolWinVisible") == yes) Send(self, kMsgMWinOrderFront);
    }
  }
  return 0;
}

intptr_t GetKeyViewTypeMethod(uint32_t self, MessageArgs) { return KeyViewType(self); }
intptr_t SetKeyViewTypeMethod(uint32_t self, MessageArgs a) {
  StoreInstanceI32(self, kToolWinKeyViewTypeOffset, int32_t(a.Obj(0)));
  return 0;
}

intptr_t Close(uint32_t, MessageArgs) {
  PostFact("ToolWinVisible", FactKey("No"));
  return 0;
}

// The window belongs to the main frame, which destroys it; the object only lets go of it.
intptr_t Free(uint32_t self, MessageArgs a) {
  RequestFacts(self, false);
  if (HWND hwnd = Hwnd(self)) {
    SetWindowLongPtrW(hwnd, 0, 0);
    ShowWindow(hwnd, SW_HIDE);
    SetWindowHandleField(self, nullptr);
  }
  if (const ObjRef palette = Palette(self)) {
    StoreInstanceI32(self, kToolWinPaletteOffset, 0);
    Release(palette);
  }
  return LookupMethod(kClassMWindow, kMsgFree)(self, a);
}

// A drag of the window (WM_MOVING) proposes its new top-left corner in screen pixels; that
// place, as an offset from the main window, becomes the palette's remembered place.
intptr_t MoveTo(uint32_t self, MessageArgs a) {
  LookupMethod(kClassMWindow, kMsgMWinMoveTo)(self, a);
  const Fixed screenTop = Fixed(GetSystemMetrics(SM_CYSCREEN)) * kFixedOne;
  PaletteRememberOffset(kPrefToolPaletteOffset, a.Int(0), screenTop - a.Int(1));
  return 0;
}

intptr_t OrderFront(uint32_t self, MessageArgs a) {
  PalettePlaceNearMainWindow(self, nullptr, kPrefToolPaletteOffset);
  return LookupMethod(kClassMWindow, kMsgMWinOrderFront)(self, a);
}

intptr_t OrderFrontIfAllowed(uint32_t self, MessageArgs a) {
  if (HandleData(self)[kQKToolWindowFrontOffset] == 0) return 0;
  return OrderFront(self, a);
}

struct Row {
  ClassId cls;
  MessageId message;
  Method method;
};
constexpr Row kMethods[] = {
    {kClassToolWin, kMsgNewToolWindow, NewToolWindowMethod},
    {kClassToolWin, kMsg_MWinMakeWindow, MakeToolWindow},
    {kClassToolWin, kMsgToolWinReceiver, Receiver},
    {kClassToolWin, kMsgGetKeyViewType, GetKeyViewTypeMethod},
    {kClassToolWin, kMsgSetKeyViewType, SetKeyViewTypeMethod},
    {kClassToolWin, kMsgMWinClose, Close},
    {kClassToolWin, kMsgMWinMoveTo, MoveTo},
    {kClassToolWin, kMsgMWinOrderFront, OrderFront},
    {kClassToolWin, kMsgFree, Free},
    {kClassQKToolWindow, kMsgMWinOrderFront, OrderFrontIfAllowed},
};

}  // namespace

ObjRef NewToolWindow(ClassId cls, int id) {
  HRSRC resource = platform::FindResourceByType("TPal", id);
  const std::span<const uint8_t> data = resource ? platform::LockResourceData(resource) : std::span<const uint8_t>();
  PaletteLayout layout;
  if (!resource || !ReadPaletteLayout(data, layout)) {
    const int16_t code = platform::ResourceError();
    if (resource) platform::ReleaseResourceData(resource);
    Failure(code != 0 ? code : platform::kResourceNotFound, 0);
  }
  KeepToolWindowGrid(layout.rows, layout.columns);
  ObjRef window = kNullObject;
  WithCleanupOnFailure(
      [&] {
        window = NewMWindow(cls, 0);
        Send(window, kMsgMWinSetFloating, 1);
        Send(window, kMsgMWinSetHideOnDeactivate, 1);
        const ObjRef content = ObjRef(Send(window, kMsgMWinGetContentView));
        const ObjRef palette = NewPalette(kClassPalette, ViewBounds(content), data);
        StoreInstanceI32(window, kToolWinPaletteOffset, int32_t(palette));
        ViewAddSubview(content, palette);
        RequestFacts(window, true);
        if (!layout.title.empty()) Send(window, kMsgMWinSetTitle, std::string(layout.title).data());
      },
      [&] {
        platform::ReleaseResourceData(resource);
        if (window) SendFree(window);
      });
  platform::ReleaseResourceData(resource);
  return window;
}

void NewToolWindows() {
  const struct {
    int resource;
    const char* viewType;
  } kinds[] = {{kOutlineToolsPalette, "OutlineView"}, {kBitmapToolsPalette, "BitmapView"}};
  for (const auto& k : kinds) {
    const ObjRef window = NewToolWindow(kClassQKToolWindow, k.resource);
    StartUpToolWindows().push_back(window);
    HandleData(window)[kQKToolWindowFrontOffset] = 1;
    StoreInstanceI32(window, kToolWinKeyViewTypeOffset, int32_t(FactKey(k.viewType)));
  }
  const ObjRef app = TheApp();
  if (app && RespondsTo(app, kMsgAAppSetTool)) Send(app, kMsgAAppSetTool, ToolForNumber(kSelectionTool));
}

void FreeToolWindows() {
  std::vector<ObjRef> windows;
  windows.swap(StartUpToolWindows());
  for (const ObjRef window : windows) SendFree(window);
}

ObjRef ToolWindowPalette(ObjRef window) { return Palette(window); }

LRESULT CALLBACK ToolWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (wParam == SIZE_RESTORED) return 0;
      break;
    case WM_SETFOCUS: {
      POINT p{};
      GetCursorPos(&p);
      const LRESULT hit = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
      if (hit != HTCLIENT && hit != HTCLOSE) FocusFrame();
      return 0;
    }
    case WM_SHOWWINDOW:
      FitToGrid(hwnd);
      break;
    case WM_WININICHANGE:
      if (wParam == kSpiSetNonClientMetrics) {
        FitToGrid(hwnd);
        return 0;
      }
      break;
    case WM_NCMOUSEMOVE: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONUP: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_NCMOUSEHOVER: case WM_NCMOUSELEAVE:
    {
      // The default handling may activate the tool window; the focus goes back after it.
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      FocusFrame();
      return result;
    }
    case WM_INITMENU:
      if (HMENU system = GetSystemMenu(hwnd, FALSE)) {
        for (UINT item : {0u, 3u, 4u}) EnableMenuItem(system, item, MF_BYPOSITION | MF_GRAYED);
      }
      return 0;
    case WM_USER + 1:
      FocusFrame();
      break;  // the click itself goes on
    default:
      break;
  }
  return MDIChildProc(hwnd, message, wParam, lParam);
}

void InstallToolWindowMethods() {
  SetFrameworkInstanceSize(kClassToolWin, kToolWinSize);
  SetFrameworkInstanceSize(kClassQKToolWindow, kQKToolWindowSize);
  for (const Row& r : kMethods) DefineMethod(r.cls, r.message, r.method);
}

void ResetToolWindows() {
  ToolWindowsMade() = 0;
  StartUpToolWindows().clear();
}

}  // namespace ui::framework
