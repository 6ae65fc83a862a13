#include <gtest/gtest.h>

#include <string>

#include "credentials.h"
#include "signing/asn1_der.h"
#include "signing/authenticode.h"
#include "signing/ber_decoder.h"
#include "signing/crypto.h"
#include "signing/pkcs7_signer_info.h"

namespace signing {
namespace {

using signing_test::Bytes;
using signing_test::CertificateFromDer;
using signing_test::Hex;
using signing_test::LoadPemKey;
using signing_test::ReadFileBytes;
using signing_test::RunProgram;
using signing_test::TestCredentials;
using signing_test::ToHex;
using signing_test::WriteFileBytes;

Bytes IndirectContent(const Bytes& data, int32_t kind) {
  int32_t n = DigestIndirectData(data.data(), static_cast<int32_t>(data.size()), kind, nullptr, 0);
  Bytes out(static_cast<size_t>(n));
  EXPECT_EQ(DigestIndirectData(data.data(), static_cast<int32_t>(data.size()), kind, out.data(), n), n);
  return out;
}

bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

struct Signed {
  int32_t result = 0;
  Bytes blob;
  Bytes content;
};

Signed Sign(const std::vector<std::string>& certificate_paths, const std::string& key_path,
            int32_t statement, const char16_t* program = nullptr, const char* url = nullptr,
            int32_t kind = kDigestSha1) {
  Signed s;
  s.content = IndirectContent(Bytes{'f', 'o', 'n', 't'}, kind);
  PkeyPtr key = LoadPemKey(key_path);
  EXPECT_TRUE(key);
  AuthenticodeSignRequest request;
  for (const auto& path : certificate_paths) {
    auto entry = CertificateFromDer(ReadFileBytes(path));
    EXPECT_NE(entry, nullptr) << path;
    request.certificates.push_back(entry);
  }
  request.content = s.content.data();
  request.contentLength = static_cast<int32_t>(s.content.size());
  request.digestKind = kind;
  request.statementKind = statement;
  request.programName = program;
  request.moreInfoUrl = url;
  request.outBlob = &s.blob;
  request.key = key.get();
  s.result = BuildAuthenticodeSignedData(request);
  return s;
}

TEST(IndirectData, ContentOctetsCarryTheDigest) {
  Bytes data = {'f', 'o', 'n', 't'};
  Bytes sha1 = IndirectContent(data, kDigestSha1);
  ASSERT_EQ(sha1.size(), 81u);
  EXPECT_EQ(ToHex(Bytes(sha1.begin(), sha1.begin() + 26)),
            "30 2C 06 0A 2B 06 01 04 01 82 37 02 01 1C A2 1E 80 1C 00 3C 00 3C 00 3C 00 4F");
  EXPECT_EQ(ToHex(Bytes(sha1.begin() + 46, sha1.begin() + 61)),
            "30 21 30 09 06 05 2B 0E 03 02 1A 05 00 04 14");
  Bytes digest = Digest(kDigestSha1, data.data(), data.size());
  EXPECT_EQ(ToHex(Bytes(sha1.begin() + 61, sha1.end())), ToHex(digest));

  Bytes md5 = IndirectContent(data, kDigestMd5);
  ASSERT_EQ(md5.size(), 80u);
  EXPECT_EQ(ToHex(Bytes(md5.begin() + 46, md5.begin() + 64)),
            "30 20 30 0C 06 08 2A 86 48 86 F7 0D 02 05 05 00 04 10");
}

TEST(AuthenticodeBlob, VerifiesWithOpensslAndCarriesTheIndirectData) {
  const auto& c = TestCredentials();
  Signed s = Sign({c.commercial}, c.key, kStatementFromCertificate, u"Quill", "http://example.test/");
  ASSERT_GT(s.result, 0);
  ASSERT_EQ(s.blob.size(), static_cast<size_t>(s.result));
  WriteFileBytes(c.folder + "/blob.p7", s.blob);
  WriteFileBytes(c.folder + "/content.bin", s.content);
  auto verify = RunProgram({{"openssl", "smime", "-verify", "-inform", "DER", "-in", "blob.p7",
                         "-binary", "-noverify", "-content", "content.bin", "-out", "/dev/null"}, c.folder, "", true});
  EXPECT_EQ(verify.status, 0) << verify.errors;
  // A changed content octet no longer verifies.
  Bytes changed = s.content;
  changed.back() ^= 1;
  WriteFileBytes(c.folder + "/changed.bin", changed);
  auto refused = RunProgram({{"openssl", "smime", "-verify", "-inform", "DER", "-in", "blob.p7",
                          "-binary", "-noverify", "-content", "changed.bin", "-out", "/dev/null"}, c.folder, "", true});
  EXPECT_NE(refused.status, 0);

  auto certs = RunProgram({{"openssl", "pkcs7", "-inform", "DER", "-in", "blob.p7", "-print_certs",
                        "-noout"}, c.folder, "", true});
  EXPECT_NE(certs.output.find("CN = Commercial"), std::string::npos) << certs.output;

  // Layout: signedData around SHA-1, the indirect-data content type and its content.
  EXPECT_TRUE(Contains(s.blob, Hex("06 09 2A 86 48 86 F7 0D 01 07 02 A0")));
  EXPECT_TRUE(Contains(s.blob, Hex("02 01 01 31 0B 30 09 06 05 2B 0E 03 02 1A 05 00 30")));
  Bytes indirect = Hex("06 0A 2B 06 01 04 01 82 37 02 01 04 A0 53 30 51");
  indirect.insert(indirect.end(), s.content.begin(), s.content.end());
  EXPECT_TRUE(Contains(s.blob, indirect));
  // Commercial statement, fixed attribute, opus info with name and URL, 1024-bit signature.
  EXPECT_TRUE(Contains(s.blob, Hex("30 0C 06 0A 2B 06 01 04 01 82 37 02 01 16")));
  EXPECT_TRUE(Contains(s.blob, Hex("06 09 2B 06 01 04 01 82 37 28 01 31 07 03 05 00 03 00 00 00")));
  EXPECT_TRUE(Contains(s.blob, Hex("30 26 A0 0C 80 0A 00 51 00 75 00 69 00 6C 00 6C A1 16 80 14")));
  EXPECT_TRUE(Contains(s.blob, Hex("06 09 2A 86 48 86 F7 0D 01 01 01 05 00 04 81 80")));
}

TEST(AuthenticodeBlob, MessageDigestCoversTheContentOctetsOnly) {
  const auto& c = TestCredentials();
  Signed s = Sign({c.commercial}, c.key, kStatementCommercial);
  ASSERT_GT(s.result, 0);
  Bytes attribute = Hex("06 09 2A 86 48 86 F7 0D 01 09 04 31 16 04 14");
  Bytes digest = Digest(kDigestSha1, s.content.data(), s.content.size());
  attribute.insert(attribute.end(), digest.begin(), digest.end());
  EXPECT_TRUE(Contains(s.blob, attribute));
  EXPECT_FALSE(Contains(s.blob, Hex("02 01 01 31 00")));  // the SHA-1 identifier is listed
  EXPECT_TRUE(Contains(s.blob, Hex("06 0A 2B 06 01 04 01 82 37 02 01 0C 31 02 30 00")));
}

TEST(AuthenticodeBlob, PicksTheKeysCertificateAndKeepsRequestOrder) {
  const auto& c = TestCredentials();
  Signed none = Sign({c.other}, c.key, kStatementFromCertificate);
  EXPECT_EQ(none.result, -5801);
  EXPECT_TRUE(none.blob.empty());

  Signed s = Sign({c.other, c.individual}, c.key, kStatementFromCertificate);
  ASSERT_GT(s.result, 0);
  Bytes other = ReadFileBytes(c.other), individual = ReadFileBytes(c.individual);
  Bytes both_in_order = other;
  both_in_order.insert(both_in_order.end(), individual.begin(), individual.end());
  EXPECT_TRUE(Contains(s.blob, both_in_order));
  auto entry = CertificateFromDer(individual);
  Bytes issuer_serial = entry->certificate->issuer;
  issuer_serial.insert(issuer_serial.end(), entry->certificate->serialNumber.begin(),
                       entry->certificate->serialNumber.end());
  EXPECT_TRUE(Contains(s.blob, issuer_serial));
  // Statement from the certificate: individual purpose gives the individual statement.
  EXPECT_TRUE(Contains(s.blob, Hex("30 0C 06 0A 2B 06 01 04 01 82 37 02 01 15")));
  // A certificate without a purpose counts as commercial.
  Signed plain = Sign({c.no_purpose}, c.key, kStatementFromCertificate);
  EXPECT_TRUE(Contains(plain.blob, Hex("30 0C 06 0A 2B 06 01 04 01 82 37 02 01 16")));
  // The chain signature verifies with the matching certificate among several.
  WriteFileBytes(c.folder + "/chain_blob.p7", s.blob);
  WriteFileBytes(c.folder + "/chain_content.bin", s.content);
  auto verify = RunProgram({{"openssl", "smime", "-verify", "-inform", "DER", "-in", "chain_blob.p7",
                         "-binary", "-noverify", "-content", "chain_content.bin", "-out",
                         "/dev/null"}, c.folder, "", true});
  EXPECT_EQ(verify.status, 0) << verify.errors;
}

TEST(AuthenticodeBlob, LongProgramNamesUseTheLongLengthForm) {
  const auto& c = TestCredentials();
  std::u16string name(100, u'A');
  Signed s = Sign({c.commercial}, c.key, kStatementCommercial, name.c_str(), nullptr, kDigestMd5);
  ASSERT_GT(s.result, 0);
  EXPECT_TRUE(Contains(s.blob, Hex("A0 81 CB 80 81 C8 00 41 00 41")));
  // MD5 signer: the MD5 identifier alone in the digest algorithms.
  EXPECT_TRUE(Contains(s.blob, Hex("02 01 01 31 0E 30 0C 06 08 2A 86 48 86 F7 0D 02 05 05 00")));
}

TEST(SignerInfo, WithoutAttributesSignsTheContentDigestDirectly) {
  const auto& c = TestCredentials();
  PkeyPtr key = LoadPemKey(c.key);
  auto entry = CertificateFromDer(ReadFileBytes(c.commercial));
  Bytes content = Hex("30 03 02 01 05");
  auto info = std::make_shared<PKCS7_ContentInfo>();
  info->contentType.SetFromText("1.2.840.113549.1.7.1");
  info->SetContent(content.data(), static_cast<int32_t>(content.size()), true);
  PKCS7_SignerInfo signer;
  signer.contentInfo = info;
  signer.key = key.get();
  signer.digestKind = kDigestSha1;
  signer.issuer = std::make_shared<ASN1_RawObject>(entry->certificate->issuer.data(),
                                                   static_cast<int32_t>(entry->certificate->issuer.size()), true);
  signer.serialNumber = std::make_shared<ASN1_RawObject>(
      entry->certificate->serialNumber.data(),
      static_cast<int32_t>(entry->certificate->serialNumber.size()), true);
  MemoryStream out;
  out.Allocate(16384);
  int32_t measured = signer.Encode(nullptr);
  ASSERT_EQ(signer.Encode(&out), measured);
  Bytes written(out.Data(), out.Data() + measured);
  EXPECT_FALSE(Contains(written, Hex("06 09 2A 86 48 86 F7 0D 01 09 03")));
  ASSERT_TRUE(Contains(written, Hex("05 00 04 81 80")));
  Bytes signature(written.end() - 128, written.end());
  EXPECT_TRUE(RsaVerifyData(key.get(), kDigestSha1, content.data(), content.size(),
                            signature.data(), signature.size()));
  // Signing is deterministic: a second pass writes the same octets.
  MemoryStream again;
  again.Allocate(16384);
  signer.Encode(&again);
  EXPECT_EQ(ToHex(Bytes(again.Data(), again.Data() + measured)), ToHex(written));
}

}  // namespace
}  // namespace signing
