// The exception of the signing code: every stream, ASN.1, certificate and PKCS #7 failure is
// thrown as `signing::error` carrying one signed 32-bit code (see error_codes.inc).
#pragma once

#include <cstdint>

namespace signing {

enum : int32_t {
#define X(name, code, text) name = code,
#include "signing/error_codes.inc"
#undef X
};

class error {
 public:
  explicit error(int32_t code) : code(code) {}
  int32_t code;
};

// The meaning of a code, for diagnostics; "unknown signing error" for codes not in the table.
const char* ErrorText(int32_t code);

}  // namespace signing
