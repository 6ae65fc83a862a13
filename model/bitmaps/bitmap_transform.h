// The transform a bitmap carries and its transformed image: transforms accumulate on the
// bitmap, and bounds and pixel tests look through them. Drawing with GDI (thick lines,
// copies between bitmaps, the transformed image, pictures made into bitmaps) belongs to the
// window layer: the library that draws bitmaps installs it as the drawing service, and the
// bitmap messages that draw go through it.
#pragma once

#include "model/bitmaps/bitmap_object.h"

namespace bitmaps {

// The drawing the bitmap messages need from the window layer. A missing entry raises
// failure -4 naming what is missing.
struct BitmapDrawingService {
  // BMWidthLine: a thick line of `width` from (x1, y1) to (x2, y2); the bitmap grows to hold it.
  void (*width_line)(ObjRef bitmap, Fixed width, Fixed x1, Fixed y1, Fixed x2, Fixed y2, int mode) = nullptr;
  // BMCopyBits: the source's pixels in `from` into the destination's rectangle `to`, stretched.
  void (*copy_bits)(ObjRef source, ObjRef destination, const GlyphRect& from, const GlyphRect& to,
                    int mode) = nullptr;
  // The pixels rendered through the transform, minimised, in a new object of the class.
  ObjRef (*render_transformed)(ObjRef bitmap, const XformRecord& transform) = nullptr;
  // _PICTToBM: a new bitmap of the class from a picture of the window layer.
  ObjRef (*from_picture)(ClassId cls, void* picture, const GlyphRect* target) = nullptr;
  // BMToScreen: the bitmap drawn on the graphics state's canvas (source and destination
  // rectangles or null); BMImage: all of it moved by (x, y). Both answer whether all was drawn.
  bool (*to_screen)(ObjRef bitmap, const GlyphRect* source, const GlyphRect* destination) = nullptr;
  bool (*image)(ObjRef bitmap, Fixed x, Fixed y) = nullptr;
};
void SetBitmapDrawingService(const BitmapDrawingService& service);

// Attaches BMWidthLine, BMCopyBits, Transform, BMToScreen, BMImage and _PICTToBM (called by
// RegisterBitmapClasses).
void RegisterBitmapDrawingMethods();
// Drops what the process-wide tables keep for a freed bitmap.
void ForgetBitmapSideRecords(ObjRef bitmap);

// The current transform. The bitmap's transform field holds a two-dimensional record; a
// three-dimensional placement is kept whole in a process-wide table keyed by the bitmap and
// is then the current transform, the field holding its two-dimensional form.
TransformRecord BitmapCurrentTransform(ObjRef bitmap);
// Makes `transform` (of either kind; a 3D one in TransformRecord storage) the current
// transform. The transformed image is left as it is.
void BitmapSetTransform(ObjRef bitmap, const XformRecord& transform);
// Gives the bitmap a three-dimensional placement; its transformed image is dropped and made
// again when the bitmap is next drawn.
void BitmapSetMatrix3D(ObjRef bitmap, const Matrix4Record& placement);
// The copy takes the source's current transform (a clone's).
void BitmapCopyTransform(ObjRef from, ObjRef to);
// Number of bitmaps holding a three-dimensional placement.
size_t BitmapKeptPlacements();
// Renders the transformed image again when the current transform calls for one and the
// bitmap has none (after a placement was set without rendering).
void BitmapEnsureTransformedImage(ObjRef bitmap);

// The pixels rendered through the transform by the drawing service.
ObjRef BitmapRenderTransformed(ObjRef bitmap, const XformRecord& transform);
// Accumulates the transform (of either kind): the result applies the current transform,
// then `transform`, and is three-dimensional when either is. A result that is neither the
// identity nor a positive scale gets its transformed image rendered, any other drops it.
void BitmapTransformBy(ObjRef bitmap, const XformRecord& transform);
// The bitmap rendered through its current transform combined with `transform`.
ObjRef BitmapTransformedCopy(ObjRef bitmap, const XformRecord& transform);

// Bounding box of a glyph rectangle mapped through a transform of either kind.
GlyphRect MappedGlyphRect(const XformRecord& transform, const GlyphRect& rect);

// Bounds, with the outer pixel edges when not inclusive; `transformed` gives those of the
// transformed image, or the own bounds mapped through a non-identity transform.
GlyphRect BitmapBBox(ObjRef bitmap, bool transformed, bool inclusive);
bool BitmapTestPixel(ObjRef bitmap, const FixedPoint& point, bool transformed, bool centred);

}  // namespace bitmaps
