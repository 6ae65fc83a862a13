// Test credentials made at test time with the `openssl` command in a private temporary
// folder (removed at exit): RSA keys, certificates of every purpose, a certificate chain
// file, PVK key files and a time-stamping certificate. Nothing of it is checked in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "signing/crypto.h"
#include "signing/pkcs7_containers.h"
#include "test_bytes.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace signing_test {

using quill::testing::ProgramResult;
using quill::testing::ReadFileBytes;
using quill::testing::RunProgram;
using quill::testing::WriteFileBytes;

struct Credentials {
  std::string folder;
  std::string key;            // RSA 1024 key, PEM
  std::string other_key;      // a second RSA key, PEM
  std::string commercial;     // DER certificates of `key`: EKU commercial code signing
  std::string individual;     //   EKU individual code signing
  std::string both;           //   both purposes
  std::string no_purpose;     //   no extended key usage
  std::string version1;       //   a version 1 certificate (no extensions)
  std::string other;          // DER certificate of `other_key`
  std::string elliptic;       // DER certificate with an EC P-256 key
  std::string chain_spc;      // DER PKCS #7 with `other` then `commercial`
  std::string pvk_strong;     // `key` as PVK, 128-bit RC4, password "pw"
  std::string pvk_weak;       // `key` as PVK, 40-bit RC4, password "pw"
  std::string pvk_none;       // `key` as PVK, not encrypted
  std::string tsa_key;        // time-stamping authority key and certificate, PEM
  std::string tsa_certificate;
  std::string modulus_hex;    // `openssl rsa -modulus` of `key`, upper-case hex
};

// Made once per test run; a failure to make them fails the calling test.
const Credentials& TestCredentials();

// A parsed certificate entry from DER octets; null when it does not decode.
std::shared_ptr<signing::PKCS7_certificate> CertificateFromDer(const Bytes& der);

// A private key from a PEM file (through OpenSSL, for the tests only).
signing::PkeyPtr LoadPemKey(const std::string& path);

}  // namespace signing_test
