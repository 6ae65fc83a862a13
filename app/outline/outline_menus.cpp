#include "app/outline/outline_menus.h"

#include "app/documents/document_view.h"
#include "app/documents/main_menu.h"
#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/outline/hint_menu.h"
#include "app/outline/outline_view.h"
#include "app/outline/point_menu.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"

namespace fw = ui::framework;
namespace docs = app::documents;
using app::facts::Fact;
using app::facts::FactName;

namespace {

// Offered from the first time the view is key: the view switches and snaps, the information,
// basepoint and width items, the glyph steps and the window items; the three that a glyph's
// outline always allows (export and import of artwork, TrueType glyph import).
constexpr uint16_t kOfferedWhenKey[] = {250, 310, 320, 330, 360, 610, 600, 630, 620, 690, 700,
                                        520, 522, 260, 576, 580, 270, 280, 770, 660, 680};
// Not offered in an outline window: opening another outline window and the search results.
constexpr uint16_t kNotOfferedWhenKey[] = {590, 215};
// Offered when the edited glyph has contours, components or template images.
constexpr uint16_t kOnTheContent[] = {190, 410, 400, 200, 430, 420, 390, 340};
constexpr uint16_t kAutoTraceItem = 380;
// A change of kerning made in a metrics window is no step of the glyph's history.
constexpr int16_t kChangeKerningNumber = 1021;

int32_t CountOf(ObjRef owner, uint16_t tag) {
  if (owner == kNullObject || !TagKnown(owner, tag)) return 0;
  const ObjRef list = TagObject(owner, tag);
  if (list == kNullObject) return 0;
  return IsKindOf(list, kClassMList) ? MListSize(list) : DictGetCount(list);
}

bool HasOutline(ObjRef character) {
  if (character == kNullObject || !TagKnown(character, kTagPath)) return false;
  const ObjRef path = TagObject(character, kTagPath);
  return path != kNullObject && RespondsTo(path, kMsgGetPathList) &&
         MListSize(static_cast<ObjRef>(Send(path, kMsgGetPathList))) > 0;
}

void Enable(ObjRef menu, bool on, uint16_t item) { Send(menu, kMsgMMenuSetEnable, int32_t(item), on); }

// Undo or Redo named after the command it would undo or redo, enabled when there is one.
void NameUndoItem(ObjRef menu, ObjRef command, uint16_t item) {
  if (command != kNullObject && app::undo::CmdGetNumber(command) == kChangeKerningNumber) command = kNullObject;
  docs::MenuSetUndoRedo(menu, command, item);
  Enable(menu, command != kNullObject, item);
}

}  // namespace

void SetKeyView(ObjRef view_object, bool key) {
  const ObjRef app = app::facts::FactApplication();
  // At the end of the program the names may be gone before the last window.
  if (app == kNullObject || (!key && !app::facts::FactNamesReady())) return;
  const ObjRef name = FactName(Fact::kKeyView);
  if (!key && app::facts::PeekAppFact(name) != view_object) return;
  app::facts::BlackBoardPut(app::facts::AAppGetBlackBoard(app), name, key ? view_object : kNullObject);
}

void UpdateOutlineMenus(OutlineView& view, ObjRef view_object, bool becoming_key) {
  const ObjRef menu = fw::MenuBar();
  if (menu == kNullObject || app::facts::FactApplication() == kNullObject) return;
  if (app::facts::PeekAppFact(FactName(Fact::kKeyView)) != view_object) return;
  const ObjRef font = view.Font();
  const ObjRef document = font != kNullObject ? TagObject(font, kTagDocument) : kNullObject;
  if (becoming_key) {
    for (uint16_t item : kOfferedWhenKey) Enable(menu, true, item);
    for (uint16_t item : kNotOfferedWhenKey) Enable(menu, false, item);
    Enable(menu, CountOf(document, kTagBitmapFonts) > 0, docs::kItemExportBDF);
  }
  docs::UpdateDocMenuItems(menu, document);
  const ObjRef manager = view.Notifications().DocumentManager();
  NameUndoItem(menu, manager != kNullObject ? DMCmdStkGetUndoCmd(manager) : kNullObject, docs::kItemUndo);
  NameUndoItem(menu, manager != kNullObject ? DMCmdStkGetRedoCmd(manager) : kNullObject, docs::kItemRedo);
  const int32_t images = CountOf(view.TemplateCharacter(), kTagBits);
  const bool content = images > 0 || HasOutline(view.EditedCharacter());
  for (uint16_t item : kOnTheContent) Enable(menu, content, item);
  Enable(menu, images > 0, kAutoTraceItem);
  UpdateHintMenuItems(view.Character());
  UpdatePointMenuItems(view.EditedCharacter());
}
