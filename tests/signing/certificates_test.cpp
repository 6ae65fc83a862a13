#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <algorithm>

#include "credentials.h"
#include "signing/asn1_der.h"
#include "signing/base64_streams.h"
#include "signing/ber_decoder.h"
#include "signing/pkcs7_containers.h"
#include "signing/pkcs7_signer_info.h"

namespace signing {
namespace {

using signing_test::Bytes;
using signing_test::CertificateFromDer;
using signing_test::Hex;
using signing_test::ReadFileBytes;
using signing_test::TestCredentials;
using signing_test::ToHex;

Bytes Encoded(ASN1_Object& object) {
  MemoryStream out;
  out.Allocate(16384);
  int32_t measured = object.Encode(nullptr);
  int32_t n = object.Encode(&out);
  EXPECT_EQ(measured, n);
  Bytes b = out.Detach();
  b.resize(static_cast<size_t>(n));
  return b;
}

bool DecodeSignedData(const Bytes& bytes, PKCS7_SignedData& signed_data) {
  MemoryStream source;
  source.AttachBorrowed(bytes.data(), static_cast<int32_t>(bytes.size()));
  BER_decoder decoder(source);
  return signed_data.Decode(decoder);
}

// The issuer and serial number of a DER certificate as OpenSSL encodes them.
void OpensslIssuerAndSerial(const Bytes& der, Bytes& issuer, Bytes& serial) {
  const unsigned char* p = der.data();
  X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  ASSERT_NE(x, nullptr);
  unsigned char* out = nullptr;
  int n = i2d_X509_NAME(X509_get_issuer_name(x), &out);
  issuer.assign(out, out + n);
  OPENSSL_free(out);
  out = nullptr;
  n = i2d_ASN1_INTEGER(X509_get_serialNumber(x), &out);
  serial.assign(out, out + n);
  OPENSSL_free(out);
  X509_free(x);
}

TEST(X509Certificate, ReadsPurposeFromExtendedKeyUsage) {
  const auto& c = TestCredentials();
  struct Case {
    std::string path;
    int32_t purpose;
  } cases[] = {
      {c.commercial, kPurposeCommercial}, {c.individual, kPurposeIndividual},
      {c.both, kPurposeCommercial},       {c.no_purpose, kPurposeNone},
      {c.version1, kPurposeNone},
  };
  for (const auto& k : cases) {
    auto entry = CertificateFromDer(ReadFileBytes(k.path));
    ASSERT_NE(entry, nullptr) << k.path;
    EXPECT_EQ(entry->certificate->purpose, k.purpose) << k.path;
  }
}

TEST(X509Certificate, KeepsKeyIssuerAndSerialExactly) {
  const auto& c = TestCredentials();
  for (const std::string& path : {c.commercial, c.version1, c.both}) {
    Bytes der = ReadFileBytes(path);
    auto entry = CertificateFromDer(der);
    ASSERT_NE(entry, nullptr) << path;
    const X509_certificate& x = *entry->certificate;
    EXPECT_TRUE(x.publicKeyAlgorithm.Equals("1.2.840.113549.1.1.1"));
    // A 1024-bit modulus has its top bit set: 129 content octets, the 0x00 kept last.
    ASSERT_EQ(x.modulus.size(), 129u) << path;
    EXPECT_EQ(x.modulus.back(), 0x00);
    Bytes big_endian(x.modulus.rbegin() + 1, x.modulus.rend());
    std::string hex = ToHex(big_endian);
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    EXPECT_EQ(hex, c.modulus_hex) << path;
    EXPECT_EQ(ToHex(x.exponent), "01 00 01");

    Bytes issuer, serial;
    OpensslIssuerAndSerial(der, issuer, serial);
    EXPECT_EQ(ToHex(x.issuer), ToHex(issuer)) << path;
    EXPECT_EQ(ToHex(x.serialNumber), ToHex(serial)) << path;
    EXPECT_EQ(ToHex(Encoded(*entry)), ToHex(der)) << path;  // re-emitted exactly
  }
}

TEST(X509Certificate, RefusesNonRsaKeysAndBrokenStructures) {
  const auto& c = TestCredentials();
  EXPECT_EQ(CertificateFromDer(ReadFileBytes(c.elliptic)), nullptr);
  Bytes der = ReadFileBytes(c.commercial);
  for (size_t cut : {size_t{10}, der.size() / 2, der.size() - 1}) {
    Bytes truncated(der.begin(), der.begin() + static_cast<long>(cut));
    EXPECT_EQ(CertificateFromDer(truncated), nullptr) << cut;
  }
  EXPECT_EQ(CertificateFromDer(Hex("31 00")), nullptr);  // not a certificate: skipped
}

TEST(X509Certificate, ReadsUniqueIdentifiersAndExtensionsInAnyOrder) {
  // tbsCertificate with [1] and [2] unique identifiers before [3], the EKU extension last.
  Bytes rsa_key = Hex(
      "30 1C 30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00"   // algorithm
      "03 0B 00 30 08 02 03 00 C3 51 02 01 03");       // BIT STRING { n, e }
  Bytes eku = Hex("30 0C 06 0A 2B 06 01 04 01 82 37 02 01 15");
  Bytes ext_other = Hex("30 0C 06 03 55 1D 13 01 01 FF 04 02 30 00");  // basicConstraints
  Bytes ext_eku = Hex("30 15 06 03 55 1D 25 04 0E");
  ext_eku.insert(ext_eku.end(), eku.begin(), eku.end());
  Bytes extensions = Hex("A3 27 30 25");
  extensions.insert(extensions.end(), ext_other.begin(), ext_other.end());
  extensions.insert(extensions.end(), ext_eku.begin(), ext_eku.end());
  Bytes tbs_body = Hex("A0 03 02 01 02  02 01 07  30 00  30 02 31 00  30 00  30 00");
  tbs_body.insert(tbs_body.end(), rsa_key.begin(), rsa_key.end());
  Bytes ids = Hex("81 02 00 AA  82 02 00 BB");
  tbs_body.insert(tbs_body.end(), ids.begin(), ids.end());
  tbs_body.insert(tbs_body.end(), extensions.begin(), extensions.end());
  Bytes certificate_body = Hex("30");
  certificate_body.push_back(static_cast<uint8_t>(tbs_body.size()));
  certificate_body.insert(certificate_body.end(), tbs_body.begin(), tbs_body.end());
  Bytes tail = Hex("30 00 03 01 00");
  certificate_body.insert(certificate_body.end(), tail.begin(), tail.end());
  Bytes der = Hex("30 81");
  der.push_back(static_cast<uint8_t>(certificate_body.size()));
  der.insert(der.end(), certificate_body.begin(), certificate_body.end());

  auto entry = CertificateFromDer(der);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->certificate->purpose, kPurposeIndividual);
  EXPECT_EQ(ToHex(entry->certificate->modulus), "51 C3 00");
  EXPECT_EQ(ToHex(entry->certificate->serialNumber), "02 01 07");
  EXPECT_EQ(ToHex(entry->certificate->issuer), "30 02 31 00");
}

TEST(Pkcs7Certificate, ReadsTheExtendedCertificateForm) {
  const auto& c = TestCredentials();
  Bytes der = ReadFileBytes(c.individual);
  auto wrap = [](uint8_t identifier, const Bytes& content) {
    Bytes out = {identifier, 0x82, static_cast<uint8_t>(content.size() >> 8),
                 static_cast<uint8_t>(content.size() & 0xFF)};
    out.insert(out.end(), content.begin(), content.end());
    return out;
  };
  for (uint8_t version : {0, 1}) {
    Bytes info = {0x02, 0x01, version};
    info.insert(info.end(), der.begin(), der.end());
    info.push_back(0x31);
    info.push_back(0x00);
    Bytes extended = wrap(0xA0, wrap(0x30, wrap(0x30, info)));
    auto entry = CertificateFromDer(extended);
    if (version == 0) {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->certificate->purpose, kPurposeIndividual);
      EXPECT_EQ(ToHex(Encoded(*entry)), ToHex(extended));  // kept as read, wrapper and all
    } else {
      EXPECT_EQ(entry, nullptr);
    }
  }
}

TEST(SignedData, ReadsACertificateChainFile) {
  const auto& c = TestCredentials();
  Bytes spc = ReadFileBytes(c.chain_spc);
  PKCS7_SignedData chain;
  ASSERT_TRUE(DecodeSignedData(spc, chain));
  ASSERT_EQ(chain.certificates.size(), 2u);
  EXPECT_TRUE(chain.signerInfos.empty());
  auto& first = static_cast<PKCS7_certificate&>(*chain.certificates[0]);
  auto& second = static_cast<PKCS7_certificate&>(*chain.certificates[1]);
  EXPECT_EQ(ToHex(Encoded(first)), ToHex(ReadFileBytes(c.other)));
  EXPECT_EQ(ToHex(Encoded(second)), ToHex(ReadFileBytes(c.commercial)));
  EXPECT_EQ(second.certificate->purpose, kPurposeCommercial);
}

// A SignedData with the given certificate-set entries and signer infos, made by our encoder.
Bytes MakeSignedData(const std::vector<Bytes>& entries, const std::vector<Bytes>& crls,
                     const ObjectList& signers) {
  PKCS7_SignedData sd;
  sd.contentInfo = std::make_shared<PKCS7_ContentInfo>();
  sd.contentInfo->contentType.SetFromText("1.2.840.113549.1.7.1");
  for (const auto& e : entries)
    sd.certificates.push_back(std::make_shared<ASN1_RawObject>(e.data(), static_cast<int32_t>(e.size()), true));
  for (const auto& e : crls)
    sd.crls.push_back(std::make_shared<ASN1_RawObject>(e.data(), static_cast<int32_t>(e.size()), true));
  sd.signerInfos = signers;
  return Encoded(sd);
}

// A signer info with the given digest AlgorithmIdentifier and placeholder other parts.
Bytes SignerBytes(const char* digest_algorithm_hex) {
  Bytes body = Hex("02 01 01  30 04 30 00 02 00");
  Bytes alg = Hex(digest_algorithm_hex);
  body.insert(body.end(), alg.begin(), alg.end());
  Bytes rest = Hex("30 00  04 02 AB CD");
  body.insert(body.end(), rest.begin(), rest.end());
  Bytes si = {0x30, static_cast<uint8_t>(body.size())};
  si.insert(si.end(), body.begin(), body.end());
  return si;
}

std::shared_ptr<PKCS7_EncodedSignerInfo> ReadSigner(const char* digest_algorithm_hex) {
  Bytes si = SignerBytes(digest_algorithm_hex);
  MemoryStream source;
  source.AttachBorrowed(si.data(), static_cast<int32_t>(si.size()));
  BER_decoder decoder(source);
  auto signer = std::make_shared<PKCS7_EncodedSignerInfo>();
  EXPECT_TRUE(signer->Decode(decoder));
  EXPECT_EQ(ToHex(Encoded(*signer)), ToHex(si));
  return signer;
}

TEST(SignedData, SkipsEntriesThatAreNotCertificatesAndDropsBrokenOnes) {
  const auto& c = TestCredentials();
  Bytes good = ReadFileBytes(c.individual);
  Bytes out = MakeSignedData({Hex("31 00"), Hex("30 03 02 01 01"), good}, {}, {});
  PKCS7_SignedData sd;
  ASSERT_TRUE(DecodeSignedData(out, sd));
  ASSERT_EQ(sd.certificates.size(), 1u);
  EXPECT_EQ(static_cast<PKCS7_certificate&>(*sd.certificates[0]).certificate->purpose,
            kPurposeIndividual);
}

TEST(SignedData, ListsDigestAlgorithmsMd5FirstAndRoundTripsSigners) {
  auto sha1 = ReadSigner("30 09 06 05 2B 0E 03 02 1A 05 00");
  auto md5 = ReadSigner("30 0C 06 08 2A 86 48 86 F7 0D 02 05 05 00");
  EXPECT_EQ(sha1->digestKind, kDigestSha1);
  EXPECT_EQ(md5->digestKind, kDigestMd5);

  Bytes only_sha1 = MakeSignedData({}, {}, {sha1});
  EXPECT_NE(ToHex(only_sha1).find("31 0B 30 09 06 05 2B 0E 03 02 1A 05 00"), std::string::npos);
  Bytes both = MakeSignedData({}, {}, {sha1, md5});
  EXPECT_NE(ToHex(both).find("31 19 30 0C 06 08 2A 86 48 86 F7 0D 02 05 05 00 30 09 06 05 2B"),
            std::string::npos);

  // With certificates and a CRL set: the CRLs are passed over, the signers read back.
  const auto& c = TestCredentials();
  Bytes full = MakeSignedData({ReadFileBytes(c.other)}, {Hex("30 00")}, {sha1, md5});
  PKCS7_SignedData sd;
  ASSERT_TRUE(DecodeSignedData(full, sd));
  EXPECT_EQ(sd.certificates.size(), 1u);
  EXPECT_TRUE(sd.crls.empty());
  ASSERT_EQ(sd.signerInfos.size(), 2u);
  sd.crls.push_back(std::make_shared<ASN1_RawObject>(Hex("30 00").data(), 2, true));
  EXPECT_EQ(ToHex(Encoded(sd)), ToHex(full));

  // A signer with another digest algorithm is dropped; the others stay.
  Bytes sha256 = SignerBytes("30 0D 06 09 60 86 48 01 65 03 04 02 01 05 00");
  auto raw = std::make_shared<ASN1_RawObject>(sha256.data(), static_cast<int32_t>(sha256.size()), true);
  PKCS7_SignedData mixed;
  ASSERT_TRUE(DecodeSignedData(MakeSignedData({ReadFileBytes(c.other)}, {}, {raw, sha1}), mixed));
  ASSERT_EQ(mixed.signerInfos.size(), 1u);
  EXPECT_EQ(SignerDigestKind(*mixed.signerInfos[0]), kDigestSha1);
}

// Decodes SignedData straight from Base64 text held as 8-bit or UTF-16LE units.
template <class Base64Stream>
bool DecodeFromBase64(const std::string& text, bool wide) {
  std::vector<uint8_t> units;
  for (char c : text) {
    units.push_back(static_cast<uint8_t>(c));
    if (wide) units.push_back(0);
  }
  signing::MemoryStream source;
  source.AttachBorrowed(units.data(), static_cast<int32_t>(units.size()));
  Base64Stream b64(&source);
  signing::BER_decoder decoder(b64);
  signing::PKCS7_SignedData sd;
  return sd.Decode(decoder);
}

TEST(SignedData, ACertificateCutShortInBase64TextEndsTheDecodeWithAnError) {
  // SignedData whose certificate list holds a SEQUENCE of 32 bytes of which 8 are present:
  // the decoder cannot take it, and the certificate loop must not meet it again and again.
  const std::string text = "MIAGCSqGSIb3DQEHAqCAMIACAQExADALBgkqhkiG9w0BBwGggDAgAQIDBAUGBwg=";
  ASSERT_EQ(text.size(), 64u);
  EXPECT_FALSE(DecodeFromBase64<signing::Base64InStream>(text, false));
  EXPECT_FALSE(DecodeFromBase64<signing::UniBase64InStream>(text, true));
}

TEST(SignedData, StopsAfterContentWithoutCertificates) {
  Bytes out = MakeSignedData({}, {}, {});
  PKCS7_SignedData sd;
  ASSERT_TRUE(DecodeSignedData(out, sd));
  EXPECT_TRUE(sd.certificates.empty());
  EXPECT_TRUE(sd.signerInfos.empty());
  // The empty content is still written inside its [0] wrapper, and no digests are listed.
  EXPECT_NE(ToHex(out).find("06 09 2A 86 48 86 F7 0D 01 07 01 A0 02 04 00"), std::string::npos);
  EXPECT_NE(ToHex(out).find("02 01 01 31 00"), std::string::npos);
}

TEST(SignedData, RefusesOtherContentTypesAndVersions) {
  struct Case {
    const char* hex;
  } cases[] = {
      {"30 0F 06 09 2A 86 48 86 F7 0D 01 07 01 A0 02 30 00"},                    // data
      {"30 16 06 09 2A 86 48 86 F7 0D 01 07 02 A0 09 30 07 02 01 02 31 00 30 00"},  // v2
      {"30 0B 06 09 2A 86 48 86 F7 0D 01 07 02"},                                // no [0]
  };
  for (const auto& k : cases) {
    PKCS7_SignedData sd;
    EXPECT_FALSE(DecodeSignedData(Hex(k.hex), sd)) << k.hex;
  }
}

}  // namespace
}  // namespace signing
