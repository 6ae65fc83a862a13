// Instances of a real two-master font: TeX Gyre Heros Regular and Bold as the two masters
// of one weight axis, made into one-master fonts at 0, 0.5 and 1 and compared with
// fontTools' interpolation of the same two weights.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "tests/fontlib/glyph/real_glyph_family.h"

namespace fontlib {
namespace {

TEST(RealFontInstances, MakeInstanceAgreesWithFontToolsInterpolation) {
  const auto& family = testing::Family();
  ASSERT_GT(family.size(), 500u) << "too few compatible glyphs in the two weights";
  FONT font(0);
  ASSERT_TRUE(font.design->AddAxis("Weight"));
  for (const testing::RealGlyph& g : family) {
    auto* copy = new GLYPH(g.glyph.get());
    copy->SetName(g.name.c_str(), 0);
    font.glyphs->Append(&copy, 1);
  }
  const double ts[3] = {0.0, 0.5, 1.0};
  int64_t compared = 0;
  for (int k = 0; k < 3; ++k) {
    MM_COORDS at;
    at.values[0] = 1000 * ts[k];  // the axis' design map runs 0..1000
    MM_WEIGHTS weights;
    font.design->WeightsFromCoordinates(at, &weights);
    std::unique_ptr<FONT> instance(font.MakeInstance(nullptr, weights, 1, nullptr));
    ASSERT_EQ(instance->GlyphCount(), font.GlyphCount());
    for (int32_t i = 0; i < instance->GlyphCount(); ++i) {
      const testing::RealGlyph& source = family[static_cast<size_t>(i)];
      const GLYPH* glyph = instance->GetGlyph(i);
      ASSERT_EQ(glyph->masters, 1);
      EXPECT_STREQ(glyph->GetName(), source.name.c_str());
      const std::vector<double>& expected = source.interpolated[static_cast<size_t>(k)];
      // The advance is fontTools' exact value rounded as the library rounds (halves down).
      EXPECT_EQ(glyph->advances[0].x, std::ceil(expected[0] - 0.5)) << source.name << " at " << ts[k];
      std::vector<int32_t> got = testing::Points(*glyph);
      ASSERT_EQ(got.size() + 1, expected.size()) << source.name;
      for (size_t v = 0; v < got.size(); ++v) {
        ASSERT_LE(std::fabs(got[v] - expected[v + 1]), 0.5) << source.name << " at " << ts[k] << " value " << v;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 50000);
}

}  // namespace
}  // namespace fontlib
