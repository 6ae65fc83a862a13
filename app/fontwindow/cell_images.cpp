#include "app/fontwindow/cell_images.h"

#include <algorithm>
#include <cstring>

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

// Whether every pixel's colour bytes are equal (0x00RRGGBB pixels).
bool AllGray(const uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i] & 0xFFFFFF;
    if (p != (p & 0xFF) * 0x010101u) return false;
  }
  return true;
}

}  // namespace

namespace {

using Bytes = uint8_t __attribute__((vector_size(16)));
using Halves = uint16_t __attribute__((vector_size(16)));
using Pixels = uint32_t __attribute__((vector_size(16)));

// Eight levels, each already doubled, interleaved with themselves once more to fill a pixel's
// four bytes, masked, to `to`.
void SpreadDoubled(const Bytes& doubled, const Pixels& mask, uint32_t* to) {
  Halves pairs;
  std::memcpy(&pairs, &doubled, sizeof pairs);
  const Halves low = __builtin_shuffle(pairs, pairs, Halves{0, 8, 1, 9, 2, 10, 3, 11});
  const Halves high = __builtin_shuffle(pairs, pairs, Halves{4, 12, 5, 13, 6, 14, 7, 15});
  Pixels first, second;
  std::memcpy(&first, &low, sizeof first);
  std::memcpy(&second, &high, sizeof second);
  first &= mask;
  second &= mask;
  std::memcpy(to, &first, sizeof first);
  std::memcpy(to + 4, &second, sizeof second);
}

// Sixteen levels from `from` as pixels with the level in each byte, masked, to `to`.
void Spread16(const uint8_t* from, const Pixels& mask, uint32_t* to) {
  Bytes levels;
  std::memcpy(&levels, from, sizeof levels);
  SpreadDoubled(__builtin_shuffle(levels, levels, Bytes{0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23}),
                mask, to);
  SpreadDoubled(__builtin_shuffle(levels, levels, Bytes{8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31}),
                mask, to + 8);
}

}  // namespace

void CellImage::PutRow(int y, uint32_t mask, uint32_t* to) const {
  const size_t start = size_t(y) * kWidth;
  if (gray_ == nullptr) {
    for (size_t x = 0; x < kWidth; ++x) to[x] = colour_[start + x] & mask;
    return;
  }
  // Sixteen levels at a time, the last sixteen overlapping the ones before; the mask also
  // clears the top byte each level was spread to.
  static_assert(kWidth >= 32 && kWidth <= 48);
  const uint32_t colour_mask = mask & 0xFFFFFF;
  const Pixels masks = {colour_mask, colour_mask, colour_mask, colour_mask};
  const uint8_t* levels = gray_ + start;
  Spread16(levels, masks, to);
  Spread16(levels + 16, masks, to + 16);
  Spread16(levels + kWidth - 16, masks, to + kWidth - 16);
}

uint8_t* GrayImageRoom::Take() {
  if (!given_back_.empty()) {
    uint8_t* const levels = given_back_.back();
    given_back_.pop_back();
    return levels;
  }
  if (used_ == kPerBlock) {
    blocks_.emplace_back(new uint8_t[kPerBlock * kBytes]);
    used_ = 0;
  }
  return blocks_.back().get() + kBytes * used_++;
}

void GrayImageRoom::GiveBack(uint8_t* levels) {
  if (levels != nullptr) given_back_.push_back(levels);
}

void GrayImageRoom::Clear() {
  blocks_.clear();
  given_back_.clear();
  used_ = kPerBlock;
}

void CellImageCache::Forget(int32_t code) {
  const auto found = images_.find(code);
  if (found == images_.end()) return;
  gray_room_.GiveBack(found->second.Gray());
  images_.erase(found);
}

void CellImageCache::Clear() {
  images_.clear();
  gray_room_.Clear();
}

CellImageCache::~CellImageCache() {
  if (surface_dc_ == nullptr) return;
  SelectObject(surface_dc_, surface_old_);
  DeleteObject(surface_);
  DeleteDC(surface_dc_);
}

bool CellImageCache::Render(ObjRef character, ObjRef font, const Rect& box, CellImage& image) {
  using bitmaps::kPreviewHeight;
  using bitmaps::kPreviewWidth;
  bitmaps::PreviewGlyph glyph;
  const ObjRef path = TagObject(character, kTagPath);
  glyph.box = {box.left, box.top, box.right, box.bottom};  // the bounds' top holds the smallest y
  glyph.width = TagReal(character, kTagWidth);
  // The font followed has its ascent and descent kept: they are not read again for each glyph.
  const bool followed = font == font_;
  glyph.ascent = followed ? ascent_ : TagReal(font, kTagAscent);
  glyph.descent = followed ? descent_ : TagReal(font, kTagDescent);
  const bitmaps::PreviewStyle style = StyleOf(character);
  if (bitmaps::RasterDrawsStyle(style)) {
    // A filled outline goes from the path walk straight to the rasteriser.
    uint8_t* const gray = gray_room_.Take();
    bitmaps::RasterPathGrayInto(path, glyph, style, gray);
    image = CellImage(gray);
    return true;
  }
  glyph.contours = bitmaps::ContoursOfPath(path, nullptr);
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
  // The surface's rows run bottom first; the image's top first.
  const auto row = [&](size_t y) { return surface_bits_ + (kPreviewHeight - 1 - y) * size_t{kPreviewWidth}; };
  if (AllGray(surface_bits_, pixels)) {
    uint8_t* const gray = gray_room_.Take();
    for (size_t y = 0; y < kPreviewHeight; ++y) {
      for (size_t x = 0; x < kPreviewWidth; ++x) gray[y * kPreviewWidth + x] = static_cast<uint8_t>(row(y)[x]);
    }
    image = CellImage(gray);
  } else {
    std::vector<uint32_t> colour(pixels);
    for (size_t y = 0; y < kPreviewHeight; ++y) {
      for (size_t x = 0; x < kPreviewWidth; ++x) colour[y * kPreviewWidth + x] = row(y)[x] & 0xFFFFFF;
    }
    image = CellImage(std::move(colour));
  }
  return true;
}

void CellImageCache::Follow(ObjRef font) {
  const Fixed ascent = TagReal(font, kTagAscent), descent = TagReal(font, kTagDescent);
  if (font == font_ && ascent == ascent_ && descent == descent_) return;
  Clear();
  font_ = font;
  ascent_ = ascent;
  descent_ = descent;
}

CellImageCache::Outcome CellImageCache::ImageOf(ObjRef font, int32_t code, const CellImage** image) {
  return ImageOf(font, code, FontGetChar(font, code, nullptr, false), image);
}

CellImageCache::Outcome CellImageCache::ImageOf(ObjRef font, int32_t code, ObjRef ch, const CellImage** image) {
  *image = nullptr;
  auto found = images_.find(code);
  if (found == images_.end()) {
    CellImage made;
    Rect box{};
    if (ch != kNullObject) CharGetBBox(ch, &box);
    if (ch != kNullObject && box.right >= box.left && box.bottom >= box.top) {
      ++renders_;
      if (!Render(ch, font, box, made)) return Outcome::kFailed;
    }
    found = images_.emplace(code, std::move(made)).first;
  }
  if (found->second.Empty()) return Outcome::kNothing;
  *image = &found->second;
  return Outcome::kImage;
}

}  // namespace fontwindow
