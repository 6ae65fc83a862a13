/*
 * Turns a PVK key file into an RSA key and tells an unusable file from a wrong password. The
 * reader checks the sizes in the file header, derives an RC4 key from salt and password, and takes
 * the decrypted blob as right when it starts with "RSA2". The blob parser then cuts the numbers
 * out at fixed offsets and hands them to OpenSSL; it leaves that magic check to its caller. Secret
 * bytes live in buffers that wipe themselves when destroyed, also when a read throws.
 */
#include "signing/pvk_key.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/param_build.h>

#include <cstring>
#include <vector>

#include "bytes/reader.h"

namespace signing {

namespace {

constexpr uint32_t kPvkMagic = 0xB0B5F11E;
constexpr int32_t kBlobHeader = 8;        // type, version, reserved, key algorithm
constexpr int32_t kBlobNumbersStart = 20;  // after the header, "RSA2", bit length, exponent
// Bounds on what a key file may ask us to allocate: far above any real key.
constexpr uint32_t kMaxSaltLength = 4096;
constexpr uint32_t kMaxKeyLength = 65536;
constexpr uint32_t kMaxKeyBits = 16384;

// A byte buffer wiped before it is freed.
class SecretBytes {
 public:
  explicit SecretBytes(size_t n = 0) : bytes_(n) {}
  ~SecretBytes() { Wipe(); }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  void Wipe() {
    if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  }
  uint8_t* data() { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  // Sized once in the constructor and not resized after: a growing vector could move its bytes and
  // free the old block unwiped.
  std::vector<uint8_t> bytes_;
};

// A little-endian 32-bit value of four bytes the caller has checked are there.
uint32_t Little32(const uint8_t* p) { return bytes::Reader(p, 4).U32LE(); }

uint32_t ReadLittle32(InputStream& in) {
  uint8_t b[4];
  in.Read(b, 4);
  return Little32(b);
}

bool StartsWithRsa2(const uint8_t* plain) { return std::memcmp(plain, "RSA2", 4) == 0; }

}  // namespace

bool PrivateKeyBlobToRSA(const uint8_t* blob, int32_t length, RsaKey& key) {
  if (blob == nullptr) return false;
  const int64_t remaining = int64_t{length} - kBlobNumbersStart;
  if (remaining < 0) return false;
  const uint32_t bits = Little32(blob + 12);
  const uint32_t public_exponent = Little32(blob + 16);
  if (bits == 0 || bits > kMaxKeyBits) return false;
  // For 2048 bits n is 256 and h is 128, so the numbers take 2 * 256 + 5 * 128 = 1152 octets and
  // the blob at least 1172. Octets after them are ignored.
  const int64_t n = bits >> 3;
  const int64_t h = n / 2;
  if (remaining < 2 * n + 5 * h) return false;

  key.Reset();
  BignumPtr e(BN_new());
  if (!e || BN_set_word(e.get(), public_exponent) != 1) return false;
  const uint8_t* p = blob + kBlobNumbersStart;
  // Each call moves p on, so the calls below must stay in the blob's order: modulus, two primes,
  // two exponents, coefficient, private exponent.
  auto next = [&p](int64_t size) {
    BignumPtr number = BignumFromLittleEndian(p, static_cast<size_t>(size));
    p += size;
    return number;
  };
  BignumPtr modulus = next(n), p1 = next(h), p2 = next(h), e1 = next(h), e2 = next(h),
            coefficient = next(h), d = next(n);
  if (!modulus || !p1 || !p2 || !e1 || !e2 || !coefficient || !d) return false;

  OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
  if (build == nullptr) return false;
  // The builder keeps pointers to the numbers, so they must live until OSSL_PARAM_BLD_to_param has
  // copied them; after that the builder can go.
  bool pushed = OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, modulus.get()) == 1 &&
                OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e.get()) == 1 &&
                OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_D, d.get()) == 1 &&
                OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_FACTOR1, p1.get()) == 1 &&
                OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_FACTOR2, p2.get()) == 1 &&
                OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_EXPONENT1, e1.get()) == 1 &&
                OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_EXPONENT2, e2.get()) == 1 &&
                OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, coefficient.get()) == 1;
  OSSL_PARAM* params = pushed ? OSSL_PARAM_BLD_to_param(build) : nullptr;
  OSSL_PARAM_BLD_free(build);
  if (params == nullptr) return false;

  EVP_PKEY* made = nullptr;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  bool ok = ctx != nullptr && EVP_PKEY_fromdata_init(ctx) == 1 &&
            EVP_PKEY_fromdata(ctx, &made, EVP_PKEY_KEYPAIR, params) == 1;
  EVP_PKEY_CTX_free(ctx);
  // The parameters hold the private numbers in plain form, so they are wiped before the free,
  // whether or not the key was made. The entry with a null key ends the array.
  for (OSSL_PARAM* param = params; param->key != nullptr; ++param)
    if (param->data != nullptr) OPENSSL_cleanse(param->data, param->data_size);
  OSSL_PARAM_free(params);
  if (!ok) return false;
  key.Reset(made);
  return true;
}

int32_t ReadPVKPrivateKey(InputStream& in, const char* password, RsaKey& key) {
  const size_t password_length = password != nullptr ? std::strlen(password) : 0;
  try {
    if (ReadLittle32(in) != kPvkMagic) return kErrNotKeyFile;
    if (ReadLittle32(in) != 0) return kErrNotKeyFile;
    ReadLittle32(in);  // key type: not consulted
    const uint32_t encrypted = ReadLittle32(in);
    const uint32_t salt_length = ReadLittle32(in);
    const uint32_t key_length = ReadLittle32(in);
    // The blob must at least hold its header and the magic to be decrypted and checked.
    if (key_length < kBlobHeader + 4) return kErrNotKeyFile;
    // Remaining answers -1 when the stream cannot tell, and then only the fixed bounds apply. The
    // sum is 64-bit so that it cannot wrap. With a 16-byte salt and a 596-byte blob, 612 bytes
    // must be left.
    const int32_t left = in.Remaining();
    if (salt_length > kMaxSaltLength || key_length > kMaxKeyLength ||
        (left >= 0 && int64_t{salt_length} + key_length > left))
      return kErrNotKeyFile;

    SecretBytes material(salt_length + password_length);
    if (salt_length > 0) in.Read(material.data(), static_cast<int32_t>(salt_length));
    SecretBytes blob(key_length);
    in.Read(blob.data(), static_cast<int32_t>(key_length));
    const int32_t body = static_cast<int32_t>(key_length) - kBlobHeader;

    // A key stored in the clear needs no password.
    if (encrypted == 0 && StartsWithRsa2(blob.data() + kBlobHeader)) {
      return PrivateKeyBlobToRSA(blob.data(), static_cast<int32_t>(key_length), key) ? 0
                                                                                      : kErrKeyBlob;
    }
    // Also reached when the flag is 0 but the body does not start with "RSA2"; it is then treated
    // as encrypted. Without salt and password there is nothing to derive a key from.
    if (salt_length == 0 && password_length == 0) return kErrNotKeyFile;
    if (password_length > 0) std::memcpy(material.data() + salt_length, password, password_length);

    SecretBytes hash(20);
    unsigned int hash_length = 0;
    if (EVP_Digest(material.data(), material.size(), hash.data(), &hash_length, EVP_sha1(), nullptr) != 1)
      return kErrNotKeyFile;
    material.Wipe();

    // Decrypting into a second buffer keeps the cipher text in blob intact for the second attempt.
    SecretBytes plain(static_cast<size_t>(body));
    const uint8_t* cipher = blob.data() + kBlobHeader;
    if (!Rc4Crypt(hash.data(), cipher, plain.data(), body)) return kErrNotKeyFile;
    if (!StartsWithRsa2(plain.data())) {
      // Keeps hash bytes 0 to 4, which are 40 bits, and zeroes bytes 5 to 15. Nothing read from
      // the file selects the key strength; the unshortened key is tried first.
      std::memset(hash.data() + 5, 0, 11);  // the 40-bit export key
      if (!Rc4Crypt(hash.data(), cipher, plain.data(), body)) return kErrNotKeyFile;
      if (!StartsWithRsa2(plain.data())) return kErrWrongPassword;
    }
    hash.Wipe();
    std::memcpy(blob.data() + kBlobHeader, plain.data(), static_cast<size_t>(body));
    plain.Wipe();
    return PrivateKeyBlobToRSA(blob.data(), static_cast<int32_t>(key_length), key) ? 0 : kErrKeyBlob;
  } catch (const error&) {
    return kErrNotKeyFile;
  }
}

// Loads the whole key into a local and drops it, so usable means the numbers were accepted too.
// Only kErrWrongPassword is told apart; a bad blob counts as an invalid file.
int32_t CheckPrivateKeyPassword(const std::string& path, const char* password) {
  FileStream file;
  try {
    file.Open(path);
  } catch (const error&) {
    return kKeyFileInvalid;
  }
  RsaKey key;
  int32_t result = ReadPVKPrivateKey(file, password, key);
  file.Close();
  if (result == 0) return kKeyFileUsable;
  return result == kErrWrongPassword ? kKeyPasswordInvalid : kKeyFileInvalid;
}

}  // namespace signing
