/*
 * Checks CFF reading, writing and glyph drawing on hand-made bytes. Small structures such as an
 * INDEX or a charset are read straight from byte lists, and cut or contradictory input has to be
 * refused. A complete table is laid out, parsed back and compared by sizes and offsets. The
 * charstring tests put raw Type 2 bytes into a CffTestFont; Interpret turns it into a parsed table
 * and runs PathBuilder on one glyph, so a failure there may lie in the parser as well as in the
 * interpreter.
 */
#include <gtest/gtest.h>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "opentype/cff_font.h"
#include "opentype/cff_table.h"
#include "opentype/path_builder.h"
#include "opentype/table_factory.h"
#include "tests/opentype/cff_test_font.h"
#include "tests/opentype/test_support.h"

namespace otf {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::IndexBytes;
using CffTest = testing::FactoryTest;

TEST_F(CffTest, IndexOffsetSizesAndHostileIndexes) {
  EXPECT_EQ(IndexBytes({}), (Bytes{0, 0}));
  // Offsets count from 1, so 255 data bytes end at 256, which needs two bytes per offset, while
  // 254 bytes end at 255 and still fit in one. Byte 2 of the INDEX, after the 16-bit count, holds
  // that offset size.
  Bytes big = IndexBytes({Bytes(255, 7)});
  EXPECT_EQ(big[2], 2);  // last offset 256
  EXPECT_EQ(IndexBytes({Bytes(254, 7)})[2], 1);

  struct Case {
    const char* what;
    Bytes bytes;
    bool reads;
  } cases[] = {
      {"empty", {0, 0}, true},
      {"two items", {0, 2, 1, 1, 2, 4, 'a', 'b', 'c'}, true},
      {"offSize 0", {0, 1, 0, 1, 1}, false},
      {"offSize 5", {0, 1, 5, 0, 0, 0, 0, 1}, false},
      {"first offset not 1", {0, 1, 1, 2, 3, 'a', 'b'}, false},
      {"offsets going back", {0, 2, 1, 1, 3, 2, 'a', 'b'}, false},
      {"data past the end", {0, 1, 1, 1, 9, 'a'}, false},
      {"offsets cut", {0, 3, 1, 1}, false},
  };
  for (const Case& c : cases) {
    IndexData index;
    bytes::Reader r(c.bytes);
    EXPECT_EQ(index.Read(r), c.reads) << c.what;
  }
  IndexData index;
  // Two count bytes, one size byte and three offsets put the data at byte 6. Item 1 has offset 2,
  // so it starts at 6 + 2 - 1 = 7 and runs 4 - 2 = 2 bytes.
  Bytes two = {0, 2, 1, 1, 2, 4, 'a', 'b', 'c'};
  bytes::Reader r(two);
  ASSERT_TRUE(index.Read(r));
  EXPECT_EQ(r.pos(), two.size());
  EXPECT_EQ(index.GetItemOffset(1), 7u);
  EXPECT_EQ(index.GetItemLength(1), 2u);
  EXPECT_EQ(index.GetItemOffset(3), 0u);
  EXPECT_EQ(index.GetItemLength(2), 0u);  // past the last item: no wrap-around
}

TEST_F(CffTest, StringIdentifiers) {
  Strings strings;
  std::int32_t sid = -1;
  EXPECT_TRUE(strings.GetSID("space", sid));
  EXPECT_EQ(sid, 1);
  // The 391 standard strings take SIDs 0 to 390, so the first custom string gets 391. Asking for
  // it again answers false but still sets the same SID: here false means "already there", not
  // failure.
  EXPECT_TRUE(strings.GetSID("Quill", sid));
  EXPECT_EQ(sid, 391);
  EXPECT_FALSE(strings.GetSID("Quill", sid));
  EXPECT_EQ(sid, 391);
  EXPECT_TRUE(strings.GetSID(".notdef", sid));
  EXPECT_EQ(sid, 0);
  std::string text;
  EXPECT_TRUE(strings.GetString(390, text));
  EXPECT_EQ(text, "Semibold");
  EXPECT_TRUE(strings.GetString(391, text));
  EXPECT_EQ(text, "Quill");

  Strings loaded;
  EXPECT_FALSE(loaded.GetString(391, text));
  Bytes index = IndexBytes({{'a', 'b'}});
  IndexData data;
  bytes::Reader r(index);
  ASSERT_TRUE(data.Read(r));
  loaded.Load(index, data);
  EXPECT_TRUE(loaded.GetString(391, text));
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(StandardEncodingSID('A'), 34);
}

TEST_F(CffTest, CharsetsAndFDSelect) {
  // Glyph 0 is not in the charset data and gets SID 0. Format 1 gives a first SID and the number
  // that follow it: 34 and 3 cover glyphs 1 to 4 as 34 to 37. Format 2 does the same with a 16-bit
  // number, and format 0 lists one SID per glyph.
  struct Case {
    Bytes bytes;
    std::uint32_t glyphs;
    std::vector<std::int32_t> sids;
    bool reads;
  } cases[] = {
      {{1, 0, 34, 3}, 5, {0, 34, 35, 36, 37}, true},
      {{2, 0, 34, 0x03, 0xE8}, 5, {0, 34, 35, 36, 37}, true},  // nLeft 1000 stops at 5
      {{0, 0, 34, 0, 35}, 3, {0, 34, 35}, true},
      {{0, 0, 34}, 3, {}, false},  // cut short
      {{1, 0, 34}, 5, {}, false},
  };
  for (const Case& c : cases) {
    Bytes table = {0xAA, 0xAA, 0xAA};  // the charset sits at offset 3 of the table
    table.insert(table.end(), c.bytes.begin(), c.bytes.end());
    bytes::Reader r(table);
    Charset charset;
    EXPECT_EQ(charset.Read(r, 3, c.glyphs), c.reads);
    if (!c.reads) continue;
    std::vector<std::int32_t> sids;
    for (std::uint32_t g = 0; g < c.glyphs; ++g) sids.push_back(charset.GetSID(g));
    EXPECT_EQ(sids, c.sids);
  }
  Charset predefined;
  // Offset 0 stands for a predefined charset, not a place in the table, so reading succeeds even
  // from an empty reader.
  bytes::Reader none(Bytes{});
  EXPECT_TRUE(predefined.Read(none, 0, 10));
  EXPECT_EQ(predefined.GetSID(5), 0);

  Charset written;
  written.AddSID(34);
  written.AddSID(35);
  bytes::Writer w;
  written.Write(w);
  EXPECT_EQ(w.bytes(), (Bytes{0, 0, 0x22, 0, 0x23}));

  // Format 3 with two ranges: glyphs from 0 take Font DICT 0, glyphs from 3 take 1, and the
  // closing 5 ends the last range. Glyph 5 is thus outside, GetFD answers false and nothing is
  // collected for it.
  Bytes fdBytes = {3, 0, 2, 0, 0, 0, 0, 3, 1, 0, 5};
  bytes::Reader fr(fdBytes);
  FDSelect select;
  ASSERT_TRUE(select.Read(fr, 5));
  std::vector<int> fds;
  for (std::uint32_t g = 0; g < 6; ++g) {
    std::uint8_t fd = 9;
    if (select.GetFD(g, fd)) fds.push_back(fd);
  }
  EXPECT_EQ(fds, (std::vector<int>{0, 0, 0, 1, 1}));
}

// A table written with three glyphs, read back.
TEST_F(CffTest, WrittenFontLaysOutItsStructures) {
  CFFTable table(MakeTag("CFF "));
  auto font = std::make_unique<CFFFont>("Quill-Regular");
  font->SetTopDict(std::make_unique<TopDict>());
  std::int32_t sid = 0;
  table.AddString("Quill Sans", sid);
  font->SetTopValue(cff::kFullName, CffDictOperand(sid, false, 0));
  // The box is cut to whole units toward zero, as the checks on the read font show: -10.7 becomes
  // -10 and 900.9 becomes 900.
  font->SetFontBBox(-10.7, -200, 900.9, 800);
  font->SetPrivateValues(cff::kBlueValues, {CffDictOperand(-15, false, 0), CffDictOperand(0, false, 0)});
  auto number = [](std::int32_t v) { return CharstringToken{0, CffDictOperand(v, false, 0)}; };
  auto op = [](std::int32_t key) { return CharstringToken{key, {}}; };
  // Glyph charstrings of 2, 5 and 7 bytes.
  for (CharstringToken t : {number(0), op(14), number(10), number(20), number(30), op(21), op(14),
                            number(1), number(2), number(3), number(4), number(5), op(8), op(14)}) {
    // The tokens form one run, and endchar (14) is what divides it into glyphs. These small
    // numbers take one byte each, so 10 20 30 rmoveto endchar is five bytes.
    font->AddToken(t);
  }
  font->AddCharsetSID(34);
  font->AddCharsetSID(35);
  font->SetGlyphCount(3);
  table.AddFont(std::move(font));
  bytes::Writer w;
  ASSERT_TRUE(table.Layout(w));

  CFFTable back(MakeTag("CFF "));
  ASSERT_TRUE(back.Parse(w.bytes()));
  ASSERT_EQ(back.GetFontCount(), 1);
  CFFFont* read = back.GetFont(0);
  EXPECT_EQ(read->GetName(), "Quill-Regular");
  const IndexData& cs = read->GetCharStrings();
  ASSERT_EQ(cs.GetCount(), 3);
  EXPECT_EQ(cs.GetOffSize(), 1);
  EXPECT_EQ(cs.GetItemLength(0), 2u);
  EXPECT_EQ(cs.GetItemLength(1), 5u);
  EXPECT_EQ(cs.GetItemLength(2), 7u);
  // Subrs is the Private DICT's size; the charset follows the 2-byte empty Subrs INDEX.
  const TopDict* top = read->GetTopDict();
  const Type1Dict::Operands* priv = top->GetValues(cff::kPrivate);
  ASSERT_EQ(priv->size(), 2u);
  // The Private operator holds the DICT's size and its offset in the table, in that order, whereas
  // Subrs counts from the start of the Private DICT.
  std::int32_t size = priv->at(0).integer, offset = priv->at(1).integer;
  EXPECT_EQ(read->GetPrivateDict()->IntValue(cff::kSubrs), size);
  EXPECT_EQ(top->IntValue(cff::kCharset), offset + size + 2);
  EXPECT_EQ(read->GetLocalSubrs().GetCount(), 0);
  EXPECT_EQ(top->GetValues(cff::kFontBBox)->at(0).integer, -10);
  EXPECT_EQ(top->GetValues(cff::kFontBBox)->at(2).integer, 900);
  std::string name;
  read->CFFGlyphName(2, name);
  EXPECT_EQ(name, "B");
  read->GetString(top->IntValue(cff::kFullName), name);
  EXPECT_EQ(name, "Quill Sans");

  PathBuilder builder(back, *read);
  std::int32_t width = 0;
  auto outline = builder.BuildGlyph(1, nullptr, &width);
  ASSERT_TRUE(outline.has_value());
  // rmoveto takes two values, so the first of 10 20 30 is the width.
  EXPECT_EQ(width, 10);
}

// Interprets one charstring in a font with the given subroutines and answers its outline.
struct Interpreted {
  GlyphOutline outline;
  GlyphHints hints;
  std::int32_t width = 0;
};
Interpreted Interpret(testing::CffTestFont font, std::uint32_t glyph = 0) {
  CFFTable table(MakeTag("CFF "));
  EXPECT_TRUE(table.Parse(font.Bytes()));
  EXPECT_EQ(table.GetFontCount(), 1);
  Interpreted result;
  // A helper that returns a value can't use ASSERT, so a failed parse is reported and ends here
  // with an empty result.
  if (table.GetFontCount() != 1) return result;
  PathBuilder builder(table, *table.GetFont(0));
  auto outline = builder.BuildGlyph(glyph, &result.hints, &result.width);
  if (outline) result.outline = std::move(*outline);
  return result;
}

// Lists the points of the outline's own contours in whole units, three for a curve and one for a
// move or line. The shift rounds down, so a coordinate slightly under 2 shows as 1. Components are
// not entered: callers pass them in themselves.
std::vector<OutlinePoint> Points(const GlyphOutline& outline) {
  std::vector<OutlinePoint> points;
  for (const OutlineContour& c : outline.contours) {
    for (const OutlineSegment& s : c.segments) {
      int n = s.kind == OutlineSegment::kCurve ? 3 : 1;
      for (int i = 0; i < n; ++i) points.push_back({s.points[i].x >> 16, s.points[i].y >> 16});
    }
  }
  return points;
}

TEST_F(CffTest, WidthsMovesStemsAndArithmetic) {
  testing::CffTestFont font;
  // Charstring bytes 32 to 246 stand for the byte minus 139, hence 0x8B + n for n. A width in the
  // charstring is a difference from nominalWidthX: 0xEF is 100, so the glyph is 600 + 100 wide and
  // defaultWidthX plays no part.
  font.nominalWidthX = 600;
  font.defaultWidthX = 333;
  font.charstrings = {{0xEF, 0x0E}};  // 100 endchar
  Interpreted w = Interpret(font);
  EXPECT_EQ(w.width, 700);
  EXPECT_TRUE(w.outline.contours.empty());

  font.charstrings = {{0x8B + 10, 0x8B + 20, 0x8B + 30, 21, 0x0E}};  // 10 20 30 rmoveto endchar
  Interpreted m = Interpret(font);
  EXPECT_EQ(m.width, 610);
  ASSERT_EQ(Points(m.outline).size(), 1u);
  EXPECT_EQ(Points(m.outline)[0], (OutlinePoint{20, 30}));

  // Lead 255: a 16.16 number in the next four bytes. 10.5 -20 rmoveto endchar.
  font.charstrings = {{0xFF, 0x00, 0x0A, 0x80, 0x00, 0xFF, 0xFF, 0xEC, 0x00, 0x00, 21, 0x0E}};
  Interpreted f = Interpret(font);
  ASSERT_EQ(f.outline.contours.size(), 1u);
  ASSERT_FALSE(f.outline.contours[0].segments.empty());
  EXPECT_EQ(f.outline.contours[0].segments[0].points[0].x, 0x000A8000);
  EXPECT_EQ(f.outline.contours[0].segments[0].points[0].y, -20 * 65536);

  // Stem edges add up: the second stem starts 100 after the first one's end at 50, giving 150, and
  // is 20 wide. Two stems need one mask byte. Its value 0xFF would start a five-byte number if the
  // interpreter failed to step over it.
  font.charstrings = {{0x8B, 0x8B + 50, 0xEF, 0x8B + 20, 1, 19, 0xFF, 0x8B, 0x8B, 21, 0x0E}};
  Interpreted h = Interpret(font);  // 0 50 100 20 hstem hintmask <1 byte> 0 0 rmoveto endchar
  ASSERT_EQ(h.hints.horizontal.size(), 2u);
  EXPECT_EQ(h.hints.horizontal[1].edge1, 150 << 16);
  EXPECT_EQ(h.hints.horizontal[1].edge2, 170 << 16);
  EXPECT_EQ(h.width, 333);  // even stem arguments: no width
  EXPECT_EQ(Points(h.outline).size(), 1u);  // the mask byte was skipped, the move read

  // 0 0 rmoveto 5 3 sub 2 rlineto; 2 3 div 3 mul 0 rlineto; 4 neg sqrt 0 rlineto; 1 0 div 0 rlineto
  font.charstrings = {{0x8B, 0x8B, 21, 0x8B + 5, 0x8B + 3, 12, 11, 0x8B + 2, 5,
                       0x8B + 2, 0x8B + 3, 12, 12, 0x8B + 3, 12, 24, 0x8B, 5,
                       0x8B + 4, 12, 14, 12, 26, 0x8B, 5,
                       0x8B + 1, 0x8B, 12, 12, 0x8B, 5, 0x0E}};
  Interpreted a = Interpret(font);
  std::vector<OutlinePoint> points = Points(a.outline);
  ASSERT_GE(points.size(), 5u);
  EXPECT_EQ(points[1], (OutlinePoint{2, 2}));
  // The quotient has to be rounded: 2/3 cut to 16 fraction bits is 43690, and three times that is
  // 131070, just below 2 * 65536, so Points would show x = 3.
  EXPECT_EQ(points[2], (OutlinePoint{4, 2}));  // (2/3)*3 = 2
  EXPECT_EQ(points[3], (OutlinePoint{4, 2}));  // no root of a negative
  EXPECT_EQ(points[4], (OutlinePoint{4, 2}));  // division by zero gives 0
}

TEST_F(CffTest, GlyphsWithoutWidthTakeDefaultWidthXOrZeroWhenItIsLeftOut) {
  struct Case {
    bool hasDefault;
    std::int32_t defaultWidthX, expected;
  } cases[] = {{true, 333, 333}, {true, 0, 0}, {false, 0, 0}};
  for (const Case& c : cases) {
    testing::CffTestFont font;
    // A glyph without a width must not pick up nominalWidthX; 600 would show if it did.
    font.nominalWidthX = 600;
    font.hasDefaultWidthX = c.hasDefault;
    font.defaultWidthX = c.defaultWidthX;
    font.charstrings = {{0x0E}, {0x0E}};  // endchar: no width of its own
    for (std::uint32_t glyph : {0u, 1u}) {
      EXPECT_EQ(Interpret(font, glyph).width, c.expected) << c.hasDefault << " glyph " << glyph;
    }
    CFFTable table(MakeTag("CFF "));
    ASSERT_TRUE(table.Parse(font.Bytes()));
    EXPECT_EQ(table.GetFont(0)->GetDefaultWidthX(1), c.expected) << c.hasDefault;
  }
}

TEST_F(CffTest, SubroutineBiasAndLimits) {
  // With 1239 subroutines the bias is 107, with 1240 it is 1131: "-107 callsubr" and
  // "-1131 callsubr" reach subroutine 0, which moves to (7, 7).
  for (std::size_t count : {1239u, 1240u}) {
    testing::CffTestFont font;
    font.localSubrs.assign(count, {0x0B});
    font.localSubrs[0] = {0x8B + 7, 0x8B + 7, 21, 0x0B};
    // Byte 0x20 is 32 - 139 = -107. The two-byte form with lead 0xFE gives -(254 - 251) * 256 -
    // 255 - 108 = -1131.
    Bytes call = count == 1239 ? Bytes{0x20, 10} : Bytes{0xFE, 0xFF, 10};  // -107, -1131
    call.push_back(0x0E);
    font.charstrings = {call};
    Interpreted r = Interpret(font);
    ASSERT_EQ(Points(r.outline).size(), 1u) << count;
    EXPECT_EQ(Points(r.outline)[0], (OutlinePoint{7, 7}));
  }

  // A subroutine that calls itself stops at the depth limit; a number outside the INDEX ends
  // the charstring; a stack of more than 48 values ends the glyph; a charstring that runs
  // out without endchar ends where its bytes end.
  testing::CffTestFont font;
  font.localSubrs = {{0x8B - 107, 10, 0x0B}};
  // Charstring 1 has a valid move after its bad call, so an empty outline proves that the call
  // ended it. Charstring 3 leaves two numbers unused on the stack and keeps its move.
  font.charstrings = {{0x8B - 107, 10, 0x0E}, {0x8B + 50, 10, 0x8B, 0x8B, 21, 0x0E},
                      Bytes(60, 0x8B), {0x8B, 0x8B, 21, 0x8B + 1, 0x8B}};
  font.charstrings[2].push_back(0x0E);
  EXPECT_TRUE(Interpret(font, 0).outline.contours.empty());
  EXPECT_TRUE(Interpret(font, 1).outline.contours.empty());

  // Nine subroutines, each calling the next twenty times, would take 20^9 calls within the
  // depth limit: the glyph's token budget ends it.
  testing::CffTestFont fanOut;
  for (int k = 0; k < 9; ++k) {
    Bytes twentyCalls;
    // Byte 32 + k + 1 reads as k + 1 - 107, and the bias of 107 turns it into subroutine k + 1.
    // The last one, subroutine 9, just returns.
    for (int call = 0; call < 20; ++call) twentyCalls.insert(twentyCalls.end(), {std::uint8_t(32 + k + 1), 10});
    twentyCalls.push_back(0x0B);
    fanOut.localSubrs.push_back(twentyCalls);
  }
  fanOut.localSubrs.push_back({0x0B});
  fanOut.charstrings = {{0x8B, 0x8B, 21, 0x8B - 107, 10, 0x0E}};
  // The move comes before the calls, so it survives when the budget runs out.
  EXPECT_EQ(Interpret(fanOut).outline.contours.size(), 1u);
  EXPECT_TRUE(Interpret(font, 2).outline.contours.empty());
  EXPECT_EQ(Points(Interpret(font, 3).outline).size(), 1u);
}

TEST_F(CffTest, ContoursCloseWithALineOnlyWhenOpen) {
  testing::CffTestFont font;
  // 0 0 rmoveto 10 0 rlineto 0 10 rlineto | 20 20 rmoveto 10 0 rlineto -10 0 rlineto endchar
  font.charstrings = {{0x8B, 0x8B, 21, 0x8B + 10, 0x8B, 5, 0x8B, 0x8B + 10, 5, 0x8B + 20, 0x8B + 20, 21,
                       0x8B + 10, 0x8B, 5, 0x8B - 10, 0x8B, 5, 0x0E}};
  // The first contour ends at (10, 10), away from its start, and the next rmoveto closes it with a
  // line. The second goes 10 right and 10 back.
  Interpreted r = Interpret(font);
  ASSERT_EQ(r.outline.contours.size(), 2u);
  EXPECT_EQ(r.outline.contours[0].segments.size(), 4u);  // closing line added
  EXPECT_EQ(r.outline.contours[1].segments.size(), 3u);  // ends on its start: none
  EXPECT_TRUE(r.outline.contours[1].closed);
}

TEST_F(CffTest, EndcharWithAccentArgumentsPlacesComponents) {
  testing::CffTestFont font;
  // The last two endchar values are Standard Encoding codes: each leads to a SID, which is looked
  // up in the charset to find the glyph. 0xF7 0x56 is 0x56 + 108 = 194.
  font.charsetSIDs = {34, 125};  // glyph 1 "A", glyph 2 "acute" (Standard Encoding 0xC2)
  // 5 100 65 194 endchar: base 'A' at (0, 0), acute at (5, 100).
  font.charstrings = {{0x8B + 5, 0xEF, 0x8B + 65, 0xF7, 0x56, 0x0E},
                      {0x8B, 0x8B, 21, 0x8B + 10, 0x8B, 5, 0x0E},
                      {0x8B + 1, 0x8B + 2, 21, 0x8B, 0x8B + 3, 5, 0x0E}};
  Interpreted r = Interpret(font);
  ASSERT_EQ(r.outline.components.size(), 2u);
  EXPECT_EQ(Points(r.outline.components[0])[1], (OutlinePoint{10, 0}));
  EXPECT_EQ(Points(r.outline.components[1])[0], (OutlinePoint{6, 102}));
  EXPECT_EQ(r.width, 0);  // four values after no width: default width

  // An accent that is itself composed: its own components move with it.
  font.charstrings[2] = {0x8B + 1, 0x8B + 1, 0x8B + 65, 0x8B + 65, 0x0E};  // A + A moved by (1, 1)
  Interpreted nested = Interpret(font);
  ASSERT_EQ(nested.outline.components.size(), 2u);
  ASSERT_EQ(nested.outline.components[1].components.size(), 2u);
  // The inner second 'A' starts at (0, 0), moves by (1, 1) within the accent and by (5, 100) with
  // it.
  EXPECT_EQ(Points(nested.outline.components[1].components[1])[0], (OutlinePoint{6, 101}));
}

}  // namespace
}  // namespace otf
