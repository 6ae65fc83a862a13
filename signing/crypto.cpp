/*
 * Wraps OpenSSL's EVP interface for digests, RSA and RC4, and reports failures as false, null or
 * an empty vector rather than by throwing. Little-endian octets become big numbers and then EVP
 * keys. Signing takes an already encoded digest, whereas verifying hashes the data itself. RC4
 * alone goes through a separate library context, which is built once and then kept.
 */
#include "signing/crypto.h"

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <mutex>

namespace signing {

namespace {

// Any kind other than 1 means MD5 here and 16 octets in DigestLength; the two must change
// together, as Digest sizes its buffer by DigestLength.
const EVP_MD* DigestOf(int32_t kind) { return kind == 1 ? EVP_sha1() : EVP_md5(); }

struct CtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// A library context with the legacy provider (RC4) and the default one, kept apart from
// the process's default context so that nothing else changes what it can fetch.
OSSL_LIB_CTX* LegacyContext() {
  // Built once, on first use; a failure is remembered as null and not tried again. The default
  // provider is loaded by name because OpenSSL no longer loads it by itself once another provider
  // has been loaded into the context.
  static OSSL_LIB_CTX* context = [] {
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    if (ctx == nullptr) return ctx;
    if (OSSL_PROVIDER_load(ctx, "legacy") == nullptr || OSSL_PROVIDER_load(ctx, "default") == nullptr) {
      OSSL_LIB_CTX_free(ctx);
      return static_cast<OSSL_LIB_CTX*>(nullptr);
    }
    return ctx;
  }();
  return context;
}

}  // namespace

int32_t DigestLength(int32_t kind) { return kind == 1 ? 20 : 16; }

std::vector<uint8_t> Digest(int32_t kind, const uint8_t* data, size_t n) {
  std::vector<uint8_t> out(static_cast<size_t>(DigestLength(kind)));
  unsigned int length = 0;
  static const uint8_t kEmpty = 0;
  // Null data is replaced by a valid address, so an empty input still gets its digest; a null
  // pointer requires n to be 0.
  if (EVP_Digest(data != nullptr ? data : &kEmpty, n, out.data(), &length, DigestOf(kind),
                 nullptr) != 1)
    return {};
  out.resize(length);
  return out;
}

BignumPtr BignumFromLittleEndian(const uint8_t* bytes, size_t n) {
  return BignumPtr(BN_lebin2bn(bytes, static_cast<int>(n), nullptr));
}

bool RsaPublicParts(EVP_PKEY* key, BignumPtr& modulus, BignumPtr& exponent) {
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  if (key == nullptr || EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) != 1 ||
      EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e) != 1) {
    // The second lookup can fail after the first has allocated n. BN_free accepts null, and the
    // caller's numbers stay untouched.
    BN_free(n);
    BN_free(e);
    return false;
  }
  modulus.reset(n);
  exponent.reset(e);
  return true;
}

int32_t RsaSignatureSize(EVP_PKEY* key) { return key != nullptr ? EVP_PKEY_get_size(key) : 0; }

std::vector<uint8_t> RsaSignEncoded(EVP_PKEY* key, const uint8_t* encoded, size_t n) {
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new(key, nullptr));
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    return {};
  size_t length = 0;
  // No digest is set on the context, so the octets are padded just as given. This first call asks
  // for the largest signature size; the second signs and sets the true length.
  if (EVP_PKEY_sign(ctx.get(), nullptr, &length, encoded, n) != 1) return {};
  std::vector<uint8_t> signature(length);
  if (EVP_PKEY_sign(ctx.get(), signature.data(), &length, encoded, n) != 1) return {};
  signature.resize(length);
  return signature;
}

bool RsaVerifyData(EVP_PKEY* key, int32_t kind, const uint8_t* data, size_t n,
                   const uint8_t* signature, size_t signature_length) {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  if (md == nullptr) return false;
  EVP_PKEY_CTX* pctx = nullptr;
  bool ok = EVP_DigestVerifyInit(md, &pctx, DigestOf(kind), nullptr, key) == 1 &&
            EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) == 1 &&
            EVP_DigestVerify(md, signature, signature_length, data, n) == 1;
  // Frees pctx too, which belongs to md.
  EVP_MD_CTX_free(md);
  return ok;
}

bool Rc4Crypt(const uint8_t key[16], const uint8_t* in, uint8_t* out, int32_t n) {
  static std::mutex fetch_lock;
  static EVP_CIPHER* rc4 = nullptr;
  {
    std::lock_guard<std::mutex> hold(fetch_lock);
    if (rc4 == nullptr && LegacyContext() != nullptr)
      rc4 = EVP_CIPHER_fetch(LegacyContext(), "RC4", nullptr);
  }
  if (rc4 == nullptr) return false;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (ctx == nullptr) return false;
  int written = 0, final_written = 0;
  // The cipher is set first without a key, so that the key length is fixed at 16 before the key is
  // read. RC4 encrypts and decrypts by the same operation, so this serves both directions.
  bool ok = EVP_DecryptInit_ex2(ctx, rc4, nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_set_key_length(ctx, 16) == 1 &&
            EVP_DecryptInit_ex2(ctx, nullptr, key, nullptr, nullptr) == 1 &&
            (n == 0 || EVP_DecryptUpdate(ctx, out, &written, in, n) == 1) &&
            EVP_DecryptFinal_ex(ctx, out + written, &final_written) == 1;
  EVP_CIPHER_CTX_free(ctx);  // also wipes the key schedule
  return ok && written + final_written == n;
}

PkeyPtr RsaPublicKey(const std::vector<uint8_t>& modulus, const std::vector<uint8_t>& exponent) {
  BignumPtr n = BignumFromLittleEndian(modulus.data(), modulus.size());
  BignumPtr e = BignumFromLittleEndian(exponent.data(), exponent.size());
  if (!n || !e) return nullptr;
  OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
  if (build == nullptr) return nullptr;
  OSSL_PARAM* params = nullptr;
  if (OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n.get()) == 1 &&
      OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e.get()) == 1)
    params = OSSL_PARAM_BLD_to_param(build);
  // The finished parameters no longer need the builder, but n and e have to stay alive until
  // OSSL_PARAM_BLD_to_param has run.
  OSSL_PARAM_BLD_free(build);
  if (params == nullptr) return nullptr;
  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  bool ok = ctx != nullptr && EVP_PKEY_fromdata_init(ctx) == 1 &&
            EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) == 1;
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  return ok ? PkeyPtr(key) : nullptr;
}

}  // namespace signing
