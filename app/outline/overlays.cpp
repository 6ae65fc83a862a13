/*
 * Draws a chain of layers from the bottom up, with buffer layers that can replay what lies beneath
 * them from an offscreen canvas. Draw goes down through the next overlay first and paints its own
 * layer on the way back, and each overlay notes the area in last_drawn_, which a later erase
 * repaints. Purge, unpurge, depth and resize calls pass along the same chain. The live-buffer and
 * buffer-beneath flags tell the layers above whether a copy exists, and Draw falls back to direct
 * drawing when a buffer layer has none.
 */
#include "app/outline/overlays.h"

#include <algorithm>
#include <cmath>

#include "app/tools/drawing_helpers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/shapes.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/offscreen_canvas.h"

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

// The user point at a corner of the buffer (bottom-left, or top-right when `far`).
FixedPoint PortCorner(const BufferParams& p, bool far) {
  if (!far) return p.origin;
  // Bounds are pixels, so dividing by the scale gives user units: 600 pixels at scale 2 reach 300
  // units past the origin.
  return {p.origin.x + FixedDivide(p.bounds.right - p.bounds.left, p.scale.x),
          p.origin.y + FixedDivide(p.bounds.bottom - p.bounds.top, p.scale.y)};
}

// Runs `body` with the graphics state saved, restoring it also when the body fails.
template <class Body>
void WithSavedState(Body&& body) {
  graphics::GSave();
  WithCleanupOnFailure(std::forward<Body>(body), [] { graphics::GRestore(); });
  graphics::GRestore();
}

}  // namespace

void SetOverlayBufferMaker(BufferMaker maker) { Maker() = std::move(maker); }

std::shared_ptr<graphics::GraphicsCanvas> MakeOffscreenBuffer(const BufferParams& p) {
  return ui::framework::NewOSCanvasFromParms(p.origin.x, p.origin.y, p.scale.x, p.scale.y, p.bounds);
}

void SetCanvasParams(graphics::GraphicsCanvas& canvas, const BufferParams& p) {
  if (auto* c = dynamic_cast<ui::framework::Canvas*>(&canvas)) {
    c->SetParms(p.origin.x, p.origin.y, p.scale.x, p.scale.y, p.bounds, p.bounds);
  }
}

void CopyBufferArea(graphics::GraphicsCanvas& buffer, graphics::GraphicsCanvas& target, const Rect& whole) {
  auto* source = dynamic_cast<ui::framework::Canvas*>(&buffer);
  auto* dest = dynamic_cast<ui::framework::Canvas*>(&target);
  if (source == nullptr || dest == nullptr || IsEmpty(whole)) return;
  // Only what the buffer holds: a larger area would not fit the pixel coordinates.
  const Rect& port = source->port;
  // The caller may pass kWholeArea, which is 16000 units wide; at 4 pixels per unit that is 64000
  // pixels, beyond the 32767 a 16.16 number can hold.
  const Rect held{source->origin.x, source->origin.y,
                  FixedFarEdge(source->origin.x, port.right - port.left, source->scale.x),
                  FixedFarEdge(source->origin.y, port.bottom - port.top, source->scale.y)};
  Rect area{};
  if (!RectIntersect(whole, held, area)) return;
  ui::framework::CopyCanvas(*source, *dest, area, area.left, area.top, 0);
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
  // A draw procedure takes precedence over the white fill. With neither, nothing is drawn and the
  // empty rectangle is the answer.
  Rect out = kEmptyRect;
  if (procedure_ != nullptr) {
    procedure_(*this, data_, flags, mode, rect, out);
  } else if (flags_ & kOverlayFillWhite) {
    out = mode == kAreaRect ? rect : kWholeArea;
    graphics::GSetGray(kFixedOne);
    FillUserRect(out);
  }
  return out;
}

Rect Overlay::Draw(const Overlay* stop, uint16_t flags, int16_t mode, const Rect& rect) {
  Rect extra = kEmptyRect;
  Rect result = kEmptyRect;
  if (next_ && this != stop) {
    // kDrawBuffersOnly holds back this layer only. It is taken out of the flags for the chain
    // below, which then draws as usual.
    result = next_->Draw(stop, flags & ~kDrawBuffersOnly, mode, rect);
    if ((flags & kDrawThis) && (flags_ & kOverlayVisible) && !(flags & kDrawBuffersOnly)) {
      extra = DrawSelf(flags & ~kDrawErase, mode, rect);
      result = Union(extra, result);
    }
  } else if (!(flags_ & kOverlayVisible) || (flags & kDrawBuffersOnly)) {
    result = kEmptyRect;
  } else if ((flags_ & kOverlayExclusiveOr) && !(flags_ & kOverlayBufferBeneath)) {
    // The draw mode is changed inside a saved state so that it does not leak into later layers.
    // Unlike the other calls of DrawSelf, this one lets kDrawErase through to the procedure.
    WithSavedState([&] {
      graphics::GSetDrawMode(1);
      result = DrawSelf(flags, mode, rect);
    });
  } else {
    if ((flags & kDrawErase) && next_ && !IsEmpty(last_drawn_)) {
      Rect widened = last_drawn_;
      widened.left -= kEraseMargin;
      widened.right += kEraseMargin;
      // The repaint flags hold neither kDrawErase nor kDrawRenderBuffers, so a live buffer beneath
      // copies its pixels back instead of rendering again. A last area of 100..200 is repainted as
      // 97..203 across.
      extra = next_->Draw(nullptr, kRepaintBeneath, kAreaRect, widened);
    }
    // Without kDrawThis the call is a pure erase, and the repainted area is its result.
    result = (flags & kDrawThis) ? DrawSelf(flags & ~kDrawErase, mode, rect) : extra;
  }
  last_drawn_ = result;
  // The erased area is part of the answer, because those pixels changed as well.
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
  // The flag climbs one overlay at a time from the state of the next one, so the callers below
  // pass their call down the chain before they come here.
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
  // At the bottom of the chain false means that no depth changed; in the unpurge and resize calls
  // the bottom answers true, for nothing failed.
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
  // This only marks the kind of overlay. No canvas is made yet, and Draw paints straight through
  // until BufferUnpurge or a resize with a size makes one.
  flags_ |= kOverlayBuffered;
}

Rect BufferOverlay::Draw(const Overlay* stop, uint16_t flags, int16_t mode, const Rect& rect) {
  Rect out = kEmptyRect;
  const bool buffered = buffer_ && (flags_ & kOverlayVisible);
  // A buffer overlay has no picture of its own, so as the last overlay of a walk it draws nothing.
  if (!Next() || this == stop) {
    last_drawn_ = out;
    return out;
  }
  // Renders again for an erase, when there is no usable buffer, or when asked to refresh buffers.
  // In the other cases the stored pixels are reused.
  if ((flags & kDrawErase) || !buffered || ((flags & kDrawThis) && (flags & kDrawRenderBuffers))) {
    auto render = [&] { out = Next()->Draw(stop, flags & ~kDrawBuffersOnly, mode, rect); };
    if (buffered) {
      // The canvas is switched inside a saved state, so the restore brings the caller's canvas
      // back and GGetCanvas below finds the real target.
      WithSavedState([&] {
        graphics::GSetCanvas(buffer_);
        render();
      });
    } else {
      render();
    }
    // The requested rectangle is copied in full, even where the layers beneath covered less of it.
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
        // Running out of memory becomes a null canvas, so it ends in the same false answer as a
        // maker that returns null.
        try {
          made = Maker() ? Maker()(params_) : MakeOffscreenBuffer(params_);
        } catch (const std::bad_alloc&) {
          made = nullptr;
        }
      },
      [](int16_t, int32_t) {});
  if (!ok || !made) return false;
  buffer_ = std::move(made);
  // The flag and the pointer change together here, in DropBuffer and in BufferResize;
  // ActiveBufferCount and NoteBufferBeneath look only at the flag.
  flags_ |= kOverlayLiveBuffer;
  return true;
}

void BufferOverlay::DropBuffer() {
  buffer_.reset();
  flags_ &= ~kOverlayLiveBuffer;
}

// The buffer goes, and so do those beneath: until the next unpurge the chain draws directly,
// and a view out of sight keeps no copies of its picture.
void BufferOverlay::BufferPurge(int32_t argument) {
  DropBuffer();
  if (Next()) Next()->BufferPurge(argument);
}

bool BufferOverlay::BufferUnpurge(int32_t argument) {
  bool answer = Next() ? Next()->BufferUnpurge(argument) : true;
  // A buffer that still exists is kept with its pixels. A failure here does not undo the buffers
  // made beneath.
  if (!buffer_ && !MakeBuffer()) answer = false;
  return answer;
}

bool BufferOverlay::BufferSetDepth(int16_t depth) {
  const bool changed = depth != params_.depth;
  params_.depth = depth;
  DropBuffer();
  const bool below = Next() ? Next()->BufferSetDepth(depth) : false;
  if (changed) MakeBuffer();
  // Answers whether a depth changed in this overlay or below, not whether the new buffer could be
  // made.
  return changed || below;
}

bool BufferOverlay::BufferResize(const FixedPoint* origin, const FixedPoint* scale, const FixedPoint* size) {
  // The canvas is set aside with its flag cleared while the chain below is resized. Null arguments
  // leave their parameter as it was.
  std::shared_ptr<graphics::GraphicsCanvas> kept = std::move(buffer_);
  flags_ &= ~kOverlayLiveBuffer;
  const BufferParams old_params = params_;
  if (origin) params_.origin = *origin;
  if (scale) params_.scale = *scale;
  if (size) {
    params_.bounds = {0, 0, size->x, size->y};
    // A new size needs a new bitmap, so the old one is let go first and the two are not held at
    // once.
    kept.reset();
  }
  bool answer = Next() ? Next()->BufferResize(origin, scale, size) : true;
  if (size) {
    if (!MakeBuffer()) answer = false;
    return answer;
  }
  if (kept) {
    if (origin && !scale) {
      // Scrolling: the pixels follow the new origin instead of being redrawn. A copy made
      // with the old parameters goes back to the same user places under the new ones.
      std::shared_ptr<graphics::GraphicsCanvas> copy;
      TryWithFrame([&] { copy = MakeOffscreenBuffer(old_params); }, [](int16_t, int32_t) {});
      if (copy) {
        const FixedPoint low = PortCorner(old_params, false), high = PortCorner(old_params, true);
        const Rect whole{low.x, low.y, high.x, high.y};
        CopyBufferArea(*kept, *copy, whole);
        SetCanvasParams(*kept, params_);
        // At scale 2 with 600 pixels, moving the origin from 0 to 50 shifts the picture 100
        // pixels. Units 50..300 keep their pixels, while the strip 300..350 still has to be
        // rendered.
        CopyBufferArea(*copy, *kept, whole);
      } else {
        SetCanvasParams(*kept, params_);
      }
    } else {
      // Pixels drawn at another scale cannot be moved into place, so only the parameters change
      // and a later rendering draw has to refill the bitmap.
      SetCanvasParams(*kept, params_);
    }
    buffer_ = std::move(kept);
    flags_ |= kOverlayLiveBuffer;
  }
  return answer;
}
