/*
 * Measures a component through the character it refers to and places that box with the component's
 * matrix. The corner functions build on ComponentOwnBox, and its false result means that there is
 * nothing to place or scale.
 */
#include "model/edit/component_geometry.h"

#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_bounds.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

// The position counts contours too; one that holds a contour gives null, not the next component.
ObjRef OutlineComponentAt(ObjRef outline, int32_t position) {
  const ObjRef list = outline != kNullObject && IsKindOf(outline, kClassCompPath) ? CompPathList(outline) : kNullObject;
  if (list == kNullObject || position < 0 || position >= MListSize(list)) return kNullObject;
  const ObjRef item = MListAt(list, position);
  return item != kNullObject && IsKindOf(item, kClassCharCompPath) ? item : kNullObject;
}

bool ComponentOwnBox(ObjRef component, Rect& out) {
  const ObjRef character = CharCompChar(component);
  const ObjRef path = character != kNullObject && TagKnown(character, kTagPath) ? TagObject(character, kTagPath)
                                                                               : kNullObject;
  if (path == kNullObject) return false;
  PathGetBBox(path, out);
  // An empty box also counts as nothing to measure, and `out` may have been written by then.
  return !RectNormaliseEmpty(out);
}

bool ComponentCorners(ObjRef component, FixedPoint out[4]) {
  Rect box{};
  if (!ComponentOwnBox(component, box)) return false;
  XformRecord matrix{};
  CharCompMatrix(component, &matrix, nullptr);
  // The corners are mapped one by one, since a rotated box no longer has upright sides.
  XformRectCorners(matrix, box, out);
  return true;
}

void ComponentCornerTransform(ObjRef component, uint16_t corner, const XformRecord& drag, XformRecord& out) {
  Rect box{};
  XformRecord matrix{};
  CharCompMatrix(component, &matrix, nullptr);
  // Without a box there is no opposite corner to hold still, so the drag is passed on unchanged.
  if (!ComponentOwnBox(component, box)) {
    out = drag;
    return;
  }
  // A transform of the outline's space: back into the component's own space, scaled about
  // the opposite corner, placed again.
  XformScaleFromCorner(box, &matrix, corner, false, drag, out);
}
