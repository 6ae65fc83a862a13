#include "model/bitmaps/glyph_preview.h"

#include <cmath>

#include "model/bitmaps/path_contours.h"
#include "model/document/characters.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"

namespace bitmaps {
namespace {

double Units(Fixed v) { return v / 65536.0; }

PreviewCache& GlobalCache() {
  static PreviewCache cache;
  return cache;
}

}  // namespace

PreviewGlyph PreviewGlyphOfCharacter(ObjRef character) {
  PreviewGlyph glyph;
  glyph.contours = ContoursOfPath(TagObject(character, kTagPath), nullptr);
  Rect box{};
  CharGetBBox(character, &box);
  // The character's bounds keep the smallest y in `top`.
  if (!glyph.contours.empty() && box.right >= box.left && box.bottom >= box.top) {
    glyph.box = {box.left, box.top, box.right, box.bottom};
  }
  glyph.width = TagReal(character, kTagWidth);
  glyph.vertical_extent = CharVertExtent(character);
  const ObjRef font = CharFont(character);
  if (font != kNullObject) {
    glyph.ascent = TagReal(font, kTagAscent);
    glyph.descent = TagReal(font, kTagDescent);
  }
  return glyph;
}

PreviewStyle PreviewStyleOfCharacter(ObjRef character) {
  PreviewStyle style;
  const ObjRef s = TagObject(character, kTagStyle);
  if (s == kNullObject) return style;
  const int32_t flags = TagLong(s, kTagFlags);
  style.fill_mode = flags & kStyleFillMask;
  style.stroke = (flags & kStyleStroke) != 0;
  style.cap = (flags >> 2) & 3;
  style.join = (flags >> 4) & 3;
  style.fill_gray = Units(TagReal(s, kTagFillGray));
  style.line_gray = Units(TagReal(s, kTagLineGray));
  style.stroke_width = Units(TagReal(s, kTagStrokeWidth));
  return style;
}

void CharFitScales(const PreviewGlyph& glyph, double height, double width, double* vertical, double* horizontal) {
  const double em = std::abs(Units(glyph.descent)) + Units(glyph.ascent);
  if (vertical != nullptr && height != 0 && em != 0) *vertical = height / em;
  if (horizontal != nullptr && glyph.width != 0) *horizontal = width / Units(glyph.width);
}

void PreviewCache::Keep(ObjRef character, std::vector<uint32_t> block) {
  Drop(character);
  entries_.emplace_back(character, std::move(block));
}

const std::vector<uint32_t>* PreviewCache::Find(ObjRef character) const {
  for (const auto& [owner, block] : entries_) {
    if (owner == character) return &block;
  }
  return nullptr;
}

void PreviewCache::Drop(ObjRef character) { (void)Forget(character); }

std::vector<uint32_t> PreviewCache::Forget(ObjRef character) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == character) {
      std::vector<uint32_t> block = std::move(it->second);
      entries_.erase(it);
      return block;
    }
  }
  return {};
}

PreviewCache& CurrentPreviewCache() { return GlobalCache(); }

void CharDropRenderCache(ObjRef character) { (void)CharForgetRenderCache(character); }

std::vector<uint32_t> CharForgetRenderCache(ObjRef character) {
  std::vector<uint32_t> block = GlobalCache().Forget(character);
  PutLong(character, kTagFlags, 0, TagLong(character, kTagFlags) | kPreviewOutOfDate);
  return block;
}
void ResetPreviewCache() { GlobalCache() = PreviewCache{}; }

}  // namespace bitmaps
