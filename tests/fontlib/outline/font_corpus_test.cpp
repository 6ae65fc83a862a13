// Converts every glyph of a real cubic font to quadratics and measures how far the result
// strays from the original, by sampling both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fontlib/outline/quad_run_screen.h"
#include "fontlib/outline/simple_iterator.h"
#include "fontlib/outline/smooth_join.h"
#include "fontlib/outline/to_curves.h"
#include "fontlib/outline/to_splines.h"
#include "tests/fontlib/outline/freetype_glyphs.h"
#include "tests/fontlib/outline/recording_visitor.h"

namespace fontlib {
namespace {

// Collects the quadratic pieces (in outline units) that one cubic becomes.
struct PieceCollector : CONTOUR_ITERATOR {
  std::vector<SHORTSPLINE> quads;
  std::vector<VECTOR> lines;
  POINT current;
  void Begin() override {}
  void MoveTo(const POINT& p, int) override { current = p; }
  void QuadTo(const SHORTSPLINE& q, int) override {
    quads.push_back(q);
    current = q.p2.Divide(2);
  }
  void CurveTo(const CURVE&) override {}
  void LineSegment(const VECTOR&) override {}
  void LineTo(const POINT& p) override {
    lines.emplace_back(current, p);
    current = p;
  }
  int Close() override { return 0; }
  int End() override { return 0; }
};

double DistanceToPolyline(const DPOINT& p, const std::vector<DPOINT>& line) {
  double best = 1e300;
  for (size_t k = 1; k < line.size(); ++k) {
    DPOINT a = line[k - 1], d = line[k].Subtract(a), w = p.Subtract(a);
    double len2 = d.LengthSquared();
    double t = len2 > 0 ? std::clamp(DPOINT::Dot(w, d) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, DPOINT::DistanceSquared(p, a.Add(d.Scale(t))));
  }
  return std::sqrt(best);
}

// The largest distance between the cubic and what it was converted into, both ways.
double Deviation(const CURVE& cubic, const PieceCollector& pieces) {
  std::vector<DPOINT> cubicLine, quadLine;
  for (int k = 0; k <= 256; ++k) cubicLine.push_back(cubic.PointAt(k / 256.0));
  quadLine.push_back(DPOINT::FromPoint(cubic.p0));
  for (const auto& q : pieces.quads) {
    for (int k = 1; k <= 32; ++k) quadLine.push_back(q.PointAt(k / 32.0).Scale(0.5));
  }
  for (const auto& l : pieces.lines) quadLine.push_back(DPOINT::FromPoint(l.p1));
  double worst = 0;
  for (const DPOINT& p : quadLine) worst = std::max(worst, DistanceToPolyline(p, cubicLine));
  for (size_t k = 0; k < cubicLine.size(); k += 4) worst = std::max(worst, DistanceToPolyline(cubicLine[k], quadLine));
  return worst;
}

TEST(FontCorpus, CubicFontConvertsToQuadraticsWithinTheBound) {
  auto glyphs = test::LoadGlyphOutlines(test::kCubicCorpusFont);
  ASSERT_GT(glyphs.size(), 500u) << "cannot read " << test::kCubicCorpusFont;
  size_t cubics = 0, outputPoints = 0, sourcePoints = 0;
  double worst = 0;
  std::vector<double> deviations;
  for (auto& glyph : glyphs) {
    CONTOUR quadratic(1);
    SIMPLE_ITERATOR rebuild(&quadratic);
    TO_SPLINES_ITERATOR convert(&rebuild, glyph.get());
    glyph->Iterate(&convert, 0, 0, 0);
    ASSERT_FALSE(quadratic.HasCubic());
    EXPECT_EQ(quadratic.CountContours(), glyph->CountContours());
    for (int i = 0; i < glyph->nodeCount; ++i) {
      int32_t mapped = convert.nodeMap[i];
      ASSERT_LT(mapped, quadratic.nodeCount + 1);
    }
    outputPoints += quadratic.nodeCount;  // on-curve and off-curve points, as TrueType counts them
    for (int i = 0; i < glyph->nodeCount; ++i) {
      const NODE* node = glyph->GetNode(i);
      sourcePoints += node->PointCount();
      if (node->GetType() != kNodeCubic) continue;
      const NODE* before = glyph->GetNode(i - 1);
      CURVE c(POINT::FromShortPoint(before->Point(1, 0, 0)), POINT::FromShortPoint(node->Point(1, 0, 1)),
              POINT::FromShortPoint(node->Point(1, 0, 2)), POINT::FromShortPoint(node->Point(1, 0, 0)));
      PieceCollector pieces;
      pieces.current = c.p0;
      TO_SPLINES_HELPER helper(&pieces);
      helper.Start(c);
      helper.ConvertCubic(c);
      double d = Deviation(c, pieces);
      deviations.push_back(d);
      worst = std::max(worst, d);
      ++cubics;
    }
  }
  std::sort(deviations.begin(), deviations.end());
  double p99 = deviations.empty() ? 0 : deviations[deviations.size() * 99 / 100];
  std::printf("[corpus] %zu glyphs, %zu cubics, %zu source points, %zu quadratic points, "
              "max deviation %.3f, 99th percentile %.3f units\n",
              glyphs.size(), cubics, sourcePoints, outputPoints, worst, p99);
  EXPECT_GT(cubics, 4000u);
  // Each piece is accepted within a squared distance of 2 (about 1.41 units) of the cubic
  // on its control points; rounding the points to whole units adds at most about 0.71.
  EXPECT_LE(worst, std::sqrt(2.0) + std::sqrt(0.5));
}

// Two masters from one font: master 1 is master 0 slanted and widened, so the masters are
// compatible but differ everywhere. Every cubic of both masters goes through one plan.
TEST(FontCorpus, TwoMasterConversionStaysCompatibleAndWithinTheBound) {
  auto glyphs = test::LoadGlyphOutlines(test::kCubicCorpusFont);
  ASSERT_GT(glyphs.size(), 500u);
  auto master1 = [](const SHORTPOINT& p) {
    return SHORTPOINT(RoundToInt(p.x * 1.07 + p.y * 0.21), RoundToInt(p.y * 0.96));
  };
  double worst[2] = {0, 0};
  size_t cubics = 0;
  for (auto& glyph : glyphs) {
    CONTOUR source(2);
    for (int i = 0; i < glyph->nodeCount; ++i) {
      const NODE* node = glyph->GetNode(i);
      NODE_BUFFER b;
      b.SetFlags(node->Flags());
      for (int p = 0; p < node->PointCount(); ++p) {
        b.SetPoint(2, node->Point(1, 0, p), 0, p);
        b.SetPoint(2, master1(node->Point(1, 0, p)), 1, p);
      }
      source.AppendNode(b);
    }
    CONTOUR out(2);
    TO_BSPLINE_MM sink(&out);
    for (int i = 0; i < source.nodeCount; ++i) {
      const NODE* node = source.GetNode(i);
      if (node->GetType() != kNodeCubic) {
        out.AppendNode(node);
        continue;
      }
      const NODE* before = source.GetNode(i - 1);
      CURVE c[2];
      for (int m = 0; m < 2; ++m) {
        c[m] = CURVE(POINT::FromShortPoint(before->Point(2, m, 0)), POINT::FromShortPoint(node->Point(2, m, 1)),
                     POINT::FromShortPoint(node->Point(2, m, 2)), POINT::FromShortPoint(node->Point(2, m, 0)));
      }
      int32_t first = out.nodeCount;
      TO_BSPLINE_MM::ConvertCubics(&sink, c, 2);
      ++cubics;
      for (int m = 0; m < 2; ++m) {
        // The run the cubic became, in this master, as doubled quadratics and lines.
        PieceCollector pieces;
        POINT start2 = c[m].p0.Scale(2), control;  // doubled, so implied midpoints stay exact
        bool pending = false;
        for (int k = first; k < out.nodeCount; ++k) {
          const NODE* n = out.GetNode(k);
          POINT p = POINT::FromShortPoint(n->Point(2, m, 0));
          if (n->GetType() == kNodeQuadratic) {
            if (pending) {
              pieces.quads.emplace_back(start2, control.Scale(2), POINT::Sum(control, p));
              start2 = POINT::Sum(control, p);
            }
            control = p;
            pending = true;
          } else if (pending) {
            pieces.quads.emplace_back(start2, control.Scale(2), p.Scale(2));
            pending = false;
            start2 = p.Scale(2);
          } else {
            pieces.lines.emplace_back(start2.Divide(2), p);
            start2 = p.Scale(2);
          }
        }
        worst[m] = std::max(worst[m], Deviation(c[m], pieces));
      }
    }
    ASSERT_FALSE(out.HasCubic());
    EXPECT_EQ(out.masters, 2);
  }
  std::printf("[corpus] two masters: %zu cubics, max deviation %.3f and %.3f units\n", cubics, worst[0], worst[1]);
  for (double w : worst) EXPECT_LE(w, std::sqrt(2.0) + std::sqrt(0.5));
}

// Calls visit(run, end) for every run of a closed contour that starts on an on-curve point:
// the on-curve point it starts at with the off-curve points after it, and the next
// on-curve point.
template <typename Visit>
void ForEachRun(test::QuadraticContour points, Visit visit) {
  points.push_back(points[0]);
  for (size_t i = 0; i + 1 < points.size();) {
    size_t j = i + 1;
    while (!points[j].second) ++j;
    std::vector<POINT> run;
    for (size_t r = i; r < j; ++r) run.push_back(points[r].first);
    visit(run, points[j].first);
    i = j;
  }
}

// Feeds every `stride`-th glyph of a TrueType font through the quadratic run fitter with its
// screen and without it; the contours must come out the same. Counts the contours and the
// whole runs of two or more off-curve points that the screen rules out.
void CompareScreenedRuns(const char* path, long stride, size_t* contours, size_t* screened) {
  const auto glyphs = test::LoadQuadraticContours(path, stride);
  ASSERT_FALSE(glyphs.empty()) << "cannot read " << path;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    for (size_t c = 0; c < glyphs[g].size(); ++c) {
      test::QuadraticContour points = glyphs[g][c];
      std::string logs[2];
      for (bool screen : {false, true}) {
        test::RecordingVisitor sink;
        QUAD_RUN_FITTER fitter(&sink);
        fitter.screenRuns = screen;
        fitter.Start(points[0].first, 0);
        for (size_t i = 1; i < points.size(); ++i) fitter.AddPoint(points[i].first, points[i].second);
        fitter.Finish();
        logs[screen] = sink.log;
      }
      ASSERT_EQ(logs[0], logs[1]) << path << ", glyph " << g * stride << ", contour " << c;
      ++*contours;
      ForEachRun(points, [&](const std::vector<POINT>& run, const POINT& end) {
        if (run.size() >= 3 && NoTangentCubicFits(run.data(), int(run.size()) - 1, end, 3.0)) ++*screened;
      });
    }
  }
}

// The quadratic run fitter skips the tangent fit of runs its screen rules out. Every contour
// of a TrueType font must come out of the fitter the same with the screen and without it.
TEST(FontCorpus, ScreeningQuadraticRunsLeavesEveryTrueTypeContourUnchanged) {
  size_t contours = 0, screened = 0;
  CompareScreenedRuns("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 1, &contours, &screened);
  std::printf("[corpus] %zu TrueType contours, %zu whole runs screened out\n", contours, screened);
  EXPECT_GT(contours, 5000u);
  EXPECT_GT(screened, 100u);
}

// A reader keeps one fitter, remembering the runs it fitted, for every glyph of a font. Every
// contour of the font must come out of it as out of a fresh fitter, and many runs of two or
// more off-curve points must be met again for the memory to be tried.
TEST(FontCorpus, RememberedQuadraticRunsLeaveEveryTrueTypeContourUnchanged) {
  const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const auto glyphs = test::LoadQuadraticContours(path, 1);
  ASSERT_FALSE(glyphs.empty()) << "cannot read " << path;
  QUAD_RUN_FITTER remembering(nullptr);
  remembering.rememberRuns = true;
  std::set<std::vector<int32_t>> met;
  size_t again = 0;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    for (size_t c = 0; c < glyphs[g].size(); ++c) {
      const test::QuadraticContour& points = glyphs[g][c];
      std::string logs[2];
      for (bool remember : {false, true}) {
        test::RecordingVisitor sink;
        QUAD_RUN_FITTER fresh(nullptr);
        QUAD_RUN_FITTER& fitter = remember ? remembering : fresh;
        fitter.target = &sink;
        fitter.Start(points[0].first, 0);
        for (size_t i = 1; i < points.size(); ++i)
          fitter.AddPoint(points[i].first, points[i].second);
        fitter.Finish();
        logs[remember] = sink.log;
      }
      ASSERT_EQ(logs[0], logs[1]) << path << ", glyph " << g << ", contour " << c;
      ForEachRun(points, [&](const std::vector<POINT>& run, const POINT& end) {
        if (run.size() < 3) return;
        std::vector<int32_t> key;
        for (const POINT& p : run) key.insert(key.end(), {p.x, p.y});
        key.insert(key.end(), {end.x, end.y});
        again += !met.insert(key).second;
      });
    }
  }
  std::printf("[corpus] %zu runs of two or more off-curve points met again\n", again);
  EXPECT_GT(again, 1000u);
}

// The same over every TrueType font installed, a sample of each font's glyphs so that the
// run stays short: different designers' curves meet the screen's bounds differently.
TEST(FontCorpus, ScreeningQuadraticRunsLeavesEveryInstalledTrueTypeFontUnchanged) {
  std::vector<std::string> fonts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts")) {
    std::string name = entry.path().string();
    if (entry.is_regular_file() && name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0) {
      fonts.push_back(name);
    }
  }
  std::sort(fonts.begin(), fonts.end());
  ASSERT_GE(fonts.size(), 10u);
  size_t contours = 0, screened = 0;
  for (const std::string& font : fonts) {
    CompareScreenedRuns(font.c_str(), 7, &contours, &screened);
    if (HasFatalFailure()) return;
  }
  std::printf("[corpus] %zu fonts, %zu TrueType contours, %zu whole runs screened out\n", fonts.size(), contours,
              screened);
  EXPECT_GT(screened, 1000u);
}

// The fitter's check of a cubic against a run, piece by piece as the spline converter checks
// one quadratic against a cubic's part. Every run of a TrueType font, against cubics along
// its end tangents with handles from far too short to far too long, must get the same answer
// from the fitter's check as from that piece-by-piece one.
TEST(FontCorpus, CubicChecksOfEveryTrueTypeRunAreThoseOfItsPieces) {
  const auto glyphs = test::LoadQuadraticContours("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_GT(glyphs.size(), 3000u);
  auto piecewise = [](const CURVE& c, const std::vector<POINT>& run, const POINT& end) {
    const int k = int(run.size()) - 1;
    for (int i = 1; i <= k; ++i) {
      DPOINT control = DPOINT::FromPoint(run[i]);
      DPOINT from = i == 1 ? DPOINT::FromPoint(run[0]) : DPOINT::FromPoint(run[i - 1]).Add(control).Scale(0.5);
      DPOINT to = i == k ? DPOINT::FromPoint(end) : control.Add(DPOINT::FromPoint(run[i + 1])).Scale(0.5);
      if (!TO_SPLINES_HELPER::PieceFits(c, double(i - 1) / k, double(i) / k, from, control, to, 3.0)) return false;
    }
    return true;
  };
  size_t fits = 0, misses = 0;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    for (const test::QuadraticContour& points : glyphs[g]) {
      ForEachRun(points, [&](const std::vector<POINT>& run, const POINT& end) {
        if (run.size() < 2) return;
        const int k = int(run.size()) - 1;
        const DPOINT u = DPOINT::FromPoint(run[1]).Subtract(DPOINT::FromPoint(run[0]));
        const DPOINT v = DPOINT::FromPoint(run[k]).Subtract(DPOINT::FromPoint(end));
        for (double scale : {0.5, 1.0, 4.0 / 3, 1.5, 2.0, 3.0}) {
          const CURVE c(run[0], POINT::Sum(run[0], POINT::FromDouble(u.Scale(scale))),
                        POINT::Sum(end, POINT::FromDouble(v.Scale(scale))), end);
          const bool expected = piecewise(c, run, end);
          EXPECT_EQ(CubicFitsRun(c, run.data(), k, end, 3.0), expected) << "glyph " << g << ", scale " << scale;
          ++(expected ? fits : misses);
        }
      });
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(fits, 5000u);
  EXPECT_GT(misses, 10000u);
}

// A reader that computes a glyph's smooth groups after building it has the rebuilding visitor
// skip them while appending. Every glyph of a TrueType font, converted to cubics both ways,
// must come out byte for byte the same once the groups are computed.
TEST(FontCorpus, OutlinesBuiltWithoutSmoothJoinsMatchOnceGroupsAreComputed) {
  const auto glyphs = test::LoadQuadraticContours("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_GT(glyphs.size(), 3000u);
  size_t grouped = 0;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    CONTOUR built[2] = {CONTOUR(1), CONTOUR(1)};
    for (int skip = 0; skip < 2; ++skip) {
      SIMPLE_ITERATOR out(&built[skip]);
      out.markSmoothJoins = skip == 0;
      QUAD_RUN_FITTER fitter(&out);
      out.Begin();
      for (const test::QuadraticContour& points : glyphs[g]) {
        fitter.Start(points[0].first, 0);
        for (size_t i = 1; i < points.size(); ++i) fitter.AddPoint(points[i].first, points[i].second);
        fitter.Finish();
      }
      out.End();
      built[skip].ComputeSmoothFlags(0);
    }
    ASSERT_EQ(built[0].nodeCount, built[1].nodeCount) << "glyph " << g;
    ASSERT_EQ(built[0].usedBytes, built[1].usedBytes) << "glyph " << g;
    if (built[0].usedBytes > 0) {
      ASSERT_EQ(std::memcmp(built[0].nodes, built[1].nodes, built[0].usedBytes), 0) << "glyph " << g;
    }
    for (int i = 0; i < built[0].nodeCount; ++i) grouped += (built[0].GetNode(i)->Flags() & kNodeSmoothGroup) != 0;
  }
  EXPECT_GT(grouped, 10000u);
}

// A one-master outline takes its own walk through the smoothness rules. Every glyph of a
// cubic font must get the same groups there as when the same points are one master of
// three, whichever master that is (the others hold a slanted copy, so they differ).
TEST(FontCorpus, SmoothGroupsOfOneMasterAreThoseOfTheSameMasterAmongThree) {
  auto glyphs = test::LoadGlyphOutlines(test::kCubicCorpusFont);
  ASSERT_GT(glyphs.size(), 500u);
  auto slanted = [](const SHORTPOINT& p) { return SHORTPOINT(RoundToInt(p.x + p.y * 0.3), p.y); };
  size_t smooth = 0, axis = 0;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    CONTOUR& one = *glyphs[g];
    for (int i = 0; i < one.nodeCount; ++i) one.GetNode(i)->SetFlags(one.GetNode(i)->Flags() | kNodeSmoothGroup);
    one.ComputeSmoothFlags(0);
    for (int real = 0; real < 3; ++real) {
      CONTOUR three(3);
      for (int i = 0; i < one.nodeCount; ++i) {
        const NODE* node = one.GetNode(i);
        NODE_BUFFER b;
        b.SetFlags(static_cast<uint16_t>(node->Flags() & ~kNodeSmoothGroup));
        for (int p = 0; p < node->PointCount(); ++p) {
          for (int m = 0; m < 3; ++m) b.SetPoint(3, m == real ? node->Point(1, 0, p) : slanted(node->Point(1, 0, p)), m, p);
        }
        three.AppendNode(b);
      }
      three.ComputeSmoothFlags(real);
      for (int i = 0; i < one.nodeCount; ++i) {
        ASSERT_EQ(three.GetNode(i)->Flags(), one.GetNode(i)->Flags()) << "glyph " << g << " node " << i << " master " << real;
      }
    }
    for (int i = 0; i < one.nodeCount; ++i) {
      const uint16_t group = one.GetNode(i)->Flags() & kNodeSmoothGroup;
      smooth += group == kNodeSmooth;
      axis += group == kNodeAxisSmooth;
    }
  }
  EXPECT_GT(smooth, 1000u);
  EXPECT_GT(axis, 1000u);
}

}  // namespace
}  // namespace fontlib
