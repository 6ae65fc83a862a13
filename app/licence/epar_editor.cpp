/*
 * Runs the modal editor for a font's licence metadata, working on a document held apart from the
 * font until the user saves. ShowEparEditor loads that document, turns it into an EditorForm,
 * defines the dialog's items from the form and runs the dialog. While it is open, EditorItemEvent
 * switches panes, handles the lock and keeps dependent controls in step with their check boxes and
 * popups. ReadAndStore gathers the controls and the list panes back into the document, and only
 * the Save answer carries it on to the font. The helpers share one static EditorState, so its
 * document must be set before items are defined.
 */
#include "app/licence/epar_editor.h"

#include <string>
#include <vector>

#include "app/fontwindow/font_info_dialog.h"
#include "app/fontwindow/font_recommendations.h"
#include "app/licence/epar_editor_form.h"
#include "app/licence/epar_editor_password.h"
#include "app/licence/epar_list_panes.h"
#include "app/licence/epar_password_dialogs.h"
#include "app/licence/eula_warning.h"
#include "bridge/licence_metadata.h"
#include "epar/handle_api.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/dialogs/system_locales.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/controls/button.h"
#include "winapi/controls/listbox.h"
#include "winapi/image_list.h"
#include "winapi/user.h"
#include "winapi/win_constants.h"

namespace licence {

namespace {

namespace fw = ui::framework;

constexpr std::int32_t kEditorDialog = 411;
constexpr std::int16_t kSave = 1, kCancel = 2, kPaneList = 3, kPaneArea = 555, kLock = 5100, kLockHint = 5101,
                       kClearAll = 5102, kChangePassword = 87;
// The panes are numbered without gaps, because ShowPane adds the list box entry to the first
// number: entry 0 shows 206 and entry 10 shows 216. The order of the list entries must therefore
// match the pane numbers.
constexpr std::int16_t kFirstPane = 206, kLastPane = 216;
constexpr std::int32_t kLockedImages = 298, kUnlockedImages = 299;

// What the open dialog works on. The document takes the edits; the font is written only after
// Save. A shownPane of -1 means that no pane has been shown yet, which differs from every list
// entry.
struct EditorState {
  ObjRef font = kNullObject;
  epar::SmartPtr<epar::Document> document;
  bool locked = false;
  std::int16_t shownPane = -1;
  HIMAGELIST lockImages[2] = {nullptr, nullptr};  // unlocked, locked
};

// The state outlives each dialog, so ShowEparEditor sets it up afresh and CloseEditor lets go of
// the document and font. There is one instance, hence one editor at a time.
EditorState& Editor() {
  static EditorState state;
  return state;
}

// The key doubles as the fallback: when the catalogue yields no text, the key itself is shown, so
// keys are written as readable English.
std::string Localized(const char* key) {
  std::string text;
  ui::platform::CatalogTextNarrow(text, "Localizable", key);
  return text.empty() ? std::string(key) : text;
}

// Any state other than 1 counts as off.
bool Checked(std::int16_t item) { return fw::GetCheckBox(item) == 1; }

// ---- the panes' controls and the form ----

std::uint32_t RangeMaximum(std::uint32_t id, std::uint16_t value1) {
  // Both start at 0, so if the range call sets nothing the maximum is 0.
  std::uint32_t minimum = 0, maximum = 0;
  epar::GetEparValueRange(id, value1, &minimum, &maximum);
  return maximum;
}

// The number fields are signed while the document's counts are unsigned. Larger counts are held at
// the signed maximum instead of turning negative: 0xFFFFFFFF becomes 2147483647, and 25 stays 25.
std::int32_t AsField(std::uint32_t value) { return value > 0x7FFFFFFF ? 0x7FFFFFFF : std::int32_t(value); }

// Gives each control its starting value and limits before the dialog runs. The form's arrays run
// parallel to the row tables, so entry i of units, embeddings, link and urls belongs to row i of
// its table; ShowForm and ReadForm rely on the same pairing.
void DefineFormItems(const EditorForm& form) {
  for (std::size_t i = 0; i < kUnitRows.size(); ++i) {
    const UnitRow& row = kUnitRows[i];
    fw::DefinePopupList(row.popup, 403, form.units[i].choice);
    // A unit count starts at 1, whereas the meter fields below accept 0. The upper limit is looked
    // up separately for each unit.
    fw::DefineIntegerField(row.field, AsField(form.units[i].count), 1, AsField(RangeMaximum(kUnitsId, row.unit)));
  }
  for (std::size_t i = 0; i < kEmbeddingRows.size(); ++i) {
    fw::DefineCheckBox(kEmbeddingRows[i].check, form.embeddings[i].on);
    fw::DefinePopupList(kEmbeddingRows[i].popup, kEmbeddingRows[i].stringList, form.embeddings[i].choice);
  }
  fw::DefineCheckBox(kLinkCheck, form.linkOn);
  for (std::size_t i = 0; i < kLinkPopups.size(); ++i) {
    fw::DefinePopupList(kLinkPopups[i].popup, kLinkPopups[i].stringList, form.link[i]);
  }
  const MeterValue& m = form.meter;
  fw::DefineCheckBox(kUsesCheck, m.usesOn);
  fw::DefineIntegerField(kUsesField, AsField(m.uses), 0, AsField(RangeMaximum(kMeterId, kMeterUse)));
  fw::DefineCheckBox(kDownloadsCheck, m.downloadsOn);
  fw::DefineIntegerField(kDownloadsField, AsField(m.downloads), 0, AsField(RangeMaximum(kMeterId, kMeterDownload)));
  fw::DefineCheckBox(kTimeCheck, m.timeOn);
  fw::DefineIntegerField(kTimeField, AsField(m.time), 0, AsField(RangeMaximum(kMeterId, kMeterHour)));
  fw::DefinePopupList(kTimeUnitPopup, 404, m.timeUnit);
  for (std::size_t i = 0; i < kUrlFields.size(); ++i) {
    fw::DefineTextItemMaxLen(kUrlFields[i].field, form.urls[i].c_str(), kUrlLimit);
  }
  fw::DefineButton(kChangePassword);
}

// The same values put into controls already made (after "Clear all fields").
void ShowForm(const EditorForm& form) {
  // Sets values only; the limits and string lists given in DefineFormItems stay in force. A
  // control added there needs a line here too, or clearing would leave its old value standing. The
  // list panes are refilled separately.
  for (std::size_t i = 0; i < kUnitRows.size(); ++i) {
    fw::SetPopupSelection(kUnitRows[i].popup, form.units[i].choice);
    fw::SetDialogItemNumber(kUnitRows[i].field, AsField(form.units[i].count));
  }
  for (std::size_t i = 0; i < kEmbeddingRows.size(); ++i) {
    fw::SetCheckBox(kEmbeddingRows[i].check, form.embeddings[i].on ? 1 : 0);
    fw::SetPopupSelection(kEmbeddingRows[i].popup, form.embeddings[i].choice);
  }
  fw::SetCheckBox(kLinkCheck, form.linkOn ? 1 : 0);
  for (std::size_t i = 0; i < kLinkPopups.size(); ++i) fw::SetPopupSelection(kLinkPopups[i].popup, form.link[i]);
  const MeterValue& m = form.meter;
  fw::SetCheckBox(kUsesCheck, m.usesOn ? 1 : 0);
  fw::SetDialogItemNumber(kUsesField, AsField(m.uses));
  fw::SetCheckBox(kDownloadsCheck, m.downloadsOn ? 1 : 0);
  fw::SetDialogItemNumber(kDownloadsField, AsField(m.downloads));
  fw::SetCheckBox(kTimeCheck, m.timeOn ? 1 : 0);
  fw::SetDialogItemNumber(kTimeField, AsField(m.time));
  fw::SetPopupSelection(kTimeUnitPopup, m.timeUnit);
  for (std::size_t i = 0; i < kUrlFields.size(); ++i) fw::SetDialogItemText(kUrlFields[i].field, form.urls[i]);
}

// Text that is not a number, or is negative, reads as 0, so the conversion to unsigned cannot
// wrap: -1 gives 0, not 4294967295.
std::uint32_t FieldValue(std::int16_t item) {
  std::int32_t value = 0;
  if (!fw::ReadIntegerFieldText(item, &value) || value < 0) return 0;
  return std::uint32_t(value);
}

// The reverse of ShowForm. Numbers are read even when their check box is off, and travel with the
// on flag beside them. The rows of the list panes are not part of the form; ReadAndStore passes
// them on through ListPaneSources.
EditorForm ReadForm() {
  EditorForm form;
  for (std::size_t i = 0; i < kUnitRows.size(); ++i) {
    form.units[i] = {fw::GetPopupSelection(kUnitRows[i].popup), FieldValue(kUnitRows[i].field)};
  }
  for (std::size_t i = 0; i < kEmbeddingRows.size(); ++i) {
    form.embeddings[i] = {Checked(kEmbeddingRows[i].check), fw::GetPopupSelection(kEmbeddingRows[i].popup)};
  }
  form.linkOn = Checked(kLinkCheck);
  for (std::size_t i = 0; i < kLinkPopups.size(); ++i) form.link[i] = fw::GetPopupSelection(kLinkPopups[i].popup);
  MeterValue& m = form.meter;
  m.usesOn = Checked(kUsesCheck), m.uses = FieldValue(kUsesField);
  m.downloadsOn = Checked(kDownloadsCheck), m.downloads = FieldValue(kDownloadsField);
  m.timeOn = Checked(kTimeCheck), m.time = FieldValue(kTimeField);
  m.timeUnit = fw::GetPopupSelection(kTimeUnitPopup);
  // The permission choice of each list pane is kept by the pane itself, so it is asked for by
  // index and not read from a control here.
  for (std::size_t i = 0; i < kListPanes.size(); ++i) form.permissions[i] = ListPanePermission(i);
  for (std::size_t i = 0; i < kUrlFields.size(); ++i) form.urls[i] = fw::ReadDialogItemText(kUrlFields[i].field);
  return form;
}

// ---- enabling ----

void ShowUnitField(const UnitRow& row) { fw::ShowDialogItem(row.field, fw::GetPopupSelection(row.popup) == kUnitLimited); }

// Derives the state of the dependent controls from the check boxes and the lock, keeping nothing
// of its own, so it can be called at any time and repeatedly. A unit's field is hidden or shown by
// its popup, whatever the lock says; the others are disabled unless their box is checked and the
// editor is unlocked.
void RefreshFormEnabling() {
  const bool unlocked = !Editor().locked;
  for (const UnitRow& row : kUnitRows) ShowUnitField(row);
  fw::EnableDialogItem(kUsesField, Checked(kUsesCheck) && unlocked);
  fw::EnableDialogItem(kDownloadsField, Checked(kDownloadsCheck) && unlocked);
  fw::EnableDialogItem(kTimeField, Checked(kTimeCheck) && unlocked);
  fw::EnableDialogItem(kTimeUnitPopup, Checked(kTimeCheck) && unlocked);
  for (const EmbeddingRow& row : kEmbeddingRows) fw::EnableDialogItem(row.popup, Checked(row.check) && unlocked);
  for (const LinkPopup& popup : kLinkPopups) fw::EnableDialogItem(popup.popup, Checked(kLinkCheck) && unlocked);
}

// Brings the hint, the button image and the controls into line with the locked flag. The refresh
// comes last because enabling the pane range knows nothing of check boxes: after unlocking, a
// field whose box is off must still end up disabled.
void ShowLockState() {
  EditorState& e = Editor();
  fw::SetDialogItemText(kLockHint, Localized(e.locked ? "Click the lock to make changes."
                                                       : "Click the lock to prevent further changes."));
  fw::EnableDialogItem(kClearAll, !e.locked);
  fw::EnableDialogItemRange(!e.locked, kFirstPane, kLastPane);
  if (const HWND button = fw::DialogItemWindow(kLock)) {
    BUTTON_IMAGELIST images{e.lockImages[e.locked ? 1 : 0], {}, BUTTON_IMAGELIST_ALIGN_CENTER};
    SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
  }
  RefreshFormEnabling();
}

// Flips the flag without asking for a password; the caller must have done that before unlocking.
void ToggleEparLock() {
  Editor().locked = !Editor().locked;
  ShowLockState();
}

// ---- the dialog's own items ----

void ShowPane(std::int16_t entry) {
  // Hiding the whole range first means the previous pane need not be known, which also covers the
  // first call, when shownPane is still -1.
  fw::PaneRangeShow(false, kFirstPane, kLastPane);
  fw::ShowDialogPane(std::int16_t(kFirstPane + entry), true);
  Editor().shownPane = entry;
}

std::int16_t PaneListSelection() {
  // With no list window or no selected row the answer is entry 0, so the result can be passed to
  // ShowPane as it stands.
  const HWND list = fw::DialogItemWindow(kPaneList);
  const LRESULT row = list != nullptr ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
  return row == LB_ERR ? 0 : std::int16_t(row);
}

void SetCaption() {
  std::string name;
  // Without a font the name stays empty and the caption is just the title.
  if (Editor().font != kNullObject) TagDictCopyString(Editor().font, kTagName, &name);
  fw::SetWindowTextUTF8(fw::CurrentDialogWindow(), Localized("Electronic EULA Abstract:") + " " + name);
}

// Swaps in a blank document and takes the form from it, so that cleared controls show the same
// defaults as a font without metadata. The document must be replaced before the form and the list
// panes are read from it, and enabling comes last because it depends on the new check box states.
// The font itself is untouched until Save.
void ClearAllFields() {
  EditorState& e = Editor();
  epar::SmartPtr<epar::Document> empty = epar::Document::newDocument(1);
  e.document = empty;
  const EditorForm form = ReadEditorForm(*e.document);
  ShowForm(form);
  RefillListPanes(*e.document, form);
  RefreshFormEnabling();
}

// Dispatches the events of the items named in ProcedureItems. List panes get the first chance and
// end the handling if they take the event; the pane list and the lock then finish their own
// events. Whatever remains ends in a refresh of the dependent controls.
void EditorItemEvent(std::int16_t event, std::int16_t item) {
  // A row cell being typed into is taken when its editor loses the focus, when a list pane's
  // item is used, when another pane is shown and on Save; not on every hit, as the pane list
  // and the text fields report focus changes as hits, among them the one a new cell editor
  // causes when it takes the focus.
  if (ListPaneItemEvent(event, item)) return;
  EditorState& e = Editor();
  if (item == kPaneList) {
    if (event == fw::kEventOpened) {
      SetCaption();
      SendMessageW(fw::DialogItemWindow(kPaneList), LB_SETCURSEL, 0, 0);
      // The first entry is selected by message and its pane shown directly, so opening does not
      // depend on a hit event from the list.
      ShowPane(0);
    } else if (event == fw::kEventHit && PaneListSelection() != e.shownPane) {
      CommitListPaneEdit();  // a hidden editor's text could no longer be read
      ShowPane(PaneListSelection());
    }
    return;
  }
  if (item == kLock) {
    if (event == fw::kEventOpened) {
      e.lockImages[0] = ImageList_LoadImageW(nullptr, MAKEINTRESOURCEW(kUnlockedImages), 16, 0, CLR_DEFAULT, IMAGE_BITMAP, 0);
      e.lockImages[1] = ImageList_LoadImageW(nullptr, MAKEINTRESOURCEW(kLockedImages), 16, 0, CLR_DEFAULT, IMAGE_BITMAP, 0);
      ShowLockState();
    } else if (event == fw::kEventClosing) {
      // The image lists belong to the editor and are freed when the lock item closes. Clearing the
      // handles keeps the static state from carrying freed ones into the next dialog.
      for (HIMAGELIST& images : e.lockImages) {
        if (images != nullptr) ImageList_Destroy(images);
        images = nullptr;
      }
    } else if (event == fw::kEventHit && (!e.locked || AskEparPassword(*e.document))) {
      // Locking is free, but unlocking gets here only if AskEparPassword returned true; the test
      // on the locked flag comes first, so no password is asked for when locking.
      ToggleEparLock();
    }
    return;
  }
  if (event != fw::kEventOpened && event != fw::kEventHit) return;
  if (item == kClearAll && event == fw::kEventHit) return ClearAllFields();
  if (item == kChangePassword && event == fw::kEventHit) {
    ChangeEparPassword(*e.document);
    return;
  }
  for (const UnitRow& row : kUnitRows) {
    if (item != row.popup) continue;
    // A field left unreadable by the change is given 1.
    std::int32_t value = 0;
    if (event == fw::kEventHit && !fw::ReadIntegerFieldText(row.field, &value)) fw::SetDialogItemNumber(row.field, 1);
  }
  // Runs on opening as well as on hits, so the first display already matches the loaded values.
  RefreshFormEnabling();
}

// Lists the items whose events matter here. A new check box or popup that controls other items
// must be added, or those items will not follow it. Each list pane contributes six consecutive
// numbers: a pane whose first item is 300 would add 300 to 305.
std::vector<int> ProcedureItems() {
  std::vector<int> items = {kPaneList, kLock, kClearAll, kChangePassword, kUsesCheck, kDownloadsCheck, kTimeCheck,
                            kLinkCheck};
  for (const UnitRow& row : kUnitRows) items.push_back(row.popup);
  for (const EmbeddingRow& row : kEmbeddingRows) items.push_back(row.check);
  for (const ListPane& pane : kListPanes) {
    for (int offset = 0; offset <= 5; ++offset) items.push_back(pane.first + offset);
  }
  return items;
}

// Needs Editor().document to be set already, since the list panes load their rows from it.
void DefineEditorItems(const EditorForm& form) {
  fw::DefineButton(kClearAll);
  for (std::int16_t pane = kFirstPane; pane <= kLastPane; ++pane) fw::DefinePane(pane, pane, kPaneArea);
  fw::DefineListBoxFromList(kPaneList, 0, "EulaListBox");
  fw::DefineButton(kLock);
  fw::DefineStaticItem(kLockHint);
  DefineFormItems(form);
  DefineListPanes(*Editor().document, form);
  for (int item : ProcedureItems()) fw::SetItemsProcedure(EditorItemEvent, {item});
}

std::vector<LocaleChoice> SystemLocales() {
  std::vector<LocaleChoice> locales;
  fw::TextList* list = fw::ListNew(nullptr);
  fw::ListSystemLocales(list);
  for (std::int32_t i = 0; i < fw::ListCount(list); ++i) {
    const fw::TextListNode* node = fw::ListNodeAt(list, i);
    // Only the low 16 bits are kept, as languages are 16-bit numbers throughout the editor:
    // 0x00010407 becomes 0x0407. Nodes without text are left out.
    if (node != nullptr && node->text != nullptr) locales.push_back({std::uint16_t(node->value & 0xFFFF), node->text});
  }
  fw::ListFree(list);
  return locales;
}

// A copy of the font's metadata. The font information dialog keeps the font's entry as the
// table's text; that form is read too, so that saving here keeps its recommendations.
epar::SmartPtr<epar::Document> FontMetadata(ObjRef font) {
  // Starts blank, and stays so for a font with no entry. An entry kept as a string replaces this
  // document with the one read from the text; any other kind is loaded into it.
  epar::SmartPtr<epar::Document> document = epar::Document::newDocument(1);
  const ObjRef stored = font != kNullObject ? TagObjectIfKnown(font, kTagEpar) : kNullObject;
  if (stored == kNullObject) {
    MarkFontWarned(font);
  } else if (IsKindOf(stored, kClassMString)) {
    document = fontwindow::LoadFontLicenceDocument(font);
  } else {
    bridge::LoadFontEpar(document, font);
  }
  return document;
}

bool ReadAndStore(fw::DialogRecord*) {
  // A cell still being typed into must be committed first, or its text would be missing from the
  // rows written below. Only the editor's document changes here; the font is written after the
  // dialog has ended with Save.
  CommitListPaneEdit();
  EditorState& e = Editor();
  WriteEditorForm(ReadForm(), ListPaneSources(), *e.document);
  return true;
}

// Runs after both normal and failed dialogs. The static state would otherwise keep the document
// referenced and the font remembered after the window is gone.
void CloseEditor() {
  ReleaseListPanes();
  EditorState& e = Editor();
  e.document = epar::SmartPtr<epar::Document>();
  e.font = kNullObject;
  e.shownPane = -1;
}

}  // namespace

void ShowEparEditor(ObjRef font) {
  EditorState& e = Editor();
  e.font = font;
  e.shownPane = -1;
  fw::BeginDialog(kSave, kCancel, 0, 0);
  std::int16_t answer = kCancel;
  WithCleanupOnFailure(
      [&] {
        e.document = FontMetadata(font);
        // A document with a stored password digest opens locked; one without opens ready for
        // editing.
        e.locked = !StoredPasswordDigest(*e.document).empty();
        DefineEditorItems(ReadEditorForm(*e.document));
        SetLocaleChoices(SystemLocales());
        answer = fw::RunDialogOverForeground(kEditorDialog, ReadAndStore);
        if (answer == kSave) {
          // Any answer other than Save skips this block, and the edited document is dropped with
          // the state. The font's document is marked as changed only if the font has one.
          bridge::StoreFontEpar(e.document, font);
          const ObjRef document = TagObjectIfKnown(font, kTagDocument);
          if (document != kNullObject) DocMakeDirty(document, true);
        }
      },
      [] {
        // The same two steps as on the normal path below, so that a failure while loading,
        // defining or running leaves neither a half-built dialog nor a held document.
        fw::TearDownDialog();
        CloseEditor();
      });
  fw::TearDownDialog();
  CloseEditor();
}

void InstallEparEditor() {
  // The font information dialog keeps its other services: it fills in its own file chooser
  // when none is given and sends the licence-information command here too.
  fontwindow::SetFontInfoServices({ShowEparEditor, {}});
  fontwindow::InstallFontInfoDialog();
}

}  // namespace licence
