/*
 * Wraps graphics-state calls for filling or framing rectangles and for preparing drag-feedback
 * pens, in user coordinates.
 */
#include "ui/framework/canvas/shape_helpers.h"

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "ui/framework/canvas/text_helpers.h"

namespace ui::framework {

void FillOrFrameRect(const Rect& r, bool fill) {
  if (fill) {
    graphics::GFillRect(r);
  } else {
    graphics::GStrokeRect(r);
  }
}

void FillOrFrameRect(Fixed x1, Fixed y1, Fixed x2, Fixed y2, bool fill) { FillOrFrameRect(Rect{x1, y1, x2, y2}, fill); }

void FillRectWithColour(const Rect& r, std::optional<uint32_t> colour) {
  constexpr uint32_t kSelectionColour = 0xFFDCCC;
  // Held by value, because the next call changes the current colour and the old one must be put
  // back.
  const graphics::Color previous = graphics::GCurrent().color;
  graphics::GSetRGB24(colour.value_or(kSelectionColour));
  graphics::GFillRect(r);
  graphics::GSetColor(previous);
}

void SetWhiteFeedbackPen() {
  graphics::GSetGray(kFixedOne);
  // The width is converted when this is called, so a later change of scale is not followed.
  graphics::GSetLineWidth(CanvasDeviceToUserWidth(Fixed{3} << 16));
}

void StartBlackFeedbackPath(Fixed x, Fixed y) {
  graphics::GSetGray(0);
  graphics::GNewPath();
  graphics::GMoveTo(x, y);
}

}  // namespace ui::framework
