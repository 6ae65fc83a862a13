/*
 * Checks the scales that fit a glyph into a given height and width, and a cache holding one block
 * of words per character.
 */
#include "model/bitmaps/glyph_preview.h"

#include <gtest/gtest.h>

#include "tests/model/bitmaps/pixel_test_support.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;

TEST(GlyphPreview, FitScalesFollowTheEmAndTheAdvance) {
  PreviewGlyph g;
  g.width = F(500);
  g.ascent = F(800);
  g.descent = F(200);
  double v = 0, h = 0;
  // The vertical scale divides by ascent plus descent, 30 / (800 + 200) = 0.03; the horizontal one
  // by the advance, 10 / 500 = 0.02.
  CharFitScales(g, 30, 10, &v, &h);
  EXPECT_DOUBLE_EQ(v, 0.03);
  EXPECT_DOUBLE_EQ(h, 0.02);
  g.width = 0;
  h = -1;
  CharFitScales(g, 0, 10, &v, &h);
  EXPECT_DOUBLE_EQ(h, -1);  // no advance: the horizontal scale is left alone
}

TEST(GlyphPreview, CacheKeepsOneBlockPerCharacterAndDropsOnce) {
  PreviewCache cache;
  cache.Keep(3, {0, 1, 1, 0xFFFFFF});
  // Keeping character 3 again replaces its block, so its last word reads 0 below.
  cache.Keep(3, {0, 1, 1, 0});
  cache.Keep(4, {0, 1, 1, 7});
  EXPECT_EQ(cache.Size(), 2u);
  ASSERT_NE(cache.Find(3), nullptr);
  EXPECT_EQ((*cache.Find(3))[3], 0u);
  cache.Drop(3);
  cache.Drop(3);
  EXPECT_EQ(cache.Find(3), nullptr);
  // Forget hands the block back while removing it.
  EXPECT_EQ(cache.Forget(4), (std::vector<uint32_t>{0, 1, 1, 7}));
  EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace
}  // namespace bitmaps
