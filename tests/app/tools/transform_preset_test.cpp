// A double-click on a transform tool or the arrow in the palette (ToolEditParms) opens the
// Transform dialog preset for that tool: the First step is the tool's own transformation, the
// Second and Third do nothing, the Fourth is a perspective for the 3D tool and for the arrow
// with Alt. The preset is in preference 53 before DoTransform reaches the key view.
#include "app/tools/transform_dialog.h"

#include <gtest/gtest.h>

#include <array>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/tool_framework.h"
#include "runtime/core/preferences.h"
#include "tests/app/tools/editing_tools_fixture.h"

namespace {

using namespace app::tools;

std::array<uint8_t, kTransformSettingsSize> record;
// The steps' actions as DoTransform found them, and how often it came.
std::array<uint16_t, kTransformSteps> seen{};
int transforms = 0;

intptr_t RecordTransform(uint32_t, MessageArgs) {
  const TransformSettings s = ReadTransformSettings(record);
  for (int i = 0; i < kTransformSteps; ++i) seen[i] = s.steps[i].action;
  ++transforms;
  return 0;
}

class TransformPresetTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    SetPreferenceStore({[](int n) -> intptr_t {
                          const auto it = TestPrefs().find(n);
                          return it == TestPrefs().end() ? 0 : it->second;
                        },
                        [](int n) -> void* { return n == 53 ? record.data() : nullptr; }, nullptr});
    DefineMethod(kClassQKView, kMsgDoTransform, RecordTransform);
    view_ = Retain(ObjectNew(kClassQKView));
    app::facts::AAStoreFact(app_, app::facts::FactName(app::facts::Fact::kKeyView), view_);
  }
  void TearDown() override {
    app::facts::AAStoreFact(app_, app::facts::FactName(app::facts::Fact::kKeyView), kNullObject);
    DisposeHandle(view_);  // a bare stand-in for the key view, never a whole view
    DefineMethod(kClassQKView, kMsgDoTransform, nullptr);
    EditingToolsTest::TearDown();
  }
  ObjRef view_ = kNullObject;
};

TEST_F(TransformPresetTest, EachToolPresetsItsFirstAndFourthStepsAndOpensTheDialog) {
  struct Case {
    ClassId tool;
    uint32_t modifiers;
    uint16_t first, fourth;
  };
  const Case cases[] = {
      {kClassRotateTool, 0, kTransformRotate, kTransformNothing},
      {kClassReflectTool, 0, kTransformFlip, kTransformNothing},
      {kClassReflectTool, kToolAlt, kTransformFlip, kTransformNothing},
      {kClassScaleTool, 0, kTransformScale, kTransformNothing},
      {kClassScaleTool, kToolAlt, kTransformScaleUniformly, kTransformNothing},
      {kClassShearTool, kToolShift, kTransformSkew, kTransformNothing},
      {kClassSelectTool, 0, kTransformMove, kTransformNothing},
      {kClassSelectTool, kToolAlt, kTransformMove, kTransformPerspective},
      {kClassRotate3DTool, 0, kTransformRotate3D, kTransformPerspective},
      {kClassXform3DTool, 0, kTransformNothing, kTransformNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tool class " << c.tool << ", modifiers " << c.modifiers);
    // Whatever the steps were before, the Second and Third end as Do nothing.
    TransformSettings before = DefaultTransformSettings();
    for (TransformStep& step : before.steps) step.action = kTransformRotate;
    WriteTransformSettings(before, record);
    SetToolModifierSource([&] { return c.modifiers; });
    const ObjRef tool = NewTool(c.tool, kNullObject);
    transforms = 0;
    Send(tool, kMsgToolEditParms);
    SendFree(tool);
    ASSERT_EQ(transforms, 1) << "DoTransform is sent to the key view";
    EXPECT_EQ(seen, (std::array<uint16_t, kTransformSteps>{c.first, kTransformNothing, kTransformNothing, c.fourth}));
  }
}

// Tools with parameters of their own (the pen here) keep their ToolEditParms: no dialog.
TEST_F(TransformPresetTest, OtherToolsOpenNoTransformDialog) {
  const ObjRef pen = NewTool(kClassPenTool, kNullObject);
  transforms = 0;
  Send(pen, kMsgToolEditParms);
  SendFree(pen);
  EXPECT_EQ(transforms, 0);
}

}  // namespace
