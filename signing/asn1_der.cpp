#include "signing/asn1_der.h"

namespace signing {

namespace {

int32_t Emit(OutputStream* out, const uint8_t* bytes, int32_t n) {
  if (out != nullptr && n > 0) out->Write(bytes, n);
  return n;
}

}  // namespace

int32_t WriteHeader(OutputStream* out, int32_t tag, int32_t class_form, int32_t length) {
  uint8_t octets[16];
  int32_t n = 0;
  const uint8_t top = static_cast<uint8_t>((class_form & 7) << 5);
  if (tag >= 0 && tag <= 30) {
    octets[n++] = static_cast<uint8_t>(top | tag);
  } else {
    octets[n++] = static_cast<uint8_t>(top | 31);
    uint8_t groups[5];
    int32_t count = 0;
    auto value = static_cast<uint32_t>(tag);
    do {
      groups[count++] = static_cast<uint8_t>(value & 0x7F);
      value >>= 7;
    } while (value != 0);
    while (count > 0) {
      --count;
      octets[n++] = static_cast<uint8_t>(groups[count] | (count > 0 ? 0x80 : 0));
    }
  }
  auto len = static_cast<uint32_t>(length);
  if (len <= 127) {
    octets[n++] = static_cast<uint8_t>(len);
  } else {
    int32_t k = 0;
    for (uint32_t v = len; v != 0; v >>= 8) ++k;
    octets[n++] = static_cast<uint8_t>(0x80 + k);
    for (int32_t i = k - 1; i >= 0; --i) octets[n++] = static_cast<uint8_t>(len >> (8 * i));
  }
  return Emit(out, octets, n);
}

int32_t WriteBytes(OutputStream* out, const void* bytes, int32_t n) {
  return Emit(out, static_cast<const uint8_t*>(bytes), n);
}

int32_t WriteInteger(OutputStream* out, int32_t value) {
  uint8_t content[5];
  int32_t n = 0;
  auto bits = static_cast<uint32_t>(value);
  // Minimal two's complement: drop leading octets that only repeat the sign.
  int32_t first = 3;
  while (first > 0) {
    uint8_t octet = static_cast<uint8_t>(bits >> (8 * first));
    uint8_t next = static_cast<uint8_t>(bits >> (8 * (first - 1)));
    bool redundant = (octet == 0x00 && (next & 0x80) == 0) || (octet == 0xFF && (next & 0x80) != 0);
    if (!redundant) break;
    --first;
  }
  for (int32_t i = first; i >= 0; --i) content[n++] = static_cast<uint8_t>(bits >> (8 * i));
  int32_t total = WriteHeader(out, kTagInteger, kUniversalPrimitive, n);
  return total + Emit(out, content, n);
}

int32_t WriteOctetString(OutputStream* out, const void* bytes, int32_t n) {
  int32_t total = WriteHeader(out, kTagOctetString, kUniversalPrimitive, n);
  return total + WriteBytes(out, bytes, n);
}

int32_t WriteNull(OutputStream* out) {
  static const uint8_t kNull[2] = {0x05, 0x00};
  return Emit(out, kNull, 2);
}

int32_t WriteBase128(OutputStream* out, uint32_t value) {
  uint8_t groups[5];
  int32_t count = 0;
  do {
    groups[count++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  uint8_t octets[5];
  int32_t n = 0;
  while (count > 0) {
    --count;
    octets[n++] = static_cast<uint8_t>(groups[count] | (count > 0 ? 0x80 : 0));
  }
  return Emit(out, octets, n);
}

int32_t ReadBase128(InputStream& in, uint32_t& value) {
  uint64_t v = 0;
  int32_t n = 0;
  for (;;) {
    if (n == 5) throw error(kErrBase128);
    uint8_t octet;
    in.Read(&octet, 1);
    ++n;
    v = (v << 7) | (octet & 0x7F);
    if (v > UINT32_MAX) throw error(kErrBase128);
    if ((octet & 0x80) == 0) break;
  }
  value = static_cast<uint32_t>(v);
  return n;
}

int32_t ReadHeader(InputStream& in, int32_t& tag, int32_t& class_form, int32_t& length) {
  uint8_t octet;
  in.Read(&octet, 1);
  int32_t n = 1;
  class_form = octet >> 5;
  tag = octet & 31;
  if (tag == 31) {
    uint32_t number;
    n += ReadBase128(in, number);
    if (number > INT32_MAX) throw error(kErrBase128);
    tag = static_cast<int32_t>(number);
  }
  in.Read(&octet, 1);
  ++n;
  if (octet < 0x80) {
    length = octet;
  } else if (octet == 0x80) {
    length = -1;
  } else {
    int32_t k = octet & 0x7F;
    if (k > 4) throw error(kErrLengthOctets);
    uint8_t bytes[4];
    in.Read(bytes, k);
    n += k;
    uint32_t value = 0;
    for (int32_t i = 0; i < k; ++i) value = (value << 8) | bytes[i];
    // Lengths are 32-bit signed everywhere; a fourth octet with its top bit set cannot be one.
    if (value > INT32_MAX) throw error(kErrLengthOctets);
    length = static_cast<int32_t>(value);
  }
  return n;
}

int32_t ReadNull(InputStream& in) {
  int32_t tag, class_form, length;
  ReadHeader(in, tag, class_form, length);
  if (tag != kTagNull || class_form != kUniversalPrimitive || length != 0)
    throw error(kErrUnexpectedElement);
  return 2;
}

}  // namespace signing
