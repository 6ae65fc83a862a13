/*
 * Drives T1_PARSER over small inputs built in memory and checks what it reads, from single tokens
 * up to segmented, encrypted files. The helpers turn text into bytes, encrypt it or wrap it in PFB
 * segments; the parser then hands it back as tokens, numbers, strings, arrays or raw bytes. Its
 * position, error and decryption state carry over from one read to the next, so several tests
 * depend on the order of their calls. The later tests cover progress reports and cancelling, and
 * compare block reads with byte reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fontlib/formats/t1_keywords.h"
#include "fontlib/formats/t1_parser.h"
#include "tests/support/type1_text.h"

namespace fontlib {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Reads until GetToken returns false, so an empty text gives an empty list.
std::vector<std::string> Tokens(const std::string& text) {
  T1_PARSER parser(Bytes(text));
  std::vector<std::string> tokens;
  std::string token;
  while (parser.GetToken(&token)) tokens.push_back(token);
  return tokens;
}

// The bytes encrypted with the eexec key.
std::vector<uint8_t> Encrypted(const std::string& plain) { return Bytes(quill::testing::Type1Encrypted(plain)); }

// Appends one PFB segment: the marker 0x80, the type (1 for text, 2 for binary), the data length
// in four bytes with the lowest first, then the data. A length of 1500 (0x05DC) is written DC 05
// 00 00.
void AppendSegment(std::vector<uint8_t>* pfb, uint8_t type, const std::vector<uint8_t>& data) {
  pfb->insert(pfb->end(), {0x80, type});
  uint32_t n = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) pfb->push_back(static_cast<uint8_t>(n >> (8 * i)));
  pfb->insert(pfb->end(), data.begin(), data.end());
}

TEST(T1Parser, Tokens) {
  // A slash or a bracket ends the token before it without a blank, while a % comment runs to the
  // end of its line as one token. The literal holding \x01 is split in two because the b after it
  // would otherwise be read as part of the hexadecimal escape.
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"/FontName/Times-Roman def", {"/FontName", "/Times-Roman", "def"}},
      {"[1 2]", {"[", "1", "2", "]"}},
      {"%!PS-AdobeFont-1.0: Times 001\r\n/a", {"%!PS-AdobeFont-1.0: Times 001", "/a"}},
      {"{dup}bind\t<ab>(x)", {"{", "dup", "}", "bind", "<", "ab", ">", "(", "x", ")"}},
      {"  \x80\xff a\x01" "b  ", {"a\x01" "b"}},  // high bytes are blanks; other controls belong to the token
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
  // A token longer than the buffer is cut, not split.
  std::vector<std::string> tokens = Tokens(std::string(5000, 'x') + " y");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].size(), T1_PARSER::kTokenRoom - 1);
}

// Radix prefixes 16, 8 and 10 are applied, but 3#12 gives 12, not the 5 that base 3 would give.
// Fractions are cut towards zero, values too large stop at INT32_MAX, and a token that is no
// number gives 0.
TEST(T1Parser, NumbersBooleansAndStrings) {
  struct IntCase {
    const char* text;
    int32_t value;
  } ints[] = {{"16#1F", 31}, {"8#17", 15}, {"10#12", 12}, {"3#12", 12}, {"0.75", 0}, {"-42", -42},
              {"99999999999", INT32_MAX}, {"16#FFFFFFFFFF", INT32_MAX}, {"x", 0}};
  for (const IntCase& c : ints) {
    T1_PARSER parser(Bytes(c.text));
    EXPECT_EQ(parser.ReadInt(), c.value) << c.text;
  }
  T1_PARSER reals(Bytes("0.001 -12.5"));
  EXPECT_DOUBLE_EQ(reals.ReadReal(), 0.001);
  EXPECT_DOUBLE_EQ(reals.ReadReal(), -12.5);
  // The text held two numbers; a read with no token left gives 0.
  EXPECT_DOUBLE_EQ(reals.ReadReal(), 0.0);

  T1_PARSER bools(Bytes("true FALSE maybe"));
  EXPECT_EQ(bools.ReadBool(), 1);
  EXPECT_EQ(bools.ReadBool(), 0);
  // Checked before the third read, because "maybe" also returns 0 and only the error tells it from
  // a real false.
  EXPECT_EQ(bools.error, 0);
  EXPECT_EQ(bools.ReadBool(), 0);
  EXPECT_EQ(bools.error, kT1BadBoolean);

  // Whatever precedes the opening parenthesis is skipped. Balanced inner parentheses stay in the
  // value, \101 is octal for 65, the letter A, and an unknown escape such as \q yields the
  // character itself.
  struct StringCase {
    const char* text;
    const char* value;
  } strings[] = {
      {"/Notice (a\\(b\\)c\\101) readonly", "a(b)cA"},
      {"(x(y)z)", "x(y)z"},
      {"(\\n\\t\\\\\\q)", "\n\t\\q"},
      {"(\\12z)", "z"},  // an octal escape cut short yields the character that cut it
  };
  for (const StringCase& c : strings) {
    T1_PARSER parser(Bytes(c.text));
    std::string value;
    EXPECT_TRUE(parser.ReadString(&value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  T1_PARSER cut(Bytes("(abcdef)"));
  std::string value;
  cut.ReadString(&value, 4);
  EXPECT_EQ(value, "abc");  // a destination of 4 bytes keeps 3 characters
}

// Values come out flat, in reading order, and the shape holds the count at each level: three pairs
// give {3, 2}. Braces delimit an array as brackets do. The shape counts dropped values too, so
// five numbers read into a room of 3 still report 5.
TEST(T1Parser, ArraysAndTheirShapes) {
  struct Case {
    const char* text;
    size_t room;
    std::vector<int32_t> values;
    std::vector<uint16_t> shape;
  } cases[] = {
      {"[[1 2][3 4][5 6]]", 384, {1, 2, 3, 4, 5, 6}, {3, 2}},
      {"[1 2 3]", 384, {1, 2, 3}, {3}},
      {"{0x10 010 -5}", 384, {16, 8, -5}, {3}},  // "%i" rules: hexadecimal and octal
      {"[[-20 -22][0 0][650 660][670 682]]", 384, {-20, -22, 0, 0, 650, 660, 670, 682}, {4, 2}},
      {"[1 2 3 4 5]", 3, {1, 2, 3}, {5}},  // values past the room are dropped
  };
  for (const Case& c : cases) {
    T1_PARSER parser(Bytes(std::string(c.text) + " def"));
    std::vector<int32_t> values;
    ArrayShape shape;
    parser.ReadIntArray(&values, &shape, c.room);
    EXPECT_EQ(values, c.values) << c.text;
    for (size_t i = 0; i < c.shape.size(); ++i) EXPECT_EQ(shape.counts[i], c.shape[i]) << c.text << " level " << i;
  }
  T1_PARSER notArray(Bytes("5 def"));
  std::vector<double> reals;
  ArrayShape shape;
  // A first token that opens no array makes the read return false.
  EXPECT_FALSE(notArray.ReadRealArray(&reals, &shape, 6));
  // Nesting deeper than the shape's 16 levels shares its last level.
  T1_PARSER deep(Bytes(std::string(40, '[') + "1" + std::string(40, ']') + " def"));
  std::vector<int32_t> values;
  deep.ReadIntArray(&values, &shape, 8);
  EXPECT_EQ(values, std::vector<int32_t>{1});
}

TEST(T1Parser, SkippingOperations) {
  T1_PARSER parser(Bytes("/a { def } bind def /b 1 ND /c [1 [2] {3}] readonly def /d"));
  std::string token;
  parser.GetToken(&token);
  EXPECT_TRUE(parser.SkipTo("def"));  // the def inside the procedure does not count
  parser.GetToken(&token);
  EXPECT_EQ(token, "/b");
  parser.SkipToDef();  // ends at ND as well
  parser.GetToken(&token);
  EXPECT_EQ(token, "/c");
  // Nested brackets and braces are skipped with the array, and so is the readonly after it: the
  // next token is def.
  EXPECT_TRUE(parser.SkipArray());
  parser.GetToken(&token);
  EXPECT_EQ(token, "def");
}

// The slash is part of a keyword and case matters, so /fontname is not found although /FontName
// is. Unknown, empty and overlong tokens all give 0, which is why the numbers start at 1.
TEST(T1Parser, KeywordLookup) {
  struct Case {
    const char* token;
    int32_t keyword;
  } cases[] = {{"/Private", 1}, {"/FSType", 90}, {"eexec", 47}, {"/|-", 32}, {"/fontname", 0},
               {"/FontName", 45}, {"def", 48}, {"%ADOBeginPrivateDict", 75}, {"", 0},
               {"/ThisNameIsFarLongerThanAnyKeyword", 0}};
  for (const Case& c : cases) EXPECT_EQ(LookupT1Keyword(c.token), c.keyword) << c.token;
  // The round trip shows that the two lookups agree and that no name is shared, since a name used
  // twice would fail for one of its numbers.
  for (int32_t k = 1; k <= kT1KeywordCount; ++k) EXPECT_EQ(LookupT1Keyword(T1KeywordName(k)), k) << k;
}

TEST(T1Parser, PfbFramingAndDecryption) {
  // Text, binary, text: the text is read plain, decryption starts with the binary
  // segment's first byte, and no header byte is ever data.
  std::vector<uint8_t> pfb;
  AppendSegment(&pfb, 1, Bytes("abc"));
  AppendSegment(&pfb, 2, Encrypted("XYZW"));
  AppendSegment(&pfb, 1, Bytes("q"));
  pfb.insert(pfb.end(), {0x80, 0x03});
  T1_PARSER parser(pfb);
  EXPECT_EQ(parser.plain, 0u);
  std::string read;
  // One pass more than the 8 data bytes (3 + 4 + 1), so that the last one meets the end marker.
  for (int i = 0; i < 9; ++i) {
    uint8_t b = parser.ReadByte();
    // The end shows only after a read has failed, so the byte is fetched first and dropped if the
    // parser has ended.
    if (parser.Ended()) break;
    read.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(read.substr(0, 7), "abcXYZW");
  EXPECT_EQ(read.size(), 8u);  // the last text byte comes through the running decryption
  EXPECT_TRUE(parser.decrypting);
  EXPECT_EQ(parser.ReadByte(), 0);
  EXPECT_TRUE(parser.Ended());
}

TEST(T1Parser, HexadecimalAndBinaryEncryptionGiveTheSameBytes) {
  std::string plain = "/Private 8 dict dup begin";
  std::vector<uint8_t> cipher = Encrypted(plain);
  std::string hex;
  // Lower-case a to c and upper-case D to F, so both cases of digit are read.
  const char* digits = "0123456789abcDEF";
  for (size_t i = 0; i < cipher.size(); ++i) {
    hex += digits[cipher[i] >> 4];
    if (i % 5 == 2) hex += "\r\n";  // line breaks between the two digits of a byte
    hex += digits[cipher[i] & 15];
  }
  T1_PARSER fromHex(Bytes(hex));
  fromHex.hexMode = 1;
  fromHex.StartDecrypting();
  T1_PARSER fromBinary(cipher);
  fromBinary.StartDecrypting();
  std::vector<uint8_t> a(plain.size()), b(plain.size());
  ASSERT_TRUE(fromHex.ReadBlock(a.data(), a.size()));
  ASSERT_TRUE(fromBinary.ReadBlock(b.data(), b.size()));
  EXPECT_EQ(std::string(a.begin(), a.end()), plain);
  EXPECT_EQ(a, b);

  // The digits "ab" make the first byte; the second read meets 0xC3, whose top bit is set.
  T1_PARSER highBit(Bytes("ab\xC3"));
  highBit.hexMode = 1;
  highBit.StartDecrypting();
  highBit.ReadByte();
  highBit.ReadByte();
  EXPECT_EQ(highBit.error, kT1HexHighBit);
}

// A block reads what as many single bytes read: the same bytes, the same progress reports
// at the same positions, the same segment headers crossed and decryption switched on, and the
// same stop at the end or at a cancel. Blocks of several sizes over a segmented file whose
// sections cross 1,024-byte marks.
TEST(T1Parser, BlocksReadAsTheirBytesOneByOne) {
  std::vector<uint8_t> text(1500), binary(2600);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>('a' + i % 26);
  // Adding i / 256 shifts the pattern in each run of 256 bytes, so data taken from the wrong run
  // does not match.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 7 + i / 256);
  std::vector<uint8_t> pfb;
  AppendSegment(&pfb, 1, text);
  AppendSegment(&pfb, 2, binary);
  AppendSegment(&pfb, 1, std::vector<uint8_t>(text.begin(), text.begin() + 700));
  pfb.insert(pfb.end(), {0x80, 0x03});
  // What one pass over an input leaves behind, kept for comparison with a pass using another block
  // size.
  struct Run {
    std::vector<uint8_t> bytes;
    std::vector<intptr_t> reports;
    std::vector<uint32_t> decrypting;
    bool ended = false;
    uint16_t error = 0;
    uint64_t position = 0;
  };
  const auto read = [&](const std::vector<uint8_t>& input, size_t block, intptr_t cancelAt) {
    T1_PARSER parser(input);
    Run run;
    parser.progress = [&run, cancelAt](int32_t, intptr_t value) {
      run.reports.push_back(value);
      // A nonzero return asks the parser to stop; a negative cancelAt never does.
      return cancelAt >= 0 && value >= cancelAt ? 1 : 0;
    };
    // The bound leaves room for one read past the data. The 1,500 bytes of plain text are exactly
    // 375 blocks of 4, and the 376th finds the end. It also ends the loop if the parser never
    // reports a stop.
    for (size_t total = 0; total < input.size() + block; total += block) {
      // Zero-filled, because the whole block is recorded even when the read stops early: the
      // unread tail then matches the 0 that ReadByte gives past the end.
      std::vector<uint8_t> out(block);
      bool whole = true;
      if (block == 1) {
        out[0] = parser.ReadByte();
        // ReadByte returns only the byte, so the end and error states stand in for the result
        // ReadBlock gives.
        whole = !parser.Ended() && parser.error == 0;
      } else {
        whole = parser.ReadBlock(out.data(), out.size());
      }
      run.bytes.insert(run.bytes.end(), out.begin(), out.end());
      run.decrypting.push_back(parser.decrypting);
      if (!whole) break;
    }
    run.ended = parser.Ended();
    run.error = parser.error;
    run.position = parser.Position();
    return run;
  };
  // 3000 falls inside the segmented file's binary part but beyond the 1,500 bytes of plain text,
  // which is therefore read to its end in both rounds.
  for (intptr_t cancelAt : {intptr_t{-1}, intptr_t{3000}}) {
    for (const std::vector<uint8_t>* input : {&pfb, &text}) {
      const Run single = read(*input, 1, cancelAt);
      for (size_t block : {size_t{4}, size_t{37}, size_t{1024}, size_t{5000}}) {
        SCOPED_TRACE("block " + std::to_string(block) + ", cancel at " + std::to_string(cancelAt) +
                     (input == &pfb ? ", segmented" : ", plain text"));
        const Run blocks = read(*input, block, cancelAt);
        // A block that stops keeps what it read before the stop: the shorter run's bytes lead.
        const size_t shared = std::min(single.bytes.size(), blocks.bytes.size());
        EXPECT_TRUE(
            std::equal(blocks.bytes.begin(), blocks.bytes.begin() + shared, single.bytes.begin()));
        EXPECT_EQ(blocks.reports, single.reports);
        EXPECT_EQ(blocks.ended, single.ended);
        EXPECT_EQ(blocks.error, single.error);
        EXPECT_EQ(blocks.position, single.position);
        // Only the last state is compared, as the number of entries depends on the block size.
        EXPECT_EQ(blocks.decrypting.back(), single.decrypting.back());
      }
    }
  }
}

TEST(T1Parser, CancelStopsWithinTheNext1024Bytes) {
  T1_PARSER parser(Bytes(std::string(5000, 'a')));
  int calls = 0;
  parser.progress = [&calls](int32_t what, intptr_t value) {
    EXPECT_EQ(what, 1);
    ++calls;
    return value >= 2048 ? 1 : 0;
  };
  std::string token;
  // The body is empty: the loop only drives the parser until the cancel makes GetToken return
  // false.
  while (parser.GetToken(&token)) {
  }
  EXPECT_EQ(parser.error, kT1Cancelled);
  EXPECT_LE(parser.Position(), 2049u);
  // The reports come at 0, 1024 and 2048, and the third one cancels.
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace fontlib
