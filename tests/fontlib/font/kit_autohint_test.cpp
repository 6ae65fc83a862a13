#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fontlib/font/auto_hint_driver.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/kit_bez.h"
#include "fontlib/glyph/kit_process.h"
#include "fontlib/outline/node.h"

namespace fontlib {
namespace {

TEST(AutohintNumerics, QuadraticRootsAndRoundedDivision) {
  struct Case {
    double a, b, c;
    int count;
    double first, second;
  };
  // (t + 0.5)(t − 0.25) and (t − 0.25)(t − 0.75), a line, and no real root.
  for (const Case& k : {Case{1, 0.25, -0.125, 1, 0.25, 0}, Case{1, -1, 0.1875, 2, 0.25, 0.75},
                        Case{0, 2, -1, 1, 0.5, 0}, Case{1, 0, 1, 0, 0, 0}}) {
    double out[2];
    ASSERT_EQ(SolveQuadraticInUnitInterval(out, k.a, k.b, k.c), k.count)
        << k.a << " " << k.b << " " << k.c;
    if (k.count > 0) {
      EXPECT_DOUBLE_EQ(out[0], k.first);
    }
    if (k.count > 1) {
      EXPECT_DOUBLE_EQ(out[1], k.second);
    }
  }
  EXPECT_EQ(RoundedDivide(7, 2), 4);
  EXPECT_EQ(RoundedDivide(5, 0), 0);
  EXPECT_EQ(RoundedDivide(-7, 2), -3);  // (−7 + 1) / 2, truncated
}

std::string Key(const CAutoColor& kit, const std::string& key) {
  std::istringstream lines(kit.FontInfo());
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
  return "(none)";
}

TEST(KitFontInfo, ZonesAndStemsBecomeKeys) {
  const KitZone two[] = {{-15, 0}, {500, 512}};
  const int32_t h[] = {80, 90};
  CAutoColor some(two, 2, nullptr, 0, h, 2, nullptr, 0, 1000, 0);
  EXPECT_EQ(Key(some, "BaselineOvershoot"), "-15");
  EXPECT_EQ(Key(some, "LcOvershoot"), "12");
  EXPECT_EQ(Key(some, "CapOvershoot"), "0");
  EXPECT_EQ(Key(some, "CapHeight"), "(none)");
  EXPECT_EQ(Key(some, "StemSnapH"), "[80 90 ]");
  EXPECT_EQ(Key(some, "DominantV"), "[]");
  EXPECT_EQ(Key(some, "FlexOK"), "false");
  const KitZone descender[] = {{-220, -200}};
  CAutoColor none(nullptr, 0, descender, 1, nullptr, 0, nullptr, 0, 2048, 0);
  EXPECT_EQ(Key(none, "BaselineYCoord"), "-250");
  EXPECT_EQ(Key(none, "AscenderHeight"), "1100");
  EXPECT_EQ(Key(none, "DescenderHeight"), "-200");
  EXPECT_EQ(Key(none, "DescenderOvershoot"), "-20");
  EXPECT_EQ(Key(none, "OrigEmSqUnits"), "2048");
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(KitAnswer, ReadsGroupsAlongThePath) {
  const std::string text =
      "% x\n0 80 ry % 4 8\n21 -21 rb\nsc\n0 0 mt\n10 0 dt\ncp\n"
      "beginsubr snc\n0 30 ry\n21 -21 rb\nendsubr enc\nnewcolors\n0 100 mt\n1 2 3 4 5 6 ct\ncp\n"
      "beginsubr snc\n0 30 ry\n21 -21 rb\nendsubr enc\nnewcolors\n0 300 mt\ncp\ned\n";
  const auto answer = ReadKitAnswer(Bytes(text));
  ASSERT_TRUE(answer.has_value());
  std::vector<std::pair<int32_t, int32_t>> elements;
  for (const KitElement& e : answer->elements) elements.emplace_back(e.kind, e.total);
  // The repeated group is not delivered again.
  EXPECT_EQ(elements, (std::vector<std::pair<int32_t, int32_t>>{{kKitStart, 2},
                                                                {kKitMove, 2},
                                                                {kKitLine, 2},
                                                                {kKitClose, 2},
                                                                {kKitMove, 4},
                                                                {kKitCurve, 4},
                                                                {kKitClose, 4},
                                                                {kKitMove, 4},
                                                                {kKitClose, 4}}));
  ASSERT_EQ(answer->records.size(), 4u);
  EXPECT_EQ(answer->records[0].groupSize, 2);
  EXPECT_EQ(answer->records[0].changed, 0);
  EXPECT_EQ(answer->records[2].changed, 1);
  EXPECT_EQ(answer->records[2].width, 30);
  EXPECT_EQ(answer->records[3].vertical, 0);
  // A glyph named m may come back with its three stems as a counter group (rm); rv is the
  // horizontal form.
  const auto counters =
      ReadKitAnswer(Bytes("% m\n70 84 rm\n374 84 rm\n21 -21 rv\nsc\n0 0 mt\ncp\ned\n"));
  ASSERT_TRUE(counters.has_value());
  ASSERT_EQ(counters->records.size(), 3u);
  EXPECT_EQ(counters->records[1].vertical, 1);
  EXPECT_EQ(counters->records[1].position, 374);
  EXPECT_EQ(counters->records[2].vertical, 0);
  // Stems in half units: each number goes up to a whole unit, negative ones too.
  struct Half {
    const char* text;
    int32_t position, width;
  };
  // Numbers in the C library's other forms (a plus sign, an exponent, hexadecimal) read as
  // they always did.
  for (const Half& h :
       {Half{"-223.50 29.50 rb", -223, 30}, Half{"10.5 -20.5 rb", 11, -20},
        Half{"21 -21 rb", 21, -21}, Half{"+7 -0.49999 rb", 7, 0}, Half{"1e2 0x10 rb", 100, 16},
        Half{"007.25 -.5 rb", 7, 0}, Half{"-16777215 000000016777215 rb", -16777215, 16777215}}) {
    const auto halves = ReadKitAnswer(Bytes(std::string(h.text) + "\nsc\n0 0 mt\ncp\ned\n"));
    ASSERT_TRUE(halves.has_value()) << h.text;
    ASSERT_EQ(halves->records.size(), 1u);
    EXPECT_EQ(halves->records[0].position, h.position) << h.text;
    EXPECT_EQ(halves->records[0].width, h.width) << h.text;
  }
  for (const char* broken :
       {"", "1 2 3 rb sc", "sc 1 dt", "sc 1 2 zz", "sc 99999999999 0 mt", "1 2 3 4 5 6 7",
        "sc 16777216 0 mt", "sc -16777216 0 mt", "inf 2 rb sc", "sc nan 0 mt"})
    EXPECT_FALSE(ReadKitAnswer(Bytes(broken)).has_value()) << broken;
}

void AddNode(GLYPH& g, uint16_t type, std::initializer_list<SHORTPOINT> points) {
  NODE_BUFFER node;
  node.SetFlags(type);
  int p = 0;
  for (const SHORTPOINT& s : points) node.SetPoint(g.masters, s, 0, p++);
  g.AppendNode(node);
}

// An H of straight lines, counter-clockwise.
void MakeH(GLYPH& g) {
  const int16_t pts[][2] = {{0, 0},     {80, 0},    {80, 320},  {320, 320}, {320, 0},  {400, 0},
                            {400, 700}, {320, 700}, {320, 390}, {80, 390},  {80, 700}, {0, 700}};
  bool first = true;
  for (const auto& p : pts) {
    AddNode(g, first ? kNodeMove : kNodeLine, {SHORTPOINT(p[0], p[1])});
    first = false;
  }
}

TEST(KitGlyph, WritesTheMastersPath) {
  GLYPH empty;
  EXPECT_EQ(WriteKitGlyph(empty, 0), "sc\ncp\ned\n");
  GLYPH g;
  AddNode(g, kNodeMove, {SHORTPOINT(0, 0)});
  AddNode(g, kNodeCubic, {SHORTPOINT(30, 30), SHORTPOINT(10, 0), SHORTPOINT(30, 10)});
  AddNode(g, kNodeQuadratic, {SHORTPOINT(5, 5)});
  AddNode(g, kNodeMove, {SHORTPOINT(100, 100)});
  AddNode(g, kNodeLine, {SHORTPOINT(200, 100)});
  const std::string path = "sc\n0 0 mt\n10 0 30 10 30 30 ct\ncp\n100 100 mt\n200 100 dt\ncp\ned\n";
  EXPECT_EQ(WriteKitGlyph(g, 0), path);
  // The name goes first, for the kit's heuristics; one it would refuse, or one that could
  // add words to the text, is left out.
  struct Case {
    std::string name, line;
  };
  for (const Case& c : {Case{"m", "% m\n"}, Case{std::string(63, 'a'), "% " + std::string(63, 'a') + "\n"},
                        Case{std::string(64, 'a'), ""}, Case{"m\n0 0 rb", ""}, Case{"a b", ""},
                        Case{"\xc3\xa9", ""}}) {
    g.SetName(c.name.c_str(), 0);
    EXPECT_EQ(WriteKitGlyph(g, 0), c.line + path) << c.name;
  }
}

bool KitInstalled() {
  return std::system("/usr/bin/python3 -c 'import psautohint._psautohint' >/dev/null 2>&1") == 0;
}

std::vector<std::pair<int, int>> StemsOf(const GLYPH& g, int32_t direction) {
  std::vector<std::pair<int, int>> out;
  const HINTS_STEMS* s = g.hints->Stems(direction);
  for (int32_t i = 0; i < s->count; ++i) out.emplace_back(s->Get(i)->position, s->Get(i)->width);
  return out;
}

TEST(KitAutohinter, TakesTheStemsOfOneDirection) {
  if (!KitInstalled()) GTEST_SKIP() << "python3-psautohint is not installed";
  const KitZone zones[] = {{-15, 0}, {700, 710}};
  const int32_t h[] = {70}, v[] = {80};
  for (int32_t flags : {int32_t{0}, int32_t{kKitHorizontal}}) {
    CAutoColor kit(zones, 2, nullptr, 0, h, 1, v, 1, 1000, flags);
    GLYPH g;
    MakeH(g);
    ASSERT_EQ(kit.HintGlyph(0, &g), 0) << kit.Missing();
    ASSERT_NE(g.hints, nullptr);
    if (flags == 0) {
      EXPECT_EQ(StemsOf(g, kVertical), (std::vector<std::pair<int, int>>{{0, 80}, {320, 80}}));
      EXPECT_TRUE(StemsOf(g, kHorizontal).empty());
    } else {
      EXPECT_EQ(StemsOf(g, kHorizontal),
                (std::vector<std::pair<int, int>>{{21, -21}, {320, 70}, {700, -20}}));
      EXPECT_TRUE(StemsOf(g, kVertical).empty());
    }
    // One group all along: no replacement program.
    EXPECT_EQ(g.hints->program.count, 0);
  }
}

TEST(KitAutohinter, AQuadraticClockwiseGlyphKeepsItsOutline) {
  if (!KitInstalled()) GTEST_SKIP() << "python3-psautohint is not installed";
  GLYPH g;
  // A clockwise square with a quadratic bump on its top.
  AddNode(g, kNodeMove, {SHORTPOINT(0, 0)});
  AddNode(g, kNodeLine, {SHORTPOINT(0, 600)});
  AddNode(g, kNodeQuadratic, {SHORTPOINT(200, 700)});
  AddNode(g, kNodeLine, {SHORTPOINT(400, 600)});
  AddNode(g, kNodeLine, {SHORTPOINT(400, 0)});
  const std::string before = WriteKitGlyph(g, 0);
  CAutoHint driver(1, nullptr);
  ASSERT_EQ(driver.HintGlyph(0, &g), 0) << driver.Missing();
  EXPECT_EQ(WriteKitGlyph(g, 0), before);
  EXPECT_EQ(g.HasQuadratic(), 1);
  ASSERT_NE(g.hints, nullptr);
  EXPECT_FALSE(StemsOf(g, kVertical).empty());
  CAutoHint nothing(2, nullptr);
  EXPECT_EQ(nothing.HintGlyph(0, &g), -1);
}

// Glyphs of different stems: H's of widening stems, and a clockwise square with a quadratic
// bump, which the kit is asked about in its cubic, counter-clockwise form.
std::vector<std::unique_ptr<GLYPH>> SomeGlyphs() {
  std::vector<std::unique_ptr<GLYPH>> glyphs;
  for (int16_t stem : {60, 70, 80, 90, 100}) {
    auto g = std::make_unique<GLYPH>();
    const int16_t right = static_cast<int16_t>(320 + stem);
    const int16_t pts[][2] = {{0, 0},     {stem, 0},   {stem, 320},  {320, 320},
                              {320, 0},   {right, 0},  {right, 700}, {320, 700},
                              {320, 390}, {stem, 390}, {stem, 700},  {0, 700}};
    bool first = true;
    for (const auto& p : pts) {
      AddNode(*g, first ? kNodeMove : kNodeLine, {SHORTPOINT(p[0], p[1])});
      first = false;
    }
    glyphs.push_back(std::move(g));
  }
  auto bump = std::make_unique<GLYPH>();
  AddNode(*bump, kNodeMove, {SHORTPOINT(0, 0)});
  AddNode(*bump, kNodeLine, {SHORTPOINT(0, 600)});
  AddNode(*bump, kNodeQuadratic, {SHORTPOINT(200, 700)});
  AddNode(*bump, kNodeLine, {SHORTPOINT(400, 600)});
  AddNode(*bump, kNodeLine, {SHORTPOINT(400, 0)});
  glyphs.insert(glyphs.begin() + 2, std::move(bump));
  return glyphs;
}

std::string HintsText(const GLYPH& g) {
  std::string text;
  for (int32_t direction : {kHorizontal, kVertical})
    for (const auto& [position, width] : StemsOf(g, direction))
      text += std::to_string(position) + "/" + std::to_string(width) + " ";
  return text + "program " + std::to_string(g.hints->program.count);
}

TEST(KitAutohinter, QuestionsToldAheadGetTheAnswersOfSingleQuestions) {
  if (!KitInstalled()) GTEST_SKIP() << "python3-psautohint is not installed";
  std::vector<std::string> alone;
  {
    CAutoHint driver(1 | kAutoHintHorizontal, nullptr);
    for (const auto& g : SomeGlyphs()) {
      ASSERT_EQ(driver.HintGlyph(-1, g.get()), 0) << driver.Missing();
      alone.push_back(HintsText(*g));
    }
  }
  // Told ahead, then asked with one glyph passed over and asked last (alone, out of order)
  // and one asked twice.
  CAutoHint driver(1 | kAutoHintHorizontal, nullptr);
  std::vector<std::unique_ptr<GLYPH>> glyphs = SomeGlyphs();
  std::vector<std::string> questions;
  for (const auto& g : glyphs) questions.push_back(driver.KitQuestion(*g).value());
  driver.ExpectKitQuestions(questions);
  for (size_t i : {0, 2, 3, 3, 4, 5, 1}) {
    GLYPH g;
    g.Assign(glyphs[i].get());
    ASSERT_EQ(driver.HintGlyph(-1, &g), 0) << driver.Missing();
    EXPECT_EQ(HintsText(g), alone[i]) << "glyph " << i;
  }
  driver.ForgetKitQuestions();
  // The kit's own engine alone is asked: the library's autohinter has no questions.
  CAutoHint own(0, nullptr);
  EXPECT_FALSE(own.KitQuestion(*glyphs[0]).has_value());
}

// A kit program that ends, without a word, on the glyph named "crash".
std::string ProgramEndingOnACrashGlyph() {
  std::ifstream in(KitProgramPath());
  std::stringstream text;
  text << in.rdbuf();
  std::string script = text.str();
  const std::string call = "            hinted = kit.autohint(";
  const size_t at = script.find(call);
  if (at == std::string::npos) return "";
  script.insert(at,
                "            if glyph.startswith(b\"% crash\"):\n                os._exit(1)\n");
  const std::string path = ::testing::TempDir() + "kit_ending_on_crash.py";
  std::ofstream(path) << script;
  return path;
}

TEST(KitAutohinter, AProgramEndingWithinABatchLosesOnlyItsOwnGlyph) {
  if (!KitInstalled()) GTEST_SKIP() << "python3-psautohint is not installed";
  std::vector<std::unique_ptr<GLYPH>> glyphs = SomeGlyphs();
  std::vector<std::string> alone;
  {
    CAutoHint driver(1, nullptr);
    for (const auto& g : glyphs) {
      GLYPH copy;
      copy.Assign(g.get());
      ASSERT_EQ(driver.HintGlyph(-1, &copy), 0) << driver.Missing();
      alone.push_back(HintsText(copy));
    }
  }
  const std::string python = KitPython(), program = KitProgramPath();
  const std::string ending = ProgramEndingOnACrashGlyph();
  ASSERT_FALSE(ending.empty());
  SetKitProgram(python, ending);
  glyphs[1]->SetName("crash", 0);
  {
    CAutoHint driver(1, nullptr);
    std::vector<std::string> questions;
    for (const auto& g : glyphs) questions.push_back(driver.KitQuestion(*g).value());
    driver.ExpectKitQuestions(questions);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      GLYPH g;
      g.Assign(glyphs[i].get());
      if (i == 1) {
        EXPECT_EQ(driver.HintGlyph(-1, &g), -1);
        continue;
      }
      ASSERT_EQ(driver.HintGlyph(-1, &g), 0) << "glyph " << i << " " << driver.Missing();
      EXPECT_EQ(HintsText(g), alone[i]) << "glyph " << i;
    }
  }
  SetKitProgram(python, program);
  std::remove(ending.c_str());
}

TEST(KitAutohinter, AMissingInterpreterOrModuleIsNamed) {
  const std::string python = KitPython(), program = KitProgramPath();
  std::ifstream in(program);
  ASSERT_TRUE(in.good()) << program;
  std::stringstream text;
  text << in.rdbuf();
  std::string script = text.str();
  const size_t at = script.find("from psautohint import");
  ASSERT_NE(at, std::string::npos);
  script.replace(at, std::string("from psautohint import").size(), "from psautohint_absent import");
  const std::string path = ::testing::TempDir() + "kit_without_module.py";
  std::ofstream(path) << script;
  struct Case {
    std::string python, program, named;
  };
  for (const Case& c : {Case{"/nonexistent/python3", program, "/nonexistent/python3"},
                        Case{"/usr/bin/python3", path, "the Python module psautohint"}}) {
    SetKitProgram(c.python, c.program);
    CAutoColor kit(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 1000, 0);
    GLYPH g;
    MakeH(g);
    EXPECT_EQ(kit.HintGlyph(0, &g), -1);
    EXPECT_NE(kit.Missing().find(c.named), std::string::npos) << kit.Missing();
    EXPECT_EQ(kit.HintGlyph(0, &g), -1);  // asked again: no new start, the same answer
  }
  SetKitProgram(python, program);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace fontlib
