// The outline window: the document window in which one glyph of a font is drawn and edited.
// It is a framework window of class OutlineWin (a QKWindow) over an "OUTLINEWIN" MDI child;
// its content view holds a scroll view with both bars around the outline view (class
// OutlineView, the document view: the glyph frame -1000..1000 in glyph units) and the tool
// feedback bar (class InfoView) across the top. The window sets its title from the glyph, keeps its size
// within limits and routes the arrow keys, the Ctrl wheel, closing and restoring to the view.
//
// The framework objects carry the window's state in this class (one per window), reached
// through a pointer-sized field of the OutlineWin object and of its OutlineView.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/outline/feedback_bar.h"
#include "app/outline/outline_view.h"
#include "app/outline/outline_window_layout.h"
#include "runtime/core/object.h"
#include "winapi/win_types.h"

inline constexpr DWORD kOutlineWindowStyle = 0x46CF0000;
inline constexpr uint32_t kOutlineWindowFlags = 0xA0000000;

class OutlineWindow {
 public:
  ~OutlineWindow();
  HWND Handle() const { return hwnd_; }
  // The framework window (OutlineWin) and the outline view's framework view (OutlineView).
  ObjRef Object() const { return object_; }
  ObjRef ViewObject() const { return view_object_; }
  OutlineView& View() { return *view_; }
  FeedbackBar& Bar() { return bar_; }
  const std::string& Title() const { return title_; }
  // Sets the title from the parent's title and the glyph.
  void SetParentTitle(std::string_view parent);
  // The title again for the glyph shown now, with the last parent title.
  void Retitle() { SetParentTitle(std::string(parent_title_)); }
  // Lays the views out for the client size.
  void Resized(int width, int height);
  // Brings the view up to date and copies its picture onto the device context at the view's
  // place in the client area.
  void PaintView(HDC dc);
  // Pixels of the view's area in client coordinates (its top-left corner).
  POINT ViewOrigin() const;
  // The lock bar's area in client pixels, and its framework view.
  RECT LockFrame() const;
  ObjRef LockViewObject() const { return lock_; }
  // Shows or hides the feedback bar (the lock bar's third button): the view grows or shrinks
  // by the bar's strip.
  void ToggleInfoBar();
  // A point of the window's coordinates (16.16, origin at the client's bottom left) in glyph
  // units, clamped into the view's frame.
  FixedPoint WindowToGlyph(FixedPoint p) const;
  // The scroll view around the outline view, and the view following a scroll of it.
  ObjRef ScrollView() const { return scroll_; }
  void FollowScroll();

  // The outline windows open now.
  static int OpenCount();
  static OutlineWindow* FromHandle(HWND hwnd);
  static OutlineWindow* FromObject(ObjRef window);

 private:
  friend OutlineWindow* OpenOutlineWindowIn(HWND, ObjRef, int32_t, std::string_view, ObjRef);
  friend struct OutlineWindowMethods;
  OutlineWindow() = default;
  void Build(ObjRef document, ObjRef font_window);
  void LayOutViews();
  OutlineWindowFrames Frames() const;
  void SyncScrollBars();

  HWND hwnd_ = nullptr;
  ObjRef object_ = kNullObject;
  ObjRef view_object_ = kNullObject;
  ObjRef scroll_ = kNullObject;
  ObjRef lock_ = kNullObject;
  bool syncing_ = false;
  ObjRef character_ = kNullObject;
  std::string title_;
  std::string parent_title_;
  FeedbackBar bar_;
  std::unique_ptr<OutlineView> view_;
  int width_ = 0;
  int height_ = 0;
};

// Opens the outline window of glyph `glyph` of the document's font in the MDI client (the
// glyph is made when the font has none at that number), titled after `parent_title`, with
// the font window (when given) as its parent. Raises -108 when the window cannot be made.
OutlineWindow* OpenOutlineWindowIn(HWND mdi_client, ObjRef document, int32_t glyph, std::string_view parent_title,
                                   ObjRef font_window = kNullObject);
// The same in the main frame's MDI client: what the font window calls for a double-click.
// Without a parent title the font's name stands for the font window's title.
OutlineWindow* OpenOutlineWindow(ObjRef document, int32_t glyph, std::string_view parent_title = {},
                                 ObjRef font_window = kNullObject);
// Closes every outline window (end of the program, tests).
void CloseAllOutlineWindows();
// Attaches the methods of OutlineWin, OutlineView and InfoView (before the class initialisers).
void InstallOutlineWindowMethods();

LRESULT CALLBACK OutlineWinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
