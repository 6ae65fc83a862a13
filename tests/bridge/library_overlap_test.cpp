// The library's overlap operations on the curve engine: the glyph's paths united, their
// overlaps extracted or split off, one outline cut out of another; each answer's area and
// direction checked by the shoelace sum of its nodes. Only selected paths are processed when
// some are selected; a glyph is left as it was when no engine is installed.
#include "bridge/library_overlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_overlap.h"
#include "fontlib/glyph/united_paths.h"
#include "tests/fontlib/glyph/glyph_builders.h"

namespace bridge {
namespace {

using namespace fontlib;

// Twice the signed area of each path (positive counterclockwise), from its on-curve nodes:
// exact for outlines of lines.
std::vector<int64_t> PathAreas(const CONTOUR& c) {
  std::vector<int64_t> areas;
  for (int32_t i = 0; i < c.nodeCount;) {
    const int32_t last = c.GetContourEnd(i);
    int64_t sum = 0;
    for (int32_t k = i; k <= last; ++k) {
      const SHORTPOINT a = PointOf(c, k), b = PointOf(c, k == last ? i : k + 1);
      sum += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
    }
    areas.push_back(sum);
    i = last + 1;
  }
  return areas;
}

class LibraryOverlap : public ::testing::Test {
 protected:
  void SetUp() override { InstallLibraryOverlap(); }
  void TearDown() override { SetOverlapService(nullptr); }
};

// Two squares of 200 overlapping by 100 × 100: one path of area 70,000, counterclockwise. A
// square far away and unselected stays as it was when the overlapping pair is selected.
TEST_F(LibraryOverlap, SelectedPathsAreUnitedAndTheOthersPassThrough) {
  struct Case {
    bool select_pair;
    std::vector<int64_t> areas;  // twice the area of each path, in order
  };
  const Case cases[] = {
      {false, {140000, 80000}},  // everything processed: the far square is redrawn too
      {true, {80000, 140000}},   // the far square passes through first, then the union
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select_pair);
    GLYPH g;
    AddRectangle(g, 0, 0, 200, 200);
    AddRectangle(g, 100, 100, 300, 300);
    AddRectangle(g, 1000, 0, 1200, 200);
    for (int32_t i = 0; c.select_pair && i < 8; ++i) {
      g.GetNode(i)->SetFlags(static_cast<uint16_t>(g.GetNode(i)->Flags() | kNodeSelected));
    }
    EXPECT_EQ(g.RemoveOverlap(0, kOverlapOrient), 0);
    std::vector<int64_t> areas = PathAreas(g);
    if (!c.select_pair) std::sort(areas.rbegin(), areas.rend());
    EXPECT_EQ(areas, c.areas);
  }
}

// A frame drawn as two squares in the same direction is one filled area under the non-zero
// rule; under the even-odd rule the inner square becomes a clockwise hole.
TEST_F(LibraryOverlap, TheRuleDecidesWhetherAnInnerPathIsAHole) {
  for (const bool even_odd : {false, true}) {
    SCOPED_TRACE(even_odd);
    GLYPH g;
    AddRectangle(g, 0, 0, 300, 300);
    AddRectangle(g, 100, 100, 200, 200);
    EXPECT_EQ(g.RemoveOverlap(0, even_odd ? kOverlapEvenOdd | kOverlapOrient : kOverlapOrient), 0);
    const std::vector<int64_t> want = even_odd ? std::vector<int64_t>{180000, -20000}
                                               : std::vector<int64_t>{180000};
    EXPECT_EQ(PathAreas(g), want);
  }
}

// Two squares of 200 overlapping by 100 × 100 (and, for the cut, a bar across a square):
// extracting leaves the shared square; splitting leaves the union followed by the shared
// square turned clockwise; cutting with the bar's path removes the bar and what it covers.
TEST_F(LibraryOverlap, ExtractSplitAndCutOnTwoPaths) {
  struct Case {
    const char* name;
    int (*run)(GLYPH& g);
    bool bar;
    std::vector<int64_t> areas;  // twice the area of each path, in order
  };
  const Case cases[] = {
      {"extract", [](GLYPH& g) { return g.ExtractOverlaps(0, 0); }, false, {20000}},
      {"split", [](GLYPH& g) { return g.SplitOverlaps(0, 0); }, false, {140000, -20000}},
      {"cut", [](GLYPH& g) { g.CutWithContour(5, 0); return 0; }, true, {20000, 20000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLYPH g;
    AddRectangle(g, 0, 0, 200, 200);
    if (c.bar) {
      AddRectangle(g, -50, 50, 250, 150);
    } else {
      AddRectangle(g, 100, 100, 300, 300);
    }
    EXPECT_EQ(c.run(g), 0);
    std::vector<int64_t> areas = PathAreas(g);
    EXPECT_EQ(areas, c.areas);
  }
}

// A frame cut by a square inside it gets a clockwise hole; the cutter is the caller's and
// stays as it was.
TEST_F(LibraryOverlap, SubtractingAnInnerSquareMakesAHole) {
  GLYPH g;
  AddRectangle(g, 0, 0, 300, 300);
  CONTOUR cutter;
  AddRectangle(cutter, 100, 100, 200, 200);
  g.SubtractOutline(&cutter, 0);
  EXPECT_EQ(PathAreas(g), (std::vector<int64_t>{180000, -20000}));
  EXPECT_EQ(PathAreas(cutter), (std::vector<int64_t>{20000}));
}

// The engine behind a counter; it fails while `failing` is set.
int g_engineRuns = 0;
bool g_failing = false;
int32_t CountedEngine(const std::vector<OverlapPath>& in, const OverlapRequest& request, std::vector<OverlapPath>* out) {
  ++g_engineRuns;
  if (g_failing) return 1;
  return RunOverlapJob(in, request, out);
}

// Paths united once more take the engine's kept answer, node for node; other paths, another
// rule or a failed run go to the engine again.
TEST_F(LibraryOverlap, TheSamePathsUnitedAgainTakeTheKeptAnswer) {
  SetOverlapService(&CountedEngine);
  ForgetUnitedPaths();
  const auto pair = [](GLYPH& g, int32_t shift) {
    AddRectangle(g, 0, 0, 200, 200);
    AddRectangle(g, 100 + shift, 100, 300 + shift, 300);
  };
  struct Case {
    const char* what;
    int32_t shift, flags;
    bool failing;
    int runs;  // engine runs so far, after this one
  };
  const Case cases[] = {
      {"first", 0, 0, false, 1},        {"again", 0, 0, false, 1},
      {"moved", 7, 0, false, 2},        {"other rule", 0, kOverlapEvenOdd, false, 3},
      {"failed", 11, 0, true, 4},       {"after the failure", 11, 0, false, 5},
      {"kept after it", 11, 0, false, 5},
  };
  g_engineRuns = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_failing = c.failing;
    GLYPH united;
    pair(united, c.shift);
    EXPECT_EQ(united.RemoveOverlap(0, c.flags), c.failing ? 1 : 0);
    EXPECT_EQ(g_engineRuns, c.runs);
    if (c.failing) continue;
    GLYPH fresh;
    pair(fresh, c.shift);
    SetOverlapService(&RunOverlapJob);
    EXPECT_EQ(fresh.RemoveOverlap(0, c.flags), 0);
    SetOverlapService(&CountedEngine);
    EXPECT_EQ(united.nodeCount, fresh.nodeCount);
    EXPECT_TRUE(united.SamePoints(&fresh, 0, 0));
  }
  g_failing = false;
  ForgetUnitedPaths();
}

TEST_F(LibraryOverlap, WithoutAnEngineTheGlyphStaysAsItWas) {
  SetOverlapService(nullptr);
  GLYPH g;
  AddRectangle(g, 0, 0, 200, 200);
  AddRectangle(g, 100, 100, 300, 300);
  EXPECT_EQ(g.RemoveOverlap(0, 0), kOverlapNoService);
  EXPECT_EQ(PathAreas(g), (std::vector<int64_t>{80000, 80000}));
}

}  // namespace
}  // namespace bridge
