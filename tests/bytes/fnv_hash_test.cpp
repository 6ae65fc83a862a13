#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "bytes/fnv_hash.h"

namespace {

// The published FNV-1a test values, and bytes above 0x7F, which must enter unsigned.
TEST(Fnv1a, KnownValuesAgreeForCountedAndTerminatedText) {
  struct Case {
    const char* text;
    std::uint32_t hash;
  };
  const Case cases[] = {
      {"", 0x811C9DC5u},
      {"a", 0xE40C292Cu},
      {"foobar", 0xBF9CF968u},
      {"\xFF", 0x7A0B824Eu},  // taken as a signed -1 it would give 0xF9F3A14E
      {"uni00E9.sc", 0x112ABBA9u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes::Fnv1a(std::string_view(c.text)), c.hash) << '"' << c.text << '"';
    EXPECT_EQ(bytes::Fnv1a(c.text), c.hash) << '"' << c.text << '"';
    EXPECT_EQ(bytes::Fnv1a(std::string(c.text)), c.hash) << '"' << c.text << '"';
  }
}

// A counted text hashes every byte it holds, a zero among them; a terminated one stops there.
TEST(Fnv1a, CountedTextHashesPastAZeroByte) {
  const std::string_view withZero("ab\0c", 4);
  EXPECT_NE(bytes::Fnv1a(withZero), bytes::Fnv1a(std::string_view("ab")));
  EXPECT_EQ(bytes::Fnv1a(withZero.data()), bytes::Fnv1a(std::string_view("ab")));
}

}  // namespace
