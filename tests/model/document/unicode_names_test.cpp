// Unicode names against the installed Unicode character database, and glyph names against
// fontTools' Adobe Glyph List (exported at build time beside the generated encoding list).
#include "model/document/unicode_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "model/document/encoding_loader.h"
#include "model/document/encodings.h"
#include "runtime/collections/mstring.h"

namespace {

class UnicodeNames : public ::testing::Test {
 protected:
  // Every test starts from a fresh program's state, so each loads what start-up loads.
  void SetUp() override {
    LoadEncodingLists();
    // A fatal failure here keeps the test body from running, so no test reports false differences
    // against an empty database.
    ASSERT_EQ(LoadUnicodeData(QUILL_UNICODE_DATA), 0);
  }
};

// Empty fields inside a line are kept, but an empty one at the very end is lost: "a;;b;" gives
// "a", "" and "b".
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, sep)) out.push_back(field);
  return out;
}

TEST_F(UnicodeNames, NamesAndCategoriesAgreeWithTheDatabaseOnTheWholeBmp) {
  std::ifstream in(QUILL_UNICODE_DATA);
  ASSERT_TRUE(in);
  std::string line;
  long checked = 0, range_start = -1;
  std::string range_name, range_category;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Split(line, ';');
    // A database line has 15 fields, but the last is often empty and then dropped by Split, so 14
    // must be enough.
    ASSERT_GE(f.size(), 14u) << line;
    const long cp = std::stol(f[0], nullptr, 16);
    // The database is sorted by code point, so nothing after this line belongs to the BMP.
    if (cp > 0xFFFF) break;
    // Look-up fields are counted without the code point, so look-up field n is f[n + 1].
    EXPECT_EQ(UnicodeNameLookup(cp, 0, true), f[1]) << line;
    EXPECT_EQ(UnicodeNameLookup(cp, 1, true), f[2]) << line;
    EXPECT_EQ(UnicodeNameLookup(cp, 9, true), f[10]) << line;
    ++checked;
    if (f[1].ends_with(", First>")) {
      range_start = cp;
      range_name = f[1];
      range_category = f[2];
    } else if (f[1].ends_with(", Last>")) {
      // Code points between a First and a Last line have no line of their own. The inexact look-up
      // must answer them from the First line, so 0x4E01 gets the name stored at 0x4E00.
      for (long inside = range_start + 1; inside < cp; ++inside) {
        ASSERT_EQ(UnicodeNameLookup(inside, 0, false), range_name) << std::hex << inside;
        ASSERT_EQ(UnicodeNameLookup(inside, 1, false), range_category) << std::hex << inside;
        ++checked;
      }
    }
  }
  // Guards against a loop that ended early and so compared almost nothing.
  EXPECT_GT(checked, 60000);
  EXPECT_EQ(UnicodeNameLookup(0x110000, 0, false), "");
  // Fields run from 0 to 13, so 14 is the first one out of range.
  EXPECT_EQ(UnicodeNameLookup(0x41, 14, true), "");
}

TEST_F(UnicodeNames, NamesShownToTheUser) {
  EXPECT_EQ(GetUnicodeCharName(0x41), "LATIN CAPITAL LETTER A");
  EXPECT_EQ(GetUnicodeCharName(0x0A), "LINE FEED (LF)");  // the Unicode 1.0 name of a control
  // The stored name is "<CJK Ideograph, First>"; the part that marks the range end is removed for
  // display.
  EXPECT_EQ(GetUnicodeCharName(0x4E2D), "<CJK Ideograph>");
  EXPECT_EQ(GetUnicodeCharName(0x0378), "<reserved>");  // unassigned, after an ordinary name
}

TEST_F(UnicodeNames, GeneratedGlyphNamesAndTheirValues) {
  // Code points without a listed name get a generated one: "uni" with four digits up to 0xFFFF,
  // "u" with more digits above.
  EXPECT_EQ(GlyphNameOfUnicode(0xE000), "uniE000");
  EXPECT_EQ(GlyphNameOfUnicode(0x1F600), "u1F600");
  EXPECT_EQ(GlyphNameOfUnicode(0x41), "A");
  EXPECT_EQ(GlyphNameOfUnicode(-1), "");
  EXPECT_EQ(GlyphNameOfUnicode(0x110000), "");
  // MakeName hands back a reference the caller must release, so the value is read first.
  auto unicode_of = [](const char* text) {
    const ObjRef name = MakeName(text);
    const int32_t u = CharGetUnicode(name);
    Release(name);
    return u;
  };
  EXPECT_EQ(unicode_of("uni0041"), 0x41);
  EXPECT_EQ(unicode_of("u1F600"), 0x1F600);
  EXPECT_EQ(unicode_of("uni0041.alt"), -1);
  EXPECT_EQ(unicode_of("udieresis"), 0xFC);  // a glyph list name
  // This variant only reads values spelled out in the text and does not consult the glyph list,
  // unlike CharGetUnicode above.
  EXPECT_EQ(CharGetUnicodeOfText("udieresis"), -1);
  EXPECT_EQ(CharGetUnicodeOfText("uni"), -1);
  EXPECT_EQ(CharGetUnicodeOfText("u"), -1);
  // Several code points in one name are refused, not cut to the first.
  EXPECT_EQ(CharGetUnicodeOfText("uni004100420043"), -1);
  // Overlong digits must not wrap round to a valid value.
  EXPECT_EQ(CharGetUnicodeOfText("uFFFFFFFFFFFF"), -1);
  EXPECT_EQ(CharGetUnicodeOfText("u110000"), -1);
  EXPECT_EQ(CharGetUnicodeOfText("u10FFFD"), 0x10FFFD);
  EXPECT_EQ(WindowsCharToUnicode('A'), 0xFFFF);  // no Windows encoding is loaded
}

TEST_F(UnicodeNames, GlyphNamesAgreeWithTheAdobeGlyphList) {
  std::ifstream in(QUILL_AGL_JUDGE);
  ASSERT_TRUE(in);
  std::string line;
  long names = 0, new_fonts = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Split(line, '\t');
    // Each line holds a glyph name, its code points in hexadecimal separated by commas, and a
    // mark.
    ASSERT_EQ(f.size(), 3u);
    std::vector<int32_t> cps;
    for (const std::string& c : Split(f[1], ',')) cps.push_back(int32_t(std::stol(c, nullptr, 16)));
    const ObjRef name = MakeName(f[0]);
    const int32_t ours = CharGetUnicode(name);
    Release(name);
    // A name may stand for several code points; any one of them is accepted.
    EXPECT_NE(std::find(cps.begin(), cps.end(), ours), cps.end()) << f[0] << " gave " << ours;
    if (f[2] == "1") {
      // Lines marked "1" must also work backwards, from the first code point to the name.
      EXPECT_EQ(GlyphNameOfUnicode(cps[0]), f[0]);
      ++new_fonts;
    }
    ++names;
  }
  EXPECT_GT(names, 4000);
  // The exact count makes sure the marked lines were really met, since the check above is skipped
  // silently without them.
  EXPECT_EQ(new_fonts, 586);
}

}  // namespace
