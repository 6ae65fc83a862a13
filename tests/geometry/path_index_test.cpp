#include "geometry/engine/path_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_distance.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_winding.h"
#include "tests/geometry/engine_test_support.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

// Points on, beside and between the segments of the path (where the answers change), and a
// coarse grid over and around its bounds (where whole contours and bands are passed over).
std::vector<BezPoint> QueryPoints(const BezPath* path) {
  std::vector<BezPoint> points;
  for (const BezContour* c = path->first; c != nullptr; c = c->next) {
    BezPoint previous = c->first->end;
    for (const BezSegment* s = c->first->next; s != nullptr; previous = s->end, s = s->next) {
      const BezCurve k = BezSegmentCurveFrom(previous, s);
      points.push_back(k.p0);
      for (double t : {0.3, 0.5}) {
        BezCurve probe = k;
        BezPoint left;
        BezPoint right;
        for (double d : {0.0, 0.004, 0.009, 0.02, 0.3}) {
          if (!BezCurveProbePoints(&probe, &left, &right, t, d)) continue;
          points.push_back(left);
          points.push_back(right);
        }
      }
    }
  }
  const BezBox& b = path->bounds;
  for (double y = b.min_y - 20.0; y <= b.max_y + 20.0; y += (b.max_y - b.min_y + 40.0) / 37.0) {
    for (double x = b.min_x - 20.0; x <= b.max_x + 20.0; x += (b.max_x - b.min_x + 40.0) / 29.0) {
      points.push_back({x, y});
    }
  }
  return points;
}

// Checks every query of the index against the whole-path function it stands for.
void ExpectSameAnswers(BezPath* path, const char* what) {
  constexpr double kReach = 0.01;
  BezPathComputeBounds(path);
  const BezPathIndex index(path, kReach);
  for (const BezPoint p : QueryPoints(path)) {
    SCOPED_TRACE(testing::Message() << what << " at " << p.x << ", " << p.y);
    ASSERT_EQ(index.Winding(p), BezPathWinding(path, p.x, p.y));
    ASSERT_EQ(index.WindingExact(p), BezPathWindingExact(path, p.x, p.y));
    ASSERT_EQ(index.Distance(p, kReach), BezPathDistance(path, p, kReach));
    ASSERT_EQ(index.Distance(p, kReach / 4.0), BezPathDistance(path, p, kReach / 4.0));
    ASSERT_EQ(index.ComesWithin(p, kReach), BezPathDistance(path, p, kReach) < kReach);
    // The halving trees kept by the first question serve a nearer reach as well.
    ASSERT_EQ(index.ComesWithin(p, kReach / 4.0),
              BezPathDistance(path, p, kReach / 4.0) < kReach / 4.0);
  }
}

// Slivers a few hundredths high and apart, stacked so that the bands are about as high as
// the gaps: points between two slivers lie near a band's edge and within reach of the next.
TEST(BezPathIndex, AnswersWhatTheWholePathAnswersBetweenCloseSlivers) {
  EngineCleanup cleanup;
  BezPath* path = BezPathNew();
  for (int i = 0; i < 40; ++i) {
    const double y = 0.031 * i;
    BezPathMoveTo(path, 0, y);
    BezPathCurveTo(path, 3, y + 0.012, 6, y - 0.004, 10, y + 0.002);
    BezPathLineTo(path, 10, y + 0.016);
    BezPathLineTo(path, 0, y + 0.017);
    BezPathClosePath(path);
  }
  ExpectSameAnswers(path, "slivers");
}

TEST(BezPathIndex, AnswersWhatTheWholePathAnswersOnGlyphsAndTheirNearCopies) {
  const std::vector<GlyphOutline> glyphs =
      LoadGlyphOutlines("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
  ASSERT_FALSE(glyphs.empty());
  for (size_t g = 0; g < glyphs.size(); g += 97) {
    for (const BezPoint shift : {BezPoint{0.0, 0.0}, BezPoint{0.007, 0.001}}) {
      EngineCleanup cleanup;
      BezPath* path = BezPathNew();
      AppendGlyph(path, glyphs[g], 0, 0);
      if (shift.x != 0.0) AppendGlyph(path, glyphs[g], shift.x, shift.y);
      ExpectSameAnswers(path, "glyph and copy");
    }
  }
}

// A path sharing some curves with another (the glyph) and not others (a copy moved by half a
// unit): wherever the other path comes near nothing, passing over the shared curves changes
// no answer.
TEST(BezPathIndex, SharedCurvesArePassedOverOnlyWhereTheOtherPathIsFar) {
  constexpr double kReach = 0.01;
  const std::vector<GlyphOutline> glyphs =
      LoadGlyphOutlines("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_FALSE(glyphs.empty());
  int compared = 0;
  int near_unshared = 0;
  for (size_t g = 0; g < glyphs.size(); g += 311) {
    EngineCleanup cleanup;
    BezPath* other = BezPathNew();
    AppendGlyph(other, glyphs[g], 0, 0);
    AppendGlyph(other, glyphs[g], 0.007, 0.001);
    BezPath* path = BezPathNew();
    AppendGlyph(path, glyphs[g], 0, 0);
    AppendGlyph(path, glyphs[g], 0.5, 0.25);
    BezPathComputeBounds(other);
    BezPathComputeBounds(path);
    const BezPathIndex other_index(other, kReach);
    BezPathIndex index(path, kReach);
    index.MarkCurvesOf(other_index);
    std::vector<BezPoint> points = QueryPoints(path);
    const std::vector<BezPoint> more = QueryPoints(other);
    points.insert(points.end(), more.begin(), more.end());
    for (const BezPoint p : points) {
      if (other_index.ComesWithin(p, kReach)) continue;
      SCOPED_TRACE(testing::Message()
                   << "glyph " << glyphs[g].index << " at " << p.x << ", " << p.y);
      const bool within = index.ComesWithin(p, kReach);
      ASSERT_EQ(index.ComesWithinUnmarked(p, kReach), within);
      ++compared;
      if (within) ++near_unshared;
    }
  }
  // The comparison met points near the unshared copy, not only points far from everything.
  EXPECT_GT(compared, 1000);
  EXPECT_GT(near_unshared, 100);
}

TEST(BezPathIndex, AnEmptyPathWindsNowhereAndIsNearNothing) {
  EngineCleanup cleanup;
  BezPath* path = BezPathNew();
  const BezPathIndex index(path, 1.0);
  for (const BezPoint p : {BezPoint{0, 0}, BezPoint{5, -3}}) {
    EXPECT_EQ(index.Winding(p), 0);
    EXPECT_EQ(index.WindingExact(p), 0);
    EXPECT_EQ(index.Distance(p, 0.5), 0.5);
  }
}

}  // namespace
