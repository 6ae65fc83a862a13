#include "app/documents/app_facts.h"

#include <map>
#include <string>

#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"

namespace app::documents {
namespace {

struct FactState {
  std::map<std::string, ObjRef, std::less<>> names;
  std::function<void(bool)> enable;
};

FactState& State() {
  static FactState state;
  return state;
}

// The application object when it answers `message`.
ObjRef AppFor(MessageId message) {
  const ObjRef app = ui::framework::TheApp();
  return app != kNullObject && RespondsTo(app, message) ? app : kNullObject;
}

}  // namespace

ObjRef FactName(std::string_view name) {
  auto& names = State().names;
  if (auto found = names.find(name); found != names.end()) return found->second;
  const ObjRef interned = MakeName(name);  // owned until the reset
  names.emplace(std::string(name), interned);
  return interned;
}

void PostAppFact(std::string_view name, ObjRef value) {
  if (const ObjRef app = AppFor(kMsgAAPostFactThrough)) Send(app, kMsgAAPostFactThrough, FactName(name), value);
}

ObjRef PeekAppFact(std::string_view name) {
  const ObjRef app = AppFor(kMsgAAPeekFact);
  ObjRef value = kNullObject;
  if (app == kNullObject || Send(app, kMsgAAPeekFact, FactName(name), &value) == 0) return kNullObject;
  return value;
}

void AppRequestAdd(std::string_view name, ObjRef receiver, MessageId message) {
  if (const ObjRef app = AppFor(kMsgAARequestAdd)) Send(app, kMsgAARequestAdd, FactName(name), receiver, int32_t(message));
}

void EnableAppFacts(bool on) {
  if (State().enable) State().enable(on);
}

void SetFactDeliverySwitch(std::function<void(bool on)> enable) { State().enable = std::move(enable); }

void ResetAppFacts() {
  for (auto& [text, name] : State().names) Release(name);
  State() = FactState{};
}

}  // namespace app::documents
