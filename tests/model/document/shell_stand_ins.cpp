/*
 * Gives the command stack, command, application and blackboard classes small methods, so that
 * model code sending them messages runs without the application shell. The methods are plain
 * functions and reach the counters and lists of the living ShellStandIns through g_shell. The
 * constructor sets that pointer, defines the methods, then makes the application object; the
 * destructor takes all of it back. Since the pointer and the method definitions are global, only
 * one instance may live at a time.
 */
#include "tests/model/document/shell_stand_ins.h"

#include <algorithm>

#include "model/document/doc_manager.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"

namespace {

ShellStandIns* g_shell = nullptr;

// Command stacks keep the commands done, the last one being what undo acts on.
intptr_t NewStackMethod(uint32_t cls, MessageArgs) {
  // Runs the list class's own New with the class asked for, which is why the other stack methods
  // can use the list calls on the object.
  return static_cast<intptr_t>(MethodEntry(kClassMList, kMsgNew)(cls, {}));
}
intptr_t PushMethod(uint32_t self, MessageArgs a) {
  MListInsLast(self, a.Obj(0));
  return 0;
}
intptr_t UndoCmdMethod(uint32_t self, MessageArgs) {
  // The newest command is at the end of the list; an empty stack answers the null object.
  return MListSize(self) > 0 ? MListAt(self, MListSize(self) - 1) : kNullObject;
}
intptr_t RedoCmdMethod(uint32_t, MessageArgs) { return kNullObject; }
// The two flags agree with the methods above: redo is never possible, undo is as soon as one
// command was pushed.
intptr_t StatusMethod(uint32_t self, MessageArgs a) {
  *a.Ptr<bool>(0) = false;
  *a.Ptr<bool>(1) = MListSize(self) > 0;
  return 0;
}
intptr_t ClearMethod(uint32_t self, MessageArgs) {
  MListDelAll(self);
  return 0;
}

intptr_t DoItMethod(uint32_t, MessageArgs) {
  ++g_shell->done;
  return 0;
}

intptr_t PeekFactMethod(uint32_t, MessageArgs a) {
  const ObjRef fact = a.Obj(0);
  // Searches from the blackboard pushed last down to the first, so a newer one hides the same fact
  // in an older one. When none knows the fact, the answer is 0 and the caller's result is left
  // unwritten.
  for (auto it = g_shell->blackboards.rbegin(); it != g_shell->blackboards.rend(); ++it) {
    if (Send(*it, kMsgMDictKnown, fact) != 0) {
      *a.Ptr<ObjRef>(1) = static_cast<ObjRef>(Send(*it, kMsgMDictGet, fact));
      return 1;
    }
  }
  return 0;
}
intptr_t PushBBMethod(uint32_t, MessageArgs a) {
  // No reference is retained here, so whoever pushes a blackboard has to keep it alive until it is
  // popped.
  g_shell->blackboards.push_back(a.Obj(0));
  return 0;
}
intptr_t PopBBMethod(uint32_t, MessageArgs) {
  if (!g_shell->blackboards.empty()) g_shell->blackboards.pop_back();
  return 0;
}

// Blackboards tell who listens; here they note the changed objects posted.
intptr_t BlackboardPutMethod(uint32_t self, MessageArgs a) {
  if (a.Obj(0) == FactDictChanged()) g_shell->facts_posted.push_back(a.Obj(1));
  // The value is still stored by the ordinary dictionary put, so a fact noted here can also be
  // found by PeekFactMethod.
  return MethodEntry(kClassMDict, kMsgMDictPut)(self, a);
}

}  // namespace

ShellStandIns::ShellStandIns() {
  g_shell = this;
  DefineMethod(kClassCommandStack, kMsgNewCommandStack, NewStackMethod);
  DefineMethod(kClassCommandStack, kMsgCmdStkPush, PushMethod);
  DefineMethod(kClassCommandStack, kMsgCmdStkGetUndoCmd, UndoCmdMethod);
  DefineMethod(kClassCommandStack, kMsgCmdStkGetRedoCmd, RedoCmdMethod);
  DefineMethod(kClassCommandStack, kMsgCmdStkStatus, StatusMethod);
  DefineMethod(kClassCommandStack, kMsgCmdStkClear, ClearMethod);
  DefineMethod(kClassCommand, kMsgDoIt, DoItMethod);
  DefineMethod(kClassZeruApp, kMsgAAPeekFact, PeekFactMethod);
  DefineMethod(kClassZeruApp, kMsgAAPushBB, PushBBMethod);
  DefineMethod(kClassZeruApp, kMsgAAPopBB, PopBBMethod);
  DefineMethod(kClassBlackBoard, kMsgMDictPut, BlackboardPutMethod);
  // Undo depth reads as 10 and every other preference as 0.
  SetPreferenceStore({[](int number) -> intptr_t { return number == kPrefUndoDepth ? 10 : 0; }, nullptr, nullptr});
  app = Retain(ObjectNew(kClassZeruApp));
  SetApplicationObject(app);
}

// Each method defined in the constructor is reset here. One added there needs a line here as well,
// or it stays installed for later tests and finds g_shell null.
ShellStandIns::~ShellStandIns() {
  SetApplicationObject(kNullObject);
  SetPreferenceStore({});
  for (MessageId m : {kMsgNewCommandStack, kMsgCmdStkPush, kMsgCmdStkGetUndoCmd, kMsgCmdStkGetRedoCmd,
                      kMsgCmdStkStatus, kMsgCmdStkClear}) {
    DefineMethod(kClassCommandStack, m, nullptr);
  }
  DefineMethod(kClassCommand, kMsgDoIt, nullptr);
  DefineMethod(kClassZeruApp, kMsgAAPeekFact, nullptr);
  DefineMethod(kClassZeruApp, kMsgAAPushBB, nullptr);
  DefineMethod(kClassZeruApp, kMsgAAPopBB, nullptr);
  DefineMethod(kClassBlackBoard, kMsgMDictPut, nullptr);
  Release(app);
  g_shell = nullptr;
}

ObjRef ShellStandIns::NewCommand() { return ObjectNew(kClassCommand); }
