// The Bitmap and QKBitmap classes of the object runtime: a MonoBitmap kept in an Array of
// 32-bit words, so that documents store it through the object stream (fields "ffffL+%S",
// then the pixel rows as words in memory order), raw or packed by the row packer.
//
// Instance fields after the array header: bounds (left, bottom, right, top, 16.16), the flags
// word (low half the caller's flags, high half 1 when the words hold packed rows), the
// transform record, the transformed image (never stored), rowBytes. A QKBitmap adds the
// selected rectangle and the two rectangle objects it last handed out (never stored).
#pragma once

#include <cstdint>
#include <optional>

#include "model/bitmaps/mono_bitmap.h"
#include "runtime/core/object.h"
#include "runtime/numeric/transform_record.h"

namespace bitmaps {

// Attaches the methods of Bitmap and QKBitmap. Start-up and each test call it before the
// first send.
void RegisterBitmapClasses();

// A new bitmap of the class (Bitmap or a descendant) over the rectangle, cleared, with the
// identity transform; null or an empty rectangle gives an empty bitmap.
ObjRef NewBitmapObject(ClassId cls, const GlyphRect* bounds);

// The pixels of a bitmap object, unpacked when packed. Raises kErrDatabaseFormat when the
// fields and the stored words disagree (a damaged document).
MonoBitmap LoadPixels(ObjRef bitmap);
// The bounds LoadPixels gives (checked the same way), without copying the pixels.
GlyphRect LoadBounds(ObjRef bitmap);
// Replaces the bounds, rowBytes and words of the object with the pixels (raw state); the
// caller's flags and the transform stay.
void StorePixels(ObjRef bitmap, const MonoBitmap& pixels);

uint32_t BitmapFlags(ObjRef bitmap);
void SetBitmapCallerFlags(ObjRef bitmap, uint16_t flags);
bool IsPacked(ObjRef bitmap);

// Packs the rows when rowBytes is at least 5, the rows hold at least 256 bytes and the
// packed form is smaller; answers whether the bitmap is packed afterwards.
bool PackBitmap(ObjRef bitmap);
// Unpacks a packed bitmap. A failure is raised again only when `raise`; the answer says
// whether one happened.
bool UnpackBitmap(ObjRef bitmap, bool raise);

XformRecord BitmapTransform(ObjRef bitmap);
void SetBitmapTransform(ObjRef bitmap, const XformRecord& transform);
// The transformed image (retained by the bitmap) or null.
ObjRef TransformedImage(ObjRef bitmap);
void SetTransformedImage(ObjRef bitmap, ObjRef image);

// The selected rectangle of a QKBitmap.
GlyphRect SelectedRect(ObjRef qk_bitmap);
void SetSelectedRect(ObjRef qk_bitmap, const GlyphRect& rect);

}  // namespace bitmaps
