/*
 * Exercises the text and resource services from the bottom up: the strings-table parser on bytes
 * built in memory, then catalogue lookup, template formatting, alerts, lists, indexed strings,
 * resource handles and version values on named resources. The parser test stands alone, while the
 * rest share a fixture that resets the platform state around them. Several services report failure
 * through ResourceError, which the next resource call can change, so a check of it must directly
 * follow the call it judges.
 */
#include <gtest/gtest.h>

#include "runtime/core/alert.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "ui/platform/platform_context.h"
#include "ui/platform/services/program_files.h"
#include "ui/platform/services/resource_access.h"
#include "ui/platform/services/string_catalog.h"
#include "ui/platform/services/strings_table.h"

namespace ui::platform {
namespace {

// SetUp runs again for every test in the same process, so registering the collection classes has
// to bear repetition. Resetting on both sides keeps cached tables and errors from leaking between
// tests.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCollectionClasses();
    ResetPlatformState();
  }
  void TearDown() override { ResetPlatformState(); }
};

// Emits the low byte first: u"é" (0x00E9) becomes FF FE E9 00. With mark false the FF FE prefix is
// left out, which the parser must refuse.
std::vector<std::uint8_t> Utf16Le(std::u16string_view text, bool mark = true) {
  std::vector<std::uint8_t> out;
  if (mark) out = {0xFF, 0xFE};
  for (char16_t c : text) out.push_back(std::uint8_t(c)), out.push_back(std::uint8_t(c >> 8));
  return out;
}

// A malformed entry does not fail the parse: reading stops there and the entries before it are
// kept. An empty optional is the answer to input without the byte-order mark.
TEST(StringsTable, Grammar) {
  struct Case {
    const char* name;
    std::u16string text;
    StringsTable expected;
  };
  // An entry is stored once its semicolon has been seen. In the missing semicolon row, "b" and "2"
  // are read, a quote follows instead, so b is dropped and c is never reached. In the escapes row
  // an unknown escape such as \x gives the bare letter x.
  const Case cases[] = {
      {"entries and white space", u" \"a\" = \"1\";\r\n\t\"b\"=\"2\";", {{u"a", u"1"}, {u"b", u"2"}}},
      {"comments", u"// x \"no\" = \"no\";\n/* \"c\" = \"3\"; */\"a\" = \"1\";", {{u"a", u"1"}}},
      {"escapes", u"\"q\\\"k\" = \"l\\n\\r\\t\\x\\\\\";", {{u"q\"k", u"l\n\r\tx\\"}}},
      {"last value wins", u"\"a\" = \"1\"; \"a\" = \"2\";", {{u"a", u"2"}}},
      {"missing semicolon stops", u"\"a\" = \"1\"; \"b\" = \"2\" \"c\" = \"3\";", {{u"a", u"1"}}},
      {"missing equals stops", u"\"a\" = \"1\"; \"b\" \"2\";", {{u"a", u"1"}}},
      {"lone slash stops", u"\"a\" = \"1\"; / \"b\" = \"2\";", {{u"a", u"1"}}},
      {"other character stops", u"\"a\" = \"1\"; x \"b\" = \"2\";", {{u"a", u"1"}}},
      {"unclosed quote stops", u"\"a\" = \"1\"; \"b\" = \"2", {{u"a", u"1"}}},
      {"empty", u"", {}},
  };
  for (const Case& c : cases) {
    const std::optional<StringsTable> table = ParseStringsTable(Utf16Le(c.text));
    ASSERT_TRUE(table) << c.name;
    EXPECT_EQ(*table, c.expected) << c.name;
  }
  // No mark and no bytes at all are both failures, unlike the "empty" row above, where a mark with
  // nothing after it gives a valid table of no entries.
  EXPECT_FALSE(ParseStringsTable(Utf16Le(u"\"a\" = \"1\";", false)));
  EXPECT_FALSE(ParseStringsTable({}));
  // The ten characters and the mark make 22 bytes; the added byte is half a code unit, which must
  // be ignored rather than spoil the entry.
  std::vector<std::uint8_t> odd = Utf16Le(u"\"a\" = \"1\";");
  odd.push_back('x');
  EXPECT_EQ(ParseStringsTable(odd)->size(), 1u);
}

// A missing key in a table that can be read succeeds and yields the key itself; a table that
// cannot be read fails and leaves the output as it was.
TEST_F(Catalogue, FindsValuesAndFallsBackToTheKey) {
  std::u16string text;
  EXPECT_TRUE(LookupCatalogText(text, u"", u"OK"));
  EXPECT_EQ(text, u"Okay");
  EXPECT_TRUE(LookupCatalogText(text, u"Localizable", u"No such key"));
  EXPECT_EQ(text, u"No such key");
  EXPECT_TRUE(LookupCatalogText(text, u"Localizable", u"tab\tkey"));
  EXPECT_EQ(text, u"line\nbreak");
  // A table name with a blank is the resource with an underscore there; this one was written
  // as a UTF-16 file with comments.
  EXPECT_TRUE(LookupCatalogText(text, u"Help Texts", u"Pen Tool"));
  EXPECT_EQ(text, u"Draws \"curves\"");
  EXPECT_EQ(CatalogText("Help Texts", "Selection Tool"), "Selects points");
  // A table without its byte-order mark is never read, and never cached.
  text = u"untouched";
  EXPECT_FALSE(LookupCatalogText(text, u"NoMark", u"a"));
  EXPECT_EQ(text, u"untouched");
  EXPECT_FALSE(CatalogTextDup(u"NoMark", u"a"));
  EXPECT_FALSE(CatalogTextDup(u"Missing table", u"a"));
  // Reading stops at the entry without ";", keeping those before it.
  EXPECT_EQ(*CatalogTextDup(u"Broken", u"a"), u"1");
  // The fallback returns the key, so this result alone cannot show whether c was stored; the call
  // to Entry below, which has no fallback, settles it.
  EXPECT_EQ(*CatalogTextDup(u"Broken", u"c"), u"c");
  EXPECT_FALSE(StringCatalog::Instance().Entry(u"Broken", u"c"));
}

TEST_F(Catalogue, TemplatesAreTheOnlyFormats) {
  // The argument contains %s and %@ itself and must come out unchanged, so inserted text is not
  // scanned again for placeholders.
  EXPECT_EQ(FormatCatalogText("Localizable", "Open %@", {"100%s %@ Sans"}), "Open the font “100%s %@ Sans”");
  EXPECT_EQ(FormatCatalogText("", "Save %s in %s", {"A", "/tmp"}), "Save A into the folder /tmp");
  // A key missing from the table is its own template; caller text stays an argument.
  EXPECT_EQ(FormatCatalogText("", "Delete %@?", {"%s%s%n"}), "Delete %s%s%n?");
  // The first %@ takes "one", the second finds no argument left and gives nothing, %% becomes %,
  // and both %d and the lone % at the end are copied as they stand.
  EXPECT_EQ(SubstituteArguments("%@ and %@, 100%% %d %", {"one"}), "one and , 100% %d %");
}

TEST_F(Catalogue, AlertsTakeTheirTextsFromTheCatalogue) {
  InstallCatalogueLookup();
  AlertRequest shown;
  // The presenter writes to a local by reference, so it has to be removed before the test returns,
  // as is done below along with the lookup hook.
  SetAlertPresenter([&](const AlertRequest& request) {
    shown = request;
    return 1;
  });
  ShowAlert(kAlertError, {"OK", "", ""}, "Cannot open %@.", "", {"Times"});
  EXPECT_EQ(shown.message, "The file “Times” cannot be opened.");
  EXPECT_EQ(shown.explanation, "It may be damaged.");
  SetAlertPresenter({});
  SetCatalogueLookup({});
}

TEST_F(Catalogue, ListsAreNumberedFromOne) {
  std::string line;
  struct Case {
    int n;
    bool found;
    const char* text;
  };
  // The order matters: line still holds "Bold" when item 0 is asked for, so the expected empty
  // text proves that a miss clears the output.
  for (const Case& c : {Case{1, true, "Light"}, Case{3, true, "Bold"}, Case{0, false, ""}, Case{4, false, ""}}) {
    ListItemText(line, "Weights", int16_t(c.n));
    EXPECT_EQ(line, c.text) << c.n;
    EXPECT_EQ(LookupListItem(line, "Weights", c.n), c.found) << c.n;
  }
  EXPECT_TRUE(LookupListItem(line, "Mixed", 4));
  EXPECT_EQ(line, "Delta");  // CR, LF and CR LF end lines; empty lines are skipped
  EXPECT_FALSE(LookupListItem(line, "No such list", 1));
}

TEST_F(Catalogue, IndexedStringsOfStrLists) {
  std::string text;
  struct Case {
    int id, n;
    const char* text;
    int16_t error;
  };
  // Going from string 4 back to 1 and then to 3 shows that access need not run forward. The good
  // 300/2 straight after the failed 300/3 shows that success resets the error to 0.
  const Case cases[] = {
      {301, 1, "one", 0}, {301, 2, "two", 0},   {301, 4, "four", 0}, {301, 1, "one", 0},
      {301, 3, "three", 0}, {300, 3, "", 3},    {300, 2, "second", 0}, {300, 0, "", 3},
      {999, 1, "", 3},      {0, 1, "", 3},
  };
  for (const Case& c : cases) {
    GetIndexedString(text, c.id, c.n);
    EXPECT_EQ(text, c.text) << c.id << "/" << c.n;
    EXPECT_EQ(ResourceError(), c.error) << c.id << "/" << c.n;
  }
}

TEST_F(Catalogue, ResourcesByTypeAndName) {
  EXPECT_EQ(ResourceSize("STR ", 300), 14u);  // the type's first four letters
  EXPECT_EQ(ResourceError(), 0);
  EXPECT_EQ(ResourceSize("STR", 302), 0u);
  EXPECT_EQ(ResourceError(), kResourceNotFound);
  EXPECT_EQ(FindResourceByType("STR", 0), nullptr);
  EXPECT_EQ(LockResourceData(FindResourceByType("STR", 300)).size(), 14u);
  EXPECT_EQ(LoadNamedResource(u"strings", u"Help Texts").size() % 2, 0u);
  EXPECT_TRUE(LoadNamedResource(u"strings", u"Nothing").empty());
  EXPECT_EQ(ResourceError(), kResourceNotFound);
  ClearResourceError();
  EXPECT_EQ(ResourceError(), 0);
}

// Both results belong to the caller: the raw text is released as a handle, the list together with
// its strings. The text keeps its line ends as stored, whereas the list stops at the blank line
// and so lacks the "Delta" that LookupListItem finds as item 4.
TEST_F(Catalogue, ListResourcesAsObjects) {
  const ObjRef text = ListResourceToObject(u"Mixed");
  ASSERT_NE(text, kNullObject);
  EXPECT_STREQ(reinterpret_cast<const char*>(HandleData(text)), "Alpha\r\nBeta\rGamma\n\nDelta");
  DisposeHandle(text);
  const ObjRef lines = LoadListResourceStrings(u"Mixed");
  ASSERT_NE(lines, kNullObject);
  ASSERT_EQ(MListSize(lines), 3);  // reading stops at the empty line
  EXPECT_EQ(MStrView(MListAt(lines, 2)), "Gamma");
  MListFreeWithElements(lines);
  EXPECT_EQ(LoadListResourceStrings(u"No such list"), kNullObject);
}

TEST_F(Catalogue, VersionValues) {
  EXPECT_EQ(ProductName(), "Quillamander");
  EXPECT_EQ(ProductNameAndVersion(), "Quillamander 5.2");
  EXPECT_FALSE(GetVersionStringUtf8("\\StringFileInfo\\000904b0\\Nothing"));
}

}  // namespace
}  // namespace ui::platform
