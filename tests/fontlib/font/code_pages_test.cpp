/*
 * Compares the library's built-in code page tables with iconv, then tests the coverage measure and
 * the code page registry. The table test sends each byte of a table through IconvValue, except the
 * bytes that Departs finds in kDepartures. The coverage tests build small fonts with FontWithCodes
 * and ask whether they carry a given percentage of a page's characters. The registry outlives a
 * single test, so the test that fills it expects it empty at the start and clears it at the end.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {
namespace {

// Indexed by table number, so the order must match the numbers GetCodePageMap takes. The null at
// index 27 marks the table that has no charset to compare with; its bytes must go to 0xF000 plus
// the byte.
const char* const kCharsets[kBuiltInCodePages] = {
    "CP1252", "CP1250", "CP1251", "CP1253", "CP1254", "CP1255", "CP1256", "CP1257", "CP1258", "MACINTOSH",
    "KOI8-R", "ISO-8859-2", "IBM437", "IBM500", "CP737", "CP775", "IBM850", "IBM852", "IBM855", "IBM857",
    "IBM860", "IBM861", "IBM863", "IBM865", "IBM866", "IBM869", "IBM875", nullptr};

// The bytes each table sends elsewhere than its charset does (its own departures, and the
// vendor values where iconv differs from the published table).
const std::vector<std::pair<int, std::vector<int>>> kDepartures = {
    {0, {0x8E, 0x9E}},
    {3, {0xAA, 0xD2, 0xFF}},
    {5, {0x80, 0xA4, 0xCA, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFB, 0xFC, 0xFF}},
    {6, {0x8A, 0x8F, 0x98, 0x9A, 0x9F, 0xAA, 0xC0, 0xFF}},
    {7, {0xA1, 0xA5}},
    {9, {0xBD, 0xC6, 0xF0}},
    {19, {0xD5, 0xE7, 0xF2}},
    {26, {0x6A, 0x74, 0xDD}},
};

// The first entry for a table decides, so all departing bytes of one table must stand in a single
// entry. A table without an entry, such as 1, departs nowhere.
bool Departs(int table, int byte) {
  for (const auto& [t, bytes] : kDepartures) {
    if (t == table) return std::find(bytes.begin(), bytes.end(), byte) != bytes.end();
  }
  return false;
}

// Gives the Unicode value of one byte, or -1 when the conversion fails or does not yield exactly
// one character. UTF-32BE fixes the byte order and adds no byte order mark, so one character is
// four bytes, high byte first: 00 00 20 AC becomes 0x20AC.
int32_t IconvValue(const char* charset, unsigned char byte) {
  iconv_t cd = iconv_open("UTF-32BE", charset);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[16];
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  int32_t value = -1;
  // The second call, without input, flushes a character the converter may hold back in case a
  // combining mark follows, as can happen with CP1255 and CP1258. Without it such a byte would
  // seem undefined.
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
      iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1) && sizeof out - outLeft == 4) {
    value = (out[0] << 24) | (out[1] << 16) | (out[2] << 8) | out[3];
  }
  iconv_close(cd);
  return value;
}

// Appends one nameless glyph for each code, repeated codes included. The caller owns the font.
FONT* FontWithCodes(const std::vector<uint32_t>& codes) {
  auto* font = new FONT(0);
  for (uint32_t code : codes) {
    auto* g = new GLYPH();
    g->AddUnicode(code);
    font->glyphs->Append(&g, 1);
  }
  return font;
}

TEST(CodePages, EveryTableAgreesWithIconv) {
  for (int t = 0; t < kBuiltInCodePages; ++t) {
    const CODEPAGE_MAP* map = GetCodePageMap(t);
    ASSERT_NE(map, nullptr);
    // Counts the bytes iconv converted. A failed conversion makes the test expect the byte itself,
    // so requiring more than 200 shows that the comparison ran against real charset values.
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
      if (kCharsets[t] == nullptr) {
        EXPECT_EQ(map->unicode[b], 0xF000 + b);
        continue;
      }
      if (Departs(t, b)) continue;
      int32_t expected = IconvValue(kCharsets[t], static_cast<unsigned char>(b));
      if (expected >= 0) ++defined;
      // A byte the charset leaves undefined must map to itself.
      EXPECT_EQ(map->unicode[b], expected >= 0 ? expected : b) << kCharsets[t] << " byte " << b;
    }
    if (kCharsets[t] != nullptr) {
      EXPECT_GT(defined, 200) << kCharsets[t];
    }
  }
  EXPECT_EQ(GetCodePageMap(0)->unicode[0x80], 0x20AC);
  // CP1252 has 0x017D at this byte while the table keeps the byte itself, hence its entry in
  // kDepartures.
  EXPECT_EQ(GetCodePageMap(0)->unicode[0x8E], 0x8E);
  EXPECT_EQ(GetCodePageMap(9)->unicode[0xBD], 0x2126);
  EXPECT_EQ(GetCodePageMap(9)->unicode[0xC6], 0x2206);
  EXPECT_EQ(GetCodePageMap(9)->unicode[0xF0], 0xF8FF);
  EXPECT_EQ(GetCodePageMap(26)->unicode[0x6A], 0x007C);
  EXPECT_EQ(GetCodePageMap(26)->unicode[0x74], 0x00A0);
  EXPECT_EQ(GetCodePageMap(26)->unicode[0xDD], 0x0387);
  EXPECT_EQ(GetCodePageMap(5)->unicode[0xDF], 0xF893);
  EXPECT_EQ(GetCodePageMap(9)->id, 29);
  EXPECT_EQ(GetCodePageMap(28), nullptr);
}

TEST(CodePages, CoverageOfTable0) {
  std::vector<uint32_t> characters;
  for (int b = 0; b < 256; ++b) {
    int32_t v = GetCodePageMap(0)->unicode[b];
    if (!IsControlCode(v)) characters.push_back(static_cast<uint32_t>(v));
  }
  // Control codes take 40 of the 256 values and do not count. Of the remaining 216, 184 are 85.2
  // percent and pass the limit of 85, while 183 are 84.7 percent and fail.
  ASSERT_EQ(characters.size(), 216u);
  std::unique_ptr<FONT> pass(FontWithCodes(std::vector<uint32_t>(characters.begin(), characters.begin() + 184)));
  std::unique_ptr<FONT> fail(FontWithCodes(std::vector<uint32_t>(characters.begin(), characters.begin() + 183)));
  EXPECT_EQ(CodePageCoverage(0, pass.get(), 85), 1);
  EXPECT_EQ(CodePageCoverage(0, fail.get(), 85), 0);
  // Duplicated glyph values count once: 183 distinct values and one copy do not pass.
  std::vector<uint32_t> doubled(characters.begin(), characters.begin() + 183);
  doubled.push_back(characters[0]);
  std::unique_ptr<FONT> duplicates(FontWithCodes(doubled));
  EXPECT_EQ(CodePageCoverage(0, duplicates.get(), 85), 0);
  EXPECT_EQ(CodePageCoverage(0, nullptr, 85), 0);
}

// The characters a font carries, gathered once for measuring every page: each value once, in
// order, the control codes left out; a page measured against them answers as against the font.
TEST(CodePages, CharactersGatheredOnceMeasureLikeTheFont) {
  // 0x0A and 0x2028 are control codes and 0x42 comes twice, so six glyphs leave three values.
  std::unique_ptr<FONT> font(FontWithCodes({0x42, 0x0A, 0x41, 0x42, 0x2028, 0xE9}));
  EXPECT_EQ(FontCharacterValues(*font), (std::vector<int32_t>{0x41, 0x42, 0xE9}));
  std::vector<uint32_t> latin;
  for (int b = 0x20; b < 0x7F; ++b) latin.push_back(static_cast<uint32_t>(b));
  std::unique_ptr<FONT> ascii(FontWithCodes(latin));
  const std::vector<int32_t> carried = FontCharacterValues(*ascii);
  for (int32_t page = 0; page < kBuiltInCodePages; ++page)
    EXPECT_EQ(CodePageCoverage(page, carried, 40), CodePageCoverage(page, ascii.get(), 40)) << page;
  // The loop would also hold if both forms answered 0 for each page. Here 95 of 216 characters are
  // 44 percent, so a limit of 40 must give 1.
  EXPECT_EQ(CodePageCoverage(0, carried, 40), 1);
}

TEST(CodePages, SymbolAndControlCodes) {
  std::vector<uint32_t> symbols;
  // These 224 codes are 87.5 percent of the table's 256 values, enough for a limit of 85.
  for (uint32_t v = 0xF020; v <= 0xF0FF; ++v) symbols.push_back(v);
  std::unique_ptr<FONT> symbolFont(FontWithCodes(symbols));
  EXPECT_EQ(CodePageCoverage(27, symbolFont.get(), 85), 1);
  std::vector<uint32_t> capitals;
  for (uint32_t v = 0x41; v <= 0x5A; ++v) capitals.push_back(v);
  std::unique_ptr<FONT> latin(FontWithCodes(capitals));
  EXPECT_EQ(CodePageCoverage(27, latin.get(), 85), 0);
  std::vector<uint32_t> controls;
  for (uint32_t v = 0; v < 0x20; ++v) controls.push_back(v);
  std::unique_ptr<FONT> controlFont(FontWithCodes(controls));
  // Control codes do not count towards coverage, so even a limit of 1 percent is not reached.
  for (int t = 0; t < kBuiltInCodePages; ++t) EXPECT_EQ(CodePageCoverage(t, controlFont.get(), 1), 0);
  EXPECT_EQ(IsControlCode(0x2028), 1);
  EXPECT_EQ(IsControlCode(0xA0), 0);
}

TEST(CodePages, RegistryLookups) {
  EXPECT_EQ(FindWindowsEncoding(1252), -1);
  EXPECT_EQ(FindWindowsEncoding(437), -1);
  EXPECT_EQ(PlatformIndex(BuiltInCodePageName(0)), 1);
  EXPECT_EQ(PlatformIndex("ms windows 1252 latin 1"), -1);
  EXPECT_EQ(GetEncoding(0), nullptr);

  auto* western = new CODEPAGE();
  std::strcpy(western->name, "MS Windows 1252 Latin 1 (own)");
  western->map.unicode[65] = 0x41;
  AddEncoding(western);
  auto* mac = new CODEPAGE();
  std::strcpy(mac->name, "Mac OS Roman");
  AddEncoding(mac);
  EXPECT_EQ(FindWindowsEncoding(1252), 0);  // by the first 15 characters
  EXPECT_EQ(FindEncoding("MAC OS ROMAN", 0), 1);
  EXPECT_EQ(GetCodePageMap(9), &mac->map);  // a registered code page of the same name
  // The test sets no id itself; the registered page ends up with the id of the built-in table it
  // stands in for.
  EXPECT_EQ(mac->map.id, 29);
  EXPECT_EQ(GetCodePageMap(10)->unicode[0xC1], 0x0430);  // unnamed tables stay built in
  EXPECT_LT(CompareCodePages(*western, *mac), 0);
  EXPECT_GT(CompareCodePages(*mac, *western), 0);
  EXPECT_EQ(RegistryCodePageNames().Count(), 2);
  // Without this, GetCodePageMap(9) would go on answering with the registered page in later tests.
  ClearEncodings();
  EXPECT_EQ(GetEncodingCount(), 0);

  // The elements not listed are zero, which is why 0 heads the merged values. The result is
  // sorted, and the 1 found in both arrays appears once.
  const int32_t a[256] = {3, 1, 2};
  const int32_t b[256] = {5, 1};
  EXPECT_EQ(MergeCodePageValues({a, b}), (std::vector<int32_t>{0, 1, 2, 3, 5}));
}

}  // namespace
}  // namespace fontlib
