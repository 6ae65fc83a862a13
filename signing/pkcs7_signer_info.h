// The signer info the program builds and signs itself, and its attributes. The RSA
// signature is computed while the signer info is written.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "signing/asn1_objects.h"
#include "signing/pkcs7_containers.h"

namespace signing {

// Attribute ::= SEQUENCE { type OID, values SET }. Write-only.
class PKCS7_Attribute : public ASN1_Object {
 public:
  PKCS7_Attribute() = default;
  PKCS7_Attribute(std::string_view type_oid, ObjectRef value) : type(type_oid) {
    values.push_back(std::move(value));
  }
  uint32_t TypeCode() const override { return FourCC("P7AT"); }
  int32_t Encode(OutputStream* out) override;

  ASN1_Oid type;
  ObjectList values;
};

using AttributeList = std::vector<std::shared_ptr<PKCS7_Attribute>>;

class PKCS7_SignerInfo : public ASN1_Object {
 public:
  uint32_t TypeCode() const override { return FourCC("P7SI"); }
  // Signs afresh on every call with an output (PKCS #1 v1.5 signatures are deterministic,
  // so measuring and writing agree).
  int32_t Encode(OutputStream* out) override;
  int32_t EncodeBody(OutputStream* out);

  std::shared_ptr<PKCS7_ContentInfo> contentInfo;  // the content that is signed
  EVP_PKEY* key = nullptr;                          // not owned
  std::shared_ptr<ASN1_RawObject> issuer;           // the issuer Name element
  std::shared_ptr<ASN1_RawObject> serialNumber;     // the serialNumber INTEGER element
  AttributeList authenticatedAttributes;
  AttributeList unauthenticatedAttributes;
  int32_t digestKind = kDigestMd5;
};

}  // namespace signing
