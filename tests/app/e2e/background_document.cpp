// Writes a font document for the end-to-end tests with the program's own document code: a new
// font whose glyph "O" has a ring of pixels behind it as its background image, saved as a
// .qlm file and read back to make sure the image came through.
//
//   write_background_document <file.qlm>
#include <cstdio>
#include <string>

#include "model/bitmaps/bitmap_object.h"
#include "model/document/document.h"
#include "model/document/document_file.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/hints/hints.h"
#include "model/tag_numbers.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "tests/model/document/shell_stand_ins.h"

namespace {

constexpr int32_t kGlyph = 'O';
// The ring in the glyph's units (a new font's em is 125 of them), one pixel a unit: centre,
// outer and inner half-axes, and the bitmap's size.
constexpr double kCentreX = 50, kCentreY = 44, kOuterX = 42, kOuterY = 50, kInnerX = 24, kInnerY = 32;
constexpr int kWidth = 100, kHeight = 100;

bool InsideEllipse(double x, double y, double rx, double ry) {
  const double dx = (x - kCentreX) / rx, dy = (y - kCentreY) / ry;
  return dx * dx + dy * dy <= 1.0;
}

// The ring's pixels as a bitmap whose pixel (c, r) covers the unit square at (c, r).
ObjRef RingBitmap() {
  const bitmaps::GlyphRect bounds{0, -6 * bitmaps::kWhole, (kWidth - 1) * bitmaps::kWhole,
                                  (kHeight - 7) * bitmaps::kWhole};
  const ObjRef bitmap = bitmaps::NewBitmapObject(kClassBitmap, &bounds);
  bitmaps::MonoBitmap pixels = bitmaps::LoadPixels(bitmap);
  for (int r = -6; r < kHeight - 6; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      const double x = c + 0.5, y = r + 0.5;
      if (InsideEllipse(x, y, kOuterX, kOuterY) && !InsideEllipse(x, y, kInnerX, kInnerY))
        pixels.Pixel(c * bitmaps::kWhole, r * bitmaps::kWhole, bitmaps::kModeSet);
    }
  }
  bitmaps::StorePixels(bitmap, pixels);
  return bitmap;
}

ObjRef BackgroundImages(ObjRef document) {
  const ObjRef background = TagObject(document, kTagBackground);
  const ObjRef font = TagObject(document, kTagFont);
  const ObjRef glyph = static_cast<ObjRef>(Send(background, kMsgBGGetChar, kGlyph, font));
  return glyph != kNullObject ? TagObject(glyph, kTagBits) : kNullObject;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.qlm>\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterDocumentClasses();
  RegisterHintClasses();
  bitmaps::RegisterBitmapClasses();
  InternTagNames();
  ShellStandIns shell;
  int status = 1;
  TryWithFrame(
      [&] {
        const ObjRef document = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
        const ObjRef background = TagObject(document, kTagBackground);
        const ObjRef glyph = static_cast<ObjRef>(Send(background, kMsgBGGetChar, kGlyph, TagObject(document, kTagFont)));
        const ObjRef images = NewMList(kClassMListExt, kClassBitmap);
        PutObject(glyph, kTagBits, kTagHandOver, images);
        MListInsLast(images, RingBitmap());
        QlmDocSave(document, path);
        Release(document);
        const ObjRef reopened = QlmDocOpen(path);
        const ObjRef kept = BackgroundImages(reopened);
        status = kept != kNullObject && MListSize(kept) == 1 ? 0 : 3;
        if (status != 0) std::fprintf(stderr, "the saved document lost the background image of \"O\"\n");
        Release(reopened);
      },
      [&](int16_t code, int32_t) { std::fprintf(stderr, "failure %d writing %s\n", code, path.c_str()); });
  return status;
}
