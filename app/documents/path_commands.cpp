#include "app/documents/path_commands.h"

#include <cstring>
#include <string>

#include "app/documents/command_texts.h"
#include "app/documents/document_view.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/edit/selection_info.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/dialog_types.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/work/progress_window.h"

namespace app::documents {
namespace fw = ui::framework;
namespace {

constexpr int16_t kOk = 1, kCancel = 2;
constexpr int16_t kProgressDialog = 146;
constexpr int16_t kProgressCountMode = 1;

// Engine failures that leave one glyph as it was while the loop goes on: a path the engine
// cannot take, and one too complex for it.
constexpr int16_t kEngineBadPath = 8200;
constexpr int16_t kEngineTooComplex = 8202;

// Clean Up Paths, dialog 144.
constexpr int16_t kExtremaBox = 4, kSimplifyBox = 5, kRigorSlider = 6, kRigorField = 7, kMoreLabel = 9;
constexpr int16_t kCleanUpDialog = 144;

// Expand Stroke, dialog 143.
constexpr int16_t kExpandStrokeDialog = 143;
constexpr int16_t kNormalRadio = 4, kCalligraphicRadio = 5, kNormalWidth = 7, kCalligraphicWidth = 9, kAngle = 11;
constexpr int16_t kFirstCap = 15, kLastCap = 17, kFirstJoin = 19, kLastJoin = 21;

// Change Weight, dialog 136.
constexpr int16_t kChangeWeightDialog = 136;
constexpr int16_t kWeightField = 5, kCorrectBox = 7, kKeepHeightBox = 8, kKeepWidthBox = 9, kWeightArrows = 10;

struct PathCommandState {
  ChangeWeightOptions weight;  // kept between uses of Change Weight
  CleanUpOptions clean_up;     // the last dialog's answers
  ExpandStrokeParams stroke;
  ChangeWeightOptions weight_answer;
};

PathCommandState& State() {
  static PathCommandState state;
  return state;
}

bool KeepValues() { return GetPref(kPrefRememberValues) != 0; }

// Whether the glyph has nothing selected in it.
bool NothingSelected(ObjRef glyph) { return SelectionGetInfo(glyph, nullptr, 1) == 0; }

std::string GlyphLabel(ObjRef glyph) {
  return CharNameOrCode(TagObject(glyph, kTagFont), TagLong(glyph, kTagCharNum), true);
}

using GlyphCommandMaker = ObjRef (*)(ObjRef glyph, ObjRef manager, bool whole);

// One command per selected glyph, made and performed in turn under the progress window. A
// glyph the engine refuses keeps its outline and is named when the loop ends; Cancel and
// other failures stop the loop, the glyphs done so far staying done.
void RunGlyphCommands(ObjRef view, int16_t number, bool whole, bool whole_when_unselected, GlyphCommandMaker make) {
  BusyCursorScope busy;
  const ObjRef manager = DVGetDocMan(view);
  const ObjRef selection = CurrentSelection();
  const int32_t n = selection != kNullObject ? MListSize(selection) : 0;
  if (selection != kNullObject) Retain(selection);
  std::string refused;
  int16_t refusal = 0;
  WithCleanupOnFailure(
      [&] {
        fw::ProgressOpen(kProgressDialog, n == 1 ? fw::kProgressMarqueeMode : kProgressCountMode, n, 0, 0, false,
                         false);
        fw::ProgressSetText(ProgressTextForCommand(number));
        for (int32_t i = 0; i < n; ++i) {
          fw::ProgressSetValue(0, i + 1);
          const ObjRef glyph = MListAt(selection, i);
          const bool all = whole || (whole_when_unselected && NothingSelected(glyph));
          TryWithFrame([&] { PerformCharCommand(manager, make(glyph, manager, all), glyph); },
                       [&](int16_t code, int32_t extra) {
                         if (code != kEngineBadPath && code != kEngineTooComplex) Failure(code, extra);
                         refused += refused.empty() ? "" : ", ";
                         refused += GlyphLabel(glyph);
                         refusal = code;
                       });
        }
      },
      [&] {
        if (selection != kNullObject) Release(selection);
        fw::ProgressClose();
      });
  if (selection != kNullObject) Release(selection);
  fw::ProgressClose();
  if (!refused.empty()) FailWithExplanation(refusal, 0, "These glyphs were left as they were: " + refused + ".");
}

ObjRef MakeRemoveOverlap(ObjRef glyph, ObjRef manager, bool whole) {
  return CharRemoveOverlapCommand(glyph, manager, whole);
}
ObjRef MakeCleanUp(ObjRef glyph, ObjRef manager, bool whole) { return CharCleanUpCommand(glyph, manager, whole); }

bool WholeGlyphs(ObjRef view) { return (ViewUserFlags(view) & kViewWholeGlyphs) != 0; }

bool HasSelection() {
  const ObjRef selection = CurrentSelection();
  return selection != kNullObject && MListSize(selection) > 0;
}

// Clean Up Paths dialog: OK only with a box on; the rigor only with Simplify on; the slider and
// the number field follow each other.
void CleanUpItemChanged(int16_t event, int16_t item) {
  const bool extrema = fw::GetDialogItemValue(kExtremaBox) != 0;
  const bool simplify = fw::GetDialogItemValue(kSimplifyBox) != 0;
  fw::EnableDialogItem(kOk, extrema || simplify);
  fw::EnableDialogItemRange(simplify, kRigorSlider, kMoreLabel);
  if (event != fw::kEventHit) return;
  if (item == kRigorSlider) {
    fw::SetDialogItemValue(kRigorField, fw::GetDialogItemValue(kRigorSlider));
    fw::SelectAllItemText(kRigorField);
  } else if (item == kRigorField) {
    int32_t rigor = 0;
    if (fw::ReadDialogItemNumber(kRigorField, &rigor) && rigor >= 1 && rigor <= 5) {
      fw::SetDialogItemValue(kRigorSlider, rigor);
    }
  }
}

bool ReadCleanUpAnswer(fw::DialogRecord*) {
  CleanUpOptions& o = State().clean_up;
  o.extrema = fw::GetDialogItemValue(kExtremaBox) != 0;
  o.simplify = fw::GetDialogItemValue(kSimplifyBox) != 0;
  o.rigor = static_cast<int16_t>(fw::GetDialogItemValue(kRigorSlider));
  return true;
}

// Expand Stroke dialog: the fields of the pen not chosen are disabled.
void ExpandStrokeItemChanged(int16_t event, int16_t item) {
  if (event == fw::kEventClosing || (item != kNormalRadio && item != kCalligraphicRadio)) return;
  const bool normal = fw::GetDialogItemValue(kNormalRadio) == kNormalRadio;
  for (int16_t i : {8, 9, 10, 11, 13, 14, 24, 25}) fw::EnableDialogItem(i, !normal);
  for (int16_t i : {6, 7, 23, 12}) fw::EnableDialogItem(i, normal);
  fw::EnableDialogItemRange(normal, kFirstCap, 22);
}

bool ReadExpandStrokeAnswer(fw::DialogRecord*) {
  ExpandStrokeParams& p = State().stroke;
  int32_t normal = 0, calligraphic = 0, angle = 0;
  if (!fw::ReadDialogItemValue(kNormalWidth, &normal) || !fw::ReadDialogItemValue(kCalligraphicWidth, &calligraphic) ||
      !fw::ReadDialogItemValue(kAngle, &angle)) {
    return false;
  }
  p.style = static_cast<int16_t>(fw::GetDialogItemValue(kNormalRadio));
  p.normal_width = normal;
  p.calligraphic_width = calligraphic;
  p.angle = angle;
  p.cap = static_cast<int16_t>(fw::GetDialogItemValue(kFirstCap) - (kFirstCap - 1));
  p.join = static_cast<int16_t>(fw::GetDialogItemValue(kFirstJoin) - (kFirstJoin - 1));
  return true;
}

bool ReadChangeWeightAnswer(fw::DialogRecord*) {
  ChangeWeightOptions& o = State().weight_answer;
  int32_t weight = 0;
  if (!fw::ReadDialogItemValue(kWeightField, &weight)) return false;
  o.weight = weight;
  o.correct_direction = fw::GetDialogItemValue(kCorrectBox) != 0;
  o.preserve_vertical = fw::GetDialogItemValue(kKeepHeightBox) != 0;
  o.preserve_horizontal = fw::GetDialogItemValue(kKeepWidthBox) != 0;
  return true;
}

template <class Define>
int16_t RunDialog(int16_t id, Define&& define, fw::ValidateProc read) {
  return fw::RunDefinedDialog(id, kOk, kCancel, read, define);
}

// The menu commands.
// A glyph with nothing selected in it is stroked whole, as Clean up and Change weight take it.
void ExpandGlyph(ObjRef command, void* data, int32_t) {
  ExpandStrokeRun run = *static_cast<const ExpandStrokeRun*>(data);
  run.whole = run.whole || NothingSelected(command);
  ExpandStrokeChar(command, run);
}
void WeighGlyph(ObjRef command, void* data, int32_t) { ChangeWeightOfChar(command, *static_cast<ChangeWeightStep*>(data)); }
// Each glyph decides afresh whether all its components go: one with none selected must not
// make every later glyph lose all of its components.
void DecomposeGlyph(ObjRef command, void* data, int32_t) {
  bool all = *static_cast<const bool*>(data);
  CharDecompose(command, &all);
}
void ArrangeGlyph(ObjRef command, void* data, int32_t) {
  CharArrangeElements(command, reinterpret_cast<ListArrangeRoutine>(data));
}

intptr_t RemoveOverlapMethod(uint32_t self, MessageArgs) {
  RemoveOverlapRun(self, WholeGlyphs(self));
  return 0;
}

intptr_t CleanUpMethod(uint32_t self, MessageArgs) {
  CleanUpOptions options = ReadCleanUpPreference();
  if (!CleanUpPathsDialog(&options, KeepValues())) return 0;
  WriteCleanUpPreference(options);
  CleanUpPathsRun(self, WholeGlyphs(self));
  return 0;
}

intptr_t ExpandStrokeMethod(uint32_t self, MessageArgs) {
  const ObjRef selection = CurrentSelection();
  if (!HasSelection()) return 0;
  ExpandStrokeRun run;
  run.whole = WholeGlyphs(self) || (MListSize(selection) == 1 && NothingSelected(MListAt(selection, 0)));
  run.params = ReadExpandStrokePreference();
  if (!ExpandStrokeDialog(&run.params, KeepValues())) return 0;
  WriteExpandStrokePreference(run.params);
  BusyCursorScope busy;
  ViewDoCharCommand(self, ExpandGlyph, 0, &run, kExpandStrokeNumber);
  return 0;
}

intptr_t ChangeWeightMethod(uint32_t self, MessageArgs) {
  if (!HasSelection()) return 0;
  ChangeWeightStep step;
  step.options = State().weight;
  if (!ChangeWeightDialog(&step.options, KeepValues())) return 0;
  State().weight = step.options;
  if (step.options.weight == 0) return 0;
  // A view of whole glyphs changes every path; another only the paths with selected points.
  step.selection_only = WholeGlyphs(self) ? 0 : 1;
  BusyCursorScope busy;
  ViewDoCharCommand(self, WeighGlyph, 0, &step, kChangeWeightNumber);
  return 0;
}

intptr_t DecomposeMethod(uint32_t self, MessageArgs) {
  bool all = WholeGlyphs(self);
  ViewDoCharCommand(self, DecomposeGlyph, 0, &all, kDecomposeNumber);
  return 0;
}

template <int16_t kNumber>
intptr_t ArrangeMethod(uint32_t self, MessageArgs) {
  ViewDoCharCommand(self, ArrangeGlyph, 0, reinterpret_cast<void*>(ArrangeRoutineFor(kNumber)), kNumber);
  return 0;
}

// The preference records' layouts.
constexpr size_t kStrokeCalligraphicOffset = 4, kStrokeAngleOffset = 8, kStrokeStyleOffset = 12;
constexpr size_t kStrokeCapOffset = 14, kStrokeJoinOffset = 16;
constexpr size_t kCleanUpSimplifyOffset = 1, kCleanUpRigorOffset = 2;

// Copies a field between the record's bytes and the value, in the direction asked.
template <class T>
void Exchange(uint8_t* bytes, size_t offset, T& value, bool store) {
  if (store) {
    std::memcpy(bytes + offset, &value, sizeof value);
  } else {
    std::memcpy(&value, bytes + offset, sizeof value);
  }
}

void ExchangeStroke(uint8_t* b, ExpandStrokeParams& p, bool store) {
  Exchange(b, 0, p.normal_width, store);
  Exchange(b, kStrokeCalligraphicOffset, p.calligraphic_width, store);
  Exchange(b, kStrokeAngleOffset, p.angle, store);
  Exchange(b, kStrokeStyleOffset, p.style, store);
  Exchange(b, kStrokeCapOffset, p.cap, store);
  Exchange(b, kStrokeJoinOffset, p.join, store);
}

// The two switches are bytes of 0 or 1.
void ExchangeCleanUp(uint8_t* b, CleanUpOptions& o, bool store) {
  uint8_t extrema = o.extrema ? 1 : 0, simplify = o.simplify ? 1 : 0;
  Exchange(b, 0, extrema, store);
  Exchange(b, kCleanUpSimplifyOffset, simplify, store);
  Exchange(b, kCleanUpRigorOffset, o.rigor, store);
  o.extrema = extrema != 0;
  o.simplify = simplify != 0;
}

uint8_t* Record(int number) { return static_cast<uint8_t*>(GetPrefPtr(number)); }

}  // namespace

ExpandStrokeParams ReadExpandStrokePreference() {
  ExpandStrokeParams p;
  if (uint8_t* b = Record(kPrefExpandStroke)) ExchangeStroke(b, p, false);
  return p;
}

void WriteExpandStrokePreference(const ExpandStrokeParams& params) {
  ExpandStrokeParams p = params;
  if (uint8_t* b = Record(kPrefExpandStroke)) ExchangeStroke(b, p, true);
}

void ExpandStrokeDefaults(std::span<uint8_t> block) {
  ExpandStrokeParams p;
  if (block.size() >= kStrokeJoinOffset + 2) ExchangeStroke(block.data(), p, true);
}

CleanUpOptions ReadCleanUpPreference() {
  CleanUpOptions o;
  if (uint8_t* b = Record(kPrefCleanUpPaths)) ExchangeCleanUp(b, o, false);
  return o;
}

void WriteCleanUpPreference(const CleanUpOptions& options) {
  CleanUpOptions o = options;
  if (uint8_t* b = Record(kPrefCleanUpPaths)) ExchangeCleanUp(b, o, true);
}

void CleanUpParamsDefaults(std::span<uint8_t> block) {
  CleanUpOptions o;
  if (block.size() >= kCleanUpRigorOffset + 2) ExchangeCleanUp(block.data(), o, true);
}

bool CleanUpPathsDialog(CleanUpOptions* options, bool keep) {
  if (!keep) *options = CleanUpOptions{};
  const CleanUpOptions& o = *options;
  const int16_t rigor = o.rigor >= 1 && o.rigor <= 5 ? o.rigor : CleanUpOptions{}.rigor;
  const int16_t answer = RunDialog(
      kCleanUpDialog,
      [&] {
        fw::DefineButton(kOk);
        fw::DefineCheckBox(kExtremaBox, o.extrema);
        fw::DefineCheckBox(kSimplifyBox, o.simplify);
        fw::DefineSlider(kRigorSlider, rigor, 1, 5, 1);
        fw::DefineIntegerField(kRigorField, rigor, 1, 5);
        fw::SetItemsProcedure(CleanUpItemChanged, {kExtremaBox, kSimplifyBox, kRigorSlider, kRigorField});
      },
      ReadCleanUpAnswer);
  if (answer != kOk) return false;
  *options = State().clean_up;
  return true;
}

bool ExpandStrokeDialog(ExpandStrokeParams* params, bool keep) {
  if (!keep) *params = ExpandStrokeParams{};
  const ExpandStrokeParams& p = *params;
  const Fixed most = 1000 * kFixedOne, turn = 360 * kFixedOne;
  const int16_t answer = RunDialog(
      kExpandStrokeDialog,
      [&] {
        for (int16_t label : {6, 8, 10, 12, 13, 14}) fw::DefineValueLabel(label);
        fw::DefineRadioGroup(kNormalRadio, kCalligraphicRadio, p.style == kStrokeCalligraphic ? 5 : 4);
        fw::DefineFixedField(kNormalWidth, p.normal_width, 0, most, 2);
        fw::DefineFixedField(kCalligraphicWidth, p.calligraphic_width, 0, most, 2);
        fw::DefineFixedField(kAngle, p.angle, -turn, turn, 2);
        fw::DefineRadioGroup(kFirstCap, kLastCap, static_cast<int16_t>(kFirstCap + p.cap - 1));
        fw::DefineRadioGroup(kFirstJoin, kLastJoin, static_cast<int16_t>(kFirstJoin + p.join - 1));
        fw::DefineSpinButtons(23, kNormalWidth);
        fw::DefineSpinButtons(24, kCalligraphicWidth);
        fw::DefineSpinButtons(25, kAngle);
        fw::LinkItemsToGroup(6, {7, 4});
        fw::LinkItemsToGroup(12, {7, 4});
        fw::LinkItemsToGroup(8, {9, 5});
        fw::LinkItemsToGroup(13, {9, 5});
        fw::LinkItemsToGroup(10, {11, 5});
        fw::LinkItemsToGroup(14, {11, 5});
        fw::LinkItemsToGroup(7, {4});
        fw::LinkItemsToGroup(9, {5});
        fw::LinkItemsToGroup(11, {5});
        fw::LinkItemsToGroup(15, {7, 4});
        fw::LinkItemsToGroup(19, {7, 4});
        fw::LinkItemsToGroup(4, {7, 9});
        fw::SetDialogStartFocus(p.style == kStrokeCalligraphic ? kCalligraphicWidth : kNormalWidth);
        fw::SetItemsProcedure(ExpandStrokeItemChanged, {kNormalRadio, kCalligraphicRadio, kFirstCap, kFirstJoin});
      },
      ReadExpandStrokeAnswer);
  if (answer != kOk) return false;
  *params = State().stroke;
  return true;
}

bool ChangeWeightDialog(ChangeWeightOptions* options, bool keep) {
  if (!keep) ChangeWeightDefaults(options);
  const ChangeWeightOptions& o = *options;
  const int16_t answer = RunDialog(
      kChangeWeightDialog,
      [&] {
        fw::DefineFixedField(kWeightField, o.weight, -1000 * kFixedOne, 1000 * kFixedOne, 2);
        fw::DefineSpinButtons(kWeightArrows, kWeightField);
        fw::DefineCheckBox(kCorrectBox, o.correct_direction != 0);
        fw::DefineCheckBox(kKeepHeightBox, o.preserve_vertical != 0);
        fw::DefineCheckBox(kKeepWidthBox, o.preserve_horizontal != 0);
      },
      ReadChangeWeightAnswer);
  if (answer != kOk) return false;
  *options = State().weight_answer;
  return true;
}

void RemoveOverlapRun(ObjRef view, bool whole) {
  RunGlyphCommands(view, kRemoveOverlapNumber, whole, false, MakeRemoveOverlap);
}

void CleanUpPathsRun(ObjRef view, bool whole) { RunGlyphCommands(view, kCleanUpPathsNumber, whole, true, MakeCleanUp); }

void InstallPathCommandMethods() {
  const ClassId v = kClassQKView;
  DefineMethod(v, kMsgDoRemoveOverlap, RemoveOverlapMethod);
  DefineMethod(v, kMsgDoSimplifyPaths, CleanUpMethod);
  DefineMethod(v, kMsgDoExpandStroke, ExpandStrokeMethod);
  DefineMethod(v, kMsgDoChangeWeight, ChangeWeightMethod);
  DefineMethod(v, kMsgDoDecompose, DecomposeMethod);
  const ClassId o = kClassOutlineView;
  DefineMethod(o, kMsgDoBringToFront, ArrangeMethod<kBringToFrontNumber>);
  DefineMethod(o, kMsgDoSendToBack, ArrangeMethod<kSendToBackNumber>);
  DefineMethod(o, kMsgDoBringForward, ArrangeMethod<kBringForwardNumber>);
  DefineMethod(o, kMsgDoSendBackward, ArrangeMethod<kSendBackwardNumber>);
}

void ResetPathCommands() { State() = PathCommandState{}; }

}  // namespace app::documents
