// A 32-bit bitmap a view paints into before it copies the picture into its window's canvas;
// made again only when the size changes.
#pragma once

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

// Copies the picture of a part of a view (`part`, in the view's coordinates, drawn in `from`
// from its top-left corner) into the canvas of the view's window where that part lies.
void ShowInWindowCanvas(ObjRef view, HDC from, const Rect& part);

}  // namespace fontwindow
