#include "collections_fixture.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"

namespace {

class TagDictTest : public CollectionsTest {
 protected:
  static std::vector<int> Tags(ObjRef dict) {
    std::vector<int> tags;
    for (int32_t i = 0; i < ArrayGetCount(dict); ++i) tags.push_back(TagDictEntryAt(dict, i).tag);
    return tags;
  }
};

TEST_F(TagDictTest, EntriesStayInTagOrder) {
  ObjRef d = NewTagDict();
  for (int tag : {12, 3, 80}) Send(d, kMsgTagDictPutLong, tag, 0, tag * 10);
  EXPECT_EQ(Tags(d), (std::vector<int>{3, 12, 80}));
  EXPECT_EQ(Send(d, kMsgTagDictGetLong, 12), 120);
  EXPECT_NE(Send(d, kMsgTagDictKnown, 80), 0);
  Send(d, kMsgTagDictRemove, 12);
  Send(d, kMsgTagDictRemove, 13);
  EXPECT_EQ(Tags(d), (std::vector<int>{3, 80}));
  EXPECT_EQ(Send(d, kMsgTagDictGetLong, 12), 0);
  SendFree(d);
}

TEST_F(TagDictTest, TypedGetsConvert) {
  ObjRef d = NewTagDict();
  Send(d, kMsgTagDictPutLong, 80, 0, 7);
  EXPECT_EQ(Send(d, kMsgTagDictGetMReal, 80), 0x70000);
  Send(d, kMsgTagDictPutMReal, 80, 0, 0x18000);
  EXPECT_EQ(Send(d, kMsgTagDictGetLong, 80), 2);
  Send(d, kMsgTagDictPutMReal, 80, 0, -0x18000);
  EXPECT_EQ(Send(d, kMsgTagDictGetLong, 80), -2);
  uint16_t type = 0;
  EXPECT_EQ(Send(d, kMsgTagDictGetAny, 80, &type), -0x18000);
  EXPECT_EQ(type, kTagReal);
  Send(d, kMsgTagDictPutClass, 13, 0, kClassOutlineCharacter);
  EXPECT_EQ(Send(d, kMsgTagDictGetClass, 13), kClassOutlineCharacter);
  SendFree(d);
}

TEST_F(TagDictTest, CombineKeepAndHandOver) {
  ObjRef d = NewTagDict();
  struct Case {
    uint16_t option;
    uint32_t value;
    uint32_t expected;
  };
  const Case cases[] = {{kTagCombineOr, 0x30, 0x3F}, {kTagCombineAnd, 0x30, 0x00},
                        {kTagCombineXor, 0x0F, 0x00}, {kTagKeep, 0x55, 0x0F}};
  for (const Case& c : cases) {
    Send(d, kMsgTagDictPutLong, 23, 0, 0x0F);
    Send(d, kMsgTagDictPutLong, 23, c.option, c.value);
    EXPECT_EQ(uint32_t(Send(d, kMsgTagDictGetLong, 23)), c.expected) << std::hex << c.option;
  }

  ObjRef old_value = Text("old");
  Send(d, kMsgTagDictPutObj, 46, 0, old_value);
  ObjRef kept_out = Retain(Text("new"));
  Send(d, kMsgTagDictPutObj, 46, kTagKeep, kept_out);
  EXPECT_EQ(ObjRef(Send(d, kMsgTagDictGet, 46)), old_value);
  Release(kept_out);

  const size_t live = LiveHandleCount();
  Send(d, kMsgTagDictPutObj, 46, kTagKeep | kTagHandOver, Text("fresh"));
  EXPECT_EQ(LiveHandleCount(), live) << "a fresh object the dictionary did not keep is freed";
  ObjRef owned = Text("owned");
  Send(d, kMsgTagDictPutObj, 47, kTagHandOver, owned);
  EXPECT_EQ(ObjectRefCount(owned), 1) << "owned by the dictionary alone";
  SendFree(d);
}

TEST_F(TagDictTest, BackReferencesAndTransientEntries) {
  ObjRef owner = Retain(Text("owner"));
  ObjRef d = NewTagDict();
  Send(d, kMsgTagDictPutObj, 24, kTagBackReference, owner);
  EXPECT_EQ(ObjectRefCount(owner), 1);
  ObjRef copy = static_cast<ObjRef>(Send(d, kMsgClone));
  Send(d, kMsgTagDictPutObj, 24, 0, owner);  // replacing keeps the slot's back-reference
  EXPECT_EQ(ObjectRefCount(owner), 1);
  EXPECT_NE(TagDictEntryAt(d, 0).flags & kTagBackReference, 0);
  Send(d, kMsgDictRemoveAll);
  Send(copy, kMsgTagDictRemove, 24);
  EXPECT_EQ(ObjectRefCount(owner), 1);

  ObjRef value = Retain(Text("v"));
  Send(d, kMsgTagDictPutObj, 63, kTagTransient, value);
  Send(d, kMsgTagDictPutObj, 63, 0, value);
  EXPECT_NE(TagDictEntryAt(d, 0).flags & kTagTransient, 0) << "the slot stays transient";
  EXPECT_EQ(ObjectRefCount(value), 2);
  Send(d, kMsgTagDictRemove, 63);
  EXPECT_EQ(ObjectRefCount(value), 1) << "removal releases once";
  SendFree(d);
  SendFree(copy);
  Release(owner);
  Release(value);
}

TEST_F(TagDictTest, TagNamesRoundTrip) {
  EXPECT_EQ(TagName(47), ".notdef");
  EXPECT_EQ(TagName(126), "HintingOptions");
  EXPECT_EQ(TagName(127), "");
  const ObjRef name = GetTagNameObject(80);
  EXPECT_EQ(MStrView(name), "width");
  EXPECT_EQ(TagOfNameObject(name), 80);
  const ObjRef other = MakeName("Width");
  EXPECT_EQ(TagOfNameObject(other), kUnknownTag) << "names match case";
  Release(other);
}

}  // namespace
