#include "generate/blend_fonts_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "generate/font_dialog_services.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "runtime/io/mfile.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/file_dialogs/file_dialog_options.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "ui/framework/work/progress_window.h"

namespace generate {
namespace fw = ui::framework;
namespace {

constexpr int16_t kBlendButton = 1, kCancelButton = 2, kFirstPopup = 4, kSecondPopup = 5,
                  kAmount = 9;
constexpr int16_t kAmountLabel = 8, kPercentLabel = 10, kInsertPoints = 11, kCorrectDirections = 12;
constexpr int16_t kReencode = 13, kDestinationPopup = 16, kAllGlyphs = 17, kSelectedGlyphs = 18, kAmountSpin = 21;
// Entry lists: "None", "Other...", a separator; "New font", a separator.
constexpr int16_t kSourceList = 132, kDestinationList = 138;
constexpr int kSourceHeader = 3, kDestinationHeader = 2;
constexpr int kPrefFontOpenDialog = 45;
constexpr int16_t kProgressDialog = 146;

// One font the popups offer: an open font, or a file chosen with Other... for one popup.
struct Entry {
  std::string name;
  ObjRef font = kNullObject;
  std::string path;     // a file not opened yet
  int16_t popup = 0;    // the popup it is assigned to (0 free)
  bool reserved = false;  // a file entry belongs to its popup only
};

struct DialogState {
  std::vector<Entry> entries;
  bool choosing = false;
  // The fonts chosen last time (font and name), for the three popups.
  struct Remembered {
    ObjRef font = kNullObject;
    std::string name;
  } remembered[3];
  // What OK read.
  BlendSettings chosen;
  int16_t picks[3] = {1, 1, 1};
};

DialogState& State() {
  static DialogState state;
  return state;
}

constexpr int16_t kPopups[3] = {kFirstPopup, kSecondPopup, kDestinationPopup};
int Header(int16_t popup) { return popup == kDestinationPopup ? kDestinationHeader : kSourceHeader; }

bool Available(const Entry& e, int16_t popup) {
  return e.popup == 0 ? !e.reserved : (e.popup == popup || e.popup == -popup);
}

// The entries a popup lists, in order.
std::vector<int> AvailableEntries(int16_t popup) {
  std::vector<int> out;
  for (size_t i = 0; i < State().entries.size(); ++i) {
    if (Available(State().entries[i], popup)) out.push_back(static_cast<int>(i));
  }
  return out;
}

int AssignedEntry(int16_t popup) {
  for (size_t i = 0; i < State().entries.size(); ++i) {
    if (State().entries[i].popup == popup || State().entries[i].popup == -popup) return static_cast<int>(i);
  }
  return -1;
}

void Assign(int16_t popup, int entry) {
  for (Entry& e : State().entries) {
    if (e.popup == popup) e.popup = 0;
  }
  if (entry >= 0) {
    Entry& e = State().entries[static_cast<size_t>(entry)];
    e.popup = e.reserved ? static_cast<int16_t>(-popup) : popup;
  }
}

// Refills the three popups with their available entries, each on its assigned one.
void FillPopups() {
  for (int16_t popup : kPopups) {
    const int header = Header(popup);
    while (fw::GetPopupCount(popup) > header) fw::DeletePopupEntry(popup, static_cast<int16_t>(fw::GetPopupCount(popup)));
    const std::vector<int> available = AvailableEntries(popup);
    int16_t selection = 1;
    for (size_t k = 0; k < available.size(); ++k) {
      fw::AppendPopupEntry(popup, State().entries[static_cast<size_t>(available[k])].name.c_str(), -1);
      if (available[k] == AssignedEntry(popup)) selection = static_cast<int16_t>(header + 1 + k);
    }
    fw::SetPopupSelection(popup, selection);
  }
}

int FindEntry(const DialogState::Remembered& r) {
  for (size_t i = 0; i < State().entries.size(); ++i) {
    const Entry& e = State().entries[i];
    if (e.popup == 0 && !e.reserved && ((r.font != kNullObject && e.font == r.font) || (!r.name.empty() && e.name == r.name))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int FirstFree() {
  for (size_t i = 0; i < State().entries.size(); ++i) {
    if (State().entries[i].popup == 0 && !State().entries[i].reserved) return static_cast<int>(i);
  }
  return -1;
}

// Restores the remembered choices; popups still without one take the first free font, so that
// with nothing remembered the sources are the first two fonts and the destination the third.
void RestoreChoices() {
  DialogState::Remembered r[3] = {State().remembered[0], State().remembered[1], State().remembered[2]};
  for (int tries = 0; tries < 2 && FindEntry(r[0]) < 0 && (r[0].font != kNullObject || !r[0].name.empty()); ++tries) {
    r[0] = r[1];
    r[1] = r[2];
    r[2] = {};
  }
  Assign(kFirstPopup, FindEntry(r[0]));
  if (FindEntry(r[1]) < 0) r[1] = r[2], r[2] = {};
  Assign(kSecondPopup, FindEntry(r[1]));
  Assign(kDestinationPopup, FindEntry(r[2]));
  for (int16_t popup : kPopups) {
    if (AssignedEntry(popup) < 0) Assign(popup, FirstFree());
  }
  FillPopups();
}

void UpdateBlendOK() {
  fw::EnableDialogItem(kBlendButton, fw::GetPopupSelection(kFirstPopup) != 1 && fw::GetPopupSelection(kSecondPopup) != 1);
}

void UpdateBlendGlyphsRadio() {
  const bool new_font = fw::GetPopupSelection(kDestinationPopup) == 1;
  if (new_font) fw::SetRadioGroup(kAllGlyphs, kAllGlyphs);
  fw::EnableDialogItem(kSelectedGlyphs, !new_font);
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ChooseBlendFontFile(int16_t popup) {
  if (State().choosing) return;
  State().choosing = true;
  fw::FontOpenOptions options;
  if (const auto* kept = static_cast<const uint8_t*>(GetPrefPtr(kPrefFontOpenDialog))) {
    std::memcpy(options.flags.data(), kept, options.flags.size());
  }
  FileRef file;
  WithCleanupOnFailure([&] { file = fw::PromptOpenFontFile(options, GetPref(kPrefRememberValues) != 0); },
                       [] { State().choosing = false; });
  State().choosing = false;
  if (file == nullptr) {
    Assign(popup, -1);
    FillPopups();
    return;
  }
  const std::string path = MFileGetPathname(*file);
  for (const Entry& e : State().entries) {
    if (!e.path.empty() && e.path == path) {
      WarningBeep();
      Assign(popup, -1);
      FillPopups();
      return;
    }
  }
  State().entries.push_back({FileName(path), kNullObject, path, 0, true});
  std::stable_sort(State().entries.begin(), State().entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  for (size_t i = 0; i < State().entries.size(); ++i) {
    if (State().entries[i].path == path) Assign(popup, static_cast<int>(i));
  }
  FillPopups();
}

void BlendItemProc(int16_t event, int16_t item) {
  if (event == fw::kEventOpened) {
    if (item == kFirstPopup) RestoreChoices();
    if (item == kSecondPopup) UpdateBlendOK();
    if (item == kAllGlyphs) UpdateBlendGlyphsRadio();
    return;
  }
  if (event != fw::kEventHit) return;
  if (item == kFirstPopup || item == kSecondPopup || item == kDestinationPopup) {
    const int16_t entry = fw::GetPopupSelection(item);
    const int header = Header(item);
    if (item != kDestinationPopup && entry == 2) {
      ChooseBlendFontFile(item);
    } else {
      const std::vector<int> available = AvailableEntries(item);
      const int k = entry - header - 1;
      Assign(item, k >= 0 && k < static_cast<int>(available.size()) ? available[static_cast<size_t>(k)] : -1);
      FillPopups();
    }
    if (item == kDestinationPopup) UpdateBlendGlyphsRadio();
  }
  UpdateBlendOK();
}

bool ReadChoice(fw::DialogRecord*) {
  int32_t amount = 0;
  if (!fw::ReadDialogItemValue(kAmount, &amount)) return false;
  BlendSettings& s = State().chosen;
  s.amount = amount;
  s.insert_points = fw::GetCheckBox(kInsertPoints) != 0;
  s.correct_directions = fw::GetCheckBox(kCorrectDirections) != 0;
  s.reencode = fw::GetCheckBox(kReencode) != 0;
  s.glyphs = static_cast<int16_t>(fw::GetDialogItemValue(kAllGlyphs) != 0 ? kBlendAllGlyphs : kBlendSelectedGlyphs);
  for (int i = 0; i < 3; ++i) State().picks[i] = fw::GetPopupSelection(kPopups[i]);
  return true;
}

std::span<uint8_t> PreferenceBlock() {
  auto* bytes = static_cast<uint8_t*>(GetPrefPtr(kPrefBlendSettings));
  return bytes != nullptr ? std::span<uint8_t>(bytes, 10) : std::span<uint8_t>();
}

// The font of the popup's assigned entry, a file entry opened now.
ObjRef ChosenFont(int16_t popup, std::string& name) {
  const int entry = AssignedEntry(popup);
  if (entry < 0) return kNullObject;
  Entry& e = State().entries[static_cast<size_t>(entry)];
  name = e.name;
  if (e.font == kNullObject && !e.path.empty() && GetFontDialogServices().open_font_file) {
    e.font = GetFontDialogServices().open_font_file(e.path);
  }
  return e.font;
}

}  // namespace

BlendSettings ReadBlendSettings(std::span<const uint8_t> block) {
  BlendSettings s;
  if (block.size() < 10) return s;
  std::memcpy(&s.amount, block.data(), 4);
  s.insert_points = block[4];
  s.correct_directions = block[5];
  s.reencode = block[6];
  std::memcpy(&s.glyphs, block.data() + 8, 2);
  return s;
}

void WriteBlendSettings(const BlendSettings& s, std::span<uint8_t> block) {
  if (block.size() < 10) return;
  std::memcpy(block.data(), &s.amount, 4);
  block[4] = s.insert_points;
  block[5] = s.correct_directions;
  block[6] = s.reencode;
  block[7] = 0;
  std::memcpy(block.data() + 8, &s.glyphs, 2);
}

void BlendSettingsDefaults(std::span<uint8_t> block) { WriteBlendSettings(BlendSettings{}, block); }

void DoBlendFonts(ObjRef documents) {
  const std::span<uint8_t> block = PreferenceBlock();
  BlendSettings settings = ReadBlendSettings(block);
  if (GetPref(kPrefRememberValues) == 0 || block.empty()) settings = BlendSettings{};
  DialogState& st = State();
  st.entries.clear();
  for (const NamedFont& f : SortedFontsOfDocuments(documents)) st.entries.push_back({f.name, f.font, "", 0, false});

  fw::BeginDialog(kBlendButton, kCancelButton, 0, 0);
  int16_t answer = kCancelButton;
  WithCleanupOnFailure(
      [&] {
        fw::DefinePopupList(kFirstPopup, kSourceList, 1);
        fw::DefinePopupList(kSecondPopup, kSourceList, 1);
        fw::DefinePopupList(kDestinationPopup, kDestinationList, 1);
        fw::DefineRadioGroup(kAllGlyphs, kSelectedGlyphs, settings.glyphs == kBlendSelectedGlyphs ? kSelectedGlyphs : kAllGlyphs);
        fw::DefineFixedField(kAmount, settings.amount, -100 << 16, 200 << 16, 1);
        fw::DefineSpinButtons(kAmountSpin, kAmount);
        fw::DefineValueLabel(kAmountLabel);
        fw::DefineValueLabel(kPercentLabel);
        fw::DefineCheckBox(kInsertPoints, settings.insert_points != 0);
        fw::DefineCheckBox(kCorrectDirections, settings.correct_directions != 0);
        fw::DefineCheckBox(kReencode, settings.reencode != 0);
        fw::SetItemsProcedure(BlendItemProc, {kFirstPopup, kSecondPopup, kDestinationPopup, kAllGlyphs, kSelectedGlyphs});
        answer = fw::RunModalDialog(kBlendFontsDialog, ReadChoice);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  if (answer != kBlendButton) return;
  WriteBlendSettings(st.chosen, block);

  BlendRun run;
  run.settings = st.chosen;
  std::string names[3];
  run.first = ChosenFont(kFirstPopup, names[0]);
  run.second = ChosenFont(kSecondPopup, names[1]);
  run.destination = ChosenFont(kDestinationPopup, names[2]);
  if (run.destination == kNullObject && run.first != kNullObject && run.second != kNullObject && GetFontDialogServices().new_font) {
    run.destination = GetFontDialogServices().new_font();
    run.new_destination = true;
    if (const ObjRef document = TagObjectIfKnown(run.destination, kTagDocument)) DocMakeDirty(document, true);
  }
  const ObjRef fonts[3] = {run.first, run.second, run.destination};
  for (int i = 0; i < 3; ++i) st.remembered[i] = {fonts[i], names[i]};
  if (run.first == kNullObject || run.second == kNullObject || run.destination == kNullObject) return;
  if (!HasInterpolationLink(run.destination, run.first, run.second)) RecordInterpolationLink(run.destination, run.first, run.second);
  std::vector<int32_t> selected;
  if (!run.new_destination && run.settings.glyphs == kBlendSelectedGlyphs && GetFontDialogServices().selected_characters) {
    selected = GetFontDialogServices().selected_characters(run.destination);
  }
  // One step of the progress window per character of the first source (or of the selection).
  const ObjRef chars = TagObjectIfKnown(run.first, kTagChars);
  const bool all = run.new_destination || run.settings.glyphs == kBlendAllGlyphs;
  const int32_t steps = all ? (chars != kNullObject ? DictGetCount(chars) : 0) : static_cast<int32_t>(selected.size());
  fw::ProgressOpen(kProgressDialog, 0, steps, 0, 0, false, false);
  WithCleanupOnFailure(
      [&] {
        fw::ProgressSetText("Blending between fonts...");
        BlendFontGlyphs(run, selected, [](void*) { fw::ProgressAdvance(0, 1); }, nullptr);
      },
      [&] {
        fw::ProgressClose();
        if (GetFontDialogServices().refresh_font_window) GetFontDialogServices().refresh_font_window(run.destination);
      });
  fw::ProgressClose();
  if (GetFontDialogServices().refresh_font_window) GetFontDialogServices().refresh_font_window(run.destination);
}

}  // namespace generate
