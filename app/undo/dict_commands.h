// Undoable dictionary commands. A command is a log of entries, each naming a dictionary, a
// key and a value (or a removal, a change notice or a procedure). Performing it walks the
// log and exchanges each entry's value with the one the dictionary holds, so that the entry
// then holds the old value: undoing walks backwards and exchanges again, and redoing is doing
// again. The "KeyNotPresent" name stands for a missing value, the "DictChanged" name marks a
// change notice. The command's target is the document manager that receives the notices
// (and, for object-keyed dictionaries, performs the dictionary operations).
//
// `TDictCmd` keys by tag number and applies to tag dictionaries directly; `MDictCmd` keys by
// object through the manager; `EDictCommand` stands in for a character while an edit routine
// runs: reads and writes go to a working copy at once and every write is also recorded
// against the real character, which changes only when the command is performed. The copy's
// change notices stay with the copy: the real font and document hear of a change when the
// command is performed, and never when the edit is refused.
//
// When a pass fails part-way, the entries already exchanged are exchanged back (latest
// first) before the failure travels on, so a failed command leaves every dictionary as it
// found it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::undo {

// A procedure entry: called with the entry's dictionary (on do, undo and redo for a
// TDictCmd; on do and redo only for an MDictCmd).
using DictProcedure = void (*)(ObjRef dictionary);

// Entry types of a TDictCmd beyond the tag-entry types.
inline constexpr uint16_t kEntryNotice = 5;
inline constexpr uint16_t kEntryProcedure = 6;
inline constexpr uint16_t kEntryExchange = 7;
inline constexpr uint16_t kWholeDictionaryTag = 127;

// Object-keyed entries.
void MDCPut(ObjRef command, ObjRef dictionary, ObjRef key, ObjRef value);
void MDCRemove(ObjRef command, ObjRef dictionary, ObjRef key);
void MDCDictChanged(ObjRef command, ObjRef dictionary, ObjRef key);
void MDCDoProc(ObjRef command, ObjRef dictionary, DictProcedure procedure);

// A change made in place in a dictionary's value, kept as what the change exchanged: the entry
// owns it, and performing the entry either way exchanges again.
class DictExchange {
 public:
  virtual ~DictExchange() = default;
  // Exchanges what is kept with what the dictionary holds: the second exchange restores what
  // the first found.
  virtual void Exchange(ObjRef dictionary) = 0;
  // Stores the changed state into `copy`, a copy of the dictionary made before the change
  // was done (a glyph edit command's working copy made after its routine recorded the change).
  virtual void StoreInto(ObjRef copy) const = 0;
  virtual std::unique_ptr<DictExchange> Clone() const = 0;
};

// Tag entries.
void TDCPutLong(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t flags, int32_t value);
void TDCPutMReal(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t flags, Fixed value);
void TDCPutClass(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t flags, uint16_t cls);
void TDCPutObj(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t flags, ObjRef value);
void TDCPutAny(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t flags, uint32_t value);
void TDCRemove(ObjRef command, ObjRef dictionary, uint16_t tag);
void TDCDictChanged(ObjRef command, ObjRef dictionary, uint16_t tag);
void TMDCDictChanged(ObjRef command, ObjRef dictionary, ObjRef key);
void TDCDoProc(ObjRef command, ObjRef dictionary, DictProcedure procedure);
// An entry for the change under `tag` that `exchange` keeps (the dictionary already holds the
// state before the change): doing, undoing and redoing each exchange once.
void TDCExchange(ObjRef command, ObjRef dictionary, uint16_t tag,
                 std::unique_ptr<DictExchange> exchange);

// The first doing of a command sends its change notices with the equivalence rules to run
// (DMDictChanged flags 3); undo and redo send them as notices only (flags 2). A command the
// rules perform in answer during that first doing is handed in here and becomes a follow-up
// of the command being done: undone with it (before its own entries) and redone after them,
// so the edit and what the rules made of it are one undo step. False when no command is
// being done for the first time (the follow-up then stays with the caller).
bool AddFollowUp(ObjRef follow_up);

// Entries recorded so far.
int32_t DictCommandCount(ObjRef command);

// The glyph edit command: a copy of `character` made for editing (the path operations'
// `CharCloneForEdit`) is what edit routines read and write. NewECharCmd makes the copy when it
// is first asked for: a routine that records its changes against the character alone, without
// reading the copy, needs none, and a copy made after such a routine recorded holds what it
// recorded.
ObjRef NewEDictCmd(ClassId cls, ObjRef subject, ObjRef working_copy, ObjRef target, int16_t number);
ObjRef NewECharCmd(ClassId cls, ObjRef character, ObjRef target, int16_t number);
void SetChar(ObjRef command, ObjRef character);
// Records the working copy's object under `tag`, changed in place by an edit routine, as put
// again and announces the change, as the command's object put of that very object and then
// its change notice of the tag do. False, nothing done, when the copy holds no entry under
// the tag.
bool EDictRestoreEntry(ObjRef command, uint16_t tag);
ObjRef EDictWorkingCopy(ObjRef command);
// Whether the command's working copy is still to be made: nothing has read or written through
// the command yet, or only routines that recorded against the character alone.
bool EDictCopyPending(ObjRef command);
ObjRef EDictSubject(ObjRef command);
// Drops the working copy and performs what was recorded (nothing when nothing was), with the
// character's blackboard pushed so that its own command stack receives the command.
void PerformIt(ObjRef command);
// Performs `command` through `manager` with the character's blackboard pushed, so that the
// character's own command stack receives it (as every change of one glyph does).
void PerformForCharacter(ObjRef manager, ObjRef character, ObjRef command);

// The path operations' copy of a character for editing; until installed, making a glyph
// edit command raises the missing-service failure.
void SetCharCloneForEdit(std::function<ObjRef(ObjRef character)> clone);

void InstallDictCommandMethods();
// Forgets every command's entries (tests; commands free their own).
void ResetDictCommandState();

}  // namespace app::undo
