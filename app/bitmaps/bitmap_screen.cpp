#include "app/bitmaps/bitmap_screen.h"

#include <algorithm>

#include "app/bitmaps/bitmap_gdi.h"
#include "app/bitmaps/canvas_clip.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/matrix4.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/gdiplus_helpers.h"

namespace bitmaps {
namespace {

HDC CanvasDc() {
  const auto canvas = std::dynamic_pointer_cast<ui::framework::Canvas>(graphics::GGetCanvas());
  return canvas ? canvas->Dc() : nullptr;
}

// The graphics state saved for the length of a drawing. A save refused because the stack is
// full makes the matching restore do nothing.
struct SavedGraphicsState {
  SavedGraphicsState() { graphics::GSave(); }
  ~SavedGraphicsState() { graphics::GRestore(); }
  SavedGraphicsState(const SavedGraphicsState&) = delete;
  SavedGraphicsState& operator=(const SavedGraphicsState&) = delete;
};

// Device pixels of the user rectangle's corners (left, top) and (right, bottom), ordered.
RECT DeviceRect(Fixed left, Fixed top, Fixed right, Fixed bottom) {
  FixedPoint a{}, b{};
  graphics::GTransformPoint(left, top, a);
  graphics::GTransformPoint(right, bottom, b);
  return {FixedRound(std::min(a.x, b.x)), FixedRound(std::min(a.y, b.y)), FixedRound(std::max(a.x, b.x)),
          FixedRound(std::max(a.y, b.y))};
}

// Draws into the device rectangle of `outer`, the user rectangle of the pixels' outer edges.
bool DrawAt(ObjRef bitmap, const GlyphRect* source, const GlyphRect& outer) {
  HDC dc = CanvasDc();
  if (dc == nullptr) {
    Failure(kErrNotEnoughMemory, 0);
    throw FailureRaised{kErrNotEnoughMemory, 0};
  }
  SavedGraphicsState saved;
  graphics::GSync(false);
  const RECT device = DeviceRect(outer.left, outer.top, outer.right, outer.bottom);
  if (device.right <= device.left || device.bottom <= device.top) return true;
  const SmoothStretch smooth = graphics::GGetGlobal() != 0 ? ui::framework::ScaledBlitGdiplus : nullptr;
  const StateClipOnDc clipped(dc);
  return BitmapDrawToDC(bitmap, dc, source, device, smooth);
}

}  // namespace

bool BitmapToScreen(ObjRef bitmap, const GlyphRect* source, const GlyphRect* destination) {
  BitmapEnsureTransformedImage(bitmap);
  const ObjRef image = TransformedImage(bitmap);
  GlyphRect outer = destination != nullptr ? *destination : LoadPixels(image != kNullObject ? image : bitmap).Bounds();
  if (outer.IsEmpty()) return true;
  outer.right += kWhole;
  outer.top += kWhole;
  const TransformRecord current = BitmapCurrentTransform(bitmap);
  if (image == kNullObject && !TransformIsIdentity(current.xf)) outer = MappedGlyphRect(current.xf, outer);
  return DrawAt(bitmap, source, outer);
}

bool BitmapImage(ObjRef bitmap, Fixed x, Fixed y) {
  BitmapEnsureTransformedImage(bitmap);
  // The outer edges of the pixels where the transform puts them: a bitmap scaled by 2 is
  // drawn twice as large, whether or not it has a transformed image.
  GlyphRect outer = BitmapBBox(bitmap, true, false);
  if (outer.IsEmpty()) return true;
  outer = {outer.left + x, outer.bottom + y, outer.right + x, outer.top + y};
  return DrawAt(bitmap, nullptr, outer);
}

bool BitmapDrawDIB(const std::vector<uint32_t>& block, const Rect& rect) {
  if (block.size() < 3) return false;
  const uint32_t width = block[1], height = block[2];
  if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF ||
      (block.size() - 3) / width < height) {
    return false;
  }
  HDC dc = CanvasDc();
  if (dc == nullptr) return false;
  const RECT device = DeviceRect(rect.left, rect.top, rect.right, rect.bottom);
  const int w = std::min<int>(device.right - device.left, static_cast<int>(width));
  const int h = std::min<int>(device.bottom - device.top, static_cast<int>(height));
  if (w <= 0 || h <= 0) return false;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = static_cast<LONG>(width);
  header.bmiHeader.biHeight = static_cast<LONG>(height);  // bottom row first
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  const StateClipOnDc clipped(dc);
  // The top rows of a block taller than the rectangle: the source's lower edge counts from
  // the block's bottom row.
  const int lines = SetDIBitsToDevice(dc, device.left, device.top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0,
                                      static_cast<int>(height) - h, 0, height, block.data() + 3, &header,
                                      DIB_RGB_COLORS);
  return lines == h;
}

void InstallScreenDrawing(BitmapDrawingService& service) {
  service.to_screen = BitmapToScreen;
  service.image = BitmapImage;
}

}  // namespace bitmaps
