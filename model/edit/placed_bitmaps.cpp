#include "model/edit/placed_bitmaps.h"

#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/edit/element_refs.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr uint16_t kBitmapSelectedFlag = 0x1;

void Move(ObjRef bitmap, const XformRecord& t) { Send(bitmap, kMsgTransform, &t); }

}  // namespace

bool BitmapSelected(ObjRef bitmap) { return (bitmaps::BitmapFlags(bitmap) & kBitmapSelectedFlag) != 0; }

void SetBitmapSelected(ObjRef bitmap, bool on) {
  const auto flags = static_cast<uint16_t>(bitmaps::BitmapFlags(bitmap));
  bitmaps::SetBitmapCallerFlags(bitmap, on ? flags | kBitmapSelectedFlag : flags & ~kBitmapSelectedFlag);
}

Rect BitmapBox(ObjRef bitmap) {
  const bitmaps::GlyphRect g = bitmaps::BitmapBBox(bitmap, true, true);
  return {g.left, g.bottom, g.right, g.top};
}

namespace {

// Counts the bitmaps the test accepts, uniting their boxes into `out` (may be null) and noting
// the last one's index in `last` (may be null).
template <class Counts>
int32_t CountBitmaps(ObjRef bits, Rect* out, uint16_t* last, Counts&& counts) {
  if (out != nullptr) *out = kEmptyRect;
  int32_t count = 0;
  for (int32_t i = 0, n = bits != kNullObject ? MListSize(bits) : 0; i < n; ++i) {
    const ObjRef b = MListAt(bits, i);
    if (b == kNullObject || !counts(b)) continue;
    ++count;
    if (last != nullptr) *last = static_cast<uint16_t>(i);
    if (out == nullptr) continue;
    Rect box = BitmapBox(b), united{};
    RectUnion(*out, box, united);
    *out = united;
  }
  return count;
}

}  // namespace

int32_t BitsCountSelected(ObjRef bits, Rect* out, uint16_t* last) { return CountBitmaps(bits, out, last, BitmapSelected); }

int32_t BitsCountAll(ObjRef bits, Rect* out) {
  return CountBitmaps(bits, out, nullptr, [](ObjRef) { return true; });
}

void BitmapCornerTransform(ObjRef bitmap, uint16_t corner, const XformRecord& drag, XformRecord& out) {
  XformScaleFromCorner(BitmapBox(bitmap), nullptr, corner, false, drag, out);
}

void BitsTransformElements(ObjRef bits, int32_t kind, uint32_t code, const XformRecord& t) {
  const int32_t n = bits != kNullObject ? MListSize(bits) : 0;
  if (KindIs(kind, kTagBits) && (code & kCodeItemIndex)) {
    const int32_t index = static_cast<int32_t>(code & 0x7FFF);
    const ObjRef b = index < n ? MListAt(bits, index) : kNullObject;
    if (b == kNullObject) return;
    if (CodePart(code) == kPartWholeItem) {
      Move(b, t);
    } else {
      TransformRecord corner{};
      BitmapCornerTransform(b, CodePart(code), t, corner.xf);
      Move(b, corner.xf);
    }
    return;
  }
  if (kind != kElementSelection && kind != kElementAll && !KindIs(kind, kTagBits)) return;
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef b = MListAt(bits, i);
    if (b != kNullObject && (kind != kElementSelection || BitmapSelected(b))) Move(b, t);
  }
}
