#include "app/tools/transform_dialog.h"

#include <span>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/perspective_setup.h"
#include "app/tools/tool_framework.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/dialog_types.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/transform_rows.h"

namespace app::tools {
namespace fw = ui::framework;
namespace {

constexpr int kPrefTransform = 53;
constexpr int16_t kTransformButton = 1, kCancel = 2, kCentrePopup = 5;
constexpr Fixed kWide = 8000 * kFixedOne, kAngle = 360 * kFixedOne;

// The items of row i (0 to 3), numbered from the row's base item r.
struct RowItems {
  int16_t r;
  int16_t Label() const { return r + 1; }
  int16_t Action() const { return r + 2; }
  int16_t Horizontal() const { return r + 3; }
  int16_t Vertical() const { return r + 4; }
  int16_t HorizontalLabel() const { return r + 5; }
  int16_t VerticalLabel() const { return r + 6; }
  int16_t Field(int k) const { return static_cast<int16_t>(r + 7 + k); }
  int16_t Suffix(int k) const { return static_cast<int16_t>(k == 0 ? r + 10 : k == 1 ? r + 12 : r + 18); }
  int16_t AngleLabel(int k) const { return static_cast<int16_t>(r + 15 + k); }
  int16_t DepthLabel() const { return r + 19; }
  int16_t DistanceLabel() const { return r + 21; }
  int16_t PointLabel() const { return r + 22; }
  int16_t PointPopup() const { return r + 23; }
};
RowItems Row(int i) { return RowItems{static_cast<int16_t>(fw::TransformRowItemBase(static_cast<int16_t>(i)))}; }
int16_t Spin(int i, int k) { return static_cast<int16_t>(300 + 3 * i + k); }
int16_t DistanceSuffix(int i) { return static_cast<int16_t>(400 + i); }

struct DialogState {
  TransformSettings settings;
  int last_perspective = -1;
};
DialogState& State() {
  static DialogState state;
  return state;
}

std::span<uint8_t> Record() {
  return {static_cast<uint8_t*>(GetPrefPtr(kPrefTransform)), static_cast<size_t>(kTransformSettingsSize)};
}

uint16_t ActionOf(int i) { return static_cast<uint16_t>(fw::GetDialogItemValue(Row(i).Action())); }

// The values an action shows in the row's fields, in the units the user types.
struct FieldValues {
  int count = 0;
  Fixed value[3] = {};
  Fixed min = -kWide, max = kWide;
  const char* suffix = "";
};

FieldValues ValuesOf(const TransformStep& s, uint16_t action, int row) {
  FieldValues v;
  switch (action) {
    case kTransformMove:
      v = {row < State().last_perspective ? 3 : 2, {s.move_x, s.move_y, s.move_depth}, -kWide, kWide, "em"};
      break;
    case kTransformRotate: v = {1, {s.rotate}, -kAngle, kAngle, "\xC2\xB0"}; break;
    case kTransformScale: v = {2, {s.scale_x, s.scale_y}, -kWide, kWide, "%"}; break;
    case kTransformScaleUniformly: v = {1, {s.scale_uniform}, -kWide, kWide, "%"}; break;
    case kTransformSkew: v = {2, {s.skew_horizontal, s.skew_vertical}, -kAngle, kAngle, "\xC2\xB0"}; break;
    case kTransformRotate3D: v = {3, {s.xy, s.xz, s.yz}, -kAngle, kAngle, "\xC2\xB0"}; break;
    case kTransformPerspective: {
      const Fixed em = GetInternalUnitsPerEm();
      v = {1, {FontToInternalUnits(s.distance)}, em / 8, em * 4, "em"};
      break;
    }
    default: break;
  }
  return v;
}

// `TransformStepShowFields`: the row's label and action stay; what its action uses shows.
void ShowRow(int i) {
  const RowItems r = Row(i);
  const uint16_t action = ActionOf(i);
  fw::ShowDialogItemRange(false, r.Horizontal(), r.PointPopup());
  fw::ShowDialogItem(DistanceSuffix(i), false);
  for (int k = 0; k < 3; ++k) fw::ShowDialogItem(Spin(i, k), false);
  if (action == kTransformFlip) {
    fw::ShowDialogItem(r.Horizontal(), true);
    fw::ShowDialogItem(r.Vertical(), true);
    return;
  }
  const FieldValues v = ValuesOf(State().settings.steps[i], action, i);
  for (int k = 0; k < v.count; ++k) {
    fw::SetFixedItemRange(r.Field(k), v.min, v.max);
    fw::SetDialogItemValue(r.Field(k), v.value[k]);
    fw::ShowDialogItem(r.Field(k), true);
    fw::ShowDialogItem(Spin(i, k), true);
    const int16_t suffix = action == kTransformPerspective ? DistanceSuffix(i) : r.Suffix(k);
    fw::SetDialogItemText(suffix, v.suffix);
    fw::ShowDialogItem(suffix, true);
  }
  const bool two_headed = action == kTransformMove || action == kTransformScale || action == kTransformSkew;
  fw::ShowDialogItem(r.HorizontalLabel(), two_headed);
  fw::ShowDialogItem(r.VerticalLabel(), two_headed);
  fw::ShowDialogItem(r.DepthLabel(), action == kTransformMove && v.count == 3);
  for (int k = 0; k < 3; ++k) fw::ShowDialogItem(r.AngleLabel(k), action == kTransformRotate3D);
  const bool perspective = action == kTransformPerspective;
  fw::ShowDialogItem(r.DistanceLabel(), perspective);
  fw::ShowDialogItem(r.PointLabel(), perspective);
  fw::ShowDialogItem(r.PointPopup(), perspective);
}

int LastPerspectiveRow() {
  int last = -1;
  for (int i = 0; i < kTransformSteps; ++i)
    if (ActionOf(i) == kTransformPerspective) last = i;
  return last;
}

// `TransformReadSteps`: the centre, each row's values for the action its fields show (the
// action last shown), then the action its popup holds now.
void ReadSteps() {
  TransformSettings& s = State().settings;
  s.centre = static_cast<uint16_t>(fw::GetDialogItemValue(kCentrePopup));
  for (int i = 0; i < kTransformSteps; ++i) {
    const RowItems r = Row(i);
    TransformStep& step = s.steps[i];
    const auto field = [&](int k) {
      int32_t value = 0;
      return fw::ReadDialogItemValue(r.Field(k), &value) ? static_cast<Fixed>(value)
                                                         : static_cast<Fixed>(fw::GetDialogItemValue(r.Field(k)));
    };
    switch (step.action) {
      case kTransformFlip:
        step.flip = static_cast<uint16_t>(fw::GetCheckBox(r.Horizontal()) ? r.Horizontal() : r.Vertical());
        break;
      case kTransformMove:
        step.move_x = field(0), step.move_y = field(1);
        step.move_depth = fw::DialogItemVisible(r.Field(2)) ? field(2) : step.move_depth;
        break;
      case kTransformRotate: step.rotate = field(0); break;
      case kTransformScale: step.scale_x = field(0), step.scale_y = field(1); break;
      case kTransformScaleUniformly: step.scale_uniform = field(0); break;
      case kTransformSkew: step.skew_horizontal = field(0), step.skew_vertical = field(1); break;
      case kTransformPerspective:
        step.distance = InternalToFontUnits(field(0));
        step.perspective_centre = static_cast<uint16_t>(fw::GetDialogItemValue(r.PointPopup()));
        break;
      case kTransformRotate3D: step.xy = field(0), step.xz = field(1), step.yz = field(2); break;
      default: break;
    }
    step.action = ActionOf(i);
  }
}

void EnableTransform() {
  bool any = false;
  for (int i = 0; i < kTransformSteps; ++i) any = any || ActionOf(i) != kTransformNothing;
  fw::EnableDialogItem(kTransformButton, any);
}

// `TransformDialogItemChanged`.
void ItemChanged(int16_t event, int16_t item) {
  if (event == fw::kEventOpened) {
    State().last_perspective = LastPerspectiveRow();
    for (int i = 0; i < kTransformSteps; ++i) ShowRow(i);
    EnableTransform();
    return;
  }
  if (event != fw::kEventHit) return;
  ReadSteps();
  for (int i = 0; i < kTransformSteps; ++i) {
    if (item != Row(i).Action()) continue;
    const int last = LastPerspectiveRow();
    const bool perspective_moved = last != State().last_perspective;
    State().last_perspective = last;
    ShowRow(i);
    if (perspective_moved)
      for (int j = 0; j < kTransformSteps; ++j)
        if (j != i && ActionOf(j) == kTransformMove) ShowRow(j);
    fw::FocusAndSelectItem(Row(i).Field(0));
  }
  EnableTransform();
}

bool ReadOnClose(fw::DialogRecord*) {
  ReadSteps();
  return true;
}

void DefineItems(const TransformSettings& s) {
  fw::DefinePopupList(kCentrePopup, kTransformCentreList, static_cast<int16_t>(s.centre));
  for (int i = 0; i < kTransformSteps; ++i) {
    const RowItems r = Row(i);
    const TransformStep& step = s.steps[i];
    fw::DefinePopupList(r.Action(), kTransformActionList, static_cast<int16_t>(step.action));
    const int16_t flip = step.flip == r.Vertical() ? r.Vertical() : r.Horizontal();
    fw::DefineRadioGroup(r.Horizontal(), r.Vertical(), flip);
    for (int k = 0; k < 3; ++k) {
      fw::DefineFixedField(r.Field(k), 0, -kWide, kWide, 2);
      fw::DefineSpinButtons(Spin(i, k), r.Field(k));
    }
    fw::DefinePopupList(r.PointPopup(), kTransformCentreList, static_cast<int16_t>(step.perspective_centre));
    for (int16_t label : {r.Suffix(0), r.Suffix(1), r.Suffix(2), DistanceSuffix(i)}) fw::DefineValueLabel(label);
    fw::SetItemsProcedure(ItemChanged, {r.Action(), r.Field(0), r.Field(1), Spin(i, 0), Spin(i, 1), r.Horizontal(),
                                        r.Vertical(), r.PointPopup()});
  }
}

// The First step of each tool's preset (with Alt, and without), and its Fourth.
struct ToolPreset {
  ClassId tool;
  TransformPreset plain;
  TransformPreset alt;
};
constexpr ToolPreset kToolPresets[] = {
    {kClassRotateTool, {kTransformRotate, kTransformNothing}, {kTransformRotate, kTransformNothing}},
    {kClassReflectTool, {kTransformFlip, kTransformNothing}, {kTransformFlip, kTransformNothing}},
    {kClassScaleTool, {kTransformScale, kTransformNothing}, {kTransformScaleUniformly, kTransformNothing}},
    {kClassShearTool, {kTransformSkew, kTransformNothing}, {kTransformSkew, kTransformNothing}},
    {kClassSelectTool, {kTransformMove, kTransformNothing}, {kTransformMove, kTransformPerspective}},
    {kClassRotate3DTool, {kTransformRotate3D, kTransformPerspective}, {kTransformRotate3D, kTransformPerspective}},
};

}  // namespace

TransformPreset TransformPresetFor(ClassId tool, uint32_t modifiers) {
  for (const ToolPreset& p : kToolPresets) {
    if (p.tool == tool) return (modifiers & kToolAlt) ? p.alt : p.plain;
  }
  return {kTransformNothing, kTransformNothing};
}

void TransformDialogPreset(ObjRef tool, uint32_t modifiers) {
  if (GetPrefPtr(kPrefTransform) != nullptr) {
    const TransformPreset preset = TransformPresetFor(ClassOf(tool), modifiers);
    TransformSettings s = ReadTransformSettings(Record());
    s.steps[0].action = preset.first;
    s.steps[1].action = kTransformNothing;
    s.steps[2].action = kTransformNothing;
    s.steps[3].action = preset.fourth;
    WriteTransformSettings(s, Record());
  }
  if (const ObjRef view = app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kKeyView))) {
    Send(view, kMsgDoTransform);
  }
}

void InstallTransformPresetMethods() {
  const Method preset = [](uint32_t self, MessageArgs) -> intptr_t {
    TransformDialogPreset(self, CurrentModifiers());
    return 0;
  };
  DefineMethod(kClassSelectTool, kMsgToolEditParms, preset);
  DefineMethod(kClassXformTool, kMsgToolEditParms, preset);
}

bool RunTransformDialog(TransformSettings* out) {
  if (GetPrefPtr(kPrefTransform) == nullptr) return false;
  const TransformSettings opened = ReadTransformSettings(Record());
  TransformSettings s = opened;
  if (GetPref(kPrefRememberValues) == 0) {
    const uint16_t first = s.steps[0].action;
    s = DefaultTransformSettings();
    s.steps[0].action = first;
  }
  State() = DialogState{s, -1};
  fw::BeginDialog(kTransformButton, kCancel, 0, 0);
  int16_t answer = kCancel;
  WithCleanupOnFailure(
      [&] {
        DefineItems(s);
        answer = fw::RunModalDialog(kTransformDialog, ReadOnClose);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  if (answer != kTransformButton) {
    WriteTransformSettings(opened, Record());
    return false;
  }
  WriteTransformSettings(State().settings, Record());
  if (out != nullptr) *out = State().settings;
  return true;
}

}  // namespace app::tools
