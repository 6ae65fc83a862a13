// The document manager of a font document (`QlmDocMan`): undo kept per blackboard (the
// font's blackboard and one per character being edited, each with its own command stack
// under the fact "CmdStack"), change notices carried transitively to every character built
// from a changed component, the two component maps behind them, and generic get, put and
// remove on any kind of dictionary for the undoable dictionary commands.
//
// The blackboard stack of the application decides which command stack is current; the
// application object that keeps it is installed by the shell (`SetApplicationObject`).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

struct XformRecord;

ObjRef NewQlmDocMan(ClassId cls, ObjRef document);
ObjRef DMGetCmdStack(ObjRef manager);
void DMPerformCommand(ObjRef manager, ObjRef command);
ObjRef DMCmdStkGetUndoCmd(ObjRef manager);
ObjRef DMCmdStkGetRedoCmd(ObjRef manager);
ObjRef DMAttachFontBB(ObjRef manager);
ObjRef DMAttachCharBB(ObjRef manager, int32_t key);
void DMDetachCharBB(ObjRef manager, int32_t key);
void DMCharBBsPush(ObjRef manager, int32_t key);
void DMCharBBsPop(ObjRef manager);
void DMClearCharCmdStack(ObjRef manager, int32_t key);
// The used-by map (character -> MList of the characters that use it as a component),
// built with the uses map on first need.
ObjRef DMGetCompRefs(ObjRef manager);
ObjRef DMUsesMap(ObjRef manager);
void DMReleaseRefs(ObjRef manager);
// The document's font was replaced: the manager follows it and forgets the maps built from
// the old font's characters.
void DMSetFont(ObjRef manager, ObjRef font);
// flags bit 1: send DictChanged(key) to the object first; bit 0: run the equivalence rules.
void DMDictChanged(ObjRef manager, ObjRef object, ObjRef key, int32_t flags);
void DMPostDictChanged(ObjRef manager, ObjRef object, ObjRef key);
bool DMDictGet(ObjRef manager, ObjRef dict, ObjRef key, ObjRef* value);
intptr_t DMDictPut(ObjRef manager, ObjRef dict, ObjRef key, ObjRef value);
bool DMDictRemove(ObjRef manager, ObjRef dict, ObjRef key);
void DMGetSetXForm(ObjRef manager, XformRecord* transform, uint8_t* flag, bool get);
ObjRef DMFontBlackboard(ObjRef manager);

// The interned fact names.
ObjRef FactDictChanged();
ObjRef FactCmdStack();
ObjRef FactRefsChanged();
ObjRef FactFont();
// Releases the fact names and forgets the installed services (end of the program, tests).
void ResetDocManagerState();

// The application object (answers AAPeekFact, AAPushBB, AAPopBB); none until the shell runs.
void SetApplicationObject(ObjRef app);
// Told after every command a font document's manager performed (the application then knows
// that undo histories exist that could be freed when memory runs out).
void SetCommandPerformedNotice(void (*notice)());
// The metrics windows' equivalence rules. The kerning rule is given the kerning dictionary
// whose pair changed (horizontal or vertical), so the pairs it passes the value on to go
// into that same dictionary.
struct EquivalenceRules {
  void (*metrics)(ObjRef list, ObjRef font, ObjRef manager, int32_t character) = nullptr;
  void (*kerning)(ObjRef list1, ObjRef list2, ObjRef font, ObjRef manager, ObjRef kerning, uint16_t left,
                  uint16_t right, int32_t value, int32_t option) = nullptr;
};
void SetEquivalenceRules(const EquivalenceRules& rules);

// The library of character blackboards: one blackboard per key with a use count.
ObjRef NewBBLib(ClassId blackboard_class);
ObjRef BLCheckOut(ObjRef library, int32_t key);
void BLCheckIn(ObjRef library, int32_t key);
ObjRef BLGetBB(ObjRef library, int32_t key);

void InstallDocManagerMethods();
