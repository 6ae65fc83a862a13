// PKCS #7 containers: ContentInfo, AlgorithmIdentifier, certificates kept with their own
// octets, SignedData, and signer infos kept byte for byte as read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "signing/asn1_objects.h"
#include "signing/x509_certificate.h"

namespace signing {

// Digest kinds of signer infos.
enum : int32_t {
  kDigestMd5 = 0,
  kDigestSha1 = 1,
};

class PKCS7_ContentInfo : public ASN1_Object {
 public:
  uint32_t TypeCode() const override { return FourCC("P7CI"); }
  int32_t Encode(OutputStream* out) override;
  bool Decode(ASN1_decoder& decoder) override;

  // Takes new content octets (borrowed ones are not copied and must outlive the object).
  void SetContent(const uint8_t* bytes, int32_t n, bool borrowed);
  void ReleaseContent() { content_.Release(); }
  const uint8_t* Content() const { return content_.Data(); }
  int32_t ContentLength() const { return content_.Length(); }

  ASN1_Oid contentType;
  // The identifier written around the content; tag -1 writes the octets as they are.
  int32_t contentTag = 4;
  int32_t contentClassForm = 0;

 private:
  ASN1_RawObject content_{-1, 0};
};

class PKCS7_AlgorithmId {
 public:
  PKCS7_AlgorithmId(std::string_view algorithm_oid, const uint8_t* parameters, int32_t n)
      : algorithm(algorithm_oid), parameters(parameters, n, false) {}
  uint32_t TypeCode() const { return FourCC("P7AI"); }
  int32_t Encode(OutputStream* out);

  ASN1_Oid algorithm;
  ASN1_RawObject parameters;  // written verbatim
};

// A certificate with its own octets (written back exactly) and its parsed items.
class PKCS7_certificate : public ASN1_Object {
 public:
  uint32_t TypeCode() const override { return FourCC("P7EC"); }
  int32_t Encode(OutputStream* out) override { return raw ? raw->Encode(out) : 0; }
  // Reads a Certificate (SEQUENCE) or an extended certificate ([0]); other elements are
  // skipped and answer false.
  bool Decode(ASN1_decoder& decoder) override;
  // The same, but a failure of the decoder itself (an element that cannot be taken whole)
  // is raised; only a certificate taken but not understood answers false.
  bool Read(ASN1_decoder& decoder);

  std::shared_ptr<ASN1_RawObject> raw;
  std::shared_ptr<X509_certificate> certificate;
};

class PKCS7_SignedData : public ASN1_Object {
 public:
  PKCS7_SignedData();
  uint32_t TypeCode() const override { return FourCC("P7SD"); }
  // The whole ContentInfo of type signedData around the SignedData.
  int32_t Encode(OutputStream* out) override;
  bool Decode(ASN1_decoder& decoder) override;
  // The content of the SignedData SEQUENCE.
  int32_t EncodeBody(OutputStream* out);

  ASN1_Oid contentType;
  std::shared_ptr<PKCS7_ContentInfo> contentInfo;
  ObjectList certificates;  // PKCS7_certificate
  ObjectList crls;          // written when not empty; never filled by reading
  ObjectList signerInfos;   // PKCS7_SignerInfo or PKCS7_EncodedSignerInfo

 private:
  void Walk(ASN1_decoder& decoder);
};

// A signer info kept as read: every part is its complete element, written back verbatim.
class PKCS7_EncodedSignerInfo : public ASN1_Object {
 public:
  uint32_t TypeCode() const override { return FourCC("P7ES"); }
  int32_t Encode(OutputStream* out) override;
  bool Decode(ASN1_decoder& decoder) override;
  // As Decode, but a failure of the decoder itself is raised (see PKCS7_certificate::Read).
  bool Read(ASN1_decoder& decoder);

  ObjectRef version;
  ObjectRef issuerAndSerialNumber;
  ObjectRef digestAlgorithm;
  ObjectRef authenticatedAttributes;  // may be empty
  ObjectRef digestEncryptionAlgorithm;
  ObjectRef encryptedDigest;
  ObjectRef unauthenticatedAttributes;  // may be empty
  int32_t digestKind = kDigestMd5;

 private:
  void Walk(ASN1_decoder& decoder);
};

// The digest kind of a signer info entry of either kind; -1 for other objects.
int32_t SignerDigestKind(const ASN1_Object& entry);

}  // namespace signing
