// Naming tables, their lookups and popup texts, and the name builders with their fallbacks.
#include <gtest/gtest.h>

#include <string>

#include "model/document/list_text.h"
#include "model/document/name_text.h"
#include "model/document/naming_tables.h"
#include "model/document/style_names.h"

namespace {

// The helpers turn rows into names and names into rows, so that expectations do not depend on
// where a row stands in its table.
class StyleNamesTest : public ::testing::Test {
 protected:
  // The tables are global. Resetting the text source and dropping what was loaded makes the next
  // test read the built-in lists again, even after a test that failed halfway.
  void TearDown() override {
    SetListTextSource(nullptr);
    ReleaseNamingTables();
  }
  static std::string Name(NamingTableKind kind, int32_t row) {
    const StyleNameRow* r = NamingRow(kind, row);
    return r == nullptr ? "<none>" : r->name;
  }
  // Reads the table without a null check, so it may be used only where the table is known to load.
  static int32_t Default(NamingTableKind kind) { return NamingTableOf(kind)->default_row; }
  static int32_t Weight(const char* w) { return WeightRowOfName(w); }
  static int32_t Width(const char* w) { return WidthRowOfName(w); }
  static int32_t Slope(const char* w) { return SlopeRowOfName(w); }
};

TEST_F(StyleNamesTest, TablesLoadWithTheirRowCountsAndDefaults) {
  const struct {
    NamingTableKind kind;
    size_t rows;
    const char* default_name;
  } cases[] = {{NamingTableKind::kWeight, 45, "Regular"},
               {NamingTableKind::kWidth, 54, "Normal"},
               {NamingTableKind::kSlope, 11, "Plain"},
               {NamingTableKind::kOptical, 28, "All"}};
  for (const auto& c : cases) {
    const NamingTable* table = NamingTableOf(c.kind);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows.size(), c.rows) << c.default_name;
    EXPECT_EQ(Name(c.kind, table->default_row), c.default_name);
  }
  // Words given as "-" are empty; open optical ranges reach the ends of the 32-bit range.
  const StyleNameRow* regular = NamingRow(NamingTableKind::kWeight, Weight("Regular"));
  EXPECT_EQ(regular->short_name, "Reg");
  EXPECT_EQ(regular->abbreviation, "");
  const StyleNameRow* all = NamingRow(NamingTableKind::kOptical, OpticalRowOfName("All"));
  EXPECT_EQ(all->first, INT32_MIN);
  EXPECT_EQ(all->second, INT32_MAX);
  // These two widths share class 3, and this flag is what tells them apart in the lookups by
  // class.
  EXPECT_EQ(NamingRow(NamingTableKind::kWidth, Width("Mono Cond"))->monospaced, 1u);
  EXPECT_EQ(NamingRow(NamingTableKind::kWidth, Width("Condensed"))->monospaced, 0u);
}

TEST_F(StyleNamesTest, LookupsByNameAndNumber) {
  // A row answers to its shorter forms as well as its full name, but letter case has to match.
  EXPECT_EQ(Name(NamingTableKind::kWeight, Weight("Bd")), "Bold");
  EXPECT_EQ(Weight("bold"), -1);
  EXPECT_EQ(Weight("%-%"), -1);  // separators are passed over
  EXPECT_EQ(Weight(nullptr), -1);
  EXPECT_EQ(Name(NamingTableKind::kWeight, Weight("DmBd")), "Demi Bold");
  EXPECT_EQ(Name(NamingTableKind::kOptical, OpticalRowOfName("(All)")), "All");
  EXPECT_EQ(Name(NamingTableKind::kOptical, OpticalRowOfName("(Text)")), "Text");
  EXPECT_EQ(Slope("(Italic)"), -1);  // only the optical lookup strips parentheses

  // By number the preferred row wins over earlier matches.
  EXPECT_EQ(Name(NamingTableKind::kWeight, WeightRowOfClass(600)), "SemiBold");
  EXPECT_EQ(Name(NamingTableKind::kWeight, WeightRowOfSecond(265)), "ExtraLight");
  // A number between two classes is not rounded to the nearest one.
  EXPECT_EQ(WeightRowOfClass(450), -1);
  EXPECT_EQ(WeightRowOfClass(-1), -1);
  // The second argument is the monospaced flag: class 3 gives a different row for 0 and for 1.
  EXPECT_EQ(Name(NamingTableKind::kWidth, WidthRowOfClass(3, 0)), "Condensed");
  EXPECT_EQ(Name(NamingTableKind::kWidth, WidthRowOfClass(3, 1)), "Mono Cond");
  EXPECT_EQ(Name(NamingTableKind::kWidth, WidthRowOfClass(5, 1)), "Monospaced");
  EXPECT_EQ(Name(NamingTableKind::kWidth, WidthRowOfSecond(6, 0)), "Expanded");
  EXPECT_EQ(Name(NamingTableKind::kSlope, SlopeRowOfKind(9)), "Oblique");
  EXPECT_EQ(Name(NamingTableKind::kSlope, SlopeRowOfSecond(1)), "Italic");
  // This one answers the width class itself, not a row number, so no table lookup follows.
  EXPECT_EQ(WidthClassOfName("Wd"), 6);
  EXPECT_EQ(WidthClassOfName("Skinny"), -1);

  // The sizes 6 and 7 stand on either side of a range boundary, and 100000 falls in the open last
  // range. The "All" row covers every size, yet the narrower row is the one expected; negative
  // sizes find none.
  const struct {
    int32_t size;
    const char* row;
  } sizes[] = {{0, "SizeXS"}, {6, "SizeXS"}, {7, "SizeS"}, {9, "Text"}, {15, "SizeM"}, {48, "SizeXL"}, {100000, "SizeXL"}};
  for (const auto& c : sizes) EXPECT_EQ(Name(NamingTableKind::kOptical, OpticalRowOfSize(c.size)), c.row) << c.size;
  EXPECT_EQ(OpticalRowOfSize(-3), -1);
}

TEST_F(StyleNamesTest, PopupTextMarksNeutralRowsAndSeparators) {
  std::string text;
  ASSERT_TRUE(SlopePopupText(&text));
  // The default row stands in parentheses, and one more line break follows the last row. The two
  // separators are rows too: with the nine names they make the 11 rows the slope table is expected
  // to have.
  EXPECT_EQ(text, "(Plain)\nUpright\n%-%\nItalic\nCursive\nKursiv\nInclined\n%-%\nOblique\nSloped\nSlanted\n\n");
  ASSERT_TRUE(WeightPopupText(&text));
  EXPECT_TRUE(text.starts_with("Thin\nUltra Thin\nUltraThin\n%-%\nExtraLight\n")) << text;
  EXPECT_NE(text.find("\n(Regular)\nNormal\n"), std::string::npos);
}

// A list whose count item is not positive (or claims more rows than it has items) does not
// load: lookups answer -1, popups fail, builders see no rows.
TEST_F(StyleNamesTest, UnloadableTableFailsEveryLookup) {
  // Static, so that the lambdas below can use it without a capture and still serve as plain
  // callbacks, while the loop changes its value.
  static std::string count_item;
  static const ListTextSource source = {
      [](std::string_view name) -> int32_t { return name == "FontInfoWeightTable" ? 1 : -1; },
      [](std::string_view, int32_t) { return count_item; }};
  for (const char* count : {"0", "-4", "", "1000000000"}) {
    count_item = count;
    // A table that is already loaded would hide the new count, so the tables are dropped before
    // each round.
    ReleaseNamingTables();
    SetListTextSource(&source);
    EXPECT_FALSE(LoadWeightTable()) << count;
    EXPECT_EQ(Weight("Bold"), -1);
    EXPECT_EQ(WeightRowOfClass(700), -1);
    std::string text;
    EXPECT_FALSE(WeightPopupText(&text));
    EXPECT_TRUE(LoadSlopeTable());  // the built-in lists still serve the others
  }
  SetListTextSource(nullptr);
  ReleaseNamingTables();
  // A failed load is not remembered once the source is reset and the tables are released.
  EXPECT_TRUE(LoadWeightTable());
}

TEST_F(StyleNamesTest, ComposeStyleNameFormsAndNeutralFallback) {
  const int32_t regular = Default(NamingTableKind::kWeight), normal = Default(NamingTableKind::kWidth),
                plain = Default(NamingTableKind::kSlope);
  // The arguments run width, weight, slope, while the composed name puts the weight first. Neutral
  // words are left out; when that leaves nothing, the neutral weight stands in, in the form asked
  // for. Regular has an empty abbreviation, so the third case stays empty.
  EXPECT_EQ(ComposeStyleName(normal, regular, plain, "", kFormName, true), "Regular");
  EXPECT_EQ(ComposeStyleName(normal, regular, plain, "", kFormShort, true), "Reg");
  EXPECT_EQ(ComposeStyleName(normal, regular, plain, "", kFormAbbreviation, true), "");

  const int32_t bold = Weight("Bold"), cond = Width("Condensed"), italic = Slope("Italic");
  EXPECT_EQ(ComposeStyleName(cond, bold, italic, "", kFormName, true), "Bold Condensed Italic");
  EXPECT_EQ(ComposeStyleName(cond, bold, italic, "", kFormName, false), "BoldCondensedItalic");
  EXPECT_EQ(ComposeStyleName(cond, bold, italic, "", kFormAbbreviation, true), "Bd Cn It");
  // The other text is cut at its first odd character; an optical word takes its form.
  EXPECT_EQ(ComposeStyleName(normal, bold, plain, "Caption", kFormShort, true), "Bold Capt");
  EXPECT_EQ(ComposeStyleName(normal, bold, plain, "Swash 2/alt", kFormName, true), "Bold Swash 2");
  // Without blanks, those inside the other text go too, not only those between the words.
  EXPECT_EQ(ComposeStyleName(normal, bold, plain, "Swash 2", kFormName, false), "BoldSwash2");
  // "(All)" is the neutral optical word, so it is dropped like the others and the fallback to
  // "Regular" applies.
  EXPECT_EQ(ComposeStyleName(normal, regular, plain, "(All)", kFormName, true), "Regular");
  EXPECT_EQ(ComposeStyleName(normal, Weight("Book"), plain, "", kFormName, true), "Book");
}

TEST_F(StyleNamesTest, BuildersAndTheirLengthFallbacks) {
  const int32_t regular = Default(NamingTableKind::kWeight), normal = Default(NamingTableKind::kWidth),
                plain = Default(NamingTableKind::kSlope);
  const int32_t bold = Weight("Bold"), cond = Width("Condensed"), italic = Slope("Italic");
  // The family loses its blanks and digits, and a hyphen separates it from the style words, which
  // are joined without blanks.
  EXPECT_EQ(BuildPostScriptName(normal, bold, italic, "", "My Font 2"), "MyFont-BoldItalic");
  EXPECT_EQ(BuildPostScriptName(normal, regular, plain, "", "Sans"), "Sans-Regular");
  EXPECT_EQ(BuildFullName(normal, bold, italic, "", "Times New Roman/PS"), "Times New Roman Bold Italic");
  // Bold leaves no word in a group name, while SemiBold below does, and the slope is not even an
  // argument.
  EXPECT_EQ(BuildStylingGroupName(cond, bold, "", "Sans"), "Sans Cond");
  EXPECT_EQ(BuildStylingGroupName(normal, Weight("SemiBold"), "", "Sans"), "Sans SemBd");
  EXPECT_EQ(BuildStylingGroupName(normal, regular, "", "Sans"), "Sans");

  // Too long in names, shorter in short names, then abbreviations, then cut.
  const int32_t xbold = Weight("ExtraBold"), ucond = Width("UltraCondensed"), oblique = Slope("Oblique");
  // In full names this would be 41 characters; in short names it is 26.
  EXPECT_EQ(BuildStyleName(ucond, xbold, oblique, "Headline"), "ExtBd UltCond Oblique Head");
  // Short names give 45 characters and abbreviations 35, both too long, so the end is cut to leave
  // 31.
  EXPECT_EQ(BuildStyleName(ucond, xbold, oblique, "Decorative Initials Alt"), "XBd UCn Obl Decorative Initials");
  const std::string family30(30, 'F');
  // With a limit of 63, full names would need 30 + 1 + 41 = 72 characters, while short names need
  // 57.
  EXPECT_EQ(BuildFullName(ucond, xbold, oblique, "Headline", family30), family30 + " ExtBd UltCond Oblique Head");
  // Short names would still need 50 + 1 + 21 = 72 characters; abbreviations bring it to 62.
  EXPECT_EQ(BuildFullName(ucond, xbold, oblique, "", std::string(50, 'F')), std::string(50, 'F') + " XBd UCn Obl");
  const std::string cut = BuildFullName(ucond, xbold, oblique, "", std::string(70, 'F'));
  // When even abbreviations are too long, the family is cut and the style kept: 63 less the 11
  // characters of style and a blank leaves 51.
  EXPECT_EQ(cut, std::string(62 - 11, 'F') + " XBd UCn Obl");
  EXPECT_EQ(cut.size(), 63u);

  EXPECT_EQ(BuildPostScriptName(normal, bold, plain, "", "Family"), "Family-Bold");
  // Short names would give 10 + 1 + 19 = 30 characters, one more than a PostScript name may have
  // here, so abbreviations are used.
  EXPECT_EQ(BuildPostScriptName(ucond, xbold, oblique, "", "LongFamily"), "LongFamily-XBdUCnObl");
  const std::string ps = BuildPostScriptName(ucond, xbold, oblique, "", std::string(40, 'P'));
  // The limit is 29: nine characters of style and the hyphen leave 19 for the family.
  EXPECT_EQ(ps, std::string(28 - 9, 'P') + "-XBdUCnObl");
  EXPECT_EQ(ps.size(), 29u);

  const std::string group = BuildStylingGroupName(ucond, xbold, "", std::string(40, 'G'));
  // The limit is 31: seven characters of style and a blank leave 23 for the family.
  EXPECT_EQ(group, std::string(30 - 7, 'G') + " XBd UCn");
  EXPECT_EQ(group.size(), 31u);
  // A suffix too long for any family keeps one letter of the family.
  EXPECT_EQ(BuildStylingGroupName(ucond, xbold, "Decorative Initials Alternates", "Garden"),
            "G XBd UCn Decorative Initials A");
}

TEST_F(StyleNamesTest, NameTextHelpers) {
  // Hyphens are trimmed at the ends only, so "Semi-Bold" stays whole. Bytes above 0x7F do not
  // count as alphanumeric: one at the start makes the cut leave nothing, while
  // RemoveDigitsBlanksHigh drops just that byte.
  const struct {
    void (*op)(std::string&);
    const char *in, *out;
  } cases[] = {{TrimHyphens, "-Bold-", "Bold"},
               {TrimHyphens, "---", ""},
               {TrimHyphens, "Semi-Bold", "Semi-Bold"},
               {CutAtNonAlphanumeric, "Times New Roman/PS", "Times New Roman"},
               {CutAtNonAlphanumeric, "\xE9t\xE9", ""},
               {RemoveDigitsBlanksHigh, "My Font 2", "MyFont"},
               {RemoveDigitsBlanksHigh, "Caf\xE9 Sans", "CafSans"},
               {RemoveBlanks, " a b ", "ab"}};
  for (const auto& c : cases) {
    // The helpers edit the string in place, so each case works on its own copy and c.in remains
    // for the failure message.
    std::string text = c.in;
    c.op(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
  std::string text = "(Text)";
  EXPECT_TRUE(StripParentheses(text));
  EXPECT_EQ(text, "Text");
  text = "Text)";
  // A closing parenthesis without an opening one is no pair: the answer is false and the text
  // stays as it was.
  EXPECT_FALSE(StripParentheses(text));
  EXPECT_EQ(text, "Text)");
}

}  // namespace
