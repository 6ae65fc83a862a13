/*
 * Checks the undo stack and the composite commands by performing, undoing and redoing recorder
 * commands, which append each message they get to the shared events list and can be told to fail
 * in one of them with code -60. The tests read three things: the order of events, the stack's
 * counters, and the commands' reference counts. Each command whose count is read is also held by
 * the test, so a count of 1 shows that the stack or manager has let go of it. The composites are
 * tested both alone and through DMPerformCommand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/undo/commands.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "undo_test_env.h"

namespace app::undo::testing {
namespace {

using CommandStackTest = UndoTest;

// The commands the stack holds, by the names given to them.
std::vector<ObjRef> Held(ObjRef stack) {
  std::vector<ObjRef> held;
  // The stack is read as a list with the oldest command at index 0, so comparing the result checks
  // order as well as membership.
  for (int32_t i = 0; i < MListSize(stack); ++i) held.push_back(MListAt(stack, i));
  return held;
}

// Performs new recorders named after the letters; the test keeps a reference to each.
std::vector<ObjRef> PerformAll(ObjRef manager, const std::string& letters) {
  std::vector<ObjRef> commands;
  for (char c : letters) {
    // The extra reference keeps a command alive once the stack drops it; without it the later
    // ObjectRefCount calls would read a freed object.
    commands.push_back(Retain(NewRecorder(std::string(1, c))));
    DMPerformCommand(manager, commands.back());
  }
  return commands;
}

// Gives back the references PerformAll took, so it must come after the last look at the commands.
void ReleaseAll(const std::vector<ObjRef>& commands) {
  for (ObjRef c : commands) Release(c);
}

TEST_F(CommandStackTest, FullStackSlidesAndAPushDropsTheRedoHistory) {
  // With depth 3 the fourth push slides A out at the bottom and leaves B, C, D, with top and
  // current both at 3.
  SetManagerStack(NewCommandStack(3));
  std::vector<ObjRef> abcd = PerformAll(manager_, "ABCD");
  EXPECT_EQ(Held(ManagerStack()), (std::vector<ObjRef>{abcd[1], abcd[2], abcd[3]}));
  StackCounters c = CmdStkCounters(ManagerStack());
  EXPECT_EQ(std::make_pair(c.top, c.current), std::make_pair(int16_t(3), int16_t(3)));
  EXPECT_EQ(ObjectRefCount(abcd[0]), 1);  // only the test's reference is left
  EXPECT_EQ(ObjectRefCount(abcd[1]), 2);
  ReleaseAll(abcd);

  SetManagerStack(NewCommandStack(5));
  std::vector<ObjRef> abc = PerformAll(manager_, "ABC");
  // Two undos take current from 3 to 1, leaving B and C as redo history. Pushing D discards both
  // and puts it right after A, so top and current become 2.
  DMCmdUndoIt(manager_);
  DMCmdUndoIt(manager_);
  std::vector<ObjRef> d = PerformAll(manager_, "D");
  EXPECT_EQ(Held(ManagerStack()), (std::vector<ObjRef>{abc[0], d[0]}));
  c = CmdStkCounters(ManagerStack());
  EXPECT_EQ(std::make_pair(c.top, c.current), std::make_pair(int16_t(2), int16_t(2)));
  EXPECT_EQ(ObjectRefCount(abc[1]), 1);
  EXPECT_EQ(ObjectRefCount(abc[2]), 1);
  EXPECT_EQ(CmdStkGetRedoCmd(ManagerStack()), kNullObject);
  ReleaseAll(abc);
  ReleaseAll(d);
}

TEST_F(CommandStackTest, StatusUndoAndRedoFollowThePosition) {
  const ObjRef stack = ManagerStack();
  const auto status = [&] {
    // Both flags start as true, so a false result shows that CmdStkStatus really wrote them.
    bool redo = true, undo = true;
    CmdStkStatus(stack, &redo, &undo);
    return std::make_pair(redo, undo);
  };
  EXPECT_EQ(status(), std::make_pair(false, false));
  DMCmdUndoIt(manager_);  // nothing to undo
  DMCmdRedoIt(manager_);  // nothing to redo
  std::vector<ObjRef> a = PerformAll(manager_, "A");
  EXPECT_EQ(status(), std::make_pair(false, true));
  DMCmdUndoIt(manager_);
  EXPECT_EQ(status(), std::make_pair(true, false));
  DMCmdRedoIt(manager_);
  // The redo shows up as a second DoIt, and the undo and redo tried on the empty stack left no
  // event.
  EXPECT_EQ(events, (std::vector<std::string>{"DoIt A", "UndoIt A", "DoIt A"}));
  CmdStkClear(stack);
  EXPECT_EQ(status(), std::make_pair(false, false));
  EXPECT_EQ(ObjectRefCount(a[0]), 1);
  ReleaseAll(a);
}

// With no room at all, a push keeps only the command pushed last and nothing is undoable.
TEST_F(CommandStackTest, StackOfDepthZeroKeepsNothingUndoable) {
  SetManagerStack(NewCommandStack(0));
  std::vector<ObjRef> ab = PerformAll(manager_, "AB");
  EXPECT_EQ(Held(ManagerStack()), (std::vector<ObjRef>{ab[1]}));
  EXPECT_EQ(CmdStkGetUndoCmd(ManagerStack()), kNullObject);
  ReleaseAll(ab);
}

// A command that fails keeps its place: the undo position moves only after success, and a
// command whose DoIt fails is not pushed.
TEST_F(CommandStackTest, FailingCommandsLeaveTheStackAsItWas) {
  // This recorder fails only when undone, so performing it succeeds and it is on the stack before
  // the failure.
  const ObjRef bad = Retain(NewRecorder("X", "UndoIt"));
  DMPerformCommand(manager_, bad);
  int16_t code = 0;
  TryWithFrame([&] { DMCmdUndoIt(manager_); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -60);
  EXPECT_EQ(CmdStkCounters(ManagerStack()).current, 1);
  EXPECT_EQ(CmdStkGetUndoCmd(ManagerStack()), bad);

  const ObjRef refused = Retain(NewRecorder("Y", "DoIt"));
  TryWithFrame([&] { DMPerformCommand(manager_, refused); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(CmdStkCounters(ManagerStack()).top, 1);
  EXPECT_EQ(ObjectRefCount(refused), 1);

  // No stack: the command runs, then the cancel failure.
  SetManagerStack(kNullObject);
  // The cancel failure carries code 0, so code is set to 1 first; otherwise a handler that never
  // ran would look the same.
  code = 1;
  const ObjRef lone = Retain(NewRecorder("Z"));
  TryWithFrame([&] { DMPerformCommand(manager_, lone); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 0);
  for (ObjRef c : {bad, refused, lone}) Release(c);
}

TEST_F(CommandStackTest, CompositesRestoreTheSubCommandsAlreadyProcessed) {
  struct Case {
    ClassId cls;
    const char* failing;  // "Y" fails in this message
    MessageId sent;
    std::vector<std::string> expected;
  };
  // Sub-commands are added as X, Y, Z. kClassMultiCommand undoes them backwards, so when Y fails
  // only Z has been undone and gets DoIt again; kClassMultiDoCommand undoes forwards, so there it
  // is X. The failing Y records its own message but is not reversed.
  const Case cases[] = {
      {kClassMultiCommand, "DoIt", kMsgDoIt, {"DoIt X", "DoIt Y", "UndoIt X"}},
      {kClassMultiCommand, "UndoIt", kMsgUndoIt, {"UndoIt Z", "UndoIt Y", "DoIt Z"}},
      {kClassMultiDoCommand, "UndoIt", kMsgUndoIt, {"UndoIt X", "UndoIt Y", "DoIt X"}},
      {kClassMultiDoCommand, "", kMsgUndoIt, {"UndoIt X", "UndoIt Y", "UndoIt Z"}},
      {kClassMultiCommand, "", kMsgRedoIt, {"DoIt X", "DoIt Y", "DoIt Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cls << " " << c.failing << " " << c.sent);
    const ObjRef multi = Retain(NewMultiCommand(c.cls));
    AddCommand(multi, NewRecorder("X"));
    AddCommand(multi, NewRecorder("Y", c.failing));
    AddCommand(multi, NewRecorder("Z"));
    // The list is shared by all cases, so events of the previous case would otherwise count in
    // this one.
    events.clear();
    int16_t code = 0;
    TryWithFrame([&] { Send(multi, c.sent); }, [&](int16_t f, int32_t) { code = f; });
    EXPECT_EQ(code, *c.failing ? -60 : 0);
    EXPECT_EQ(events, c.expected);
    EXPECT_EQ(CurrentSubCommand(multi), kNullObject);
    // A clone shares the sub-commands and can be freed on its own.
    const auto clone = static_cast<ObjRef>(Send(multi, kMsgClone));
    SendFree(clone);
    Release(multi);
  }
}

// A composite whose DoIt fails reaches the caller of DMPerformCommand, which pushes nothing.
TEST_F(CommandStackTest, FailedCompositeIsNotPushed) {
  const ObjRef multi = Retain(NewMultiCommand(kClassMultiCommand, manager_, 5));
  AddCommand(multi, NewRecorder("X"));
  AddCommand(multi, NewRecorder("Y", "DoIt"));
  AddCommand(multi, NewRecorder("Z"));
  int16_t code = 0;
  TryWithFrame([&] { DMPerformCommand(manager_, multi); }, [&](int16_t f, int32_t) { code = f; });
  EXPECT_EQ(code, -60);
  // The composite has already undone X itself before the failure reaches the caller, and Z was
  // never started.
  EXPECT_EQ(events, (std::vector<std::string>{"DoIt X", "DoIt Y", "UndoIt X"}));
  EXPECT_EQ(CmdStkCounters(ManagerStack()).top, 0);
  EXPECT_EQ(CmdGetNumber(multi), 5);
  Release(multi);
}

TEST_F(CommandStackTest, BaseManagerKeepsItsOwnStackOfThePreferredDepth) {
  const ObjRef document = Retain(NewMList(kClassMList, 0));
  const ObjRef manager = NewDocMan(kClassDocMan, document);
  const auto stack = static_cast<ObjRef>(Send(manager, kMsgDMGetCmdStack));
  ASSERT_NE(stack, kNullObject);
  EXPECT_EQ(CmdStkCounters(stack).depth, 10);
  const ObjRef a = Retain(NewRecorder("A"));
  Send(manager, kMsgDMPerformCommand, a);
  Send(manager, kMsgDMCmdUndoIt);
  EXPECT_EQ(events, (std::vector<std::string>{"DoIt A", "UndoIt A"}));
  // A was undone, so the manager's stack holds it as redo history; freeing the manager must
  // release that reference as well as the one on the document.
  SendFree(manager);
  EXPECT_EQ(ObjectRefCount(a), 1);
  EXPECT_EQ(ObjectRefCount(document), 1);
  Release(a);
  Release(document);
}

}  // namespace
}  // namespace app::undo::testing
