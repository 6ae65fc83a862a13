// Private keys from PVK files: a small header, an optional salt and an RSA PRIVATEKEYBLOB
// whose body is encrypted with RC4 under SHA-1(salt + password). Passwords are only read
// here; every copy this code makes of a password, a derived key or key material is wiped
// with OPENSSL_cleanse before it is freed.
#pragma once

#include <cstdint>
#include <string>

#include "signing/crypto.h"
#include "signing/streams.h"

namespace signing {

// Results of CheckPrivateKeyPassword.
enum : int32_t {
  kKeyFileUsable = 0,
  kKeyFileInvalid = 5001,
  kKeyPasswordInvalid = 5002,
};

// Reads a PVK file from the start of `in` into `key`. Answers 0, -5818 (not a PVK file or
// not readable), -5819 (blob too short or a number could not be made) or -5820 (wrong
// password). `password` may be null (empty).
int32_t ReadPVKPrivateKey(InputStream& in, const char* password, RsaKey& key);

// Turns a decrypted PRIVATEKEYBLOB (header, "RSA2", bit length, exponent, numbers least
// significant octet first) into `key`.
bool PrivateKeyBlobToRSA(const uint8_t* blob, int32_t length, RsaKey& key);

// 0 when the key file opens with the password, 5002 when the password is wrong, 5001 when
// the file cannot be opened or is not a usable key file.
int32_t CheckPrivateKeyPassword(const std::string& path, const char* password);

}  // namespace signing
