#include "generate/mm_dialog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "generate/font_dialog_services.h"
#include "generate/mm_setup_file.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "runtime/io/mfile.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/item_support.h"
#include "ui/framework/dialogs/number_fields.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "winapi/resources.h"

namespace generate {
namespace fw = ui::framework;
namespace {

constexpr int16_t kOk = 1, kCancel = 2, kSetParameters = 5, kLoadFile = 6, kDimensions = 7, kPathItem = 9;
constexpr int16_t kBrowse = 10, kFirstKind = 11, kSecondKind = 12, kFirstFrom = 13, kFirstTo = 14;
constexpr int16_t kSecondFrom = 15, kSecondTo = 16, kFirstFontPopup = 17, kInsertPoints = 21, kCorrect = 22;
constexpr int16_t kFirstAxisText = 28, kSecondAxisText = 30;
constexpr int16_t kKindList = 135, kDimensionList = 137, kFontList = 143;
constexpr int kFontHeader = 2;  // "--Select font--" and a separator
constexpr int16_t kKindOther = 1;
// Axis set-up dialog items.
constexpr int16_t kAxisType = 105, kAxisLabel = 107, kAxisShort = 109, kAxisMinimum = 111, kAxisRegular = 113,
                  kAxisMaximum = 115;

struct FontEntry {
  std::string name;
  ObjRef font = kNullObject;
  int16_t popup = 0;
};

struct DialogState {
  std::vector<FontEntry> fonts;
  std::array<ObjRef, 4> remembered{};
  std::array<MMAxisTexts, 2> custom;
  int16_t kinds[2] = {kAxisWeight, kAxisWidth};  // restored after a cancelled axis set-up
  std::string setup_file;
  MMDialogSettings chosen;
  std::array<ObjRef, 4> chosen_fonts{};
  void (*select_output)() = nullptr;
};

DialogState& State() {
  static DialogState state;
  return state;
}

int AssignedEntry(int16_t popup) {
  for (size_t i = 0; i < State().fonts.size(); ++i) {
    if (State().fonts[i].popup == popup) return static_cast<int>(i);
  }
  return -1;
}
ObjRef FontOfPopup(int16_t popup) {
  const int e = AssignedEntry(popup);
  return e >= 0 ? State().fonts[static_cast<size_t>(e)].font : kNullObject;
}

std::vector<int> AvailableEntries(int16_t popup) {
  std::vector<int> out;
  for (size_t i = 0; i < State().fonts.size(); ++i) {
    if (State().fonts[i].popup == 0 || State().fonts[i].popup == popup) out.push_back(static_cast<int>(i));
  }
  return out;
}

void FillMMFontPopups() {
  for (int16_t popup = kFirstFontPopup; popup < kFirstFontPopup + 4; ++popup) {
    while (fw::GetPopupCount(popup) > kFontHeader) fw::DeletePopupEntry(popup, static_cast<int16_t>(fw::GetPopupCount(popup)));
    int16_t selection = 1;
    const std::vector<int> available = AvailableEntries(popup);
    for (size_t k = 0; k < available.size(); ++k) {
      fw::AppendPopupEntry(popup, State().fonts[static_cast<size_t>(available[k])].name.c_str(), -1);
      if (available[k] == AssignedEntry(popup)) selection = static_cast<int16_t>(kFontHeader + 1 + k);
    }
    fw::SetPopupSelection(popup, selection);
  }
}

void SelectMMFontForPopup(int16_t popup, int entry) {
  for (FontEntry& f : State().fonts) {
    if (f.popup == popup) f.popup = 0;
  }
  if (entry >= 0) State().fonts[static_cast<size_t>(entry)].popup = popup;
}

std::string FontName(ObjRef font) {
  for (const FontEntry& f : State().fonts) {
    if (f.font == font) return f.name;
  }
  return {};
}

void UpdateMMAxisTexts() {
  for (int row = 0; row < 2; ++row) {
    const ObjRef low = FontOfPopup(static_cast<int16_t>(kFirstFontPopup + 2 * row));
    const ObjRef high = FontOfPopup(static_cast<int16_t>(kFirstFontPopup + 2 * row + 1));
    const int16_t text = row == 0 ? kFirstAxisText : kSecondAxisText;
    const bool both = low != kNullObject && high != kNullObject;
    fw::SetDialogItemText(text, both ? FontName(low) + " to " + FontName(high) : "--");
    fw::EnableDialogItem(static_cast<int16_t>(text - 1), both);
    fw::EnableDialogItem(text, both);
  }
}

void UpdateMMDialogItems() {
  const bool set_parameters = fw::GetDialogItemValue(kSetParameters) != 0;
  const int16_t dimensions = fw::GetPopupSelection(kDimensions);
  const bool grid = set_parameters && dimensions <= 2;
  fw::ShowDialogItem(kDimensions, set_parameters);
  fw::ShowDialogItemRange(set_parameters, 32, 33);
  fw::ShowDialogItemRange(grid, 11, 30);
  fw::ShowDialogItemRange(grid, 34, 49);
  fw::ShowDialogItemRange(!grid, 8, 10);
  if (grid && dimensions == 1) {
    for (int16_t item : {kSecondKind, int16_t{29}, kSecondAxisText, kSecondFrom, kSecondTo, int16_t{19}, int16_t{20}}) {
      fw::ShowDialogItem(item, false);
    }
    fw::ShowDialogItemRange(false, 39, 42);
    fw::ShowDialogItemRange(false, 47, 49);
  }
  bool ok = false;
  if (grid) {
    ok = true;
    for (int16_t popup = kFirstFontPopup; popup < kFirstFontPopup + 2 * dimensions; ++popup) ok = ok && FontOfPopup(popup) != kNullObject;
  } else {
    ok = !State().setup_file.empty();
  }
  fw::EnableDialogItem(kOk, ok);
}

// Dialog 169 for row `row`: six texts, OK while the type is not blank.
void AxisSetupItemProc(int16_t event, int16_t item) {
  if (event != fw::kEventHit && event != fw::kEventOpened) return;
  for (const auto& [field, limit] : {std::pair{kAxisType, 16}, std::pair{kAxisLabel, 16}, std::pair{kAxisShort, 2}}) {
    if (item != field && event != fw::kEventOpened) continue;
    std::string text = fw::ReadDialogItemText(field);
    if (static_cast<int>(text.size()) > limit) {
      text.resize(static_cast<size_t>(limit));
      fw::SetDialogItemText(field, text);
    }
  }
  std::string type = fw::ReadDialogItemText(kAxisType);
  fw::TrimSpaces(type);
  fw::EnableDialogItem(kOk, !type.empty());
}

MMAxisTexts& Chosen169() {
  static MMAxisTexts texts;
  return texts;
}

bool ReadAxisTexts(fw::DialogRecord*) {
  MMAxisTexts& t = Chosen169();
  t = {fw::ReadDialogItemText(kAxisType), fw::ReadDialogItemText(kAxisLabel), fw::ReadDialogItemText(kAxisShort),
       fw::ReadDialogItemText(kAxisMinimum), fw::ReadDialogItemText(kAxisRegular), fw::ReadDialogItemText(kAxisMaximum)};
  fw::TrimSpaces(t.type);
  fw::TrimSpaces(t.label);
  return true;
}

void RunAxisSetupDialog(int16_t popup) {
  const int row = popup == kFirstKind ? 0 : 1;
  MMAxisTexts& custom = State().custom[static_cast<size_t>(row)];
  fw::BeginDialog(kOk, kCancel, 0, 0);
  int16_t answer = kCancel;
  WithCleanupOnFailure(
      [&] {
        fw::DefineTextItemMaxLen(kAxisType, custom.type.c_str(), 16);
        fw::DefineTextItemMaxLen(kAxisLabel, custom.label.c_str(), 16);
        fw::DefineTextItemMaxLen(kAxisShort, custom.short_label.c_str(), 2);
        fw::DefineTextItem(kAxisMinimum, custom.minimum.c_str());
        fw::DefineTextItem(kAxisRegular, custom.regular.c_str());
        fw::DefineTextItem(kAxisMaximum, custom.maximum.c_str());
        fw::SetItemsProcedure(AxisSetupItemProc, {kAxisType, kAxisLabel, kAxisShort});
        answer = fw::RunModalDialog(kAxisSetupDialog, ReadAxisTexts);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  if (answer != kOk) {
    fw::SetPopupSelection(popup, State().kinds[row]);
    return;
  }
  custom = Chosen169();
  if (fw::GetPopupCount(popup) > 6) fw::DeletePopupEntry(popup, kAxisCustom);
  fw::AppendPopupEntry(popup, custom.type.c_str(), -1);
  fw::SetPopupSelection(popup, kAxisCustom);
  State().kinds[row] = kAxisCustom;
}

void ChooseMMSetupFile() {
  const FileRef file = fw::PromptOpenTextFile();
  if (file == nullptr) return;
  State().setup_file = MFileGetPathname(*file);
  fw::SetDialogItemText(kPathItem, State().setup_file);
}

void MultiMasterItemProc(int16_t event, int16_t item) {
  if (event == fw::kEventOpened) {
    if (item == kFirstFontPopup) {
      for (int i = 0; i < 4; ++i) {
        for (size_t e = 0; e < State().fonts.size(); ++e) {
          if (State().fonts[e].font == State().remembered[static_cast<size_t>(i)] && State().fonts[e].popup == 0) {
            State().fonts[e].popup = static_cast<int16_t>(kFirstFontPopup + i);
            break;
          }
        }
      }
      FillMMFontPopups();
      UpdateMMAxisTexts();
    }
    if (item == kFirstFontPopup + 1) UpdateMMDialogItems();
    return;
  }
  if (event != fw::kEventHit) return;
  if (item == kBrowse) ChooseMMSetupFile();
  if (item == kFirstKind || item == kSecondKind) {
    const int16_t entry = fw::GetPopupSelection(item);
    if (entry == kKindOther) {
      RunAxisSetupDialog(item);
    } else {
      State().kinds[item == kFirstKind ? 0 : 1] = entry;
    }
    return;
  }
  if (item >= kFirstFontPopup && item < kFirstFontPopup + 4) {
    const std::vector<int> available = AvailableEntries(item);
    const int k = fw::GetPopupSelection(item) - kFontHeader - 1;
    SelectMMFontForPopup(item, k >= 0 && k < static_cast<int>(available.size()) ? available[static_cast<size_t>(k)] : -1);
    FillMMFontPopups();
    UpdateMMAxisTexts();
  }
  UpdateMMDialogItems();
}

bool ReadChoice(fw::DialogRecord*) {
  MMDialogSettings& s = State().chosen;
  s.mode = fw::GetDialogItemValue(kSetParameters) != 0 ? kSetParameters : kLoadFile;
  s.dimensions = fw::GetPopupSelection(kDimensions);
  s.first_kind = State().kinds[0];
  s.second_kind = State().kinds[1];
  int32_t v = 0;
  const int16_t fields[4] = {kFirstFrom, kFirstTo, kSecondFrom, kSecondTo};
  int16_t* values[4] = {&s.first_from, &s.first_to, &s.second_from, &s.second_to};
  for (int i = 0; i < 4; ++i) {
    if (fw::DialogItemVisible(fields[i])) {
      if (!fw::ReadDialogItemValue(fields[i], &v)) return false;
      *values[i] = static_cast<int16_t>(v);
    }
  }
  s.insert_points = fw::GetCheckBox(kInsertPoints) != 0;
  s.correct_direction = fw::GetCheckBox(kCorrect) != 0;
  for (int i = 0; i < 4; ++i) State().chosen_fonts[static_cast<size_t>(i)] = FontOfPopup(static_cast<int16_t>(kFirstFontPopup + i));
  return true;
}

std::span<uint8_t> PreferenceBlock() {
  auto* bytes = static_cast<uint8_t*>(GetPrefPtr(kPrefMultiMasterSettings));
  return bytes != nullptr ? std::span<uint8_t>(bytes, 278) : std::span<uint8_t>();
}

constexpr size_t kKindsOffset = 264;

}  // namespace

MMDialogSettings ReadMMDialogSettings(std::span<const uint8_t> block) {
  MMDialogSettings s;
  if (block.size() < 278) return s;
  std::memcpy(&s.mode, block.data(), 2);
  std::memcpy(&s.dimensions, block.data() + 2, 2);
  std::memcpy(s.text.data(), block.data() + 4, s.text.size());
  int16_t six[6];
  std::memcpy(six, block.data() + kKindsOffset, sizeof six);
  s.first_kind = six[0], s.second_kind = six[1], s.first_from = six[2], s.first_to = six[3], s.second_from = six[4],
  s.second_to = six[5];
  s.insert_points = block[276];
  s.correct_direction = block[277];
  return s;
}

void WriteMMDialogSettings(const MMDialogSettings& s, std::span<uint8_t> block) {
  if (block.size() < 278) return;
  std::memcpy(block.data(), &s.mode, 2);
  std::memcpy(block.data() + 2, &s.dimensions, 2);
  std::memcpy(block.data() + 4, s.text.data(), s.text.size());
  const int16_t six[6] = {s.first_kind, s.second_kind, s.first_from, s.first_to, s.second_from, s.second_to};
  std::memcpy(block.data() + kKindsOffset, six, sizeof six);
  block[276] = s.insert_points;
  block[277] = s.correct_direction;
}

void MMDialogSettingsDefaults(std::span<uint8_t> block) { WriteMMDialogSettings(MMDialogSettings{}, block); }

void SetMultipleMasterOutputSelector(void (*select)()) { State().select_output = select; }

void DoMultiMaster(ObjRef documents) {
  const std::span<uint8_t> block = PreferenceBlock();
  MMDialogSettings settings = ReadMMDialogSettings(block);
  if (GetPref(kPrefRememberValues) == 0 || block.empty()) settings = MMDialogSettings{};
  DialogState& st = State();
  st.fonts.clear();
  for (const NamedFont& f : SortedFontsOfDocuments(documents)) st.fonts.push_back({f.name, f.font, 0});
  st.setup_file.clear();
  st.kinds[0] = settings.first_kind;
  st.kinds[1] = settings.second_kind;

  fw::BeginDialog(kOk, kCancel, 0, 0);
  int16_t answer = kCancel;
  WithCleanupOnFailure(
      [&] {
        fw::DefineRadioGroup(kSetParameters, kLoadFile, settings.mode == kLoadFile ? kLoadFile : kSetParameters);
        fw::DefinePopupList(kDimensions, kDimensionList, std::clamp<int16_t>(settings.dimensions, 1, 4));
        fw::DefineTextItem(kPathItem, "");
        fw::DefineButton(kBrowse);
        fw::DefinePopupList(kFirstKind, kKindList, settings.first_kind);
        fw::DefinePopupList(kSecondKind, kKindList, settings.second_kind);
        fw::DefineIntegerField(kFirstFrom, settings.first_from, 0, kMMRangeLimit);
        fw::DefineIntegerField(kFirstTo, settings.first_to, 0, kMMRangeLimit);
        fw::DefineIntegerField(kSecondFrom, settings.second_from, 0, kMMRangeLimit);
        fw::DefineIntegerField(kSecondTo, settings.second_to, 0, kMMRangeLimit);
        for (int16_t popup = kFirstFontPopup; popup < kFirstFontPopup + 4; ++popup) fw::DefinePopupList(popup, kFontList, 1);
        fw::DefineCheckBox(kInsertPoints, settings.insert_points != 0);
        fw::DefineCheckBox(kCorrect, settings.correct_direction != 0);
        fw::SetDialogAccelerators(LoadAcceleratorsW(nullptr, u"ACCEL_MULTIMASTER"));
        fw::SetItemsProcedure(MultiMasterItemProc, {kSetParameters, kLoadFile, kDimensions, kBrowse, kFirstKind, kSecondKind,
                                                    kFirstFrom, kFirstTo, kSecondFrom, kSecondTo, 17, 18, 19, 20});
        answer = fw::RunModalDialog(kMultiMasterDialog, ReadChoice);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  // Cancel changes nothing: no setting, no document and not the generation options.
  if (answer != kOk) {
    st.setup_file.clear();
    return;
  }
  WithCleanupOnFailure(
      [&] {
        WriteMMDialogSettings(st.chosen, block);
        st.remembered = st.chosen_fonts;
        if (!st.setup_file.empty() && !(st.chosen.mode == kSetParameters && st.chosen.dimensions <= 2)) {
          bool options = false;
          ReadMMSetupFile(st.setup_file, options, GetFontDialogServices().open_font_file);
          st.chosen.insert_points = options;
          st.chosen.correct_direction = options;
          WriteMMDialogSettings(st.chosen, block);
        } else if (st.chosen.mode == kSetParameters) {
          std::vector<ObjRef> fonts(st.chosen_fonts.begin(), st.chosen_fonts.begin() + 2 * std::clamp<int16_t>(st.chosen.dimensions, 1, 2));
          const MMSetup setup = BuildMMSetupFromDialog(st.chosen, fonts, st.custom);
          for (int k = 0; k < setup.axis_count; ++k) {
            if (const std::string problem = DesignMapProblem(setup.axes[k]); !problem.empty()) {
              ShowAlert(kAlertError, {}, "Cannot make the Multiple Master font", problem, {});
              return;
            }
          }
          MakeMultiMasterFromDialog(setup, st.chosen, fonts);
        }
      },
      [&] { st.setup_file.clear(); });
  st.setup_file.clear();
  // The font is now meant to be written as a Multiple Master font.
  if (st.select_output != nullptr) st.select_output();
}

}  // namespace generate
