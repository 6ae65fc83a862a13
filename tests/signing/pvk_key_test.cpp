/*
 * Feeds PVK key files to the private key reader and checks the code that comes back and, on
 * success, that the key is the expected one. ReadPVKPrivateKey is tested on files held in memory
 * and answers 0, -5820 for a password that does not fit, or -5818 and -5819 for malformed input.
 * CheckPrivateKeyPassword works on paths and answers 0, 5002 for a wrong password and 5001 for an
 * unusable file. Damaged and salted files are made by patching copies of the good ones from
 * TestCredentials.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "credentials.h"
#include "signing/authenticode.h"
#include "signing/crypto.h"
#include "signing/pvk_key.h"

namespace signing {
namespace {

using signing_test::Bytes;
using signing_test::CertificateFromDer;
using signing_test::ReadFileBytes;
using signing_test::TestCredentials;
using signing_test::WriteFileBytes;

// The stream only borrows the octets of `file`, which therefore have to outlive the call; a
// temporary passed as the argument does.
int32_t ReadKey(const Bytes& file, const char* password, RsaKey& key) {
  MemoryStream in;
  in.AttachBorrowed(file.data(), static_cast<int32_t>(file.size()));
  return ReadPVKPrivateKey(in, password, key);
}

// Returns an empty string when the key has no public parts, so a failed read shows up as a
// mismatch with the expected modulus.
std::string ModulusHex(const RsaKey& key) {
  BignumPtr n, e;
  if (!RsaPublicParts(key.Get(), n, e)) return "";
  char* hex = BN_bn2hex(n.get());
  std::string out(hex);
  // BN_bn2hex allocates the string, so it is copied into `out` before OpenSSL's own release
  // function frees it.
  OPENSSL_free(hex);
  return out;
}

// Stores the least significant octet first, so 0x7FFFFFF0 becomes F0 FF FF 7F. There is no bounds
// check: `at` + 4 must not exceed the size.
void PutLittle32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(PvkKey, OpensStrongWeakAndClearKeyFiles) {
  const auto& c = TestCredentials();
  struct Case {
    std::string path;
    const char* password;
  } cases[] = {
      {c.pvk_strong, "pw"}, {c.pvk_weak, "pw"}, {c.pvk_none, nullptr}, {c.pvk_none, "ignored"},
  };
  for (const auto& k : cases) {
    RsaKey key;
    EXPECT_EQ(ReadKey(ReadFileBytes(k.path), k.password, key), 0) << k.path;
    // Comparing the modulus shows that the right key was decrypted, which a return code of 0 alone
    // would not.
    EXPECT_EQ(ModulusHex(key), c.modulus_hex) << k.path;
    EXPECT_EQ(CheckPrivateKeyPassword(k.path, k.password), 0) << k.path;
  }
}

TEST(PvkKey, TellsAWrongPasswordFromAnUnusableFile) {
  const auto& c = TestCredentials();
  for (const std::string& path : {c.pvk_strong, c.pvk_weak}) {
    RsaKey key;
    EXPECT_EQ(ReadKey(ReadFileBytes(path), "wrong", key), -5820) << path;
    EXPECT_EQ(ReadKey(ReadFileBytes(path), nullptr, key), -5820) << path;  // salt alone
    EXPECT_EQ(CheckPrivateKeyPassword(path, "wrong"), 5002) << path;
  }
  EXPECT_EQ(CheckPrivateKeyPassword(c.folder + "/missing.pvk", "pw"), 5001);
  WriteFileBytes(c.folder + "/ten.pvk", Bytes(10, 0x1E));
  EXPECT_EQ(CheckPrivateKeyPassword(c.folder + "/ten.pvk", "pw"), 5001);
  // An existing certificate file is reported like a missing one: 5001 covers whatever is not a
  // usable key file.
  EXPECT_EQ(CheckPrivateKeyPassword(c.commercial, "pw"), 5001);
}

TEST(PvkKey, RefusesMalformedHeadersAndBlobs) {
  const auto& c = TestCredentials();
  const Bytes strong = ReadFileBytes(c.pvk_strong);
  const Bytes clear = ReadFileBytes(c.pvk_none);
  struct Case {
    const char* what;
    Bytes file;
    int32_t code;
  } cases[] = {
      {"ten octets", Bytes(strong.begin(), strong.begin() + 10), -5818},
      {"truncated blob", Bytes(strong.begin(), strong.end() - 1), -5818},
      {"other magic", strong, -5818},
      {"reserved not zero", strong, -5818},
      {"key length zero", strong, -5818},
      {"key length below header", strong, -5818},
      {"key length beyond file", strong, -5818},
      {"huge salt", strong, -5818},
      {"blob too short for its bits", clear, -5819},
      {"absurd bit length", clear, -5819},
      {"encrypted flag, no salt, no password", clear, -5818},
  };
  // The patches address the rows by index, so a row inserted higher up would shift them all.
  cases[2].file[0] ^= 0xFF;
  PutLittle32(cases[3].file, 4, 1);
  PutLittle32(cases[4].file, 20, 0);
  PutLittle32(cases[5].file, 20, 11);
  // Still positive as a signed 32-bit number, but adding the 24 header octets would overflow it.
  PutLittle32(cases[6].file, 20, 0x7FFFFFF0);
  // As a signed 32-bit number this salt length is -16.
  PutLittle32(cases[7].file, 16, 0xFFFFFFF0);
  {
    Bytes& b = cases[8].file;  // keep the first 100 octets of the blob only
    b.resize(24 + 100);
    // The header's key length is made to agree with the shortened file, so the mismatch left is
    // between the blob and its own bit length, hence -5819.
    PutLittle32(b, 20, 100);
  }
  PutLittle32(cases[9].file, 24 + 12, 0xFFFFFFF8);
  PutLittle32(cases[10].file, 12, 1);
  cases[10].file[24 + 8] ^= 0x55;  // and the body no longer reads "RSA2" as stored
  for (const auto& k : cases) {
    RsaKey key;
    // Matches the text of the last row, so both strings must change together.
    const bool no_password = std::strcmp(k.what, "encrypted flag, no salt, no password") == 0;
    EXPECT_EQ(ReadKey(k.file, no_password ? nullptr : "pw", key), k.code) << k.what;
  }
}

TEST(PvkKey, SaltWithEmptyPasswordDerivesTheKeyFromTheSaltAlone) {
  const auto& c = TestCredentials();
  const Bytes clear = ReadFileBytes(c.pvk_none);
  const uint32_t key_length = 596;
  // Pins the clear file to header plus blob with no salt between, which the offsets 24 and 32
  // below depend on.
  ASSERT_EQ(clear.size(), 24u + key_length);
  const Bytes salt = {'s', 'a', 'l', 't', '-', 'o', 'n', 'l', 'y'};
  Bytes hash = Digest(kDigestSha1, salt.data(), salt.size());
  Bytes file(clear.begin(), clear.begin() + 24);
  PutLittle32(file, 12, 1);
  PutLittle32(file, 16, static_cast<uint32_t>(salt.size()));
  file.insert(file.end(), salt.begin(), salt.end());
  file.insert(file.end(), clear.begin() + 24, clear.begin() + 32);  // blob header
  Bytes body(key_length - 8);
  // RC4 is its own inverse, so the call that encrypts here matches the reader's decryption. The
  // blob's first 8 octets stay clear.
  ASSERT_TRUE(Rc4Crypt(hash.data(), clear.data() + 32, body.data(), static_cast<int32_t>(body.size())));
  file.insert(file.end(), body.begin(), body.end());
  RsaKey key;
  EXPECT_EQ(ReadKey(file, nullptr, key), 0);
  EXPECT_EQ(ModulusHex(key), c.modulus_hex);
  EXPECT_EQ(ReadKey(file, "x", key), -5820);
}

TEST(PvkKey, KeyFromAFileSignsForItsCertificate) {
  const auto& c = TestCredentials();
  RsaKey key;
  ASSERT_EQ(ReadKey(ReadFileBytes(c.pvk_weak), "pw", key), 0);
  Bytes data = {1, 2, 3};
  // The first call, without a buffer, only returns the size to allocate; the second one fills it.
  int32_t n = DigestIndirectData(data.data(), 3, kDigestSha1, nullptr, 0);
  Bytes content(static_cast<size_t>(n));
  DigestIndirectData(data.data(), 3, kDigestSha1, content.data(), n);
  Bytes blob;
  AuthenticodeSignRequest request;
  request.certificates = {CertificateFromDer(ReadFileBytes(c.commercial))};
  request.content = content.data();
  request.contentLength = n;
  request.outBlob = &blob;
  request.key = key.Get();
  EXPECT_GT(BuildAuthenticodeSignedData(request), 0);
}

}  // namespace
}  // namespace signing
