#include "truetype/tt_glyph.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "tests/truetype/test_support.h"
#include "bytes/reader.h"
#include "bytes/writer.h"
#include "truetype/glyf_table.h"
#include "truetype/tt_export_iterator.h"
#include "truetype/header_tables.h"
#include "truetype/sfnt_file.h"

namespace truetype {
namespace {

using testing::BuildSfnt;
using testing::LoadFromBytes;
using testing::PutU16;
using testing::PutU32;
using testing::SaveToBytes;

std::vector<uint8_t> Serialized(TTGLYPH& g) {
  bytes::Writer w;
  g.Serialize(w);
  return w.bytes();
}

TTGLYPH Parsed(const std::vector<uint8_t>& bytes, int32_t* error = nullptr) {
  TTGLYPH g;
  bytes::Reader r(bytes.data(), bytes.size());
  g.Parse(r, false);
  if (error) *error = g.GetError();
  return g;
}

TTPoint Pt(int x, int y, bool on = true) {
  TTPoint p;
  TTNodeSet(p, static_cast<int16_t>(x), static_cast<int16_t>(y), on);
  return p;
}

// A font file of head, maxp, loca (long) and glyf holding the given glyph entries.
std::vector<uint8_t> FontWithEntries(const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> head(54, 0);
  head[51] = 1;  // indexToLocFormat: long
  head[18] = 0x04;  // unitsPerEm 1024
  std::vector<uint8_t> maxp;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, static_cast<uint16_t>(entries.size()));
  std::vector<uint8_t> loca, glyf;
  for (const auto& e : entries) {
    PutU32(loca, static_cast<uint32_t>(glyf.size()));
    glyf.insert(glyf.end(), e.begin(), e.end());
  }
  PutU32(loca, static_cast<uint32_t>(glyf.size()));
  return BuildSfnt({{"head", head}, {"maxp", maxp}, {"loca", loca}, {"glyf", glyf}});
}

std::vector<uint8_t> SimpleEntry(int16_t xMin, int16_t xMax) {
  std::vector<uint8_t> e;
  PutU16(e, 1);
  PutU16(e, static_cast<uint16_t>(xMin)), PutU16(e, 0), PutU16(e, static_cast<uint16_t>(xMax)), PutU16(e, 10);
  PutU16(e, 0);           // end point
  PutU16(e, 0);           // no instructions
  e.push_back(0x01 | 0x02 | 0x04 | 0x10 | 0x20);  // on curve, short positive deltas
  e.push_back(5);
  e.push_back(6);
  return e;
}

TEST(GlyphFlags, RunOf300EqualPointsIsSplitAt255) {
  TTGLYPH g(kGlyphSimple, 0, 0, 0, 0);
  std::vector<TTPoint> pts(300, Pt(0, 0));
  g.AddContour(pts.data(), 300);
  const auto bytes = Serialized(g);
  // 10 header bytes, one end point, the instruction length, then the flags.
  ASSERT_EQ(bytes.size(), 10u + 2 + 2 + 4);
  EXPECT_EQ(bytes[14], 0x39);
  EXPECT_EQ(bytes[15], 255);
  EXPECT_EQ(bytes[16], 0x39);
  EXPECT_EQ(bytes[17], 43);
  const TTGLYPH back = Parsed(bytes);
  EXPECT_EQ(back.GetPointCount(), 300);
}

TEST(GlyphFlags, PackingAndCoordinatesRoundTrip) {
  TTGLYPH g(kGlyphSimple, 0, 0, 0, 0);
  const TTPoint pts[] = {Pt(0, 0), Pt(300, 0), Pt(300, -5, false), Pt(-400, -5), Pt(-400, 1000), Pt(-399, 1000)};
  g.AddContour(pts, 3);
  g.AddContour(pts + 3, 3);
  const uint8_t code[] = {0xB0, 0x01};
  g.SetInstructions(code, 2);
  const TTGLYPH back = Parsed(Serialized(g));
  ASSERT_EQ(back.GetPointCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(back.points[i].x, pts[i].x) << i;
    EXPECT_EQ(back.points[i].y, pts[i].y) << i;
    EXPECT_EQ(back.points[i].flags & kOnCurve, pts[i].flags & kOnCurve) << i;
  }
  EXPECT_EQ(back.endPoints, (std::vector<uint16_t>{2, 5}));
  EXPECT_EQ(back.instructions, (std::vector<uint8_t>{0xB0, 0x01}));
}

TEST(GlyphFlags, ZeroContoursReadsAsASimpleGlyphWithoutPoints) {
  std::vector<uint8_t> e(10, 0);
  PutU16(e, 0);
  int32_t error = -1;
  const TTGLYPH g = Parsed(e, &error);
  EXPECT_EQ(error, kTTNoError);
  EXPECT_EQ(g.GetKind(), kGlyphSimple);
  EXPECT_EQ(g.GetPointCount(), 0);
}

// Each point keeps the flag byte it was read with: the points of a repeated run carry the
// repeat bit, except the run's last, and a run cut short by the point count keeps it throughout.
TEST(GlyphFlags, RepeatedFlagsAreStoredPerPoint) {
  std::vector<uint8_t> e;
  PutU16(e, 1);
  for (int i = 0; i < 4; ++i) PutU16(e, 0);
  PutU16(e, 6);  // seven points
  PutU16(e, 0);
  const uint8_t flags[] = {
      0x39, 2,  // on curve, x and y unchanged, repeated twice more: points 0 to 2
      0x09, 0,  // on curve, two-byte x and y, a repeat count of zero: point 3
      0x31,     // on curve, x and y unchanged: point 4
      0x38, 5,  // off curve, unchanged, repeated past the last point: points 5 and 6
  };
  e.insert(e.end(), std::begin(flags), std::end(flags));
  PutU16(e, 100);  // point 3's x
  PutU16(e, static_cast<uint16_t>(-200));  // point 3's y
  int32_t error = -1;
  const TTGLYPH g = Parsed(e, &error);
  ASSERT_EQ(error, kTTNoError);
  ASSERT_EQ(g.GetPointCount(), 7);
  const uint32_t expectedFlags[] = {0x39, 0x39, 0x31, 0x09, 0x31, 0x38, 0x38};
  const int16_t expectedX[] = {0, 0, 0, 100, 100, 100, 100};
  const int16_t expectedY[] = {0, 0, 0, -200, -200, -200, -200};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(g.points[i].flags, expectedFlags[i]) << i;
    EXPECT_EQ(g.points[i].x, expectedX[i]) << i;
    EXPECT_EQ(g.points[i].y, expectedY[i]) << i;
  }
}

TEST(GlyphFlags, MalformedSimpleGlyphs) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t error;
  };
  auto header = [](int16_t contours) {
    std::vector<uint8_t> e;
    PutU16(e, static_cast<uint16_t>(contours));
    for (int i = 0; i < 4; ++i) PutU16(e, 0);
    return e;
  };
  std::vector<Case> cases;
  {
    auto e = header(1);
    PutU16(e, 3), PutU16(e, 0);
    e.push_back(0x39), e.push_back(200);  // repeat far past the last point: stops at it
    cases.push_back({"repeat past the points", e, kTTNoError});
  }
  {
    auto e = header(1);
    PutU16(e, 3), PutU16(e, 0);
    e.push_back(0x01);  // flags for 1 of 4 points
    cases.push_back({"flags cut short", e, kTTReadFailure});
  }
  {
    auto e = header(1);
    PutU16(e, 0), PutU16(e, 500);
    cases.push_back({"instructions past the entry", e, kTTReadFailure});
  }
  for (size_t coordinateBytes : {3, 6, 7}) {
    auto e = header(1);
    PutU16(e, 1), PutU16(e, 0);
    e.push_back(0x01), e.push_back(0x01);  // two points, each with two-byte x and y
    e.insert(e.end(), coordinateBytes, 0);  // x and y need 8 bytes
    cases.push_back({"coordinates cut short", e, kTTReadFailure});
  }
  {
    auto e = header(2);
    PutU16(e, 5), PutU16(e, 2);
    cases.push_back({"contour ends going backwards", e, kTTInvalid});
  }
  {
    auto e = header(1);
    PutU16(e, 40000);
    cases.push_back({"too many points", e, kTTInvalid});
  }
  cases.push_back({"too many contours", header(16001), kTTInvalid});
  {
    std::vector<uint8_t> e;
    PutU16(e, 0), PutU16(e, 10), PutU16(e, 0), PutU16(e, 5), PutU16(e, 0);
    cases.push_back({"inverted box", e, kTTInvalid});
  }
  {
    auto e = header(-1);
    PutU16(e, kMoreComponents | kArgsAreXY), PutU16(e, 0), PutU16(e, 0);
    cases.push_back({"composite without a last component", e, kTTReadFailure});
  }
  for (const Case& c : cases) {
    int32_t error = -1;
    Parsed(c.bytes, &error);
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(GlyphComponents, FlagsFollowTheArgumentsAndTransform) {
  struct Case {
    int16_t a1, a2;
    bool offsets;
    int16_t xx, yy, xy, yx;
    uint32_t flags;
  } cases[] = {
      {-5, 7, true, 0x4000, 0x4000, 0, 0, kArgsAreXY},
      {200, 3, false, 0x4000, 0x4000, 0, 0, kArgsAreWords},
      {127, -128, true, 0x4000, 0x4000, 0, 0, kArgsAreXY | kArgsAreWords},
      {1, 2, true, 0x2000, 0x2000, 0, 0, kArgsAreXY | kHaveScale},
      {1, 2, true, 0x2000, 0x4000, 0, 0, kArgsAreXY | kHaveXYScale},
      {1, 2, true, 0x3000, 0x3000, 0x1000, 0, kArgsAreXY | kHaveTwoByTwo},
  };
  for (const Case& c : cases) {
    TTGLYPH g(kGlyphComposite, 0, 0, 0, 0);
    g.AddComponent(3, c.a1, c.a2, c.offsets, false, false, c.xx, c.yy, c.xy, c.yx);
    EXPECT_EQ(g.GetComponent(0).flags, c.flags) << c.a1 << "," << c.a2;
    const TTGLYPH back = Parsed(Serialized(g));
    ASSERT_EQ(back.GetComponentCount(), 1);
    const TTComponent& r = back.GetComponent(0);
    EXPECT_EQ(r.argument1, c.a1);
    EXPECT_EQ(r.argument2, c.a2);
    if (c.flags & (kHaveXYScale | kHaveTwoByTwo)) {
      EXPECT_EQ(r.xx, c.xx);
      EXPECT_EQ(r.yy, c.yy);
      EXPECT_EQ(r.xy, c.xy);
      EXPECT_EQ(r.yx, c.yx);
    }
    if (c.flags & kHaveScale) {
      EXPECT_EQ(r.scale, c.xx);
    }
  }
  TTGLYPH bytesArgs(kGlyphComposite, 0, 0, 0, 0);
  bytesArgs.AddComponent(3, -5, 7, true, false, false, 0x4000, 0x4000, 0, 0);
  const auto bytes = Serialized(bytesArgs);
  ASSERT_EQ(bytes.size(), 10u + 6);
  EXPECT_EQ(bytes[14], 0xFB);
  EXPECT_EQ(bytes[15], 0x07);
  EXPECT_EQ(&bytesArgs.GetComponent(5), &bytesArgs.spareComponent);
}

TEST(GlyphComponents, LastComponentCarriesTheInstructionsFlag) {
  TTGLYPH g(kGlyphComposite, 0, 0, 0, 0);
  g.AddComponent(1, 0, 0, true, false, false, 0x4000, 0x4000, 0, 0);
  g.AddComponent(2, 0, 0, true, false, true, 0x4000, 0x4000, 0, 0);
  const uint8_t code[] = {0x01};
  g.SetInstructions(code, 1);
  const TTGLYPH back = Parsed(Serialized(g));
  ASSERT_EQ(back.GetComponentCount(), 2);
  EXPECT_TRUE(back.GetComponent(0).flags & kMoreComponents);
  EXPECT_FALSE(back.GetComponent(0).flags & kHaveInstructions);
  EXPECT_EQ(back.GetComponent(1).flags & (kMoreComponents | kHaveInstructions | kUseMyMetrics),
            kHaveInstructions | kUseMyMetrics);
  EXPECT_EQ(back.instructions.size(), 1u);
}

class GlyfFont : public ::testing::Test {
 protected:
  void SetUp() override {
    glyf = font.GetGlyf();
    glyf->SetState(kTTChanged);
  }
  TTGLYPH* AddSquare(int x0, int y0, int size) {
    TTGLYPH* g = glyf->AddNewGlyph(kGlyphSimple, 0, 0, 0, 0);
    const TTPoint pts[] = {Pt(x0, y0), Pt(x0, y0 + size), Pt(x0 + size, y0 + size), Pt(x0 + size, y0)};
    g->AddContour(pts, 4);
    return g;
  }
  TTF font;
  glyfTABLE* glyf = nullptr;
};

TEST_F(GlyfFont, FlattenPlacesTransformsAndReversesMirroredComponents) {
  AddSquare(0, 0, 10);
  TTGLYPH* c = glyf->AddNewGlyph(kGlyphComposite, 0, 0, 0, 0);
  c->glyphIndex = 1;
  c->AddComponent(0, 100, 0, true, false, false, 0x4000, 0x4000, 0, 0);
  c->AddComponent(0, 0, 0, true, false, false, -0x4000, 0x4000, 0, 0);  // mirrored in x
  c->AddComponent(0, 2, 0, false, false, false, 0x4000, 0x4000, 0, 0);  // point 2 onto point 0
  std::vector<TTPoint> pts;
  std::vector<uint16_t> ends;
  c->Flatten(pts, ends);
  ASSERT_EQ(pts.size(), 12u);
  EXPECT_EQ(ends, (std::vector<uint16_t>{3, 7, 11}));
  EXPECT_EQ(pts[0].x, 100);
  // The mirrored copy is reversed: its first point is the old last point, mirrored.
  EXPECT_EQ(pts[4].x, -10);
  EXPECT_EQ(pts[4].y, 0);
  EXPECT_EQ(pts[7].x, 0);
  // Point 2 of the whole (110, 10) receives the third copy's point 0.
  EXPECT_EQ(pts[8].x, 110);
  EXPECT_EQ(pts[8].y, 10);
  c->ComputeBoundingBox();
  EXPECT_EQ(c->xMin, -10);
  EXPECT_EQ(c->xMax, 120);
  EXPECT_EQ(c->yMax, 20);
}

TEST_F(GlyfFont, ComponentCyclesAndSharedComponentsStayBounded) {
  TTGLYPH* a = glyf->AddNewGlyph(kGlyphComposite, 0, 0, 0, 0);
  TTGLYPH* b = glyf->AddNewGlyph(kGlyphComposite, 0, 0, 0, 0);
  a->glyphIndex = 0, b->glyphIndex = 1;
  a->AddComponent(1, 0, 0, true, false, false, 0x4000, 0x4000, 0, 0);
  b->AddComponent(0, 0, 0, true, false, false, 0x4000, 0x4000, 0, 0);
  std::vector<TTPoint> pts;
  std::vector<uint16_t> ends;
  a->Flatten(pts, ends);
  EXPECT_TRUE(pts.empty());
  EXPECT_LE(glyf->ComponentDepth(0), kMaxComponentDepth + 1);
  EXPECT_EQ(glyf->TotalPoints(0), 0);

  // Forty levels, each using the level below it forty times: the work must stay bounded.
  TTF deep;
  glyfTABLE* g = deep.GetGlyf();
  TTGLYPH* leaf = g->AddNewGlyph(kGlyphSimple, 0, 0, 0, 0);
  const TTPoint p = Pt(1, 1);
  leaf->AddContour(&p, 1);
  for (int level = 1; level <= 40; ++level) {
    TTGLYPH* c = g->AddNewGlyph(kGlyphComposite, 0, 0, 0, 0);
    c->glyphIndex = static_cast<uint16_t>(level);
    for (int k = 0; k < 40; ++k) c->AddComponent(static_cast<uint16_t>(level - 1), 0, 0, true, false, false, 0x4000, 0x4000, 0, 0);
  }
  const auto start = std::chrono::steady_clock::now();
  g->GetGlyph(40)->Flatten(pts, ends);
  EXPECT_LE(pts.size(), static_cast<size_t>(kMaxFlattenedPoints));
  EXPECT_EQ(g->TotalPoints(12), 0xFFFF);
  EXPECT_EQ(g->ComponentDepth(12), 12);
  EXPECT_EQ(g->TotalPoints(40), 0);  // nested too deep: ignored
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(GlyfFont, EditingKeepsContourEndsInStep) {
  TTGLYPH* g = AddSquare(0, 0, 10);
  const TTPoint more[] = {Pt(50, 50), Pt(60, 50), Pt(60, 60)};
  g->AddContour(more, 3);
  EXPECT_EQ(g->endPoints, (std::vector<uint16_t>{3, 6}));
  g->InsertPoint(2, 5, 5);
  EXPECT_EQ(g->endPoints, (std::vector<uint16_t>{4, 7}));
  g->DeletePoint(0);
  EXPECT_EQ(g->endPoints, (std::vector<uint16_t>{3, 6}));
  g->InsertPoints(more, 2, 1);
  EXPECT_EQ(g->endPoints, (std::vector<uint16_t>{3, 8}));
  EXPECT_EQ(g->points[4].x, 50);
  g->DeleteContour(0);
  EXPECT_EQ(g->endPoints, (std::vector<uint16_t>{4}));
  EXPECT_EQ(g->GetPointCount(), 5);
  g->SetEndPoints(nullptr, 0);
  EXPECT_EQ(g->GetError(), kTTInvalid);
}

TEST_F(GlyfFont, LocaFormatFollowsTheEndOfTheGlyphData) {
  struct Case {
    uint32_t end;
    int16_t format;
    size_t bytes;
  } cases[] = {{0x1FFFC, 0, 6}, {0x20000, 1, 12}};
  for (const Case& c : cases) {
    TTF f;
    f.GetGlyf()->CreateGlyphs(2);
    f.GetGlyph(0)->glyfLength = c.end;
    f.GetGlyph(1)->glyfOffset = c.end;  // empty glyph: same entry as the previous one
    TTF_FILE_RAM out(64);
    f.GetLoca()->SaveTo(&out);
    EXPECT_EQ(f.GetHead()->indexToLocFormat, c.format);
    ASSERT_EQ(static_cast<size_t>(out.GetLength()), c.bytes);
    bytes::Reader r(out.GetBuffer(), c.bytes);
    if (c.format == 0) {
      EXPECT_EQ(r.U16(), 0);
      EXPECT_EQ(r.U16() * 2u, c.end);
      EXPECT_EQ(r.U16() * 2u, c.end);
    } else {
      EXPECT_EQ(r.U32(), 0u);
      EXPECT_EQ(r.U32(), c.end);
      EXPECT_EQ(r.U32(), c.end);
    }
  }
}

TEST_F(GlyfFont, GlyphsRoundTripThroughAFontInBothReadingModes) {
  AddSquare(10, 0, 100)->advanceWidth = 200;
  glyf->AddNewGlyph(kGlyphEmpty, 0, 0, 0, 0);
  TTGLYPH* c = glyf->AddNewGlyph(kGlyphComposite, 0, 0, 0, 0);
  c->AddComponent(0, 300, -20, true, true, false, 0x4000, 0x4000, 0, 0);
  const auto bytes = SaveToBytes(font);
  ASSERT_EQ(font.GetError(), kTTNoError);
  EXPECT_EQ(font.GetGlyph(1)->glyfLength, 0u);
  EXPECT_EQ(font.GetGlyph(1)->glyfOffset, font.GetGlyph(0)->glyfLength);
  for (uint32_t flags : {0u, kLoadGlyphHeadersOnly}) {
    auto f = LoadFromBytes(bytes, flags);
    ASSERT_EQ(f.font->GetError(), kTTNoError);
    ASSERT_EQ(f.font->GetGlyphCount(), 3);
    TTGLYPH* square = f.font->GetGlyph(0);
    EXPECT_EQ(square->resident, flags ? 0 : 1);
    EXPECT_EQ(square->xMin, 10);
    EXPECT_EQ(square->xMax, 110);
    {
      // A copy of a glyph left in the file carries its outline; the source stays unloaded.
      std::unique_ptr<TTObject> copy(square->Clone());
      EXPECT_EQ(dynamic_cast<TTGLYPH*>(copy.get())->GetPointCount(), 4);
      EXPECT_EQ(square->loaded, flags ? 0 : 1);
    }
    square->LoadOnDemand(true);
    ASSERT_EQ(square->GetPointCount(), 4);
    EXPECT_EQ(square->points[2].y, 100);
    EXPECT_EQ(square->unitsPerEm, 2048);
    EXPECT_EQ(f.font->GetGlyph(1)->GetKind(), kGlyphEmpty);
    TTGLYPH* comp = f.font->GetGlyph(2);
    EXPECT_EQ(comp->GetKind(), kGlyphComposite);
    EXPECT_EQ(comp->xMin, 310);
    EXPECT_EQ(comp->yMin, -20);
    // Written back, the glyph data stays the same.
    EXPECT_EQ(SaveToBytes(*f.font).size(), bytes.size());
    std::unique_ptr<TTObject> copy(comp->Clone());
    EXPECT_EQ(dynamic_cast<TTGLYPH*>(copy.get())->GetComponentCount(), 1);
  }
}

TEST_F(GlyfFont, ComponentPlacementsNeedSimpleParts) {
  AddSquare(0, 0, 10);
  TTGLYPH* c = glyf->AddNewGlyph(kGlyphComposite, 0, 0, 0, 0);
  c->AddComponent(0, 30, 40, true, false, false, 0x2000, 0x2000, 0, 0);
  c->AddComponent(0, 0, 0, true, false, false, 0x4000, -0x4000, 0, 0);
  std::vector<TTComponentPlacement> placements;
  ASSERT_EQ(c->GetComponentPlacements(placements), 1);
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_EQ(placements[0].xScale, 0x2000);
  EXPECT_EQ(placements[0].dx, 30);
  EXPECT_EQ(placements[0].dy, 40);
  EXPECT_EQ(placements[1].yScale, -0x4000);
  TTGLYPH* nested = glyf->AddNewGlyph(kGlyphComposite, 0, 0, 0, 0);
  nested->AddComponent(1, 0, 0, true, false, false, 0x4000, 0x4000, 0, 0);
  EXPECT_EQ(nested->GetComponentPlacements(placements), 0);
  TTGLYPH* skewed = glyf->AddNewGlyph(kGlyphComposite, 0, 0, 0, 0);
  skewed->AddComponent(0, 0, 0, true, false, false, 0x4000, 0x4000, 0x1000, 0);
  EXPECT_EQ(skewed->GetComponentPlacements(placements), 0);
}

TEST_F(GlyfFont, ExportedContoursHalveQuadraticsKeepCurveEndsAndDropLonePoints) {
  using fontlib::POINT;
  TTGLYPH* g = glyf->AddNewGlyph(kGlyphSimple, 0, 0, 0, 0);
  TT_EXPORT_ITERATOR walker(g);
  walker.Begin();
  walker.MoveTo(POINT(5, 5), 0);  // a move alone: no contour
  walker.Close();
  // Quadratics arrive doubled and are halved toward zero; a cubic leaves its end point; the
  // closing line back to the start writes the start once.
  walker.MoveTo(POINT(0, 0), 0);
  walker.QuadTo(fontlib::SHORTSPLINE(POINT(0, 0), POINT(101, -7), POINT(201, -9)), 1);
  walker.QuadTo(fontlib::SHORTSPLINE(POINT(201, -9), POINT(-101, 7), POINT(300, 300)), 0);
  walker.CurveTo(fontlib::CURVE(POINT(150, 150), POINT(160, 160), POINT(170, 170), POINT(400, 0)));
  walker.LineTo(POINT(0, 0));
  walker.Close();
  walker.End();
  ASSERT_EQ(g->GetContourCount(), 1);
  const std::vector<std::array<int, 3>> expected = {{0, 0, 1}, {50, -3, 0}, {100, -4, 1}, {-50, 3, 0}, {400, 0, 1}};
  ASSERT_EQ(g->points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(g->points[i].x, expected[i][0]) << i;
    EXPECT_EQ(g->points[i].y, expected[i][1]) << i;
    EXPECT_EQ(int(g->points[i].flags & kOnCurve), expected[i][2]) << i;
  }
}

// A save measures every glyph's box, unless the caller has just measured them and says so:
// then that one save writes the boxes as they are.
TEST_F(GlyfFont, SavesMeasureBoxesUnlessMarkedCurrentForOneSave) {
  TTGLYPH* g = AddSquare(0, 0, 10);
  SaveToBytes(font);
  EXPECT_EQ(g->xMax, 10);
  EXPECT_FALSE(glyf->BoxesCurrent());
  g->points[2].x = g->points[3].x = 30;
  glyf->MarkBoxesCurrent();
  SaveToBytes(font);
  EXPECT_EQ(g->xMax, 10) << "a save right after a measure measures again";
  EXPECT_FALSE(glyf->BoxesCurrent());
  SaveToBytes(font);
  EXPECT_EQ(g->xMax, 30);
  EXPECT_EQ(g->lsb, 0);
}

TEST_F(GlyfFont, ScaledPointsStartAtTheSideBearingAndRoundHalvesAway) {
  TTGLYPH* g = glyf->AddNewGlyph(kGlyphSimple, 0, 0, 0, 0);
  const TTPoint pts[] = {Pt(100, -3), Pt(101, 5, false)};
  g->AddContour(pts, 2);
  g->ComputeBoundingBox();
  g->lsb = 20;
  g->unitsPerEm = 2000;
  TTPoint out[2];
  EXPECT_EQ(g->GetScaledPoints(out, 1, 1000), 0);  // too little room
  ASSERT_EQ(g->GetScaledPoints(out, 2, 1000), 2);
  EXPECT_EQ(out[0].x, 10);
  EXPECT_EQ(out[1].x, 11);   // 10.5 rounds away from zero
  EXPECT_EQ(out[0].y, -2);   // -1.5 too
  EXPECT_EQ(out[1].flags & kOnCurve, 0u);
  SetTargetUnitsPerEm(2000);
  ASSERT_EQ(g->GetScaledPoints(out, 2), 2);
  EXPECT_EQ(out[1].x, 21);
  SetTargetUnitsPerEm(0);
}

TEST(GlyphHelpers, DefaultElementsAndWalkerMoveTo) {
  TTPoint node = Pt(5, 5);
  InitPointNode(node);
  EXPECT_EQ(node.flags, 0xFFFFFFFFu);
  EXPECT_EQ(node.x, 0);
  TTPointRecord record{3, 4, 0, 9};
  InitPointRecord(record);
  EXPECT_EQ(record.first, 1);
  EXPECT_EQ(record.second, 0);
  EXPECT_EQ(record.x, 0);
  struct Recorder : TTPointTarget {
    void FirstPoint(int32_t x, int32_t y, bool on) override { got = {x, y, on ? 1 : 0}; }
    std::array<int32_t, 3> got{};
  } target;
  TTPathWalker walker;
  walker.target = &target;
  PathWalkerMoveTo(walker, 7, -8, false);
  EXPECT_TRUE(walker.contourOpen);
  EXPECT_EQ(walker.startX, 7);
  EXPECT_EQ(walker.currentY, -8);
  EXPECT_EQ(target.got, (std::array<int32_t, 3>{7, -8, 0}));
  TTComponent c;
  c.xx = 5, c.xy = 6;
  SetIdentityTransform(c);
  EXPECT_EQ(c.xx, 0x4000);
  EXPECT_EQ(c.xy, 0);
}

// The name record is part of the glyph: a new or reset glyph is the unnamed "null", and a
// copy's name (short or long) is its own to change.
TEST(GlyphNames, EveryGlyphOwnsItsNameRecord) {
  TTGLYPH fresh;
  ASSERT_NE(fresh.GetNameRecord(), nullptr);
  EXPECT_TRUE(fresh.GetNameRecord()->IsUnnamed());
  EXPECT_STREQ(fresh.GetName(), "null");
  EXPECT_EQ(fresh.GetNameIndex(), -1);
  EXPECT_TRUE(fresh.HasCustomName());
  EXPECT_FALSE(fresh.GetNameRecord()->IsStoredApart());

  struct Case {
    const char* name;
    bool storedApart;
  };
  for (const Case& c : {Case{"a.sc", false}, Case{"uniFB01.alternate_long", true}}) {
    TTGLYPH original;
    original.SetName(c.name);
    TTGLYPH copy(original);
    std::unique_ptr<TTObject> clone(original.Clone());
    auto* cloned = dynamic_cast<TTGLYPH*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    original.SetName("renamed");
    for (const TTGLYPH* g : {static_cast<const TTGLYPH*>(&copy), static_cast<const TTGLYPH*>(cloned)}) {
      EXPECT_STREQ(g->GetName(), c.name);
      EXPECT_FALSE(g->GetNameRecord()->IsUnnamed());
      EXPECT_EQ(g->GetNameRecord()->IsStoredApart(), c.storedApart);
    }
    copy.SetNameIndex(3);
    EXPECT_STREQ(copy.GetName(), "space");
    EXPECT_STREQ(original.GetName(), "renamed");
    original.Reset();
    EXPECT_TRUE(original.GetNameRecord()->IsUnnamed());
    EXPECT_STREQ(original.GetName(), "null");
    EXPECT_STREQ(cloned->GetName(), c.name);
  }
}

// A glyph entry that cannot be parsed is read as an empty glyph and listed; the glyphs after
// it are read as they are, and the font notes the repair.
TEST(GlyfReading, DamagedEntriesAreReadEmptyAndListed) {
  auto f = LoadFromBytes(FontWithEntries({SimpleEntry(0, 10), SimpleEntry(20, 10), SimpleEntry(0, 10)}));
  EXPECT_EQ(f.font->GetError(), kTTNoError);
  EXPECT_EQ(f.font->GetDamage(), kTTDamageGlyphData);
  EXPECT_EQ(f.font->GetGlyf()->DamagedGlyphs(), std::vector<int32_t>{1}) << "its box is inverted";
  EXPECT_EQ(f.font->GetGlyph(0)->GetPointCount(), 1);
  EXPECT_EQ(f.font->GetGlyph(1)->GetKind(), kGlyphEmpty);
  EXPECT_EQ(f.font->GetGlyph(1)->GetPointCount(), 0);
  EXPECT_EQ(f.font->GetGlyph(2)->GetPointCount(), 1);

  auto file = FontWithEntries({SimpleEntry(0, 10), SimpleEntry(0, 10)});
  auto good = LoadFromBytes(file);
  ASSERT_EQ(good.font->GetError(), kTTNoError);
  EXPECT_EQ(good.font->GetGlyph(0)->points[0].x, 5);
  EXPECT_EQ(good.font->GetGlyph(0)->unitsPerEm, 1024);
  EXPECT_TRUE(good.font->GetGlyf()->DamagedGlyphs().empty());
  // Make loca claim a first glyph far longer than the table.
  TTF_TABLE* loca = good.font->GetLoca();
  const uint32_t at = loca->GetDirectoryOffset() + 4;
  file[at] = 0x00, file[at + 1] = 0x01, file[at + 2] = 0x00, file[at + 3] = 0x00;
  auto g = LoadFromBytes(file);
  EXPECT_EQ(g.font->GetError(), kTTNoError);
  EXPECT_EQ(g.font->GetGlyf()->DamagedGlyphs(), std::vector<int32_t>{0}) << "its entry lies outside the table";
  EXPECT_NE(g.font->DescribeDamage().find("glyph outlines that could not be read"), std::string::npos);
}

}  // namespace
}  // namespace truetype
