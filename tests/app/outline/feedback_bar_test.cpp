/*
 * Drives the feedback bar through its show calls and checks the field texts, the visible-field
 * bits, the icons and what the painter callbacks receive. Fields are known by index, and a value's
 * index is 16 higher than its icon's: icon 2 has value 18, icon 9 has value 25. Selection data
 * goes in through StoreSelectionInfo, and the following ShowPosition turns it into text. The
 * em-unit scales and the decimal separator outlive a test, so the fixture resets them.
 */
#include "app/outline/feedback_bar.h"

#include <gtest/gtest.h>

#include "tests/app/outline/outline_test_support.h"

#include <set>

#include "runtime/io/em_unit_text.h"
#include "runtime/numeric/em_units.h"

namespace {

class FeedbackBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEmUnitScales();
    // Equal scales make the two units one to one, so U(3) comes out as "3".
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
  }
  void TearDown() override {
    ResetEmUnitScales();
    SetUserDecimalSeparator('.');
  }
  // Builds a mask with bit i set for field i, so Fields({25, 9}) is 0x2000200. An index must stay
  // within 0 to 31.
  static uint32_t Fields(std::initializer_list<int> f) {
    uint32_t b = 0;
    for (int i : f) b |= 1u << i;
    return b;
  }
};

TEST_F(FeedbackBarTest, LayoutCentresValuesUnderTheirIcons) {
  EXPECT_EQ(FeedbackFieldAt(18).frame, (Rect{54 - 47, 8, 54 + 47, 19}));  // under field 2
  EXPECT_EQ(FeedbackFieldAt(23).frame, (Rect{501 - 24, 8, 501 + 24, 19}));  // under field 7
  EXPECT_EQ(FeedbackFieldAt(30).kind, FieldKind::kGrayLine);
  EXPECT_EQ(FeedbackFieldAt(16).kind, FieldKind::kFontUnits);
  EXPECT_EQ(FeedbackHelpKey(7), "Displays the number of control points in this glyph.");
  EXPECT_EQ(FeedbackHelpKey(0), "");
  // Tooltips reach 13 pixels above their icons: over the value under icon 7 as well.
  EXPECT_EQ(FeedbackHelpAt(500, 30), FeedbackHelpKey(7));
  EXPECT_EQ(FeedbackHelpAt(500, 14), FeedbackHelpKey(7));
  EXPECT_EQ(FeedbackHelpAt(500, 5), "");
  EXPECT_EQ(FeedbackHelpAt(140, 30), FeedbackHelpKey(3));  // field 3 comes before 0 at the same place
}

TEST_F(FeedbackBarTest, NumbersAreWrittenWithOneDecimalAtMost) {
  struct Case {
    double v;
    const char* text;
  };
  // 0.04 rounds to zero and loses its decimal, while -126.87 rounds to -126.9.
  for (const Case c : {Case{-5, "-5"}, Case{2.5, "2.5"}, Case{0.04, "0"}, Case{-126.87, "-126.9"}, Case{12, "12"}}) {
    EXPECT_EQ(FormatFeedbackNumber(U(c.v)), c.text) << c.v;
  }
  SetUserDecimalSeparator(',');
  EXPECT_EQ(FormatFeedbackNumber(U(2.5)), "2,5");
}

TEST_F(FeedbackBarTest, PositionStaysWhenNothingIsShown) {
  FeedbackBar bar;
  bar.ShowPosition(U(10), U(20));
  bar.ShowNothing();
  EXPECT_EQ(bar.FieldText(18), "10,20");
  EXPECT_EQ(bar.VisibleFields(), 0x1FC01FCu);  // fields 2 to 8 and 18 to 24
}

TEST_F(FeedbackBarTest, SelectedPointFieldsNeedExactlyOneSelectedPoint) {
  FeedbackBar bar;
  bar.StoreSelectionInfo(2, 12, U(1), U(2), 0, 0);
  bar.ShowPosition(U(5), U(5));
  for (int f : {19, 20, 21}) EXPECT_EQ(bar.FieldText(f), "") << f;
  EXPECT_EQ(bar.FieldText(23), "12");
  EXPECT_EQ(bar.FieldText(24), "2");
  // With one point at (1,2) and a reference at (1,1), position (5,5) gives 4,3 from the point
  // (field 20) and 4,4 from the reference (field 22); the point less the reference gives 0,1
  // (field 21).
  bar.StoreSelectionInfo(1, 12, U(1), U(2), U(1), U(1));
  bar.ShowPosition(U(5), U(5));
  EXPECT_EQ(bar.FieldText(19), "1,2");
  EXPECT_EQ(bar.FieldText(20), "4,3");
  EXPECT_EQ(bar.FieldText(21), "0,1");
  EXPECT_EQ(bar.FieldText(22), "4,4");
}

TEST_F(FeedbackBarTest, DistancesAndAngles) {
  FeedbackBar bar;
  bar.ShowPositionDist(0, 0, U(3), U(4));
  // The 3-4-5 triangle gives 5: ShowPositionDist writes it negative and leaves the angle empty,
  // ShowPositionDistAngle writes it positive.
  EXPECT_EQ(bar.FieldText(25), "-5");
  EXPECT_EQ(bar.FieldText(26), "");
  bar.ShowPositionDistAngle(0, 0, U(3), U(4));
  EXPECT_EQ(bar.FieldText(25), "5");
  EXPECT_EQ(bar.FieldText(26), "-126.9");  // the direction of (-3, -4)
  bar.ShowCenterScale(U(1), U(2), U(3), U(4), U(1.5), U(2), true);
  EXPECT_EQ(bar.FieldText(27), "1,2");
  EXPECT_EQ(bar.FieldText(28), "1.5");
  EXPECT_EQ(bar.Element(2), 8);  // the centre mark
  bar.ShowCenterScale(U(1), U(2), U(3), U(4), U(1.5), U(2), false);
  EXPECT_EQ(bar.Element(2), 0);
  bar.ShowDoubleAngle(U(3), U(4), U(30), U(45));
  // The last argument lands in field 16 and the one before it in field 17.
  EXPECT_EQ(bar.FieldText(16), "45");
  EXPECT_EQ(bar.FieldText(17), "30");
  EXPECT_EQ(bar.Element(2), 0);  // keeps its icon
}

TEST_F(FeedbackBarTest, RepaintErasesFieldsThatLeftTheDisplay) {
  FeedbackBar bar;
  std::set<int> erased, written;
  // Maps a painted frame back to the lowest field index that has it, or -1 if no field does.
  auto field_of = [](const Rect& r) {
    for (int i = 0; i < kFeedbackFieldCount; ++i) {
      if (FeedbackFieldAt(i).frame == r) return i;
    }
    return -1;
  };
  FeedbackBar::Painter painter;
  painter.erase = [&](const Rect& r) { erased.insert(field_of(r)); };
  painter.text = [&](const Rect& r, const std::string&) { written.insert(field_of(r)); };
  painter.icon = [](const Rect&, int) {};
  bar.SetPainter(painter);
  bar.ShowPositionSize(U(1), U(1), U(30), U(40));
  // Forget what the first display painted, so the sets hold just what the change to ShowPosition
  // causes.
  erased.clear();
  written.clear();
  bar.ShowPosition(U(2), U(2));
  EXPECT_EQ(bar.FieldsToRepaint(), 0u);
  for (int f : {0, 1}) EXPECT_TRUE(erased.count(f)) << f;  // the width and height icons
  EXPECT_TRUE(written.count(18));
  EXPECT_TRUE(erased.count(16));  // the width's value place

  // While hidden the state changes and nothing is painted.
  bar.Show(false);
  const int painted = bar.PaintCount();
  bar.ShowPositionDist(0, 0, U(3), U(4));
  EXPECT_EQ(bar.PaintCount(), painted);
  EXPECT_EQ(bar.FieldText(25), "-5");
  EXPECT_EQ(bar.VisibleFields() & Fields({25, 9}), Fields({25, 9}));
}

}  // namespace
