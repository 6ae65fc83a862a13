// Fuzz entry point for the BER decoder: walks any input element by element with every
// reader the decoder has, then copies it whole, all under the decoder's own bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "signing/asn1_objects.h"
#include "signing/ber_decoder.h"
#include "signing/streams.h"

namespace {

using namespace signing;

void ReadOne(BER_decoder& d, int32_t tag, int32_t class_form) {
  std::vector<uint8_t> buffer;
  if (class_form & 1) {
    d.Enter();
    int32_t t, cf;
    while (d.NextHeader(t, cf)) ReadOne(d, t, cf);
    d.Leave();
    return;
  }
  switch (tag) {
    case 2: {
      int32_t n = d.ReadBigInteger(nullptr, 0);
      if (n > 0 && n <= 4) {
        d.ReadInteger();
      } else {
        buffer.resize(static_cast<size_t>(n > 0 ? n : 1));
        d.ReadBigInteger(buffer.data(), static_cast<int32_t>(buffer.size()));
      }
      break;
    }
    case 3: {
      int32_t bits = d.ReadBitString(nullptr, 0);
      buffer.resize(static_cast<size_t>(bits / 8 + 1));
      d.ReadBitString(buffer.data(), static_cast<int32_t>(buffer.size()));
      break;
    }
    case 6: {
      ASN1_Oid oid;
      d.ReadOid(oid);
      break;
    }
    case 23: {
      UtcTimeRecord time;
      d.ReadUtcTime(time);
      break;
    }
    case 4:
    case 12: {
      int32_t n = d.ReadOctetString(nullptr, 0);
      buffer.resize(static_cast<size_t>(n > 0 ? n : 1));
      d.ReadOctetString(buffer.data(), static_cast<int32_t>(buffer.size()));
      break;
    }
    default:
      d.Skip();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const auto n = static_cast<int32_t>(size);
  try {
    MemoryStream source;
    source.AttachBorrowed(data, n);
    BER_decoder d(source);
    int32_t tag, cf;
    while (d.NextHeader(tag, cf)) ReadOne(d, tag, cf);
  } catch (const error&) {
  }
  try {
    MemoryStream source;
    source.AttachBorrowed(data, n);
    BER_decoder d(source);
    MemoryStream out;
    out.Allocate(MemoryStream::kDefaultGrowth);
    int32_t tag, cf;
    while (d.NextHeader(tag, cf)) d.CopyElement(out);
  } catch (const error&) {
  }
  return 0;
}
