#include <gtest/gtest.h>

#include <map>

#include "model/edit/snapping.h"
#include "runtime/core/preferences.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

using namespace edit_fixture;

class SnappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glyph.Build();
    Prefs().clear();
    SetPreferenceStore({[](int n) -> intptr_t { return Prefs()[n]; }, nullptr, nullptr});
  }
  void TearDown() override {
    SetPreferenceStore({});
    glyph.Free();
  }
  static std::map<int, intptr_t>& Prefs() {
    static std::map<int, intptr_t> prefs;
    return prefs;
  }
  Glyph glyph;
};

TEST_F(SnappingTest, PointsThenMetricLinesWithTheirOwnToleranceRules) {
  struct Case {
    const char* name;
    double tolerance, x, y;
    uint32_t which;
    intptr_t axes_apart;
    bool snapped;
    double ox, oy;
  };
  const Case cases[] = {
      {"0.4 from the baseline snaps", 0.5, 50, 0.4, kSnapToMetricsAndGuides, 0, true, 50, 0},
      {"0.5 from the baseline does not", 0.5, 50, 0.5, kSnapToMetricsAndGuides, 0, false, 50, 0.5},
      {"0.5 from a point does (inclusive)", 0.5, 100.5, 100, kSnapToPoints, 0, true, 100, 100},
      {"metrics when no point is near", 3, 798, 802, kSnapToPoints | kSnapToMetricsAndGuides, 0, true, 800, 800},
      {"both axes needed together", 3, 102, 250, kSnapToPoints, 0, false, 102, 250},
      {"axes apart: x of one point, y of another", 3, 102, 298, kSnapToPoints, 1, true, 100, 300},
      {"descent line", 3, 50, -198, kSnapToMetricsAndGuides, 0, true, 50, -200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs()[kPrefSnapAxesApart] = c.axes_apart;
    FixedPoint out{};
    EXPECT_EQ(CharSnapPoint(glyph.character, kNullObject, U(c.tolerance), U(c.x), U(c.y), out, c.which), c.snapped);
    EXPECT_EQ(out.x, U(c.ox));
    EXPECT_EQ(out.y, U(c.oy));
  }
}

}  // namespace
