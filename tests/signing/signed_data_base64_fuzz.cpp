// Fuzz entry point: PKCS #7 SignedData decoded on the fly from Base64 text, both as 8-bit
// text (Base64InStream) and as UTF-16 little-endian text (UniBase64InStream), the way
// signatures kept as text are read. Every input must end, with a result or an error.
#include <cstddef>
#include <cstdint>

#include "signing/base64_streams.h"
#include "signing/ber_decoder.h"
#include "signing/pkcs7_containers.h"

namespace {

using namespace signing;

template <class Base64Stream>
void ReadSignedData(const uint8_t* data, int32_t n) {
  MemoryStream source;
  source.AttachBorrowed(data, n);
  Base64Stream text(&source);
  BER_decoder decoder(text);
  PKCS7_SignedData signed_data;
  signed_data.Decode(decoder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ReadSignedData<Base64InStream>(data, static_cast<int32_t>(size));
  ReadSignedData<UniBase64InStream>(data, static_cast<int32_t>(size));
  return 0;
}
