// The CFF reader on small tables made here: DICT operands, the Type 2 interpreter (stems,
// masks, widths, subroutines, arithmetic, blend, flex), Private DICT values, and the
// reader's failures and naming rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fontlib/font/font.h"
#include "fontlib/formats/cff_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "tests/fontlib/formats/cff_test_helpers.h"
#include "tests/fontlib/formats/t1_test_helpers.h"

namespace fontlib::test {
namespace {

// Runs a charstring on a one-master glyph with hints; the reader keeps the font for blend.
struct GlyphRun {
  FONT font{1};
  CFF_READER reader;
  GLYPH glyph{1};
  int32_t result = 0;

  explicit GlyphRun(const Bytes& program, int32_t masters = 1) : glyph(masters) {
    reader.font = &font;
    reader.masters = masters;
    glyph.hints = new HINTS(masters);
    result = reader.RunGlyph(&glyph, program);
  }
  std::string Stack() const {
    std::string out;
    for (int32_t i = 0; i < reader.Depth(); ++i) out += std::to_string(reader.Entry(i).integer) + " ";
    return out;
  }
};

// Runs a charstring without a glyph (as inside a DICT) and leaves its values on the stack.
std::string Values(const Bytes& program, CFF_READER* reader) {
  reader->SetData(program);
  int32_t result = reader->ReadCharstring(nullptr);
  if (result < 0) return "error " + std::to_string(result);
  std::string out;
  for (int32_t i = 0; i < reader->Depth(); ++i) out += std::to_string(reader->Entry(i).integer) + " ";
  return out;
}

TEST(CffCharstrings, ArithmeticAndStackOperators) {
  struct Case {
    Bytes program;
    std::string expected;
  } cases[] = {
      {Program({Small(1), Small(2), Small(3), Small(3), Small(1), {12, 30}, {14}}), "3 1 2 "},
      {Program({Small(1), Small(2), Small(3), Small(3), Small(-1), {12, 30}, {14}}), "2 3 1 "},
      {Program({Small(1), Small(2), Small(3), Small(3), Small(0), {12, 30}, {14}}), "1 2 3 "},
      {Program({Small(1), Small(2), Small(-1), Small(1), {12, 30}, {14}}), "error -205"},
      {Program({Small(1), Small(2), Small(3), Small(4), Small(1), {12, 30}, {14}}), "error -201"},
      {Program({Small(7), Small(2), {12, 12}, {14}}), "3 "},
      {Program({Small(7), Small(0), {12, 12}, {14}}), "error -203"},
      {Program({Small(-4), {12, 26}, {14}}), "error -204"},
      {Program({{255, 0, 1, 0x80, 0}, {14}}), "1 "},
      {Program({{255, 0xFF, 0xFE, 0x80, 0}, {14}}), "-2 "},
      {Program({Small(5), Small(9), {12, 28}, {12, 11}, {14}}), "4 "},
      {Program({Small(8), Small(9), Small(1), Small(2), {12, 22}, {14}}), "8 "},
      {Program({Small(8), Small(9), Small(2), Small(1), {12, 22}, {14}}), "9 "},
      {Program({Small(6), Small(3), Small(0), {12, 20}, Small(0), {12, 21}, {14}}), "6 3 "},
      {Program({Small(6), Small(48), {12, 21}, {14}}), "error -202"},
      {Program({Small(4), Small(5), Small(1), {12, 29}, {14}}), "4 5 4 "},
      {Program({{12, 18}, {14}}), "error -201"},
      {Program({Small(3)}), "error -108"},
  };
  for (const Case& c : cases) {
    CFF_READER reader;
    EXPECT_EQ(Values(c.program, &reader), c.expected);
  }
  CFF_READER reader;
  EXPECT_EQ(Values(Program({Small(7), Small(2), {12, 12}, {14}}), &reader), "3 ");
  EXPECT_EQ(reader.Entry(0).real, 3.5);
  reader.ClearStack();
  EXPECT_EQ(Values(Program({{255, 0, 1, 0x80, 0}, {14}}), &reader), "1 ");
  EXPECT_EQ(reader.Entry(0).real, 1.5);
}

TEST(CffCharstrings, StackHoldsFortyEightValues) {
  Bytes program;
  for (int i = 0; i < 48; ++i) program.push_back(139);
  CFF_READER reader;
  EXPECT_EQ(Values(Program({program, {14}}), &reader).size(), 96u);
  EXPECT_EQ(Values(Program({program, {139, 14}}), &reader), "error -200");
}

// Each operand form at the edges of its range, and each form cut short by the end of the
// charstring (the run then ends with -108 whatever was read before).
TEST(CffCharstrings, OperandFormsAndTruncatedOperands) {
  struct Case {
    Bytes program;
    std::string expected;
  } cases[] = {
      {{32, 246, 139, 14}, "-107 107 0 "},
      {{247, 0, 250, 255, 251, 0, 254, 255, 14}, "108 1131 -108 -1131 "},
      {{28, 0x80, 0x00, 28, 0x7F, 0xFF, 28, 0, 0, 14}, "-32768 32767 0 "},
      {{255, 0xFF, 0xFF, 0, 0, 255, 0, 2, 0x80, 0, 14}, "-1 2 "},  // halves go down: 2.5 is 2
      {{139, 247}, "error -108"},
      {{139, 28, 1}, "error -108"},
      {{139, 255, 0, 0, 0}, "error -108"},
      {{139, 12}, "error -108"},
      {{}, "error -108"},
  };
  for (const Case& c : cases) {
    CFF_READER reader;
    EXPECT_EQ(Values(c.program, &reader), c.expected) << ::testing::PrintToString(c.program);
  }
  // A full stack refuses a further operand of every form.
  for (const Bytes& extra : {Bytes{139}, Bytes{247, 0}, Bytes{28, 0, 1}, Bytes{255, 0, 1, 0, 0}}) {
    Bytes program(48, 139);
    program.insert(program.end(), extra.begin(), extra.end());
    program.push_back(14);
    CFF_READER reader;
    EXPECT_EQ(Values(program, &reader), "error -200") << ::testing::PrintToString(extra);
  }
}

TEST(CffCharstrings, StemsWidthAndHintMask) {
  // hstem with a width: a is the width, then (b, c) and (b + c + d, e).
  GlyphRun stems(Program({Small(30), Small(10), Small(20), Small(5), Small(40), {1}, Small(100), Small(15), Small(200), Small(12), {3},
                     Small(7), Small(5), {23}, {19, 0x88}, Small(0), Small(0), {21}, {14}}));
  ASSERT_EQ(stems.result, 0);
  EXPECT_EQ(stems.glyph.advances[0].x, 30);
  const HINTS& h = *stems.glyph.hints;
  ASSERT_EQ(h.horizontal->count, 2);
  EXPECT_EQ(h.horizontal->Get(0)->position, 10);
  EXPECT_EQ(h.horizontal->Get(0)->width, 20);
  EXPECT_EQ(h.horizontal->Get(1)->position, 35);
  EXPECT_EQ(h.horizontal->Get(1)->width, 40);
  // 2 + 3 stems: one mask byte, 0x88 = stems 0 and 4 (the vertical stem 2).
  ASSERT_EQ(h.program.count, 3);
  std::string steps;
  for (int32_t i = 0; i < h.program.count; ++i) {
    const HINTSTEP step = h.program.data[i];  // a packed record: copied before use
    steps += std::to_string(step.code) + ":" + std::to_string(int32_t{step.value}) + " ";
  }
  EXPECT_EQ(steps, "255:0 1:0 2:2 ");
}

// A mask names stems by bits, first bit first, over as many bytes as the stems need; bits
// past the declared stems are dropped, and a counter mask keeps nothing.
TEST(CffCharstrings, HintMaskBitsBecomeSteps) {
  // Five horizontal and four vertical stems: nine, so masks take two bytes.
  const Bytes stems = Program({Small(0), Small(10), Small(20), Small(10), Small(40), Small(10), Small(60), Small(10),
                               Small(80), Small(10), {18}, Small(0), Small(10), Small(20), Small(10), Small(40),
                               Small(10), Small(60), Small(10)});
  struct Case {
    Bytes mask;  // the operator and its mask bytes
    const char* steps;
  } cases[] = {
      {{19, 0x00, 0x00}, "255:0 "},
      {{19, 0xFF, 0xFF}, "255:0 1:0 1:1 1:2 1:3 1:4 2:0 2:1 2:2 2:3 "},
      {{19, 0x81, 0x80}, "255:0 1:0 2:2 2:3 "},
      {{19, 0x08, 0x7F}, "255:0 1:4 "},
      {{20, 0xFF, 0xFF}, ""},
  };
  for (const Case& c : cases) {
    GlyphRun run(Program({stems, c.mask, Small(0), Small(0), {21}, {14}}));
    ASSERT_EQ(run.result, 0);
    const HINTS& h = *run.glyph.hints;
    ASSERT_EQ(h.horizontal->count, 5);
    ASSERT_EQ(h.vertical->count, 4);
    std::string steps;
    for (int32_t i = 0; i < h.program.count; ++i) {
      const HINTSTEP step = h.program.data[i];  // a packed record: copied before use
      steps += std::to_string(step.code) + ":" + std::to_string(int32_t{step.value}) + " ";
    }
    EXPECT_EQ(steps, c.steps) << int{c.mask[0]} << " " << int{c.mask[1]} << " " << int{c.mask[2]};
  }
}

// A glyph's stem entries hold a value for each of its masters: those past the font's masters
// are zeros, not the default stem.
TEST(CffCharstrings, StemEntriesPastTheFontsMastersAreZero) {
  FONT font{1};
  CFF_READER reader;
  reader.font = &font;
  reader.masters = 1;
  GLYPH glyph{2};
  glyph.hints = new HINTS(2);
  ASSERT_EQ(reader.RunGlyph(&glyph, Program({Small(10), Small(20), Small(5), Small(40), {1}, {14}})), 0);
  const HINTS_STEMS& stems = *glyph.hints->horizontal;
  ASSERT_EQ(stems.count, 2);
  const STEM* first = stems.Get(0);
  const STEM* second = stems.Get(1);
  EXPECT_EQ(first[0].position, 10);
  EXPECT_EQ(first[0].width, 20);
  EXPECT_EQ(second[0].position, 35);
  EXPECT_EQ(second[0].width, 40);
  for (const STEM* entry : {first, second}) {
    EXPECT_EQ(entry[1].position, 0);
    EXPECT_EQ(entry[1].width, 0);
  }
}

TEST(CffCharstrings, PathOperatorsBuildNodes) {
  struct Case {
    Bytes program;
    std::string outline;
  } cases[] = {
      {Program({Small(10), Small(20), {21}, Small(5), Small(6), Small(7), {6}, {14}}), "M 10 20\nL 15 20\nL 15 26\nL 22 26\n"},
      {Program({Small(0), Small(0), {21}, Small(1), Small(2), Small(3), Small(4), Small(5), Small(6), {8}, {14}}),
       "M 0 0\nC 1 2 4 6 9 12\n"},
      // vhcurveto with a fifth operand ends off the axis.
      {Program({Small(0), Small(0), {21}, Small(10), Small(5), Small(5), Small(10), Small(3), {30}, {14}}),
       "M 0 0\nC 0 10 5 15 15 18\n"},
      // flex1 from (0, 0): five pairs of (10, 0) and d6 = 10 end at (60, 0).
      {Program({Small(0), Small(0), {21}, Small(10), Small(0), Small(10), Small(0), Small(10), Small(0), Small(10), Small(0),
                Small(10), Small(0), Small(10), {12, 37}, {14}}),
       "M 0 0\nC 10 0 20 0 30 0\nC 40 0 50 0 60 0\n"},
  };
  for (const Case& c : cases) {
    GlyphRun run(c.program);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(OutlineText(run.glyph, 0), c.outline);
  }
  GlyphRun oneOperand(Program({Small(10), {21}, {14}}));
  EXPECT_EQ(oneOperand.result, kCffStackEmpty);
  EXPECT_EQ(oneOperand.glyph.nodeCount, 0);
  EXPECT_EQ(GlyphRun(Program({Small(0), Small(0), {21}})).result, kCffEndOfData);
}

// One-master glyphs take their own path through the path operators; every operator gives the
// same outline there as in each master of a two-master glyph.
TEST(CffCharstrings, PathOperatorsAgreeForOneMasterAndMany) {
  // Operands (as 16-bit integers past the small range) and operator bytes, then endchar.
  auto s = [](std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) {
      const Bytes b = v >= -1131 && v <= 1131 ? Small(v) : Bytes{28, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
      out.insert(out.end(), b.begin(), b.end());
    }
    return out;
  };
  auto program = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    out.push_back(14);
    return out;
  };
  const Bytes cases[] = {
      program({s({10, 20}), {21}, s({5, 6, 7}), {6}, s({3, -4}), {7}, s({1, 2, 3, 4}), {5}}),
      program({s({-7}), {22}, s({9}), {4}, s({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), {8}}),
      program({s({0, 0}), {21}, s({1, 2, 3, 4, 5, 6, 7, 8}), {24}, s({1, 2, 3, 4, 5, 6, 7, 8}), {25}}),
      program({s({0, 0}), {21}, s({3, 1, 2, 3, 4, 5, 6, 7, 8}), {26}, s({3, 1, 2, 3, 4}), {27}}),
      program({s({0, 0}), {21}, s({1, 2, 3, 4, 5, 6, 7, 8, 9}), {30}, s({1, 2, 3, 4, 5, 6, 7, 8}), {31}}),
      program({s({0, 0}), {21}, s({10, 5, 5, 10}), {31}, s({-30000, 2}), {5}, s({30000, 30000}), {5}}),
  };
  for (const Bytes& c : cases) {
    GlyphRun one(c), two(c, 2);
    EXPECT_EQ(one.result, 0);
    EXPECT_EQ(two.result, 0);
    const std::string outline = OutlineText(one.glyph, 0);
    EXPECT_GT(one.glyph.nodeCount, 2) << outline;
    EXPECT_EQ(OutlineText(two.glyph, 0), outline);
    EXPECT_EQ(OutlineText(two.glyph, 1), outline);
  }
}

TEST(CffCharstrings, EndcharAccentMakesTwoComponents) {
  GlyphRun accent(Program({Small(50), Small(100), Small(200), Small(65), Small(194), {14}}));
  EXPECT_EQ(accent.glyph.advances[0].x, 50);
  ASSERT_NE(accent.glyph.components, nullptr);
  ASSERT_EQ(accent.glyph.components->count, 2);
  EXPECT_EQ(accent.glyph.components->data[0].glyph, 65);
  EXPECT_EQ(accent.glyph.components->data[1].glyph, 194);
  EXPECT_EQ(accent.glyph.components->data[1].offsets[0].x, 100);
  EXPECT_EQ(accent.glyph.components->data[1].offsets[0].y, 200);
  GlyphRun width(Program({Small(77), {14}}));
  EXPECT_EQ(width.glyph.advances[0].x, 77);
  EXPECT_EQ(width.glyph.components, nullptr);
}

TEST(CffCharstrings, SubroutinesUseTheirBias) {
  EXPECT_EQ(CffSubrBias(1239), 107);
  EXPECT_EQ(CffSubrBias(1240), 1131);
  EXPECT_EQ(CffSubrBias(33900), 32768);
  CFF_READER reader;
  FONT font(1);
  GLYPH glyph(1);
  reader.font = &font;
  Bytes globals = CffIndex({Program({Small(10), Small(20), {11}}), Program({{21}, {14}})});
  reader.globalSubrs.Read(globals, 0);
  reader.globalBias = CffSubrBias(reader.globalSubrs.Count());
  const Bytes two = Program({Small(-107), {29}, Small(-106), {29}});
  EXPECT_EQ(reader.RunGlyph(&glyph, two), 0);
  EXPECT_EQ(OutlineText(glyph, 0), "M 10 20\n");
  const Bytes outside = Program({Small(-108), {29}, {14}});
  EXPECT_EQ(reader.RunGlyph(&glyph, outside), kCffBadSubr);
  // callsubr in an FD without local subroutines.
  const Bytes local = Program({Small(0), {10}, {14}});
  EXPECT_EQ(reader.RunGlyph(&glyph, local), kCffBadSubr);
  // A subroutine calling itself stops at the nesting limit.
  Bytes loop = CffIndex({Program({Small(-107), {29}, {11}})});
  reader.globalSubrs.Read(loop, 0);
  const Bytes call = Program({Small(-107), {29}, {14}});
  EXPECT_EQ(reader.RunGlyph(&glyph, call), kCffTooDeep);
}

TEST(CffCharstrings, BlendGivesEachMasterItsValue) {
  FONT font(1);
  font.info.weights.masters = 2;
  font.info.weights.x[0] = font.info.weights.x[1] = 0.5;
  CFF_READER reader;
  reader.font = &font;
  reader.masters = 2;
  ASSERT_EQ(Values(Program({Small(100), Small(20), Small(1), {16}, {14}}), &reader), "110 ");
  EXPECT_EQ(reader.Entry(0).perMaster[0], 100);
  EXPECT_EQ(reader.Entry(0).perMaster[1], 120);
  EXPECT_EQ(reader.Entry(0).integer, 110);
  EXPECT_EQ(reader.Entry(0).real, 110.0);
  reader.ClearStack();
  EXPECT_EQ(Values(Program({Small(100), Small(-1), {16}, {14}}), &reader), "error -206");
  reader.ClearStack();
  EXPECT_EQ(Values(Program({Small(100), Small(1), {16}, {14}}), &reader), "error -201");
}

TEST(CffDicts, OperandsAndKeys) {
  struct Case {
    Bytes dict;
    int32_t integer;
    double real;
  } cases[] = {
      {{0x1C, 0x80, 0x00, 0}, -32768, -32768},
      {{0x1D, 0xFF, 0xFF, 0xFF, 0xFF, 0}, -1, -1},
      {{0xFF, 0x00, 0x01, 0x00, 0x00, 0}, 65536, 65536},
      {{0x1E, 0x0A, 0x14, 0x05, 0x41, 0xC3, 0xFF, 0}, 0, 0.0001405},
      // An embedded charstring computes the operand: 7 2 mul.
      {{31, 146, 141, 12, 24, 14, 0}, 14, 14},
  };
  for (const Case& c : cases) {
    CFF_READER reader;
    reader.SetData(c.dict);
    EXPECT_EQ(reader.NextDictOperator(), 0);
    ASSERT_EQ(reader.Depth(), 1);
    EXPECT_EQ(reader.Entry(0).integer, c.integer);
    EXPECT_NEAR(reader.Entry(0).real, c.real, 1e-12);
  }
  Bytes fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back(139);
  fifty.push_back(12);
  fifty.push_back(7);
  CFF_READER reader;
  reader.SetData(fifty);  // named buffers: the reader keeps a view of them
  EXPECT_EQ(reader.NextDictOperator(), 1007);
  EXPECT_EQ(reader.Depth(), 48);
  Bytes unended(33, 0x11);
  unended.insert(unended.begin(), 0x1E);
  reader.SetData(unended);
  EXPECT_EQ(reader.NextDictOperator(), kCffBadReal);
  const Bytes operandsOnly{139, 140};
  reader.SetData(operandsOnly);
  EXPECT_EQ(reader.NextDictOperator(), kCffEndOfData);
  EXPECT_EQ(reader.Depth(), 2);
  // An integer whose bytes end with the DICT is no operand: the DICT ends there.
  for (const Bytes& cut : {Bytes{139, 28, 0}, Bytes{139, 29, 0, 0, 0}, Bytes{139, 255, 0, 1, 0}, Bytes{139, 247}}) {
    reader.SetData(cut);
    EXPECT_EQ(reader.NextDictOperator(), kCffEndOfData) << int{cut[1]};
    EXPECT_EQ(reader.Depth(), 1) << int{cut[1]};
  }
  EXPECT_EQ(CffDictKeyIndex(1024), 25);
  EXPECT_EQ(CffDictKeyIndex(21), 56);
  EXPECT_EQ(CffDictKeyIndex(22), -1);
  EXPECT_STREQ(reader.GetString(390), "Semibold");
  EXPECT_EQ(reader.GetString(391), nullptr);
}

// A table read into a fresh font.
struct TableRead {
  FONT font{1};
  CFF_READER reader;
  int32_t result;
  Bytes table;
  explicit TableRead(const CffParts& parts) : table(CffTable(parts)) { result = reader.ReadFont(table, &font, nullptr); }
};

TEST(CffReader, Failures) {
  CFF_READER reader;
  const Bytes table = CffTable({});
  EXPECT_EQ(reader.ReadFont(table, nullptr, nullptr), kCffNoFont);
  CffParts noNames;
  noNames.emptyNames = true;
  EXPECT_EQ(TableRead(noNames).result, kCffNoNames);
  struct Case {
    Bytes topExtra;
    int32_t result;
  } cases[] = {
      {Program({Small(1), Small(0), Small(0), Small(1), Small(0), {12, 7}}), kCffStackEmpty},
      {Program({Small(0), Small(0), Small(9), Small(9), Small(9), {5}}), kCffStackFull},
      {Program({Small(4), Small(1), Small(1), Small(1), {12, 24}}), kCffFewMasterOperands},
      {Program({Small(4), Small(1), Small(1), Small(0), Small(0), Small(0), {12, 24}}), kCffAxisMismatch},
  };
  for (const Case& c : cases) {
    CffParts parts;
    parts.topExtra = c.topExtra;
    EXPECT_EQ(TableRead(parts).result, c.result);
  }
  CffParts badGlyph;
  badGlyph.charStrings = {{14}, Program({Small(1), {21}, {14}})};
  EXPECT_EQ(TableRead(badGlyph).result, kCffStackEmpty);
}

TEST(CffReader, GlyphNamesAndEmptyCharstrings) {
  CffParts parts;
  parts.strings = {Text("alpha")};
  parts.charStrings = {{14}, {14}, {}, {14}};
  parts.charset = {0, 0, 34, 0, 35, 1, 0x88};  // format 0: A, B, then a SID past the strings
  TableRead read(parts);
  ASSERT_EQ(read.result, 0);
  ASSERT_EQ(read.font.glyphs->count, 4);
  EXPECT_STREQ(read.font.glyphs->data[0]->GetName(), ".notdef");
  EXPECT_STREQ(read.font.glyphs->data[1]->GetName(), "A");
  EXPECT_EQ(read.font.glyphs->data[2], nullptr);
  EXPECT_STREQ(read.font.glyphs->data[3]->GetName(), "_3");
  EXPECT_STREQ(read.font.info.fontName, "Test");
  // The ISOAdobe charset covers 229 glyphs; glyphs past it have SID 0.
  CffParts many;
  many.charStrings.assign(300, Bytes{14});
  TableRead iso(many);
  EXPECT_STREQ(iso.font.glyphs->data[65]->GetName(), "quoteleft");
  EXPECT_STREQ(iso.font.glyphs->data[299]->GetName(), ".notdef");
  // A CID-keyed font names its glyphs by CID.
  CffParts cid;
  cid.topExtra = Program({Small(1), Small(2), Small(0), {12, 30}});
  cid.charStrings.assign(3, Bytes{14});
  cid.charset = {2, 4, 0xD2, 0, 1};  // format 2: CIDs 1234 and 1235
  TableRead cidRead(cid);
  ASSERT_EQ(cidRead.result, 0);
  EXPECT_STREQ(cidRead.font.glyphs->data[0]->GetName(), ".notdef");
  EXPECT_STREQ(cidRead.font.glyphs->data[1]->GetName(), "cid1234");
  EXPECT_STREQ(cidRead.font.glyphs->data[2]->GetName(), "cid1235");
}

// A glyph's nodes are built beside the glyph and land in its outline at the end of the run:
// the same bytes in a block of the size that reserving 4096 bytes, appending node by node and
// compacting gives, also for an outline that outgrows the reserve; a hint group counts the
// nodes drawn before it.
TEST(CffReader, OutlinesLandInTheBlockAppendsWouldLeave) {
  Bytes curves = Program({Small(0), Small(0), {21}});
  for (int32_t op = 0; op < 50; ++op) {
    for (int32_t k = 0; k < 48; ++k) curves = Program({curves, Small(k % 2 == 0 ? 3 : -2)});
    curves = Program({curves, {8}});
  }
  curves = Program({curves, {14}});
  CffParts parts;
  parts.charStrings = {
      {14},
      Program({Small(5), Small(6), {21}, {14}}),
      Program({Small(10), Small(20), {1}, Small(0), Small(0), {21}, Small(10), Small(0), {5}, Small(0), Small(10), {5},
               {19, 0x80}, Small(-10), Small(0), {5}, {14}}),
      curves,
  };
  TableRead read(parts);
  ASSERT_EQ(read.result, 0);
  const int32_t nodes[] = {0, 1, 4, 401};
  for (int32_t g = 0; g < 4; ++g) {
    const GLYPH& glyph = *read.font.glyphs->data[g];
    ASSERT_EQ(glyph.nodeCount, nodes[g]) << g;
    CONTOUR old(1);
    old.GrowBuffer(4096);
    for (int32_t i = 0; i < glyph.nodeCount; ++i) old.AppendNode(glyph.GetNode(i));
    old.Compact(true);
    EXPECT_EQ(glyph.allocatedBytes, old.allocatedBytes) << g;
    ASSERT_EQ(glyph.usedBytes, old.usedBytes) << g;
    if (glyph.usedBytes > 0) {
      EXPECT_EQ(std::memcmp(glyph.nodes, old.nodes, glyph.usedBytes), 0) << g;
    }
    EXPECT_EQ(glyph.status, kContourOk) << g;
  }
  EXPECT_GT(read.font.glyphs->data[3]->usedBytes, 4096u);
  const HintProgram& program = read.font.glyphs->data[2]->hints->program;
  ASSERT_EQ(program.count, 2);
  const HINTSTEP group = program.data[0];  // a packed record: copied before use
  EXPECT_EQ(group.code, kStepGroup);
  EXPECT_EQ(int32_t{group.value}, 3);

  // A run on a glyph that has nodes already appends after them: its first segment is no move.
  CFF_READER reader;
  FONT font(1);
  reader.font = &font;
  GLYPH glyph(1);
  ASSERT_EQ(reader.RunGlyph(&glyph, Program({Small(1), Small(2), {21}, Small(3), Small(0), {5}, {14}})), 0);
  ASSERT_EQ(reader.RunGlyph(&glyph, Program({Small(0), Small(4), {5}, {14}})), 0);
  ASSERT_EQ(glyph.nodeCount, 3);
  EXPECT_EQ(glyph.GetNode(2)->GetType(), kNodeLine);
  EXPECT_EQ(glyph.GetNode(2)->Point(1, 0, 0).y, 4);  // from the origin of the second run
}

// A glyph read into the font holds a hint record exactly when it declares stems: one with no
// stem and no hint mask has none, and neither has one whose hint mask names no stem; a mask
// that comes before the glyph's first stem still leaves its group step in the record.
TEST(CffReader, GlyphsHoldHintsWhenTheyDeclareStems) {
  CffParts parts;
  parts.charStrings = {
      Program({Small(5), Small(6), {21}, {14}}),
      Program({Small(10), Small(20), {1}, Small(5), Small(6), {21}, {14}}),
      Program({{19}, Small(5), Small(6), {21}, {14}}),
      Program({{19}, Small(10), Small(20), {1}, Small(5), Small(6), {21}, {14}}),
  };
  TableRead read(parts);
  ASSERT_EQ(read.result, 0);
  const auto hints = [&](int32_t g) { return read.font.glyphs->data[g]->hints; };
  EXPECT_EQ(hints(0), nullptr);
  ASSERT_NE(hints(1), nullptr);
  EXPECT_EQ(hints(1)->horizontal->count, 1);
  EXPECT_EQ(hints(1)->program.count, 0);
  EXPECT_EQ(hints(2), nullptr);
  ASSERT_NE(hints(3), nullptr);
  EXPECT_EQ(hints(3)->horizontal->count, 1);
  ASSERT_EQ(hints(3)->program.count, 1);
  const HINTSTEP group = hints(3)->program.data[0];
  EXPECT_EQ(group.code, kStepGroup);
  EXPECT_EQ(int32_t{group.value}, 0);
}

// An outline whose block another outline holds (it was handed over with Assign) cannot grow:
// a run that outdraws the block fails with the outline's no-memory status, keeps the nodes
// that fit, and leaves the block where its holder has it.
TEST(CffReader, ARunOnABorrowedBlockFailsWithoutMovingIt) {
  CFF_READER reader;
  FONT font(1);
  reader.font = &font;
  GLYPH glyph(1);
  ASSERT_EQ(reader.RunGlyph(&glyph, Program({Small(1), Small(2), {21}, {14}})), 0);
  ASSERT_EQ(glyph.allocatedBytes, 40u);  // one chunk: room for five more lines
  CONTOUR holder(1);
  holder.Assign(&glyph);
  const uint8_t* const block = holder.nodes;
  Bytes lines;
  for (int32_t k = 0; k < 8; ++k) lines = Program({lines, Small(k + 1), Small(0)});
  EXPECT_EQ(reader.RunGlyph(&glyph, Program({lines, {5}, {14}})), 0);
  EXPECT_EQ(glyph.status, kContourNoMemory);
  EXPECT_EQ(glyph.nodes, block);
  EXPECT_EQ(glyph.allocatedBytes, 40u);
  EXPECT_EQ(glyph.nodeCount, 6);
  EXPECT_EQ(glyph.usedBytes, 36u);
  ASSERT_EQ(holder.nodes, block);
  EXPECT_EQ(holder.nodeCount, 1);
  EXPECT_EQ(holder.GetNode(0)->Point(1, 0, 0).x, 1);
}

// Every operand byte spends the work budget: a small table whose subroutines fan out three
// ways, ten deep, to runs of 47 one-byte operands (some 20,000 runs: several times the budget,
// while their other bytes stay well within it) stops short.
TEST(CffReader, OperandRunsSpendTheBudget) {
  CffParts parts;
  for (int32_t k = 0; k < 9; ++k) {
    const Bytes call = Program({Small(k + 1 - 107), {29}});
    parts.globalSubrs.push_back(Program({call, call, call, {11}}));
  }
  Bytes run;
  for (int32_t k = 0; k < 47; ++k) run.push_back(static_cast<uint8_t>(139 + k % 3));
  parts.globalSubrs.push_back(Program({run, {21}, run, {21}, run, {21}, {11}}));
  parts.charStrings = {Program({Small(-107), {29}, {14}})};
  EXPECT_EQ(TableRead(parts).result, kCffOverBudget);
}

// Charstrings decoded on worker threads read as the serial read, glyph for glyph: fonts with
// a glyph that uses the transient array or the random number after glyphs that do not, with a
// failing glyph among good ones, and with the operation budget running out partway.
TEST(CffReader, WorkerThreadsReadAsTheSerialRead) {
  const Bytes box = Program({Small(10), Small(20), {21}, Small(100), Small(0), {5}, Small(0), Small(100), {5}, {14}});
  const Bytes put = Program({Small(5), Small(0), {12, 20}, Small(1), Small(1), {21}, {14}});
  const Bytes get = Program({Small(0), {12, 21}, Small(0), {21}, Small(3), Small(4), {5}, {14}});
  const Bytes random = Program({{12, 23}, Small(100), {12, 24}, Small(0), {21}, Small(3), Small(4), {5}, {14}});
  const Bytes failing = Program({Small(1), {21}, {14}});
  // A tree of subroutines: each calls the next three times, the last runs 141 operands.
  std::vector<Bytes> tree;
  for (int32_t k = 0; k < 9; ++k) {
    const Bytes call = Program({Small(k + 1 - 107), {29}});
    tree.push_back(Program({call, call, call, {11}}));
  }
  Bytes run;
  for (int32_t k = 0; k < 47; ++k) run.push_back(static_cast<uint8_t>(139 + k % 3));
  tree.push_back(Program({run, {21}, run, {21}, run, {21}, {11}}));
  const Bytes heavy = Program({Small(2 - 107), {29}, {14}});  // 3^7 runs of the last subroutine
  auto font = [&](std::initializer_list<std::pair<int32_t, Bytes>> at, int32_t glyphs) {
    CffParts parts;
    parts.globalSubrs = tree;
    parts.charStrings.assign(size_t(glyphs), box);
    for (const auto& [index, charstring] : at) parts.charStrings[size_t(index)] = charstring;
    return parts;
  };
  struct Case {
    const char* what;
    CffParts parts;
  };
  const Case cases[] = {
      {"plain", font({}, 200)},
      {"put then get", font({{70, put}, {130, get}}, 200)},
      {"get before any put", font({{90, get}}, 200)},
      {"random twice", font({{40, random}, {41, random}, {150, random}}, 200)},
      {"random in every glyph from the 100th", [&] {
         CffParts parts = font({}, 200);
         for (size_t i = 100; i < 200; ++i) parts.charStrings[i] = random;
         return parts;
       }()},
      {"a failing glyph", font({{120, failing}}, 200)},
      {"heavy glyphs within the budget", font({{10, heavy}, {100, heavy}}, 200)},
      {"heavy glyphs past the budget", font({{5, heavy}, {20, heavy}, {35, heavy}, {50, heavy}, {65, heavy}, {80, heavy},
                                            {95, heavy}, {110, heavy}, {125, heavy}, {140, heavy}},
                                           200)},
  };
  for (const Case& c : cases) {
    const Bytes table = CffTable(c.parts);
    FONT serial(1), threaded(1);
    CFF_READER serialReader, threadedReader;
    serialReader.decodeWorkers = 0;
    threadedReader.decodeWorkers = 3;
    const int32_t expected = serialReader.ReadFont(table, &serial, nullptr);
    EXPECT_EQ(threadedReader.ReadFont(table, &threaded, nullptr), expected) << c.what;
    if (expected != 0) continue;
    ASSERT_EQ(threaded.glyphs->count, serial.glyphs->count) << c.what;
    for (int32_t i = 0; i < serial.glyphs->count; ++i) {
      const GLYPH* a = serial.glyphs->data[i];
      const GLYPH* b = threaded.glyphs->data[i];
      ASSERT_EQ(a == nullptr, b == nullptr) << c.what << " glyph " << i;
      if (a == nullptr) continue;
      EXPECT_STREQ(b->GetName(), a->GetName()) << c.what << " glyph " << i;
      EXPECT_EQ(b->advances[0].x, a->advances[0].x) << c.what << " glyph " << i;
      ASSERT_EQ(b->nodeCount, a->nodeCount) << c.what << " glyph " << i;
      ASSERT_EQ(b->usedBytes, a->usedBytes) << c.what << " glyph " << i;
      EXPECT_EQ(std::memcmp(b->nodes, a->nodes, size_t(a->usedBytes)), 0) << c.what << " glyph " << i;
    }
  }
  // The cases reach what they are named for.
  EXPECT_EQ(TableRead(cases[5].parts).result, kCffStackEmpty);
  EXPECT_EQ(TableRead(cases[6].parts).result, 0);
  EXPECT_EQ(TableRead(cases[7].parts).result, kCffOverBudget);
}

TEST(CffReader, AccentComponentsResolveByStandardEncoding) {
  CffParts parts;
  // Glyphs .notdef, A (34), acute (125), and Aacute made of A and acute.
  parts.charStrings = {{14}, Program({Small(500), {14}}), Program({Small(300), {14}}),
                       Program({Small(500), Small(100), Small(200), Small(65), Small(194), {14}})};
  parts.charset = {0, 0, 34, 0, 125, 0, 171};
  TableRead read(parts);
  ASSERT_EQ(read.result, 0);
  const GLYPH* accented = read.font.glyphs->data[3];
  ASSERT_EQ(accented->components->count, 2);
  EXPECT_EQ(accented->components->data[0].glyph, 1);
  EXPECT_EQ(accented->components->data[1].glyph, 2);
  // Without a glyph named acute only the A component remains.
  parts.charset = {0, 0, 34, 0, 126, 0, 171};
  TableRead missing(parts);
  ASSERT_EQ(missing.font.glyphs->data[3]->components->count, 1);
  EXPECT_EQ(missing.font.glyphs->data[3]->components->data[0].glyph, 1);
}

TEST(CffReader, PrivateDictValues) {
  CffParts parts;
  // BlueValues -15 0 500 15 (stored -15 -15 485 500), OtherBlues -20 20 0 10 (stored -20 0 0
  // 10: one zone), StemSnapH 80 90 with StdHW 85, StdVW 88, widths 10 and 20.
  parts.privateDict = Program({Small(-15), Small(0), Small(500), Small(15), {6}, Small(-20), Small(20), Small(0), Small(10), {7},
                               Small(80), Small(10), {12, 12}, Small(85), {10}, Small(88), {11}, Small(10), {20}, Small(20), {21},
                               Small(0), {12, 9}});
  parts.charStrings = {{14}, Program({Small(5), {14}})};
  TableRead read(parts);
  ASSERT_EQ(read.result, 0);
  const MASTER_INFO& m = read.font.masters.records[0];
  ASSERT_EQ(read.font.info.blueValuesCount, 4);
  EXPECT_EQ(std::vector<int32_t>(m.blueValues, m.blueValues + 4), (std::vector<int32_t>{-15, -15, 485, 500}));
  ASSERT_EQ(read.font.info.otherBluesCount, 2);
  EXPECT_EQ(m.otherBlues[0], -20);
  EXPECT_EQ(m.otherBlues[1], 10);
  ASSERT_EQ(read.font.info.stemSnapHCount, 3);
  EXPECT_EQ(std::vector<int32_t>(m.stemSnapH, m.stemSnapH + 3), (std::vector<int32_t>{85, 80, 90}));
  ASSERT_EQ(read.font.info.stemSnapVCount, 1);
  EXPECT_EQ(m.stemSnapV[0], 88);
  ASSERT_EQ(read.font.ttInfo.vStems.count, 1);
  EXPECT_STREQ(read.font.ttInfo.vStems.data[0].name, "X: 88");
  EXPECT_EQ(m.blueScale, MASTER_INFO().blueScale);  // BlueScale 0 changes nothing
  EXPECT_EQ(read.font.glyphs->data[0]->advances[0].x, 10);  // defaultWidthX
  EXPECT_EQ(read.font.glyphs->data[1]->advances[0].x, 25);  // nominalWidthX + 5
  // Fifteen BlueValues keep 14; repeated stem-snap values are dropped.
  CffParts full;
  for (int i = 0; i < 15; ++i) full.privateDict.push_back(140);
  full.privateDict = Program({full.privateDict, {6}, Small(80), Small(0), Small(10), {12, 12}});
  TableRead fullRead(full);
  EXPECT_EQ(fullRead.font.info.blueValuesCount, 14);
  EXPECT_EQ(fullRead.font.info.stemSnapHCount, 2);
}

TEST(CffReader, LocalSubroutinesAndProgress) {
  CffParts parts;
  parts.privateDict = Program({Small(0), {21}});
  parts.localSubrs = {Program({Small(40), Small(50), {21}, {11}})};
  parts.charStrings.assign(50, Program({Small(-107), {10}, {14}}));
  FONT font(1);
  CFF_READER reader;
  static std::vector<intptr_t> seen;
  seen.clear();
  auto progress = [](int message, intptr_t value) -> int {
    if (message == 1) seen.push_back(value);
    return message == 1 && value == 40;
  };
  const Bytes table = CffTable(parts);
  ASSERT_EQ(reader.ReadFont(table, &font, progress), 0);
  EXPECT_EQ(font.glyphs->count, 41);
  EXPECT_EQ(seen, (std::vector<intptr_t>{0, 20, 40}));
  EXPECT_EQ(OutlineText(*font.glyphs->data[3], 0), "M 40 50\n");
}

}  // namespace
}  // namespace fontlib::test
