/*
 * Runs the modal dialog that shows and edits one point of a path list together with its two
 * control points. PointInfoDialog finds the point, loads it into the shared State() and opens the
 * dialog; PointItemProc then sends each hit to stepping, making first, the check boxes or the
 * typed fields. Edits reach the path while the dialog is still open, typed ones after a short
 * delay, and a false answer does not take them back here. Only one such dialog can be open at a
 * time, because the state is static.
 */
#include "app/outline/point_info_dialog.h"

#include <algorithm>
#include <cstdio>

#include "app/documents/zone_commands.h"
#include "app/tools/button_pictures.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace app::outline {
namespace fw = ui::framework;
namespace {

constexpr int16_t kOk = 1, kCancel = 2;
// Runs parallel to kPointFields: the arrows at place i turn the field at place i.
constexpr int16_t kArrows[6] = {24, 25, 26, 27, 28, 29};
constexpr uint16_t kNextBitmap = 328, kPreviousBitmap = 327;
constexpr int kStepImageWidth = 16;
constexpr uint16_t kSelected = 0x1;
constexpr Fixed kLargestLimit = 32767 << 16;
constexpr Fixed kLargeEm = 4095 << 16;

// The dialog's state while it is open.
struct PointDialog {
  ObjRef paths = kNullObject;
  ObjRef view = kNullObject;
  // Counts through the whole path list, while info.index counts within the point's own path.
  int32_t index = 0;
  // The working copy of the point; its flags stay as read while the fields replace the
  // coordinates.
  PathTriple triple{};
  TripleInfoRecord info{};
  FixedPoint saved_in{}, saved_out{};  // shown units, put back when "On point" goes off
  // Makes OK write the point even when the fields equal what the path already holds.
  bool changed = false;
};

PointDialog& State() {
  static PointDialog state;
  return state;
}

bool FirstSelected(TripleWalkRecord& r, void* found) {
  if (!(r.triple.on.flags & kSelected)) return false;
  *static_cast<int32_t*>(found) = r.index;
  return true;
}

void ReadInfo() {
  PointDialog& s = State();
  // Cleared first, so that a value the message does not fill cannot linger from the previous
  // point.
  s.info = TripleInfoRecord{};
  Send(s.paths, kMsgPathTripleInfo, s.index, &s.info);
  s.triple = s.info.triple;
}

PointFieldValues ShownValues() {
  PointFieldValues v{};
  // Live editing and the check boxes take whatever the fields give; Step and ReadAll use the
  // checked read and stop at an invalid field.
  for (size_t i = 0; i < v.size(); ++i) v[i] = fw::ReadDialogItemUnchecked(kPointFields[i]);
  return v;
}

void ShowValues(const PointFieldValues& v) {
  for (size_t i = 0; i < v.size(); ++i) fw::SetDialogItemValue(kPointFields[i], v[i]);
}

std::string OfText(int32_t n, int32_t count) {
  char text[48];
  std::snprintf(text, sizeof text, "%ld of %ld", static_cast<long>(n), static_cast<long>(count));
  return text;
}

void ShowPlace() {
  const PointDialog& s = State();
  // The numbers are kept from 0 and shown from 1: index 2 in a path of 5 points reads "3 of 5".
  fw::SetDialogItemText(kPointOfPath, OfText(s.info.index + 1, s.info.triple_count));
  fw::SetDialogItemText(kPathOfPaths, OfText(s.info.path_index + 1, s.info.path_count));
  // An open path has a fixed starting end, so only a closed one offers another first point.
  fw::EnableDialogItem(kMakeFirst, s.info.path != kNullObject && PathIsClosed(s.info.path));
}

// The boxes are on while a control point's fields equal the point's.
void ShowOnPointBoxes(const PointFieldValues& v) {
  // The values run on x, on y, in x, in y, out x, out y, so places 2 and 3 are compared with 0 and
  // 1.
  fw::SetCheckBox(kInOnPoint, v[2] == v[0] && v[3] == v[1] ? 1 : 0);
  fw::SetCheckBox(kOutOnPoint, v[4] == v[0] && v[5] == v[1] ? 1 : 0);
}

void SaveControls(const PointFieldValues& v) {
  State().saved_in = {v[2], v[3]};
  State().saved_out = {v[4], v[5]};
}

void ShowTriple() {
  const PointFieldValues v = PointTripleToFields(State().triple);
  ShowValues(v);
  ShowPlace();
  // Saved for each point shown, so that clearing a box brings back this point's controls and not
  // those of the one before.
  SaveControls(v);
  ShowOnPointBoxes(v);
}

void Redraw() { app::documents::RedrawView(State().view); }

// Writes the fields into the current triple of the path list and redraws.
void WriteFields(const PointFieldValues& v) {
  PointDialog& s = State();
  // Only coordinates are replaced, so the selection flag in s.triple goes back into the path
  // unchanged.
  PointFieldsToTriple(v, s.triple);
  PathSetTriple(s.paths, s.index, s.triple);
  Redraw();
}

void LiveEdit(fw::DialogRecord*) {
  WriteFields(ShownValues());
  State().changed = true;
}

void FieldTyped() {
  // The boxes follow the typing at once, while writing to the path waits for the timer to call
  // LiveEdit.
  ShowOnPointBoxes(ShownValues());
  fw::SetDialogHookProc(LiveEdit);
  fw::StartDialogTimer(kLiveEditDelay);
}

void OnPointSwitched(int16_t box) {
  PointDialog& s = State();
  PointFieldValues v = ShownValues();
  const size_t at = box == kInOnPoint ? 2 : 4;
  FixedPoint& saved = box == kInOnPoint ? s.saved_in : s.saved_out;
  // With the point at (100, 200) and a control at (50, 200), switching on saves (50, 200) and
  // moves the control onto the point; switching off puts (50, 200) back.
  if (fw::GetCheckBox(box) != 0) {
    saved = {v[at], v[at + 1]};
    v[at] = v[0];
    v[at + 1] = v[1];
    s.changed = true;
  } else {
    v[at] = saved.x;
    v[at + 1] = saved.y;
  }
  fw::SetDialogItemValue(kPointFields[at], v[at]);
  fw::SetDialogItemValue(kPointFields[at + 1], v[at + 1]);
  WriteFields(v);
  fw::SelectFocusedItemText();
}

void MakeFirst() {
  PointDialog& s = State();
  const int32_t k = s.info.index;
  // Place 0 is the path's first point already, so there is nothing to do.
  if (k <= 0 || s.info.path == kNullObject) return;
  // The point becomes the start of its path, so its list index drops by its place: index 12 at
  // place 3 becomes 9. This has to precede ReadInfo, which looks the point up by that index.
  s.index -= k;
  Send(s.info.path, kMsgPathSetFirstTriple, k, static_cast<void*>(nullptr));
  ReadInfo();
  ShowPlace();
  Redraw();
  s.changed = true;
}

// Steps to the next or previous point of the whole path list once the fields are valid; the
// selection moves along.
void Step(int32_t direction) {
  PointDialog& s = State();
  PointFieldValues v{};
  for (size_t i = 0; i < v.size(); ++i) {
    // An invalid field ends the step before the path, the index or the selection is touched.
    if (!fw::ReadDialogItemValue(kPointFields[i], &v[i])) return;
  }
  PathTriple stored{};
  PathGetTriple(s.paths, s.index, stored);
  PointFieldsToTriple(v, s.triple);
  // Compares coordinates only; a difference in flags does not count as an edit.
  if (!(s.triple.in.x == stored.in.x && s.triple.in.y == stored.in.y && s.triple.on.x == stored.on.x &&
        s.triple.on.y == stored.on.y && s.triple.out.x == stored.out.x && s.triple.out.y == stored.out.y)) {
    s.changed = true;
  }
  s.triple.on.flags &= static_cast<uint16_t>(~kSelected);
  // The old point is stored unselected before the next is fetched, so a step that lands on the
  // same point still ends with it selected.
  PathSetTriple(s.paths, s.index, s.triple);
  PathTriple next{};
  s.index = PathNextTriple(s.paths, s.index, direction, &next);
  next.on.flags |= kSelected;
  PathSetTriple(s.paths, s.index, next);
  ReadInfo();
  ShowTriple();
  fw::SelectFocusedItemText();
  Redraw();
  // The view may be null or have no info view, so each is checked before it is used.
  if (s.view != kNullObject && RespondsTo(s.view, kMsgGetInfoView)) {
    const ObjRef info = static_cast<ObjRef>(Send(s.view, kMsgGetInfoView));
    if (info != kNullObject) app::documents::RedrawView(info);
  }
}

void PointItemProc(int16_t event, int16_t item) {
  if (event == fw::kEventOpened) {
    if (item == kMakeFirst) ShowPlace();
    if (item == kPointNext) app::tools::LoadButtonPicture(item, kNextBitmap, kStepImageWidth);
    if (item == kPointPrevious) app::tools::LoadButtonPicture(item, kPreviousBitmap, kStepImageWidth);
    return;
  }
  if (event == fw::kEventClosing) {
    // Releases the pictures loaded at opening; DefineItems names these two buttons to
    // HearItemsClosing for this event.
    if (item == kPointNext || item == kPointPrevious) app::tools::FreeButtonPicture(item);
    return;
  }
  if (event != fw::kEventHit) return;
  switch (item) {
    case kPointNext: return Step(1);
    case kPointPrevious: return Step(-1);
    case kMakeFirst: return MakeFirst();
    case kInOnPoint:
    case kOutOnPoint: return OnPointSwitched(item);
    default:
      if (std::find(kPointFields.begin(), kPointFields.end(), item) != kPointFields.end()) FieldTyped();
  }
}

PointFieldValues& ChosenValues() {
  static PointFieldValues values{};
  return values;
}

bool ReadAll(fw::DialogRecord*) {
  for (size_t i = 0; i < kPointFields.size(); ++i) {
    // The values may be only partly filled when this fails, so they are used only after the dialog
    // ended with OK.
    if (!fw::ReadDialogItemValue(kPointFields[i], &ChosenValues()[i])) return false;
  }
  return true;
}

void DefineItems() {
  const Fixed limit = PointFieldLimit();
  const PointFieldValues v = PointTripleToFields(State().triple);
  for (size_t i = 0; i < kPointFields.size(); ++i) {
    fw::DefineFixedField(kPointFields[i], v[i], -limit, limit, 2);
    fw::DefineSpinButtons(kArrows[i], kPointFields[i]);
  }
  fw::DefineCheckBox(kInOnPoint, v[2] == v[0] && v[3] == v[1]);
  fw::DefineCheckBox(kOutOnPoint, v[4] == v[0] && v[5] == v[1]);
  fw::DefineButton(kMakeFirst);
  fw::DefineButton(kPointNext);
  fw::DefineButton(kPointPrevious);
  fw::DefineStaticItem(kPointOfPath);
  fw::DefineStaticItem(kPathOfPaths);
  fw::SetItemsProcedure(PointItemProc, {kPointX, kPointY, kInX, kInY, kOutX, kOutY, kInOnPoint, kOutOnPoint,
                                        kMakeFirst, kPointNext, kPointPrevious});
  app::tools::HearItemsClosing({kPointNext, kPointPrevious});
  SaveControls(v);
}

}  // namespace

PointFieldValues PointTripleToFields(const PathTriple& t) {
  return {FontToInternalUnits(t.on.x),  FontToInternalUnits(t.on.y),  FontToInternalUnits(t.in.x),
          FontToInternalUnits(t.in.y),  FontToInternalUnits(t.out.x), FontToInternalUnits(t.out.y)};
}

void PointFieldsToTriple(const PointFieldValues& v, PathTriple& t) {
  t.on.x = InternalToFontUnits(v[0]);
  t.on.y = InternalToFontUnits(v[1]);
  t.in.x = InternalToFontUnits(v[2]);
  t.in.y = InternalToFontUnits(v[3]);
  t.out.x = InternalToFontUnits(v[4]);
  t.out.y = InternalToFontUnits(v[5]);
}

Fixed PointFieldLimit() {
  const Fixed em = GetInternalUnitsPerEm();
  // An em of 1000 allows -8000 to 8000. From 4095 up the limit is fixed, since 4096 * 8 = 32768
  // would overflow 16.16.
  return em >= kLargeEm ? kLargestLimit : em * 8;
}

bool PointInfoDialog(ObjRef paths, ObjRef view) {
  PointDialog& s = State();
  s = PointDialog{};
  s.paths = paths;
  s.view = view;
  // With no point selected the index keeps its initial 0, the first point of the list.
  PathTripleForAll(paths, FirstSelected, &s.index);
  ReadInfo();
  fw::BeginDialog(kOk, kCancel, 0, 0);
  int16_t answer = kCancel;
  // The items must be defined between BeginDialog and RunModalDialog, and a failure in either step
  // closes the dialog.
  WithCleanupOnFailure(
      [&] {
        DefineItems();
        fw::SetDialogHookProc(LiveEdit);
        answer = fw::RunModalDialog(kPointInfoDialog, ReadAll);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  const bool ok = answer == kOk;
  if (ok) {
    PathTriple stored{};
    PathGetTriple(s.paths, s.index, stored);
    // Starts from the point as stored, so its flags survive; s.index is the point shown last, not
    // necessarily the one the dialog opened on.
    PathTriple typed = stored;
    PointFieldsToTriple(ChosenValues(), typed);
    if (s.changed || !(typed == stored)) PathSetTriple(s.paths, s.index, typed);
  }
  // Drops the object references, so the static state does not refer to the path or view after the
  // dialog.
  s = PointDialog{};
  return ok;
}

}  // namespace app::outline
