// Glyph operations on real outlines: two weights of one family made into two-master glyphs
// (the glyphs whose two weights draw with the same commands), compared with fontTools'
// interpolation, transforms and bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/view_context.h"
#include "tests/fontlib/glyph/real_glyph_family.h"

namespace fontlib {
namespace {

using testing::Family;
using testing::Points;
using testing::RealGlyph;

TEST(RealGlyphs, InstancesAgreeWithFontToolsInterpolation) {
  const auto& glyphs = Family();
  ASSERT_GT(glyphs.size(), 500u) << "too few compatible glyphs in the two weights";
  const double ts[3] = {0.0, 0.5, 1.0};
  int64_t compared = 0;
  for (const RealGlyph& g : glyphs) {
    ASSERT_EQ(g.interpolated.size(), 3u) << g.name;
    for (int k = 0; k < 3; ++k) {
      MM_WEIGHTS w(2);
      w.x[0] = w.y[0] = 1.0 - ts[k];
      w.x[1] = w.y[1] = ts[k];
      GLYPH instance(g.glyph.get(), -1, &w);
      const std::vector<double>& expected = g.interpolated[k];
      std::vector<int32_t> got = Points(instance);
      ASSERT_EQ(got.size() + 1, expected.size()) << g.name;
      // Our values are rounded (halves down); fontTools' are exact.
      EXPECT_LE(std::fabs(instance.advances[0].x - expected[0]), 0.5) << g.name << " at " << ts[k];
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_LE(std::fabs(got[i] - expected[i + 1]), 0.5) << g.name << " at " << ts[k] << " value " << i;
        ++compared;
      }
      if (ts[k] == 0.0 || ts[k] == 1.0) {
        // A whole master is reproduced exactly, and equals the picked master.
        GLYPH picked(g.glyph.get(), ts[k] == 0.0 ? 0 : 1, nullptr);
        EXPECT_EQ(Points(picked), got) << g.name;
      }
    }
  }
  EXPECT_GT(compared, 50000);
}

TEST(RealGlyphs, ScaleAndRotateAgreeWithFontToolsTransforms) {
  for (const RealGlyph& g : Family()) {
    GLYPH one(g.glyph.get(), 0, nullptr);
    const double scale[2] = {0.5, 0.5};
    const double quarterTurn[2] = {1.0, 0.0};  // sine, cosine
    one.ScaleMaster(0, scale, SHORTPOINT(0, 0), 0);
    one.RotateMaster(0, quarterTurn, SHORTPOINT(0, 0), 0);
    std::vector<int32_t> got = Points(one);
    ASSERT_EQ(got.size(), g.turned.size()) << g.name;
    for (size_t i = 0; i < got.size(); ++i) {
      // One rounding after the scale: at most half a unit from the exact transform.
      ASSERT_LE(std::fabs(got[i] - g.turned[i]), 0.5) << g.name << " value " << i;
    }
  }
}

TEST(RealGlyphs, BoundsAndSideBearingMergeAgreeWithFontTools) {
  int32_t measured = 0;
  for (const RealGlyph& g : Family()) {
    if (g.bounds.size() != 4) continue;
    BOX box;
    g.glyph->GetBounds(0, &box, nullptr, 0.0, 0);
    EXPECT_LE(std::fabs(box.min.x - g.bounds[0]), 1.0) << g.name;
    EXPECT_LE(std::fabs(box.min.y - g.bounds[1]), 1.0) << g.name;
    EXPECT_LE(std::fabs(box.max.x - g.bounds[2]), 1.0) << g.name;
    EXPECT_LE(std::fabs(box.max.y - g.bounds[3]), 1.0) << g.name;
    ++measured;
  }
  EXPECT_GT(measured, 500);

  // The left edge measured along x alone is the box's, curves' extremes and all.
  for (const RealGlyph& g : Family()) {
    for (int32_t m = 0; m < 2; ++m) {
      BOX box;
      g.glyph->GetBounds(m, &box, nullptr, 0.0, 0);
      EXPECT_EQ(g.glyph->OutlineLeftEdge(m), box.IsEmpty() ? 0 : box.min.x) << g.name << " master " << m;
    }
  }

  // Taking over the side bearings of another glyph: the two-master glyph of "O" gets the
  // bearings of "H" in each master.
  const RealGlyph* o = nullptr;
  const RealGlyph* h = nullptr;
  for (const RealGlyph& g : Family()) {
    if (g.name == "O") o = &g;
    if (g.name == "H") h = &g;
  }
  ASSERT_NE(o, nullptr);
  ASSERT_NE(h, nullptr);
  GLYPH target(o->glyph.get());
  GLYPH* source = h->glyph.get();
  ASSERT_EQ(target.Merge(source, 0x0006, -1, nullptr, nullptr, 0, 0), 1);
  for (int32_t m = 0; m < 2; ++m) {
    BOX own, other;
    target.GetBounds(m, &own, nullptr, 0.0, 0);
    source->GetBounds(m, &other, nullptr, 0.0, 0);
    EXPECT_EQ(own.min.x, other.min.x) << m;
    EXPECT_EQ(target.advances[m].x - own.max.x, source->advances[m].x - other.max.x) << m;
    BOX before;
    o->glyph->GetBounds(m, &before, nullptr, 0.0, 0);
    EXPECT_EQ(own.Width(), before.Width()) << "the outline only moves";
  }
}

}  // namespace
}  // namespace fontlib
