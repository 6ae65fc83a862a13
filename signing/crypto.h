// The cryptography the signing code takes from OpenSSL, behind a few small calls: digests,
// big numbers from little-endian octets, RSA keys held as EVP keys, the PKCS #1 v1.5
// private-key operation, and RC4 from the legacy provider.
#pragma once

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace signing {

struct BignumFree {
  void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using BignumPtr = std::unique_ptr<BIGNUM, BignumFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// An RSA private key. Empty until a key file reader fills it.
class RsaKey {
 public:
  EVP_PKEY* Get() const { return key_.get(); }
  bool Empty() const { return !key_; }
  void Reset(EVP_PKEY* key = nullptr) { key_.reset(key); }

 private:
  PkeyPtr key_;
};

// Octets of a digest of kind 0 (MD5, 16 octets) or 1 (SHA-1, 20 octets).
int32_t DigestLength(int32_t kind);
std::vector<uint8_t> Digest(int32_t kind, const uint8_t* data, size_t n);

// A big number from octets stored least significant first; null when it cannot be made.
BignumPtr BignumFromLittleEndian(const uint8_t* bytes, size_t n);

// The public modulus and exponent of an RSA key; false when the key has none.
bool RsaPublicParts(EVP_PKEY* key, BignumPtr& modulus, BignumPtr& exponent);

// The size in octets of the key's signatures (its modulus).
int32_t RsaSignatureSize(EVP_PKEY* key);

// The PKCS #1 v1.5 type 1 signature of already encoded octets (a DER DigestInfo), made
// with the private key; empty on failure.
std::vector<uint8_t> RsaSignEncoded(EVP_PKEY* key, const uint8_t* encoded, size_t n);

// True when `signature` is the PKCS #1 v1.5 signature by `key` of `data` digested with the
// digest of kind `kind`.
bool RsaVerifyData(EVP_PKEY* key, int32_t kind, const uint8_t* data, size_t n,
                   const uint8_t* signature, size_t signature_length);

// RC4 over n octets with a 16-octet key, through the legacy provider of a library context
// of our own (loaded on first use). False when RC4 is not available.
bool Rc4Crypt(const uint8_t key[16], const uint8_t* in, uint8_t* out, int32_t n);

// An RSA public key from its modulus and exponent stored least significant octet first.
PkeyPtr RsaPublicKey(const std::vector<uint8_t>& modulus, const std::vector<uint8_t>& exponent);

}  // namespace signing
