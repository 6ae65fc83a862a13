// DER writing helpers and the stream-level header readers of the ASN.1 layer.
//
// Every writer takes an output stream that may be absent: without one it only answers the
// number of octets it would write (the measuring pass of the two-pass encoders).
#pragma once

#include <cstdint>

#include "signing/streams.h"

namespace signing {

// Universal tags in use.
enum : int32_t {
  kTagBoolean = 1,
  kTagInteger = 2,
  kTagBitString = 3,
  kTagOctetString = 4,
  kTagNull = 5,
  kTagOid = 6,
  kTagSequence = 16,
  kTagSet = 17,
  kTagUtcTime = 23,
};

// Class-and-form values: the top three bits of the first identifier octet.
enum : int32_t {
  kUniversalPrimitive = 0,
  kUniversalConstructed = 1,
  kContextPrimitive = 4,
  kContextConstructed = 5,
};

int32_t WriteHeader(OutputStream* out, int32_t tag, int32_t class_form, int32_t length);
int32_t WriteBytes(OutputStream* out, const void* bytes, int32_t n);
int32_t WriteInteger(OutputStream* out, int32_t value);
int32_t WriteOctetString(OutputStream* out, const void* bytes, int32_t n);
int32_t WriteNull(OutputStream* out);
int32_t WriteBase128(OutputStream* out, uint32_t value);

// Reads identifier and length octets; the length is -1 for the indefinite form. Answers the
// number of octets read.
int32_t ReadHeader(InputStream& in, int32_t& tag, int32_t& class_form, int32_t& length);
int32_t ReadBase128(InputStream& in, uint32_t& value);
// Reads 05 00; anything else throws -5804. Answers 2.
int32_t ReadNull(InputStream& in);

}  // namespace signing
