// Every transform tool and the Transform dialog's glyph routine on real TeX Gyre glyphs,
// judged by fontTools: the matrix each one is documented to make (worked out here in floating
// point from the drag) is applied by fontTools' TransformPen to the same glyphs of the font
// file, and every point of the transformed outline lies within one unit of fontTools' points
// and the other way round. Undo gives back the glyph exactly and redo repeats the change.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/tools/tool_framework.h"
#include "app/tools/transform_steps.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "model/edit/edit_copy.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/tools/editing_tools_fixture.h"
#include "tests/model/edit/glyph_outline_paths.h"
#include "tests/support/run_program.h"

namespace {

namespace ef = edit_fixture;
namespace tools = app::tools;

constexpr char kFont[] = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf";
constexpr double kPi = 3.14159265358979323846;

// x' = xx·x + yx·y + dx, y' = xy·x + yy·y + dy.
struct Matrix {
  double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;
};
// Points go through a, then b.
Matrix Then(const Matrix& a, const Matrix& b) {
  return {a.xx * b.xx + a.xy * b.yx, a.xx * b.xy + a.xy * b.yy, a.yx * b.xx + a.yy * b.yx,
          a.yx * b.xy + a.yy * b.yy, a.dx * b.xx + a.dy * b.yx + b.dx, a.dx * b.xy + a.dy * b.yy + b.dy};
}
Matrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
Matrix Rotate(double degrees) {
  const double r = degrees * kPi / 180;
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}
Matrix About(double x, double y, const Matrix& m) { return Then(Then(Translate(-x, -y), m), Translate(x, y)); }

using OraclePoints = std::vector<std::pair<double, double>>;

OraclePoints OutlinePoints(ObjRef outline) {
  OraclePoints out;
  const ObjRef list = CompPathList(outline);
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef p = MListAt(list, i);
    for (int32_t j = 0; j < PathCountTriples(p); ++j) {
      PathTriple t{};
      PathGetTriple(p, j, t);
      for (const PathPoint& q : {t.in, t.on, t.out}) out.emplace_back(FixedToDouble(q.x), FixedToDouble(q.y));
    }
  }
  return out;
}

// The largest distance from a point of `from` to the nearest point of `to`.
double FarthestMiss(const OraclePoints& from, const OraclePoints& to) {
  double worst = 0;
  for (const auto& [x, y] : from) {
    double best = 1e300;
    for (const auto& [u, v] : to) best = std::min(best, std::hypot(x - u, y - v));
    worst = std::max(worst, best);
  }
  return worst;
}

// fontTools' points of the glyphs through the matrix, by glyph index.
std::vector<OraclePoints> JudgePoints(const Matrix& m, const std::vector<unsigned>& gids) {
  std::vector<std::string> argv{"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/app/tools/transform_judge.py", kFont};
  for (double v : {m.xx, m.xy, m.yx, m.yy, m.dx, m.dy}) argv.push_back(std::to_string(v));
  for (unsigned g : gids) argv.push_back(std::to_string(g));
  quill::testing::ProgramRun run{argv, "", "", true};
  const quill::testing::ProgramResult result = quill::testing::RunProgram(run);
  EXPECT_EQ(result.status, 0) << result.errors;
  std::vector<OraclePoints> out;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    unsigned gid = 0;
    in >> gid;
    OraclePoints p;
    for (double x = 0, y = 0; in >> x >> y;) p.emplace_back(x, y);
    out.push_back(p);
  }
  return out;
}

// A few glyphs of the font: lines, curves, several contours.
const std::vector<GlyphOutline>& Glyphs() {
  static const std::vector<GlyphOutline> picked = [] {
    std::vector<GlyphOutline> all = LoadGlyphOutlines(kFont), some;
    for (size_t i = 0; i < all.size() && some.size() < 12; i += 37) some.push_back(all[i]);
    return some;
  }();
  return picked;
}

struct Case {
  const char* name;
  ClassId tool;  // 0: the Transform dialog's routine
  double sx, sy, cx, cy;
  Matrix expected;
};

class TransformOracleTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    SetFontUnitsScale(ef::U(1000));
    SetInternalUnitsScale(ef::U(1000));
    SelectTheGlyph();
    SetToolModifierSource([] { return 0u; });
    // The glyph command keeps its before-image as an edit copy, as the program wires it.
    app::undo::SetCharCloneForEdit(&CharCloneForEdit);
  }
  void TearDown() override {
    app::undo::SetCharCloneForEdit(nullptr);
    ResetEmUnitScales();
    EditingToolsTest::TearDown();
  }
  ObjRef Outline() { return TagObject(glyph.character, kTagPath); }

  void Apply(const Case& c) {
    if (c.tool == kNoClass) {
      tools::TransformSettings s = tools::DefaultTransformSettings();
      s.centre = tools::kCentreGlyphOrigin;
      for (tools::TransformStep& step : s.steps) step.action = tools::kTransformNothing;
      s.steps[0].action = tools::kTransformRotate;
      s.steps[0].rotate = ef::U(25);
      s.steps[1].action = tools::kTransformScale;
      s.steps[1].scale_x = ef::U(120);
      s.steps[1].scale_y = ef::U(80);
      s.steps[2].action = tools::kTransformSkew;
      s.steps[2].skew_horizontal = ef::U(-12);
      s.steps[2].skew_vertical = 0;
      const ObjRef command =
          static_cast<ObjRef>(SendToClass(kClassEDictCommand, kMsgNewECharCmd, glyph.character, manager_, 340));
      tools::TransformGlyph(command, s, true);
      app::undo::DMPerformCommand(manager_, command);
      return;
    }
    const ObjRef tool = NewTool(c.tool, kNullObject);
    Send(tool, kMsgToolBegin, ef::U(c.sx), ef::U(c.sy), manager_, 1);
    Send(tool, kMsgToolMoved, ef::U(c.cx), ef::U(c.cy), manager_);
    Send(tool, kMsgToolEnd, manager_);
    SendFree(tool);
  }
};

TEST_F(TransformOracleTest, EveryToolAndTheDialogAgreeWithFontToolsAndUndoRestores) {
  ASSERT_FALSE(Glyphs().empty()) << kFont;
  const double ax = 60, ay = 80;  // the drag from (250, 300)
  const double angle = std::atan2(ay, ax) * 180 / kPi;
  const Case cases[] = {
      {"rotate", kClassRotateTool, 250, 300, 250 + ax, 300 + ay, About(250, 300, Rotate(angle))},
      {"reflect", kClassReflectTool, 250, 300, 250 + 50, 300 + 50, About(250, 300, Then(Then(Rotate(-45), Matrix{1, 0, 0, -1, 0, 0}), Rotate(45)))},
      {"scale", kClassScaleTool, 250, 300, 250 + 20, 300 - 10,
       About(250, 300, Matrix{(20 * 8 + 250) / 250.0, 0, 0, (-10 * 8 + 250) / 250.0, 0, 0})},
      {"shear", kClassShearTool, 250, 300, 250 + 21, 300 + 10.5, About(250, 300, Matrix{1, 10.5 / 42, 21 / 42.0, 1, 0, 0})},
      {"dialog: rotate 25, scale 120/80, skew -12", kNoClass, 0, 0, 0, 0,
       Then(Then(Rotate(25), Matrix{1.2, 0, 0, 0.8, 0, 0}), Matrix{1, 0, std::tan(12 * kPi / 180), 1, 0, 0})},
  };
  std::vector<unsigned> gids;
  for (const GlyphOutline& g : Glyphs()) gids.push_back(g.index);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<OraclePoints> judged = JudgePoints(c.expected, gids);
    ASSERT_EQ(judged.size(), gids.size());
    for (size_t i = 0; i < gids.size(); ++i) {
      SCOPED_TRACE("glyph " + std::to_string(gids[i]));
      PutObject(glyph.character, kTagPath, kTagHandOver, OutlineOfGlyph(Glyphs()[i]));
      const OraclePoints before = OutlinePoints(Outline());
      Apply(c);
      const OraclePoints after = OutlinePoints(Outline());
      EXPECT_LE(FarthestMiss(after, judged[i]), 1.0);
      EXPECT_LE(FarthestMiss(judged[i], after), 1.0);
      app::undo::DMCmdUndoIt(manager_);
      EXPECT_EQ(OutlinePoints(Outline()), before);
      app::undo::DMCmdRedoIt(manager_);
      EXPECT_EQ(OutlinePoints(Outline()), after);
    }
  }
}

}  // namespace
