/*
 * Opens, lays out, paints and closes the MDI child windows that show one glyph's outline. An
 * OutlineWindow state hangs off the framework's window object by a pointer, and a process-wide map
 * finds the same state from the window handle. Opening runs through OpenOutlineWindowIn, which has
 * the framework make the window, stores the state and then calls Build; freeing the object deletes
 * the state. Sizes flow from HasResized through Resized to the view, the frames and the scroll
 * bars, while FollowScroll carries scrolling back to the view. InstallOutlineWindowMethods has to
 * run before the first window is made.
 */
#include "app/outline/view_scrolling.h"
#include "app/outline/outline_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "app/documents/document_view.h"
#include "app/documents/document_window.h"
#include "app/outline/duplicate_commands.h"
#include "app/outline/info_view_object.h"
#include "app/outline/lock_view.h"
#include "app/outline/outline_menus.h"
#include "app/outline/outline_view_object.h"
#include "app/outline/outline_clipboard.h"
#include "app/outline/hint_menu.h"
#include "app/outline/point_menu.h"
#include "app/outline/view_commands.h"
#include "app/outline/outline_window_layout.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/document_window_proc.h"
#include "ui/framework/windows/mdi_child_placement.h"
#include "ui/framework/windows/mdi_client.h"
#include "ui/framework/windows/window.h"
#include "winapi/gdi.h"
#include "winapi/mdi.h"
#include "winapi/user.h"

namespace fw = ui::framework;

namespace {

// OutlineWin's fields after the framework window's: the window's state (pointer-sized).
constexpr int32_t kStateOffset = fw::kWindowSize;
// The object carries just the pointer; the state itself is a C++ object that
// OutlineWindowMethods::Free deletes.
constexpr int32_t kOutlineWinSize = kStateOffset + static_cast<int32_t>(sizeof(OutlineWindow*));

constexpr uint16_t kInfoAutosizing = fw::kSizeWidth | fw::kSizeBottomMargin;  // 18
// In 16.16 this is 65,536,000, so even the full width of 2000 units stays well inside 32 bits.
constexpr int kFrameReach = 1000;  // the view's frame: -1000..1000 units on both axes

// State shared by all outline windows. An entry enters the map in OpenOutlineWindowIn and leaves
// it in the destructor of OutlineWindow, so a handle found here leads to a live state.
struct OutlineWindows {
  std::map<HWND, OutlineWindow*> open;
  fw::CascadeState cascade;  // the outline windows' cascade
  HWND client = nullptr;     // the MDI client of the window being made
};
OutlineWindows& Windows() {
  static OutlineWindows windows;
  return windows;
}

// Widens byte by byte, so the text must be Latin-1 and not UTF-8. The unsigned loop variable
// matters: 0xE9 becomes U+00E9, where a signed char would extend to 0xFFE9.
std::u16string Latin1(std::string_view s) {
  std::u16string out;
  for (unsigned char c : s) out.push_back(c);
  return out;
}

// The Unicode value of a glyph: its tag, else the one its "uniXXXX" name gives, else -1.
int32_t GlyphUnicode(ObjRef character, const std::string& name) {
  if (TagKnown(character, kTagUnicode)) return TagLong(character, kTagUnicode);
  // "uni0041" has seven characters and its digits read as hex 0x41, giving 65. With "uni00G1" the
  // conversion stops at the G, short of the end of the name, and the result is -1.
  if (name.size() == 7 && name.compare(0, 3, "uni") == 0) {
    char* end = nullptr;
    const long value = std::strtol(name.c_str() + 3, &end, 16);
    if (end == name.c_str() + 7) return static_cast<int32_t>(value);
  }
  return -1;
}

// The application fact "KeyViewType" with the name of the kind of key view.
void PostKeyViewType(std::string_view type) {
  // The callback is optional; with none installed the fact is dropped.
  if (const auto& post = CurrentNotificationServices().post_key_view_type) post(type);
}

// Copied bytewise because the field lies in the object's raw data, at an offset that need not suit
// a pointer's alignment.
void StoreState(ObjRef window, OutlineWindow* state) { std::memcpy(HandleData(window) + kStateOffset, &state, sizeof state); }

// A frame in window client pixels (Y down) as a view frame (16.16, Y up) in a client of the height.
Rect ViewFrameOf(const Rect& pixels, int height) {
  // The top field of the result takes the lower edge, as Y now grows upward. In a client 400 high,
  // pixels 10 to 30 from the top become 370 to 390 from the bottom.
  return {pixels.left << 16, (height - pixels.bottom) << 16, pixels.right << 16, (height - pixels.top) << 16};
}

// The framework's own method, for an override that must still run it.
Method Inherited(MessageId message) { return LookupMethod(kClassQKWindow, message); }

}  // namespace

// The methods of OutlineWin.
struct OutlineWindowMethods {
  static intptr_t MakeWindow(uint32_t self, MessageArgs) {
    // OpenOutlineWindowIn leaves its client here for the length of the creation, since this
    // message brings no client of its own.
    HWND client = Windows().client != nullptr ? Windows().client : fw::MDIClientWindowHandle();
    if (client == nullptr) Failure(kErrNotEnoughMemory, 0);
    // The window being made is not in the map yet, so the count of open ones serves as its
    // zero-based place in the cascade.
    const int index = OutlineWindow::OpenCount();
    // The proposed size follows the main frame's client area (the MDI client's without a frame).
    RECT main{};
    HWND frame = fw::MainFrameWindowHandle();
    GetClientRect(frame != nullptr ? frame : client, &main);
    const ClientSize size = ProposedOutlineClient(main.right - main.left, main.bottom - main.top);
    RECT outer{0, 0, size.width, size.height};
    // Grows the client size to the outer size. The left and top edges turn negative, which is why
    // the width and height below are taken as differences.
    AdjustWindowRect(&outer, kOutlineWindowStyle, FALSE);
    // The window opens inside the MDI client's area below the caption's height: the frame's
    // client area also holds the frame's own bars, so its height alone would reach below.
    const int top = GetSystemMetrics(SM_CYCAPTION);
    RECT area{};
    GetClientRect(client, &area);
    RECT smallest{0, 0, kOutlineMinClientWidth, kOutlineMinClientHeight};
    AdjustWindowRect(&smallest, kOutlineWindowStyle, FALSE);
    // The minimum wins over the available area. With an outer height of 500, an area of 400 and a
    // caption of 23, the window gets 377; were the area 150, the 127 left over would be raised to
    // the smallest outer height.
    const int height = std::max<int>(std::min<int>(outer.bottom - outer.top, area.bottom - top),
                                     smallest.bottom - smallest.top);
    HWND hwnd = fw::CreateDocumentChild(client, self, u"OUTLINEWIN", 0, top,
                                        outer.right - outer.left, height, kOutlineWindowStyle);
    fw::SetWindowFlags(self, kOutlineWindowFlags);
    fw::ArrangeMDIChild(hwnd, fw::WindowKind::kOutline, index, Windows().cascade);
    return 0;
  }

  static intptr_t GetResizeLimits(uint32_t self, MessageArgs a) {
    HWND hwnd = reinterpret_cast<HWND>(Send(self, kMsg_MWinGetWindowHandle));
    // Either pointer may be null, and then that limit is not worked out. Both answers are outer
    // sizes in 16.16.
    if (auto* minimum = a.Ptr<FixedPoint>(0))
      *minimum = fw::OuterSizeOfClient(hwnd, kOutlineMinClientWidth, kOutlineMinClientHeight);
    if (auto* maximum = a.Ptr<FixedPoint>(1)) {
      RECT frame{};
      // Without a main frame the rectangle stays zero, and OutlineMaximumSize gets a zero frame
      // size along with the full-screen metrics.
      if (HWND main = fw::MainFrameWindowHandle()) GetWindowRect(main, &frame);
      const ClientSize size = OutlineMaximumSize(frame.right - frame.left, frame.bottom - frame.top,
                                                 GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
      *maximum = {size.width << 16, size.height << 16};
    }
    return 0;
  }

  static intptr_t HasResized(uint32_t self, MessageArgs a) {
    Inherited(kMsgMWinHasResized)(self, a);
    OutlineWindow* w = OutlineWindow::FromObject(self);
    // The framework can report a size before the state is stored or Build has made the view; Build
    // reads the client size itself, so nothing is lost by leaving here.
    if (w == nullptr || w->view_ == nullptr) return 0;
    RECT client{};
    GetClientRect(w->hwnd_, &client);
    // A minimised window has an empty client area. Skipping it keeps the last real size and spares
    // the view a layout at one pixel.
    if (client.right > 0 && client.bottom > 0) w->Resized(client.right, client.bottom);
    if (GetPref(kPrefFitAfterResize) != 0) w->view_->FitInWindow(true);
    return 0;
  }

  static intptr_t Close(uint32_t self, MessageArgs a) {
    // Must come before the inherited close, while the window still exists and has a placement to
    // remember.
    app::documents::RememberWindowPlacement(self, app::documents::kPlacementOutlineWindow);
    return Inherited(kMsgMWinClose)(self, a);
  }

  // The window's state goes after the framework has freed the views and the window.
  static intptr_t Free(uint32_t self, MessageArgs a) {
    OutlineWindow* w = OutlineWindow::FromObject(self);
    // Cleared first, so that messages sent while the framework tears the window down find no state
    // and leave early instead of reaching a half-freed one.
    StoreState(self, nullptr);
    if (w != nullptr && w->view_object_ != kNullObject) {
      // A view freed while key is no longer the key view; a failure here must not keep the
      // window from closing.
      TryWithFrame([&] { SetKeyView(w->view_object_, false); }, [](int16_t, int32_t) {});
      // The view object can outlive this state if someone else still holds a count on it, so its
      // pointer back is cut here.
      OutlineViewObjectDetach(w->view_object_);
    }
    // With no scroll view, SyncScrollBars and FollowScroll return at once should the teardown
    // still cause a zoom or a scroll.
    if (w != nullptr) w->scroll_ = kNullObject;
    StoreInstanceI32(self, fw::kWindowScrollViewOffset, 0);
    // The state is deleted on both paths: by the cleanup when the inherited free fails, and by the
    // line below when it succeeds.
    WithCleanupOnFailure([&] { Inherited(kMsgFree)(self, a); }, [&] { delete w; });
    delete w;
    return 0;
  }

  static intptr_t ParentTitle(uint32_t self, MessageArgs a) {
    if (OutlineWindow* w = OutlineWindow::FromObject(self)) w->SetParentTitle(a.Ptr<const char>(0));
    return 0;
  }

  static intptr_t Invalidate(uint32_t self, MessageArgs) {
    OutlineWindow* w = OutlineWindow::FromObject(self);
    if (w == nullptr) return 0;
    // Invalidating alone would copy the old picture again, because PaintView takes it from the
    // view's own screen; the redraw bit marks that screen as out of date.
    w->view_->SetStateBits(kViewRedraw);
    fw::ViewInvalidate(w->scroll_, nullptr);
    fw::ViewInvalidate(w->view_->InfoViewObject(), nullptr);
    return 0;
  }

  // Answers a message with no action; installed for the two key-edge messages so that the window
  // does nothing on them.
  static intptr_t Nothing(uint32_t, MessageArgs) { return 0; }
};

OutlineWindow::~OutlineWindow() {
  // From here FromHandle returns null for this window, and OutlineWinProc passes its remaining
  // messages straight to the framework.
  if (hwnd_ != nullptr) Windows().open.erase(hwnd_);
  // The view was built on the character, so it goes before the count on the character is given
  // back.
  view_.reset();
  Release(character_);
}

int OutlineWindow::OpenCount() { return static_cast<int>(Windows().open.size()); }

OutlineWindow* OutlineWindow::FromHandle(HWND hwnd) {
  const auto it = Windows().open.find(hwnd);
  return it == Windows().open.end() ? nullptr : it->second;
}

OutlineWindow* OutlineWindow::FromObject(ObjRef window) {
  // The class is checked before the field is read, since a window of another class has no state
  // pointer at that offset. The result is also null once Free has cleared the field.
  if (window == kNullObject || !IsKindOf(window, kClassOutlineWin)) return nullptr;
  OutlineWindow* state = nullptr;
  std::memcpy(&state, HandleData(window) + kStateOffset, sizeof state);
  return state;
}

// Rebuilds the whole title from the parent's title, the glyph's name and its Unicode value, so it
// can be called again whenever the parent is renamed. A character without a font gets an empty
// name. Needs the view, which knows the character.
void OutlineWindow::SetParentTitle(std::string_view parent) {
  parent_title_ = std::string(parent);
  const ObjRef character = view_->Character();
  const ObjRef font = TagObject(character, kTagFont);
  const int32_t number = TagLong(character, kTagCharNum);
  const std::string name = font != kNullObject ? CharNameOrCode(font, number, true) : std::string();
  title_ = OutlineWindowTitle(parent, name, GlyphUnicode(character, name));
  if (object_ != kNullObject) {
    app::documents::SetWindowTitle(object_, title_);
  } else if (hwnd_ != nullptr) {
    SetWindowTextW(hwnd_, Latin1(title_).c_str());
  }
}

OutlineWindowFrames OutlineWindow::Frames() const {
  // Worked out afresh on each call from the stored client size and the info-bar bit, so both must
  // be up to date beforehand. Until the view exists the bar counts as shown.
  return LayOutOutlineWindow(width_, height_, GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL),
                             view_ == nullptr || (view_->State() & kViewInfoBar));
}

void OutlineWindow::ToggleInfoBar() {
  OutlineView& v = *view_;
  // The view's state bit is the record of whether the bar shows. It is flipped before anything
  // else because Frames, reached through Resized below, reads it.
  const bool showing = !(v.State() & kViewInfoBar);
  if (showing) {
    v.SetStateBits(kViewInfoBar);
  } else {
    v.ClearStateBits(kViewInfoBar);
  }
  if (lock_ != kNullObject) Send(lock_, kMsgSetInfoVisible, int32_t(showing));
  const ObjRef info = v.InfoViewObject();
  if (showing) {
    bar_.Show(true);
    // Showing adds one request and hiding removes one, so the two calls must stay paired across
    // toggles.
    v.Notifications().InfoRequestsAdd();
    const ObjRef content = static_cast<ObjRef>(Send(object_, kMsgMWinGetContentView));
    if (info != kNullObject && content != kNullObject) {
      fw::SetViewAutosizing(info, kInfoAutosizing);
      fw::ViewAddSubview(content, info);
    }
  } else {
    v.Notifications().InfoRequestsRemove();
    bar_.Show(false);
    // The outline view holds the bar while it is out of the window.
    if (info != kNullObject) fw::ViewRemoveFromSuperview(info);
  }
  // The view takes or gives up the bar's strip; the glyph keeps its place on the screen
  // unless the window refits after every resize.
  const FixedPoint centre = v.Centre();
  // Half the strip in glyph units. For a bar 20 pixels high at scale 2.0 this is 10 / 2 = 5 units:
  // the view loses its top 10 units, so its centre must drop by 5 for the glyph to stay where it
  // was, and rise by 5 when the strip comes back.
  const Fixed half_strip = FixedDivide((kFeedbackBarHeight / 2) << 16, v.Scale());
  Resized(width_, height_);
  if (GetPref(kPrefFitAfterResize) != 0) {
    v.FitInWindow(true);
  } else {
    v.Zoom(v.Scale(), {centre.x, showing ? centre.y - half_strip : centre.y + half_strip});
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

RECT OutlineWindow::LockFrame() const {
  const OutlineWindowFrames frames = Frames();
  return {frames.lock.left, frames.lock.top, frames.lock.right, frames.lock.bottom};
}

// The view's top-left corner in client pixels, Y down.
POINT OutlineWindow::ViewOrigin() const {
  const OutlineWindowFrames frames = Frames();
  return {frames.scroll.left, frames.scroll.top};
}

// Takes a point in window coordinates (16.16, Y up from the client's bottom) to glyph units.
FixedPoint OutlineWindow::WindowToGlyph(FixedPoint p) const {
  // The screen's origin is the glyph point at the view's bottom-left corner.
  const POINT at = ViewOrigin();
  const BufferParams view = view_->ScreenParams();
  const Fixed dx = p.x - (at.x << 16);
  // In a client 400 high with the view starting at 20 and 360 high, the view's bottom edge lies 20
  // pixels up. A point at 120 is then 100 pixels above it, which at scale 2.0 is 50 units above
  // the origin.
  const Fixed dy = p.y - ((height_ - at.y - view_->ViewHeight()) << 16);  // up from the view's bottom edge
  // Keeps the result inside the view's frame, even for a mouse position far outside the window.
  const auto clamp = [](Fixed v) { return std::clamp(v, -kFrameReach * 65536, kFrameReach * 65536); };
  // Zoomed far out the view's corner lies at the end of the coordinates: the sum holds there.
  return {clamp(FixedFarEdge(view.origin.x, dx, view.scale.x)), clamp(FixedFarEdge(view.origin.y, dy, view.scale.y))};
}

// The scroll view's clip area in its own coordinates: the view's pixels (left of the vertical
// bar, above the horizontal one).
Rect ClipFrame(const OutlineWindowFrames& frames) {
  // The result has Y up from the scroll view's bottom. For a scroll view of 0 to 400 with the
  // horizontal bar at 380, the clip runs from 20 to 400. The edges are held one pixel apart at
  // least, so a tiny window still gives a clip that is not empty.
  const Rect& s = frames.scroll;
  const int right = std::max(frames.vertical_bar.left, s.left + 1);
  const int bottom = std::max(frames.horizontal_bar.top, s.top + 1);
  return {0, (s.bottom - bottom) << 16, (right - s.left) << 16, (s.bottom - s.top) << 16};
}

// Changes the number format and leaves Y growing downward, unlike ViewFrameOf.
Rect PixelRect(const Rect& r) { return {r.left << 16, r.top << 16, r.right << 16, r.bottom << 16}; }

void OutlineWindow::LayOutViews() {
  // Views that are not there yet are passed over. The scroll bars come last because they depend on
  // the new frame of the scroll view.
  const OutlineWindowFrames frames = Frames();
  if (scroll_ != kNullObject) fw::ViewSetFrame(scroll_, ViewFrameOf(frames.scroll, height_));
  if (const ObjRef info = view_->InfoViewObject()) fw::ViewSetFrame(info, ViewFrameOf(frames.info, height_));
  if (lock_ != kNullObject) fw::ViewSetFrame(lock_, ViewFrameOf(frames.lock, height_));
  SyncScrollBars();
}

// The clip view shows what the outline view shows: its draw scale is the view's scale and its
// draw origin the visible area's bottom-left corner, so that the bars give the place of the
// visible area in the glyph frame.
void OutlineWindow::SyncScrollBars() {
  // SyncScrollBars and FollowScroll can set each other off: moving the clip view may report a
  // scroll, and scrolling the view may call the zoom listener. The shared flag stops the inner
  // call, and the cleanup resets it after a failure, as otherwise the bars would stay frozen.
  if (scroll_ == kNullObject || syncing_) return;
  const ObjRef clip = fw::ScrollViewClipView(scroll_);
  if (clip == kNullObject) return;
  syncing_ = true;
  WithCleanupOnFailure(
      [&] {
        const Rect visible = view_->VisibleRect();
        fw::ViewSetDrawScale(clip, view_->Scale(), view_->Scale());
        // With Y up, the top field of the visible rectangle is its lower edge.
        fw::ViewSetDrawOrigin(clip, visible.left, visible.top);
        fw::ScrollViewSetupScrollBars(scroll_);
      },
      [&] { syncing_ = false; });
  syncing_ = false;
}

void OutlineWindow::FollowScroll() {
  if (scroll_ == kNullObject || syncing_) return;
  const ObjRef clip = fw::ScrollViewClipView(scroll_);
  const Rect shown = fw::ViewBounds(clip);
  syncing_ = true;
  // Scrolls the view to the middle of what the clip view shows. Bounds of -100 to 300 give -100 +
  // 400 / 2 = 100.
  WithCleanupOnFailure([&] { view_->ScrollTo({shown.left + (shown.right - shown.left) / 2, shown.top + (shown.bottom - shown.top) / 2}); },
                       [&] { syncing_ = false; });
  syncing_ = false;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The size is stored first because Frames reads it, and the view is sized before LayOutViews
// because the scroll bars are set from its visible area. Sizes below one pixel are raised to one,
// so the view gets no empty or negative size.
void OutlineWindow::Resized(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  const OutlineWindowFrames frames = Frames();
  const int view_width = std::max(frames.vertical_bar.left - frames.scroll.left, 1);
  const int view_height = std::max(frames.horizontal_bar.top - frames.scroll.top, 1);
  view_->SetViewSize(view_width, view_height);
  // Same scale and same centre: this places the visible area anew for the changed view size.
  view_->Zoom(view_->Scale(), view_->Centre());
  LayOutViews();
}

void OutlineWindow::PaintView(HDC dc) {
  // The strips of the scroll bars and the lock view below and right of the view.
  const OutlineWindowFrames frames = Frames();
  HBRUSH face = CreateSolidBrush(RGB(236, 233, 216));
  // Both strips run to the window's far edges and overlap in the corner, so no gap is left between
  // the bars.
  const RECT right{frames.vertical_bar.left, frames.scroll.top, width_, height_};
  const RECT bottom{0, frames.horizontal_bar.top, width_, height_};
  FillRect(dc, &right, face);
  FillRect(dc, &bottom, face);
  DeleteObject(face);
  // Brings the view's screen up to date before it is copied below.
  view_->UpdateScreen();
  // The copy needs a device context, which the framework's canvas has; for another kind of screen,
  // or none, it is left out.
  if (auto* screen = dynamic_cast<fw::Canvas*>(view_->DrawnScreen().get())) {
    const POINT at = ViewOrigin();
    const Rect visible = view_->VisibleRect();
    // The bottom field is the upper edge in glyph coordinates, so this is the device point of the
    // picture's top-left corner.
    const POINT top_left = screen->UserToDevice(visible.left, visible.bottom);
    BitBlt(dc, at.x, at.y, view_->ViewWidth(), view_->ViewHeight(), screen->Dc(), top_left.x, top_left.y, SRCCOPY);
  }
  // The window's canvas now holds the picture: a window not in front keeps no other copy.
  if (!view_->IsKey()) view_->PurgeBuffers();
}

// Makes the view and its framework objects in an order that matters: the client size before the
// first Frames, the scroll view before the zoom listener, and the window procedure at the end.
// Expects object_, hwnd_ and character_ to be set and the state to be stored in the window object.
void OutlineWindow::Build(ObjRef document, ObjRef font_window) {
  view_ = std::make_unique<OutlineView>(character_, &bar_, ViewMenuChecks{});
  view_->UseScreen();
  const ObjRef content = static_cast<ObjRef>(Send(object_, kMsgMWinGetContentView));
  // Without this the content view would not apply the info view's autosizing when the window
  // changes size.
  Send(content, kMsgMViewSetAutosizeSubviews, 1);
  RECT inside{};
  GetClientRect(hwnd_, &inside);
  width_ = std::max<int>(inside.right, 1);
  height_ = std::max<int>(inside.bottom, 1);
  view_object_ = NewOutlineViewObject(this);
  view_->SetReceiver(view_object_);
  const ObjRef info = view_->InfoViewObject();
  const OutlineWindowFrames frames = Frames();
  WithCleanupOnFailure(
      [&] {
        // The view's frame and its own coordinates are both the glyph frame.
        fw::ViewSetFrame(view_object_, {-kFrameReach << 16, -kFrameReach << 16, kFrameReach << 16, kFrameReach << 16});
        fw::ViewSetDrawOrigin(view_object_, -kFrameReach << 16, -kFrameReach << 16);
        fw::ScrollViewSpec scrolling;
        scrolling.frame = ViewFrameOf(frames.scroll, height_);
        const Rect clip = ClipFrame(frames);
        const Rect h_bar = PixelRect(frames.horizontal_bar), v_bar = PixelRect(frames.vertical_bar);
        scrolling.clipRect = &clip;
        scrolling.hBarRect = &h_bar;
        scrolling.vBarRect = &v_bar;
        scrolling.documentView = view_object_;
        scrolling.window = object_;
        scroll_ = fw::NewScrollView(scrolling);
        fw::ViewAddSubview(content, scroll_);
        if (info != kNullObject) {
          fw::SetViewAutosizing(info, kInfoAutosizing);
          fw::ViewAddSubview(content, info);
        }
        lock_ = NewLockViewObject();
        fw::ViewSetFrame(lock_, ViewFrameOf(frames.lock, height_));
        fw::ViewAddSubview(content, lock_);
        // The content view keeps the lock view alive from here; lock_ is a borrowed reference.
        Release(lock_);
        Send(lock_, kMsgSetInfoVisible, 1);
        Send(lock_, kMsgSetLockInfo, 1);
        view_->SetLockView(lock_);
      },
      [&] {
        // Undoes the counts this function still owns, and clears scroll_ so that later calls do
        // not use a released view.
        Release(view_object_);
        if (scroll_ != kNullObject) Release(scroll_);
        scroll_ = kNullObject;
      });
  // The clip view and the content view hold them now.
  Release(view_object_);
  Release(scroll_);
  // Lets the framework's window find its scroll view; Free sets the field back to zero.
  StoreInstanceI32(object_, fw::kWindowScrollViewOffset, static_cast<int32_t>(scroll_));
  // Set once scroll_ exists, so that zooming moves the bars too. The listener captures this state,
  // which is sound because the view belongs to it and goes in its destructor.
  view_->SetZoomListener([this] { SyncScrollBars(); });
  Resized(width_, height_);
  view_->Setup();
  if (font_window != kNullObject) app::documents::WinSetParent(object_, font_window);
  Send(object_, kMsgMWinSetFirstResponder, view_object_);
  const ObjRef manager = QlmDocDM(document);
  // The view object and the view's notifications must be given the same document manager.
  app::documents::DVSetDocMan(view_object_, manager);
  view_->Notifications().SetDocMan(manager);
  // Done last, so messages during the building go to the procedure the window was made with. That
  // procedure is not kept: OutlineWinProc hands on what it does not handle to fw::MDIChildProc.
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OutlineWinProc));
}

OutlineWindow* OpenOutlineWindowIn(HWND client, ObjRef document, int32_t glyph, std::string_view parent_title,
                                   ObjRef font_window) {
  const ObjRef font = document != kNullObject ? TagObject(document, kTagFont) : kNullObject;
  // A missing document or one without a font fails here, before any window or state has been made.
  if (font == kNullObject) Failure(kErrNotEnoughMemory, 0);
  const ObjRef character = FontGetChar(font, glyph, nullptr, true);
  Windows().client = client;
  ObjRef window = kNullObject;
  // The client is left for MakeWindow just while the window is made, and cleared on success and
  // failure alike, so that a later window does not open in a stale client.
  WithCleanupOnFailure([&] { window = app::documents::NewDocumentWindow(kClassOutlineWin, 0); },
                       [] { Windows().client = nullptr; });
  Windows().client = nullptr;
  auto* w = new OutlineWindow();
  w->object_ = window;
  w->hwnd_ = reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle));
  // The state holds its own count on the character; the destructor gives it back.
  w->character_ = Retain(character);
  // Stored and entered in the map before Build, whose messages can already reach methods that look
  // the state up.
  StoreState(window, w);
  Windows().open[w->hwnd_] = w;
  // From here the state belongs to the window object and is deleted by Free. A failure therefore
  // closes the window instead of deleting the state directly, which would leave a dangling pointer
  // in the object.
  WithCleanupOnFailure(
      [&] {
        w->Build(document, font_window);
        w->SetParentTitle(parent_title);
        w->bar_.ShowNothing();
        // The opener orders the new window to the front.
        Send(window, kMsgMWinOrderFront);
        // The parent of an MDI child is the MDI client, which does the activating.
        SendMessageW(GetParent(w->hwnd_), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w->hwnd_), 0);
      },
      [&] { Send(window, kMsgMWinClose); });
  InvalidateRect(w->hwnd_, nullptr, FALSE);
  return w;
}

OutlineWindow* OpenOutlineWindow(ObjRef document, int32_t glyph, std::string_view parent_title, ObjRef font_window) {
  std::string parent(parent_title);
  if (parent.empty() && document != kNullObject) {
    // Without the font window's title the font's name stands for it.
    const ObjRef font = TagObject(document, kTagFont);
    const ObjRef name = font != kNullObject ? TagObject(font, kTagName) : kNullObject;
    // The name tag is used if it really holds a string object; otherwise the title stays empty.
    if (name != kNullObject && IsKindOf(name, kClassMString)) parent = MStrView(name);
  }
  return OpenOutlineWindowIn(fw::MDIClientWindowHandle(), document, glyph, parent, font_window);
}

void CloseAllOutlineWindows() {
  // Starts from the map's beginning each time, since closing a window erases its entry and would
  // invalidate an iterator kept across the call.
  while (!Windows().open.empty()) {
    const auto [hwnd, w] = *Windows().open.begin();
    // Fetched before the close, after which the state may be gone. The check further down compares
    // the pointer without following it.
    const ObjRef window = w->Object();
    TryWithFrame([&] { Send(window, kMsgMWinClose); }, [](int16_t, int32_t) {});
    // A close that failed part-way still ends the window.
    if (OutlineWindow::FromHandle(hwnd) == w) Send(window, kMsgFree);
  }
}

void InstallOutlineWindowMethods() {
  // The size must be registered before any window object is made, or the state pointer would be
  // written past the end of the object.
  fw::SetFrameworkInstanceSize(kClassOutlineWin, kOutlineWinSize);
  DefineMethod(kClassOutlineWin, kMsg_MWinMakeWindow, OutlineWindowMethods::MakeWindow);
  DefineMethod(kClassOutlineWin, kMsgMWinGetResizeLimits, OutlineWindowMethods::GetResizeLimits);
  DefineMethod(kClassOutlineWin, kMsgMWinHasResized, OutlineWindowMethods::HasResized);
  DefineMethod(kClassOutlineWin, kMsgMWinClose, OutlineWindowMethods::Close);
  DefineMethod(kClassOutlineWin, kMsgFree, OutlineWindowMethods::Free);
  DefineMethod(kClassOutlineWin, kMsgWinParentTitle, OutlineWindowMethods::ParentTitle);
  DefineMethod(kClassOutlineWin, kMsgWinInvalidate, OutlineWindowMethods::Invalidate);
  DefineMethod(kClassOutlineWin, kMsgEdgeBecomeKey, OutlineWindowMethods::Nothing);
  DefineMethod(kClassOutlineWin, kMsgEdgeResignKey, OutlineWindowMethods::Nothing);
  InstallOutlineViewObjectMethods();
  InstallOutlineViewScrollMethods();
  InstallPointMenuMethods();
  InstallOutlineViewCommandMethods();
  InstallDuplicateCommandMethods();
  InstallHintMenuMethods();
  InstallOutlineClipboardMethods();
  InstallInfoViewMethods();
  InstallLockViewMethods();
}

LRESULT CALLBACK OutlineWinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  OutlineWindow* w = OutlineWindow::FromHandle(hwnd);
  // Covers messages that arrive after the state has been destroyed.
  if (w == nullptr) return fw::MDIChildProc(hwnd, message, wParam, lParam);
  const ObjRef window = w->Object();
  LRESULT result = 0;
  bool handled = true;
  const bool ok = TryWithFrame(
      [&] {
        switch (message) {
          case WM_PAINT:
            // The views draw onto the window's canvas, which the framework then shows.
            Send(window, kMsgMWinDisplay, 0, int16_t(0));
            // Passed on although the display was sent, because the framework's procedure still has
            // to finish the paint.
            handled = false;
            break;
          case WM_MOUSEWHEEL:
            // The low word holds all pressed keys and buttons, so this matches Ctrl alone; Ctrl
            // with Shift goes to the framework.
            if (LOWORD(wParam) == MK_CONTROL) {
              // The wheel message gives screen coordinates, and they can be negative on a monitor
              // left of or above the main one: 0xFFF6 must read as -10, hence the signed casts.
              POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
              ScreenToClient(hwnd, &p);
              const FixedPoint mouse = w->WindowToGlyph(fw::PixelToWindowPoint(hwnd, p.x, p.y));
              // One wheel notch is 120, so 120 gives a step of 1 and -240 a step of -2. The glyph
              // point under the mouse goes along as the place to zoom about.
              w->View().WheelZoom(static_cast<int16_t>(HIWORD(wParam)) / 120, mouse);
              ShowMagnification(w->View());
              InvalidateRect(hwnd, nullptr, FALSE);
            } else {
              handled = false;
            }
            break;
          case WM_KEYDOWN:
            // The four arrow keys have consecutive codes, 0x25 to 0x28. The added bit turns the
            // left arrow into 0x1025, which keeps it apart from the character '%' with code 0x25.
            if (wParam >= VK_LEFT && wParam <= VK_DOWN) {
              Send(window, kMsg_MWinKeyDown, static_cast<int32_t>(wParam | 0x1000), 0);
              InvalidateRect(hwnd, nullptr, FALSE);
              // Paints at once. A paint message otherwise waits until the queue is empty, so a
              // held arrow key could move points without showing the steps.
              UpdateWindow(hwnd);
            } else {
              handled = false;
            }
            break;
          case WM_SHOWWINDOW:
            w->Bar().ShowNothing();
            handled = false;
            break;
          case WM_CLOSE:
            PostKeyViewType("NoView");
            handled = false;
            break;
          case WM_SYSCOMMAND:
            // Windows uses the low four bits of the command itself, so they are masked off before
            // comparing: 0xF122 still counts as SC_RESTORE, 0xF120.
            if ((wParam & 0xFFF0) == SC_RESTORE || (wParam & 0xFFF0) == SC_MAXIMIZE) PostKeyViewType("OutlineView");
            handled = false;
            break;
          default:
            handled = false;
        }
      },
      [](int16_t code, int32_t extra) { ReportFailure(code, extra); });
  // A message whose handling failed has been reported by now and still goes to the framework, like
  // one that was not handled.
  if (ok && handled) return result;
  return fw::MDIChildProc(hwnd, message, wParam, lParam);
}
