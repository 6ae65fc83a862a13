// Numbers, booleans, literals, primitives and the text form of objects.
#include "postscript/ps_objects.h"

#include <cmath>

#include "postscript/ps_errors.h"
#include "postscript_fixture.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"

namespace {

class ObjectsTest : public PostScriptTest {};

TEST_F(ObjectsTest, IntegersAreInternedUntilTheirLastHolderGoes) {
  const ObjRef five = Retain(NewXInteger(5));
  EXPECT_EQ(NewXInteger(5), five);
  Release(five);
  EXPECT_FALSE(IsLiveHandle(five));
  OwnedRef again(Retain(NewXInteger(5)));
  EXPECT_EQ(XIntegerValue(again), 5);
  EXPECT_EQ(NewXReal(0.0), NewXReal(0.0)) << "one shared real zero";
  EXPECT_EQ(GetXBoolean(true), GetXBoolean(true));
  EXPECT_NE(GetXBoolean(true), GetXBoolean(false));
}

TEST_F(ObjectsTest, ArithmeticFollowsTheOperandKinds) {
  OwnedRef max(Retain(NewXInteger(2147483647)));
  OwnedRef one(Retain(NewXInteger(1)));
  OwnedRef sum(Retain(NumAdd(max, one)));
  ASSERT_TRUE(IsKindOf(sum, kClassXInteger));
  EXPECT_EQ(XIntegerValue(sum), -2147483647 - 1) << "integer results wrap";

  OwnedRef two(Retain(NewXInteger(2)));
  OwnedRef four(Retain(NewXInteger(4)));
  OwnedRef half(Retain(NumDiv(one, two)));
  OwnedRef quotient(Retain(NumDiv(four, two)));
  ASSERT_TRUE(IsKindOf(quotient, kClassXReal)) << "div always gives a real";
  EXPECT_EQ(XRealValue(half), 0.5);
  EXPECT_EQ(XRealValue(quotient), 2.0);

  OwnedRef minimum(Retain(NewXInteger(-2147483647 - 1)));
  OwnedRef three(Retain(NewXInteger(3)));
  OwnedRef three_real(Retain(NewXReal(3.0)));
  EXPECT_EQ(CompareObjects(minimum, one), -1);
  EXPECT_EQ(CompareObjects(three, three_real), 0);
}

TEST_F(ObjectsTest, RoundingRealsGivesReals) {
  struct Case {
    double x;
    MessageId message;
    double expected;
  };
  const Case cases[] = {
      {-2.5, kMsgXNumRound, -2.0}, {2.5, kMsgXNumRound, 3.0},  {-2.7, kMsgXNumTruncate, -2.0},
      {2.7, kMsgXNumTruncate, 2.0}, {-2.5, kMsgXNumFloor, -3.0}, {-2.5, kMsgXNumCeiling, -2.0},
  };
  for (const Case& c : cases) {
    OwnedRef x(Retain(NewXReal(c.x)));
    OwnedRef r(Retain(static_cast<ObjRef>(Send(x, c.message))));
    ASSERT_TRUE(IsKindOf(r, kClassXReal));
    EXPECT_EQ(XRealValue(r), c.expected) << c.x << " message " << c.message;
  }
}

TEST_F(ObjectsTest, ConversionsRefuseValuesOutOfRange) {
  OwnedRef big(Retain(NewXInteger(40000)));
  OwnedRef small(Retain(NewXInteger(-7)));
  OwnedRef huge(Retain(NewXReal(3e10)));
  OwnedRef not_a_number(Retain(NewXReal(std::nan(""))));
  EXPECT_EQ(NumGetMReal(small), -7 * 65536);
  EXPECT_EQ(FailureOf([&] { NumGetMReal(big); }), kPsErrRange) << "no wrap of coordinates";
  EXPECT_EQ(FailureOf([&] { NumGetInteger(huge); }), kPsErrRange);
  EXPECT_EQ(FailureOf([&] { NumGetInteger(not_a_number); }), kPsErrRange);
}

TEST_F(ObjectsTest, TextForms) {
  OwnedRef plain(Retain(NewPsNull()));
  EXPECT_EQ(ObjectText(plain, false), "--nostringval--");
  EXPECT_EQ(ObjectText(plain, true), "-" + std::string(4, '?') + "-");
  EXPECT_EQ(ObjectText(kNullObject, true), "null");
  EXPECT_EQ(ObjectText(GetXMark(), false), "mark");
  EXPECT_EQ(ObjectText(GetXBoolean(false), true), "false");
  OwnedRef literal(Retain(NewXLiteralText("abc")));
  EXPECT_EQ(ObjectText(literal, false), "/abc");
  OwnedRef real(Retain(NewXReal(0.25)));
  EXPECT_EQ(ObjectText(real, false), "0.25");
  const ObjRef name = FindMName(kClassMName, "def");
  EXPECT_EQ(ObjectText(name, true), "/def");
  EXPECT_EQ(ObjectText(name, false), "def");
  OwnedRef prim(Retain(NewXPrim(kMsgXExecPrim, 50, "add")));
  EXPECT_EQ(ObjectText(prim, true), "--add--");
  EXPECT_EQ(DictKeyOf(literal), FindMName(kClassMName, "abc")) << "a literal's key is its name";
}

TEST_F(ObjectsTest, APrimitiveTheExecutiveDoesNotImplementDoesNothing) {
  OwnedRef executive(Retain(NewExecutive(kClassXecutive, false)));
  XPushInteger(executive, 1);
  OwnedRef graphics(Retain(NewXPrim(kMsgMGPrim, 3, "moveto")));
  XExecObject(executive, graphics, false);
  EXPECT_EQ(CanonicalStackText(executive), "int:1\n");
}

}  // namespace
