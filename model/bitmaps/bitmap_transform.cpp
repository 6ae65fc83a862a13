/*
 * Keeps the current transform of each bitmap, passes drawing messages to an installed table of
 * functions, and answers bounds and pixel questions through the transform. A two-dimensional
 * transform lives in the bitmap's own field; a three-dimensional one also has an entry in a
 * process-wide map, which BitmapCurrentTransform consults first. BitmapTransformBy combines
 * transforms and renders an image when the result is more than a positive scale. The drawing
 * service must be installed before anything that draws, and ForgetBitmapSideRecords must run when
 * a bitmap is freed, or a later bitmap with the same reference would inherit its placement.
 */
#include "model/bitmaps/bitmap_transform.h"

#include <algorithm>
#include <unordered_map>

#include "model/document/characters.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/xform.h"

namespace bitmaps {
namespace {

constexpr const char* kDrawingProvider = "bitmap drawing through GDI (app/bitmaps)";

// Raises -4 naming the missing drawing (also where no failure frame would catch it).
[[noreturn]] void MissingDrawing(const char* what) {
  PendingService(what, kDrawingProvider);
  // Keeps the noreturn promise should PendingService come back.
  throw FailureRaised{kErrPendingService, 0};
}

// One table for the process, with null entries until SetBitmapDrawingService fills them.
BitmapDrawingService& Drawing() {
  static BitmapDrawingService service;
  return service;
}

// The three-dimensional placements, by bitmap.
std::unordered_map<ObjRef, Matrix4Record>& KeptPlacements() {
  static std::unordered_map<ObjRef, Matrix4Record> kept;
  return kept;
}

// The transforms that need no rendered image: bounds and pixel tests work them out from the
// bitmap's own pixels.
bool PlainOrPositiveScale(const XformRecord& r) { return TransformIsIdentity(r) || XformIsPositiveScale(r); }

intptr_t WidthLineMethod(uint32_t self, MessageArgs a) {
  if (Drawing().width_line == nullptr) MissingDrawing("BMWidthLine");
  Drawing().width_line(self, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
  return 0;
}

intptr_t CopyBitsMethod(uint32_t self, MessageArgs a) {
  if (Drawing().copy_bits == nullptr) MissingDrawing("BMCopyBits");
  // The receiver is the source and the first argument the destination. Both rectangles are
  // dereferenced here, so neither may be null, unlike those of ToScreenMethod.
  Drawing().copy_bits(self, a.Obj(0), *a.Ptr<const GlyphRect>(1), *a.Ptr<const GlyphRect>(2), a.Int(3));
  return 0;
}

intptr_t TransformMethod(uint32_t self, MessageArgs a) {
  BitmapTransformBy(self, *a.Ptr<const XformRecord>(0));
  return 0;
}

intptr_t ToScreenMethod(uint32_t self, MessageArgs a) {
  if (Drawing().to_screen == nullptr) MissingDrawing("BMToScreen");
  return Drawing().to_screen(self, a.Ptr<const GlyphRect>(0), a.Ptr<const GlyphRect>(1));
}

intptr_t ImageMethod(uint32_t self, MessageArgs a) {
  if (Drawing().image == nullptr) MissingDrawing("BMImage");
  return Drawing().image(self, a.Int(0), a.Int(1));
}

intptr_t PictToBitmapMethod(uint32_t cls, MessageArgs a) {
  if (Drawing().from_picture == nullptr) MissingDrawing("_PICTToBM");
  // Sent to a class rather than a bitmap; a nonzero first argument overrides the class that
  // received the message.
  const auto target_class = static_cast<ClassId>(a.Int(0) != 0 ? a.Int(0) : cls);
  return Drawing().from_picture(target_class, a.Ptr<void>(1), a.Ptr<const GlyphRect>(2));
}

}  // namespace

// Replaces the whole table, so an entry left null in the new one raises again even if it was set
// before.
void SetBitmapDrawingService(const BitmapDrawingService& service) { Drawing() = service; }

void RegisterBitmapDrawingMethods() {
  DefineMethod(kClassBitmap, kMsgBMWidthLine, WidthLineMethod);
  DefineMethod(kClassBitmap, kMsgBMCopyBits, CopyBitsMethod);
  DefineMethod(kClassBitmap, kMsgTransform, TransformMethod);
  DefineMethod(kClassBitmap, kMsgBMToScreen, ToScreenMethod);
  DefineMethod(kClassBitmap, kMsgBMImage, ImageMethod);
  DefineMethod(kClassBitmap, kMsg_PICTToBM, PictToBitmapMethod);
  // Background layers read from documents place their bitmaps through this.
  SetBitmapPlacementSetter(&BitmapSetMatrix3D);
}

void ForgetBitmapSideRecords(ObjRef bitmap) {
  // GDI objects live only for one bracketed drawing; only a placement outlives it.
  KeptPlacements().erase(bitmap);
}

// Maps all four corners and takes their extremes, since a rotation can make any corner the
// outermost. Under (x, y) to (-y, x), a box with left 0, bottom 0, right 10, top 4 becomes left
// -4, bottom 0, right 0, top 10.
GlyphRect MappedGlyphRect(const XformRecord& r, const GlyphRect& g) {
  FixedPoint c[4];
  XformRectCorners(r, Rect{g.left, g.top, g.right, g.bottom}, c);
  GlyphRect out{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const FixedPoint& p : c) {
    out.left = std::min(out.left, p.x), out.right = std::max(out.right, p.x);
    out.bottom = std::min(out.bottom, p.y), out.top = std::max(out.top, p.y);
  }
  return out;
}

// Callers read the result through xf whichever member was filled, and XformIs3D tells the two
// kinds apart. Keep it in a TransformRecord: a plain XformRecord has no room for the matrix.
TransformRecord BitmapCurrentTransform(ObjRef bitmap) {
  TransformRecord current{};
  const auto kept = KeptPlacements().find(bitmap);
  if (kept != KeptPlacements().end()) {
    current.m4 = kept->second;
  } else {
    current.xf = BitmapTransform(bitmap);
  }
  return current;
}

void BitmapSetTransform(ObjRef bitmap, const XformRecord& transform) {
  if (!XformIs3D(transform)) {
    // A placement left in the map would hide the new transform from BitmapCurrentTransform.
    KeptPlacements().erase(bitmap);
    SetBitmapTransform(bitmap, transform);
    return;
  }
  XformRecord planar{};
  TransformTo2D(transform, planar);
  SetBitmapTransform(bitmap, planar);
  KeptPlacements()[bitmap] = AsMatrix4(transform);
}

void BitmapSetMatrix3D(ObjRef bitmap, const Matrix4Record& placement) {
  BitmapSetTransform(bitmap, AsXform(placement));
  // An image rendered for the earlier transform would otherwise still answer bounds and pixel
  // tests.
  SetTransformedImage(bitmap, kNullObject);
}

void BitmapCopyTransform(ObjRef from, ObjRef to) {
  const TransformRecord current = BitmapCurrentTransform(from);
  BitmapSetTransform(to, current.xf);
}

size_t BitmapKeptPlacements() { return KeptPlacements().size(); }

void BitmapEnsureTransformedImage(ObjRef bitmap) {
  const TransformRecord current = BitmapCurrentTransform(bitmap);
  if (TransformedImage(bitmap) != kNullObject || PlainOrPositiveScale(current.xf)) return;
  // BitmapTransformBy adds to the current transform, so that is reset first; otherwise a rotation
  // by 30 degrees would become 60. The copy in `current` survives the reset.
  BitmapSetTransform(bitmap, IdentityXform);
  BitmapTransformBy(bitmap, current.xf);
}

ObjRef BitmapRenderTransformed(ObjRef bitmap, const XformRecord& transform) {
  if (Drawing().render_transformed == nullptr) MissingDrawing("the transformed image of a bitmap");
  return Drawing().render_transformed(bitmap, transform);
}

namespace {

// The current transform, then `transform`; three-dimensional when either is.
TransformRecord Combined(ObjRef bitmap, const XformRecord& transform) {
  const TransformRecord current = BitmapCurrentTransform(bitmap);
  TransformRecord combined{};
  TransformCopy(transform, combined.xf);
  // XformConcat leaves its result in `combined`, which must therefore be three-dimensional
  // beforehand when the current transform is. The order matters: a current shift by 10 followed by
  // a scale of 2 takes 0 to 20, not 10.
  if (XformIs3D(current.xf)) TransformMake3DInPlace(combined);
  XformConcat(current.xf, combined.xf);
  return combined;
}

}  // namespace

void BitmapTransformBy(ObjRef bitmap, const XformRecord& transform) {
  if (TransformIsIdentity(transform)) return;
  const TransformRecord combined = Combined(bitmap, transform);
  BitmapSetTransform(bitmap, combined.xf);
  ObjRef image = kNullObject;
  if (!PlainOrPositiveScale(combined.xf)) {
    UnpackBitmap(bitmap, true);
    image = BitmapRenderTransformed(bitmap, combined.xf);
  }
  // Stores null for the identity or a positive scale, which drops an image left from an earlier
  // transform.
  SetTransformedImage(bitmap, image);
}

// Leaves the bitmap's own transform and image as they are, and renders even when the combination
// is the identity.
ObjRef BitmapTransformedCopy(ObjRef bitmap, const XformRecord& transform) {
  const TransformRecord combined = Combined(bitmap, transform);
  return BitmapRenderTransformed(bitmap, combined.xf);
}

GlyphRect BitmapBBox(ObjRef bitmap, bool transformed, bool inclusive) {
  const ObjRef image = TransformedImage(bitmap);
  // The image's bounds already include the transform and must not be mapped again.
  if (transformed && image != kNullObject) return MonoBitmap::BBoxOf(LoadBounds(image), inclusive);
  GlyphRect box = MonoBitmap::BBoxOf(LoadBounds(bitmap), inclusive);
  const TransformRecord current = BitmapCurrentTransform(bitmap);
  // An empty box is left alone, as its mapped corners could span a box that is not empty.
  if (transformed && !box.IsEmpty() && !TransformIsIdentity(current.xf)) box = MappedGlyphRect(current.xf, box);
  return box;
}

bool BitmapTestPixel(ObjRef bitmap, const FixedPoint& point, bool transformed, bool centred) {
  const ObjRef image = TransformedImage(bitmap);
  if (image != kNullObject) return LoadPixels(image).TestPixel(point.x, point.y, centred);
  FixedPoint p = point;
  const TransformRecord current = BitmapCurrentTransform(bitmap);
  if (transformed && !TransformIsIdentity(current.xf)) {
    TransformRecord inverse{};
    // The point is taken back to the bitmap's own pixels: under a scale of 2, (6, 4) tests (3, 2).
    // A transform without an inverse hits no pixel.
    if (!XformInvert(current.xf, inverse.xf)) return false;
    XformPoint(inverse.xf, point.x, point.y, p);
  }
  return LoadPixels(bitmap).TestPixel(p.x, p.y, centred);
}

}  // namespace bitmaps
