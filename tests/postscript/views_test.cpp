// Storage and views: sharing, intervals and bounds.
#include "postscript/ps_views.h"

#include "postscript/ps_errors.h"
#include "postscript/ps_objects.h"
#include "postscript_fixture.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"

namespace {

class ViewsTest : public PostScriptTest {};

// An interval is a window on the same storage, not a copy: offset 2 and length 3 of "abcdef" give
// "cde", and storing 88 ('X') at index 0 of the window changes byte 2 of the whole.
TEST_F(ViewsTest, IntervalsShareTheirStorage) {
  OwnedRef whole(Retain(NewSharedString("abcdef")));
  OwnedRef part(Retain(ViewGetInterval(whole, 2, 3)));
  EXPECT_EQ(StringViewBytes(part), "cde");
  OwnedRef x(Retain(NewXInteger(88)));
  ContainerPut(part, 0, x);
  EXPECT_EQ(StringViewBytes(whole), "abXdef");
  EXPECT_EQ(ViewStorage(part), ViewStorage(whole));
}

// The bounds are the window's, not the storage's. The part covers "cd", so index 2 is refused
// although the storage has an 'e' there, and an interval of 2 from index 1 would end at 3, past
// the length of 2. The last check shows that a refused put left the bytes alone.
TEST_F(ViewsTest, ViewsStayWithinTheirInterval) {
  OwnedRef whole(Retain(NewSharedString("abcdef")));
  OwnedRef part(Retain(ViewGetInterval(whole, 2, 2)));
  OwnedRef x(Retain(NewXInteger(88)));
  EXPECT_EQ(FailureOf([&] { ContainerGet(part, 2); }), kPsErrRange) << "reads of e refused";
  EXPECT_EQ(FailureOf([&] { ContainerPut(part, -1, x); }), kPsErrRange);
  EXPECT_EQ(FailureOf([&] { ViewGetInterval(part, 1, 2); }), kPsErrRange);
  EXPECT_EQ(FailureOf([&] { Send(part, kMsgPSStrGet, 2); }), kPsErrRange);
  EXPECT_EQ(StringViewBytes(whole), "abcdef");
}

TEST_F(ViewsTest, StringStoragePutInterval) {
  OwnedRef s(Retain(NewPSString("abcdef")));
  PSStrPutInterval(s, "XY", 1);
  EXPECT_EQ(MStrView(s), "aXYdef");
  // Four bytes from offset 4 end at 8, so "ef" is overwritten and the string grows by two.
  PSStrPutInterval(s, "1234", 4);
  EXPECT_EQ(PSStrLength(s), 8) << "grows to hold the interval";
  EXPECT_EQ(MStrView(s), "aXYd1234");
  EXPECT_EQ(FailureOf([&] { PSStrPutInterval(s, "z", 65535); }), kPsErrRange);
  EXPECT_EQ(FailureOf([&] { Send(s, kMsgNewSetCap, -1); }), -103);
}

TEST_F(ViewsTest, ArrayStorageBounds) {
  OwnedRef array(Retain(NewPSArray(3)));
  EXPECT_EQ(ContainerGet(array, 10), kNullObject);
  OwnedRef one(Retain(NewXInteger(1)));
  // FailureOf answers 0 both for success and for a failure with code 0, so this case calls
  // TryWithFrame itself. Starting at -1 proves that the handler ran and set the 0.
  int16_t code = -1;
  EXPECT_FALSE(TryWithFrame([&] { ContainerPut(array, 10, one); },
                            [&](int16_t c, int32_t) { code = c; }));
  EXPECT_EQ(code, 0) << "a put beyond the array fails with code 0";
  // Unlike the plain put, this message grows the array to index + 1, here from 3 to 11 elements.
  Send(array, kMsgPsOpPutMakeRoom, 10, one.get());
  EXPECT_EQ(ContainerLength(array), 11);
  EXPECT_EQ(ContainerGet(array, 10), one.get());
  EXPECT_EQ(FailureOf([&] { NewPSArray(70000); }), kPsErrRange) << "size cap";
}

TEST_F(ViewsTest, StringComparison) {
  OwnedRef abc(Retain(NewSharedString("abc")));
  OwnedRef abd(Retain(NewSharedString("abd")));
  OwnedRef abc2(Retain(NewSharedString("abc")));
  // 0xE9 is 233 unsigned and sorts after 'd' (100); read as a signed char it would be -23 and sort
  // before it.
  OwnedRef high(Retain(NewSharedString("ab\xE9")));
  EXPECT_EQ(CompareObjects(abc, abd), -1);
  EXPECT_EQ(CompareObjects(abc, abc2), 0);
  EXPECT_EQ(CompareObjects(abd, high), -1) << "bytes compare unsigned";
}

TEST_F(ViewsTest, SparseArrayRemovesNotdef) {
  OwnedRef sparse(Retain(NewDict(kClassSparseDict, 0)));
  OwnedRef a(Retain(NewXLiteralText("a")));
  OwnedRef b(Retain(NewXLiteralText("b")));
  Send(sparse, kMsgPsOpPut, 65, a.get());
  Send(sparse, kMsgPsOpPut, 0x1F600, b.get());
  EXPECT_EQ(Send(sparse, kMsgPsOpLast), 0x1F600);
  // Two entries are held, so the length answered here is not a count of them.
  EXPECT_EQ(Send(sparse, kMsgPsOpLength), 0x10FFFF);
  OwnedRef notdef(MakeName(".notdef"));
  // Storing the name .notdef removes the entry, so the last key falls back from 0x1F600 to 65.
  Send(sparse, kMsgPsOpPut, 0x1F600, notdef.get());
  EXPECT_EQ(Send(sparse, kMsgPsOpLast), 65);
  EXPECT_EQ(static_cast<ObjRef>(Send(sparse, kMsgPsOpGet, 66)), kNullObject);
  // Inserting last uses the key after the highest one held: 65 + 1 = 66, which was empty just
  // before.
  Send(sparse, kMsgMListInsLast, b.get());
  EXPECT_EQ(static_cast<ObjRef>(Send(sparse, kMsgPsOpGet, 66)), b.get());
}

TEST_F(ViewsTest, ReadingHelpers) {
  OwnedRef array(Retain(NewArrayView(kClassSharedArray, 3)));
  OwnedRef half(Retain(NewXReal(0.5)));
  OwnedRef name(Retain(NewXLiteralText("Bold")));
  ContainerPut(array, 0, half);
  ContainerPut(array, 1, name);
  // Reals are read as 16.16 fixed point, so 0.5 is 0x8000. An index past the end reads as integer
  // 0, or as empty text with success; only an element that is present but not text makes
  // ArrayItemText answer false.
  EXPECT_EQ(ArrayItemMReal(array, 0), 0x8000);
  EXPECT_EQ(ArrayItemInteger(array, 5), 0);
  std::string text;
  EXPECT_TRUE(ArrayItemText(array, 1, text));
  EXPECT_EQ(text, "Bold");
  EXPECT_TRUE(ArrayItemText(array, 7, text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(ArrayItemText(array, 0, text));
}

}  // namespace
