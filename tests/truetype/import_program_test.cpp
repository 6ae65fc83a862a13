#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/truetype/hinting_fixtures.h"

namespace fontlib {
namespace {

using testing::Add;
using testing::AddNodes;
using testing::SetHints;
using Program = std::vector<std::vector<int32_t>>;

// A glyph of 10 points whose stored program is written for `source`.
void StoreProgram(FONT& source, GLYPH& g, const Program& program) {
  g.ReserveNodes(10);
  for (int16_t i = 0; i < 10; ++i)
    AddNodes(g, {{i == 0 ? kNodeMove : kNodeLine, static_cast<int16_t>(i * 10), 0}});
  TTH_INTERPRETER it;
  it.LoadFontHints(&source);
  it.LoadGlyph(&g);
  for (const auto& c : program) {
    TTH_COMMAND* command = it.CreateCommand(c[0]);
    for (size_t j = 1; j < c.size(); ++j) command->parameters[j - 1] = c[j];
    it.AppendCommand(command);
  }
  it.StoreProgram(&g);
}

Program Stored(const GLYPH& g) {
  TTH_BASIC_INTERPRETER it;
  it.LoadProgram(&g);
  Program out;
  for (int32_t i = 0; i < it.CommandCount(); ++i) {
    const TTH_COMMAND* c = it.Command(i);
    std::vector<int32_t> row{c->code};
    for (int32_t j = 0; j < c->parameterCount; ++j) row.push_back(c->parameters[j]);
    out.push_back(row);
  }
  return out;
}

TEST(ImportProgram, ZonesMatchWidenOrAreAdded) {
  FONT source(0), destination(0);
  SetHints(source, 1000, {{0, 15}}, {{700, 20}, {500, 10}}, {}, {});
  SetHints(destination, 1000, {{-5, 10}}, {{690, 20}}, {}, {});
  GLYPH g;
  StoreProgram(
      source, g,
      {{kTthALIGNBOTTOM, 1, 0}, {kTthALIGNTOP, 2, 0}, {kTthALIGNTOP, 3, 1}, {kTthALIGNTOP, 4, 1}});
  TTH_INTERPRETER it;
  it.LoadFontHints(&destination);
  it.ImportProgram(&source, &g);
  EXPECT_EQ(Stored(g), (Program{{kTthALIGNTOP, 2, 0},
                                {kTthALIGNTOP, 3, 1},
                                {kTthALIGNTOP, 4, 1},
                                {kTthALIGNBOTTOM, 1, 0}}));
  // Widened in the context, not in the font; the new top zone once, named by its number.
  EXPECT_EQ(it.topZonesFU.data[0].position, 690);
  EXPECT_EQ(it.topZonesFU.data[0].width, 30);
  EXPECT_EQ(it.bottomZonesFU.data[0].position, 0);
  EXPECT_EQ(it.bottomZonesFU.data[0].width, 15);
  EXPECT_EQ(destination.ttInfo.topZones.data[0].width, 20);
  ASSERT_EQ(destination.ttInfo.topZones.count, 2);
  EXPECT_EQ(destination.ttInfo.topZones.data[1].position, 500);
  EXPECT_EQ(std::string(destination.ttInfo.topZones.data[1].name), "t: 1");
}

TEST(ImportProgram, AZoneThatCannotBePlacedBecomesAPlainAlignment) {
  FONT source(0), destination(0);
  SetHints(source, 1000, {{-100, 5}, {-200, 5}, {-300, 5}, {-400, 5}}, {}, {}, {});
  SetHints(destination, 1000, {}, {}, {}, {});
  for (int16_t i = 0; i < 12; ++i) {
    TT_ZONE z;
    z.Clear();
    z.position = static_cast<int16_t>(1000 + i * 50);
    z.width = 5;
    destination.ttInfo.bottomZones.Append(&z, 1);
  }
  GLYPH g;
  StoreProgram(source, g, {{kTthALIGNBOTTOM, 7, 3}, {kTthALIGNBOTTOM, 8, 3}});
  TTH_INTERPRETER it;
  it.LoadFontHints(&destination);
  it.ImportProgram(&source, &g);
  EXPECT_EQ(Stored(g), (Program{{kTthALIGNV, 7, 0}, {kTthALIGNV, 8, 0}}));
  EXPECT_EQ(destination.ttInfo.bottomZones.count, 12);
}

TEST(ImportProgram, StemsMatchOnWidthAndThresholds) {
  FONT source(0), destination(0);
  SetHints(source, 1000, {}, {}, {{80, {10, 20, 30, 40}}, {90, {11, 20, 30, 40}}},
           {{100, {0, 0, 0, 0}}});
  SetHints(destination, 1000, {}, {}, {{90, {12, 20, 30, 40}}, {80, {10, 20, 30, 40}}}, {});
  GLYPH g;
  StoreProgram(source, g,
               {{kTthSINGLELINKV, 1, 2, 0, -1},
                {kTthDOUBLELINKV, 3, 4, 1},
                {kTthSINGLELINKH, 5, 6, -2, -1},
                {kTthDOUBLELINKH, 7, 8, 0},
                {kTthALIGNH, 9, 0}});
  TTH_INTERPRETER it;
  it.LoadFontHints(&destination);
  it.ImportProgram(&source, &g);
  const Program got = Stored(g);
  auto find = [&](int32_t code) {
    for (const auto& row : got)
      if (row[0] == code) return row;
    return std::vector<int32_t>{};
  };
  EXPECT_EQ(find(kTthSINGLELINKV), (std::vector<int32_t>{kTthSINGLELINKV, 1, 2, 1, -1}));
  EXPECT_EQ(find(kTthDOUBLELINKV),
            (std::vector<int32_t>{kTthDOUBLELINKV, 3, 4, 2}));  // threshold differs: added
  EXPECT_EQ(find(kTthSINGLELINKH), (std::vector<int32_t>{kTthSINGLELINKH, 5, 6, -2, -1}));
  EXPECT_EQ(find(kTthDOUBLELINKH), (std::vector<int32_t>{kTthDOUBLELINKH, 7, 8, 0}));
  EXPECT_EQ(destination.ttInfo.hStems.count, 3);
  EXPECT_EQ(destination.ttInfo.hStems.data[2].ppm[0], 11);
  EXPECT_EQ(destination.ttInfo.vStems.count, 1);
}

TEST(ImportProgram, NothingToRewriteKeepsTheGlyph) {
  FONT source(0), destination(0);
  SetHints(source, 1000, {}, {}, {}, {});
  SetHints(destination, 1000, {}, {}, {}, {});
  GLYPH g;
  StoreProgram(source, g, {{kTthALIGNH, 2, 0}});
  const std::vector<uint8_t> before(g.ttInstructions, g.ttInstructions + g.ttInstructionCount);
  TTH_INTERPRETER it;
  it.LoadFontHints(&destination);
  it.ImportProgram(&source, &g);
  EXPECT_EQ(std::vector<uint8_t>(g.ttInstructions, g.ttInstructions + g.ttInstructionCount),
            before);
  it.ImportProgram(nullptr, &g);
  it.ImportProgram(&source, nullptr);
}

}  // namespace
}  // namespace fontlib
