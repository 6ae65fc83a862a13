// The Authenticode signature of a digest: the indirect-data content that carries the
// digest, and the signed PKCS #7 blob around it.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "signing/pkcs7_containers.h"

namespace signing {

// Statement kinds.
enum : int32_t {
  kStatementFromCertificate = 0,
  kStatementIndividual = 1,
  kStatementCommercial = 2,
};

// Digests `data` (digest kind 0 MD5, 1 SHA-1) and writes the content octets of the
// SpcIndirectDataContent into `buffer` when one is given; answers their number. Callers ask
// with no buffer first, then pass a buffer of that size (a smaller one throws error 259).
int32_t DigestIndirectData(const uint8_t* data, int32_t n, int32_t digest_kind, uint8_t* buffer,
                           int32_t buffer_size);

struct AuthenticodeSignRequest {
  std::vector<std::shared_ptr<PKCS7_certificate>> certificates;
  const uint8_t* content = nullptr;  // from DigestIndirectData; borrowed
  int32_t contentLength = 0;
  int32_t digestKind = kDigestSha1;
  int32_t statementKind = kStatementFromCertificate;
  const char16_t* programName = nullptr;  // zero-terminated, or none
  const char* moreInfoUrl = nullptr;      // zero-terminated, or none
  std::vector<uint8_t>* outBlob = nullptr;
  EVP_PKEY* key = nullptr;  // not owned
};

// Finds the certificate of the key, signs the content and stores the encoded blob in
// *request.outBlob. Answers the blob length, -5801 when no certificate has the key's
// modulus and exponent, -5802 when encoding failed.
int32_t BuildAuthenticodeSignedData(const AuthenticodeSignRequest& request);

}  // namespace signing
