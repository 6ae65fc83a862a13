// The bitmap window: the document window in which one glyph of one bitmap strike is edited.
// It is a framework window of class BitmapWin (a QKWindow) over a "BITMAPWIN" MDI child. A
// band 54 pixels high along the top holds the actual-size preview (44 pixels wide) and the
// information bar with the "Recalculate from Outline" button; below it the pixel view shows
// the glyph's bitmap magnified 1x to 64x over the strike's metric lines and the glyph's
// outline; the keyboard-lock box sits in the bottom-left corner. The pixel view is a
// framework view of class BitmapView covering the client area, which hands the mouse to the
// current bitmap tool; the information bar and the lock box answer their messages through
// framework views of classes BitmapInfoView and BitmapLockView.
//
// The window keeps the two characters it works on (the glyph of the outline font and the glyph
// of the bitmap strike), steps through the document's strikes and through character numbers,
// and keeps its title in step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/bitmaps/mono_bitmap.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "winapi/win_types.h"

namespace bitmaps {

inline constexpr DWORD kBitmapWindowStyle = 0x46CF0000;
inline constexpr uint32_t kBitmapWindowFlags = 0xA0000000;
inline constexpr int kBitmapBandHeight = 54;     // the preview and information bar
inline constexpr int kBitmapPreviewWidth = 44;
inline constexpr int kBitmapClientWidth = 670, kBitmapClientHeight = 400, kBitmapMinClientHeight = 200;
inline constexpr int kBitmapCascadeStep = 10;  // each further window opens this far right and down

class BitmapWindow {
 public:
  ~BitmapWindow();
  static BitmapWindow* FromObject(ObjRef window);
  static BitmapWindow* FromHandle(HWND hwnd);
  // The window of any of its views (pixel view, information bar, lock box).
  static BitmapWindow* FromView(ObjRef view);
  static int OpenCount();

  ObjRef Object() const { return object_; }
  HWND Handle() const { return hwnd_; }
  ObjRef ViewObject() const { return view_; }
  ObjRef InfoObject() const { return info_; }
  ObjRef LockObject() const { return lock_; }
  HWND RecalcButton() const { return button_; }
  ObjRef OutlineCharacter() const { return outline_; }
  ObjRef BitmapCharacter() const { return bitmap_; }
  ObjRef Strike() const;
  ObjRef Manager() const { return manager_; }
  int32_t PointSize() const;
  const std::string& Title() const { return title_; }

  // Magnification (1 to 64, a level) and the glyph point at the bottom-left corner of the
  // pixel area (whole units).
  Fixed Scale() const { return scale_; }
  FixedPoint Origin() const { return origin_; }
  // The pixel area in client pixels (below the band, above the bottom strip).
  RECT PixelArea() const;
  RECT LockBox() const;
  // A window point (16.16, from the client's bottom left, y up) in glyph units, and a glyph
  // point in client pixels (y down).
  FixedPoint WindowToGlyph(FixedPoint window_point) const;
  POINT GlyphToClient(Fixed x, Fixed y) const;

  // Zooms to the scale snapped to a level about a glyph point; fits the glyph's box (or the
  // strike's em box when it has no pixels) into 90% of the pixel area; scrolls by whole units,
  // kept inside the view's range (columns -1023 to 1024, rows -511 to 512).
  void ZoomTo(Fixed scale, FixedPoint centre);
  void FitInWindow();
  void ScrollBy(Fixed dx, Fixed dy);
  // The scroll bars along the bottom and the right (null before the window is built), and a
  // scroll bar's message: line, page and thumb steps in whole units.
  HWND HorizontalBar() const { return h_bar_; }
  HWND VerticalBar() const { return v_bar_; }
  void Scroll(int bar, WORD code, int count);

  // The characters the window edits now (both retained); the title follows.
  void SetCharacters(ObjRef outline, ObjRef bitmap);
  // The strike before (mode 1) or after (mode 4) the current one; false when there is none.
  bool StepPointSize(int32_t mode);
  // The character number by +1 or -1, wrapping around the strike's character count.
  void StepCharacter(int32_t step);

  bool Locked() const { return locked_; }
  void ToggleLock();
  bool ShowGuides() const { return show_guides_; }
  bool ShowOutline() const { return show_outline_; }
  void ToggleGuides() { show_guides_ = !show_guides_; }
  void ToggleOutline() { show_outline_ = !show_outline_; }

  // The bitmaps a tool shows in place of the character's bits and floating paste while it
  // drags (null: the character's own), and the pointer position the tools report.
  void SetTemporary(ObjRef bits, ObjRef paste);
  void ShowPosition(Fixed x, Fixed y);
  const std::string& PositionText() const { return position_; }

  // Renders the glyph's bitmap again from its outline in one undoable step.
  void Recalculate();

  void SetParentTitle(std::string_view parent);
  void Retitle();
  void Resized(int width, int height);
  // Draws the whole client area onto the device context.
  void Paint(HDC dc) const;
  // Redraws the window now.
  void Redraw();

 private:
  friend BitmapWindow* OpenBitmapWindowOn(ObjRef document, int32_t code, ObjRef font_window);
  friend struct BitmapWindowMethods;
  BitmapWindow() = default;
  void Build(ObjRef document, ObjRef font_window);
  // The origin kept inside the scroll range, and the bars set to show it.
  void KeepInRange();
  void SyncScrollBars();

  ObjRef object_ = kNullObject;
  HWND hwnd_ = nullptr;
  HWND button_ = nullptr;
  HWND h_bar_ = nullptr, v_bar_ = nullptr;
  ObjRef view_ = kNullObject;
  ObjRef info_ = kNullObject;
  ObjRef lock_ = kNullObject;
  ObjRef outline_ = kNullObject;
  ObjRef bitmap_ = kNullObject;
  ObjRef manager_ = kNullObject;
  ObjRef temporary_bits_ = kNullObject;
  ObjRef temporary_paste_ = kNullObject;
  Fixed scale_ = kWhole;
  FixedPoint origin_{};
  int width_ = 1, height_ = 1;
  bool locked_ = true;
  bool show_guides_ = true;
  bool show_outline_ = true;
  bool font_bb_pushed_ = false;
  std::string title_;
  std::string parent_title_;
  std::string position_;
};

// The title of a bitmap window: "<parent>: <size> pt <glyph name>[<Unicode, 4 hex digits>]",
// "[**]" for a glyph without a Unicode value.
std::string BitmapWindowTitle(std::string_view parent, int32_t point_size, std::string_view name, int32_t unicode);

// Opens the bitmap window of character `code` on the document's strike of the application's
// "PointSize" (the first strike when there is no such strike or fact); null when the
// document has no strike.
BitmapWindow* OpenBitmapWindowOn(ObjRef document, int32_t code, ObjRef font_window = kNullObject);
// The same for a font window (what Ctrl+J and the font window's opener call); answers the
// framework window or null.
ObjRef OpenBitmapWindow(ObjRef font_window, int32_t code);
// Closes the bitmap windows of a strike size of the document (all sizes for 0).
void CloseBitmapWindows(ObjRef document, int32_t size);
void CloseAllBitmapWindows();
// Attaches the methods of BitmapWin, BitmapView, BitmapInfoView and BitmapLockView.
void InstallBitmapWindowMethods();

}  // namespace bitmaps
