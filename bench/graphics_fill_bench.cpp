// Fills every glyph of DejaVuSans at 64 pixels through the graphics state (path building
// from the outline and an antialiased fill into an image canvas), and renders the same
// outlines with FreeType's FT_Outline_Render into a grey bitmap of the same size. Both
// report glyphs per second; outlines are loaded once, before timing.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <memory>
#include <vector>

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"

namespace {

// Times two ways of filling the same glyph outlines. Both benchmarks share one set built on first
// use, so whichever runs first loads it, ahead of its timed loop. On the graphics state side
// FT_Outline_Decompose replays each outline through four callbacks, which convert points to Fixed
// pixels and build the path that GFill paints. The FreeType side shifts each outline in place,
// renders it into a grey buffer and shifts it back.
constexpr int kSize = 96, kPixels = 64;
constexpr double kOriginX = 16, kBaseline = 72;

struct Outlines {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::vector<FT_Outline> outlines;
  Outlines() {
    FT_Init_FreeType(&library);
    // Without the font the list stays empty, so both benchmarks loop over nothing and report a
    // rate of zero.
    if (FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face)) return;
    FT_Set_Pixel_Sizes(face, 0, kPixels);
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
      // The next FT_Load_Glyph overwrites the glyph slot, so the points are copied into an outline
      // of equal size. push_back copies only the struct with its pointers; the vector's entry then
      // owns the arrays until the destructor frees them.
      const FT_Outline& source = face->glyph->outline;
      if (source.n_points == 0) continue;
      FT_Outline copy;
      FT_Outline_New(library, FT_UInt(source.n_points), source.n_contours, &copy);
      FT_Outline_Copy(&source, &copy);
      outlines.push_back(copy);
    }
  }
  ~Outlines() {
    // Outlines and face are released before the library they were allocated from.
    for (FT_Outline& o : outlines) FT_Outline_Done(library, &o);
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
};

Outlines& TheOutlines() {
  static Outlines outlines;
  return outlines;
}

// Outline coordinates are 1/64 pixel with y up, while canvas rows grow downwards: x = 640 gives 16
// + 10 = 26, y = 640 gives 72 - 10 = 62.
Fixed X(FT_Pos x) { return Fixed((kOriginX + x / 64.0) * 65536); }
Fixed Y(FT_Pos y) { return Fixed((kBaseline - y / 64.0) * 65536); }

struct Walk {
  // The current point, stored by each callback because FreeType passes a conic's control and end
  // points but not its start.
  FT_Vector last;
};
int MoveTo(const FT_Vector* to, void* user) {
  // FreeType makes no call at a contour's end, so each move closes the contour before it; the last
  // one is closed after the decomposition.
  graphics::GClosePath();
  graphics::GMoveTo(X(to->x), Y(to->y));
  static_cast<Walk*>(user)->last = *to;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  graphics::GLineTo(X(to->x), Y(to->y));
  static_cast<Walk*>(user)->last = *to;
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  const FT_Vector from = static_cast<Walk*>(user)->last;
  // Raises the quadratic to a cubic by going two thirds of the way from each end to the control
  // point: 0, 30, 60 gives controls 20 and 40.
  const FT_Pos c1x = from.x + 2 * (c->x - from.x) / 3, c1y = from.y + 2 * (c->y - from.y) / 3;
  const FT_Pos c2x = to->x + 2 * (c->x - to->x) / 3, c2y = to->y + 2 * (c->y - to->y) / 3;
  graphics::GCurveTo(X(c1x), Y(c1y), X(c2x), Y(c2y), X(to->x), Y(to->y));
  static_cast<Walk*>(user)->last = *to;
  return 0;
}
int CubicTo(const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
  graphics::GCurveTo(X(a->x), Y(a->y), X(b->x), Y(b->y), X(to->x), Y(to->y));
  static_cast<Walk*>(user)->last = *to;
  return 0;
}

void GraphicsStateFill(benchmark::State& state) {
  Outlines& source = TheOutlines();
  graphics::GInit(32);
  auto canvas = std::make_shared<graphics::ImageCanvas>(kSize, kSize);
  graphics::GSetCanvas(canvas);
  graphics::SetDrawFlag(1);
  static const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  for (auto _ : state) {
    for (FT_Outline& outline : source.outlines) {
      Walk walk{};
      graphics::GNewPath();
      FT_Outline_Decompose(&outline, &funcs, &walk);
      graphics::GClosePath();
      graphics::GFill();
    }
    benchmark::DoNotOptimize(canvas->PixelAt(48, 48));
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(double(source.outlines.size()), benchmark::Counter::kIsIterationInvariantRate);
  graphics::GShutdown();
}
BENCHMARK(GraphicsStateFill)->Unit(benchmark::kMillisecond);

void FreeTypeOutlineRender(benchmark::State& state) {
  Outlines& source = TheOutlines();
  std::vector<unsigned char> pixels(kSize * kSize);
  FT_Bitmap bitmap{};
  bitmap.rows = kSize;
  bitmap.width = kSize;
  bitmap.pitch = kSize;
  bitmap.buffer = pixels.data();
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  bitmap.num_grays = 256;
  FT_Raster_Params params{};
  params.target = &bitmap;
  params.flags = FT_RASTER_FLAG_AA;
  for (auto _ : state) {
    for (FT_Outline& outline : source.outlines) {
      std::memset(pixels.data(), 0, pixels.size());
      // FreeType's y grows upwards, so the baseline sits 96 - 72 = 24 pixels above the bottom,
      // matching row 72 of the canvas. The shift is undone below because the outlines are shared
      // and would otherwise drift with each round.
      FT_Outline_Translate(&outline, FT_Pos(kOriginX * 64), FT_Pos((kSize - kBaseline) * 64));
      FT_Outline_Render(source.library, &outline, &params);
      FT_Outline_Translate(&outline, -FT_Pos(kOriginX * 64), -FT_Pos((kSize - kBaseline) * 64));
    }
    benchmark::DoNotOptimize(pixels[48 * kSize + 48]);
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(double(source.outlines.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FreeTypeOutlineRender)->Unit(benchmark::kMillisecond);

}  // namespace
