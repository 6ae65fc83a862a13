/*
 * Maps an error code to its text through a switch generated from error_codes.inc.
 */
#include "signing/error.h"

namespace signing {

const char* ErrorText(int32_t code) {
  switch (code) {
#define X(name, value, text) \
  case value:                \
    return text;
#include "signing/error_codes.inc"
#undef X
  }
  return "unknown signing error";
}

}  // namespace signing
