/*
 * Covers the small records around glyph outlines: stems, components, zones, bitmaps, hint steps,
 * multiple-master nodes, and the links and lists used for overlaps. Many checks concern memory
 * layout and default values, because these records live in arrays whose new entries are zeroed and
 * not constructed. The link tests send pieces to a recording visitor and compare its text, and the
 * last test checks the order that keyed insertion maintains.
 */
#include <gtest/gtest.h>

#include "fontlib/outline/glyph_parts.h"
#include "fontlib/outline/node.h"
#include "fontlib/outline/overlap_links.h"
#include "tests/fontlib/outline/recording_visitor.h"

namespace fontlib {
namespace {

TEST(GlyphParts, StemsAreTheSameFromEitherEdge) {
  STEM a{100, 50};
  // Position 150 with width -50 spans the same edges, 100 and 150, as position 100 with width 50.
  // Position 150 with width 50 ends at 200 and is a different stem.
  EXPECT_EQ(a.IsSame(STEM{150, -50}), 1);
  EXPECT_EQ(a.IsSame(STEM{100, 50}), 1);
  EXPECT_EQ(a.IsSame(STEM{150, 50}), 0);
  a.Reverse();
  EXPECT_EQ(a.position, 150);
  EXPECT_EQ(a.width, -50);
  a.Reverse();
  EXPECT_EQ(a.position, 100);
  EXPECT_EQ(a.width, 50);
  EXPECT_EQ(STEM().width, 21);
  ITEMARRAY<STEM> list;
  EXPECT_EQ(list.At(0)->width, 0);  // grown entries are zero, like every array default
}

TEST(GlyphParts, ComponentsZonesBitmapsAndSteps) {
  COMPONENT c;
  c.Init();
  EXPECT_EQ(c.glyph, -1);
  EXPECT_EQ(c.scales[15].x, 1.0);
  c.SetSingle(7, SHORTPOINT(10, 20), DPOINT(0.5, 2));
  EXPECT_EQ(c.glyph, 7);
  EXPECT_TRUE(c.offsets[0].IsEqual(SHORTPOINT(10, 20)));
  EXPECT_EQ(c.scales[0].y, 2);
  // Init had set the scales to 1.0, so the zeros here show that SetSingle overwrites all sixteen
  // masters and fills only the first.
  for (int m = 1; m < 16; ++m) {
    EXPECT_TRUE(c.offsets[m].IsEqual(SHORTPOINT()));
    EXPECT_EQ(c.scales[m].x, 0.0);
  }
  GlyphComponents list;
  EXPECT_EQ(list.At(2)->glyph, 0);

  ZONE z;
  // The arguments are two edges: the width is 0 - (-12) = 12.
  z.Set(-12, 0);
  EXPECT_EQ(z.position, -12);
  EXPECT_EQ(z.width, 12);

  // Static because a member of a local class cannot use an automatic variable of the enclosing
  // function; reset by hand so that a repeated run starts from 0.
  static int deleted;
  deleted = 0;
  struct CountedImage : IMAGE {
    ~CountedImage() override { ++deleted; }
  };
  ITEMARRAY<GLYPH_BITMAP> bitmaps;
  GLYPH_BITMAP empty;
  EXPECT_EQ(empty.size, -1);
  empty.Release();
  EXPECT_EQ(empty.size, -1);
  GLYPH_BITMAP b;
  b.size = 12;
  b.image = new CountedImage;
  bitmaps.Append(&b, 1);
  EXPECT_EQ(FindGlyphBitmap(bitmaps, 12), 0);
  EXPECT_EQ(FindGlyphBitmap(bitmaps, 13), -1);
  // The image is released once, through the list's entry and not through b; the count of 1
  // confirms a single deletion.
  bitmaps.At(0)->Release();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(bitmaps.At(0)->size, -1);

  ITEMARRAY<HINTSTEP> program;
  EXPECT_EQ(program.entrySize, 6);
  HINTSTEP step;
  step.Set(255, 40);
  program.Append(&step, 1);
  // EXPECT_EQ takes its arguments by reference, and a reference cannot be bound to a packed field,
  // hence the copy.
  int32_t lastValue = program.Last()->value;  // packed: read by value
  EXPECT_EQ(lastValue, 40);

  MM_WEIGHTS w;
  w.masters = 3;
  w.CopyFrom(nullptr);
  EXPECT_EQ(w.masters, 3);
  TransformContext t;
  t.Init(-1, &w, 4, nullptr, 2, 9);
  EXPECT_EQ(t.scale.x, 100);
  EXPECT_TRUE(t.box.IsEmpty());
  EXPECT_TRUE(t.ibox.IsEmpty());
  NAMED_ENTRY e;
  EXPECT_EQ(e.index, -1);
}

TEST(NodeHelpers, SelectionCopiesComparisonsAndMasters) {
  NODE_BUFFER a;
  SHORTPOINT pairs[3] = {SHORTPOINT(30, 0), SHORTPOINT(10, 10), SHORTPOINT(20, 10)};
  a.Set(1, kNodeCubic | kNodeSelected, pairs);
  // The result is the flag's own bit, not 1, so compare it with zero and not with 1.
  EXPECT_EQ(a.Node()->IsSelected(), 0x400);
  EXPECT_EQ(a.Node()->IsEqualPoints(0, nullptr), 0);
  NODE_BUFFER copy;
  a.Node()->CopyTo(1, copy.bytes);
  EXPECT_EQ(copy.Node()->IsEqualPoints(3, a.Node()), 1);

  NODE_BUFFER doubled;
  doubled.Node()->DoubleMasters(1, a.Node());
  // Two header bytes plus 3 points * 2 masters * 4 bytes make 26.
  EXPECT_EQ(doubled.Node()->Size(2), 26);
  for (int p = 0; p < 3; ++p) {
    EXPECT_TRUE(doubled.Node()->Point(2, 0, p).IsEqual(pairs[p]));
    EXPECT_TRUE(doubled.Node()->Point(2, 1, p).IsEqual(pairs[p]));
  }
  // Interleaved: point 0 master 0, point 0 master 1, point 1 master 0 ...
  EXPECT_EQ(doubled.bytes[2 + 4 * 2], 10);

  doubled.Node()->OffsetMaster(2, 1, SHORTPOINT(5, 5));
  EXPECT_TRUE(doubled.Node()->Point(2, 1, 0).IsEqual(SHORTPOINT(35, 5)));
  SHORTPOINT out[3];
  MM_WEIGHTS half;
  half.masters = 2;
  half.x[0] = half.x[1] = half.y[0] = half.y[1] = 0.5;
  // Index -1 blends the masters by the weights: x is (30 + 35) / 2 and y is (0 + 5) / 2. An index
  // past the last master, as in the next call, yields zero points.
  doubled.Node()->GetMasterPoints(2, -1, out, &half);
  EXPECT_TRUE(out[0].IsEqual(SHORTPOINT(32, 2)));  // 32.5 and 2.5 round down
  doubled.Node()->GetMasterPoints(2, 5, out, nullptr);
  EXPECT_TRUE(out[0].IsEqual(SHORTPOINT()));
  doubled.Node()->CopyMasterToAll(2, 1);
  // Master 1 holds (20, 10) + (5, 5) for this point, and master 0 now has the same.
  EXPECT_TRUE(doubled.Node()->Point(2, 0, 2).IsEqual(SHORTPOINT(25, 15)));
}

// The tests below call only Emit and EndPoint, so the bodies of Split and EmitPart can stay empty
// in all three link classes.
class TestVectorLink : public VECTORLINK {
 public:
  using VECTORLINK::VECTORLINK;
  void Split(int, OVERLAP*) override {}
  void EmitPart(CONTOUR_ITERATOR*, const OVERLAP_CUT*) const override {}
};
class TestCurveLink : public CURVELINK {
 public:
  using CURVELINK::CURVELINK;
  void Split(int, OVERLAP*) override {}
  void EmitPart(CONTOUR_ITERATOR*, const OVERLAP_CUT*) const override {}
};
class TestSplineLink : public SPLINELINK {
 public:
  using SPLINELINK::SPLINELINK;
  void Split(int, OVERLAP*) override {}
  void EmitPart(CONTOUR_ITERATOR*, const OVERLAP_CUT*) const override {}
};

TEST(OverlapLinks, LinksEmitTheirPiecesHalved) {
  // The links are placed in the pool and not deleted one by one; all three fit in its first block.
  BLOCKPOOL pool;
  auto* v = new (pool) TestVectorLink(POINT(-3, 5), POINT(10, 20));
  auto* c = new (pool) TestCurveLink(CURVE(POINT(-3, 5), POINT(4, 4), POINT(8, 8), POINT(11, -11)));
  auto* s = new (pool) TestSplineLink(SHORTSPLINE(POINT(0, 0), POINT(4, 6), POINT(8, 0)), 1);
  test::RecordingVisitor sink;
  v->Emit(&sink);
  EXPECT_EQ(sink.log, "");  // not linked yet
  v->linked = c;
  v->Emit(&sink);
  c->Emit(&sink);
  s->Emit(&sink);
  // Vector and curve coordinates are halved with truncation toward zero: -3 becomes -1 and -11
  // becomes -5. The spline comes out with its coordinates unchanged. EndPoint below still gives
  // the unhalved points.
  EXPECT_EQ(sink.log,
            "LineSegment -1,2 5,10\n"
            "CurveTo -1,2 2,2 4,4 5,-5\n"
            "QuadTo 0,0 4,6 8,0 1\n");
  EXPECT_TRUE(v->EndPoint()->IsEqual(POINT(10, 20)));
  EXPECT_TRUE(c->EndPoint()->IsEqual(POINT(11, -11)));
  EXPECT_TRUE(s->EndPoint()->IsEqual(POINT(8, 0)));
  EXPECT_EQ(pool.blocks, 1);
}

TEST(OverlapLinks, PlainListsKeepEntryZeroEmpty) {
  PLAINARRAY<int64_t> list;
  list.Append(42);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(*list.Entry(1), 42);
  EXPECT_EQ(*list.Entry(0), 0);
  EXPECT_EQ(list.capacity, 1024);
  for (int i = 0; i < 1100; ++i) list.Append(i);
  // 1101 entries plus the unused entry 0 exceed 1024, so the capacity is now 2048. The count
  // leaves entry 0 out.
  EXPECT_EQ(list.capacity, 2048);
  EXPECT_EQ(*list.Entry(1101), 1099);
  list.Clear();
  EXPECT_EQ(list.data, nullptr);
  // The key is x * 65536 + (y + 32768): 65536 + 32768 = 0x18000. The shift of y makes negative
  // values sort below positive ones, so keys order points by x and then by y.
  EXPECT_EQ(PointKey(POINT(1, 0)), 0x18000u);
  EXPECT_EQ(PointKey(POINT(0, -32768)), 0u);

  // Keyed insertion keeps entries 1 .. count in key order, equal keys in arrival order.
  PLAINARRAY<KEYEDENTRY> keyed;
  int a = 0, b = 0, c = 0, d = 0;
  InsertByKey(keyed, POINT(5, 0), &a);
  InsertByKey(keyed, POINT(1, 0), &b);
  InsertByKey(keyed, POINT(5, 0), &c);
  InsertByKey(keyed, POINT(3, -2), &d);
  ASSERT_EQ(keyed.count, 4);
  EXPECT_EQ(keyed.data[0].value, nullptr) << "entry 0 stays empty";
  const void* order[] = {&b, &d, &a, &c};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(keyed.data[i + 1].value, order[i]) << i;
  EXPECT_TRUE(POINT(3, 4).IsAtLeast(POINT(3, 2)));
  EXPECT_TRUE(IBOX(0, 0, 10, 10).MinIsAtLeast(IBOX(0, 5, 3, 3)));
  EXPECT_EQ(SignDouble(-0.5), -1);
}

}  // namespace
}  // namespace fontlib
