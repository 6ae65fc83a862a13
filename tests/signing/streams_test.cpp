/*
 * Checks the stream classes under the signing code: memory, file, duplicating and Base64 decoding
 * streams. Base64 streams draw their text from a MemoryStream, which itself borrows the caller's
 * octets, so text, source and decoder must live in that order. Failures arrive as thrown errors,
 * whose codes ThrownCode turns into values: 257 for reading past the end, 259 for a memory write
 * that finds no room, 258 for refused file access and 261 for a file that does not open.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "signing/base64_streams.h"
#include "signing/streams.h"
#include "test_bytes.h"

namespace signing {
namespace {

using signing_test::Bytes;
using signing_test::ThrownCode;

// Reads single octets because a decoding stream cannot tell its length beforehand. AtEnd has to be
// right before each Read, since reading past the end throws.
Bytes ReadAll(InputStream& in) {
  Bytes out;
  while (!in.AtEnd()) {
    uint8_t b;
    in.Read(&b, 1);
    out.push_back(b);
  }
  return out;
}

Bytes DecodeText(std::string_view text) {
  MemoryStream source;
  source.AttachBorrowed(reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<int32_t>(text.size()));
  Base64InStream b64(&source);
  return ReadAll(b64);
}

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(MemoryStream, GrowsInStepsAndReadsBack) {
  MemoryStream s;
  s.Allocate(16384);
  Bytes big(20000, 0x5A);
  s.Write(big.data(), 20000);
  // Size is the capacity, here 16384 + 32768, while Position counts the 20000 octets written.
  EXPECT_EQ(s.Size(), 49152);
  EXPECT_EQ(s.Position(), 20000);
  // Detach hands over the whole capacity, not just the written part, and leaves the stream empty.
  // A caller who needs the written length must take Position first.
  Bytes out = s.Detach();
  EXPECT_EQ(out.size(), 49152u);
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(out[19999], 0x5A);
}

TEST(MemoryStream, BorrowedBlockRefusesToGrowAndReadsStopAtEnd) {
  uint8_t block[10] = {};
  MemoryStream s;
  s.AttachBorrowed(block, 10);
  for (int i = 0; i < 10; ++i) {
    uint8_t b = static_cast<uint8_t>(i);
    s.Write(&b, 1);
  }
  uint8_t b = 0;
  // The eleventh octet is refused, and the check below shows that the tenth is still intact.
  EXPECT_EQ(ThrownCode([&] { s.Write(&b, 1); }), 259);
  EXPECT_EQ(block[9], 9);
  EXPECT_TRUE(s.Detach().empty());  // a borrowed buffer is not handed out
  EXPECT_TRUE(s.Borrowed());

  MemoryStream r;
  // The cast to a const pointer selects the read-only borrow; the plain pointer above gave a
  // writable one.
  r.AttachBorrowed(static_cast<const uint8_t*>(block), 10);
  uint8_t nine[9];
  r.Read(nine, 9);
  EXPECT_EQ(r.Remaining(), 1);
  EXPECT_EQ(ThrownCode([&] { r.Read(nine, 2); }), 257);
  EXPECT_EQ(ThrownCode([&] { r.Write(nine, 1); }), 259);  // read-only borrow

  MemoryStream fixed;
  fixed.Allocate(4);
  // A growth step of 0 fixes the capacity even of a buffer the stream owns, so five octets do not
  // fit into four.
  fixed.SetGrowthStep(0);
  EXPECT_EQ(ThrownCode([&] { fixed.Write(nine, 5); }), 259);
}

TEST(FileStream, OpensReadsAndReportsShortFiles) {
  FileStream s;
  EXPECT_EQ(ThrownCode([&] { s.Open("/nonexistent/quill-signing-file"); }), 261);

  // The writer in the next statement is a temporary, destroyed and flushed before the file is
  // opened for reading.
  auto path = std::filesystem::temp_directory_path() / "quill_signing_stream_test.bin";
  { std::ofstream(path, std::ios::binary) << "abcdef"; }
  s.Open(path.string());
  EXPECT_EQ(s.Remaining(), 6);
  char four[4];
  s.Read(four, 4);
  EXPECT_EQ(std::string(four, 4), "abcd");
  EXPECT_FALSE(s.AtEnd());
  // Two octets are left and four are asked for, so the read throws instead of returning a part.
  EXPECT_EQ(ThrownCode([&] { s.Read(four, 4); }), 258);
  EXPECT_EQ(ThrownCode([&] { s.Write(four, 1); }), 258);  // opened for reading only
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  std::filesystem::remove(path);
}

TEST(DupStream, CapturesWhatPassesAndStopsWhenFull) {
  const uint8_t data[] = {1, 2, 3, 4, 5};
  MemoryStream source;
  source.AttachBorrowed(data, 5);
  uint8_t capture[3];
  DupStream dup(source, capture, 3);
  uint8_t out[2];
  dup.Read(out, 2);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(dup.Remaining(), 3);
  // Two of the three capture places are used, so two more octets do not fit. The refused read
  // takes nothing from the source: the next one still delivers the octet 3.
  EXPECT_EQ(ThrownCode([&] { dup.Read(out, 2); }), -1);
  dup.Read(out, 1);
  EXPECT_EQ(capture[0], 1);
  EXPECT_EQ(capture[2], 3);
}

TEST(Base64InStream, DecodesTheStandardAlphabetAndPadding) {
  // "+/+/" holds the values 62, 63, 62, 63, whose 24 bits regroup as FB FF BF.
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TW", ""},                          // two symbols, then the source ends
      {"TWFu\r\n TWFu\t", "ManMan"},       // white space is skipped
      {"TWE=TWFu", "Ma"},                  // data ends after a padded group
      {"TWFu*TWFu", "Man"},                // an invalid character ends it
      {"=WFu", ""},                        // '=' as the first symbol
      {"+/+/", "\xfb\xff\xbf"},
  };
  for (const auto& c : cases) EXPECT_EQ(AsText(DecodeText(c.text)), c.decoded) << c.text;
}

TEST(Base64InStream, ArmouredBodyEndsAtTheClosingLine) {
  std::string body;
  for (int i = 0; i < 100; ++i) body += "QUJD";  // "ABC" x 100, more than one refill
  // The '-' of the closing line is outside the alphabet and ends the data; 400 symbols give 300
  // octets.
  std::string text = body.substr(0, 200) + "\n" + body.substr(200) + "\n-----END CERTIFICATE-----\n";
  Bytes out = DecodeText(text);
  EXPECT_EQ(out.size(), 300u);
  EXPECT_EQ(AsText(out).substr(0, 6), "ABCABC");
}

TEST(Base64InStream, ReadingPastTheDataThrows) {
  MemoryStream source;
  const char* text = "TWFu";
  source.AttachBorrowed(reinterpret_cast<const uint8_t*>(text), 4);
  Base64InStream b64(&source);
  EXPECT_EQ(b64.Remaining(), -1);
  uint8_t three[3];
  b64.Read(three, 3);
  EXPECT_TRUE(b64.AtEnd());
  EXPECT_EQ(ThrownCode([&] { b64.Read(three, 1); }), 257);

  b64.SetSource(&source);  // restarts from an empty state; the source is used up
  EXPECT_TRUE(b64.AtEnd());
}

// Writes the low octet of each unit first; FF FE is the byte order mark in that order.
Bytes Utf16Le(std::u16string_view text, bool bom) {
  Bytes out;
  if (bom) out = {0xFF, 0xFE};
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

// 150 groups of three octets and a final "TQ==" make 451. With the mark in front, the first unit
// is no Base64 symbol, so decoding ends before any output.
TEST(UniBase64InStream, DecodesUtf16TextAndRefusesAByteOrderMark) {
  std::u16string text;
  for (int i = 0; i < 150; ++i) text += u"QUJD";
  text += u"\r\nTQ==";
  for (bool bom : {false, true}) {
    Bytes encoded = Utf16Le(text, bom);
    MemoryStream source;
    source.AttachBorrowed(static_cast<const uint8_t*>(encoded.data()),
                          static_cast<int32_t>(encoded.size()));
    UniBase64InStream b64(&source);
    Bytes out = ReadAll(b64);
    if (bom) {
      EXPECT_TRUE(out.empty());
    } else {
      EXPECT_EQ(out.size(), 451u);
      EXPECT_EQ(out.back(), 'M');
    }
  }
}

}  // namespace
}  // namespace signing
