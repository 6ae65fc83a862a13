/*
 * Exercises the stream layer through its C++ interface: byte-order filters, filter chains,
 * hexadecimal filters, the heap stream and progress reports. Most tests put one or more filters
 * over a HeapStream, move data through them, and then look at the raw bytes at the bottom. Filters
 * over the same heap share its position, so the order of calls decides where bytes land. Failures
 * are compared by code, or by the extra value for a cancel.
 */
#include "runtime/io/stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes/hex_text.h"
#include "runtime/core/failure.h"
#include "runtime/io/byte_order.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/progress_service.h"
#include "tests/runtime/io/stream_test_helpers.h"

namespace {

// The view is built from a C string, so a zero byte in a literal would end the text there. The
// stream starts at position 0.
std::shared_ptr<HeapStream> HeapWith(std::string_view text) {
  return HeapStream::Holding({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

TEST(FilterByteOrder, BigEndianAndLittleEndian) {
  auto heap = std::make_shared<HeapStream>();
  auto big = NewFilter<Filter>(heap);
  MStreamWriteLong(*big, 0x01020304);
  MStreamWriteShort(*big, 0x0506);
  auto little = NewFilter<PCFilter>(heap);
  MStreamWriteLong(*little, 0x01020304);
  MStreamWriteShort(*little, 0x0506);
  // 1.0f has the bits 0x3F800000, which gives the last four bytes expected below.
  MStreamWriteFloat(*big, 1.0f);
  EXPECT_EQ(StreamBytes(*heap), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 4, 3, 2, 1, 6, 5, 0x3F, 0x80,
                                                0, 0}));

  // Both filters read from the one shared position, so the values must be taken in the order they
  // were written.
  heap->SetPosition(0);
  EXPECT_EQ(MStreamReadLong(*big), 0x01020304);
  EXPECT_EQ(MStreamReadShort(*big), 0x0506);
  EXPECT_EQ(MStreamReadLong(*little), 0x01020304);
  EXPECT_EQ(MStreamReadShort(*little), 0x0506);
  EXPECT_EQ(MStreamReadFloat(*big), 1.0f);
}

TEST(FilterByteOrder, ArrayTransfersRestoreTheCallersBuffer) {
  auto heap = std::make_shared<HeapStream>();
  auto big = NewFilter<Filter>(heap);
  int16_t shorts[2] = {0x0102, 0x0304};
  MStreamWriteShorts(*big, 2, shorts);
  // The stream gets the high byte first, whatever the machine's own order, yet the caller's array
  // must hold the same numbers after the write as before.
  EXPECT_EQ(shorts[0], 0x0102);
  int32_t longs[1] = {0x0A0B0C0D};
  MStreamWriteLongs(*big, 1, longs);
  EXPECT_EQ(longs[0], 0x0A0B0C0D);
  EXPECT_EQ(StreamBytes(*heap), (std::vector<uint8_t>{1, 2, 3, 4, 0xA, 0xB, 0xC, 0xD}));

  heap->SetPosition(0);
  int16_t back[2];
  MStreamReadShorts(*big, 2, back);
  EXPECT_EQ(back[1], 0x0304);

  // A write that raises still leaves the caller's order.
  struct FailingStream : MStream {
    // Raises before taking a byte. The code has only to come back unchanged, with the array in its
    // original order.
    int32_t Write(int32_t&, const void*) override {
      Failure(-34, 0);
      return 0;
    }
  };
  auto failing = NewFilter<Filter>(std::make_shared<FailingStream>());
  EXPECT_EQ(FailureOf([&] { MStreamWriteShorts(*failing, 2, shorts); }), -34);
  EXPECT_EQ(shorts[0], 0x0102);
  EXPECT_EQ(shorts[1], 0x0304);
}

TEST(FilterByteOrder, ShortReadsRaise) {
  auto big = NewFilter<Filter>(HeapWith("\x01"));
  EXPECT_EQ(FailureOf([&] { MStreamReadShort(*big); }), kErrShortRead);
  auto empty = NewFilter<PCFilter>(HeapWith(""));
  EXPECT_EQ(FailureOf([&] { MStreamReadLong(*empty); }), kErrShortRead);
  int16_t buffer[4];
  // A negative count is refused with the same code as a short read.
  EXPECT_EQ(FailureOf([&] { MStreamReadShorts(*empty, -1, buffer); }), kErrShortRead);
}

TEST(FilterChain, PassesDownInsertsAndRemoves) {
  auto heap = HeapWith("abcdef");
  auto first = NewFilter<Filter>(heap);
  FilterSetFlags(*first, 7);
  EXPECT_EQ(FilterGetFlags(*first), 7);
  EXPECT_EQ(MStreamGetEnd(*first), 6);
  // The filter keeps no position of its own; the call moves the heap stream.
  MStreamSetPosition(*first, 2);
  EXPECT_EQ(MStreamGetPosition(*heap), 2);

  // The function receives the present next stream and answers the filter to put in front of it.
  FilterInsert(*first, [](StreamRef next) { return NewFilter<HexFilter>(next); });
  auto* hex = dynamic_cast<HexFilter*>(FilterGetStream(*first).get());
  ASSERT_NE(hex, nullptr);
  // A weak pointer watches the filter without keeping it alive. The bare pointer above must not be
  // used once the filter is removed.
  std::weak_ptr<MStream> inserted = FilterGetStream(*first);
  EXPECT_EQ(MStreamGetEnd(*first), 3) << "the hex filter halves the end";

  FilterRemove(*first);
  EXPECT_TRUE(inserted.expired()) << "the removed filter is released";
  EXPECT_EQ(FilterGetStream(*first), heap);
}

TEST(HexFilter, WritesUppercasePairsAndReadsThroughNoise) {
  auto heap = std::make_shared<HeapStream>();
  auto hex = NewFilter<HexFilter>(heap);
  const uint8_t data[2] = {0x00, 0xAB};
  int32_t n = 2;
  hex->Write(n, data);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Text(*heap), "00AB");

  // The blank and the line break are skipped and lower-case digits accepted, so six characters
  // give the two bytes 00 and AB.
  auto reader = NewFilter<HexFilter>(HeapWith("0 0\nab"));
  uint8_t out[2] = {};
  n = 2;
  EXPECT_FALSE(reader->Read(n, out));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0xAB);

  auto lone = NewFilter<HexFilter>(HeapWith("12 3"));
  n = 4;
  // The digits 1 and 2 give one byte and the 3 has no partner. Count 1 and the end are reported by
  // the same call.
  EXPECT_TRUE(lone->Read(n, out));
  EXPECT_EQ(n, 1) << "a last lone digit makes no byte";

  // More than one 256-character piece.
  std::vector<uint8_t> big(300);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
  auto store = std::make_shared<HeapStream>();
  auto writer = NewFilter<HexFilter>(store);
  // 300 bytes make 600 digits, which spread over three pieces: 256, 256 and 88.
  n = 300;
  writer->Write(n, big.data());
  EXPECT_EQ(store->GetEnd(), 600);
  store->SetPosition(0);
  std::vector<uint8_t> again(300);
  n = 300;
  NewFilter<HexFilter>(store)->Read(n, again.data());
  EXPECT_EQ(again, big);

  EXPECT_EQ(bytes::HexDigitValue('f'), 15);
  // 256 marks a character that is no digit; it lies beyond every value a byte can have.
  EXPECT_EQ(bytes::HexDigitValue('g'), 256);
  EXPECT_EQ(ParseHex("1F"), 0x1Fu);
}

TEST(HexWrite, BreaksLinesAcrossWrites) {
  auto heap = std::make_shared<HeapStream>();
  auto hex = NewFilter<HexWrite>(heap);
  hex->CountBytes(4);
  const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int32_t n = 10;
  hex->Write(n, ten);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(Text(*heap), "01020304\r05060708\r090A");
  // The writer remembers the two bytes already on the open line, so two more complete it and bring
  // the carriage return.
  n = 2;
  hex->Write(n, ten);
  EXPECT_EQ(Text(*heap), "01020304\r05060708\r090A0102\r");
}

TEST(HeapStream, GrowsInKilobytesAndClampsPosition) {
  HeapStream heap;
  std::vector<uint8_t> data(1500, 7);
  int32_t n = 1500;
  heap.Write(n, data.data());
  EXPECT_EQ(heap.GetEnd(), 1500);
  // Storage is counted in steps of 1024: 1500 bytes need two.
  EXPECT_EQ(heap.Capacity(), 2048);
  // A position past the end is drawn back to the end, so the read below finds nothing.
  heap.SetPosition(2000);
  EXPECT_EQ(heap.GetPosition(), 1500);
  uint8_t buffer[10];
  n = 10;
  EXPECT_TRUE(heap.Read(n, buffer));
  EXPECT_EQ(n, 0);
  heap.Open(kStreamRead);
  EXPECT_EQ(heap.GetPosition(), 0);
}

// Bytes handed over whole are the stream's as written ones are: read from the start, in whole
// kilobytes of storage, and writing goes on after them.
TEST(HeapStream, BytesHandedOverReadAsWrittenOnes) {
  std::vector<uint8_t> data(1500);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  // A copy is handed over, because data is compared with what is read back.
  const auto heap = HeapStream::Holding(std::vector<uint8_t>(data));
  EXPECT_EQ(heap->GetEnd(), 1500);
  EXPECT_EQ(heap->GetPosition(), 0);
  EXPECT_EQ(heap->Capacity(), 2048);
  std::vector<uint8_t> back(1500);
  int32_t n = 1500;
  EXPECT_FALSE(heap->Read(n, back.data()));
  EXPECT_EQ(back, data);
  const uint8_t more[600] = {};
  n = 600;
  // The read left the position at the end, so the bytes are appended: 1500 + 600 = 2100 exceeds
  // 2048 and takes a third kilobyte.
  heap->Write(n, more);
  EXPECT_EQ(heap->GetEnd(), 2100);
  EXPECT_EQ(heap->Capacity(), 3072);
}

// Keeps each report as a line of text, and plays a user who cancels once a single step exceeds 100
// bytes.
struct RecordingProgress : ProgressService {
  std::vector<std::string> calls;
  void SetMax(int bar, int32_t maximum, bool reset) override {
    calls.push_back("max " + std::to_string(bar) + " " + std::to_string(maximum) +
                    (reset ? " reset" : ""));
  }
  void SetValue(int bar, int32_t value) override {
    calls.push_back("value " + std::to_string(bar) + " " + std::to_string(value));
  }
  void Advance(int bar, int32_t amount) override {
    calls.push_back("advance " + std::to_string(bar) + " " + std::to_string(amount));
    if (amount > 100) Failure(0, kExtraCancel);
  }
};

TEST(ProgressStream, ReportsBytesMovedAndPassesCancelOn) {
  RecordingProgress progress;
  // The service is shared by the whole program and this one lives on the stack, so the previous
  // one is put back before the test ends.
  ProgressService* previous = SetProgressService(&progress);
  auto stream = NewFilter<ProgressStream>(HeapWith("hello world"));
  stream->Open(kStreamRead);
  char buffer[5];
  int32_t n = 5;
  stream->Read(n, buffer);
  stream->SetPosition(8);
  // Opening reports the stream's end, 11, as the maximum; a read reports the bytes moved, and a
  // new position is reported as an absolute value.
  EXPECT_EQ(progress.calls,
            (std::vector<std::string>{"max 0 11", "advance 0 5", "value 0 8"}));

  std::vector<char> big(200, 'x');
  n = 200;
  int32_t extra = 0;
  // The write of 200 bytes triggers the cancel, which is raised with code 0. Only the extra value
  // tells it apart.
  EXPECT_FALSE(TryWithFrame([&] { stream->Write(n, big.data()); },
                            [&](int16_t, int32_t e) { extra = e; }));
  EXPECT_EQ(extra, kExtraCancel);
  SetProgressService(previous);
}

}  // namespace
