// A 32-bit bitmap a view paints into before it copies the picture into its window's canvas;
// made again only when the size changes.
#pragma once

#include <functional>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "winapi/gdi.h"

namespace fontwindow {

class PaintSurface {
 public:
  PaintSurface() = default;
  ~PaintSurface() { Drop(); }
  PaintSurface(const PaintSurface&) = delete;
  PaintSurface& operator=(const PaintSurface&) = delete;

  // The device context of a bitmap of that size.
  HDC Ensure(int width, int height);

 private:
  void Drop();
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int width_ = 0, height_ = 0;
};

// Paints a part of a view (`part`, in the view's coordinates) straight into the canvas of the
// view's window: `paint` draws from the part's top-left corner, clipped to the part, as it
// would into a bitmap of the part's size that is then copied there; the context's settings
// are as they were afterwards. False, with nothing painted, when the window has no canvas to
// paint into or the canvas maps its coordinates
// other than pixel for pixel.
bool PaintInWindowCanvas(ObjRef view, const Rect& part, const std::function<void(HDC)>& paint);

// Copies the picture of a part of a view (`part`, in the view's coordinates, drawn in `from`
// from its top-left corner) into the canvas of the view's window where that part lies.
void ShowInWindowCanvas(ObjRef view, HDC from, const Rect& part);

}  // namespace fontwindow
