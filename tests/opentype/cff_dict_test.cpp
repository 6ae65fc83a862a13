/*
 * Checks how CFF DICT data is encoded and parsed: operand byte forms, operator keys, defaults and
 * conversion of operands to numbers. Most cases go through two helpers, one writing a single
 * operand to bytes and the other parsing a whole DICT from bytes. Expected bytes are spelled out
 * by hand, so a writer and reader sharing the same mistake would still be caught.
 */
#include "opentype/cff_dict.h"

#include <gtest/gtest.h>

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace otf {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const CffOperand& operand) {
  bytes::Writer w;
  WriteDictOperand(w, operand);
  return w.bytes();
}

Type1Dict Parse(const Bytes& bytes) {
  // The dictionary is told its byte length at construction, and Read consumes that much from the
  // reader.
  Type1Dict dict(std::int32_t(bytes.size()));
  bytes::Reader r(bytes);
  EXPECT_TRUE(dict.Read(r));
  return dict;
}

TEST(CffDict, IntegerOperandEncodings) {
  struct Case {
    std::int32_t value;
    // The values sit at the edges of the forms. One byte stores value + 139, so 100 is 0xEF. Two
    // bytes reach 1131: (0xFA - 247) * 256 + 0xFF + 108. From -1132 on, 0x1C with 16 bits is
    // needed, and 100000 needs 0x1D with 32 bits.
    Bytes bytes;
  } cases[] = {{0, {0x8B}},           {100, {0xEF}},          {-100, {0x27}},
               {1000, {0xFA, 0x7C}},  {-1000, {0xFE, 0x7C}},  {1131, {0xFA, 0xFF}},
               {-1132, {0x1C, 0xFB, 0x94}}, {2000, {0x1C, 0x07, 0xD0}},
               {100000, {0x1D, 0x00, 0x01, 0x86, 0xA0}}};
  for (const Case& c : cases) {
    CffOperand operand = CffDictOperand(c.value, false, CffOperand::kPlain);
    EXPECT_EQ(Encode(operand), c.bytes) << c.value;
    // Each form reads back to the value.
    Bytes withOperator = c.bytes;
    // Operands count only once an operator follows; 17 is the CharStrings key. The fallback -99999
    // equals no case value, so a missing key cannot pass.
    withOperator.push_back(17);
    EXPECT_EQ(Parse(withOperator).IntValue(17, -99999), c.value) << c.value;
  }
  // The fixed-size form takes five bytes even for 0, so the DICT's length does not depend on the
  // value.
  EXPECT_EQ(Encode(CffDictOperand(0, false, CffOperand::kFixedSize)), (Bytes{0x1D, 0, 0, 0, 0}));
  EXPECT_EQ(Encode(CffDictOperand(5, false, CffOperand::kFixedSize)), (Bytes{0x1D, 0, 0, 0, 5}));
}

TEST(CffDict, RealOperandsKeepFiveTruncatedDecimals) {
  struct Case {
    double value;
    Bytes bytes;
  } cases[] = {{0.039625, {0x1E, 0x0A, 0x03, 0x96, 0x2F}},
               {-2.5, {0x1E, 0xE2, 0xA5, 0xFF}},
               {0.06, {0x1E, 0x0A, 0x06, 0xFF}},
               {1.000004, {0x1E, 0x1A, 0x0F}}};
  for (const Case& c : cases) EXPECT_EQ(Encode(CffDictRealOperand(c.value)), c.bytes) << c.value;

  // Nibbles read back through the decimal conversion, exponents included.
  Type1Dict dict = Parse({0x1E, 0xE2, 0xA5, 0xFF, 0x1E, 0x1B, 0x2F, 0x1E, 0x5C, 0x3F, 0x0C, 0x07});
  const Type1Dict::Operands* values = dict.GetValues(cff::kFontMatrix);
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->size(), 3u);
  EXPECT_DOUBLE_EQ(CffDictOperandReal((*values)[0]), -2.5);
  EXPECT_DOUBLE_EQ(CffDictOperandReal((*values)[1]), 100.0);
  EXPECT_DOUBLE_EQ(CffDictOperandReal((*values)[2]), 0.005);
}

TEST(CffDict, ReadingKeysReservedBytesAndRepeats) {
  Type1Dict box = Parse({0x1C, 0xF8, 0x30, 0x05});
  ASSERT_NE(box.GetValues(cff::kFontBBox), nullptr);
  // A short array keeps its length; it is not padded to the four numbers of a box.
  EXPECT_EQ(box.GetValues(cff::kFontBBox)->size(), 1u);
  EXPECT_EQ(box.IntValue(cff::kFontBBox), -2000);
  EXPECT_EQ(Parse({0x8B, 0x8B, 0x8B, 0x8B, 0x05}).GetValues(cff::kFontBBox)->size(), 4u);

  // 0x16 is a reserved byte: it is skipped without ending the operand list, so 0 and 1 both reach
  // CharStrings.
  Type1Dict reserved = Parse({0x8B, 0x16, 0x8C, 0x11});
  const Type1Dict::Operands* cs = reserved.GetValues(cff::kCharStrings);
  ASSERT_NE(cs, nullptr);
  ASSERT_EQ(cs->size(), 2u);
  EXPECT_EQ(CffDictOperandValue((*cs)[1], false), 1);

  EXPECT_EQ(Parse({0x8C, 0x11, 0x8D, 0x11}).IntValue(cff::kCharStrings), 2);  // the last wins
  EXPECT_EQ(Parse({}).GetValue(cff::kCharStrings), nullptr);

  // A token cut by the end of the DICT's bytes is refused.
  Bytes cut = {0x8B, 0x11, 0x1C, 0x01};
  Type1Dict dict(std::int32_t(cut.size()));
  bytes::Reader r(cut);
  EXPECT_FALSE(dict.Read(r));
  // Here the declared length of 10 exceeds the four bytes available.
  Type1Dict past(10);
  bytes::Reader short_reader(cut);
  EXPECT_FALSE(past.Read(short_reader));
}

TEST(CffDict, PrivateDictWritesItsDefaultsInKeyOrder) {
  PrivateDict priv;
  priv.SetValue(cff::kSubrs, CffDictOperand(0, false, CffOperand::kFixedSize));
  priv.SetValueAt(cff::kBlueValues, CffDictOperand(-15, false, 0), 0);
  priv.SetValueAt(cff::kBlueValues, CffDictOperand(15, false, 0), 1);
  bytes::Writer w;
  priv.Write(w);
  std::vector<std::int32_t> keys;
  Type1Dict back = Parse(w.bytes());
  for (const auto& [key, values] : back.Entries()) keys.push_back(key);
  // Only Subrs (19) and BlueValues (6) were set; the other eleven keys come from the defaults.
  // Two-byte operators are keyed as 0x0C00 plus their second byte, so they sort after the one-byte
  // ones.
  EXPECT_EQ(keys, (std::vector<std::int32_t>{6, 10, 11, 19, 20, 21, 0x0C09, 0x0C0A, 0x0C0B, 0x0C0E,
                                             0x0C11, 0x0C12, 0x0C13}));
  EXPECT_EQ(back.IntValue(cff::kStdHW), 1000);
  EXPECT_EQ(back.IntValue(cff::kDefaultWidthX), 1000);
  EXPECT_NEAR(CffDictOperandReal(*back.GetValue(cff::kBlueScale)), 0.03962, 1e-9);

  Type1Dict top;
  // Setting index 1 first creates index 0 as a zero operand.
  top.SetValueAt(cff::kPrivate, CffDictOperand(7, false, 1), 1);
  ASSERT_EQ(top.GetValues(cff::kPrivate)->size(), 2u);
  EXPECT_EQ(top.GetValues(cff::kPrivate)->at(0).integer, 0);
}

TEST(CffDict, OperandValues) {
  // Passing true asks for 16.16, so 2 becomes 0x20000. An operand already in 16.16 comes back
  // unchanged even with false.
  EXPECT_EQ(CffDictOperandValue(CffDictOperand(2, false, 0), true), 0x20000);
  EXPECT_EQ(CffDictOperandValue(CffDictOperand(0x18000, true, 0), false), 0x18000);
  EXPECT_EQ(CffDictOperandValue(CffDictRealOperand(1.5), true), 0x18000);
  // Reals are cut toward zero, and one too large for 32 bits gives 0.
  EXPECT_EQ(CffDictOperandValue(CffDictRealOperand(-7.9), false), -7);
  EXPECT_EQ(CffDictOperandValue(CffDictRealOperand(1e300), false), 0);
  EXPECT_DOUBLE_EQ(CffDictOperandReal(CffDictOperand(0x18000, true, 0)), 1.5);
  // Constructing with a length, even 0, fills in the defaults; the constructor without arguments
  // leaves the dictionary empty.
  TopDict defaults(0);
  EXPECT_EQ(defaults.IntValue(cff::kUnderlinePosition), -100);
  EXPECT_EQ(defaults.GetValues(cff::kFontMatrix)->size(), 6u);
  EXPECT_EQ(defaults.IntValue(cff::kCIDCount), 8720);
  EXPECT_TRUE(TopDict().Entries().empty());
}

}  // namespace
}  // namespace otf
