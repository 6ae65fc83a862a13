#include "signing/authenticode.h"

#include <openssl/crypto.h>

#include "bytes/writer.h"
#include "signing/asn1_der.h"
#include "signing/crypto.h"
#include "signing/oids.h"
#include "signing/pkcs7_signer_info.h"

namespace signing {

namespace {

// "<<<Obsolete>>>" in UTF-16 big-endian: the link of the indirect data.
const uint8_t kObsoleteLink[28] = {0, '<', 0, '<', 0, '<', 0, 'O', 0, 'b', 0, 's', 0, 'o',
                                   0, 'l', 0, 'e', 0, 't', 0, 'e', 0, '>', 0, '>', 0, '>'};
// BIT STRING value of the fixed attribute.
const uint8_t kFixedAttributeValue[7] = {0x03, 0x05, 0x00, 0x03, 0x00, 0x00, 0x00};
// SEQUENCE { OID 1.3.6.1.4.1.311.2.1.21 } and { ... .22 }.
const uint8_t kIndividualStatement[14] = {0x30, 0x0C, 0x06, 0x0A, 0x2B, 0x06, 0x01,
                                          0x04, 0x01, 0x82, 0x37, 0x02, 0x01, 0x15};
const uint8_t kCommercialStatement[14] = {0x30, 0x0C, 0x06, 0x0A, 0x2B, 0x06, 0x01,
                                          0x04, 0x01, 0x82, 0x37, 0x02, 0x01, 0x16};

const char* ContentDigestOid(int32_t kind) { return kind == kDigestSha1 ? kOidSha1 : kOidMd5; }

// The certificate whose public key is the key's, or null.
std::shared_ptr<PKCS7_certificate> FindSignerCertificate(const AuthenticodeSignRequest& request) {
  BignumPtr n, e;
  if (!RsaPublicParts(request.key, n, e)) return nullptr;
  for (const auto& entry : request.certificates) {
    if (!entry || !entry->certificate) continue;
    const X509_certificate& c = *entry->certificate;
    BignumPtr cn = BignumFromLittleEndian(c.modulus.data(), c.modulus.size());
    BignumPtr ce = BignumFromLittleEndian(c.exponent.data(), c.exponent.size());
    if (cn && ce && BN_cmp(ce.get(), e.get()) == 0 && BN_cmp(cn.get(), n.get()) == 0) return entry;
  }
  return nullptr;
}

// SpcSpOpusInfo { [0] programName, [1] moreInfo }, each only when given.
ObjectRef OpusInfo(const AuthenticodeSignRequest& request) {
  auto info = std::make_shared<ASN1_Sequence>();
  if (request.programName != nullptr) {
    bytes::Writer big_endian;
    for (const char16_t* p = request.programName; *p != 0; ++p) big_endian.U16(*p);
    auto text = std::make_shared<ASN1_RawObject>(0, kContextPrimitive);
    text->SetOwned(big_endian.Take(), INT32_MAX);
    auto wrapper = std::make_shared<ASN1_Sequence>(0, kContextConstructed);
    wrapper->Append(text);
    info->Append(wrapper);
  }
  if (request.moreInfoUrl != nullptr) {
    auto url = std::make_shared<ASN1_RawObject>(0, kContextPrimitive);
    url->SetData(reinterpret_cast<const uint8_t*>(request.moreInfoUrl),
                 static_cast<int32_t>(std::char_traits<char>::length(request.moreInfoUrl)), true);
    auto wrapper = std::make_shared<ASN1_Sequence>(1, kContextConstructed);
    wrapper->Append(url);
    info->Append(wrapper);
  }
  return info;
}

}  // namespace

int32_t ASN1_spcIndirectDataContext::Encode(OutputStream* out) {
  ASN1_Sequence link_value;
  link_value.Append(std::make_shared<ASN1_Oid>(kOidSpcLinkType));
  auto obsolete = std::make_shared<ASN1_RawObject>(0, kContextPrimitive);
  obsolete->SetData(kObsoleteLink, sizeof kObsoleteLink, true);
  auto link = std::make_shared<ASN1_Sequence>(2, kContextConstructed);
  link->Append(obsolete);
  link_value.Append(link);

  ASN1_Sequence digest_info;
  auto algorithm = std::make_shared<ASN1_Sequence>();
  algorithm->Append(data ? data : std::make_shared<ASN1_Oid>());
  algorithm->Append(std::make_shared<ASN1_Null>());
  digest_info.Append(algorithm);
  digest_info.Append(std::make_shared<ASN1_Octet>(
      digest_.data(), static_cast<int32_t>(digest_.size()), false));

  int32_t total = link_value.Encode(out);
  return total + digest_info.Encode(out);
}

int32_t DigestIndirectData(const uint8_t* data, int32_t n, int32_t digest_kind, uint8_t* buffer,
                           int32_t buffer_size) {
  std::vector<uint8_t> digest = Digest(digest_kind, data, static_cast<size_t>(n > 0 ? n : 0));
  ASN1_spcIndirectDataContext content;
  content.data = std::make_shared<ASN1_Oid>(ContentDigestOid(digest_kind));
  content.SetDigest(digest.data(), static_cast<int32_t>(digest.size()));
  if (buffer == nullptr) return content.Encode(nullptr);
  MemoryStream out;
  out.AttachBorrowed(buffer, buffer_size);
  return content.Encode(&out);
}

int32_t BuildAuthenticodeSignedData(const AuthenticodeSignRequest& request) {
  std::shared_ptr<PKCS7_certificate> signer_certificate = FindSignerCertificate(request);
  if (!signer_certificate) return kErrNoMatchingCertificate;
  const X509_certificate& certificate = *signer_certificate->certificate;

  auto content_info = std::make_shared<PKCS7_ContentInfo>();
  content_info->contentType.SetFromText(kOidSpcIndirectData);
  content_info->SetContent(request.content, request.contentLength, true);
  content_info->contentTag = kTagSequence;
  content_info->contentClassForm = kUniversalConstructed;

  int32_t statement = request.statementKind;
  if (statement == kStatementFromCertificate)
    statement = certificate.purpose < 1 ? kStatementCommercial : certificate.purpose;

  auto signer = std::make_shared<PKCS7_SignerInfo>();
  signer->contentInfo = content_info;
  signer->authenticatedAttributes.push_back(
      std::make_shared<PKCS7_Attribute>(kOidSpcSpOpusInfo, OpusInfo(request)));
  signer->authenticatedAttributes.push_back(std::make_shared<PKCS7_Attribute>(
      kOidFixedAttribute,
      std::make_shared<ASN1_RawObject>(kFixedAttributeValue, sizeof kFixedAttributeValue, false)));
  const uint8_t* statement_octets =
      statement == kStatementCommercial ? kCommercialStatement : kIndividualStatement;
  signer->authenticatedAttributes.push_back(std::make_shared<PKCS7_Attribute>(
      kOidSpcStatementType, std::make_shared<ASN1_RawObject>(statement_octets, 14, false)));
  signer->digestKind = request.digestKind;
  signer->key = request.key;
  signer->issuer = std::make_shared<ASN1_RawObject>(
      certificate.issuer.data(), static_cast<int32_t>(certificate.issuer.size()), false);
  signer->serialNumber = std::make_shared<ASN1_RawObject>(
      certificate.serialNumber.data(), static_cast<int32_t>(certificate.serialNumber.size()), false);

  PKCS7_SignedData signed_data;
  signed_data.contentInfo = content_info;
  signed_data.signerInfos.push_back(signer);
  for (const auto& entry : request.certificates) signed_data.certificates.push_back(entry);

  try {
    const int32_t length = signed_data.Encode(nullptr);
    if (request.outBlob == nullptr) return kErrEncodingFailed;
    request.outBlob->assign(static_cast<size_t>(length), 0);
    MemoryStream out;
    out.AttachBorrowed(request.outBlob->data(), length);
    signed_data.Encode(&out);
    return length;
  } catch (const error&) {
    return kErrEncodingFailed;
  }
}

}  // namespace signing
