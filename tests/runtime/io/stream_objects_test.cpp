/*
 * Drives streams, filters, files and directories through the object runtime's messages instead of
 * their C++ functions. Objects are made with SendToClass, retained by the test, used with Send and
 * released at the end. The fixture compares the number of live handles before and after each test,
 * so a missing release anywhere in a chain fails the test. Two tests cross between the worlds: one
 * overrides a class's read method, the other puts an object under a C++ filter.
 */
#include "runtime/io/stream_objects.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/field_stream.h"
#include "runtime/io/memory_streams.h"
#include "tests/support/test_files.h"

namespace {

class StreamObjects : public ::testing::Test {
 protected:
  // The methods are installed before the count is taken, so anything the installation creates is
  // not charged to the test.
  void SetUp() override {
    InstallAtomStreamMethods();
    live_ = LiveHandleCount();
  }
  void TearDown() override { EXPECT_EQ(LiveHandleCount(), live_) << "every object was freed"; }
  // The object must be a heap stream; for another stream class the cast gives null.
  static std::string Contents(ObjRef heap_object) {
    auto* heap = dynamic_cast<HeapStream*>(StreamOfObject(heap_object).get());
    auto b = heap->Bytes();
    return std::string(b.begin(), b.end());
  }
  size_t live_ = 0;
};

TEST_F(StreamObjects, ChainsBuiltWithMessages) {
  // A new object comes without an owner, and Retain brings its count to 1. The filter's own hold
  // then makes it 2.
  ObjRef heap = Retain(static_cast<ObjRef>(SendToClass(kClassHeapStream, kMsgNew)));
  ObjRef filter = Retain(static_cast<ObjRef>(SendToClass(kClassFilter, kMsgNewFilter, heap)));
  EXPECT_EQ(ObjectRefCount(heap), 2) << "the filter holds its next stream";
  EXPECT_EQ(static_cast<ObjRef>(Send(filter, kMsgFilterGetStream)), heap);
  EXPECT_EQ(static_cast<ObjRef>(Send(filter, kMsgObjectGetNext)), heap);

  Send(filter, kMsgMStreamWriteLong, 0x41424344);
  EXPECT_EQ(Contents(heap), "ABCD");
  EXPECT_EQ(Send(filter, kMsgMStreamGetEnd), 4);

  ObjRef twin = Retain(static_cast<ObjRef>(Send(filter, kMsgClone)));
  EXPECT_TRUE(IsClass(twin, kClassFilter));
  EXPECT_EQ(ObjectRefCount(heap), 3) << "a clone holds the next stream again";
  // The clone writes to the same heap stream, whose position stands at 4 after the long, so the
  // two bytes land behind "ABCD".
  Send(twin, kMsgMStreamWriteShort, 0x4546);
  EXPECT_EQ(Contents(heap), "ABCDEF");
  Release(twin);
  Send(filter, kMsgMStreamSetPosition, 4);

  // The new writer goes directly behind the filter, giving the chain filter, hexadecimal writer,
  // heap.
  Send(filter, kMsgFilterInsert, kClassHexWrite);
  ObjRef hex = static_cast<ObjRef>(Send(filter, kMsgFilterGetStream));
  EXPECT_TRUE(IsClass(hex, kClassHexWrite));
  // Two bytes make a line, so each short written below fills one: 0x0102 becomes four digits and a
  // carriage return.
  Send(hex, kMsgCountBytes, 2);
  Send(filter, kMsgMStreamWriteShort, 0x0102);
  Send(filter, kMsgMStreamWriteShort, 0x0304);
  EXPECT_EQ(Contents(heap), "ABCD0102\r0304\r");  // over "EF" at position 4

  Send(filter, kMsgFilterRemove);
  EXPECT_EQ(static_cast<ObjRef>(Send(filter, kMsgFilterGetStream)), heap);
  Send(filter, kMsgMStreamSetPosition, 0);
  // With the writer removed the bytes pass unchanged: the long is "ABCD" again, and the next two
  // bytes are the digits "01" as characters, not the value 1.
  EXPECT_EQ(Send(filter, kMsgMStreamReadLong), 0x41424344);
  int32_t count = 2;
  char two[2];
  EXPECT_EQ(Send(filter, kMsgMStreamRead, &count, two), 0);
  EXPECT_EQ(std::string(two, 2), "01");

  Release(filter);
  EXPECT_EQ(ObjectRefCount(heap), 1) << "freeing the filter released the chain behind it";
  Release(heap);
}

TEST_F(StreamObjects, OnlyStreamsOfThisProgramAnswerTheStreamProtocol) {
  ObjRef bare = Retain(Instantiate(kClassMStream, 0));
  ObjRef heap = Retain(static_cast<ObjRef>(SendToClass(kClassHeapStream, kMsgNew)));
  ObjRef filter = Retain(static_cast<ObjRef>(SendToClass(kClassFilter, kMsgNewFilter, heap)));
  // Relies on the stream messages being numbered without gaps from Close to Write; a message
  // numbered outside that range would not be tested.
  for (MessageId m = kMsgMStreamClose; m <= kMsgMStreamWrite; ++m) {
    EXPECT_FALSE(RespondsTo(bare, m)) << m;
    EXPECT_TRUE(RespondsTo(heap, m)) << m;
    EXPECT_TRUE(RespondsTo(filter, m)) << m;
    // Asked of the class, so no file stream has to be made.
    EXPECT_TRUE(ClassRespondsTo(kClassMFileStream, m)) << m;
  }
  Release(filter);
  Release(heap);
  Release(bare);
}

// Reads as an endless run of 0x7F bytes, whatever the stream behind it holds.
intptr_t SevenFs(uint32_t, MessageArgs args) {
  int32_t* count = args.Ptr<int32_t>(0);
  std::memset(args.Ptr<void>(1), 0x7F, static_cast<size_t>(*count));
  return 0;
}

TEST_F(StreamObjects, TypedTransfersGoThroughTheFiltersOwnRead) {
  ObjRef heap = Retain(static_cast<ObjRef>(SendToClass(kClassHeapStream, kMsgNew)));
  int32_t four = 4;
  Send(heap, kMsgMStreamWrite, &four, "\x01\x02\x03\x04");
  Send(heap, kMsgMStreamSetPosition, 0);
  // A filter class that reads its own way, as the decrypting filters do.
  DefineMethod(kClassEexecFilter, kMsgMStreamRead, SevenFs);
  ObjRef filter = Retain(static_cast<ObjRef>(SendToClass(kClassEexecFilter, kMsgNewFilter, heap)));
  // A typed read that went straight to the next stream would give 0x0102 here.
  EXPECT_EQ(Send(filter, kMsgMStreamReadShort), 0x7F7F);
  EXPECT_EQ(Send(filter, kMsgMStreamReadLong), 0x7F7F7F7F);
  int16_t shorts[2] = {};
  Send(filter, kMsgMStreamReadShorts, 2, shorts);
  EXPECT_EQ(shorts[0], 0x7F7F);
  float value = 0;
  Send(filter, kMsgMStreamReadFloat, &value);
  // Compared as bits, so the check does not depend on how floating-point values compare or print.
  EXPECT_EQ(std::bit_cast<int32_t>(value), 0x7F7F7F7F);
  // The method belongs to the class, so an override left in place would reach later tests. The
  // overriding reads never touched the heap stream, which still stands at 0.
  DefineMethod(kClassEexecFilter, kMsgMStreamRead, nullptr);
  // Without the override the same messages read the stream behind the filter.
  EXPECT_EQ(Send(filter, kMsgMStreamReadShort), 0x0102);
  Release(filter);
  Release(heap);
}

TEST_F(StreamObjects, PerformFirstReachesTheFirstMemberOfAChainThatAnswers) {
  ObjRef heap = Retain(static_cast<ObjRef>(SendToClass(kClassHeapStream, kMsgNew)));
  ObjRef filter = Retain(static_cast<ObjRef>(SendToClass(kClassFilter, kMsgNewFilter, heap)));
  Send(filter, kMsgFilterInsert, kClassHexWrite);
  // Only the hexadecimal writer behind the first filter answers CountBytes.
  ObjectPerformFirst(filter, kMsgCountBytes, 2);
  // The line break after two bytes shows that the count reached the writer, though the message was
  // sent to the filter in front of it.
  Send(filter, kMsgMStreamWriteLong, 0x01020304);
  EXPECT_EQ(Contents(heap), "0102\r0304\r");
  Release(filter);
  Release(heap);
}

TEST_F(StreamObjects, ObjectStreamsStandInCxxChains) {
  ObjRef heap = Retain(static_cast<ObjRef>(SendToClass(kClassHeapStream, kMsgNew)));
  {
    // ObjectStream lets a C++ filter stand on a runtime object. The inner block destroys both
    // before the heap object is released and the handles are counted.
    auto little = NewFilter<PCFilter>(std::make_shared<ObjectStream>(heap));
    MStreamWriteLong(*little, 0x01020304);
  }
  EXPECT_EQ(Contents(heap), std::string("\x04\x03\x02\x01", 4));
  int16_t code = 0;
  TryWithFrame([&] { Send(heap, kMsgMStreamReadObject); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrNoMethod) << "a heap stream is no filter";
  Release(heap);
}

TEST_F(StreamObjects, FilesAndFileStreams) {
  const quill::testing::ScratchDir scratch;
  const std::string root = scratch.path();
  ObjRef dir = Retain(static_cast<ObjRef>(SendToClass(kClassMDirectory, kMsgNewMDir,
                                                      kNullObject, root.c_str())));
  ObjRef file = Retain(
      static_cast<ObjRef>(SendToClass(kClassMFile, kMsgNewMFile, "data.bin", dir)));
  char path[512];
  Send(file, kMsgMFileGetPathname, path, int32_t(sizeof path));
  EXPECT_EQ(std::string(path), root + "/data.bin");
  // Five bytes leave room for four characters and the terminator.
  char small[5];
  Send(file, kMsgMFileGetPathname, small, int32_t(sizeof small));
  EXPECT_EQ(std::string(small), root.substr(0, 4)) << "texts are cut to the buffer";
  EXPECT_EQ(Send(file, kMsgMFileExists), 0);

  // Creating the stream does not open the file. The open in update mode below is what brings
  // data.bin into being, and the write then answers the number of bytes written.
  ObjRef stream =
      Retain(static_cast<ObjRef>(SendToClass(kClassMFileStream, kMsgNewMFileStream, file)));
  EXPECT_EQ(static_cast<ObjRef>(Send(stream, kMsg_MStreamGetFile)), file);
  Send(stream, kMsgMStreamOpen, kStreamUpdate);
  int32_t count = 3;
  EXPECT_EQ(Send(stream, kMsgMStreamWrite, &count, "xyz"), 3);
  Send(stream, kMsgMStreamClose);
  EXPECT_EQ(Send(file, kMsgMFileGetSize), 3);
  EXPECT_EQ(Send(file, kMsgMFileExists), 1);

  // The directory is not retained here and so must not be released either; the handle count at the
  // end confirms the balance.
  ObjRef folder = static_cast<ObjRef>(Send(file, kMsgMFileGetDirectory));
  char folder_path[512];
  Send(folder, kMsgMDirGetName, folder_path, int32_t(sizeof folder_path));
  EXPECT_EQ(std::string(folder_path), root + "/");
  EXPECT_EQ(CompareObjects(dir, folder), 0);

  // The clone was never retained, so it is ended with Free and not with Release.
  ObjRef copy = static_cast<ObjRef>(Send(file, kMsgClone));
  EXPECT_EQ(Send(copy, kMsgMFileIsSameFile, file), 1);
  Send(copy, kMsgFree);

  // The names differ in the last letter only, and "n" sorts before "o", so the comparison answers
  // -1.
  ObjRef other = Retain(
      static_cast<ObjRef>(SendToClass(kClassMFile, kMsgNewMFile, "data.bio", dir)));
  EXPECT_EQ(CompareObjects(file, other), -1);
  EXPECT_EQ(Send(file, kMsgMFileIsSameFile, other), 0);

  Send(file, kMsgMFileDelete);
  Release(other);
  Release(stream);
  Release(file);
  Release(dir);
}

}  // namespace
