#include "runtime/collections/dict_commands.h"

#include <cstring>

#include "collections_fixture.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/value_objects.h"

namespace {

// A recording stand-in for the undoable dictionary commands and the interpreter's shared
// integers, which other parts of the program provide.
struct Recorded {
  MessageId message = 0;
  ObjRef dict = 0;
  int64_t tag = 0, flags = 0;
  ObjRef object = 0, key = 0, value = 0;
  Rect rect{};
  int32_t key_value = 0, value_value = 0;
};
Recorded g_recorded;

// Reads the number 4 bytes into the object's data, the place where FakeNewXInteger stores it.
int32_t IntegerOf(ObjRef obj) {
  int32_t v;
  std::memcpy(&v, HandleData(obj) + 4, 4);
  return v;
}

intptr_t FakeTDCPutObj(uint32_t, MessageArgs a) {
  g_recorded = {kMsgTDCPutObj, a.Obj(0), a.Long(1), a.Long(2), a.Obj(3)};
  g_recorded.rect = ZoviRectSides(a.Obj(3));
  // Taking and dropping a reference frees the handed-over object if nobody else holds it, so the
  // rectangle must be read first.
  Release(Retain(a.Obj(3)));
  return 0;
}
// Neither retains nor releases the key and value, so freeing them is left to MDCPutPair.
intptr_t FakeMDCPut(uint32_t, MessageArgs a) {
  g_recorded = {kMsgMDCPut, a.Obj(0), 0, 0, 0, a.Obj(1), a.Obj(2)};
  g_recorded.key_value = IntegerOf(a.Obj(1));
  g_recorded.value_value = IntegerOf(a.Obj(2));
  return 0;
}
intptr_t FakeNewXInteger(uint32_t, MessageArgs a) {
  const ObjRef obj = Instantiate(kClassXInteger, 0);
  const int32_t v = a.Int(0);
  std::memcpy(HandleData(obj) + 4, &v, 4);
  return obj;
}

class DictCommandsTest : public CollectionsTest {
 protected:
  void SetUp() override {
    CollectionsTest::SetUp();
    DefineMethod(kClassTDictCmd, kMsgTDCPutObj, FakeTDCPutObj);
    DefineMethod(kClassMDictCmd, kMsgMDCPut, FakeMDCPut);
    DefineMethod(kClassXInteger, kMsgNewXInteger, FakeNewXInteger);
  }
  void TearDown() override {
    DefineMethod(kClassTDictCmd, kMsgTDCPutObj, nullptr);
    DefineMethod(kClassMDictCmd, kMsgMDCPut, nullptr);
    DefineMethod(kClassXInteger, kMsgNewXInteger, nullptr);
  }
};

TEST_F(DictCommandsTest, ValuesAreHandedOverAndReleased) {
  // Counted before anything is made, so that a leaked key, value or rectangle shows up in the
  // final comparison.
  const size_t live = LiveHandleCount();
  const ObjRef command = Instantiate(kClassTDictCmd, 0);
  const ObjRef dict = NewTagDict();
  TDCPutRect(command, dict, 59, Rect{1, 2, 3, 4});
  EXPECT_EQ(g_recorded.message, kMsgTDCPutObj);
  EXPECT_EQ(g_recorded.tag, 59);
  EXPECT_EQ(g_recorded.flags, kTagHandOver);
  EXPECT_EQ(g_recorded.rect, (Rect{1, 2, 3, 4}));

  const ObjRef pairs = Instantiate(kClassMDictCmd, 0);
  MDCPutPair(pairs, dict, 0x41, -1, -80);
  EXPECT_EQ(g_recorded.message, kMsgMDCPut);
  // The left number fills the high 16 bits and the right one the low 16: 0x41 and -1 (0xFFFF) give
  // 0x0041FFFF. A sign-extended -1 would disturb the left half.
  EXPECT_EQ(uint32_t(g_recorded.key_value), 0x0041FFFFu) << "right taken as unsigned";
  EXPECT_EQ(g_recorded.value_value, -80);
  for (ObjRef obj : {command, pairs, dict}) SendFree(obj);
  EXPECT_EQ(LiveHandleCount(), live) << "key and value objects released after the send";
}

}  // namespace
