// The Transform command's glyph routine through the document view's character command loop,
// on a real glyph: the whole glyph moves and scales with its advance width, the selection
// alone moves when something is selected, the identity records nothing, a result outside
// the edit area fails, and leaves the font and its document as they were.
#include <gtest/gtest.h>

#include "app/tools/transform_steps.h"
#include "glyph_command_fixture.h"
#include "model/document/font_document.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/rect_ops.h"

namespace app::documents::testing {
namespace {

namespace tools = app::tools;

struct Request {
  tools::TransformSettings settings;
  bool whole = true;
};

void TransformRoutine(ObjRef command, void* data, int32_t) {
  const Request& r = *static_cast<const Request*>(data);
  tools::TransformGlyph(command, r.settings, r.whole);
}

class TransformCommandTest : public GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetFontUnitsScale(ef::U(1000));
    SetInternalUnitsScale(ef::U(1000));
    PutReal(glyph.character, kTagWidth, 0, ef::U(700));
    // The glyph's blackboard stays attached, as while its outline window is open.
    DMAttachCharBB(manager, TagLong(glyph.character, kTagCharNum));
  }
  void TearDown() override {
    DMDetachCharBB(manager, TagLong(glyph.character, kTagCharNum));
    ResetEmUnitScales();
    GlyphCommandTest::TearDown();
  }

  // The settings with the one step first, centred on the glyph origin.
  static Request One(tools::TransformStep step, bool whole = true) {
    Request r{tools::DefaultTransformSettings(), whole};
    r.settings.centre = tools::kCentreGlyphOrigin;
    for (tools::TransformStep& s : r.settings.steps) s.action = tools::kTransformNothing;
    step.flip = r.settings.steps[0].flip;
    r.settings.steps[0] = step;
    return r;
  }
  void Run(Request& r) { ViewDoCharCommand(view, TransformRoutine, 0, &r, 340); }
  Fixed Width() { return TagReal(glyph.character, kTagWidth); }
};

TEST_F(TransformCommandTest, AWholeGlyphMoves) {
  const FixedPoint before = ef::OnCurve(glyph.character, 0);
  Request move = One({.action = tools::kTransformMove, .move_x = ef::U(10), .move_y = ef::U(20)});
  const ObjRef outline = ef::Outline(glyph.character);
  Run(move);
  EXPECT_NE(ef::Outline(glyph.character), outline);  // the command stored the moved copy
  EXPECT_EQ(ef::OnCurve(glyph.character, 0), (FixedPoint{before.x + ef::U(10), before.y + ef::U(20)}));
  EXPECT_EQ(Width(), ef::U(700));  // a move is no scaling: the width stays
}

TEST_F(TransformCommandTest, ScalingAWholeGlyphScalesItsWidthButRotatingDoesNot) {
  const FixedPoint before = ef::OnCurve(glyph.character, 0);
  Request scale = One({.action = tools::kTransformScale, .scale_x = ef::U(200), .scale_y = ef::U(100)});
  Run(scale);
  EXPECT_EQ(ef::OnCurve(glyph.character, 0), (FixedPoint{2 * before.x, before.y}));
  EXPECT_EQ(Width(), ef::U(1400));
  Request rotate = One({.action = tools::kTransformRotate, .rotate = ef::U(180)});
  Run(rotate);
  EXPECT_EQ(Width(), ef::U(1400));
}

TEST_F(TransformCommandTest, OnlyTheSelectionMovesWhenSomethingIsSelected) {
  ef::Select(glyph.character, {0});
  const FixedPoint first = ef::OnCurve(glyph.character, 0), second = ef::OnCurve(glyph.character, 1);
  Request move = One({.action = tools::kTransformMove, .move_x = ef::U(5)}, false);
  Run(move);
  EXPECT_EQ(ef::OnCurve(glyph.character, 0), (FixedPoint{first.x + ef::U(5), first.y}));
  EXPECT_EQ(ef::OnCurve(glyph.character, 1), second);
}

TEST_F(TransformCommandTest, TheIdentityRecordsNothingAndLeavingTheEditAreaFails) {
  const ObjRef outline = ef::Outline(glyph.character);
  Request neutral = One({.action = tools::kTransformScale, .scale_x = ef::U(100), .scale_y = ef::U(100)});
  Run(neutral);
  EXPECT_EQ(ef::Outline(glyph.character), outline);  // no outline was stored again
  Request far = One({.action = tools::kTransformMove, .move_x = ef::U(9000)});
  int16_t code = 0;
  TryWithFrame([&] { Run(far); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, tools::kErrOutsideEditArea);
}

// A glyph that leaves the edit area on any side, even by one unit and only in part, fails and
// changes nothing; one that reaches the edge exactly is kept.
TEST_F(TransformCommandTest, LeavingTheEditAreaOnAnySideFails) {
  Rect box = kEmptyRect;
  PathGetBBox(ef::Outline(glyph.character), box);
  const Fixed limit = 8 * GetFontUnitsPerEm();
  // Moves that put one side of the box (top is the least y, bottom the greatest) at the limit.
  const struct {
    const char* side;
    Fixed x, y;
  } kSides[] = {
      {"right", limit - box.right, 0},
      {"left", -limit - box.left, 0},
      {"bottom (greatest y)", 0, limit - box.bottom},
      {"top (least y)", 0, -limit - box.top},
  };
  for (const auto& side : kSides) {
    SCOPED_TRACE(side.side);
    const FixedPoint before = ef::OnCurve(glyph.character, 0);
    const int32_t sx = side.x > 0 ? 1 : side.x < 0 ? -1 : 0, sy = side.y > 0 ? 1 : side.y < 0 ? -1 : 0;
    Request past = One({.action = tools::kTransformMove,
                        .move_x = side.x + sx * ef::U(1),
                        .move_y = side.y + sy * ef::U(1)});
    int16_t code = 0;
    TryWithFrame([&] { Run(past); }, [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, tools::kErrOutsideEditArea);
    EXPECT_EQ(ef::OnCurve(glyph.character, 0), before);
    Request edge = One({.action = tools::kTransformMove, .move_x = side.x, .move_y = side.y});
    code = 0;
    TryWithFrame([&] { Run(edge); }, [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ef::OnCurve(glyph.character, 0), (FixedPoint{before.x + side.x, before.y + side.y}));
    Request back = One({.action = tools::kTransformMove, .move_x = -side.x, .move_y = -side.y});
    Run(back);
  }
}

// A refused transform leaves the font and its document untold: the document stays clean and
// the font keeps its bounds. Only the command, once performed, tells them of the change.
TEST_F(TransformCommandTest, ARefusedTransformTellsNeitherTheFontNorTheDocument) {
  const ObjRef document = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
  PutObject(glyph.font, kTagDocument, kTagBackReference, document);
  const auto font_bounds_current = [&] { return (TagLong(glyph.font, kTagBboxFlags) & 1) != 0; };
  const auto reset = [&] {
    DocMakeDirty(document, false);
    PutLong(glyph.font, kTagBboxFlags, kTagCombineOr, 1);
  };
  reset();
  Request far = One({.action = tools::kTransformMove, .move_x = ef::U(9000)});
  int16_t code = 0;
  TryWithFrame([&] { Run(far); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, tools::kErrOutsideEditArea);
  EXPECT_FALSE(DocIsDirty(document));
  EXPECT_TRUE(font_bounds_current());

  reset();
  Request near = One({.action = tools::kTransformMove, .move_x = ef::U(10)});
  Run(near);
  EXPECT_TRUE(DocIsDirty(document));
  EXPECT_FALSE(font_bounds_current());

  Send(glyph.font, kMsgTagDictRemove, kTagDocument);
  Release(document);
}

}  // namespace
}  // namespace app::documents::testing
