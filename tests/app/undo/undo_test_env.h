// What the undo tests share: a fake document manager (an object of the font document's
// manager class with test methods) that keeps one command stack, performs dictionary
// operations on plain dictionaries and notes notices and blackboard pushes; and commands that
// note what they were sent and may be told to fail.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/core/object.h"

namespace app::undo::testing {

// What the fakes were sent, in order: "do X", "undo Y", "changed <dict> <key>", "push", ...
extern std::vector<std::string> events;
// When set, the fake manager fails each change notice with -62.
extern bool notices_fail;
// A recording command named `name`; `fail_on` is "DoIt", "UndoIt" or "".
ObjRef NewRecorder(const std::string& name, const std::string& fail_on = "");

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ObjRef manager_ = kNullObject;
};

// The fake manager's stack (depth 10 unless a test makes its own).
ObjRef ManagerStack();
void SetManagerStack(ObjRef stack);

}  // namespace app::undo::testing
