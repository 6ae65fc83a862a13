// Generated programs: the font program's bytes, the assembler's push blocks, the
// pre-program's scan type, the glyph program's alignment loops and refusals, and fontTools
// disassembling programs generated for real glyphs.
#include "model/truetype/glyph_instructions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/truetype/glyph_marks.h"
#include "model/truetype/glyph_objects.h"
#include "runtime/core/message_numbers.h"
#include "tests/model/truetype/truetype_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Font programs, pre-programs and glyph programs are generated from a context and compared with
// exact bytes, searched for short runs, or handed to fontTools for a verdict. The context supplies
// the options, the control values and their group bounds, and collects maxima such as stack depth
// and program length as programs are assembled. Bytes are taken out of a program object before it
// is freed. A null program becomes an empty vector, so refusals can be compared like any other
// result.
Bytes ProgramOf(ObjRef program) {
  if (program == kNullObject) return {};
  Bytes code = GlyphProgramBytes(program);
  SendFree(program);
  return code;
}

TEST(GlyphInstructions, FontProgramIsTheTwentyByteFunction) {
  TrueTypeGlyphContext context;
  const Bytes expected{0x40, 0x01, 0x00, 0x2C, 0x76, 0x45, 0x20, 0xB0, 0x03, 0x25,
                       0x45, 0x23, 0x61, 0x68, 0x18, 0x23, 0x68, 0x60, 0x44, 0x2D};
  EXPECT_EQ(ProgramOf(FontProgram(context)), expected);
  EXPECT_EQ(context.max_instructions, 20);
  // Sending the message to the class must give the same program as the direct call.
  const auto sent = static_cast<ObjRef>(SendToClass(kClassGlyphInstructions, kMsgFontProgram, &context));
  EXPECT_EQ(ProgramOf(sent), expected);
  EXPECT_EQ(context.max_stack, 1);
}

TEST(GlyphInstructions, PushListBecomesBlocksOf255InReverse) {
  for (int n : {255, 256, 511}) {
    InstructionAssembler a;
    // The remainder keeps each value within a byte, so it goes to the push blocks at the start of
    // the code. The 300 pushed afterwards does not fit and stays inline.
    for (int i = 0; i < n; ++i) a.Push(static_cast<uint16_t>(i % 200));
    a.Push(300);  // a word goes into the stream where it is used
    a.Emit(0x2F);
    TrueTypeGlyphContext context;
    const Bytes code = a.Assemble(context);
    // Rounds up: 255 values need one block, 256 need two and 511 need three. Each block adds an
    // opcode and a count to its values, and the last four bytes are the inline word 0x012C with
    // its opcode and the instruction 0x2F.
    const int blocks = (n + 254) / 255;
    ASSERT_EQ(code.size(), size_t(n + 2 * blocks + 4)) << n;
    EXPECT_EQ(code[0], 0x40);
    EXPECT_EQ(code[1], 255);
    EXPECT_EQ(code[2], (n - 1) % 200) << "the last value pushed first";
    if (n > 255) {
      EXPECT_EQ(code[2 + 255], 0x40) << n;
      EXPECT_EQ(code[3 + 255], n - 255 > 255 ? 255 : n - 255) << n;
    }
    EXPECT_EQ(code[code.size() - 5], 0) << "the first value pushed last, on top";
    EXPECT_EQ(Bytes(code.end() - 4, code.end()), (Bytes{0xB8, 0x01, 0x2C, 0x2F}));
    // The n bytes and the word make n + 1 values; the recorded depth is one more than that.
    EXPECT_EQ(context.max_stack, n + 2);
  }
}

TEST(GlyphInstructions, PreProgramScanTypeFollowsTheOptions) {
  struct Case {
    uint32_t flags;
    Bytes code;
  };
  // The third byte is the scan type: option 1 alone gives 2, adding 4 gives 1, and 8 gives 0.
  // Option 4 alone does not ask for a program, which shows up as an empty vector.
  const Case cases[] = {
      {1, {0x40, 0x01, 0x02, 0x8D, 0xB8, 0x01, 0xFF, 0x85}},
      {4 | 1, {0x40, 0x01, 0x01, 0x8D, 0xB8, 0x01, 0xFF, 0x85}},
      {8, {0x40, 0x01, 0x00, 0x8D, 0xB8, 0x01, 0xFF, 0x85}},
      {4, {}},
  };
  for (const Case& c : cases) {
    TrueTypeGlyphContext context;
    context.option_flags = c.flags;
    EXPECT_EQ(ProgramOf(PreProgram(context)), c.code) << "flags " << c.flags;
  }
}

TEST(GlyphInstructions, PreProgramRoundsZonesAndTiesStemsToTheStandardOnes) {
  TrueTypeGlyphContext context;
  context.option_flags = 1;
  context.cvt = {0, 500, 80, 82, 90, 40};
  // zones 0..1, x stems 2..3, y stems 4, other widths 5
  const uint16_t bounds[8] = {0, 1, 2, 4, 5, 6, 6, 6};
  std::copy(std::begin(bounds), std::end(bounds), context.cvt_bounds);
  const Bytes code = ProgramOf(PreProgram(context));
  // Zone entries are pushed twice because reading an entry takes its index off the stack and
  // writing the rounded value back needs it again. The stem tie calls function 0, which the font
  // program defines. The y stem is alone in its group and has nothing to be tied to.
  const Bytes expected{0x40, 0x07,
                       5, 5, 1, 1, 0, 0, 2,  // pushes consumed in order: 2, 0, 0, 1, 1, 5, 5
                       0x8D, 0xB8, 0x01, 0xFF, 0x85,
                       0x45, 0x68, 0x44, 0x45, 0x68, 0x44,  // entries 0, 1
                       0x45, 0x68, 0x44,                    // entry 5
                       0xB3, 3, 2, 70, 0, 0x2B,             // x stem 3 from the standard 2
                       0xB1, 2, 2, 0x45, 0x68, 0x44,        // standard x stem
                       0xB1, 4, 4, 0x45, 0x68, 0x44};       // standard y stem
  EXPECT_EQ(code, expected);
}

TEST(GlyphInstructions, PreProgramPushesWordsForControlValuesBeyond255) {
  // 300 x stems and three y stems from entry 300: their ties and the standard y stem need
  // indices that no byte holds.
  TrueTypeGlyphContext context;
  context.option_flags = 1;
  context.cvt.assign(303, 80);
  const uint16_t bounds[8] = {0, 0, 0, 300, 303, 303, 303, 303};
  std::copy(std::begin(bounds), std::end(bounds), context.cvt_bounds);
  const Bytes code = ProgramOf(PreProgram(context));
  // One push opcode handles a single width, so as soon as 301 needs a word, the small values 70
  // and 0 are pushed as words too.
  const Bytes tie{0xBB, 0x01, 0x2D, 0x01, 0x2C, 0x00, 70, 0x00, 0x00, 0x2B};  // 301 from 300
  const Bytes standard{0xBB - 2, 0x01, 0x2C, 0x01, 0x2C, 0x45, 0x68, 0x44};    // 300 rounded
  EXPECT_TRUE(std::search(code.begin(), code.end(), tie.begin(), tie.end()) != code.end()) << Hex(code);
  EXPECT_TRUE(std::search(code.begin(), code.end(), standard.begin(), standard.end()) != code.end());
  const std::vector<std::string> verdict = JudgePrograms({code});
  ASSERT_EQ(verdict.size(), 1u);
  EXPECT_EQ(verdict[0].rfind("error", 0), std::string::npos) << verdict[0];
}

TEST(GlyphInstructions, CvtNearestTakesTheFirstOfEqualDistances) {
  TrueTypeGlyphContext context;
  context.cvt = {100, 90, 110, 95};
  const uint16_t bounds[8] = {0, 0, 0, 4, 4, 4, 4, 4};
  std::copy(std::begin(bounds), std::end(bounds), context.cvt_bounds);
  // The value 105 is 5 away from both 100 and 110, and the earlier entry wins. For 93 the
  // distances are 7, 3, 17 and 2, so entry 3 is chosen. The y stem group is empty and gives -1.
  EXPECT_EQ(CvtNearest(context, 100, kCvtXStems), 0);
  EXPECT_EQ(CvtNearest(context, 105, kCvtXStems), 0);
  EXPECT_EQ(CvtNearest(context, 93, kCvtXStems), 3);
  EXPECT_EQ(CvtNearest(context, 93, kCvtYStems), -1);
}

// A glyph whose lowest point has `aligned` more points at its height, all marked as bottom
// extremes, above a top edge.
ObjRef BottomRowGlyph(int aligned, int16_t first_index_gap) {
  SimpleGlyphRecord record;
  record.info = {1, 0, 0, 0, 0};
  // Unmarked off-curve points placed first push the bottom row to higher indices without joining
  // it.
  for (int i = 0; i < first_index_gap; ++i) record.points.push_back({0, 5, 500});
  for (int i = 0; i <= aligned; ++i)
    record.points.push_back({static_cast<uint16_t>(1 | 0x400), static_cast<int16_t>(100 * i), 0});
  record.points.push_back({1, 50, 700});
  record.end_points = {static_cast<uint16_t>(record.points.size() - 1)};
  return BasicGlyphFromRecord(record);
}

bool Contains(const Bytes& code, const Bytes& run) {
  return std::search(code.begin(), code.end(), run.begin(), run.end()) != code.end();
}

TEST(GlyphInstructions, AlignmentLoopsOnlyOverMoreThanTwoByteIndices) {
  struct Case {
    const char* what;
    int aligned;
    int16_t gap;
    Bytes run;  // after the lowest point's MDAP
  };
  // With a gap of 298 the lowest point has index 298 and the others 299 to 301, or 0x012B to
  // 0x012D. These need inline words, so they show up in the run; byte indices sit in the push
  // block at the start and do not.
  const Case cases[] = {
      {"three points: one SLOOP", 3, 0, {0x2F, 0x17, 0x3C}},
      {"two points: two ALIGNRP", 2, 0, {0x2F, 0x3C, 0x3C, 0x2F}},
      {"an index of 300: one ALIGNRP each", 3, 298, {0x2F, 0xB8, 0x01, 0x2B, 0xB8, 0x01, 0x2C, 0xB8,
                                                      0x01, 0x2D, 0x3C, 0x3C, 0x3C}},
  };
  for (const Case& c : cases) {
    TrueTypeGlyphContext context;
    context.option_flags = kTTOptionInstruct;
    const ObjRef glyph = BottomRowGlyph(c.aligned, c.gap);
    const Bytes code = ProgramOf(InstructGlyph(glyph, kNullObject, context));
    EXPECT_TRUE(Contains(code, c.run)) << c.what << "\n" << Hex(code);
    SendFree(glyph);
  }
}

TEST(GlyphInstructions, GlyphsWithoutWorkGetNoProgram) {
  struct Case {
    const char* what;
    uint32_t options;
    int16_t contours;
    int points;
  };
  const Case cases[] = {
      {"instructions off", 0, 1, 4},
      {"nine contours without the hint set's permission", 1, 9, 18},
      {"one point", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SimpleGlyphRecord record;
    record.info = {c.contours, 0, 0, 10, 10};
    for (int i = 0; i < c.points; ++i) record.points.push_back({1, int16_t(i), int16_t(i * 3)});
    for (int k = 0; k < c.contours; ++k)
      record.end_points.push_back(static_cast<uint16_t>((k + 1) * c.points / c.contours - 1));
    const ObjRef glyph = BasicGlyphFromRecord(record);
    TrueTypeGlyphContext context;
    context.option_flags = c.options;
    EXPECT_EQ(InstructGlyph(glyph, kNullObject, context), kNullObject) << c.what;
    SendFree(glyph);
  }
}

TEST(GlyphInstructions, ProgramsForRealGlyphsDisassembleInFontTools) {
  TrueTypeGlyphContext context;
  context.option_flags = kTTOptionInstruct;
  context.cvt = {0, -20, 1470, 1500, 1100, 190, 200, 180, 50, 60, 70};
  const uint16_t bounds[8] = {0, 2, 5, 7, 8, 9, 10, 11};
  std::copy(std::begin(bounds), std::end(bounds), context.cvt_bounds);
  std::vector<Bytes> programs{ProgramOf(FontProgram(context)), ProgramOf(PreProgram(context))};
  for (const char* font : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"}) {
    for (ObjRef glyph : ReadSimpleGlyphs(font)) {
      // The order matters: the marks have to be there when the program is built, and the program
      // names points by index, so implied points must be dropped before it is generated.
      GlyphMarkPoints(glyph, context);
      GlyphDropImpliedPoints(glyph, context);
      const ObjRef program = InstructGlyph(glyph, kNullObject, context);
      if (program != kNullObject) programs.push_back(ProgramOf(program));
      SendFree(glyph);
    }
  }
  // Guards against an empty run: if the fonts gave no glyphs, the two programs made above would
  // pass on their own.
  ASSERT_GT(programs.size(), 1000u);
  const std::vector<std::string> verdicts = JudgePrograms(programs);
  ASSERT_EQ(verdicts.size(), programs.size());
  int refused = 0;
  // The counter goes up for each refused program, but the bytes are printed for the first three
  // alone.
  for (size_t i = 0; i < programs.size(); ++i)
    if (verdicts[i].rfind("error", 0) == 0 && ++refused <= 3)
      ADD_FAILURE() << "program " << i << ": " << verdicts[i] << "\n" << Hex(programs[i]);
  EXPECT_EQ(refused, 0);
}

}  // namespace
