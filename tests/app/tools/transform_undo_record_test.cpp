// The undo record of the Transform command's whole-glyph routine. A glyph of contours alone that
// nothing else holds is transformed where it lies and its command keeps only the points it
// changed; every other glyph goes through the command's edit copy. Both roads must leave the
// same glyph after doing, undoing and redoing: each case runs once as it comes and once with
// the outline held elsewhere too (which sends it through the edit copy), and the glyph's
// states are compared point for point, flags, hints and width included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/tools/transform_steps.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/tag_access.h"
#include "model/edit/edit_copy.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/tools/editing_tools_fixture.h"
#include "tests/model/edit/glyph_outline_paths.h"

namespace {

namespace ef = edit_fixture;
namespace tools = app::tools;

constexpr int16_t kTransformCommandNumber = 340;
constexpr char kManyContoursFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every point of every contour of a path (or of a single contour) with its flags and type,
// and each contour's path flags.
void DescribePath(ObjRef path, std::string& out) {
  char line[96];
  const auto contour = [&](ObjRef p) {
    std::snprintf(line, sizeof line, "contour flags %" PRIx32 "\n", PathFlags(p));
    out += line;
    for (int32_t i = 0, n = PathGetPointCount(p); i < n; ++i) {
      PathPoint q;
      PathGetPoint(p, i, q);
      std::snprintf(line, sizeof line, " %" PRId32 " %" PRId32 " %x %x\n", q.x, q.y, q.flags,
                    q.type);
      out += line;
    }
  };
  if (ClassOf(path) != kClassCompPath) {
    contour(path);
    return;
  }
  const ObjRef list = CompPathList(path);
  for (int32_t m = 0; m < MListSize(list); ++m) {
    const ObjRef member = MListAt(list, m);
    if (ClassOf(member) == kClassCubicPath) {
      contour(member);
    } else {
      out += "member " + std::to_string(ClassOf(member)) + "\n";
    }
  }
}

std::string GlyphState(ObjRef character) {
  std::string out = "width " + std::to_string(TagReal(character, kTagWidth)) + "\n";
  DescribePath(TagObject(character, kTagPath), out);
  // Hints drawn as a contour show where a transform took them.
  const ObjRef hints = TagObjectIfKnown(character, kTagHints);
  if (hints != kNullObject && ClassOf(hints) == kClassCubicPath) {
    out += "hints\n";
    DescribePath(hints, out);
  }
  return out;
}

tools::TransformSettings OneStep(uint16_t centre,
                                 const std::function<void(tools::TransformStep&)>& fill) {
  tools::TransformSettings s = tools::DefaultTransformSettings();
  s.centre = centre;
  for (tools::TransformStep& step : s.steps) step.action = tools::kTransformNothing;
  fill(s.steps[0]);
  return s;
}

tools::TransformSettings Rotate(int degrees) {
  return OneStep(tools::kCentreGlyphOrigin, [&](tools::TransformStep& s) {
    s.action = tools::kTransformRotate;
    s.rotate = ef::U(degrees);
  });
}

// What a glyph looked like before, after, after the undo and after the redo of one command.
struct States {
  int16_t failure = 0;
  bool outline_kept = false;  // the character holds the same outline object after the command
  std::string before, done, undone, redone;
};

class TransformUndoRecordTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    SetFontUnitsScale(ef::U(1000));
    SetInternalUnitsScale(ef::U(1000));
    app::undo::SetCharCloneForEdit(&CharCloneForEdit);
  }
  void TearDown() override {
    app::undo::SetCharCloneForEdit(nullptr);
    ResetEmUnitScales();
    EditingToolsTest::TearDown();
  }

  // The glyph with the outline of a real glyph of several contours alone, as a read font's
  // glyphs are stored, and hints that follow a transform of the whole glyph (drawn as a
  // contour of their own).
  void MakeContoursAlone() {
    PutObject(glyph.character, kTagPath, kTagHandOver, OutlineOfGlyph(SeveralContours()));
    PutObject(glyph.character, kTagHints, kTagHandOver, ef::Square(0, 0, 10, 10));
  }
  static const GlyphOutline& SeveralContours() {
    static const GlyphOutline picked = [] {
      for (const GlyphOutline& g : LoadGlyphOutlines(kManyContoursFont)) {
        if (g.contours.size() >= 3) return g;
      }
      return GlyphOutline{};
    }();
    return picked;
  }

  void Transform(const tools::TransformSettings& settings, bool whole, int16_t* failure = nullptr) {
    const ObjRef command = static_cast<ObjRef>(SendToClass(
        kClassEDictCommand, kMsgNewECharCmd, glyph.character, manager_, kTransformCommandNumber));
    int16_t code = 0;
    TryWithFrame([&] { tools::TransformGlyph(command, settings, whole); },
                 [&](int16_t c, int32_t) { code = c; });
    if (failure != nullptr) *failure = code;
    if (code != 0) {
      SendFree(command);
      return;
    }
    app::undo::DMPerformCommand(manager_, command);
  }

  // One command, undone and redone, then undone again so that the glyph is as it was.
  States Run(const tools::TransformSettings& settings, bool whole) {
    States s;
    s.before = GlyphState(glyph.character);
    const ObjRef outline = ef::Outline(glyph.character);
    Transform(settings, whole, &s.failure);
    s.outline_kept = ef::Outline(glyph.character) == outline;
    s.done = GlyphState(glyph.character);
    if (s.failure != 0) return s;
    app::undo::DMCmdUndoIt(manager_);
    s.undone = GlyphState(glyph.character);
    app::undo::DMCmdRedoIt(manager_);
    s.redone = GlyphState(glyph.character);
    app::undo::DMCmdUndoIt(manager_);
    return s;
  }

  // The same command with the outline held elsewhere as well, so that it goes through the
  // edit copy.
  States RunThroughTheCopy(const tools::TransformSettings& settings, bool whole) {
    const ObjRef outline = Retain(ef::Outline(glyph.character));
    const States s = Run(settings, whole);
    Release(outline);
    return s;
  }

  // The command run on both roads leaves the same glyph done, undone and redone; answers the
  // run on the glyph's own outline.
  States ExpectBothRoadsAgree(const tools::TransformSettings& settings, bool whole) {
    const States own = Run(settings, whole);
    const States copied = RunThroughTheCopy(settings, whole);
    EXPECT_EQ(own.failure, copied.failure);
    EXPECT_FALSE(copied.outline_kept && copied.failure == 0);
    EXPECT_EQ(own.before, copied.before);
    EXPECT_EQ(own.done, copied.done);
    EXPECT_EQ(own.undone, copied.undone);
    EXPECT_EQ(own.redone, copied.redone);
    if (own.failure != 0) {
      EXPECT_EQ(own.done, own.before);  // a refused transform leaves the glyph alone
    } else {
      EXPECT_NE(own.done, own.before);
      EXPECT_EQ(own.undone, own.before);
      EXPECT_EQ(own.redone, own.done);
    }
    return own;
  }
};

TEST_F(TransformUndoRecordTest, BothRoadsLeaveTheSameGlyphDoneUndoneAndRedone) {
  const struct {
    const char* name;
    bool contours_alone;
    bool whole;
    tools::TransformSettings settings;
    bool in_place;  // the command keeps the character's own outline
  } kCases[] = {
      {"rotation of contours and hints", true, true, Rotate(30), true},
      {"flip about the centre", true, true,
       OneStep(tools::kCentreOfSelection,
               [](tools::TransformStep& s) { s.action = tools::kTransformFlip; }),
       true},
      {"skew about the origin", true, true,
       OneStep(tools::kCentreGlyphOrigin,
               [](tools::TransformStep& s) {
                 s.action = tools::kTransformSkew;
                 s.skew_horizontal = ef::U(-12);
                 s.skew_vertical = 0;
               }),
       true},
      {"scaling, which scales the width", true, true,
       OneStep(tools::kCentreGlyphOrigin,
               [](tools::TransformStep& s) {
                 s.action = tools::kTransformScale;
                 s.scale_x = ef::U(150);
                 s.scale_y = ef::U(80);
               }),
       false},
      {"an outline with a component", false, true, Rotate(30), false},
      {"a partial selection", true, false, Rotate(30), false},
      {"a move out of the edit area", true, true,
       OneStep(tools::kCentreGlyphOrigin,
               [](tools::TransformStep& s) {
                 s.action = tools::kTransformMove;
                 s.move_x = ef::U(9000);
               }),
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    glyph.Free();
    glyph.Build();
    if (c.contours_alone) {
      MakeContoursAlone();
      ASSERT_FALSE(SeveralContours().contours.empty()) << kManyContoursFont;
    }
    if (!c.whole) ef::Select(glyph.character, {0, 2, 3});
    const States own = ExpectBothRoadsAgree(c.settings, c.whole);
    EXPECT_EQ(own.outline_kept, c.in_place || own.failure != 0);
  }
}

// The points a freed command kept make room for the next glyph's: glyphs of many points and of
// few follow each other, each command freed by the next, and each comes out done, undone and
// redone as through the edit copy, the largest again after the smaller ones.
TEST_F(TransformUndoRecordTest, GlyphsOfOtherSizesInTurnLeaveTheSameGlyph) {
  std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(kManyContoursFont);
  ASSERT_GE(glyphs.size(), 3u) << kManyContoursFont;
  const auto segments = [](const GlyphOutline& g) {
    size_t n = 0;
    for (const GlyphContour& c : g.contours) n += c.segments.size();
    return n;
  };
  std::sort(glyphs.begin(), glyphs.end(), [&](const GlyphOutline& a, const GlyphOutline& b) {
    return segments(a) < segments(b);
  });
  const GlyphOutline* const order[] = {&glyphs.back(), &glyphs.front(), &glyphs[glyphs.size() / 2],
                                       &glyphs.front(), &glyphs.back()};
  for (const GlyphOutline* g : order) {
    SCOPED_TRACE("glyph " + std::to_string(g->index) + " of " + std::to_string(segments(*g)) +
                 " segments");
    PutObject(glyph.character, kTagPath, kTagHandOver, OutlineOfGlyph(*g));
    const States own = ExpectBothRoadsAgree(Rotate(30), true);
    EXPECT_TRUE(own.outline_kept);
  }
}

// Commands of both roads in a row on one glyph are undone one by one back to each earlier
// state, and redone forward again: two in place, then a scaling through the edit copy (whose
// outline the command's copy still holds, so the later ones go through their copies too).
TEST_F(TransformUndoRecordTest, SeveralCommandsUndoneAndRedoneInARow) {
  MakeContoursAlone();
  const tools::TransformSettings scale =
      OneStep(tools::kCentreGlyphOrigin, [](tools::TransformStep& s) {
        s.action = tools::kTransformScaleUniformly;
        s.scale_uniform = ef::U(120);
      });
  const tools::TransformSettings steps[] = {Rotate(30), Rotate(45), scale, Rotate(-20), Rotate(90)};
  std::vector<std::string> states{GlyphState(glyph.character)};
  for (const tools::TransformSettings& s : steps) {
    Transform(s, true);
    states.push_back(GlyphState(glyph.character));
  }
  for (size_t k = std::size(steps); k-- > 0;) {
    app::undo::DMCmdUndoIt(manager_);
    EXPECT_EQ(GlyphState(glyph.character), states[k]) << "after undoing command " << k;
  }
  for (size_t k = 1; k <= std::size(steps); ++k) {
    app::undo::DMCmdRedoIt(manager_);
    EXPECT_EQ(GlyphState(glyph.character), states[k]) << "after redoing command " << k - 1;
  }
}

// A routine that reads the glyph through the command after the whole glyph was transformed
// in place reads the transformed glyph: the command's copy, made then, holds what it recorded.
TEST_F(TransformUndoRecordTest, ACopyMadeAfterTheRecordHoldsTheChange) {
  MakeContoursAlone();
  const std::string before = GlyphState(glyph.character);
  const ObjRef command = static_cast<ObjRef>(SendToClass(
      kClassEDictCommand, kMsgNewECharCmd, glyph.character, manager_, kTransformCommandNumber));
  tools::TransformGlyph(command, Rotate(30), true);
  ASSERT_TRUE(app::undo::EDictCopyPending(command));
  const std::string copied = GlyphState(app::undo::EDictWorkingCopy(command));
  EXPECT_EQ(GlyphState(glyph.character), before);  // nothing changes before the command is done
  app::undo::DMPerformCommand(manager_, command);
  EXPECT_EQ(GlyphState(glyph.character), copied);
  EXPECT_NE(copied, before);
}

}  // namespace
