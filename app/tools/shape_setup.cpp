/*
 * Runs the two modal dialogs that edit the rounded rectangle's corner radius and the arc tool's
 * kind. Each entry point seeds its items from the stored preference and hands RunModalDialog a
 * reader that copies the answer into a function-local static, which is used after teardown only
 * when the dialog ended with OK. While the radius dialog is up, its field, slider and preview meet
 * in the dialog radius of ToolsState, and the working radius stays as it was until OK.
 */
#include "app/tools/shape_setup.h"

#include <algorithm>

#include "app/tools/button_pictures.h"
#include "app/tools/shape_tools.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/gdi.h"

namespace app::tools {
namespace fw = ui::framework;
namespace {

constexpr int16_t kShapeOk = 1, kShapeCancel = 2;
constexpr int16_t kFirstArcRadio = 1005, kLastArcRadio = 1010;
// The radio buttons' pictures are the bitmaps 300 to 305, one per button, 14 pixels wide.
constexpr int16_t kArcBitmapOffset = 705;
constexpr int kArcImageWidth = 14;
// Has to equal kArcTypeOffset in shape_tools.cpp, since ArcTypeSync writes the field that the
// arc's drag methods read.
constexpr int32_t kSetupArcTypeOffset = 56;
constexpr Fixed kFieldMax = static_cast<Fixed>(kRCRectSliderMax) << 16;

// ----- dialog 190 -------------------------------------------------------------------------

int16_t RoundedWhole(Fixed v) { return static_cast<int16_t>((v + 0x8000) >> 16); }

// The working radius is passed back as it stands, so an edit moves only the dialog radius, which
// is the one the preview reads.
void RCRectItemChanged(int16_t event, int16_t item) {
  if (event != fw::kEventHit) return;
  if (item == kRCRectSlider) {
    const Fixed radius = static_cast<Fixed>(fw::GetDialogItemValue(kRCRectSlider)) << 16;
    SetRCRectRadii(RCRectWorkingRadius(), radius);
    fw::SetDialogItemValue(kRCRectField, radius);
    fw::SelectAllItemText(kRCRectField);
  } else if (item == kRCRectField) {
    // The field is read unchecked and may lie outside its limits, so it is clamped to 0 to 300
    // units first. The slider takes whole units: 12.5 moves it to 13, while the radius itself
    // keeps 12.5.
    const Fixed radius = std::clamp(fw::ReadDialogItemUnchecked(kRCRectField), 0, kFieldMax);
    SetRCRectRadii(RCRectWorkingRadius(), radius);
    fw::SetDialogItemValue(kRCRectSlider, RoundedWhole(radius));
  }
  fw::RedrawDialogItem(kRCRectPreview);
}

// The preview: a white box framed in the dialog face's beige, and inside it a black rounded
// rectangle whose corners follow the dialog's radius, a quarter of it in pixels.
void RCRectPreviewDraw(const DRAWITEMSTRUCT* draw) {
  if (draw == nullptr || draw->CtlID != static_cast<UINT>(kRCRectPreview)) return;
  HDC dc = draw->hDC;
  const RECT r = draw->rcItem;
  PaintPreviewFrame(dc, r, [&] {
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // Both steps drop fractions: a radius of 50.9 becomes 50 and then 12 pixels.
    const int w = (RCRectDialogRadius() >> 16) / 4;
    RoundRect(dc, r.left + 7, r.top + 21, r.right - 7, r.bottom - 21, w, w);
  });
}

struct RadiusChoice {
  Fixed radius = 0;
};
RadiusChoice& ChosenRadius() {
  static RadiusChoice choice;
  return choice;
}

bool ReadRadius(fw::DialogRecord*) {
  int32_t radius = 0;
  // A field that does not read answers false and leaves the earlier choice in place.
  if (!fw::ReadDialogItemValue(kRCRectField, &radius)) return false;
  ChosenRadius().radius = radius;
  return true;
}

// ----- dialog 410 -------------------------------------------------------------------------

// The radio group's procedure gives each of its buttons its picture at set-up and frees the
// pictures at tear-down.
void ArcDialogItemProc(int16_t event, int16_t) {
  // The procedure is set on the group's first item alone, so it walks the six buttons itself: 1005
  // takes bitmap 300 and 1010 takes 305.
  for (int16_t item = kFirstArcRadio; item <= kLastArcRadio; ++item) {
    if (event == fw::kEventOpened) {
      LoadButtonPicture(item, static_cast<uint16_t>(item - kArcBitmapOffset), kArcImageWidth);
    } else if (event == fw::kEventClosing) {
      FreeButtonPicture(item);
    }
  }
}

int16_t& ChosenArcItem() {
  static int16_t item = kFirstArcRadio;
  return item;
}

bool ReadArcItem(fw::DialogRecord*) {
  ChosenArcItem() = static_cast<int16_t>(fw::GetDialogItemValue(kFirstArcRadio));
  return true;
}

}  // namespace

bool RCRectEditParms() {
  if (GetPref(kPrefRememberValues) == 0) StoreCornerRadius(0);
  // Has to follow the reset above, so that the slider and the preview start from the same value as
  // the field.
  RCRectRadiusSync(false);
  fw::BeginDialog(kShapeOk, kShapeCancel, 0, 0);
  int16_t answer = kShapeCancel;
  WithCleanupOnFailure(
      [&] {
        fw::SetDialogDrawProc(RCRectPreviewDraw);
        fw::DefineStaticItem(kRCRectPreview);
        fw::DefineStaticItem(4);
        fw::DefineStaticItem(5);
        fw::DefineFixedField(kRCRectField, StoredCornerRadius(), 0, kFieldMax, 2);
        fw::DefineSpinButtons(kRCRectArrows, kRCRectField);
        fw::DefineSlider(kRCRectSlider, RoundedWhole(RCRectDialogRadius()), 0, kRCRectSliderMax, kRCRectSliderPage);
        fw::SetItemsProcedure(RCRectItemChanged, {kRCRectField, kRCRectSlider});
        answer = fw::RunModalDialog(kRCRectSetupDialog, ReadRadius);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  if (answer != kShapeOk) return false;
  // RCRectRadiusSync(true) stores the working radius, so the choice has to be put there first.
  SetRCRectRadii(ChosenRadius().radius, ChosenRadius().radius);
  RCRectRadiusSync(true);
  return true;
}

void ArcTypeSync(ObjRef tool, uint32_t type) {
  // NewTool's 48-byte record has no type field until a drag has grown it to 60 bytes. Skipping
  // such a tool loses nothing, because ArcBeginMethod loads the type from the preference anyway.
  if (tool != kNullObject && HandleSize(tool) >= kSetupArcTypeOffset + 4) {
    StoreInstanceI32(tool, kSetupArcTypeOffset, static_cast<int32_t>(type));
  }
}

bool ArcEditParms(ObjRef tool) {
  if (GetPref(kPrefRememberValues) == 0) StoreArcType(0);
  fw::BeginDialog(kShapeOk, kShapeCancel, 0, 0);
  int16_t answer = kShapeCancel;
  WithCleanupOnFailure(
      [&] {
        fw::DefineRadioGroup(kFirstArcRadio, kLastArcRadio, ArcRadioItemFromType(StoredArcType()));
        fw::SetItemsProcedure(ArcDialogItemProc, {kFirstArcRadio});
        HearItemsClosing({kFirstArcRadio});
        answer = fw::RunModalDialog(kArcSetupDialog, ReadArcItem);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  if (answer != kShapeOk) return false;
  const uint32_t type = ArcTypeFromRadioItem(ChosenArcItem());
  StoreArcType(type);
  ArcTypeSync(tool, type);
  return true;
}

}  // namespace app::tools
