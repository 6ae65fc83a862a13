/*
 * Pins down how a glyph keeps its name, codes, parts, per-master values and layout data by setting
 * small literal values and reading them back. Each test builds its own objects, so no state passes
 * from one test to another. Inside a test the steps build on each other: a part added for one
 * expectation is still there for the next, and flags are cleared just before the call whose effect
 * is checked. Several tests write fields directly to reach states such as a missing mask or a
 * count without a list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "fontlib/glyph/view_context.h"
#include "tests/fontlib/glyph/glyph_builders.h"

namespace fontlib {
namespace {

// Reads through GetUnicodeCount and GetUnicode rather than codeList, so one comparison serves both
// an inline code and a list, in index order.
std::vector<uint32_t> CodeList(const GLYPH& g) {
  std::vector<uint32_t> codes;
  for (int32_t i = 0; i < g.GetUnicodeCount(); ++i) codes.push_back(g.GetUnicode(i));
  return codes;
}

// Fifteen characters and the terminator still fit in inlineName; the sixteenth moves the name out,
// and a short name brings it back. The trailing CR and LF are dropped, so 18 characters go in and
// 16 are stored.
TEST(GlyphName, FifteenCharactersStayInline) {
  GLYPH g;
  g.SetName("abcdefghijklmno", 0);
  EXPECT_EQ(g.name, g.inlineName);
  g.identityChanged = 0;
  g.SetName("abcdefghijklmnop\r\n", 1);
  EXPECT_NE(g.name, g.inlineName);
  EXPECT_STREQ(g.GetName(), "abcdefghijklmnop");
  EXPECT_EQ(g.GetIdentityChanged(), 1);
  g.SetName("A", 0);
  EXPECT_EQ(g.name, g.inlineName);
  // Source and destination are the same buffer here, so a SetName that cleared the old name before
  // reading the new one would lose the "A".
  g.SetName(g.name, 0);  // a name set from itself
  EXPECT_STREQ(g.GetName(), "A");
  g.SetName(nullptr, 0);
  EXPECT_EQ(g.GetName(), nullptr);
}

// The suffix must end the name and have at least one character before it: ".sc" and "small" alone
// fail, and so does "a.scx". The upper-case "a.SMCP" still counts.
TEST(GlyphName, SmallCaps) {
  struct Case {
    const char* name;
    int expected;
  } cases[] = {{"a.sc", 1},    {"Asmall", 1}, {".sc", 0},   {"small", 0},
               {"a.SMCP", 1}, {".smcp", 0},  {"a.scx", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    GLYPH g;
    g.SetName(c.name, 0);
    EXPECT_EQ(g.IsSmallCap(), c.expected) << (c.name ? c.name : "null");
  }
}

TEST(GlyphUnicode, InlineOrListRules) {
  GLYPH g;
  EXPECT_EQ(g.GetUnicodeCount(), 0);
  EXPECT_EQ(g.GetUnicode(0), kNoUnicode);
  EXPECT_EQ(g.AddUnicode(0x41), 1);
  EXPECT_EQ(g.codeList, nullptr);
  EXPECT_EQ(g.GetUnicode(5), 0x41u);  // an inline code answers whatever the index
  EXPECT_EQ(g.AddUnicode(0x41), 0);
  EXPECT_EQ(g.AddUnicode(0xFFFFFFFFu), 0);
  // The second code moves the glyph from inline storage to a list, and from then on the index
  // matters: index 2 of two codes gives kNoUnicode, where the lone inline code answered even to
  // index 5.
  EXPECT_EQ(g.AddUnicode(0x42), 1);
  EXPECT_EQ(CodeList(g), (std::vector<uint32_t>{0x41, 0x42}));
  EXPECT_EQ(g.GetUnicode(2), kNoUnicode);
  EXPECT_EQ(g.FindUnicode(0x42), 1);

  // Zero goes into a list even when it is the only code, and it counts as a real code.
  GLYPH zero;
  EXPECT_EQ(zero.AddUnicode(0), 1);
  EXPECT_NE(zero.codeList, nullptr);
  EXPECT_EQ(zero.GetUnicodeCount(), 1);
  EXPECT_EQ(CodeList(zero), (std::vector<uint32_t>{0}));
}

TEST(GlyphUnicode, SixtyFifthCodeIsRefused) {
  GLYPH g;
  for (uint32_t c = 1; c <= 64; ++c) ASSERT_EQ(g.AddUnicode(c), 1) << c;
  EXPECT_EQ(g.AddUnicode(65), 0);
  EXPECT_EQ(g.GetUnicodeCount(), 64);
}

// Going from two codes to one returns to inline storage only if neither code was zero. {0x41,
// 0x42} less its first becomes an inline 0x42, while {0, 0x41} less its first keeps a list holding
// just 0x41. Three codes reduced to two stay a list.
TEST(GlyphUnicode, RemovalCollapsesTwoNonZeroCodesOnly) {
  struct Case {
    std::vector<uint32_t> codes;
    int32_t remove;
    std::vector<uint32_t> left;
    bool list;
  } cases[] = {
      {{0, 0x41}, 0, {0x41}, true},
      {{0, 0x41}, 1, {0}, true},
      {{0x41, 0x42}, 0, {0x42}, false},
      {{0x41, 0x42, 0x43}, 1, {0x41, 0x43}, true},
      {{0x41}, 0, {}, false},
  };
  for (const Case& c : cases) {
    GLYPH g;
    for (uint32_t code : c.codes) ASSERT_EQ(g.AddUnicode(code), 1);
    // Cleared after the additions, so that the 1 read below can come only from RemoveUnicode.
    g.identityChanged = 0;
    EXPECT_EQ(g.RemoveUnicode(c.remove), 1);
    EXPECT_EQ(CodeList(g), c.left);
    EXPECT_EQ(g.codeList != nullptr, c.list);
    EXPECT_EQ(g.GetIdentityChanged(), 1);
  }
  GLYPH none;
  EXPECT_EQ(none.RemoveUnicode(0), 0);
}

TEST(GlyphUnicode, SetCopyAndClasses) {
  GLYPH g;
  EXPECT_EQ(g.SetUnicode(0x61, 9), 1);  // inline: the index plays no part
  EXPECT_EQ(g.IsLowercase(), 1);
  g.AddUnicode(0x41);
  EXPECT_EQ(g.SetUnicode(0x31, 2), 0);
  EXPECT_EQ(g.HasUppercaseCode(), 1);
  EXPECT_EQ(g.IsLowercase(), 1);  // one lower-case code is enough
  GLYPH digits;
  digits.AddUnicode(0x0663);  // ARABIC-INDIC DIGIT THREE
  EXPECT_EQ(digits.HasDigitCode(), 1);
  EXPECT_EQ(digits.IsLowercase(), 1);  // neither case counts as lower case
  GLYPH upper;
  upper.AddUnicode(0x0416);
  EXPECT_EQ(upper.IsLowercase(), 0);
  GLYPH empty;
  EXPECT_EQ(empty.IsLowercase(), 0);

  GLYPH copy;
  copy.identityChanged = 0;
  copy.CopyUnicodes(&g);
  EXPECT_EQ(CodeList(copy), CodeList(g));
  EXPECT_EQ(copy.GetIdentityChanged(), 0);
  // Copying replaces what was there: the two-code list from the copy above gives way to a single
  // inline code.
  copy.CopyUnicodes(&upper);
  EXPECT_EQ(copy.codeList, nullptr);
  EXPECT_EQ(CodeList(copy), (std::vector<uint32_t>{0x0416}));
}

TEST(GlyphState, ModifiedCallbackOnlyOnChange) {
  // Static storage lets the lambda below use the counter without a capture; the reset keeps a
  // repeated run in the same process from starting at the old total.
  static int calls;
  calls = 0;
  GLYPH g;
  g.changeCallback = [](GLYPH*) { ++calls; };
  g.SetModified(0);
  EXPECT_EQ(calls, 0);
  g.SetModified(1);
  g.SetModified(1);
  EXPECT_EQ(calls, 1);
}

TEST(GlyphParts, PresenceBits) {
  GLYPH g;
  EXPECT_EQ(g.HasParts(0x7FFF), 0);
  g.hints = new HINTS(1);
  g.hints->horizontal->At(0)->position = 10;
  EXPECT_EQ(g.HasParts(kPartHorizontalStems), 1);
  EXPECT_EQ(g.HasParts(kPartMask | kPartHorizontalStems), 0);  // 0x80 hides the rest
  EXPECT_EQ(g.HasParts(258), 1);
  EXPECT_EQ(g.HasParts(516), 0);
  AddRectangle(g, 0, 0, 10, 10);
  EXPECT_EQ(g.HasParts(kPartDrawable), 1);
  g.maskFlag = 1;
  EXPECT_EQ(g.HasParts(kPartDrawable), 0);  // the missing mask stands in for the outline
  g.mask = new CONTOUR(1);
  AddRectangle(*g.mask, 0, 0, 5, 5);
  EXPECT_EQ(g.HasParts(kPartDrawable), 1);
  EXPECT_EQ(g.HasParts(kPartMask), 1);
  g.ttInstructions = static_cast<uint8_t*>(std::malloc(1));
  EXPECT_EQ(g.HasParts(kPartTrueTypeInstructions), 0);  // size 0
  g.ttInstructionCount = 1;
  EXPECT_EQ(g.HasParts(kPartTrueTypeInstructions), 1);
}

// The last argument selects regions by bit. The label answers to 2, the guides to 8 and the layout
// to 4, and the label and guides are also checked to stay silent for bit 1.
TEST(GlyphParts, ViewContentRegions) {
  GLYPH g;
  VIEW_CONTEXT view;
  EXPECT_EQ(g.HasViewContent(view, nullptr, 0xF), 0);
  g.label = 80;
  EXPECT_EQ(g.HasViewContent(view, nullptr, 2), 1);
  EXPECT_EQ(g.HasViewContent(view, nullptr, 1), 0);
  HINTS2 fontGuides(1);
  fontGuides.vertical->At(0)->position = 5;
  view.flags = kViewGuides;
  EXPECT_EQ(g.HasViewContent(view, &fontGuides, 8), 1);
  EXPECT_EQ(g.HasViewContent(view, &fontGuides, 1), 0);
  g.layout = new GLYPH_LAYOUT();
  g.layout->SetCaretCount(2, 500);
  view.flags = kViewLayout;
  EXPECT_EQ(g.HasViewContent(view, nullptr, 4), 1);
}

// Nodes are numbered straight through the contours, four to a rectangle, so node 4 opens contour 1
// and node 8 is one past the end.
TEST(GlyphOutline, ContourNumbering) {
  GLYPH g;
  AddRectangle(g, 0, 0, 10, 10);
  AddRectangle(g, 20, 0, 30, 10);
  EXPECT_EQ(g.ContourOfNode(0), 0);
  EXPECT_EQ(g.ContourOfNode(3), 0);
  EXPECT_EQ(g.ContourOfNode(4), 1);
  EXPECT_EQ(g.ContourOfNode(8), -1);
  EXPECT_EQ(g.FirstNodeOfContour(1), 4);
  EXPECT_EQ(g.FirstNodeOfContour(2), -1);
}

TEST(GlyphData, TriplesRoundTripAndHostileBlocks) {
  GLYPH g;
  std::vector<int32_t> triples = {1, -2, 300, 40000, 0, -1131};
  g.SetTriples(triples);
  std::vector<int32_t> back;
  g.GetTriples(&back);
  EXPECT_EQ(back, triples);
  // An empty list removes the block altogether, and GetTriples then has to empty the vector, which
  // still holds the six values read above.
  g.SetTriples({});
  EXPECT_EQ(g.blockB, nullptr);
  g.GetTriples(&back);
  EXPECT_TRUE(back.empty());
  // A count far beyond the bytes of the block.
  static const uint8_t hostile[] = {255, 0x7F, 0xFF, 0xFF, 0xFF, 140, 141, 142};
  g.blockB = static_cast<uint8_t*>(std::malloc(sizeof hostile));
  std::memcpy(g.blockB, hostile, sizeof hostile);
  // This size, not the count stored in the block, ends the reading: the last three bytes come back
  // as 1, 2, 3 and nothing after them is touched.
  g.blockBSize = sizeof hostile;
  g.GetTriples(&back);
  EXPECT_EQ(back, (std::vector<int32_t>{1, 2, 3}));
}

// Distinct values go into master 1, the order {1, 0} swaps the masters, and each value is then
// looked for under master 0. For the outline, the last argument of AddRectangle shifts master 1 by
// 100, so node 1 moves from x = 10 to 110. A new per-master array needs a line here as well as in
// ReorderMasters.
TEST(GlyphMasters, ReorderEveryPerMasterPart) {
  GLYPH g(2);
  AddRectangle(g, 0, 0, 10, 10, 100);
  g.advances[0] = SHORTPOINT(500, 0);
  g.advances[1] = SHORTPOINT(600, 0);
  g.bottoms[1] = -7;
  g.maskOffsets[1] = SHORTPOINT(3, 4);
  g.hints = new HINTS(2);
  g.hints->vertical->At(0)[1] = STEM{200, 30};
  g.components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.offsets[1] = SHORTPOINT(9, 9);
  g.components->Append(&c, 1);
  PAIR_REQUEST pair{4, 20, 1, 0, nullptr};
  g.SetKerningPair(pair);
  g.layout = new GLYPH_LAYOUT();
  g.layout->anchors.At(0)->positions[1] = POINT(70, 80);
  const int32_t order[2] = {1, 0};
  g.ReorderMasters(order);
  EXPECT_EQ(g.OnPoint(g.GetNode(1), 0).x, 110);
  EXPECT_EQ(g.advances[0].x, 600);
  EXPECT_EQ(g.bottoms[0], -7);
  EXPECT_TRUE(g.maskOffsets[0].IsEqual(SHORTPOINT(3, 4)));
  EXPECT_EQ(g.hints->vertical->At(0)[0].position, 200);
  EXPECT_EQ(g.components->data[0].offsets[0].x, 9);
  EXPECT_EQ(g.GetKerningValue(0, 0, nullptr), 20);
  EXPECT_EQ(g.layout->anchors.data[0].positions[0].x, 70);
}

TEST(GlyphRecord, AdvancesAndTrueTypeRecord) {
  GLYPH a(2), b(2);
  a.advances[1] = SHORTPOINT(510, 3);
  b.advances[1] = SHORTPOINT(500, 0);
  uint32_t diffs[2] = {0, 0};
  EXPECT_EQ(a.AdvanceDifferences(&b, diffs), 1);
  // The x difference sits in the low 16 bits and the y difference in the high ones: 510 - 500 = 10
  // and 3 - 0 = 3.
  EXPECT_EQ(diffs[1], (3u << 16) | 10u);
  EXPECT_EQ(a.AdvanceDifferences(&b, nullptr), 0);
  MM_WEIGHTS w(2);
  w.SetEqual();
  SHORTPOINT blended;
  // With -1 the weights decide instead of one master: half of 0 plus half of 510 gives 255.
  a.GetAdvance(&blended, -1, &w);
  EXPECT_EQ(blended.x, 255);

  TT_GLYPH_RECORD record;
  EXPECT_EQ(record.setting, 1);
  EXPECT_EQ(record.box.IsEmpty(), 1);
  record.pointCount = 2;
  record.points = new TT_POINT[2];
  record.points[1].x = 7;
  record.instructionCount = 3;  // a count without a list copies nothing
  TT_GLYPH_RECORD copy;
  copy.Assign(record);
  ASSERT_NE(copy.points, nullptr);
  EXPECT_NE(copy.points, record.points);
  EXPECT_EQ(copy.points[1].x, 7);
  EXPECT_EQ(copy.instructions, nullptr);
  EXPECT_EQ(copy.instructionCount, 0);
}

TEST(GlyphLayout, AnchorsCaretsAndPositions) {
  GLYPH_LAYOUT layout;
  EXPECT_EQ(layout.anchors.At(0)->kind, 1);
  std::strcpy(layout.anchors.At(0)->name, "top");
  std::strcpy(layout.anchors.At(1)->name, "mark12");
  std::strcpy(layout.anchors.At(2)->name, "123");
  // A last argument of 1 lets "mark" match "mark12" by leaving out the trailing digits; 0 demands
  // the whole name. "123" is all digits and is still found by its full name.
  EXPECT_EQ(layout.FindAnchor("mark", 1), 1);
  EXPECT_EQ(layout.FindAnchor("mark", 0), -1);
  EXPECT_EQ(layout.FindAnchor("123", 1), 2);
  EXPECT_EQ(layout.FindAnchor("top", 1), 0);

  // The first argument counts the parts, not the carets: three parts of a 900 width need two
  // carets, at 300 and 600.
  layout.SetCaretCount(3, 900);
  ASSERT_EQ(layout.carets.count, 2);
  EXPECT_EQ(layout.carets.data[0].value, 300);
  EXPECT_EQ(layout.carets.data[1].value, 600);
  layout.SetCaretCount(2, 900);
  EXPECT_EQ(layout.carets.count, 1);
  layout.carets.data[0].adjustments = static_cast<uint16_t*>(std::malloc(4));
  layout.carets.data[0].adjustmentCount = 2;
  GLYPH_LAYOUT copy;
  copy.Assign(&layout);
  EXPECT_NE(copy.carets.data[0].adjustments, layout.carets.data[0].adjustments);
  EXPECT_STREQ(copy.anchors.data[1].name, "mark12");

  POINT positions[16] = {POINT(100, 0), POINT(201, 10)};
  const POINT pairs[1] = {POINT(0, 1)};
  // The pair (0, 1) names the two positions to blend, and the result lands in slot 0. Halfway from
  // 100 to 201 is 150.5, stored as 150.
  InterpolatePositions(positions, 1, pairs, 0.5);
  EXPECT_TRUE(positions[0].IsEqual(POINT(150, 5)));
  // Repeats the first two positions through the array, so slot 3 equals slot 1.
  DuplicatePositions(positions, 2);
  EXPECT_TRUE(positions[3].IsEqual(POINT(201, 10)));
  OT_LIST_RECORD anchor;
  anchor.Init();
  anchor.positions[0] = POINT(10, 20);
  anchor.positions[1] = POINT(20, 40);
  MM_WEIGHTS w(2);
  w.SetEqual();
  // Blends the two masters into x = 15, y = 30 and spreads the result through the slots, as the
  // last one, 15, shows.
  anchor.ResolveMaster(-1, &w);
  EXPECT_EQ(anchor.x.value, 15);
  EXPECT_TRUE(anchor.positions[15].IsEqual(POINT(15, 30)));
}

}  // namespace
}  // namespace fontlib
