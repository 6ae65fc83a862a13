/*
 * Walks a certificate's DER once, in the fixed order of its fields, and keeps the few items
 * signing needs. The walking methods throw on an unexpected element, and the two Decode methods
 * turn that into false. The key and the extended key usage are DER wrapped inside a string
 * element, so each is copied out and read by a second decoder of its own.
 */
#include "signing/x509_certificate.h"

#include "signing/asn1_der.h"
#include "signing/oids.h"

namespace signing {

namespace {

// The call without a buffer yields the length; the second fills a buffer of exactly that size.
std::vector<uint8_t> ReadInteger(ASN1_decoder& d) {
  ExpectElement(d, kTagInteger, kUniversalPrimitive);
  int32_t n = d.ReadBigInteger(nullptr, 0);
  if (n < 1) throw error(kErrIntegerLength);
  std::vector<uint8_t> value(static_cast<size_t>(n));
  d.ReadBigInteger(value.data(), n);
  return value;
}

}  // namespace

// On false, usages may still hold the entries read before the error.
bool X509_ExtKeyUsage::Decode(ASN1_decoder& d) {
  try {
    ExpectElement(d, kTagSequence, kUniversalConstructed);
    d.Enter();
    int32_t t, cf;
    while (d.NextHeader(t, cf)) {
      if (t != kTagOid || cf != kUniversalPrimitive) throw error(kErrUnexpectedElement);
      usages.emplace_back();
      d.ReadOid(usages.back());
    }
    d.Leave();
    return true;
  } catch (const error&) {
    return false;
  }
}

bool X509_certificate::Decode(ASN1_decoder& d) {
  // Walk sets a purpose only when it finds a matching usage, so a reused object must lose its old
  // one first.
  purpose = kPurposeNone;
  try {
    Walk(d);
    return true;
  } catch (const error&) {
    return false;
  }
}

void X509_certificate::Walk(ASN1_decoder& d) {
  ExpectElement(d, kTagSequence, kUniversalConstructed);  // Certificate
  d.Enter();
  ExpectElement(d, kTagSequence, kUniversalConstructed);  // tbsCertificate
  d.Enter();

  int32_t t, cf;
  if (!d.NextHeader(t, cf)) throw error(kErrUnexpectedElement);
  int32_t version = 0;
  // The version is optional and its absence means version 1, encoded as 0. NextHeader only looks
  // at the element, so without a version the same element is then checked as the serial number.
  if (t == 0 && cf == kContextConstructed) {
    d.Enter();
    version = d.ReadInteger();
    d.Leave();
  }
  ExpectElement(d, kTagInteger, kUniversalPrimitive);
  serialNumber = CopyElementBytes(d);
  ExpectElement(d, kTagSequence, kUniversalConstructed);  // signature algorithm
  d.Skip();
  ExpectElement(d, kTagSequence, kUniversalConstructed);  // issuer
  issuer = CopyElementBytes(d);
  ExpectElement(d, kTagSequence, kUniversalConstructed);  // validity
  d.Skip();
  ExpectElement(d, kTagSequence, kUniversalConstructed);  // subject
  d.Skip();
  ExpectElement(d, kTagSequence, kUniversalConstructed);  // subjectPublicKeyInfo
  d.Enter();
  ReadPublicKey(d);
  d.Leave();

  // Versions are encoded one lower, so 2 is version 3, the first with extensions. The optional
  // unique identifiers before [3] are skipped.
  if (version > 1) {
    while (d.NextHeader(t, cf)) {
      if (t == 3 && cf == kContextConstructed) {
        ReadExtensions(d);
        break;
      }
      d.Skip();
    }
  }
  d.Leave();  // tbsCertificate
  ExpectElement(d, kTagSequence, kUniversalConstructed);  // signatureAlgorithm
  d.Skip();
  if (!d.NextHeader(t, cf) || t != kTagBitString) throw error(kErrUnexpectedElement);
  d.Skip();
  d.Leave();  // Certificate
  // Balances an Enter made by the caller, who must have entered the level around the certificate
  // beforehand.
  d.Leave();  // the enclosing level
}

void X509_certificate::ReadPublicKey(ASN1_decoder& d) {
  ExpectElement(d, kTagSequence, kUniversalConstructed);
  d.Enter();
  ExpectElement(d, kTagOid, kUniversalPrimitive);
  d.ReadOid(publicKeyAlgorithm);
  if (!publicKeyAlgorithm.Equals(kOidRsaEncryption) && !publicKeyAlgorithm.Equals(kOidX500Rsa))
    throw error(kErrUnexpectedElement);
  d.Leave();

  ExpectElement(d, kTagBitString, kUniversalPrimitive);
  int32_t bits = d.ReadBitString(nullptr, 0);
  // Rounds up to whole octets, in 64 bits so that adding 7 cannot overflow: 2160 bits need 270
  // octets.
  std::vector<uint8_t> key(static_cast<size_t>((int64_t{bits} + 7) / 8));
  d.ReadBitString(key.data(), static_cast<int32_t>(key.size()));

  MemoryStream key_stream;
  // The stream borrows the octets, so key must outlive both it and the decoder.
  key_stream.AttachBorrowed(static_cast<const uint8_t*>(key.data()), bits / 8);
  BER_decoder inner(key_stream);
  ExpectElement(inner, kTagSequence, kUniversalConstructed);  // RSAPublicKey
  inner.Enter();
  modulus = ReadInteger(inner);
  exponent = ReadInteger(inner);
  int32_t t, cf;
  // The key must hold exactly two integers; a third element is refused.
  if (inner.NextHeader(t, cf)) throw error(kErrUnexpectedElement);
  inner.Leave();
}

void X509_certificate::ReadExtensions(ASN1_decoder& d) {
  d.Enter();  // [3]
  ExpectElement(d, kTagSequence, kUniversalConstructed);
  d.Enter();  // Extensions
  int32_t t, cf;
  while (d.NextHeader(t, cf)) {
    if (t != kTagSequence || cf != kUniversalConstructed) throw error(kErrUnexpectedElement);
    d.Enter();
    ASN1_Oid id;
    ExpectElement(d, kTagOid, kUniversalPrimitive);
    d.ReadOid(id);
    // The critical flag is optional; skipping it brings the decoder to the value in either case.
    if (d.NextHeader(t, cf) && t == kTagBoolean && cf == kUniversalPrimitive) d.Skip();
    if (id.Equals(kOidExtKeyUsage)) {
      int32_t n = d.ReadOctetString(nullptr, 0);
      std::vector<uint8_t> value(static_cast<size_t>(n > 0 ? n : 0));
      d.ReadOctetString(value.data(), n);
      MemoryStream value_stream;
      value_stream.Attach(std::move(value));
      BER_decoder inner(value_stream);
      X509_ExtKeyUsage usage;
      // A usage list that does not decode leaves purpose unchanged, and the walk goes on.
      if (usage.Decode(inner)) {
        bool commercial = false, individual = false;
        for (const auto& oid : usage.usages) {
          commercial = commercial || oid.Equals(kOidCommercialCodeSigning);
          individual = individual || oid.Equals(kOidIndividualCodeSigning);
        }
        // Commercial wins when both usages are listed, whatever their order.
        if (commercial)
          purpose = kPurposeCommercial;
        else if (individual)
          purpose = kPurposeIndividual;
      }
    }
    d.Leave();  // Extension
  }
  d.Leave();  // Extensions
  d.Leave();  // [3]
}

}  // namespace signing
