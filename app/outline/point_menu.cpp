/*
 * Turns the outline view's point and contour messages into undoable commands on the edited
 * character, and sets the menu items from that character's content and selection.
 * InstallPointMenuMethods ties the messages to small adapters, which find the view, read the menu
 * or the modifier keys where needed and call the Outline functions. Delete, split, retract and
 * align take a ready command from the model and pass it to Perform. Type and direction changes are
 * made on a clone, whose outline CommitPath wraps in a command before it also goes through
 * Perform.
 */
#include "app/outline/point_menu.h"

#include <algorithm>

#include "app/documents/document_view.h"
#include "app/documents/edit_commands.h"
#include "app/outline/outline_view.h"
#include "app/outline/outline_view_object.h"
#include "app/outline/outline_window.h"
#include "app/tools/tool_framework.h"
#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/edit/edit_copy.h"
#include "model/edit/point_commands.h"
#include "model/edit/selection_info.h"
#include "model/edit/whole_path_commands.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/cursor.h"

namespace fw = ui::framework;

namespace {

constexpr uint16_t kAutoCurvatureItem = 500;
// The undo name of a change of the contours' direction (a tool command's name).
constexpr int16_t kChangePathDirectionNumber = 1006;
constexpr uint16_t kPointTypeItem = 510;
constexpr uint32_t kAutoCurvatureOn = 0x41;
// The point types of the menu's three items: curve, corner, tangent.
constexpr uint32_t kMenuPointTypes[] = {kPointCurve, kPointCorner, kPointTangent};

ObjRef Manager(OutlineView& view) { return view.Notifications().DocumentManager(); }

// Asks TagKnown before fetching, so a null character or one without a path tag gives kNullObject.
// Callers test for that instead of checking the character themselves.
ObjRef OutlineOf(ObjRef character) {
  return character != kNullObject && TagKnown(character, kTagPath) ? TagObject(character, kTagPath) : kNullObject;
}

// A null character counts as nothing selected, and then `info` is left untouched. Callers must
// therefore look at the count before they read `info`.
int32_t Selected(ObjRef character, uint32_t which, SelectionInfo* info = nullptr) {
  return character != kNullObject ? SelectionGetInfo(character, info, which) : 0;
}

// Takes over the command: if the document manager fails to perform it, it is freed here, so
// callers must not free it again. The state bits are set after the command has run, so the redraw
// is asked for once the character has changed.
void Perform(OutlineView& view, ObjRef command) {
  WithCleanupOnFailure([&] { DMPerformCommand(Manager(view), command); }, [&] { SendFree(command); });
  view.SetStateBits(kViewRedraw | kViewSelectionChanged);
}

// The path clean-up after a command that changed the outline.
void CleanUp(ObjRef character) {
  if (const ObjRef outline = OutlineOf(character)) CharCleanupPaths(outline, CharFont(character));
}

// The edited character's new outline as one command named `number`.
void CommitPath(OutlineView& view, ObjRef character, ObjRef outline, int16_t number) {
  const ObjRef command =
      static_cast<ObjRef>(SendToClass(kClassTDictCmd, kMsgNewCommand, Manager(view), int32_t(number)));
  // Until the outline is in and the change is noted, this function alone holds the command, so a
  // failure in either step frees it.
  WithCleanupOnFailure(
      [&] {
        Send(command, kMsgTDCPutObj, character, int32_t(kTagPath), 0, outline);
        Send(command, kMsgTDCDictChanged, character, int32_t(kTagPath));
      },
      [&] { SendFree(command); });
  // Stays outside the guard above because Perform has its own. Inside it, one failure would run
  // both cleanups and free the command twice.
  Perform(view, command);
}

// Makes a message method out of a plain function on the view. The function's result is dropped and
// the method answers 0, also when the object has no window and nothing runs.
template <int16_t (*kRun)(OutlineView&)>
intptr_t ViewMethod(uint32_t self, MessageArgs) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) kRun(w->View());
  return 0;
}

int16_t MergePoints(OutlineView& view) { return OutlineDeleteSelection(view, false, kMergePointsNumber); }
// The comma gives the void call the int16_t result that ViewMethod's template parameter demands;
// the adapters below do the same.
int16_t SplitPoints(OutlineView& view) { return OutlineSplitSelectedPoints(view), 0; }
int16_t RetractHandles(OutlineView& view) { return OutlineRetractSelectedHandles(view), 0; }
int16_t AlignPoints(OutlineView& view) {
  return OutlineAlignSelectedPoints(view, (CurrentModifiers() & kToolAlt) != 0), 0;
}

// Without a menu bar the answer is 0, which callers can't tell from an item whose value is 0.
uint32_t MenuValue(uint16_t item) {
  const ObjRef menu = fw::MenuBar();
  return menu != kNullObject ? static_cast<uint32_t>(Send(menu, kMsgMMenuGetValue, int32_t(item))) : 0;
}

int16_t PointType(OutlineView& view) {
  const uint32_t value = MenuValue(kPointTypeItem);
  // The group's value is an index into the table: 1 gives kPointCorner. A value of 3 or more falls
  // back to kTypeKeep, which also keeps the read inside the three entries.
  const uint32_t kind = value < 3 ? kMenuPointTypes[value] : kTypeKeep;
  OutlineSetSelectedPointType(view, kind | kTypeKeepAutomatic, kChangePointTypeNumber);
  return 0;
}

int16_t Clockwise(OutlineView& view) { return OutlineSetSelectionDirection(view, 1), 0; }
int16_t CounterClockwise(OutlineView& view) { return OutlineSetSelectionDirection(view, 0), 0; }
// The lock bar's direction button: counterclockwise when the selected contours run clockwise,
// else clockwise.
int16_t ToggleDirection(OutlineView& view) {
  if (view.EditedCharacter() == kNullObject) return 0;
  return OutlineSetSelectionDirection(view, CharSelectionDirection(view.EditedCharacter()) == 1 ? 0 : 1), 0;
}

int16_t AutoCurvature(OutlineView& view) {
  // A nonzero item value asks for automatic curvature, zero sends kTypeKeep. Unlike PointType,
  // this leaves kTypeKeepAutomatic out of the word, since the automatic state is what is being
  // changed.
  OutlineSetSelectedPointType(view, MenuValue(kAutoCurvatureItem) ? kAutoCurvatureOn : kTypeKeep,
                              kAutoCurvatureNumber);
  return 0;
}

// Clear (and Cut's clearing) deletes the selection, or the whole glyph as the document view
// does when nothing is selected.
intptr_t ClearAction(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  const auto number = static_cast<int16_t>(a.Int(0));
  // The order of the test matters: the selection is tried first, and the document view's clearing
  // runs only if there is no window or nothing was selected. The same command number goes to both.
  if (w == nullptr || !OutlineDeleteSelection(w->View(), true, number)) app::documents::DoClearAction(self, number);
  return 0;
}

// Items enabled when anything is selected: ordering, Split, Merge, Retract, Duplicate, Clone.
constexpr uint16_t kOnTheSelection[] = {170, 790, 800, 810, 820, 490, 470, 480, 220, 230};
constexpr uint16_t kCutItem = 140, kCopyItem = 150, kPasteItem = 160, kPasteSpecialItem = 180;
constexpr uint16_t kClockwiseItem = 440, kCounterClockwiseItem = 450;
constexpr uint16_t kAlignToGridItem = 465, kAlignPointsItem = 460;
constexpr uint16_t kNextPointItem = 271, kPreviousPointItem = 295;
// UpdatePointMenuItems turns these off whatever the selection is.
constexpr uint16_t kNeverHere[] = {272, 300};

void Enable(ObjRef menu, bool on, uint16_t item) { Send(menu, kMsgMMenuSetEnable, int32_t(item), on); }

// The point-type group's value for the last selected point's flags: curve 0, corner 1,
// tangent 2.
int32_t PointTypeValue(uint16_t flags) {
  // The order decides when several bits are set: curve wins over tangent, and tangent over corner.
  // Flags with none of the three bits are returned unchanged.
  if (flags & kPointCurve) return 0;
  if (flags & kPointTangent) return 2;
  if (flags & kPointCorner) return 1;
  return flags;
}

}  // namespace

void UpdatePointMenuItems(ObjRef character) {
  const ObjRef menu = fw::MenuBar();
  if (menu == kNullObject || character == kNullObject) return;
  const ObjRef outline = OutlineOf(character);
  // The kind is checked before CompPathList, so an outline of another class counts as having no
  // list and adds nothing to `content`.
  const ObjRef list = outline != kNullObject && IsKindOf(outline, kClassCompPath) ? CompPathList(outline) : kNullObject;
  const ObjRef images = TagKnown(character, kTagBits) ? TagObject(character, kTagBits) : kNullObject;
  const bool content = (list != kNullObject && MListSize(list) > 0) || (images != kNullObject && MListSize(images) > 0);
  SelectionInfo info;
  const bool selected = content && Selected(character, kCountEverything, &info) > 0;
  // `info` is filled only if the character has content, so it is read only behind `selected`. The
  // selection may hold other things than points: `selected` can be true while `points` is 0, and
  // then Split is enabled but Clockwise is not.
  const int32_t points = selected ? info.points_selected : 0;
  Enable(menu, content, kCutItem);
  Enable(menu, content, kCopyItem);
  Enable(menu, true, kPasteItem);
  Enable(menu, true, kPasteSpecialItem);
  for (uint16_t item : kOnTheSelection) Enable(menu, selected, item);
  for (uint16_t item : kNeverHere) Enable(menu, false, item);
  Enable(menu, points > 0, kClockwiseItem);
  Enable(menu, points > 0, kCounterClockwiseItem);
  Enable(menu, selected, kPointTypeItem);
  // With no point selected the group keeps its previous value, since there are no point flags to
  // show.
  if (points > 0) Send(menu, kMsgMMenuSetValue, int32_t(kPointTypeItem), PointTypeValue(info.last_point_flags));
  Enable(menu, outline != kNullObject && PathCountTriples(outline) > 0, kAlignToGridItem);
  Enable(menu, points >= 2, kAlignPointsItem);
  Enable(menu, points > 0, kAutoCurvatureItem);
  bool automatic = false;
  // The check mark is read from a single selected point only; with none or several it is cleared.
  // One automatic handle, incoming or outgoing, is enough to set it.
  if (points == 1) {
    PathTriple t{};
    PathGetTriple(outline, info.last_point_index, t);
    automatic = ((t.in.flags | t.out.flags) & kHandleAutomatic) != 0;
  }
  Send(menu, kMsgMMenuSetValue, int32_t(kAutoCurvatureItem), int32_t(automatic));
  // Stepping needs a clear start: exactly one selected point, or a glyph with content and nothing
  // selected. Two points, or a selected component without points, turn both items off.
  const bool steps = points == 1 || (content && !selected);
  Enable(menu, steps, kNextPointItem);
  Enable(menu, steps, kPreviousPointItem);
  Send(menu, kMsgMMenuUpdate);
}

bool OutlineDeleteSelection(OutlineView& view, bool cut, int16_t number) {
  const ObjRef character = view.EditedCharacter();
  if (Selected(character, kCountEverything) == 0) return false;
  // The clean-up comes after the command because it works on the character itself, whose outline
  // has only now lost the selected parts.
  Perform(view, CharDeleteSelectionCommand(character, cut, Manager(view), number));
  CleanUp(character);
  return true;
}

void OutlineSetSelectedPointType(OutlineView& view, uint32_t word, int16_t number) {
  const ObjRef character = view.EditedCharacter();
  if (Selected(character, kCountPoints) == 0) return;
  // The change is made on a retained clone, so the edited character stays as it was until
  // CommitPath performs the command. The clone is released once on either path, by the cleanup on
  // failure or by the last line.
  const ObjRef copy = Retain(CharCloneForEdit(character));
  WithCleanupOnFailure(
      [&] {
        ElementRef selection{kElementSelection, 0, 0, 0};
        CharSendToPaths(copy, selection, word);
        // Cleaning the clone before the commit puts the type change and the clean-up into the same
        // command, so one undo takes back both.
        CleanUp(copy);
        CommitPath(view, character, OutlineOf(copy), number);
      },
      [&] { Release(copy); });
  Release(copy);
}

void OutlineSetSelectionDirection(OutlineView& view, int direction) {
  const ObjRef character = view.EditedCharacter();
  // There is no test for selected points here, so a call with an empty selection still clones the
  // character and performs a command.
  if (direction == -1 || character == kNullObject) return;
  app::documents::BusyCursorScope busy;
  const ObjRef copy = Retain(CharCloneForEdit(character));
  WithCleanupOnFailure(
      [&] {
        // Any direction but 1 counts as counterclockwise at this point, as -1 has already
        // returned.
        CharSetSelectedDirection(copy, direction == 1);
        CommitPath(view, character, OutlineOf(copy), kChangePathDirectionNumber);
      },
      [&] { Release(copy); });
  Release(copy);
}

void OutlineSplitSelectedPoints(OutlineView& view) {
  const ObjRef character = view.EditedCharacter();
  if (Selected(character, kCountPoints) == 0) return;
  app::documents::BusyCursorScope busy;
  Perform(view, CharSplitPointsCommand(character, Manager(view)));
  CleanUp(character);
}

void OutlineRetractSelectedHandles(OutlineView& view) {
  const ObjRef character = view.EditedCharacter();
  if (Selected(character, kCountPoints) == 0) return;
  app::documents::BusyCursorScope busy;
  Perform(view, CharRetractHandlesCommand(character, Manager(view)));
}

void OutlineAlignSelectedPoints(OutlineView& view, bool alt) {
  const ObjRef character = view.EditedCharacter();
  SelectionInfo info;
  // One point is already on its own line, so fewer than two do nothing.
  if (Selected(character, kCountPoints, &info) < 2) return;
  // The selection's edges by value: its left and bottom are the smaller x and y (Y up).
  const Rect& r = info.points;
  const Fixed left = std::min(r.left, r.right), right = std::max(r.left, r.right);
  const Fixed bottom = std::min(r.top, r.bottom), top = std::max(r.top, r.bottom);
  // The differences are taken in 64 bits because edges far apart could overflow a Fixed. A
  // selection from x 100 to 140 and y 0 to 700 is 40 wide and 700 tall, so its points go onto a
  // vertical line at x 100, or 140 with Alt. Equal width and height also give a vertical line.
  const bool vertical = int64_t{right} - left <= int64_t{top} - bottom;
  const Fixed value = vertical ? (alt ? right : left) : (alt ? top : bottom);
  Perform(view, CharAlignPointsCommand(character, Manager(view), vertical, value));
}

void InstallPointMenuMethods() {
  struct Row {
    MessageId message;
    Method method;
  };
  // ClearAction stands here without ViewMethod because it needs the message's argument and the
  // object itself for the document view's clearing.
  static const Row kMethods[] = {
      {kMsgDoMergePoints, ViewMethod<MergePoints>},     {kMsgDoSplitPoints, ViewMethod<SplitPoints>},
      {kMsgDoRetractBCPs, ViewMethod<RetractHandles>},  {kMsgDoPointType, ViewMethod<PointType>},
      {kMsgDoAutocurve, ViewMethod<AutoCurvature>},     {kMsgDoAlignPoints, ViewMethod<AlignPoints>},
      {kMsgDoClockwise, ViewMethod<Clockwise>},        {kMsgDoCounterClockwise, ViewMethod<CounterClockwise>},
      {kMsgDoToggleClockwise, ViewMethod<ToggleDirection>}, {kMsgDoClearAction, ClearAction},
  };
  for (const Row& row : kMethods) DefineMethod(kClassOutlineView, row.message, row.method);
}
