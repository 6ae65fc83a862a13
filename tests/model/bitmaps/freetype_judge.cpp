/*
 * Uses FreeType both as a source of glyph outlines and as a second renderer to compare with.
 * Loading decomposes each glyph through callbacks that build up one shared Decoding, and yields
 * contours in 16.16 font units. Rendering takes contours already in pixels: PrepareFreeType turns
 * them into 1/64-pixel point arrays and a bitmap size, RunFreeType draws that job, and
 * FreeTypeRender copies the result into a MonoBitmap. A job can be run again, since each run
 * clears its buffer first.
 */
#include "freetype_judge.h"

#include "model/bitmaps/path_contours.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <climits>

namespace bitmaps {
namespace {

constexpr Fixed kUnit = 0x10000;

// Glyphs are loaded unscaled, so the coordinates are whole font units: 540 becomes 540 * 65536.
ScanPoint FontUnits(const FT_Vector* v) { return {static_cast<Fixed>(v->x * kUnit), static_cast<Fixed>(v->y * kUnit)}; }

// FreeType passes this to each callback as `user`. `at` is the current point, which ConicTo needs
// because FreeType gives it only the control point and the end.
struct Decoding {
  std::vector<ScanContour> contours;
  ScanPoint at{};
};

// Opens the contour that the other callbacks append to, so it has to come first, as it does in
// FreeType's decomposition. A return value other than 0 would stop the decomposition.
int MoveTo(const FT_Vector* to, void* user) {
  auto& d = *static_cast<Decoding*>(user);
  d.contours.emplace_back().start = FontUnits(to);
  d.at = FontUnits(to);
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto& d = *static_cast<Decoding*>(user);
  d.contours.back().segments.push_back({false, {}, {}, FontUnits(to)});
  d.at = FontUnits(to);
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto& d = *static_cast<Decoding*>(user);
  d.contours.back().segments.push_back({true, FontUnits(c1), FontUnits(c2), FontUnits(to)});
  d.at = FontUnits(to);
  return 0;
}

// A quadratic raised to the cubic with the same curve.
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto& d = *static_cast<Decoding*>(user);
  const ScanPoint p0 = d.at, q = FontUnits(c), p3 = FontUnits(to);
  // Goes two thirds of the way from an end point to the control point: 0, 300, 600 gives controls
  // at 200 and 400. The product is taken in 64 bits so that it cannot overflow.
  auto third = [](Fixed a, Fixed b) { return static_cast<Fixed>(a + (int64_t{b} - a) * 2 / 3); };
  d.contours.back().segments.push_back(
      {true, {third(p0.x, q.x), third(p0.y, q.y)}, {third(p3.x, q.x), third(p3.y, q.y)}, p3});
  d.at = p3;
  return 0;
}

// Rounds 16.16 to the nearest 1/64, halves upward: 1536, which is 1.5 units of 1/64, becomes 2.
FT_Pos To26Dot6(Fixed v) { return (static_cast<int64_t>(v) + 512) >> 10; }

}  // namespace

// Returns no glyphs when the library or the font cannot be opened, so callers must check the
// count. Glyphs that fail to load or have no contours are left out, so an index here is not the
// font's glyph index.
JudgedFont LoadJudgedFont(const std::string& path) {
  JudgedFont out;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return out;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    out.font = {static_cast<Fixed>(face->units_per_EM * kUnit), static_cast<Fixed>(face->ascender * kUnit),
                static_cast<Fixed>(-face->descender * kUnit), static_cast<Fixed>(face->units_per_EM * kUnit / 10)};
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    for (FT_Long i = 0; i < face->num_glyphs; ++i) {
      if (FT_Load_Glyph(face, FT_UInt(i), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      FT_Outline& outline = face->glyph->outline;
      if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || outline.n_contours == 0) continue;
      Decoding d;
      if (FT_Outline_Decompose(&outline, &funcs, &d) != 0) continue;
      // TrueType outlines run clockwise on the outside. Reversing all contours of such a glyph
      // gives both font formats one direction and keeps holes opposite to their outer contours.
      const bool outer_clockwise = FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_TRUETYPE;
      ScanGlyph& g = out.glyphs.emplace_back();
      for (ScanContour& c : d.contours) g.contours.push_back(outer_clockwise ? ReversedContour(c) : std::move(c));
      FT_BBox box;
      // Measures the curves themselves, so control points off the curve do not widen the box.
      FT_Outline_Get_BBox(&outline, &box);
      g.box = {static_cast<Fixed>(box.xMin * kUnit), static_cast<Fixed>(box.yMin * kUnit),
               static_cast<Fixed>(box.xMax * kUnit), static_cast<Fixed>(box.yMax * kUnit)};
      g.width = static_cast<Fixed>(face->glyph->metrics.horiAdvance * kUnit);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return out;
}

// Leaves the coordinates in 16.16 but on multiples of 1/64, so the rounding in PrepareFreeType
// changes nothing more and both renderers get the same outline.
std::vector<ScanContour> QuantizeToFreeType(const std::vector<ScanContour>& contours) {
  auto q = [](ScanPoint p) { return ScanPoint{static_cast<Fixed>(To26Dot6(p.x) << 10), static_cast<Fixed>(To26Dot6(p.y) << 10)}; };
  std::vector<ScanContour> out = contours;
  for (ScanContour& c : out) {
    c.start = q(c.start);
    for (ScanSegment& s : c.segments) {
      s.c1 = q(s.c1);
      s.c2 = q(s.c2);
      s.to = q(s.to);
    }
  }
  return out;
}

FreeTypeJob PrepareFreeType(const std::vector<ScanContour>& pixel_contours, bool smart_dropouts) {
  FreeTypeJob job;
  job.smart_dropouts = smart_dropouts;
  auto add = [&](ScanPoint p, char tag) {
    job.xs.push_back(To26Dot6(p.x));
    job.ys.push_back(To26Dot6(p.y));
    job.tags.push_back(tag);
  };
  for (const ScanContour& c : pixel_contours) {
    add(c.start, FT_CURVE_TAG_ON);
    for (const ScanSegment& s : c.segments) {
      if (s.curve) {
        add(s.c1, FT_CURVE_TAG_CUBIC);
        add(s.c2, FT_CURVE_TAG_CUBIC);
      }
      add(s.to, FT_CURVE_TAG_ON);
    }
    // FreeType wants the index of each contour's last point, not a count.
    job.ends.push_back(static_cast<short>(job.xs.size() - 1));
  }
  if (job.xs.empty()) return job;
  const auto [x0, x1] = std::minmax_element(job.xs.begin(), job.xs.end());
  const auto [y0, y1] = std::minmax_element(job.ys.begin(), job.ys.end());
  // Leaves an empty pixel on each side: x from 70 to 200 covers columns 1 to 3, so left is 0 and
  // width 5.
  job.left = static_cast<int>((*x0 >> 6) - 1);
  job.bottom = static_cast<int>((*y0 >> 6) - 1);
  job.width = static_cast<int>((*x1 >> 6) + 2 - job.left);
  job.rows = static_cast<int>((*y1 >> 6) + 2 - job.bottom);
  // Moves the outline to the bitmap's corner. This must follow the size computation, as x0 to y1
  // point into these arrays.
  for (long& x : job.xs) x -= job.left * 64L;
  for (long& y : job.ys) y -= job.bottom * 64L;
  // Rows are padded to 16 bits: a width of 17 takes 4 bytes.
  job.pitch = (job.width + 15) / 16 * 2;
  job.buffer.assign(static_cast<size_t>(job.pitch) * job.rows, 0);
  return job;
}

void RunFreeType(FreeTypeJob& job) {
  if (job.xs.empty()) return;
  // Opened on the first call and kept for all later ones.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  std::vector<FT_Vector> points(job.xs.size());
  for (size_t i = 0; i < points.size(); ++i) points[i] = {job.xs[i], job.ys[i]};
  FT_Outline outline{};
  outline.n_contours = static_cast<short>(job.ends.size());
  outline.n_points = static_cast<short>(points.size());
  outline.points = points.data();
  outline.tags = job.tags.data();
  outline.contours = job.ends.data();
  outline.flags = FT_OUTLINE_HIGH_PRECISION | FT_OUTLINE_EVEN_ODD_FILL |
                  (job.smart_dropouts ? FT_OUTLINE_SMART_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS : FT_OUTLINE_IGNORE_DROPOUTS);
  // FreeType draws onto what the bitmap already holds, so an earlier run's pixels must go first.
  std::fill(job.buffer.begin(), job.buffer.end(), 0);
  FT_Bitmap target{};
  target.rows = static_cast<unsigned>(job.rows);
  target.width = static_cast<unsigned>(job.width);
  target.pitch = job.pitch;
  target.buffer = job.buffer.data();
  target.pixel_mode = FT_PIXEL_MODE_MONO;
  target.num_grays = 2;
  FT_Outline_Get_Bitmap(library, &outline, &target);
}

MonoBitmap FreeTypeRender(const std::vector<ScanContour>& pixel_contours, bool smart_dropouts) {
  FreeTypeJob job = PrepareFreeType(pixel_contours, smart_dropouts);
  if (job.xs.empty()) return {};
  RunFreeType(job);
  // FreeType's row 0 is the top row, as in ours: the layouts agree byte for byte.
  const GlyphRect bounds{job.left * kUnit, job.bottom * kUnit, (job.left + job.width - 1) * kUnit,
                         (job.bottom + job.rows - 1) * kUnit};
  // The bounds include their last column and row, hence the - 1 in both.
  MonoBitmap out(&bounds);
  std::copy(job.buffer.begin(), job.buffer.end(), out.Bits().begin());
  return out;
}

}  // namespace bitmaps
