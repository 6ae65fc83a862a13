#include "model/bitmaps/bitmap_transform.h"

#include <algorithm>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/numeric/xform.h"

namespace bitmaps {
namespace {

constexpr const char* kDrawingProvider = "bitmap drawing through GDI (app/bitmaps)";

// Raises -4 naming the missing drawing (also where no failure frame would catch it).
[[noreturn]] void MissingDrawing(const char* what) {
  PendingService(what, kDrawingProvider);
  throw FailureRaised{kErrPendingService, 0};
}

BitmapDrawingService& Drawing() {
  static BitmapDrawingService service;
  return service;
}

bool PlainOrPositiveScale(const XformRecord& r) {
  return XformEqual(r, IdentityXform) || XformIsPositiveScale(r);
}

// Bounding box of a glyph rectangle mapped through a transform.
GlyphRect MappedBounds(const XformRecord& r, const GlyphRect& g) {
  FixedPoint c[4];
  XformRectCorners(r, Rect{g.left, g.top, g.right, g.bottom}, c);
  GlyphRect out{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const FixedPoint& p : c) {
    out.left = std::min(out.left, p.x), out.right = std::max(out.right, p.x);
    out.bottom = std::min(out.bottom, p.y), out.top = std::max(out.top, p.y);
  }
  return out;
}

intptr_t WidthLineMethod(uint32_t self, MessageArgs a) {
  if (Drawing().width_line == nullptr) MissingDrawing("BMWidthLine");
  Drawing().width_line(self, a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
  return 0;
}

intptr_t CopyBitsMethod(uint32_t self, MessageArgs a) {
  if (Drawing().copy_bits == nullptr) MissingDrawing("BMCopyBits");
  Drawing().copy_bits(self, a.Obj(0), *a.Ptr<const GlyphRect>(1), *a.Ptr<const GlyphRect>(2), a.Int(3));
  return 0;
}

intptr_t TransformMethod(uint32_t self, MessageArgs a) {
  BitmapTransformBy(self, *a.Ptr<const XformRecord>(0));
  return 0;
}

intptr_t PictToBitmapMethod(uint32_t cls, MessageArgs a) {
  if (Drawing().from_picture == nullptr) MissingDrawing("_PICTToBM");
  const auto target_class = static_cast<ClassId>(a.Int(0) != 0 ? a.Int(0) : cls);
  return Drawing().from_picture(target_class, a.Ptr<void>(1), a.Ptr<const GlyphRect>(2));
}

}  // namespace

void SetBitmapDrawingService(const BitmapDrawingService& service) { Drawing() = service; }

void RegisterBitmapDrawingMethods() {
  DefineMethod(kClassBitmap, kMsgBMWidthLine, WidthLineMethod);
  DefineMethod(kClassBitmap, kMsgBMCopyBits, CopyBitsMethod);
  DefineMethod(kClassBitmap, kMsgTransform, TransformMethod);
  DefineMethod(kClassBitmap, kMsg_PICTToBM, PictToBitmapMethod);
}

void ForgetBitmapSideRecords(ObjRef) {
  // GDI objects live only for one bracketed drawing, so nothing outlives the bitmap.
}

ObjRef BitmapRenderTransformed(ObjRef bitmap, const XformRecord& transform) {
  if (Drawing().render_transformed == nullptr) MissingDrawing("the transformed image of a bitmap");
  return Drawing().render_transformed(bitmap, transform);
}

void BitmapTransformBy(ObjRef bitmap, const XformRecord& transform) {
  if (XformEqual(transform, IdentityXform)) return;
  XformRecord combined = transform;
  XformConcat(BitmapTransform(bitmap), combined);
  SetBitmapTransform(bitmap, combined);
  ObjRef image = kNullObject;
  if (!PlainOrPositiveScale(combined)) {
    UnpackBitmap(bitmap, true);
    image = BitmapRenderTransformed(bitmap, combined);
  }
  SetTransformedImage(bitmap, image);
}

ObjRef BitmapTransformedCopy(ObjRef bitmap, const XformRecord& transform) {
  XformRecord combined = transform;
  XformConcat(BitmapTransform(bitmap), combined);
  return BitmapRenderTransformed(bitmap, combined);
}

GlyphRect BitmapBBox(ObjRef bitmap, bool transformed, bool inclusive) {
  const ObjRef image = TransformedImage(bitmap);
  if (transformed && image != kNullObject) return LoadPixels(image).BBox(inclusive);
  GlyphRect box = LoadPixels(bitmap).BBox(inclusive);
  const XformRecord current = BitmapTransform(bitmap);
  if (transformed && !box.IsEmpty() && !XformEqual(current, IdentityXform)) box = MappedBounds(current, box);
  return box;
}

bool BitmapTestPixel(ObjRef bitmap, const FixedPoint& point, bool transformed, bool centred) {
  const ObjRef image = TransformedImage(bitmap);
  if (image != kNullObject) return LoadPixels(image).TestPixel(point.x, point.y, centred);
  FixedPoint p = point;
  const XformRecord current = BitmapTransform(bitmap);
  if (transformed && !XformEqual(current, IdentityXform)) {
    XformRecord inverse;
    if (!XformInvert(current, inverse)) return false;
    XformPoint(inverse, point.x, point.y, p);
  }
  return LoadPixels(bitmap).TestPixel(p.x, p.y, centred);
}

}  // namespace bitmaps
