// Glyph texts, glyph names found exactly and by their beginning, and type-ahead on a clock the
// test controls.
#include "app/fontwindow/glyph_text.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/fontwindow/type_ahead.h"

namespace fontwindow {
namespace {

// Names by index; index = code.
class ListNames : public NameProvider {
 public:
  explicit ListNames(std::vector<std::string> names) : names_(std::move(names)) {}
  int32_t Count() const override { return static_cast<int32_t>(names_.size()); }
  std::string_view NameAt(int32_t index) const override { return names_[static_cast<size_t>(index)]; }

 private:
  std::vector<std::string> names_;
};

struct Found {
  int32_t glyph;
  size_t start, length;
  friend bool operator==(const Found&, const Found&) = default;
};
std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "{" << f.glyph << " @" << f.start << "+" << f.length << "}";
}

// A font whose glyph of a character or Unicode value is that value below 0x3000 and whose
// named glyphs are a few letters.
class FakeFont : public GlyphIdentifier {
 public:
  int32_t GlyphOfName(std::string_view name) override {
    static const std::map<std::string, int32_t, std::less<>> kNames = {{"A", 65}, {"B", 66}, {"a", 97}, {"b", 98}};
    const auto it = kNames.find(name);
    return it == kNames.end() ? -1 : it->second;
  }
  int32_t GlyphOfCharacter(char32_t c) override { return GlyphOfUnicode(c); }
  int32_t GlyphOfUnicode(int64_t u) override { return u >= 0 && u < 0x3000 ? static_cast<int32_t>(u) : -1; }
  void Report(int32_t glyph, size_t start, size_t length) override { found.push_back({glyph, start, length}); }
  std::vector<Found> found;
};

std::vector<Found> Parse(std::u16string_view text) {
  FakeFont font;
  ParseGlyphText(text, font);
  return font.found;
}

TEST(GlyphText, ParserTable) {
  struct Case {
    std::u16string text;
    std::vector<Found> found;
  };
  const Case cases[] = {
      {u"A/B C", {{65, 0, 1}, {66, 1, 3}, {67, 4, 1}}},  // the space after a name is consumed
      {u"/a /b", {{97, 0, 2}, {32, 2, 1}, {98, 3, 2}}},  // unless a slash-name follows
      {u"/a\n/b", {{97, 0, 3}, {98, 3, 2}}},               // a line feed is consumed
      {u"\\u0041", {{65, 0, 6}}},
      {u"\\0041 x", {{65, 0, 6}, {120, 6, 1}}},
      {u"\\u0041 B", {{65, 0, 7}, {66, 7, 1}}},
      {u"\\zz", {}},                                      // not hexadecimal: nothing
      {u"\\u3000", {}},                                   // a value the font lacks
      {u"\\\\", {{92, 0, 2}}},                            // doubled backslash: the backslash
      {u"//", {{47, 0, 1}}},                              // doubled slash: the slash
      {u"//a", {{47, 0, 1}, {97, 1, 2}}},
      {u"/nosuch A", {{65, 8, 1}}},                       // a name the font lacks; the scan goes on
      {u"\U0001F600x", {{120, 2, 1}}},                    // a pair is one character (this font lacks it)
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.found) << std::string(c.text.begin(), c.text.end());
}

TEST(GlyphText, NamesFoundExactlyAndByBeginning) {
  const ListNames names({"", "a", "acute", "acircumflex", "b", ".notdef"});
  EXPECT_EQ(FindGlyphNameExact("acute", names), 2);
  EXPECT_EQ(FindGlyphNameExact("acu", names), -1);
  EXPECT_EQ(FindGlyphNameExact("", names), -1);
  struct Case {
    std::string typed;
    int32_t index;
  };
  const Case cases[] = {
      {"a", 1},      // the whole text equals a name
      {"acu", 2},    {"aci", 3},
      {"ac", 2},     // equally long beginnings: the first stays unless a later name ends there
      {"ab", 1},     // "a" ends where the common beginning does
      {"acutex", 2}, {".n", 5}, {"z", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindGlyphNameByPrefix(c.typed, names), c.index) << c.typed;
  EXPECT_TRUE(IsValidGlyphName(".no"));
  EXPECT_TRUE(IsValidGlyphName("_x"));
  EXPECT_FALSE(IsValidGlyphName("1a"));
  EXPECT_FALSE(IsValidGlyphName(".x"));
  EXPECT_TRUE(IsValidGlyphName(std::string(30, 'a')));
  EXPECT_FALSE(IsValidGlyphName(std::string(31, 'a')));
}

class TypeAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentTypeAhead().Reset();
    CurrentTypeAhead().SetClock([this] { return now_; });
    font_.names = &names_;
    font_.glyph_of_unicode = [](char32_t c) { return static_cast<int32_t>(c); };
  }
  void TearDown() override { CurrentTypeAhead().Reset(); }
  int32_t Type(uintptr_t typer, char32_t c, uint64_t at) {
    now_ = at;
    return GlyphIndexFromToken(typer, c, font_);
  }

  uint64_t now_ = 10000;
  ListNames names_{{"", "a", "acute", "agrave", "b", "bullet"}};
  TypeAheadFont font_;
};

TEST_F(TypeAheadTest, TypingWithinHalfASecondNarrowsTheName) {
  EXPECT_EQ(Type(1, U'a', 10000), 1);
  EXPECT_EQ(Type(1, U'c', 10200), 2);
  EXPECT_EQ(Type(1, U'u', 10700), 2);  // 500 ms exactly still continues
  EXPECT_EQ(Type(1, U'b', 11201), 4);  // after a pause typing starts afresh
  EXPECT_EQ(Type(1, U'u', 11300), 5);
}

TEST_F(TypeAheadTest, OtherCharactersSelectTheirOwnGlyph) {
  EXPECT_EQ(Type(1, U'-', 10000), '-');
  EXPECT_EQ(Type(1, U'7', 10100), '7');  // a digit cannot begin a glyph name
  EXPECT_EQ(Type(1, U'a', 10200), 1);    // the record was emptied: "a" alone
}

TEST_F(TypeAheadTest, StaleRecordsOfOtherTypersAreDropped) {
  Type(1, U'a', 10000);
  Type(2, U'b', 10100);
  EXPECT_EQ(CurrentTypeAhead().RecordCount(), 2u);
  EXPECT_EQ(Type(2, U'u', 10200), 5);
  Type(2, U'a', 11000);  // more than 500 ms later: typer 1's record goes, typer 2's is emptied
  EXPECT_EQ(CurrentTypeAhead().RecordCount(), 1u);
  TypeAheadRecord record;
  for (int i = 0; i < 255; ++i) record.Append('x');
  record.Append('y');
  EXPECT_EQ(record.text, "y");
}

}  // namespace
}  // namespace fontwindow
