#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fontlib/glyph/tt_glyph_record.h"
#include "tests/truetype/hinting_fixtures.h"
#include "truetype/instruction_sorter.h"

namespace fontlib {
namespace {

using testing::Add;
using testing::AddNodes;
using testing::Codes;
using testing::Parameters;
using testing::SetHints;
using Program = std::vector<std::vector<int32_t>>;  // code, then the parameters

// A glyph of n points on one contour, loaded into the interpreter.
void LoadLine(GLYPH& g, TTH_INTERPRETER& it, int32_t n) {
  g.ReserveNodes(n);
  for (int32_t i = 0; i < n; ++i) AddNodes(g, {{i == 0 ? kNodeMove : kNodeLine, static_cast<int16_t>(i * 10), 0}});
  it.LoadGlyph(&g);
}

void Build(TTH_INTERPRETER& it, const Program& program) {
  for (const std::vector<int32_t>& c : program) {
    TTH_COMMAND* command = it.CreateCommand(c[0]);
    for (size_t j = 1; j < c.size(); ++j) command->parameters[j - 1] = c[j];
    it.AppendCommand(command);
  }
}

Program Listing(const TTH_INTERPRETER& it) {
  Program out;
  for (int32_t i = 0; i < it.CommandCount(); ++i) {
    std::vector<int32_t> row{it.Command(i)->code};
    std::vector<int32_t> p = Parameters(it.Command(i));
    row.insert(row.end(), p.begin(), p.end());
    out.push_back(row);
  }
  return out;
}

TEST(HintingProgramOrder, SortsByKindThenByDependency) {
  struct Case {
    const char* what;
    Program in, out;
  } cases[] = {
      {"kinds", {{14, 1, 0, 2, -1}, {8, 3, 0}, {3, 0, 4, -1, -1}}, {{3, 0, 4, -1, -1}, {8, 3, 0}, {14, 1, 0, 2, -1}}},
      {"reference first", {{4, 3, 7, -1, -1}, {4, 1, 3, -1, -1}}, {{4, 1, 3, -1, -1}, {4, 3, 7, -1, -1}}},
      {"link before a middle delta of its point", {{21, 4, 8, 9, 12}, {4, 2, 4, -1, -1}},
       {{4, 2, 4, -1, -1}, {21, 4, 8, 9, 12}}},
      {"every kind",
       {{23, 1, 8, 9, 9}, {22, 1, 8, 9, 9}, {14, 3, 0, 2, -1}, {4, 0, 2, -1, -1}, {21, 1, 8, 9, 9}, {6, 0, 1, -1},
        {2, 0, 0}, {1, 1, 0}, {8, 2, 0}, {13, 3, 0, 2, -1}, {3, 0, 2, -1, -1}, {20, 1, 8, 9, 9}, {5, 0, 1, -1},
        {7, 0, 0}},
       {{7, 0, 0}, {5, 0, 1, -1}, {20, 1, 8, 9, 9}, {3, 0, 2, -1, -1}, {13, 3, 0, 2, -1}, {8, 2, 0}, {1, 1, 0},
        {2, 0, 0}, {6, 0, 1, -1}, {21, 1, 8, 9, 9}, {4, 0, 2, -1, -1}, {14, 3, 0, 2, -1}, {22, 1, 8, 9, 9},
        {23, 1, 8, 9, 9}}},
      // Sorted by point and amount, then registered on their point: an instruction of equal
      // kind is inserted where the search meets the first one, so the later comes first.
      {"middle deltas of one point", {{20, 5, 16, 9, 9}, {20, 2, 8, 9, 9}, {20, 5, 8, 9, 9}},
       {{20, 2, 8, 9, 9}, {20, 5, 16, 9, 9}, {20, 5, 8, 9, 9}}},
      // A cycle: each measures from the point the other moves. Both come out once.
      {"cycle", {{4, 2, 1, -1, -1}, {4, 1, 2, -1, -1}}, {{4, 1, 2, -1, -1}, {4, 2, 1, -1, -1}}},
      // Points the glyph does not have: kept, after the ordered ones of their block.
      {"missing points", {{4, 99, 3, -1, -1}, {4, 4, 50, -1, -1}, {4, 1, 4, -1, -1}},
       {{4, 99, 3, -1, -1}, {4, 1, 4, -1, -1}, {4, 4, 50, -1, -1}}},
  };
  for (const Case& c : cases) {
    GLYPH g;
    TTH_INTERPRETER it;
    LoadLine(g, it, 10);
    Build(it, c.in);
    it.SortProgram();
    Program got = Listing(it);
    for (auto& row : got) row.resize(row.size());  // parameters as stored; the sort slot is not listed
    EXPECT_EQ(got, c.out) << c.what;
  }
}

TEST(HintingProgramOrder, LongDependencyChainsNeedNoDeepRecursion) {
  constexpr int32_t kPoints = 30000;
  GLYPH g;
  TTH_INTERPRETER it;
  LoadLine(g, it, kPoints);
  for (int32_t i = kPoints - 2; i >= 0; --i) Add(it, kTthSINGLELINKV, {i, i + 1, -1, -1});
  it.SortProgram();
  ASSERT_EQ(it.CommandCount(), kPoints - 1);
  for (int32_t i = 0; i < kPoints - 1; ++i) ASSERT_EQ(it.Command(i)->parameters[0], i);
}

TEST(HintingProgramOrder, SorterInsertsByKindAndEmitsReferencesFirst) {
  struct Recorder : CTTInstructionSorter {
    using CTTInstructionSorter::CTTInstructionSorter;
    void emit(const INSTRUCTION& i) override { ids.push_back(i.id); }
    void onRevisit(int32_t k) override { revisits.push_back(k); }
    std::vector<int32_t> ids, revisits;
  } sorter(4);
  EXPECT_TRUE(sorter.addOneNode(10, 0));         // kind 1 on node 0
  EXPECT_TRUE(sorter.addRefNode(11, 0, 2));      // kind 0 on node 0, measured from node 2
  EXPECT_TRUE(sorter.addTwoRefNode(12, 2, 3, 0));
  EXPECT_TRUE(sorter.addTwoNode(13, 1, 3));
  EXPECT_FALSE(sorter.addOneNode(14, 4));        // no such node
  sorter.emitAll();
  // Node 0 first needs node 2, which needs node 3 (emits 13) and node 0 (in progress).
  EXPECT_EQ(sorter.ids, (std::vector<int32_t>{13, 12, 11, 10}));
  EXPECT_EQ(sorter.revisits, (std::vector<int32_t>{0}));
}

TEST(HintingProgramOrder, DeltasAreSplitMergedAndJoined) {
  struct Case {
    const char* what;
    Program in, out;
  } cases[] = {
      {"overlap", {{20, 5, 8, 12, 14}, {20, 5, 16, 13, 13}, {20, 6, 0, 9, 20}},
       {{20, 5, 8, 12, 12}, {20, 5, 8, 14, 14}, {20, 5, 16, 13, 13}}},
      {"join", {{23, 2, -8, 12, 12}, {23, 2, -8, 10, 10}, {23, 2, -8, 11, 11}}, {{23, 2, -8, 10, 12}}},
      {"stronger negative shift wins", {{21, 2, -8, 10, 11}, {21, 2, -16, 10, 10}},
       {{21, 2, -16, 10, 10}, {21, 2, -8, 11, 11}}},
      {"other commands keep their place", {{7, 1, 0}, {22, 3, 8, 9, 9}, {8, 1, 0}}, {{7, 1, 0}, {22, 3, 8, 9, 9}, {8, 1, 0}}},
      {"a huge range stops at 255", {{22, 1, 8, 250, INT32_MAX}}, {{22, 1, 8, 250, 255}}},
      {"sizes below 0 are not split out", {{22, 1, 8, INT32_MIN, 2}}, {{22, 1, 8, INT32_MIN, INT32_MIN}, {22, 1, 8, 0, 2}}},
      {"an empty range keeps its first size", {{22, 1, 8, 30, 20}}, {{22, 1, 8, 30, 30}}},
  };
  for (const Case& c : cases) {
    TTH_INTERPRETER it;
    Build(it, c.in);
    it.NormalizeDeltas();
    EXPECT_EQ(Listing(it), c.out) << c.what;
  }
}

TEST(HintingProgramOrder, StoreProgramReplacesOnlyAChangedProgram) {
  GLYPH g;
  TTH_INTERPRETER it;
  LoadLine(g, it, 4);
  Add(it, kTthSINGLELINKV, {1, 2, -1, -1});
  Add(it, kTthALIGNV, {1, 0});
  it.StoreProgram(&g);
  ASSERT_GT(g.ttInstructionCount, 0);
  g.ttGlyph = new TT_GLYPH_RECORD();
  g.ttGlyph->instructions = new uint8_t[3]{1, 2, 3};
  g.ttGlyph->instructionCount = 3;

  TTH_INTERPRETER again;
  again.LoadGlyph(&g);
  again.LoadProgram(&g);
  EXPECT_EQ(Codes(again), (std::vector<int32_t>{kTthALIGNV, kTthSINGLELINKV}));
  again.StoreProgram(&g);  // the same bytes: the compiled instructions stay
  EXPECT_EQ(g.ttGlyph->instructionCount, 3);

  Add(again, kTthALIGNH, {0, 0});
  again.StoreProgram(&g);
  EXPECT_EQ(g.ttGlyph->instructionCount, 0);
  EXPECT_EQ(g.ttGlyph->instructions, nullptr);
  TTH_INTERPRETER stored;
  stored.LoadProgram(&g);
  EXPECT_EQ(Codes(stored), (std::vector<int32_t>{kTthALIGNH, kTthALIGNV, kTthSINGLELINKV}));

  g.maskFlag = 1;  // a mask glyph keeps what it has
  const int32_t before = g.ttInstructionCount;
  again.ClearProgram();
  again.StoreProgram(&g);
  EXPECT_EQ(g.ttInstructionCount, before);
  g.maskFlag = 0;
}

TEST(HintingProgramQueries, FindAndDeleteByKindAxisAndPoint) {
  auto program = [](TTH_INTERPRETER& it) {
    Build(it, {{7, 1, 0}, {8, 2, 0}, {1, 3, 0}, {3, 1, 4, -1, -1}, {13, 5, 1, 4, -1}, {21, 6, 8, 9, 12},
               {22, 7, 8, 10, 10}, {23, 7, 8, 10, 10}});
  };
  TTH_INTERPRETER it;
  program(it);
  EXPECT_EQ(it.FindAlign(1, 1), 0);
  EXPECT_EQ(it.FindAlign(0, 1), -1);
  EXPECT_EQ(it.FindAlign(0, 3), 2);  // ALIGNTOP counts as a vertical align
  EXPECT_EQ(it.FindDeltaExact(21, 6, 9, 12), 5);
  EXPECT_EQ(it.FindDeltaExact(21, 6, 9, 11), -1);
  EXPECT_EQ(it.FindOtherUser(1, -1, 1), 3);   // the link measures from 1
  EXPECT_EQ(it.FindOtherUser(1, 3, 1), 4);    // then the interpolation
  EXPECT_EQ(it.FindOtherUser(0, -1, 1), -1);
  EXPECT_EQ(it.FindOtherMover(1, -1, 4), 3);
  EXPECT_EQ(it.FindOtherMover(1, 3, 4), -1);
  EXPECT_EQ(it.FindOtherMover(0, -1, 6), -1);  // deltas move nothing
  EXPECT_EQ(it.HasVerticalDelta(), 1);

  struct Case {
    void (*edit)(TTH_INTERPRETER&);
    std::vector<int32_t> codes;
  } cases[] = {
      {[](TTH_INTERPRETER& p) { p.DeleteDeltas(); }, {7, 8, 1, 3, 13}},
      {[](TTH_INTERPRETER& p) { p.DeleteFinalDeltas(); }, {7, 8, 1, 3, 13, 21}},
      {[](TTH_INTERPRETER& p) { p.DeleteAxis(1); }, {8, 1, 21, 23}},
      {[](TTH_INTERPRETER& p) { p.DeleteAxis(0); }, {7, 3, 13, 22}},
  };
  for (const Case& c : cases) {
    TTH_INTERPRETER edited;
    program(edited);
    c.edit(edited);
    EXPECT_EQ(Codes(edited), c.codes);
  }
}

TEST(HintingProgramQueries, ZoneAlignmentsAndLinkStemsAreRefitted) {
  FONT font(0);
  SetHints(font, 1000, {{0, 15}}, {{500, 20}, {700, 20}}, {{80, {}}}, {{90, {}}, {150, {}}});
  GLYPH g;
  AddNodes(g, {{kNodeMove, 0, 0}, {kNodeLine, 100, 710}, {kNodeLine, 250, 600}, {kNodeLine, 250, 80}});
  TTH_INTERPRETER it;
  it.LoadFontHints(&font);
  it.LoadGlyph(&g);
  it.SetPpem(20);
  Add(it, kTthALIGNTOP, {1, 0});     // 710 lies in the second top zone
  Add(it, kTthALIGNTOP, {2, 1});     // 600 lies in none: becomes ALIGNV
  Add(it, kTthALIGNBOTTOM, {4, 3});  // the origin phantom counts as y 0
  Add(it, kTthSINGLELINKH, {1, 2, 0, -1});  // 150 across: the wider stem
  Add(it, kTthDOUBLELINKV, {2, 3, 0});      // 520 apart: fits no stem
  Add(it, kTthSINGLELINKV, {0, 3, -1, -1});  // stays: no stem asked for
  it.RevalidateZoneAlignments();
  it.RefitLinkStems();
  EXPECT_EQ(Listing(it), (Program{{1, 1, 1}, {8, 2, 0}, {2, 4, 0}, {3, 1, 2, 1, -1}, {6, 2, 3, -1}, {4, 0, 3, -1, -1}}));
}

}  // namespace
}  // namespace fontlib
