// The compact Unicode database answers every look-up as a plain map of each line's fields does,
// on the installed database and on small files with every odd line the reader meets.
#include "model/document/unicode_map.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bytes/hex_text.h"
#include "tests/support/test_files.h"

namespace {

using namespace std::string_literals;

// The reference: every line split into all its fields at once, kept in an ordered map. A line
// ends at CR, LF or a zero byte; its pieces end at ";", and only pieces ended by ";" count.
// The first is the code (hexadecimal digits up to the first other byte, read while the value
// is at most 0x10FFFF); the next 14 are the fields. A later line replaces an earlier one.
class ReferenceMap {
 public:
  explicit ReferenceMap(const std::string& text) {
    std::string line;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != 0) {
        line += text[i];
        continue;
      }
      AddLine(line);
      line.clear();
    }
  }
  std::string Lookup(int64_t code_point, int field, bool exact) const {
    if (field < 0 || field >= UnicodeMap::kFields || code_point < 0 || code_point > 0x10FFFF)
      return {};
    auto it = entries_.upper_bound(uint32_t(code_point));
    if (it == entries_.begin()) return {};
    --it;
    if (exact && it->first != code_point) return {};
    if (!exact && std::next(it) == entries_.end() && it->first != code_point) return {};
    return it->second[size_t(field)];
  }
  const std::map<uint32_t, std::array<std::string, UnicodeMap::kFields>>& entries() const {
    return entries_;
  }

 private:
  void AddLine(const std::string& line) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t semicolon; (semicolon = line.find(';', start)) != std::string::npos;
         start = semicolon + 1)
      pieces.push_back(line.substr(start, semicolon - start));
    if (pieces.empty()) return;
    uint32_t code = 0;
    for (char c : pieces[0]) {
      const int32_t digit = bytes::HexDigitValue(static_cast<uint8_t>(c));
      if (digit > 15 || code > 0x10FFFF) break;
      code = code * 16 + uint32_t(digit);
    }
    if (code > 0x10FFFF) return;
    std::array<std::string, UnicodeMap::kFields> fields;
    for (size_t f = 0; f < fields.size() && f + 1 < pieces.size(); ++f) fields[f] = pieces[f + 1];
    entries_[code] = fields;
  }

  std::map<uint32_t, std::array<std::string, UnicodeMap::kFields>> entries_;
};

// Compares every field, exact and not, at each entry, its neighbours, the middle of each gap
// (range interiors among them), a sample across the whole code space and the edges.
void ExpectSameAnswers(const UnicodeMap& map, const ReferenceMap& reference,
                       const std::string& label) {
  EXPECT_EQ(map.size(), reference.entries().size()) << label;
  std::set<int64_t> probes = {-1, 0, 1, 0x10FFFE, 0x10FFFF, 0x110000, 0xFFFFFFFF};
  for (int64_t c = 0; c <= 0x10FFFF; c += 0x1001) probes.insert(c);
  int64_t previous = -1;
  for (const auto& [code, fields] : reference.entries()) {
    probes.insert({int64_t(code) - 1, int64_t(code), int64_t(code) + 1});
    if (previous >= 0) probes.insert((previous + code) / 2);
    previous = code;
  }
  long differences = 0;
  for (int64_t c : probes) {
    for (bool exact : {true, false}) {
      for (int field = -1; field <= UnicodeMap::kFields; ++field) {
        const std::string want = reference.Lookup(c, field, exact);
        const std::string_view got = map.Lookup(c, field, exact);
        if (got != want && ++differences <= 10) {
          ADD_FAILURE() << label << ": code " << std::hex << c << std::dec << " field " << field
                        << (exact ? " exact" : " near") << " gave \"" << got << "\", expected \""
                        << want << "\"";
        }
      }
    }
  }
  EXPECT_EQ(differences, 0) << label;
}

TEST(UnicodeMap, TheInstalledDatabaseAnswersAsAMapOfItsLines) {
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(QUILL_UNICODE_DATA);
  ASSERT_GT(bytes.size(), 1000000u);
  UnicodeMap map;
  ASSERT_TRUE(map.Load(QUILL_UNICODE_DATA));
  ExpectSameAnswers(map, ReferenceMap(std::string(bytes.begin(), bytes.end())), QUILL_UNICODE_DATA);
  EXPECT_EQ(map.Lookup(0x4E2D, 0, false), "<CJK Ideograph, First>");
  EXPECT_EQ(map.Lookup(0x4E2D, 0, true), "");
}

TEST(UnicodeMap, OddFilesAnswerAsAMapOfTheirLines) {
  struct Case {
    const char* label;
    std::string text;
  };
  std::string many_fields = "0041";
  for (int f = 0; f < 17; ++f) many_fields += ";f" + std::to_string(f);
  const Case cases[] = {
      {"duplicate codes out of order",
       "0042;B1;Lu;\n0041;A;Lu;\n0042;B2;Ll;\n0040;AT;Po;\n0041;A2;\n"},
      {"lines without a semicolon", "0041;A;Lu;\nno separator\n0044\n\n0043;C;Lu;\n"},
      {"a zero byte ends a line", "0041;A\0B;Lu;\n0043;C;\0;\n"s},
      {"CR LF and lone CR line ends",
       "0041;A;Lu;\r\n0042;B;Lu;\r\n\r\n0044;D\rE;Lu;\r0045;E;\r0043;C;\r"},
      {"a last line without a line end", "0041;A;Lu;\n0042;B;Lu"},
      {"a last field without a semicolon", "0041;A;Lu;0;L\n0042;B"},
      {"more than 14 fields", many_fields + "\n" + many_fields + ";\n0042;" + many_fields + ";"},
      {"codes above 0x10FFFF", "110000;Big;\n10FFFF;Top;\nFFFFFFFFFF;Huge;\n0000000041;Zeros;\n"},
      {"bad hex digits",
       "00G1;Stops at G;\n4a;lower;\nx41;x;\n;no code;\n 20;space;\n1F6O0;letter O;\n"},
      {"a range and a single entry",
       "4E00;<CJK Ideograph, First>;Lo;\n9FFF;<CJK Ideograph, Last>;Lo;\n"},
      {"one entry", "0041;A;Lu;\n"},
      {"no entries", "\n\r\n"},
      {"empty", ""},
  };
  quill::testing::ScratchDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.Path("UnicodeData.txt");
    quill::testing::WriteFileBytes(path, std::vector<uint8_t>(c.text.begin(), c.text.end()));
    UnicodeMap map;
    ASSERT_TRUE(map.Load(path)) << c.label;
    ExpectSameAnswers(map, ReferenceMap(c.text), c.label);
  }
}

// A few answers written out, so the reference itself is seen to hold the rules.
TEST(UnicodeMap, LinesAreSplitByTheirSeparatorsAndLineEnds) {
  quill::testing::ScratchDir dir;
  const std::string path = dir.Path("UnicodeData.txt");
  const std::string text = "0042;B1;Lu;\n0041;A\0B;Lu;\n0042;B2;Ll;\r\n0050;P;Lu"s;
  quill::testing::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  UnicodeMap map;
  ASSERT_TRUE(map.Load(path));
  EXPECT_EQ(map.size(), 4u);                   // 0x41, 0xB (after the zero byte), 0x42, 0x50
  EXPECT_EQ(map.Lookup(0x42, 0, true), "B2");  // the later line
  EXPECT_EQ(map.Lookup(0x42, 1, true), "Ll");
  EXPECT_EQ(map.Lookup(0x41, 0, true), "");  // "A" was ended by the zero byte
  EXPECT_EQ(map.Lookup(0x0B, 0, true), "Lu");
  EXPECT_EQ(map.Lookup(0x50, 0, true), "P");
  EXPECT_EQ(map.Lookup(0x50, 1, true), "");     // not ended by ";"
  EXPECT_EQ(map.Lookup(0x45, 1, false), "Ll");  // nearest entry below
  EXPECT_EQ(map.Lookup(0x51, 0, false), "");    // past the last entry
  // A file that cannot be read leaves what was loaded.
  EXPECT_FALSE(map.Load(dir.Path("missing.txt")));
  EXPECT_EQ(map.Lookup(0x42, 0, true), "B2");
}

}  // namespace
