// Prints a hash of what the fills of every glyph of DejaVuSans leave, one line a glyph, so that
// a change to the rasteriser or the compositor can be checked to keep every pixel: run it
// before and after and compare the outputs. Each glyph is filled at 64 pixels through the
// graphics state onto a white canvas three times (opaque by the winding rule, then
// translucent by the even-odd rule and translucent by the winding rule, each moved by a
// fraction of a pixel), and its coverage masks by both rules are written by the rasteriser
// alone; a line holds the glyph's index and the hashes of the canvas and of the two masks.
//
// Usage: graphics_fill_dump [FONT]   (DejaVuSans when none is named)
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

#include "postscript/graphics/canvas.h"
#include "postscript/graphics/coverage_raster.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"

namespace {

constexpr int kSize = 96, kPixels = 64;
constexpr double kOriginX = 16, kBaseline = 72;

// FNV-1a, 64 bits.
uint64_t Hash(const unsigned char* bytes, size_t n, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// The outline's elements, in pixels (y down) from the glyph's origin.
struct Element {
  char op;  // 'M', 'L', 'C'
  double p[6];
};

struct Walk {
  std::vector<Element>* out;
  FT_Vector last;
};
double X(FT_Pos x) { return kOriginX + x / 64.0; }
double Y(FT_Pos y) { return kBaseline - y / 64.0; }
int MoveTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  w->out->push_back({'M', {X(to->x), Y(to->y)}});
  w->last = *to;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  w->out->push_back({'L', {X(to->x), Y(to->y)}});
  w->last = *to;
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  const FT_Vector from = w->last;
  const FT_Pos c1x = from.x + 2 * (c->x - from.x) / 3, c1y = from.y + 2 * (c->y - from.y) / 3;
  const FT_Pos c2x = to->x + 2 * (c->x - to->x) / 3, c2y = to->y + 2 * (c->y - to->y) / 3;
  w->out->push_back({'C', {X(c1x), Y(c1y), X(c2x), Y(c2y), X(to->x), Y(to->y)}});
  w->last = *to;
  return 0;
}
int CubicTo(const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  w->out->push_back({'C', {X(a->x), Y(a->y), X(b->x), Y(b->y), X(to->x), Y(to->y)}});
  w->last = *to;
  return 0;
}

Fixed F(double v) { return Fixed(v * 65536); }

void FillThrough(const std::vector<Element>& outline, double dx, double dy, const graphics::Color& colour,
                 bool even_odd) {
  graphics::GSetColor(colour);
  graphics::GNewPath();
  for (const Element& e : outline) {
    const double* p = e.p;
    if (e.op == 'M') {
      graphics::GClosePath();
      graphics::GMoveTo(F(p[0] + dx), F(p[1] + dy));
    } else if (e.op == 'L') {
      graphics::GLineTo(F(p[0] + dx), F(p[1] + dy));
    } else {
      graphics::GCurveTo(F(p[0] + dx), F(p[1] + dy), F(p[2] + dx), F(p[3] + dy), F(p[4] + dx), F(p[5] + dy));
    }
  }
  graphics::GClosePath();
  if (even_odd) {
    graphics::GEOFill();
  } else {
    graphics::GFill();
  }
}

uint64_t MaskHash(const std::vector<Element>& outline, graphics::CoverageRule rule) {
  thread_local graphics::CoverageRaster raster;
  raster.Begin(0, 0, kSize, kSize);
  for (const Element& e : outline) {
    const double* p = e.p;
    if (e.op == 'M') {
      raster.MoveTo(p[0] + 0.25, p[1] + 0.5);
    } else if (e.op == 'L') {
      raster.LineTo(p[0] + 0.25, p[1] + 0.5);
    } else {
      raster.CubicTo(p[0] + 0.25, p[1] + 0.5, p[2] + 0.25, p[3] + 0.5, p[4] + 0.25, p[5] + 0.5);
    }
  }
  std::vector<unsigned char> mask(kSize * kSize);
  raster.Finish(rule, mask.data(), kSize);
  return Hash(mask.data(), mask.size());
}

}  // namespace

int main(int argc, char** argv) {
  const char* file = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  FT_Face face = nullptr;
  if (FT_New_Face(library, file, 0, &face) != 0) {
    std::fprintf(stderr, "cannot read %s\n", file);
    return 1;
  }
  FT_Set_Pixel_Sizes(face, 0, kPixels);
  graphics::GInit(32);
  auto canvas = std::make_shared<graphics::ImageCanvas>(kSize, kSize);
  graphics::GSetCanvas(canvas);
  graphics::SetDrawFlag(1);
  static const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  cairo_surface_t* surface = canvas->Surface();
  for (FT_Long g = 0; g < face->num_glyphs; ++g) {
    if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
    if (face->glyph->outline.n_points == 0) continue;
    std::vector<Element> outline;
    Walk walk{&outline, {}};
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk);
    canvas->Clear();
    FillThrough(outline, 0, 0, {0x1000, 0x2000, 0x3000, 0xFFFF}, false);
    FillThrough(outline, 0.37, 0.21, {0xC000, 0x4000, 0x2000, 0x9000}, true);
    FillThrough(outline, -0.5, 0.73, {0x2000, 0x5000, 0xE000, 0x5000}, false);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const uint64_t pixels = Hash(data, size_t(cairo_image_surface_get_stride(surface)) * kSize);
    std::printf("%ld %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", long(g), pixels,
                MaskHash(outline, graphics::CoverageRule::kNonZero), MaskHash(outline, graphics::CoverageRule::kEvenOdd));
  }
  graphics::GShutdown();
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
