#include <gtest/gtest.h>

#include <string>

#include "signing/asn1_der.h"
#include "signing/asn1_objects.h"
#include "signing/base64_streams.h"
#include "signing/ber_decoder.h"
#include "test_bytes.h"

namespace signing {
namespace {

using signing_test::Bytes;
using signing_test::Hex;
using signing_test::ThrownCode;
using signing_test::ToHex;

// A decoder over a fixed byte string (the bytes outlive it).
struct Fixture {
  explicit Fixture(std::string_view hex) : bytes(Hex(hex)) {
    source.AttachBorrowed(static_cast<const uint8_t*>(bytes.data()),
                          static_cast<int32_t>(bytes.size()));
    decoder.Reset();
  }
  Bytes bytes;
  MemoryStream source;
  BER_decoder decoder{source};
};

template <typename Writer>
Bytes Written(Writer&& write) {
  MemoryStream out;
  out.Allocate(16384);
  int32_t measured = write(nullptr);
  int32_t n = write(&out);
  EXPECT_EQ(measured, n);
  Bytes b = out.Detach();
  b.resize(static_cast<size_t>(n));
  return b;
}

TEST(BerHeader, ReadsDefiniteIndefiniteAndRefusesLongLengths) {
  struct Case {
    const char* hex;
    int32_t tag, class_form, length, octets, code;
  } cases[] = {
      {"30 82 01 00", 16, 1, 256, 4, 0},
      {"30 80", 16, 1, -1, 2, 0},
      {"A0 03", 0, 5, 3, 2, 0},
      {"1F 81 00 01", 128, 0, 1, 4, 0},           // high tag number form
      {"30 85 00 00 00 01 00", 0, 0, 0, 0, -5810},
      {"30 84 80 00 00 00", 0, 0, 0, 0, -5810},   // beyond 31 bits
      {"1F 81 81 81 81 81 01", 0, 0, 0, 0, -5809},  // six base-128 octets
      {"30", 0, 0, 0, 0, 257},
  };
  for (const auto& c : cases) {
    Fixture f(c.hex);
    int32_t tag = 0, cf = 0, length = 0, n = 0;
    int32_t code = ThrownCode([&] { n = ReadHeader(f.source, tag, cf, length); });
    EXPECT_EQ(code, c.code) << c.hex;
    if (c.code != 0) continue;
    EXPECT_EQ(tag, c.tag) << c.hex;
    EXPECT_EQ(cf, c.class_form) << c.hex;
    EXPECT_EQ(length, c.length) << c.hex;
    EXPECT_EQ(n, c.octets) << c.hex;
  }
}

TEST(DerWriter, WritesHeadersIntegersAndNull) {
  auto header = [](int32_t tag, int32_t cf, int32_t length) {
    return ToHex(Written([&](OutputStream* o) { return WriteHeader(o, tag, cf, length); }));
  };
  EXPECT_EQ(header(16, 1, 127), "30 7F");
  EXPECT_EQ(header(16, 1, 128), "30 81 80");
  EXPECT_EQ(header(16, 1, 256), "30 82 01 00");
  EXPECT_EQ(header(0, 5, 70000), "A0 83 01 11 70");
  EXPECT_EQ(header(128, 0, 1), "1F 81 00 01");
  auto integer = [](int32_t v) {
    return ToHex(Written([&](OutputStream* o) { return WriteInteger(o, v); }));
  };
  EXPECT_EQ(integer(1), "02 01 01");
  EXPECT_EQ(integer(0), "02 01 00");
  EXPECT_EQ(integer(128), "02 02 00 80");
  EXPECT_EQ(integer(-1), "02 01 FF");
  EXPECT_EQ(integer(-129), "02 02 FF 7F");
  EXPECT_EQ(ToHex(Written([](OutputStream* o) { return WriteNull(o); })), "05 00");
  EXPECT_EQ(ToHex(Written([](OutputStream* o) { return WriteBase128(o, 113549); })), "86 F7 0D");
  EXPECT_EQ(ToHex(Written([](OutputStream* o) { return WriteBase128(o, 0); })), "00");
}

TEST(BerDecoder, ReadsIntegers) {
  struct Case {
    const char* hex;
    int32_t value, code;
  } cases[] = {
      {"02 01 FF", -1, 0},
      {"02 01 7F", 127, 0},
      {"02 04 80 00 00 00", INT32_MIN, 0},
      {"02 02 01 00", 256, 0},
      {"02 05 00 80 00 00 00", 0, -5811},
      {"02 00", 0, -5811},
      {"04 01 01", 0, -5804},
  };
  for (const auto& c : cases) {
    Fixture f(c.hex);
    int32_t v = 0;
    EXPECT_EQ(ThrownCode([&] { v = f.decoder.ReadInteger(); }), c.code) << c.hex;
    if (c.code == 0) {
      EXPECT_EQ(v, c.value) << c.hex;
    }
  }
}

TEST(BerDecoder, ReadsBigIntegersLeastSignificantFirstAndSignExtended) {
  Fixture f("02 03 00 81 02  02 01 80");
  int32_t n = f.decoder.ReadBigInteger(nullptr, 0);
  EXPECT_EQ(n, 3);
  uint8_t buffer[5];
  EXPECT_EQ(f.decoder.ReadBigInteger(buffer, 5), 3);
  EXPECT_EQ(ToHex(buffer, 5), "02 81 00 00 00");
  EXPECT_EQ(f.decoder.ReadBigInteger(buffer, 3), 1);
  EXPECT_EQ(ToHex(buffer, 3), "80 FF FF");
}

TEST(Oid, ReadsEncodesAndComparesBothWays) {
  const char* hex = "06 09 2A 86 48 86 F7 0D 01 07 02";
  Fixture f(hex);
  ASN1_Oid oid;
  f.decoder.ReadOid(oid);
  EXPECT_TRUE(oid.Equals("1.2.840.113549.1.7.2"));
  EXPECT_TRUE(oid.NotEquals("1.2.840.113549.1.7.1"));
  ASN1_Oid from_text("1.2.840.113549.1.7.2");
  EXPECT_EQ(ToHex(Written([&](OutputStream* o) { return from_text.Encode(o); })),
            ToHex(Hex(hex)));
  ASN1_Oid streamed;
  Fixture g(hex);
  EXPECT_EQ(streamed.DecodeStream(g.source), 11);
  EXPECT_TRUE(streamed.EqualArcs(oid));

  ASN1_Oid spaced(" 1. 3.6.1");
  EXPECT_TRUE(spaced.Equals("1.3.6.1"));
  ASN1_Oid too_long("1.1234567890123456.2");  // a part of 16 characters
  EXPECT_EQ(too_long.ArcCount(), 0);
  EXPECT_FALSE(ASN1_Oid().SetFromText(""));
}

TEST(Oid, RefusesWhatCannotBeEncodedOrDecoded) {
  for (const char* text : {"1.2", "4.1.1", "1.40.1"}) {
    ASN1_Oid oid(text);
    EXPECT_EQ(ThrownCode([&] { oid.Encode(nullptr); }), -5812) << text;
  }
  struct Case {
    const char* hex;
    int32_t code;
  } cases[] = {
      {"06 00", -5804},             // no content
      {"06 02 2A 86", 0},           // an unterminated last arc is not an arc
      {"06 08 2A 86 86 86 86 86 86 01", -5809},
      {"02 01 01", -5804},
  };
  for (const auto& c : cases) {
    Fixture f(c.hex);
    ASN1_Oid oid;
    EXPECT_EQ(ThrownCode([&] { f.decoder.ReadOid(oid); }), c.code) << c.hex;
  }
}

TEST(BerDecoder, ReadsBitStrings) {
  {
    Fixture f("03 03 00 AB CD");
    EXPECT_EQ(f.decoder.ReadBitString(nullptr, 0), 16);
    uint8_t bits[2];
    EXPECT_EQ(f.decoder.ReadBitString(bits, 2), 16);
    EXPECT_EQ(ToHex(bits, 2), "AB CD");
  }
  {
    Fixture f("03 02 04 F0");
    EXPECT_EQ(f.decoder.ReadBitString(nullptr, 0), 4);
  }
  for (const char* hex : {"03 01 08", "03 00", "03 01 07"}) {
    Fixture f(hex);
    EXPECT_EQ(ThrownCode([&] { f.decoder.ReadBitString(nullptr, 0); }), -5817) << hex;
  }
  {
    Fixture f("03 01 00");  // only the unused-bits octet: fails when the bits are read
    EXPECT_EQ(f.decoder.ReadBitString(nullptr, 0), 0);
    uint8_t none[1];
    EXPECT_EQ(ThrownCode([&] { f.decoder.ReadBitString(none, 1); }), -5817);
  }
  {
    Fixture f("03 03 00 AB CD");
    uint8_t one[1];
    EXPECT_EQ(ThrownCode([&] { f.decoder.ReadBitString(one, 1); }), -5816);
  }
}

std::string TimeHex(std::string_view text) {
  std::string hex = "17 " + ToHex(Bytes{static_cast<uint8_t>(text.size())});
  for (char c : text) hex += " " + ToHex(Bytes{static_cast<uint8_t>(c)});
  return hex;
}

TEST(BerDecoder, ReadsUtcTimes) {
  struct Case {
    const char* text;
    int32_t year, second, has_seconds, zone_hours, zone_minutes, code;
  } cases[] = {
      {"490101000000Z", 2049, 0, 1, 0, 0, 0},
      {"500101000000Z", 1950, 0, 1, 0, 0, 0},
      {"2412310859Z", 2024, 0, 0, 0, 0, 0},
      {"241231085930+0130", 2024, 30, 1, 1, 30, 0},
      {"2412310859-0130", 2024, 0, 0, -1, -30, 0},
      {"2412310859X", 0, 0, 0, 0, 0, -5813},
      {"24123108A9Z", 0, 0, 0, 0, 0, -5813},
      {"2412310859+01", 0, 0, 0, 0, 0, -5813},
      {"241231085", 0, 0, 0, 0, 0, -5813},  // too short
  };
  for (const auto& c : cases) {
    Fixture f(TimeHex(c.text));
    UtcTimeRecord t;
    EXPECT_EQ(ThrownCode([&] { f.decoder.ReadUtcTime(t); }), c.code) << c.text;
    if (c.code != 0) continue;
    EXPECT_EQ(t.year, c.year) << c.text;
    EXPECT_EQ(t.month, c.year == 2024 ? 12 : 1) << c.text;
    EXPECT_EQ(t.second, c.second) << c.text;
    EXPECT_EQ(t.has_seconds, c.has_seconds) << c.text;
    EXPECT_EQ(t.zone_hours, c.zone_hours) << c.text;
    EXPECT_EQ(t.zone_minutes, c.zone_minutes) << c.text;
  }
}

TEST(BerDecoder, WalksLevelsAndEndOfContents) {
  // SEQUENCE(indefinite) { INTEGER 5, SEQUENCE { NULL } } 00 00, then INTEGER 7.
  Fixture f("30 80 02 01 05 30 02 05 00 00 00 02 01 07");
  int32_t tag, cf;
  ASSERT_TRUE(f.decoder.NextHeader(tag, cf));
  EXPECT_EQ(tag, 16);
  EXPECT_TRUE(f.decoder.NextHeader(tag, cf));  // the same header again
  f.decoder.Enter();
  EXPECT_EQ(f.decoder.ReadInteger(), 5);
  ASSERT_TRUE(f.decoder.NextHeader(tag, cf));
  f.decoder.Skip();
  EXPECT_FALSE(f.decoder.NextHeader(tag, cf));  // 00 00 closes the level
  f.decoder.Leave();
  EXPECT_EQ(f.decoder.ReadInteger(), 7);
  EXPECT_FALSE(f.decoder.NextHeader(tag, cf));
}

TEST(BerDecoder, LeaveSkipsWhatWasNotRead) {
  Fixture f("30 80 02 01 05 30 80 05 00 00 00 00 00 30 03 02 01 01 02 01 09");
  f.decoder.Enter();
  f.decoder.Leave();
  f.decoder.Enter();
  f.decoder.Leave();
  EXPECT_EQ(f.decoder.ReadInteger(), 9);
}

TEST(BerDecoder, RefusesLengthsBeyondTheBytesPresent) {
  struct Case {
    const char* hex;
    int depth;  // elements entered before the offending header
  } cases[] = {
      {"30 06 02 04 01 02 03", 0},           // longer than the source
      {"30 03 02 04 01 02 03 04", 1},        // longer than its parent
      {"30 80 30 05 02 01 01", 1},           // indefinite parent, source too short
      {"30 04 30 80 02 04 01 02", 2},        // indefinite level inside a definite one
      {"30 01 02 01 01", 1},                 // the header itself overruns the parent
  };
  for (const auto& c : cases) {
    Fixture f(c.hex);
    int32_t code = ThrownCode([&] {
      for (int i = 0; i < c.depth; ++i) f.decoder.Enter();
      int32_t tag, cf;
      f.decoder.NextHeader(tag, cf);
    });
    EXPECT_EQ(code, -5815) << c.hex;
  }
}

TEST(BerDecoder, NestingDepthIsBounded) {
  std::string hex;
  for (int i = 0; i < 200; ++i) hex += "30 80 ";
  Fixture f(hex);
  MemoryStream out;
  out.Allocate(16384);
  EXPECT_EQ(ThrownCode([&] { f.decoder.CopyElement(out); }), -5804);
  Fixture g(hex);
  EXPECT_EQ(ThrownCode([&] { g.decoder.Skip(); }), -5804);
}

TEST(BerDecoder, CopyElementReproducesOctetsExactly) {
  for (const char* hex : {"30 80 02 01 05 24 80 04 01 AA 00 00 00 00",
                          "30 81 03 02 01 05", "A0 03 02 01 05", "05 00"}) {
    Fixture f(std::string(hex) + " 02 01 09");
    MemoryStream out;
    out.Allocate(16384);
    int32_t n = f.decoder.CopyElement(out);
    Bytes copy = out.Detach();
    copy.resize(static_cast<size_t>(n));
    EXPECT_EQ(ToHex(copy), ToHex(Hex(hex)));
    EXPECT_EQ(f.decoder.ReadInteger(), 9) << hex;  // counting stayed right
  }
}

TEST(BerDecoder, OpenEndedRootOverBase64ReadsOnlyWhatItNeeds) {
  // "MAMCAQU=" is 30 03 02 01 05; the text after it is never asked for.
  std::string text = "MAMCAQU=\n-----END-----\n*garbage*";
  MemoryStream source;
  source.AttachBorrowed(reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<int32_t>(text.size()));
  Base64InStream b64(&source);
  BER_decoder decoder(b64);
  decoder.Enter();
  EXPECT_EQ(decoder.ReadInteger(), 5);
  int32_t tag, cf;
  EXPECT_FALSE(decoder.NextHeader(tag, cf));
  // An open-ended root refuses absurd lengths before anyone allocates for them.
  std::string huge = "MIT/////";  // 30 84 FF FF FF ..
  MemoryStream s2;
  s2.AttachBorrowed(reinterpret_cast<const uint8_t*>(huge.data()),
                    static_cast<int32_t>(huge.size()));
  Base64InStream b2(&s2);
  BER_decoder d2(b2);
  EXPECT_NE(ThrownCode([&] { d2.NextHeader(tag, cf); }), 0);
}

TEST(RawObjects, CaptureAndReEmitElements) {
  Fixture f("30 80 04 01 AA 00 00");
  ASN1_RawObject raw(-1, 0);
  ASSERT_TRUE(raw.Decode(f.decoder));
  EXPECT_EQ(ToHex(Written([&](OutputStream* o) { return raw.Encode(o); })),
            "30 80 04 01 AA 00 00");
  raw.SetTag(2, 5);
  EXPECT_EQ(ToHex(Written([&](OutputStream* o) { return raw.Encode(o); })),
            "A2 07 30 80 04 01 AA 00 00");

  const uint8_t bytes[] = {1, 2, 3};
  ASN1_Octet octet(bytes, 3, false);
  EXPECT_EQ(ToHex(Written([&](OutputStream* o) { return octet.Encode(o); })), "04 03 01 02 03");

  Fixture g("04 02 BE EF");
  ASN1_Octet read;
  EXPECT_EQ(read.DecodeStream(g.source), 4);
  EXPECT_EQ(ToHex(read.Data(), 2), "BE EF");
  Fixture h("04 7F BE EF");
  EXPECT_EQ(ThrownCode([&] { read.DecodeStream(h.source); }), -5815);

  Fixture n("05 00 05 01 00");
  ASN1_Null null;
  EXPECT_EQ(null.DecodeStream(n.source), 2);
  EXPECT_EQ(ThrownCode([&] { null.DecodeStream(n.source); }), -5804);
}

TEST(Sequences, WriteChildrenInOrderWithOrWithoutAHeader) {
  auto seq = std::make_shared<ASN1_Sequence>(17, 1);
  seq->Append(std::make_shared<ASN1_Null>());
  seq->Append(std::make_shared<ASN1_Oid>("1.3.14.3.2.26"));
  EXPECT_EQ(ToHex(Written([&](OutputStream* o) { return seq->Encode(o); })),
            "31 09 05 00 06 05 2B 0E 03 02 1A");
  ASN1_Sequence bare(-1, 0);
  bare.Append(seq);
  bare.Append(std::make_shared<ASN1_Null>());
  EXPECT_EQ(ToHex(Written([&](OutputStream* o) { return bare.Encode(o); })),
            "31 09 05 00 06 05 2B 0E 03 02 1A 05 00");
  EXPECT_EQ(ToHex(Written([](OutputStream* o) { return ASN1_Sequence().Encode(o); })), "30 00");
}

}  // namespace
}  // namespace signing
