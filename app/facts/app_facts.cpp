#include "app/facts/app_facts.h"

#include <map>
#include <utility>

#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "postscript/ps_objects.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/value_objects.h"

namespace app::facts {
namespace {

// Facts held back, by fact name (ascending identity), values retained.
using Queue = std::map<ObjRef, ObjRef>;

struct FactState {
  ObjRef app = kNullObject;
  bool delivering = true;
  Queue top, through;
};

FactState& Facts() {
  static FactState state;
  return state;
}

ObjRef Field(ObjRef app, int32_t offset) { return static_cast<ObjRef>(LoadInstanceI32(app, offset)); }
void SetField(ObjRef app, int32_t offset, ObjRef v) { StoreInstanceI32(app, offset, static_cast<int32_t>(v)); }
int16_t Depth(ObjRef app) {
  int16_t d;
  std::memcpy(&d, HandleData(app) + kAppDepthOffset, 2);
  return d;
}
void SetDepth(ObjRef app, int16_t d) { std::memcpy(HandleData(app) + kAppDepthOffset, &d, 2); }

ObjRef Stack(ObjRef app) { return Field(app, kAppStackOffset); }
ObjRef BoardAt(ObjRef app, int16_t index) { return MListAt(Stack(app), index); }

void Hold(Queue& queue, ObjRef key, ObjRef value) {
  Retain(value);
  auto [it, added] = queue.emplace(key, value);
  if (!added) {
    Release(it->second);
    it->second = value;
  }
}

void DropQueue(Queue& queue) {
  Queue dropped;
  std::swap(dropped, queue);
  for (auto& [key, value] : dropped) Release(value);
}

// Replays a queue taken out of the state; what is left after a failure is released.
template <class Post>
void Replay(Queue& taken, Post post) {
  WithCleanupOnFailure(
      [&] {
        while (!taken.empty()) {
          const auto first = taken.begin();
          const ObjRef key = first->first, value = first->second;
          taken.erase(first);
          // The queue's reference is given up after the post, whatever it does.
          WithCleanupOnFailure([&] { post(key, value); }, [&] { Release(value); });
          Release(value);
        }
      },
      [&] { DropQueue(taken); });
}

// Posts a temporary object and releases it afterwards, also on failure.
void PostTemporary(ObjRef key, ObjRef value) {
  Retain(value);
  WithCleanupOnFailure([&] { PostAppFact(key, value); }, [&] { Release(value); });
  Release(value);
}

// ---- Messages of ZeruApp

intptr_t PushMethod(uint32_t self, MessageArgs a) {
  AAPushBB(self, a.Obj(0));
  return 0;
}
intptr_t PopMethod(uint32_t self, MessageArgs) {
  AAPopBB(self);
  return 0;
}
intptr_t TopMethod(uint32_t self, MessageArgs) { return AAGetTopBlackBoard(self); }
intptr_t OwnMethod(uint32_t self, MessageArgs) { return AAppGetBlackBoard(self); }
intptr_t StackMethod(uint32_t self, MessageArgs) { return Stack(self); }
intptr_t PostMethod(uint32_t self, MessageArgs a) {
  AAPostFact(self, a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t PostThroughMethod(uint32_t self, MessageArgs a) {
  AAPostFactThrough(self, a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t StoreMethod(uint32_t self, MessageArgs a) {
  AAStoreFact(self, a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t PeekMethod(uint32_t self, MessageArgs a) { return AAPeekFact(self, a.Obj(0), a.Ptr<ObjRef>(1)) ? 1 : 0; }
intptr_t FactRequestAddMethod(uint32_t self, MessageArgs a) {
  AARequestAdd(self, a.Obj(0), a.Obj(1), static_cast<MessageId>(a.Int(2)));
  return 0;
}
intptr_t FactRequestRemoveMethod(uint32_t self, MessageArgs a) {
  AARequestRemove(self, a.Obj(0), a.Obj(1));
  return 0;
}
intptr_t SetToolMethod(uint32_t self, MessageArgs a) {
  BlackBoardPut(AAppGetBlackBoard(self), FactName(Fact::kCurTool), a.Obj(0));
  return 0;
}

}  // namespace

void AttachApplicationBlackBoards(ObjRef app) {
  ObjRef board = kNullObject, stack = kNullObject;
  WithCleanupOnFailure(
      [&] {
        board = NewBlackBoard();
        stack = NewMList(kClassMList, kClassBlackBoard);
        SetField(app, kAppBlackBoardOffset, Retain(board));
        SetField(app, kAppStackOffset, Retain(stack));
        SetDepth(app, 0);
        AAPushBB(app, board);
      },
      [&] {
        SetField(app, kAppBlackBoardOffset, kNullObject);
        SetField(app, kAppStackOffset, kNullObject);
        SendFree(board);
        SendFree(stack);
      });
}

void DetachApplicationBlackBoards(ObjRef app) {
  const ObjRef stack = Field(app, kAppStackOffset), board = Field(app, kAppBlackBoardOffset);
  SetField(app, kAppStackOffset, kNullObject);
  SetField(app, kAppBlackBoardOffset, kNullObject);
  SetDepth(app, 0);
  Release(stack);
  Release(board);
}

void AAPushBB(ObjRef app, ObjRef blackboard) {
  const int16_t depth = Depth(app);
  if (MListSize(Stack(app)) > depth) {
    MListSetEntry(Stack(app), depth, blackboard);
  } else {
    MListInsLast(Stack(app), blackboard);
  }
  SetDepth(app, static_cast<int16_t>(depth + 1));
}

void AAPopBB(ObjRef app) {
  // Pushes and pops come in pairs; a pop too many leaves the application's own blackboard.
  const int16_t depth = Depth(app);
  if (depth <= 1) return;
  SetDepth(app, static_cast<int16_t>(depth - 1));
  MListSetEntry(Stack(app), depth - 1, kNullObject);
}

int16_t AADepth(ObjRef app) { return Depth(app); }

ObjRef AAGetTopBlackBoard(ObjRef app) { return Depth(app) > 0 ? BoardAt(app, static_cast<int16_t>(Depth(app) - 1)) : kNullObject; }
ObjRef AAppGetBlackBoard(ObjRef app) { return Field(app, kAppBlackBoardOffset); }

void AAPostFact(ObjRef app, ObjRef key, ObjRef value) {
  if (const ObjRef top = AAGetTopBlackBoard(app)) BlackBoardPut(top, key, value);
}

void AAPostFactThrough(ObjRef app, ObjRef key, ObjRef value) {
  const int16_t depth = Depth(app);
  if (depth == 0) return;
  for (int16_t i = static_cast<int16_t>(depth - 1); i >= 0; --i) {
    const ObjRef board = BoardAt(app, i);
    if (board != kNullObject && RPKnown(board, key)) return BlackBoardPut(board, key, value);
  }
  for (int16_t i = static_cast<int16_t>(depth - 1); i >= 0; --i) {
    const ObjRef board = BoardAt(app, i);
    if (board != kNullObject && BlackBoardKnown(board, key)) return BlackBoardPut(board, key, value);
  }
  AAPostFact(app, key, value);
}

void AAStoreFact(ObjRef app, ObjRef key, ObjRef value) {
  for (int16_t i = static_cast<int16_t>(Depth(app) - 1); i >= 0; --i) {
    const ObjRef board = BoardAt(app, i);
    if (board != kNullObject && BlackBoardKnown(board, key)) return BlackBoardPut(board, key, value);
  }
  AAPostFact(app, key, value);
}

bool AAPeekFact(ObjRef app, ObjRef key, ObjRef* value) {
  for (int16_t i = static_cast<int16_t>(Depth(app) - 1); i >= 0; --i) {
    const ObjRef board = BoardAt(app, i);
    if (board != kNullObject && BlackBoardKnown(board, key)) {
      if (value != nullptr) *value = BlackBoardGet(board, key);
      return true;
    }
  }
  if (value != nullptr) *value = kNullObject;
  return false;
}

void AARequestAdd(ObjRef app, ObjRef key, ObjRef receiver, MessageId message) {
  if (const ObjRef top = AAGetTopBlackBoard(app)) RPAddReceiver(top, key, receiver, message);
}

void AARequestRemove(ObjRef app, ObjRef key, ObjRef receiver) {
  if (const ObjRef top = AAGetTopBlackBoard(app)) RPRemoveReceiver(top, key, receiver);
}

void SetFactApplication(ObjRef app) {
  Facts().app = app;
}
ObjRef FactApplication() {
  return Facts().app;
}

void PostAppFact(ObjRef key, ObjRef value) {
  FactState& s = Facts();
  if (!s.delivering || s.app == kNullObject) return Hold(s.through, key, value);
  AAPostFactThrough(s.app, key, value);
}

void PostAppFactTop(ObjRef key, ObjRef value) {
  FactState& s = Facts();
  if (!s.delivering || s.app == kNullObject) return Hold(s.top, key, value);
  AAPostFact(s.app, key, value);
}

void PostAppFactNumber(ObjRef key, int32_t value) { PostTemporary(key, NewXInteger(value)); }
void PostAppFactReal(ObjRef key, Fixed value) { PostTemporary(key, NewMReal(value)); }

void PostCharSelection(ObjRef selection) {
  const ObjRef key = FactName(Fact::kCharSelection);
  if (selection != kNullObject && IsKindOf(selection, kClassMList)) return PostAppFact(key, selection);
  const ObjRef list = NewMList(kClassMList, 0);
  if (selection != kNullObject) MListInsLast(list, selection);
  PostTemporary(key, list);
}

ObjRef PeekAppFact(ObjRef key) {
  ObjRef value = kNullObject;
  if (Facts().app != kNullObject) AAPeekFact(Facts().app, key, &value);
  return value;
}

int32_t GetIntegerValue(ObjRef object) {
  return object != kNullObject && RespondsTo(object, kMsgXNumGetInteger)
             ? static_cast<int32_t>(Send(object, kMsgXNumGetInteger))
             : 0;
}

Fixed GetRealValue(ObjRef object) {
  return object != kNullObject && RespondsTo(object, kMsgXNumGetMReal) ? static_cast<Fixed>(Send(object, kMsgXNumGetMReal))
                                                                       : 0;
}

int32_t PeekAppFactInteger(ObjRef key) { return GetIntegerValue(PeekAppFact(key)); }
Fixed PeekAppFactReal(ObjRef key) { return GetRealValue(PeekAppFact(key)); }

void AppRequestAdd(ObjRef key, ObjRef receiver, MessageId message) {
  if (Facts().app != kNullObject)
    RPAddReceiver(AAppGetBlackBoard(Facts().app), key, receiver, message);
}

void AppRequestRemove(ObjRef key, ObjRef receiver) {
  if (Facts().app != kNullObject) RPRemoveReceiver(AAppGetBlackBoard(Facts().app), key, receiver);
}

void EnableAppFacts(bool on) {
  FactState& s = Facts();
  s.delivering = on;
  if (!on) return;
  Queue top, through;
  std::swap(top, s.top);
  std::swap(through, s.through);
  WithCleanupOnFailure([&] { Replay(top, PostAppFactTop); }, [&] { DropQueue(through); });
  Replay(through, PostAppFact);
}

bool AppFactsEnabled() {
  return Facts().delivering;
}

void InstallApplicationFactMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kMsgAAPushBB, PushMethod},
      {kMsgAAPopBB, PopMethod},
      {kMsgAAGetTopBlackBoard, TopMethod},
      {kMsgAAppGetBlackBoard, OwnMethod},
      {kMsgAAppGetBlackBoardStack, StackMethod},
      {kMsgAAPostFact, PostMethod},
      {kMsgAAPostFactThrough, PostThroughMethod},
      {kMsgAAStoreFact, StoreMethod},
      {kMsgAAPeekFact, PeekMethod},
      {kMsgAARequestAdd, FactRequestAddMethod},
      {kMsgAARequestRemove, FactRequestRemoveMethod},
      {kMsgAAppSetTool, SetToolMethod},
  };
  for (const Row& row : kRows) DefineMethod(kClassZeruApp, row.message, row.method);
  InstallBlackBoardMethods();
}

void ResetApplicationFacts() {
  FactState& s = Facts();
  DropQueue(s.top);
  DropQueue(s.through);
  s = FactState{};
}

}  // namespace app::facts
