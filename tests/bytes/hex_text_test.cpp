#include "bytes/hex_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Many bytes at once spell what byte after byte spells, after the text already there.
TEST(HexText, BytesAtOnceSpellAsByteAfterByte) {
  struct Case {
    std::vector<uint8_t> bytes;
    bytes::HexCase letters;
    const char* spelt;
  };
  const Case cases[] = {
      {{}, bytes::HexCase::kUpper, "row:"},
      {{0x00, 0x0F, 0xA5, 0xFF}, bytes::HexCase::kUpper, "row:000FA5FF"},
      {{0x00, 0x0F, 0xA5, 0xFF}, bytes::HexCase::kLower, "row:000fa5ff"},
  };
  for (const Case& c : cases) {
    std::string at_once = "row:", one_by_one = "row:";
    bytes::AppendHexBytes(at_once, c.bytes, c.letters);
    for (const uint8_t b : c.bytes) bytes::AppendHexByte(one_by_one, b, c.letters);
    EXPECT_EQ(at_once, c.spelt);
    EXPECT_EQ(one_by_one, c.spelt);
  }
}

}  // namespace
