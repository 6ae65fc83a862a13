// The Type 1 cipher against known answers: the start of an eexec section and a charstring
// with four lead bytes, as fontTools' eexec module encrypts them.
#include "sfnt/type1_cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// `plain` under `key` is `cipher`, and `next` the key after its last byte.
struct KnownAnswer {
  const char* what;
  uint16_t key;
  Bytes plain, cipher;
  uint16_t next;
};

// Every byte value in order, then every one again, so that each meets more than one key.
Bytes EveryByteTwice() {
  Bytes bytes;
  for (int pass = 0; pass < 2; ++pass)
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(b));
  return bytes;
}

TEST(Type1Cipher, KnownAnswersBothWaysWholeInPartsAndByteByByte) {
  const KnownAnswer cases[] = {
      {"eexec section: four zero lead bytes, then /Private 8 dict", sfnt::kEexecKey,
       {0, 0, 0, 0, '/', 'P', 'r', 'i', 'v', 'a', 't', 'e', ' ', '8', ' ', 'd', 'i', 'c', 't'},
       {0xd9, 0xd6, 0x6f, 0x63, 0x70, 0xfd, 0xd1, 0x3b, 0xa1, 0x19, 0x2f, 0x7f, 0x56, 0x37, 0x15, 0x42, 0x0e, 0x93, 0xe7},
       29576},
      {"charstring, lenIV 4: 0 0 hsbw endchar", sfnt::kCharstringKey,
       {0, 0, 0, 0, 0x8b, 0x8b, 0x0d, 0x0e},
       {0x10, 0xbf, 0x31, 0x70, 0x79, 0xbb, 0x21, 0xe4},
       2643},
      {"nothing leaves the key as it is", sfnt::kEexecKey, {}, {}, sfnt::kEexecKey},
  };
  for (const KnownAnswer& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = c.plain;
    EXPECT_EQ(sfnt::EncryptType1(bytes, c.key), c.next);
    EXPECT_EQ(bytes, c.cipher);
    EXPECT_EQ(sfnt::DecryptType1(bytes, c.key), c.next);
    EXPECT_EQ(bytes, c.plain);

    // In two parts, the second from the key the first answered (as a stream decrypts).
    const size_t half = c.cipher.size() / 2;
    bytes = c.cipher;
    const std::span<uint8_t> all(bytes);
    EXPECT_EQ(sfnt::DecryptType1(all.subspan(half), sfnt::DecryptType1(all.first(half), c.key)), c.next);
    EXPECT_EQ(bytes, c.plain);

    uint16_t encrypting = c.key, decrypting = c.key;
    for (size_t i = 0; i < c.plain.size(); ++i) {
      EXPECT_EQ(sfnt::EncryptType1Byte(c.plain[i], encrypting), c.cipher[i]) << "byte " << i;
      EXPECT_EQ(sfnt::DecryptType1Byte(c.cipher[i], decrypting), c.plain[i]) << "byte " << i;
      EXPECT_EQ(encrypting, decrypting) << "both sides advance the key from the cipher byte";
    }
  }
  for (const uint16_t key : {sfnt::kEexecKey, sfnt::kCharstringKey}) {
    const Bytes plain = EveryByteTwice();
    Bytes bytes = plain;
    const uint16_t next = sfnt::EncryptType1(bytes, key);
    EXPECT_NE(bytes, plain);
    EXPECT_EQ(sfnt::DecryptType1(bytes, key), next);
    EXPECT_EQ(bytes, plain) << "key " << key;
  }
}

}  // namespace
