// What the outline view shows while a tool drags: the preview of an element drag (moved
// points and the segments they touch, transformed components and bitmap frames, moved metric
// lines, basepoint, guides, hints and zones), the preview of what a marquee would select,
// and the marks of a character with the frames of its selected bitmaps. Previews are drawn
// over the view's buffered layers and change nothing; each answers the area it drew (user
// units), which a redraw of the layers beneath erases. `border` is the markers' border
// variant.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

// The preview of dragging the elements named by kind and code through the transform.
void CharDragFeedback(ObjRef character, int32_t kind, uint32_t code, const XformRecord& transform, bool border,
                      Rect& out);
// The outline part: only the segments the drag moves, with the markers of the moved selected
// points (unless the code says the caller draws), then the moved components; stroked thin in
// grey.
void OutlineDragFeedback(ObjRef outline, int32_t kind, uint32_t code, const XformRecord& transform, bool border,
                         Rect& out);
// The frames of the bitmaps a drag moves: the selected ones (kind 0), all (kind 1), or the
// one the code names (kind bits; a corner drag rescales it about the opposite corner).
void BitsDragFeedback(ObjRef bits, int32_t kind, uint32_t code, const XformRecord& transform, Rect& out);
// A bitmap's frame: the rectangle's corners through the transform (none: as they are), a
// three-pixel grey outline (with its diagonals when asked) and a handle at each corner; the
// rectangle becomes the mapped bounds grown by the handles.
void BitmapDrawFrame(Rect& rect, const XformRecord* transform, bool diagonals);
// The frames of the bitmaps that a marquee would leave selected (`toggle`: Shift); the area
// covers each bitmap whose selection would change. Nothing is selected here.
void BitsMarqueePreview(ObjRef bits, const Rect& marquee, bool toggle, Rect& out);
void BitsDrawSelectedFrames(ObjRef bits, Rect& out);
// The marquee preview of a character: its points and components, then its bitmaps, then
// the hint markers the marquee reaches.
void CharMarqueePreview(ObjRef character, const Rect& marquee, bool toggle, bool border, Rect& out);
// The basepoint, every point marker and selected component's box, and the frames of the
// selected bitmaps.
void CharDrawAllMarks(ObjRef character, bool border, Rect& out);

// The hints of the character drawn with their selected markers dragged by `drag`; the
// outline view, which draws hints, installs it. Without it hint drags show no preview.
using DraggedHintsPreview = Rect (*)(ObjRef character, FixedPoint drag);
void SetDraggedHintsPreview(DraggedHintsPreview preview);

// The font's zones drawn with their selected edges moved by dy (edge lines and handles); the
// outline view, which draws zones, installs it. Without it the moved edges show as lines.
using DraggedZonesPreview = Rect (*)(ObjRef character, Fixed dy, bool border);
void SetDraggedZonesPreview(DraggedZonesPreview preview);

// The hint markers a marquee reaches drawn as the marquee would leave them (`toggle`:
// Shift flips them); answers the area they cover. The outline view, which draws hints and
// knows whether they are shown, installs it. Without it a marquee marks no hints.
using MarqueeHintsPreview = Rect (*)(ObjRef character, const Rect& marquee, bool toggle);
void SetMarqueeHintsPreview(MarqueeHintsPreview preview);
