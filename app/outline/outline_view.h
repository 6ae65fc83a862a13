// The outline view: one glyph of a font, where the user draws and edits it. Besides the
// glyph's own outline it shows the template (the same glyph of the document's background
// font), the guides (the document's guides character and the metric lines) and the hints;
// one of these four layers is the edited layer. The view draws through a chain of overlays
// with two offscreen buffers, zooms by the magnification table, the Ctrl wheel and the fit,
// and keeps the state bits its commands and tools read.
//
// Coordinates are 16.16 stored units, Y up, origin at the glyph origin. The view's frame is
// -1000..1000 on both axes; its visible area is given by the centre, the scale (pixels per
// unit) and the size of the area the window gives it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/outline/feedback_bar.h"
#include "app/outline/outline_notifications.h"
#include "app/outline/outline_zoom.h"
#include "app/outline/overlays.h"
#include "postscript/graphics/canvas.h"
#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

// State bits.
inline constexpr uint32_t kViewRedraw = 0x1;
inline constexpr uint32_t kViewTracking = 0x2;
inline constexpr uint32_t kViewPreview = 0x4;
inline constexpr uint32_t kViewSelectionChanged = 0x8;
inline constexpr uint32_t kViewLockOpen = 0x20;
inline constexpr uint32_t kViewShowPoints = 0x40;
inline constexpr uint32_t kViewSnapPoints = 0x80;
inline constexpr uint32_t kViewSnapGuides = 0x100;
inline constexpr uint32_t kViewSnapGrid = 0x200;
inline constexpr uint32_t kViewInfoBar = 0x400;

// Layers and their bits in the visible set.
enum OutlineLayer : int { kLayerOutline = 0, kLayerTemplate = 1, kLayerGuides = 2, kLayerHints = 3 };
inline constexpr uint16_t kVisibleOutline = 0x1, kVisibleTemplate = 0x2, kVisibleGuides = 0x4, kVisibleHints = 0x8;

// The check marks of the view menu the view starts from (items 250, 260, 310, 320, 330).
struct ViewMenuChecks {
  bool preview = false;
  bool show_points = true;
  bool snap_to_points = false;
  bool snap_to_guides = false;
  bool snap_to_grid = false;
};

// The preference the window's resize refit reads (0: refit after a resize).
inline constexpr int kPrefFitAfterResize = 0;

// The direction of the glyph's contours that hold a selected point: 1 all clockwise, 0 all
// counter-clockwise, -1 none, mixed or open.
int CharSelectionDirection(ObjRef character);

class OutlineView {
 public:
  // The character (retained), the window's feedback bar (may be null).
  OutlineView(ObjRef character, FeedbackBar* bar, const ViewMenuChecks& checks);
  ~OutlineView();
  OutlineView(const OutlineView&) = delete;
  OutlineView& operator=(const OutlineView&) = delete;

  // Characters and layers.
  ObjRef Character() const { return outline_; }
  ObjRef EditedCharacter() const { return edited_; }
  ObjRef TemplateCharacter() const { return template_; }
  ObjRef GuidesCharacter() const { return guides_; }
  ObjRef Font() const;
  ObjRef LayerList() const { return layers_; }
  int SelectedLayer() const { return selected_layer_; }
  uint16_t VisibleLayers() const { return visible_layers_; }
  bool LayerShown(int layer) const;
  void SwitchChar(ObjRef character);
  void SelectLayer(int layer);
  // The layers window showed or hid a layer (its flags in the layer list already changed).
  void LayerInfoChanged(int layer);

  uint32_t State() const { return state_; }
  void SetStateBits(uint32_t bits) { state_ |= bits; }
  void ClearStateBits(uint32_t bits) { state_ &= ~bits; }

  // Coordinates.
  void SetViewSize(int width, int height);
  int ViewWidth() const { return width_; }
  int ViewHeight() const { return height_; }
  Fixed Scale() const { return scale_; }
  FixedPoint Centre() const { return centre_; }
  Rect VisibleRect() const;  // Y up: top holds the smaller y
  // What the screen's and the buffers' canvases are made with.
  BufferParams ScreenParams() const;
  const ZoomLimits& Limits() const { return limits_; }

  // Zoom: clamps, sets the magnification menu's value and moves the centre.
  void Zoom(Fixed scale, FixedPoint centre);
  void FitInWindow(bool after_resize = false);
  void Magnify(int item);
  void WheelZoom(int notches, FixedPoint mouse);
  void ScrollTo(FixedPoint centre);
  uint16_t MagnifyMenuValue() const { return magnify_value_; }
  // Called after every change of the scale or the centre (the window keeps its scroll bars
  // in step).
  void SetZoomListener(std::function<void()> listener) { zoom_listener_ = std::move(listener); }
  // Fits the glyph and sizes the buffers (the window calls it once it is laid out).
  void Setup();

  // Drawing.
  // The window shows the view: from now on the view draws onto a screen canvas of the view's
  // size, made when it is first drawn on (and again after a resize or a purge).
  void UseScreen() { screen_wanted_ = true; }
  // The screen as it stands, or none (before the first drawing, and while purged).
  const std::shared_ptr<graphics::GraphicsCanvas>& Screen() const { return screen_; }
  // The screen with the view's picture on it, made and drawn in full when the view has none.
  const std::shared_ptr<graphics::GraphicsCanvas>& DrawnScreen();
  // Lets the buffers and the screen go (not while a tool tracks): a view whose window is not in
  // front keeps no copies of its picture, the window's own canvas holds what it shows. The
  // next drawing makes and draws them again.
  void PurgeBuffers();
  // Draws through the top buffer (flags 5) over the area, or the visible area.
  void Draw(const Rect* area);
  // The idle update: redraws the buffers when marked, refreshes the feedback bar.
  void UpdateScreen();
  // The top buffer drawn with the flags over the visible area (tracked drags).
  void DrawTop(uint16_t flags);
  // A tool that wants no buffers draws its feedback straight onto the screen.
  void DrawToolFeedbackDirectly();
  // Runs `body` with the view's screen as the current canvas of the graphics state, in glyph
  // units (what tools measure their hit distances against); nothing without a screen.
  void RunOnScreen(const std::function<void()>& body);
  void ShowSelectionInfo();
  void ShowSelectionDirection();
  BufferOverlay* TopOverlay() const { return top_.get(); }
  Overlay* FeedbackOverlay() const { return marks_.get(); }

  // The tool the view uses (retained), and the tool of the last track fact.
  ObjRef CurrentTool() const { return tool_; }
  void SetCurrentTool(ObjRef tool);
  // The tool to return to after a temporary switch by modifier keys (not retained: the tools
  // live for the whole run); none while no switch is active.
  ObjRef SavedTool() const { return saved_tool_; }
  void SetSavedTool(ObjRef tool) { saved_tool_ = tool; }
  ObjRef TrackedTool() const { return tracked_tool_; }
  void SetTrackedTool(ObjRef tool) { tracked_tool_ = tool; }
  ObjRef InfoViewObject() const { return info_view_; }
  // The view's framework object: the receiver its registrations name.
  void SetReceiver(ObjRef receiver) { receiver_ = receiver; }
  ObjRef Receiver() const { return receiver_; }
  // The window's lock bar (not retained: the window's content view holds it).
  void SetLockView(ObjRef lock_view) { lock_view_ = lock_view; }
  ObjRef LockViewObject() const { return lock_view_; }
  // Opens or closes the keyboard lock (state bit 0x20); the lock bar shows it locked while
  // the bit is clear.
  void ToggleLock();
  // The three snap switches follow their menu items' check marks (310, 320, 330).
  void SetSnap(uint32_t bit, bool on);
  FeedbackBar* Bar() const { return bar_; }

  OutlineNotifications& Notifications() { return *notifications_; }
  // The view becomes the key view: the em scales of its font become the process-wide ones,
  // its registrations and pushes are made and its facts posted. Resigning undoes them and
  // purges the buffers.
  void BecomeKey();
  void ResignKey();
  bool IsKey() const { return key_; }

 private:
  friend struct OutlineDrawing;
  void SetChars(ObjRef character);
  void MakeOverlays();
  void MakeLayers();
  void ResizeBuffers();

  ObjRef outline_ = kNullObject;
  ObjRef template_ = kNullObject;
  ObjRef guides_ = kNullObject;
  ObjRef edited_ = kNullObject;
  ObjRef layers_ = kNullObject;
  ObjRef tool_ = kNullObject;
  ObjRef tracked_tool_ = kNullObject;
  ObjRef saved_tool_ = kNullObject;
  ObjRef info_view_ = kNullObject;
  ObjRef lock_view_ = kNullObject;
  ObjRef receiver_ = kNullObject;
  FeedbackBar* bar_ = nullptr;
  int selected_layer_ = kLayerOutline;
  uint16_t visible_layers_ = kVisibleOutline | kVisibleTemplate | kVisibleGuides;
  uint32_t state_ = 0;

  int width_ = 1;
  int height_ = 1;
  Fixed scale_ = kFixedOne;
  FixedPoint centre_{0, 0};
  ZoomLimits limits_;
  uint16_t magnify_value_ = kNoMagnifyItem;
  std::function<void()> zoom_listener_;

  // Runs `body` with the screen as the current canvas (nothing while the window shows no
  // view). With `picture`, a screen made since its last full drawing is drawn in full first.
  template <class Body>
  void OnScreen(bool picture, Body&& body);

  bool screen_wanted_ = false;
  bool key_ = false;
  bool picture_stale_ = false;  // the screen and buffers were made blank
  std::shared_ptr<graphics::GraphicsCanvas> screen_;
  std::shared_ptr<BufferOverlay> top_;
  std::shared_ptr<Overlay> marks_;
  std::unique_ptr<OutlineNotifications> notifications_;
};
