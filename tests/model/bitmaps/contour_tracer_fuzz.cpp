// The bitmap tracer on arbitrary bitmaps: a width byte, a height byte, a scale byte, then the
// rows' bits (missing bytes are clear). Every input must trace without touching memory outside
// the image, and must leave the working state freed.
#include <cstddef>
#include <cstdint>
#include <span>

#include "bytes/reader.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/contour_tracer.h"
#include "model/hints/hints.h"
#include "runtime/collections/collections.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"

namespace {

bool Setup() {
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterHintClasses();
  bitmaps::RegisterBitmapClasses();
  return true;
}

CurveFitParams Params(uint8_t variant) {
  CurveFitParams p;
  p.maxError = static_cast<int16_t>(9 + variant % 28);
  p.lineTolerance = 2;
  p.minLineLength = 2;
  p.snapOffset = 2;
  p.closeDistance = 2;
  p.tangentReach = 6;
  p.tangentPoints = 5;
  p.cornerAngle = 67;
  p.mergeDistance = static_cast<int16_t>(9 + variant % 46);
  p.maxSpan = 1000;
  p.jogLength = 12;
  p.handleShrinkShift = 1;
  p.penAngle = static_cast<int16_t>(variant % 3 == 0 ? 10 : 0);
  p.snapAxes = 1;
  p.findExtrema = variant & 1;
  p.smoothConnectors = 1;
  p.flatAsLine = 1;
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  bytes::Reader in(std::span<const uint8_t>(data, size));
  const int w = in.U8() % 96 + 1, h = in.U8() % 96 + 1;
  const uint8_t variant = in.U8();
  if (!in.ok()) return 0;
  bitmaps::GlyphRect r{0, 0, (w - 1) * bitmaps::kWhole, (h - 1) * bitmaps::kWhole};
  bitmaps::MonoBitmap b(&r);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < (w + 7) / 8; ++x) b.Row(y)[x] = in.U8();
  bitmaps::TraceContext cx;
  const int16_t u = static_cast<int16_t>(1 + variant % 16);
  TryWithFrame(
      [&] {
        bitmaps::TraceBitmapContours(cx, b, Params(variant), {u, 1}, IdentityXform, 1, nullptr,
                                     [](ObjRef p) { ObjectFree(p); });
      },
      [](int16_t, int32_t) {});
  if (!cx.image.empty()) __builtin_trap();
  return 0;
}
