#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/truetype/hinting_fixtures.h"
#include "truetype/tt_program.h"

namespace truetype {
namespace {

using Bytes = std::vector<uint8_t>;
using fontlib::testing::Add;

struct BufferCase {
  const char* name;
  std::function<void(TTInstructionBuffer&)> write;
  Bytes expected;
};

TEST(InstructionBuffer, WritesStateChangesOnlyWhereTheStateChanges) {
  const std::vector<BufferCase> cases = {
      {"defaults need nothing",
       [](TTInstructionBuffer& b) { b.SelectAxis(1), b.SetRoundState(1), b.SetRp0(0); },
       {}},
      {"y axis once", [](TTInstructionBuffer& b) { b.SelectAxis(0), b.SelectAxis(0); }, {0x00}},
      {"forgotten rp0 is set again",
       [](TTInstructionBuffer& b) { b.SetRp0(-1), b.SetRp0(-1), b.SetRp0(0); },
       {0xB8, 0x00, 0x00, 0x10}},
      {"PUSHW of -1", [](TTInstructionBuffer& b) { b.PushW({-1}); }, {0xB8, 0xFF, 0xFF}},
      {"PUSHB keeps the low byte", [](TTInstructionBuffer& b) { b.PushB({300}); }, {0xB0, 0x2C}},
      {"nine values push nothing",
       [](TTInstructionBuffer& b) {
         b.PushB({1, 2, 3, 4, 5, 6, 7, 8, 9});
       },
       {}},
      {"IUP once", [](TTInstructionBuffer& b) { b.IupOnce(), b.IupOnce(); }, {0x30, 0x31}},
      {"MIRP set-rp0 and round",
       [](TTInstructionBuffer& b) { b.Mirp(5, 7, true, true, false); },
       {0xB9, 0x00, 0x07, 0x00, 0x05, 0xF4}},
      {"round states",
       [](TTInstructionBuffer& b) {
         for (int k : {0, 2, 3, 4, 5, 5, 1, 9}) b.SetRoundState(k);
       },
       {0x19, 0x3D, 0x7D, 0x7C, 0x7A, 0x18}},
      {"MDRP with and without minimum distance",
       [](TTInstructionBuffer& b) { b.Mdrp(0, 4, true), b.Mdrp(4, 5, false); },
       {0xB8, 0x00, 0x04, 0xDC, 0xB8, 0x00, 0x05, 0xD0}},
      {"empty set-aside appends nothing",
       [](TTInstructionBuffer& b) { b.SetAside(), b.AppendSetAside(); },
       {}},
      {"set-aside text follows",
       [](TTInstructionBuffer& b) { b.Emit(0x31), b.SetAside(), b.Emit(0x30), b.AppendSetAside(); },
       {0x30, 0x31}},
      {"pushes packed in front",
       [](TTInstructionBuffer& b) {
         b.PushB({1}), b.Emit(0x2E), b.PushB({2, 3}), b.Emit(0x3C), b.PackPushes();
       },
       {0x40, 0x03, 0x02, 0x03, 0x01, 0x2E, 0x3C}},
      {"words packed as NPUSHW",
       [](TTInstructionBuffer& b) { b.PushW({300}), b.PushB({1}), b.Emit(0x21), b.PackPushes(); },
       {0x41, 0x02, 0x00, 0x01, 0x01, 0x2C, 0x21}},
      {"a push cut short is left alone",
       [](TTInstructionBuffer& b) { b.Emit(0xB1), b.Emit(0x01), b.PackPushes(); },
       {0xB1, 0x01}},
  };
  for (const BufferCase& c : cases) {
    TTInstructionBuffer b;
    c.write(b);
    EXPECT_EQ(b.Code(), c.expected) << c.name;
  }
  TTInstructionBuffer mirp;
  mirp.Mirp(5, 7, true, true, false);
  EXPECT_EQ(mirp.Rp0(), 7);
}

TEST(InstructionBuffer, RefusesProgramsLongerThanATableHolds) {
  TTInstructionBuffer b;
  for (int i = 0; i < 40000; ++i) b.PushB({1});
  EXPECT_TRUE(b.Failed());
  EXPECT_EQ(b.Length(), kMostProgramBytes);
  TTInstructionBuffer fits;
  for (int i = 0; i < 32767; ++i) fits.AppendWord(0x2020);
  fits.AppendByte(0x20);
  EXPECT_FALSE(fits.Failed());
  EXPECT_EQ(fits.Length(), kMostProgramBytes);
}

// A generator over a context holding the given stems and zones (font units).
struct Generator {
  fontlib::TTH_INTERPRETER context;
  TTProgram program;

  explicit Generator(std::vector<int32_t> hStems = {}, std::vector<int32_t> vStems = {},
                     std::vector<fontlib::TTH_ZONE> bottom = {},
                     std::vector<fontlib::TTH_ZONE> top = {}) {
    for (int32_t w : hStems) context.hStemsFU.Append(&w, 1);
    for (int32_t w : vStems) context.vStemsFU.Append(&w, 1);
    for (auto& z : bottom) context.bottomZonesFU.Append(&z, 1);
    for (auto& z : top) context.topZonesFU.Append(&z, 1);
    program.SetContext(&context);
  }
  const Bytes& Prep(const TTProgramSettings& s = {}) {
    program.Initialize(s);
    program.BuildControlProgram();
    return program.controlProgram->Code();
  }
};

TEST(FontProgram, DefinesTheTenFunctionsWithTheFontsSettings) {
  Generator g;
  TTProgramSettings s;
  s.cutIn = 0;
  s.dropoutThreshold = 255;
  EXPECT_EQ(g.Prep(s), (Bytes{0xB8, 0x00, 0x00, 0x2B}));
  EXPECT_TRUE(g.program.cvt->values.empty());
  EXPECT_EQ(g.program.functionDefs, 10);
  const Bytes& f = g.program.fontProgram->Code();
  // Function 0: the size switch, dropout 0x01FF, cut-in 68, delta shift 3 and base 9.
  const Bytes setup = {0xB8, 0x00, 0x00, 0x2C, 0x4B, 0xB8, 0x00, 0x09, 0x50, 0x58, 0xB1,
                       0x01, 0x01, 0x8E, 0x59, 0xB8, 0x01, 0xFF, 0x85, 0xB8, 0x00, 0x44,
                       0x1D, 0xB9, 0x00, 0x09, 0x00, 0x03, 0x5F, 0x5E, 0x2D};
  ASSERT_GE(f.size(), setup.size());
  EXPECT_EQ(Bytes(f.begin(), f.begin() + static_cast<long>(setup.size())), setup);
  const Bytes roundCvt = {0xB8, 0x00, 0x01, 0x2C, 0x20, 0x20, 0x45,
                          0x69, 0x44, 0xB0, 0x01, 0x60, 0x2D};
  EXPECT_EQ(Bytes(f.begin() + static_cast<long>(setup.size()),
                  f.begin() + static_cast<long>(setup.size() + roundCvt.size())),
            roundCvt);
  // Every function is PUSHW[0] number, FDEF … ENDF, in order; the sizes (with ENDF) are those
  // counted from the published bodies.
  const size_t bodySizes[] = {27, 9, 6, 68, 33, 34, 19, 5, 120, 10};
  size_t at = 0;
  for (int id = 0; id < kFunctionCount; ++id) {
    ASSERT_LT(at + 3, f.size());
    EXPECT_EQ((Bytes{f[at], f[at + 1], f[at + 2], f[at + 3]}),
              (Bytes{0xB8, 0x00, static_cast<uint8_t>(id), 0x2C}));
    at += 4 + bodySizes[id];
    ASSERT_LE(at, f.size()) << id;
    EXPECT_EQ(f[at - 1], 0x2D) << id;
  }
  EXPECT_EQ(at, f.size());
}

TEST(FontProgram, RetainedProgramsKeepTheirPlaceAndNumbering) {
  Generator g;
  TTProgramSettings s;
  s.retain = true;
  s.firstFunction = 12;
  s.fpgm = {0xAA};
  s.prep = {0xBB};
  s.cvt = {0x00, 0x10, 0x00, 0x20, 0x7F};  // an odd last byte is ignored
  const Bytes& prep = g.Prep(s);
  EXPECT_EQ(prep, (Bytes{0xB8, 0x00, 0x0C, 0x2B, 0xBB}));
  EXPECT_EQ(g.program.functionDefs, 22);
  EXPECT_EQ(g.program.fontProgram->Code()[0], 0xAA);
  EXPECT_EQ(g.program.FunctionNumber(kFnCopyCvtToPpem), 21);
  EXPECT_EQ(g.program.cvt->values, (std::vector<int16_t>{16, 32}));
}

TEST(ControlProgram, RoundsStemsZonesAndWritesZoneDeltas) {
  Generator g({80, 90}, {100, 110, 120}, {{0, 15}}, {{700, 12}});
  TTProgramSettings s;
  s.zoneSnap = 50;
  g.program.zoneDeltas = {{1, 29, -1}, {7, 12, 2}, {0, 12, 0}};
  const Bytes& prep = g.Prep(s);
  const Bytes expected = {
      0xB8, 0x00, 0x00, 0x2B,                                // fSetup
      0x00, 0xBA, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02, 0x2B,  // y stems at 1 … 2
      0x01, 0xBA, 0x00, 0x03, 0x00, 0x03, 0x00, 0x02, 0x2B,  // x stems at 3 … 5
      0x00, 0xBA, 0x00, 0x06, 0x00, 0x02, 0x00, 0x07, 0x2B,  // two zones from 6
      0xB8, 0x00, 0x00, 0x20, 0x45, 0x7D, 0x69, 0x18, 0x44,  // zone snap rounded down
      0xBA, 0x00, 0x47, 0x00, 0x08, 0x00, 0x01, 0x74,        // size 29 shift -1: DELTAC2
  };
  EXPECT_EQ(prep, expected);
  EXPECT_EQ(g.program.cvt->values,
            (std::vector<int16_t>{50, 80, 90, 100, 110, 120, 0, 15, 700, 12}));
  EXPECT_EQ(g.program.DroppedCommands(), 1);  // the shift 0 has no selector
}

TEST(ControlProgram, StemSizeRecordsAndHintingLimit) {
  Generator g({80}, {100, 110});
  g.program.vStemSizes = {{{0, 0, 20, 30, 40, 50}}, {{0, 12, 20, 30, 40, 50}}};
  g.program.hStemSizes = {{{0, 10, 20, 30, 40, 50}}};
  TTProgramSettings s;
  s.hintingLimit = 200;
  const Bytes& prep = g.Prep(s);
  const Bytes tail = {
      0x01, 0xBF, 0x00, 0x02, 0x00, 0x32, 0x00, 0x28, 0x00, 0x1E, 0x00, 0x14, 0x00, 0x0C, 0x00,
      0x00, 0x00, 0x08, 0x2B,  // the second vertical stem only
      0x00, 0xBF, 0x00, 0x00, 0x00, 0x32, 0x00, 0x28, 0x00, 0x1E, 0x00, 0x14, 0x00, 0x0A, 0x00,
      0x00, 0x00, 0x08, 0x2B,  // the horizontal stem
      0x4B, 0xB8, 0x00, 0xC8, 0x52, 0x58, 0xB0, 0x01, 0x1B, 0xB0, 0x00, 0x59, 0xB0, 0x01, 0x8E};
  ASSERT_GE(prep.size(), tail.size());
  EXPECT_EQ(Bytes(prep.end() - static_cast<long>(tail.size()), prep.end()), tail);
}

Bytes GlyphProgram(Generator& g, const std::vector<std::vector<int32_t>>& commands,
                   TTProgramSettings s = {}) {
  g.Prep(s);
  for (const auto& c : commands) {
    fontlib::TTH_COMMAND* command = g.context.CreateCommand(c[0]);
    for (size_t j = 1; j < c.size(); ++j) command->parameters[j - 1] = c[j];
    g.context.AppendCommand(command);
  }
  EXPECT_EQ(g.program.BuildGlyphProgram(), 0);
  return g.program.glyphProgram ? g.program.glyphProgram->Code() : Bytes{};
}

TEST(GlyphProgram, CompilesCommands) {
  using namespace fontlib;
  struct Case {
    const char* name;
    std::vector<std::vector<int32_t>> commands;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, {}},
      {"ALIGNV", {{kTthALIGNV, 3, 0}}, {0x00, 0xB8, 0x00, 0x03, 0x2F, 0x30, 0x31}},
      {"ALIGNH rounding down",
       {{kTthALIGNH, 3, 1}},
       {0x7D, 0xB8, 0x00, 0x03, 0x2F, 0x18, 0x30, 0x31}},
      {"two V commands, one axis",
       {{kTthALIGNV, 3, 0}, {kTthALIGNV, 4, 0}},
       {0x00, 0xB8, 0x00, 0x03, 0x2F, 0xB8, 0x00, 0x04, 0x2F, 0x30, 0x31}},
      {"stem link from point 0",
       {{kTthSINGLELINKV, 0, 2, 0, -1}},
       {0x00, 0xB9, 0x00, 0x02, 0x00, 0x00, 0xF4, 0x30, 0x31}},
      {"double link then link from its point",
       {{kTthDOUBLELINKH, 1, 2, -1}, {kTthSINGLELINKH, 2, 5, -2, -1}},
       {0xBA, 0x00, 0x02, 0x00, 0x01, 0x00, 0x03, 0x2B, 0xB8, 0x00, 0x02, 0x10, 0xB8, 0x00, 0x05,
        0xDC, 0x30, 0x31}},
      {"double link with a stem",
       {{kTthDOUBLELINKH, 1, 2, 0}},
       {0xBB, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x04, 0x2B, 0x30, 0x31}},
      {"plain link then round",
       {{kTthSINGLELINKV, 0, 4, -1, 0}},
       {0x00, 0xB8, 0x00, 0x04, 0xD0, 0xB8, 0x00, 0x04, 0x2F, 0x30, 0x31}},
      {"interpolation",
       {{kTthINTERPOLATEH, 6, 1, 2, -1}},
       {0xBA, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x11, 0x12, 0x39, 0x30, 0x31}},
      {"bottom zone",
       {{kTthALIGNBOTTOM, 8, 0}},
       {0x00, 0xB9, 0x00, 0x08, 0x00, 0x02, 0x3F, 0x30, 0x31}},
      {"top zone", {{kTthALIGNTOP, 8, 0}}, {0x00, 0xB9, 0x00, 0x08, 0x00, 0x04, 0x3F, 0x30, 0x31}},
      {"missing zone dropped", {{kTthALIGNTOP, 8, 3}, {kTthALIGNBOTTOM, 8, -1}}, {0x30, 0x31}},
      {"final deltas after one IUP",
       {{kTthFINALDELTAH, 3, 1, 9, 9}, {kTthFINALDELTAV, 3, -1, 9, 9}},
       {0x30, 0x31, 0x41, 0x03, 0x00, 0x08, 0x00, 0x03, 0x00, 0x01, 0x5D,
        0x00, 0x41, 0x03, 0x00, 0x07, 0x00, 0x03, 0x00, 0x01, 0x5D}},
      {"delta shift without selector refused", {{kTthMIDDLEDELTAH, 3, 9, 12, 12}}, {0x30, 0x31}},
      {"delta sizes outside the reach dropped",
       {{kTthMIDDLEDELTAH, 3, 1, 1, 8}, {kTthMIDDLEDELTAH, 3, 1, 57, 300}},
       {0x30, 0x31}},
  };
  for (const Case& c : cases) {
    Generator g({80}, {90}, {{0, 15}}, {{700, 12}});
    EXPECT_EQ(GlyphProgram(g, c.commands), c.expected) << c.name;
  }
}

TEST(GlyphProgram, SplitsDeltaRangesAndTracksTheLongestProgram) {
  Generator g;
  const Bytes code = GlyphProgram(g, {{fontlib::kTthMIDDLEDELTAV, 7, 2, 12, 30}});
  ASSERT_GT(code.size(), 4u);
  EXPECT_EQ(code[0], 0x00);
  EXPECT_EQ(code[1], 0x41);
  EXPECT_EQ(code[2], 27);
  EXPECT_EQ((code[3] << 8 | code[4]), 57);  // size 12: 3 × 16 + 9
  const size_t second = 3 + 27 * 2;
  EXPECT_EQ(code[second], 0x5D);
  EXPECT_EQ(code[second + 1], 0x41);
  EXPECT_EQ(code[second + 2], 13);
  EXPECT_EQ(code[second + 3 + 26], 0x71);
  EXPECT_EQ(g.program.instructionSize, code.size());
  g.context.ClearProgram();
  EXPECT_EQ(g.program.BuildGlyphProgram(), 0);
  EXPECT_EQ(g.program.glyphProgram, nullptr);
  EXPECT_EQ(g.program.instructionSize, code.size());
}

TEST(GlyphProgram, RetainedProgramsCallTheSetupFirstAndZoneSnapChoosesTheAlignment) {
  Generator g({}, {}, {{0, 15}});
  TTProgramSettings s;
  s.retain = true;
  s.firstFunction = 3;
  s.zoneSnap = 40;
  const Bytes code = GlyphProgram(g, {{fontlib::kTthALIGNBOTTOM, 2, 0}}, s);
  const Bytes expected = {0xB8, 0x00, 0x03, 0x2B, 0x00, 0xB8, 0x00, 0x00, 0x45, 0x58, 0xB8, 0x00,
                          0x02, 0x2F, 0x1B, 0xB9, 0x00, 0x02, 0x00, 0x01, 0x3E, 0x59, 0x30, 0x31};
  EXPECT_EQ(code, expected);
}

TEST(GlyphProgram, CommandsNamingPointsTheGlyphLacksAreDropped) {
  Generator g;
  fontlib::GLYPH glyph;
  fontlib::testing::AddNodes(
      glyph,
      {{fontlib::kNodeMove, 0, 0}, {fontlib::kNodeLine, 100, 0}, {fontlib::kNodeLine, 100, 100}});
  g.context.LoadGlyph(&glyph);
  // Points 0 … 2 and the phantom points 3 and 4 exist.
  const Bytes code = GlyphProgram(g, {{fontlib::kTthALIGNV, 4, 0},
                                      {fontlib::kTthALIGNV, 5, 0},
                                      {fontlib::kTthINTERPOLATEV, 1, 0, 9, -1}});
  EXPECT_EQ(code, (Bytes{0x00, 0xB8, 0x00, 0x04, 0x2F, 0x30, 0x31}));
  EXPECT_EQ(g.program.DroppedCommands(), 2);
}

}  // namespace
}  // namespace truetype
