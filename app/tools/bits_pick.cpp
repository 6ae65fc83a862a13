/*
 * Selects placed bitmaps from a rectangle and reports the one that was hit. The two lowest modes
 * set the whole list; a marquee goes through the whole list as well, while a click stops at the
 * first bitmap PartHit accepts. Only a click can answer true, so after the other modes the caller
 * goes on to its next kind of element.
 */
#include "app/tools/bits_pick.h"

#include "app/tools/char_pick.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace {

void SetSelected(ObjRef bitmap, bool on) { SetBitmapSelected(bitmap, on); }
Rect Box(ObjRef bitmap) { return BitmapBox(bitmap); }

bool Inside(const Rect& r, FixedPoint p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// The corner (0-3) of the box in the rectangle, the body (4) when the rectangle lies inside
// the box over an inked pixel, or -1.
int PartHit(ObjRef bitmap, const Rect& area) {
  const Rect box = Box(bitmap);
  FixedPoint corners[4];
  XformRectCorners(IdentityXform, box, corners);
  // Corners come before the body, so a corner can be hit where the picture has no ink; with
  // several in the rectangle the lowest number wins.
  for (int k = 0; k < 4; ++k) {
    if (Inside(area, corners[k])) return k;
  }
  // Added in 64 bits, because the sum of two large coordinates can overflow a Fixed.
  const FixedPoint centre{static_cast<Fixed>((int64_t{area.left} + area.right) / 2),
                          static_cast<Fixed>((int64_t{area.top} + area.bottom) / 2)};
  if (RectContainsRect(box, area) && bitmaps::BitmapTestPixel(bitmap, centre, true, true)) return kPartWholeItem;
  return -1;
}

}  // namespace

bool BitsPick(ObjRef bits, const Rect& area, uint32_t modifiers, int16_t mode, ElementRef& out) {
  const int32_t n = bits != kNullObject ? MListSize(bits) : 0;
  if (mode <= kPickSelectAll) {
    for (int32_t i = 0; i < n; ++i) {
      if (const ObjRef b = MListAt(bits, i)) SetSelected(b, mode != kPickDeselectAll);
    }
    return false;
  }
  if (mode > kPickSelectedOnly) return false;
  const bool toggle = (modifiers & kPickToggle) != 0;
  for (int32_t i = n - 1; i >= 0; --i) {
    const ObjRef b = MListAt(bits, i);
    if (b == kNullObject) continue;
    if (mode == kPickMarquee) {
      const bool inside = RectContainsRect(area, Box(b));
      if (toggle) {
        if (inside) SetSelected(b, !BitmapSelected(b));
      } else {
        SetSelected(b, inside);
      }
      continue;
    }
    if (mode == kPickSelectedOnly && !BitmapSelected(b)) continue;
    const int part = PartHit(b, area);
    if (part < 0) continue;
    const bool now = toggle ? !BitmapSelected(b) : true;
    SetSelected(b, now);
    // Toggling a bitmap off still counts as a hit, but `out` is left as the caller passed it. A
    // corner hit gets no kElementMovesWhole.
    if (now) {
      out = {ElementKind(kTagBits), static_cast<uint16_t>(i | kCodeItemIndex), static_cast<uint8_t>(part),
             static_cast<uint8_t>(part == kPartWholeItem ? kElementMovesWhole : 0)};
    }
    return true;
  }
  return false;
}
