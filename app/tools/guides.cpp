/*
 * Keeps, draws, picks, snaps and transforms guide lines held in one Array object with a count for
 * each direction. The direction of a stored guide follows from its index alone, by comparison with
 * the horizontal count, so adding and deleting must keep the two groups contiguous and the counts
 * in step with the array. Messages arrive through small adapters that unpack their arguments and
 * call the GL functions. An index is good only until the next addition or deletion, since either
 * can renumber the guides.
 */
#include "app/tools/guides.h"

#include <cstring>

#include "app/tools/drawing_helpers.h"
#include "ui/framework/canvas/drawing_helpers.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace {

// After the Array fields: horizontal count (u16), vertical count (u16); elements follow.
constexpr int32_t kHCountOffset = 12;
constexpr int32_t kVCountOffset = 14;

// The data address is taken anew on each access, so a resize between two calls cannot leave a
// stale pointer behind.
uint16_t LoadU16(ObjRef g, int32_t offset) {
  uint16_t v;
  std::memcpy(&v, HandleData(g) + offset, 2);
  return v;
}
void StoreU16(ObjRef g, int32_t offset, uint16_t v) { std::memcpy(HandleData(g) + offset, &v, 2); }

// Also the slot where the next vertical guide goes. The sum is 32 bits wide because two 16-bit
// counts can add up to more than 65535.
int32_t Total(ObjRef g) { return int32_t{GLHCount(g)} + GLVCount(g); }
// The reserved indices are decided before the count is looked at, so 255 is horizontal and 254
// vertical even in an empty list.
bool IsHorizontal(ObjRef g, int32_t index) {
  return index == kGuideBaseline || (index != kGuideVerticalOrigin && index < GLHCount(g));
}

void PutPosition(ObjRef g, int32_t index, Fixed v) { ArrayPutItem(g, index, &v); }

// The rectangle is flat: its top-left and bottom-right corners are the two ends of the line, which
// is how the drawing functions read it.
void GuideLine(bool horizontal, Fixed at, Rect& line) {
  if (horizontal) {
    line = {-kGuideReach, at, kGuideReach, at};
  } else {
    line = {at, -kGuideReach, at, kGuideReach};
  }
}

intptr_t AddMethod(uint32_t self, MessageArgs a) { GLAdd(self, a.Int(0), a.Bool(1)); return 0; }
intptr_t DeleteMethod(uint32_t self, MessageArgs a) { GLDelete(self, a.Int(0)); return 0; }
intptr_t DrawMethod(uint32_t self, MessageArgs a) { GLDraw(self, *a.Ptr<Rect>(0)); return 0; }
intptr_t IndexMethod(uint32_t self, MessageArgs a) { *a.Ptr<FixedPoint>(1) = GLIndex(self, a.Int(0)); return 0; }
// The index is written only on a hit, and the caller may pass null for it to learn just whether
// something was hit.
intptr_t PickMethod(uint32_t self, MessageArgs a) {
  const auto hit = GLPick(self, *a.Ptr<Rect>(0));
  if (hit && a.Ptr<uint16_t>(1) != nullptr) *a.Ptr<uint16_t>(1) = *hit;
  return hit.has_value();
}
intptr_t ShowMethod(uint32_t self, MessageArgs a) {
  GLShowTransformed(self, a.Int(0), *a.Ptr<XformRecord>(1), *a.Ptr<Rect>(2));
  return 0;
}
// The caller must fill the point beforehand, because a coordinate with no guide near enough is
// left as it was.
intptr_t SnapMethod(uint32_t self, MessageArgs a) {
  return GLSnap(self, a.Int(0), a.Int(1), a.Int(2), *a.Ptr<FixedPoint>(3));
}
intptr_t TransformOneMethod(uint32_t self, MessageArgs a) { GLTransform(self, a.Int(0), *a.Ptr<XformRecord>(1)); return 0; }
intptr_t HCountMethod(uint32_t self, MessageArgs) { return GLHCount(self); }
intptr_t VCountMethod(uint32_t self, MessageArgs) { return GLVCount(self); }
intptr_t TransformMethod(uint32_t self, MessageArgs a) { GuidelinesTransform(self, *a.Ptr<XformRecord>(0)); return 0; }

}  // namespace

ObjRef NewGuidelines() { return ObjectNew(kClassGuidelines); }

uint16_t GLHCount(ObjRef g) { return LoadU16(g, kHCountOffset); }
uint16_t GLVCount(ObjRef g) { return LoadU16(g, kVCountOffset); }

// Takes a storage slot and gives the reserved indices no special meaning, so callers sort out 254
// and 255 first.
Fixed GLPosition(ObjRef g, int32_t index) {
  Fixed v = 0;
  ArrayGetItem(g, index, &v);
  return v;
}

void GLAdd(ObjRef g, Fixed position, bool horizontal) {
  if (horizontal) {
    // The new guide goes after the last horizontal one, and the vertical guides move up a slot.
    // With 2 horizontal and 3 vertical guides it gets index 2, and the vertical ones change from
    // 2..4 to 3..5.
    const int32_t at = GLHCount(g);
    ArrayShift(g, at, 1);
    StoreU16(g, kHCountOffset, static_cast<uint16_t>(at + 1));
    PutPosition(g, at, position);
  } else {
    const int32_t at = Total(g);
    AtomSetSize(g, at + 1);
    StoreU16(g, kVCountOffset, static_cast<uint16_t>(GLVCount(g) + 1));
    PutPosition(g, at, position);
  }
}

void GLDelete(ObjRef g, int32_t index) {
  if (index < 0) return;
  // The direction has to be settled against the old counts, before either is lowered and the gap
  // is closed. With 2 horizontal and 3 vertical guides, deleting index 3 leaves 2 vertical ones,
  // and the guide at 4 becomes 3.
  if (index < GLHCount(g)) {
    StoreU16(g, kHCountOffset, static_cast<uint16_t>(GLHCount(g) - 1));
  } else if (index < Total(g)) {
    StoreU16(g, kVCountOffset, static_cast<uint16_t>(GLVCount(g) - 1));
  } else {
    return;
  }
  ArrayShift(g, index, -1);
}

FixedPoint GLIndex(ObjRef g, int32_t index) {
  if (index == kGuideBaseline || index == kGuideVerticalOrigin || index < 0 || index >= Total(g)) return {0, 0};
  const Fixed p = GLPosition(g, index);
  return IsHorizontal(g, index) ? FixedPoint{0, p} : FixedPoint{p, 0};
}

std::optional<uint16_t> GLPick(ObjRef g, const Rect& r) {
  const int32_t total = Total(g);
  for (int32_t i = 0; i < total; ++i) {
    const Fixed p = GLPosition(g, i);
    const bool hit = IsHorizontal(g, i) ? (r.top <= p && p <= r.bottom) : (r.left <= p && p <= r.right);
    if (hit) return static_cast<uint16_t>(i);
  }
  // The origin lines are tried last, so a stored guide under the pointer wins over them. A
  // rectangle around (0, 0) that touches no stored guide gives the baseline, not the vertical
  // line.
  if (r.top <= 0 && 0 <= r.bottom) return kGuideBaseline;
  if (r.left <= 0 && 0 <= r.right) return kGuideVerticalOrigin;
  return std::nullopt;
}

bool GLSnap(ObjRef g, Fixed tolerance, Fixed x, Fixed y, FixedPoint& out) {
  const int32_t total = Total(g);
  const int32_t horizontal = GLHCount(g);
  bool found = false;
  // Each axis has its own best distance, so x and y can snap to different guides. With a tolerance
  // of 5 and y at 100, guides at 97 and 102 give distances 3 and then 2, and y becomes 102. On a
  // tie the earlier guide stays.
  int64_t best_y = tolerance, best_x = tolerance;
  for (int32_t i = 0; i < total; ++i) {
    const Fixed p = GLPosition(g, i);
    const bool h = i < horizontal;
    // Widened to 64 bits because two 16.16 positions can lie further apart than 32 bits hold, such
    // as 30000 and -30000.
    const int64_t d = std::abs(int64_t{p} - (h ? y : x));
    int64_t& best = h ? best_y : best_x;
    if (d < best) {
      best = d;
      (h ? out.y : out.x) = p;
      found = true;
    }
  }
  return found;
}

Fixed GuidePosition(ObjRef g, int32_t index, const XformRecord& transform, Rect* line) {
  const bool horizontal = IsHorizontal(g, index);
  Fixed p = 0;
  if (index != kGuideBaseline && index != kGuideVerticalOrigin) p = GLPosition(g, index);
  FixedPoint mapped{};
  // The position serves as both x and y, and the result is read on the guide's own axis. A
  // horizontal guide at 100 moved by (5, 20) maps to (105, 120) and gives 120; an origin line
  // starts from 0.
  XformPoint(transform, p, p, mapped);
  const Fixed at = horizontal ? mapped.y : mapped.x;
  if (line != nullptr) GuideLine(horizontal, at, *line);
  return at;
}

void GLTransform(ObjRef g, int32_t index, const XformRecord& transform) {
  const Fixed a = GuidePosition(g, index, transform, nullptr);
  if (index == kGuideBaseline) {
    GLAdd(g, a, true);
  } else if (index == kGuideVerticalOrigin) {
    GLAdd(g, a, false);
  } else if (index >= 0 && index < Total(g)) {
    // A guide that lands exactly on 0 would coincide with an origin line, so it is removed, and
    // the guides after it move down one index.
    if (a != 0) {
      PutPosition(g, index, a);
    } else {
      GLDelete(g, index);
    }
  }
}

void GuidelinesTransform(ObjRef g, const XformRecord& transform) {
  const int32_t total = Total(g);
  const int32_t horizontal = GLHCount(g);
  // Positions are rewritten in place and none is dropped, even at 0, so the counts read above stay
  // valid throughout the loop.
  for (int32_t i = 0; i < total; ++i) {
    const Fixed p = GLPosition(g, i);
    FixedPoint mapped{};
    if (i < horizontal) {
      XformPoint(transform, 0, p, mapped);
      PutPosition(g, i, mapped.y);
    } else {
      XformPoint(transform, p, 0, mapped);
      PutPosition(g, i, mapped.x);
    }
  }
}

void GLDraw(ObjRef g, Rect& out) {
  out = kEmptyRect;
  const int32_t total = Total(g);
  GraphicsStateScope saved;
  graphics::GNewPath();
  for (int32_t i = 0; i < total; ++i) {
    Rect line{};
    GuideLine(IsHorizontal(g, i), GLPosition(g, i), line);
    graphics::GMoveTo(line.left, line.top);
    graphics::GLineTo(line.right, line.bottom);
    RectExtendByPoint(out, line.left, line.top);
    RectExtendByPoint(out, line.right, line.bottom);
  }
  // The lines form one path and are stroked together. With no guides nothing is stroked and the
  // area stays empty.
  if (total > 0) graphics::GStroke();
}

void GLShowTransformed(ObjRef g, int32_t index, const XformRecord& transform, Rect& out) {
  Rect line{};
  // Only the preview line is computed; the stored guide does not change. The reported area is then
  // widened beyond the flat line.
  GuidePosition(g, index, transform, &line);
  DrawDragFrame({line.left, line.top}, {line.right, line.bottom}, true);
  out = line;
  ui::framework::OutsetRectByHandle(out);
}

void InstallGuidelinesMethods() {
  DefineMethod(kClassGuidelines, kMsgGLAdd, AddMethod);
  DefineMethod(kClassGuidelines, kMsgGLDelete, DeleteMethod);
  DefineMethod(kClassGuidelines, kMsgGLDraw, DrawMethod);
  DefineMethod(kClassGuidelines, kMsgGLIndex, IndexMethod);
  DefineMethod(kClassGuidelines, kMsgGLPick, PickMethod);
  DefineMethod(kClassGuidelines, kMsgGLShowTransformed, ShowMethod);
  DefineMethod(kClassGuidelines, kMsgGLSnap, SnapMethod);
  DefineMethod(kClassGuidelines, kMsgGLTransform, TransformOneMethod);
  DefineMethod(kClassGuidelines, kMsgGLHCount, HCountMethod);
  DefineMethod(kClassGuidelines, kMsgGLVCount, VCountMethod);
  // This message maps the whole list, whereas kMsgGLTransform above moves a single guide and may
  // add or delete one.
  DefineMethod(kClassGuidelines, kMsgTransform, TransformMethod);
}
