#include "app/fontwindow/cell_images.h"

#include <algorithm>

#include "app/bitmaps/bitmap_gdi.h"
#include "app/bitmaps/glyph_preview_drawing.h"
#include "app/bitmaps/glyph_preview_raster.h"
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

CellImageCache::~CellImageCache() {
  if (surface_dc_ == nullptr) return;
  SelectObject(surface_dc_, surface_old_);
  DeleteObject(surface_);
  DeleteDC(surface_dc_);
}

bool CellImageCache::Render(ObjRef character, ObjRef font, const Rect& box, std::vector<uint32_t>& block) {
  using bitmaps::kPreviewHeight;
  using bitmaps::kPreviewWidth;
  bitmaps::PreviewGlyph glyph;
  glyph.contours = bitmaps::ContoursOfPath(TagObject(character, kTagPath), nullptr);
  glyph.box = {box.left, box.top, box.right, box.bottom};  // the bounds' top holds the smallest y
  glyph.width = TagReal(character, kTagWidth);
  glyph.ascent = TagReal(font, kTagAscent);
  glyph.descent = TagReal(font, kTagDescent);
  const bitmaps::PreviewStyle style = StyleOf(character);
  if (bitmaps::RasterDrawsStyle(style)) {
    block = bitmaps::RasterPreviewBlock(glyph, style);
    return true;
  }
  // A stroked outline is drawn through GDI+ on a surface kept for the purpose.
  if (surface_dc_ == nullptr) {
    // Bottom row first, as the blocks are.
    bitmaps::ColourSurface surface = bitmaps::NewColourSurface(kPreviewWidth, kPreviewHeight);
    if (surface.dc == nullptr) return false;
    surface_dc_ = surface.dc;
    surface_ = surface.bitmap;
    surface_old_ = surface.old;
    surface_bits_ = static_cast<uint32_t*>(surface.bits);
  }
  // White throughout, as a white brush fills a 32-bit bitmap: the colour bytes set, the top
  // byte of each pixel kept.
  const size_t pixels = size_t{kPreviewWidth} * kPreviewHeight;
  GdiFlush();
  for (size_t i = 0; i < pixels; ++i) surface_bits_[i] = (surface_bits_[i] & 0xFF000000u) | 0x00FFFFFFu;
  const int margin = static_cast<int>(kPreviewHeight * 0.15 + 0.5);
  bitmaps::DrawInRect rect{0, margin, kPreviewWidth, kPreviewHeight - margin};
  rect.fit_horizontally = true;
  bitmaps::DrawCharInRect(surface_dc_, glyph, style, rect);
  GdiFlush();
  // The header and the pixels written once each, into a block of the exact size.
  block.reserve(3 + pixels);
  block.assign({0u, uint32_t{kPreviewWidth}, uint32_t{kPreviewHeight}});
  block.insert(block.end(), surface_bits_, surface_bits_ + pixels);
  return true;
}

CellImageCache::Outcome CellImageCache::ImageOf(ObjRef font, int32_t code, const std::vector<uint32_t>** image) {
  *image = nullptr;
  auto found = images_.find(code);
  if (found == images_.end()) {
    std::vector<uint32_t> block;
    const ObjRef ch = FontGetChar(font, code, nullptr, false);
    Rect box{};
    if (ch != kNullObject) CharGetBBox(ch, &box);
    if (ch != kNullObject && box.right >= box.left && box.bottom >= box.top) {
      ++renders_;
      if (!Render(ch, font, box, block)) return Outcome::kFailed;
    }
    found = images_.emplace(code, std::move(block)).first;
  }
  if (found->second.empty()) return Outcome::kNothing;
  *image = &found->second;
  return Outcome::kImage;
}

}  // namespace fontwindow
