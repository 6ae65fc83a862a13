#include "app/fontwindow/grid_key_view.h"

#include <map>

#include "app/documents/document_view.h"
#include "app/documents/main_menu.h"
#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/fontwindow/font_view.h"
#include "app/fontwindow/font_win.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/app/application.h"
#include "ui/framework/views/view.h"

namespace fontwindow {
namespace {

namespace fw = ui::framework;
namespace docs = app::documents;
using app::facts::Fact;
using app::facts::FactName;

constexpr uint16_t kMagnificationMenu = 700;  // the outline windows' magnification levels
constexpr uint32_t kGlyphNotDirtying = 0x20;  // a glyph's `flags` bit: its changes leave the document clean

// The request is withdrawn with the name it was made with: when the grid goes at the
// end of the program the names may already be gone from their tables.
struct Follower {
  ObjRef font_bb = kNullObject;         // the manager's, which keeps it while the document lives
  ObjRef dict_changed = kNullObject;    // "DictChanged" requested on the font's blackboard
  bool pushed = false;                  // the font's blackboard is on the application's stack
};

std::map<ObjRef, Follower>& Followers() {
  static std::map<ObjRef, Follower> followers;
  return followers;
}

ObjRef DocumentOf(ObjRef view) { return FontWinDoc(fw::ViewWindow(view)); }
ObjRef FontOf(ObjRef view) {
  const GlyphGrid* grid = GridOfView(view);
  return grid != nullptr ? grid->font() : kNullObject;
}

int32_t ListCount(ObjRef owner, uint16_t tag) {
  if (owner == kNullObject || !TagKnown(owner, tag)) return 0;
  const ObjRef list = TagObject(owner, tag);
  if (list == kNullObject) return 0;
  return IsKindOf(list, kClassMList) ? MListSize(list) : DictGetCount(list);
}

bool HasKerning(ObjRef font) { return ListCount(font, kTagKernPairs) > 0 || ListCount(font, kTagVertKernPairs) > 0; }

void CheckKerning(ObjRef font) {
  if (const ObjRef menu = fw::MenuBar()) {
    docs::MenuEnableList(menu, HasKerning(font) ? docs::kEnableState : 1, {docs::kItemClearKerning});
  }
}

void StopFollowing(ObjRef view, Follower& follower) {
  if (follower.font_bb == kNullObject) return;
  if (follower.dict_changed != kNullObject) app::facts::RPRemoveReceiver(follower.font_bb, follower.dict_changed, view);
  follower.dict_changed = kNullObject;
  follower.font_bb = kNullObject;
}

intptr_t SetDocManMethod(uint32_t self, MessageArgs args) {
  Follower& follower = Followers()[self];
  StopFollowing(self, follower);
  LookupMethod(kClassQKView, kMsgDVSetDocMan)(self, args);
  if (const ObjRef manager = args.Obj(0)) {
    const ObjRef board = DMAttachFontBB(manager);
    if (board == kNullObject) return 0;
    follower.font_bb = board;
    follower.dict_changed = FactName(Fact::kDictChanged);
    app::facts::RPAddReceiver(board, follower.dict_changed, self, kMsgBBReceiver);
  }
  return 0;
}

// A change on the font's blackboard: the document that the change makes dirty, or null.
ObjRef FollowChange(ObjRef view, ObjRef changed) {
  const ObjRef font = FontOf(view);
  const ObjRef document = DocumentOf(view);
  const ObjRef window = fw::ViewWindow(view);
  if (changed == kNullObject || font == kNullObject) return kNullObject;
  if (IsKindOf(changed, kClassOutlineCharacter)) {
    if (TagObject(changed, kTagFont) != font) return kNullObject;
    FontViewGlyphChanged(view, TagLong(changed, kTagCharNum));
    SetInfoViewStuff(window);
    const bool dirtying = (uint32_t(TagLong(changed, kTagFlags)) & kGlyphNotDirtying) == 0;
    return dirtying ? document : kNullObject;
  }
  if (changed == font) {
    FontWinOf(window, FontWinRefresh{.title = true});
    SetInfoViewStuff(window);
    CheckKerning(font);
    return document;
  }
  if (IsKindOf(changed, kClassQlmDoc)) return changed;
  if (IsKindOf(changed, kClassKerning)) CheckKerning(app::facts::PeekAppFact(FactName(Fact::kFont)));
  return kNullObject;
}

intptr_t ReceiverMethod(uint32_t self, MessageArgs args) {
  const ObjRef key = args.Obj(0);
  if (key == FactName(Fact::kDictChanged)) {
    const ObjRef dirty = FollowChange(self, args.Obj(1));
    if (dirty != kNullObject && dirty == DocumentOf(self)) DocMakeDirty(dirty, true);
  }
  return 0;
}

intptr_t BecomeKeyMethod(uint32_t self, MessageArgs) {
  const ObjRef app = app::facts::FactApplication();
  const ObjRef font = FontOf(self);
  if (app == kNullObject || font == kNullObject) return 0;
  Follower& follower = Followers()[self];
  if (follower.font_bb != kNullObject && !follower.pushed) {
    app::facts::AAPushBB(app, follower.font_bb);
    follower.pushed = true;
  }
  app::facts::EnableAppFacts(true);
  app::facts::PostAppFactTop(FactName(Fact::kFont), font);
  if (TagKnown(font, kTagUserEm)) SetInternalUnitsScale(TagReal(font, kTagUserEm));
  if (TagKnown(font, kTagEm)) SetFontUnitsScale(TagReal(font, kTagEm));
  app::facts::BlackBoardPut(app::facts::AAppGetBlackBoard(app), FactName(Fact::kKeyView), self);
  app::facts::PostAppFact(FactName(Fact::kKeyViewType), FactName(Fact::kFontView));
  FontViewSelectionChanged(self, false);
  if (const ObjRef menu = fw::MenuBar()) Send(menu, kMsgMMenuDeleteAll, int32_t(kMagnificationMenu));
  UpdateGridMenus(self, true);
  return 0;
}

// Undoes what becoming key did; also run when the grid goes while still key.
void ResignKey(ObjRef view, Follower& follower) {
  const ObjRef app = app::facts::FactApplication();
  if (app == kNullObject || !app::facts::FactNamesReady()) return;
  if (follower.pushed) app::facts::AAPopBB(app);
  follower.pushed = false;
  app::facts::PostAppFactTop(FactName(Fact::kFont), kNullObject);
  if (app::facts::PeekAppFact(FactName(Fact::kKeyView)) == view) {
    app::facts::BlackBoardPut(app::facts::AAppGetBlackBoard(app), FactName(Fact::kKeyView), kNullObject);
  }
}

intptr_t ResignKeyMethod(uint32_t self, MessageArgs) {
  ResignKey(self, Followers()[self]);
  return 0;
}

intptr_t ViewUpdateMethod(uint32_t self, MessageArgs) {
  if (app::facts::PeekAppFact(FactName(Fact::kKeyView)) == self) UpdateGridMenus(self, false);
  return 0;
}

// Items a glyph grid never offers, disabled when it becomes key.
constexpr uint16_t kNotInTheGrid[] = {220, 230, 630, 620, 690, 700, 470, 500, 490, 460, 480, 510, 250, 272, 300,
                                      830, 840, 850, 860, 880, 890, 900, 440, 450, 271, 295, 310, 320, 330,
                                      790, 800, 810, 820, 260, 274, 290};
// Items the grid always offers when it becomes key.
constexpr uint16_t kAlwaysInTheGrid[] = {770, 660, 680, 610, 600};
// Items that act on the selected glyphs.
constexpr uint16_t kOnTheSelection[] = {140, 150, 160, 180, 170, 360, 410, 400, 200, 430, 590, 340, 380,
                                        420, 390, 576, 580, 465, 520, 522, 920, 680, 660, 600, 270, 280};
constexpr uint16_t kItemCopyComponent = 190;
constexpr uint16_t kItemSelectAll = 210;
constexpr uint16_t kItemSelectSearchResults = 215;
constexpr uint16_t kItemAutohint = 920;

// The first selected glyph keeps its automatic hints unless its hint set is fixed; no
// selected glyph, no check mark.
bool FirstSelectedKeepsAutomaticHints(ObjRef font, const std::vector<int32_t>& cells) {
  for (int32_t code : cells) {
    const ObjRef character = font != kNullObject ? FontGetChar(font, code, nullptr, false) : kNullObject;
    if (character == kNullObject) continue;
    const ObjRef hints = TagKnown(character, kTagHints) ? TagObject(character, kTagHints) : kNullObject;
    return hints == kNullObject || (GetCharHintFlags(hints) & kHintSetFixed) == 0;
  }
  return false;
}

void Enable(ObjRef menu, bool on, uint16_t item) { Send(menu, kMsgMMenuSetEnable, int32_t(item), on); }

// Undo or Redo named after the command it would take back or do again, enabled when there is one.
void NameUndoItem(ObjRef menu, ObjRef command, uint16_t item) {
  docs::MenuSetUndoRedo(menu, command, item);
  Enable(menu, command != kNullObject, item);
}

}  // namespace

void UpdateGridMenus(ObjRef view, bool becoming_key) {
  const ObjRef menu = fw::MenuBar();
  GlyphGrid* grid = GridOfView(view);
  if (menu == kNullObject || grid == nullptr) return;
  if (becoming_key) {
    for (uint16_t item : kNotInTheGrid) Enable(menu, false, item);
    for (uint16_t item : kAlwaysInTheGrid) Enable(menu, true, item);
  }
  const ObjRef document = DocumentOf(view);
  Enable(menu, ListCount(document, kTagBitmapFonts) > 0, docs::kItemExportBDF);
  docs::UpdateDocMenuItems(menu, document);
  // Font-level commands chosen while the grid is key (an auto kern or auto space run) are kept
  // on the font's command stack, its blackboard being pushed then: Undo and Redo take them back
  // and do them again from here. Glyph commands keep going to each glyph's own stack.
  const ObjRef manager = docs::DVGetDocMan(view);
  NameUndoItem(menu, manager != kNullObject ? DMCmdStkGetUndoCmd(manager) : kNullObject, docs::kItemUndo);
  NameUndoItem(menu, manager != kNullObject ? DMCmdStkGetRedoCmd(manager) : kNullObject, docs::kItemRedo);
  const std::vector<int32_t> cells = grid->selection().SelectedCells();
  const bool selected = !cells.empty();
  Enable(menu, selected, kItemCopyComponent);
  for (uint16_t item : kOnTheSelection) Enable(menu, selected, item);
  Enable(menu, true, kItemSelectAll);
  Enable(menu, !grid->selection().MarkedCells().empty(), kItemSelectSearchResults);
  Send(menu, kMsgMMenuSetValue, int32_t(kItemAutohint), int32_t(FirstSelectedKeepsAutomaticHints(grid->font(), cells)));
  Send(menu, kMsgMMenuUpdate);
}

void InstallGridKeyViewMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kMsgDVSetDocMan, SetDocManMethod},     {kMsgBBReceiver, ReceiverMethod},
      {kMsgMWinBecomeKey, BecomeKeyMethod},   {kMsgMWinResignKey, ResignKeyMethod},
      {kMsgZeruViewUpdate, ViewUpdateMethod},
  };
  for (const Row& row : kRows) DefineMethod(kClassFontView, row.message, row.method);
}

void GridKeyViewFreed(ObjRef view) {
  const auto found = Followers().find(view);
  if (found == Followers().end()) return;
  TryWithFrame(
      [&] {
        ResignKey(view, found->second);
        StopFollowing(view, found->second);
      },
      [](int16_t, int32_t) {});
  Followers().erase(found);
}

void ResetGridKeyViews() { Followers().clear(); }

}  // namespace fontwindow
