/*
 * Turns the loaded glyph into two comparable results: path calls on the current graphics state,
 * and FreeType's own coverage image. BuildPath has FreeType walk the outline and call back into
 * the four functions below, which share a Walk. Render and RenderStroke go through RenderOutline,
 * which returns rows from the top whichever pixel mode it used. All of them work on the face's
 * single glyph slot, so a successful Load has to come first.
 */
#include "glyph_outlines.h"

#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_BITMAP_H

#include <cstring>

#include "postscript/graphics/path_painting.h"

namespace graphics::testing {
namespace {

Fixed ToFixed(double v) { return Fixed(v * 65536.0); }

// State carried between the callbacks: the origin in canvas pixels and the last point in
// FreeType's 1/64 pixel units. Y is subtracted because the canvas grows downward: with oy 72, a y
// of 640 (10 pixels up) lands at 62.
struct Walk {
  double ox, oy;
  FT_Vector last;
  Fixed X(FT_Pos x) const { return ToFixed(ox + x / 64.0); }
  Fixed Y(FT_Pos y) const { return ToFixed(oy - y / 64.0); }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  // FreeType reports no separate end of contour, so each new contour closes the one before it;
  // BuildPath closes the last.
  GClosePath();
  GMoveTo(w->X(to->x), w->Y(to->y));
  w->last = *to;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  GLineTo(w->X(to->x), w->Y(to->y));
  w->last = *to;
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  const double x0 = w->last.x, y0 = w->last.y;
  // A quadratic becomes an equal cubic when its controls lie two thirds of the way from each end
  // to c: ends 0 and 60 with c at 30 give 20 and 40. This needs the start point, which is why
  // every callback updates last.
  const double c1x = x0 + 2.0 / 3 * (c->x - x0), c1y = y0 + 2.0 / 3 * (c->y - y0);
  const double c2x = to->x + 2.0 / 3 * (c->x - to->x), c2y = to->y + 2.0 / 3 * (c->y - to->y);
  GCurveTo(ToFixed(w->ox + c1x / 64), ToFixed(w->oy - c1y / 64), ToFixed(w->ox + c2x / 64),
           ToFixed(w->oy - c2y / 64), w->X(to->x), w->Y(to->y));
  w->last = *to;
  return 0;
}
int CubicTo(const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  GCurveTo(w->X(a->x), w->Y(a->y), w->X(b->x), w->Y(b->y), w->X(to->x), w->Y(to->y));
  w->last = *to;
  return 0;
}

std::vector<uint8_t> RenderOutline(FT_Library library, FT_Outline* outline, int width, int height, double ox,
                                   double oy, bool antialiased) {
  std::vector<uint8_t> gray(size_t(width) * height, 0);
  // Mono rows are padded to whole 32-bit words: a width of 100 takes 16 bytes. Both buffers start
  // at zero because FreeType draws into the bitmap without clearing it.
  std::vector<uint8_t> mono(size_t((width + 31) / 32 * 4) * height, 0);
  FT_Bitmap bitmap;
  FT_Bitmap_Init(&bitmap);
  bitmap.rows = unsigned(height);
  bitmap.width = unsigned(width);
  if (antialiased) {
    bitmap.pitch = -width;  // rows from the bottom: FreeType's Y goes up
    bitmap.buffer = gray.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
  } else {
    bitmap.pitch = -((width + 31) / 32 * 4);
    bitmap.buffer = mono.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
  }
  // Place the outline: origin at (ox, height - oy) in FreeType's Y-up bitmap.
  FT_Outline_Translate(outline, FT_Pos(ox * 64), FT_Pos((height - oy) * 64));
  FT_Outline_Get_Bitmap(library, outline, &bitmap);
  // Undoes the shift with the same truncated values, so the caller's outline returns exactly to
  // its place and can be used again.
  FT_Outline_Translate(outline, -FT_Pos(ox * 64), -FT_Pos((height - oy) * 64));
  if (!antialiased) {
    const int pitch = (width + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
      // Negative pitch: row y of the picture (from the top) is stored at rows - 1 - y.
      const uint8_t* row = mono.data() + size_t(height - 1 - y) * pitch;
      // The leftmost pixel is the highest bit of its byte: x = 10 reads bit 5 of byte 1.
      for (int x = 0; x < width; ++x) gray[size_t(y) * width + x] = (row[x >> 3] >> (7 - (x & 7)) & 1) ? 255 : 0;
    }
    return gray;
  }
  std::vector<uint8_t> flipped(gray.size());
  for (int y = 0; y < height; ++y) std::memcpy(&flipped[size_t(y) * width], &gray[size_t(height - 1 - y) * width], width);
  return flipped;
}

}  // namespace

GlyphSource::GlyphSource(const std::string& path, int pixels) {
  if (FT_Init_FreeType(&library_)) return;
  if (FT_New_Face(library_, path.c_str(), 0, &face_)) {
    face_ = nullptr;
    return;
  }
  FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels));
}

GlyphSource::~GlyphSource() {
  // The face goes first, since closing the library would also destroy its faces.
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

bool GlyphSource::Load(long g) {
  // Embedded bitmaps are refused so that the slot holds an outline; a glyph without points, such
  // as a space, gives false.
  if (FT_Load_Glyph(face_, FT_UInt(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
  return face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face_->glyph->outline.n_points > 0;
}

void GlyphSource::BuildPath(double originX, double baselineY) {
  static const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  Walk walk{originX, baselineY, {0, 0}};
  GNewPath();
  FT_Outline_Decompose(Outline(), &funcs, &walk);
  GClosePath();
}

std::vector<uint8_t> GlyphSource::Render(int width, int height, double originX, double baselineY, bool antialiased) {
  return RenderOutline(library_, Outline(), width, height, originX, baselineY, antialiased);
}

std::vector<uint8_t> GlyphSource::RenderStroke(int width, int height, double originX, double baselineY,
                                               double penWidth) {
  FT_Glyph glyph;
  FT_Get_Glyph(face_->glyph, &glyph);
  FT_Stroker stroker;
  FT_Stroker_New(library_, &stroker);
  // The stroker takes a radius in 1/64 pixel, half the pen width, hence 32: a width of 3 gives 96,
  // or 1.5 pixels.
  FT_Stroker_Set(stroker, FT_Fixed(penWidth * 32), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  // The last argument frees the unstroked copy and puts the stroked one in glyph, leaving a single
  // glyph to release below. The slot's own outline is untouched.
  FT_Glyph_Stroke(&glyph, stroker, 1);
  FT_Stroker_Done(stroker);
  std::vector<uint8_t> out =
      RenderOutline(library_, &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, width, height, originX, baselineY, true);
  FT_Done_Glyph(glyph);
  return out;
}

}  // namespace graphics::testing
