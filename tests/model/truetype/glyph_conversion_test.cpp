// Characters to glyphs and back: simple glyphs from outlines, the characters that give no
// glyph or an empty one, contours read back from quadratic points, the side bearing shift,
// composite elements from components, and the resolving pass over written glyph data.
#include "model/truetype/glyph_conversion.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "model/truetype/composite_glyphs.h"
#include "model/truetype/glyph_instructions.h"
#include "model/truetype/glyph_objects.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "tests/model/truetype/truetype_test_support.h"
#include "runtime/io/memory_streams.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"
#include "tests/model/truetype/path_test_support.h"

namespace {

// Characters are turned into simple or composite glyphs and back, and written composites are
// resolved against a glyph stream. The fixture shares one font and one context among the steps of
// a test; conversions take their options from the context and leave results such as the current
// glyph in it. Characters collected in characters_ are freed in TearDown, before the font they
// were made with is released. Glyphs and programs belong to the test that asked for them. With an
// em of 1000, one path unit is one glyph unit in these tests.
class GlyphConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    context_.font = font_;
  }
  void TearDown() override {
    for (ObjRef c : characters_) SendFree(c);
    Release(font_);
  }

  // Appends the paths in the order given, which later decides the order of composite elements. The
  // character is queued for TearDown, so a test must not free it as well.
  ObjRef Character(int32_t number, std::initializer_list<ObjRef> paths) {
    const ObjRef c = NewChar(kClassOutlineCharacter, number, font_);
    for (ObjRef p : paths) MListInsLast(CompPathList(TagObject(c, kTagPath)), p);
    characters_.push_back(c);
    return c;
  }

  EmUnitScope units_{U(1000), U(1000)};
  ObjRef font_ = kNullObject;
  TrueTypeGlyphContext context_;
  std::vector<ObjRef> characters_;
};

std::vector<GlyphPointRecord> PointsOf(ObjRef glyph) { return BasicGlyphRecord(glyph).points; }

ObjRef Square(double left, double bottom, double size) {
  return PolygonPath({{left, bottom}, {left, bottom + size}, {left + size, bottom + size}, {left + size, bottom}});
}

TEST_F(GlyphConversion, SquareBecomesFourOnCurvePointsWithItsBox) {
  const ObjRef ch = Character(65, {Square(10, 0, 100)});
  // The option bit adds a program and must leave the points and the box alone, so the same
  // expectations hold in both rounds.
  for (uint32_t options : {0u, 1u}) {
    context_.option_flags = options;
    const ObjRef glyph = CharToBasicGlyph(ch, context_);
    ASSERT_NE(glyph, kNullObject);
    EXPECT_EQ(GetGlyphInfo(glyph), (GlyphInfo{1, 10, 0, 110, 100}));
    const std::vector<GlyphPointRecord> points = PointsOf(glyph);
    ASSERT_EQ(points.size(), 4u);
    for (const GlyphPointRecord& p : points) EXPECT_EQ(p.flags & 1, 1);
    EXPECT_EQ(GlyphInstructionsOf(glyph) != kNullObject, options == 1);
    // The context remembers the glyph just made, but the caller still has to free it.
    EXPECT_EQ(context_.current_glyph, glyph);
    SendFree(glyph);
  }
  EXPECT_EQ(PathCountTriples(MListAt(CompPathList(TagObject(ch, kTagPath)), 0)), 4) << "the character is untouched";
}

TEST_F(GlyphConversion, CharactersWithoutOutlinesGiveNoSimpleGlyph) {
  context_.space_character = 32;
  // An empty character gives no glyph when its number is the space character's. The same empty
  // outline under number 33 gives a glyph object with zero contours and a zero box.
  context_.character_number = 32;
  EXPECT_EQ(CharToBasicGlyph(Character(32, {}), context_), kNullObject);
  context_.character_number = 33;
  const ObjRef empty = CharToBasicGlyph(Character(33, {}), context_);
  ASSERT_NE(empty, kNullObject);
  EXPECT_EQ(GetGlyphInfo(empty), GlyphInfo{});
  SendFree(empty);
  const ObjRef components = Character(34, {NewCharComp(font_, IdentityXform, 65)});
  EXPECT_EQ(CharToBasicGlyph(components, context_), kNullObject);
  // a single point gives no contour worth a program
  const ObjRef dot = ObjectNew(kClassCubicPath);
  PathMoveto(dot, U(5), U(5));
  PathCleanup(dot);
  context_.option_flags = 1;
  const ObjRef collapsed = CharToBasicGlyph(Character(35, {dot}), context_);
  // Both outcomes are accepted for a single point: no glyph, or a glyph without contours. What is
  // fixed is that no contour and no program comes out of it.
  if (collapsed != kNullObject) {
    EXPECT_EQ(GetGlyphInfo(collapsed).contours, 0);
    EXPECT_EQ(GlyphInstructionsOf(collapsed), kNullObject);
    SendFree(collapsed);
  }
}

// The contour count is taken from the end points, where each entry is the index of a contour's
// last point. The caller frees the glyph.
ObjRef GlyphOf(std::vector<GlyphPointRecord> points, std::vector<uint16_t> ends) {
  SimpleGlyphRecord record;
  record.info.contours = static_cast<int16_t>(ends.size());
  record.points = std::move(points);
  record.end_points = std::move(ends);
  return BasicGlyphFromRecord(record);
}

// The first point is a control point and so is the last, its neighbour around the contour. The
// curve therefore passes through the middle of (0, 100) and (0, 0), and the path has to start at
// (0, 50), a point that is not stored in the glyph.
TEST_F(GlyphConversion, ContourBetweenTwoControlsStartsAtTheirMidpoint) {
  const ObjRef glyph = GlyphOf({{0, 0, 0}, {1, 100, 0}, {0, 100, 100}, {0, 0, 100}}, {3});
  const ObjRef ch = BasicGlyphToChar(glyph, context_);
  characters_.push_back(ch);
  const ObjRef list = CompPathList(TagObject(ch, kTagPath));
  ASSERT_EQ(MListSize(list), 1);
  const std::vector<PathTriple> t = Triples(MListAt(list, 0));
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0].on.x, 0);
  EXPECT_EQ(t[0].on.y, U(50));
  EXPECT_TRUE(PathIsClosed(MListAt(list, 0)));
  SendFree(glyph);
}

TEST_F(GlyphConversion, SideBearingShiftsOnlyBeyondHalfAUnit) {
  const ObjRef glyph = GlyphOf({{1, 10, 0}, {1, 10, 100}, {1, 110, 100}, {1, 110, 0}}, {3});
  struct Case {
    int16_t lsb;
    Fixed expected_left;
  };
  // The outline's left edge is at 10. A side bearing of 10 leaves it there; a bearing of 12
  // differs by two units and moves the whole outline to 12.
  for (const Case& c : {Case{10, U(10)}, Case{12, U(12)}}) {
    context_.hmtx = {{500, c.lsb}};
    const ObjRef ch = BasicGlyphToChar(glyph, context_);
    characters_.push_back(ch);
    const std::vector<PathTriple> t = Triples(MListAt(CompPathList(TagObject(ch, kTagPath)), 0));
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].on.x, c.expected_left) << c.lsb;
  }
  SendFree(glyph);
}

TEST_F(GlyphConversion, SquareGlyphComesBackThroughItsCharacter) {
  const ObjRef glyph = GlyphOf({{1, 10, 0}, {1, 10, 100}, {1, 110, 100}, {1, 110, 0}}, {3});
  const ObjRef ch = BasicGlyphToChar(glyph, context_);
  characters_.push_back(ch);
  const ObjRef again = CharToBasicGlyph(ch, context_);
  ASSERT_NE(again, kNullObject);
  std::vector<std::pair<int, int>> a, b;
  for (const GlyphPointRecord& p : PointsOf(glyph)) a.push_back({p.x, p.y});
  for (const GlyphPointRecord& p : PointsOf(again)) b.push_back({p.x, p.y});
  // The way back may start at another corner or run in another direction, so the positions are
  // compared as sorted sets and the flags are not compared.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  SendFree(again);
  SendFree(glyph);
}

XformRecord Scale(Fixed a, Fixed b, Fixed c, Fixed d, Fixed tx, Fixed ty) {
  XformRecord m = IdentityXform;
  m.a = a, m.b = b, m.c = c, m.d = d, m.tx = tx, m.ty = ty;
  // The flags copied from the identity do not describe the new matrix, so they are updated after
  // the fields are set.
  XformUpdateFlags(m, false);
  return m;
}

TEST_F(GlyphConversion, ComponentsBecomeUnresolvedElements) {
  const ObjRef ch = Character(192, {Square(0, 0, 10),
                                    NewCharComp(font_, Scale(kFixedOne + 100, 0, 0, kFixedOne + 300, U(20), U(-30)), 65),
                                    NewCharComp(font_, Scale(kFixedHalf, 0, 0, kFixedHalf, U(20), U(40)), 66)});
  // The character's own square cannot sit inside a composite, so it is referred to as a separate
  // glyph with this index. Its element is already a glyph index and carries no unresolved flag,
  // whereas the other two still hold the character numbers 65 and 66.
  context_.next_glyph_index = 7;
  const ObjRef glyph = CharToCompGlyph(ch, context_);
  ASSERT_NE(glyph, kNullObject);
  const std::vector<ComponentRecord> e = CompGlyphElements(glyph);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].glyph, 7) << "the character's own outline";
  EXPECT_EQ(e[0].flags, 0);
  EXPECT_EQ(e[0].dx, 0);
  EXPECT_EQ(e[1].flags, kCompUnresolved | kCompScaledOffset) << "d is not 1.0";
  EXPECT_EQ(e[1].glyph, 65);
  EXPECT_EQ(e[1].transform.a, kFixedOne) << "a fraction of 100/65536 is dropped";
  EXPECT_EQ(e[1].transform.d, kFixedOne + 300) << "one of 300/65536 is kept";
  EXPECT_EQ(e[1].dx, 20);
  // Offsets are stored relative to the scale. With a scale of one half, 20 and 40 become 40 and
  // 80; with d = 1 + 300/65536, -30 becomes about -29.86 and rounds to -30.
  EXPECT_EQ(e[1].dy, -30);
  EXPECT_EQ(e[2].flags, kCompUnresolved | kCompScaledOffset);
  EXPECT_EQ(e[2].dx, 40) << "the offset divided by the scale";
  EXPECT_EQ(e[2].dy, 80);
  EXPECT_EQ(context_.current_composite, glyph);
  SendFree(glyph);
  // Without a component among its paths, a character gives no composite glyph.
  EXPECT_EQ(CharToCompGlyph(Character(67, {Square(0, 0, 10)}), context_), kNullObject);
}

// The writer's side of the resolving pass: glyph objects by index and a character map.
class FakeWriter : public TrueTypeGlyphServices {
 public:
  // The map is not filled in these tests, so the answer is null and the resolving pass has to find
  // glyphs through the stream and its offsets.
  ObjRef GlyphAt(int32_t index) override { return glyphs.count(index) ? glyphs[index] : kNullObject; }
  uint16_t GlyphOfChar(int32_t character) override { return characters.count(character) ? characters[character] : 0; }
  // Searches the character map backwards. If several characters share a glyph, the lowest number
  // wins because the map is ordered; a glyph with no character gives 0xFFFF.
  int32_t CharOfGlyph(int32_t index) override {
    for (auto [c, g] : characters)
      if (g == index) return c;
    return 0xFFFF;
  }
  std::map<int32_t, ObjRef> glyphs;
  std::map<int32_t, uint16_t> characters;
};

// The number in a pair is a character number when the unresolved flag is set, and a glyph index
// otherwise.
ObjRef Composite(std::initializer_list<std::pair<uint16_t, uint16_t>> elements) {
  const ObjRef glyph = NewCompGlyph();
  for (auto [flags, number] : elements) {
    ComponentRecord e;
    e.flags = flags;
    e.glyph = number;
    e.transform = IdentityXform;
    AppendCompGlyphElement(glyph, e);
  }
  return glyph;
}

TEST_F(GlyphConversion, ResolvingRewritesCompositesInPlaceAndMeasuresThem) {
  // glyphs: 0 empty, 1 an unresolved composite (left alone), 2 a square, 3 two squares by
  // character number, 4 a composite of 3 and of itself.
  const ObjRef square = GlyphOf({{1, 0, 0}, {1, 0, 10}, {1, 10, 10}, {1, 10, 0}}, {3});
  const std::vector<ObjRef> glyphs{NewBasicGlyph(), Composite({{kCompUnresolved, 65}}), square,
                                   Composite({{kCompUnresolved, 65}, {kCompUnresolved, 65}}),
                                   Composite({{0, 3}, {0, 4}})};
  auto heap = std::make_shared<HeapStream>();
  Filter glyf(heap);
  for (ObjRef g : glyphs) {
    // The offset is taken before a glyph is written, and one more is added after the last, so
    // glyph i lies between loca[i] and loca[i + 1] and five glyphs need six offsets.
    context_.loca.push_back(static_cast<uint32_t>(MStreamGetPosition(glyf)));
    WriteGlyphToStream(g, glyf);
  }
  context_.loca.push_back(static_cast<uint32_t>(MStreamGetPosition(glyf)));
  // A real copy is needed because the pass writes into the same stream.
  const std::basic_string<uint8_t> before(heap->Bytes());
  FakeWriter writer;
  writer.characters[65] = 2;
  context_.services = &writer;
  context_.stream = heap;
  context_.next_glyph_index = 5;
  CompGlyphResolveAll(context_);

  const std::basic_string<uint8_t> after(heap->Bytes());
  // Resolving replaces numbers and flags without changing the length of an element. If the size
  // moved, the offsets in loca would no longer point at the glyphs.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, context_.loca[3]), before.substr(0, context_.loca[3]));
  MStreamSetPosition(glyf, static_cast<int32_t>(context_.loca[3]));
  const ObjRef resolved = ReadGlyphFromStream(glyf);
  for (const ComponentRecord& e : CompGlyphElements(resolved)) {
    EXPECT_EQ(e.glyph, 2);
    EXPECT_EQ(e.flags & kCompUnresolved, 0);
  }
  SendFree(resolved);
  // Glyph 3 places the four-point square twice, giving 8 points and 2 contours. Glyph 4 reaches
  // the square through glyph 3, which makes the depth 2.
  EXPECT_EQ(context_.max_composite_points, 8);
  EXPECT_EQ(context_.max_composite_contours, 2);
  EXPECT_EQ(context_.max_component_elements, 2);
  EXPECT_EQ(context_.max_component_depth, 2);
  const CompGlyphTotals totals = CompGlyphStats(4, context_);
  EXPECT_EQ(totals.points, 8) << "the reference to itself counts nothing";
  for (ObjRef g : glyphs) SendFree(g);
}

// Three vertical stems given as x stem hints of a character.
TEST_F(GlyphConversion, ThreeStemsKeepTheirSymmetryOnlyWithEqualOuterWidths) {
  struct Case {
    const char* what;
    int16_t widths[3];
    int16_t lefts[3];
    int expected_mdrp;  // the three-stem program places two edges by MDRP
  };
  // In the first case the centres are 40, 195 and 350, so both gaps are 155 and the outer widths
  // match. In the second they are 40, 190 and 345, and the outer widths are 80 and 90.
  const Case cases[] = {
      {"80, 90, 80, centres equally spaced", {80, 90, 80}, {0, 150, 310}, 2},
      {"80, 80, 90", {80, 80, 90}, {0, 150, 300}, 0},
  };
  for (const Case& c : cases) {
    SimpleGlyphRecord record;
    for (int k = 0; k < 3; ++k) {
      const int16_t l = c.lefts[k], r = static_cast<int16_t>(c.lefts[k] + c.widths[k]);
      for (auto [x, y] : {std::pair<int16_t, int16_t>{l, 0}, {l, 500}, {r, 500}, {r, 0}})
        record.points.push_back({1, x, y});
      record.end_points.push_back(static_cast<uint16_t>(record.points.size() - 1));
    }
    record.info.contours = 3;
    const ObjRef glyph = BasicGlyphFromRecord(record);
    const ObjRef ch = Character(77, {});
    const ObjRef set = ObjectNew(kClassCharHint);
    PutObject(ch, kTagHints, 0, set);
    for (int k = 0; k < 3; ++k)
      AppendHint(GetHintOfType(set, 0, 0), Hint{2, {U(c.lefts[k]), U(c.lefts[k] + c.widths[k])}});
    context_.option_flags = kTTOptionInstruct;
    // The bounds split the control values into groups: entries 0 and 1 are zones, 2 and 3 the x
    // stems, 4 the y stem. Both stem widths used above, 80 and 90, thus have an exact x stem
    // entry.
    context_.cvt = {0, 500, 80, 90, 60};
    const uint16_t bounds[8] = {0, 1, 2, 4, 5, 5, 5, 5};
    std::copy(std::begin(bounds), std::end(bounds), context_.cvt_bounds);
    const ObjRef program = InstructGlyph(glyph, ch, context_);
    ASSERT_NE(program, kNullObject) << c.what;
    const std::vector<uint8_t> code = GlyphProgramBytes(program);
    // The count covers raw bytes, pushed data included. Point numbers end at 11 and control value
    // indices at 4, far below 0xDD, so they cannot be mistaken for the instruction.
    EXPECT_EQ(std::count(code.begin(), code.end(), 0xDD), c.expected_mdrp) << c.what << "\n" << Hex(code);
    EXPECT_GE(std::count(code.begin(), code.end(), 0xFD), 2) << c.what;
    const std::vector<std::string> verdict = JudgePrograms({code});
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_EQ(verdict[0].rfind("error", 0), std::string::npos) << verdict[0];
    SendFree(program);
    SendFree(glyph);
  }
}

}  // namespace
