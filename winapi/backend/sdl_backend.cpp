// The SDL back end: every top-level window of the thread that opened the display is a real
// window; its pixel buffer, the layer's own frame, caption and menu bar included, is copied to
// the screen after drawing, and SDL's mouse, keyboard and window events become the layer's
// input and window changes. The windows are borderless: the layer draws the frame, and its
// hit test tells the window manager where the caption and the sizing edges are.
#include <SDL.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "winapi/backend/backend.h"
#include "winapi/backend/input_router.h"
#include "winapi/backend/sdl_audio.h"
#if QUILL_WINAPI_X11
#include "winapi/backend/x11_lost_display.h"
#include "winapi/backend/x11_lost_wakeups.h"
#include "winapi/backend/x11_window_manager.h"
#endif
#include "winapi/clipboard.h"
#include "winapi/shell_drop.h"
#include "winapi/detail/cursor.h"
#include "winapi/detail/rect.h"
#include "winapi/detail/state.h"
#include "winapi/detail/text.h"
#include "winapi/detail/window_internal.h"

namespace winapi::backend {

namespace {

using winapi::detail::FindWindowObject;

int VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  switch (key) {
#define SDL_KEY(sdl, vk) \
  case sdl: return vk;
#include "winapi/backend/sdl_keys.def"
#undef SDL_KEY
    default: return 0;
  }
}

// Popup menus and drop-down lists: topmost tool windows without a caption. They float above
// the others and never take the activation.
bool MenuLike(const winapi::detail::Window& w) {
  constexpr DWORD kMenuLike = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  return (w.style & WS_POPUP) && (w.exStyle & kMenuLike) == kMenuLike && (w.style & WS_CAPTION) != WS_CAPTION;
}

SDL_SystemCursor SystemCursorOf(WORD id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(DWORD thread) : thread_(thread) { wakeEvent_ = SDL_RegisterEvents(1); }
  ~SdlBackend() override {
    for (auto& [h, c] : cursors_) SDL_FreeCursor(c);
    for (auto& [h, w] : windows_) SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  const char* Name() const override { return "sdl"; }
  std::uint64_t NowMs() override { return SDL_GetTicks64(); }
  bool OwnsEventsOf(DWORD thread) override { return thread == thread_; }

  SIZE ScreenSize() override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return SIZE{1024, 768};
    return SIZE{mode.w, mode.h};
  }

  void Wake(DWORD thread) override {
    if (thread != thread_ || wakeEvent_ == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  void WaitForEvents(std::uint64_t deadline) override {
    const std::uint64_t now = NowMs();
    int timeout = -1;
    if (deadline != kNoDeadline) timeout = deadline <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(deadline - now, 0x7FFFFFFF));
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout) == 1) Handle(e);
    PollEvents();
  }

  void PollEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1) Handle(e);
    FollowTheManager();
  }

  void TopLevelCreated(HWND hwnd) override {
    if (GetCurrentThreadId() != thread_) return;
    auto w = FindWindowObject(hwnd);
    if (!w) return;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (w->style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    // SDL refuses a window that is both a popup menu and a utility window.
    if (MenuLike(*w)) {
      flags |= SDL_WINDOW_POPUP_MENU;
    } else if (w->exStyle & WS_EX_TOOLWINDOW) {
      flags |= SDL_WINDOW_UTILITY;
    }
    if (w->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    const RECT& r = w->rect;
    SDL_Window* sw = SDL_CreateWindow(winapi::detail::Utf16ToUtf8(w->text).c_str(), r.left, r.top,
                                      std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top), flags);
    if (sw == nullptr) return;
    windows_[hwnd] = sw;
    byId_[SDL_GetWindowID(sw)] = hwnd;
    SDL_SetWindowHitTest(sw, &SdlBackend::HitTest, this);
  }

  void TopLevelDestroyed(HWND hwnd) override {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    unsettled_.erase(hwnd);
    NoteKeyboardLeaving(it->second);
    byId_.erase(SDL_GetWindowID(it->second));
    SDL_DestroyWindow(it->second);
    windows_.erase(it);
    HandKeyboardToActive(hwnd);
  }

  void TopLevelShown(HWND hwnd, bool visible) override {
    SDL_Window* sw = Find(hwnd);
    if (sw == nullptr) return;
    if (visible) {
      MarkTransient(hwnd, sw);
      SDL_ShowWindow(sw);
      if (auto w = FindWindowObject(hwnd)) TopLevelPlaced(hwnd, w->rect);
      Present(hwnd);
      if (GetActiveWindow() == hwnd) TopLevelActivated(hwnd);
    } else {
      NoteKeyboardLeaving(sw);
      SDL_HideWindow(sw);
      HandKeyboardToActive(hwnd);
    }
  }

  // The display's keyboard follows the window the program activates while the program holds
  // it (one of its windows has it, or had it until that window went): without a window
  // manager nothing else hands it on, e.g. back to a dialog when the alert over it closes.
  // Another program's keyboard is never taken.
  void TopLevelActivated(HWND hwnd) override {
    if (GetCurrentThreadId() != thread_ || followingDisplay_) return;
    SDL_Window* sw = Find(hwnd);
    if (sw == nullptr || !(SDL_GetWindowFlags(sw) & SDL_WINDOW_SHOWN)) return;
    SDL_Window* focused = SDL_GetKeyboardFocus();
    const bool holds = focused != nullptr || keyboardLeftWithWindow_;
    keyboardLeftWithWindow_ = false;
    if (holds && focused != sw) SDL_SetWindowInputFocus(sw);
  }

  void TopLevelPlaced(HWND hwnd, const RECT& window) override {
    SDL_Window* sw = Find(hwnd);
    // A hidden window is placed when it shows: X does not keep a place given before mapping.
    if (sw == nullptr || !(SDL_GetWindowFlags(sw) & SDL_WINDOW_SHOWN)) return;
    placing_ = true;
    SDL_SetWindowPosition(sw, window.left, window.top);
    SDL_SetWindowSize(sw, std::max<LONG>(1, window.right - window.left), std::max<LONG>(1, window.bottom - window.top));
    placing_ = false;
    unsettled_.insert(hwnd);  // a window manager may have placed it otherwise
  }

  void TopLevelTitle(HWND hwnd) override {
    SDL_Window* sw = Find(hwnd);
    auto w = FindWindowObject(hwnd);
    if (sw != nullptr && w) SDL_SetWindowTitle(sw, winapi::detail::Utf16ToUtf8(w->text).c_str());
  }

  // Shown only where the display's window manager composites; elsewhere the window stays opaque.
  void TopLevelOpacity(HWND hwnd, BYTE alpha) override {
    if (SDL_Window* sw = Find(hwnd)) SDL_SetWindowOpacity(sw, alpha / 255.0f);
  }

  void Present(HWND hwnd) override {
    SDL_Window* sw = Find(hwnd);
    if (sw == nullptr) return;
    POINT origin{};
    cairo_surface_t* surface = winapi::detail::SurfaceOf(hwnd, &origin);
    SDL_Surface* screen = SDL_GetWindowSurface(sw);
    if (surface == nullptr || screen == nullptr) return;
    cairo_surface_flush(surface);
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
        cairo_image_surface_get_height(surface), 32, cairo_image_surface_get_stride(surface), SDL_PIXELFORMAT_RGB888);
    if (pixels == nullptr) return;
    SDL_BlitSurface(pixels, nullptr, screen, nullptr);
    SDL_FreeSurface(pixels);
    SDL_UpdateWindowSurface(sw);
  }

  void CursorChanged(HCURSOR cursor) override {
    if (GetCurrentThreadId() != thread_) return;
    auto c = winapi::detail::FindObject<winapi::detail::Cursor>(cursor, winapi::detail::Kind::Cursor);
    if (!c) return;
    SDL_Cursor*& made = cursors_[cursor];
    if (made == nullptr) {
      if (c->image != nullptr) {
        cairo_surface_flush(c->image);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            cairo_image_surface_get_data(c->image), cairo_image_surface_get_width(c->image),
            cairo_image_surface_get_height(c->image), 32, cairo_image_surface_get_stride(c->image),
            SDL_PIXELFORMAT_ARGB8888);
        if (s != nullptr) {
          made = SDL_CreateColorCursor(s, c->hotspot.x, c->hotspot.y);
          SDL_FreeSurface(s);
        }
      } else {
        made = SDL_CreateSystemCursor(SystemCursorOf(c->systemId));
      }
    }
    if (made != nullptr) SDL_SetCursor(made);
  }

  void CaptureChanged(bool captured) override {
    if (GetCurrentThreadId() == thread_) SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
  }

  std::string ClipboardText() override {
    char* text = SDL_GetClipboardText();
    std::string out = text != nullptr ? text : "";
    SDL_free(text);
    return out;
  }
  void SetClipboardText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
  void PlayWave(const std::optional<WaveData>& wave) override { audio_.Play(wave); }

 private:
  // An owned window (a dialog, an alert, a palette) is transient for its owner's top-level
  // window: a window manager keeps it above the owner at the size it asks for, instead of
  // treating it as a main window of its own (which some show full screen).
  void MarkTransient(HWND hwnd, SDL_Window* sw) {
    auto w = FindWindowObject(hwnd);
    if (!w || w->owner == nullptr || MenuLike(*w)) return;
    HWND owner = w->owner;
    for (auto o = FindWindowObject(owner); o && o->parent != nullptr && o->parent != GetDesktopWindow();
         o = FindWindowObject(owner))
      owner = o->parent;
    if (SDL_Window* ownerWindow = Find(owner); ownerWindow != nullptr && ownerWindow != sw)
      SDL_SetWindowModalFor(sw, ownerWindow);
#if QUILL_WINAPI_X11
    // Palettes keep the utility type SDL gave them; dialogs and alerts say what they are.
    if (!(w->exStyle & WS_EX_TOOLWINDOW)) MarkAsDialog(sw);
#endif
  }

  // A window manager has the last word on where a top-level window lies and how large it is
  // (it may keep a maximised frame inside the screen, or size a main window itself), and SDL
  // does not report every such change. After the program placed a window, or the display
  // moved or sized it, the window takes the rectangle the manager gave it, without asking its
  // procedure again; placing it there also gives SDL that rectangle, so that SDL draws the
  // window's pixels at its true size. Without a manager the program's rectangle stands.
  void FollowTheManager() {
#if QUILL_WINAPI_X11
    std::set<HWND> unsettled;
    unsettled.swap(unsettled_);  // windows placed meanwhile are read at the next turn
    for (const HWND hwnd : unsettled) {
      SDL_Window* sw = Find(hwnd);
      auto w = FindWindowObject(hwnd);
      RECT given{};
      if (sw == nullptr || !w || !(SDL_GetWindowFlags(sw) & SDL_WINDOW_SHOWN) || !ManagedWindowRect(sw, &given) ||
          EqualRect(&given, &w->rect))
        continue;
      SetWindowPos(hwnd, nullptr, given.left, given.top, given.right - given.left, given.bottom - given.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
      UpdateWindow(hwnd);
      Present(hwnd);
    }
#else
    unsettled_.clear();
#endif
  }

  void NoteKeyboardLeaving(SDL_Window* sw) {
    if (SDL_GetKeyboardFocus() == sw) keyboardLeftWithWindow_ = true;
  }

  // A window that had the keyboard went while another one stays active (a popup menu, which
  // SDL gives the keyboard when no window manager runs, closing over the frame): the active
  // window takes the keyboard back at once, as no activation will hand it on.
  void HandKeyboardToActive(HWND gone) {
    const HWND active = GetActiveWindow();
    if (!keyboardLeftWithWindow_ || active == nullptr || active == gone) return;
    SDL_Window* sw = Find(active);
    if (sw == nullptr || !(SDL_GetWindowFlags(sw) & SDL_WINDOW_SHOWN)) return;
    keyboardLeftWithWindow_ = false;
    SDL_SetWindowInputFocus(sw);
  }

  SdlAudio audio_;
  SDL_Window* Find(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second;
  }

  HWND WindowOf(Uint32 id) {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

  // SDL's positions are relative to the whole window, frame included.
  static POINT OnScreen(HWND hwnd, int x, int y) {
    auto w = FindWindowObject(hwnd);
    return w ? POINT{w->rect.left + x, w->rect.top + y} : POINT{x, y};
  }

  void MoveTo(HWND hwnd, int x, int y) { winapi::input::MouseMoveTo(OnScreen(hwnd, x, y)); }

  // The window manager moves and sizes the borderless windows where the layer's hit test
  // finds the caption and the sizing edges.
  static SDL_HitTestResult HitTest(SDL_Window* sw, const SDL_Point* at, void* self) {
    const HWND hwnd = static_cast<SdlBackend*>(self)->WindowOf(SDL_GetWindowID(sw));
    if (hwnd == nullptr) return SDL_HITTEST_NORMAL;
    const POINT p = OnScreen(hwnd, at->x, at->y);
    switch (SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)))) {
      case HTCAPTION: return SDL_HITTEST_DRAGGABLE;
      case HTTOPLEFT: return SDL_HITTEST_RESIZE_TOPLEFT;
      case HTTOP: return SDL_HITTEST_RESIZE_TOP;
      case HTTOPRIGHT: return SDL_HITTEST_RESIZE_TOPRIGHT;
      case HTRIGHT: return SDL_HITTEST_RESIZE_RIGHT;
      case HTBOTTOMRIGHT: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
      case HTBOTTOM: return SDL_HITTEST_RESIZE_BOTTOM;
      case HTBOTTOMLEFT: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
      case HTLEFT: return SDL_HITTEST_RESIZE_LEFT;
      default: return SDL_HITTEST_NORMAL;
    }
  }

  // SDL tells no drop point: the drop lands where the mouse is, over the window it names.
  void DropAtMouse(HWND hwnd) {
    SDL_Window* window = Find(hwnd);
    if (window == nullptr || dropped_.empty()) return;
    int mouseX = 0, mouseY = 0, windowX = 0, windowY = 0;
    SDL_GetGlobalMouseState(&mouseX, &mouseY);
    SDL_GetWindowPosition(window, &windowX, &windowY);
    POINT p{mouseX - windowX, mouseY - windowY};
    ClientToScreen(hwnd, &p);
    winapi::input::DropFiles(p, dropped_, hwnd);
  }

  void HandleWindowEvent(const SDL_WindowEvent& e) {
    const HWND hwnd = WindowOf(e.windowID);
    auto w = FindWindowObject(hwnd);
    if (!w) return;
    switch (e.event) {
      case SDL_WINDOWEVENT_SHOWN: unsettled_.insert(hwnd); break;
      case SDL_WINDOWEVENT_CLOSE: SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case SDL_WINDOWEVENT_EXPOSED: {
        // Newly shown, X may still keep the place the window had when it was made.
        int x = 0, y = 0;
        SDL_GetWindowPosition(Find(hwnd), &x, &y);
        if (x != w->rect.left || y != w->rect.top) TopLevelPlaced(hwnd, w->rect);
        Present(hwnd);
        break;
      }
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        // A popup menu or drop-down list that the display focuses leaves the activation where it
        // is, and so does a window disabled under a modal one: the display may focus it (without
        // a window manager the focus follows the pointer), but the modal window keeps the
        // keyboard and its place above.
        if (GetActiveWindow() != hwnd && !MenuLike(*w) && IsWindowEnabled(hwnd)) {
          // The display moved its keyboard itself: nothing to hand on.
          followingDisplay_ = true;
          SetActiveWindow(hwnd);
          followingDisplay_ = false;
        }
        break;
      case SDL_WINDOWEVENT_MOVED:
        if (!placing_) {
          // The user moved the window: the procedure may adjust the proposed place first.
          RECT r = w->rect;
          winapi::detail::ShiftRect(r, e.data1 - r.left, e.data2 - r.top);
          SendMessageW(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
          SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        unsettled_.insert(hwnd);
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (!placing_) {
          // The user sized the window: tracking limits and the procedure's adjustment apply.
          constexpr WPARAM kBottomRightEdge = 8;
          const MINMAXINFO mm = winapi::detail::QueryMinMax(hwnd);
          w = FindWindowObject(hwnd);
          if (!w) return;
          RECT r{w->rect.left, w->rect.top, w->rect.left + e.data1, w->rect.top + e.data2};
          r.right = r.left + std::clamp<LONG>(r.right - r.left, mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x);
          r.bottom = r.top + std::clamp<LONG>(r.bottom - r.top, mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y);
          SendMessageW(hwnd, WM_SIZING, kBottomRightEdge, reinterpret_cast<LPARAM>(&r));
          SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
          UpdateWindow(hwnd);
          Present(hwnd);
        }
        unsettled_.insert(hwnd);
        break;
      case SDL_WINDOWEVENT_LEAVE:
        // Off every window of the program: leave tracking ends.
        winapi::input::MouseMoveTo(POINT{-32000, -32000});
        break;
      default: break;
    }
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
      case SDL_MOUSEMOTION:
        if (HWND h = WindowOf(e.motion.windowID)) MoveTo(h, e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (HWND h = WindowOf(e.button.windowID)) {
          MoveTo(h, e.button.x, e.button.y);
          const auto button = e.button.button == SDL_BUTTON_RIGHT    ? winapi::input::Button::Right
                              : e.button.button == SDL_BUTTON_MIDDLE ? winapi::input::Button::Middle
                                                                     : winapi::input::Button::Left;
          if (e.button.button <= SDL_BUTTON_RIGHT) winapi::input::MouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.y != 0) winapi::input::MouseWheel(e.wheel.y * WHEEL_DELTA, false);
        if (e.wheel.x != 0) winapi::input::MouseWheel(e.wheel.x * WHEEL_DELTA, true);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (const int vk = VirtualKeyOf(e.key.keysym.sym)) winapi::input::Key(vk, e.type == SDL_KEYDOWN);
        break;
      case SDL_KEYMAPCHANGED: winapi::input::KeyboardLayoutChanged(); break;
      case SDL_CLIPBOARDUPDATE: winapi::detail::OutsideClipboardChanged(); break;
      // Files of one drop arrive one by one between its begin and complete events.
      case SDL_DROPBEGIN: dropped_.clear(); break;
      case SDL_DROPFILE:
      case SDL_DROPTEXT:
        if (e.drop.file != nullptr && e.type == SDL_DROPFILE) dropped_.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
        break;
      case SDL_DROPCOMPLETE:
        if (HWND h = WindowOf(e.drop.windowID)) DropAtMouse(h);
        dropped_.clear();
        break;
      default: break;
    }
  }

  DWORD thread_;
  Uint32 wakeEvent_;
  bool placing_ = false;
  // A window of the program that had the display's keyboard was hidden or destroyed, and no
  // other one was activated since.
  bool keyboardLeftWithWindow_ = false;
  bool followingDisplay_ = false;  // activating the window the display gave its keyboard to
  std::set<HWND> unsettled_;       // placed or moved since the manager's rectangle was last read
  std::map<HWND, SDL_Window*> windows_;
  std::map<Uint32, HWND> byId_;
  std::map<HCURSOR, SDL_Cursor*> cursors_;
  std::vector<std::string> dropped_;
};

// Where no display answers, SDL falls back to video drivers that show nothing (off-screen,
// dummy): the program would then run on with windows no one can see, and later starts would
// hand their files to it. Such a driver counts only when the user named it (SDL_VIDEODRIVER).
bool ShowsWindowsToTheUser() {
  static constexpr const char* kDriversShowingNothing[] = {"offscreen", "dummy"};
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const char* named = SDL_getenv("SDL_VIDEODRIVER");
  if (named != nullptr && SDL_strcasecmp(named, driver) == 0) return true;
  return std::none_of(std::begin(kDriversShowingNothing), std::end(kDriversShowingNothing),
                      [&](const char* hidden) { return SDL_strcasecmp(hidden, driver) == 0; });
}

}  // namespace

std::unique_ptr<Backend> MakeSdl() {
#if QUILL_WINAPI_X11
  // Before the video driver starts: the X driver remembers the handler it finds and puts it
  // back when it ends, just before closing the connection that may still hold a lost wake-up.
  TolerateLostWakeups();
  EndWhenTheDisplayIsLost();
#endif
  // SDL would turn SIGINT and SIGTERM into a quit event that nothing here reads, swallowing
  // them; the program answers its stop signals itself, and other callers keep the default.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  if (!ShowsWindowsToTheUser()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlBackend>(GetCurrentThreadId());
}

}  // namespace winapi::backend
