// Time stamps from an Authenticode time-stamp service: the request around our signature,
// the HTTP exchange, and the countersignature added to our signed blob. A reply is embedded
// only after it has been checked: one signer info, whose messageDigest is the digest of our
// signature and whose signature verifies with its certificate from the reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "signing/asn1_objects.h"
#include "signing/http_post.h"
#include "signing/pkcs7_containers.h"

namespace signing {

// SEQUENCE { OID 1.3.6.1.4.1.311.3.2.1, SEQUENCE { OID data, [0] { OCTET STRING data } } }.
class TimeStampRequest : public ASN1_Object {
 public:
  uint32_t TypeCode() const override { return FourCC(" TSR"); }
  int32_t Encode(OutputStream* out) override;
  void SetData(const uint8_t* bytes, int32_t n) {
    data_ = bytes;
    length_ = n;
  }

 private:
  const uint8_t* data_ = nullptr;  // borrowed
  int32_t length_ = 0;
};

class TimeStamper {
 public:
  uint32_t TypeCode() const { return FourCC(" TSR"); }
  // The signature octets to be stamped (borrowed; they must outlive the stamper).
  void SetRequest(const uint8_t* bytes, int32_t n) {
    request_ = bytes;
    request_length_ = n;
  }
  // Writes the Base64 text of the request: lines of 72 characters, CR LF between lines.
  void EncodeRequest(OutputStream& out);
  // Sends the request; true when a reply arrived (then kept, zero-terminated).
  bool Post(const char* url, const HttpPostLimits& limits = {});

  const std::vector<uint8_t>& Reply() const { return reply_; }  // includes the final zero

 private:
  const uint8_t* request_ = nullptr;
  int32_t request_length_ = 0;
  std::vector<uint8_t> reply_;
};

// What became of a time-stamp attempt, for callers that want to tell the user.
enum class TimeStampOutcome {
  kStamped,
  kNoReply,        // the service could not be reached or did not answer properly
  kReplyRefused,   // the reply did not decode or failed the checks; nothing was embedded
};

// True when `signer` (of `reply`) countersigns `signature`: its messageDigest attribute is
// the digest of the signature octets and its signature over the attributes verifies with
// the reply certificate named by its issuer and serial number.
bool VerifyCountersignature(const PKCS7_SignedData& reply, const PKCS7_EncodedSignerInfo& signer,
                            const uint8_t* signature, int32_t signature_length);

// The reply path: decodes the service's Base64 reply text, checks it (one signer info that
// countersigns `signature`) and, when it passes, adds its certificates that `signed_data`
// lacks and the countersignature to `signer`. False, with nothing changed, otherwise.
bool EmbedTimeStampReply(PKCS7_SignedData& signed_data, PKCS7_EncodedSignerInfo& signer,
                         const std::vector<uint8_t>& signature, std::string_view reply_text);

// Decodes our signed blob, asks the service at `url` for a countersignature and answers the
// length of the re-encoded blob in `stamped` (stamped or not), or -1 for no URL, a blob of
// another shape, or an encoding error.
int32_t AddTimeStamp(const uint8_t* blob, int32_t length, std::vector<uint8_t>& stamped,
                     const char* url, const HttpPostLimits& limits = {},
                     TimeStampOutcome* outcome = nullptr);

}  // namespace signing
