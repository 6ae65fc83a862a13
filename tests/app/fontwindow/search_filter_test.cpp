// Search filter expressions: alternatives, quoted phrases, wildcards, escapes and case, in the
// three kinds of search.
#include "app/fontwindow/search_filter.h"

#include <gtest/gtest.h>

namespace fontwindow {
namespace {

struct Case {
  SearchSubject subject;
  std::string expression;
  std::string text;
  bool matches;
};

TEST(SearchFilter, MatchTable) {
  constexpr auto kName = SearchSubject::kGlyphName;
  constexpr auto kValue = SearchSubject::kUnicodeValue;
  constexpr auto kUniName = SearchSubject::kUnicodeName;
  const Case cases[] = {
      // Alternatives separated by a space.
      {kName, "a b", "a", true},  {kName, "a b", "b", true},  {kName, "a b", "ab", false},
      {kName, "a  b", "b", true},
      // Wildcards: beginnings, endings, containment; runs of asterisks count as one.
      {kName, "a*", "aacute", true},      {kName, "a*", "ba", false},
      {kName, "*acute", "aacute", true},  {kName, "*acute", "acuteacute", true},  {kName, "*acute", "acutes", false},
      {kName, "*acute*", "aacutex", true}, {kName, "*acute*", "grave", false},
      {kName, "a**", "abc", true},        {kName, "*", "anything", true},
      {kName, "*aa", "aaa", true},        {kName, "a*c*e", "abcde", true},  {kName, "a*c*e", "abcd", false},
      // A literal part that uses up the whole name leaves later segments unlooked at.
      {kName, "ab*c", "ab", true},        {kName, "ab*c", "abx", false},
      // Glyph names compare exactly.
      {kName, "A", "a", false},           {kName, "a", "a", true},
      // Quotes and escapes.
      {kName, "\"abc", "abc", true},      {kName, "a\\\"b", "a\"b", true},  {kName, "a\\\\b", "a\\b", true},
      // Unicode values and names ignore case.
      {kValue, "00e9", "00E9", true},     {kValue, "00E*", "00E9", true},   {kValue, "00e9", "00E8", false},
      {kUniName, "LATIN", "LATIN SMALL LETTER A", true},
      {kUniName, "latin", "LATIN SMALL LETTER A", true},
      {kUniName, "\"SMALL LETTER A\"", "LATIN SMALL LETTER A", true},
      {kUniName, "\"SMALL LETTER A\"", "LATIN SMALL LETTER AE", false},
      {kUniName, "\"  SMALL LETTER A  \"", "LATIN SMALL LETTER A", true},
      {kUniName, "*GRAVE", "LATIN CAPITAL LETTER A WITH GRAVE", true},
      {kUniName, "*GRAVE", "COMBINING GRAVE ACCENT", true},
      {kUniName, "*GRAVE", "LATIN SMALL LETTER A", false},
      {kUniName, "GREEK \"SMALL LETTER A\"", "LATIN SMALL LETTER A", true},
      {kValue, "0041", "", false},  // a glyph without a Unicode value has an empty subject
  };
  for (const Case& c : cases) {
    SearchFilter filter;
    ASSERT_TRUE(filter.Compile(c.expression, c.subject)) << c.expression;
    EXPECT_EQ(filter.Matches(c.text), c.matches) << "'" << c.expression << "' against '" << c.text << "'";
  }
}

TEST(SearchFilter, ExpressionsOfOnlySpacesAndQuotesCompileToNothing) {
  for (const char* expression : {"", "   ", "\"\"", "\" \"", "\"", "\"   \"  \""}) {
    SearchFilter filter;
    EXPECT_FALSE(filter.Compile(expression, SearchSubject::kGlyphName)) << expression;
    EXPECT_FALSE(filter.Matches("a"));
  }
}

TEST(SearchFilter, CompilePassesBuildAlternativesWordsAndSegments) {
  EXPECT_EQ(NormalizeSearchText("a  \"\"b  c", true), "A B C");  // doubled quote counts once, then unmatched
  EXPECT_EQ(NormalizeSearchText("x \"y", false), "x y");  // unmatched quote removed
  const std::string sep(1, kAlternativeSeparator);
  EXPECT_EQ(TokenizeSearchText("  a \"  b c  \" d  "), "a" + sep + "b c" + sep + "d");
  EXPECT_EQ(TokenizeSearchText("x***y"), "x*y");

  SearchFilter filter;
  ASSERT_TRUE(filter.Compile("ab*c \"d e*\"", SearchSubject::kGlyphName));
  ASSERT_EQ(filter.alternatives().size(), 2u);
  const SearchFilter::Word& first = filter.alternatives()[0][0];
  ASSERT_EQ(first.size(), 2u);
  EXPECT_FALSE(first[0].floating);
  EXPECT_EQ(first[0].text, "ab");
  EXPECT_TRUE(first[1].floating);
  EXPECT_EQ(first[1].text, "c");
  EXPECT_EQ(filter.alternatives()[1].size(), 2u);  // the quoted phrase: two words
}

TEST(SearchFilter, FindTextAfter) {
  EXPECT_EQ(FindTextAfter("aacute", "acute"), 6u);
  EXPECT_EQ(FindTextAfter("abc", ""), 3u);
  EXPECT_EQ(FindTextAfter("abc", "x"), 0u);
}

}  // namespace
}  // namespace fontwindow
