#include "glyph_paths.h"

#include "ui/framework/canvas/screen_path.h"

namespace ui::framework::testing {
namespace {

struct Walk {
  ObjRef path;
  double x, baseline;
  FT_Vector last;
  bool open;
  Fixed X(FT_Pos v) const { return Fixed((x + v / 64.0) * 65536); }
  Fixed Y(FT_Pos v) const { return Fixed((baseline - v / 64.0) * 65536); }
};

int MoveTo(const FT_Vector* to, void* user) {
  Walk& w = *static_cast<Walk*>(user);
  if (w.open) MPathClose(w.path);
  MPathMove(w.path, w.X(to->x), w.Y(to->y));
  w.last = *to;
  w.open = true;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  Walk& w = *static_cast<Walk*>(user);
  MPathLine(w.path, w.X(to->x), w.Y(to->y));
  w.last = *to;
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  Walk& w = *static_cast<Walk*>(user);
  const FT_Vector from = w.last;
  const double c1x = from.x + 2.0 * (c->x - from.x) / 3, c1y = from.y + 2.0 * (c->y - from.y) / 3;
  const double c2x = to->x + 2.0 * (c->x - to->x) / 3, c2y = to->y + 2.0 * (c->y - to->y) / 3;
  MPathCurve(w.path, w.X(FT_Pos(c1x)), w.Y(FT_Pos(c1y)), w.X(FT_Pos(c2x)), w.Y(FT_Pos(c2y)), w.X(to->x), w.Y(to->y));
  w.last = *to;
  return 0;
}
int CubicTo(const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
  Walk& w = *static_cast<Walk*>(user);
  MPathCurve(w.path, w.X(a->x), w.Y(a->y), w.X(b->x), w.Y(b->y), w.X(to->x), w.Y(to->y));
  w.last = *to;
  return 0;
}

}  // namespace

GlyphOutlines::GlyphOutlines(const std::string& file, int pixels, int step) {
  FT_Init_FreeType(&library_);
  if (FT_New_Face(library_, file.c_str(), 0, &face_)) return;
  FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels));
  for (FT_Long g = 0; g < face_->num_glyphs; g += step) {
    if (FT_Load_Glyph(face_, FT_UInt(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
    const FT_Outline& source = face_->glyph->outline;
    if (source.n_points == 0) continue;
    FT_Outline copy;
    FT_Outline_New(library_, FT_UInt(source.n_points), source.n_contours, &copy);
    FT_Outline_Copy(&source, &copy);
    outlines_.push_back(copy);
  }
}

GlyphOutlines::~GlyphOutlines() {
  for (FT_Outline& o : outlines_) FT_Outline_Done(library_, &o);
  if (face_) FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

ObjRef GlyphOutlines::ToPath(const FT_Outline& outline, double x, double baseline) const {
  static const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  Walk walk{NewMPath(), x, baseline, {}, false};
  FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, &walk);
  if (walk.open) MPathClose(walk.path);
  return walk.path;
}

}  // namespace ui::framework::testing
