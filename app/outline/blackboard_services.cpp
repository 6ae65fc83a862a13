#include "app/outline/blackboard_services.h"

#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/outline/outline_notifications.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"

namespace {

// Whether the glyph belongs to the font of the manager's document.
bool OwnGlyph(ObjRef manager, ObjRef character) {
  if (manager == kNullObject || character == kNullObject) return false;
  const ObjRef document = static_cast<ObjRef>(LoadInstanceI32(manager, app::undo::kDocManDocumentOffset));
  return document != kNullObject && TagObject(character, kTagFont) == TagObject(document, kTagFont);
}

// Which pushes reached the manager, so that each pop undoes its own push.
std::vector<bool>& Pushes() {
  static std::vector<bool> pushes;
  return pushes;
}

void PostFact(std::string_view name, intptr_t value) {
  using app::facts::Fact;
  if (app::facts::FactApplication() == kNullObject) return;
  if (name == "Font") app::facts::PostAppFact(app::facts::FactName(Fact::kFont), static_cast<ObjRef>(value));
  if (name == "LayerList") app::facts::PostAppFact(app::facts::FactName(Fact::kLayerList), static_cast<ObjRef>(value));
  if (name == "SelectedLayer") {
    app::facts::PostAppFactNumber(app::facts::FactName(Fact::kSelectedLayer), static_cast<int32_t>(value));
  }
}

}  // namespace

void InstallBlackboardServices() {
  NotificationServices s;
  s.attach_char_bb = [](ObjRef manager, ObjRef character) {
    if (OwnGlyph(manager, character)) DMAttachCharBB(manager, TagLong(character, kTagCharNum));
  };
  s.detach_char_bb = [](ObjRef manager, ObjRef character) {
    if (OwnGlyph(manager, character)) DMDetachCharBB(manager, TagLong(character, kTagCharNum));
  };
  s.push_char_bb = [](ObjRef manager, ObjRef character) {
    const bool own = OwnGlyph(manager, character);
    if (own) DMCharBBsPush(manager, TagLong(character, kTagCharNum));
    Pushes().push_back(own);
  };
  s.pop_char_bb = [](ObjRef manager) {
    if (Pushes().empty()) return;
    const bool own = Pushes().back();
    Pushes().pop_back();
    if (own) DMCharBBsPop(manager);
  };
  s.post_fact = PostFact;
  SetNotificationServices(std::move(s));
}
