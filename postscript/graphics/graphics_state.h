// The one graphics state through which everything draws: a fixed stack of state records
// (canvas, current path, clip, font, dash, line parameters, matrix, colour, modes) with
// save and restore, the record shared with the canvas layer of what a canvas last took over,
// the pending error and the antialiasing switch. Setters store values; the canvas is brought
// up to date lazily, once per painting and only when something it depends on changed.
//
// Main thread only. The routines that can fail turn their failures into the pending error
// instead of raising.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "postscript/graphics/canvas.h"
#include "postscript/graphics/graphics_objects.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"

namespace graphics {

inline constexpr int16_t kErrBadLineParameter = -1201;
inline constexpr int16_t kErrNoCurrentPoint = -1202;
inline constexpr int16_t kErrStackFull = -1203;
inline constexpr int16_t kErrStackEmpty = -1204;

// Flags of a state record.
inline constexpr uint16_t kInverseValid = 0x0001;
inline constexpr uint16_t kPathShared = 0x0002;
inline constexpr uint16_t kNoCurrentPoint = 0x0004;
inline constexpr uint16_t kUnscaledLineWidth = 0x0040;
inline constexpr uint16_t kPaintingSuspended = 0x0080;

// Bits of the synchronisation record's dirty word.
inline constexpr uint16_t kDirtyAttributes = 0x0001;
inline constexpr uint16_t kDirtyEverything = 0x0002;

using Color = std::array<uint16_t, 4>;  // red, green, blue, alpha; 65535 full

struct GraphicsState {
  std::shared_ptr<GraphicsCanvas> canvas;
  std::shared_ptr<GraphicsPath> path;
  std::shared_ptr<GraphicsClip> clip;
  std::shared_ptr<GraphicsFont> font;
  std::shared_ptr<GraphicsDash> dash;
  Fixed miterLimit = 10 << 16;
  Fixed lineWidth = 1 << 16;
  Fixed flatness = 1 << 16;
  Fixed strokeParam = 1 << 16;
  FixedPoint currentPoint{0, 0};
  XformRecord matrix{};
  Color color{0, 0, 0, 0xFFFF};
  Color backColor{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  int16_t textMode = 1;
  int16_t lineCap = 0;
  int16_t lineJoin = 0;
  int16_t drawMode = 0;
  int16_t brushMode = 1;
  uint16_t flags = kInverseValid | kNoCurrentPoint;
  XformRecord inverse{};
};

struct CanvasSyncRecord {
  std::shared_ptr<GraphicsCanvas> focusedCanvas;
  std::shared_ptr<GraphicsClip> activeClip;
  Color syncedColor{0, 0, 0, 0};
  int16_t syncedDrawMode = 0;
  int16_t syncedBrushMode = 1;
  uint16_t dirty = 0;
};

// Lifecycle.
void GInit(uint16_t count);  // 32 at start-up
// What GInit makes the bottom record's canvas with: the window framework installs its own
// canvas here; without a maker the state starts on a 1 × 1 `ImageCanvas`.
void GSetInitialCanvasMaker(std::function<std::shared_ptr<GraphicsCanvas>()> maker);
// Drops the stack, the synchronisation record, the pending error and the antialiasing
// switch (for tests and the end of the program).
void GShutdown();
void GInitGraphics();
void GSetCanvas(std::shared_ptr<GraphicsCanvas> canvas);
std::shared_ptr<GraphicsCanvas> GGetCanvas();

// The current record and the synchronisation record (read-only outside this layer and the
// canvases).
GraphicsState& GCurrent();
CanvasSyncRecord& GSyncRecord();
// Number of records above the bottom one.
int GSaveDepth();

// Saving. GSave returns the new current record, or null when the stack is full (the pending
// error is then -1203 and the matching GRestore does nothing, so it cannot pop an earlier
// save of the caller).
GraphicsState* GSave();
void GRestore();
// Gives the current record an empty path of its own (after a save shared it).
void GFreshPath();

// Attributes.
void GSetColor(const Color& color);
Color GGetColor();
void GSetGray(Fixed level);
void GSetRGB24(uint32_t rgb);
uint32_t GGetRGB24();
// A 16-bit colour component as a byte: 65535 is 255 (white stays white).
uint8_t ComponentToByte(uint16_t component);
void GSetCMYKColor(const uint16_t cmyk[4]);
void GSetDrawMode(int16_t mode);
void GSetBrushMode(int16_t mode);
void GSetTextMode(int16_t mode);
int16_t GGetTextMode();
Color GGetBackColor();
void GSetLineWidth(Fixed width);
Fixed GGetLineWidth();
void GSetMiterLimit(Fixed limit);
Fixed GGetMiterLimit();
void GSetFlat(Fixed flatness);
Fixed GGetFlat();
void GSetStrokeParam(Fixed value);
// Values outside 0..2 are refused: the pending error and the result are then -1201.
int16_t GSetLineCap(int16_t cap);
int16_t GGetLineCap();
int16_t GSetLineJoin(int16_t join);
int16_t GGetLineJoin();
void GSetDash(int16_t count, const Fixed* lengths, Fixed offset);
void GSetFont(std::shared_ptr<GraphicsFont> font);
std::shared_ptr<GraphicsFont> GFindFont(std::string_view name);
std::shared_ptr<GraphicsFont> GTransformFont(const GraphicsFont& font, const XformRecord& transform);
std::shared_ptr<GraphicsFont> GScaleFont(const GraphicsFont& font, Fixed size);
bool GSetUnscaledLineWidth(bool on);
bool GSuspendPainting();
bool GResumePainting();
uint8_t SetDrawFlag(uint8_t on);
uint8_t GGetGlobal();

// Matrix.
void GSetMatrix(const XformRecord& m);
void GGetMatrix(XformRecord& out);
void GGetDefaultMatrix(XformRecord& out);
void GInitMatrix();
void GConcat(const XformRecord& m);
void GTranslate(Fixed tx, Fixed ty);
void GScale(Fixed sx, Fixed sy);
void GRotate(Fixed degrees);
void GTransformPoint(Fixed x, Fixed y, FixedPoint& out);
void GITransformPoint(Fixed x, Fixed y, FixedPoint& out);
void GTransformDistance(Fixed dx, Fixed dy, FixedPoint& out);
void GITransformDistance(Fixed dx, Fixed dy, FixedPoint& out);
const XformRecord& GGetInverseMatrix();

// Clip and canvas synchronisation.
void GSetClip(std::shared_ptr<GraphicsClip> clip);
void GResetClip();
void GSync(bool force);
void GForceSync();
void GActivateClip();

// Errors.
int16_t GPendError(int16_t code);
int16_t GPendingError();
void GClearPendingError();
// Runs `body` in a failure frame whose failure becomes the pending error.
template <class Body>
void GGuard(Body&& body);

}  // namespace graphics

#include "runtime/core/failure.h"

namespace graphics {
template <class Body>
void GGuard(Body&& body) {
  TryWithFrame(std::forward<Body>(body), [](int16_t code, int32_t) { GPendError(code); });
}
}  // namespace graphics
