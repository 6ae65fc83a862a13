#include "app/tools/marker_pictures.h"
#include "app/tools/point_marks.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "runtime/numeric/rect_ops.h"
#include "tests/app/tools/tools_test_support.h"

namespace {

using PointMarksTest = ToolsTest;

TEST_F(PointMarksTest, MarkerKindFollowsTypeSelectionAndDisplayBits) {
  constexpr uint16_t kSel = kPointSelected, kPull = kPointPullingHandles;
  struct Case {
    uint16_t flags;
    bool handle;
    int small;  // display bit 0x1 clear
    int large;  // display bit 0x1 set
  };
  const Case cases[] = {
      {kSel, false, 1, 1},                          // selected tangent
      {kSel | kPointCorner, false, 0, 0},           // selected corner
      {kSel | kPointCurve, false, 2, 2},            // selected curve
      {kSel | kPointCurve | kPull, true, 2, 2},     // handle pulled off
      {kSel | kPointCurve | kPull, false, 0, 0},    // handles on the point
      {0, false, 24, 4},                            // tangent
      {kPointCorner, false, 22, 3},                 // corner
      {kPointCurve, false, 23, 5},                  // curve
      {kPointCurve | kPull, false, 3, 3},           // curve pulling handles
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointMarkerKind(c.flags, 0, c.handle), c.small) << c.flags;
    EXPECT_EQ(PointMarkerKind(c.flags, kShowLargeMarkers, c.handle), c.large) << c.flags;
  }
}

TEST_F(PointMarksTest, MarkerNamesAndPictures) {
  EXPECT_EQ(MarkerName(30, false), "Generic");
  EXPECT_EQ(MarkerImage(30, false), MarkerImage(22, false));
  EXPECT_EQ(MarkerName(6, true), "BCPBorder");
  const auto found = FindMarkerNamed("cornerselBORDER");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->kind, 0);
  EXPECT_TRUE(found->border);
  EXPECT_FALSE(FindMarkerNamed("Cornerish").has_value());

  // Every picture has ink; the border variant keeps the ink and adds white only around it.
  for (int kind = 0; kind < kMarkerKindCount; ++kind) {
    const MarkerPicture& plain = MarkerImage(kind, false);
    const MarkerPicture& border = MarkerImage(kind, true);
    int ink = 0, white = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      if (plain[i] != 0) {
        ++ink;
        EXPECT_EQ(plain[i], 0xFF3E3E3Eu);
        EXPECT_EQ(border[i], plain[i]);
      } else if (border[i] == 0xFFFFFFFFu) {
        ++white;
      }
    }
    EXPECT_GT(ink, 0) << kind;
    EXPECT_GT(white, 0) << kind;
  }
  // Hollow kinds are the outline of their filled kinds.
  int filled = 0, hollow = 0;
  for (uint32_t p : MarkerImage(3, false)) filled += p != 0;
  for (uint32_t p : MarkerImage(0, false)) hollow += p != 0;
  EXPECT_EQ(filled, 49);
  EXPECT_EQ(hollow, 24);
}

TEST_F(PointMarksTest, LabelTexts) {
  EXPECT_EQ(PointLabelText(PointRole::kOnCurve, 3, {U(10), U(-2.5)}, true, true), "3: (10.0,-2.5)");
  EXPECT_EQ(PointLabelText(PointRole::kOnCurve, 3, {0, 0}, true, false), "3");
  EXPECT_EQ(PointLabelText(PointRole::kIncoming, 0, {U(1), U(2)}, true, true), "a: (1.0,2.0)");
  EXPECT_EQ(PointLabelText(PointRole::kOutgoing, 0, {0, 0}, true, false), "b");
  EXPECT_EQ(PointLabelText(PointRole::kOutgoing, 0, {U(1), 0}, false, true), "(1.0,0.0)");
}

// A closed square path, corners at 20 and 80 units, the first two points selected.
ObjRef SquarePath() {
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, U(20), U(20));
  PathLineto(p, U(80), U(20));
  PathLineto(p, U(80), U(80));
  PathLineto(p, U(20), U(80));
  PathClose(p);
  for (int i : {0, 1}) {
    PathTriple t{};
    PathGetTriple(p, i, t);
    t.on.flags |= kPointSelected | kPointCorner;
    PathSetTriple(p, i, t);
  }
  return p;
}

TEST_F(PointMarksTest, SegmentHitCanBeLimitedToSelectedSegments) {
  const ObjRef path = Retain(SquarePath());
  // Near the bottom edge (both ends selected) and near the right edge (one end selected).
  FixedPoint bottom{U(50), U(22)};
  int32_t index = -2;
  EXPECT_EQ(PathSegmentHit(path, bottom, &index, nullptr, U(5), kHitSelectedOnly), 0);
  EXPECT_EQ(bottom, (FixedPoint{U(50), U(20)}));
  FixedPoint right{U(78), U(50)};
  EXPECT_EQ(PathSegmentHit(path, right, &index, nullptr, U(5), kHitSelectedOnly), -1);
  EXPECT_EQ(PathSegmentHit(path, right, &index, nullptr, U(5), 0), 1);
  FixedPoint far{U(50), U(50)};
  EXPECT_EQ(PathSegmentHit(path, far, nullptr, nullptr, U(5), 0), -1);
  EXPECT_EQ(far, (FixedPoint{U(50), U(50)}));
  // Selecting by hit selects both ends of the segment hit.
  FixedPoint top{U(50), U(79)};
  PathSegmentHit(path, top, nullptr, nullptr, U(5), kHitSelectSegment);
  PathTriple t{};
  PathGetTriple(path, 2, t);
  EXPECT_TRUE(t.on.flags & kPointSelected);
  PathGetTriple(path, 3, t);
  EXPECT_TRUE(t.on.flags & kPointSelected);
  Release(path);
}

TEST_F(PointMarksTest, PathMarksDrawMarkersAtThePoints) {
  SetViewScale(U(2));  // 2 pixels a unit, y down on the image: points at pixels 40 and 160
  TestPrefs()[kPrefPointDisplay] = kShowLargeMarkers;
  const ObjRef path = Retain(SquarePath());
  Rect area{};
  DrawPathMarks(path, false, area);
  EXPECT_EQ(canvas->PixelAt(37, 40), 0x3E3E3Eu);
  EXPECT_EQ(canvas->PixelAt(160, 160), 0x3E3E3Eu);
  EXPECT_EQ(canvas->PixelAt(100, 100), 0xFFFFFFu);
  EXPECT_LE(area.left, U(20) - U(2));
  EXPECT_GE(area.right, U(80) + U(2));
  Release(path);
}

TEST_F(PointMarksTest, MarqueePreviewSelectsInsideAndTogglesWithShift) {
  SetViewScale(U(2));
  TestPrefs()[kPrefPointDisplay] = 0;
  const ObjRef path = Retain(SquarePath());
  // The marquee holds (20,20) only. Without Shift (80,20) previews deselected: a small
  // corner marker (5 × 5) instead of the hollow selected square (7 × 7).
  const Rect marquee{U(10), U(10), U(30), U(30)};
  Rect area{};
  PathMarqueePreview(path, marquee, false, false, area);
  EXPECT_EQ(canvas->PixelAt(160 - 3, 40), 0xFFFFFFu);  // no 7 × 7 outline at (80,20)
  canvas->Clear();
  PathMarqueePreview(path, marquee, true, false, area);
  EXPECT_EQ(canvas->PixelAt(160 - 3, 40), 0x3E3E3Eu);  // kept selected under Shift
  EXPECT_EQ(canvas->PixelAt(40 - 3, 40), 0xFFFFFFu);   // (20,20) toggled off: small marker
  Release(path);
}

}  // namespace
