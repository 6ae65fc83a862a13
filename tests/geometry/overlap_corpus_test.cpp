// Overlap removal on real glyphs: each glyph is united with a shifted copy of itself, and the
// result must cover exactly the pixels that the non-zero fill of the input covers. Filling the
// result with the even-odd rule must give the same picture, which holds only when its contours
// neither cross nor overlap and holes run against their outer contours.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_winding.h"
#include "geometry/engine/overlap.h"
#include "runtime/core/failure.h"
#include "tests/geometry/engine_test_support.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

constexpr double kScale = 0.25;  // pixels per font unit: a 1000-unit em is 250 pixels
constexpr int kMargin = 4;

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> alpha;
};

void TracePath(cairo_t* cr, BezPath* path) {
  BezWalkCallbacks cb;
  cb.move_to = [&](double x, double y) { cairo_move_to(cr, x, y); };
  cb.line_to = [&](double x, double y) { cairo_line_to(cr, x, y); };
  cb.curve_to = [&](double a, double b, double c, double d, double e, double f) {
    cairo_curve_to(cr, a, b, c, d, e, f);
  };
  cb.close_path = [&] { cairo_close_path(cr); };
  BezPathWalk(path, cb);
}

Raster Fill(BezPath* path, const BezBox& box, cairo_fill_rule_t rule) {
  Raster r;
  r.width = static_cast<int>(std::ceil((box.max_x - box.min_x) * kScale)) + 2 * kMargin;
  r.height = static_cast<int>(std::ceil((box.max_y - box.min_y) * kScale)) + 2 * kMargin;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, r.width, r.height);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, kMargin, r.height - kMargin);
  cairo_scale(cr, kScale, -kScale);
  cairo_translate(cr, -box.min_x, -box.min_y);
  if (path != nullptr) TracePath(cr, path);
  cairo_set_fill_rule(cr, rule);
  cairo_fill(cr);
  cairo_surface_flush(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  r.alpha.resize(static_cast<size_t>(r.width) * r.height);
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x)
      r.alpha[static_cast<size_t>(y) * r.width + x] = data[y * stride + x];
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return r;
}

// Pixels whose coverage differs by more than a quarter, and pixels inked at all.
struct Difference {
  int differing = 0;
  int inked = 0;
};

Difference Compare(const Raster& a, const Raster& b) {
  Difference d;
  for (size_t i = 0; i < a.alpha.size(); ++i) {
    if (std::abs(a.alpha[i] - b.alpha[i]) > 64) ++d.differing;
    if (a.alpha[i] > 0) ++d.inked;
  }
  return d;
}

struct CorpusResult {
  int glyphs = 0;
  int failures = 0;
  int too_complex = 0;  // glyphs that ended with failure 8202
  bool allow_too_complex = false;
  std::vector<std::string> problems;
  std::string refused;  // font:index of each glyph refused as too complex
};

void CheckGlyph(const std::string& font, const GlyphOutline& glyph, BezPoint shift,
                CorpusResult* out) {
  EngineCleanup cleanup;
  BezPath* input = BezPathNew();
  AppendGlyph(input, glyph, 0, 0);
  AppendGlyph(input, glyph, shift.x, shift.y);
  if (input->first == nullptr) return;
  ++out->glyphs;
  BezPath* result = nullptr;
  int16_t code = 0;
  TryWithFrame([&] { result = BezPathRemoveOverlap(input, 0); },
               [&](int16_t c, int32_t) { code = c; });
  std::ostringstream name_stream;
  name_stream << font << " glyph " << glyph.index << " shifted by (" << shift.x << ", " << shift.y
              << ")";
  const std::string name = name_stream.str();
  if (code == kBezErrTooComplex && out->allow_too_complex) {
    ++out->too_complex;
    out->refused += " " + font + ":" + std::to_string(glyph.index);
    // The input and what the engine held when it stopped (reference outline, partial result).
    EXPECT_LE(BezLivePathCount(), 3);
    return;
  }
  if (code != 0) {
    ++out->failures;
    out->problems.push_back(name + ": failure " + std::to_string(code));
    return;
  }
  const BezBox box = input->bounds;
  const Raster want = Fill(input, box, CAIRO_FILL_RULE_WINDING);
  const Raster got = Fill(result, box, CAIRO_FILL_RULE_WINDING);
  const Raster got_even_odd = Fill(result, box, CAIRO_FILL_RULE_EVEN_ODD);
  const Difference d = Compare(want, got);
  const Difference e = Compare(want, got_even_odd);
  const int allowed = 4 + d.inked / 500;
  bool oriented = true;
  for (BezContour* c = result != nullptr ? result->first : nullptr; c != nullptr; c = c->next) {
    const int orientation = BezContourOrientation(c);
    if (orientation == kBezUndetermined) oriented = false;
  }
  if (d.differing > allowed || e.differing > allowed || !oriented) {
    ++out->failures;
    out->problems.push_back(name + ": " + std::to_string(d.differing) + " pixels differ (" +
                            std::to_string(e.differing) + " even-odd) of " +
                            std::to_string(d.inked) + (oriented ? "" : ", undetermined contour"));
  }
}

struct CorpusFont {
  const char* path;
  unsigned step;  // every step-th glyph
};

constexpr CorpusFont kCorpusFonts[] = {
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 6},
    {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf", 7},
    {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-bold.otf", 9},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 40},
};

std::string FontName(const char* path) {
  const std::string p(path);
  return p.substr(p.rfind('/') + 1);
}

TEST(OverlapCorpus, RealGlyphsUnitedWithShiftedCopies) {
  const auto& fonts = kCorpusFonts;
  CorpusResult result;
  for (const CorpusFont& font : fonts) {
    const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(font.path);
    ASSERT_FALSE(glyphs.empty()) << "cannot read " << font.path;
    const std::string short_name = FontName(font.path);
    for (size_t i = 0; i < glyphs.size(); i += font.step) {
      // Shifts that make stems and bowls of most glyphs overlap their copies, one of them by
      // a fraction of a unit so that nearly coincident curves meet.
      const BezPoint shift = (i / font.step) % 2 == 0 ? BezPoint{37, 23} : BezPoint{-11.5, 0.25};
      CheckGlyph(short_name, glyphs[i], shift, &result);
    }
  }
  std::string report;
  for (const std::string& p : result.problems) report += p + "\n";
  EXPECT_GT(result.glyphs, 300);
  EXPECT_EQ(result.failures, 0) << result.failures << " of " << result.glyphs << " glyphs:\n"
                                << report;
}

// Copies shifted by less than the snapping distance are the hardest case: ends of the two
// copies snap onto each other in every order. Each glyph must either come out right or stop
// with "the path is too complex", leaving nothing behind once the engine state is freed.
TEST(OverlapCorpus, CopiesShiftedBelowTheSnappingDistanceFailCleanly) {
  CorpusResult result;
  result.allow_too_complex = true;
  const char* path = "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf";
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(path);
  ASSERT_FALSE(glyphs.empty()) << "cannot read " << path;
  for (size_t i = 0; i < glyphs.size(); i += 5) {
    CheckGlyph("NimbusRoman-Italic.otf", glyphs[i], {0.003, 0.004}, &result);
  }
  EXPECT_EQ(BezLivePathCount(), 0);
  std::string report;
  for (const std::string& p : result.problems) report += p + "\n";
  EXPECT_EQ(result.failures, 0) << report;
  EXPECT_LT(result.too_complex, result.glyphs / 20);
}

// Copies a little further apart than the snapping distance but closer than the second probe
// of the edge classification (ten tolerances) are out of reach of the method's tolerances;
// each glyph must still end, with a result or with "the path is too complex", and leave no
// engine state behind. Nearly coincident contours that each claim to lie inside the other
// made the containment tree swap them forever before.
TEST(OverlapCorpus, CopiesJustBeyondTheSnappingDistanceEnd) {
  const char* path = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(path);
  ASSERT_FALSE(glyphs.empty()) << "cannot read " << path;
  int ended = 0;
  for (size_t i = 0; i < glyphs.size(); i += 8) {
    BezPath* input = BezPathNew();
    AppendGlyph(input, glyphs[i], 0, 0);
    AppendGlyph(input, glyphs[i], 0.007, 0.001);
    int16_t code = 0;
    TryWithFrame([&] { BezPathRemoveOverlap(input, 0); }, [&](int16_t c, int32_t) { code = c; });
    EXPECT_TRUE(code == 0 || code == kBezErrTooComplex) << "glyph " << i << ": " << code;
    BezPathFreeAll();
    ++ended;
  }
  EXPECT_EQ(BezLivePathCount(), 0);
  EXPECT_GT(ended, 50);
}

// Shifts from thousandths of a unit to several units, in both axes.
constexpr BezPoint kNearParallelShifts[] = {
    {0.007, 0.001}, {0.03, 0.02}, {0.1, 0.05}, {0.5, 0.25}, {-11.5, 0.25}};

// Copies shifted by thousandths to hundredths of a unit leave every edge next to a nearly
// parallel twin, closer than the probes of the edge classification reach and crossing it at
// angles of a few hundred-thousandths. Every glyph must come out right: neither a wrong outline
// nor "the path is too complex".
TEST(OverlapCorpus, CopiesWithNearlyParallelTwinEdgesAreRight) {
  constexpr unsigned kSparser = 5;  // every fifth glyph of the main corpus sample
  for (const BezPoint shift : kNearParallelShifts) {
    CorpusResult result;
    for (const CorpusFont& font : kCorpusFonts) {
      const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(font.path);
      ASSERT_FALSE(glyphs.empty()) << "cannot read " << font.path;
      for (size_t i = 0; i < glyphs.size(); i += font.step * kSparser) {
        CheckGlyph(FontName(font.path), glyphs[i], shift, &result);
      }
    }
    EXPECT_EQ(BezLivePathCount(), 0);
    std::string report;
    for (const std::string& p : result.problems) report += p + "\n";
    EXPECT_GT(result.glyphs, 100);
    EXPECT_EQ(result.failures, 0) << result.failures << " of " << result.glyphs
                                  << " glyphs shifted by (" << shift.x << ", " << shift.y
                                  << ") came out wrong or were refused:\n"
                                  << report;
  }
}

// Glyphs that each showed a fault of the near-parallel cases, at the shift that showed it:
// corners a hair beside a line's end (plus, x), twins measured as touching (the slotted arrow),
// a crossing of twins at an angle of 1/20000 (Pagella's tilde over less-than), zero-length edges
// left by snapping (DejaVu's recycling symbol), sharp tips of stars and Arabic initial forms
// whose twin tips left every trace open (the whole glyph or its body came out empty, and the
// removal had to be run again on the rounded outline) and others of the whole-font sweeps.
TEST(OverlapCorpus, GlyphsThatShowedNearParallelFaultsAreRight) {
  struct Case {
    const char* font;
    unsigned index;
    BezPoint shift;
  };
  constexpr const char* kNimbusSans = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
  constexpr const char* kPagellaBold =
      "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-bold.otf";
  constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const Case cases[] = {
      {kNimbusSans, 12, {0.007, 0.001}},   {kNimbusSans, 89, {0.007, 0.001}},
      {kNimbusSans, 769, {0.03, 0.02}},    {kNimbusSans, 781, {0.1, 0.05}},
      {kPagellaBold, 1487, {0.03, 0.02}},  {kDejaVuSans, 1054, {0.03, 0.02}},
      {kDejaVuSans, 3820, {0.03, 0.02}},   {kDejaVuSans, 3499, {0.1, 0.05}},
      {kDejaVuSans, 3915, {0.1, 0.05}},    {kDejaVuSans, 4566, {0.1, 0.05}},
      {kDejaVuSans, 4023, {0.007, 0.001}}, {kDejaVuSans, 4024, {0.007, 0.001}},
      {kDejaVuSans, 5952, {0.007, 0.001}}, {kDejaVuSans, 6208, {0.007, 0.001}},
  };
  CorpusResult result;
  std::string loaded;
  std::vector<GlyphOutline> glyphs;
  for (const Case& c : cases) {
    if (loaded != c.font) {
      glyphs = LoadGlyphOutlines(c.font);
      loaded = c.font;
    }
    const auto glyph = std::find_if(glyphs.begin(), glyphs.end(),
                                    [&](const GlyphOutline& g) { return g.index == c.index; });
    ASSERT_NE(glyph, glyphs.end()) << c.font << " " << c.index;
    CheckGlyph(FontName(c.font), *glyph, c.shift, &result);
  }
  std::string report;
  for (const std::string& p : result.problems) report += p + "\n";
  EXPECT_EQ(result.glyphs, static_cast<int>(std::size(cases)));
  EXPECT_EQ(result.failures, 0) << report;
}

// Every glyph of one font at every shift of the near-parallel corpus: set QUILL_OVERLAP_SWEEP
// to a font file; QUILL_OVERLAP_SWEEP_STEP samples every n-th glyph and
// QUILL_OVERLAP_SWEEP_GLYPH picks one glyph index. Prints the refused and wrong glyphs and
// fails on any of either.
TEST(OverlapCorpus, WholeFontSweepOnRequest) {
  const char* path = std::getenv("QUILL_OVERLAP_SWEEP");
  if (path == nullptr) {
    GTEST_SKIP() << "QUILL_OVERLAP_SWEEP names no font";
  }
  const char* step_text = std::getenv("QUILL_OVERLAP_SWEEP_STEP");
  const size_t step = step_text != nullptr ? std::max(1, std::atoi(step_text)) : 1;
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(path);
  ASSERT_FALSE(glyphs.empty()) << "cannot read " << path;
  const char* only = std::getenv("QUILL_OVERLAP_SWEEP_GLYPH");
  for (const BezPoint shift : kNearParallelShifts) {
    CorpusResult result;
    result.allow_too_complex = true;
    for (size_t i = 0; i < glyphs.size(); i += step) {
      if (only != nullptr && glyphs[i].index != static_cast<unsigned>(std::atoi(only))) continue;
      CheckGlyph(FontName(path), glyphs[i], shift, &result);
    }
    std::printf("shift (%g, %g): %d glyphs, %d refused, %d wrong\n  refused:%s\n", shift.x,
                shift.y, result.glyphs, result.too_complex, result.failures,
                result.refused.c_str());
    for (const std::string& p : result.problems) std::printf("  %s\n", p.c_str());
    EXPECT_EQ(result.failures, 0);
    EXPECT_EQ(result.too_complex, 0);
  }
}

}  // namespace
