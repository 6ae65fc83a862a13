// The document receiver's bitmap strikes and background images: each glyph's image at a
// size goes to the document's bitmap font of that size, as the `bits` of the bitmap character
// of the same number; a glyph's background image joins the `bits` of its background
// character, scaled to the document's units.
#include <algorithm>
#include <cmath>

#include "bridge/document_receiver.h"
#include "bridge/receiver_state.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/mono_bitmap.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"

namespace bridge {
namespace {

// The image's pixels, its bottom row first in the record, as a bitmap whose top row comes
// first; bits beyond the image's width are left clear. (x, y) is the corner of the image's
// lower-left pixel, as the font library's strikes, their tables and BDF's offsets keep it: a
// document pixel (i, j) covers i..i+1 across and j..j+1 up, so that pixel is (x, y).
bitmaps::MonoBitmap PixelsOf(const fontlib::TRANSFER_IMAGE& image, int32_t x, int32_t y) {
  const bitmaps::GlyphRect bounds{x * bitmaps::kWhole, y * bitmaps::kWhole, (x + image.width - 1) * bitmaps::kWhole,
                                  (y + image.height - 1) * bitmaps::kWhole};
  bitmaps::MonoBitmap pixels(&bounds);
  const int32_t used = (image.width + 7) / 8;
  const int32_t copied = std::min({used, image.bytesPerRow, pixels.RowBytes()});
  const uint8_t tailMask = static_cast<uint8_t>(0xFF << ((8 - image.width % 8) % 8));
  for (int32_t r = 0; r < image.height && r < pixels.Rows(); ++r) {
    const uint8_t* from = image.rows + static_cast<size_t>(image.height - 1 - r) * image.bytesPerRow;
    uint8_t* to = pixels.Row(r);
    std::copy(from, from + copied, to);
    if (copied == used) to[used - 1] &= tailMask;
  }
  pixels.Minimize();
  return pixels;
}

// Background images whose pixels at the document's scale would exceed this are not taken:
// the rectangle comes from the file, and the work must not grow with what it claims.
constexpr int64_t kMostBackgroundPixels = int64_t{4096} * 4096;

// The image stretched over the rectangle (file units) at `scale` document units per file
// unit, one pixel per document unit, nearest neighbour. The image's 0 bits are its ink.
bitmaps::MonoBitmap StretchedImage(const fontlib::TRANSFER_IMAGE& image, double left, double bottom, double right,
                                   double top, double scale) {
  const double x0 = std::floor(left * scale), y0 = std::floor(bottom * scale);
  const double x1 = std::max(x0, std::ceil(right * scale) - 1), y1 = std::max(y0, std::ceil(top * scale) - 1);
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<double>(kMostBackgroundPixels)) return {};
  const bitmaps::GlyphRect bounds{static_cast<Fixed>(x0) * bitmaps::kWhole, static_cast<Fixed>(y0) * bitmaps::kWhole,
                                  static_cast<Fixed>(x1) * bitmaps::kWhole, static_cast<Fixed>(y1) * bitmaps::kWhole};
  bitmaps::MonoBitmap pixels(&bounds);
  const double columnsPerUnit = image.width / (right - left), rowsPerUnit = image.height / (top - bottom);
  for (double y = y0; y <= y1; ++y) {
    const int32_t row = std::clamp(static_cast<int32_t>(((y + 0.5) / scale - bottom) * rowsPerUnit), 0, image.height - 1);
    const uint8_t* bits = image.rows + static_cast<size_t>(row) * image.bytesPerRow;  // bottom row first
    for (double x = x0; x <= x1; ++x) {
      const int32_t column = std::clamp(static_cast<int32_t>(((x + 0.5) / scale - left) * columnsPerUnit), 0, image.width - 1);
      if ((bits[column / 8] & (0x80 >> (column % 8))) == 0)
        pixels.Pixel(static_cast<Fixed>(x) * bitmaps::kWhole, static_cast<Fixed>(y) * bitmaps::kWhole, bitmaps::kModeSet);
    }
  }
  pixels.Minimize();
  return pixels;
}

}  // namespace

void AppendBackgroundImage(ObjRef background, const fontlib::TRANSFER_IMAGE& image, int32_t left, int32_t bottom,
                           int32_t right, int32_t top, double scale) {
  if (background == kNullObject || image.rows == nullptr || image.width <= 0 || image.height <= 0 ||
      image.bytesPerRow < (image.width + 7) / 8 || right <= left || top <= bottom)
    return;
  const bitmaps::MonoBitmap pixels = StretchedImage(image, left, bottom, right, top, scale);
  if (pixels.HasNoPixels()) return;
  if (!TagKnown(background, kTagBits) || TagObject(background, kTagBits) == kNullObject)
    PutObject(background, kTagBits, kTagHandOver, NewMList(kClassMList, kClassQKBitmap));
  const ObjRef bitmap = bitmaps::NewBitmapObject(kClassQKBitmap, nullptr);
  bitmaps::StorePixels(bitmap, pixels);
  MListInsLast(TagObject(background, kTagBits), bitmap);
}

void ZT2QlmTransfer::AddBitmap(const fontlib::TRANSFER_IMAGE& image, int32_t pixelsPerEm, int32_t x, int32_t y,
                               int32_t advance) {
  _Impl& r = *impl_;
  if (r.character == kNullObject || image.rows == nullptr || image.width <= 0 || image.height <= 0 ||
      image.bytesPerRow <= 0)
    return;
  const ObjRef document = TagObject(r.font, kTagDocument);
  const ObjRef strike = document != kNullObject
                            ? QlmDocGetBMFont(document, kTagBitmapFonts, pixelsPerEm, true, kBMFontExact)
                            : kNullObject;
  if (strike == kNullObject) return;
  // A strike made here has no character list yet.
  if (!TagKnown(strike, kTagChars) || TagObject(strike, kTagChars) == kNullObject) AddCharList(strike, kClassBitmapCharacter);
  const ObjRef character = FontGetChar(strike, TagLong(r.character, kTagCharNum), nullptr, true);
  if (character == kNullObject) return;
  const bitmaps::MonoBitmap pixels = PixelsOf(image, x, y);
  const ObjRef bitmap = bitmaps::NewBitmapObject(kClassQKBitmap, nullptr);
  PutObject(character, kTagBits, kTagHandOver, bitmap);
  bitmaps::StorePixels(bitmap, pixels);
  PutReal(character, kTagWidth, 0, advance * kFixedOne);
}

}  // namespace bridge
