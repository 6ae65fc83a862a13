// Stroking and offsetting real glyph outlines, judged by FreeType: the engine's stroke outline
// of each glyph (closed contours with each join, the contours opened with each cap) must cover
// the pixels FreeType's stroker covers, and its offset must cover the glyph grown or shrunk by
// FreeType's stroke. What a contour gives must not overlap itself: its non-zero and even-odd
// fills agree.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/engine/bez_offset.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_stroke.h"
#include "runtime/core/failure.h"
#include "tests/geometry/engine_test_support.h"
#include "tests/geometry/freetype_raster.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

constexpr double kScale = 0.25;
constexpr double kHalfWidth = 15.0;
constexpr double kMiterLimit = 4.0;

struct Tally {
  int glyphs = 0;
  int checks = 0;
  std::vector<std::string> problems;
};

// The glyph's contours without their closing segments.
BezPath* Opened(BezPath* closed) {
  BezPath* p = BezPathNew();
  for (BezContour* c = closed->first; c != nullptr; c = c->next) {
    if (c->segment_count < 3) continue;
    BezPathMoveTo(p, c->first->end.x, c->first->end.y);
    for (BezSegment* s = c->first->next; s != nullptr && s->next != nullptr; s = s->next) {
      BezPathCurveTo(p, s->c1.x, s->c1.y, s->c2.x, s->c2.y, s->end.x, s->end.y);
    }
  }
  return p;
}

int Allowed(const RasterDifference& d) {
  return 8 + d.inked / 100;
}

// With QUILL_STROKE_DUMP set to a folder, a failed check is saved there as a PNG: FreeType's
// pixels only FreeType covers in red, those only the engine covers in green.
void Dump(const std::string& name, const GrayRaster& a, const GrayRaster& b) {
  const char* dir = std::getenv("QUILL_STROKE_DUMP");
  if (dir == nullptr) return;
  std::string file = name + ".png";
  for (char& ch : file) if (ch == ' ' || ch == ',') ch = '_';
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const size_t i = static_cast<size_t>(y) * a.width + x;
      uint32_t* px = reinterpret_cast<uint32_t*>(data + y * stride) + x;
      const int ca = a.coverage[i];
      const int cb = b.coverage[i];
      *px = ca > cb + 64 ? 0xFF0000u : (cb > ca + 64 ? 0x00FF00u : (ca > 0 ? 0x404040u : 0u));
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, (std::string(dir) + "/" + file).c_str());
  cairo_surface_destroy(s);
}

// The result must cover what FreeType covers.
void Judge(const std::string& what, const GrayRaster& want, BezPath* got, const RasterFrame& f,
           Tally* tally) {
  ++tally->checks;
  const GrayRaster nonzero = RasterizePath(got, f, false);
  const RasterDifference d = CompareRasters(want, nonzero);
  if (d.differing > Allowed(d)) {
    Dump(what, want, nonzero);
    tally->problems.push_back(what + ": " + std::to_string(d.differing) +
                              " pixels differ from FreeType, of " + std::to_string(d.inked));
  }
}

// The operation applied to each contour of the glyph alone must give contours that do not
// overlap themselves or each other: its non-zero and even-odd fills agree. (Strokes of two
// contours of a glyph may overlap where the contours run closer than the stroke is wide.)
template <class Operation>
void JudgeFillRules(const std::string& what, const GlyphOutline& glyph, const RasterFrame& f,
                    Operation operation, Tally* tally) {
  for (const GlyphContour& contour : glyph.contours) {
    GlyphOutline one{glyph.index, glyph.advance, {contour}};
    BezPath* source = BezPathNew();
    AppendGlyph(source, one, 0, 0);
    BezPathForAllContours(source);
    BezPath* result = operation(source);
    const GrayRaster nonzero = RasterizePath(result, f, false);
    const GrayRaster even_odd = RasterizePath(result, f, true);
    const RasterDifference e = CompareRasters(nonzero, even_odd);
    if (e.differing > Allowed(e)) {
      Dump(what + " fill rules", nonzero, even_odd);
      tally->problems.push_back(what + ": " + std::to_string(e.differing) +
                                " pixels differ between the fill rules, of " +
                                std::to_string(e.inked));
      return;
    }
  }
}

void CheckGlyph(const std::string& font, const GlyphOutline& glyph, int variant, Tally* tally) {
  EngineCleanup cleanup;
  BezPath* input = BezPathNew();
  AppendGlyph(input, glyph, 0, 0);
  if (input->first == nullptr) return;
  ++tally->glyphs;
  BezBox frame = input->bounds;
  const double reach = kHalfWidth * kMiterLimit + 10;
  frame = {frame.min_x - reach, frame.min_y - reach, frame.max_x + reach, frame.max_y + reach};
  const RasterFrame f{frame, kScale, 2};
  std::ostringstream name;
  name << font << " glyph " << glyph.index;
  const int join = variant;  // bevel, round, miter in turn
  const int cap = variant;   // butt, square, round in turn
  int16_t code = 0;
  TryWithFrame(
      [&] {
        BezPath* source = BezPathNew();
        AppendGlyph(source, glyph, 0, 0);
        BezPathForAllContours(source);
        auto stroke_of = [&](BezPath* path) {
          return BezPathStrokeOutline(path, 2 * kHalfWidth, join, kMiterLimit, kBezCapButt);
        };
        const std::string stroked = name.str() + " stroked, join " + std::to_string(join);
        Judge(stroked,
              RasterizeFreeTypeStroke(input, f, kHalfWidth, join, kMiterLimit, kBezCapButt, false),
              stroke_of(source), f, tally);
        JudgeFillRules(stroked, glyph, f, stroke_of, tally);

        BezPath* open = Opened(input);
        BezPath* open_source = Opened(input);
        BezPathForAllContours(open_source);
        BezPath* open_stroke =
            BezPathStrokeOutline(open_source, 2 * kHalfWidth, kBezJoinRound, kMiterLimit, cap);
        Judge(name.str() + " opened, cap " + std::to_string(cap),
              RasterizeFreeTypeStroke(open, f, kHalfWidth, kBezJoinRound, kMiterLimit, cap, true),
              open_stroke, f, tally);

        // Growing or shrinking by the half width: the glyph with FreeType's stroke added or taken
        // away. Outer contours of a glyph all run one way, so the sign of its area says which
        // side of travel is outside.
        const bool grow = (glyph.index % 2) == 0;
        const bool ccw = PathArea(input) > 0;
        const double d = (grow == ccw) ? -kHalfWidth : kHalfWidth;
        BezPath* offset_source = BezPathNew();
        AppendGlyph(offset_source, glyph, 0, 0);
        BezPathForAllContours(offset_source);
        auto offset_of = [&](BezPath* path) {
          return BezPathOffsetOutline(path, d, join, kMiterLimit, true);
        };
        BezPath* offset = offset_of(offset_source);
        GrayRaster want = RasterizePath(input, f, false);
        const GrayRaster ring =
            RasterizeFreeTypeStroke(input, f, kHalfWidth, join, kMiterLimit, kBezCapButt, false);
        for (size_t i = 0; i < want.coverage.size(); ++i) {
          const int g = want.coverage[i];
          const int s = ring.coverage[i];
          want.coverage[i] = static_cast<uint8_t>(grow ? std::max(g, s) : std::max(0, g - s));
        }
        const std::string moved = name.str() + (grow ? " grown" : " shrunk") + ", join " +
                                  std::to_string(join);
        Judge(moved, want, offset, f, tally);
        JudgeFillRules(moved, glyph, f, offset_of, tally);
      },
      [&](int16_t c, int32_t) { code = c; });
  if (code != 0) tally->problems.push_back(name.str() + ": failure " + std::to_string(code));
}

struct StrokeFont {
  const char* path;
  unsigned step;
};

constexpr StrokeFont kFonts[] = {
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 6},
    {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf", 10},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 60},
};

TEST(StrokeCorpus, RealGlyphsAgreeWithFreeTypesStroker) {
  Tally tally;
  for (const StrokeFont& font : kFonts) {
    const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(font.path);
    ASSERT_FALSE(glyphs.empty()) << "cannot read " << font.path;
    const std::string p(font.path);
    const std::string short_name = p.substr(p.rfind('/') + 1);
    for (size_t i = 0; i < glyphs.size(); i += font.step) {
      CheckGlyph(short_name, glyphs[i], static_cast<int>((i / font.step) % 3), &tally);
    }
  }
  std::string report;
  for (const std::string& p : tally.problems) report += p + "\n";
  EXPECT_GE(tally.glyphs, 300);
  std::printf("stroke corpus: %d glyphs, %d checks, %zu problems\n", tally.glyphs, tally.checks,
              tally.problems.size());
  // Known differences, a few per hundred checks: a miter join moves the end of a curved offset
  // segment onto the miter point (FreeType adds straight pieces instead), and offsets shrunk
  // through narrow necks keep slivers FreeType's ring takes away.
  EXPECT_LE(tally.problems.size() * 100, static_cast<size_t>(tally.checks) * 3)
      << tally.problems.size() << " of " << tally.checks << " checks:\n"
      << report;
}

}  // namespace
