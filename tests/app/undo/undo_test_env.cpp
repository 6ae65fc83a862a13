#include "undo_test_env.h"

#include <cstring>

#include "app/facts/fact_names.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"

namespace app::undo::testing {

std::vector<std::string> events;
bool notices_fail = false;

namespace {

constexpr ClassId kRecorderClass = kClassAppCommand;
std::map<ObjRef, std::pair<std::string, std::string>> recorders;  // name, failing message
ObjRef stack = kNullObject;

intptr_t Note(uint32_t self, const char* what) {
  const auto& [name, fail_on] = recorders[self];
  events.push_back(std::string(what) + " " + name);
  if (fail_on == what) Failure(-60, 1);
  return 0;
}
intptr_t RecorderDo(uint32_t self, MessageArgs) { return Note(self, "DoIt"); }
intptr_t RecorderUndo(uint32_t self, MessageArgs) { return Note(self, "UndoIt"); }
intptr_t RecorderFree(uint32_t self, MessageArgs) {
  recorders.erase(self);
  ObjectFree(self);
  return 0;
}

intptr_t GetStack(uint32_t, MessageArgs) { return stack; }
intptr_t Changed(uint32_t, MessageArgs a) {
  if (notices_fail) Failure(-62, 0);
  events.push_back("changed " + std::to_string(a.Obj(0)) + " " + std::to_string(a.Obj(1)) + " " + std::to_string(a.Int(2)));
  return 0;
}
intptr_t DictGet(uint32_t, MessageArgs a) {
  if (Send(a.Obj(0), kMsgMDictKnown, a.Obj(1)) == 0) return 0;
  *a.Ptr<ObjRef>(2) = static_cast<ObjRef>(Send(a.Obj(0), kMsgMDictGet, a.Obj(1)));
  return 1;
}
intptr_t DictPut(uint32_t, MessageArgs a) { return Send(a.Obj(0), kMsgMDictPut, a.Obj(1), a.Obj(2)); }
intptr_t DictRemove(uint32_t, MessageArgs a) {
  Send(a.Obj(0), kMsgMDictRemove, a.Obj(1));
  return 1;
}
intptr_t Perform(uint32_t self, MessageArgs a) {
  DMPerformCommand(self, a.Obj(0));
  return 0;
}
intptr_t Attach(uint32_t, MessageArgs) {
  events.push_back("attach");
  return 0;
}
intptr_t Detach(uint32_t, MessageArgs) {
  events.push_back("detach");
  return 0;
}
intptr_t Push(uint32_t, MessageArgs) {
  events.push_back("push");
  return 0;
}
intptr_t Pop(uint32_t, MessageArgs) {
  events.push_back("pop");
  return 0;
}

struct TestMethod {
  ClassId cls;
  MessageId message;
  Method method;
};
const TestMethod kMethods[] = {
    {kRecorderClass, kMsgDoIt, RecorderDo},          {kRecorderClass, kMsgUndoIt, RecorderUndo},
    {kRecorderClass, kMsgFree, RecorderFree},        {kClassQlmDocMan, kMsgDMGetCmdStack, GetStack},
    {kClassQlmDocMan, kMsgDMDictChanged, Changed},   {kClassQlmDocMan, kMsgDMDictGet, DictGet},
    {kClassQlmDocMan, kMsgDMDictPut, DictPut},       {kClassQlmDocMan, kMsgDMDictRemove, DictRemove},
    {kClassQlmDocMan, kMsgDMPerformCommand, Perform}, {kClassQlmDocMan, kMsgDMAttachCharBB, Attach},
    {kClassQlmDocMan, kMsgDMDetachCharBB, Detach},   {kClassQlmDocMan, kMsgDMCharBBsPush, Push},
    {kClassQlmDocMan, kMsgDMCharBBsPop, Pop},
};

}  // namespace

ObjRef NewRecorder(const std::string& name, const std::string& fail_on) {
  const ObjRef command = NewCommand(kRecorderClass, kNullObject, 0);
  recorders[command] = {name, fail_on};
  return command;
}

ObjRef ManagerStack() { return stack; }
void SetManagerStack(ObjRef s) {
  Release(stack);
  stack = Retain(s);
}

void UndoTest::SetUp() {
  RegisterCollectionClasses();
  InstallCommandMethods();
  InstallDictCommandMethods();
  for (const TestMethod& m : kMethods) DefineMethod(m.cls, m.message, m.method);
  SetPreferenceStore({[](int number) -> intptr_t { return number == kPrefUndoDepth ? 10 : 0; }, nullptr, nullptr});
  manager_ = Instantiate(kClassQlmDocMan, 0);
  SetManagerStack(NewCommandStack(10));
  events.clear();
  notices_fail = false;
}

void UndoTest::TearDown() {
  SetManagerStack(kNullObject);
  DisposeHandle(manager_);
  for (const TestMethod& m : kMethods) DefineMethod(m.cls, m.message, nullptr);
  SetPreferenceStore({});
  SetCharCloneForEdit(nullptr);
  ResetDictCommandState();
  ResetCommandState();
  facts::ResetFactNames();
  ShutdownCollections();
}

}  // namespace app::undo::testing
