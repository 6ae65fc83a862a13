// The whole-path commands on every glyph of real fonts, judged by FreeType. Remove overlap: the
// non-zero fill of each result covers the pixels the original's does, the result fills alike
// under the even-odd rule (consistently oriented contours that neither cross nor overlap), and
// the command's Undo gives every point back exactly; the distribution of differing pixels per
// glyph is reported. Clean up with extrema: every contour has an on-curve point at each of its
// extremes. Expand Stroke: the glyphs' contours opened and stroked with the normal pen
// cover what FreeType's stroker covers with the same width, cap and join.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/undo/commands.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/overlap.h"
#include "model/edit/path_list_walk.h"
#include "model/edit/stroke_commands.h"
#include "model/edit/whole_path_commands.h"
#include "model/paths/comp_path.h"
#include "model/paths/engine_adapters.h"
#include "model/paths/path_bounds.h"
#include "model/paths/point_types.h"
#include "tests/geometry/freetype_raster.h"
#include "tests/geometry/glyph_outlines.h"
#include "tests/model/edit/edit_environment.h"
#include "tests/model/edit/edit_test_support.h"
#include "tests/model/edit/glyph_outline_paths.h"

namespace {

using namespace edit_fixture;

// Pixels per em: enough to see a point moved by a unit; QUILL_OVERLAP_EM asks for another.
double PixelsPerEm() {
  const char* asked = std::getenv("QUILL_OVERLAP_EM");
  return asked != nullptr ? std::atof(asked) : 256.0;
}

BezPath* EngineOf(ObjRef outline) {
  BezPath* engine = BezPathNew();
  ForEachContour(outline, [&](ObjRef contour) { PathToEngine(engine, contour); });
  return engine;
}

std::vector<PathTriple> Triples(ObjRef outline) {
  std::vector<PathTriple> out(static_cast<size_t>(PathCountTriples(outline)));
  for (size_t i = 0; i < out.size(); ++i) PathGetTriple(outline, static_cast<int32_t>(i), out[i]);
  return out;
}

bool SameTriples(const std::vector<PathTriple>& a, const std::vector<PathTriple>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].on.x != b[i].on.x || a[i].on.y != b[i].on.y || a[i].in.x != b[i].in.x || a[i].in.y != b[i].in.y ||
        a[i].out.x != b[i].out.x || a[i].out.y != b[i].out.y)
      return false;
  }
  return true;
}

// Differing pixels a glyph may show: coverage on the edge of a point moved by the 1/800 grid.
constexpr int kTolerance = 4;

struct Sweep {
  int glyphs = 0, refused = 0, misoriented = 0, undo_mismatches = 0;
  int command_deviations = 0;  // beyond the tolerance, where the engine alone agrees with FreeType
  int engine_deviations = 0;   // beyond it as much as the engine's own answer
  std::map<int, int> differing;  // differing pixels -> glyphs
  std::vector<std::string> worst;
};

class WholePathCorpus : public GlyphEditTest {
 protected:
  void Run(const char* font, double units_per_em, int undo_every, Sweep& sweep) {
    const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(font);
    if (glyphs.empty()) GTEST_SKIP() << "no " << font;  // the font packages are not installed
    const double scale = PixelsPerEm() / units_per_em;
    for (const GlyphOutline& g : glyphs) {
      if (g.contours.empty()) continue;
      ++sweep.glyphs;
      const ObjRef outline = OutlineOfGlyph(g);
      BezPath* before = EngineOf(outline);
      BezPathComputeBounds(before);
      BezBox box{1e9, 1e9, -1e9, -1e9};
      BezWalkCallbacks grow;
      auto extend = [&](double x, double y) { BezBoxExtend(&box, {x, y}); };
      grow.move_to = extend;
      grow.line_to = extend;
      grow.curve_to = [&](double a, double b, double c, double d, double e, double f) {
        extend(a, b);
        extend(c, d);
        extend(e, f);
      };
      BezPathWalk(before, grow);
      const RasterFrame frame{box, scale, 3};
      ObjRef merged = kNullObject;
      const bool done = TryWithFrame([&] { merged = OutlineRemoveOverlap(outline, false, true); },
                                     [](int16_t, int32_t) {});
      if (!done || merged == kNullObject) {
        ++sweep.refused;
        sweep.worst.push_back("refused " + std::to_string(g.index));
      } else {
        BezPath* after = EngineOf(merged);
        const GrayRaster want = RasterizePath(before, frame, false);
        const RasterDifference d = CompareRasters(RasterizePath(after, frame, false), want);
        const RasterDifference odd = CompareRasters(RasterizePath(after, frame, true), want);
        ++sweep.differing[d.differing];
        if (odd.differing > d.differing + 2) {
          ++sweep.misoriented;
          sweep.worst.push_back("even-odd " + std::to_string(g.index) + ": " + std::to_string(odd.differing));
        }
        if (d.differing > kTolerance) {
          // Told apart: what the curve engine answers for the same contours on its own.
          BezPathSetNonZero(before, 1);
          BezPath* direct = BezPathRemoveOverlap(before, 0);
          const int engine = CompareRasters(RasterizePath(direct, frame, false), want).differing;
          BezPathFree(direct);
          const bool engines_own = engine + kTolerance >= d.differing;
          (engines_own ? sweep.engine_deviations : sweep.command_deviations)++;
          sweep.worst.push_back((engines_own ? "as the engine alone, glyph " : "glyph ") + std::to_string(g.index) +
                                ": " + std::to_string(d.differing));
        }
        BezPathFree(after);
        SendFree(merged);
      }
      BezPathFree(before);
      if (undo_every > 0 && g.index % undo_every == 0) CheckUndo(outline, sweep);
      SendFree(outline);
    }
    std::string histogram;
    for (const auto& [pixels, count] : sweep.differing) histogram += " " + std::to_string(pixels) + ":" + std::to_string(count);
    std::printf("%s: %d glyphs at %.0f px/em, %d refused, %d misoriented, %d undo mismatches, %d engine "
                "deviations; differing pixels:glyphs%s\n",
                font, sweep.glyphs, PixelsPerEm(), sweep.refused, sweep.misoriented, sweep.undo_mismatches,
                sweep.engine_deviations, histogram.c_str());
    for (size_t i = 0; i < std::min<size_t>(sweep.worst.size(), 12); ++i) std::printf("  %s\n", sweep.worst[i].c_str());
  }

  // The command on the fixture's character holding a copy of the outline: Undo restores it.
  void CheckUndo(ObjRef outline, Sweep& sweep) {
    PutObject(glyph.character, kTagPath, 0, static_cast<ObjRef>(Send(outline, kMsgClone)));
    const std::vector<PathTriple> before = Triples(Outline(glyph.character));
    const ObjRef command = CharRemoveOverlapCommand(glyph.character, manager, true);
    if (command == kNullObject) return;
    Send(command, kMsgDoIt);
    Send(command, kMsgUndoIt);
    if (!SameTriples(before, Triples(Outline(glyph.character)))) ++sweep.undo_mismatches;
    SendFree(command);
  }
};

// Two glyphs of DejaVuSans with a dot below a circumflexed letter (uni1EC7, uni1ED9) come out
// of the curve engine itself with a sliver too few.
TEST_F(WholePathCorpus, EveryGlyphOfRealFonts) {
  struct Font {
    const char* path;
    double units_per_em;
    int undo_every;
    int engine_deviations;
  };
  const Font fonts[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 2048, 25, 2},
      {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", 1000, 10, 0},
  };
  for (const Font& f : fonts) {
    SCOPED_TRACE(f.path);
    Sweep sweep;
    Run(f.path, f.units_per_em, f.undo_every, sweep);
    if (IsSkipped()) return;
    EXPECT_GT(sweep.glyphs, 800);
    EXPECT_EQ(sweep.refused, 0);
    EXPECT_EQ(sweep.misoriented, 0);
    EXPECT_EQ(sweep.undo_mismatches, 0);
    EXPECT_EQ(sweep.command_deviations, 0);
    EXPECT_LE(sweep.engine_deviations, f.engine_deviations);
  }
}

// Clean up with extrema alone over every glyph of NimbusSans: each contour's exact bounds (of
// its curves, not their handles) are the bounds of its on-curve points, to 1/64 unit.
TEST_F(WholePathCorpus, CleanUpPutsAPointAtEveryExtreme) {
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  if (glyphs.empty()) GTEST_SKIP() << "the font package is not installed";
  constexpr Fixed kSlack = kFixedOne / 64;
  int contours = 0, missing = 0, gained = 0;
  std::string first;
  for (const GlyphOutline& g : glyphs) {
    if (g.contours.empty()) continue;
    const ObjRef c = FontGetChar(glyph.font, 'x', nullptr, true);
    const ObjRef outline = OutlineOfGlyph(g);
    const int32_t before = PathCountTriples(outline);
    PutObject(c, kTagPath, 0, outline);
    const ObjRef command = CharCleanUpCommandWith(c, manager, true, {true, false, 2});
    Send(command, kMsgDoIt);
    if (PathCountTriples(Outline(c)) > before) ++gained;
    ForEachContour(Outline(c), [&](ObjRef contour) {
      ++contours;
      Rect exact{};
      PathGetBBox(contour, exact);
      Rect on{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
      for (int32_t i = 0, n = PathCountTriples(contour); i < n; ++i) {
        PathTriple t{};
        PathGetTriple(contour, i, t);
        on = {std::min(on.left, t.on.x), std::min(on.top, t.on.y), std::max(on.right, t.on.x),
              std::max(on.bottom, t.on.y)};
      }
      const bool same = std::abs(on.left - exact.left) <= kSlack && std::abs(on.top - exact.top) <= kSlack &&
                        std::abs(on.right - exact.right) <= kSlack && std::abs(on.bottom - exact.bottom) <= kSlack;
      if (!same && missing++ == 0) first = "glyph " + std::to_string(g.index);
    });
    SendFree(command);
  }
  std::printf("Clean up: %d contours, %d without a point at an extreme (%s), %d glyphs gained points\n", contours,
              missing, first.c_str(), gained);
  EXPECT_GT(contours, 1000);
  EXPECT_GT(gained, 10);
  EXPECT_EQ(missing, 0);
}

// The glyph's contours as open paths: each loses its closing segment.
void OpenAll(ObjRef outline) {
  ForEachContour(outline, [](ObjRef contour) { PathSetClosed(contour, 0); });
}

BezBox BoundsOf(BezPath* path, double reach) {
  BezBox box{1e9, 1e9, -1e9, -1e9};
  BezWalkCallbacks grow;
  auto extend = [&](double x, double y) { BezBoxExtend(&box, {x, y}); };
  grow.move_to = extend;
  grow.line_to = extend;
  grow.curve_to = [&](double a, double b, double c, double d, double e, double f) {
    extend(a, b);
    extend(c, d);
    extend(e, f);
  };
  BezPathWalk(path, grow);
  return {box.min_x - reach, box.min_y - reach, box.max_x + reach, box.max_y + reach};
}

// Every fifth glyph of NimbusSans with its contours opened, stroked 30 units wide with each
// dialog cap and join (round and round, butt and miter, square and bevel): at most 8 pixels
// and one in a hundred of the inked ones may differ from FreeType's stroke, at a quarter
// pixel per unit; with miter joins four in a hundred, since the curve engine's miters at sharp
// corners differ from FreeType's by that much on their own.
TEST_F(WholePathCorpus, ExpandStrokeCoversWhatFreeTypesStrokerCovers) {
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  if (glyphs.empty()) GTEST_SKIP() << "the font package is not installed";
  constexpr double kWidth = 30, kScale = 0.25;
  struct Pen {
    int16_t cap, join;
    int percent;  // of the inked pixels that may differ
  };
  const Pen pens[] = {{2, 2, 1}, {1, 1, 4}, {3, 3, 1}};
  int checked = 0;
  std::vector<std::string> problems;
  for (const GlyphOutline& g : glyphs) {
    if (g.contours.empty() || g.index % 5 != 0) continue;
    for (const Pen& pen : pens) {
      const ObjRef c = FontGetChar(glyph.font, 'x', nullptr, true);
      const ObjRef outline = OutlineOfGlyph(g);
      OpenAll(outline);
      PutObject(c, kTagPath, 0, outline);
      BezPath* source = EngineOf(outline);
      const RasterFrame frame{BoundsOf(source, kWidth * 10), kScale, 2};
      const GrayRaster want = RasterizeFreeTypeStroke(source, frame, kWidth / 2, EngineJoinCode(pen.join), 10.0,
                                                      EngineCapCode(pen.cap), true);
      BezPathFree(source);
      ASSERT_TRUE(CharStrokeNormalPen(c, U(kWidth), pen.cap - 1, pen.join - 1, true));
      BezPath* got = EngineOf(Outline(c));
      const RasterDifference d = CompareRasters(want, RasterizePath(got, frame, false));
      BezPathFree(got);
      ++checked;
      if (d.differing > 8 + d.inked * pen.percent / 100) {
        problems.push_back("glyph " + std::to_string(g.index) + " cap " + std::to_string(pen.cap) + " join " +
                           std::to_string(pen.join) + ": " + std::to_string(d.differing) + " of " +
                           std::to_string(d.inked));
      }
    }
  }
  std::printf("Expand Stroke: %d strokes judged, %zu beyond the tolerance\n", checked, problems.size());
  for (size_t i = 0; i < std::min<size_t>(problems.size(), 12); ++i) std::printf("  %s\n", problems[i].c_str());
  EXPECT_GT(checked, 400);
  EXPECT_TRUE(problems.empty());
}

}  // namespace
