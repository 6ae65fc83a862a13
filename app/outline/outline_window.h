// The outline window: the document window in which one glyph of a font is drawn and edited.
// It holds the outline view, the tool feedback bar across the top and the lock view's place
// in the bottom-left corner; it sets its title from the glyph, keeps its size within limits
// and routes the arrow keys, the Ctrl wheel, closing and restoring to the view.
//
// The window is an MDI child of class "MDOCUMENT" whose procedure is replaced by the outline
// window's (the replaced one gets every message the outline window does not keep).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/outline/feedback_bar.h"
#include "app/outline/outline_view.h"
#include "postscript/graphics/canvas.h"
#include "runtime/core/object.h"
#include "winapi/win_types.h"

inline constexpr DWORD kOutlineWindowStyle = 0x46CF0000;

class OutlineWindow {
 public:
  HWND Handle() const { return hwnd_; }
  OutlineView& View() { return *view_; }
  FeedbackBar& Bar() { return bar_; }
  const std::string& Title() const { return title_; }
  // Sets the title from the parent's title and the glyph.
  void SetParentTitle(std::string_view parent);
  // Lays the views out for the client size and refits when asked.
  void Resized(int width, int height);
  // Brings the view up to date and paints the client area.
  void Paint(HDC dc);
  // Pixels of the view's area in client coordinates (its top-left corner).
  POINT ViewOrigin() const;

  // The outline windows open now.
  static int OpenCount();
  static OutlineWindow* FromHandle(HWND hwnd);

 private:
  friend OutlineWindow* OpenOutlineWindowIn(HWND, ObjRef, int32_t, std::string_view);
  friend LRESULT CALLBACK OutlineWinProc(HWND, UINT, WPARAM, LPARAM);
  OutlineWindow() = default;
  void PaintBar(HDC dc);

  HWND hwnd_ = nullptr;
  ObjRef character_ = kNullObject;
  std::string title_;
  std::string parent_title_;
  FeedbackBar bar_;
  std::unique_ptr<OutlineView> view_;
  std::shared_ptr<graphics::GraphicsCanvas> screen_;
  int width_ = 0;
  int height_ = 0;
};

// Opens the outline window of glyph `glyph` of the document's font in the MDI client (the
// glyph is made when the font has none at that number), titled after `parent_title`.
// Raises -108 when the window cannot be made.
OutlineWindow* OpenOutlineWindowIn(HWND mdi_client, ObjRef document, int32_t glyph, std::string_view parent_title);
// The same in the main frame's MDI client: what the font window calls for a double-click.
// Without a parent title the font's name stands for the font window's title.
OutlineWindow* OpenOutlineWindow(ObjRef document, int32_t glyph, std::string_view parent_title = {});
// Closes every outline window (end of the program, tests).
void CloseAllOutlineWindows();

LRESULT CALLBACK OutlineWinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
