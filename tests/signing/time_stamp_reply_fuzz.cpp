// Fuzz entry point: the time-stamp reply path, from the Base64 text a service answers to the
// countersignature embedded in our signer info. The input is the reply text; the signature
// it is checked against and the blob it would join are fixed. Seeds: a token and a reply
// made with `openssl ts -reply` (with and without -token_out) by a throw-away test TSA, as
// Base64 text and raw.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "signing/pkcs7_containers.h"
#include "signing/time_stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace signing;
  if (size > (1u << 20)) return 0;
  static const std::string_view kSignature = "signature octets to be stamped";
  const std::vector<uint8_t> signature(kSignature.begin(), kSignature.end());
  PKCS7_SignedData blob;
  PKCS7_EncodedSignerInfo signer;
  EmbedTimeStampReply(blob, signer, signature,
                      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
