/*
 * Handles the stepping, select-all and display-switch commands of the outline view. Each handler
 * finds its window from the receiving object and returns 0 with nothing changed when there is
 * none. It then alters the view's state bits, its current glyph or the selection in the edited
 * character, and finishes with RedrawView, which marks the view stale and asks Windows for a
 * repaint. Glyph changes go through OutlineSwitchToGlyph, so that the application's selection fact
 * follows the view.
 */
#include "app/outline/view_commands.h"

#include "app/documents/document_window.h"
#include "app/facts/app_facts.h"
#include "app/outline/outline_view.h"
#include "app/outline/outline_view_object.h"
#include "app/outline/outline_window.h"
#include "app/tools/char_pick.h"
#include "model/document/doc_manager.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/edit/element_query.h"
#include "model/edit/hint_markers.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/views/view.h"
#include "winapi/user.h"

namespace fw = ui::framework;

namespace {

constexpr uint16_t kPreviewItem = 250, kShowPointsItem = 260;

bool Checked(uint16_t item) {
  const ObjRef menu = fw::MenuBar();
  return menu != kNullObject && Send(menu, kMsgMMenuGetValue, int32_t(item)) != 0;
}

bool AltHeld() {
  const ObjRef app = fw::TheApp();
  // An application that does not answer the modifiers message counts as Alt not held.
  return app != kNullObject && RespondsTo(app, kMsgMAppGetModifiers) && (Send(app, kMsgMAppGetModifiers) & 0x02);
}

void RedrawView(OutlineWindow& w) {
  w.View().SetStateBits(kViewRedraw | kViewSelectionChanged);
  // FALSE leaves the background unerased before the repaint, which avoids a flash.
  InvalidateRect(w.Handle(), nullptr, FALSE);
}

template <bool kForward>
intptr_t StepGlyph(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  OutlineView& view = w->View();
  const ObjRef font = view.Font();
  if (font == kNullObject) return 0;
  const int32_t number = StepCharNumber(TagLong(view.Character(), kTagCharNum), TagLong(font, kTagMaxChars), kForward);
  const ObjRef character = FontGetChar(font, number, nullptr, true);
  if (character == kNullObject) return 0;
  OutlineSwitchToGlyph(view, character);
  w->Retitle();
  RedrawView(*w);
  // The font window shows the glyph that may have been made.
  if (const ObjRef parent = app::documents::WinGetParent(w->Object())) {
    fw::ViewInvalidate(static_cast<ObjRef>(Send(parent, kMsgMWinGetContentView)), nullptr);
  }
  return 0;
}

// Show points and Preview follow the check mark the menu bar has just toggled.
template <uint16_t kItem, uint32_t kBit>
intptr_t ViewSwitch(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  // With no menu bar Checked answers false, so the bit is cleared.
  if (Checked(kItem)) {
    w->View().SetStateBits(kBit);
  } else {
    w->View().ClearStateBits(kBit);
  }
  RedrawView(*w);
  return 0;
}

intptr_t SelectAll(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  OutlineView& view = w->View();
  const ObjRef edited = view.EditedCharacter();
  if (edited == kNullObject) return 0;
  // Hints qualify when they are visible or when their layer is the selected one; without either,
  // Alt is ignored and the points are selected.
  const bool hints = (view.VisibleLayers() & kVisibleHints) || view.SelectedLayer() == kLayerHints;
  if (AltHeld() && hints) {
    HintsSetSelected(edited, true);
  } else {
    HitQuery everything;
    CharPointsHit(edited, everything, 0, kPickSelectAll, 0);
  }
  if (const ObjRef manager = view.Notifications().DocumentManager()) {
    uint8_t inactive = 0;
    DMGetSetXForm(manager, nullptr, &inactive, false);
  }
  RedrawView(*w);
  return 0;
}

template <bool kForward>
intptr_t StepPoint(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  const ObjRef edited = w->View().EditedCharacter();
  // The path tag is tested first because TagObject below needs a path to hand on; a glyph without
  // one leaves the selection as it is.
  if (edited == kNullObject || !TagKnown(edited, kTagPath)) return 0;
  PathSelectNextPoint(TagObject(edited, kTagPath), kForward);
  RedrawView(*w);
  return 0;
}

}  // namespace

void OutlineSwitchToGlyph(OutlineView& view, ObjRef character) {
  // Switching to the glyph already shown does nothing here, so no selection fact is posted for it.
  if (character == kNullObject || character == view.Character()) return;
  view.SwitchChar(character);
  // The character is read back from the view after the switch, because the fact has to name the
  // one being edited, not the argument.
  if (app::facts::FactApplication() != kNullObject) app::facts::PostCharSelection(view.EditedCharacter());
}

int32_t StepCharNumber(int32_t number, int32_t count, bool forward) {
  if (count <= 0) return 0;
  // With a count of 256, 10 gives 11, while 255 and -1 both give 0.
  if (forward) return number + 1 >= count || number < 0 ? 0 : number + 1;
  // With a count of 256, 10 gives 9, while 0 and 300 both give 255; 256 itself reaches 255 by the
  // plain subtraction.
  return number <= 0 || number > count ? count - 1 : number - 1;
}

void InstallOutlineViewCommandMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static const Row kMethods[] = {
      {kMsgDoNextChar, StepGlyph<true>},
      {kMsgDoPrevChar, StepGlyph<false>},
      {kMsgDoShowPoints, ViewSwitch<kShowPointsItem, kViewShowPoints>},
      {kMsgDoPreview, ViewSwitch<kPreviewItem, kViewPreview>},
      {kMsgDoSelectAll, SelectAll},
      {kMsgDoNextPoint, StepPoint<true>},
      {kMsgDoPrevPoint, StepPoint<false>},
  };
  for (const Row& row : kMethods) DefineMethod(kClassOutlineView, row.message, row.method);
}
