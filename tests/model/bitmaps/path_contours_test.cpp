#include "model/bitmaps/path_contours.h"

#include <gtest/gtest.h>

#include "model/paths/path_messages.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/xform.h"
#include "tests/model/bitmaps/pixel_test_support.h"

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

}  // namespace
}  // namespace bitmaps
