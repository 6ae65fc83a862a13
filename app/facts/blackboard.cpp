#include "app/facts/blackboard.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "runtime/collections/dict.h"
#include "runtime/core/message_numbers.h"

namespace app::facts {
namespace {

struct Request {
  ObjRef key;
  ObjRef receiver;
  MessageId message;
};

struct Pool {
  std::vector<Request> requests;
  int32_t capacity = 0;
};

// The pools by blackboard; a blackboard's pool goes with it.
std::unordered_map<ObjRef, Pool>& Pools() {
  static std::unordered_map<ObjRef, Pool> pools;
  return pools;
}

Pool* FindPool(ObjRef blackboard) {
  const auto found = Pools().find(blackboard);
  return found != Pools().end() ? &found->second : nullptr;
}

int32_t RoundUpTo8(std::size_t n) { return static_cast<int32_t>((n + 7) / 8 * 8); }

bool Registered(ObjRef blackboard, const Request& request) {
  const Pool* pool = FindPool(blackboard);
  if (pool == nullptr) return false;
  return std::any_of(pool->requests.begin(), pool->requests.end(), [&](const Request& r) {
    return r.key == request.key && r.receiver == request.receiver && r.message == request.message;
  });
}

intptr_t Inherited(ObjRef self, MessageId message, MessageArgs args) {
  const Method method = LookupMethod(kClassMDict, message);
  return method != nullptr ? method(self, args) : 0;
}

intptr_t NewMethod(uint32_t, MessageArgs) { return NewBlackBoard(); }

intptr_t PutMethod(uint32_t self, MessageArgs args) {
  BlackBoardPut(self, args.Obj(0), args.Obj(1));
  return 0;
}

intptr_t RequestAddMethod(uint32_t self, MessageArgs args) {
  RPAddReceiver(self, args.Obj(0), args.Obj(1), static_cast<MessageId>(args.Int(2)));
  return 0;
}

intptr_t RequestRemoveMethod(uint32_t self, MessageArgs args) {
  RPRemoveReceiver(self, args.Obj(0), args.Obj(1));
  return 0;
}

intptr_t HasRequestMethod(uint32_t self, MessageArgs args) { return RPKnown(self, args.Obj(0)) ? 1 : 0; }

intptr_t FreeMethod(uint32_t self, MessageArgs args) {
  Pools().erase(self);
  return Inherited(self, kMsgFree, args);
}

}  // namespace

ObjRef NewBlackBoard() { return NewDict(kClassBlackBoard, 0); }

void RPAddReceiver(ObjRef blackboard, ObjRef key, ObjRef receiver, MessageId message) {
  Pool& pool = Pools()[blackboard];
  for (Request& r : pool.requests) {
    if (r.key == key && r.receiver == receiver) {
      r.message = message;
      return;
    }
  }
  pool.requests.push_back({key, receiver, message});
  if (static_cast<int32_t>(pool.requests.size()) > pool.capacity) pool.capacity += 8;
}

void RPRemoveReceiver(ObjRef blackboard, ObjRef key, ObjRef receiver) {
  Pool* pool = FindPool(blackboard);
  if (pool == nullptr) return;
  std::vector<Request>& requests = pool->requests;
  for (std::size_t i = 0; i < requests.size();) {
    if (requests[i].receiver == receiver && (key == kNullObject || requests[i].key == key)) {
      requests[i] = requests.back();
      requests.pop_back();
    } else {
      ++i;
    }
  }
  pool->capacity = RoundUpTo8(requests.size());
}

bool RPKnown(ObjRef blackboard, ObjRef key) {
  const Pool* pool = FindPool(blackboard);
  return pool != nullptr &&
         std::any_of(pool->requests.begin(), pool->requests.end(), [&](const Request& r) { return r.key == key; });
}

void RPSend(ObjRef blackboard, ObjRef key, ObjRef value) {
  const Pool* pool = FindPool(blackboard);
  if (pool == nullptr) return;
  // The requests of this delivery; each is checked again just before its call, because an
  // earlier receiver may have removed it (or its receiver may be gone).
  std::vector<Request> due;
  for (const Request& r : pool->requests) {
    if (r.key == key && r.receiver != kNullObject) due.push_back(r);
  }
  for (const Request& r : due) {
    if (!Registered(blackboard, r) || !IsLiveHandle(r.receiver) || !RespondsTo(r.receiver, r.message)) continue;
    Send(r.receiver, r.message, key, value);
  }
}

int32_t RPCapacity(ObjRef blackboard) {
  const Pool* pool = FindPool(blackboard);
  return pool != nullptr ? pool->capacity : 0;
}

int32_t RPCount(ObjRef blackboard) {
  const Pool* pool = FindPool(blackboard);
  return pool != nullptr ? static_cast<int32_t>(pool->requests.size()) : 0;
}

void BlackBoardPut(ObjRef blackboard, ObjRef key, ObjRef value) {
  const MessageArg args[] = {key, value};
  Inherited(blackboard, kMsgMDictPut, MessageArgs(args, 2));
  RPSend(blackboard, key, value);
}

bool BlackBoardKnown(ObjRef blackboard, ObjRef key) { return Send(blackboard, kMsgMDictKnown, key) != 0; }

ObjRef BlackBoardGet(ObjRef blackboard, ObjRef key) {
  return BlackBoardKnown(blackboard, key) ? static_cast<ObjRef>(Send(blackboard, kMsgMDictGet, key)) : kNullObject;
}

void InstallBlackBoardMethods() {
  DefineMethod(kClassBlackBoard, kMsgNew, NewMethod);
  DefineMethod(kClassBlackBoard, kMsgFree, FreeMethod);
  DefineMethod(kClassBlackBoard, kMsgMDictPut, PutMethod);
  DefineMethod(kClassBlackBoard, kMsgBBRequestAdd, RequestAddMethod);
  DefineMethod(kClassBlackBoard, kMsgBBRequestRemove, RequestRemoveMethod);
  DefineMethod(kClassBlackBoard, kMsgBBHasRequest, HasRequestMethod);
}

void ResetRequestPools() { Pools().clear(); }

}  // namespace app::facts
