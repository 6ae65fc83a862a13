#include "app/tools/transform_feedback.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "app/tools/drag_feedback.h"
#include "app/tools/drawing_helpers.h"
#include "app/tools/edited_characters.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/numeric_context.h"
#include "runtime/numeric/rect_ops.h"
#include "ui/framework/canvas/drawing_helpers.h"

namespace app::tools {

RaiseOnRangeErrors::RaiseOnRangeErrors() : previous_(TransformSetRaiseOnRangeError(true)) {}
RaiseOnRangeErrors::~RaiseOnRangeErrors() { TransformSetRaiseOnRangeError(previous_); }
namespace {

// The centre of a transformation is marked with this marker picture.
constexpr int kCentreMarker = 7;
constexpr double kMaxReach = 16383.0;
// Without a pixel canvas the line reaches this many ems.
constexpr int32_t kReachWithoutCanvasEms = 10;

}  // namespace

Rect DrawEditedCharactersTransformed(const XformRecord& transform, int32_t kind, uint32_t code, bool border,
                                     bool contain_range_errors, FixedPoint centre, Rect area) {
  const ObjRef characters = EditedCharacters();
  for (int32_t i = 0; characters != kNullObject && i < MListSize(characters); ++i) {
    const ObjRef c = MListAt(characters, i);
    if (c == kNullObject) continue;
    Rect drawn = kEmptyRect;
    if (contain_range_errors) {
      RaiseOnRangeErrors raising;
      TryWithFrame([&] { CharDragFeedback(c, kind, code, transform, border, drawn); },
                   [&](int16_t failure, int32_t extra) {
                     if (failure != kErrTransformRange && failure != kErrNone) Failure(failure, extra);
                   });
    } else {
      CharDragFeedback(c, kind, code, transform, border, drawn);
    }
    if (RectNormaliseEmpty(drawn)) continue;
    RectExtendByPoint(area, drawn.left, drawn.bottom);
    RectExtendByPoint(area, drawn.right, drawn.top);
  }
  DrawPointMarker(kCentreMarker, centre.x, centre.y, border);
  RectExtendByPoint(area, centre.x, centre.y);
  ui::framework::OutsetRectByHandle(area);
  return area;
}

Fixed VisibleReach(FixedPoint from) {
  const auto canvas = graphics::GGetCanvas();
  cairo_surface_t* surface = canvas ? canvas->Surface() : nullptr;
  if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    return kReachWithoutCanvasEms * GetFontUnitsPerEm();
  }
  const Fixed w = cairo_image_surface_get_width(surface) << 16, h = cairo_image_surface_get_height(surface) << 16;
  FixedPoint corner[2]{};
  graphics::GITransformPoint(0, 0, corner[0]);
  graphics::GITransformPoint(w, h, corner[1]);
  double reach = 0;
  for (const FixedPoint& c : corner) {
    reach = std::max(reach, std::hypot(FixedToDouble(c.x) - FixedToDouble(from.x), FixedToDouble(c.y) - FixedToDouble(from.y)));
  }
  return DoubleToFixed(std::min(reach, kMaxReach));
}

FixedPoint DrawAxisLine(FixedPoint from, FixedPoint direction, bool border) {
  FixedPoint end{};
  PointAtDistance(direction.x, direction.y, VisibleReach(from), from.x, from.y, end);
  DrawDragFrame(from, end, border);
  return end;
}

}  // namespace app::tools
