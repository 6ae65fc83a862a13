// The X display as a user meets it, for the checks that run under Xvfb: the screen read back
// (pixels as 0xRRGGBB, the whole screen as PNG for a person to look at), the top-level
// windows found by their titles, and input sent through the XTest extension as if from the
// keyboard and mouse.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace quill::testing {

class XScreen {
 public:
  XScreen();
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool open() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  Window root() const { return root_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Takes a new picture of the screen; false when it could not be read.
  bool Grab();
  // A pixel of the last picture; 0xFFFFFFFF outside the screen or without one.
  unsigned long Pixel(int x, int y) const;
  bool SavePng(const std::string& path) const;

  // Viewable windows whose title contains `text`, in stacking order.
  std::vector<Window> FindWindows(const std::string& text);
  // Viewable windows of the window type named (an atom such as
  // "_NET_WM_WINDOW_TYPE_UTILITY"), in stacking order.
  std::vector<Window> FindWindowsOfType(const std::string& type);
  // Waits at most `ms` for one such window; 0 when none came.
  Window WaitForWindow(const std::string& text, int ms);
  // Waits at most `ms` until no viewable window's title contains `text`.
  bool WaitUntilGone(const std::string& text, int ms);
  std::string Title(Window w);
  // The window's rectangle on the screen (left, top, width, height).
  bool Geometry(Window w, int* left, int* top, int* width, int* height);

  // Gives the window the keyboard focus and raises it, as a window manager does on a click
  // (the test display runs none).
  void Focus(Window w);
  // Input through XTest, at screen coordinates.
  void MoveTo(int x, int y);
  void Click(int x, int y, int button = 1);
  void DoubleClick(int x, int y);
  // Presses the left button at one point, moves there in ten small steps and lets go at the
  // other.
  void Drag(int x0, int y0, int x1, int y1);
  // Presses the keys named (X keysym names, e.g. "Control_L", "s") in order, then releases them
  // in reverse order: KeyChord({"Control_L", "s"}).
  void KeyChord(const std::vector<std::string>& keys);
  void TypeText(const std::string& text);
  bool HasXTest() const { return xtest_; }

 private:
  void Flush();
  void CollectWindows(Window w, const std::function<bool(Window)>& wanted, std::vector<Window>& found);

  Display* display_ = nullptr;
  Window root_ = 0;
  int width_ = 0;
  int height_ = 0;
  XImage* image_ = nullptr;
  bool xtest_ = false;
};

}  // namespace quill::testing
