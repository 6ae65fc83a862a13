/*
 * Writes and reads the PKCS #7 structures around a signature. Each header carries the length of
 * what follows it, so encoding runs in two passes: a call with a null stream only answers the
 * size, and a call with a stream writes. Reading walks the caller's decoder from the outside in;
 * certificates and signer infos are first captured whole and then parsed on a decoder of their
 * own, which keeps their octets exact and lets the walk go on past one that is not understood.
 * Failures in a walk travel as exceptions, which the Decode methods turn into false.
 */
#include "signing/pkcs7_containers.h"

#include "signing/asn1_der.h"
#include "signing/ber_decoder.h"
#include "signing/oids.h"

namespace signing {

namespace {

// A complete DER NULL element, identifier 05 and length 00, written verbatim as the algorithm's
// parameters.
const uint8_t kNullParameters[2] = {0x05, 0x00};

// The complete element under the cursor, as a raw object (tag -1) that owns its octets.
std::shared_ptr<ASN1_RawObject> Capture(ASN1_decoder& d) {
  auto raw = std::make_shared<ASN1_RawObject>(-1, 0);
  if (!raw->Decode(d)) throw error(kErrUnexpectedElement);
  return raw;
}

}  // namespace

// ---- PKCS7_ContentInfo ----

void PKCS7_ContentInfo::SetContent(const uint8_t* bytes, int32_t n, bool borrowed) {
  content_.SetData(bytes, n, borrowed);
}

// Sizes are built from the inside out. Ten content octets under tag 4 make an element of 12; with
// 2 for the [0] header and 11 for the OID of plain data the inner length is 25, and the SEQUENCE
// takes 27. The content is lent to the temporary element, not copied.
int32_t PKCS7_ContentInfo::Encode(OutputStream* out) {
  ASN1_RawObject element(contentTag, contentClassForm);
  element.SetData(content_.Data(), content_.Length(), true);
  const int32_t c = element.Encode(nullptr);
  const int32_t inner = WriteHeader(nullptr, 0, kContextConstructed, c) + contentType.Encode(nullptr) + c;
  const int32_t total = WriteHeader(nullptr, kTagSequence, kUniversalConstructed, inner) + inner;
  if (out == nullptr) return total;
  int32_t written = WriteHeader(out, kTagSequence, kUniversalConstructed, inner);
  written += contentType.Encode(out);
  written += WriteHeader(out, 0, kContextConstructed, c);
  written += element.Encode(out);
  // The headers already carry lengths from the sizing pass, so a different count means a broken
  // encoding. The octets are in `out` by the time this throws, and the caller must discard them.
  if (written != total) throw error(kErrLengthMismatch);
  return total;
}

// A false answer can leave the object partly changed, since the content type is stored before the
// content is examined.
bool PKCS7_ContentInfo::Decode(ASN1_decoder& d) {
  try {
    ExpectElement(d, kTagSequence, kUniversalConstructed);
    d.Enter();
    ExpectElement(d, kTagOid, kUniversalPrimitive);
    d.ReadOid(contentType);
    int32_t t, cf;
    if (d.NextHeader(t, cf)) {
      if (t != 0 || cf != kContextConstructed) throw error(kErrUnexpectedElement);
      d.Enter();
      // The octets taken below include the element's own identifier and length. Tag -1 makes
      // Encode write them as they are; any other tag would wrap them in a second header.
      contentTag = -1;
      contentClassForm = 0;
      std::vector<uint8_t> content = CopyElementBytes(d);
      // The size is read before the call because the vector is moved from within it, and arguments
      // have no fixed order of evaluation.
      const auto n = static_cast<int32_t>(content.size());
      content_.SetOwned(std::move(content), n);
      // [0] must hold exactly one element.
      if (d.NextHeader(t, cf)) throw error(kErrUnexpectedElement);
      d.Leave();
    } else {
      // Resets what an earlier use of the object may have left, such as tag -1 from content read
      // before.
      content_.Release();
      contentTag = kTagOctetString;
      contentClassForm = kUniversalPrimitive;
    }
    d.Leave();
    return true;
  } catch (const error&) {
    return false;
  }
}

// ---- PKCS7_AlgorithmId ----

int32_t PKCS7_AlgorithmId::Encode(OutputStream* out) {
  // In the sizing pass `total` is only the header's length, hence the added `inner`. For SHA-1 the
  // OID takes 7 octets and the NULL 2, so inner is 9 and the answer 11.
  int32_t inner = algorithm.Encode(nullptr) + parameters.Encode(nullptr);
  int32_t total = WriteHeader(out, kTagSequence, kUniversalConstructed, inner);
  if (out == nullptr) return total + inner;
  total += algorithm.Encode(out);
  return total + parameters.Encode(out);
}

// ---- PKCS7_certificate ----

bool PKCS7_certificate::Decode(ASN1_decoder& d) {
  try {
    return Read(d);
  } catch (const error&) {
    return false;
  }
}

// Once the element is captured the caller's decoder stands after it, so a parsing failure costs
// this certificate only. `raw` stays set even when the answer is then false.
bool PKCS7_certificate::Read(ASN1_decoder& d) {
  int32_t t, cf;
  if (!d.NextHeader(t, cf)) return false;
  const bool plain = t == kTagSequence && cf == kUniversalConstructed;
  const bool extended = t == 0 && cf == kContextConstructed;
  if (!plain && !extended) {
    d.Skip();
    return false;
  }
  // Stands outside the try below: an element that cannot be captured must raise to the caller,
  // whose loop would otherwise meet it again.
  raw = Capture(d);
  try {
    MemoryStream octets;
    octets.AttachBorrowed(raw->Data(), raw->Length());
    BER_decoder own(octets);
    // An extended certificate wraps the ordinary one in three levels, which are entered here and
    // left again after the certificate is read. Only version 0 is accepted.
    if (extended) {
      own.Enter();  // [0]
      own.Enter();  // ExtendedCertificate
      ExpectElement(own, kTagSequence, kUniversalConstructed);
      own.Enter();  // ExtendedCertificateInfo
      if (own.ReadInteger() != 0) throw error(kErrBadVersion);
      ExpectElement(own, kTagSequence, kUniversalConstructed);
    }
    certificate = std::make_shared<X509_certificate>();
    bool read = certificate->Decode(own);
    if (extended) {
      own.Leave();
      own.Leave();
      own.Leave();
    }
    return read;
  } catch (const error&) {
    return false;
  }
}

// ---- PKCS7_SignedData ----

PKCS7_SignedData::PKCS7_SignedData() : contentType(kOidSignedData) {}

int32_t PKCS7_SignedData::EncodeBody(OutputStream* out) {
  int32_t total = WriteInteger(out, 1);

  // The digest algorithms are derived from the signers, not stored. Each kind is listed once
  // however many signers share it, so three SHA-1 signers give one entry of 11 octets. An entry
  // whose kind is neither adds nothing.
  bool md5 = false, sha1 = false;
  for (const auto& entry : signerInfos) {
    int32_t kind = SignerDigestKind(*entry);
    md5 = md5 || kind == kDigestMd5;
    sha1 = sha1 || kind == kDigestSha1;
  }
  PKCS7_AlgorithmId md5_id(kOidMd5, kNullParameters, 2);
  PKCS7_AlgorithmId sha1_id(kOidSha1, kNullParameters, 2);
  int32_t algorithms = (md5 ? md5_id.Encode(nullptr) : 0) + (sha1 ? sha1_id.Encode(nullptr) : 0);
  total += WriteHeader(out, kTagSet, kUniversalConstructed, algorithms);
  if (md5) total += md5_id.Encode(out);
  if (sha1) total += sha1_id.Encode(out);

  if (contentInfo) total += contentInfo->Encode(out);

  // Sizes every entry first, because the list's header needs the sum, and then writes the entries
  // in list order.
  auto write_list = [&](const ObjectList& list, int32_t tag, int32_t class_form) {
    int32_t sum = 0;
    for (const auto& entry : list) sum += entry->Encode(nullptr);
    int32_t n = WriteHeader(out, tag, class_form, sum);
    if (out == nullptr) return n + sum;
    for (const auto& entry : list) n += entry->Encode(out);
    return n;
  };
  // The optional lists disappear when empty, while signerInfos is written even as an empty SET.
  // The tags [0] and [1] stand in place of the SET tag and do not wrap one.
  if (!certificates.empty()) total += write_list(certificates, 0, kContextConstructed);
  if (!crls.empty()) total += write_list(crls, 1, kContextConstructed);
  total += write_list(signerInfos, kTagSet, kUniversalConstructed);
  return total;
}

// Lengths grow outwards through four headers. A body of 1000 octets needs a 4-octet header, giving
// 1004; the [0] wrapper makes 1008, the 11-octet content type 1019, and the outer SEQUENCE 1023.
// Signer infos that sign while encoding do so only in the writing pass.
int32_t PKCS7_SignedData::Encode(OutputStream* out) {
  const int32_t body = EncodeBody(nullptr);
  const int32_t signed_data = WriteHeader(nullptr, kTagSequence, kUniversalConstructed, body) + body;
  const int32_t wrapper = WriteHeader(nullptr, 0, kContextConstructed, signed_data) + signed_data;
  const int32_t inner = contentType.Encode(nullptr) + wrapper;
  const int32_t total = WriteHeader(nullptr, kTagSequence, kUniversalConstructed, inner) + inner;
  if (out == nullptr) return total;
  int32_t written = WriteHeader(out, kTagSequence, kUniversalConstructed, inner);
  written += contentType.Encode(out);
  written += WriteHeader(out, 0, kContextConstructed, signed_data);
  written += WriteHeader(out, kTagSequence, kUniversalConstructed, body);
  written += EncodeBody(out);
  if (written != total) throw error(kErrLengthMismatch);
  return total;
}

// Everything is cleared first, so a reused object never mixes two messages. After a false answer
// the members hold what was read before the failure.
bool PKCS7_SignedData::Decode(ASN1_decoder& d) {
  contentType.Clear();
  contentInfo.reset();
  certificates.clear();
  crls.clear();
  signerInfos.clear();
  try {
    Walk(d);
    return true;
  } catch (const error&) {
    return false;
  }
}

void PKCS7_SignedData::Walk(ASN1_decoder& d) {
  ExpectElement(d, kTagSequence, kUniversalConstructed);
  d.Enter();
  ExpectElement(d, kTagOid, kUniversalPrimitive);
  d.ReadOid(contentType);
  if (contentType.NotEquals(kOidSignedData)) throw error(kErrNotSignedData);
  ExpectElement(d, 0, kContextConstructed);
  d.Enter();
  ExpectElement(d, kTagSequence, kUniversalConstructed);
  d.Enter();
  if (d.ReadInteger() != 1) throw error(kErrBadVersion);
  // Passed over because EncodeBody works the set out again from the signer infos.
  ExpectElement(d, kTagSet, kUniversalConstructed);  // digestAlgorithms
  d.Skip();
  ExpectElement(d, kTagSequence, kUniversalConstructed);
  contentInfo = std::make_shared<PKCS7_ContentInfo>();
  if (!contentInfo->Decode(d)) throw error(kErrContentInfo);

  int32_t t, cf;
  if (!d.NextHeader(t, cf)) throw error(kErrUnexpectedElement);
  if (t != 0 || cf != kContextConstructed) return;  // no certificates: nothing more is read
  d.Enter();
  // Every turn must consume one element, or the loop would not end: Read captures it and Skip
  // passes it. A certificate that was captured but not understood is dropped and the walk
  // continues.
  while (d.NextHeader(t, cf)) {
    if ((t == kTagSequence && cf == kUniversalConstructed) || (t == 0 && cf == kContextConstructed)) {
      auto certificate = std::make_shared<PKCS7_certificate>();
      // Read, not Decode: an element the decoder cannot take stays pending, so its failure
      // must end the loop instead of being met again and again.
      if (certificate->Read(d)) certificates.push_back(std::move(certificate));
    } else {
      d.Skip();
    }
  }
  d.Leave();

  if (!d.NextHeader(t, cf)) throw error(kErrUnexpectedElement);
  if (t == 1 && cf == kContextConstructed) {  // CRLs are passed over
    d.Skip();
    // The header after the CRLs replaces the one in `t` and `cf`, so the check below sees
    // signerInfos in both cases.
    if (!d.NextHeader(t, cf)) throw error(kErrUnexpectedElement);
  }
  if (t != kTagSet || cf != kUniversalConstructed) throw error(kErrUnexpectedElement);
  d.Enter();
  while (d.NextHeader(t, cf)) {
    if (t == kTagSequence && cf == kUniversalConstructed) {
      auto signer = std::make_shared<PKCS7_EncodedSignerInfo>();
      // A signer info that was captured but not understood, for example one with a digest other
      // than MD5 or SHA-1, is left out without failing the walk.
      if (signer->Read(d)) signerInfos.push_back(std::move(signer));
    } else {
      d.Skip();
    }
  }
  d.Leave();  // signerInfos
  d.Leave();  // SignedData
  d.Leave();  // [0]
  d.Leave();  // ContentInfo
}

// ---- PKCS7_EncodedSignerInfo ----

int32_t PKCS7_EncodedSignerInfo::Encode(OutputStream* out) {
  // The array's order is the order of the fields in the encoding. Empty references, such as absent
  // attributes, are left out of both the size and the output.
  const ObjectRef* parts[] = {&version,
                              &issuerAndSerialNumber,
                              &digestAlgorithm,
                              &authenticatedAttributes,
                              &digestEncryptionAlgorithm,
                              &encryptedDigest,
                              &unauthenticatedAttributes};
  int32_t inner = 0;
  for (const ObjectRef* part : parts)
    if (*part) inner += (*part)->Encode(nullptr);
  int32_t total = WriteHeader(out, kTagSequence, kUniversalConstructed, inner);
  if (out == nullptr) return total + inner;
  for (const ObjectRef* part : parts)
    if (*part) total += (*part)->Encode(out);
  return total;
}

bool PKCS7_EncodedSignerInfo::Decode(ASN1_decoder& d) {
  try {
    return Read(d);
  } catch (const error&) {
    return false;
  }
}

bool PKCS7_EncodedSignerInfo::Read(ASN1_decoder& d) {
  // The signer info is captured whole first and read on a decoder of its own, so that a
  // malformed one leaves the caller's decoder after it, not inside it.
  if (!NextIs(d, kTagSequence, kUniversalConstructed)) throw error(kErrUnexpectedElement);
  std::shared_ptr<ASN1_RawObject> whole = Capture(d);
  try {
    MemoryStream octets;
    // The decoder reads the octets of `whole` in place, so `whole` must live until Walk returns.
    // The parts Walk captures own their octets and may outlive it.
    octets.AttachBorrowed(whole->Data(), whole->Length());
    BER_decoder own(octets);
    Walk(own);
    return true;
  } catch (const error&) {
    return false;
  }
}

void PKCS7_EncodedSignerInfo::Walk(ASN1_decoder& d) {
  d.Enter();
  ExpectElement(d, kTagInteger, kUniversalPrimitive);
  version = Capture(d);
  ExpectElement(d, kTagSequence, kUniversalConstructed);
  issuerAndSerialNumber = Capture(d);
  ExpectElement(d, kTagSequence, kUniversalConstructed);
  auto algorithm = Capture(d);
  digestAlgorithm = algorithm;
  {
    // The captured algorithm is read a second time, only for its OID; its parameters are kept in
    // the octets but not examined.
    MemoryStream octets;
    octets.AttachBorrowed(algorithm->Data(), algorithm->Length());
    BER_decoder own(octets);
    own.Enter();
    ASN1_Oid oid;
    ExpectElement(own, kTagOid, kUniversalPrimitive);
    own.ReadOid(oid);
    if (oid.Equals(kOidMd5))
      digestKind = kDigestMd5;
    else if (oid.Equals(kOidSha1))
      digestKind = kDigestSha1;
    else
      throw error(kErrDigestAlgorithm);
    own.Leave();
  }
  // The captured octets keep the [0] identifier, whereas the signature covers the attributes under
  // a SET identifier.
  if (NextIs(d, 0, kContextConstructed)) authenticatedAttributes = Capture(d);
  ExpectElement(d, kTagSequence, kUniversalConstructed);
  digestEncryptionAlgorithm = Capture(d);
  ExpectElement(d, kTagOctetString, kUniversalPrimitive);
  encryptedDigest = Capture(d);
  if (NextIs(d, 1, kContextConstructed)) unauthenticatedAttributes = Capture(d);
  int32_t t, cf;
  // Anything after the last known field rejects the whole signer info.
  if (d.NextHeader(t, cf)) throw error(kErrUnexpectedElement);
  d.Leave();
}

}  // namespace signing
