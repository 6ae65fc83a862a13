// Type 1 charstring integers written by the shared encoder: the byte forms at each boundary,
// and every written value read back by the reader that charstring interpreters use.
#include "sfnt/type1_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bytes/reader.h"
#include "sfnt/cff_data.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(int32_t v) {
  const sfnt::Type1Integer e = sfnt::EncodeType1Integer(v);
  return Bytes(e.bytes.begin(), e.bytes.begin() + e.size);
}

TEST(Type1Number, EachBoundaryTakesItsForm) {
  const struct {
    int32_t value;
    Bytes bytes;
  } cases[] = {
      {0, {139}},          {107, {246}},        {-107, {32}},
      {108, {247, 0}},     {1131, {250, 255}},  {-108, {251, 0}},
      {-1131, {254, 255}}, {1132, {255, 0, 0, 4, 108}},
      {-1132, {255, 0xFF, 0xFF, 0xFB, 0x94}},   {INT32_MIN, {255, 0x80, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.value), c.bytes) << c.value;
}

TEST(Type1Number, WhatIsWrittenReadsBack) {
  for (int32_t v = -70000; v <= 70000; v += (v > -2000 && v < 2000) ? 1 : 97) {
    const Bytes b = Written(v);
    bytes::Reader r(b.data(), b.size());
    int32_t back = 0;
    const uint8_t lead = r.U8();
    ASSERT_TRUE(sfnt::ReadType1Integer(r, lead, &back)) << v;
    EXPECT_EQ(back, v);
    EXPECT_EQ(r.remaining(), 0u) << v;
  }
}

TEST(Type1Number, EscapedOperatorsTakeTwoBytes) {
  const sfnt::Type1Operator hsbw = sfnt::EncodeType1Operator(13);
  EXPECT_EQ(hsbw.size, 1);
  EXPECT_EQ(hsbw.bytes[0], 13);
  const sfnt::Type1Operator seac = sfnt::EncodeType1Operator(sfnt::kType1Escape | 6);
  EXPECT_EQ(seac.size, 2);
  EXPECT_EQ(seac.bytes[0], 12);
  EXPECT_EQ(seac.bytes[1], 6);
}

}  // namespace
