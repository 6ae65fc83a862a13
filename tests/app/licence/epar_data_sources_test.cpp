// The list panes' rows: duplicates shown red and written once, placeholders and empty rows
// left out, "ALL"/"NONE" permissions without rows, translations loaded, shown, edited and
// written with their rows, and the site entries in their fixed rows.
#include "app/licence/epar_data_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/epar/epar_test_helpers.h"

namespace licence {
namespace {

using epar::Document;
using epar::SmartPtr;
namespace et = epar::testing;

// The low half of an id is the number et::permission takes first: sections made with permission(3,
// ...) load through kConversion, those made with permission(6, ...) through kSite.
constexpr std::uint32_t kConversion = 0x00010003;
constexpr std::uint32_t kSite = 0x00010006;
const std::string kPlaceholder = "Type conversion condition here";

using app::metrics::kItemPlaceholder;
using app::metrics::kItemText;
using app::metrics::kItemTextColor;

// A cell as the table asks for it: "<none>" when the source does not answer.
std::string Text(TableDataSource& source, std::int32_t row, std::int32_t column = 0) {
  // The item goes out with the kind it was built with, and the check below holds that default to
  // be kItemText. Tests that want a colour or a placeholder set the kind themselves.
  TableItemData item;
  if (!source.GetItemData(row, column, item)) return "<none>";
  EXPECT_EQ(item.kind, kItemText);
  return item.text;
}

// Asks for the colour instead of the text. A source that declines counts as not red, so a false
// answer covers both an uncoloured cell and a row that does not exist.
bool Red(TableDataSource& source, std::int32_t row) {
  TableItemData item;
  item.kind = kItemTextColor;
  return source.GetItemData(row, 0, item) && item.red == 1 && item.green == 0 && item.blue == 0;
}

// An edit as the table hands it over: the cell's value with the typed text.
void Edit(TableDataSource& source, std::int32_t row, const std::string& text, std::int32_t column = 0) {
  TableItemData item;
  // The answer is ignored on purpose: for a row out of range the item stays as built and the edit
  // is still sent, which the refused edit in EachSourceAnswersWhatItHolds depends on.
  source.GetItemData(row, column, item);
  item.text = text;
  source.SetItemData(row, column, item);
}

// Reads the sections back in document order as "value1 text", for example "3 zip". A section
// without a string in the asked language gives "-", so a lost translation shows up as a mismatch
// instead of a crash.
std::vector<std::string> Written(const Document& doc, std::uint32_t id, std::uint16_t language = 1033) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < doc.sectionCount(id); ++i) {
    SmartPtr<epar::Section> s = doc.section(id, i);
    SmartPtr<epar::UString> t = s->string(language);
    out.push_back(std::to_string(s->value1()) + " " + (t ? t->utf8() : "-"));
  }
  return out;
}

// The rows start as zip, tar, zip, empty, empty, placeholder. Both zips turn red, not just the
// later one, because the colour comes from comparing rows and not from the order of typing.
TEST(ConditionRows, DuplicatesAreRedAndWrittenOnce) {
  auto doc = Document::newDocument(1);
  auto source = NewEPARDataSource(*doc, kConversion, 1033, kPlaceholder);
  for (const char* text : {"zip", "tar", "zip", "", "", kPlaceholder.c_str()}) {
    // Inserting at -1 appends, so the new row is the last one and NumberOfRows() - 1 addresses it.
    source->insertRow(-1);
    Edit(*source, source->NumberOfRows() - 1, text);
  }
  EXPECT_TRUE(Red(*source, 0));
  EXPECT_FALSE(Red(*source, 1));
  EXPECT_TRUE(Red(*source, 2));
  EXPECT_TRUE(Red(*source, 3));  // two empty rows are red ...
  EXPECT_TRUE(source->hasDuplicates());
  // With the second zip gone the rows are zip, tar, two empty ones and the placeholder. The empty
  // pair matches too, but hasDuplicates leaves it out, since neither row would be written.
  source->removeRow(2);
  EXPECT_FALSE(source->hasDuplicates());  // ... but are no duplicates
  source->insertRow(0);
  Edit(*source, 0, "zip");
  TableItemData placeholder;
  // The placeholder is a request of its own kind, separate from the cell's text. Row 3 is an empty
  // row here.
  placeholder.kind = kItemPlaceholder;
  ASSERT_TRUE(source->GetItemData(3, 0, placeholder));
  EXPECT_EQ(placeholder.text, kPlaceholder);

  // The empty rows and the placeholder row leave no section, so two of the six rows are written.
  source->commit(*doc);
  EXPECT_EQ(Written(*doc, kConversion), (std::vector<std::string>{"3 zip", "3 tar"}));
  source->setAllowed(false);
  // A second commit to the same document replaces the sections of the first; if it added to them,
  // four would be read back. Between the two commits value1 goes from 3, allowed, to 4,
  // disallowed, and the texts stay.
  source->commit(*doc);
  EXPECT_EQ(Written(*doc, kConversion), (std::vector<std::string>{"4 zip", "4 tar"}));
}

// The section with value1 2 stands for "none". It is added after the zip condition, and still no
// row is shown, so one such section outweighs the conditions stored beside it.
TEST(ConditionRows, AllOrNonePermissionsHaveNoRows) {
  auto doc = Document::newDocument(1);
  doc->addSection(et::permission(3, 3, 0, "zip"));
  doc->addSection(et::permission(3, 2));
  EXPECT_EQ(NewEPARDataSource(*doc, kConversion, 1033, kPlaceholder)->NumberOfRows(), 0);
}

// A section is one row, and its strings in other languages belong to that row: here zip has 1033
// and 1036 while tar has the default 1033 alone.
TEST(ConditionRows, TranslationsLoadShowEditAndCommitWithTheirRows) {
  auto doc = Document::newDocument(1);
  auto zip = et::permission(3, 3, 0, "zip");
  zip->setString(1036, et::text("zip (fr)"));
  doc->addSection(zip);
  doc->addSection(et::permission(3, 3, 0, "tar"));
  auto source = NewEPARDataSource(*doc, kConversion, 1033, kPlaceholder);
  ASSERT_EQ(source->NumberOfRows(), 2);
  EXPECT_EQ(source->languageCount(), 2);
  EXPECT_TRUE(source->hasLanguage(1036));
  std::uint16_t language = 0;
  // The index starts at 0: with two languages held, index 1 is the second one, 1036.
  ASSERT_TRUE(source->languageAt(1, language));
  EXPECT_EQ(language, 1036);
  EXPECT_EQ(source->currentLanguage(), 1033);

  source->setLanguage(1036);
  EXPECT_EQ(Text(*source, 0), "zip (fr)");
  EXPECT_EQ(Text(*source, 1), "tar");  // no translation: the default text shows
  // Edits go to the current language. The cell read back first is the fallback "tar", but "tar
  // (fr)" is stored as the 1036 text and the default text stays.
  Edit(*source, 1, "tar (fr)");
  source->setLanguage(1033);
  EXPECT_EQ(Text(*source, 1), "tar");  // the row itself is unchanged

  // The current language is 1033 again, yet the commit writes the strings of both languages.
  source->commit(*doc);
  EXPECT_EQ(Written(*doc, kConversion), (std::vector<std::string>{"3 zip", "3 tar"}));
  EXPECT_EQ(Written(*doc, kConversion, 1036), (std::vector<std::string>{"3 zip (fr)", "3 tar (fr)"}));

  source->removeLanguage(1036);
  EXPECT_FALSE(source->hasLanguage(1036));
  auto empty = NewEPARDataSource(*Document::newDocument(1), kConversion, 1033, kPlaceholder);
  // Choosing a language makes it current even when no row has a text in it, but does not make it a
  // held one.
  empty->setLanguage(1031);
  EXPECT_FALSE(empty->hasLanguage(1031));
  EXPECT_EQ(empty->currentLanguage(), 1031);
}

// A bundle source does not follow setAllowed: the section keeps value1 3, where a conversion
// source would write 4.
TEST(BundleRows, EveryBundleIsWrittenAllowedWithConditions) {
  auto doc = Document::newDocument(1);
  auto source = NewEPARBundleDataSource(*doc, 0x00010007, 1033, "Type bundle here");
  source->insertRow(-1);
  Edit(*source, 0, "Office");
  source->setAllowed(false);
  source->commit(*doc);
  EXPECT_EQ(Written(*doc, 0x00010007), (std::vector<std::string>{"3 Office"}));
}

// The row comes from value1: 22 belongs to row 2 and 24 to row 6. The two sections are added in
// the opposite order, and the commit writes them in row order.
TEST(SiteRows, EntriesKeepTheirRowsWhateverTheirOrder) {
  auto doc = Document::newDocument(1);
  doc->addSection(et::permission(6, 24, 0, "www.example.com"));
  doc->addSection(et::permission(6, 22, 0, "Example Ltd"));
  auto source = NewEPARSiteDataSource(*doc, kSite, 1033, StandardSiteRows());
  ASSERT_EQ(source->NumberOfRows(), 7);
  EXPECT_EQ(Text(*source, 2, 0), "Organization:");
  EXPECT_EQ(Text(*source, 2, 1), "Example Ltd");
  EXPECT_EQ(Text(*source, 6, 1), "www.example.com");
  // A site row without an entry still exists and answers with an empty text, unlike a row past the
  // end, which is refused.
  EXPECT_EQ(Text(*source, 0, 1), "");
  Edit(*source, 0, "1 Main Street", 1);
  Edit(*source, 1, "Type country here", 1);  // the placeholder: not written
  source->commit(*doc);
  EXPECT_EQ(Written(*doc, kSite),
            (std::vector<std::string>{"18 1 Main Street", "22 Example Ltd", "24 www.example.com"}));
}

// What each source answers of the table's requests: rows out of range give nothing, site labels
// have neither colour nor placeholder, and every stored edit is told (so the pane can redraw
// its duplicates) while a request for a row out of range stores nothing.
TEST(TableRequests, EachSourceAnswersWhatItHolds) {
  // The site source needs no insertRow, because its seven rows are there from the start; the other
  // two get one empty row each.
  auto doc = Document::newDocument(1);
  auto conditions = NewEPARDataSource(*doc, kConversion, 1033, kPlaceholder);
  auto bundles = NewEPARBundleDataSource(*doc, 0x00010001, 1033, "Type bundle name here");
  auto sites = NewEPARSiteDataSource(*doc, kSite, 1033, StandardSiteRows());
  conditions->insertRow(-1);
  bundles->insertRow(-1);
  struct Case {
    const char* name;
    EPARLocaleDataSource* source;
    std::int32_t row, column, kind;
    bool answered;
    std::string text;
  };
  const Case cases[] = {
      {"condition placeholder", conditions.get(), 0, 0, kItemPlaceholder, true, kPlaceholder},
      {"condition past the end", conditions.get(), 1, 0, kItemText, false, ""},
      {"bundle placeholder", bundles.get(), 0, 0, kItemPlaceholder, true, "Type bundle name here"},
      {"bundle past the end", bundles.get(), 1, 0, kItemText, false, ""},
      {"site label", sites.get(), 3, 0, kItemText, true, "Backup:"},
      {"site label colour", sites.get(), 3, 0, kItemTextColor, false, ""},
      {"site label placeholder", sites.get(), 3, 0, kItemPlaceholder, false, ""},
      {"site text placeholder", sites.get(), 3, 1, kItemPlaceholder, true, "Type backup here"},
      {"site past the end", sites.get(), 7, 1, kItemText, false, ""},
  };
  for (const Case& c : cases) {
    TableItemData item;
    item.kind = c.kind;
    EXPECT_EQ(c.source->GetItemData(c.row, c.column, item), c.answered) << c.name;
    // For refused requests the expected text is empty, so this also checks that a refusal leaves
    // the item's text untouched.
    EXPECT_EQ(item.text, c.text) << c.name;
  }

  for (EPARLocaleDataSource* source : {static_cast<EPARLocaleDataSource*>(conditions.get()),
                                       static_cast<EPARLocaleDataSource*>(bundles.get()),
                                       static_cast<EPARLocaleDataSource*>(sites.get())}) {
    int told = 0;
    source->setEditedHandler([&told] { ++told; });
    // Column 0 of the site table holds the labels, so the typed text belongs in column 1.
    const std::int32_t column = source == sites.get() ? 1 : 0;
    Edit(*source, 0, "typed", column);
    EXPECT_EQ(Text(*source, 0, column), "typed");
    // NumberOfRows() is one past the last row, 7 for the sites. The edit must not reach the
    // handler, so the count stays at 1.
    Edit(*source, source->NumberOfRows(), "lost", column);
    EXPECT_EQ(told, 1) << "one stored edit, one refused";
    // The handler refers to the local counter, while the source lives on after this turn of the
    // loop, so it is taken out before the counter goes.
    source->setEditedHandler({});
  }
}

}  // namespace
}  // namespace licence
