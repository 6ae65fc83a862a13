// The undo road: commands (`Command` and its composites `MultiCommand`, `MultiDoCommand`),
// the bounded command stack with its undo position (`CommandStack`) and the base document
// manager (`DocMan`) that performs commands and pushes them on its stack.
//
// A command carries a target (not retained) and a command number that names it in the Undo
// and Redo menu items. A performed command belongs to the stack, which retains it and
// releases it when it slides out of the stack, is dropped as redo history, or the stack is
// cleared.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::undo {

// Instance layout of commands: target (4), number (i16 at 8); a composite adds its list of
// sub-commands (an MList, retained) at 12.
inline constexpr int32_t kCommandTargetOffset = 4;
inline constexpr int32_t kCommandNumberOffset = 8;
inline constexpr int32_t kCommandSize = 12;
inline constexpr int32_t kMultiListOffset = 12;
inline constexpr int32_t kMultiCommandSize = 16;

// A new command of class `cls` (Command or any class below it).
ObjRef NewCommand(ClassId cls, ObjRef target, int16_t number);
ObjRef CommandTarget(ObjRef command);
int16_t CmdGetNumber(ObjRef command);
// A new composite (MultiCommand or MultiDoCommand) with no sub-commands.
ObjRef NewMultiCommand(ClassId cls, ObjRef target = kNullObject, int16_t number = 0);
void AddCommand(ObjRef multi, ObjRef command);
// The sub-command being processed by a composite's DoIt or UndoIt (null otherwise).
ObjRef CurrentSubCommand(ObjRef multi);

// The command stack.
ObjRef NewCommandStack(int16_t depth);
void CmdStkPush(ObjRef stack, ObjRef command);
ObjRef CmdStkUndoCmd(ObjRef stack);
ObjRef CmdStkRedoCmd(ObjRef stack);
ObjRef CmdStkGetUndoCmd(ObjRef stack);
ObjRef CmdStkGetRedoCmd(ObjRef stack);
void CmdStkStatus(ObjRef stack, bool* can_redo, bool* can_undo);
void CmdStkClear(ObjRef stack);
struct StackCounters {
  int16_t depth, top, current;
};
StackCounters CmdStkCounters(ObjRef stack);

// The base document manager: document (retained), its own command stack, the views.
inline constexpr int32_t kDocManDocumentOffset = 4;
inline constexpr int32_t kDocManStackOffset = 8;
inline constexpr int32_t kDocManViewsOffset = 12;
inline constexpr int32_t kDocManSize = 16;
ObjRef NewDocMan(ClassId cls, ObjRef document);
// Performs the command and pushes it on the manager's current stack; a command whose DoIt
// fails is not pushed. With no stack the cancel failure (0, 0) is raised after DoIt.
void DMPerformCommand(ObjRef manager, ObjRef command);
// Undo and redo: the stack's position moves only once the command has succeeded, so a
// failing command stays where it was.
void DMCmdUndoIt(ObjRef manager);
void DMCmdRedoIt(ObjRef manager);

void InstallCommandMethods();
// Forgets every stack's counters and every running composite (tests; stacks free their own).
void ResetCommandState();

}  // namespace app::undo
