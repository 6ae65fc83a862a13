#include "ui/framework/windows/main_frame.h"

#include <cstring>
#include <mutex>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/command_line.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/instance_channel.h"
#include "ui/framework/app/stop_signals.h"
#include "ui/framework/windows/clipboard_viewer.h"
#include "ui/framework/windows/drop_queue.h"
#include "ui/framework/windows/frame_placement.h"
#include "ui/framework/windows/mdi_child_placement.h"
#include "ui/framework/windows/mdi_client.h"
#include "ui/framework/windows/palette_placement.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/work/command_centre.h"
#include "winapi/mdi.h"
#include "winapi/menu.h"
#include "winapi/shell_drop.h"

namespace ui::framework {
namespace {

constexpr UINT_PTR kHandOverTimerId = 0x4851;  // polls the instance socket
constexpr UINT kHandOverPollMs = 100;
constexpr UINT_PTR kStopRetryTimerId = 0x5354;  // a stop request waiting for a modal window
constexpr UINT kStopRetryMs = 250;
constexpr WPARAM kPasteCommand = 160;
constexpr int kWindowMenuPosition = 7;  // the Window menu on the frame's bar, which lists documents

// Where the watch's thread hands stop requests: the frame once it is served; before that a
// request is kept and posted when the frame is named.
struct StopRequests {
  std::mutex mutex;
  HWND frame = nullptr;
  bool kept = false;
};

struct MainFrameState {
  DropQueue drops;
  ClipboardViewer clipboard;
  std::unique_ptr<InstanceListener> listener;
  HWND servedFrame = nullptr;
  StopRequests stopRequests;  // outlives the watch below, whose thread uses it
  std::unique_ptr<StopSignalWatch> stopSignals;
  bool stopping = false;  // the Quit road asked for by a signal is running
};

std::unique_ptr<MainFrameState>& StatePtr() {
  static std::unique_ptr<MainFrameState> state;
  return state;
}

MainFrameState& State() {
  if (!StatePtr()) StatePtr() = std::make_unique<MainFrameState>();
  return *StatePtr();
}

// Reports a failure to the application; a failure while reporting is dropped.
void Report(int16_t code, int32_t extra) {
  TryWithFrame([&] { if (TheApp()) Send(TheApp(), kMsgMAppNotify, code, extra); }, [](int16_t, int32_t) {});
}

void ActivateApplication() {
  const ObjRef app = TheApp();
  if (!app) return;
  Send(app, kMsgMAppImportClipboard);
  if (!Send(app, kMsgMAppIsActive)) Send(app, kMsgMAppBecomeActive);
}

// What comes forward when the program is raised: the frame, or while a modal window (an
// alert, a dialog) has disabled it, that window, which keeps the keyboard.
HWND FrontWindowOf(HWND frame) {
  if (IsWindowEnabled(frame)) return frame;
  const HWND active = GetActiveWindow();
  if (active != nullptr && active != frame && IsWindowEnabled(active)) return active;
  for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, nullptr); w != nullptr; w = FindWindowExW(nullptr, w, nullptr, nullptr))
    if (GetWindow(w, GW_OWNER) == frame && IsWindowVisible(w) && IsWindowEnabled(w)) return w;
  return frame;
}

void RaiseFrame(HWND frame) {
  if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
  const HWND front = FrontWindowOf(frame);
  SetForegroundWindow(front);
  BringWindowToTop(front);
}

// The buttons the MDI client puts at the end of the bar while a child is maximised: close,
// restore and minimise, counted from the end.
LRESULT HandleMenuBarCommand(const AppEvent& event, HMENU bar) {
  const int fromEnd = GetMenuItemCount(bar) - int(event.wParam) - 1;
  if (fromEnd == 0) {
    // The document the button belongs to is the one active now: closing the main window may
    // already destroy it and activate another, which must stay.
    HWND child = ActiveDocumentWindow();
    bool cancelled = false;
    TryWithFrame([&] { if (const ObjRef main = FrameworkGlobals().mainWindow) Send(main, kMsgMWinClose); },
                 [&](int16_t code, int32_t) { cancelled = code == kErrNone; });
    if (!cancelled && child && IsWindow(child)) DestroyDocumentWindow(child);
    return 0;
  }
  if (fromEnd == 1 || fromEnd == 2) {
    if (HWND child = ActiveDocumentWindow()) SendMessageW(child, WM_SYSCOMMAND, fromEnd == 1 ? SC_RESTORE : SC_MINIMIZE, 0);
    return 0;
  }
  if (TheApp()) Send(TheApp(), kMsg_MAppDispatchEvent, &event);
  return 1;
}

// The first popup of the bar is the maximised child's system menu: its items are the child's
// system commands. Any other popup is not taken.
bool HandleChildSystemMenu(HMENU popup, WPARAM position) {
  HWND child = ActiveDocumentWindow();
  if (!child || !popup || popup != GetSystemMenu(child, FALSE)) return false;
  SendMessageW(child, WM_SYSCOMMAND, GetMenuItemID(popup, int(position)), 0);
  return true;
}

bool FocusIsSearchFieldEdit() {
  HWND focus = GetFocus();
  if (!focus) return false;
  char16_t name[261] = {};
  GetClassNameW(focus, name, 261);
  if (std::u16string_view(name) != u"Edit") return false;
  const ObjRef owner = WindowObjectOf(GetParent(focus));
  return owner && IsLiveHandle(owner) && IsKindOf(owner, kClassMSearchField);
}

LRESULT RouteCommand(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const AppEvent event{hwnd, message, wParam, lParam};
  HMENU bar = GetMenu(hwnd);
  if (message == WM_MENUCOMMAND && bar && reinterpret_cast<HMENU>(lParam) == bar)
    return HandleMenuBarCommand(event, bar);
  if (message == WM_MENUCOMMAND && bar && reinterpret_cast<HMENU>(lParam) == GetSubMenu(bar, 0) &&
      HandleChildSystemMenu(GetSubMenu(bar, 0), wParam))
    return 1;
  if (lParam == 0 && HIWORD(wParam) == 1 && LOWORD(wParam) == kPasteCommand && FocusIsSearchFieldEdit()) {
    SendMessageW(GetFocus(), WM_PASTE, 0, 0);
    return 1;
  }
  if (TheApp()) Send(TheApp(), kMsg_MAppDispatchEvent, &event);
  return 1;
}

void HandOverTimer(HWND, UINT, UINT_PTR, DWORD) { PollInstanceHandOver(); }

// Quits as File ▸ Exit does, asking about unsaved documents. While a modal window (an alert,
// a dialog) is up the request waits for it to finish; requests arriving while one waits or
// its Quit road runs are the same request.
void AnswerStopRequest(HWND frame) {
  MainFrameState& state = State();
  if (state.stopping) return;
  if (!IsWindowEnabled(frame) || ModalWindow()) {
    SetTimer(frame, kStopRetryTimerId, kStopRetryMs, [](HWND hwnd, UINT, UINT_PTR, DWORD) { AnswerStopRequest(hwnd); });
    return;
  }
  KillTimer(frame, kStopRetryTimerId);
  state.stopping = true;
  SendMessageW(frame, WM_CLOSE, 0, 0);
  State().stopping = false;  // cancelled: the next signal asks again
}

// The paths of a drop (names of length 0 skipped), read before the drop is finished: opening
// them may take long and let further drops arrive.
std::vector<std::string> DroppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileA(drop, i, nullptr, 0);
    if (length == 0) continue;
    std::string path(length + 1, '\0');
    path.resize(DragQueryFileA(drop, i, path.data(), length + 1));
    paths.push_back(std::move(path));
  }
  DragFinish(drop);
  return paths;
}

// QKMainWindow's _MWinMakeWindow: the frame window, its placement and its MDI client.
intptr_t MakeMainFrame(uint32_t self, MessageArgs) {
  HWND frame = CreateWindowExW(WS_EX_OVERLAPPEDWINDOW, u"QUILLAMANDER_MAINFRAME_CLASS", u"",
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  if (!frame) Failure(kErrNotEnoughMemory, 0);
  SetWindowHandleField(self, frame);
  PlaceMainFrame(frame);
  HWND client = CreateMdiClient(frame, GetSubMenu(GetMenu(frame), kWindowMenuPosition), kFirstMdiChildId);
  if (client) BringWindowToTop(client);
  MakeRoomForFontWindow(frame);
  SetMainWindowClientHandle(self, client);
  SetWindowFlags(self, 0);
  // The frame was placed, and heard its size, before its documents' area existed (and before
  // the frame object answers for its window): the area takes the frame's client area now, as
  // the frame's next WM_SIZE would give it.
  if (client) {
    RECT area{};
    GetClientRect(frame, &area);
    MoveWindow(client, 0, 0, area.right, area.bottom, FALSE);
  }
  return 0;
}

}  // namespace

void DefaultFontWindowSize(int* width, int* height) {
  if (width) *width = GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME) + 720;
  if (height) *height = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME) + 399;
}

void MakeRoomForFontWindow(HWND frame) {
  int width = 0, height = 0;
  DefaultFontWindowSize(&width, &height);
  RECT need{0, 0, width, height};
  AdjustWindowRect(&need, kDocumentWindowStyle, FALSE);
  RECT client{};
  GetClientRect(frame, &client);
  const int roomX = client.right - GetSystemMetrics(SM_CXVSCROLL);
  const int roomY = client.bottom - GetSystemMetrics(SM_CYHSCROLL) - GetSystemMetrics(SM_CYMENU);
  const int growX = std::max(0, int(need.right - need.left) - roomX);
  const int growY = std::max(0, int(need.bottom - need.top) - roomY);
  if (!growX && !growY) return;
  RECT outer{};
  GetWindowRect(frame, &outer);
  SetWindowPos(frame, nullptr, 0, 0, outer.right - outer.left + growX, outer.bottom - outer.top + growY,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateWindow(frame);
}

bool ReceiveCommandLine(const COPYDATASTRUCT* data) {
  if (!data || !data->lpData || data->cbData == 0) return false;
  // The text must end within the bytes handed over.
  const char* text = static_cast<const char*>(data->lpData);
  const void* end = std::memchr(text, 0, data->cbData);
  if (!end) return false;
  const std::string line(text, static_cast<const char*>(end));
  TryWithFrame([&] { OpenCommandLineFiles(line); }, Report);
  return true;
}

void HandleDroppedFiles(HWND frame, const std::vector<std::string>& paths) {
  State().drops.Drop(paths, OpenPathInApp, [frame] {
    if (const ObjRef object = WindowObjectOf(frame)) Send(object, kMsgMWinOrderFront);
  });
}

bool SingleFileDrop() { return State().drops.SingleFileDrop(); }
ClipboardViewer& FrameClipboardViewer() { return State().clipboard; }

void ServeInstanceHandOver(HWND frame, std::unique_ptr<InstanceListener> listener) {
  State().listener = std::move(listener);
  State().servedFrame = frame;
  SetTimer(frame, kHandOverTimerId, kHandOverPollMs, HandOverTimer);
}

void PollInstanceHandOver() {
  MainFrameState& state = State();
  if (!state.listener || !IsWindow(state.servedFrame)) return;
  HWND frame = state.servedFrame;
  state.listener->Poll(
      [frame](const std::string& text) {
        COPYDATASTRUCT data{0, DWORD(text.size() + 1), const_cast<char*>(text.c_str())};
        SendMessageW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
      },
      [frame] { RaiseFrame(frame); });
}

void WatchStopSignals() {
  MainFrameState& state = State();
  if (state.stopSignals) return;
  StopRequests* requests = &state.stopRequests;
  state.stopSignals = StopSignalWatch::Start([requests](int) {
    std::lock_guard lock(requests->mutex);
    if (requests->frame != nullptr) {
      PostMessageW(requests->frame, kStopRequestMessage, 0, 0);
    } else {
      requests->kept = true;
    }
  });
}

void ServeStopSignals(HWND frame) {
  WatchStopSignals();
  StopRequests& requests = State().stopRequests;
  std::lock_guard lock(requests.mutex);
  requests.frame = frame;
  if (requests.kept && frame != nullptr) PostMessageW(frame, kStopRequestMessage, 0, 0);
  requests.kept = false;
}

void EndStopSignals() { State().stopSignals.reset(); }

void ResetMainFrameState() { StatePtr().reset(); }

LRESULT CALLBACK MainFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const ObjRef frame = WindowObjectOf(hwnd);
  HWND client = frame ? MainWindowClientHandle(frame) : nullptr;
  switch (message) {
    case WM_CREATE:
      Utils::SetCommandCentreWindow(hwnd);
      State().clipboard.Join(hwnd);
      DragAcceptFiles(hwnd, TRUE);
      return 0;
    case WM_DESTROY:
      if (Utils::CommandCentreWindow() == hwnd) Utils::SetCommandCentreWindow(nullptr);
      State().clipboard.Leave(hwnd);
      PostQuitMessage(0);
      return 0;
    case WM_SIZE: {
      if (client) {
        RECT area{};
        GetClientRect(hwnd, &area);
        EnumChildWindows(client, PlaceMinimizedChild, reinterpret_cast<LPARAM>(&area));
      }
      const LRESULT result = DefFrameProcW(hwnd, client, message, wParam, lParam);
      if (frame) PalettesFollowMainWindow();
      return result;
    }
    case WM_MOVE:
      if (frame) PalettesFollowMainWindow();
      return DefFrameProcW(hwnd, client, message, wParam, lParam);
    case WM_CLOSE:
      SaveMainFramePlacement(hwnd);
      // Quitting may be cancelled or fail; the frame then stays.
      TryWithFrame([] { if (TheApp()) Send(TheApp(), kMsgMAppQuit); }, [](int16_t, int32_t) {});
      return 0;
    case WM_ACTIVATEAPP:
      if (wParam) ActivateApplication();
      return 0;
    case WM_COPYDATA:
      return ReceiveCommandLine(reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? 1 : 0;
    case WM_NCACTIVATE:
      // The caption stays active while the program's own floating windows have the focus.
      if (!wParam && GetForegroundWindow() == hwnd) return 1;
      return DefFrameProcW(hwnd, client, message, wParam, lParam);
    case WM_COMMAND:
    case WM_MENUCOMMAND:
      return RouteCommand(hwnd, message, wParam, lParam);
    case WM_SYSCOMMAND:
      return DefFrameProcW(hwnd, client, message, wParam, lParam);
    case WM_INITMENUPOPUP:
      // The menu bar prepares its popups once menus exist; system menus get nothing.
      return 0;
    case WM_DROPFILES:
      HandleDroppedFiles(hwnd, DroppedPaths(reinterpret_cast<HDROP>(wParam)));
      return 0;
    case WM_DRAWCLIPBOARD:
      State().clipboard.ClipboardChanged(message, wParam, lParam);
      return 0;
    case WM_CHANGECBCHAIN:
      State().clipboard.ChainChanged(message, reinterpret_cast<HWND>(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case kPostedCommandMessage:
      Utils::RunPostedCommand(lParam);
      return 0;
    case kStopRequestMessage:
      AnswerStopRequest(hwnd);
      return 0;
    default:
      return DefFrameProcW(hwnd, client, message, wParam, lParam);
  }
}

void InstallMainFrameMethods() {
  DefineMethod(kClassQKMainWindow, kMsg_MWinMakeWindow, MakeMainFrame);
}

}  // namespace ui::framework
