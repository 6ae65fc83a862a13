// The document receiver's bitmap strikes: each glyph's image at a size goes to the
// document's bitmap font of that size, as the `bits` of the bitmap character of the same
// number.
#include <algorithm>

#include "bridge/document_receiver.h"
#include "bridge/receiver_state.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/mono_bitmap.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"

namespace bridge {
namespace {

// The image's pixels, its bottom row first in the record, as a bitmap whose top row comes
// first; bits beyond the image's width are left clear.
bitmaps::MonoBitmap PixelsOf(const fontlib::TRANSFER_IMAGE& image, int32_t x, int32_t y) {
  const bitmaps::GlyphRect bounds{x * bitmaps::kWhole, (y - 1) * bitmaps::kWhole,
                                  (x + image.width - 1) * bitmaps::kWhole, (y + image.height - 2) * bitmaps::kWhole};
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

}  // namespace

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
