#include "app/shell/preferences_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/preferences/preferences.h"
#include "app/shell/app_commands.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/autosave.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/commdlg.h"
#include "winapi/controls/edit.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace app::shell {
namespace fw = ui::framework;
namespace pf = app::preferences;
using namespace prefs_item;
namespace {

// Fields of the general block beyond those the preference store names.
constexpr int32_t kCjkField = 16, kSoundsField = 17, kSmoothField = 18, kMovePalettesField = 19,
                  kFitGlyphsField = 20, kRememberPositionsField = 21, kRememberValuesField = 22,
                  kAdobeStandardField = 23, kPreviewBorderField = 24, kDsigField = 26, kHidePasswordField = 27,
                  kTimeStampField = 28, kAutosaveField = 29;
constexpr int16_t kPointEntryList = 77, kViewByList = 85;
constexpr int16_t kPages[] = {200, 201, 202, 203, 204, 205};
constexpr Fixed kTenth = 0x1999, kThousand = 1000 << 16;

// The point display flags of the six check boxes of page 4.
struct PointBox {
  int16_t item;
  uint16_t bit;
};
constexpr PointBox kPointBoxes[] = {{kLargerPoints, 0x0001}, {kBcpLines, 0x0002},     {kFirstPoint, 0x0008},
                                    {kOpenEnds, 0x0400},     {kOverlapping, 0x0800}, {kWhileDragging, 0x0004}};
constexpr uint16_t kLabelBits = 0x70, kCoordBits = 0x380;

// Check boxes that are one byte of the block each.
struct ByteBox {
  int16_t item;
  int32_t field;
};
constexpr ByteBox kByteBoxes[] = {
    {kCjk, kCjkField},           {kSounds, kSoundsField},          {kAutosave, kAutosaveField},
    {kSmooth, kSmoothField},     {kPreviewBorder, kPreviewBorderField}, {kFitGlyphs, kFitGlyphsField},
    {kMovePalettes, kMovePalettesField}, {kRememberPositions, kRememberPositionsField},
    {kRememberValues, kRememberValuesField}, {kDsig, kDsigField},   {kHidePassword, kHidePasswordField},
    {kTimeStamp, kTimeStampField}};

int32_t Load32(GeneralBlock b, int32_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
int16_t Load16(GeneralBlock b, int32_t at) {
  int16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}
void Store32(GeneralBlock b, int32_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Store16(GeneralBlock b, int32_t at, int32_t v) {
  const int16_t s = static_cast<int16_t>(v);
  std::memcpy(b.data() + at, &s, 2);
}
const char* Text(GeneralBlock b, int32_t at) { return reinterpret_cast<const char*>(b.data() + at); }
void StoreText(GeneralBlock b, int32_t at, const std::string& text) {
  const std::size_t n = std::min(text.size(), pf::kTextSize - 1);
  std::memset(b.data() + at, 0, pf::kTextSize);
  std::memcpy(b.data() + at, text.data(), n);
}

struct DialogState {
  uint8_t* block = nullptr;  // the working copy the open dialog edits
};
DialogState& PreferencesDialog() {
  static DialogState state;
  return state;
}
GeneralBlock Working() {
  return GeneralBlock(PreferencesDialog().block, kGeneralBlockSize);
}

// The control's own state: item records catch up with their controls only when read back.
bool Checked(int16_t item) { return fw::GetCheckBox(item) == BST_CHECKED; }
// After the dialog has closed: the values read back into the item records.
bool Kept(int16_t item) { return fw::GetDialogItemValue(item) != 0; }

void ShowPageDefaults(int page, GeneralBlock b) {
  const auto box = [&](int16_t item, int32_t field) { fw::SetDialogItemValue(item, b[field]); };
  switch (page) {
    case 1:
      for (int16_t item : {kCjk, kSounds, kAutosave}) {
        for (const ByteBox& f : kByteBoxes)
          if (f.item == item) box(item, f.field);
      }
      fw::SetDialogItemValue(kUndoSteps, Load16(b, pf::kUndoDepth));
      fw::SetDialogItemValue(kAutosaveMinutes, Load32(b, pf::kAutosaveMinutes));
      break;
    case 2:
      fw::SetDialogItemValue(kAdobeStandard, b[kAdobeStandardField] ? kPlatformEncoding : kAdobeStandard);
      fw::SetDialogItemValue(kStrictSpacing, kStrictSpacing + Load16(b, pf::kLineSpacing));
      break;
    case 3:
      box(kSmooth, kSmoothField);
      fw::SetDialogItemValue(kNudge, Load32(b, pf::kNudgeDistance));
      fw::SetDialogItemValue(kGrid, Load32(b, pf::kGridSpacing));
      fw::SetDialogItemValue(kSnapDistance, Load16(b, pf::kSnapDistance));
      fw::SetDialogItemValue(kSnapClosest, kSnapClosest + Load16(b, pf::kSnapToAllPoints));
      fw::SetDialogItemValue(kClickNothing, kClickNothing + Load16(b, pf::kPathClick));
      break;
    case 4: {
      const uint16_t flags = static_cast<uint16_t>(Load16(b, pf::kPointDisplay));
      for (const PointBox& p : kPointBoxes) fw::SetDialogItemValue(p.item, (flags & p.bit) != 0);
      box(kPreviewBorder, kPreviewBorderField);
      fw::SetDialogItemValue(kLabelPopup, LabelPopupFromFlags(flags));
      fw::SetDialogItemValue(kCoordinatePopup, CoordPopupFromFlags(flags));
      break;
    }
    case 5:
      for (int16_t item : {kFitGlyphs, kMovePalettes, kRememberPositions, kRememberValues}) {
        for (const ByteBox& f : kByteBoxes)
          if (f.item == item) box(item, f.field);
      }
      fw::SetDialogItemValue(kViewBy, Load32(b, pf::kTitleForm) + 1);
      break;
    case 6:
      box(kDsig, kDsigField);
      fw::SetDialogItemText(kCertificate, Text(b, pf::kCertificatePath));
      fw::SetDialogItemText(kKey, Text(b, pf::kPrivateKeyPath));
      fw::SetDialogItemValue(kAskEveryTime, b[pf::kAskPassword] ? kAskEveryTime : kUsePassword);
      fw::SetDialogItemText(kPassword, Text(b, pf::kKeyPassword));
      box(kHidePassword, kHidePasswordField);
      box(kTimeStamp, kTimeStampField);
      break;
    default: break;
  }
}

void ChooseInto(int16_t field, const char* filter) {
  const FileRef file = ChooseSigningFile(filter);
  if (file != nullptr) fw::SetDialogItemText(field, MFileGetPathname(*file));
}

void ShowPageItems(int page) {
  fw::ShowDialogItemRange(page == 3, 22, 41);
  fw::ShowDialogItemRange(page == 5, 69, 76);
  if (page == 4) {
    fw::ShowDialogItemRange(true, 42, 55);
    fw::ShowDialogItemRange(true, 65, 68);
    fw::RedrawDialogItem(kPreview);
  } else {
    fw::ShowDialogItemRange(false, 42, 68);
  }
}

void UpdateSigningItems() {
  const bool dsig = Checked(kDsig);
  fw::EnableDialogItemRange(dsig, 111, 121);
  if (!dsig) {
    fw::SetDialogItemText(kPassword, "");
    return;
  }
  const bool use_password = Checked(kUsePassword);
  fw::EnableDialogItem(kPassword, use_password);
  fw::EnableDialogItem(kHidePassword, use_password);
}

void ReadPointFlags(GeneralBlock b) {
  uint16_t flags = LabelBitsFromPopup(fw::GetDialogItemValue(kLabelPopup)) |
                   CoordBitsFromPopup(fw::GetDialogItemValue(kCoordinatePopup));
  for (const PointBox& p : kPointBoxes)
    if (Kept(p.item)) flags |= p.bit;
  Store16(b, pf::kPointDisplay, flags);
}

}  // namespace

uint16_t LabelBitsFromPopup(int entry) {
  switch (entry) {
    case 1: return 0x70;
    case 4: return 0x20;
    case 5: return 0x40;
    case 6: return 0x60;
    default: return 0;
  }
}

uint16_t CoordBitsFromPopup(int entry) {
  switch (entry) {
    case 1: return 0x380;
    case 4: return 0x100;
    case 5: return 0x200;
    case 6: return 0x300;
    default: return 0;
  }
}

namespace {
// Entry of a popup from the three bits (all, selected points, BCPs) of its kind.
int PopupFromBits(uint16_t flags, uint16_t all, uint16_t selected, uint16_t bcps) {
  const bool s = (flags & selected) != 0, c = (flags & bcps) != 0;
  if ((flags & all) && s && c) return 1;
  if (s && c) return 6;
  if (s) return 4;
  if (c) return 5;
  return 2;
}
}  // namespace

int LabelPopupFromFlags(uint16_t flags) { return PopupFromBits(flags, 0x10, 0x20, 0x40); }
int CoordPopupFromFlags(uint16_t flags) { return PopupFromBits(flags, 0x80, 0x100, 0x200); }

void GeneralPrefsPageDefaults(int page, GeneralBlock b, bool update_dialog) {
  switch (page) {
    case 1:
      b[kCjkField] = 0;
      Store16(b, pf::kUndoDepth, 100);
      b[kSoundsField] = 0;
      b[kAutosaveField] = 1;
      Store32(b, pf::kAutosaveMinutes, 10);
      break;
    case 2:
      b[kAdobeStandardField] = 1;
      Store16(b, pf::kLineSpacing, 0);
      break;
    case 3:
      b[kSmoothField] = 1;
      Store32(b, pf::kNudgeDistance, 10 << 16);
      Store32(b, pf::kGridSpacing, 1 << 16);
      Store16(b, pf::kSnapDistance, 4);
      Store16(b, pf::kSnapToAllPoints, 0);
      Store16(b, pf::kPathClick, 2);
      break;
    case 4:
      Store16(b, pf::kPointDisplay, 0x080E);
      b[kPreviewBorderField] = 1;
      break;
    case 5:
      b[kFitGlyphsField] = b[kMovePalettesField] = b[kRememberPositionsField] = b[kRememberValuesField] = 1;
      Store32(b, pf::kLabelMode, 2);
      Store32(b, pf::kTitleForm, 0);
      break;
    case 6:
      b[kDsigField] = 0;
      StoreText(b, pf::kCertificatePath, "");
      StoreText(b, pf::kPrivateKeyPath, "");
      b[pf::kAskPassword] = 1;
      StoreText(b, pf::kKeyPassword, "");
      b[kHidePasswordField] = 1;
      b[kTimeStampField] = 0;
      break;
    default: return;
  }
  if (update_dialog) ShowPageDefaults(page, b);
}

void GeneralPrefsDefaults(GeneralBlock b) {
  Store16(b, pf::kDialogPage, 1);
  for (int page = 1; page <= 6; ++page) GeneralPrefsPageDefaults(page, b, false);
}

void PrefsDialog(GeneralBlock b) {
  fw::BeginDialog(kOk, kCancel, 0, 0);
  fw::SetDialogDrawProc(PrefsDrawItem);
  fw::DefineButton(kRestoreDefaults);
  fw::DefineTabControl(kTabs, std::clamp<int16_t>(Load16(b, pf::kDialogPage), 1, 6), "PrefsTabControl", kPages, 6);
  for (const ByteBox& f : kByteBoxes) fw::DefineCheckBox(f.item, b[f.field] != 0);
  fw::DefineIntegerField(kUndoSteps, Load16(b, pf::kUndoDepth), 1, 256);
  fw::DefineSpinButtons(94, kUndoSteps);
  fw::DefineIntegerField(kAutosaveMinutes, Load32(b, pf::kAutosaveMinutes), 1, 1000);
  fw::DefineSpinButtons(kAutosaveSpin, kAutosaveMinutes);
  fw::DefineRadioGroup(kStrictSpacing, kCjkEm,
                       static_cast<int16_t>(kStrictSpacing + std::clamp<int16_t>(Load16(b, pf::kLineSpacing), 0, 2)));
  fw::DefineRadioGroup(kAdobeStandard, kPlatformEncoding, b[kAdobeStandardField] ? kPlatformEncoding : kAdobeStandard);
  fw::DefineFixedField(kNudge, Load32(b, pf::kNudgeDistance), kTenth, kThousand, 2);
  fw::DefineSpinButtons(91, kNudge);
  fw::DefineFixedField(kGrid, Load32(b, pf::kGridSpacing), kTenth, kThousand, 2);
  fw::DefineSpinButtons(92, kGrid);
  fw::DefineIntegerField(kSnapDistance, Load16(b, pf::kSnapDistance), 1, 50);
  fw::DefineSpinButtons(93, kSnapDistance);
  fw::DefineRadioGroup(kSnapClosest, kSnapAll, Load16(b, pf::kSnapToAllPoints) ? kSnapAll : kSnapClosest);
  fw::DefineRadioGroup(kClickNothing, kClickEdit,
                       static_cast<int16_t>(kClickNothing + std::clamp<int16_t>(Load16(b, pf::kPathClick), 0, 2)));
  const uint16_t flags = static_cast<uint16_t>(Load16(b, pf::kPointDisplay));
  for (const PointBox& p : kPointBoxes) fw::DefineCheckBox(p.item, (flags & p.bit) != 0);
  fw::DefinePopupList(kLabelPopup, kPointEntryList, static_cast<int16_t>(LabelPopupFromFlags(flags)));
  fw::DefinePopupList(kCoordinatePopup, kPointEntryList, static_cast<int16_t>(CoordPopupFromFlags(flags)));
  fw::DefinePopupList(kViewBy, kViewByList, static_cast<int16_t>(std::clamp(Load32(b, pf::kTitleForm), 0, 2) + 1));
  fw::DefineTextItemMaxLen(kCertificate, Text(b, pf::kCertificatePath), pf::kTextSize - 1);
  fw::DefineTextItemMaxLen(kKey, Text(b, pf::kPrivateKeyPath), pf::kTextSize - 1);
  fw::DefineRadioGroup(kAskEveryTime, kUsePassword, b[pf::kAskPassword] ? kAskEveryTime : kUsePassword);
  fw::DefineTextItemMaxLen(kPassword, Text(b, pf::kKeyPassword), pf::kTextSize - 1);
  fw::DefineButton(kBrowseCertificate);
  fw::DefineButton(kBrowseKey);
  for (int16_t label : {7, 11, 22, 24, 25, 27, 28, 30, 49, 51, 76, 111, 114}) fw::DefineValueLabel(label);
  fw::DefineStaticItem(kPreview);
  for (int16_t item = 54; item <= 68; ++item) fw::DefineStaticItem(item);
  fw::SetItemsProcedure(PrefsItemChanged, {kCjk, kAutosave, kAutosaveMinutes, kPreview, kDsig, kBrowseCertificate,
                                           kBrowseKey, kAskEveryTime, kUsePassword, kHidePassword, kTimeStamp,
                                           kRestoreDefaults, kTabs, kUndoSteps, kBcpLines, kFirstPoint, kOpenEnds,
                                           kLargerPoints, kLabelPopup, kCoordinatePopup, kOverlapping});
}

void PrefsItemChanged(int16_t event, int16_t item) {
  if (event == fw::kEventOpened && item == kHidePassword) {
    SetPasswordHidden(fw::DialogItemWindow(kPassword), Checked(kHidePassword));
  }
  if (event == fw::kEventOpened && item != kTabs) return;
  if (event != fw::kEventOpened && event != fw::kEventHit) return;
  const int16_t focused = fw::FocusedDialogItem();
  const int page = fw::GetDialogItemValue(kTabs);
  if (event == fw::kEventHit && item == kRestoreDefaults && PreferencesDialog().block != nullptr) {
    GeneralPrefsPageDefaults(page, Working(), true);
  }
  ShowPageItems(page);
  if (page == 1) {
    const bool autosave = Checked(kAutosave);
    fw::EnableDialogItem(kAutosaveMinutes, autosave);
    fw::EnableDialogItem(kAutosaveSpin, autosave);
  }
  if (page == 2) {
    if (Checked(kCjk)) {
      fw::ShowDialogItem(kCjkEm, true);
    } else {
      if (Checked(kCjkEm)) fw::SetDialogItemValue(kStrictSpacing, kStrictSpacing);
      fw::ShowDialogItem(kCjkEm, false);
    }
  }
  if (event == fw::kEventHit && item == kCjk && !Checked(kCjk) && Checked(kCjkEm)) {
    fw::SetDialogItemValue(kStrictSpacing, kStrictSpacing);
  }
  if (page == 6) {
    UpdateSigningItems();
    if (event == fw::kEventHit && item == kBrowseCertificate)
      ChooseInto(kCertificate, "Certificate Files(*.spc;*.cer)|*.spc;*.cer|All Files (*.*)|*.*|");
    if (event == fw::kEventHit && item == kBrowseKey)
      ChooseInto(kKey, "Private Key Files(*.pvk)|*.pvk|All Files (*.*)|*.*|");
    if (event == fw::kEventHit && item == kHidePassword)
      SetPasswordHidden(fw::DialogItemWindow(kPassword), Checked(kHidePassword));
  }
  if (fw::FocusedDialogItem() != focused) fw::SelectFocusedItemText();
}

bool RunPrefsDialog(GeneralBlock b) {
  if (fw::RunModalDialog(kPreferencesDialog, nullptr) != kOk) return false;
  Store16(b, pf::kDialogPage, fw::GetDialogItemValue(kTabs));
  for (const ByteBox& f : kByteBoxes) b[f.field] = Kept(f.item) ? 1 : 0;
  Store16(b, pf::kUndoDepth, fw::GetDialogItemValue(kUndoSteps));
  Store32(b, pf::kAutosaveMinutes, fw::GetDialogItemValue(kAutosaveMinutes));
  Store16(b, pf::kLineSpacing, fw::GetDialogItemValue(kStrictSpacing) - kStrictSpacing);
  b[kAdobeStandardField] = fw::GetDialogItemValue(kAdobeStandard) == kPlatformEncoding ? 1 : 0;
  Store32(b, pf::kNudgeDistance, fw::GetDialogItemValue(kNudge));
  Store32(b, pf::kGridSpacing, fw::GetDialogItemValue(kGrid));
  Store16(b, pf::kSnapDistance, fw::GetDialogItemValue(kSnapDistance));
  Store16(b, pf::kSnapToAllPoints, fw::GetDialogItemValue(kSnapClosest) == kSnapAll ? 1 : 0);
  Store16(b, pf::kPathClick, fw::GetDialogItemValue(kClickNothing) - kClickNothing);
  ReadPointFlags(b);
  Store32(b, pf::kTitleForm, fw::GetDialogItemValue(kViewBy) - 1);
  StoreText(b, pf::kCertificatePath, fw::GetDialogItemRecordText(kCertificate));
  StoreText(b, pf::kPrivateKeyPath, fw::GetDialogItemRecordText(kKey));
  const bool ask = fw::GetDialogItemValue(kAskEveryTime) == kAskEveryTime;
  StoreText(b, pf::kKeyPassword, ask ? std::string() : fw::GetDialogItemRecordText(kPassword));
  b[pf::kAskPassword] = (ask || Text(b, pf::kKeyPassword)[0] == 0) ? 1 : 0;
  return true;
}

void ApplyPreferenceChanges(GeneralBlock old_block, GeneralBlock b) {
  fw::ArmAutosaveTimer();
  const auto changed = [&](int32_t at, int32_t size) {
    return std::memcmp(old_block.data() + at, b.data() + at, static_cast<std::size_t>(size)) != 0;
  };
  const bool cjk = changed(kCjkField, 1);
  if (changed(pf::kPointDisplay, 2) || changed(kSmoothField, 1) || changed(pf::kSnapDistance, 2) || cjk) {
    SendToWindowsOfClass(kClassOutlineWin, kMsgWinInvalidate);
  }
  const ObjRef font = facts::PeekAppFact(facts::FactName(facts::Fact::kFont));
  if (font != kNullObject) facts::PostAppFact(facts::FactName(facts::Fact::kDictChanged), font);
  if (cjk) {
    SendToWindowsOfClass(kClassMetricsWin, kMsgWinInvalidate);
    SendToWindowsOfClass(kClassMetricsWin, kMsgMWinHasResized);
  }
  if (changed(pf::kTitleForm, 4)) {
    const ObjRef application = fw::FrameworkGlobals().app;
    if (application != kNullObject) Send(application, kMsgDoViewFontNames);
  }
}

bool DoPreferencesDialog(GeneralBlock b) {
  std::array<uint8_t, kGeneralBlockSize> old{};
  std::copy(b.begin(), b.end(), old.begin());
  std::array<uint8_t, kGeneralBlockSize> working = old;
  PreferencesDialog().block = working.data();
  bool accepted = false;
  WithCleanupOnFailure(
      [&] {
        PrefsDialog(Working());
        accepted = RunPrefsDialog(Working());
      },
      [] {
        fw::CloseDialog();
        fw::TearDownDialog();
        PreferencesDialog().block = nullptr;
      });
  fw::TearDownDialog();
  PreferencesDialog().block = nullptr;
  if (!accepted) return false;
  std::copy(working.begin(), working.end(), b.begin());
  ApplyPreferenceChanges(GeneralBlock(old), b);
  return true;
}

namespace {

// The sample path of the preview, in the item's pixels: an open path of three on-curve points
// with the two control points of its curve.
constexpr POINT kSampleOnCurve[] = {{14, 96}, {48, 28}, {82, 96}};
constexpr POINT kSampleHandles[] = {{24, 40}, {72, 40}};

void Square(HDC dc, POINT p, int half) { Rectangle(dc, p.x - half, p.y - half, p.x + half + 1, p.y + half + 1); }

void SampleText(HDC dc, POINT at, const char* text) { TextOutA(dc, at.x, at.y, text, static_cast<int>(std::strlen(text))); }

}  // namespace

void PrefsDrawItem(const DRAWITEMSTRUCT* draw) {
  if (draw == nullptr || draw->CtlID != static_cast<UINT>(kPreview)) return;
  HDC dc = draw->hDC;
  const RECT area = draw->rcItem;
  const int saved = SaveDC(dc);
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const int origin_x = area.left, origin_y = area.top;
  SetViewportOrgEx(dc, origin_x, origin_y, nullptr);
  const uint16_t labels = LabelBitsFromPopup(fw::GetDialogItemValue(kLabelPopup));
  const uint16_t coords = CoordBitsFromPopup(fw::GetDialogItemValue(kCoordinatePopup));
  const bool larger = Checked(kLargerPoints), overlap = Checked(kOverlapping);
  HPEN path_pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old_pen = SelectObject(dc, path_pen);
  // The curve from the first point through the handles to the last, as a polyline sketch.
  POINT curve[] = {kSampleOnCurve[0], kSampleHandles[0], kSampleOnCurve[1], kSampleHandles[1], kSampleOnCurve[2]};
  Polyline(dc, curve, 5);
  if (Checked(kBcpLines)) {
    HPEN handle_pen = CreatePen(PS_DOT, 1, RGB(128, 128, 128));
    SelectObject(dc, handle_pen);
    for (const POINT& h : kSampleHandles) {
      MoveToEx(dc, kSampleOnCurve[1].x, kSampleOnCurve[1].y, nullptr);
      LineTo(dc, h.x, h.y);
    }
    SelectObject(dc, path_pen);
    DeleteObject(handle_pen);
    for (const POINT& h : kSampleHandles) Ellipse(dc, h.x - 2, h.y - 2, h.x + 3, h.y + 3);
  }
  const int half = larger ? 3 : 2;
  for (const POINT& p : kSampleOnCurve) Square(dc, p, half);
  if (overlap) Square(dc, POINT{kSampleOnCurve[1].x + 2, kSampleOnCurve[1].y + 2}, larger ? half + 1 : half);
  if (Checked(kFirstPoint)) Ellipse(dc, kSampleOnCurve[0].x - 5, kSampleOnCurve[0].y - 5, kSampleOnCurve[0].x + 6,
                                    kSampleOnCurve[0].y + 6);
  if (Checked(kOpenEnds)) {
    const POINT end = kSampleOnCurve[2];
    MoveToEx(dc, end.x - 4, end.y - 4, nullptr);
    LineTo(dc, end.x + 5, end.y + 5);
    MoveToEx(dc, end.x + 4, end.y - 4, nullptr);
    LineTo(dc, end.x - 5, end.y + 5);
  }
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < std::size(kSampleOnCurve); ++i) {
    const POINT p = kSampleOnCurve[i];
    // The middle point stands for the selected one, the handles for the BCPs.
    const bool selected = i == 1;
    if ((labels & 0x10) || (selected && (labels & 0x20))) SampleText(dc, {p.x + 5, p.y - 14}, std::to_string(i + 1).c_str());
    if ((coords & 0x80) || (selected && (coords & 0x100))) {
      char text[32];
      std::snprintf(text, sizeof text, "%ld,%ld", static_cast<long>(p.x * 10), static_cast<long>((120 - p.y) * 10));
      SampleText(dc, {p.x - 12, p.y + 4}, text);
    }
  }
  for (const POINT& h : kSampleHandles) {
    if (labels & 0x40) SampleText(dc, {h.x + 4, h.y - 13}, "c");
    if (coords & 0x200) {
      char text[32];
      std::snprintf(text, sizeof text, "%ld,%ld", static_cast<long>(h.x * 10), static_cast<long>((120 - h.y) * 10));
      SampleText(dc, {h.x - 12, h.y - 26}, text);
    }
  }
  SelectObject(dc, old_font);
  DeleteObject(font);
  SelectObject(dc, old_pen);
  DeleteObject(path_pen);
  RestoreDC(dc, saved);
  FrameRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
}

FileRef ChooseSigningFile(const std::string& filter) {
  std::string list = filter;
  std::replace(list.begin(), list.end(), '|', '\0');
  list.push_back('\0');
  std::array<char, 260> file{}, title{};
  OPENFILENAMEA record{};
  record.lStructSize = 88;
  record.hwndOwner = GetActiveWindow();
  record.lpstrFilter = list.c_str();
  record.nFilterIndex = 1;
  record.lpstrFile = file.data();
  record.nMaxFile = static_cast<DWORD>(file.size());
  record.lpstrFileTitle = title.data();
  record.nMaxFileTitle = static_cast<DWORD>(title.size());
  record.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;
  return MFilePromptOpen(&record);
}

void SetPasswordHidden(HWND edit, bool hidden) {
  if (edit == nullptr) return;
  SendMessageW(edit, EM_SETPASSWORDCHAR, hidden ? '*' : 0, 0);
  InvalidateRect(edit, nullptr, TRUE);
}

void PreferencesDialogService(ObjRef) {
  auto* block = static_cast<uint8_t*>(pf::GetPrefPtr(47));
  if (block != nullptr) DoPreferencesDialog(GeneralBlock(block, kGeneralBlockSize));
}

}  // namespace app::shell
