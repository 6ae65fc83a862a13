// Real glyph outlines from installed fonts: orientation and PathGetBBox agree with FreeType, and
// the quadratic conversion of every cubic of a CFF font keeps within its quarter-unit bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "font_outlines.h"
#include "model/paths/bezier.h"
#include "model/paths/cubic_to_quad.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_bounds.h"
#include "model/paths/point_array.h"
#include "model/paths/point_types.h"
#include "runtime/collections/mlist.h"
#include "path_test_support.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "tests/support/fnv_checksum.h"

namespace {

const char* const kUrw = "/usr/share/fonts/opentype/urw-base35/";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const char* const kTexGyre = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";

// A TrueType font, a Type 1-derived OpenType font and a TeX Gyre OpenType font.
std::vector<std::string> ThreeKindsOfFont() {
  return {std::string(kDejaVu) + "DejaVuSansMono.ttf", std::string(kUrw) + "NimbusSans-Regular.otf",
          std::string(kTexGyre) + "texgyreheros-regular.otf"};
}

Fixed F(double v) { return DoubleToFixed(v); }

// Lays the contour's start and segments into p (lines going nowhere left out when asked);
// answers whether it ends where it starts.
bool LaySegments(ObjRef p, const OutlineContour& contour, bool skip_empty_lines) {
  PathMoveto(p, F(contour.start[0]), F(contour.start[1]));
  double at[2] = {contour.start[0], contour.start[1]};
  for (const OutlineSegment& s : contour.segments) {
    const double* end = s.pts[s.kind - 1];
    if (s.kind == 1) {
      if (skip_empty_lines && end[0] == at[0] && end[1] == at[1]) continue;
      PathLineto(p, F(end[0]), F(end[1]));
    } else if (s.kind == 2) {
      PathQuadto(p, F(s.pts[0][0]), F(s.pts[0][1]), F(end[0]), F(end[1]));
    } else {
      PathCurveto(p, F(s.pts[0][0]), F(s.pts[0][1]), F(s.pts[1][0]), F(s.pts[1][1]), F(end[0]), F(end[1]));
    }
    at[0] = end[0];
    at[1] = end[1];
  }
  return at[0] == contour.start[0] && at[1] == contour.start[1];
}

// The contour as a path: cubic paths for CFF outlines, quadratic paths for TrueType ones.
ObjRef PathOf(const OutlineContour& contour, bool quadratic) {
  const ObjRef p = quadratic ? NewQuad() : NewCubic();
  LaySegments(p, contour, true);
  PathClose(p);
  if (!quadratic) PathCleanup(p);
  return p;
}

struct Agreement {
  int contours = 0;
  int orientation_mismatches = 0;
  int glyphs = 0;
  int bbox_mismatches = 0;
};

void Judge(const std::string& path, bool quadratic, Agreement& a) {
  const std::vector<OutlineGlyph> glyphs = LoadOutlineGlyphs(path);
  ASSERT_FALSE(glyphs.empty()) << path;
  for (const OutlineGlyph& g : glyphs) {
    Rect box = kEmptyRect;
    for (const OutlineContour& contour : g.contours) {
      if (contour.segments.empty() || (contour.segments.size() == 1 && contour.segments[0].kind == 1)) {
        // A lone point: its path has one point and a walk sends nothing, but FreeType's box
        // holds every point of the outline.
        RectExtendByPoint(box, F(contour.start[0]), F(contour.start[1]));
        continue;
      }
      Owned p(PathOf(contour, quadratic));
      Rect own;
      PathGetBBox(p, own);
      RectExtendByPoint(box, own.left, own.top);
      RectExtendByPoint(box, own.right, own.bottom);
      if (contour.freetype_orientation == 2 || contour.segments.size() < 2) continue;
      ++a.contours;
      const int ours = PathIsClockwise(p);
      const int want = contour.freetype_orientation == 0 ? 1 : 0;  // TrueType order is clockwise
      if (ours != want) {
        ++a.orientation_mismatches;
        std::printf("orientation: %s glyph %u: ours %d, FreeType %d\n", path.c_str(), g.index, ours, want);
      }
    }
    ++a.glyphs;
    const double ours[4] = {box.left / 65536.0, box.top / 65536.0, box.right / 65536.0,
                            box.bottom / 65536.0};
    for (int k = 0; k < 4; ++k) {
      if (std::fabs(ours[k] - g.bbox[k]) > 1.0) {
        ++a.bbox_mismatches;
        std::printf("bbox: %s glyph %u side %d: ours %.3f, FreeType %.0f\n", path.c_str(), g.index, k,
                    ours[k], g.bbox[k]);
        break;
      }
    }
  }
}

TEST(RealOutlines, OrientationAndBoundsAgreeWithFreeType) {
  Agreement a;
  for (const char* name : {"NimbusSans-Regular.otf", "NimbusRoman-Italic.otf", "C059-Bold.otf",
                           "URWBookman-Light.otf", "Z003-MediumItalic.otf", "StandardSymbolsPS.otf"}) {
    Judge(std::string(kUrw) + name, false, a);
  }
  for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf"}) {
    Judge(std::string(kDejaVu) + name, true, a);
  }
  std::printf("%d contours, %d orientation mismatches; %d glyphs, %d bounding box mismatches\n",
              a.contours, a.orientation_mismatches, a.glyphs, a.bbox_mismatches);
  EXPECT_GT(a.contours, 10000);
  EXPECT_EQ(a.orientation_mismatches, 0);
  EXPECT_EQ(a.bbox_mismatches, 0);
}

// ----- cubic to quadratic ---------------------------------------------------------------------

struct D2 {
  double x, y;
};

D2 CubicAt(const double p[4][2], double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p[0][0] + b * p[1][0] + c * p[2][0] + d * p[3][0],
          a * p[0][1] + b * p[1][1] + c * p[2][1] + d * p[3][1]};
}

// The distance from q to the cubic: a dense scan, then a local refinement.
double DistanceToCubic(const double p[4][2], D2 q) {
  auto dist = [&](double t) {
    const D2 c = CubicAt(p, t);
    return std::hypot(c.x - q.x, c.y - q.y);
  };
  constexpr int kScan = 200;
  int best = 0;
  double best_d = dist(0);
  for (int i = 1; i <= kScan; ++i) {
    const double d = dist(double(i) / kScan);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  double lo = std::max(0.0, (best - 1.0) / kScan), hi = std::min(1.0, (best + 1.0) / kScan);
  for (int k = 0; k < 60; ++k) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (dist(m1) < dist(m2)) hi = m2; else lo = m1;
  }
  return std::min(best_d, dist((lo + hi) / 2));
}

TEST(RealOutlines, CubicToQuadraticStaysWithinAQuarterUnit) {
  const std::string font = std::string(kUrw) + "NimbusRoman-Regular.otf";
  const std::vector<OutlineGlyph> glyphs = LoadOutlineGlyphs(font);
  ASSERT_FALSE(glyphs.empty());
  long cubics = 0, quadratics = 0, lines = 0;
  double worst = 0;
  for (const OutlineGlyph& g : glyphs) {
    for (const OutlineContour& contour : g.contours) {
      double at[2] = {contour.start[0], contour.start[1]};
      for (const OutlineSegment& s : contour.segments) {
        const double* end = s.pts[s.kind - 1];
        if (s.kind == 3) {
          ++cubics;
          const double p[4][2] = {{at[0], at[1]}, {s.pts[0][0], s.pts[0][1]},
                                  {s.pts[1][0], s.pts[1][1]}, {end[0], end[1]}};
          const BezierSegment seg{{F(at[0]), F(at[1])}, {F(s.pts[0][0]), F(s.pts[0][1])},
                                  {F(s.pts[1][0]), F(s.pts[1][1])}, {F(end[0]), F(end[1])}};
          std::vector<FixedPoint> points;
          CubicToQuadPoints(seg, points);
          if (points.empty()) {
            ++lines;
            continue;
          }
          FixedPoint u = seg.p0;
          for (size_t k = 0; k + 1 < points.size(); k += 2) {
            ++quadratics;
            const FixedPoint q = points[k], w = points[k + 1];
            for (int i = 0; i <= 64; ++i) {
              const double t = i / 64.0, v = 1 - t;
              const D2 at_q{(v * v * u.x + 2 * v * t * q.x + t * t * w.x) / 65536.0,
                            (v * v * u.y + 2 * v * t * q.y + t * t * w.y) / 65536.0};
              worst = std::max(worst, DistanceToCubic(p, at_q));
            }
            u = w;
          }
        }
        at[0] = end[0];
        at[1] = end[1];
      }
    }
  }
  std::printf("%ld cubics -> %ld quadratics (%.3f per cubic), %ld straight; worst distance %.6f\n",
              cubics, quadratics, double(quadratics) / double(cubics), lines, worst);
  EXPECT_GT(cubics, 8000);
  EXPECT_EQ(lines, 0);
  EXPECT_LE(worst, 0.25 + 2.0 / 65536);  // the points themselves are stored in 16.16
}

// The reference write-back of the clean-up walks: every triple a routine marks changed is
// stored point by point, on, out, in, with the control types normalised (straight for a
// control on its point), as the set message always stored them.
struct FullWriteBack {
  TripleRoutine routine;
};

bool WriteEveryChangedTriple(TripleWalkRecord& r, void* data) {
  const bool stop = static_cast<FullWriteBack*>(data)->routine(r, nullptr);
  if (r.changed) {
    PathTriple t = r.triple;
    t.on.type = kPointOnCurve;
    for (PathPoint* c : {&t.in, &t.out}) c->type = c->x == t.on.x && c->y == t.on.y ? kPointStraight : kPointCubic;
    const int32_t in = r.index == 0 ? PointArrayGetCount(r.path) - 1 : 3 * r.index - 1;
    PointArraySetPhysPoint(r.path, 3 * r.index, t.on);
    PointArraySetPhysPoint(r.path, 3 * r.index + 1, t.out);
    PointArraySetPhysPoint(r.path, in, t.in);
    r.changed = 0;
  }
  return stop;
}

// The clean-up of real glyphs leaves every point and every contour's flags exactly as the
// reference: the path's own triple walk with the clean-up routines, writing back every
// changed triple.
TEST(RealOutlines, CleanupStoresWhatWritingEveryTripleStores) {
  for (const std::string& font : ThreeKindsOfFont()) {
    SCOPED_TRACE(font);
    const std::vector<OutlineGlyph> glyphs = LoadOutlineGlyphs(font);
    ASSERT_FALSE(glyphs.empty());
    int changed_glyphs = 0;
    for (const OutlineGlyph& g : glyphs) {
      Owned cleaned(NewCompPath());
      Owned reference(NewCompPath());
      for (const OutlineContour& contour : g.contours) {
        MListInsLast(CompPathList(cleaned), PathOf(contour, false));
        MListInsLast(CompPathList(reference), PathOf(contour, false));
      }
      const ObjRef list = CompPathList(cleaned);
      std::vector<PathPoint> before;
      for (int32_t m = 0; m < MListSize(list); ++m) {
        for (int32_t i = 0; i < PointArrayGetCount(MListAt(list, m)); ++i) before.push_back(PointArrayPoint(MListAt(list, m), i));
      }
      CharCleanupPaths(cleaned, kNullObject);
      OutlineCheckStructure(reference, kNullObject);
      PathCleanup(reference);
      for (TripleRoutine routine : {ClassifyPointType, RefreshTriple, AlignSmoothHandles}) {
        FullWriteBack write{routine};
        CompPathTripleForAllMembers(reference, WriteEveryChangedTriple, &write);
      }
      const ObjRef want = CompPathList(reference);
      ASSERT_EQ(MListSize(list), MListSize(want));
      std::vector<PathPoint> after;
      for (int32_t m = 0; m < MListSize(list); ++m) {
        const ObjRef got_path = MListAt(list, m), want_path = MListAt(want, m);
        ASSERT_EQ(PointArrayGetCount(got_path), PointArrayGetCount(want_path)) << "glyph " << g.index;
        EXPECT_EQ(PathFlags(got_path), PathFlags(want_path)) << "glyph " << g.index << " contour " << m;
        for (int32_t i = 0; i < PointArrayGetCount(got_path); ++i) {
          const PathPoint got = PointArrayPoint(got_path, i);
          after.push_back(got);
          ASSERT_EQ(got, PointArrayPoint(want_path, i)) << "glyph " << g.index << " contour " << m << " point " << i;
        }
      }
      changed_glyphs += after != before;
    }
    EXPECT_GT(changed_glyphs, 0) << "the clean-up had nothing to do";
  }
}

// The contour as a received contour is stored: a closed cubic path ending on a copy of its
// start point, not cleaned up.
ObjRef ReceivedPathOf(const OutlineContour& contour) {
  const ObjRef p = NewCubic();
  PathSetClosed(p, 1);
  if (!LaySegments(p, contour, false)) PathLineto(p, F(contour.start[0]), F(contour.start[1]));
  return p;
}

// Cleaning up and reversing received glyphs at once leaves every point, count, storage room
// and flag of every contour as the clean-up followed by the reverse.
TEST(RealOutlines, CleanupAndReverseAtOnceStoresWhatTheTwoStepsStore) {
  for (const std::string& font : ThreeKindsOfFont()) {
    SCOPED_TRACE(font);
    const std::vector<OutlineGlyph> glyphs = LoadOutlineGlyphs(font);
    ASSERT_FALSE(glyphs.empty());
    for (const OutlineGlyph& g : glyphs) {
      Owned once(NewCompPath());
      Owned twice(NewCompPath());
      for (const OutlineContour& contour : g.contours) {
        MListInsLast(CompPathList(once), ReceivedPathOf(contour));
        MListInsLast(CompPathList(twice), ReceivedPathOf(contour));
      }
      CharCleanupAndReversePaths(once, kNullObject);
      CharCleanupPaths(twice, kNullObject);
      PathReverse(twice);
      const ObjRef got = CompPathList(once), want = CompPathList(twice);
      ASSERT_EQ(MListSize(got), MListSize(want));
      for (int32_t m = 0; m < MListSize(got); ++m) {
        const ObjRef p = MListAt(got, m), q = MListAt(want, m);
        ASSERT_EQ(PointArrayGetCount(p), PointArrayGetCount(q)) << "glyph " << g.index;
        EXPECT_EQ(ElementCount(p), ElementCount(q)) << "glyph " << g.index;
        EXPECT_EQ(PathFlags(p), PathFlags(q)) << "glyph " << g.index << " contour " << m;
        for (int32_t i = 0; i < PointArrayGetCount(p); ++i)
          ASSERT_EQ(PointArrayPoint(p, i), PointArrayPoint(q, i)) << "glyph " << g.index << " contour " << m << " point " << i;
      }
    }
  }
}

// FNV-1a over what a clean-up and reverse leaves of every glyph of a font, each glyph's
// contours laid as they are received: every contour's count, storage room, flags and every
// byte of every point.
uint64_t CleanedUpDigest(const std::vector<OutlineGlyph>& glyphs) {
  quill::testing::FnvChecksum sum;
  for (const OutlineGlyph& g : glyphs) {
    Owned outline(NewCompPath());
    for (const OutlineContour& contour : g.contours) MListInsLast(CompPathList(outline), ReceivedPathOf(contour));
    CharCleanupAndReversePaths(outline, kNullObject);
    const ObjRef list = CompPathList(outline);
    for (int32_t m = 0; m < MListSize(list); ++m) {
      const ObjRef p = MListAt(list, m);
      sum.Add(PointArrayGetCount(p));
      sum.Add(ElementCount(p));
      sum.Add(PathFlags(p));
      for (int32_t i = 0; i < PointArrayGetCount(p); ++i) {
        const PathPoint q = PointArrayPoint(p, i);
        sum.Add(q);  // every byte of the point, in field order
      }
    }
  }
  return sum.value();
}

// Every glyph of the three fonts comes out of the clean-up and reverse exactly as it did when
// these digests were recorded: typed, handles placed and aligned, reversed, to the last bit.
// A change meant to alter cleaned-up outlines records new digests.
TEST(RealOutlines, CleanedUpOutlinesAreTheRecordedOnes) {
  const std::vector<std::string> fonts = ThreeKindsOfFont();
  const uint64_t recorded[] = {0x72F9380EE87B1C51ull, 0x2462DA9203572EBAull, 0x4A44430B8165C120ull};
  for (size_t f = 0; f < fonts.size(); ++f) {
    const std::vector<OutlineGlyph> glyphs = LoadOutlineGlyphs(fonts[f]);
    ASSERT_FALSE(glyphs.empty()) << fonts[f];
    EXPECT_EQ(CleanedUpDigest(glyphs), recorded[f]) << fonts[f] << std::hex << " 0x" << CleanedUpDigest(glyphs);
  }
}

// Transforming a cleaned-up glyph and refreshing its handles stores what mapping each point
// on its own (XformPoint, one point at a time) and then the outline's own triple walk with
// RefreshTriple store, to the last bit, under rotations, a skew, a mirror and an uneven scale.
TEST(RealOutlines, TransformAndRefreshStoreWhatAPointAtATimeStores) {
  XformRecord rotate, skew, mirror, scale;
  XformSetRotate(rotate, 30 * kFixedOne);
  XformSetSkew(skew, FixedTanDeg(12 * kFixedOne), 0);
  XformSetScale(mirror, -kFixedOne, kFixedOne);
  XformSetScale(scale, 3 * kFixedOne / 2, 4 * kFixedOne / 5);
  const XformRecord* const transforms[] = {&rotate, &skew, &mirror, &scale};
  for (const std::string& font : ThreeKindsOfFont()) {
    SCOPED_TRACE(font);
    const std::vector<OutlineGlyph> glyphs = LoadOutlineGlyphs(font);
    ASSERT_FALSE(glyphs.empty());
    int refreshed_glyphs = 0;
    for (const OutlineGlyph& g : glyphs) {
      for (const XformRecord* t : transforms) {
        Owned outline(NewCompPath());
        Owned reference(NewCompPath());
        for (const OutlineContour& contour : g.contours) {
          MListInsLast(CompPathList(outline), PathOf(contour, false));
          MListInsLast(CompPathList(reference), PathOf(contour, false));
        }
        CharCleanupPaths(outline, kNullObject);
        CharCleanupPaths(reference, kNullObject);
        const ObjRef want = CompPathList(reference);
        std::vector<PathPoint> mapped;
        for (int32_t m = 0; m < MListSize(want); ++m) {
          const ObjRef p = MListAt(want, m);
          for (int32_t i = 0; i < PointArrayGetCount(p); ++i) {
            PathPoint q = PointArrayPoint(p, i);
            FixedPoint to;
            XformPoint(*t, q.x, q.y, to);
            q.x = to.x;
            q.y = to.y;
            PointArrayStorePoint(p, i, q);
            mapped.push_back(q);
          }
        }
        PathTripleForAll(reference, RefreshTriple, nullptr);
        PathTransform(outline, *t);
        OutlineRefreshHandles(outline);
        const ObjRef list = CompPathList(outline);
        ASSERT_EQ(MListSize(list), MListSize(want));
        std::vector<PathPoint> got_points;
        for (int32_t m = 0; m < MListSize(list); ++m) {
          const ObjRef got_path = MListAt(list, m), want_path = MListAt(want, m);
          ASSERT_EQ(PointArrayGetCount(got_path), PointArrayGetCount(want_path)) << "glyph " << g.index;
          EXPECT_EQ(PathFlags(got_path), PathFlags(want_path)) << "glyph " << g.index << " contour " << m;
          for (int32_t i = 0; i < PointArrayGetCount(got_path); ++i) {
            got_points.push_back(PointArrayPoint(got_path, i));
            ASSERT_EQ(got_points.back(), PointArrayPoint(want_path, i))
                << "glyph " << g.index << " contour " << m << " point " << i;
          }
        }
        refreshed_glyphs += got_points != mapped;
      }
    }
    EXPECT_GT(refreshed_glyphs, 0) << "no handle was refreshed";
  }
}

}  // namespace
