/*
 * Performs, undoes and redoes commands for a document manager. Performing sends a command DoIt and
 * then pushes it on the manager's current stack; undo and redo peek at the stack, message the
 * command, and move the stack's position last. Composite commands pass the same messages on to
 * their sub-commands and roll back the finished ones when one fails. Stack counters and the
 * running sub-command live in one static table keyed by object reference, outside the objects
 * themselves, so the free methods have to erase them by hand. InstallCommandMethods must run
 * before messages can reach the methods defined here.
 */
#include "app/undo/commands.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"

namespace app::undo {
namespace {

// The list holds `top` commands, of which the first `current` are done: indexes below `current`
// can be undone, those from `current` up to `top` redone. The rule is 0 <= current <= top <=
// depth. With top 3 and current 1, undo takes index 0 and redo takes index 1.
struct Counters {
  int16_t depth = 0, top = 0, current = 0;
};

struct CommandState {
  // A command stack is an MList of its commands, oldest first; its counters are kept here.
  std::unordered_map<ObjRef, Counters> stacks;
  // The sub-command each running composite is processing.
  std::unordered_map<ObjRef, ObjRef> running;
};

CommandState& CommandStacks() {
  static CommandState state;
  return state;
}

ObjRef Field(ObjRef obj, int32_t offset) { return static_cast<ObjRef>(LoadInstanceI32(obj, offset)); }
void SetField(ObjRef obj, int32_t offset, ObjRef v) { StoreInstanceI32(obj, offset, static_cast<int32_t>(v)); }

// The first two bytes stay as Instantiate left them; everything after them starts at zero, so
// object fields read as null until they are set and a half-built object can be told from a full
// one.
ObjRef NewZeroed(ClassId cls, int32_t size) {
  const ObjRef obj = Instantiate(cls, 0);
  SetHandleSize(obj, size);
  std::memset(HandleData(obj) + 2, 0, size - 2);
  return obj;
}

// Looking up an unknown stack adds an entry of zeros, so such a stack reads as empty with depth 0
// rather than failing.
Counters& CountersOf(ObjRef stack) {
  return CommandStacks().stacks[stack];
}

// The live sub-commands of a composite, in order.
std::vector<ObjRef> SubCommands(ObjRef multi) {
  // The result is a snapshot: a sub-command added while the composite runs is not reached by the
  // pass under way. A composite without a list gives an empty order.
  std::vector<ObjRef> commands;
  const ObjRef list = Field(multi, kMultiListOffset);
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    if (const ObjRef c = MListAt(list, i)) commands.push_back(c);
  }
  return commands;
}

void ProcessCommand(ObjRef multi, ObjRef command, MessageId message) {
  // Set before the send, so that code called by the sub-command can already find it through
  // CurrentSubCommand. Each composite has its own entry, which lets composites nest.
  CommandStacks().running[multi] = command;
  Send(command, message);
}

// Runs `first` on the sub-commands in `order`; when one fails, `restore` goes to the ones
// already processed, latest first, and the failure is raised again.
void RunComposite(ObjRef multi, const std::vector<ObjRef>& order, MessageId first, MessageId restore) {
  // Counts finished sub-commands only. With A, B, C and a failure in C it stands at 2, so B and
  // then A are restored; C itself gets no restore message and must leave nothing half done when it
  // fails.
  std::size_t done = 0;
  TryWithFrame(
      [&] {
        for (; done < order.size(); ++done) ProcessCommand(multi, order[done], first);
        CommandStacks().running.erase(multi);
      },
      [&](int16_t code, int32_t extra) {
        for (std::size_t i = done; i-- > 0;) ProcessCommand(multi, order[i], restore);
        // Erased before the failure is raised, since nothing after Failure would run.
        CommandStacks().running.erase(multi);
        Failure(code, extra);
      });
}

// ---- Methods

intptr_t NewCommandMethod(uint32_t cls, MessageArgs a) {
  return NewCommand(static_cast<ClassId>(cls), a.Obj(0), static_cast<int16_t>(a.Int(1)));
}
intptr_t GetNumberMethod(uint32_t self, MessageArgs) { return CmdGetNumber(self); }
intptr_t DoNothing(uint32_t, MessageArgs) { return 0; }
// Redo is DoIt again, sent as a message, so a class that overrides DoIt alone gets a matching
// redo.
intptr_t RedoMethod(uint32_t self, MessageArgs) { return Send(self, kMsgDoIt); }

intptr_t MultiNewMethod(uint32_t cls, MessageArgs) { return NewMultiCommand(static_cast<ClassId>(cls)); }
intptr_t MultiNewCommandMethod(uint32_t cls, MessageArgs a) {
  return NewMultiCommand(static_cast<ClassId>(cls), a.Obj(0), static_cast<int16_t>(a.Int(1)));
}
intptr_t AddCommandMethod(uint32_t self, MessageArgs a) {
  AddCommand(self, a.Obj(0));
  return 0;
}
intptr_t MultiDoMethod(uint32_t self, MessageArgs) {
  RunComposite(self, SubCommands(self), kMsgDoIt, kMsgUndoIt);
  return 0;
}
intptr_t MultiUndoMethod(uint32_t self, MessageArgs) {
  std::vector<ObjRef> order = SubCommands(self);
  std::reverse(order.begin(), order.end());
  RunComposite(self, order, kMsgUndoIt, kMsgDoIt);
  return 0;
}
// Undoes in the order of doing: A, B, C are undone as A, B, C, where MultiUndoMethod takes C, B,
// A. It therefore suits only sub-commands whose undo does not rely on later ones having been
// undone first.
intptr_t MultiDoUndoMethod(uint32_t self, MessageArgs) {
  RunComposite(self, SubCommands(self), kMsgUndoIt, kMsgDoIt);
  return 0;
}
intptr_t MultiCloneMethod(uint32_t self, MessageArgs) {
  const ObjRef copy = NewZeroed(ClassOf(self), kMultiCommandSize);
  // Copies target, number and list reference, 14 bytes past the first two. Fields a larger class
  // keeps beyond kMultiCommandSize are not carried over.
  std::memcpy(HandleData(copy) + 2, HandleData(self) + 2, kMultiCommandSize - 2);
  // Both composites release the list when freed, so the second reference is needed. A sub-command
  // added to either one afterwards appears in both.
  Retain(Field(copy, kMultiListOffset));  // the clone shares the list
  return copy;
}
intptr_t MultiFreeMethod(uint32_t self, MessageArgs) {
  CommandStacks().running.erase(self);
  Release(Field(self, kMultiListOffset));
  SetField(self, kMultiListOffset, kNullObject);
  ObjectFree(self);
  return 0;
}

// The class that received the message is ignored: the result is a plain CommandStack.
intptr_t NewStackMethod(uint32_t, MessageArgs a) { return NewCommandStack(static_cast<int16_t>(a.Int(0))); }
intptr_t PushMethod(uint32_t self, MessageArgs a) {
  CmdStkPush(self, a.Obj(0));
  return 0;
}
intptr_t UndoCmdMethod(uint32_t self, MessageArgs) { return CmdStkUndoCmd(self); }
intptr_t RedoCmdMethod(uint32_t self, MessageArgs) { return CmdStkRedoCmd(self); }
intptr_t GetUndoMethod(uint32_t self, MessageArgs) { return CmdStkGetUndoCmd(self); }
intptr_t GetRedoMethod(uint32_t self, MessageArgs) { return CmdStkGetRedoCmd(self); }
intptr_t StatusMethod(uint32_t self, MessageArgs a) {
  bool redo = false, undo = false;
  CmdStkStatus(self, &redo, &undo);
  if (bool* out = a.Ptr<bool>(0)) *out = redo;
  if (bool* out = a.Ptr<bool>(1)) *out = undo;
  return 0;
}
intptr_t ClearMethod(uint32_t self, MessageArgs) {
  CmdStkClear(self);
  return 0;
}
intptr_t StackFreeMethod(uint32_t self, MessageArgs args) {
  CommandStacks().stacks.erase(self);
  // The list's own free method is looked up and called directly, because sending Free to the stack
  // would land in this method again.
  const Method list_free = LookupMethod(kClassMList, kMsgFree);
  return list_free != nullptr ? list_free(self, args) : 0;
}

// Asks by message instead of reading the field, so a manager class that answers with another stack
// redirects perform, undo and redo together.
ObjRef CurrentStack(ObjRef manager) { return static_cast<ObjRef>(Send(manager, kMsgDMGetCmdStack)); }

intptr_t NewDocManMethod(uint32_t cls, MessageArgs a) { return NewDocMan(static_cast<ClassId>(cls), a.Obj(0)); }
intptr_t OwnStackMethod(uint32_t self, MessageArgs) { return Field(self, kDocManStackOffset); }
intptr_t PerformMethod(uint32_t self, MessageArgs a) {
  DMPerformCommand(self, a.Obj(0));
  return 0;
}
intptr_t UndoItMethod(uint32_t self, MessageArgs) {
  DMCmdUndoIt(self);
  return 0;
}
intptr_t RedoItMethod(uint32_t self, MessageArgs) {
  DMCmdRedoIt(self);
  return 0;
}
intptr_t ViewAddMethod(uint32_t self, MessageArgs a) {
  ObjRef views = Field(self, kDocManViewsOffset);
  // NewDocMan makes this list up front; the test covers a manager whose field is still null.
  if (views == kNullObject) {
    views = Retain(NewMList(kClassMList, 0));
    SetField(self, kDocManViewsOffset, views);
  }
  MListInsLast(views, a.Obj(0));
  Send(a.Obj(0), kMsgDVSetDocMan, self);
  return 0;
}
intptr_t ViewRemoveMethod(uint32_t self, MessageArgs a) {
  if (const ObjRef views = Field(self, kDocManViewsOffset)) MListDelItem(views, a.Obj(0));
  // The view is told it has no manager even when it was not in the list.
  Send(a.Obj(0), kMsgDVSetDocMan, kNullObject);
  return 0;
}
intptr_t DocManFreeMethod(uint32_t self, MessageArgs) {
  // The stack goes first, so commands freed with it go while the manager still holds the document.
  // Each field is cleared before its release, so code run by that release finds null instead of an
  // object on its way out.
  for (int32_t offset : {kDocManStackOffset, kDocManViewsOffset, kDocManDocumentOffset}) {
    const ObjRef held = Field(self, offset);
    SetField(self, offset, kNullObject);
    Release(held);
  }
  ObjectFree(self);
  return 0;
}

}  // namespace

ObjRef NewCommand(ClassId cls, ObjRef target, int16_t number) {
  const ObjRef command = NewZeroed(cls, kCommandSize);
  SetField(command, kCommandTargetOffset, target);
  // The number is 16 bits wide, so it is copied bytewise; SetField would write four bytes.
  std::memcpy(HandleData(command) + kCommandNumberOffset, &number, 2);
  return command;
}

ObjRef CommandTarget(ObjRef command) { return Field(command, kCommandTargetOffset); }

int16_t CmdGetNumber(ObjRef command) {
  int16_t number;
  std::memcpy(&number, HandleData(command) + kCommandNumberOffset, 2);
  return number;
}

ObjRef NewMultiCommand(ClassId cls, ObjRef target, int16_t number) {
  const ObjRef multi = NewZeroed(cls, kMultiCommandSize);
  SetField(multi, kCommandTargetOffset, target);
  std::memcpy(HandleData(multi) + kCommandNumberOffset, &number, 2);
  // If the list cannot be made, the composite holds no reference yet, and ObjectFree alone is
  // enough to discard it.
  WithCleanupOnFailure([&] { SetField(multi, kMultiListOffset, Retain(NewMList(kClassMList, 0))); },
                       [&] { ObjectFree(multi); });
  return multi;
}

void AddCommand(ObjRef multi, ObjRef command) { MListInsLast(Field(multi, kMultiListOffset), command); }

ObjRef CurrentSubCommand(ObjRef multi) {
  // Uses find because indexing would leave a null entry behind for a composite that is not
  // running.
  const auto found = CommandStacks().running.find(multi);
  return found != CommandStacks().running.end() ? found->second : kNullObject;
}

ObjRef NewCommandStack(int16_t depth) {
  const ObjRef stack = NewMList(kClassCommandStack, 0);
  if (depth > 0) MListSetCapacity(stack, depth);
  // A negative depth counts as 0. The assignment also replaces any counters left under the same
  // reference.
  CountersOf(stack) = {static_cast<int16_t>(depth < 0 ? 0 : depth), 0, 0};
  return stack;
}

// Puts a performed command at the end of the done ones and drops the redo history. With depth 5,
// top 3 and current 1, indexes 2 and 1 are deleted, the command lands at index 1, and top and
// current become 2.
void CmdStkPush(ObjRef stack, ObjRef command) {
  Counters& c = CountersOf(stack);
  const int16_t current = c.current, top = c.top, depth = c.depth;
  if (current == depth) {
    // Full with nothing to redo: the oldest command slides out.
    if (MListSize(stack) > 0) MListDelIndex(stack, 0);
  } else {
    // Runs from the end down so that the remaining indexes stay valid as items go.
    for (int32_t i = top - 1; i >= current; --i) MListDelIndex(stack, i);
  }
  MListInsLast(stack, command);
  if (current < depth) {
    Counters& now = CountersOf(stack);
    now.top = now.current = static_cast<int16_t>(current + 1);
  }
}

ObjRef CmdStkGetUndoCmd(ObjRef stack) {
  const Counters& c = CountersOf(stack);
  return c.current > 0 ? MListAt(stack, c.current - 1) : kNullObject;
}

ObjRef CmdStkGetRedoCmd(ObjRef stack) {
  const Counters& c = CountersOf(stack);
  return c.current < c.top ? MListAt(stack, c.current) : kNullObject;
}

// Only moves the position and returns the command passed over; sending it UndoIt is the caller's
// part, as DMCmdUndoIt does. With nothing to undo it returns null and the position stays.
ObjRef CmdStkUndoCmd(ObjRef stack) {
  const ObjRef command = CmdStkGetUndoCmd(stack);
  if (command != kNullObject) --CountersOf(stack).current;
  return command;
}

ObjRef CmdStkRedoCmd(ObjRef stack) {
  const ObjRef command = CmdStkGetRedoCmd(stack);
  if (command != kNullObject) ++CountersOf(stack).current;
  return command;
}

void CmdStkStatus(ObjRef stack, bool* can_redo, bool* can_undo) {
  const Counters& c = CountersOf(stack);
  if (can_redo != nullptr) *can_redo = c.current != c.top;
  if (can_undo != nullptr) *can_undo = c.current > 0;
}

void CmdStkClear(ObjRef stack) {
  MListDelAll(stack);
  Counters& c = CountersOf(stack);
  // The depth is kept, so the cleared stack takes as many commands as before.
  c.top = c.current = 0;
}

StackCounters CmdStkCounters(ObjRef stack) {
  const Counters& c = CountersOf(stack);
  return {c.depth, c.top, c.current};
}

ObjRef NewDocMan(ClassId cls, ObjRef document) {
  const ObjRef manager = NewZeroed(cls, kDocManSize);
  WithCleanupOnFailure(
      [&] {
        SetField(manager, kDocManViewsOffset, Retain(NewMList(kClassMList, 0)));
        // The depth preference is read once here; changing it later does not resize this manager's
        // stack.
        SetField(manager, kDocManStackOffset,
                 Retain(NewCommandStack(static_cast<int16_t>(GetPref(kPrefUndoDepth)))));
        SetField(manager, kDocManDocumentOffset, Retain(document));
      },
      [&] { SendFree(manager); });
  return manager;
}

void DMPerformCommand(ObjRef manager, ObjRef command) {
  if (command == kNullObject) return;
  Send(command, kMsgDoIt);
  const ObjRef stack = CurrentStack(manager);
  if (stack == kNullObject) return Failure(0, 0);
  Send(stack, kMsgCmdStkPush, command);
}

void DMCmdUndoIt(ObjRef manager) {
  const ObjRef stack = CurrentStack(manager);
  if (stack == kNullObject) return;
  // The Get message only peeks. The command stays at the current position while it runs, and the
  // later message moves past it.
  const auto command = static_cast<ObjRef>(Send(stack, kMsgCmdStkGetUndoCmd));
  if (command == kNullObject) return;
  Send(command, kMsgUndoIt);
  Send(stack, kMsgCmdStkUndoCmd);
}

void DMCmdRedoIt(ObjRef manager) {
  const ObjRef stack = CurrentStack(manager);
  if (stack == kNullObject) return;
  const auto command = static_cast<ObjRef>(Send(stack, kMsgCmdStkGetRedoCmd));
  if (command == kNullObject) return;
  Send(command, kMsgRedoIt);
  Send(stack, kMsgCmdStkRedoCmd);
}

void InstallCommandMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassCommand, kMsgNewCommand, NewCommandMethod},
      {kClassCommand, kMsgCmdGetNumber, GetNumberMethod},
      {kClassCommand, kMsgDoIt, DoNothing},
      {kClassCommand, kMsgUndoIt, DoNothing},
      {kClassCommand, kMsgRedoIt, RedoMethod},
      {kClassMultiCommand, kMsgNew, MultiNewMethod},
      {kClassMultiCommand, kMsgNewCommand, MultiNewCommandMethod},
      {kClassMultiCommand, kMsgAddCommand, AddCommandMethod},
      {kClassMultiCommand, kMsgDoIt, MultiDoMethod},
      {kClassMultiCommand, kMsgUndoIt, MultiUndoMethod},
      {kClassMultiCommand, kMsgClone, MultiCloneMethod},
      {kClassMultiCommand, kMsgFree, MultiFreeMethod},
      {kClassMultiDoCommand, kMsgUndoIt, MultiDoUndoMethod},
      {kClassCommandStack, kMsgNewCommandStack, NewStackMethod},
      {kClassCommandStack, kMsgCmdStkPush, PushMethod},
      {kClassCommandStack, kMsgCmdStkUndoCmd, UndoCmdMethod},
      {kClassCommandStack, kMsgCmdStkRedoCmd, RedoCmdMethod},
      {kClassCommandStack, kMsgCmdStkGetUndoCmd, GetUndoMethod},
      {kClassCommandStack, kMsgCmdStkGetRedoCmd, GetRedoMethod},
      {kClassCommandStack, kMsgCmdStkStatus, StatusMethod},
      {kClassCommandStack, kMsgCmdStkClear, ClearMethod},
      {kClassCommandStack, kMsgFree, StackFreeMethod},
      {kClassDocMan, kMsgNewDocMan, NewDocManMethod},
      {kClassDocMan, kMsgDMGetCmdStack, OwnStackMethod},
      {kClassDocMan, kMsgDMPerformCommand, PerformMethod},
      {kClassDocMan, kMsgDMCmdUndoIt, UndoItMethod},
      {kClassDocMan, kMsgDMCmdRedoIt, RedoItMethod},
      {kClassDocMan, kMsgDMDocViewAdd, ViewAddMethod},
      {kClassDocMan, kMsgDMDocViewRemove, ViewRemoveMethod},
      {kClassDocMan, kMsgDMDocClose, DoNothing},
      {kClassDocMan, kMsgDMCmdSetup, DoNothing},
      {kClassDocMan, kMsgDMCmdCleanup, DoNothing},
      {kClassDocMan, kMsgFree, DocManFreeMethod},
  };
  // Base DocMan answers close, setup and cleanup with DoNothing, so a manager class overrides only
  // those it needs.
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}

void ResetCommandState() {
  // No object is freed. A stack still alive afterwards reads as empty with depth 0, although its
  // list keeps its commands.
  CommandStacks() = CommandState{};
}

}  // namespace app::undo
