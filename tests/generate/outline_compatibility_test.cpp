// The compatibility check of corresponding characters: subpath counts, kinds and point counts,
// and the point insertion that makes point counts agree.
#include <gtest/gtest.h>

#include "generate/outline_compatibility.h"
#include "runtime/numeric/xform.h"
#include "tests/generate/generate_fixture.h"

namespace generate {
namespace {

using testing::U;

// All characters of a test are built in one new font, so font_index in a result counts places in
// the list handed to the check, from 0.
class OutlineCompatibilityTest : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    font_ = NewTestFont(1000);
  }
  // Character `code` with the rectangles given (left, bottom, right, top each).
  ObjRef Boxes(int32_t code, std::initializer_list<std::array<double, 4>> boxes) {
    // Repeated Glyph calls with one code add their rectangles to the same character, so the last
    // result stands for all of them.
    ObjRef c = kNullObject;
    for (const auto& b : boxes) c = Glyph(font_, code, 500, b[0], b[1], b[2], b[3]);
    // With no rectangles a character is still needed to hold paths. A rectangle of zero size
    // leaves its path list empty, so whatever is added next is subpath 0.
    if (c == kNullObject) c = Glyph(font_, code, 500, 0, 0, 0, 0);
    return c;
  }
  // The sides are about 224, 224 and 200 units long, so the two slanted ones tie for longest; the
  // insertion test depends on the first being split.
  ObjRef Triangle(int32_t code) {
    const ObjRef c = Glyph(font_, code, 500, 0, 0, 0, 0);
    const ObjRef p = ObjectNew(kClassCubicPath);
    PathMoveto(p, U(0), U(0));
    PathLineto(p, U(100), U(200));
    PathLineto(p, U(200), U(0));
    PathClose(p);
    MListInsLast(CompPathList(TagObject(c, kTagPath)), p);
    return c;
  }
  void AddComponent(ObjRef c, int32_t number) {
    MListInsLast(CompPathList(TagObject(c, kTagPath)), NewCharComp(font_, IdentityXform, number));
  }
  ObjRef Subpath(ObjRef c, int32_t i) { return MListAt(CompPathList(TagObject(c, kTagPath)), i); }
  ObjRef font_ = kNullObject;
};

TEST_F(OutlineCompatibilityTest, TheFirstMismatchIsReportedWithItsPlace) {
  const ObjRef two = Boxes('a', {{0, 0, 100, 100}, {200, 0, 300, 100}});
  const ObjRef three = Boxes('b', {{0, 0, 100, 100}, {200, 0, 300, 100}, {400, 0, 500, 100}});
  const ObjRef box_and_triangle = Boxes('c', {{0, 0, 100, 100}});
  MListInsLast(CompPathList(TagObject(box_and_triangle, kTagPath)), Subpath(Triangle('d'), 0));
  const ObjRef box_and_component = Boxes('e', {{0, 0, 100, 100}});
  AddComponent(box_and_component, 'a');
  const ObjRef two_again = Boxes('f', {{10, 10, 90, 90}, {200, 0, 300, 100}});

  // path_index counts from 1, unlike font_index: 1 and 2 mean the second subpath of the second
  // character. The lists of three show that agreement between the first two characters does not
  // end the check.
  const struct {
    std::vector<ObjRef> characters;
    CompatibilityResult expected;
  } kCases[] = {
      {{two, three}, {kErrDifferentPathCount, 1, 0}},
      {{two, two_again, three}, {kErrDifferentPathCount, 2, 0}},
      {{two, box_and_component}, {kErrDifferentPathKind, 1, 2}},
      {{two, box_and_triangle}, {kErrDifferentPointCount, 1, 2}},
      {{two, two_again, box_and_triangle}, {kErrDifferentPointCount, 2, 2}},
      {{two, two_again}, {0, 0, 0}},
  };
  for (const auto& c : kCases) {
    const CompatibilityResult r = CheckOutlineCompatibility(c.characters, 0);
    EXPECT_EQ(r.code, c.expected.code);
    if (r.code != 0) {
      EXPECT_EQ(r.font_index, c.expected.font_index) << r.code;
      // A differing number of subpaths belongs to no single one, so path_index is not compared for
      // it.
      if (r.code != kErrDifferentPathCount) {
        EXPECT_EQ(r.path_index, c.expected.path_index) << r.code;
      }
    }
  }
}

TEST_F(OutlineCompatibilityTest, InsertedPointsMakeCountsAgreeOnTheOutline) {
  const ObjRef box = Boxes('a', {{0, 0, 100, 100}});
  const ObjRef triangle = Triangle('b');
  // A box has four points and a triangle three. Without the flag the difference is an error; with
  // it the triangle's own path gains a point.
  EXPECT_EQ(CheckOutlineCompatibility({box, triangle}, 0).code, kErrDifferentPointCount);
  EXPECT_EQ(CheckOutlineCompatibility({box, triangle}, kMatchInsertPoints).code, 0);
  const ObjRef path = Subpath(triangle, 0);
  ASSERT_EQ(PathCountTriples(path), PathCountTriples(Subpath(box, 0)));
  // The triangle's first longest side, from (0, 0) up to (100, 200), was split at its middle;
  // the side stays a straight line.
  bool found = false;
  for (int32_t i = 0; i < PathCountTriples(path); ++i) {
    PathTriple t;
    PathGetTriple(path, i, t);
    if (t.on.x == U(50) && t.on.y == U(100)) {
      found = true;
      EXPECT_EQ(t.in.x, t.on.x);
      EXPECT_EQ(t.out.x, t.on.x);
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(OutlineCompatibilityTest, ACurveSplitInHalfKeepsItsShape) {
  const ObjRef c = Glyph(font_, 'q', 500, 0, 0, 0, 0);
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, 0, 0);
  PathCurveto(p, 0, U(400), U(400), U(400), U(400), 0);
  PathClose(p);
  MListInsLast(CompPathList(TagObject(c, kTagPath)), p);
  const int32_t before = PathCountTriples(p);
  // The second argument is the point count to reach, not the number to add.
  InsertPointsToMatch(p, before + 1);
  ASSERT_EQ(PathCountTriples(p), before + 1);
  bool found = false;
  for (int32_t i = 0; i < before + 1; ++i) {
    PathTriple t;
    PathGetTriple(p, i, t);
    // Halving the curve (0, 0), (0, 400), (400, 400), (400, 0) gives the handles (100, 300) and
    // (300, 300) around (200, 300). The closing side's middle also has x 200 but y 0, so the y
    // check shows that the curve was split.
    if (t.on.x == U(200)) {
      found = true;
      EXPECT_EQ(t.on.y, U(300));  // the curve's point at its middle
      EXPECT_EQ(t.in.x, U(100));
      EXPECT_EQ(t.out.x, U(300));
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(OutlineCompatibilityTest, ComponentsAreComparedByKindOnly) {
  // With no rectangles the component is the character's only subpath. The two components name
  // different characters, 'a' and 'b', and still agree.
  const ObjRef one = Boxes('x', {});
  AddComponent(one, 'a');
  const ObjRef other = Boxes('y', {});
  AddComponent(other, 'b');
  EXPECT_EQ(CheckOutlineCompatibility({one, other}, 0).code, 0);
}

}  // namespace
}  // namespace generate
