// The charstring path emitter: the short forms chosen for lines and curves, plain and master
// output, the closing line, paths that emit nothing, and a flex rewritten in place with the
// cipher rewound so that the encrypted bytes are those of the flex alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "generate/charstring_emitter.h"
#include "generate/generation_context.h"
#include "postscript/eexec_filter.h"
#include "runtime/io/memory_streams.h"
#include "tests/generate/generate_fixture.h"

namespace generate {
namespace {

using testing::U;

// Hooks that write readable text: numbers in output units, operators as "#index".
void UseTextHooks(CharstringEmitter& e) {
  auto text = [](MStream& s, const std::string& t) {
    int32_t n = static_cast<int32_t>(t.size());
    MStreamWrite(s, &n, t.data());
  };
  e.number = [text](MStream& s, Fixed v) {
    char out[32];
    std::snprintf(out, sizeof out, "%g ", v / 65536.0);
    text(s, out);
  };
  e.integer = [text](MStream& s, int32_t v) { text(s, std::to_string(v) + " "); };
  e.op = [text](MStream& s, int32_t op) { text(s, "#" + std::to_string(op) + " "); };
  e.snap = SnapToOutputGrid;
  e.moveto = nullptr;
  e.flex_test = nullptr;
  e.flex_writer = nullptr;
}

std::string Text(const HeapStream& s) {
  const auto b = s.Bytes();
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

struct Segment {
  char kind;  // 'm', 'l', 'c', 'z'
  std::vector<double> p;
};

ObjRef MakePath(const std::vector<Segment>& segments) {
  const ObjRef p = ObjectNew(kClassCubicPath);
  for (const Segment& s : segments) {
    if (s.kind == 'm') PathMoveto(p, U(s.p[0]), U(s.p[1]));
    if (s.kind == 'l') PathLineto(p, U(s.p[0]), U(s.p[1]));
    if (s.kind == 'c') PathCurveto(p, U(s.p[0]), U(s.p[1]), U(s.p[2]), U(s.p[3]), U(s.p[4]), U(s.p[5]));
    if (s.kind == 'z') PathClose(p);
  }
  return p;
}

class CharstringEmitterTest : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    PreparePSGeneration(NewTestFont(1000), 1000, 0);
    saved_ = Emitter();
  }
  void TearDown() override {
    Emitter() = saved_;
    GenerateTest::TearDown();
  }
  CharstringEmitter saved_;
};

TEST_F(CharstringEmitterTest, SegmentsChooseTheirShortFormsUnlessPlainOrMaster) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool plain, master;
    std::vector<Segment> path;
    std::string emitted;
  };
  const std::vector<Case> cases = {
      {"horizontal and vertical lines", 0, false, false,
       {{'m', {10, 20}}, {'l', {110, 20}}, {'l', {110, 70}}},
       "10 20 #2 100 #5 50 #6 "},
      {"plain mode writes both values", 0, true, false,
       {{'m', {10, 20}}, {'l', {110, 20}}, {'l', {110, 70}}},
       "10 20 #2 100 0 #0 0 50 #0 "},
      {"master mode writes a line as a curve", 0, false, true,
       {{'m', {10, 20}}, {'l', {40, 60}}, {'l', {40, 70}}},
       "10 20 #2 0 0 30 40 0 0 #1 0 0 0 10 0 0 #1 "},
      {"a curve leaving vertically and arriving horizontally", 0, false, false,
       {{'m', {10, 20}}, {'c', {10, 70, 30, 120, 70, 120}}, {'l', {80, 120}}},
       "10 20 #2 50 20 50 40 #14 10 #5 "},
      {"a curve leaving horizontally and arriving vertically", 0, false, false,
       {{'m', {10, 20}}, {'c', {60, 20, 110, 40, 110, 80}}, {'l', {110, 90}}},
       "10 20 #2 50 50 20 40 #15 10 #6 "},
      {"differences under half a unit count as zero", 0, false, false,
       {{'m', {10, 20}}, {'l', {110, 20.4}}, {'l', {110.3, 50}}},
       "10 20 #2 100 #5 30 #6 "},
  };
  for (const Case& c : cases) {
    CharstringEmitter& e = Emitter();
    UseTextHooks(e);
    e.flags = c.flags;
    e.plain = c.plain;
    e.master = c.master;
    StartGlyph();
    HeapStream s;
    const ObjRef path = Retain(MakePath(c.path));
    CharstringEmitPath(path, s);
    EXPECT_EQ(Text(s), c.emitted) << c.name;
    Release(path);
  }
}

// The closing line to the contour's start: only for output kinds 1 and 4 with flag 0x80;
// plain output closes with its own operator and returns the current point to the start.
TEST_F(CharstringEmitterTest, ClosingAddsTheLineOnlyWhereTheOutputAsks) {
  struct Case {
    uint32_t flags;
    bool plain;
    std::string emitted;
    double x_after;
  };
  const Case cases[] = {
      {0x81, false, "-100 -100 #0 #7 ", 0},  {0x84, false, "-100 -100 #0 #7 ", 0},
      {0x01, false, "#7 ", 100},             {0x82, false, "#7 ", 100},
      {0x00, true, "#10 ", 0},
  };
  for (const Case& c : cases) {
    CharstringEmitter& e = Emitter();
    UseTextHooks(e);
    e.flags = c.flags;
    e.plain = c.plain;
    e.master = false;
    e.current = {U(100), U(100)};
    HeapStream s;
    PathWalkContext walk;
    walk.lineto = CharstringLineTo;
    walk.current = {U(100), U(100)};
    walk.subpath_start = {0, 0};
    walk.user = &s;
    CharstringClosePath(walk);
    EXPECT_EQ(Text(s), c.emitted) << c.flags;
    EXPECT_EQ(e.current.x, U(c.x_after)) << c.flags;
  }
}

TEST_F(CharstringEmitterTest, CompositeAndOneTriplePathsEmitNothing) {
  UseTextHooks(Emitter());
  HeapStream s;
  const ObjRef lone = Retain(MakePath({{'m', {5, 5}}}));
  CharstringEmitPath(lone, s);
  const ObjRef composite = Retain(NewCompPath());
  MListInsLast(CompPathList(composite), MakePath({{'m', {0, 0}}, {'l', {10, 0}}}));
  CharstringEmitPath(composite, s);
  EXPECT_EQ(Text(s), "");
  Release(lone);
  Release(composite);
}

// Two curves the flex test accepts: the output is returned to where the first began and the
// flex written there; the encrypted bytes equal those of writing the flex alone.
TEST_F(CharstringEmitterTest, AFlexRewindsTheOutputAndTheCipher) {
  CharstringEmitter& e = Emitter();
  UseType1Hooks(e);
  e.flags = kGenFlex;
  e.plain = e.master = false;
  e.moveto = nullptr;
  e.flex_test = [](const CurveRecord&, const CurveRecord&) { return true; };
  // Longer than the curve it replaces, as every flex sequence is.
  const std::vector<uint8_t> flex_bytes = {139, 139, 139, 139, 139, 139, 139, 139, 139, 139, 139, 16, 14};
  e.flex_writer = [flex_bytes](MStream& s, const CurveRecord&, const CurveRecord&) {
    int32_t n = static_cast<int32_t>(flex_bytes.size());
    MStreamWrite(s, &n, flex_bytes.data());
  };
  const ObjRef path =
      Retain(MakePath({{'m', {0, 0}}, {'c', {10, 2, 20, 4, 30, 4}}, {'c', {40, 4, 50, 2, 60, 0}}}));

  auto plain = std::make_shared<HeapStream>();
  EexecFilter filter(plain, 4, true);
  StartGlyph();
  CharstringEmitPath(path, filter);

  // The same moveto and the flex, written straight through a fresh cipher.
  auto expected = std::make_shared<HeapStream>();
  EexecFilter straight(expected, 4, true);
  const std::vector<uint8_t> moveto = {139, 4};  // 0 vmoveto
  std::vector<uint8_t> all = moveto;
  all.insert(all.end(), flex_bytes.begin(), flex_bytes.end());
  int32_t n = static_cast<int32_t>(all.size());
  MStreamWrite(straight, &n, all.data());
  EXPECT_EQ(std::vector<uint8_t>(plain->Bytes().begin(), plain->Bytes().end()),
            std::vector<uint8_t>(expected->Bytes().begin(), expected->Bytes().end()));
  Release(path);
}

}  // namespace
}  // namespace generate
