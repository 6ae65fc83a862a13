// The glyph rasteriser: real glyph outlines against FreeType's anti-aliased rendering of the
// same outlines, and the shapes whose coverage is known exactly.
#include "postscript/graphics/coverage_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "glyph_outlines.h"

namespace graphics::testing {
namespace {

constexpr int kRasterSize = 96, kRasterPixels = 64;
constexpr double kRasterOriginX = 16, kRasterBaseline = 72;

struct RasterWalk {
  CoverageRaster* raster;
  FT_Vector last;
  double X(double x) const { return kRasterOriginX + x / 64; }
  double Y(double y) const { return kRasterBaseline - y / 64; }
};

int RasterMove(const FT_Vector* to, void* user) {
  auto* w = static_cast<RasterWalk*>(user);
  w->raster->MoveTo(w->X(to->x), w->Y(to->y));
  w->last = *to;
  return 0;
}
int RasterLine(const FT_Vector* to, void* user) {
  auto* w = static_cast<RasterWalk*>(user);
  w->raster->LineTo(w->X(to->x), w->Y(to->y));
  w->last = *to;
  return 0;
}
int RasterConic(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* w = static_cast<RasterWalk*>(user);
  const double x0 = w->last.x, y0 = w->last.y;
  w->raster->CubicTo(w->X(x0 + 2.0 / 3 * (c->x - x0)), w->Y(y0 + 2.0 / 3 * (c->y - y0)),
                     w->X(to->x + 2.0 / 3 * (c->x - to->x)), w->Y(to->y + 2.0 / 3 * (c->y - to->y)), w->X(to->x),
                     w->Y(to->y));
  w->last = *to;
  return 0;
}
int RasterCubic(const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
  auto* w = static_cast<RasterWalk*>(user);
  w->raster->CubicTo(w->X(a->x), w->Y(a->y), w->X(b->x), w->Y(b->y), w->X(to->x), w->Y(to->y));
  w->last = *to;
  return 0;
}

std::vector<uint8_t> Rasterise(CoverageRaster& raster, FT_Outline* outline, CoverageRule rule) {
  static const FT_Outline_Funcs funcs = {RasterMove, RasterLine, RasterConic, RasterCubic, 0, 0};
  raster.Begin(0, 0, kRasterSize, kRasterSize);
  RasterWalk walk{&raster, {0, 0}};
  FT_Outline_Decompose(outline, &funcs, &walk);
  std::vector<uint8_t> out(size_t{kRasterSize} * kRasterSize);
  raster.Finish(rule, out.data(), kRasterSize);
  return out;
}

TEST(CoverageRaster, GlyphsAgreeWithFreeTypeWithinAFewLevels) {
  const char* const fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf"};
  CoverageRaster raster;
  for (const char* path : fonts) {
    GlyphSource source(path, kRasterPixels);
    ASSERT_TRUE(source.ok()) << path;
    int glyphs = 0, worst = 0;
    double total = 0;
    for (long g = 1; g < source.GlyphCount(); g += 7) {
      if (!source.Load(g)) continue;
      // FreeType fills by the outline's own flag; the rasteriser is given the same rule.
      const bool even_odd = (source.Outline()->flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
      const std::vector<uint8_t> ours =
          Rasterise(raster, source.Outline(), even_odd ? CoverageRule::kEvenOdd : CoverageRule::kNonZero);
      const std::vector<uint8_t> judge = source.Render(kRasterSize, kRasterSize, kRasterOriginX, kRasterBaseline, true);
      long sum = 0;
      for (size_t i = 0; i < ours.size(); ++i) {
        const int off = std::abs(int(ours[i]) - int(judge[i]));
        worst = std::max(worst, off);
        sum += off;
      }
      total += double(sum) / double(ours.size());
      ++glyphs;
    }
    ASSERT_GT(glyphs, 50) << path;
    std::printf("%s: %d glyphs, mean difference %.3f levels, largest %d\n", path, glyphs, total / glyphs, worst);
    EXPECT_LT(total / glyphs, 0.25) << path;
    // One pixel now and then where a curve bends sharply: the two flatten curves differently.
    EXPECT_LE(worst, 40) << path;
  }
}

struct Shape {
  const char* what;
  std::vector<std::vector<std::pair<double, double>>> contours;
  CoverageRule rule;
  // Expected coverage of the 8 x 8 window at a few pixels.
  std::vector<std::tuple<int, int, int>> pixels;
};

TEST(CoverageRaster, ShapesCoverWhatTheirAreaSays) {
  constexpr double kHuge = 1e12, kInf = std::numeric_limits<double>::infinity();
  const auto nan = std::numeric_limits<double>::quiet_NaN();
  const Shape shapes[] = {
      {"a square on pixel edges", {{{2, 2}, {5, 2}, {5, 5}, {2, 5}}}, CoverageRule::kNonZero,
       {{2, 2, 255}, {4, 4, 255}, {1, 2, 0}, {5, 2, 0}, {2, 5, 0}}},
      {"a square on pixel centres covers halves and quarters", {{{2.5, 2.5}, {4.5, 2.5}, {4.5, 4.5}, {2.5, 4.5}}},
       CoverageRule::kNonZero, {{2, 2, 64}, {3, 2, 128}, {3, 3, 255}, {4, 3, 128}, {4, 4, 64}, {5, 5, 0}}},
      {"a contour without area covers nothing", {{{1, 1}, {6, 6}, {1, 1}}, {{2, 1}, {2, 7}}}, CoverageRule::kNonZero,
       {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {2, 5, 0}}},
      {"a shape far larger than the window covers it all",
       {{{-kHuge, -kHuge}, {kHuge, -kHuge}, {kHuge, kHuge}, {-kHuge, kHuge}}}, CoverageRule::kNonZero,
       {{0, 0, 255}, {7, 7, 255}, {3, 5, 255}}},
      {"a half-plane from far left to a slanted edge",
       {{{-kHuge, 0}, {4, 0}, {4 + 8, 8}, {-kHuge, 8}}}, CoverageRule::kNonZero,
       {{0, 0, 255}, {3, 0, 255}, {4, 0, 128}, {5, 1, 128}, {6, 1, 0}}},
      {"a long slanted edge across rows and pixels leaves nothing right of it",
       {{{0.3, 0.1}, {7.9, 7.7}, {0.2, 7.95}}}, CoverageRule::kNonZero,
       {{7, 0, 0}, {6, 2, 0}, {7, 5, 0}, {1, 5, 255}, {2, 6, 255}}},
      {"two overlapping squares, same direction, by winding",
       {{{1, 1}, {5, 1}, {5, 5}, {1, 5}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}, CoverageRule::kNonZero,
       {{1, 1, 255}, {3, 3, 255}, {4, 4, 255}, {6, 6, 255}, {6, 1, 0}}},
      {"two overlapping squares, same direction, even-odd",
       {{{1, 1}, {5, 1}, {5, 5}, {1, 5}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}, CoverageRule::kEvenOdd,
       {{1, 1, 255}, {3, 3, 0}, {4, 4, 0}, {6, 6, 255}, {6, 1, 0}}},
      {"a hole drawn the other way is empty by either rule",
       {{{0, 0}, {8, 0}, {8, 8}, {0, 8}}, {{2, 2}, {2, 6}, {6, 6}, {6, 2}}}, CoverageRule::kNonZero,
       {{1, 1, 255}, {3, 3, 0}, {6, 6, 255}}},
      {"a point not a number ends its contour, the next one still fills",
       {{{0, 0}, {8, 0}, {nan, 4}, {0, 8}}, {{0, 6}, {8, 6}, {8, 8}, {kInf, 8}}}, CoverageRule::kNonZero,
       {{0, 0, 0}, {4, 1, 0}, {7, 6, 255}, {0, 7, 0}}},
  };
  CoverageRaster raster;
  for (const Shape& shape : shapes) {
    raster.Begin(10, 20, 8, 8);  // the window's own origin is subtracted
    for (const auto& contour : shape.contours) {
      raster.MoveTo(10 + contour[0].first, 20 + contour[0].second);
      for (size_t i = 1; i < contour.size(); ++i) raster.LineTo(10 + contour[i].first, 20 + contour[i].second);
    }
    uint8_t mask[64];
    raster.Finish(shape.rule, mask, 8);
    for (const auto& [x, y, want] : shape.pixels) {
      EXPECT_NEAR(mask[y * 8 + x], want, 1) << shape.what << " at (" << x << ", " << y << ")";
    }
  }
}

// A square on pixel centres drawn over itself many times, either way round: its quarter,
// half and whole pixels are covered as often as it is drawn, which the winding rule caps at
// one and the even-odd rule takes modulo two, up to the most windings the cells tell apart.
TEST(CoverageRaster, ManyWindingsEitherWayCoverAsTheRuleSays) {
  CoverageRaster raster;
  for (const int times : {1, 2, 3, 5, 1000, 16383}) {
    for (const bool reversed : {false, true}) {
      for (const CoverageRule rule : {CoverageRule::kNonZero, CoverageRule::kEvenOdd}) {
        raster.Begin(0, 0, 8, 8);
        for (int i = 0; i < times; ++i) {
          raster.MoveTo(2.5, 2.5);
          raster.LineTo(reversed ? 2.5 : 4.5, reversed ? 4.5 : 2.5);
          raster.LineTo(4.5, 4.5);
          raster.LineTo(reversed ? 4.5 : 2.5, reversed ? 2.5 : 4.5);
        }
        uint8_t mask[64];
        raster.Finish(rule, mask, 8);
        for (const auto& [x, y, share] :
             {std::tuple{2, 2, 0.25}, {3, 2, 0.5}, {3, 3, 1.0}, {5, 5, 0.0}}) {
          double covered = times * share;
          if (rule == CoverageRule::kNonZero) {
            covered = std::min(covered, 1.0);
          } else {
            covered = std::fmod(covered, 2.0);
            if (covered > 1) covered = 2 - covered;
          }
          EXPECT_NEAR(mask[y * 8 + x], covered * 255, 1)
              << times << (reversed ? " reversed" : "")
              << (rule == CoverageRule::kNonZero ? " winding" : " even-odd") << " at (" << x << ", "
              << y << ")";
        }
      }
    }
  }
}

TEST(CoverageRaster, CurvesFillLikeTheirAreaAndTheCellsStartClearedForTheNextMask) {
  // A circle of radius 20 from four cubics: its coverage adds up to its area, twice over
  // in the same raster.
  constexpr double k = 0.5522847498 * 20, cx = 32, cy = 32, r = 20;
  CoverageRaster raster;
  for (int pass = 0; pass < 2; ++pass) {
    raster.Begin(0, 0, 64, 64);
    raster.MoveTo(cx + r, cy);
    raster.CubicTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    raster.CubicTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    raster.CubicTo(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    raster.CubicTo(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    std::vector<uint8_t> mask(64 * 64);
    raster.Finish(CoverageRule::kNonZero, mask.data(), 64);
    double area = 0;
    for (uint8_t v : mask) area += v / 255.0;
    // Chords lie inside the curve, within a tenth of a pixel of it: at most 2/3 of a tenth
    // of the circumference is lost.
    const double circle = 3.14159265 * r * r;
    EXPECT_GT(area, circle - 0.1 * 2.0 / 3 * 2 * 3.14159265 * r) << "pass " << pass;
    EXPECT_LT(area, circle + 0.5) << "pass " << pass;
    EXPECT_EQ(mask[32 * 64 + 32], 255);
    EXPECT_EQ(mask[0], 0);
  }
  // A window without area makes an empty mask; nothing is written.
  raster.Begin(0, 0, 0, 5);
  raster.MoveTo(0, 0);
  raster.LineTo(3, 3);
  raster.Finish(CoverageRule::kNonZero, nullptr, 0);
  EXPECT_FALSE(raster.Touched());
}

// One raster used for windows of other sizes one after another, some masks left unfinished:
// each mask is the one a new raster makes.
TEST(CoverageRaster, MasksAfterOthersOfOtherSizesOrUnfinishedStartClear) {
  // A triangle reaching past the window's right side, so that the cells beyond it are used.
  const auto draw = [](CoverageRaster& raster, int w, int h) {
    raster.Begin(0, 0, w, h);
    raster.MoveTo(1.3, 0.7);
    raster.LineTo(w + 3.0, h * 0.5);
    raster.LineTo(2.2, h - 0.4);
    raster.Close();
  };
  const auto mask = [](CoverageRaster& raster, int w, int h) {
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    raster.Finish(CoverageRule::kNonZero, out.data(), w);
    return out;
  };
  const std::pair<int, int> sizes[] = {{40, 30}, {7, 5}, {64, 9}, {5, 50}, {40, 30}, {3, 3}};
  CoverageRaster reused;
  for (size_t k = 0; k < std::size(sizes); ++k) {
    const auto [w, h] = sizes[k];
    CoverageRaster fresh;
    draw(fresh, w, h);
    const std::vector<uint8_t> want = mask(fresh, w, h);
    draw(reused, w, h);
    EXPECT_EQ(mask(reused, w, h), want) << w << " x " << h;
    if (k % 2 == 1) draw(reused, 2 * w, h + 3);  // left unfinished
  }
}

// A window of the raster, in the glyphs' pixels.
struct MaskWindow {
  int left, top, width, height;
};

// Every 97th glyph of DejaVuSans by both rules, in windows that cut them on every side: each
// traced into the raster and finished into its mask, then traced again and handed with the
// mask to `check(raster, window, rule, mask, where)` to be swept another way.
template <class Check>
void ForGlyphMasks(Check check) {
  static const FT_Outline_Funcs funcs = {RasterMove, RasterLine, RasterConic, RasterCubic, 0, 0};
  const MaskWindow windows[] = {
      {0, 0, kRasterSize, kRasterSize}, {30, 25, 21, 33}, {17, 0, 5, kRasterSize}, {0, 40, 90, 3}};
  GlyphSource source("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kRasterPixels);
  ASSERT_TRUE(source.ok());
  CoverageRaster raster;
  for (long g = 1; g < source.GlyphCount(); g += 97) {
    if (!source.Load(g)) continue;
    for (const MaskWindow& w : windows) {
      for (const CoverageRule rule : {CoverageRule::kNonZero, CoverageRule::kEvenOdd}) {
        const auto trace = [&] {
          raster.Begin(w.left, w.top, w.width, w.height);
          RasterWalk walk{&raster, {0, 0}};
          FT_Outline_Decompose(source.Outline(), &funcs, &walk);
        };
        trace();
        std::vector<uint8_t> mask(size_t(w.width) * size_t(w.height));
        raster.Finish(rule, mask.data(), w.width);
        trace();
        const std::string where = "glyph " + std::to_string(g) + ", window at " +
                                  std::to_string(w.left) + ", " + std::to_string(w.top);
        check(raster, w, rule, mask, where);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// The runs a sweep hands over are the mask's: in order along each row, each of one coverage,
// none of coverage 0, and two runs side by side never of the same coverage; rows of no
// coverage are not handed over. Glyphs by both rules, in windows that cut them on every side.
TEST(CoverageRaster, RunsAreTheMasksStretchesOfOneCoverage) {
  class Runs final : public CoverageSpans {
   public:
    explicit Runs(int width, int height) : width_(width), mask_(size_t(width) * size_t(height), 0) {}
    void Row(int y, const CoverageRun* runs, int count) override {
      EXPECT_GT(count, 0);
      EXPECT_GT(y, last_row_);
      last_row_ = y;
      int end = 0;
      for (int i = 0; i < count; ++i) {
        const CoverageRun& r = runs[i];
        EXPECT_TRUE(r.x >= end && r.length >= 1 && r.x + r.length <= width_ && r.cover != 0) << "row " << y;
        if (i > 0 && r.x == end) {
          EXPECT_NE(r.cover, runs[i - 1].cover) << "row " << y << " at " << r.x;
        }
        std::fill_n(mask_.begin() + ptrdiff_t(y) * width_ + r.x, r.length, r.cover);
        end = r.x + r.length;
      }
    }
    const std::vector<uint8_t>& Mask() const { return mask_; }

   private:
    int width_, last_row_ = -1;
    std::vector<uint8_t> mask_;
  };
  ForGlyphMasks([](CoverageRaster& raster, const MaskWindow& w, CoverageRule rule,
                   const std::vector<uint8_t>& want, const std::string& where) {
    Runs runs(w.width, w.height);
    raster.Sweep(rule, runs);
    ASSERT_EQ(runs.Mask(), want) << where;
  });
}

// A mask swept as black over white is the mask taken from white, pixel by pixel, over a picture
// made white first; nothing is written beyond the window's edge (bytes kept between the rows
// stay as they were). Glyphs by both rules, in windows that cut them on every side.
TEST(CoverageRaster, InvertedSweepIsTheMaskTakenFromWhite) {
  constexpr int kGap = 3;  // bytes kept after each row
  constexpr uint8_t kKept = 0x5A;
  ForGlyphMasks([=](CoverageRaster& raster, const MaskWindow& w, CoverageRule rule,
                    const std::vector<uint8_t>& mask, const std::string& where) {
    const size_t stride = size_t(w.width) + kGap;
    std::vector<uint8_t> picture(stride * size_t(w.height), kKept);
    for (int y = 0; y < w.height; ++y)
      std::fill_n(picture.begin() + ptrdiff_t(y * stride), w.width, 255);
    raster.SweepInverted(rule, picture.data(), ptrdiff_t(stride));
    for (int y = 0; y < w.height; ++y) {
      for (int x = 0; x < w.width + kGap; ++x) {
        const uint8_t want = x < w.width ? uint8_t(255 - mask[size_t(y) * w.width + x]) : kKept;
        ASSERT_EQ(picture[size_t(y) * stride + x], want) << where << ", pixel " << x << ", " << y;
      }
    }
  });
}

}  // namespace
}  // namespace graphics::testing
