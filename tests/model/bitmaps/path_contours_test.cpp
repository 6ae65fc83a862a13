#include "model/bitmaps/path_contours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/paths/path_messages.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/xform.h"
#include "tests/model/bitmaps/pixel_test_support.h"
#include "tests/model/paths/path_test_support.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;

TEST(PathContours, DocumentPathsRenderLikeTheirContours) {
  const ObjRef path = ObjectNew(kClassCubicPath);
  PathMoveto(path, 0, 0);
  PathLineto(path, F(16), 0);
  PathCurveto(path, F(16), F(8), F(16), F(8), F(16), F(16));
  PathLineto(path, 0, F(16));
  PathClose(path);
  XformRecord shift;
  XformSetTranslate(shift, F(2), F(1));
  const std::vector<ScanContour> contours = ContoursOfPath(path, &shift);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0].start, (ScanPoint{F(2), F(1)}));
  ASSERT_GE(contours[0].segments.size(), 3u);
  EXPECT_TRUE(contours[0].segments[1].curve);
  EXPECT_EQ(contours[0].segments[1].to, (ScanPoint{F(18), F(17)}));
  ScanGlyph glyph;
  glyph.contours = contours;
  glyph.box = {F(2), F(1), F(18), F(17)};
  const ScanResult r = RenderOutline(glyph, {F(16), F(12), F(4), F(1)}, {16, 12, 4}, kScanNoGrid);
  EXPECT_EQ(Inked(r.bitmap).size(), 256u);
  EXPECT_EQ(r.bitmap.Bounds(), (GlyphRect{F(2), F(1), F(17), F(16)}));
  SendFree(path);
}

// What the walk hands a sink, in order, as text.
class RecordedWalk final : public ContourSink {
 public:
  void Start(const ScanPoint& p) override { calls.push_back("M " + Text(p)); }
  void Segment(const ScanSegment& s) override {
    calls.push_back(s.curve ? "C " + Text(s.c1) + " " + Text(s.c2) + " " + Text(s.to)
                            : "L " + Text(s.to));
  }
  std::vector<std::string> calls;

 private:
  static std::string Text(const ScanPoint& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
  }
};

// A path walked without a transform hands the sink what its walk through the identity hands
// it: open and closed contours of lines and curves, a quadratic control (elevated), a move
// marker, controls of no segment kind, the contours of a composite, and a composite holding a
// quadratic path.
TEST(PathContours, WalkWithoutATransformIsTheWalkThroughTheIdentity) {
  const auto cubic = [](bool closed) {
    const ObjRef p = ObjectNew(kClassCubicPath);
    PathMoveto(p, 0, 0);
    PathLineto(p, F(16), 0);
    PathCurveto(p, F(20), F(8), F(12), F(12), F(16), F(16));
    PathLineto(p, 0, F(16));
    if (closed) PathCurveto(p, F(-4), F(10), F(-3), F(4), 0, 0);
    if (closed) PathClose(p);
    PathCleanup(p);
    return p;
  };
  // The closed contour with both controls of its second segment retyped.
  const auto retyped = [&](uint8_t type) {
    const ObjRef p = cubic(true);
    RetypePoints(p, {4, 5}, type);
    return p;
  };
  const struct Case {
    const char* what;
    ObjRef path;
  } kCases[] = {
      {"closed", cubic(true)},
      {"open", cubic(false)},
      {"quadratic control", retyped(kPointQuadratic)},
      {"move marker", retyped(kPointMove)},
      {"controls of no segment", retyped(kPointOnCurve)},
      {"composite", CompositeOf({cubic(false), cubic(true)})},
      {"composite holding a quadratic path", CompositeOf({cubic(true), QuadraticBow()})},
  };
  for (const Case& c : kCases) {
    RecordedWalk plain, identity;
    WalkPathContours(c.path, nullptr, plain);
    WalkPathContours(c.path, &IdentityXform, identity);
    EXPECT_FALSE(plain.calls.empty()) << c.what;
    EXPECT_EQ(plain.calls, identity.calls) << c.what;
    SendFree(c.path);
  }
}

// Reversal walks the same points backwards: each segment ends where its forward one began,
// a curve's controls swap, and reversing twice gives the contour back.
TEST(PathContours, ReversalWalksTheContourBackwards) {
  ScanContour c;
  c.start = {F(0), F(0)};
  c.segments = {{false, {}, {}, {F(4), F(0)}},
                {true, {F(5), F(1)}, {F(5), F(3)}, {F(4), F(4)}},
                {false, {}, {}, {F(0), F(4)}}};
  const ScanContour r = ReversedContour(c);
  EXPECT_EQ(r.start, (ScanPoint{F(0), F(4)}));
  ASSERT_EQ(r.segments.size(), 3u);
  EXPECT_EQ(r.segments[0].to, (ScanPoint{F(4), F(4)}));
  EXPECT_TRUE(r.segments[1].curve);
  EXPECT_EQ(r.segments[1].c1, (ScanPoint{F(5), F(3)}));
  EXPECT_EQ(r.segments[1].c2, (ScanPoint{F(5), F(1)}));
  EXPECT_EQ(r.segments[1].to, (ScanPoint{F(4), F(0)}));
  EXPECT_EQ(r.segments[2].to, (ScanPoint{F(0), F(0)}));
  ScanContour twice = r;
  ReverseContour(twice);
  EXPECT_EQ(twice.start, c.start);
  for (size_t i = 0; i < c.segments.size(); ++i) {
    EXPECT_EQ(twice.segments[i].to, c.segments[i].to);
    EXPECT_EQ(twice.segments[i].c1, c.segments[i].c1);
    EXPECT_EQ(twice.segments[i].c2, c.segments[i].c2);
  }
}

}  // namespace
}  // namespace bitmaps
