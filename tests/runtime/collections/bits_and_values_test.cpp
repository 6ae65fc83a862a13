/*
 * Checks the raw bit-range functions, the bit array and ZT array objects, and the number,
 * rectangle and point objects. Objects are made by their constructors, driven mostly by messages
 * through Send, and then inspected through direct accessors or values copied out. Those never
 * retained are freed with SendFree, while the retained ones are given back with Release.
 */
#include "collections_fixture.h"
#include "runtime/collections/bit_array.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/value_objects.h"

namespace {

// Bit 0 is the top bit of byte 0 and both ends of a range are included. Bits 3 to 12 are therefore
// the low five bits of byte 0 (0x1F) and the high five of byte 1 (0xF8).
TEST(BitFunctions, RangesUseEdgeMasks) {
  uint8_t bytes[4] = {};
  BitSetRange(bytes, 3, 12);
  EXPECT_EQ(bytes[0], 0x1F);
  EXPECT_EQ(bytes[1], 0xF8);
  uint8_t edges[2] = {0x00, 0x00};
  BitSet(edges, 8);
  BitSet(edges, 15);
  EXPECT_EQ(edges[1], 0x81);
  // A range test asks whether at least one bit is set: only 8 and 15 are, so 9 to 14 fails and 9
  // to 15 succeeds.
  EXPECT_FALSE(BitTestRange(edges, 9, 14));
  EXPECT_TRUE(BitTestRange(edges, 9, 15));
  BitFlipRange(bytes, 0, 7);
  EXPECT_EQ(bytes[0], 0xE0);
  BitClearRange(bytes, 0, 31);
  EXPECT_FALSE(BitTestRange(bytes, 0, 31));
  BitSetRange(bytes, 5, 5);
  EXPECT_TRUE(BitTest(bytes, 5));
  BitClear(bytes, 5);
  EXPECT_FALSE(BitTest(bytes, 5));
}

class BitArrayTest : public CollectionsTest {};

TEST_F(BitArrayTest, CountsUnitsAndClamping) {
  ObjRef bits = NewBitArray(40);
  // Storage grows in units of 32 bits, so 40 bits take two units, 8 bytes, after 6 bytes that
  // precede them.
  EXPECT_EQ(HandleSize(bits), 6 + 8) << "two units";
  Send(bits, kMsgSetAllBits);
  EXPECT_NE(Send(bits, kMsgTestAllBits), 0);
  EXPECT_EQ(BitArrayBytes(bits)[4], 0xFF);
  EXPECT_EQ(BitArrayBytes(bits)[5], 0x00) << "only bits 0..39";
  int32_t n = 200000;
  // The last argument chooses the direction: false sets the count from n, true reads it back, here
  // cut down to 131068.
  Send(bits, kMsgGetSetBitCount, &n, false);
  Send(bits, kMsgGetSetBitCount, &n, true);
  EXPECT_EQ(n, 131068);
  SendFree(bits);

  ObjRef ten = NewBitArray(10);
  Send(ten, kMsgSetBits, 9, 9);
  // Ranges are clipped to the array, so 5 to 1000 still finds bit 9 and a start of -4 is accepted.
  EXPECT_NE(Send(ten, kMsgTestBits, 5, 1000), 0);
  Send(ten, kMsgClearBits, -4, 1000);
  EXPECT_EQ(Send(ten, kMsgTestAllBits), 0);
  // Shrinking keeps the bits past the new count inside the last kept unit; units dropped and
  // grown again come back clear.
  Send(ten, kMsgSetAllBits);
  n = 3;
  Send(ten, kMsgGetSetBitCount, &n, false);
  EXPECT_NE(Send(ten, kMsgTestAllBits), 0);
  n = 10;
  Send(ten, kMsgGetSetBitCount, &n, false);
  EXPECT_NE(Send(ten, kMsgTestBits, 3, 3), 0);
  EXPECT_NE(Send(ten, kMsgTestBits, 9, 9), 0);
  n = 40;
  Send(ten, kMsgGetSetBitCount, &n, false);
  EXPECT_EQ(Send(ten, kMsgTestBits, 32, 39), 0) << "a new unit is clear";
  SendFree(ten);
}

// The values 10, 11, 12 and 30 are 16.16 fixed point. With a reach of 2, the cluster of 11 is 10
// to 12, giving a frequency of 3, while 30 stands alone with 1.
TEST_F(BitArrayTest, ZTArrayFrequenciesAndChoice) {
  ObjRef zt = NewZTArray();
  for (Fixed v : {30, 12, 10, 11}) Send(zt, kMsgZTAdd, v << 16, 0);
  Send(zt, kMsgSort, 0);
  Send(zt, kMsgGetFrequency, 2 << 16);
  const ZTElement eleven = ZTElementAt(zt, 1);
  EXPECT_EQ(eleven.value, 11 << 16);
  EXPECT_EQ(eleven.frequency, 3);
  EXPECT_EQ(eleven.below, 2);
  EXPECT_EQ(eleven.low, 10 << 16);
  EXPECT_EQ(eleven.high, 12 << 16);
  EXPECT_EQ(ZTElementAt(zt, 3).frequency, 1);

  Send(zt, kMsgSort, 1);
  // 10, 11 and 12 all have frequency 3, so the number below decides, and 12 has the most.
  EXPECT_EQ(ZTElementAt(zt, 0).value, 12 << 16) << "most populated, most below first";
  Fixed change = -1;
  // The first candidate of the first element is the middle of its cluster.
  EXPECT_EQ(ZTArrayChooseValue(zt, 0, 5 << 16, &change, 0), 11 << 16);
  // The change is the result minus the base: 11 - 0 here, and 0 - (-100) = 100 in the last case
  // below.
  EXPECT_EQ(change, 11 << 16);
  // Nothing reaches a limit above every candidate but the third, raised to the limit.
  EXPECT_EQ(ZTArrayChooseValue(zt, 0, 40 << 16, &change, 0), 40 << 16);
  // Sums at or below 0 are skipped: base is the result, and a negative result becomes 0.
  EXPECT_EQ(ZTArrayChooseValue(zt, -100 << 16, 1 << 16, &change, 0), 0);
  EXPECT_EQ(change, 100 << 16);
  SendFree(zt);

  ObjRef empty = NewZTArray();
  change = 5;
  // With no elements the base comes back even though it is under the limit, and the change is
  // overwritten with 0.
  EXPECT_EQ(ZTArrayChooseValue(empty, 7, 100, &change, 0), 7);
  EXPECT_EQ(change, 0);
  SendFree(empty);
}

class ValueObjectTest : public CollectionsTest {};

TEST_F(ValueObjectTest, RealsAreInternedAndRound) {
  ObjRef one_and_half = Retain(NewMReal(0x18000));
  // While the first object is alive, asking for the same value gives the same handle, not a new
  // object.
  EXPECT_EQ(NewMReal(0x18000), one_and_half);
  struct Case {
    MessageId message;
    Fixed in;
    Fixed out;
  };
  // Negative inputs tell the roundings apart: -1.5 floors and rounds to -2, but its ceiling and
  // truncation are -1.
  const Case cases[] = {
      {kMsgXNumFloor, 0x18000, 0x10000},    {kMsgXNumFloor, -0x18000, -0x20000},
      {kMsgXNumCeiling, -0x18000, -0x10000}, {kMsgXNumTruncate, -0x18000, -0x10000},
      {kMsgXNumRound, -0x18000, -0x20000},   {kMsgXNumAbs, -0x18000, 0x18000},
      {kMsgXNumNeg, 0x18000, -0x18000},
  };
  for (const Case& c : cases) {
    ObjRef in = Retain(NewMReal(c.in));
    ObjRef out = static_cast<ObjRef>(Send(in, c.message));
    EXPECT_EQ(MRealValue(out), c.out) << c.message << " of " << c.in;
    if (out != in) Release(Retain(out));  // frees a result nobody else holds
    Release(in);
  }
  ObjRef two_and_half = Retain(NewMReal(0x28000));
  // The integer is rounded, not cut off: 2.5 gives 3.
  EXPECT_EQ(Send(two_and_half, kMsgXNumGetInteger), 3);
  char text[260];
  Send(one_and_half, kMsgXObjGetString, 0, text);
  EXPECT_STREQ(text, "1.5");
  ObjRef one = Retain(NewMReal(0x10000));
  Send(one, kMsgXObjGetString, 0, text);
  EXPECT_STREQ(text, "1");
  double d = 0;
  // One send gives the value twice, as fixed point in the result and as a double through the
  // pointer.
  EXPECT_EQ(Send(one, kMsgXNumGetReal, &d), 0x10000);
  EXPECT_EQ(d, 1.0);
  for (ObjRef r : {one_and_half, two_and_half, one}) Release(r);
}

TEST_F(ValueObjectTest, RealsCompareByValueNotByHandle) {
  struct Case {
    Fixed a, b;
    int32_t want;
  } cases[] = {{0x20000, 0x10000, 1}, {0x10000, 0x20000, -1}, {-0x18000, 0x8000, -1},
               {0x18000, 0x18000, 0}};
  for (const Case& c : cases) {
    // Made in the opposite order too, so that handle numbers cannot stand in for values.
    const ObjRef b = Retain(NewMReal(c.b));
    const ObjRef a = Retain(NewMReal(c.a));
    EXPECT_EQ(CompareObjects(a, b), c.want) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareObjects(b, a), -c.want) << c.b << " vs " << c.a;
    Release(a);
    Release(b);
  }
}

// Reals are shared by value, so an object changed in place must stop answering for 5.0; otherwise
// the next request for 5.0 would receive an object holding 6.0.
TEST_F(ValueObjectTest, ChangedRealLeavesTheCache) {
  ObjRef r = Retain(NewMReal(0x50000));
  SetMReal(r, 0x60000);
  ObjRef fresh = Retain(NewMReal(0x50000));
  EXPECT_NE(fresh, r) << "the changed object no longer stands for its old value";
  Release(r);
  EXPECT_EQ(NewMReal(0x50000), fresh) << "freeing the changed object left the entry alone";
  Release(fresh);
}

TEST_F(ValueObjectTest, RectsAndPoints) {
  const Rect sides{1, 2, 3, 4};
  ObjRef rect = static_cast<ObjRef>(SendToClass(kClassZoviRect, kMsgNewSides, &sides));
  Rect back{};
  Send(rect, kMsgGetSides, &back);
  EXPECT_EQ(back, sides);
  const FixedPoint p{0x10000, 0x20000};
  ObjRef point = static_cast<ObjRef>(SendToClass(kClassZoviPoint, kMsgNewMPoint, &p));
  FixedPoint q{};
  Send(point, kMsgGetMPoint, &q);
  EXPECT_EQ(q, p);
  SendFree(rect);
  SendFree(point);
}

}  // namespace
