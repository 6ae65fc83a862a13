/*
 * Makes a font window draw its glyphs afresh by flagging their display characters as out of date
 * and dropping the cached cell images, both before the repaint so that it cannot reuse old
 * pictures.
 */
#include "app/fontwindow/glyph_rerender.h"

#include "app/fontwindow/font_view.h"
#include "app/fontwindow/font_win.h"
#include "model/bitmaps/display_strike.h"
#include "model/bitmaps/glyph_preview.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/numeric/rect_ops.h"
#include "ui/framework/views/view.h"

namespace fontwindow {
namespace {

// Bit 3 of a display character's `flags`: its bitmap is out of date.
constexpr int32_t kBitmapOutOfDate = 8;

bool HasExtent(ObjRef character) {
  Rect box{};
  CharGetBBox(character, &box);
  return !RectCheckEmpty(box);
}

}  // namespace

void FontViewRerenderAll(ObjRef font, bool drawNow) {
  const ObjRef grid = FindFontWindow(font);
  if (grid == kNullObject) return;
  const ObjRef strike = bitmaps::DisplayStrike(TagObjectIfKnown(font, kTagDocument), true);
  const ObjRef chars = TagObjectIfKnown(font, kTagChars);
  // Without a display strike or a character dictionary the loop is skipped, but the cell images
  // are still dropped and the grid redrawn.
  for (int32_t i = 0; strike != kNullObject && chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t code = 0, character = 0;
    DictElement(chars, i, &code, &character);
    // Glyphs with an empty box are passed over before the lookup below, which would create a
    // display character for them.
    if (character == kNullObject || !HasExtent(character)) continue;
    const ObjRef shown = FontGetChar(strike, static_cast<int32_t>(code), nullptr, true);
    if (shown != kNullObject) {
      // Or-ing the two bits in keeps the other flags.
      PutLong(shown, kTagFlags, 0, TagLong(shown, kTagFlags) | kBitmapOutOfDate | bitmaps::kPreviewOutOfDate);
    }
  }
  if (GlyphGrid* cells = GridOfView(grid)) cells->images().Clear();
  FontViewRedraw(grid);
  if (drawNow) ui::framework::ViewDisplay(grid, nullptr, 0);
}

}  // namespace fontwindow
