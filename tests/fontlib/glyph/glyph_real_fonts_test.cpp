// Glyph operations on real outlines: two weights of one family made into two-master glyphs
// (the glyphs whose two weights draw with the same commands), compared with fontTools'
// interpolation, transforms and bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/view_context.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib {
namespace {

const std::string kFamily = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-";

struct RealGlyph {
  std::string name;
  std::unique_ptr<GLYPH> glyph;
  std::vector<std::vector<double>> interpolated;  // at t = 0, 0.5, 1: advance, then points
  std::vector<double> bounds;
  std::vector<double> turned;  // master 0 scaled by 0.5 and rotated by 90 degrees
};

std::vector<RealGlyph> LoadFamily() {
  quill::testing::ScratchDir dir;
  const std::string out = dir.Path("outlines.txt");
  auto run = quill::testing::RunProgram(
      {"/usr/bin/python3", std::string(QUILL_SOURCE_DIR) + "/tests/fontlib/glyph/tools/real_glyph_outlines.py",
       kFamily + "regular.otf", kFamily + "bold.otf", out});
  EXPECT_EQ(run.status, 0) << run.output;
  std::vector<RealGlyph> glyphs;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "G") {
      glyphs.emplace_back();
      RealGlyph& g = glyphs.back();
      int32_t a0 = 0, a1 = 0;
      fields >> g.name >> a0 >> a1;
      g.glyph = std::make_unique<GLYPH>(2);
      g.glyph->advances[0] = SHORTPOINT(a0, 0);
      g.glyph->advances[1] = SHORTPOINT(a1, 0);
    } else if (kind == "N") {
      int type = 0;
      fields >> type;
      NODE_BUFFER node;
      node.SetFlags(static_cast<uint16_t>(type));
      const int points = type & 0x0F;
      for (int32_t m = 0; m < 2; ++m) {
        for (int p = 0; p < points; ++p) {
          int32_t x = 0, y = 0;
          fields >> x >> y;
          node.SetPoint(2, SHORTPOINT(x, y), m, p);
        }
      }
      glyphs.back().glyph->AppendNode(node);
    } else if (kind == "I" || kind == "B" || kind == "S") {
      std::vector<double> values;
      double t = 0, v = 0;
      if (kind == "I") fields >> t;
      while (fields >> v) values.push_back(v);
      if (kind == "I") glyphs.back().interpolated.push_back(values);
      if (kind == "B") glyphs.back().bounds = values;
      if (kind == "S") glyphs.back().turned = values;
    }
  }
  return glyphs;
}

const std::vector<RealGlyph>& Family() {
  static const std::vector<RealGlyph> glyphs = LoadFamily();
  return glyphs;
}

// Every point of the one-master glyph, in node order.
std::vector<int32_t> Points(const GLYPH& g) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < g.nodeCount; ++i) {
    const NODE* node = g.GetNode(i);
    for (int p = 0; p < node->PointCount(); ++p) {
      SHORTPOINT s = node->Point(g.masters, 0, p);
      out.push_back(s.x);
      out.push_back(s.y);
    }
  }
  return out;
}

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
