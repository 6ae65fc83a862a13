#include "model/document/tag_values.h"

#include <gtest/gtest.h>

#include "model/tag_numbers.h"
#include "model/paths/paths.h"
#include "model/paths/tool_startup.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/core/atom.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/numeric/value_objects.h"
#include "runtime/numeric/xform.h"
#include "tests/model/document/fixed_units.h"

namespace {

// Holds one reference for the length of a test and converts to ObjRef where a helper wants the
// handle. Don't copy it: both copies would release the same reference.
struct Dict {
  ObjRef obj = Retain(NewTagDict());
  ~Dict() { Release(obj); }
  operator ObjRef() const { return obj; }
};

TEST(TagValues, StringsRectanglesAndPoints) {
  Dict d;
  TagDictPutString(d, kTagName, 0, "Quill Sans");
  EXPECT_STREQ(TagDictGetCString(d, kTagName), "Quill Sans");
  EXPECT_EQ(TagDictStringLength(d, kTagName), 10);
  std::string s = "old";
  EXPECT_TRUE(TagDictCopyString(d, kTagName, &s));
  EXPECT_EQ(s, "Quill Sans");
  // Six bytes hold five characters and the terminator, so "Quill Sans" is cut to "Quill".
  char small[6] = "xxxxx";
  TagDictGetStringTo(d, kTagName, small, sizeof small);
  EXPECT_STREQ(small, "Quill");
  char untouched[4] = "abc";
  // An absent tag leaves the caller's buffer as it was, without even writing a terminator.
  TagDictGetStringTo(d, kTagNotice, untouched, sizeof untouched);
  EXPECT_STREQ(untouched, "abc");
  EXPECT_FALSE(TagDictCopyString(d, kTagNotice, &s));
  EXPECT_EQ(TagDictGetCString(d, kTagNotice), nullptr);

  TagDictPutRect(d, kTagBbox, 0, Rect{1, 2, 3, 4});
  Rect r{};
  ASSERT_TRUE(TagDictGetRect(d, kTagBbox, r));
  EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
  // The getters check the stored type: a rectangle is not readable as a point, and below a point
  // has string length 0.
  FixedPoint not_a_point{};
  EXPECT_FALSE(TagDictGetPoint(d, kTagBbox, not_a_point));
  TagDictPutPoint(d, kTagWidth, 0, FixedPoint{U(1), U(2)});
  FixedPoint p{};
  ASSERT_TRUE(TagDictGetPoint(d, kTagWidth, p));
  EXPECT_EQ(p, (FixedPoint{U(1), U(2)}));
  EXPECT_EQ(TagDictStringLength(d, kTagWidth), 0);
}

TEST(TagValues, LongKeyedStrings) {
  const ObjRef d = Retain(NewDict(kClassLODict, 0));
  LODictPutString(d, 7, "seven");
  EXPECT_STREQ(LODictGetCString(d, 7), "seven");
  EXPECT_EQ(LODictStringLength(d, 7), 5);
  std::string s;
  LODictCopyString(d, 8, &s);
  EXPECT_EQ(s, "");
  char b[4];
  LODictGetStringTo(d, 7, b, sizeof b);
  EXPECT_STREQ(b, "sev");
  const ObjRef text = NewMString(kClassMString, "x");
  LODictPutRetained(d, 9, text);
  // The count of 1 shows that the dictionary took over the only reference, so the test must not
  // release the text itself.
  EXPECT_EQ(ObjectRefCount(text), 1);
  Release(d);
}

TEST(TagValues, TransformOfStoredValues) {
  Dict d;
  XformRecord scale{};
  XformSetScale(scale, U(2), U(3));
  Send(d.obj, kMsgTagDictPutLong, kTagWidth, 0, 100);
  // A single number is scaled by the horizontal factor: 100 times 2 reads back as 200, not 300.
  EXPECT_TRUE(TagDictTransformValue(d, kTagWidth, scale, false));
  EXPECT_EQ(static_cast<Fixed>(Send(d.obj, kMsgTagDictGetMReal, kTagWidth)), U(200));
  XformRecord identity = IdentityXform;
  // False reports that nothing was changed, here for the identity and at the end for an absent
  // tag.
  EXPECT_FALSE(TagDictTransformValue(d, kTagWidth, identity, false));
  XformRecord flip{};
  XformSetScale(flip, U(-1), U(1));
  // With the last argument true a negative result stops at zero: 200 times -1 gives 0 instead of
  // -200.
  EXPECT_TRUE(TagDictTransformValue(d, kTagWidth, flip, true));
  EXPECT_EQ(static_cast<Fixed>(Send(d.obj, kMsgTagDictGetMReal, kTagWidth)), 0);
  TagDictPutPoint(d, kTagStyle, 0, FixedPoint{U(1), U(1)});
  EXPECT_TRUE(TagDictTransformValue(d, kTagStyle, scale, false));
  FixedPoint p{};
  TagDictGetPoint(d, kTagStyle, p);
  EXPECT_EQ(p, (FixedPoint{U(2), U(3)}));
  const ObjRef path = ObjectNew(kClassCubicPath);
  PathMoveto(path, U(1), U(1));
  Send(d.obj, kMsgTagDictPutObj, kTagPath, kTagHandOver, path);
  EXPECT_TRUE(TagDictTransformValue(d, kTagPath, scale, false));
  // The path is transformed in place, so the handle kept from before the call sees the new point.
  EXPECT_EQ(PointArrayGetXY(path, 0), (FixedPoint{U(2), U(3)}));
  EXPECT_FALSE(TagDictTransformValue(d, kTagNotice, scale, false));
}

TEST(TagValues, NoticeTrailHoldsEachNoticeOnce) {
  Dict font;
  const ObjRef list = Retain(ObjectNew(kClassOidArray));
  OidArrayAppend(list, NewMString(kClassMString, "Copyright A"));
  OidArrayAppend(list, NewMString(kClassMString, "Copyright B"));
  // The font's own notice equals the first list entry, so two notices remain of three.
  FontMergeNoticeTrail(font, list, "Copyright A");
  const auto trail = static_cast<ObjRef>(TagDictGetTyped(font, kTagNoticeTrail, kTagObject, nullptr));
  ASSERT_NE(trail, kNullObject);
  EXPECT_EQ(ArrayGetCount(trail), 2);
  FontMergeNoticeTrail(font, list, "Copyright C");
  EXPECT_EQ(ArrayGetCount(trail), 3);
  EXPECT_TRUE(ListContainsObject(trail, OidArrayGet(list, 1)));
  EXPECT_FALSE(ListContainsObject(kNullObject, trail));
  Release(list);
  Dict empty;
  // Counted after the dictionary exists, so that the comparison catches a trail object made for
  // nothing.
  const size_t before = LiveHandleCount();
  FontMergeNoticeTrail(empty, kNullObject, "");
  EXPECT_FALSE(Send(empty.obj, kMsgTagDictKnown, kTagNoticeTrail));
  EXPECT_EQ(LiveHandleCount(), before);
}

intptr_t FakeFindCursor(uint32_t, MessageArgs a) {
  EXPECT_STREQ(a.Ptr<const char>(0), "cross");
  return 4242;
}
// Keeps the tool made by the fake so that the test can compare it and free it.
ObjRef g_made = kNullObject;
intptr_t FakeNewTool(uint32_t cls, MessageArgs a) {
  // 4242 is only a marker: it proves that the cursor found by name is what reaches the new tool.
  EXPECT_EQ(a.Obj(0), 4242u);
  g_made = ObjectNew(kClassOidArray);
  (void)cls;
  return g_made;
}

TEST(ToolStartup, PointToolsAskForTheCrossCursor) {
  int16_t code = 0;
  // Before the fakes are in place the call must fail, and the frame turns that failure into a
  // code.
  TryWithFrame([] { PointToolInitialize(kClassCurveTool); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrPendingService);
  const Method cursor = MethodEntry(kClassMCursor, kMsgFindMCursorNamed);
  const Method tool = MethodEntry(kClassTool, kMsgNewTool);
  DefineMethod(kClassMCursor, kMsgFindMCursorNamed, FakeFindCursor);
  DefineMethod(kClassTool, kMsgNewTool, FakeNewTool);
  PointToolInitialize(kClassCurveTool);
  EXPECT_EQ(PointToolInstance(kClassCurveTool), g_made);
  // Flags are answered by class, even for classes that were never initialized here.
  EXPECT_EQ(PointToolAddFlags(kClassCurveTool), 0x42);
  EXPECT_EQ(PointToolAddFlags(kClassConnectorTool), 0x04);
  EXPECT_EQ(PointToolAddFlags(kClassPenTool), 0x218);
  EXPECT_EQ(PointToolAddFlags(kClassCornerTool), 0x08);
  DefineMethod(kClassMCursor, kMsgFindMCursorNamed, cursor);
  DefineMethod(kClassTool, kMsgNewTool, tool);
  SendFree(g_made);
  ResetPointTools();
}

}  // namespace
