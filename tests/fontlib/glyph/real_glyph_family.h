// Two weights of one real family (TeX Gyre Heros Regular and Bold) as two-master glyphs:
// the glyphs whose two weights draw with the same commands, with fontTools' interpolation
// of each at 0, 0.5 and 1, its bounds of master 0 and master 0 scaled and turned.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::testing {

inline const std::string kFamily = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-";

struct RealGlyph {
  std::string name;
  std::unique_ptr<GLYPH> glyph;
  std::vector<std::vector<double>> interpolated;  // at t = 0, 0.5, 1: advance, then points
  std::vector<double> bounds;
  std::vector<double> turned;  // master 0 scaled by 0.5 and rotated by 90 degrees
};

inline std::vector<RealGlyph> LoadFamily() {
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

inline const std::vector<RealGlyph>& Family() {
  static const std::vector<RealGlyph> glyphs = LoadFamily();
  return glyphs;
}

// Every point of the one-master glyph, in node order.
inline std::vector<int32_t> Points(const GLYPH& g) {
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

}  // namespace fontlib::testing
