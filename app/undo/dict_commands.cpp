#include "app/undo/dict_commands.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/facts/fact_names.h"
#include "app/undo/commands.h"
#include "app/undo/psop_command.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict_notices.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"

namespace app::undo {
namespace {

struct Entry {
  ObjRef dictionary = kNullObject;  // retained
  ObjRef key = kNullObject;         // object-keyed entries: retained
  uint16_t tag = 0;                 // tag entries
  uint16_t type = 0;                // tag entries: the value's tag-entry flags, or 5 / 6
  uintptr_t value = 0;              // an object, a long, a 16.16 value, a class or a procedure
  bool tagged = false;
};

// The glyph edit command's own parts.
struct EditParts {
  ObjRef subject = kNullObject, working_copy = kNullObject, index_edits = kNullObject, combined = kNullObject;
  // The working copy is made when first asked for.
  bool copy_pending = false;
};

// What is kept of one command, in one record: a command reaches its log and its parts many
// times while it is made and done.
struct CommandRecord {
  std::vector<Entry> log;
  // The commands the rules performed in answer to the command's notices (retained, in order).
  std::vector<ObjRef> follow_ups;
  EditParts parts;
  // Done at least once: doing it again is a redo.
  bool done = false;
};

using CommandRecords = std::unordered_map<ObjRef, CommandRecord>;

struct DictCommandState {
  // A new command's key is looked for before its record is made: with buckets four to a
  // record, the look mostly finds its bucket empty and reads no other command's record,
  // which has mostly left the cache.
  DictCommandState() { commands.max_load_factor(0.25f); }
  CommandRecords commands;
  // The records of freed commands, emptied, for the next commands to take: commands are made
  // and freed by the thousand (one per glyph of a command over many glyphs), and a record
  // taken again keeps its node and its log's room.
  std::vector<CommandRecords::node_type> spare;
  // The record last reached and its command. Records stay where they are until erased;
  // erasing one forgets it here.
  ObjRef recent_command = kNullObject;
  CommandRecord* recent = nullptr;
  std::function<ObjRef(ObjRef)> clone;
  // Commands being done for the first time, innermost last.
  std::vector<ObjRef> first_doing;
};

DictCommandState& State() {
  static DictCommandState state;
  return state;
}

// A new, empty record for the command: a spare one when there is one.
CommandRecords::iterator NewRecord(DictCommandState& s, ObjRef command) {
  if (s.spare.empty()) return s.commands.try_emplace(command).first;
  CommandRecords::node_type node = std::move(s.spare.back());
  s.spare.pop_back();
  // The next spare record, given back long ago, is out of the cache: it is asked for now,
  // for the next command, which would otherwise wait for it as its first entry is logged.
  if (!s.spare.empty()) {
    const auto* next = reinterpret_cast<const char*>(&s.spare.back().mapped());
    __builtin_prefetch(next, 1);
    __builtin_prefetch(next + 64, 1);
  }
  node.key() = command;
  return s.commands.insert(std::move(node)).position;
}

CommandRecord& RecordOf(ObjRef command) {
  DictCommandState& s = State();
  if (s.recent == nullptr || s.recent_command != command) {
    auto found = s.commands.find(command);
    if (found == s.commands.end()) found = NewRecord(s, command);
    s.recent = &found->second;
    s.recent_command = command;
  }
  return *s.recent;
}

// The command's record, or null when it has none.
CommandRecord* FindRecord(ObjRef command) {
  DictCommandState& s = State();
  if (s.recent != nullptr && s.recent_command == command) return s.recent;
  const auto found = s.commands.find(command);
  return found != s.commands.end() ? &found->second : nullptr;
}

// Takes the command's record out of the records (an empty node when it has none).
CommandRecords::node_type TakeRecord(ObjRef command) {
  DictCommandState& s = State();
  if (s.recent_command == command) s.recent = nullptr;
  return s.commands.extract(command);
}

// At most this many records wait spare.
constexpr std::size_t kSpareRecords = 1 << 14;
// A log longer than this gives its room back rather than keep it spare.
constexpr std::size_t kSpareLogRoom = 64;

// Keeps a taken record, emptied, for a later command.
void KeepSpare(CommandRecords::node_type node) {
  DictCommandState& s = State();
  if (s.spare.size() >= kSpareRecords) return;
  CommandRecord& record = node.mapped();
  if (record.log.capacity() > kSpareLogRoom) {
    record.log = {};
  } else {
    record.log.clear();
  }
  record.follow_ups.clear();
  record.parts = {};
  record.done = false;
  s.spare.push_back(std::move(node));
}

ObjRef KeyNotPresent() { return facts::FactName(facts::Fact::kKeyNotPresent); }
ObjRef DictChangedMarker() { return facts::FactName(facts::Fact::kDictChanged); }

// A tag entry's value is counted when it is an object that is not a back-reference, or a
// notice's key.
bool Held(uint16_t type) { return (type & 0x40FF) == kTagObject || (type & 0xFF) == kEntryNotice; }
bool IsMarker(uint16_t type, uintptr_t value) {
  return (type & 0xFF) == kTagObject && static_cast<ObjRef>(value) == KeyNotPresent();
}
bool IsExchange(const Entry& e) {
  return e.tagged && (e.type & 0xFF) == kEntryExchange;
}
DictExchange* ExchangeOf(const Entry& e) {
  return reinterpret_cast<DictExchange*>(e.value);
}

constexpr std::size_t kFirstRoom = 8;

// The entry is taken by reference and stored field by field: its callers build it on the
// stack one field at a time, and a copy of it whole, in wider pieces, would wait for those
// stores to land.
void Record(ObjRef command, const Entry& entry) {
  Retain(entry.dictionary);
  Retain(entry.key);
  if (entry.tagged ? Held(entry.type) : entry.type != kEntryProcedure) Retain(static_cast<ObjRef>(entry.value));
  std::vector<Entry>& log = RecordOf(command).log;
  // A glyph edit records a few puts and their notices: room for them at once.
  if (log.capacity() == 0) log.reserve(kFirstRoom);
  log.emplace_back(entry.dictionary, entry.key, entry.tag, entry.type, entry.value, entry.tagged);
}

void RecordTag(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t type, uintptr_t value) {
  Record(command, Entry{dictionary, kNullObject, tag, type, value, true});
}

uint16_t WithType(uint16_t flags, uint16_t type) { return static_cast<uint16_t>((flags & ~kTagTypeMask) | type); }

// Only the first doing of a command runs the rules (bit 0): undo and redo replay what they
// did from the command's follow-ups.
void Notify(ObjRef command, ObjRef dictionary, ObjRef key) {
  const std::vector<ObjRef>& doing = State().first_doing;
  const bool first = !doing.empty() && doing.back() == command;
  Send(CommandTarget(command), kMsgDMDictChanged, dictionary, key, first ? 3 : 2);
}

// Sends `message` to the follow-ups, the given way round; when one fails, the ones already
// processed get `restore`, latest first, and the failure travels on.
void RunFollowUps(ObjRef command, MessageId message, MessageId restore, bool forward) {
  std::vector<ObjRef> order = RecordOf(command).follow_ups;
  if (!forward) std::reverse(order.begin(), order.end());
  std::size_t done = 0;
  TryWithFrame([&] { for (; done < order.size(); ++done) Send(order[done], message); },
               [&](int16_t code, int32_t extra) {
                 for (std::size_t i = done; i-- > 0;) {
                   TryWithFrame([&] { Send(order[i], restore); }, [](int16_t, int32_t) {});
                 }
                 Failure(code, extra);
               });
}

void UndoFollowUps(ObjRef command) {
  TryWithFrame([&] { RunFollowUps(command, kMsgUndoIt, kMsgDoIt, false); }, [](int16_t, int32_t) {});
}

void DropFollowUps(ObjRef command) {
  CommandRecord* record = FindRecord(command);
  if (record == nullptr) return;
  std::vector<ObjRef> commands = std::exchange(record->follow_ups, {});
  for (ObjRef c : commands) Release(c);
}

// Whether the dictionary reads and puts any entry as the tag dictionary does: its entry is
// then found once for the read and the put.
bool OwnAnyEntries(ObjRef dictionary) {
  return IsKindOf(dictionary, kClassTagDict) &&
         KeepsMethodsOf(ClassOf(dictionary), kClassTagDict, kMsgTagDictKnown, kMsgTagDictGetAny, kMsgTagDictPutAny);
}

// Exchanges a tag entry's value with the dictionary's.
void ExchangeTag(Entry& e) {
  const bool own = OwnAnyEntries(e.dictionary);
  int32_t at = 0;
  uint16_t current_type = kTagObject;
  uintptr_t current = KeyNotPresent();
  bool found = false;
  if (own) {
    found = TagDictFind(e.dictionary, e.tag, &at);
    if (found) current = TagDictTypedAt(e.dictionary, at, kTagAny, &current_type);
  } else if (Send(e.dictionary, kMsgTagDictKnown, e.tag) != 0) {
    current = static_cast<uint32_t>(Send(e.dictionary, kMsgTagDictGetAny, e.tag, &current_type));
  }
  if (Held(current_type)) Retain(static_cast<ObjRef>(current));
  const uintptr_t previous = e.value;
  const uint16_t previous_type = e.type;
  e.value = current;
  e.type = current_type;
  if (IsMarker(previous_type, previous)) {
    Send(e.dictionary, kMsgTagDictRemove, e.tag);
  } else if (own) {
    TagDictPutAt(e.dictionary, at, found, e.tag, previous_type, static_cast<uint32_t>(previous));
  } else {
    Send(e.dictionary, kMsgTagDictPutAny, e.tag, previous_type, static_cast<uint32_t>(previous));
  }
  if (Held(previous_type)) Release(static_cast<ObjRef>(previous));
}

// Exchanges an object-keyed entry's value with the dictionary's, through the manager.
void ExchangeKeyed(ObjRef command, Entry& e) {
  const ObjRef target = CommandTarget(command);
  ObjRef current = kNullObject;
  if (Send(target, kMsgDMDictGet, e.dictionary, e.key, &current) == 0) current = KeyNotPresent();
  Retain(current);
  const auto previous = static_cast<ObjRef>(e.value);
  e.value = current;
  if (previous == KeyNotPresent()) {
    Send(target, kMsgDMDictRemove, e.dictionary, e.key);
  } else {
    Send(target, kMsgDMDictPut, e.dictionary, e.key, previous);
  }
  Release(previous);
}

enum class Phase { kApply, kNotify };

// One entry in one phase of a pass.
void Process(ObjRef command, Entry& e, Phase phase, bool forward) {
  if (e.tagged) {
    const uint16_t kind = e.type & 0xFF;
    if (kind == kEntryProcedure && e.tag == 0) {
      if (phase == Phase::kApply && e.value != 0) reinterpret_cast<DictProcedure>(e.value)(e.dictionary);
    } else if (kind == kEntryExchange) {
      if (phase == Phase::kApply) ExchangeOf(e)->Exchange(e.dictionary);
    } else if (kind == kEntryNotice) {
      if (phase == Phase::kNotify) {
        const auto value = static_cast<ObjRef>(e.value);
        Notify(command, e.dictionary, value == DictChangedMarker() ? GetTagNameObject(e.tag) : value);
      }
    } else if (phase == Phase::kApply) {
      ExchangeTag(e);
    }
    return;
  }
  if (e.type == kEntryProcedure) {
    if (phase == Phase::kApply && forward && e.value != 0) reinterpret_cast<DictProcedure>(e.value)(e.dictionary);
  } else if (static_cast<ObjRef>(e.value) == DictChangedMarker()) {
    if (phase == Phase::kNotify) Notify(command, e.dictionary, e.key);
  } else if (phase == Phase::kApply) {
    ExchangeKeyed(command, e);
  }
}

// A pass over the log. When an entry fails, the entries already processed are processed once
// more in the apply phase, latest first (which exchanges their values back), and the failure
// is raised again (a procedure's cancel, code 0, ends the pass quietly once rolled back).
void Pass(ObjRef command, bool forward, Phase phase) {
  std::vector<Entry>& log = RecordOf(command).log;
  const std::size_t n = log.size();
  std::size_t done = 0;
  int16_t code = 0;
  int32_t extra = 0;
  const bool ok = TryWithFrame(
      [&] {
        for (; done < n; ++done) Process(command, log[forward ? done : n - 1 - done], phase, forward);
      },
      [&](int16_t c, int32_t x) {
        code = c;
        extra = x;
      });
  if (ok) return;
  if (phase == Phase::kApply) {
    for (std::size_t k = done; k-- > 0;) {
      // A second failure while rolling back does not stop the rest from being restored.
      TryWithFrame([&] { Process(command, log[forward ? k : n - 1 - k], Phase::kApply, !forward); },
                   [](int16_t, int32_t) {});
    }
    const Entry& failed = log[forward ? done : n - 1 - done];
    const bool procedure = failed.tagged ? (failed.type & 0xFF) == kEntryProcedure : failed.type == kEntryProcedure;
    if (procedure && code == 0) return;
  }
  Failure(code, extra);
}

// Do (forward) or undo (backward): the apply pass, then the notices; when a notice fails,
// every value is put back (what the rules did in answer first) before the failure travels on.
void Perform(ObjRef command, bool forward) {
  Pass(command, forward, Phase::kApply);
  TryWithFrame([&] { Pass(command, forward, Phase::kNotify); },
               [&](int16_t code, int32_t extra) {
                 const std::vector<ObjRef>& doing = State().first_doing;
                 if (forward && !doing.empty() && doing.back() == command) UndoFollowUps(command);
                 Pass(command, !forward, Phase::kApply);
                 Failure(code, extra);
               });
}

// The first doing collects the follow-ups of the rules its notices run (a failed one drops
// them, undone); a redo does the entries again and then the follow-ups.
void Do(ObjRef command) {
  DictCommandState& s = State();
  if (RecordOf(command).done) {
    Perform(command, true);
    TryWithFrame([&] { RunFollowUps(command, kMsgDoIt, kMsgUndoIt, true); },
                 [&](int16_t code, int32_t extra) {
                   TryWithFrame([&] { Perform(command, false); }, [](int16_t, int32_t) {});
                   Failure(code, extra);
                 });
    return;
  }
  s.first_doing.push_back(command);
  TryWithFrame([&] { Perform(command, true); },
               [&](int16_t code, int32_t extra) {
                 State().first_doing.pop_back();
                 DropFollowUps(command);
                 Failure(code, extra);
               });
  s.first_doing.pop_back();
  RecordOf(command).done = true;
}

// Undo takes back what the rules did first, then the command's own entries.
void Undo(ObjRef command) {
  RunFollowUps(command, kMsgUndoIt, kMsgDoIt, false);
  TryWithFrame([&] { Perform(command, false); },
               [&](int16_t code, int32_t extra) {
                 TryWithFrame([&] { RunFollowUps(command, kMsgDoIt, kMsgUndoIt, true); }, [](int16_t, int32_t) {});
                 Failure(code, extra);
               });
}

void ReleaseEntries(ObjRef command) {
  DropFollowUps(command);
  CommandRecords::node_type node = TakeRecord(command);
  if (node.empty()) return;
  // The record is out of the records while its values are released: freeing them may free
  // other commands.
  for (const Entry& e : node.mapped().log) {
    Release(e.dictionary);
    Release(e.key);
    if (e.tagged ? Held(e.type) : e.type != kEntryProcedure) Release(static_cast<ObjRef>(e.value));
    if (IsExchange(e)) delete ExchangeOf(e);
  }
  KeepSpare(std::move(node));
}

EditParts& Parts(ObjRef command) {
  return RecordOf(command).parts;
}

void RequireCloneForEdit() {
  if (!State().clone) PendingService("CharCloneForEdit", "path operations (geometry/)");
}

ObjRef CloneForEdit(ObjRef character) {
  RequireCloneForEdit();
  return State().clone(character);
}

// Writes what the command recorded into `copy`, a copy of its character made after the entries
// were recorded against the character alone and before they were done.
void StoreRecordedInto(ObjRef command, ObjRef copy) {
  const std::vector<Entry> log = RecordOf(command).log;
  for (const Entry& e : log) {
    if (!e.tagged) continue;
    const uint16_t kind = e.type & 0xFF;
    if (kind == kEntryProcedure) continue;
    const NoticesKeptWithin within;
    if (kind == kEntryExchange) {
      ExchangeOf(e)->StoreInto(copy);
    } else if (kind == kEntryNotice) {
      const auto key = static_cast<ObjRef>(e.value);
      if (key == DictChangedMarker()) {
        Send(copy, kMsgTagDictChanged, int32_t(e.tag));
      } else {
        Send(copy, kMsgDictChanged, key);
      }
    } else if (IsMarker(e.type, e.value)) {
      Send(copy, kMsgTagDictRemove, int32_t(e.tag));
    } else {
      Send(copy, kMsgTagDictPutAny, int32_t(e.tag), int32_t(e.type),
           static_cast<uint32_t>(e.value));
    }
  }
}

// The command's working copy, made now when still to be made: before the command is first
// done it holds what was recorded so far.
ObjRef WorkingCopy(ObjRef command) {
  if (!Parts(command).copy_pending) return Parts(command).working_copy;
  const ObjRef copy = Retain(CloneForEdit(Parts(command).subject));
  EditParts& parts = Parts(command);
  parts.working_copy = copy;
  parts.copy_pending = false;
  if (!RecordOf(command).done) StoreRecordedInto(command, copy);
  return copy;
}

// ---- Methods

intptr_t DoMethod(uint32_t self, MessageArgs) {
  Do(self);
  return 0;
}
intptr_t UndoMethod(uint32_t self, MessageArgs) {
  Undo(self);
  return 0;
}
intptr_t FreeMethod(uint32_t self, MessageArgs) {
  ReleaseEntries(self);
  ObjectFree(self);
  return 0;
}

intptr_t MdcPut(uint32_t self, MessageArgs a) {
  MDCPut(self, a.Obj(0), a.Obj(1), a.Obj(2));
  return 0;
}
intptr_t MdcRemove(uint32_t self, MessageArgs a) {
  MDCRemove(self, a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t MdcChanged(uint32_t self, MessageArgs a) {
  MDCDictChanged(self, a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t MdcProc(uint32_t self, MessageArgs a) {
  MDCDoProc(self, a.Obj(0), reinterpret_cast<DictProcedure>(a.Ptr<void>(1)));
  return 0;
}
intptr_t TdcPutLong(uint32_t self, MessageArgs a) {
  TDCPutLong(self, a.Obj(0), static_cast<uint16_t>(a.Int(1)), static_cast<uint16_t>(a.Int(2)), a.Int(3));
  return 0;
}
intptr_t TdcPutMReal(uint32_t self, MessageArgs a) {
  TDCPutMReal(self, a.Obj(0), static_cast<uint16_t>(a.Int(1)), static_cast<uint16_t>(a.Int(2)), a.Int(3));
  return 0;
}
intptr_t TdcPutClass(uint32_t self, MessageArgs a) {
  TDCPutClass(self, a.Obj(0), static_cast<uint16_t>(a.Int(1)), static_cast<uint16_t>(a.Int(2)),
              static_cast<uint16_t>(a.Int(3)));
  return 0;
}
intptr_t TdcPutObj(uint32_t self, MessageArgs a) {
  TDCPutObj(self, a.Obj(0), static_cast<uint16_t>(a.Int(1)), static_cast<uint16_t>(a.Int(2)), a.Obj(3));
  return 0;
}
intptr_t TdcPutAny(uint32_t self, MessageArgs a) {
  TDCPutAny(self, a.Obj(0), static_cast<uint16_t>(a.Int(1)), static_cast<uint16_t>(a.Int(2)),
            static_cast<uint32_t>(a.Long(3)));
  return 0;
}
intptr_t TdcRemove(uint32_t self, MessageArgs a) {
  TDCRemove(self, a.Obj(0), static_cast<uint16_t>(a.Int(1)));
  return 0;
}
intptr_t TdcChanged(uint32_t self, MessageArgs a) {
  TDCDictChanged(self, a.Obj(0), static_cast<uint16_t>(a.Int(1)));
  return 0;
}
intptr_t TmdcChanged(uint32_t self, MessageArgs a) {
  TMDCDictChanged(self, a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t TdcProc(uint32_t self, MessageArgs a) {
  TDCDoProc(self, a.Obj(0), reinterpret_cast<DictProcedure>(a.Ptr<void>(1)));
  return 0;
}

// The glyph edit command answers as the character would: reads from the working copy,
// writes to it and records them against the character.
ObjRef Copy(uint32_t self) {
  return WorkingCopy(self);
}
ObjRef Subject(uint32_t self) { return Parts(self).subject; }

template <MessageId kMessage>
intptr_t ReadCopy(uint32_t self, MessageArgs a) {
  return Send(Copy(self), kMessage, a.Long(0), a.Long(1));
}

// Whether an object put into the working copy would leave it as it is: an edit routine that
// changed the copy's object in place stores that very object again, to have it recorded.
bool CopyKeepsObjectPuts(ObjRef copy) {
  return IsKindOf(copy, kClassTagDict) && KeepsMethodsOf(ClassOf(copy), kClassTagDict, kMsgTagDictPutObj);
}
bool CopyHoldsAlready(ObjRef copy, uint16_t tag, uint16_t flags, ObjRef value) {
  return (flags & ~kTagTypeMask) == 0 && CopyKeepsObjectPuts(copy) && TagDictObjectPutLeavesAsIs(copy, tag, value);
}

template <MessageId kMessage, uint16_t kType>
intptr_t WriteTyped(uint32_t self, MessageArgs a) {
  const auto tag = static_cast<uint16_t>(a.Int(0));
  const auto flags = static_cast<uint16_t>(a.Int(1));
  WorkingCopy(self);
  const EditParts parts = Parts(self);
  if (kMessage != kMsgTagDictPutObj || !CopyHoldsAlready(parts.working_copy, tag, flags, a.Obj(2))) {
    Send(parts.working_copy, kMessage, tag, flags, a.Long(2));
  }
  const uint16_t type = kType == kTagAny ? flags : WithType(flags, kType);
  uint32_t value = static_cast<uint32_t>(a.Long(2));
  if (kType == kTagClass) value &= 0xFFFF;
  RecordTag(self, parts.subject, tag, type, value);
  return 0;
}

// The copy's object under `tag` in `value` when the copy holds the tag, as TagKnown and
// TagObject read it. A copy that answers Known as the tag dictionary does is searched once,
// and `at` is then its entry's place; else -1.
bool CopyObject(ObjRef copy, uint16_t tag, ObjRef* value, int32_t* at) {
  *at = -1;
  if (IsKindOf(copy, kClassArray) && KeepsMethodsOf(ClassOf(copy), kClassTagDict, kMsgTagDictKnown)) {
    int32_t found = 0;
    if (!TagDictFind(copy, tag, &found)) return false;
    *value = static_cast<ObjRef>(TagDictTypedAt(copy, found, kTagObject, nullptr));
    *at = found;
    return true;
  }
  if (Send(copy, kMsgTagDictKnown, int32_t(tag)) == 0) return false;
  *value = IsKindOf(copy, kClassArray) ? static_cast<ObjRef>(TagDictGetTyped(copy, tag, kTagObject, nullptr))
                                       : static_cast<ObjRef>(Send(copy, kMsgTagDictGet, int32_t(tag)));
  return true;
}

// The working copy takes a change notice for itself alone: the real font and document hear of
// the change when the command is performed, and never when the edit is refused.
template <typename Key>
void NoticeToCopy(ObjRef copy, MessageId message, Key key) {
  const NoticesKeptWithin within;
  Send(copy, message, key);
}

intptr_t ProxyRemove(uint32_t self, MessageArgs a) {
  Send(Copy(self), kMsgTagDictRemove, a.Int(0));
  TDCRemove(self, Subject(self), static_cast<uint16_t>(a.Int(0)));
  return 0;
}
intptr_t ProxyTagChanged(uint32_t self, MessageArgs a) {
  WorkingCopy(self);
  const EditParts parts = Parts(self);
  NoticeToCopy(parts.working_copy, kMsgTagDictChanged, a.Int(0));
  TDCDictChanged(self, parts.subject, static_cast<uint16_t>(a.Int(0)));
  return 0;
}
intptr_t ProxyChanged(uint32_t self, MessageArgs a) {
  NoticeToCopy(Copy(self), kMsgDictChanged, a.Obj(0));
  TMDCDictChanged(self, Subject(self), a.Obj(0));
  return 0;
}
intptr_t ProxyDoProc(uint32_t self, MessageArgs a) {
  TDCDoProc(self, Subject(self), reinterpret_cast<DictProcedure>(a.Ptr<void>(0)));
  return 0;
}
intptr_t ProxyDictInit(uint32_t self, MessageArgs a) { return Send(Subject(self), kMsgDictInit, a.Long(0)); }
template <MessageId kMessage>
intptr_t CopyWalk(uint32_t self, MessageArgs a) {
  return Send(Copy(self), kMessage, a.Long(0), a.Long(1), a.Long(2));
}
// The index edits and the composite that joins them to the command are made when first
// needed: most glyph edits record neither.
ObjRef IndexEdits(ObjRef command) {
  EditParts& parts = Parts(command);
  if (parts.index_edits == kNullObject) {
    parts.index_edits = Retain(static_cast<ObjRef>(SendToClass(kClassPsOpCommand, kMsgNew)));
  }
  return parts.index_edits;
}

ObjRef Combined(ObjRef command) {
  EditParts& parts = Parts(command);
  if (parts.combined == kNullObject) {
    parts.combined = Retain(NewMultiCommand(kClassMultiDoCommand, CommandTarget(command), CmdGetNumber(command)));
  }
  return parts.combined;
}

template <MessageId kMessage>
intptr_t IndexEdit(uint32_t self, MessageArgs a) {
  return Send(IndexEdits(self), kMessage, a.Long(0), a.Long(1), a.Long(2), a.Long(3));
}

intptr_t NewEDictMethod(uint32_t cls, MessageArgs a) {
  return NewEDictCmd(static_cast<ClassId>(cls), a.Obj(0), a.Obj(1), a.Obj(2), static_cast<int16_t>(a.Int(3)));
}
intptr_t NewECharMethod(uint32_t cls, MessageArgs a) {
  return NewECharCmd(static_cast<ClassId>(cls), a.Obj(0), a.Obj(1), static_cast<int16_t>(a.Int(2)));
}
intptr_t SetCharMethod(uint32_t self, MessageArgs a) {
  SetChar(self, a.Obj(0));
  return 0;
}
intptr_t PerformItMethod(uint32_t self, MessageArgs) {
  PerformIt(self);
  return 0;
}
intptr_t CompareMethod(uint32_t self, MessageArgs a) {
  const ObjRef other = a.Obj(0);
  if (other != kNullObject && IsKindOf(other, kClassEDictCommand)) {
    return Send(Copy(self), kMsg_Compare, WorkingCopy(other));
  }
  const Method root = LookupMethod(kClassObject, kMsg_Compare);
  return root != nullptr ? root(self, a) : 0;
}
intptr_t CloneMethod(uint32_t self, MessageArgs) {
  // The copy takes its own references on everything it shares, so that each can be freed
  // on its own.
  WorkingCopy(self);
  const ObjRef copy = NewCommand(ClassOf(self), CommandTarget(self), CmdGetNumber(self));
  for (Entry e : RecordOf(self).log) {
    if (IsExchange(e)) e.value = reinterpret_cast<uintptr_t>(ExchangeOf(e)->Clone().release());
    Record(copy, e);
  }
  // The copy shares the index edits and the composite: made now, so that what either
  // records later is the other's too.
  IndexEdits(self);
  Combined(self);
  EditParts parts = Parts(self);
  for (ObjRef part : {parts.subject, parts.working_copy, parts.index_edits, parts.combined}) Retain(part);
  Parts(copy) = parts;
  return copy;
}
intptr_t EditFreeMethod(uint32_t self, MessageArgs a) {
  const EditParts parts = std::exchange(Parts(self), {});
  for (ObjRef part : {parts.subject, parts.working_copy, parts.index_edits, parts.combined}) Release(part);
  return FreeMethod(self, a);
}

}  // namespace

void MDCPut(ObjRef command, ObjRef dictionary, ObjRef key, ObjRef value) {
  Record(command, Entry{dictionary, key, 0, 0, value, false});
}
void MDCRemove(ObjRef command, ObjRef dictionary, ObjRef key) {
  Record(command, Entry{dictionary, key, 0, 0, KeyNotPresent(), false});
}
void MDCDictChanged(ObjRef command, ObjRef dictionary, ObjRef key) {
  Record(command, Entry{dictionary, key, 0, 0, DictChangedMarker(), false});
}
void MDCDoProc(ObjRef command, ObjRef dictionary, DictProcedure procedure) {
  Record(command, Entry{dictionary, kNullObject, 0, kEntryProcedure, reinterpret_cast<uintptr_t>(procedure), false});
}

void TDCPutLong(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t flags, int32_t value) {
  RecordTag(command, dictionary, tag, WithType(flags, kTagLong), static_cast<uint32_t>(value));
}
void TDCPutMReal(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t flags, Fixed value) {
  RecordTag(command, dictionary, tag, WithType(flags, kTagReal), static_cast<uint32_t>(value));
}
void TDCPutClass(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t flags, uint16_t cls) {
  RecordTag(command, dictionary, tag, WithType(flags, kTagClass), cls);
}
void TDCPutObj(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t flags, ObjRef value) {
  RecordTag(command, dictionary, tag, WithType(flags, kTagObject), value);
}
void TDCPutAny(ObjRef command, ObjRef dictionary, uint16_t tag, uint16_t flags, uint32_t value) {
  RecordTag(command, dictionary, tag, flags, value);
}
void TDCRemove(ObjRef command, ObjRef dictionary, uint16_t tag) {
  RecordTag(command, dictionary, tag, kTagObject, KeyNotPresent());
}
void TDCDictChanged(ObjRef command, ObjRef dictionary, uint16_t tag) {
  RecordTag(command, dictionary, tag, kEntryNotice, DictChangedMarker());
}
void TMDCDictChanged(ObjRef command, ObjRef dictionary, ObjRef key) {
  RecordTag(command, dictionary, kWholeDictionaryTag, kEntryNotice, key);
}
void TDCDoProc(ObjRef command, ObjRef dictionary, DictProcedure procedure) {
  RecordTag(command, dictionary, 0, kEntryProcedure, reinterpret_cast<uintptr_t>(procedure));
}
void TDCExchange(ObjRef command, ObjRef dictionary, uint16_t tag,
                 std::unique_ptr<DictExchange> exchange) {
  RecordTag(command, dictionary, tag, kEntryExchange, reinterpret_cast<uintptr_t>(exchange.get()));
  exchange.release();
}

bool AddFollowUp(ObjRef follow_up) {
  DictCommandState& s = State();
  if (follow_up == kNullObject || s.first_doing.empty()) return false;
  RecordOf(s.first_doing.back()).follow_ups.push_back(Retain(follow_up));
  return true;
}

int32_t DictCommandCount(ObjRef command) {
  const CommandRecord* record = FindRecord(command);
  return record != nullptr ? static_cast<int32_t>(record->log.size()) : 0;
}

ObjRef NewEDictCmd(ClassId cls, ObjRef subject, ObjRef working_copy, ObjRef target, int16_t number) {
  const ObjRef command = NewCommand(cls, target, number);
  EditParts parts;
  parts.subject = Retain(subject);
  parts.working_copy = Retain(working_copy);
  Parts(command) = parts;
  return command;
}

ObjRef NewECharCmd(ClassId cls, ObjRef character, ObjRef target, int16_t number) {
  RequireCloneForEdit();
  const ObjRef command = NewEDictCmd(cls, character, kNullObject, target, number);
  Parts(command).copy_pending = true;
  return command;
}

void SetChar(ObjRef command, ObjRef character) {
  const ObjRef copy = CloneForEdit(character);
  EditParts& parts = Parts(command);
  const ObjRef old_subject = parts.subject, old_copy = parts.working_copy;
  parts.subject = Retain(character);
  parts.working_copy = Retain(copy);
  parts.copy_pending = false;
  Release(old_subject);
  Release(old_copy);
}

bool EDictRestoreEntry(ObjRef command, uint16_t tag) {
  WorkingCopy(command);
  const EditParts parts = Parts(command);
  const ObjRef copy = parts.working_copy;
  ObjRef object = kNullObject;
  int32_t at = -1;
  if (!CopyObject(copy, tag, &object, &at)) return false;
  const ClassId cls = ClassOf(command);
  if (!AnswersWith(cls, kMsgTagDictPutObj, &WriteTyped<kMsgTagDictPutObj, kTagObject>) ||
      !AnswersWith(cls, kMsgTagDictChanged, &ProxyTagChanged)) {
    Send(command, kMsgTagDictPutObj, int32_t(tag), int32_t(0), object);
    Send(command, kMsgTagDictChanged, int32_t(tag));
    return true;
  }
  // What the command's own put and notice do, the copy's entry found once for both.
  const bool holds = at >= 0 ? CopyKeepsObjectPuts(copy) && TagDictObjectPutAtLeavesAsIs(copy, at, object)
                             : CopyHoldsAlready(copy, tag, 0, object);
  if (!holds) Send(copy, kMsgTagDictPutObj, int32_t(tag), int32_t(0), object);
  RecordTag(command, parts.subject, tag, kTagObject, object);
  NoticeToCopy(copy, kMsgTagDictChanged, int32_t(tag));
  TDCDictChanged(command, parts.subject, tag);
  return true;
}

ObjRef EDictWorkingCopy(ObjRef command) {
  return WorkingCopy(command);
}
bool EDictCopyPending(ObjRef command) {
  return Parts(command).copy_pending;
}
ObjRef EDictSubject(ObjRef command) { return Parts(command).subject; }

// A character's number (its "charNum" entry), 0 for a dictionary without one.
static int32_t CharacterKey(ObjRef character) {
  if (!RespondsTo(character, kMsgTagDictKnown) || Send(character, kMsgTagDictKnown, kTagCharNum) == 0) return 0;
  return static_cast<int32_t>(Send(character, kMsgTagDictGetLong, kTagCharNum));
}

void PerformIt(ObjRef command) {
  EditParts& parts = Parts(command);
  ReleaseAndClear(&parts.working_copy);
  parts.copy_pending = false;
  // Index edits can only have been recorded by a command that answers whether it is empty.
  const ObjRef index_edits = parts.index_edits;
  const bool no_index_edits = index_edits == kNullObject || !RespondsTo(index_edits, kMsgEmptyCommand) ||
                              Send(index_edits, kMsgEmptyCommand) != 0;
  const bool own_entries = DictCommandCount(command) > 0;
  ObjRef chosen = kNullObject;
  if (no_index_edits) {
    if (own_entries) chosen = command;
  } else if (own_entries) {
    chosen = Combined(command);
    AddCommand(chosen, index_edits);
    AddCommand(chosen, command);
  } else {
    chosen = index_edits;
  }
  if (chosen == kNullObject) return;
  PerformForCharacter(CommandTarget(command), parts.subject, chosen);
}

void PerformForCharacter(ObjRef manager, ObjRef character, ObjRef command) {
  // The manager keeps a character's blackboard under its character number, as the windows
  // that show the character attach and push it.
  const int32_t key = CharacterKey(character);
  Send(manager, kMsgDMAttachCharBB, key);
  // The character's blackboard is popped and detached again whatever the command does.
  WithCleanupOnFailure(
      [&] {
        Send(manager, kMsgDMCharBBsPush, key);
        WithCleanupOnFailure([&] { Send(manager, kMsgDMPerformCommand, command); },
                             [&] { Send(manager, kMsgDMCharBBsPop); });
        Send(manager, kMsgDMCharBBsPop);
      },
      [&] { Send(manager, kMsgDMDetachCharBB, key); });
  Send(manager, kMsgDMDetachCharBB, key);
}

void SetCharCloneForEdit(std::function<ObjRef(ObjRef character)> clone) { State().clone = std::move(clone); }

void InstallDictCommandMethods() {
  InstallPsOpCommandMethods();
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassMDictCmd, kMsgDoIt, DoMethod},
      {kClassMDictCmd, kMsgUndoIt, UndoMethod},
      {kClassMDictCmd, kMsgFree, FreeMethod},
      {kClassMDictCmd, kMsgMDCPut, MdcPut},
      {kClassMDictCmd, kMsgMDCRemove, MdcRemove},
      {kClassMDictCmd, kMsgMDCDictChanged, MdcChanged},
      {kClassMDictCmd, kMsgMDCDoProc, MdcProc},
      {kClassTDictCmd, kMsgDoIt, DoMethod},
      {kClassTDictCmd, kMsgUndoIt, UndoMethod},
      {kClassTDictCmd, kMsgFree, FreeMethod},
      {kClassTDictCmd, kMsgTDCPutLong, TdcPutLong},
      {kClassTDictCmd, kMsgTDCPutMReal, TdcPutMReal},
      {kClassTDictCmd, kMsgTDCPutClass, TdcPutClass},
      {kClassTDictCmd, kMsgTDCPutObj, TdcPutObj},
      {kClassTDictCmd, kMsgTDCPutAny, TdcPutAny},
      {kClassTDictCmd, kMsgTDCRemove, TdcRemove},
      {kClassTDictCmd, kMsgTDCDictChanged, TdcChanged},
      {kClassTDictCmd, kMsgTMDCDictChanged, TmdcChanged},
      {kClassTDictCmd, kMsgTDCDoProc, TdcProc},
      {kClassEDictCommand, kMsgNewEDictCmd, NewEDictMethod},
      {kClassEDictCommand, kMsgNewECharCmd, NewECharMethod},
      {kClassEDictCommand, kMsgSetChar, SetCharMethod},
      {kClassEDictCommand, kMsgPerformIt, PerformItMethod},
      {kClassEDictCommand, kMsg_Compare, CompareMethod},
      {kClassEDictCommand, kMsgClone, CloneMethod},
      {kClassEDictCommand, kMsgFree, EditFreeMethod},
      {kClassEDictCommand, kMsgTagDictGet, ReadCopy<kMsgTagDictGet>},
      {kClassEDictCommand, kMsgTagDictGetAny, ReadCopy<kMsgTagDictGetAny>},
      {kClassEDictCommand, kMsgTagDictGetClass, ReadCopy<kMsgTagDictGetClass>},
      {kClassEDictCommand, kMsgTagDictGetLong, ReadCopy<kMsgTagDictGetLong>},
      {kClassEDictCommand, kMsgTagDictGetMReal, ReadCopy<kMsgTagDictGetMReal>},
      {kClassEDictCommand, kMsgTagDictKnown, ReadCopy<kMsgTagDictKnown>},
      {kClassEDictCommand, kMsgTagDictPutLong, WriteTyped<kMsgTagDictPutLong, kTagLong>},
      {kClassEDictCommand, kMsgTagDictPutMReal, WriteTyped<kMsgTagDictPutMReal, kTagReal>},
      {kClassEDictCommand, kMsgTagDictPutClass, WriteTyped<kMsgTagDictPutClass, kTagClass>},
      {kClassEDictCommand, kMsgTagDictPutObj, WriteTyped<kMsgTagDictPutObj, kTagObject>},
      {kClassEDictCommand, kMsgTagDictPutAny, WriteTyped<kMsgTagDictPutAny, kTagAny>},
      {kClassEDictCommand, kMsgTagDictRemove, ProxyRemove},
      {kClassEDictCommand, kMsgTagDictChanged, ProxyTagChanged},
      {kClassEDictCommand, kMsgDictChanged, ProxyChanged},
      {kClassEDictCommand, kMsgEDictDoProc, ProxyDoProc},
      {kClassEDictCommand, kMsgDictInit, ProxyDictInit},
      {kClassEDictCommand, kMsgPsOpLength, CopyWalk<kMsgPsOpLength>},
      {kClassEDictCommand, kMsgPsOpForAll, CopyWalk<kMsgPsOpForAll>},
      {kClassEDictCommand, kMsgForAllComps, CopyWalk<kMsgForAllComps>},
      {kClassEDictCommand, kMsgForAllCompPaths, CopyWalk<kMsgForAllCompPaths>},
      {kClassEDictCommand, kMsgContainsCharComps, CopyWalk<kMsgContainsCharComps>},
      {kClassEDictCommand, kMsgCmdPsOpPut, IndexEdit<kMsgCmdPsOpPut>},
      {kClassEDictCommand, kMsgCmdPsOpSwap, IndexEdit<kMsgCmdPsOpSwap>},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}

void ResetDictCommandState() { State() = DictCommandState{}; }

}  // namespace app::undo
