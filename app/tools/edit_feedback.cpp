/*
 * Previews an edit by carrying it out on a temporary copy and painting the result, so the
 * document's own objects stay as they are. CharEditFeedback picks one of two routes: zone edits go
 * to DrawMovedZones, which works on a clone of the font's zone list, and other kinds go to
 * DrawCopy with a transformed clone of the character. Both routes grow the one rectangle the
 * caller passed in, which starts empty. Each copy is released on the failure path and on the
 * ordinary one.
 */
#include "app/tools/edit_feedback.h"

#include "app/tools/drawing_helpers.h"
#include "model/document/characters.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/edit/edit_copy.h"
#include "model/edit/element_refs.h"
#include "model/edit/element_transform.h"
#include "model/edit/zone_edges.h"
#include "model/hints/blue_zones.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/rect_ops.h"
#include "ui/framework/canvas/drawing_helpers.h"

namespace {

constexpr int kSelectedMarker = 2;
constexpr int kBasepointMarker = 8;
// Metric lines are drawn this far along the other axis.
constexpr Fixed kLineReach = 1000 << 16;

// The point is first widened by the handle size, so the area takes in the marker around it and not
// just its centre.
void Grow(Rect& area, Fixed x, Fixed y) {
  Rect dot{x, y, x, y};
  ui::framework::OutsetRectByHandle(dot);
  Rect grown{};
  RectUnion(area, dot, grown);
  area = grown;
}

// Grey level and line width must be set by the caller. Growing by the two ends is enough, because
// their common box holds the whole straight line.
void Line(Rect& area, Fixed x0, Fixed y0, Fixed x1, Fixed y1) {
  graphics::GNewPath();
  graphics::GMoveTo(x0, y0);
  graphics::GLineTo(x1, y1);
  graphics::GStroke();
  Grow(area, x0, y0);
  Grow(area, x1, y1);
}

void DrawCopy(ObjRef copy, int32_t kind, bool border, Rect& area) {
  GraphicsStateScope saved;
  graphics::GSetGray(0);
  graphics::GSetLineWidth(0);
  const ObjRef outline = TagKnown(copy, kTagPath) ? TagObject(copy, kTagPath) : kNullObject;
  // Edits of the width, guidelines or basepoint skip the outline and its selected points; the
  // first two blocks below draw what moved instead.
  if (outline != kNullObject && !KindIs(kind, kTagWidth) && !KindIs(kind, kTagGuidelines) &&
      !KindIs(kind, kTagBasePoint)) {
    graphics::GNewPath();
    PathToCallbacks(outline);
    graphics::GStroke();
    for (int32_t i = 0, n = PathCountTriples(outline); i < n; ++i) {
      PathTriple t{};
      PathGetTriple(outline, i, t);
      // Only the flags of the on-curve point decide; the handles of a triple get no marker of
      // their own.
      if (!(t.on.flags & kPointSelected)) continue;
      DrawPointMarker(kSelectedMarker, t.on.x, t.on.y, border);
      Grow(area, t.on.x, t.on.y);
    }
  }
  if (KindIs(kind, kTagWidth)) {
    // The width becomes a vertical line: a width of 600 is drawn from (600, -1000) to (600, 1000).
    const Fixed w = TagReal(copy, kTagWidth);
    Line(area, w, -kLineReach, w, kLineReach);
  }
  FixedPoint base{};
  if (KindIs(kind, kTagBasePoint) && TagDictGetPoint(copy, kTagBasePoint, base)) {
    DrawPointMarker(kBasepointMarker, base.x, base.y, border);
    Grow(area, base.x, base.y);
  }
}

// The zones belong to the font, which a preview must not change: their selected edges are
// moved on a copy of the zone list and drawn as lines across the view.
void DrawMovedZones(ObjRef character, Fixed dy, Rect& area) {
  const ObjRef font = CharFont(character);
  if (font == kNullObject || !TagKnown(font, kTagYZones)) return;
  // The extra reference taken here is given back once, by the cleanup if drawing fails or by the
  // last line otherwise.
  const ObjRef zones = Retain(static_cast<ObjRef>(Send(TagObject(font, kTagYZones), kMsgClone)));
  WithCleanupOnFailure(
      [&] {
        ZoneArrayMoveSelected(zones, TagReal(font, kTagEm), dy);
        GraphicsStateScope saved;
        // 0x8000 is one half in 16.16, so the moved edges appear in mid grey, unlike the black
        // outline.
        graphics::GSetGray(0x8000);
        graphics::GSetLineWidth(0);
        for (int32_t i = 0; i < ArrayGetCount(zones); ++i) {
          const BlueZoneRecord z = BlueZoneAt(zones, i);
          // The two flags are tested separately, so a zone with both edges selected gives two
          // lines and one with neither gives none.
          if (z.kind & kZoneEdgeTop) Line(area, -kLineReach, z.high, kLineReach, z.high);
          if (z.kind & kZoneEdgeBottom) Line(area, -kLineReach, z.low, kLineReach, z.low);
        }
      },
      [&] { Release(zones); });
  Release(zones);
}

}  // namespace

void CharEditFeedback(ObjRef character, int32_t kind, uint32_t code, const XformRecord& transform, bool border,
                      Rect& out) {
  // The result is emptied before the first return, so a null character leaves an empty area and
  // not the caller's old value.
  out = kEmptyRect;
  if (character == kNullObject) return;
  if (KindIs(kind, kTagYZones)) {
    DrawMovedZones(character, transform.ty, out);
    return;
  }
  const ObjRef copy = Retain(CharCloneForEdit(character));
  WithCleanupOnFailure(
      [&] {
        CharTransformElements(copy, kind, code, transform);
        DrawCopy(copy, kind, border, out);
      },
      [&] { Release(copy); });
  Release(copy);
}
