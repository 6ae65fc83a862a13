// Undoable indexed edits: puts and swaps on an interpreter array, done, undone and redone in
// order, with every entry holding its own references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "app/undo/psop_command.h"
#include "postscript/executive.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace app::undo {
namespace {

class PsOpCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPostScriptClasses();
    InitPostScript();
    InstallCommandMethods();
    InstallDictCommandMethods();
    array_ = Retain(NewArrayView(kClassSharedArray, 5));
    for (int32_t i = 0; i < 5; ++i) ContainerPut(array_, i, NewXInteger(i * 10));
  }
  void TearDown() override { Release(array_); }

  std::vector<int32_t> Values() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < 5; ++i) out.push_back(XIntegerValue(ContainerGet(array_, i)));
    return out;
  }
  ObjRef array_ = kNullObject;
};

TEST_F(PsOpCommandTest, PutsAndSwapsUndoExactlyAndRedoAgain) {
  struct Step {
    bool swap;
    int32_t i, j;  // a put stores j at i
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int32_t> done;
  };
  const std::vector<int32_t> before{0, 10, 20, 30, 40};
  const Case cases[] = {
      {"no entries", {}, before},
      {"two puts at one index", {{false, 3, 7}, {false, 3, 8}}, {0, 10, 20, 8, 40}},
      {"swap then put", {{true, 1, 2}, {false, 1, 99}}, {0, 99, 10, 30, 40}},
      {"swap of an index with itself", {{true, 2, 2}}, before},
  };
  for (const Case& c : cases) {
    const ObjRef command = Retain(static_cast<ObjRef>(SendToClass(kClassPsOpCommand, kMsgNew)));
    for (const Step& s : c.steps) {
      if (s.swap) {
        Send(command, kMsgCmdPsOpSwap, array_, s.i, s.j);
      } else {
        Send(command, kMsgCmdPsOpPut, array_, s.i, NewXInteger(s.j));
      }
    }
    EXPECT_EQ(Send(command, kMsgEmptyCommand) != 0, c.steps.empty()) << c.name;
    Send(command, kMsgDoIt);
    EXPECT_EQ(Values(), c.done) << c.name;
    Send(command, kMsgUndoIt);
    EXPECT_EQ(Values(), before) << c.name;
    Send(command, kMsgRedoIt);
    EXPECT_EQ(Values(), c.done) << c.name;

    // A clone holds its own references: undoing it after the original is gone still works.
    const ObjRef copy = Retain(static_cast<ObjRef>(Send(command, kMsgClone)));
    Release(command);
    Send(copy, kMsgUndoIt);
    EXPECT_EQ(Values(), before) << c.name;
    Release(copy);
  }
}

TEST_F(PsOpCommandTest, AFailedElementAccessPassesOnAndKeepsEarlierEntriesApplied) {
  const ObjRef command = Retain(NewPsOpCommand());
  CmdPsOpPut(command, array_, 0, NewXInteger(5));
  CmdPsOpPut(command, array_, 9, NewXInteger(6));  // beyond the array
  int16_t code = 0;
  TryWithFrame([&] { Send(command, kMsgDoIt); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 1000);
  EXPECT_EQ(Values()[0], 5);
  Release(command);
}

}  // namespace
}  // namespace app::undo
