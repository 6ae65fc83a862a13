#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontlib/formats/t1_parser.h"
#include "fontlib/formats/t1_program.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "tests/fontlib/formats/t1_test_helpers.h"

namespace fontlib {
namespace {

// A plain (decrypted) charstring from its text: numbers and operator names, with the four
// leading bytes that lenIV skips.
std::vector<uint8_t> Program(const std::string& text) {
  static const std::map<std::string, std::vector<uint8_t>> kOperators = {
      {"hstem", {1}},          {"vstem", {3}},          {"vmoveto", {4}},      {"rlineto", {5}},
      {"hlineto", {6}},        {"vlineto", {7}},        {"rrcurveto", {8}},    {"closepath", {9}},
      {"callsubr", {10}},      {"return", {11}},        {"hsbw", {13}},        {"endchar", {14}},
      {"rmoveto", {21}},       {"hmoveto", {22}},       {"vhcurveto", {30}},   {"hvcurveto", {31}},
      {"dotsection", {12, 0}}, {"vstem3", {12, 1}},     {"hstem3", {12, 2}},   {"seac", {12, 6}},
      {"sbw", {12, 7}},        {"div", {12, 12}},       {"callothersubr", {12, 16}},
      {"pop", {12, 17}},       {"setcurrentpoint", {12, 33}}, {"op0", {0}},    {"op2", {2}},
  };
  std::vector<uint8_t> out = {0, 0, 0, 0};
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    auto op = kOperators.find(word);
    if (op != kOperators.end()) {
      out.insert(out.end(), op->second.begin(), op->second.end());
      continue;
    }
    int32_t v = std::stoi(word);
    if (v >= -107 && v <= 107) {
      out.push_back(static_cast<uint8_t>(v + 139));
    } else if (v >= 108 && v <= 1131) {
      out.push_back(static_cast<uint8_t>((v - 108) / 256 + 247));
      out.push_back(static_cast<uint8_t>((v - 108) % 256));
    } else if (v <= -108 && v >= -1131) {
      out.push_back(static_cast<uint8_t>((-v - 108) / 256 + 251));
      out.push_back(static_cast<uint8_t>((-v - 108) % 256));
    } else {
      out.push_back(255);
      for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
    }
  }
  return out;
}

struct ProgramRun {
  std::unique_ptr<GLYPH> glyph;
  uint16_t error = 0;
  std::string outline;
  std::vector<int32_t> stack;
};

ProgramRun RunBytes(std::vector<uint8_t> program, int32_t masters = 1, std::map<int32_t, std::string> subrs = {}) {
  T1_PARSER parser(std::vector<uint8_t>{});
  parser.masters = static_cast<uint16_t>(masters);
  for (const auto& [number, body] : subrs) parser.subrs.push_back(SUBR_ENTRY{number, Program(body)});
  GLYPH work(masters);
  work.hints = new HINTS(masters);
  work.components = new GlyphComponents();
  GLYPH* glyph = nullptr;
  ProgramRun run;
  parser.RunGlyph(program.data(), program.size(), 0, &work, &glyph);
  run.glyph.reset(glyph);
  run.error = parser.CharstringError();
  if (glyph != nullptr) run.outline = test::OutlineText(*glyph, 0);
  return run;
}

ProgramRun RunProgram(const std::string& text, int32_t masters = 1, std::map<int32_t, std::string> subrs = {}) {
  return RunBytes(Program(text), masters, std::move(subrs));
}

// A program continued by bytes, then by the program of a text (without its lenIV bytes).
std::vector<uint8_t> Continued(std::vector<uint8_t> program, const std::vector<uint8_t>& bytes,
                               const std::string& text = "") {
  program.insert(program.end(), bytes.begin(), bytes.end());
  const std::vector<uint8_t> rest = Program(text);
  program.insert(program.end(), rest.begin() + 4, rest.end());
  return program;
}

TEST(T1Charstrings, OutlinesFromThePrograms) {
  struct Case {
    const char* program;
    const char* outline;
    int16_t advance;
  } cases[] = {
      {"50 500 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar",
       "M 50 0\nL 150 0\nL 150 100\n", 500},
      {"0 600 hsbw 10 20 rlineto 5 hlineto 7 vlineto endchar", "M 10 20\nL 15 20\nL 15 27\n", 600},  // no moveto
      {"0 0 hsbw 0 0 rmoveto 1 2 3 4 5 6 rrcurveto 10 20 30 40 vhcurveto 1 2 3 4 hvcurveto endchar",
       "M 0 0\nC 1 2 4 6 9 12\nC 9 22 29 52 69 52\nC 70 52 72 55 72 59\n", 0},
      {"20 0 600 0 sbw 5 hmoveto 7 vmoveto endchar", "M 25 0\nM 25 7\n", 600},
      {"0 0 hsbw 0 0 rmoveto 7 2 div 0 rlineto -7 2 div 0 rlineto endchar", "M 0 0\nL 4 0\nL 1 0\n", 0},
      // Coordinates are kept in 16 bits.
      {"0 0 hsbw 32767 0 rmoveto 1 0 rlineto endchar", "M 32767 0\nL -32768 0\n", 0},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunProgram(c.program);
    ASSERT_NE(run.glyph, nullptr) << c.program << " error " << run.error;
    EXPECT_EQ(run.outline, c.outline) << c.program;
    EXPECT_EQ(run.glyph->advances[0].x, c.advance) << c.program;
  }
}

// Each operand form at its edges, written as bytes: the number becomes the advance of
// "0 N hsbw" (kept in 16 bits), and what follows it must still be read as the program.
TEST(T1Charstrings, OperandBytesAtTheEdgesOfEachForm) {
  struct Case {
    std::vector<uint8_t> bytes;
    int16_t advance;
  } cases[] = {
      {{32}, -107},
      {{139}, 0},
      {{246}, 107},
      {{247, 0}, 108},
      {{248, 10}, 374},
      {{250, 255}, 1131},
      {{251, 0}, -108},
      {{252, 10}, -374},
      {{254, 255}, -1131},
      {{255, 0, 0, 0x7F, 0xFF}, 32767},
      {{255, 0xFF, 0xFF, 0x80, 0x00}, -32768},
      {{255, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {{255, 0x12, 0x34, 0x56, 0x78}, 0x5678},  // all four bytes read: the low half kept
  };
  for (const Case& c : cases) {
    ProgramRun run = RunBytes(Continued(Program("0"), c.bytes, "hsbw 0 0 rmoveto 5 vlineto endchar"));
    ASSERT_NE(run.glyph, nullptr) << int(c.bytes[0]) << " error " << run.error;
    EXPECT_EQ(run.glyph->advances[0].x, c.advance) << int(c.bytes[0]);
    EXPECT_EQ(run.outline, "M 0 0\nL 0 5\n") << int(c.bytes[0]);
  }
}

// A number cut short by the end of the program ends it there: what was drawn is kept.
TEST(T1Charstrings, OperandCutShortEndsTheProgram) {
  const std::vector<uint8_t> drawn = Program("0 600 hsbw 0 0 rmoveto 100 0 rlineto");
  for (const std::vector<uint8_t>& cut : {std::vector<uint8_t>{247}, {254}, {255}, {255, 0, 0, 1}}) {
    ProgramRun run = RunBytes(Continued(drawn, cut));
    ASSERT_NE(run.glyph, nullptr) << int(cut[0]) << " error " << run.error;
    EXPECT_EQ(run.outline, "M 0 0\nL 100 0\n") << int(cut[0]);
    EXPECT_EQ(run.glyph->advances[0].x, 600);
  }
}

TEST(T1Charstrings, FlexMakesTwoCurvesAndNoMove) {
  ProgramRun run = RunProgram(
      "0 500 hsbw 100 0 rmoveto "
      "0 1 callothersubr "
      "50 0 rmoveto 0 2 callothersubr "
      "-20 10 rmoveto 0 2 callothersubr 20 10 rmoveto 0 2 callothersubr 20 0 rmoveto 0 2 callothersubr "
      "20 0 rmoveto 0 2 callothersubr 20 -10 rmoveto 0 2 callothersubr 20 -10 rmoveto 0 2 callothersubr "
      "50 180 0 3 0 callothersubr pop pop setcurrentpoint endchar");
  ASSERT_NE(run.glyph, nullptr) << run.error;
  EXPECT_EQ(run.outline, "M 100 0\nC 130 10 150 20 170 20\nC 190 20 210 10 230 0\n");
}

TEST(T1Charstrings, HintReplacementGroupsAndStems) {
  std::map<int32_t, std::string> subrs = {{5, "300 40 hstem 10 20 vstem return"}};
  ProgramRun run = RunProgram("0 500 hsbw 100 50 hstem 0 0 rmoveto 10 0 rlineto 5 1 3 callothersubr pop callsubr 0 10 rlineto endchar", 1, subrs);
  ASSERT_NE(run.glyph, nullptr) << run.error;
  const HintProgram& program = run.glyph->hints->program;
  std::vector<std::pair<int, int>> steps;
  for (int32_t i = 0; i < program.count; ++i) steps.emplace_back(int{program.data[i].code}, int32_t{program.data[i].value});
  EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 0}, {255, 2}, {1, 1}, {2, 0}}));
  EXPECT_EQ(run.glyph->hints->horizontal->count, 2);
  EXPECT_EQ(run.glyph->hints->vertical->count, 1);
  // Stems without replacement keep no program; an equal stem is found, not added again.
  ProgramRun plain = RunProgram("30 500 hsbw 100 50 hstem 100 50 hstem 0 40 vstem 0 0 rmoveto endchar");
  ASSERT_NE(plain.glyph, nullptr);
  EXPECT_EQ(plain.glyph->hints->program.count, 0);
  EXPECT_EQ(plain.glyph->hints->horizontal->count, 1);
  EXPECT_EQ(plain.glyph->hints->vertical->Get(0)[0].position, 30);  // x + side bearing
  // Three stems of stem3; a shortage there never rejects the glyph.
  ProgramRun three = RunProgram("0 500 hsbw 0 10 50 10 100 10 vstem3 1 hstem3 0 0 rmoveto endchar");
  ASSERT_NE(three.glyph, nullptr) << three.error;
  EXPECT_EQ(three.glyph->hints->vertical->count, 3);
  EXPECT_EQ(three.glyph->hints->vertical->Get(0)[0].position, 100);  // the last stem first
}

TEST(T1Charstrings, BlendOtherSubrs) {
  struct Case {
    const char* program;
    uint16_t error;
    std::vector<std::pair<int, int>> point;  // per master: the line's end
  } cases[] = {
      {"0 500 hsbw 10 5 2 14 callothersubr 0 rlineto endchar", 0, {{10, 0}, {15, 0}}},
      {"0 500 hsbw 10 20 5 6 4 15 callothersubr rlineto endchar", 0, {{10, 20}, {15, 26}}},
      {"0 500 hsbw 10 5 3 14 callothersubr endchar", kT1BlendCount, {}},
      {"0 500 hsbw 5 2 14 callothersubr endchar", kT1StackUnderflow, {}},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunProgram(c.program, 2);
    EXPECT_EQ(run.error, c.error) << c.program;
    if (c.error != 0) {
      EXPECT_EQ(run.glyph, nullptr) << c.program;
      continue;
    }
    ASSERT_NE(run.glyph, nullptr) << c.program;
    const NODE* node = run.glyph->GetNode(0);
    for (int m = 0; m < 2; ++m) {
      SHORTPOINT p = node->Point(2, m, 0);
      EXPECT_EQ(std::make_pair(int(p.x), int(p.y)), c.point[static_cast<size_t>(m)]) << c.program << " master " << m;
    }
  }
}

TEST(T1Charstrings, RejectedPrograms) {
  std::string deep = "0 0 hsbw 1 callsubr endchar";
  std::string pushes;
  for (int i = 0; i < 25; ++i) pushes += "1 ";
  struct Case {
    std::string program;
    uint16_t error;
  } cases[] = {
      {pushes + "endchar", kT1StackOverflow},
      {"0 0 hsbw 1 2 3 rrcurveto endchar", kT1StackUnderflow},
      {"0 0 hsbw 99 callsubr endchar", kT1UnknownSubr},
      {"0 0 hsbw 1 0 div endchar", kT1DivideByZero},
      {"0 0 hsbw op2 endchar", kT1UnknownOperator},
      {"0 0 hsbw op0", kT1UnknownOperator},
      {deep, kT1TooDeep},                      // subroutine 1 calls itself
      {"0 0 hsbw 2 callsubr endchar", kT1OverBudget},  // a loop that never deepens
  };
  // Subroutines 2 to 9 each call the next four times (nine levels: within the depth
  // limit), and subroutine 10 spends 60 operations: about four million in all.
  std::map<int32_t, std::string> subrs = {{1, "1 callsubr return"}};
  for (int32_t n = 2; n < 10; ++n) {
    std::string call = std::to_string(n + 1) + " callsubr ";
    subrs[n] = call + call + call + call + "return";
  }
  for (int i = 0; i < 20; ++i) subrs[10] += "1 1 setcurrentpoint ";
  subrs[10] += "return";
  for (const Case& c : cases) {
    ProgramRun run = RunProgram(c.program, 1, subrs);
    EXPECT_EQ(run.error, c.error) << c.program;
    EXPECT_EQ(run.glyph, nullptr) << c.program;
  }
}

// The program walk that both Type 1 readers run: what it hands the machine, in order, and
// where it stops.
struct Recorder {
  std::vector<std::string> seen;
  int32_t stopAfter = -1;  // Step answers false once this many tokens were handed over
  int32_t endAt = -1;      // Operator answers false for this code
  bool Step() { return stopAfter < 0 || static_cast<int32_t>(seen.size()) < stopAfter; }
  void Number(int32_t v) { seen.push_back(std::to_string(v)); }
  bool Operator(int32_t op) {
    seen.push_back("op" + std::to_string(op));
    return op != endAt;
  }
};

TEST(T1ProgramWalk, NumbersAndOperatorsReachTheMachineInOrderUntilItStops) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t stopAfter, endAt;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"every number form and an escape",
       {139, 32, 246, 247, 0, 251, 0, 255, 0, 1, 0, 0, 13, 12, 16, 14},
       -1, -1,
       {"0", "-107", "107", "108", "-108", "65536", "op13", "op48", "op14"}},
      {"a number cut short by the end", {139, 255, 0, 1}, -1, -1, {"0"}},
      {"an escape byte last", {139, 12}, -1, -1, {"0"}},
      {"the machine ends the level", {139, 11, 140}, -1, kT1Return, {"0", "op11"}},
      {"the machine stops stepping", {139, 140, 141}, 2, -1, {"0", "1"}},
      {"an empty program", {}, -1, -1, {}},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    recorder.stopAfter = c.stopAfter;
    recorder.endAt = c.endAt;
    RunType1Program(c.bytes, recorder);
    EXPECT_EQ(recorder.seen, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace fontlib
