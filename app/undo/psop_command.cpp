#include "app/undo/psop_command.h"

#include <unordered_map>
#include <vector>

#include "app/undo/commands.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace app::undo {
namespace {

enum class EntryKind : int32_t { kPut = 1, kSwap = 2 };

struct PsOpEntry {
  EntryKind kind;
  ObjRef target;  // retained
  ObjRef value;   // a put's value for its next application (retained); null for a swap
  int32_t i;
  int32_t j;
};

// A command's entries live beside it, keyed by the command.
std::unordered_map<ObjRef, std::vector<PsOpEntry>>& Entries() {
  static std::unordered_map<ObjRef, std::vector<PsOpEntry>> entries;
  return entries;
}

ObjRef ElementAt(ObjRef target, int32_t index) { return static_cast<ObjRef>(Send(target, kMsgPsOpGet, index)); }
void PutElement(ObjRef target, int32_t index, ObjRef value) { Send(target, kMsgPsOpPut, index, value); }

void Apply(PsOpEntry& entry) {
  switch (entry.kind) {
    case EntryKind::kPut: {
      const ObjRef old = Retain(ElementAt(entry.target, entry.i));
      WithCleanupOnFailure([&] { PutElement(entry.target, entry.i, entry.value); }, [&] { Release(old); });
      Release(entry.value);
      entry.value = old;
      return;
    }
    case EntryKind::kSwap: {
      if (entry.i == entry.j) return;
      const ObjRef first = Retain(ElementAt(entry.target, entry.i));
      WithCleanupOnFailure(
          [&] {
            PutElement(entry.target, entry.i, ElementAt(entry.target, entry.j));
            PutElement(entry.target, entry.j, first);
          },
          [&] { Release(first); });
      Release(first);
      return;
    }
  }
}

void Append(ObjRef command, const PsOpEntry& entry) {
  Retain(entry.target);
  Retain(entry.value);
  Entries()[command].push_back(entry);
}

intptr_t NewMethod(uint32_t, MessageArgs) { return NewPsOpCommand(); }
intptr_t PutMethod(uint32_t self, MessageArgs a) {
  CmdPsOpPut(static_cast<ObjRef>(self), a.Obj(0), a.Int(1), a.Obj(2));
  return 0;
}
intptr_t SwapMethod(uint32_t self, MessageArgs a) {
  CmdPsOpSwap(static_cast<ObjRef>(self), a.Obj(0), a.Int(1), a.Int(2));
  return 0;
}
intptr_t EmptyMethod(uint32_t self, MessageArgs) { return PsOpCommandEmpty(static_cast<ObjRef>(self)) ? 1 : 0; }
intptr_t PsOpDoMethod(uint32_t self, MessageArgs) {
  auto found = Entries().find(static_cast<ObjRef>(self));
  if (found == Entries().end()) return 0;
  // Applying may add no entries, so indexes stay valid while the vector is walked.
  for (size_t k = 0; k < found->second.size(); ++k) Apply(Entries()[static_cast<ObjRef>(self)][k]);
  return 0;
}
intptr_t PsOpUndoMethod(uint32_t self, MessageArgs) {
  auto found = Entries().find(static_cast<ObjRef>(self));
  if (found == Entries().end()) return 0;
  for (size_t k = found->second.size(); k-- > 0;) Apply(Entries()[static_cast<ObjRef>(self)][k]);
  return 0;
}
intptr_t PsOpCloneMethod(uint32_t self, MessageArgs) {
  const ObjRef copy = NewCommand(kClassPsOpCommand, CommandTarget(static_cast<ObjRef>(self)),
                                 CmdGetNumber(static_cast<ObjRef>(self)));
  auto found = Entries().find(static_cast<ObjRef>(self));
  if (found != Entries().end()) {
    const std::vector<PsOpEntry> entries = found->second;
    for (const PsOpEntry& entry : entries) Append(copy, entry);
  }
  return copy;
}
intptr_t PsOpFreeMethod(uint32_t self, MessageArgs) {
  auto found = Entries().find(static_cast<ObjRef>(self));
  if (found != Entries().end()) {
    std::vector<PsOpEntry> entries = std::move(found->second);
    Entries().erase(found);
    for (size_t k = entries.size(); k-- > 0;) {
      Release(entries[k].value);
      Release(entries[k].target);
    }
  }
  ObjectFree(self);
  return 0;
}

}  // namespace

ObjRef NewPsOpCommand() { return NewCommand(kClassPsOpCommand, kNullObject, 0); }

void CmdPsOpPut(ObjRef command, ObjRef target, int32_t index, ObjRef value) {
  Append(command, PsOpEntry{EntryKind::kPut, target, value, index, 0});
}

void CmdPsOpSwap(ObjRef command, ObjRef target, int32_t i, int32_t j) {
  Append(command, PsOpEntry{EntryKind::kSwap, target, kNullObject, i, j});
}

bool PsOpCommandEmpty(ObjRef command) { return PsOpCommandCount(command) == 0; }

int32_t PsOpCommandCount(ObjRef command) {
  const auto found = Entries().find(command);
  return found == Entries().end() ? 0 : static_cast<int32_t>(found->second.size());
}

void InstallPsOpCommandMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kMsgNew, NewMethod},          {kMsgCmdPsOpPut, PutMethod},
      {kMsgCmdPsOpSwap, SwapMethod}, {kMsgEmptyCommand, EmptyMethod},
      {kMsgDoIt, PsOpDoMethod},      {kMsgUndoIt, PsOpUndoMethod},
      {kMsgClone, PsOpCloneMethod},  {kMsgFree, PsOpFreeMethod},
  };
  for (const Row& row : kRows) DefineMethod(kClassPsOpCommand, row.message, row.method);
}

}  // namespace app::undo
