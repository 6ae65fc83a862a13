/*
 * Keeps a fixed stack of drawing states and edits its current record, creating the stack on first
 * use. Setters store into that record, and those for colour, draw mode, brush mode and clip mark
 * the synchronisation record dirty when the value differs from what it holds. GSync later moves
 * the focus and, when forced, hands dirty attributes to the canvas. Saving copies a record but
 * shares its objects, so a path, dash or clip that a save shares is replaced by a new object
 * instead of being edited.
 */
#include "postscript/graphics/graphics_state.h"

#include <cmath>
#include <vector>

#include "postscript/graphics/path_painting.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace graphics {
namespace {

struct GraphicsContext {
  std::vector<GraphicsState> stack;
  std::size_t current = 0;
  // Saves refused because the stack was full; each makes its matching restore do nothing.
  int refusedSaves = 0;
  CanvasSyncRecord sync;
  int16_t pendingError = 0;
  uint8_t antialias = 0;
};

// Taken where it is asked for, as every path element asks for it: a test of whether it is
// made yet rather than a call.
[[gnu::always_inline]] inline GraphicsContext& Context() {
  static GraphicsContext context;
  return context;
}

GraphicsState& Top() {
  GraphicsContext& g = Context();
  // GInit itself comes back here through GFreshPath, which works because it sizes the stack first;
  // otherwise this would recurse without end.
  if (g.stack.empty()) GInit(32);
  return g.stack[g.current];
}

// Kept apart from the context, so GInit and GShutdown, which replace the context, do not lose the
// maker.
std::function<std::shared_ptr<GraphicsCanvas>()>& InitialCanvasMaker() {
  static std::function<std::shared_ptr<GraphicsCanvas>()> maker;
  return maker;
}

void MarkDirtyUnless(bool same) {
  if (!same) Context().sync.dirty |= kDirtyAttributes;
}

}  // namespace

void GInit(uint16_t count) {
  GraphicsContext& g = Context();
  g = GraphicsContext();
  // The stack is never resized by a save, so references to records stay valid until the next GInit
  // or GShutdown.
  g.stack.resize(count < 1 ? 1 : count);
  GraphicsState& bottom = g.stack[0];
  bottom.canvas = InitialCanvasMaker() ? InitialCanvasMaker()() : std::make_shared<ImageCanvas>(1, 1);
  bottom.font = DefaultGraphicsFont();
  bottom.matrix = IdentityXform;
  bottom.inverse = IdentityXform;
  bottom.flags = kInverseValid | kNoCurrentPoint;
  GFreshPath();
  // With the default syncedColor, the GSetGray(0) in here marks the attributes dirty: opaque black
  // differs from it in the alpha, 0xFFFF against 0.
  GInitGraphics();
}

void GSetInitialCanvasMaker(std::function<std::shared_ptr<GraphicsCanvas>()> maker) {
  InitialCanvasMaker() = std::move(maker);
}

void GShutdown() { Context() = GraphicsContext(); }

void GInitGraphics() {
  GraphicsState& s = Top();
  s.miterLimit = 10 << 16;
  s.lineWidth = 1 << 16;
  s.lineCap = 0;
  s.lineJoin = 0;
  s.strokeParam = 1 << 16;
  GNewPath();
  GSetGray(0);
  GSetDrawMode(0);
  GSetBrushMode(1);
  GSetTextMode(1);
}

void GSetCanvas(std::shared_ptr<GraphicsCanvas> canvas) {
  GraphicsState& s = Top();
  std::shared_ptr<GraphicsCanvas> old = s.canvas;
  // The new canvas goes in first because the matrix and clip resets read it; if either fails, the
  // old one is put back.
  s.canvas = std::move(canvas);
  TryWithFrame(
      [] {
        GInitMatrix();
        GResetClip();
      },
      [&](int16_t code, int32_t) {
        Top().canvas = old;
        GPendError(code);
      });
}

std::shared_ptr<GraphicsCanvas> GGetCanvas() { return Top().canvas; }

GraphicsState& GCurrent() { return Top(); }
CanvasSyncRecord& GSyncRecord() { return Context().sync; }
int GSaveDepth() { return int(Context().current); }

GraphicsState* GSave() {
  Top();
  GraphicsContext& g = Context();
  // A save needs a free slot above the current record: with 32 records, 31 saves fit and the next
  // is refused.
  if (g.current + 1 >= g.stack.size()) {
    GPendError(kErrStackFull);
    ++g.refusedSaves;
    return nullptr;
  }
  g.stack[g.current + 1] = g.stack[g.current];  // copies share the five objects
  ++g.current;
  // Makes the first path building after the save start a new path, so the record below keeps its
  // own.
  g.stack[g.current].flags |= kPathShared;
  return &g.stack[g.current];
}

void GRestore() {
  Top();
  GraphicsContext& g = Context();
  // Refused saves are the innermost, so they are matched first: after 31 good and 2 refused saves,
  // two restores only count down and the third pops.
  if (g.refusedSaves > 0) {
    --g.refusedSaves;  // the matching save was refused: nothing to pop
    return;
  }
  GGuard([&] {
    if (g.current == 0) Failure(kErrStackEmpty, 0);
    g.stack[g.current] = GraphicsState();
    --g.current;
    // Marked without comparing, since several attributes may have changed back at once;
    // GSync(false) then only moves the focus if the canvas differs.
    g.sync.dirty |= kDirtyAttributes;
    GSync(false);
  });
}

void GFreshPath() {
  GraphicsState& s = Top();
  // A new object, because Clear would also empty the path for the saved record that shares it.
  s.path = std::make_shared<GraphicsPath>();
  s.flags &= ~kPathShared;
}

void GSetColor(const Color& color) {
  Top().color = color;
  MarkDirtyUnless(color == Context().sync.syncedColor);
}

Color GGetColor() { return Top().color; }

void GSetGray(Fixed level) {
  // 1.0 is 0x10000 and would wrap to 0 in 16 bits, so it becomes 0xFFFF; negative levels become
  // black.
  const uint16_t g = level >= 0x10000 ? 0xFFFF : level < 0 ? 0 : uint16_t(level & 0xFFFF);
  GSetColor({g, g, g, 0xFFFF});
}

void GSetRGB24(uint32_t rgb) {
  Color c{0, 0, 0, 0xFFFF};
  for (int i = 0; i < 3; ++i) {
    // Red is the low byte. A byte of 255 gives 1.0, that is 0x10000, which the next line caps to
    // fit.
    const Fixed v = DoubleToFixed(double((rgb >> (8 * i)) & 0xFF) / 255.0);
    c[size_t(i)] = uint16_t(v > 0xFFFF ? 0xFFFF : v);
  }
  GSetColor(c);
}

// Adding 32767, half the divisor, rounds to nearest: 128 gives 65407 / 65535 = 0, 129 gives 65662
// / 65535 = 1.
uint8_t ComponentToByte(uint16_t component) { return uint8_t((uint32_t(component) * 255 + 32767) / 65535); }

uint32_t GGetRGB24() {
  const Color& c = Top().color;
  return uint32_t(ComponentToByte(c[0])) | uint32_t(ComponentToByte(c[1])) << 8 |
         uint32_t(ComponentToByte(c[2])) << 16;
}

void GSetCMYKColor(const uint16_t cmyk[4]) {
  RgbColor rgb;
  CmykToRgb(CmykColor{cmyk[0], cmyk[1], cmyk[2], cmyk[3]}, rgb);
  GSetColor({rgb.r, rgb.g, rgb.b, 0xFFFF});
}

void GSetDrawMode(int16_t mode) {
  Top().drawMode = mode;
  MarkDirtyUnless(mode == Context().sync.syncedDrawMode);
}

void GSetBrushMode(int16_t mode) {
  Top().brushMode = mode;
  MarkDirtyUnless(mode == Context().sync.syncedBrushMode);
}

void GSetTextMode(int16_t mode) { Top().textMode = mode; }
int16_t GGetTextMode() { return Top().textMode; }
Color GGetBackColor() { return Top().backColor; }
void GSetLineWidth(Fixed width) { Top().lineWidth = width; }
Fixed GGetLineWidth() { return Top().lineWidth; }
void GSetMiterLimit(Fixed limit) { Top().miterLimit = limit; }
Fixed GGetMiterLimit() { return Top().miterLimit; }
void GSetFlat(Fixed flatness) { Top().flatness = flatness; }
Fixed GGetFlat() { return Top().flatness; }
void GSetStrokeParam(Fixed value) { Top().strokeParam = value; }

int16_t GSetLineCap(int16_t cap) {
  // GPendError returns its code, so this records and reports the error in one step and leaves the
  // old cap.
  if (cap < 0 || cap > 2) return GPendError(kErrBadLineParameter);
  Top().lineCap = cap;
  return 0;
}
int16_t GGetLineCap() { return Top().lineCap; }

int16_t GSetLineJoin(int16_t join) {
  if (join < 0 || join > 2) return GPendError(kErrBadLineParameter);
  Top().lineJoin = join;
  return 0;
}
int16_t GGetLineJoin() { return Top().lineJoin; }

void GSetDash(int16_t count, const Fixed* lengths, Fixed offset) {
  if (count <= 0 || !lengths) {
    Top().dash.reset();
    return;
  }
  auto dash = std::make_shared<GraphicsDash>();
  dash->lengths.assign(lengths, lengths + count);
  dash->offset = offset;
  Top().dash = std::move(dash);
}

void GSetFont(std::shared_ptr<GraphicsFont> font) { Top().font = std::move(font); }

std::shared_ptr<GraphicsFont> GFindFont(std::string_view name) {
  return NewGraphicsFont(std::string(name), 1 << 16);
}

std::shared_ptr<GraphicsFont> GTransformFont(const GraphicsFont& font, const XformRecord& transform) {
  auto out = std::make_shared<GraphicsFont>(font);
  XformConcat(transform, out->matrix);
  return out;
}

std::shared_ptr<GraphicsFont> GScaleFont(const GraphicsFont& font, Fixed size) {
  XformRecord scale;
  XformSetScale(scale, size, size);
  return GTransformFont(font, scale);
}

bool GSetUnscaledLineWidth(bool on) {
  GraphicsState& s = Top();
  const bool was = s.flags & kUnscaledLineWidth;
  s.flags = on ? (s.flags | kUnscaledLineWidth) : (s.flags & ~kUnscaledLineWidth);
  return was;
}

bool GSuspendPainting() {
  GraphicsState& s = Top();
  // True means this call did the suspending. The flag does not count, so a nested caller should
  // resume only when it got true.
  const bool wasClear = !(s.flags & kPaintingSuspended);
  s.flags |= kPaintingSuspended;
  return wasClear;
}

bool GResumePainting() {
  GraphicsState& s = Top();
  const bool wasSet = s.flags & kPaintingSuspended;
  s.flags &= ~kPaintingSuspended;
  return wasSet;
}

uint8_t SetDrawFlag(uint8_t on) {
  // Held outside the state records, so saves and restores do not affect it.
  const uint8_t was = Context().antialias;
  Context().antialias = on;
  return was;
}
uint8_t GGetGlobal() { return Context().antialias; }

void GSetMatrix(const XformRecord& m) {
  Top().matrix = m;
  Top().flags &= ~kInverseValid;
}
void GGetMatrix(XformRecord& out) { out = Top().matrix; }
void GGetDefaultMatrix(XformRecord& out) {
  const auto& canvas = Top().canvas;
  out = canvas ? canvas->Matrix() : IdentityXform;
}
void GInitMatrix() {
  XformRecord m;
  GGetDefaultMatrix(m);
  GSetMatrix(m);
}
void GConcat(const XformRecord& m) {
  XformConcat(m, Top().matrix);
  Top().flags &= ~kInverseValid;
}
void GTranslate(Fixed tx, Fixed ty) {
  XformRecord m;
  XformSetTranslate(m, tx, ty);
  GConcat(m);
}
void GScale(Fixed sx, Fixed sy) {
  XformRecord m;
  XformSetScale(m, sx, sy);
  GConcat(m);
}
void GRotate(Fixed degrees) {
  XformRecord m;
  XformSetRotate(m, degrees);
  GConcat(m);
}
void GTransformPoint(Fixed x, Fixed y, FixedPoint& out) { XformPoint(Top().matrix, x, y, out); }
void GITransformPoint(Fixed x, Fixed y, FixedPoint& out) { XformPoint(GGetInverseMatrix(), x, y, out); }
void GTransformDistance(Fixed dx, Fixed dy, FixedPoint& out) { XformVector(Top().matrix, dx, dy, out); }
void GITransformDistance(Fixed dx, Fixed dy, FixedPoint& out) { XformVector(GGetInverseMatrix(), dx, dy, out); }

const XformRecord& GGetInverseMatrix() {
  GraphicsState& s = Top();
  // Matrix changes only clear the flag, so a run of GConcat calls costs one inversion, at the
  // first use of the inverse.
  if (!(s.flags & kInverseValid)) {
    XformInvert(s.matrix, s.inverse);
    s.flags |= kInverseValid;
  }
  return s.inverse;
}

void GSetClip(std::shared_ptr<GraphicsClip> clip) {
  GraphicsState& s = Top();
  if (clip != s.clip) s.clip = clip;
  // Clips are compared by pointer: an equal clip in another object still marks the attributes
  // dirty.
  MarkDirtyUnless(clip == Context().sync.activeClip);
}

void GResetClip() {
  const auto& canvas = Top().canvas;
  GSetClip(canvas ? canvas->ClipPath() : nullptr);
}

void GSync(bool force) {
  GraphicsState& s = Top();
  CanvasSyncRecord& sync = Context().sync;
  if (s.canvas != sync.focusedCanvas) {
    if (sync.focusedCanvas) sync.focusedCanvas->Unfocus();
    if (s.canvas) s.canvas->Focus();
  }
  if (force && (sync.dirty & kDirtyAttributes) && s.canvas) s.canvas->UpdateParms(s);
}

void GForceSync() {
  // GSync tests only kDirtyAttributes, so setting the other bit alone would not reach UpdateParms.
  Context().sync.dirty |= kDirtyAttributes | kDirtyEverything;
  GSync(true);
}

void GActivateClip() {
  GSync(false);
  GraphicsState& s = Top();
  if (s.clip != Context().sync.activeClip) Context().sync.activeClip = s.clip;
}

int16_t GPendError(int16_t code) {
  // Zero does not erase an earlier error, but a later failure replaces it.
  if (code != 0) Context().pendingError = code;
  return code;
}
int16_t GPendingError() { return Context().pendingError; }
void GClearPendingError() { Context().pendingError = 0; }

}  // namespace graphics
