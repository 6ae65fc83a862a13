/*
 * Compares the MD5 code with published digests and with OpenSSL, over lengths around the block
 * limits and over input split into pieces. Both sides are turned into lowercase hex text. The text
 * from final() holds just the first 16 of the 32 digits, so the full value is read from digest(),
 * which needs final() to have run.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "epar/md5.h"

namespace epar {
namespace {

std::string opensslHex(const std::vector<std::uint8_t>& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr), 1);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The high half of a byte comes first, so 0x90 becomes "90".
  for (unsigned int i = 0; i < size; ++i) hex += {kDigits[digest[i] >> 4], kDigits[digest[i] & 15]};
  return hex;
}

std::string ourText(const std::vector<std::uint8_t>& data, std::string* fullHex = nullptr) {
  CMD5Checksum md5;
  md5.update(data.data(), data.size());
  // The text is allocated for the caller, who has to free it. It ends with a zero and holds hex
  // digits, so narrowing each unit to char loses nothing.
  char16_t* text = md5.final();
  std::string narrow;
  for (const char16_t* p = text; *p; ++p) narrow += static_cast<char>(*p);
  std::free(text);
  if (fullHex) {
    static const char kDigits[] = "0123456789abcdef";
    fullHex->clear();
    for (int i = 0; i < 16; ++i) *fullHex += {kDigits[md5.digest()[i] >> 4], kDigits[md5.digest()[i] & 15]};
  }
  return narrow;
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Md5Test, KnownVectorsGiveTheFirstSixteenDigits) {
  EXPECT_EQ(ourText(bytesOf("abc")), "900150983cd24fb0");
  EXPECT_EQ(ourText(bytesOf("")), "d41d8cd98f00b204");
  std::string full;
  ourText(bytesOf("message digest"), &full);
  EXPECT_EQ(full, "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Md5Test, AgreesWithOpenSslAcrossPaddingBoundariesAndRandomInputs) {
  std::mt19937 random(20261214);
  // Padding adds one byte and an 8-byte length. 55 bytes just fill a 64-byte block that way, while
  // 56 need a second one; 119 and 120 are the same limit one block later.
  std::vector<std::size_t> lengths = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000};
  for (int i = 0; i < 40; ++i) lengths.push_back(random() % 5000);
  for (std::size_t n : lengths) {
    std::vector<std::uint8_t> data(n);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    std::string full;
    const std::string text = ourText(data, &full);
    const std::string expected = opensslHex(data);
    EXPECT_EQ(full, expected) << "length " << n;
    EXPECT_EQ(text, expected.substr(0, 16)) << "length " << n;
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
}

TEST(Md5Test, UpdatesInPiecesEqualOneUpdate) {
  std::vector<std::uint8_t> data(300);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31);
  CMD5Checksum pieces;
  // The pieces are 1, 3, 7, 15, 31, 63 and 127 bytes long, and the last is cut from 255 to the 53
  // bytes that remain. They start and end at uneven places within the blocks.
  for (std::size_t at = 0, step = 1; at < data.size(); at += step, step = step * 2 + 1)
    pieces.update(data.data() + at, std::min(step, data.size() - at));
  std::free(pieces.final());
  std::string full;
  ourText(data, &full);
  std::string piecewise;
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) piecewise += {kDigits[pieces.digest()[i] >> 4], kDigits[pieces.digest()[i] & 15]};
  EXPECT_EQ(piecewise, full);
}

}  // namespace
}  // namespace epar
