/*
 * Tests time-stamping from its parts up to a whole exchange with a service on the loopback
 * interface. The first tests cover Base64 lines, URL splitting and the encoded request; the later
 * ones sign a small blob, send its signature to LoopbackTimeStampServer and inspect the stamped
 * result. AddTimeStamp returns the length of the blob it produced, and a service that fails still
 * yields the original blob, so the separate outcome value tells whether a stamp was added. Only
 * unusable arguments, such as a null URL or an input that is no signed blob, give -1. The server's
 * mode must be set before each exchange it is meant to affect.
 */
#include <gtest/gtest.h>

#include <string>

#include "credentials.h"
#include "loopback_tsa.h"
#include "signing/authenticode.h"
#include "signing/base64_text.h"
#include "signing/ber_decoder.h"
#include "signing/time_stamp.h"
#include "signing/url_parts.h"

namespace signing {
namespace {

using signing_test::Bytes;
using signing_test::CertificateFromDer;
using signing_test::Hex;
using signing_test::LoadPemKey;
using signing_test::LoopbackTimeStampServer;
using signing_test::ReadFileBytes;
using signing_test::RunProgram;
using signing_test::TestCredentials;
using signing_test::ToHex;
using signing_test::WriteFileBytes;

using Mode = LoopbackTimeStampServer::Mode;

// NextLine reports false once the data is used up, so empty input gives no lines at all. The
// encoder is given a pointer into `data`, which must stay alive meanwhile.
std::vector<std::string> EncodeLines(const Bytes& data) {
  Base64LineEncoder encoder(data.data(), static_cast<int32_t>(data.size()));
  std::vector<std::string> lines;
  std::string line;
  while (encoder.NextLine(line)) lines.push_back(line);
  return lines;
}

// std::search finds an empty needle in any range, so without the first test a reply signer info
// that was never recorded would count as embedded.
bool ContainsNonEmpty(const Bytes& haystack, const Bytes& needle) {
  return !needle.empty() &&
         std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(Base64Lines, EncodesWithPaddingAndLinesOf72) {
  EXPECT_EQ(EncodeLines({'M'}), std::vector<std::string>{"TQ=="});
  EXPECT_EQ(EncodeLines({'M', 'a'}), std::vector<std::string>{"TWE="});
  EXPECT_EQ(EncodeLines({'M', 'a', 'n'}), std::vector<std::string>{"TWFu"});
  EXPECT_TRUE(EncodeLines({}).empty());
  // A line of 72 characters carries 54 octets, so 163 octets make three full lines (162) and one
  // octet over, which becomes two symbols and "==".
  auto lines = EncodeLines(Bytes(163, 0xA5));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 72u);
  EXPECT_EQ(lines[2].size(), 72u);
  EXPECT_EQ(lines[3].size(), 4u);
  EXPECT_EQ(lines[3].substr(2), "==");
  EXPECT_EQ(EncodeLines(Bytes(54, 0)).size(), 1u);  // exactly one full line
}

TEST(Base64Lines, DecodesLinesAndSkipsMimeHeaders) {
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"TWFu\r\nTWFu\r\nTWE=", "ManManMa"},
      {"TWFu\nTWFu\n", "ManMan"},
      {"Content-Type: application/pkcs7-signature;\r\n name=\"a.p7s\"\r\n"
       "Content-Transfer-Encoding: base64\r\n\r\nTWFu\r\nTQ==",
       "ManM"},
      {"Content-Transfer-Encoding: 8bit\r\n\r\nTWFu", ""},
      {"TWFu\r\n TWFu", "Man"},     // an indented line after whole groups is ignored...
      {"TWFuTQ\r\n TWFu", "ManM"},  // ...and ends the data when bits are pending
      {"TWFu\r\nTW*u", "ManM"},  // an invalid character ends the data
      {"", ""},
  };
  // Unlike Base64InStream, which drops an incomplete group, this decoder still delivers the whole
  // octets in it: "TW" before the '*' holds 12 bits and yields 'M'.
  for (const auto& c : cases) {
    Bytes out;
    int32_t n = DecodeBase64Text(c.text, out);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.decoded) << c.text;
    EXPECT_EQ(n, static_cast<int32_t>(out.size()));
  }
}

TEST(UrlParts, SplitsHostAndPath) {
  struct Case {
    const char* url;
    bool ok;
    const char* scheme;
    const char* host;
    const char* path;
  } cases[] = {
      {"http://timestamp.example.com/dir/stamp.dll?x=1", true, "http", "timestamp.example.com",
       "/dir/stamp.dll"},
      {"timestamp.example.com/dir/stamp.dll", true, "", "timestamp.example.com", "/dir/stamp.dll"},
      {"http://[2001:db8::1]/ts", true, "http", "[2001:db8::1]", "/ts"},
      {"http://127.0.0.1:8080/ts#frag", true, "http", "127.0.0.1:8080", "/ts"},
      {"file:/etc/passwd", true, "file", "", "/etc/passwd"},
      {"http://example.com", false, "http", "example.com", ""},
      {"http://example.com?query", false, "http", "example.com", ""},
  };
  // The parts are compared even where Parse returns false: a URL without a path is refused, yet
  // its scheme and host are filled in. Query and fragment are left out of the path.
  for (const auto& c : cases) {
    UrlParts parts;
    EXPECT_EQ(parts.Parse(c.url), c.ok) << c.url;
    EXPECT_EQ(parts.scheme, c.scheme) << c.url;
    EXPECT_EQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.path, c.path) << c.url;
  }
  EXPECT_FALSE(UrlParts().Parse(nullptr));
  EXPECT_FALSE(UrlParts().Parse(("http://h/" + std::string(2000, 'p')).c_str()));
}

TEST(TimeStampRequest, WrapsTheSignatureOctets) {
  Bytes signature(128, 0x5A);
  TimeStampRequest request;
  request.SetData(signature.data(), 128);
  MemoryStream out;
  out.Allocate(16384);
  // Without a stream, Encode only measures; both calls must agree, because the enclosing DER
  // lengths are written before the content.
  ASSERT_EQ(request.Encode(nullptr), 163);
  ASSERT_EQ(request.Encode(&out), 163);
  Bytes der(out.Data(), out.Data() + 163);
  // The 35 octets before the signature show how the lengths nest: 0x80 is the 128 signature
  // octets, 0x83 adds the 3 octets of the header 04 81 80, 0x91 adds 3 for the A0 header and 11
  // for the inner object identifier, and 0xA0 adds 3 and 12 in the same way. With the outermost 3
  // octets, 160 becomes 163.
  EXPECT_EQ(ToHex(Bytes(der.begin(), der.begin() + 35)),
            "30 81 A0 06 0A 2B 06 01 04 01 82 37 03 02 01 30 81 91 06 09 2A 86 48 86 F7 0D 01 07 "
            "01 A0 81 83 04 81 80");

  TimeStamper stamper;
  stamper.SetRequest(signature.data(), 128);
  MemoryStream text;
  text.Allocate(16384);
  stamper.EncodeRequest(text);
  EXPECT_EQ(text.Position(), 226);  // 220 characters and three CR LF, none at the end
  std::string s(reinterpret_cast<const char*>(text.Data()), 226);
  EXPECT_EQ(s.substr(72, 2), "\r\n");
  // Three lines of 72 characters, each with CR LF, end at 222. What follows is the one octet left
  // over, 0x5A, as "Wg==".
  EXPECT_EQ(s.substr(222), "Wg==");
}

// A signed blob of the test key over a fixed digest, as the font signer makes it.
struct SignedBlob {
  // The signed octets are kept beside the blob because OpenSSL is later given them as a separate
  // file.
  Bytes content;
  Bytes blob;
};

SignedBlob MakeSignedBlob() {
  const auto& c = TestCredentials();
  SignedBlob s;
  Bytes data = {'g', 'l', 'y', 'p', 'h', 's'};
  int32_t n = DigestIndirectData(data.data(), 6, kDigestSha1, nullptr, 0);
  s.content.resize(static_cast<size_t>(n));
  DigestIndirectData(data.data(), 6, kDigestSha1, s.content.data(), n);
  PkeyPtr key = LoadPemKey(c.key);
  // The request takes raw pointers to the key, the content and the output, so their owners have to
  // stay alive until the blob is built.
  AuthenticodeSignRequest request;
  request.certificates = {CertificateFromDer(ReadFileBytes(c.commercial))};
  request.content = s.content.data();
  request.contentLength = n;
  request.outBlob = &s.blob;
  request.key = key.get();
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void.
  EXPECT_GT(BuildAuthenticodeSignedData(request), 0);
  return s;
}

int32_t Stamp(const SignedBlob& s, const std::string& url, Bytes& stamped, TimeStampOutcome& outcome) {
  HttpPostLimits limits;
  limits.connectTimeoutMs = 2000;
  // The slow mode counts on this limit expiring before the server answers. Keep it shorter than
  // the server's delay, but long enough for a normal loopback reply.
  limits.totalTimeoutMs = 700;
  return AddTimeStamp(s.blob.data(), static_cast<int32_t>(s.blob.size()), stamped, url.c_str(),
                      limits, &outcome);
}

// Decodes the blob anew, so the count also shows that the stamped result is still well-formed.
size_t CertificateCount(const Bytes& blob) {
  MemoryStream in;
  in.AttachBorrowed(blob.data(), static_cast<int32_t>(blob.size()));
  BER_decoder decoder(in);
  PKCS7_SignedData sd;
  EXPECT_TRUE(sd.Decode(decoder));
  return sd.certificates.size();
}

TEST(TimeStamp, LoopbackServiceCountersignsAndTheBlobStillVerifies) {
  const auto& c = TestCredentials();
  SignedBlob s = MakeSignedBlob();
  LoopbackTimeStampServer server(c.tsa_certificate, c.tsa_key);
  for (Mode mode : {Mode::kGood, Mode::kMimeHeaders}) {
    server.SetMode(mode);
    Bytes stamped;
    TimeStampOutcome outcome;
    int32_t n = Stamp(s, server.Url(), stamped, outcome);
    ASSERT_GT(n, static_cast<int32_t>(s.blob.size()));
    EXPECT_EQ(outcome, TimeStampOutcome::kStamped);
    // The request as the service saw it.
    std::string headers = server.LastHeaders();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(headers.rfind("POST /timestamp HTTP/1.0\r\n", 0), 0u) << headers;
    EXPECT_NE(headers.find("Content-Type: application/octet-stream\r\n"), std::string::npos);
    EXPECT_NE(headers.find("Accept: application/octet-stream\r\n"), std::string::npos);
    // The same 226 as in the request test, which used a 128-octet signature. A test key with
    // another signature size would change this number and the body size below.
    EXPECT_NE(headers.find("Content-Length: 226\r\n"), std::string::npos);
    EXPECT_NE(headers.find("User-Agent: Transport\r\n"), std::string::npos);
    EXPECT_EQ(server.LastBody().size(), 226u);
    // The service's signer info is embedded octet for octet as a countersignature.
    EXPECT_TRUE(ContainsNonEmpty(stamped, Hex("06 09 2A 86 48 86 F7 0D 01 09 06 31")));
    EXPECT_TRUE(ContainsNonEmpty(stamped, server.LastReplySignerInfo()));
    // One certificate is the signer's own, the other came with the service's reply.
    EXPECT_EQ(CertificateCount(stamped), 2u);
    // Our own signature is untouched and still verifies.
    WriteFileBytes(c.folder + "/stamped.p7", stamped);
    WriteFileBytes(c.folder + "/stamped_content.bin", s.content);
    // -noverify skips the check of the certificate chain, so a status of 0 speaks for the
    // signature and the content only. The file names are relative because the program runs in the
    // credentials folder.
    auto verify = RunProgram({{"openssl", "smime", "-verify", "-inform", "DER", "-in", "stamped.p7",
                           "-binary", "-noverify", "-content", "stamped_content.bin", "-out",
                           "/dev/null"}, c.folder, "", true});
    EXPECT_EQ(verify.status, 0) << verify.errors;
    // Stamping a stamped blob replaces the countersignature rather than adding one.
    Bytes again;
    // Pairs the stamped blob with the original content, so that Stamp sends it through the same
    // path a second time.
    SignedBlob stamped_blob{s.content, stamped};
    ASSERT_GT(Stamp(stamped_blob, server.Url(), again, outcome), 0);
    // A second countersignature or a repeated certificate would make the blob longer, so equal
    // sizes show a replacement.
    EXPECT_EQ(again.size(), stamped.size());
    EXPECT_EQ(CertificateCount(again), 2u);
  }
}

TEST(TimeStamp, RepliesThatFailTheChecksAreNotEmbedded) {
  const auto& c = TestCredentials();
  SignedBlob s = MakeSignedBlob();
  LoopbackTimeStampServer server(c.tsa_certificate, c.tsa_key);
  // The first four replies arrive and then fail the checks on their contents. The last four do not
  // count as replies at all, even where the server error or the missing header comes with a good
  // body.
  struct Case {
    Mode mode;
    TimeStampOutcome outcome;
  } cases[] = {
      {Mode::kTampered, TimeStampOutcome::kReplyRefused},
      {Mode::kWrongContent, TimeStampOutcome::kReplyRefused},
      {Mode::kNoSigner, TimeStampOutcome::kReplyRefused},
      {Mode::kTwoSigners, TimeStampOutcome::kReplyRefused},
      {Mode::kServerError, TimeStampOutcome::kNoReply},
      {Mode::kNoContentType, TimeStampOutcome::kNoReply},
      {Mode::kOversized, TimeStampOutcome::kNoReply},
      {Mode::kSlow, TimeStampOutcome::kNoReply},
  };
  for (const auto& k : cases) {
    server.SetMode(k.mode);
    Bytes stamped;
    // Starts from the one value that no row expects, so an outcome left unwritten would fail the
    // comparison.
    TimeStampOutcome outcome = TimeStampOutcome::kStamped;
    EXPECT_EQ(Stamp(s, server.Url(), stamped, outcome), static_cast<int32_t>(s.blob.size()))
        << static_cast<int>(k.mode);
    // Compared as hex text so that a failure prints the differing octets legibly.
    EXPECT_EQ(ToHex(stamped), ToHex(s.blob)) << static_cast<int>(k.mode);
    EXPECT_EQ(outcome, k.outcome) << static_cast<int>(k.mode);
  }
}

TEST(TimeStamp, UnreachableServiceLeavesTheBlobUnstamped) {
  SignedBlob s = MakeSignedBlob();
  Bytes stamped;
  TimeStampOutcome outcome = TimeStampOutcome::kStamped;
  std::string url = "http://127.0.0.1:" + std::to_string(signing_test::ClosedLoopbackPort()) + "/ts";
  EXPECT_EQ(Stamp(s, url, stamped, outcome), static_cast<int32_t>(s.blob.size()));
  EXPECT_EQ(ToHex(stamped), ToHex(s.blob));
  EXPECT_EQ(outcome, TimeStampOutcome::kNoReply);
  // Schemes other than http and https are never fetched.
  EXPECT_EQ(Stamp(s, "file:///etc/hostname", stamped, outcome), static_cast<int32_t>(s.blob.size()));
  EXPECT_EQ(outcome, TimeStampOutcome::kNoReply);
  // Here the result is an error, not the unchanged blob: without a URL there is nothing to try.
  EXPECT_EQ(AddTimeStamp(s.blob.data(), static_cast<int32_t>(s.blob.size()), stamped, nullptr), -1);
  // Well-formed DER, a SEQUENCE holding the INTEGER 1, so it is refused because it is not
  // SignedData rather than for broken encoding.
  Bytes not_a_blob = Hex("30 03 02 01 01");
  EXPECT_EQ(AddTimeStamp(not_a_blob.data(), 5, stamped, url.c_str()), -1);
}

TEST(TimeStamp, ReplyCertificatesAlreadyInTheBlobAreNotAddedAgain) {
  const auto& c = TestCredentials();
  SignedBlob s = MakeSignedBlob();
  // The service signs with the same certificate (same serial number) as the blob's signer.
  std::string commercial_pem = c.folder + "/commercial.pem";
  // The certificate has to match c.key, the same key that MakeSignedBlob signs with.
  LoopbackTimeStampServer server(commercial_pem, c.key);
  Bytes stamped;
  TimeStampOutcome outcome;
  ASSERT_GT(Stamp(s, server.Url(), stamped, outcome), 0);
  // Needed beside the length check, because an unstamped blob also returns a length above 0.
  EXPECT_EQ(outcome, TimeStampOutcome::kStamped);
  // The reply's certificate is recognised as present already, so the count stays at 1 where a
  // different service certificate gives 2.
  EXPECT_EQ(CertificateCount(stamped), 1u);
}

}  // namespace
}  // namespace signing
