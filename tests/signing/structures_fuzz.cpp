// Fuzz entry point for the structure readers of the signing code: PKCS #7 SignedData (as
// certificate chains and time-stamp replies, raw and as Base64 text), certificates read
// over an open-ended Base64 stream, the countersignature check and the PVK key reader.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "signing/base64_streams.h"
#include "signing/base64_text.h"
#include "signing/ber_decoder.h"
#include "signing/pkcs7_containers.h"
#include "signing/pvk_key.h"
#include "signing/time_stamp.h"
#include "signing/url_parts.h"

namespace {

using namespace signing;

void ReadSignedData(const uint8_t* data, int32_t n) {
  MemoryStream source;
  source.AttachBorrowed(data, n);
  BER_decoder decoder(source);
  PKCS7_SignedData signed_data;
  if (!signed_data.Decode(decoder)) return;
  MemoryStream out;
  out.Allocate(MemoryStream::kDefaultGrowth);
  try {
    signed_data.Encode(&out);
  } catch (const error&) {
  }
  static const uint8_t kSignature[4] = {1, 2, 3, 4};
  if (signed_data.signerInfos.size() == 1 &&
      signed_data.signerInfos[0]->TypeCode() == FourCC("P7ES"))
    VerifyCountersignature(signed_data,
                           static_cast<PKCS7_EncodedSignerInfo&>(*signed_data.signerInfos[0]),
                           kSignature, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const auto n = static_cast<int32_t>(size);
  ReadSignedData(data, n);

  std::vector<uint8_t> decoded;
  DecodeBase64Text(std::string_view(reinterpret_cast<const char*>(data), size), decoded);
  ReadSignedData(decoded.data(), static_cast<int32_t>(decoded.size()));

  {
    MemoryStream source;
    source.AttachBorrowed(data, n);
    Base64InStream text(&source);
    BER_decoder decoder(text);
    PKCS7_certificate certificate;
    certificate.Decode(decoder);
  }
  {
    MemoryStream source;
    source.AttachBorrowed(data, n);
    RsaKey key;
    ReadPVKPrivateKey(source, "pw", key);
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  UrlParts().Parse(text.c_str());
  return 0;
}
