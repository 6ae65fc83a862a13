#include "generate/glyph_picture.h"

#include <algorithm>
#include <vector>

#include "generate/pict_generator.h"
#include "generate/pict_picture.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/char_bitmap.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/io/text_stream.h"
#include "ui/framework/services/sample_layout.h"
#include "ui/framework/work/progress_window.h"

namespace generate {
namespace {

namespace fw = ui::framework;
using bitmaps::MonoBitmap;

struct PlacedGlyph {
  int32_t code = 0;
  ObjRef character = kNullObject;
};

int32_t Whole(Fixed v) {
  return static_cast<int32_t>((static_cast<int64_t>(v) + 0x8000) >> 16);
}

// The glyphs of the request in the order they are set.
std::vector<PlacedGlyph> RequestGlyphs(ObjRef font, const fw::GraphicExportRequest& request) {
  std::vector<PlacedGlyph> glyphs;
  if (request.characters != kNullObject) {
    for (int32_t i = 0; i < MListSize(request.characters); ++i) {
      const ObjRef character = MListAt(request.characters, i);
      if (character != kNullObject) glyphs.push_back({TagLong(character, kTagCharNum), character});
    }
    return glyphs;
  }
  if (request.text != nullptr && request.textLength > 0) {
    for (int16_t i = 0; i < request.textLength; ++i) {
      const auto c = static_cast<uint8_t>(request.text[i]);
      // A line break of the text ends the sample's line.
      if (c == '\r' || c == '\n') {
        glyphs.push_back({fw::kSampleEndOfLine, kNullObject});
        continue;
      }
      const ObjRef character = FontGetChar(font, c, nullptr, false);
      if (character != kNullObject) glyphs.push_back({c, character});
    }
    return glyphs;
  }
  const ObjRef chars = TagObjectIfKnown(font, kTagChars);
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != kNullObject) glyphs.push_back({static_cast<int32_t>(key), value});
  }
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const PlacedGlyph& a, const PlacedGlyph& b) { return a.code < b.code; });
  return glyphs;
}

// Ors the glyph's pixels into the picture with its origin at pixel (x, y); what falls outside
// the picture is dropped.
void Stamp(MonoBitmap& picture, const MonoBitmap& glyph, int32_t x, int32_t y) {
  if (glyph.HasNoPixels()) return;
  const bitmaps::GlyphRect& from = glyph.Bounds();
  const bitmaps::GlyphRect& to = picture.Bounds();
  const int32_t left = from.left >> 16, top = from.top >> 16;
  const int32_t toLeft = to.left >> 16, toTop = to.top >> 16, toRight = to.right >> 16,
                toBottom = to.bottom >> 16;
  for (int r = 0; r < glyph.Rows(); ++r) {
    const int32_t py = y + top - r;
    if (py > toTop || py < toBottom) continue;
    const uint8_t* row = glyph.Row(r);
    uint8_t* out = picture.Row(toTop - py);
    for (int c = 0; c < glyph.Columns(); ++c) {
      if ((row[c / 8] & (0x80 >> (c % 8))) == 0) continue;
      const int32_t px = x + left + c;
      if (px < toLeft || px > toRight) continue;
      const int32_t column = px - toLeft;
      out[column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
    }
  }
}

}  // namespace

MonoBitmap GlyphPictureImage(ObjRef font, const fw::GraphicExportRequest& request) {
  const Fixed size = request.size > 0 ? request.size : kDefaultPictureSize;
  fw::SampleFont sample;
  sample.em = TagKnown(font, kTagEm) ? TagReal(font, kTagEm) : 1000 << 16;
  sample.ascent = TagKnown(font, kTagAscent) ? TagReal(font, kTagAscent) : 0;
  const ObjRef pairs = CurrentPictureInputs().kern_pairs;
  if (pairs != kNullObject) {
    sample.kerning = [pairs](int32_t previous, int32_t code) -> std::optional<Fixed> {
      const Fixed value = GetPair(pairs, previous, code);
      if (value == 0) return std::nullopt;
      return value;
    };
  }
  sample.pump = [] { fw::ProgressPump(); };
  const Fixed scale = sample.em != 0 ? FixedDivide(size, sample.em) : 0;
  const bitmaps::ScanFont scanFont = bitmaps::ScanFontOf(font);
  const bitmaps::ScanStrike strike{Whole(size), Whole(FixedMultiply(sample.ascent, scale)),
                                   Whole(FixedMultiply(scanFont.descent, scale))};

  struct Stamped {
    MonoBitmap pixels;
    int32_t x, y;
  };
  std::vector<Stamped> stamped;
  fw::SampleLayout layout(sample, size);
  for (const PlacedGlyph& g : RequestGlyphs(font, request)) {
    if (g.character == kNullObject) {
      layout.Place({g.code, 0, 0});
      continue;
    }
    const bitmaps::ScanGlyph scan = bitmaps::ScanGlyphOfCharacter(g.character, font);
    const Fixed width = TagKnown(g.character, kTagWidth) ? TagReal(g.character, kTagWidth) : 0;
    layout.Place({g.code, width, static_cast<int32_t>(scan.contours.size())});
    const Fixed x = layout.x() - FixedMultiply(width, scale);
    bitmaps::ScanResult rendered = bitmaps::RenderOutline(
        scan, scanFont, strike, bitmaps::kScanNoGrid, bitmaps::ScanPaintOfCharacter(g.character));
    stamped.push_back({std::move(rendered.bitmap), Whole(x), Whole(layout.y())});
  }
  const int32_t width = std::max(layout.Width(), 1);
  const int32_t height = std::max(layout.Height() + strike.descent, 1);
  // Row 0 is the picture's top: the pixel just below the layout's y = 0.
  const bitmaps::GlyphRect bounds{0, -height * 0x10000, (width - 1) * 0x10000, -0x10000};
  MonoBitmap picture(&bounds);
  for (const Stamped& s : stamped) Stamp(picture, s.pixels, s.x, s.y);
  return picture;
}

void RenderGlyphPicture(ObjRef font, MStream* stream, fw::GraphicExportRequest& request) {
  MonoBitmap picture = GlyphPictureImage(font, request);
  if (stream == nullptr) {
    const ObjRef bitmap = bitmaps::NewBitmapObject(kClassQKBitmap, &picture.Bounds());
    bitmaps::StorePixels(bitmap, picture);
    request.result = static_cast<int32_t>(bitmap);
    return;
  }
  const std::vector<uint8_t> pict =
      PictOfBitmap(picture.Columns(), picture.Rows(), picture.RowBytes(), picture.Bits());
  int32_t n = static_cast<int32_t>(pict.size());
  stream->Write(n, pict.data());
  if (n != static_cast<int32_t>(pict.size())) Failure(kErrShortWrite, 0);
}

}  // namespace generate
