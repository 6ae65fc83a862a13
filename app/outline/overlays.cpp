#include "app/outline/overlays.h"

#include <cairo.h>

#include <cmath>

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/shapes.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace {

// How far an erase widens the last area to the left and right (anti-aliased edges).
constexpr Fixed kEraseMargin = 3 << 16;
// The layers beneath repaint an erased area with draw flags 9.
constexpr uint16_t kRepaintBeneath = kDrawThis | 0x8;

BufferMaker& Maker() {
  static BufferMaker maker;
  return maker;
}

Rect Union(Rect a, Rect b) {
  Rect out{};
  RectUnion(a, b, out);
  return out;
}

bool IsEmpty(const Rect& r) { return r.right < r.left || r.bottom < r.top; }

// Runs `body` with the graphics state saved, restoring it also when the body fails.
template <class Body>
void WithSavedState(Body&& body) {
  graphics::GSave();
  WithCleanupOnFailure(std::forward<Body>(body), [] { graphics::GRestore(); });
  graphics::GRestore();
}

// The device rectangle a canvas's matrix gives a user rectangle, whole pixels outward.
void DeviceBox(const graphics::GraphicsCanvas& canvas, const Rect& area, double box[4]) {
  Rect d{};
  XformRectBounds(canvas.Matrix(), area, d);
  box[0] = std::floor(FixedToDouble(d.left));
  box[1] = std::floor(FixedToDouble(d.top));
  box[2] = std::ceil(FixedToDouble(d.right));
  box[3] = std::ceil(FixedToDouble(d.bottom));
}

}  // namespace

void SetOverlayBufferMaker(BufferMaker maker) { Maker() = std::move(maker); }

void BufferMatrix(const BufferParams& p, XformRecord& out) {
  out = IdentityXform;
  out.a = p.scale.x;
  out.d = -p.scale.y;
  out.tx = -FixedMultiply(p.origin.x, p.scale.x);
  out.ty = FixedMultiply(p.origin.y, p.scale.y);
  XformUpdateFlags(out, true);
}

std::shared_ptr<graphics::GraphicsCanvas> MakeImageBuffer(const BufferParams& p) {
  const int width = std::max(1, (p.bounds.right - p.bounds.left) >> 16);
  const int height = std::max(1, (p.bounds.bottom - p.bounds.top) >> 16);
  auto canvas = std::make_shared<graphics::ImageCanvas>(width, height);
  XformRecord m{};
  BufferMatrix(p, m);
  canvas->SetMatrix(m);
  return canvas;
}

void CopyBufferArea(graphics::GraphicsCanvas& buffer, graphics::GraphicsCanvas& target, const Rect& whole) {
  if (IsEmpty(whole) || buffer.Surface() == nullptr || target.Surface() == nullptr) return;
  // Only the part the target shows: a large area would not fit the pixel coordinates.
  XformRecord inverse{};
  if (!XformInvert(target.Matrix(), inverse)) return;
  const Rect pixels{0, 0, cairo_image_surface_get_width(target.Surface()) << 16,
                    cairo_image_surface_get_height(target.Surface()) << 16};
  Rect shown{}, area{};
  XformRectBounds(inverse, pixels, shown);
  if (!RectIntersect(whole, shown, area)) return;
  double box[4];
  DeviceBox(target, area, box);
  // The same user point in both canvases: the buffer's pixels are offset by the difference.
  FixedPoint in_target{}, in_buffer{};
  XformPoint(target.Matrix(), 0, 0, in_target);
  XformPoint(buffer.Matrix(), 0, 0, in_buffer);
  const double dx = std::round(FixedToDouble(in_target.x) - FixedToDouble(in_buffer.x));
  const double dy = std::round(FixedToDouble(in_target.y) - FixedToDouble(in_buffer.y));
  cairo_surface_flush(buffer.Surface());
  cairo_t* cr = cairo_create(target.Surface());
  cairo_rectangle(cr, box[0], box[1], box[2] - box[0], box[3] - box[1]);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, buffer.Surface(), dx, dy);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(target.Surface());
}

// ---------------------------------------------------------------------------------------
// Overlay

Overlay::Overlay(std::shared_ptr<Overlay> next) : last_drawn_(kEmptyRect), next_(std::move(next)) {}
Overlay::~Overlay() = default;

void Overlay::SetDrawProc(OverlayDrawProc procedure, void* data) {
  procedure_ = procedure;
  data_ = data;
}

Rect Overlay::DrawSelf(uint16_t flags, int16_t mode, const Rect& rect) {
  Rect out = kEmptyRect;
  if (procedure_ != nullptr) {
    procedure_(*this, data_, flags, mode, rect, out);
  } else if (flags_ & kOverlayFillWhite) {
    out = mode == kAreaRect ? rect : kWholeArea;
    graphics::GSetGray(kFixedOne);
    graphics::GFillRect(out);
  }
  return out;
}

Rect Overlay::Draw(const Overlay* stop, uint16_t flags, int16_t mode, const Rect& rect) {
  Rect extra = kEmptyRect;
  Rect result = kEmptyRect;
  if (next_ && this != stop) {
    result = next_->Draw(stop, flags & ~kDrawBuffersOnly, mode, rect);
    if ((flags & kDrawThis) && (flags_ & kOverlayVisible) && !(flags & kDrawBuffersOnly)) {
      extra = DrawSelf(flags & ~kDrawErase, mode, rect);
      result = Union(extra, result);
    }
  } else if (!(flags_ & kOverlayVisible) || (flags & kDrawBuffersOnly)) {
    result = kEmptyRect;
  } else if ((flags_ & kOverlayExclusiveOr) && !(flags_ & kOverlayBufferBeneath)) {
    WithSavedState([&] {
      graphics::GSetDrawMode(1);
      result = DrawSelf(flags, mode, rect);
    });
  } else {
    if ((flags & kDrawErase) && next_ && !IsEmpty(last_drawn_)) {
      Rect widened = last_drawn_;
      widened.left -= kEraseMargin;
      widened.right += kEraseMargin;
      extra = next_->Draw(nullptr, kRepaintBeneath, kAreaRect, widened);
    }
    result = (flags & kDrawThis) ? DrawSelf(flags & ~kDrawErase, mode, rect) : extra;
  }
  last_drawn_ = result;
  return Union(result, extra);
}

int Overlay::ActiveBufferCount() const {
  int count = 0;
  for (const Overlay* o = this; o != nullptr; o = o->next_.get()) {
    if (o->flags_ & kOverlayLiveBuffer) ++count;
  }
  return count;
}

void Overlay::NoteBufferBeneath() {
  if (next_ && (next_->flags_ & (kOverlayLiveBuffer | kOverlayBufferBeneath))) {
    flags_ |= kOverlayBufferBeneath;
  } else {
    flags_ &= ~kOverlayBufferBeneath;
  }
}

void Overlay::BufferPurge(int32_t argument) {
  if (next_) next_->BufferPurge(argument);
  NoteBufferBeneath();
}

bool Overlay::BufferUnpurge(int32_t argument) {
  const bool answer = next_ ? next_->BufferUnpurge(argument) : true;
  NoteBufferBeneath();
  return answer;
}

bool Overlay::BufferSetDepth(int16_t depth) {
  const bool answer = next_ ? next_->BufferSetDepth(depth) : false;
  NoteBufferBeneath();
  return answer;
}

bool Overlay::BufferResize(const FixedPoint* origin, const FixedPoint* scale, const FixedPoint* size) {
  const bool answer = next_ ? next_->BufferResize(origin, scale, size) : true;
  NoteBufferBeneath();
  return answer;
}

// ---------------------------------------------------------------------------------------
// BufferOverlay

BufferOverlay::BufferOverlay(const BufferParams& params, std::shared_ptr<Overlay> next)
    : Overlay(std::move(next)), params_(params) {
  flags_ |= kOverlayBuffered;
}

Rect BufferOverlay::Draw(const Overlay* stop, uint16_t flags, int16_t mode, const Rect& rect) {
  Rect out = kEmptyRect;
  const bool buffered = buffer_ && (flags_ & kOverlayVisible);
  if (!Next() || this == stop) {
    last_drawn_ = out;
    return out;
  }
  if ((flags & kDrawErase) || !buffered || ((flags & kDrawThis) && (flags & kDrawRenderBuffers))) {
    auto render = [&] { out = Next()->Draw(stop, flags & ~kDrawBuffersOnly, mode, rect); };
    if (buffered) {
      WithSavedState([&] {
        graphics::GSetCanvas(buffer_);
        render();
      });
    } else {
      render();
    }
    if (mode == kAreaRect) out = Union(rect, out);
  } else {
    out = mode == kAreaRect ? rect : kWholeArea;
  }
  if (buffered && !(flags & kDrawBuffersOnly)) {
    if (const auto target = graphics::GGetCanvas()) CopyBufferArea(*buffer_, *target, out);
  }
  last_drawn_ = out;
  return out;
}

bool BufferOverlay::MakeBuffer() {
  std::shared_ptr<graphics::GraphicsCanvas> made;
  const bool ok = TryWithFrame(
      [&] {
        try {
          made = Maker() ? Maker()(params_) : MakeImageBuffer(params_);
        } catch (const std::bad_alloc&) {
          made = nullptr;
        }
      },
      [](int16_t, int32_t) {});
  if (!ok || !made) return false;
  buffer_ = std::move(made);
  flags_ |= kOverlayLiveBuffer;
  return true;
}

void BufferOverlay::DropBuffer() {
  buffer_.reset();
  flags_ &= ~kOverlayLiveBuffer;
}

void BufferOverlay::BufferPurge(int32_t) {}

bool BufferOverlay::BufferUnpurge(int32_t argument) {
  bool answer = Next() ? Next()->BufferUnpurge(argument) : true;
  if (!buffer_ && !MakeBuffer()) answer = false;
  return answer;
}

bool BufferOverlay::BufferSetDepth(int16_t depth) {
  const bool changed = depth != params_.depth;
  params_.depth = depth;
  DropBuffer();
  const bool below = Next() ? Next()->BufferSetDepth(depth) : false;
  if (changed) MakeBuffer();
  return changed || below;
}

bool BufferOverlay::BufferResize(const FixedPoint* origin, const FixedPoint* scale, const FixedPoint* size) {
  std::shared_ptr<graphics::GraphicsCanvas> kept = std::move(buffer_);
  flags_ &= ~kOverlayLiveBuffer;
  const FixedPoint old_origin = params_.origin;
  if (origin) params_.origin = *origin;
  if (scale) params_.scale = *scale;
  if (size) {
    params_.bounds = {0, 0, size->x, size->y};
    kept.reset();
  }
  bool answer = Next() ? Next()->BufferResize(origin, scale, size) : true;
  if (size) {
    if (!MakeBuffer()) answer = false;
    return answer;
  }
  if (kept) {
    XformRecord m{};
    BufferMatrix(params_, m);
    if (origin && !scale && kept->Surface() != nullptr) {
      // Scrolling: the pixels move by the change of origin instead of being redrawn.
      const double dx = std::round(FixedToDouble(FixedMultiply(old_origin.x - origin->x, params_.scale.x)));
      const double dy = std::round(FixedToDouble(FixedMultiply(origin->y - old_origin.y, params_.scale.y)));
      cairo_surface_t* surface = kept->Surface();
      cairo_surface_flush(surface);
      cairo_surface_t* copy = cairo_surface_create_similar_image(surface, cairo_image_surface_get_format(surface),
                                                                 cairo_image_surface_get_width(surface),
                                                                 cairo_image_surface_get_height(surface));
      cairo_t* cr = cairo_create(copy);
      cairo_set_source_surface(cr, surface, 0, 0);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_destroy(cr);
      cr = cairo_create(surface);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, copy, dx, dy);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_destroy(copy);
    }
    kept->SetMatrix(m);
    buffer_ = std::move(kept);
    flags_ |= kOverlayLiveBuffer;
  }
  return answer;
}
