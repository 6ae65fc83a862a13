#include "app/fontwindow/cell_images.h"

#include "model/bitmaps/glyph_preview.h"
#include "model/bitmaps/path_contours.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"

namespace fontwindow {
namespace {

bitmaps::PreviewStyle StyleOf(ObjRef character) {
  bitmaps::PreviewStyle style;
  const ObjRef s = TagObject(character, kTagStyle);
  if (s == kNullObject) return style;
  const int32_t flags = TagLong(s, kTagFlags);
  style.fill_mode = flags & kStyleFillMask;
  style.stroke = (flags & kStyleStroke) != 0;
  style.fill_gray = TagReal(s, kTagFillGray) / 65536.0;
  style.line_gray = TagReal(s, kTagLineGray) / 65536.0;
  style.stroke_width = TagReal(s, kTagStrokeWidth) / 65536.0;
  return style;
}

}  // namespace

CellImageCache::Outcome CellImageCache::ImageOf(ObjRef font, int32_t code, const std::vector<uint32_t>** image) {
  *image = nullptr;
  auto found = images_.find(code);
  if (found == images_.end()) {
    std::vector<uint32_t> block;
    const ObjRef ch = FontGetChar(font, code, nullptr, false);
    Rect box{};
    if (ch != kNullObject) CharGetBBox(ch, &box);
    if (ch != kNullObject && box.right >= box.left && box.bottom >= box.top) {
      bitmaps::PreviewGlyph glyph;
      glyph.contours = bitmaps::ContoursOfPath(TagObject(ch, kTagPath), nullptr);
      glyph.box = {box.left, box.top, box.right, box.bottom};  // the bounds' top holds the smallest y
      glyph.width = TagReal(ch, kTagWidth);
      glyph.ascent = TagReal(font, kTagAscent);
      glyph.descent = TagReal(font, kTagDescent);
      bitmaps::PreviewCache renderer;
      ++renders_;
      if (!renderer.MakeGlyphPreview(ch, glyph, StyleOf(ch))) return Outcome::kFailed;
      block = renderer.Forget(ch);
    }
    found = images_.emplace(code, std::move(block)).first;
  }
  if (found->second.empty()) return Outcome::kNothing;
  *image = &found->second;
  return Outcome::kImage;
}

}  // namespace fontwindow
