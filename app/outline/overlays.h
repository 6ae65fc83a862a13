// Overlays: the layers an editing view draws in (background, outline, points, guides, the
// tool's feedback). Each overlay draws one layer through its draw procedure and links to the
// overlay beneath it; drawing an overlay draws the chain below it first. A buffer overlay
// keeps the drawing of everything beneath it in an offscreen buffer, so that the layers above
// it can be redrawn and erased by copying pixels back instead of redrawing the glyph. Every
// overlay remembers the area it covered when it was last drawn.
//
// Rectangles are 16.16 left, top, right, bottom in the view's user space (Y up: `top` holds
// the smaller y). Overlays draw through the graphics state onto its current canvas. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "postscript/graphics/canvas.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// Overlay flags.
inline constexpr uint32_t kOverlayVisible = 0x1;
inline constexpr uint32_t kOverlayBuffered = 0x2;
inline constexpr uint32_t kOverlayLiveBuffer = 0x4;
inline constexpr uint32_t kOverlayFillWhite = 0x8;
inline constexpr uint32_t kOverlayExclusiveOr = 0x10;
inline constexpr uint32_t kOverlayBufferBeneath = 0x20;

// Draw flags of Draw and DrawSelf.
inline constexpr uint16_t kDrawThis = 0x1;
inline constexpr uint16_t kDrawErase = 0x2;
inline constexpr uint16_t kDrawRenderBuffers = 0x4;
inline constexpr uint16_t kDrawBuffersOnly = 0x20;

// Area modes: the whole area, or only the rectangle given.
inline constexpr int16_t kAreaWhole = 0;
inline constexpr int16_t kAreaRect = 1;

// The area drawn when no rectangle is given.
inline constexpr Rect kWholeArea{-8000 << 16, -8000 << 16, 8000 << 16, 8000 << 16};

class Overlay;

// A layer's drawing: draws and sets `out` to the area covered. `data` is the procedure's
// own (a pointer-sized value: the view that owns the chain).
using OverlayDrawProc = void (*)(Overlay& overlay, void* data, uint16_t flags, int16_t mode, const Rect& rect,
                                 Rect& out);

// The parameters an offscreen buffer is made with: the user point at its bottom-left corner,
// pixels per user unit on each axis, the bitmap size (bounds 0, 0, width, height) and depth.
struct BufferParams {
  FixedPoint origin{0, 0};
  FixedPoint scale{kFixedOne, kFixedOne};
  Rect bounds{0, 0, kFixedOne, kFixedOne};
  int16_t depth = 32;
};

// The canvas of a buffer made from its parameters; raises or answers null when it cannot be
// made. Tests may put their own maker in place.
using BufferMaker = std::function<std::shared_ptr<graphics::GraphicsCanvas>(const BufferParams&)>;
void SetOverlayBufferMaker(BufferMaker maker);
// The default maker: the window framework's offscreen canvas made from the parameters.
std::shared_ptr<graphics::GraphicsCanvas> MakeOffscreenBuffer(const BufferParams& params);
// Gives a framework canvas the parameters (origin, scale, port and bounds of the size).
void SetCanvasParams(graphics::GraphicsCanvas& canvas, const BufferParams& params);

class Overlay {
 public:
  explicit Overlay(std::shared_ptr<Overlay> next);
  virtual ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  void SetDrawProc(OverlayDrawProc procedure, void* data);
  void SetFlags(uint32_t flags) { flags_ = flags; }
  uint32_t Flags() const { return flags_; }
  const std::shared_ptr<Overlay>& Next() const { return next_; }
  void SetNext(std::shared_ptr<Overlay> next) { next_ = std::move(next); }
  const Rect& LastDrawn() const { return last_drawn_; }

  // Draws the chain from this overlay down to `stop` (not beyond; the bottom when null);
  // answers the union of everything drawn.
  virtual Rect Draw(const Overlay* stop, uint16_t flags, int16_t mode, const Rect& rect);
  // Draws this layer only.
  Rect DrawSelf(uint16_t flags, int16_t mode, const Rect& rect);
  // Overlays in the chain from this one down that hold a live buffer.
  int ActiveBufferCount() const;

  // Buffer maintenance, passed down the chain. A purge lets the buffers go; an unpurge makes
  // them again (blank: the next draw that renders buffers fills them).
  virtual void BufferPurge(int32_t argument);
  virtual bool BufferUnpurge(int32_t argument);
  virtual bool BufferSetDepth(int16_t depth);
  virtual bool BufferResize(const FixedPoint* origin, const FixedPoint* scale, const FixedPoint* size);

 protected:
  // Flag 0x20 from the next overlay's buffer state.
  void NoteBufferBeneath();
  uint32_t flags_ = kOverlayVisible | kOverlayFillWhite;
  Rect last_drawn_;

 private:
  std::shared_ptr<Overlay> next_;
  OverlayDrawProc procedure_ = nullptr;
  void* data_ = nullptr;
};

class BufferOverlay : public Overlay {
 public:
  BufferOverlay(const BufferParams& params, std::shared_ptr<Overlay> next);

  Rect Draw(const Overlay* stop, uint16_t flags, int16_t mode, const Rect& rect) override;
  void BufferPurge(int32_t argument) override;
  bool BufferUnpurge(int32_t argument) override;
  bool BufferSetDepth(int16_t depth) override;
  bool BufferResize(const FixedPoint* origin, const FixedPoint* scale, const FixedPoint* size) override;

  const std::shared_ptr<graphics::GraphicsCanvas>& Buffer() const { return buffer_; }
  const BufferParams& Params() const { return params_; }

 private:
  bool MakeBuffer();
  void DropBuffer();
  std::shared_ptr<graphics::GraphicsCanvas> buffer_;
  BufferParams params_;
};

// Copies the area (user space) of the buffer onto the target canvas at the same place; both
// are framework canvases (anything else copies nothing).
void CopyBufferArea(graphics::GraphicsCanvas& buffer, graphics::GraphicsCanvas& target, const Rect& area);
