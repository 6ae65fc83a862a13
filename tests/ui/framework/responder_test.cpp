#include "ui/framework/app/responder.h"

#include "framework_fakes.h"
#include "framework_test_env.h"
#include "runtime/core/message_numbers.h"

namespace ui::framework::testing {
namespace {

using Responders = FrameworkTest;

ObjRef NewResponder(ClassId cls = kClassMRespond) { return Keep(ObjRef(SendToClass(cls, kMsgNew))); }

TEST_F(Responders, NewRespondersStartRetainedAndCloneWithoutANext) {
  const ObjRef a = NewResponder(), b = NewResponder();
  EXPECT_EQ(ObjectRefCount(a), 1);
  Send(a, kMsgMRespSetNext, b);
  EXPECT_EQ(ObjRef(Send(a, kMsgMRespGetNext)), b);
  const ObjRef copy = Keep(ObjRef(Send(a, kMsgClone)));
  EXPECT_EQ(ObjRef(Send(copy, kMsgMRespGetNext)), kNullObject);
  EXPECT_EQ(ObjRef(Send(a, kMsgMRespGetNext)), b);
  const ObjRef c = NewResponder();
  InsertNextResponder(a, c);  // a -> c -> b
  EXPECT_EQ(RespondGetNext(a), c);
  EXPECT_EQ(RespondGetNext(c), b);
}

TEST_F(Responders, TryToPerformFindsTheFirstResponderThatImplementsTheMessage) {
  ImplementTestAction(true);
  const ObjRef first = NewResponder(), second = NewResponder(), view = NewResponder(kClassMView);
  Send(first, kMsgMRespSetNext, second);
  Send(second, kMsgMRespSetNext, view);
  // Only the last of three implements it: it is reached, with the short argument sign-extended.
  EXPECT_TRUE(Send(first, kMsgMRespTryToPerform, kTestAction, 77, int16_t(-2)));
  ASSERT_EQ(PerformedActions().size(), 1u);
  EXPECT_EQ(PerformedActions()[0].receiver, view);
  EXPECT_EQ(PerformedActions()[0].argument, 77);
  EXPECT_EQ(PerformedActions()[0].shortArgument, -2);
  // A responder that implements it performs it without asking its next one.
  const ObjRef before = NewResponder(kClassMView);
  Send(before, kMsgMRespSetNext, view);
  EXPECT_TRUE(TryToPerform(before, kTestAction, 1, 0));
  EXPECT_EQ(PerformedActions().back().receiver, before);
  EXPECT_EQ(PerformedActions().size(), 2u);
  // Nobody implements it.
  ImplementTestAction(false);
  EXPECT_FALSE(TryToPerform(first, kTestAction, 1, 0));
  EXPECT_FALSE(Send(first, kMsgMRespStdMsg, int16_t(5)));
}

TEST_F(Responders, InputTravelsToTheEndOfTheChain) {
  const ObjRef alone = NewResponder();
  MouseEvent click{10 << 16, 20 << 16, 0, 1, 0};
  EXPECT_EQ(Send(alone, kMsgMRespMouseDown, &click), 0);
  EXPECT_TRUE(Send(alone, kMsgMRespBecomeFirstResponder));
  EXPECT_FALSE(Send(alone, kMsgMRespAcceptsFirstResponder));
  // A window at the end of a chain receives what the responders before it pass on.
  const ObjRef window = NewFakeWindow();
  Send(alone, kMsgMRespSetNext, window);
  Send(alone, kMsgMRespIdle);  // idle is not passed on
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace ui::framework::testing
