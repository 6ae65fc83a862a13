/*
 * Runs the setup dialog on one shared set of working values. NGonEditParms loads them from the
 * preference record, defines the items and runs the modal loop; NGonItemProc writes each change
 * into them, keeps field, sliders and layout in step and has the preview redrawn from them.
 * ReadSettings, given to the modal loop, takes the values from the controls again, and the record
 * receives them only after an OK.
 */
#include "app/tools/ngon_setup.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/tools/button_pictures.h"
#include "app/tools/ngon_tool.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace app::tools {
namespace fw = ui::framework;
namespace {

constexpr int16_t kOk = 1, kCancel = 2, kCountArrows = 20, kSeparator = 18;
constexpr int16_t kSidesLabel = 12, kPointsLabel = 21, kAcuteLabel = 16, kObtuseLabel = 17, kDepthLabel = 19;
constexpr int16_t kCountMin = 3, kCountMax = 100, kSliderPage = 10;
constexpr Fixed kHundred = 100 << 16;

// The star's items take this many more pixels of height than the polygon's; the dialog's
// resource is laid out for a star.
constexpr int kStarExtraHeight = 267 - 215;

int16_t DepthPercent(Fixed ratio) { return FixedRound(FixedMultiply(kHundred, ratio)); }

// The layout the open dialog has now, kept apart from the working values so that ShowShape resizes
// only on a real change. NGonEditParms sets it to true before each run, matching the layout the
// dialog starts with.
bool& StarShown() {
  static bool shown = true;
  return shown;
}

// Shows the star's items or the polygon's, and grows or shrinks the dialog by the star's
// rows, the separator and the buttons keeping to the bottom edge.
void ShowShape(bool star) {
  ShowNGonStarItems(star);
  // Choosing the same shape twice must stop here, or the dialog would grow or shrink by another 52
  // pixels.
  if (star == StarShown()) return;
  const int dy = star ? kStarExtraHeight : -kStarExtraHeight;
  fw::GrowDialogBy(0, dy);
  for (const int16_t item : {kSeparator, kOk, kCancel}) fw::MoveDialogItemBy(item, 0, dy);
  StarShown() = star;
}

void NGonItemProc(int16_t event, int16_t item) {
  NGonSettings& s = NGonWorkingValues();
  if (event == fw::kEventOpened) {
    // Only one item answers the opening, so the layout is adjusted once.
    if (item == kNGonPolygon) ShowShape(s.star);
    return;
  }
  if (event != fw::kEventHit) return;
  switch (item) {
    case kNGonPolygon:
    case kNGonStar:
      s.star = fw::GetDialogItemValue(kNGonPolygon) == kNGonStar;
      ShowShape(s.star);
      break;
    case kNGonCount:
      // The field may hold a half-typed number: a 1 on the way to 12 counts as 3 for the slider
      // and preview, while the field's own text is left alone.
      s.count = static_cast<int16_t>(std::clamp<int32_t>(fw::ReadDialogItemUnchecked(kNGonCount), kCountMin, kCountMax));
      fw::SetDialogItemValue(kNGonCountSlider, s.count);
      RefreshNGonDepth();
      break;
    case kNGonCountSlider:
      s.count = static_cast<int16_t>(fw::GetDialogItemValue(kNGonCountSlider));
      fw::SetDialogItemValue(kNGonCount, s.count);
      fw::SelectAllItemText(kNGonCount);
      RefreshNGonDepth();
      break;
    case kNGonAutomatic:
    case kNGonManual:
      s.automatic = fw::GetDialogItemValue(kNGonAutomatic) == kNGonAutomatic;
      RefreshNGonDepth();
      break;
    case kNGonDepth:
      // Multiplying before dividing keeps the fraction: 35 percent becomes 2293760 / 100 = 22937,
      // which DepthPercent rounds back to 35.
      s.inner_ratio = fw::GetDialogItemValue(kNGonDepth) * 65536 / 100;
      s.automatic = false;
      fw::SetRadioGroup(kNGonAutomatic, kNGonManual);
      break;
    default: break;
  }
  fw::EnableDialogItem(kNGonDepth, !s.automatic);
  fw::RedrawDialogItem(kNGonPreview);
}

void NGonPreviewDraw(const DRAWITEMSTRUCT* draw) {
  if (draw == nullptr || draw->CtlID != static_cast<UINT>(kNGonPreview)) return;
  DrawNGonPreviewInto(draw->hDC, draw->rcItem);
}

bool ReadSettings(fw::DialogRecord*) {
  int32_t count = 0;
  // Read before anything is stored, so a refused count leaves the working values untouched.
  if (!fw::ReadDialogItemValue(kNGonCount, &count)) return false;
  NGonSettings& s = NGonWorkingValues();
  s.star = fw::GetDialogItemValue(kNGonPolygon) == kNGonStar;
  s.count = static_cast<int16_t>(count);
  s.automatic = fw::GetDialogItemValue(kNGonAutomatic) == kNGonAutomatic;
  s.inner_ratio = fw::GetDialogItemValue(kNGonDepth) * 65536 / 100;
  return true;
}

}  // namespace

bool NGonEditParms() {
  uint8_t* record = static_cast<uint8_t*>(GetPrefPtr(kPrefMultigon));
  std::array<uint8_t, kMultigonRecordSize> scratch{};
  // Without a preference record the dialog edits a local one that lasts only for this call. Unless
  // the defaults are written over it, its zeros load as a star with count 0, raised to 3 below.
  if (record == nullptr) record = scratch.data();
  if (GetPref(kPrefRememberValues) == 0) NGonDefaults(record);
  NGonSettings& s = NGonWorkingValues();
  NGonSettingsSync(record, s, false);
  s.count = std::clamp<int16_t>(s.count, kCountMin, kCountMax);
  if (s.star) s.inner_ratio = StarInnerRatio(s.automatic, s.inner_ratio, s.count);
  StarShown() = true;
  fw::BeginDialog(kOk, kCancel, 0, 0);
  // Starting from Cancel means that only an explicit OK reaches the store at the end.
  int16_t answer = kCancel;
  WithCleanupOnFailure(
      [&] {
        fw::SetDialogDrawProc(NGonPreviewDraw);
        fw::DefineStaticItem(kNGonPreview);
        fw::DefineStaticItem(kSeparator);
        fw::DefineRadioGroup(kNGonPolygon, kNGonStar, s.star ? kNGonStar : kNGonPolygon);
        fw::DefineIntegerField(kNGonCount, s.count, kCountMin, kCountMax);
        fw::DefineSpinButtons(kCountArrows, kNGonCount);
        fw::DefineSlider(kNGonCountSlider, s.count, kCountMin, kCountMax, kSliderPage);
        fw::DefineRadioGroup(kNGonAutomatic, kNGonManual, s.automatic ? kNGonAutomatic : kNGonManual);
        fw::DefineSlider(kNGonDepth, DepthPercent(s.inner_ratio), 0, 100, kSliderPage);
        fw::SetItemsProcedure(NGonItemProc, {kNGonPolygon, kNGonCount, kNGonCountSlider, kNGonAutomatic, kNGonDepth});
        answer = fw::RunModalDialog(kNGonSetupDialog, ReadSettings);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  if (answer != kOk) return false;
  NGonSettingsSync(record, s, true);
  return true;
}

// The draw procedure receives only a DRAWITEMSTRUCT, so it reaches the values through this shared
// instance; two dialogs at once would edit the same ones.
NGonSettings& NGonWorkingValues() {
  static NGonSettings settings;
  return settings;
}

void RefreshNGonDepth() {
  NGonSettings& s = NGonWorkingValues();
  // A manual ratio passes through, only clamped to 0 .. 1; an automatic one follows the count, so
  // this has to run after each change of the count.
  s.inner_ratio = StarInnerRatio(s.automatic, s.inner_ratio, s.count);
  fw::SetDialogItemValue(kNGonDepth, DepthPercent(s.inner_ratio));
}

void ShowNGonStarItems(bool star) {
  for (const int16_t item : {kNGonAutomatic, kNGonManual, kNGonDepth, kAcuteLabel, kObtuseLabel, kDepthLabel, kPointsLabel}) {
    fw::ShowDialogItem(item, star);
  }
  fw::ShowDialogItem(kSidesLabel, !star);
}

std::vector<POINT> NGonPreviewPoints(const RECT& item, const NGonSettings& s) {
  const int cx = (item.left + item.right) / 2, cy = (item.top + item.bottom) / 2;
  const int outer = static_cast<int>((item.right - item.left) / 2.3);
  // An integer times a 16.16 ratio is already 16.16, so no FixedMultiply is needed: radius 43 ×
  // 22938 rounds to 15.
  const int inner = FixedRound(outer * s.inner_ratio);
  const int count = std::clamp<int>(s.count, kCountMin, kCountMax);
  const int k = s.star ? 2 * count : count;
  const Fixed step = (360 << 16) / k;
  // A square steps by 90 degrees and starts at 45, which puts its sides level and upright.
  Fixed angle = (!s.star && k % 2 == 0) ? step / 2 : 0;
  std::vector<POINT> points;
  // Runs to k inclusive to close the outline. The truncated step leaves the last angle less than k
  // / 65536 degrees short of a full turn, at most about 0.003.
  for (int i = 0; i <= k; ++i, angle += step) {
    const int radius = s.star && (i & 1) ? inner : outer;
    points.push_back({cx + FixedRound(radius * FixedSinDeg(angle)), cy - FixedRound(radius * FixedCosDeg(angle))});
  }
  return points;
}

void PaintNGonPreview(HDC dc, const RECT& item, const NGonSettings& s) {
  const std::vector<POINT> points = NGonPreviewPoints(item, s);
  const RECT frame{item.left + 1, item.top + 1, item.right - 1, item.bottom - 1};
  PaintPreviewFrame(dc, frame, [&] {
    if (graphics::GGetGlobal() != 0 && fw::GdiplusRunning()) {
      for (size_t i = 1; i < points.size(); ++i) {
        fw::DrawOpaqueLineGdiplus(dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, RGB(0, 0, 0), 1, false);
      }
      return;
    }
    Polyline(dc, points.data(), static_cast<int>(points.size()));
  });
}

void DrawNGonPreviewInto(HDC dc, const RECT& item) {
  const int width = item.right - item.left, height = item.bottom - item.top;
  if (width <= 0 || height <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  // Made compatible with the target, not with the new memory context, which starts out with a
  // one-pixel monochrome bitmap and would yield a monochrome picture.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
  PaintNGonPreview(memory, RECT{0, 0, width, height}, NGonWorkingValues());
  BitBlt(dc, item.left, item.top, width, height, memory, 0, 0, SRCCOPY);
  // A bitmap must not be deleted while it is selected into a context, so the old one goes back
  // first.
  SelectObject(memory, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace app::tools
