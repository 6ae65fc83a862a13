// Controls (`MControl`): a new control's state, flags, enabling, targets shared by clones and
// released on free, actions through the application, and clearing a tree's targets.
#include <gtest/gtest.h>

#include "canvas_test_env.h"
#include "framework_fakes.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/views/view.h"

namespace ui::framework {
namespace {

using testing::F;

class ControlTest : public testing::CanvasTest {
 protected:
  ObjRef NewControl(const Rect& frame) {
    return Own(ObjRef(SendToClass(kClassMControl, kMsgNewMView, &frame)));
  }
};

TEST_F(ControlTest, NewControlIsEnabledWithoutActionOrTargetInItsSuperviewsCoordinates) {
  const ObjRef c = NewControl(Rect{F(10), F(20), F(110), F(40)});
  EXPECT_TRUE(Send(c, kMsgMCtrlIsEnabled));
  EXPECT_FALSE(Send(c, kMsgMCtrlIsContinuous));
  EXPECT_EQ(Send(c, kMsgMCtrlGetAction), 0);
  EXPECT_EQ(Send(c, kMsgMCtrlGetTarget), 0);
  EXPECT_EQ(Send(c, kMsgMCtrlGetValue), 0);
  EXPECT_EQ(Send(c, kMsgMCtrlGetHandle), 0);
  EXPECT_EQ(Send(c, kMsgMViewGetHandle), 0);
  EXPECT_EQ(ViewDrawOrigin(c).x, F(10));
  EXPECT_EQ(ViewDrawOrigin(c).y, F(20));
  EXPECT_EQ(ViewBounds(c).left, F(10));

  Send(c, kMsgMCtrlSetFlag, int32_t(0x8001), int32_t(1));
  EXPECT_TRUE(Send(c, kMsgMCtrlTestFlag, int32_t(0x8000)));
  EXPECT_TRUE(Send(c, kMsgMCtrlTestFlag, int32_t(0x0005)));  // any bit of the mask
  EXPECT_FALSE(Send(c, kMsgMCtrlTestFlag, int32_t(0x0004)));
  Send(c, kMsgMCtrlSetEnabled, int32_t(1));  // already enabled: nothing
  Send(c, kMsgMCtrlSetEnabled, int32_t(0));
  EXPECT_FALSE(Send(c, kMsgMCtrlIsEnabled));
  EXPECT_TRUE(Send(c, kMsgMCtrlIsContinuous));
}

TEST_F(ControlTest, TargetsAreRetainedByEachCopyAndReleasedOnFree) {
  const ObjRef target = Own(NewView(kClassMView, nullptr));
  const uint16_t before = ObjectRefCount(target);
  const Rect frame{0, 0, F(50), F(20)};
  const ObjRef c = ObjRef(SendToClass(kClassMControl, kMsgNewMView, &frame));
  Send(c, kMsgMCtrlSetTarget, target);
  EXPECT_EQ(ObjectRefCount(target), before + 1);
  const ObjRef copy = ObjRef(Send(c, kMsgClone));
  EXPECT_EQ(ObjectRefCount(target), before + 2);
  EXPECT_EQ(Send(copy, kMsgMCtrlGetTarget), intptr_t(target));
  SendFree(copy);
  EXPECT_EQ(ObjectRefCount(target), before + 1);
  ClearControlTargets(c);
  EXPECT_EQ(ObjectRefCount(target), before);
  EXPECT_EQ(Send(c, kMsgMCtrlGetTarget), 0);
  SendFree(c);
}

TEST_F(ControlTest, ActionsGoToTheTargetAndActionZeroDoesNothing) {
  testing::ImplementTestAction(true);
  const ObjRef app = Own(ObjRef(SendToClass(kClassZeruApp, kMsgNew)));
  SetTheApp(app);
  const ObjRef target = Own(NewView(kClassMView, nullptr));
  const ObjRef c = NewControl(Rect{0, 0, F(50), F(20)});
  Send(c, kMsgMCtrlPerformAction);
  EXPECT_TRUE(testing::PerformedActions().empty());
  Send(c, kMsgMCtrlSetTarget, target);
  Send(c, kMsgMCtrlSetAction, int32_t(testing::kTestAction));
  Send(c, kMsgMCtrlPerformAction);
  ASSERT_EQ(testing::PerformedActions().size(), 1u);
  EXPECT_EQ(testing::PerformedActions()[0].receiver, target);
  EXPECT_EQ(testing::PerformedActions()[0].argument, int32_t(c));
  Send(c, kMsgMCtrlSetTarget, kNullObject);
  SetTheApp(kNullObject);
}

}  // namespace
}  // namespace ui::framework
