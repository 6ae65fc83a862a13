// The graphics operators on the one graphics state: saves counted and unwound, the matrix
// operand forms, the transform family and the aliases of illustration programs.
#include <gtest/gtest.h>

#include <string>

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics_operators.h"
#include "postscript/ps_errors.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/numeric/xform.h"
#include "tests/postscript/postscript_fixture.h"

namespace {

class GraphicsOperatorTest : public PostScriptTest {
 public:
  void SetUp() override {
    PostScriptTest::SetUp();
    graphics::GInit(32);
    MGResetSaveDepth();
  }
  void TearDown() override {
    MGRestoreAll();
    graphics::GShutdown();
  }

  static RunResult RunGraphics(std::string_view text) {
    RunResult result;
    OwnedRef executive(Retain(NewExecutive(kClassMGXecutive, false)));
    SetOperationBudget(executive, 200000);
    TryWithFrame([&] { XRunText(executive, text); },
                 [&](int16_t code, int32_t extra) {
                   result.failure = code;
                   result.extra = extra;
                 });
    std::string stack = CanonicalStackText(executive);
    for (char& c : stack) c = c == '\n' ? ' ' : c;
    while (!stack.empty() && stack.back() == ' ') stack.pop_back();
    result.stack = stack;
    return result;
  }
};

TEST_F(GraphicsOperatorTest, OperatorsAndTheirAliasesLeaveTheExpectedStack) {
  struct Case {
    const char* program;
    const char* stack;
  };
  const Case cases[] = {
      {"1 2 transform", "real:1 real:2"},
      {"1 2 [2 0 0 2 0 0] transform", "real:2 real:4"},
      {"1 2 [2 0 0 2 0 0] transform 1 2 transform", "real:2 real:4 real:1 real:2"},
      {"10 20 matrix translate", "[ real:1 real:0 real:0 real:1 real:10 real:20 ]"},
      {"2 3 matrix scale", "[ real:2 real:0 real:0 real:3 real:0 real:0 ]"},
      {"10 20 translate 0 0 transform", "real:10 real:20"},
      {"10 20 translate 10 20 itransform", "real:0 real:0"},
      {"2 2 scale 3 4 dtransform", "real:6 real:8"},
      {"2 2 scale 6 8 idtransform", "real:3 real:4"},
      {"[1 0 0 1 5 6] concat matrix currentmatrix", "[ real:1 real:0 real:0 real:1 real:5 real:6 ]"},
      {"3 w currentlinewidth 4 lw currentlinewidth", "real:3 real:4"},
      {"2 J currentlinecap 1 lj currentlinejoin", "int:2 int:1"},
      {"3 setlinecap currentlinecap", "int:0"},
      {"7 M currentmiterlimit 0.5 i currentflat", "real:7 real:0.5"},
      {"q 2 w Q currentlinewidth", "real:1"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunGraphics(c.program);
    EXPECT_EQ(r.failure, 0) << c.program;
    EXPECT_EQ(r.stack, c.stack) << c.program;
    EXPECT_EQ(MGSaveDepth(), 0) << c.program;
    graphics::GShutdown();
    graphics::GInit(32);
  }
}

TEST_F(GraphicsOperatorTest, SavesAreCountedAndUnwoundByTheReader) {
  EXPECT_EQ(RunGraphics("Q").failure, 0);  // absorbed by the token handler ...
  EXPECT_EQ(FailureOf([] { OwnedRef e(Retain(NewExecutive(kClassMGXecutive, false)));
                           MGPrim(e, 12); }),
            kPsErrNoSave);  // ... but raised by the operator

  graphics::GSetLineWidth(5 << 16);
  const int before = graphics::GSaveDepth();
  EXPECT_EQ(RunGraphics("gsave 1 w q 2 w").failure, 0);
  EXPECT_EQ(MGSaveDepth(), 2);
  EXPECT_EQ(graphics::GGetLineWidth(), 2 << 16);
  MGRestoreAll();
  EXPECT_EQ(MGSaveDepth(), 0);
  EXPECT_EQ(graphics::GSaveDepth(), before);
  EXPECT_EQ(graphics::GGetLineWidth(), 5 << 16);
}

TEST_F(GraphicsOperatorTest, MatrixOperandsMustBeSixNumbersAndUnknownCodesRaise) {
  OwnedRef e(Retain(NewExecutive(kClassMGXecutive, false)));
  XRunText(e, "[1 0 0 1 0 (x)]");
  EXPECT_EQ(FailureOf([&] { MGPrim(e, 0); }), kPsErrType);
  XRunText(e, "[1 0 0 1 0]");
  EXPECT_EQ(FailureOf([&] { MGPrim(e, 0); }), kPsErrType);
  EXPECT_EQ(FailureOf([&] { MGPrim(e, 24); }), kPsErrUnknownOperator);
  EXPECT_EQ(FailureOf([&] { XRunText(e, "QlmMetricsFile"); }), kPsErrPassOn);

  graphics::GTranslate(10 << 16, 0);
  graphics::GMoveTo(100 << 16, 200 << 16);
  EXPECT_EQ(RunGraphics("currentpoint").stack, "real:100 real:200");  // in user space
  graphics::GSetMatrix(IdentityXform);

  // defaultmatrix answers the readers' override while it is on.
  XformRecord override_matrix;
  XformSetScale(override_matrix, 3 << 16, 3 << 16);
  MGSetDefaultMatrix(override_matrix, true);
  EXPECT_EQ(RunGraphics("matrix defaultmatrix").stack, "[ real:3 real:0 real:0 real:3 real:0 real:0 ]");
  MGSetDefaultMatrix(IdentityXform, false);
}

}  // namespace
