// The bitmaps placed in a character (its "bits" list) on the edit road: their selection
// (bit 0 of a bitmap's flags), their boxes in the outline's space, how many are selected,
// and their transforms when a drag or a command moves them. A bitmap carries its transform
// with it; moving one accumulates the move on it.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

bool BitmapSelected(ObjRef bitmap);
void SetBitmapSelected(ObjRef bitmap, bool on);
// The bitmap's box (of its transformed image) as a rectangle of the outline's space, top
// being the smaller y; corners numbered as a component's.
Rect BitmapBox(ObjRef bitmap);

// The number of selected bitmaps; `out` (may be null) becomes the union of their boxes and
// `last` (may be null) the index of the last selected one, written only when there is one.
int32_t BitsCountSelected(ObjRef bits, Rect* out, uint16_t* last);
// The number of bitmaps and (out may be null) the union of their boxes.
int32_t BitsCountAll(ObjRef bits, Rect* out);

// The transform that moves corner `corner` (0-3) of the bitmap's box by `drag` while the
// opposite corner stays, not proportional; `out` must be TransformRecord storage.
void BitmapCornerTransform(ObjRef bitmap, uint16_t corner, const XformRecord& drag, XformRecord& out);

// Kind 0: every selected bitmap; kind 1: every bitmap; kind bits: the bitmap at the code's
// index (bit 15 set; a corner drag for parts 0-3, the whole bitmap at part 4), else every
// bitmap. Other kinds move nothing.
void BitsTransformElements(ObjRef bits, int32_t kind, uint32_t code, const XformRecord& transform);
