#include "runtime/io/field_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/xform.h"
#include "tests/runtime/io/stream_test_helpers.h"

namespace {

class FieldStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAtomStreamMethods();
    heap_ = std::make_shared<HeapStream>();
    stream_ = NewFilter<Filter>(heap_);
  }
  void Rewind() { heap_->SetPosition(0); }
  void Load(std::vector<uint8_t> bytes) {
    int32_t n = static_cast<int32_t>(bytes.size());
    heap_->Write(n, bytes.data());
    Rewind();
  }
  std::shared_ptr<HeapStream> heap_;
  std::shared_ptr<Filter> stream_;
};

TEST_F(FieldStreamTest, FixedFieldByteCounts) {
  struct Case {
    ClassId cls;
    size_t bytes;
  };
  for (Case c : {Case{kClassXReal, 0}, Case{kClassZoviReal, 4}, Case{kClassTagDict, 2},
                 Case{kClassZoviPoint, 8}, Case{kClassMList, 10}}) {
    auto heap = std::make_shared<HeapStream>();
    Filter f(heap);
    ObjRef obj = Instantiate(c.cls, 0);
    WriteFixedFields(f, obj);
    EXPECT_EQ(heap->Bytes().size(), c.bytes) << ClassName(c.cls);
    DisposeHandle(obj);
  }
}

TEST_F(FieldStreamTest, ClassNumberZeroWritesTwoBytesAndNoName) {
  ObjRef stored = Instantiate(kClassStoredClass, 0);
  WriteFixedFields(*stream_, stored);
  EXPECT_EQ(StreamBytes(*heap_), (std::vector<uint8_t>{0, 0}));
  DisposeHandle(stored);
}

TEST_F(FieldStreamTest, StringElementsTravelInMemoryOrder) {
  ObjRef text = static_cast<ObjRef>(SendToClass(kClassMString, kMsgNewSetCap, 2));
  std::memcpy(ArrayItemPtr(HandleData(text), 0), "abcdef\0\0", 8);
  WriteIndexedElements(*stream_, text);
  EXPECT_EQ(StreamBytes(*heap_), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0}));
  EXPECT_EQ(std::memcmp(ArrayItemPtr(HandleData(text), 0), "abcd", 4), 0) << "restored";

  Rewind();
  ObjRef back = static_cast<ObjRef>(SendToClass(kClassMString, kMsgNewSetCap, 0));
  ReadIndexedElements(*stream_, back, 2);
  EXPECT_EQ(std::memcmp(ArrayItemPtr(HandleData(back), 0), "abcdef\0\0", 8), 0);
  DisposeHandle(text);
  DisposeHandle(back);
}

TEST_F(FieldStreamTest, ObjectRoundTripWithCountPrefix) {
  ObjRef numbers = static_cast<ObjRef>(SendToClass(kClassULArray, kMsgNewSetCap, 0));
  for (uint32_t v : {0x01020304u, 0xA0B0C0D0u}) ArrayAppendItem(numbers, &v);
  ObjRef stream = Retain(NewStreamObject(kClassFilter, stream_));
  Send(numbers, kMsgWriteObject, stream);
  EXPECT_EQ(StreamBytes(*heap_), (std::vector<uint8_t>{0, 0, 0, 2, 1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0}));

  Rewind();
  ObjRef back =
      static_cast<ObjRef>(SendToClass(kClassULArray, kMsgReadObject, stream, nullptr));
  Release(stream);
  ASSERT_NE(back, kNullObject);
  uint32_t second = 0;
  EXPECT_TRUE(ArrayGetItem(back, 1, &second));
  EXPECT_EQ(second, 0xA0B0C0D0u);
  EXPECT_EQ(ArrayGetCount(back), 2);

  // No elements: no count prefix.
  auto heap = std::make_shared<HeapStream>();
  Filter f(heap);
  ObjRef point = Instantiate(kClassZoviPoint, 0);
  ObjectSetFields(point, {}, {0x10000, 0x20000});
  AtomWriteObject(point, f);
  EXPECT_EQ(heap->Bytes().size(), 8u);
  DisposeHandle(numbers);
  DisposeHandle(back);
  DisposeHandle(point);
}

TEST_F(FieldStreamTest, CountsBeyondTheDataAreRejectedBeforeAllocating) {
  for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{0x7F, 0xFF, 0xFF, 0xFF, 1, 2},
                                     std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF},
                                     std::vector<uint8_t>{0, 0, 0, 3, 1, 2, 3, 4}}) {
    heap_ = std::make_shared<HeapStream>();
    stream_ = NewFilter<Filter>(heap_);
    Load(bytes);
    size_t live = LiveHandleCount();
    int16_t code = 0;
    TryWithFrame([&] { AtomReadObject(kClassULArray, *stream_, nullptr); },
                 [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, kErrShortRead);
    EXPECT_EQ(LiveHandleCount(), live) << "nothing left behind";
  }
}

TEST_F(FieldStreamTest, ReadFieldsInRecordModeDropsMemoryOnlyFields) {
  Load({0, 1, 0, 2, 0, 3, 0, 4});
  int16_t a = 0, b = 0;
  EXPECT_TRUE(StreamReadFields(*stream_, true, "!!SS", {&a, &b}));
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  a = 77;
  EXPECT_FALSE(StreamReadFields(*stream_, true, "S", {&a})) << "at the end";
  EXPECT_EQ(a, 77);

  Rewind();
  int32_t skipped = 5, value = 0;
  EXPECT_TRUE(StreamReadFields(*stream_, false, "#l", {&skipped, &value}));
  EXPECT_EQ(skipped, 5) << "object mode: a skip letter takes a pointer and stores nothing";
  EXPECT_EQ(value, 0x00010002);

  Rewind();
  int16_t record[2] = {};
  StreamReadRecord(*stream_, "#.S.", reinterpret_cast<uint8_t*>(record), true);
  EXPECT_EQ(record[0], 0x0300) << "foreign record: dropped fields take no room";
  EXPECT_EQ(heap_->GetPosition(), 8);
}

TEST_F(FieldStreamTest, TransformRecords) {
  WriteXform(*stream_, IdentityXform);
  EXPECT_EQ(StreamBytes(*heap_), (std::vector<uint8_t>{0x04, 0x90}));
  XformRecord scale;
  XformSetScaleFloat(scale, 0.1f, 1.0f);
  WriteXform(*stream_, scale);
  EXPECT_EQ(heap_->GetEnd(), 2 + 2 + 24);

  Rewind();
  XformRecord r;
  XformSetTranslate(r, 5, 5);
  ReadXform(*stream_, r);
  EXPECT_TRUE(XformEqual(r, IdentityXform));
  EXPECT_EQ(heap_->GetPosition(), 2) << "an identity reads 2 bytes";
  ReadXform(*stream_, r);
  EXPECT_TRUE(XformEqual(r, scale));
}

TEST_F(FieldStreamTest, BulkTransfersMatchFieldByField) {
  const std::vector<uint8_t> elements = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const char* format : {"ss", "l", "cc", "S"}) {
    auto bulk_heap = std::make_shared<HeapStream>();
    auto walk_heap = std::make_shared<HeapStream>();
    Filter bulk(bulk_heap), walk(walk_heap);
    std::vector<uint8_t> copy = elements;
    const int32_t size = FormatMemoryBytes(format);
    const int32_t n = 8 / size;
    ASSERT_TRUE(BulkWriteElements(bulk, format, copy.data(), n)) << format;
    EXPECT_EQ(copy, elements) << "the caller's bytes are restored";
    for (int32_t i = 0; i < n; ++i) StreamWriteFields(walk, format, elements.data() + i * size);
    EXPECT_EQ(StreamBytes(*bulk_heap), StreamBytes(*walk_heap)) << format;
  }
  uint8_t area[8] = {};
  EXPECT_FALSE(BulkWriteElements(*stream_, "sl", area, 1)) << "mixed kinds";
}

}  // namespace
