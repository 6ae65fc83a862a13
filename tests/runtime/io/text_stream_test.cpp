/*
 * Checks the text functions on streams: formatted output, line ends, PostScript strings, line
 * reading, single bytes and copying. Each test writes to a heap stream and compares its content,
 * or fills one and reads it back. The line end mode is shared state that outlives a stream, so
 * tests that change it use a fixture that resets it.
 */
#include "runtime/io/text_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/core/failure.h"
#include "runtime/io/io_context.h"
#include "runtime/io/memory_streams.h"
#include "tests/runtime/io/stream_test_helpers.h"

namespace {

class LineEndMode : public ::testing::Test {
 protected:
  void TearDown() override { ResetIoContext(); }
};

TEST_F(LineEndMode, PrintfTranslatesCarriageReturnsOfTheFormatOnly) {
  struct Case {
    int mode;
    const char* expected;
  };
  for (Case c : {Case{0, "a\rb\r"}, Case{1, "a\r\nb\r\n"}, Case{2, "a\nb\n"}, Case{7, "a\nb\n"}}) {
    SetLineEndMode(c.mode);
    HeapStream s;
    int32_t count = StreamPrintf(s, "a\rb\r");
    EXPECT_EQ(Text(s), c.expected) << "mode " << c.mode;
    // The result counts the bytes after translation: mode 1 turns four characters into six.
    EXPECT_EQ(count, static_cast<int32_t>(std::string(c.expected).size()));
  }
  SetLineEndMode(1);
  HeapStream s;
  StreamPrintf(s, "%s|", "x\ry");
  EXPECT_EQ(Text(s), "x\ry|") << "arguments are never translated";
}

TEST_F(LineEndMode, NewlineAndKinds) {
  struct Case {
    int kind;
    const char* newline;
  };
  // Kinds are numbered differently from modes: kind 0 selects CR LF, while mode 0 writes a lone
  // CR.
  for (Case c : {Case{0, "\r\n"}, Case{1, "\r"}, Case{2, "\n"}, Case{3, "\r\n"}, Case{6, "\r"}}) {
    SelectLineEndMode(c.kind);
    HeapStream s;
    StreamWriteNewline(s);
    EXPECT_EQ(Text(s), c.newline) << "kind " << c.kind;
  }
  // The fallback differs between the two functions: StreamWriteNewline writes CR for an unknown
  // mode, where StreamPrintf wrote LF for mode 7.
  SetLineEndMode(5);
  HeapStream s;
  StreamWriteNewline(s);
  EXPECT_EQ(Text(s), "\r") << "unknown modes write CR";
}

TEST(StreamPrintf, LongTextsAreWrittenWhole) {
  for (size_t length : {size_t{260}, size_t{261}, size_t{5000}}) {
    std::string text(length, 'q');
    HeapStream s;
    EXPECT_EQ(StreamPrintf(s, "%s", text.c_str()), static_cast<int32_t>(length));
    EXPECT_EQ(Text(s), text);
  }
}

TEST(StreamWritePSString, EscapesAndKeepsTheWholeText) {
  struct Case {
    std::string text;
    bool parenthesised;
    std::string expected;
  };
  // Escapes are three octal digits: 0xC8 is 200, or 3 * 64 + 1 * 8 + 0, hence \310, and 1 is
  // padded to \001. The bytes 0x80 and 0x7F pass unchanged.
  for (const Case& c : {Case{"a(b)\\", true, "(a\\(b\\)\\\\)"},
                        Case{"\xC8", false, "\\310"},
                        Case{"\x80\x7F", false, "\x80\x7F"},
                        Case{"\r\x01", false, "\\015\\001"},
                        Case{std::string(1000, 'z') + "(", false, std::string(1000, 'z') + "\\("}}) {
    HeapStream s;
    StreamWritePSString(s, c.text, c.parenthesised);
    EXPECT_EQ(Text(s), c.expected) << c.text.substr(0, 10);
  }
}

TEST(StreamReadLine, LinesEndAtCrOrLf) {
  HeapStream s;
  int32_t n = 6;
  // CR and LF each end a line, so the pair yields "ab" and then an empty line. The unfinished "cd"
  // is still delivered along with the nonzero result, so a caller must look at the line even then.
  s.Write(n, "ab\r\ncd");
  s.SetPosition(0);
  std::string line;
  EXPECT_EQ(StreamReadLine(s, line), 0);
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(StreamReadLine(s, line), 0);
  EXPECT_EQ(line, "");
  EXPECT_NE(StreamReadLine(s, line), 0);
  EXPECT_EQ(line, "cd");

  // A line far longer than any fixed buffer is read whole.
  HeapStream longer;
  std::string big(10000, 'L');
  big += '\n';
  n = static_cast<int32_t>(big.size());
  longer.Write(n, big.data());
  longer.SetPosition(0);
  EXPECT_EQ(StreamReadLine(longer, line), 0);
  EXPECT_EQ(line.size(), 10000u);
}

TEST(StreamBytes, CheckedTransfersRaise) {
  struct FullStream : MStream {
    // Takes nothing and raises nothing, so noticing the loss is left to the callers: StreamPutByte
    // answers false and StreamWriteCString raises.
    int32_t Write(int32_t& count, const void*) override { return count = 0; }
  };
  FullStream full;
  EXPECT_FALSE(StreamPutByte(full, 1));
  int16_t code = 0;
  TryWithFrame([&] { StreamWriteCString(full, "abc"); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrShortWrite);

  HeapStream s;
  StreamWritePString(s, "hey");
  StreamWriteCStringZ(s, "x");
  // The length byte, "hey", "x" and its terminator make six bytes. The size is given because the
  // last one is a zero.
  EXPECT_EQ(Text(s), std::string("\x03hey" "x\0", 6));
  s.SetPosition(0);
  EXPECT_EQ(StreamGetByte(s), 3);
  s.SetPosition(6);
  // The plain reader answers -1 at the end; the checked one below raises instead.
  EXPECT_EQ(StreamGetByte(s), -1);
  code = 0;
  TryWithFrame([&] { StreamGetByteChecked(s); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrNothingToRead);
}

TEST(StreamCopy, CopiesAndSkipsInPieces) {
  HeapStream from, to;
  std::string data(700, 'c');
  int32_t n = 700;
  from.Write(n, data.data());
  from.SetPosition(100);
  EXPECT_TRUE(StreamCopyRest(from, &to));
  EXPECT_EQ(to.GetEnd(), 600);
  from.SetPosition(0);
  // Without a target the bytes are skipped, which still moves the source's position.
  EXPECT_TRUE(StreamCopyBytes(from, nullptr, 650));
  EXPECT_EQ(from.GetPosition(), 650);
  EXPECT_FALSE(StreamCopyBytes(from, &to, 100)) << "only 50 bytes are left";
  EXPECT_EQ(to.GetEnd(), 600) << "a short read copies nothing stale";
}

}  // namespace
