#include "app/outline/hint_menu.h"

#include "app/outline/outline_view.h"
#include "app/outline/outline_view_object.h"
#include "app/outline/outline_window.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/edit/hint_commands.h"
#include "model/paths/comp_path.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"

namespace fw = ui::framework;

namespace {

// The items and the state bit that enables each.
struct HintItem {
  uint16_t item;
  uint16_t bit;
};
constexpr HintItem kHintItems[] = {
    {kVerticalStemHintNumber, kCanVerticalStem},     {kHorizontalStemHintNumber, kCanHorizontalStem},
    {kVerticalSerifHintNumber, kCanVerticalSerif},   {kHorizontalSerifHintNumber, kCanHorizontalSerif},
    {kBuildSerifNumber, kCanBuildSerif},             {kChangeHintDirectionNumber, kCanChangeDirection},
    {kSplitSerifNumber, kCanSplitSerif},             {kHintingParametersNumber, kCanHintingParameters},
};

template <int16_t kNumber>
intptr_t HintMethod(uint32_t self, MessageArgs) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) OutlineHintCommand(w->View(), kNumber, 0);
  return 0;
}

// Autohint takes the item's check mark, which the menu bar has just toggled.
intptr_t AutohintMethod(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  const ObjRef menu = fw::MenuBar();
  if (w == nullptr || menu == kNullObject) return 0;
  OutlineHintCommand(w->View(), kAutohintNumber, Send(menu, kMsgMMenuGetValue, int32_t(kAutohintNumber)) != 0);
  return 0;
}

intptr_t Nothing(uint32_t, MessageArgs) { return 0; }

bool HasOutline(ObjRef character) {
  const ObjRef outline = TagObjectIfKnown(character, kTagPath);
  return outline != kNullObject && IsKindOf(outline, kClassCompPath) && MListSize(CompPathList(outline)) > 0;
}

}  // namespace

void OutlineHintCommand(OutlineView& view, int16_t number, int32_t value) {
  if (!PerformHintCommand(view.Character(), view.Notifications().DocumentManager(), number, value)) return;
  view.SetStateBits(kViewRedraw | kViewSelectionChanged);
}

void UpdateHintMenuItems(ObjRef character) {
  const ObjRef menu = fw::MenuBar();
  if (menu == kNullObject) return;
  const uint16_t state = HintCommandState(character);
  for (const HintItem& h : kHintItems) Send(menu, kMsgMMenuSetEnable, int32_t(h.item), (state & h.bit) != 0);
  Send(menu, kMsgMMenuSetEnable, int32_t(kAutohintNumber), HasOutline(character));
  Send(menu, kMsgMMenuSetValue, int32_t(kAutohintNumber), character != kNullObject && !(state & kHintsByHand));
}

void InstallHintMenuMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  static const Row kMethods[] = {
      {kMsgDoMakeVerticalStemHint, HintMethod<kVerticalStemHintNumber>},
      {kMsgDoMakeHorizontalStemHint, HintMethod<kHorizontalStemHintNumber>},
      {kMsgDoMakeVerticalSerifHint, HintMethod<kVerticalSerifHintNumber>},
      {kMsgDoMakeHorizontalSerifHint, HintMethod<kHorizontalSerifHintNumber>},
      {kMsgDoBuildSerif, HintMethod<kBuildSerifNumber>},
      {kMsgDoSplitSerif, HintMethod<kSplitSerifNumber>},
      {kMsgDoChangeHintDirection, HintMethod<kChangeHintDirectionNumber>},
      {kMsgDoAutoHint, AutohintMethod},
      {kMsgDoMakeDiagonalHint, Nothing},
  };
  for (const Row& row : kMethods) DefineMethod(kClassOutlineView, row.message, row.method);
}
