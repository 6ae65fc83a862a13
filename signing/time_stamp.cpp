/*
 * Gets a time stamp for a signed blob and adds it as a countersignature. The blob's encrypted
 * digest is wrapped in a request and posted as Base64 text, and the reply is decoded as a
 * SignedData. It is accepted only if its single signer info verifies over that same encrypted
 * digest; its signer info and the certificates the blob lacks then join the blob. The blob is
 * encoded again even without a stamp, so callers need the outcome besides the length.
 */
#include "signing/time_stamp.h"

#include <string>

#include "signing/asn1_der.h"
#include "signing/base64_text.h"
#include "signing/ber_decoder.h"
#include "signing/crypto.h"
#include "signing/oids.h"
#include "signing/pkcs7_signer_info.h"
#include "signing/url_parts.h"

namespace signing {

namespace {

// RSA signature algorithms a countersigner may name.
constexpr const char* kRsaSignatureOids[] = {kOidRsaEncryption, "1.2.840.113549.1.1.4",
                                             "1.2.840.113549.1.1.5"};

// Answers null both for an absent object and for another kind, so callers need one test. The
// pointer still belongs to the object.
const ASN1_RawObject* Raw(const ObjectRef& object) {
  if (!object || object->TypeCode() != FourCC(" RAW")) return nullptr;
  return static_cast<const ASN1_RawObject*>(object.get());
}

// The content octets of a captured primitive element.
std::vector<uint8_t> ContentOf(const ASN1_RawObject& raw) {
  // The captured bytes include tag and length: 04 03 AA BB CC gives AA BB CC.
  MemoryStream in;
  in.AttachBorrowed(raw.Data(), raw.Length());
  ASN1_Octet octet;
  octet.DecodeStream(in);
  return std::vector<uint8_t>(octet.Data(), octet.Data() + octet.Length());
}

// The one messageDigest value among the authenticated attributes ([0] element); empty when
// there is none or more than one.
std::vector<uint8_t> MessageDigestOf(const ASN1_RawObject& attributes) {
  MemoryStream in;
  in.AttachBorrowed(attributes.Data(), attributes.Length());
  BER_decoder d(in);
  std::vector<uint8_t> found;
  int found_count = 0;
  d.Enter();
  int32_t t, cf;
  // Each Enter in the loop is matched by a Leave, which also passes over the unread values of
  // attributes of other types.
  while (d.NextHeader(t, cf)) {
    d.Enter();
    ASN1_Oid type;
    d.ReadOid(type);
    if (type.Equals(kOidMessageDigest)) {
      d.Enter();  // SET
      int32_t n = d.ReadOctetString(nullptr, 0);
      found.resize(static_cast<size_t>(n));
      d.ReadOctetString(found.data(), n);
      // A second value in the SET makes the answer empty at once, which fails the comparison in
      // VerifyCountersignature.
      if (d.NextHeader(t, cf)) return {};
      d.Leave();
      ++found_count;
    }
    d.Leave();
  }
  d.Leave();
  return found_count == 1 ? found : std::vector<uint8_t>{};
}

// The certificate answered belongs to reply and is valid only while reply keeps it; null when none
// matches.
const X509_certificate* FindCertificate(const PKCS7_SignedData& reply,
                                        const ASN1_RawObject& issuer_and_serial) {
  MemoryStream in;
  in.AttachBorrowed(issuer_and_serial.Data(), issuer_and_serial.Length());
  BER_decoder d(in);
  d.Enter();
  // The issuer stands before the serial number, so the two copies must be taken in this order.
  // Both are compared octet by octet: the same name in another encoding does not match.
  std::vector<uint8_t> issuer = CopyElementBytes(d);
  std::vector<uint8_t> serial = CopyElementBytes(d);
  for (const auto& entry : reply.certificates) {
    if (entry->TypeCode() != FourCC("P7EC")) continue;
    const auto& certificate = static_cast<const PKCS7_certificate&>(*entry).certificate;
    if (certificate && certificate->issuer == issuer && certificate->serialNumber == serial)
      return certificate.get();
  }
  return nullptr;
}

bool SameSerialAsAny(const PKCS7_SignedData& blob, const X509_certificate& candidate) {
  for (const auto& entry : blob.certificates) {
    if (entry->TypeCode() != FourCC("P7EC")) continue;
    const auto& certificate = static_cast<const PKCS7_certificate&>(*entry).certificate;
    if (certificate && certificate->serialNumber == candidate.serialNumber) return true;
  }
  return false;
}

bool DecodeSignedData(const uint8_t* bytes, int32_t n, PKCS7_SignedData& signed_data) {
  MemoryStream in;
  in.AttachBorrowed(bytes, n);
  BER_decoder decoder(in);
  return signed_data.Decode(decoder);
}

}  // namespace

int32_t TimeStampRequest::Encode(OutputStream* out) {
  // Lengths are worked out from the inside out, because each header states the length of what
  // follows it. In DER a 256-octet signature makes an OCTET STRING of 4 + 256 = 260 octets, and
  // 264 under [0]. The measured total must equal what a writing call puts out, since EncodeRequest
  // allocates by it.
  const int32_t octets = WriteOctetString(nullptr, data_, length_);
  const int32_t wrapper = WriteHeader(nullptr, 0, kContextConstructed, octets) + octets;
  ASN1_Oid data_type(kOidData), request_type(kOidTimeStampRequest);
  const int32_t content_info = data_type.Encode(nullptr) + wrapper;
  const int32_t inner = request_type.Encode(nullptr) +
                        WriteHeader(nullptr, kTagSequence, kUniversalConstructed, content_info) +
                        content_info;
  int32_t total = WriteHeader(out, kTagSequence, kUniversalConstructed, inner);
  if (out == nullptr) return total + inner;
  total += request_type.Encode(out);
  total += WriteHeader(out, kTagSequence, kUniversalConstructed, content_info);
  total += data_type.Encode(out);
  total += WriteHeader(out, 0, kContextConstructed, octets);
  return total + WriteOctetString(out, data_, length_);
}

void TimeStamper::EncodeRequest(OutputStream& out) {
  TimeStampRequest request;
  request.SetData(request_, request_length_);
  MemoryStream der;
  der.Allocate(request.Encode(nullptr));
  request.Encode(&der);
  Base64LineEncoder encoder(der.Data(), der.Position());
  std::string line;
  bool first = true;
  while (encoder.NextLine(line)) {
    // CR LF goes between lines only, so the text does not end in one.
    if (!first) out.Write("\r\n", 2);
    out.Write(line.data(), static_cast<int32_t>(line.size()));
    first = false;
  }
}

bool TimeStamper::Post(const char* url, const HttpPostLimits& limits) {
  MemoryStream body;
  body.Allocate(MemoryStream::kDefaultGrowth);
  EncodeRequest(body);
  UrlParts parts;
  parts.Parse(url);
  // A URL without a scheme is taken as http, and one without a host is refused before anything is
  // sent.
  std::string scheme = parts.scheme.empty() ? "http" : parts.scheme;
  if (parts.host.empty()) return false;
  std::string target = scheme + "://" + parts.host + parts.path;
  std::vector<uint8_t> reply;
  std::string text(reinterpret_cast<const char*>(body.Data()), static_cast<size_t>(body.Position()));
  if (!HttpPostTimeStampRequest(target, text, limits, reply)) return false;
  // A zero ends the stored text, so the reply holds at least one byte after success and
  // AddTimeStamp takes one off its size.
  reply.push_back(0);
  reply_ = std::move(reply);
  return true;
}

// Three things must hold: the messageDigest attribute equals the digest of the given signature,
// the algorithm is RSA, and the signature over the attributes verifies with the key of the
// certificate named by issuer and serial number. A decoding error counts as a refusal.
bool VerifyCountersignature(const PKCS7_SignedData& reply, const PKCS7_EncodedSignerInfo& signer,
                            const uint8_t* signature, int32_t signature_length) {
  try {
    const ASN1_RawObject* attributes = Raw(signer.authenticatedAttributes);
    const ASN1_RawObject* issuer_serial = Raw(signer.issuerAndSerialNumber);
    const ASN1_RawObject* algorithm = Raw(signer.digestEncryptionAlgorithm);
    const ASN1_RawObject* encrypted = Raw(signer.encryptedDigest);
    if (!attributes || !issuer_serial || !algorithm || !encrypted) return false;

    // Ties the reply to this blob: a countersignature made over another signature carries a
    // different digest. The test for empty is needed because MessageDigestOf also answers empty
    // when it finds no single value.
    std::vector<uint8_t> expected = Digest(signer.digestKind, signature, static_cast<size_t>(signature_length));
    if (expected.empty() || MessageDigestOf(*attributes) != expected) return false;

    MemoryStream algorithm_in;
    algorithm_in.AttachBorrowed(algorithm->Data(), algorithm->Length());
    BER_decoder algorithm_decoder(algorithm_in);
    algorithm_decoder.Enter();
    ASN1_Oid algorithm_oid;
    algorithm_decoder.ReadOid(algorithm_oid);
    bool rsa = false;
    // The OID only confirms that RSA is used; the digest comes from signer.digestKind.
    for (const char* oid : kRsaSignatureOids) rsa = rsa || algorithm_oid.Equals(oid);
    if (!rsa) return false;

    const X509_certificate* certificate = FindCertificate(reply, *issuer_serial);
    if (certificate == nullptr) return false;
    PkeyPtr key = RsaPublicKey(certificate->modulus, certificate->exponent);
    if (!key) return false;

    // The signature covers the attributes encoded as a SET OF: the same octets under 31.
    std::vector<uint8_t> signed_attributes(attributes->Data(), attributes->Data() + attributes->Length());
    if (signed_attributes.empty()) return false;
    signed_attributes[0] = 0x31;
    std::vector<uint8_t> value = ContentOf(*encrypted);
    return RsaVerifyData(key.get(), signer.digestKind, signed_attributes.data(),
                         signed_attributes.size(), value.data(), value.size());
  } catch (const error&) {
    return false;
  }
}

bool EmbedTimeStampReply(PKCS7_SignedData& signed_data, PKCS7_EncodedSignerInfo& signer,
                         const std::vector<uint8_t>& signature, std::string_view reply_text) {
  std::vector<uint8_t> reply_octets;
  DecodeBase64Text(reply_text, reply_octets);
  PKCS7_SignedData reply;
  // The tests run in order, so signerInfos[0] is looked at only when there is exactly one. Nothing
  // in signed_data changes until all have passed.
  if (reply_octets.empty() ||
      !DecodeSignedData(reply_octets.data(), static_cast<int32_t>(reply_octets.size()), reply) ||
      reply.signerInfos.size() != 1 || reply.signerInfos[0]->TypeCode() != FourCC("P7ES") ||
      !VerifyCountersignature(reply, static_cast<PKCS7_EncodedSignerInfo&>(*reply.signerInfos[0]),
                              signature.data(), static_cast<int32_t>(signature.size()))) {
    return false;
  }
  for (const auto& entry : reply.certificates) {
    if (entry->TypeCode() != FourCC("P7EC")) continue;
    const auto& certificate = static_cast<const PKCS7_certificate&>(*entry).certificate;
    if (certificate && !SameSerialAsAny(signed_data, *certificate))
      signed_data.certificates.push_back(entry);
  }
  auto countersignature = std::make_shared<PKCS7_Attribute>(kOidCounterSignature, reply.signerInfos[0]);
  // Unauthenticated attributes are the [1] element of a signer info. The assignment below replaces
  // those the signer had.
  auto unauthenticated = std::make_shared<ASN1_Sequence>(1, kContextConstructed);
  unauthenticated->Append(countersignature);
  signer.unauthenticatedAttributes = unauthenticated;
  return true;
}

int32_t AddTimeStamp(const uint8_t* blob, int32_t length, std::vector<uint8_t>& stamped,
                     const char* url, const HttpPostLimits& limits, TimeStampOutcome* outcome) {
  stamped.clear();
  if (outcome != nullptr) *outcome = TimeStampOutcome::kNoReply;
  if (url == nullptr) return -1;

  PKCS7_SignedData signed_data;
  if (!DecodeSignedData(blob, length, signed_data)) return -1;
  if (signed_data.signerInfos.size() != 1 || signed_data.signerInfos[0]->TypeCode() != FourCC("P7ES"))
    return -1;
  auto& signer = static_cast<PKCS7_EncodedSignerInfo&>(*signed_data.signerInfos[0]);
  const ASN1_RawObject* encrypted = Raw(signer.encryptedDigest);
  if (encrypted == nullptr) return -1;
  std::vector<uint8_t> signature;
  try {
    signature = ContentOf(*encrypted);
  } catch (const error&) {
    return -1;
  }

  TimeStamper stamper;
  stamper.SetRequest(signature.data(), static_cast<int32_t>(signature.size()));
  if (stamper.Post(url, limits)) {
    // Stands unless the embedding below succeeds, which turns it into kStamped.
    if (outcome != nullptr) *outcome = TimeStampOutcome::kReplyRefused;
    const std::vector<uint8_t>& reply_text = stamper.Reply();
    // The embedding is the left operand of &&, so it runs even when outcome is null. The size less
    // one leaves out the zero added by Post.
    if (EmbedTimeStampReply(signed_data, signer, signature,
                            std::string_view(reinterpret_cast<const char*>(reply_text.data()),
                                             reply_text.size() - 1)) &&
        outcome != nullptr) {
      *outcome = TimeStampOutcome::kStamped;
    }
  }

  try {
    // Runs with or without a stamp, measuring first and then writing into a buffer of exactly that
    // size.
    const int32_t n = signed_data.Encode(nullptr);
    stamped.assign(static_cast<size_t>(n), 0);
    MemoryStream out;
    out.AttachBorrowed(stamped.data(), n);
    signed_data.Encode(&out);
    return n;
  } catch (const error&) {
    stamped.clear();
    return -1;
  }
}

}  // namespace signing
