// Stand-ins for the application shell's side of documents in the model's tests: command
// stacks (a list of done commands), commands that count DoIt, an application object with a
// blackboard stack, and a preference store giving the undo depth.
#pragma once

#include <vector>

#include "runtime/core/object.h"

struct ShellStandIns {
  ShellStandIns();
  ~ShellStandIns();
  ObjRef NewCommand();
  ObjRef app = kNullObject;
  std::vector<ObjRef> blackboards;  // bottom first
  std::vector<ObjRef> facts_posted;  // values of "DictChanged" put on any blackboard
  int done = 0;
};
