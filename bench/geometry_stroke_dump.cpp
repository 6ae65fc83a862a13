// Prints a hash of every stroke outline of every glyph of a few fonts, one line a glyph, so
// that a change to the stroker can be checked to keep every point: run it before and after and
// compare the outputs. Each glyph is stroked 30 units wide with round, miter and bevel joins,
// its contours opened at their starts are stroked with butt, round and square caps, and it is
// offset 15 units out and in; a line holds the font, the glyph's index and, for each of these,
// the contour and segment counts and a hash of the bits of every point and width (or "failed").
//
// Usage: geometry_stroke_dump [FONT...]   (NimbusSans and DejaVuSans when none is named)
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/engine/bez_offset.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_stroke.h"
#include "runtime/core/failure.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

constexpr double kWidth = 30.0;

uint64_t Mix(uint64_t h, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) h = (h ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
  return h;
}

std::string Describe(const BezPath* path) {
  uint64_t h = 1469598103934665603ull;
  long contours = 0, segments = 0;
  for (const BezContour* c = path->first; c != nullptr; c = c->next, ++contours) {
    for (const BezSegment* s = c->first; s != nullptr; s = s->next, ++segments) {
      for (double v : {s->c1.x, s->c1.y, s->c2.x, s->c2.y, s->end.x, s->end.y, s->width}) h = Mix(h, v);
    }
    h = Mix(h, -1.0);
  }
  char text[64];
  std::snprintf(text, sizeof text, " %ld/%ld:%016" PRIx64, contours, segments, h);
  return text;
}

// The glyph's contours without their closing segments.
void AppendOpened(BezPath* path, const GlyphOutline& glyph) {
  for (const GlyphContour& c : glyph.contours) {
    if (c.segments.size() < 2) continue;
    BezPathMoveTo(path, c.start.x, c.start.y);
    for (size_t i = 0; i + 1 < c.segments.size(); ++i) {
      const BezCurve& k = c.segments[i];
      BezPathCurveTo(path, k.p1.x, k.p1.y, k.p2.x, k.p2.y, k.p3.x, k.p3.y);
    }
  }
}

// One result, with the engine's state freed after it.
template <class Make>
std::string Run(const GlyphOutline& glyph, bool opened, Make make) {
  std::string out = " failed";
  TryWithFrame(
      [&] {
        BezPath* path = BezPathNew();
        if (opened) {
          AppendOpened(path, glyph);
        } else {
          AppendGlyph(path, glyph, 0, 0);
          BezPathForAllContours(path);
        }
        out = Describe(make(path));
      },
      [&](int16_t, int32_t) { out = " failed"; });
  BezPathFreeAll();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> fonts(argv + 1, argv + argc);
  if (fonts.empty()) {
    fonts = {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  }
  for (size_t f = 0; f < fonts.size(); ++f) {
    const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(fonts[f]);
    if (glyphs.empty()) {
      std::fprintf(stderr, "cannot read %s\n", fonts[f].c_str());
      return 1;
    }
    for (const GlyphOutline& glyph : glyphs) {
      std::string line;
      for (int join : {kBezJoinRound, kBezJoinMiter, kBezJoinBevel}) {
        line += Run(glyph, false, [&](BezPath* p) { return BezPathStrokeOutline(p, kWidth, join, 4, kBezCapButt); });
      }
      for (int cap : {kBezCapButt, kBezCapRound, kBezCapSquare}) {
        line += Run(glyph, true, [&](BezPath* p) { return BezPathStrokeOutline(p, kWidth, kBezJoinRound, 4, cap); });
      }
      for (double d : {kWidth / 2, -kWidth / 2}) {
        line += Run(glyph, false, [&](BezPath* p) { return BezPathOffsetOutline(p, d, kBezJoinRound, 4, true); });
      }
      std::printf("%zu %u%s\n", f, glyph.index, line.c_str());
    }
  }
  return 0;
}
