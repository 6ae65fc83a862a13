// The window layer's process-wide state: the handle table, window classes, windows, the
// message queue of every thread, and the desktop's input state (active window, focus, capture,
// key state, mouse tracking). One State object holds it all so that tests can reset it.
//
// Locking: State::mutex (recursive) guards every queue's posted, input and sent messages and
// quit flag, which other threads touch, and every change to the handle table. Looking a handle
// up (FindObject) takes only the table's own short lock, which every change also takes, so the
// many look-ups of one operation never wait on the queues; a borrowed Peek needs State::mutex. Timers, the window tree and a
// window's own fields belong to the window's thread, as in Windows. No window procedure runs
// with the mutex held; of the back end, only Wake is called under it.
#pragma once

#include <cairo.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "winapi/user.h"

namespace winapi::detail {

enum class Kind : std::uint8_t {
  Window = 1, DeviceContext, Brush, Bitmap, Cursor, Accelerator, Resource, Pen, Font, Region, Memory, Menu, ImageList
};

struct Object {
  virtual ~Object() = default;
};

// Handle numbers: (generation << 20) | slot, slot >= 16; never 0, never a small constant such as
// HWND_BOTTOM, always below 2^31.
// Add, Remove and RemoveKind are called with State::mutex held; Find from any thread with or
// without it. The table's own lock is held only for the few instructions of a look-up or a
// change (objects are released after it is let go, so their destructors may look handles up).
class HandleTable {
 public:
  std::uint32_t Add(Kind kind, std::shared_ptr<Object> object);
  std::shared_ptr<Object> Find(std::uint32_t handle, Kind kind) const;
  // The same object, borrowed: valid while State::mutex stays held.
  Object* Peek(std::uint32_t handle, Kind kind) const;
  void Remove(std::uint32_t handle);
  void RemoveKind(Kind kind);

 private:
  class Guard {
   public:
    explicit Guard(std::atomic<bool>& busy);
    ~Guard() { busy_.store(false, std::memory_order_release); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    std::atomic<bool>& busy_;
  };
  mutable std::atomic<bool> busy_{false};

  struct Entry {
    Kind kind{};
    std::uint16_t generation = 0;
    std::shared_ptr<Object> object;
  };
  // The entry of a live handle of that kind, else null.
  const Entry* Locate(std::uint32_t handle, Kind kind) const;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
};

template <class H>
std::uint32_t HandleNumber(H handle) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}
template <class H>
H MakeHandle(std::uint32_t number) {
  return reinterpret_cast<H>(static_cast<std::uintptr_t>(number));
}

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classSlots = 0;
  int windowSlots = 0;
  int classExtraBytes = 0;
  int windowExtraBytes = 0;
  std::vector<LONG_PTR> classExtra;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCWSTR menuName = nullptr;
  std::u16string menuNameText;
  int windowCount = 0;
};

enum class ShowState { Normal, Minimized, Maximized };

struct WindowScrollBars;  // winapi/controls/scroll_state.h

struct Window : Object {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // the desktop for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, index 0 on top
  RECT rect{};                 // window rectangle in the parent's client coordinates
  RECT frame{};                // non-client insets: left, top, right, bottom
  std::u16string text;
  std::vector<LONG_PTR> extra;
  LONG_PTR userData = 0;
  UINT_PTR id = 0;  // child identifier, or the menu of a top-level window
  HINSTANCE instance = nullptr;
  std::map<std::u16string, HANDLE> props;
  DWORD thread = 0;
  ShowState show = ShowState::Normal;
  RECT normalRect{};  // rectangle to restore to from minimised or maximised
  POINT minPosition{-1, -1};
  bool created = false;
  bool needSize = false;  // overlapped windows hear WM_SIZE and WM_MOVE at their first showing
  bool destroying = false;
  cairo_region_t* update = nullptr;  // client coordinates; null when valid
  bool eraseNeeded = false;
  bool frameDirty = false;  // the non-client area waits for WM_NCPAINT
  bool frameActive = false;  // the caption is drawn active (the last WM_NCACTIVATE)
  cairo_surface_t* surface = nullptr;  // top-level windows: the whole window's pixels
  HDC ownDC = nullptr;                 // classes with CS_OWNDC: the one device context
  std::shared_ptr<WindowScrollBars> scrollBars;  // the window's own bars, once a call touched them
  // Layered windows (WS_EX_LAYERED): how the window is blended over what lies beneath.
  BYTE layeredAlpha = 255;
  COLORREF layeredKey = 0;
  DWORD layeredFlags = 0;  // LWA_ bits given to SetLayeredWindowAttributes; 0 until then
  ~Window() override;
};

struct ThreadQueue;
struct SentMessage {
  ThreadQueue* from = nullptr;
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  std::uint64_t due;
  TIMERPROC proc;
};

struct ThreadQueue {
  DWORD thread = 0;
  std::condition_variable_any wake;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::deque<SentMessage*> sent;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  BYTE keyState[256] = {};
  // QS_ bits of what arrived since the queue was last looked at (GetMessage, PeekMessage):
  // a wait for input wakes for new input only, as in Windows.
  DWORD arrived = 0;
};

struct MouseTracking {
  HWND hwnd = nullptr;
  DWORD flags = 0;
  DWORD hoverTime = 0;
  std::uint64_t hoverStart = 0;
  POINT hoverPoint{};
};

struct DesktopInput {
  HWND active = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  POINT cursorPos{};
  HWND mouseWindow = nullptr;  // window under the mouse at the last move
  LRESULT mouseHit = 0;
  BYTE asyncKeys[256] = {};
  MouseTracking tracking;
  // Last button press, for double clicks.
  UINT lastClickMessage = 0;
  HWND lastClickWindow = nullptr;
  std::uint64_t lastClickTime = 0;
  POINT lastClickPos{};
  bool altAlone = false;  // Alt went down with no other key since: its release opens the menu bar
  // The caption button pressed (HTCLOSE, HTMINBUTTON, HTMAXBUTTON) and its window: a release
  // over the same button acts.
  LRESULT captionButton = 0;
  HWND captionButtonWindow = nullptr;
};

// What an MDI client window keeps: its Window menu and first child id, its children in
// creation order (their ids follow it), the active one, the frame's own title.
struct MdiClient {
  HMENU windowMenu = nullptr;
  UINT firstChild = 0;
  std::vector<HWND> children;
  HWND active = nullptr;
  std::u16string frameTitle;
  bool barButtons = false;    // the maximised child's items are on the frame's menu bar
  bool listSeparator = false;  // the window list put a separator in the Window menu
  bool settingTitle = false;
  int placed = 0;              // default places handed out
  DWORD scrollStyles = 0;      // WS_HSCROLL / WS_VSCROLL it was made with: the bars it may show
};

struct State {
  std::recursive_mutex mutex;
  HandleTable handles;
  std::map<std::u16string, std::shared_ptr<WindowClass>> classes;  // folded name
  ATOM nextAtom = 0xC000;
  std::unordered_map<DWORD, ThreadQueue*> queues;
  std::uint32_t nextThreadId = 1;
  UINT_PTR nextTimerId = 1;
  HWND desktop = nullptr;
  DesktopInput input;
  std::map<HWND, MdiClient> mdiClients;
  std::map<HWND, HMENU> systemMenus;
  // The folder of the last file chosen in an open or save dialog: where the next dialog that
  // names no folder of its own starts.
  std::string lastFileFolder;
};

State& GetState();

// Lookups (take the mutex briefly). Null when the handle is not of that kind.
std::shared_ptr<Window> FindWindowObject(HWND hwnd);
// The window of a handle, borrowed, for walks over many windows made with the mutex held
// (one lock for the walk instead of one per window). Null when the handle is not a window.
Window* PeekWindowLocked(HWND hwnd);
template <class T>
std::shared_ptr<T> FindObject(void* handle, Kind kind) {
  return std::static_pointer_cast<T>(GetState().handles.Find(HandleNumber(handle), kind));
}
std::uint32_t AddObject(Kind kind, std::shared_ptr<Object> object);
void RemoveObject(void* handle);

// The calling thread's queue, made on first use.
ThreadQueue& CurrentQueue();
// The queue of a thread, or null; call with the mutex held.
ThreadQueue* QueueOfThread(DWORD thread);

// Posting into a queue; call with the mutex held. Wakes the queue's thread.
void PostLocked(ThreadQueue& queue, const MSG& msg);
void PostInputLocked(ThreadQueue& queue, const MSG& msg);
// The QS_ input bit of a mouse or key message (0 for others).
DWORD QueueBitsOf(UINT message);

// Window helpers used across the layer (owner thread).
bool IsTopLevel(const Window& w);
HWND TopLevelOf(HWND hwnd);
POINT ClientOriginOnScreen(const Window& w);
RECT ClientRectOf(const Window& w);  // (0, 0, width, height)
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);
// The non-client insets that leave `client` inside `window` (never negative).
RECT InsetsOfClient(const RECT& window, const RECT& client);
// WM_NCCALCSIZE (wParam FALSE) over the window's rectangle; the answer becomes its frame
// insets. False when the window did not survive it.
bool AskClientArea(HWND hwnd);
bool IsVisibleChain(HWND hwnd);
void ForEachWindowOfThread(DWORD thread, const std::function<void(Window&)>& visit);
// The first window of that walk's part under `root` (the root and its descendants; all of it
// for the desktop) that `wanted` accepts; null when none does or the desktop's tree does not
// hold the root. The windows are looked at with the mutex held: `wanted` changes none.
HWND FirstWindowOfThreadUnder(HWND root, DWORD thread,
                              const std::function<bool(const Window&)>& wanted);

// Sends a message to a window from the window layer itself (same thread or across threads).
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Desktop input and activation, used by windows, input and the back ends.
void ActivateWindow(HWND hwnd, WORD how);
void ForgetWindowInInput(HWND hwnd);
void ResetInputState();

// Paint bookkeeping used by window position code.
// Children: 0 none, 1 unless the window clips its children, 2 all.
void InvalidateClientRegion(HWND hwnd, const RECT* rect, bool erase, int children);
// A top-level window's pixels follow its size. They are made when first drawn into or read
// (SurfaceOf), white; made pixels are made again at the new size, keeping what they held.
void MakeSurface(Window& w);
void ResizeSurface(Window& w);
// The non-client area (frame, caption, menu bar, scroll bars): marked for WM_NCPAINT, and
// painted now when it is marked and the window shows.
void InvalidateFrame(HWND hwnd);
void PaintFrameNow(HWND hwnd);

// Timers and queues forget a destroyed window.
void RemoveWindowFromQueues(HWND hwnd);

// Resets everything: every window destroyed without messages, classes unregistered, queues
// emptied, input state cleared.
void ResetState();

}  // namespace winapi::detail
