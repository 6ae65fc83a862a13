/*
 * Sets the enabled state of the menu items for a bitmap window, working from the window's
 * characters, its strike size, the clipboard and the document manager's command stack. The two
 * fixed lists are applied first, then the items that depend on state, and the menu is told to
 * update once at the end. Nothing is remembered between calls, so the caller runs it again after
 * each change that matters.
 */
#include "app/bitmaps/bitmap_view_menus.h"

#include "app/bitmaps/bitmap_window.h"
#include "app/documents/document_view.h"
#include "app/documents/main_menu.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/services/clipboard.h"

namespace bitmaps {
namespace {

constexpr uint16_t kKindBitmap = 4;
constexpr uint16_t kItemCut = 140, kItemCopy = 150, kItemPaste = 160, kItemClear = 170;
constexpr uint16_t kItemPrevPointSize = 300, kItemNextPointSize = 272;

// Open metrics window, Fit in window, the magnification submenu, Open outline window, Show tool
// palette, Set width.
constexpr uint16_t kOffered[] = {610, 690, 700, 590, 630, 575};
// The outline window's items: points, paths, components, layers, EPS and TrueType glyphs.
constexpr uint16_t kNotOffered[] = {600, 250, 260, 310, 320, 330, 360, 520, 522, 500, 180, 190, 215,
                                    200, 220, 230, 274, 290, 340, 380, 390, 400, 410, 420, 430, 440,
                                    450, 460, 470, 490, 480, 510, 620, 660, 680, 770, 790, 800,
                                    576, 580, 465, 810, 820, 830, 840, 850, 860, 880, 890, 900, 295, 271};

void Enable(ObjRef menu, bool on, uint16_t item) { Send(menu, kMsgMMenuSetEnable, int32_t(item), on); }

// A null command, when there is nothing to undo or redo or no manager, leaves the item disabled.
void NameUndoItem(ObjRef menu, ObjRef command, uint16_t item) {
  app::documents::MenuSetUndoRedo(menu, command, item);
  Enable(menu, command != kNullObject, item);
}

// A floating paste counts as a selection even when the bits themselves have an empty selected
// rectangle.
bool HasSelection(ObjRef character) {
  if (character == kNullObject) return false;
  if (TagObjectIfKnown(character, kTagPasteBits) != kNullObject) return true;
  const ObjRef bits = TagObjectIfKnown(character, kTagBits);
  return bits != kNullObject && !SelectedRect(bits).IsEmpty();
}

}  // namespace

void UpdateBitmapViewMenus(ObjRef menu, const BitmapWindow& window, ObjRef manager) {
  const ObjRef font = TagObject(window.OutlineCharacter(), kTagFont);
  const ObjRef document = font != kNullObject ? TagObject(font, kTagDocument) : kNullObject;
  for (uint16_t item : kOffered) Enable(menu, true, item);
  for (uint16_t item : kNotOffered) Enable(menu, false, item);
  // Asks for the first strike in the document, so BDF export is offered as soon as one bitmap font
  // exists, whatever its size.
  Enable(menu, document != kNullObject && QlmDocGetBMFont(document, kTagBitmapFonts, 0, false, kBMFontFirst) != kNullObject,
         app::documents::kItemExportBDF);
  Enable(menu, ui::framework::ClipboardHasData(kKindBitmap), kItemPaste);
  const bool selection = HasSelection(window.BitmapCharacter());
  for (uint16_t item : {kItemCut, kItemCopy, kItemClear}) Enable(menu, selection, item);
  const int32_t size = window.PointSize();
  // Looks for a strike on one side of the window's point size. With strikes at 10 and 12 and the
  // window at 12, the previous step is enabled and the next is not.
  const auto strike_at = [&](int32_t mode) {
    return document != kNullObject && QlmDocGetBMFont(document, kTagBitmapFonts, size, false, mode) != kNullObject;
  };
  Enable(menu, strike_at(kBMFontBefore), kItemPrevPointSize);
  Enable(menu, strike_at(kBMFontAfter), kItemNextPointSize);
  app::documents::UpdateDocMenuItems(menu, document);
  NameUndoItem(menu, manager != kNullObject ? DMCmdStkGetUndoCmd(manager) : kNullObject, app::documents::kItemUndo);
  NameUndoItem(menu, manager != kNullObject ? DMCmdStkGetRedoCmd(manager) : kNullObject, app::documents::kItemRedo);
  // Sent last, after the states and names above are in place.
  Send(menu, kMsgMMenuUpdate);
}

}  // namespace bitmaps
