/*
 * Draws a template character's bitmaps one after another in grey and gathers the rectangle they
 * cover. The graphics state is saved around the whole loop, while the bitmap colour is set and
 * reset around each image. An image whose drawing fails is replaced by its outline, and the loop
 * goes on with the next. A character whose `bits` is not a list draws nothing and gives an empty
 * rectangle.
 */
#include "app/bitmaps/template_images.h"

#include "app/bitmaps/bitmap_gdi.h"
#include "app/bitmaps/bitmap_screen.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace bitmaps {
namespace {

constexpr uint16_t kTemplateGrey = 0xC0C0;
constexpr int16_t kTemplateDrawMode = 2;

// The bitmap's outer pixel edges mapped through its current transform, stroked as a closed
// quadrilateral.
void DrawImageFrame(ObjRef image) {
  const GlyphRect box = LoadPixels(image).BBox(false);
  if (box.IsEmpty()) return;
  const TransformRecord current = BitmapCurrentTransform(image);
  FixedPoint c[4];
  // The transform may turn or slant the box, so all four corners are mapped and joined instead of
  // drawing an upright rectangle.
  XformRectCorners(current.xf, Rect{box.left, box.bottom, box.right, box.top}, c);
  graphics::GNewPath();
  graphics::GMoveTo(c[0].x, c[0].y);
  for (int i = 1; i < 4; ++i) graphics::GLineTo(c[i].x, c[i].y);
  graphics::GClosePath();
  graphics::GStroke();
}

// The bitmap colour for the length of a drawing, black again afterwards.
struct TemplateColour {
  TemplateColour() { SetBitmapColour({kTemplateGrey, kTemplateGrey, kTemplateGrey}); }
  ~TemplateColour() { SetBitmapColour({}); }
  TemplateColour(const TemplateColour&) = delete;
  TemplateColour& operator=(const TemplateColour&) = delete;
};

// Declared before the draw mode is set, so the caller's mode comes back on return.
struct SavedState {
  SavedState() { graphics::GSave(); }
  ~SavedState() { graphics::GRestore(); }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;
};

}  // namespace

Rect DrawTemplateImages(ObjRef character) {
  Rect covered = kEmptyRect;
  const ObjRef images = TagObject(character, kTagBits);
  if (images == kNullObject || !IsKindOf(images, kClassMList)) return covered;
  SavedState saved;
  graphics::GSetDrawMode(kTemplateDrawMode);
  for (int32_t i = 0; i < MListSize(images); ++i) {
    const ObjRef image = MListAt(images, i);
    if (image == kNullObject || !IsKindOf(image, kClassBitmap)) continue;
    const GlyphRect box = BitmapBBox(image, true, false);
    if (!box.IsEmpty()) {
      Rect area{box.left, box.bottom, box.right, box.top};
      // Added before drawing, so an image that ends up as a frame still counts towards the covered
      // area.
      RectUnion(covered, area, covered);
    }
    TemplateColour colour;
    // The failure is caught for each image, so one bad bitmap does not stop those after it.
    TryWithFrame([&] { BitmapToScreen(image, nullptr, nullptr); }, [&](int16_t, int32_t) { DrawImageFrame(image); });
  }
  return covered;
}

}  // namespace bitmaps
