#include "ui/framework/windows/window.h"

#include <cstring>
#include <string>

#include "bytes/utf.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/fixed.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/windows/frame_placement.h"
#include "ui/framework/windows/held_frame_paint.h"
#include "ui/framework/windows/mdi_client.h"
#include "ui/framework/windows/window_tool_tip.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

FrameworkState& G() { return FrameworkGlobals(); }

constexpr int16_t kErrDocumentPassedOn = -1100;
constexpr std::size_t kTitleBufferBytes = 256;


ObjRef Field(ObjRef w, int32_t offset) { return ObjRef(LoadInstanceI32(w, offset)); }
void SetField(ObjRef w, int32_t offset, ObjRef value) { StoreInstanceI32(w, offset, int32_t(value)); }

HWND WindowHwnd(ObjRef w) {
  return LoadPointerField<HWND>(w, kWindowHandleOffset);
}

// Views answer the messages of the view layer; a view whose class does not answer one takes
// no part in what it does.
bool Answers(ObjRef obj, MessageId message) { return obj && RespondsTo(obj, message); }

ObjRef ViewAt(ObjRef w, Fixed x, Fixed y) {
  const ObjRef content = Field(w, kWindowContentViewOffset);
  return Answers(content, kMsgMViewHitTest) ? ObjRef(Send(content, kMsgMViewHitTest, x, y)) : kNullObject;
}

bool LeftButtonDown() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

uint32_t Modifiers() { return TheApp() ? uint32_t(Send(TheApp(), kMsgMAppGetModifiers)) : 0; }

void RedrawNow(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

void SetFlag(ObjRef w, uint32_t flag, bool on) {
  SetWindowFlags(w, on ? WindowFlags(w) | flag : WindowFlags(w) & ~flag);
}

// --- messages of MWindow -------------------------------------------------------------------

intptr_t NewWindowMethod(uint32_t cls, MessageArgs args) { return NewMWindow(ClassId(cls), int16_t(args.Int(0))); }
intptr_t NewPlainMethod(uint32_t cls, MessageArgs) { return NewMWindow(ClassId(cls), 0); }
intptr_t Zero(uint32_t, MessageArgs) { return 0; }
intptr_t One(uint32_t, MessageArgs) { return 1; }

intptr_t BecomeMain(uint32_t self, MessageArgs) {
  if (HWND client = MDIClientWindowHandle())
    SendMessageW(client, WM_MDIACTIVATE, WPARAM(WindowHwnd(self)), 0);
  return 0;
}
intptr_t CanBecomeMain(uint32_t self, MessageArgs) {
  return (WindowFlags(self) & (kWinVisible | kWinFloating)) == kWinVisible;
}

intptr_t Display(uint32_t self, MessageArgs args) {
  const ObjRef content = Field(self, kWindowContentViewOffset);
  TryWithFrame(
      [&] {
        if (Answers(content, kMsgMViewDisplay)) Send(content, kMsgMViewDisplay, args.Int(0), int16_t(args.Int(1)));
      },
      [&](int16_t code, int32_t extra) {
        // Only the failures the documents pass on close the window and travel on.
        if (code != kErrNotEnoughMemory && code != kErrDocumentPassedOn) return;
        Send(self, kMsgMWinClose);
        Failure(code, extra);
      });
  return 0;
}

intptr_t GetCanvas(uint32_t self, MessageArgs) { return Field(self, kWindowCanvasOffset); }
intptr_t GetContentView(uint32_t self, MessageArgs) { return Field(self, kWindowContentViewOffset); }
intptr_t GetFirstResponder(uint32_t self, MessageArgs) { return Field(self, kWindowFirstResponderOffset); }
intptr_t GetFlags(uint32_t self, MessageArgs) { return WindowFlags(self); }
intptr_t GetScrollView(uint32_t self, MessageArgs) { return Field(self, kWindowScrollViewOffset); }
intptr_t GetWindowHandle(uint32_t self, MessageArgs) {
  return reinterpret_cast<intptr_t>(WindowHwnd(self));
}
intptr_t GetToolTip(uint32_t self, MessageArgs) {
  return reinterpret_cast<intptr_t>(LoadPointerField<HWND>(self, kWindowToolTipOffset));
}

intptr_t GetFrame(uint32_t self, MessageArgs args) {
  Rect* out = args.Ptr<Rect>(0);
  RECT r{};
  GetWindowRect(WindowHwnd(self), &r);
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  *out = Rect{r.left * 65536, (screen - r.bottom) * 65536, r.right * 65536, (screen - r.top) * 65536};
  return 0;
}

intptr_t GetHideOnDeactivate(uint32_t self, MessageArgs) {
  const uint32_t both = kWinVisible | kWinHideOnDeactivate;
  return (WindowFlags(self) & both) == both;
}

intptr_t GetResizeLimits(uint32_t, MessageArgs args) {
  if (FixedPoint* minimum = args.Ptr<FixedPoint>(0)) *minimum = {100 * 65536, 100 * 65536};
  if (FixedPoint* maximum = args.Ptr<FixedPoint>(1)) *maximum = {32767 * 65536, 32767 * 65536};
  return 0;
}

// The title as UTF-8 in a 256-byte buffer, cut at a character boundary.
void TitleToBuffer(HWND hwnd, char* buffer) {
  char16_t wide[kTitleBufferBytes + 1] = {};
  GetWindowTextW(hwnd, wide, int(kTitleBufferBytes + 1));
  const std::string utf8 = bytes::Utf16ToUtf8(wide);
  std::size_t length = 0;
  while (length < utf8.size()) {
    const int step = bytes::Utf8SequenceLength(static_cast<unsigned char>(utf8[length]));
    if (step <= 0 || length + std::size_t(step) > kTitleBufferBytes - 1) break;
    length += std::size_t(step);
  }
  std::memcpy(buffer, utf8.data(), length);
  buffer[length] = '\0';
}

intptr_t GetTitle(uint32_t self, MessageArgs args) {
  TitleToBuffer(WindowHwnd(self), args.Ptr<char>(0));
  return 0;
}

intptr_t SetTitle(uint32_t self, MessageArgs args) {
  char* buffer = args.Ptr<char>(0);
  std::u16string wide = bytes::Utf8ToUtf16(std::string_view(buffer, strnlen(buffer, kTitleBufferBytes)));
  if (wide.size() > 260) wide.resize(260);
  SetWindowTextW(WindowHwnd(self), wide.c_str());
  TitleToBuffer(WindowHwnd(self), buffer);
  return 0;
}

intptr_t HasResized(uint32_t self, MessageArgs) {
  G().resizing = true;
  Rect client = ClientRectFixed(WindowHwnd(self));
  WithCleanupOnFailure(
      [&] {
        const ObjRef canvas = Field(self, kWindowCanvasOffset);
        if (Answers(canvas, kMsgMCanvasSetParms))
          Send(canvas, kMsgMCanvasSetParms, 0, 0, 65536, 65536, &client, &client);
        const ObjRef content = Field(self, kWindowContentViewOffset);
        if (Answers(content, kMsgMViewSetFrame)) Send(content, kMsgMViewSetFrame, &client);
      },
      [] { G().resizing = false; });
  G().resizing = false;
  return 0;
}

intptr_t IsFloating(uint32_t self, MessageArgs) { return (WindowFlags(self) & kWinFloating) != 0; }
intptr_t IsVisible(uint32_t self, MessageArgs) { return (WindowFlags(self) & kWinVisible) != 0; }
intptr_t WorksWhenModal(uint32_t self, MessageArgs) { return (WindowFlags(self) & kWinWorksWhenModal) != 0; }
intptr_t SetFloating(uint32_t self, MessageArgs args) {
  SetFlag(self, kWinFloating, args.Bool(0));
  return 0;
}
intptr_t SetHideOnDeactivate(uint32_t self, MessageArgs args) {
  SetFlag(self, kWinHideOnDeactivate, args.Bool(0));
  return 0;
}

intptr_t MoveTopLeftTo(uint32_t self, MessageArgs args) {
  HWND hwnd = WindowHwnd(self);
  POINT p{int((int64_t(args.Int(0)) + 0x8000) >> 16), int((int64_t(args.Int(1)) + 0x8000) >> 16)};
  p.y = GetSystemMetrics(SM_CYSCREEN) - p.y;
  // A child window (a document window in the MDI client) is placed in its parent's client
  // coordinates, so the screen point is taken there first.
  if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && GetParent(hwnd)) ScreenToClient(GetParent(hwnd), &p);
  SetWindowPos(hwnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Send(self, kMsgMWinHasMoved);
  return 0;
}

intptr_t MoveBy(uint32_t self, MessageArgs args) {
  Rect frame{};
  Send(self, kMsgMWinGetFrame, &frame);
  Send(self, kMsgMWinMoveTopLeftTo, frame.left + args.Int(0), frame.bottom + args.Int(1));
  return 0;
}

intptr_t WindowMoveTo(uint32_t self, MessageArgs) {
  Send(self, kMsgMWinHasMoved);
  return 0;
}

intptr_t WindowOrderFront(uint32_t self, MessageArgs) {
  HWND hwnd = WindowHwnd(self);
  const bool visible = (WindowFlags(self) & kWinVisible) != 0;
  const ObjRef modal = ModalWindow();
  if (modal && modal != self) {
    // While another window is modal this one only appears, without taking the activation.
    if (!visible) {
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      SetFlag(self, kWinVisible, true);
    }
    return 0;
  }
  const bool tool = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
  if (!visible) {
    if (tool) {
      ShowWindow(hwnd, SW_SHOWNA);
    } else {
      if (MaximizeWhenFirstShown(hwnd)) {
        if (hwnd == MainFrameWindowHandle()) SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        else MaximizeDocumentWindow(hwnd);
        SetMaximizeWhenFirstShown(hwnd, false);
      }
      // It is activated below: the activation paints its frame, in the active look.
      ShowWithFramePaintHeld(hwnd);
    }
    if (HWND client = MDIClientWindowHandle()) SendMessageW(client, WM_MDIREFRESHMENU, 0, 0);
    SetFlag(self, kWinVisible, true);
  } else if (IsIconic(hwnd)) {
    ShowWindow(hwnd, SW_RESTORE);
  }
  if (!tool) {
    SetActiveWindow(hwnd);
    BringWindowToTop(hwnd);
    PaintHeldFrame(hwnd);
  }
  return 0;
}

intptr_t OrderOut(uint32_t self, MessageArgs) {
  ShowWindow(WindowHwnd(self), SW_HIDE);
  SetFlag(self, kWinVisible, false);
  return 0;
}

intptr_t SetContentView(uint32_t self, MessageArgs args) {
  const ObjRef view = args.Obj(0);
  if (Answers(view, kMsg_MViewLink)) Send(view, kMsg_MViewLink, self, kNullObject);
  Rect client = ClientRectFixed(WindowHwnd(self));
  if (Answers(view, kMsgMViewSetFrame)) Send(view, kMsgMViewSetFrame, &client);
  SetField(self, kWindowContentViewOffset, view);
  return 0;
}

intptr_t SetFirstResponder(uint32_t self, MessageArgs args) {
  const ObjRef responder = args.Obj(0);
  const ObjRef current = Field(self, kWindowFirstResponderOffset);
  if (!responder || responder == current) return 0;
  if (!Send(responder, kMsgMRespAcceptsFirstResponder)) return 0;
  if (current && !Send(current, kMsgMRespResignFirstResponder)) return 0;
  SetField(self, kWindowFirstResponderOffset, Send(responder, kMsgMRespBecomeFirstResponder) ? responder : self);
  return 0;
}

intptr_t SetSize(uint32_t self, MessageArgs args) {
  HWND hwnd = WindowHwnd(self);
  FixedPoint size{args.Int(0), args.Int(1)};
  if (!IsWindowMaximized(hwnd)) Send(self, kMsgMWinCheckSize, &size);
  RECT outer{0, 0, size.x >> 16, size.y >> 16};
  AdjustWindowRect(&outer, DWORD(GetWindowLongW(hwnd, GWL_STYLE)), FALSE);
  RECT client{};
  GetClientRect(hwnd, &client);
  // The outer size is compared with the client size, so a window with borders is always
  // resized and told, also when it already has the size asked for.
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  if (width == client.right && height == client.bottom) return 0;
  const uint32_t flags = WindowFlags(self);
  UINT how = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  if ((flags & kWinRepaintOnResize) || !(flags & kWinSendPosChanging)) how |= SWP_NOSENDCHANGING;
  SetWindowPos(hwnd, nullptr, 0, 0, width, height, how);
  if (flags & kWinRepaintOnResize) InvalidateRect(hwnd, &client, TRUE);
  Send(self, kMsgMWinHasResized);
  return 0;
}

intptr_t KeyDown(uint32_t self, MessageArgs args) {
  const ObjRef first = Field(self, kWindowFirstResponderOffset);
  Send(first ? first : self, kMsgMRespKeyDown, args.Int(0));
  return 0;
}

// The modal loop of a drag: it waits for input, reports the mouse as idle when none came
// within the idle time, reports moves (a key pressed or released counts as one, with the new
// modifiers), and swallows the input it reads, until the left button is up.
void TrackMouse(HWND hwnd, ObjRef view, MouseEvent& event) {
  do {
    const DWORD wait = MsgWaitForMultipleObjects(0, nullptr, FALSE, kTrackingIdleMs,
                                                 QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON);
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The pointer may be further from the window than the fixed coordinates reach (a large
    // virtual screen): it is then held at the end of the range, still on the right side.
    event.x = FixedHeld((int64_t{p.x} - client.left) * 65536);
    event.y = FixedHeld((int64_t{client.bottom} - p.y) * 65536);
    uint32_t modifiers = Modifiers();
    if (wait == WAIT_TIMEOUT) {
      Send(view, kMsgMRespMouseIdle, event.x, event.y);
      RedrawNow(hwnd);
    } else if (wait == WAIT_FAILED) {
      break;
    } else {
      bool moved = false;
      MSG msg{};
      if (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        modifiers = Modifiers();
        moved = true;
      } else if (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSEHWHEEL, PM_REMOVE)) {
        if (msg.message == WM_QUIT) break;
        moved = msg.message == WM_MOUSEMOVE;
      }
      if (moved) {
        event.modifiers = modifiers;
        Send(view, kMsgMRespMouseMoved, kMouseMoved, event.x, event.y);
        RedrawNow(hwnd);
      }
    }
  } while (LeftButtonDown());
}

intptr_t MouseDown(uint32_t self, MessageArgs args) {
  const MouseEvent* event = args.Ptr<MouseEvent>(0);
  const ObjRef view = ViewAt(self, event->x, event->y);
  if (!view) return 0;
  if (event->clicks < 0 && !(Answers(view, kMsgMViewAcceptsFirstMouse) && Send(view, kMsgMViewAcceptsFirstMouse)))
    return 0;
  MouseEvent copy = *event;
  Send(self, kMsgMWinSetFirstResponder, view);
  Send(view, kMsgMRespMouseDown, &copy);
  if (copy.clicks != 2) TrackMouse(WindowHwnd(self), view, copy);
  Send(view, kMsgMRespMouseUp, copy.x, copy.y);
  ReleaseCapture();
  return 0;
}

intptr_t MouseMoved(uint32_t self, MessageArgs args) {
  const int16_t kind = int16_t(args.Int(0));
  const Fixed x = args.Int(1), y = args.Int(2);
  const ObjRef view = kind == kMouseLeft ? kNullObject : ViewAt(self, x, y);
  ObjRef& over = G().mouseOver;
  if (view != over) {
    if (over) Send(over, kMsgMRespMouseMoved, kMouseLeft, x, y);
    over = view;
    if (view) Send(view, kMsgMRespMouseMoved, kMouseEntered, x, y);
  } else if (view && LeftButtonDown()) {
    Send(view, kMsgMRespMouseMoved, kind, x, y);
  }
  return 0;
}

intptr_t MouseUp(uint32_t self, MessageArgs args) {
  if (const ObjRef view = ViewAt(self, args.Int(0), args.Int(1))) Send(view, kMsgMRespMouseUp, args.Int(0), args.Int(1));
  return 0;
}

intptr_t CloseWindowMethod(uint32_t self, MessageArgs) {
  WithCleanupOnFailure(
      [&] {
        Send(self, kMsgMWinOrderOut);
        if (TheApp() && G().keyWindow == self) Send(TheApp(), kMsg_MAppSetKeyWindow, kNullObject);
        if (TheApp() && G().mainWindow == self) Send(TheApp(), kMsg_MAppSetMainWindow, kNullObject);
      },
      [&] { SendFree(self); });
  SendFree(self);
  return 0;
}

intptr_t MakeWindow(uint32_t, MessageArgs) {
  // Each window class creates its own window; the base class has none to offer.
  Failure(kErrNotEnoughMemory, 0);
  return 0;
}

intptr_t FreeWindow(uint32_t self, MessageArgs) {
  if (HWND tip = LoadPointerField<HWND>(self, kWindowToolTipOffset)) DestroyWindow(tip);
  // A view of this window must not stay the target of enter and leave reports.
  G().mouseOver = kNullObject;
  if (G().keyWindow == self) G().keyWindow = kNullObject;
  if (G().mainWindow == self) G().mainWindow = kNullObject;
  WithCleanupOnFailure(
      [&] {
        if (TheApp()) Send(TheApp(), kMsg_MAppRemoveWindow, self);
        ObjRef content = Field(self, kWindowContentViewOffset);
        SetField(self, kWindowContentViewOffset, kNullObject);
        if (content) SendFree(content);
        if (HWND hwnd = WindowHwnd(self)) {
          SetWindowLongPtrW(hwnd, 0, 0);
          StorePointerField<HWND>(self, kWindowHandleOffset, nullptr);
          DestroyDocumentWindow(hwnd);
        }
        ObjRef canvas = Field(self, kWindowCanvasOffset);
        SetField(self, kWindowCanvasOffset, kNullObject);
        if (canvas) Release(canvas);
      },
      [&] {
        if (HWND hwnd = WindowHwnd(self)) DestroyWindow(hwnd);
        ObjRef canvas = Field(self, kWindowCanvasOffset);
        if (canvas) Release(canvas);
        ObjectFree(self);
      });
  ObjectFree(self);
  return 0;
}

intptr_t GetClientRectMethod(uint32_t self, MessageArgs args) {
  *args.Ptr<Rect>(0) = ClientRectFixed(WindowHwnd(self));
  return 0;
}

// --- ZeruWindow ----------------------------------------------------------------------------

bool ReportsMoving(ObjRef view) { return Answers(view, kMsgZeruViewMouseMoving); }

intptr_t ZeruMouseMoved(uint32_t self, MessageArgs args) {
  const int16_t kind = int16_t(args.Int(0));
  const Fixed x = args.Int(1), y = args.Int(2);
  ObjRef& over = G().mouseOver;
  if (kind == kMouseLeft) {
    if (ReportsMoving(over)) Send(over, kMsgMRespMouseMoved, kMouseLeft, x, y);
    over = kNullObject;
    return 0;
  }
  if (kind == kMouseEntered) over = kNullObject;
  const ObjRef view = ViewAt(self, x, y);
  if (view != over) {
    if (ReportsMoving(over)) Send(over, kMsgMRespMouseMoved, kMouseLeft, x, y);
    if (ReportsMoving(view)) Send(view, kMsgMRespMouseMoved, kMouseEntered, x, y);
  }
  if (ReportsMoving(view)) Send(view, kMsgMRespMouseMoved, kMouseMoved, x, y);
  over = view;
  return 0;
}

// The first responder hears of the key window's changes when its class listens for them.
void TellFirstResponder(ObjRef self, MessageId message) {
  const ObjRef first = Field(self, kWindowFirstResponderOffset);
  if (first && first != self && Answers(first, message)) Send(first, message);
}
intptr_t ZeruResignKey(uint32_t self, MessageArgs) {
  TellFirstResponder(self, kMsgMWinResignKey);
  return 0;
}
intptr_t ZeruBecomeKey(uint32_t self, MessageArgs) {
  TellFirstResponder(self, kMsgMWinBecomeKey);
  return 0;
}

void UpdateViewTree(ObjRef view) {
  if (!view) return;
  if (Answers(view, kMsgZeruViewUpdate)) Send(view, kMsgZeruViewUpdate);
  if (!Answers(view, kMsgMViewGetSubviews)) return;
  const ObjRef subviews = ObjRef(Send(view, kMsgMViewGetSubviews));
  for (int32_t i = 0; subviews && i < MListSize(subviews); ++i) UpdateViewTree(MListAt(subviews, i));
}

intptr_t ZeruUpdate(uint32_t self, MessageArgs) {
  if (IsWindowMinimized(WindowHwnd(self))) return 0;
  WithCleanupOnFailure([&] { UpdateViewTree(Field(self, kWindowContentViewOffset)); },
                       [&] { Send(self, kMsgMWinClose); });
  return 0;
}

}  // namespace

ObjRef NewMWindow(ClassId cls, int16_t kind) {
  const ObjRef w = Retain(NewFrameworkObject(cls));
  WithCleanupOnFailure([&] { Send(w, kMsg_MWinMakeWindow, kind); }, [&] { ObjectFree(w); });
  HWND hwnd = WindowHwnd(w);
  StorePointerField<HWND>(w, kWindowToolTipOffset, MakeWindowToolTip(hwnd));
  SetWindowLongPtrW(hwnd, 0, LONG_PTR(w));
  SendMessageW(hwnd, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
  if (ClassRespondsTo(kClassMCanvas, kMsgNewMCanvas))
    SetField(w, kWindowCanvasOffset, ObjRef(SendToClass(kClassMCanvas, kMsgNewMCanvas, hwnd)));
  SetField(w, kWindowFirstResponderOffset, w);
  RespondSetNext(w, TheApp());
  ObjRef view = kNullObject;
  WithCleanupOnFailure([&] { view = ObjRef(SendToClass(kClassMView, kMsgNew)); }, [&] { SendFree(w); });
  Send(w, kMsgMWinSetContentView, view);
  SetPropW(hwnd, u"WIN_OBJ", reinterpret_cast<HANDLE>(uintptr_t(w)));
  if (TheApp()) Send(TheApp(), kMsg_MAppAddWindow, w);
  return w;
}

void SetWindowHandleField(ObjRef window, HWND hwnd) { StorePointerField<HWND>(window, kWindowHandleOffset, hwnd); }
uint32_t WindowFlags(ObjRef window) { return LoadU32Field(window, kWindowFlagsOffset); }
void SetWindowFlags(ObjRef window, uint32_t flags) { StoreU32Field(window, kWindowFlagsOffset, flags); }

ObjRef WindowObjectOf(HWND hwnd) { return hwnd ? ObjRef(GetWindowLongPtrW(hwnd, 0)) : kNullObject; }

HWND MainWindowClientHandle(ObjRef frame) { return frame ? LoadPointerField<HWND>(frame, kMainWindowClientOffset) : nullptr; }
void SetMainWindowClientHandle(ObjRef frame, HWND client) { StorePointerField<HWND>(frame, kMainWindowClientOffset, client); }

bool WindowIsResizing() { return G().resizing; }
void SetModalWindow(ObjRef window) { G().modalWindow = window; }
ObjRef ModalWindow() { return G().modalWindow; }

bool IsWindowMinimized(HWND hwnd) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  return GetWindowPlacement(hwnd, &placement) && placement.showCmd == SW_SHOWMINIMIZED;
}

bool IsWindowMaximized(HWND hwnd) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  return GetWindowPlacement(hwnd, &placement) && placement.showCmd == SW_SHOWMAXIMIZED;
}

Rect ClientRectFixed(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return Rect{0, 0, (r.right - r.left) * 65536, (r.bottom - r.top) * 65536};
}

int ClientHeight(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r.bottom - r.top;
}

FixedPoint PixelToWindowPoint(HWND hwnd, int x, int y) { return {x * 65536, (ClientHeight(hwnd) - y) * 65536}; }

FixedPoint OuterSizeOfClient(HWND hwnd, int width, int height) {
  RECT r{0, 0, width, height};
  AdjustWindowRect(&r, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE);
  return {(r.right - r.left) << 16, (r.bottom - r.top) << 16};
}

void MoveWindowToPixel(ObjRef window, int x, int y) {
  const FixedPoint p = PixelToWindowPoint(MDIClientWindowHandle(), x, y);
  Send(window, kMsgMWinMoveTo, p.x, p.y);
}

void InstallWindowMethods() {
  SetFrameworkInstanceSize(kClassMWindow, kWindowSize);
  SetFrameworkInstanceSize(kClassQKMainWindow, kMainWindowSize);
  struct Row {
    MessageId message;
    Method method;
  };
  static const Row kWindowMethods[] = {
      {kMsgNew, NewPlainMethod},
      {kMsgFree, FreeWindow},
      {kMsgNewMWindow, NewWindowMethod},
      {kMsgMWinBecomeKey, Zero},
      {kMsgMWinBecomeMain, BecomeMain},
      {kMsgMWinCanBecomeMain, CanBecomeMain},
      {kMsgMWinDisplay, Display},
      {kMsgMWinGetCanvas, GetCanvas},
      {kMsgMWinGetContentView, GetContentView},
      {kMsgMWinGetFirstResponder, GetFirstResponder},
      {kMsgMWinGetFlags, GetFlags},
      {kMsgMWinGetFrame, GetFrame},
      {kMsgMWinGetHideOnDeactivate, GetHideOnDeactivate},
      {kMsgMWinGetResizeLimits, GetResizeLimits},
      {kMsgMWinGetTitle, GetTitle},
      {kMsgMWinHasResized, HasResized},
      {kMsgMWinIsFloating, IsFloating},
      {kMsgMWinIsVisible, IsVisible},
      {kMsgMWinMoveBy, MoveBy},
      {kMsgMWinMoveTo, WindowMoveTo},
      {kMsgMWinMoveTopLeftTo, MoveTopLeftTo},
      {kMsgMWinOrderFront, WindowOrderFront},
      {kMsgMWinResignKey, Zero},
      {kMsgMWinCanResignKey, One},
      {kMsgMWinResignMain, Zero},
      {kMsgMWinSetContentView, SetContentView},
      {kMsgMWinSetFirstResponder, SetFirstResponder},
      {kMsgMWinSetFloating, SetFloating},
      {kMsgMWinSetHideOnDeactivate, SetHideOnDeactivate},
      {kMsgMWinSetSize, SetSize},
      {kMsgMWinSetTitle, SetTitle},
      {kMsgMWinWillClose, One},
      {kMsgMWinWorksWhenModal, WorksWhenModal},
      {kMsg_MWinGetWindowHandle, GetWindowHandle},
      {kMsg_MWinGetToolTip, GetToolTip},
      {kMsg_MWinGetScrollView, GetScrollView},
      {kMsg_MWinGetClientRect, GetClientRectMethod},
      {kMsg_MWinKeyDown, KeyDown},
      {kMsg_MWinMouseDown, MouseDown},
      {kMsg_MWinMouseMoved, MouseMoved},
      {kMsg_MWinMouseUp, MouseUp},
      {kMsgMWinClose, CloseWindowMethod},
      {kMsgMWinOrderOut, OrderOut},
      {kMsgMWinCheckSize, Zero},
      {kMsgMWinHasMoved, Zero},
      {kMsgMWinUpdate, Zero},
      {kMsg_MWinMakeWindow, MakeWindow},
  };
  for (const Row& row : kWindowMethods) DefineMethod(kClassMWindow, row.message, row.method);
  DefineMethod(kClassZeruWindow, kMsg_MWinMouseMoved, ZeruMouseMoved);
  DefineMethod(kClassZeruWindow, kMsgMWinResignKey, ZeruResignKey);
  DefineMethod(kClassZeruWindow, kMsgMWinBecomeKey, ZeruBecomeKey);
  DefineMethod(kClassZeruWindow, kMsgMWinUpdate, ZeruUpdate);
}

}  // namespace ui::framework
