// The items of an X.509 certificate that signing needs: the RSA public key, the issuer Name
// and serial number as their own DER octets, and the Authenticode code-signing purpose.
// Everything else is skipped; no signature or validity check is made here.
#pragma once

#include <cstdint>
#include <vector>

#include "signing/asn1_objects.h"
#include "signing/ber_decoder.h"

namespace signing {

// Purpose values of a certificate.
enum : int32_t {
  kPurposeNone = 0,
  kPurposeIndividual = 1,
  kPurposeCommercial = 2,
};

class X509_ExtKeyUsage : public ASN1_Object {
 public:
  bool Decode(ASN1_decoder& decoder) override;
  std::vector<ASN1_Oid> usages;
};

class X509_certificate {
 public:
  uint32_t TypeCode() const { return FourCC("X509"); }

  // Reads the certificate at the decoder's position; false on any error (fields may then
  // hold partial results). Leaves the Certificate element and the level that encloses it.
  bool Decode(ASN1_decoder& decoder);

  ASN1_Oid publicKeyAlgorithm;
  std::vector<uint8_t> modulus;   // least significant octet first, as long as its INTEGER
  std::vector<uint8_t> exponent;  // the same form
  std::vector<uint8_t> issuer;        // the complete Name element
  std::vector<uint8_t> serialNumber;  // the complete INTEGER element
  int32_t purpose = kPurposeNone;

 private:
  void Walk(ASN1_decoder& decoder);
  void ReadPublicKey(ASN1_decoder& decoder);
  void ReadExtensions(ASN1_decoder& decoder);
};

}  // namespace signing
