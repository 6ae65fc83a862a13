// The licence editor's values against the metadata: what each pane stores for a choice and
// how it reopens, list panes by their permission, and the password's lock and change.
#include "app/licence/epar_editor_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/licence/epar_editor_password.h"
#include "app/licence/epar_entries.h"

namespace licence {
namespace {

using epar::Document;
using epar::SmartPtr;

// Every section of the document as "id value1 value2 text".
std::vector<std::string> Sections(const Document& document) {
  std::vector<std::string> out;
  // Category 1 comes first and category 3 after it, so expected lists put the numbered permission
  // entries before the "password" and "info" ones.
  for (const auto& s : document.categorySectionList(1)) {
    char line[64];
    // Eight hex digits and two numbers of at most ten digits fit well inside the buffer; the text
    // has no such limit and is appended afterwards as a string.
    std::snprintf(line, sizeof line, "%08X %u %u", s->id(), unsigned(s->value1()), unsigned(s->value2()));
    epar::UString* text = epar::primaryText(*s);
    out.push_back(std::string(line) + (text && text->utf8() ? std::string(" ") + text->utf8() : ""));
  }
  for (const auto& s : document.categorySectionList(3)) {
    epar::UString* text = epar::primaryText(*s);
    // Information entries carry no numbers worth comparing, so they show a word and their text, or
    // "-" when they have none.
    out.push_back((s->id() == kPasswordId ? "password " : "info ") + std::string(text && text->utf8() ? text->utf8() : "-"));
  }
  return out;
}

SmartPtr<Document> Write(const EditorForm& form, const ListSources& sources = {}) {
  // A new document each time, so the result holds what the form stores and nothing left from
  // before. Without sources the list panes have no rows to write.
  SmartPtr<Document> document = Document::newDocument(1);
  WriteEditorForm(form, sources, *document);
  return document;
}

// Reading an empty document and writing the form back must add nothing, or merely opening and
// saving would give a font metadata.
TEST(EditorForm, EmptyMetadataShowsNothingChosenAndStoresNothing) {
  const SmartPtr<Document> empty = Document::newDocument(1);
  const EditorForm form = ReadEditorForm(*empty);
  for (const UnitValue& unit : form.units) EXPECT_EQ(unit.choice, kUnitNotApplicable);
  for (const EmbeddingValue& e : form.embeddings) EXPECT_FALSE(e.on);
  EXPECT_FALSE(form.linkOn || form.meter.usesOn || form.meter.downloadsOn || form.meter.timeOn);
  for (std::int16_t p : form.permissions) EXPECT_EQ(p, kPermissionNotApplicable);
  for (const std::string& url : form.urls) EXPECT_TRUE(url.empty());
  EXPECT_EQ(Write(form)->sectionTotal(), 0u);
}

// Each row: a change to an empty form, what it stores, and that it reopens as it was set.
TEST(EditorForm, EachChoiceStoresItsSectionAndReopensAsSet) {
  struct Case {
    const char* name;
    // A plain function pointer, so the changes in the table cannot capture anything and act on the
    // form alone.
    void (*change)(EditorForm&);
    std::vector<std::string> stored;
  };
  // units[0] is stored under 28 and units[3] under 26, and unlimited becomes 4294967295, the
  // largest 32-bit number. Entry 4 of the three embedding popups gives 9, 5 and 8: the way from
  // entry to stored value differs for each kind.
  const Case cases[] = {
      {"limited users", [](EditorForm& f) { f.units[0] = {kUnitLimited, 5}; }, {"00010004 28 5"}},
      {"unlimited printers", [](EditorForm& f) { f.units[3] = {kUnitUnlimited, 1}; }, {"00010004 26 4294967295"}},
      {"document print/preview", [](EditorForm& f) { f.embeddings[0] = {true, 4}; }, {"00010008 9 0"}},
      {"video fourth entry", [](EditorForm& f) { f.embeddings[1] = {true, 4}; }, {"00010009 5 0"}},
      {"application fourth entry", [](EditorForm& f) { f.embeddings[2] = {true, 4}; }, {"0001000A 8 0"}},
      {"document not allowed", [](EditorForm& f) { f.embeddings[0] = {true, 1}; }, {"00010008 2 0"}},
      {"link with sub-license",
       [](EditorForm& f) { f.linkOn = true, f.link = {2, 3, 1}; },
       {"00010005 12 2", "00010005 11 3", "00010005 10 1"}},
      {"three days", [](EditorForm& f) { f.meter.timeOn = true, f.meter.timeUnit = kDays, f.meter.time = 3; }, {"00010007 14 3"}},
      {"uses and downloads",
       [](EditorForm& f) { f.meter.usesOn = f.meter.downloadsOn = true, f.meter.uses = 7, f.meter.downloads = 99000000; },
       {"00010007 17 7", "00010007 16 99000000"}},
      {"conversion none", [](EditorForm& f) { f.permissions[0] = kPermissionNone; }, {"00010003 2 0"}},
      {"sharing all", [](EditorForm& f) { f.permissions[2] = kPermissionAll; }, {"0001000D 1 0"}},
      {"EULA address", [](EditorForm& f) { f.urls[0] = "https://example.com/eula"; }, {"info https://example.com/eula"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorForm form;
    c.change(form);
    const SmartPtr<Document> stored = Write(form);
    EXPECT_EQ(Sections(*stored), c.stored);
    const EditorForm reopened = ReadEditorForm(*stored);
    // Starts from the form as set and is corrected where reopening cannot bring the same value
    // back: a count is not stored for a unit that is not limited, so the form shows 1.
    EditorForm expected = form;
    for (UnitValue& unit : expected.units) {
      if (unit.choice != kUnitLimited) unit.count = 1;  // the field shows 1 unless limited
    }
    EXPECT_EQ(reopened.units[0].choice, expected.units[0].choice);
    EXPECT_EQ(reopened.units[3].choice, expected.units[3].choice);
    EXPECT_EQ(reopened.units[0].count, expected.units[0].count);
    for (std::size_t i = 0; i < expected.embeddings.size(); ++i) {
      EXPECT_EQ(reopened.embeddings[i].on, expected.embeddings[i].on);
      // The choice of a box that is off is not stored, so it is compared only for boxes that are
      // on. The link and the time unit below follow the same rule.
      if (expected.embeddings[i].on) {
        EXPECT_EQ(reopened.embeddings[i].choice, expected.embeddings[i].choice);
      }
    }
    EXPECT_EQ(reopened.linkOn, expected.linkOn);
    if (expected.linkOn) {
      EXPECT_EQ(reopened.link, expected.link);
    }
    EXPECT_EQ(reopened.meter.timeOn, expected.meter.timeOn);
    if (expected.meter.timeOn) {
      EXPECT_EQ(reopened.meter.timeUnit, expected.meter.timeUnit);
    }
    EXPECT_EQ(reopened.meter.time, expected.meter.time);
    EXPECT_EQ(reopened.meter.uses, expected.meter.uses);
    EXPECT_EQ(reopened.permissions, expected.permissions);
    EXPECT_EQ(reopened.urls, expected.urls);
  }
}

// The permission decides whether rows are written: disallowed and allowed write them with value1 4
// and 3, none and all write a single section with 2 and 1 and no text, and not applicable writes
// nothing.
TEST(EditorForm, ListPanesWriteRowsOnlyWhileAllowedOrDisallowed) {
  const std::string placeholder = "Type compression condition here";
  const auto sourceWith = [&](std::vector<std::string> rows) {
    SmartPtr<Document> empty = Document::newDocument(1);
    auto source = NewEPARDataSource(*empty, kCompressionId, 1033, placeholder);
    for (const std::string& row : rows) {
      source->insertRow(-1);
      TableItemData edit;
      edit.text = row;
      source->SetItemData(source->NumberOfRows() - 1, 0, edit);
    }
    return source;
  };
  // The same index serves the form's permissions and the list of sources, so a source must be put
  // in the slot of its own pane.
  constexpr std::size_t kCompression = 4;
  struct Case {
    std::int16_t permission;
    std::vector<std::string> rows;
    std::vector<std::string> stored;
    std::int16_t reopened;
  };
  // In the third case the rows are empty or hold the placeholder, so nothing is stored and
  // "allowed" reopens as not applicable: the permission lives in its rows.
  const Case cases[] = {
      {kPermissionDisallowed, {"zip", "tar"}, {"00010002 4 0 zip", "00010002 4 0 tar"}, kPermissionDisallowed},
      {kPermissionAllowed, {"zip"}, {"00010002 3 0 zip"}, kPermissionAllowed},
      {kPermissionAllowed, {"", placeholder}, {}, kPermissionNotApplicable},
      {kPermissionNotApplicable, {"zip"}, {}, kPermissionNotApplicable},
      {kPermissionNone, {"zip"}, {"00010002 2 0"}, kPermissionNone},
      {kPermissionAll, {"zip"}, {"00010002 1 0"}, kPermissionAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permission);
    auto source = sourceWith(c.rows);
    // The other panes' slots start out null. The list holds plain pointers, so the source made
    // above must live until the write is done.
    ListSources sources{};
    sources[kCompression] = source.get();
    EditorForm form;
    form.permissions[kCompression] = c.permission;
    const SmartPtr<Document> stored = Write(form, sources);
    EXPECT_EQ(Sections(*stored), c.stored);
    EXPECT_EQ(ReadEditorForm(*stored).permissions[kCompression], c.reopened);
  }
}

// Starts from stored entries, withdraws or changes them in the form and writes to the same
// document, to show that a save removes old sections as well as adding new ones.
TEST(EditorForm, SavingReplacesWhatTheFormNoLongerShows) {
  SmartPtr<Document> document = Document::newDocument(1);
  SetEparEntry(*document, kUnitsId, 28, 5);
  SetEparEntry(*document, kMeterId, kMeterHour, 4);
  SetEparEntry(*document, kMeterId, kMeterYear, 2);
  SetEparEntry(*document, kEulaUrlId, 0, 0, "https://example.com/old");
  SetEparEntry(*document, kSharingId, kValueNone, 0);
  // Hours and years are both stored, but the form has room for one unit of time: it shows the
  // years, with their count of 2.
  EditorForm form = ReadEditorForm(*document);
  EXPECT_EQ(form.meter.timeUnit, kYears);
  EXPECT_EQ(form.meter.time, 2u);
  form.units[0].choice = kUnitNotApplicable;
  form.urls[0].clear();
  // Only the unit changes, so the count of 2 goes along with it. The save must drop the year entry
  // and put 2 over the old 4 hours.
  form.meter.timeUnit = kHours;
  form.permissions[2] = kPermissionNotApplicable;
  WriteEditorForm(form, {}, *document);
  // A single section is left, so the users, the address and the sharing entry have gone together
  // with the years.
  EXPECT_EQ(Sections(*document), (std::vector<std::string>{"00010007 13 2"}));
}

TEST(EditorEntries, TextsAreCutOnACharacterBoundaryAndEmptyTextsRemoved) {
  SmartPtr<Document> document = Document::newDocument(1);
  // The first two-byte character would take bytes 260 and 261. The stored text ends at 259 bytes,
  // so a character that does not fit whole is dropped, not halved.
  std::string text(259, 'a');
  text += "\xC3\xA9\xC3\xA9";  // two two-byte characters across the limit
  SetEparEntry(*document, kEulaUrlId, 0, 0, text);
  EXPECT_EQ(GetEparEntry(*document, kEulaUrlId, 0).text, std::string(259, 'a'));
  // An empty text removes the string but leaves the section: the entry is still found, with no
  // primary text in it.
  SetEparEntry(*document, kEulaUrlId, 0, 0, "");
  EXPECT_TRUE(GetEparEntry(*document, kEulaUrlId, 0).found);
  EXPECT_EQ(epar::primaryText(*document->section(kEulaUrlId, 0)), nullptr);
  // No unit 28 was stored in this document, yet its range is answered. These are the limits the
  // dialog uses when 70000 becomes 64000 and an empty field becomes 1.
  const EparEntry unit = GetEparEntry(*document, kUnitsId, 28, true);
  EXPECT_EQ(unit.minimum, 1u);
  EXPECT_EQ(unit.maximum, 64000u);
}

// Goes from no password to "secret" and back to none. An empty password is right as long as none
// is stored.
TEST(EditorPassword, OpensOnlyWithThePasswordAndChangesOnlyWhenChecked) {
  SmartPtr<Document> document = Document::newDocument(1);
  EXPECT_TRUE(PasswordOpensLock(*document, ""));
  EXPECT_EQ(CheckPasswordChange(*document, "", "secret", "secret"), PasswordChangeCheck::kAccepted);
  ApplyPasswordChange(*document, "secret");
  // What is kept is the digest of the password and not its text, so the check compares digests.
  EXPECT_EQ(StoredPasswordDigest(*document), PasswordDigest("secret"));
  EXPECT_FALSE(StoredPasswordDigest(*document).empty());

  EXPECT_TRUE(PasswordOpensLock(*document, "secret"));
  EXPECT_FALSE(PasswordOpensLock(*document, "Secret"));
  EXPECT_FALSE(PasswordOpensLock(*document, ""));
  // The stored digest itself is no password.
  EXPECT_FALSE(PasswordOpensLock(*document, StoredPasswordDigest(*document)));

  EXPECT_EQ(CheckPasswordChange(*document, "wrong", "new", "new"), PasswordChangeCheck::kWrongOldPassword);
  // Leaving the old password empty was accepted above while none was set; with one stored it is
  // refused.
  EXPECT_EQ(CheckPasswordChange(*document, "", "new", "new"), PasswordChangeCheck::kWrongOldPassword);
  EXPECT_EQ(CheckPasswordChange(*document, "secret", "new", "New"), PasswordChangeCheck::kNewPasswordsDiffer);
  // Accepting a change stores nothing; that is done by ApplyPasswordChange, so the check has to
  // come first.
  EXPECT_EQ(CheckPasswordChange(*document, "secret", "", ""), PasswordChangeCheck::kAccepted);
  ApplyPasswordChange(*document, "");
  // An empty password is not stored as a digest: its section is removed, and the lock then opens
  // with the empty text as at the start.
  EXPECT_EQ(document->sectionCount(kPasswordId), 0u);
  EXPECT_TRUE(PasswordOpensLock(*document, ""));
}

}  // namespace
}  // namespace licence
