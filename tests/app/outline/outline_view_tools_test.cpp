// The tools that change the outline view rather than the glyph, on a real window: holding
// modifier keys switches tools for as long as they are held, the magnifiers zoom about the
// click within the view's limits, and the hand scrolls the view with the pointer.
#include "app/outline/modifier_switch.h"
#include "app/tools/tool_framework.h"
#include "tests/app/outline/outline_window_fixture.h"

namespace {

// The six rules, step by step from a pen tool: Control+Space gives the zoom-in lens and saves
// the pen, Alt added gives the zoom-out lens, releasing everything brings the pen back;
// Control alone gives the arrow, Space alone the hand; with a lens current any modifier keeps
// a lens; the zoom-out lens is reached through the zoom-in one.
TEST(TemporaryToolSwitch, TheSequenceOfTheModifierRules) {
  const ObjRef pen = 11, select = 12, hand = 13, in = 14, out = 15;
  const SwitchTools tools{select, hand, in, out};
  struct Step {
    const char* name;
    uint32_t modifiers;
    ObjRef current, saved;
    std::vector<ObjRef> set;
    ObjRef saved_after;
  };
  const Step steps[] = {
      {"Control+Space from the pen", kToolControl | kToolSpace, pen, kNullObject, {in}, pen},
      {"then Alt", kToolControl | kToolSpace | kToolAlt, in, pen, {out}, pen},
      {"then release", 0, out, pen, {pen}, kNullObject},
      {"Control alone", kToolControl, pen, kNullObject, {select}, pen},
      {"Space alone", kToolSpace, pen, kNullObject, {hand}, pen},
      {"the tool already picked", kToolSpace, hand, pen, {}, pen},
      {"Shift while a lens is current keeps the zoom-in lens", kToolShift, out, kNullObject, {in}, out},
      {"Alt with a lens current: the zoom-out lens", kToolAlt, in, kNullObject, {out}, in},
      {"Control+Space+Alt from the pen goes through the zoom-in lens", kToolControl | kToolSpace | kToolAlt, pen,
       kNullObject, {in, out}, pen},
      {"release with nothing saved does nothing", 0, pen, kNullObject, {}, kNullObject},
      {"release on the saved tool only forgets it", 0, pen, pen, {}, kNullObject},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const ToolSwitch got = TemporaryToolSwitch(s.modifiers, s.current, s.saved, tools);
    EXPECT_EQ(got.set, s.set);
    EXPECT_EQ(got.saved, s.saved_after);
  }
}

class OutlineViewToolsTest : public OutlineWindowTest {
 protected:
  void UseTool(ObjRef tool) { Send(app_, kMsgAAppSetTool, tool); }
  void Modifiers(OutlineWindow* w, uint32_t m) { Send(w->ViewObject(), kMsgMRespModifiersChanged, int16_t(m)); }
  static FixedPoint VisibleCentre(const OutlineView& v) {
    const Rect r = v.VisibleRect();
    return {r.left / 2 + r.right / 2, r.top / 2 + r.bottom / 2};
  }
};

TEST_F(OutlineViewToolsTest, ModifierKeysSwitchTheViewsToolUntilReleased) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  const ObjRef pen = ToolInstance(kClassPenTool);
  UseTool(pen);
  ASSERT_EQ(v.CurrentTool(), pen);
  Modifiers(w, kToolControl | kToolSpace);
  EXPECT_EQ(v.CurrentTool(), ToolInstance(kClassMagnifyTool));
  Modifiers(w, kToolControl | kToolSpace | kToolAlt);
  EXPECT_EQ(v.CurrentTool(), ToolInstance(kClassMagnifyTool, true));
  Modifiers(w, 0);
  EXPECT_EQ(v.CurrentTool(), pen);
  Modifiers(w, kToolSpace);
  EXPECT_EQ(v.CurrentTool(), ToolInstance(kClassHandTool));
  Modifiers(w, 0);
  EXPECT_EQ(v.CurrentTool(), pen);
}

// A click with the zoom-in lens doubles the scale about the clicked point, the zoom-out lens
// halves it; Control jumps to the view's limit.
TEST_F(OutlineViewToolsTest, TheMagnifierZoomsAboutTheClickWithinTheLimits) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  const Fixed scale = v.Scale();
  const FixedPoint target{F(300), F(400)};
  const auto click = [&](ObjRef lens, uint32_t modifiers) {
    UseTool(lens);
    SetToolModifierSource([modifiers] { return modifiers; });
    // The release is the only step; whether the idle report ran it or the button came up
    // first, the click has ended when the drag returns.
    ScriptedDrag(w->Handle(), ClientPixel(w, target.x, target.y), {[] { hl::ReleaseButton(); }});
    hl::RunUntilIdle();
    SetToolModifierSource(nullptr);
  };
  click(ToolInstance(kClassMagnifyTool), 0);
  EXPECT_NEAR(FixedToDouble(v.Scale()), 2 * FixedToDouble(scale), 0.01);
  const double pixel = 1 / FixedToDouble(v.Scale());
  EXPECT_NEAR(FixedToDouble(VisibleCentre(v).x), 300, 2 * pixel);
  EXPECT_NEAR(FixedToDouble(VisibleCentre(v).y), 400, 2 * pixel);
  click(ToolInstance(kClassMagnifyTool, true), 0);
  EXPECT_NEAR(FixedToDouble(v.Scale()), FixedToDouble(scale), 0.01);
  click(ToolInstance(kClassMagnifyTool), kToolControl);
  EXPECT_EQ(v.Scale(), v.Limits().maximum);
}

// The glyph follows the hand: the point under the pointer when the drag began is under it
// when the drag ends.
TEST_F(OutlineViewToolsTest, TheHandScrollsTheViewWithThePointer) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  UseTool(ToolInstance(kClassHandTool));
  const FixedPoint grabbed{F(300), F(400)};
  const POINT from = ClientPixel(w, grabbed.x, grabbed.y);
  const FixedPoint centre = VisibleCentre(v);
  EXPECT_TRUE(ScriptedDrag(w->Handle(), from,
                           {[&] { hl::MoveMouse(w->Handle(), from.x + 40, from.y + 30); }, [] { hl::RunUntilIdle(); },
                            [] { hl::ReleaseButton(); }}));
  hl::RunUntilIdle();
  const POINT now = ClientPixel(w, grabbed.x, grabbed.y);
  EXPECT_NEAR(now.x, from.x + 40, 1);
  EXPECT_NEAR(now.y, from.y + 30, 1);
  EXPECT_NE(VisibleCentre(v).x, centre.x);
}

}  // namespace
