// Signing a block of data with the user's certificate file and PVK private key: reading the
// certificates in whichever of the accepted forms the file holds, loading the key, and making
// the Authenticode PKCS #7 blob over the data's digest, time-stamped when a service is given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "signing/crypto.h"
#include "signing/http_post.h"
#include "signing/pkcs7_containers.h"
#include "signing/time_stamp.h"

namespace signing {

// Results of signing, as the application reports them.
enum : int32_t {
  kSignedOk = 0,
  kSignCertificateInvalid = 5000,
  kSignKeyFileInvalid = 5001,
  kSignPasswordInvalid = 5002,
  kSignCertificateNotMatching = 5003,
  kSignFailed = 5004,
  kSignOutOfMemory = -108,
};

using CertificateList = std::vector<std::shared_ptr<PKCS7_certificate>>;

// Reads the certificate file: as DER, PEM ("-----BEGIN CERTIFICATE-----" first), bare Base64
// or UTF-16 Base64 text, each first as one X.509 certificate and then as a PKCS #7 SignedData
// whose certificates (in file order) form the chain. Answers 0 with `out` filled, or 5000
// when the file does not open or no reading gives a certificate.
int32_t ReadSigningCertificates(const std::string& path, CertificateList& out);

// Things about the signer's certificate the user should hear of before shipping a signed
// font; none of them stops the signing.
enum CertificateConcern : uint32_t {
  kCertificateExpired = 1,
  kCertificateNotYetValid = 2,
  kCertificateNotForCodeSigning = 4,  // it names usages, and code signing is not one of them
};

// The concerns about the certificate of `key` among `certificates` (0 when it is fine or
// none of them is the key's).
uint32_t SignerCertificateConcerns(const CertificateList& certificates, EVP_PKEY* key);

// What the signing asks beyond the data: the statement and digest kinds, the optional texts
// of the signed attributes, and the time-stamp service with its bounds.
struct SignatureOptions {
  int32_t digestKind = kDigestSha1;
  int32_t statementKind = 0;              // from the certificate
  const char16_t* programName = nullptr;  // zero-terminated, or none
  const char* moreInfoUrl = nullptr;      // zero-terminated, or none
  const char* timeStampUrl = nullptr;     // none: no time stamp
  HttpPostLimits timeStampLimits;
};

// What became of the signing beyond its code, for the caller to tell the user.
struct SignatureReport {
  TimeStampOutcome timeStamp = TimeStampOutcome::kNoReply;  // meaningful with a service
  uint32_t concerns = 0;                                    // CertificateConcern bits
};

// Signs `data` with the key: 0 with the blob in `blob`, 5003 when no certificate has the
// key's public key, 5004 when the digest, signature or encoding failed. A time stamp that
// cannot be had leaves the blob unstamped and is told in `report`.
int32_t SignDigestWithCredentials(const uint8_t* data, int32_t length, const CertificateList& certificates,
                                  EVP_PKEY* key, const SignatureOptions& options, std::vector<uint8_t>& blob,
                                  SignatureReport* report = nullptr);

// Reads the certificates and the key (with `password`, which may be null) and signs: 0, or
// 5000 (certificate file), 5001 (key file), 5002 (password) before anything is signed, or
// the codes of SignDigestWithCredentials.
int32_t LoadSigningCredentialsAndSign(const uint8_t* data, int32_t length, const std::string& certificatePath,
                                      const std::string& keyPath, const char* password,
                                      const SignatureOptions& options, std::vector<uint8_t>& blob,
                                      SignatureReport* report = nullptr);

}  // namespace signing
