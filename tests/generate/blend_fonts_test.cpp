// Blend Fonts: points, widths and kerning at amounts inside and outside the two sources, the
// log of characters that do not match, new and selected destinations, and the links between
// the three fonts.
#include <gtest/gtest.h>

#include <algorithm>

#include "generate/blend_fonts.h"
#include "generate/outline_compatibility.h"
#include "model/document/font_document.h"
#include "model/document/kerning.h"
#include "tests/generate/generate_fixture.h"

namespace generate {
namespace {

using testing::U;

class BlendFontsTest : public testing::GenerationLogTest {
 protected:
  void SetUp() override {
    GenerationLogTest::SetUp();
    InstallFontDocumentMethods();
    light_ = DocumentFont("Light");
    bold_ = DocumentFont("Bold");
    // 'a' matches in both; 'b' has one box in the light font and two in the bold one; 'c' is a
    // triangle against a box; 'd' is only in the light font.
    Glyph(light_, 'a', 500, 0, 0, 100, 100);
    Glyph(bold_, 'a', 700, 20, 0, 200, 300);
    Glyph(light_, 'b', 400, 0, 0, 50, 50);
    Glyph(bold_, 'b', 400, 0, 0, 50, 50);
    Glyph(bold_, 'b', 400, 60, 0, 90, 50);
    Glyph(light_, 'c', 400, 0, 0, 50, 50);
    Triangle(bold_, 'c');
    Glyph(light_, 'd', 300, 0, 0, 10, 10);
    Kern(light_, 'a', 'b', -20);
    Kern(bold_, 'a', 'b', -60);
    Kern(light_, 'b', 'a', 10);  // the bold font has no such pair
  }
  void TearDown() override {
    for (ObjRef d : documents_) SendFree(d);
    GenerationLogTest::TearDown();
  }
  ObjRef DocumentFont(const char* name) {
    const ObjRef document = NewDoc(kClassQlmDoc, kNullObject);
    documents_.push_back(document);
    const ObjRef font = TagObject(document, kTagFont);
    PutObject(font, kTagName, kTagHandOver, NewMString(kClassMString, name));
    PutObject(font, kTagEncoding, kTagHandOver, CloneEncodingVector(kLatinSlot));
    return font;
  }
  void Triangle(ObjRef font, int32_t code) {
    const ObjRef c = Glyph(font, code, 400, 0, 0, 0, 0);
    const ObjRef p = ObjectNew(kClassCubicPath);
    PathMoveto(p, 0, 0);
    PathLineto(p, U(25), U(50));
    PathLineto(p, U(50), 0);
    PathClose(p);
    MListInsLast(CompPathList(TagObject(c, kTagPath)), p);
  }
  void Kern(ObjRef font, int32_t left, int32_t right, double amount) {
    if (TagObjectIfKnown(font, kTagKernPairs) == kNullObject) PutObject(font, kTagKernPairs, kTagHandOver, NewKerning());
    PutPair(TagObject(font, kTagKernPairs), left, right, U(amount));
  }
  BlendRun Run(ObjRef destination, double amount, bool new_destination = false) {
    BlendRun run;
    run.settings.amount = U(amount);
    run.settings.insert_points = 0;
    run.first = light_;
    run.second = bold_;
    run.destination = destination;
    run.new_destination = new_destination;
    return run;
  }
  // The on-curve points of the character's first subpath.
  std::vector<std::pair<double, double>> Points(ObjRef font, int32_t code) {
    std::vector<std::pair<double, double>> out;
    const ObjRef c = FontGetChar(font, code, nullptr, false);
    if (c == kNullObject) return out;
    const ObjRef p = MListAt(CompPathList(TagObject(c, kTagPath)), 0);
    for (int32_t i = 0; p != kNullObject && i < PathCountTriples(p); ++i) {
      PathTriple t;
      PathGetTriple(p, i, t);
      out.emplace_back(t.on.x / 65536.0, t.on.y / 65536.0);
    }
    return out;
  }
  double Width(ObjRef font, int32_t code) {
    const ObjRef c = FontGetChar(font, code, nullptr, false);
    return c != kNullObject ? TagReal(c, kTagWidth) / 65536.0 : -1;
  }
  double Kerning(ObjRef font, int32_t left, int32_t right) {
    const ObjRef pairs = TagObjectIfKnown(font, kTagKernPairs);
    return pairs != kNullObject ? GetPair(pairs, left, right) / 65536.0 : 0;
  }
  ObjRef light_ = kNullObject, bold_ = kNullObject;
  std::vector<ObjRef> documents_;
};

TEST_F(BlendFontsTest, PointsWidthsAndKerningFollowTheAmount) {
  const struct {
    double amount;
    double right, top, width, kern_ab, kern_ba;
  } kCases[] = {
      {0, 100, 100, 500, -20, 10},   {50, 150, 200, 600, -40, 5},     {100, 200, 300, 700, -60, 0},
      {-100, 0, -100, 300, 20, 20},  {200, 300, 500, 900, -100, -10},
  };
  for (const auto& c : kCases) {
    const ObjRef destination = DocumentFont("Blend");
    BlendRun run = Run(destination, c.amount);
    BlendFontGlyphs(run, {}, nullptr, nullptr);
    // The light box (0, 0)-(100, 100) moves towards the bold box (20, 0)-(200, 300) corner by
    // corner.
    auto blended = Points(destination, 'a');
    std::sort(blended.begin(), blended.end());
    const double left = 20 * c.amount / 100;
    std::vector<std::pair<double, double>> expected = {{left, 0}, {left, c.top}, {c.right, 0}, {c.right, c.top}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(blended, expected) << c.amount;
    EXPECT_DOUBLE_EQ(Width(destination, 'a'), c.width) << c.amount;
    EXPECT_DOUBLE_EQ(Kerning(destination, 'a', 'b'), c.kern_ab) << c.amount;
    EXPECT_DOUBLE_EQ(Kerning(destination, 'b', 'a'), c.kern_ba) << c.amount;
    // 'd' has no counterpart in the bold font and is not made.
    EXPECT_EQ(FontGetChar(destination, 'd', nullptr, false), kNullObject);
  }
}

TEST_F(BlendFontsTest, CharactersThatDoNotMatchAreLoggedUnderOneHeader) {
  const ObjRef destination = DocumentFont("Blend");
  BlendRun run = Run(destination, 50);
  BlendFontGlyphs(run, {}, nullptr, nullptr);
  EXPECT_EQ(run.first_error, kErrDifferentPathCount);
  EXPECT_EQ(run.blended, 3);
  const std::string log = LogText();
  const std::string header = "**** Interpolation Errors from (1) Light and (2) Bold ****\n";
  ASSERT_NE(log.find(header), std::string::npos) << log;
  EXPECT_EQ(log.find(header), log.rfind(header));
  EXPECT_NE(log.find("98\t\t\t\t\t98\t\t\t\t\t\t\tdifferent # of paths\n"), std::string::npos) << log;
  EXPECT_NE(log.find("99\t\t\t\t\t99\t\t\t\t\t1\t\tdifferent # of points\n"), std::string::npos) << log;
  // The sources are left as they were, their documents unchanged.
  EXPECT_EQ(Points(bold_, 'c').size(), 3u);
  EXPECT_FALSE(DocIsDirty(TagObject(light_, kTagDocument)));
  // With point insertion the triangle matches the box.
  const ObjRef again = DocumentFont("Blend 2");
  BlendRun inserting = Run(again, 50);
  inserting.settings.insert_points = 1;
  BlendFontGlyphs(inserting, {}, nullptr, nullptr);
  EXPECT_EQ(Points(again, 'c').size(), 4u);
  EXPECT_EQ(Points(bold_, 'c').size(), 3u);
}

TEST_F(BlendFontsTest, ANewDestinationHoldsOnlyBlendedGlyphsInTheShorterEncoding) {
  const ObjRef destination = DocumentFont("New");
  Glyph(destination, 'z', 100, 0, 0, 10, 10);
  PutObject(bold_, kTagEncoding, kTagHandOver, NewPSArray(128));
  EncodingVectorPut(TagObject(bold_, kTagEncoding), 'a', FindMName(kClassMName, "a"));
  EncodingVectorPut(TagObject(bold_, kTagEncoding), 'b', FindMName(kClassMName, "b"));
  EncodingVectorPut(TagObject(bold_, kTagEncoding), 'c', FindMName(kClassMName, "c"));
  BlendRun run = Run(destination, 50, true);
  BlendFontGlyphs(run, {}, nullptr, nullptr);
  EXPECT_EQ(EncodingVectorLength(TagObject(destination, kTagEncoding)), 128);
  EXPECT_EQ(TagLong(destination, kTagMaxChars), 128);
  EXPECT_EQ(FontGetChar(destination, 'z', nullptr, false), kNullObject);
  EXPECT_DOUBLE_EQ(Width(destination, 'a'), 600);
}

TEST_F(BlendFontsTest, OnlyTheSelectedGlyphsOfAnExistingDestinationChange) {
  const ObjRef destination = DocumentFont("Selected");
  Glyph(destination, 'a', 111, 0, 0, 10, 10);
  Glyph(destination, 'b', 222, 0, 0, 10, 10);
  Glyph(destination, 'q', 333, 0, 0, 10, 10);  // no source has it
  BlendRun run = Run(destination, 50);
  run.settings.glyphs = kBlendSelectedGlyphs;
  BlendFontGlyphs(run, {'b', 'q'}, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(Width(destination, 'a'), 111);
  EXPECT_DOUBLE_EQ(Width(destination, 'q'), 333);
  EXPECT_EQ(run.first_error, kErrDifferentPathCount);  // 'b' does not match and stays
  EXPECT_DOUBLE_EQ(Width(destination, 'b'), 222);
}

TEST_F(BlendFontsTest, LinksAreRecordedOnceAndGoWithAnyOfTheirFonts) {
  const ObjRef destination = DocumentFont("Blend");
  EXPECT_FALSE(HasInterpolationLink(destination, light_, bold_));
  RecordInterpolationLink(destination, light_, bold_);
  EXPECT_TRUE(HasInterpolationLink(destination, light_, bold_));
  const ObjRef links = TagObject(TagObject(bold_, kTagDocument), 29);
  ASSERT_NE(links, kNullObject);
  EXPECT_EQ(MListAt(MListAt(links, 0), 0), destination);
  EXPECT_TRUE(RemoveInterpolationLinks(bold_));
  for (ObjRef font : {destination, light_, bold_}) {
    EXPECT_EQ(TagObjectIfKnown(TagObject(font, kTagDocument), 29), kNullObject);
  }
  EXPECT_FALSE(RemoveInterpolationLinks(bold_));
}

}  // namespace
}  // namespace generate
