/*
 * Builds a signer info and makes its RSA signature while encoding it. A sizing pass with a null
 * stream neither digests nor signs and uses placeholders of the final lengths; the writing pass
 * digests the content, writes the attributes, digests those when there are any, and signs the
 * result. Issuer, serial number and key must therefore be set before sizing, and the content
 * before writing. The two passes must agree on every length, or Encode throws.
 */
#include "signing/pkcs7_signer_info.h"

#include <openssl/crypto.h>

#include "signing/asn1_der.h"
#include "signing/crypto.h"
#include "signing/oids.h"

namespace signing {

namespace {

const uint8_t kNullParameters[2] = {0x05, 0x00};

// Any kind other than SHA-1 answers the MD5 identifier.
const char* DigestOid(int32_t kind) { return kind == kDigestSha1 ? kOidSha1 : kOidMd5; }

int32_t EncodeAll(const AttributeList& list, OutputStream* out) {
  int32_t sum = 0;
  for (const auto& attribute : list) sum += attribute->Encode(out);
  return sum;
}

}  // namespace

// A messageDigest attribute for SHA-1 shows the sizes: the octet string takes 22, its SET 24, the
// 11-octet OID brings the inner length to 35, and the whole takes 37.
int32_t PKCS7_Attribute::Encode(OutputStream* out) {
  int32_t v = 0;
  for (const auto& value : values) v += value->Encode(nullptr);
  const int32_t inner = WriteHeader(nullptr, kTagSet, kUniversalConstructed, v) + v + type.Encode(nullptr);
  if (out == nullptr) return WriteHeader(nullptr, kTagSequence, kUniversalConstructed, inner) + inner;
  int32_t written = WriteHeader(out, kTagSequence, kUniversalConstructed, inner);
  written += type.Encode(out);
  written += WriteHeader(out, kTagSet, kUniversalConstructed, v);
  for (const auto& value : values) written += value->Encode(out);
  return written;
}

// Each call with a stream digests and signs anew, so a change to the content or attributes takes
// effect at the next writing.
int32_t PKCS7_SignerInfo::Encode(OutputStream* out) {
  const int32_t body = EncodeBody(nullptr);
  const int32_t total = WriteHeader(nullptr, kTagSequence, kUniversalConstructed, body) + body;
  if (out == nullptr) return total;
  int32_t written = WriteHeader(out, kTagSequence, kUniversalConstructed, body);
  written += EncodeBody(out);
  if (written != total) throw error(kErrLengthMismatch);
  return total;
}

int32_t PKCS7_SignerInfo::EncodeBody(OutputStream* out) {
  std::vector<uint8_t> digest;
  if (out != nullptr) {
    if (!contentInfo) throw error(kErrEncodingFailed);
    // Covers the content octets as held, without the identifier that contentTag would add around
    // them.
    digest = Digest(digestKind, contentInfo->Content(),
                    static_cast<size_t>(contentInfo->ContentLength()));
    if (digest.empty()) throw error(kErrEncodingFailed);
  } else {
    // Zeros of the right length give the messageDigest attribute its final size without needing
    // the content.
    digest.assign(static_cast<size_t>(DigestLength(digestKind)), 0);
  }

  int32_t total = WriteInteger(out, 1);

  const int32_t issuer_serial = issuer->Encode(nullptr) + serialNumber->Encode(nullptr);
  total += WriteHeader(out, kTagSequence, kUniversalConstructed, issuer_serial);
  if (out != nullptr) {
    total += issuer->Encode(out);
    total += serialNumber->Encode(out);
  } else {
    total += issuer_serial;
  }

  PKCS7_AlgorithmId digest_algorithm(DigestOid(digestKind), kNullParameters, 2);
  total += digest_algorithm.Encode(out);

  // The content type and message digest are added only when the caller supplied an attribute of
  // its own. Without attributes the signature covers the content's digest directly.
  if (!authenticatedAttributes.empty()) {
    auto content_type = std::make_shared<ASN1_Oid>(contentInfo ? contentInfo->contentType : ASN1_Oid());
    PKCS7_Attribute type_attribute(kOidContentType, content_type);
    PKCS7_Attribute digest_attribute(
        kOidMessageDigest,
        std::make_shared<ASN1_Octet>(digest.data(), static_cast<int32_t>(digest.size()), true));
    const int32_t a = EncodeAll(authenticatedAttributes, nullptr) + type_attribute.Encode(nullptr) +
                      digest_attribute.Encode(nullptr);
    total += WriteHeader(out, 0, kContextConstructed, a);
    if (out == nullptr) {
      total += a;
    } else {
      total += EncodeAll(authenticatedAttributes, out);
      total += type_attribute.Encode(out);
      total += digest_attribute.Encode(out);
      // The signature covers the attributes encoded as a SET OF, not as the [0] above.
      MemoryStream set;
      set.Allocate(WriteHeader(nullptr, kTagSet, kUniversalConstructed, a) + a);
      WriteHeader(&set, kTagSet, kUniversalConstructed, a);
      EncodeAll(authenticatedAttributes, &set);
      type_attribute.Encode(&set);
      digest_attribute.Encode(&set);
      // From here `digest` is what gets signed. It may be replaced only now, after the
      // messageDigest attribute, which carries the content's digest, has been written for the last
      // time.
      digest = Digest(digestKind, set.Data(), static_cast<size_t>(set.Position()));
      if (digest.empty()) throw error(kErrEncodingFailed);
    }
  }

  PKCS7_AlgorithmId encryption_algorithm(kOidRsaEncryption, kNullParameters, 2);
  total += encryption_algorithm.Encode(out);

  if (out == nullptr) {
    // The real signature must have exactly this length, or the check in Encode fails.
    total += WriteOctetString(nullptr, nullptr, RsaSignatureSize(key));
  } else {
    // The key signs a DigestInfo, the digest together with its algorithm. For SHA-1 that is 11
    // octets of algorithm and 22 of digest in a SEQUENCE, 35 in all.
    ASN1_Sequence digest_info;
    auto algorithm = std::make_shared<ASN1_Sequence>();
    algorithm->Append(std::make_shared<ASN1_Oid>(DigestOid(digestKind)));
    algorithm->Append(std::make_shared<ASN1_Null>());
    digest_info.Append(algorithm);
    digest_info.Append(
        std::make_shared<ASN1_Octet>(digest.data(), static_cast<int32_t>(digest.size()), false));
    MemoryStream encoded;
    encoded.Allocate(digest_info.Encode(nullptr));
    digest_info.Encode(&encoded);
    std::vector<uint8_t> signature =
        RsaSignEncoded(key, encoded.Data(), static_cast<size_t>(encoded.Position()));
    if (signature.empty()) throw error(kErrEncodingFailed);
    total += WriteOctetString(out, signature.data(), static_cast<int32_t>(signature.size()));
  }
  OPENSSL_cleanse(digest.data(), digest.size());

  // Written after the signature and not covered by it, so a counter-signature over that signature
  // can stand here.
  if (!unauthenticatedAttributes.empty()) {
    const int32_t u = EncodeAll(unauthenticatedAttributes, nullptr);
    total += WriteHeader(out, 1, kContextConstructed, u);
    total += out != nullptr ? EncodeAll(unauthenticatedAttributes, out) : u;
  }
  return total;
}

}  // namespace signing

namespace signing {

// The type code decides the cast, so each code must belong to one class only. With -1 an entry
// matches neither digest kind and adds no algorithm to the SignedData.
int32_t SignerDigestKind(const ASN1_Object& entry) {
  if (entry.TypeCode() == FourCC("P7SI")) return static_cast<const PKCS7_SignerInfo&>(entry).digestKind;
  if (entry.TypeCode() == FourCC("P7ES"))
    return static_cast<const PKCS7_EncodedSignerInfo&>(entry).digestKind;
  return -1;
}

}  // namespace signing
