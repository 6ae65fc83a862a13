// The knife on real glyphs, DejaVuSans "O" and the URW Nimbus Sans "B": a vertical cut through
// the middle of each crosses every contour. Each contour becomes open pieces whose segments
// lie on the original outline and together trace all of it (sampled distance at most 0.01
// unit both ways); closed along the cut (the Alt variant), the pieces fill exactly what the
// uncut glyph fills away from the knife line, FreeType's rasteriser being the judge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/tools/knife_tool.h"
#include "geometry/engine/bez_path.h"
#include "model/edit/path_rejoin.h"
#include "model/paths/comp_path.h"
#include "model/paths/engine_adapters.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "tests/app/tools/editing_tools_fixture.h"
#include "tests/geometry/freetype_raster.h"
#include "tests/model/edit/glyph_outline_paths.h"

namespace {

// Cuts two font glyphs down the middle and judges the result twice, first as curves and then as
// filled pixels. Pieces flattens an outline into plain cubics, which FarthestSample compares with
// another set through Distance; EngineOf turns an outline into one engine path for the rasteriser.
// The test first puts each glyph into the fixture's character, because KnifeCutPath takes its
// outline from there, and keeps the uncut form as the reference for both checks.
struct Cubic {
  double x[4], y[4];
  void At(double t, double& px, double& py) const {
    const double u = 1 - t, a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    px = a * x[0] + b * x[1] + c * x[2] + d * x[3];
    py = a * y[0] + b * y[1] + c * y[2] + d * y[3];
  }
};

struct Piece {
  bool closed;
  std::vector<Cubic> segments;
};

std::vector<Piece> Pieces(ObjRef outline) {
  std::vector<Piece> out;
  const ObjRef list = CompPathList(outline);
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef p = MListAt(list, i);
    const int32_t n = PathCountTriples(p);
    Piece piece{PathIsClosed(p), {}};
    // An open path of n triples has n - 1 segments, a closed one n: with four triples, j stops at
    // 2 when open and at 3 when closed, where the modulo joins the last triple back to the first.
    // An empty path yields none.
    for (int32_t j = 0; j + 1 < n || (piece.closed && j < n); ++j) {
      PathTriple a{}, b{};
      PathGetTriple(p, j, a);
      PathGetTriple(p, (j + 1) % n, b);
      const auto d = [](Fixed v) { return FixedToDouble(v); };
      piece.segments.push_back(
          {{d(a.on.x), d(a.out.x), d(b.in.x), d(b.on.x)}, {d(a.on.y), d(a.out.y), d(b.in.y), d(b.on.y)}});
    }
    out.push_back(piece);
  }
  return out;
}

// The distance from the point to the nearest point of the segments: a coarse search, then a
// narrowing one around the best parameter.
double Distance(double px, double py, const std::vector<Cubic>& segments) {
  // With no segments this huge value is returned, so comparing against an empty outline fails
  // instead of passing.
  double best = 1e300;
  for (const Cubic& s : segments) {
    const auto dist = [&](double t) {
      double x = 0, y = 0;
      s.At(t, x, y);
      return std::hypot(x - px, y - py);
    };
    constexpr int kCoarse = 128;
    int at = 0;
    for (int i = 1; i <= kCoarse; ++i) {
      if (dist(double(i) / kCoarse) < dist(double(at) / kCoarse)) at = i;
    }
    // The bracket reaches one coarse step either side of the best sample, clamped to the curve: at
    // = 0 gives 0 to 1/128, at = 128 gives 127/128 to 1.
    double lo = std::max(0.0, (at - 1.0) / kCoarse), hi = std::min(1.0, (at + 1.0) / kCoarse);
    for (int k = 0; k < 60; ++k) {
      // The end beyond the farther probe is dropped, so each pass keeps two thirds of the bracket;
      // after 60 passes it is under 1e-12 wide. This takes the distance to have a single dip
      // inside the bracket.
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      (dist(m1) < dist(m2) ? hi : lo) = dist(m1) < dist(m2) ? m2 : m1;
    }
    best = std::min(best, dist((lo + hi) / 2));
  }
  return best;
}

// The farthest sample of `from` (16 per segment) from the segments of `to`.
double FarthestSample(const std::vector<Cubic>& from, const std::vector<Cubic>& to) {
  // An empty `from` gives 0, which passes any limit, so one direction alone proves little; callers
  // measure both ways.
  double worst = 0;
  for (const Cubic& s : from) {
    // Running up to 16 inclusive samples both end points, so the new ends made by the knife are
    // measured too.
    for (int i = 0; i <= 16; ++i) {
      double x = 0, y = 0;
      s.At(i / 16.0, x, y);
      worst = std::max(worst, Distance(x, y, to));
    }
  }
  return worst;
}

std::vector<Cubic> AllSegments(const std::vector<Piece>& pieces) {
  std::vector<Cubic> out;
  for (const Piece& p : pieces) out.insert(out.end(), p.segments.begin(), p.segments.end());
  return out;
}

BezPath* EngineOf(ObjRef outline) {
  // The contours share one path so that counters are filled together with the shapes around them.
  // The caller releases the result with BezPathFree.
  BezPath* engine = BezPathNew();
  const ObjRef list = CompPathList(outline);
  for (int32_t i = 0; i < MListSize(list); ++i) PathToEngine(engine, MListAt(list, i));
  return engine;
}

class KnifeOracleTest : public EditingToolsTest {};

TEST_F(KnifeOracleTest, CutPiecesTraceTheGlyphAndClosedPiecesFillItAwayFromTheCut) {
  struct Case {
    const char* font;
    unsigned gid;
    double scale;  // raster pixels per unit
  };
  const Case cases[] = {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 50, 0.125},
                        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 35, 0.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(c.font);
    const auto g = std::find_if(glyphs.begin(), glyphs.end(), [&](const GlyphOutline& o) { return o.index == c.gid; });
    if (g == glyphs.end()) GTEST_SKIP() << "no " << c.font;
    PutObject(glyph.character, kTagPath, kTagHandOver, OutlineOfGlyph(*g));
    const ObjRef outline = TagObject(glyph.character, kTagPath);
    // These are copies in doubles, so nothing done to the outline later can shift the reference.
    const std::vector<Piece> original = Pieces(outline);
    BezPath* uncut = EngineOf(outline);
    // The box starts inside out, so the first point extended into it sets all four limits.
    BezBox box{1e9, 1e9, -1e9, -1e9};
    for (const Cubic& s : AllSegments(original)) {
      // Control points count as well as end points; a cubic stays within the hull of its four
      // points, so the box encloses the whole glyph.
      for (int i = 0; i < 4; ++i) BezBoxExtend(&box, {s.x[i], s.y[i]});
    }
    // The fraction keeps the knife off whole coordinates, where it could run through a point or
    // along a vertical edge. A box from 100 to 1511 has its middle at 805.5, giving 805.37.
    const double knife_x = std::floor((box.min_x + box.max_x) / 2) + 0.37;
    const FixedPoint from{DoubleToFixed(knife_x), DoubleToFixed(box.min_y - 40)};
    const FixedPoint to{DoubleToFixed(knife_x), DoubleToFixed(box.max_y + 40)};
    const FixedPoint tolerance{kFixedOne, kFixedOne};

    const ObjRef cut = app::tools::KnifeCutPath(glyph.character, from, to, tolerance, false);
    ASSERT_NE(cut, kNullObject);
    const std::vector<Piece> pieces = Pieces(cut);
    // Two crossings split a closed contour into two open pieces, so an outer and an inner contour
    // together give four.
    EXPECT_EQ(pieces.size(), 2 * original.size()) << "every contour crossed twice";
    for (const Piece& p : pieces) EXPECT_FALSE(p.closed);
    EXPECT_LE(FarthestSample(AllSegments(pieces), AllSegments(original)), 0.01);
    // The check above finds pieces that stray from the outline; this one finds parts of the
    // outline that were lost, which the first would let through.
    EXPECT_LE(FarthestSample(AllSegments(original), AllSegments(pieces)), 0.01);
    SendFree(cut);

    const ObjRef closed = app::tools::KnifeCutPath(glyph.character, from, to, tolerance, true);
    ASSERT_NE(closed, kNullObject);
    for (const Piece& p : Pieces(closed)) EXPECT_TRUE(p.closed);
    BezPath* rejoined = EngineOf(closed);
    // Both rasters use the uncut glyph's box and scale, so the same index means the same pixel in
    // each.
    const RasterFrame frame{box, c.scale, 3};
    const GrayRaster want = RasterizePath(uncut, frame, false), got = RasterizePath(rejoined, frame, false);
    ASSERT_EQ(want.coverage.size(), got.coverage.size());
    // The knife's place in pixels: with the box starting at 100, a scale of 0.125 and a margin of
    // 3, 805.37 becomes 705.37 * 0.125 + 3, about 91.17.
    const double knife_px = (knife_x - box.min_x) * c.scale + frame.margin;
    int differing = 0, inked = 0;
    for (int y = 0; y < want.height; ++y) {
      for (int x = 0; x < want.width; ++x) {
        const size_t i = size_t(y) * want.width + x;
        inked += want.coverage[i] > 128;
        // Pixel centres closer than two pixels to the knife are left out, since the closed pieces
        // have edges of their own there. For a knife at 91.17 that skips columns 89 to 92. The ink
        // count above still includes them.
        if (std::abs(x + 0.5 - knife_px) < 2) continue;
        differing += std::abs(int(want.coverage[i]) - int(got.coverage[i])) > 64;
      }
    }
    // Two blank rasters would also agree everywhere, so the glyph must have left real ink.
    EXPECT_GT(inked, 100);
    EXPECT_EQ(differing, 0);
    BezPathFree(rejoined);
    BezPathFree(uncut);
    SendFree(closed);
  }
}

}  // namespace
