// Redraws the bitmap window's pixel view at 64x over a glyph of a 12-pixel strike: the guide
// and pixel layers drawn and combined, then copied to the window's device context, as every
// tool step of a drag does. Reports redraws per second ("fps"); the goal is 60 or more.
#include <benchmark/benchmark.h>

#include "app/bitmaps/bitmap_gdi.h"
#include "app/bitmaps/bitmap_view_painting.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/document/tag_access.h"
#include "model/hints/hints.h"
#include "model/tag_numbers.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"

namespace {

using namespace bitmaps;

constexpr int kWidth = 670, kHeight = 400;

struct Glyph {
  ObjRef strike = kNullObject, character = kNullObject, bits = kNullObject;
};

// A 12-pixel strike's glyph of 8 x 12 pixels inked in a checker pattern.
Glyph MakeGlyph() {
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterHintClasses();
  RegisterBitmapClasses();
  InstallBitmapDrawing();
  Glyph g;
  g.strike = NewTagDict(kClassTagDict);
  PutLong(g.strike, kTagEm, 0, 12);
  PutLong(g.strike, kTagAscent, 0, 9);
  PutLong(g.strike, kTagDescent, 0, 3);
  PutLong(g.strike, kTagMaxAscent, 0, 10);
  PutLong(g.strike, kTagMaxDescent, 0, 3);
  g.character = NewTagDict(kClassTagDict);
  PutObject(g.character, kTagFont, 0, g.strike);
  PutLong(g.character, kTagWidth, 0, 8);
  const GlyphRect bounds{0, -3 << 16, 7 << 16, 8 << 16};
  MonoBitmap pixels(&bounds);
  for (int y = -3; y <= 8; ++y)
    for (int x = 0; x <= 7; ++x)
      if ((x + y) % 2 == 0) pixels.Pixel(x << 16, y << 16, kModeSet);
  g.bits = NewBitmapObject(kClassQKBitmap, &bounds);
  StorePixels(g.bits, pixels);
  return g;
}

void BM_PixelViewRedraw64x(benchmark::State& state) {
  winapi::headless::UseHeadless();
  static const Glyph glyph = MakeGlyph();
  ColourSurface window = NewColourSurface(kWidth, kHeight);
  PixelViewPicture picture;
  picture.area = {0, 54, kWidth, kHeight - 16};
  picture.scale = 64 << 16;
  picture.origin = {-1 << 16, -3 << 16};  // the glyph's lower left corner in view
  picture.strike = glyph.strike;
  picture.character = glyph.character;
  picture.bits = glyph.bits;
  for (auto _ : state) PaintPixelView(window.dc, kWidth, kHeight, picture);
  FreeColourSurface(window);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PixelViewRedraw64x)->Unit(benchmark::kMillisecond);

}  // namespace
