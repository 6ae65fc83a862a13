// The licence editor as a user drives it over a font of an open document: a unit edited in its
// pane and saved into the font's metadata, Cancel changing nothing, the metadata kept through a
// saved document and exported as well-formed XML, the lock opened only by the password, the
// password changed through its dialog, and "Clear all fields" removing the metadata.
#include "app/licence/epar_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/documents/info_commands.h"
#include "app/fontwindow/font_info_dialog.h"
#include "app/fontwindow/font_recommendations.h"
#include "app/licence/epar_editor_panes.h"
#include "app/licence/epar_editor_password.h"
#include "app/licence/epar_entries.h"
#include "app/metrics/win_table_view.h"
#include "bridge/licence_metadata.h"
#include "bytes/text_conversion.h"
#include "documents_test_env.h"
#include "epar/manager.h"
#include "model/document/document.h"
#include "model/document/document_file.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "tests/support/modal_script.h"
#include "tests/support/run_program.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/work/alerts.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/listbox.h"
#include "winapi/controls/listview.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace licence {
namespace {

namespace fw = ui::framework;

// The task dialog hook is a plain function and cannot carry a test's own state, so the texts are
// gathered in one shared list, which SetUp empties before a test starts.
std::vector<std::string>& Alerts() {
  static std::vector<std::string> shown;
  return shown;
}
// Takes the place of the system's task dialog: it notes the main text and answers OK at once, so
// an alert does not stop a script and needs no step of its own.
HRESULT RecordAlert(const TASKDIALOGCONFIG* c, int* button, int*, BOOL*) {
  Alerts().push_back(c->pszMainInstruction != nullptr ? bytes::WideToUtf8(c->pszMainInstruction) : "");
  if (button != nullptr) *button = IDOK;
  return S_OK;
}

// Lets the queued messages run out, so that a check made after a click or a typed text sees its
// whole effect.
void Settle() { winapi::headless::RunUntilIdle(); }
void Click(std::int16_t item) {
  SendMessageW(fw::DialogItemWindow(item), BM_CLICK, 0, 0);
  Settle();
}
void Type(std::int16_t item, const std::string& text) {
  const HWND field = fw::DialogItemWindow(item);
  fw::SetWindowTextUTF8(field, text);
  // The change notice is sent to the parent by hand, with the item number and EN_CHANGE packed as
  // the control would pack them, so the dialog treats the text as typed.
  SendMessageW(GetParent(field), WM_COMMAND, MAKEWPARAM(item, EN_CHANGE), reinterpret_cast<LPARAM>(field));
  Settle();
}
void Choose(std::int16_t popup, int entry) {
  const HWND combo = fw::DialogItemWindow(popup);
  // Entries count from 1 and the combo box from 0, so entry 1 becomes index 0. CB_SETCURSEL sends
  // no notice of its own, which is why CBN_SELCHANGE follows.
  SendMessageW(combo, CB_SETCURSEL, WPARAM(entry - 1), 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(popup, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  Settle();
}
// As a click on an entry of the pane list.
void ShowPaneOf(int entry) {
  const HWND list = fw::DialogItemWindow(3);
  // Unlike Choose, this takes the list box's own index, counted from 0. LB_SETCURSEL is silent as
  // well, so the selection notice is sent next.
  SendMessageW(list, LB_SETCURSEL, WPARAM(entry), 0);
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(3, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  Settle();
}
bool IsEnabled(std::int16_t item) { return IsWindowEnabled(fw::DialogItemWindow(item)) != 0; }
// In Win32 a window counts as visible only while its parents are visible too, so a control on a
// hidden pane is not shown whatever its own state.
bool Shown(std::int16_t item) { return IsWindowVisible(fw::DialogItemWindow(item)) != 0; }

// Item numbers are looked up in the dialog that is current. That is why kSave and kOk can both be
// 1: the first belongs to the editor, the second to the password dialogs opened over it.
constexpr std::int16_t kSave = 1, kCancel = 2, kLock = 5100, kLockHint = 5101, kClearAll = 5102;
constexpr std::int16_t kUsersPopup = 5, kUsersField = 13, kOk = 1;

// Gives a test a new document with one named font and an editor that can be scripted. Tests
// prepare metadata with Store, drive the dialog with Edit and read the result with Stored, so the
// check goes through the font and not through the editor's own state.
class EparEditorDialogTest : public app::documents::testing::DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    document = NewDoc(kClassQlmDoc, kNullObject);
    font = TagObject(document, kTagFont);
    TagDictPutString(font, kTagName, 0, "TestSans-Regular");
    // The setup itself changes the document. Clearing the mark here lets a later DocIsDirty tell
    // of the editor's work alone.
    DocMakeDirty(document, false);
    Alerts().clear();
    // This hook, like the table maker below, is shared by the whole process; TearDown takes the
    // alert hook out again.
    fw::SetTaskDialogEntry(&RecordAlert);
    app::metrics::InstallTableViewMaker();
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::SetTaskDialogEntry(nullptr);
    // The dialog manager is reset before the document is freed, so no dialog is left over a font
    // that has gone. The font is reached through the document and is not freed separately.
    fw::ResetDialogManager();
    SendFree(document);
    DocumentsTest::TearDown();
  }
  void Edit(std::vector<std::function<void()>> steps) {
    // ShowEparEditor returns only when the dialog closes, so the steps must be queued before the
    // call. Where a click opens another dialog, the step ends there and the next one finds the new
    // dialog as the current one.
    quill_test::ModalScript script(std::move(steps));
    ShowEparEditor(font);
  }
  epar::SmartPtr<epar::Document> Stored() const {
    // Loads into a new document on each call, so a result holds what the font has stored at that
    // moment. After a further save Stored must be called again.
    epar::SmartPtr<epar::Document> stored = epar::Document::newDocument(1);
    bridge::LoadFontEpar(stored, font);
    return stored;
  }
  void Store(const std::function<void(epar::Document&)>& fill) {
    epar::SmartPtr<epar::Document> metadata = epar::Document::newDocument(1);
    fill(*metadata);
    bridge::StoreFontEpar(metadata, font);
    // Preparing metadata counts as a change to the document, so the mark is cleared again and the
    // test starts clean.
    DocMakeDirty(document, false);
  }
  ObjRef document = kNullObject, font = kNullObject;
};

// Two sessions over the same font: the first stores 12 users and unlimited servers, the second
// checks that they reopen so, makes a change and cancels it.
TEST_F(EparEditorDialogTest, AUnitEditedAndSavedIsStoredAndCancelChangesNothing) {
  Edit({[] {
    EXPECT_EQ(fw::GetWindowTextUTF8(fw::CurrentDialogWindow()), "Electronic EULA Abstract: TestSans-Regular");
    EXPECT_TRUE(Shown(206)) << "the units pane is shown first";
    EXPECT_FALSE(Shown(kUsersField)) << "no number while not limited";
    Choose(kUsersPopup, kUnitLimited);
    EXPECT_TRUE(Shown(kUsersField));
    Type(kUsersField, "12");
    Choose(9, kUnitUnlimited);  // servers
    Click(kSave);
  }});
  // In the units section value1 names the unit, 28 for users and 27 for servers, and value2 holds
  // the count, with kUnlimited standing in for a number.
  EXPECT_EQ(GetEparEntry(*Stored(), kUnitsId, 28).value2, 12u);
  EXPECT_EQ(GetEparEntry(*Stored(), kUnitsId, 27).value2, kUnlimited);
  EXPECT_TRUE(DocIsDirty(document));

  // Without this the mark left by the first save would hide whether Cancel touches the document.
  DocMakeDirty(document, false);
  Edit({[] {
    EXPECT_EQ(fw::GetPopupSelection(kUsersPopup), kUnitLimited);
    EXPECT_EQ(fw::ReadDialogItemText(kUsersField), "12");
    EXPECT_EQ(fw::GetPopupSelection(9), kUnitUnlimited);
    EXPECT_EQ(fw::ReadDialogItemText(17), "1") << "an unlimited unit shows 1";
    // A real change, so that Cancel has something to discard; the count of 12 read below shows
    // that it did not get through.
    Choose(kUsersPopup, kUnitNotApplicable);
    Click(kCancel);
  }});
  EXPECT_EQ(GetEparEntry(*Stored(), kUnitsId, 28).value2, 12u);
  EXPECT_FALSE(DocIsDirty(document));
}

// Three fields are out of range: 70000 users become 64000, an empty workstation count becomes 1
// and 500 hours become 100. Save puts a value right and tells so instead of closing, hence the
// further Save steps.
TEST_F(EparEditorDialogTest, NumbersOutsideTheirRangeAreBroughtWithinItBeforeTheyAreStored) {
  Edit({[] {
    Choose(kUsersPopup, kUnitLimited);
    Type(kUsersField, "70000");
    Choose(6, kUnitLimited);  // workstations
    Type(14, "");
    ShowPaneOf(5);  // Meter
    Click(40);
    Type(41, "500");
    Click(kSave);
  },
        // Each value out of range is put back within it and told; Save again takes the rest.
        [] { Click(kSave); }, [] { Click(kSave); }, [] { Click(kSave); }});
  EXPECT_FALSE(Alerts().empty());
  // How many alerts appear is left open; the test asks for at least one and for the same text in
  // all of them.
  for (const std::string& alert : Alerts()) EXPECT_EQ(alert, "Value has been substituted");
  const auto stored = Stored();
  EXPECT_EQ(GetEparEntry(*stored, kUnitsId, 28).value2, 64000u);
  EXPECT_EQ(GetEparEntry(*stored, kUnitsId, 29).value2, 1u) << "an empty limited field stores its least";
  EXPECT_EQ(GetEparEntry(*stored, kMeterId, kMeterHour).value2, 100u);
  EXPECT_TRUE(epar::EPARManager::instance().validate(stored.get()));
}

// The editor has to read metadata stored by another dialog's code and keep the section it has no
// pane for. The recommendation is not touched in the script, so finding it afterwards shows that
// saving does not rebuild the metadata from the panes alone.
TEST_F(EparEditorDialogTest, RecommendationsKeptByTheFontInformationSurviveASave) {
  // The font information dialog keeps the entry in its own stored form.
  epar::SmartPtr<epar::Document> kept = epar::Document::newDocument(1);
  SetEparEntry(*kept, 0x00020006, 1, 0);  // a recommendation
  SetEparEntry(*kept, kUnitsId, 28, 3);
  ASSERT_TRUE(fontwindow::StoreFontLicenceDocument(font, kept));
  Edit({[] {
    EXPECT_EQ(fw::ReadDialogItemText(kUsersField), "3");
    Choose(9, kUnitUnlimited);
    Click(kSave);
  }});
  const auto stored = Stored();
  EXPECT_TRUE(GetEparEntry(*stored, 0x00020006, 1).found);
  EXPECT_EQ(GetEparEntry(*stored, kUnitsId, 28).value2, 3u);
  EXPECT_EQ(GetEparEntry(*stored, kUnitsId, 27).value2, kUnlimited);
}

// Goes in by the font information's own command instead of ShowEparEditor, which shows that
// InstallEparEditor has connected the two.
TEST_F(EparEditorDialogTest, AdvancedLicensingOfTheFontInformationOpensTheEditor) {
  InstallEparEditor();
  // Set from inside the dialog and checked after it: if the command opened nothing, the step would
  // not run and this would stay false.
  bool shown = false;
  {
    quill_test::ModalScript script({[&] {
      shown = fw::GetWindowTextUTF8(fw::CurrentDialogWindow()).starts_with("Electronic EULA Abstract:");
      Choose(kUsersPopup, kUnitUnlimited);
      Click(kSave);
    }});
    fontwindow::EparAdvancedLicensing(font);
  }
  // The hooks outlast the test, so they are emptied to keep the installed editor out of the tests
  // that follow.
  fontwindow::SetFontInfoServices({});
  app::documents::SetLicenceEditor({});
  app::documents::SetFontInfoRunner({});
  EXPECT_TRUE(shown);
  EXPECT_EQ(GetEparEntry(*Stored(), kUnitsId, 28).value2, kUnlimited);
}

TEST_F(EparEditorDialogTest, AFontWithoutMetadataSavedUnchangedKeepsNone) {
  Edit({[] {
    for (const UnitRow& row : kUnitRows) EXPECT_EQ(fw::GetPopupSelection(row.popup), kUnitNotApplicable);
    EXPECT_TRUE(IsEnabled(kClearAll)) << "no password: unlocked";
    Click(kSave);
  }});
  // A save with nothing chosen must leave the tag absent, not store an empty document under it.
  EXPECT_FALSE(TagKnown(font, kTagEpar));
}

// Goes through four panes in one session and saves once, so the choices made on a pane must last
// after another pane is shown.
TEST_F(EparEditorDialogTest, PanesChosenFromTheListAndTheirChoicesSaved) {
  Edit({[] {
    ShowPaneOf(2);  // Embeddings
    EXPECT_TRUE(Shown(208));
    EXPECT_FALSE(Shown(206));
    EXPECT_FALSE(IsEnabled(57)) << "popup off while its box is off";
    Click(49);
    EXPECT_TRUE(IsEnabled(57));
    // The fourth document entry, stored as value1 9. The number stored is not the popup's
    // position.
    Choose(57, 4);
    Click(52);
    Choose(61, 3);  // sub-license
    ShowPaneOf(5);  // Meter
    Click(40);
    Type(41, "3");
    Choose(42, kDays);
    ShowPaneOf(4);  // Sharing
    // "None" is a whole answer in itself: it is stored as one section with kValueNone, so the Add
    // button of this pane stays off.
    Choose(1020, kPermissionNone);
    EXPECT_FALSE(IsEnabled(1022)) << "no rows for \"None\"";
    ShowPaneOf(10);  // EULA
    Type(85, "https://example.com/eula");
    Click(kSave);
  }});
  const auto stored = Stored();
  EXPECT_EQ(GetEparEntry(*stored, kDocumentEmbeddingId, 0).value1, 9);
  EXPECT_EQ(GetEparEntry(*stored, kLinkId, kLinkSource).value2, 3u);
  EXPECT_EQ(GetEparEntry(*stored, kMeterId, kMeterDay).value2, 3u);
  // A metered time is one entry in one unit: three days give a single day section and nothing for
  // hours or years.
  EXPECT_EQ(stored->sectionCount(kMeterId), 1u);
  EXPECT_EQ(GetEparEntry(*stored, kSharingId, 0).value1, kValueNone);
  EXPECT_EQ(GetEparEntry(*stored, kEulaUrlId, 0).text, "https://example.com/eula");
  // Opened again to check the way back, from the stored numbers to the popup entries.
  Edit({[] {
    EXPECT_EQ(fw::GetPopupSelection(61), 3) << "sub-license reopens as itself";
    EXPECT_EQ(fw::GetPopupSelection(42), kDays);
    EXPECT_EQ(fw::GetPopupSelection(1020), kPermissionNone);
    Click(kCancel);
  }});
}

// Follows one value, five users, through the editor, the saved file, the reopened document and the
// XML export.
TEST_F(EparEditorDialogTest, TheEditKeepsThroughASavedDocumentAndExportsAsWellFormedXml) {
  Edit({[] {
    Choose(kUsersPopup, kUnitLimited);
    Type(kUsersField, "5");
    Click(kSave);
  }});
  const std::string path = folder + "/Licensed.qlm";
  QlmDocSave(document, path);
  const ObjRef reopened = QlmDocOpen(path);
  ASSERT_NE(reopened, kNullObject);
  const ObjRef again = TagObject(reopened, kTagFont);
  epar::SmartPtr<epar::Document> kept = epar::Document::newDocument(1);
  // Read from the font of the reopened document, not from the one still in memory, so the value
  // must have gone through the file.
  bridge::LoadFontEpar(kept, again);
  EXPECT_EQ(GetEparEntry(*kept, kUnitsId, 28).value2, 5u);
  // From here on the test uses its own loaded copy of the metadata; the reopened font goes with
  // its document.
  SendFree(reopened);

  const std::string xml = folder + "/licence.xml";
  epar::SmartPtr<epar::UString> xmlPath = epar::UString::newUString(xml.c_str(), false);
  ASSERT_EQ(epar::EPARManager::instance().exportXml(xmlPath.get(), kept.get()), epar::kOk);
  // The check is made by the xmllint program, which must be installed where the tests run; its
  // output is shown when it fails.
  const auto lint = quill::testing::RunProgram({"xmllint", "--noout", xml});
  EXPECT_EQ(lint.status, 0) << lint.output;
  const auto users = quill::testing::RunProgram(
      {"xmllint", "--xpath", "string(//permission[@kind='Licensing Units'][@value1='UNIT_USERS']/@value2)", xml});
  // The program ends its answer with a line break, so the text is cut at the first one. Without a
  // break the whole output is compared.
  EXPECT_EQ(users.output.substr(0, users.output.find_first_of("\n")), "5") << app::documents::testing::ReadText(xml);
}

// Four steps across two dialogs: the lock opens the password dialog, a wrong password keeps it
// open, the right one returns to the editor unlocked, and closing the lock again asks for nothing.
TEST_F(EparEditorDialogTest, APasswordLocksTheEditorUntilItIsTyped) {
  Store([](epar::Document& d) {
    ApplyPasswordChange(d, "open sesame");
    SetEparEntry(d, kUnitsId, 28, 4);
  });
  Edit({[] {
          EXPECT_FALSE(IsEnabled(206)) << "locked: panes disabled";
          EXPECT_FALSE(IsEnabled(kClearAll));
          EXPECT_EQ(fw::ReadDialogItemText(kLockHint), "Click the lock to make changes.");
          Click(kLock);
        },
        [] {
          Type(5603, "wrong");
          // The refusal is recorded by the alert hook without a dialog of its own, so the next
          // step finds the password dialog still open.
          Click(kOk);
        },
        [] {
          EXPECT_EQ(Alerts(), std::vector<std::string>{
                                  "The password you typed is incorrect. Please retype your current password."});
          EXPECT_EQ(fw::ReadDialogItemText(5603), "") << "the field is emptied";
          Type(5603, "open sesame");
          Click(kOk);
        },
        [] {
          EXPECT_TRUE(IsEnabled(206));
          EXPECT_EQ(fw::ReadDialogItemText(kLockHint), "Click the lock to prevent further changes.");
          // Changed while unlocked and saved while locked: the lock stops further editing but does
          // not discard what was already done.
          Choose(kUsersPopup, kUnitUnlimited);
          Click(kLock);  // unlocked, the lock closes at once
          EXPECT_FALSE(IsEnabled(206));
          EXPECT_TRUE(IsEnabled(kSave)) << "a locked editor can still be saved";
          Click(kSave);
        }});
  EXPECT_EQ(GetEparEntry(*Stored(), kUnitsId, 28).value2, kUnlimited);
  EXPECT_FALSE(StoredPasswordDigest(*Stored()).empty()) << "the password stays";
}

// The editor is unlocked first, then the change dialog is opened from the EULA pane and refused
// twice before it accepts. The three attempts are arranged so that one check at a time decides.
TEST_F(EparEditorDialogTest, ThePasswordIsChangedOnlyWhenBothChecksPass) {
  Store([](epar::Document& d) { ApplyPasswordChange(d, "old"); });
  const std::string before = StoredPasswordDigest(*Stored());
  Edit({[] { Click(kLock); },
        [] {
          Type(5603, "old");
          Click(kOk);
        },
        [] {
          ShowPaneOf(10);
          Click(87);
        },
        [] {
          // The new passwords agree here, so the wrong old one must be what is refused.
          Type(5503, "bad");
          Type(5504, "new");
          Type(5505, "new");
          Click(kOk);
        },
        [] {
          Type(5503, "old");
          Type(5504, "new");
          // The two differ only in the case of one letter, which is enough to refuse them.
          Type(5505, "New");
          Click(kOk);
        },
        [] {
          EXPECT_EQ(fw::ReadDialogItemText(5504), "");
          EXPECT_EQ(fw::ReadDialogItemText(5505), "");
          // The refusal emptied the two new fields. The old password is not typed again, so this
          // attempt is accepted with the one still in its field.
          Type(5504, "");
          Type(5505, "");
          Click(kOk);
        },
        [] { Click(kSave); }});
  EXPECT_EQ(Alerts(), (std::vector<std::string>{
                          "The password you typed is incorrect. Please retype your current password.",
                          "The passwords you typed do not match. Please retype the new password."}));
  // Shows that a password was there at the start; otherwise the empty digest at the end would
  // prove nothing.
  EXPECT_FALSE(before.empty());
  EXPECT_TRUE(StoredPasswordDigest(*Stored()).empty()) << "an empty new password removes it";
}

int TableRows(std::int16_t table) {
  // Counts the rows of the list control itself, so the number shows that the control has followed
  // the data source.
  return int(SendMessageW(fw::DialogItemWindow(table), LVM_GETITEMCOUNT, 0, 0));
}
app::metrics::WinTableView* TableOf(std::int16_t item) {
  return app::metrics::WinTableView::OfList(fw::DialogItemWindow(item));
}
// What the table shows in a row's first cell, as it asks its data source when it paints.
std::string ShownText(std::int16_t item, int row) {
  app::metrics::WinTableView* table = TableOf(item);
  app::metrics::TableItemData cell;
  if (table == nullptr || table->DataSource() == nullptr || !table->DataSource()->GetItemData(row, 0, cell)) return "<none>";
  return cell.text;
}

// Edits one stored row, adds and removes another, then appends a third, all in one session. The
// rows end as "Office Suite", "Studio" and "Suite".
TEST_F(EparEditorDialogTest, ListPaneRowsComeFromTheMetadataAndAreAddedAndRemoved) {
  Store([](epar::Document& d) {
    for (const char* bundle : {"Office", "Studio"}) {
      epar::SmartPtr<epar::Section> s = epar::Section::newSection(kBundleId);
      s->setValue1(3);
      s->setString(epar::kPrimaryLanguage, epar::UString::newUString(bundle, false));
      d.addSection(s);
    }
  });
  Edit({[] {
    ShowPaneOf(9);  // Bundle
    // Bundles are switched by a check box, not by a permission popup; it is already on because the
    // metadata holds rows.
    EXPECT_EQ(fw::GetCheckBox(1050), 1);
    EXPECT_EQ(TableRows(1051), 2);
    EXPECT_TRUE(IsEnabled(1052));
    EXPECT_FALSE(IsEnabled(1053)) << "Remove waits for a chosen row";
    {
      LVITEMW first{};
      // The mask names which state bits to change and the state gives their new value; setting
      // both to LVIS_SELECTED chooses row 0.
      first.state = first.stateMask = LVIS_SELECTED;
      SendMessageW(fw::DialogItemWindow(1051), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
      Settle();
      EXPECT_TRUE(IsEnabled(1053)) << "a chosen row can be removed";
      // A double click on the row types into it.
      const HWND table = fw::DialogItemWindow(1051);
      NMITEMACTIVATE click{};
      // The notice is built by hand, as the list would send it to its parent for a double click on
      // row 0.
      click.hdr = {table, 1051, NM_DBLCLK};
      click.iItem = 0;
      SendMessageW(GetParent(table), WM_NOTIFY, 1051, reinterpret_cast<LPARAM>(&click));
      Settle();
      ASSERT_NE(TableOf(1051), nullptr);
      ASSERT_EQ(GetFocus(), TableOf(1051)->Editor());
      EXPECT_EQ(TableOf(1051)->EditedRow(), 0);
      EXPECT_EQ(fw::GetWindowTextUTF8(GetFocus()), "Office");
      // No Enter follows. The later clicks must take the open edit over into the row, which the
      // stored "Office Suite" confirms at the end.
      fw::SetWindowTextUTF8(GetFocus(), "Office Suite");
    }
    EXPECT_FALSE(Shown(1056)) << "no duplicates";
    Click(1052);
    EXPECT_EQ(TableRows(1051), 3) << "Add puts a row in";
    // Adding moved the choice to the new row, so Remove takes that one and the two stored bundles
    // stay.
    Click(1053);
    EXPECT_EQ(TableRows(1051), 2) << "Remove takes the chosen (new) row";
    LVITEMW none{};  // no row chosen: Add appends
    // The state is left at zero while the mask names selection and focus, so both are cleared;
    // item -1 applies this to every row at once.
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(fw::DialogItemWindow(1051), LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&none));
    Click(1052);
    // The new row is typed into where it stands.
    const HWND cell = GetFocus();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell, TableOf(1051)->Editor());
    // Two rows remained, so the appended one has index 2.
    EXPECT_EQ(TableOf(1051)->EditedRow(), 2);
    fw::SetWindowTextUTF8(cell, "Suite");
    // The pane is changed while "Suite" is still in the cell's editor, so leaving the pane must
    // keep the typed text.
    ShowPaneOf(1);  // Conversion: no metadata, no rows, nothing usable
    EXPECT_EQ(fw::GetPopupSelection(1000), kPermissionNotApplicable);
    EXPECT_FALSE(IsEnabled(1002));
    // The choice makes Add usable, but the permission is stored through its conditions. With no
    // rows there is nothing to write, and the section count below is 0.
    Choose(1000, kPermissionDisallowed);
    EXPECT_TRUE(IsEnabled(1002));
    EXPECT_FALSE(IsEnabled(1004)) << "no rows: no language to choose";
    Click(kSave);
  }});
  const auto stored = Stored();
  ASSERT_EQ(stored->sectionCount(kBundleId), 3u);
  EXPECT_EQ(GetEparEntry(*stored, kBundleId, 0).text, "Office Suite");
  EXPECT_EQ(epar::primaryText(*stored->section(kBundleId, 2))->utf8(), std::string("Suite")) << "typed, then saved";
  EXPECT_EQ(stored->sectionCount(kConversionId), 0u) << "\"Disallowed\" without rows stores nothing";
}

// Rows typed into a conditions table: a second row with the first one's text shows the
// duplicate warning and paints both rows red; typed again differently it clears both, and
// Save writes each condition once.
TEST_F(EparEditorDialogTest, TypedDuplicatesAreMarkedUntilTheyDiffer) {
  constexpr std::int16_t kPermission = 1000, kTable = 1001, kAdd = 1002, kWarning = 1006;
  // Works only while a cell is being edited, so it must follow an Add or an EditCell. Enter closes
  // the edit, and the source gets the text.
  const auto typeRow = [](const std::string& text) {
    app::metrics::WinTableView* table = TableOf(kTable);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(GetFocus(), table->Editor()) << "a cell is typed into";
    fw::SetWindowTextUTF8(table->Editor(), text);
    SendMessageW(table->Editor(), WM_KEYDOWN, VK_RETURN, 0);
    Settle();
  };
  // Looks at what is painted and not at what the source answers, because a row that was not typed
  // into must be repainted as well.
  const auto redPixels = [](int row) {
    const HWND list = fw::DialogItemWindow(kTable);
    // LVM_GETSUBITEMRECT takes its request in the rectangle it fills: left says which part is
    // wanted and top gives the subitem, here 0. The reply overwrites both.
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    int red = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = winapi::headless::PixelAt(list, x, y);
        // The limits leave room for softened edges of letters: 255, 0, 0 counts, while black fails
        // on the red part and white on the other two.
        red += GetRValue(c) > 160 && GetGValue(c) < 96 && GetBValue(c) < 96;
      }
    }
    return red;
  };
  Edit({[&] {
    ShowPaneOf(1);  // Conversion
    Choose(kPermission, kPermissionAllowed);
    Click(kAdd);
    typeRow("zip");
    EXPECT_EQ(ShownText(kTable, 0), "zip");
    EXPECT_FALSE(Shown(kWarning));
    Click(kAdd);
    typeRow("zip");
    EXPECT_TRUE(Shown(kWarning)) << "the second zip is a duplicate";
    EXPECT_GT(redPixels(0), 0) << "the first row, not typed into, is painted red too";
    EXPECT_GT(redPixels(1), 0);
    // Opens the second row again. Once it reads "tar" the rows differ, so the warning goes and row
    // 0 loses its red without being edited.
    TableOf(kTable)->EditCell(1, 0);
    typeRow("tar");
    EXPECT_FALSE(Shown(kWarning));
    EXPECT_EQ(redPixels(0), 0);
    Click(kAdd);  // an empty row, left empty: no condition
    typeRow("");
    Click(kSave);
  }});
  const auto stored = Stored();
  // Three rows stand in the table at the save, and the empty one gives no section.
  ASSERT_EQ(stored->sectionCount(kConversionId), 2u);
  EXPECT_EQ(epar::primaryText(*stored->section(kConversionId, 0))->utf8(), std::string("zip"));
  EXPECT_EQ(epar::primaryText(*stored->section(kConversionId, 1))->utf8(), std::string("tar"));
  EXPECT_EQ(stored->section(kConversionId, 1)->value1(), 3) << "allowed with conditions";
}

// One bundle with two texts. The language popup lists the held languages first, the default 1033
// at their head, so entry numbers move as languages join or are dropped.
TEST_F(EparEditorDialogTest, RowsAreShownInAChosenLanguageWhoseTextsCanBeDropped) {
  Store([](epar::Document& d) {
    epar::SmartPtr<epar::Section> s = epar::Section::newSection(kBundleId);
    s->setValue1(3);
    s->setString(epar::kPrimaryLanguage, epar::UString::newUString("Office", false));
    s->setString(0x0407, epar::UString::newUString("B\xC3\xBCro", false));
    d.addSection(s);
  });
  constexpr std::int16_t kLanguage = 1054, kDrop = 1055, kTable = 1051;
  const auto rowText = [](int row) { return ShownText(kTable, row); };
  Edit({[&] {
    ShowPaneOf(9);  // Bundle
    EXPECT_EQ(fw::GetPopupSelection(kLanguage), 1);
    EXPECT_EQ(fw::GetPopupEntryValue(kLanguage, 1), 1033);
    EXPECT_EQ(fw::GetPopupEntryValue(kLanguage, 2), 0x0407) << "the held languages come first";
    EXPECT_EQ(rowText(0), "Office");
    EXPECT_FALSE(IsEnabled(kDrop)) << "the default language cannot be dropped";
    Choose(kLanguage, 2);
    EXPECT_EQ(rowText(0), "B\xC3\xBCro");
    EXPECT_FALSE(IsEnabled(1052)) << "rows are added in the default language only";
    EXPECT_TRUE(IsEnabled(kDrop));
    // A language not held yet, chosen from the locales, joins the held ones.
    Choose(kLanguage, fw::FindPopupEntryByValue(kLanguage, 0x040C));
    EXPECT_EQ(fw::GetPopupSelection(kLanguage), 3);
    EXPECT_EQ(fw::GetPopupEntryValue(kLanguage, 3), 0x040C);
    EXPECT_EQ(rowText(0), "Office") << "an untranslated row shows its default text";
    // Entry 2 is still 0x0407, since the new language was placed after it. Dropping it selects
    // entry 1, the default language, and the default text returns.
    Choose(kLanguage, 2);
    Click(kDrop);
    EXPECT_EQ(fw::GetPopupSelection(kLanguage), 1) << "the entry before the dropped one";
    EXPECT_EQ(rowText(0), "Office");
    Click(kSave);
  }});
  const auto stored = Stored();
  ASSERT_EQ(stored->sectionCount(kBundleId), 1u);
  // The section stays, as its default text is still there; just the 0x0407 string has been taken
  // out of it.
  EXPECT_EQ(stored->section(kBundleId, 0)->string(0x0407).get(), nullptr) << "the dropped texts are gone";
  EXPECT_EQ(GetEparEntry(*stored, kBundleId, 0).text, "Office");
}

// Fills a unit and a list permission, so that both kinds of pane have something to clear.
TEST_F(EparEditorDialogTest, ClearAllFieldsThenSaveRemovesTheMetadata) {
  Store([](epar::Document& d) {
    SetEparEntry(d, kUnitsId, 28, 4);
    SetEparEntry(d, kCompressionId, kValueAll, 0);
  });
  Edit({[] {
    Click(kClearAll);
    EXPECT_EQ(fw::GetPopupSelection(kUsersPopup), kUnitNotApplicable);
    EXPECT_EQ(fw::GetPopupSelection(1040), kPermissionNotApplicable);
    // Clearing changes the panes; the font's metadata goes with this save, and the tag itself with
    // it, not just its sections.
    Click(kSave);
  }});
  EXPECT_FALSE(TagKnown(font, kTagEpar));
}

}  // namespace
}  // namespace licence
