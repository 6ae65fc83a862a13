#include "collections_fixture.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/sort_engine.h"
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

TEST_F(TagDictTest, UnconvertedGetsAndAbsentTags) {
  ObjRef d = NewTagDict();
  ObjRef text = Retain(Text("t"));
  Send(d, kMsgTagDictPutLong, 20, 0, -7);
  Send(d, kMsgTagDictPutMReal, 21, 0, 0x28000);
  Send(d, kMsgTagDictPutClass, 22, 0, kClassMString);
  Send(d, kMsgTagDictPutObj, 23, 0, text);
  struct Case {
    int tag;
    intptr_t value;
    uint16_t type;
  } cases[] = {{20, -7, kTagLong},
               {21, 0x28000, kTagReal},
               {22, kClassMString, kTagClass},
               {23, static_cast<intptr_t>(text), kTagObject}};
  for (const Case& c : cases) {
    uint16_t type = 0xFFFF;
    EXPECT_EQ(static_cast<int32_t>(Send(d, kMsgTagDictGetAny, c.tag, &type)), c.value) << c.tag;
    EXPECT_EQ(type, c.type) << c.tag;
    EXPECT_EQ(static_cast<int32_t>(Send(d, kMsgTagDictGetNOID, c.tag)), c.value) << c.tag;
  }
  for (int tag : {20, 21, 22}) {
    EXPECT_EQ(Send(d, kMsgTagDictGet, tag), 0) << tag << ": a number is no object";
  }
  EXPECT_EQ(Send(d, kMsgTagDictGet, 23), static_cast<intptr_t>(text));
  EXPECT_EQ(Send(d, kMsgTagDictGetNOID, 99), 0) << "absent";
  EXPECT_EQ(Send(d, kMsgTagDictGetAny, 99, nullptr), 0) << "absent, no type wanted";
  SendFree(d);
  Release(text);
}

// Records the names DictChanged announces.
std::vector<ObjRef> g_changed;
intptr_t RecordChange(uint32_t, MessageArgs a) {
  g_changed.push_back(a.Obj(0));
  return 0;
}

TEST_F(TagDictTest, TagDictChangedAnnouncesTheTagsName) {
  InternTagNames();
  DefineMethod(kClassQlmStyle, kMsgDictChanged, RecordChange);
  ObjRef style = static_cast<ObjRef>(SendToClass(kClassQlmStyle, kMsgNew));
  g_changed.clear();
  for (int tag : {19, 50}) Send(style, kMsgTagDictChanged, tag);
  DefineMethod(kClassQlmStyle, kMsgDictChanged, nullptr);
  EXPECT_EQ(g_changed, (std::vector<ObjRef>{GetTagNameObject(19), GetTagNameObject(50)}));
  SendFree(style);
}

TEST_F(TagDictTest, FontSetEncodingLengthNeverCutsBelowTheOriginalEncoding) {
  const ObjRef null_object = InterpNullObject();
  auto array = [&](int n) {
    ObjRef a = static_cast<ObjRef>(SendToClass(kClassPSArray, kMsgNewSetCap, 0));
    for (int i = 0; i < n; ++i) OidArrayAppend(a, null_object);
    return a;
  };
  struct Case {
    int original;  // 0: no original encoding
    int asked;
    int result;
  } cases[] = {{6, 12, 12}, {6, 8, 8}, {6, 4, 10}, {6, 6, 6}, {0, 2, 2}};
  for (const Case& c : cases) {
    ObjRef font = NewTagDict();
    ObjRef encoding = array(10);
    Send(font, kMsgTagDictPutObj, 19, 0, encoding);
    if (c.original > 0) Send(font, kMsgTagDictPutObj, 50, 0, array(c.original));
    FontSetEncodingLength(font, c.asked);
    EXPECT_EQ(ArrayGetCount(encoding), c.result) << c.original << " " << c.asked;
    SendFree(font);
  }
  ObjRef bare = NewTagDict();
  FontSetEncodingLength(bare, 5);  // no encoding: nothing happens
  EXPECT_EQ(ArrayGetCount(bare), 0);
  SendFree(bare);
}

// Finding a tag answers what the find message answers, present or missing, in both orders:
// the position found or where the tag would be inserted (the answer alone when no position is
// asked for). The sort message turns the entries into the other order, values kept.
TEST_F(TagDictTest, FindingATagAnswersAsTheFindMessageDoes) {
  for (const int16_t mode : {int16_t(0), int16_t(1)}) {
    ObjRef d = NewTagDict();
    SetSortableMode(d, mode);
    for (int tag : {80, 3, 500, 12, 81}) Send(d, kMsgTagDictPutLong, tag, 0, tag);
    EXPECT_EQ(Tags(d), mode == 0 ? (std::vector<int>{3, 12, 80, 81, 500}) : (std::vector<int>{500, 81, 80, 12, 3}));
    for (const int tag : {0, 3, 4, 12, 79, 80, 81, 82, 500, 501, 65535}) {
      int32_t found_at = -1, sent_at = -2;
      const bool found = TagDictFind(d, static_cast<uint16_t>(tag), &found_at);
      TagEntry pivot{static_cast<uint16_t>(tag), 0, 0};
      const bool sent = Send(d, kMsgFindItem, &sent_at, &pivot, false) != 0;
      EXPECT_EQ(found, sent) << "tag " << tag << ", mode " << mode;
      EXPECT_EQ(found_at, sent_at) << "tag " << tag << ", mode " << mode;
      EXPECT_EQ(TagDictFind(d, static_cast<uint16_t>(tag), nullptr), sent) << "tag " << tag << ", mode " << mode;
    }
    Send(d, kMsgSort, 1 - mode);
    EXPECT_EQ(Tags(d), mode == 1 ? (std::vector<int>{3, 12, 80, 81, 500}) : (std::vector<int>{500, 81, 80, 12, 3}));
    for (int tag : {3, 12, 80, 81, 500}) EXPECT_EQ(Send(d, kMsgTagDictGetLong, tag), tag) << "mode " << mode;
    SendFree(d);
  }
}

// A find message that answers "missing, at 9" whatever it is asked.
intptr_t FindsNothingAtNine(uint32_t, MessageArgs a) {
  *a.Ptr<int32_t>(0) = 9;
  return 0;
}

// A class that comes to find its entries its own way is asked through its find message from
// then on, though its dictionaries were searched in tag order before; the search in tag order
// comes back with the array's find.
TEST_F(TagDictTest, FindingFollowsAChangeOfTheFindMethod) {
  ObjRef d = NewTagDict();
  Send(d, kMsgTagDictPutLong, 5, 0, 7);
  int32_t at = -1;
  EXPECT_TRUE(TagDictFind(d, 5, &at));
  EXPECT_EQ(at, 0);
  DefineMethod(kClassTagDict, kMsgFindItem, FindsNothingAtNine);
  EXPECT_FALSE(TagDictFind(d, 5, &at));
  EXPECT_EQ(at, 9);
  DefineMethod(kClassTagDict, kMsgFindItem, nullptr);
  at = -1;
  EXPECT_TRUE(TagDictFind(d, 5, &at));
  EXPECT_EQ(at, 0);
  SendFree(d);
}

// Reading a long and putting a new one back after one search leaves the entries, their flags
// and the counts of the objects they held as a get of the long and a long put do: a missing
// tag goes in its place, a number read as the long getter reads it (a real rounded), a kept
// back-reference or transient mark, an object given up, in either tag order.
TEST_F(TagDictTest, UpdatingALongLeavesWhatAGetAndAPutLeave) {
  ObjRef held = Retain(Text("held"));
  struct Case {
    const char* what;
    uint16_t flags;  // of the entry under tag 40 before; 0xFFFF: no entry
    uint32_t value;
  };
  const Case cases[] = {
      {"missing", 0xFFFF, 0},
      {"long", kTagLong, 41},
      {"negative long", kTagLong, 0xFFFFFFF0u},
      {"real", kTagReal, 0x28000},
      {"transient long", kTagLong | kTagTransient, 5},
      {"back-reference long", kTagLong | kTagBackReference, 6},
      {"counted object", kTagObject, held},
  };
  auto fill = [&](ObjRef d, const Case& c) {
    for (int tag : {3, 80}) Send(d, kMsgTagDictPutLong, tag, 0, tag);
    if (c.flags != 0xFFFF) TagDictPutEntry(d, 40, c.flags, c.value);
  };
  for (const int16_t mode : {int16_t(0), int16_t(1)}) {
    for (const Case& c : cases) {
      ObjRef by_steps = NewTagDict(), at_once = NewTagDict();
      SetSortableMode(by_steps, mode);
      SetSortableMode(at_once, mode);
      fill(by_steps, c);
      fill(at_once, c);
      const uint16_t count_before = ObjectRefCount(held);

      const auto old = static_cast<int32_t>(TagDictGetTyped(by_steps, 40, kTagLong, nullptr));
      const int32_t expected = (Send(by_steps, kMsgTagDictKnown, 40) ? old : -7) * 3 + 1;
      TagDictPutEntry(by_steps, 40, kTagLong, static_cast<uint32_t>(expected));
      const uint16_t count_by_steps = ObjectRefCount(held);
      const int32_t put = TagDictUpdateLong(at_once, 40, -7, [](int32_t n) { return n * 3 + 1; });

      EXPECT_EQ(put, expected) << c.what << ", mode " << mode;
      ASSERT_EQ(ArrayGetCount(at_once), ArrayGetCount(by_steps)) << c.what << ", mode " << mode;
      for (int32_t i = 0; i < ArrayGetCount(by_steps); ++i) {
        const TagEntry a = TagDictEntryAt(at_once, i), b = TagDictEntryAt(by_steps, i);
        EXPECT_EQ(a.tag, b.tag) << c.what << ", mode " << mode << ", entry " << i;
        EXPECT_EQ(a.flags, b.flags) << c.what << ", mode " << mode << ", entry " << i;
        EXPECT_EQ(a.value, b.value) << c.what << ", mode " << mode << ", entry " << i;
      }
      // Each dictionary gives the object up once.
      const int gives = c.flags == kTagObject ? 1 : 0;
      EXPECT_EQ(count_by_steps, count_before - gives) << c.what << ", mode " << mode;
      EXPECT_EQ(ObjectRefCount(held), count_by_steps - gives) << c.what << ", mode " << mode;
      SendFree(by_steps);
      SendFree(at_once);
    }
  }
  EXPECT_EQ(ObjectRefCount(held), 1);
  Release(held);
}

// The answer is checked against the put itself: when it says the put leaves the entry as it
// is, the put changes no byte of the entries; when the entry would change, it says no.
TEST_F(TagDictTest, ALongPutThatLeavesTheEntryAsItIsIsKnownBeforehand) {
  struct Case {
    const char* what;
    uint16_t stored_flags;  // 0xFFFF: the tag is missing
    uint32_t stored;
    uint16_t put_flags;
    uint32_t value;
    bool as_is;
  };
  const Case cases[] = {
      {"missing tag", 0xFFFF, 0, kTagCombineAnd, ~1u, false},
      {"and of clear bits", kTagLong, 0x6, kTagCombineAnd, ~1u, true},
      {"and of a set bit", kTagLong, 0x7, kTagCombineAnd, ~1u, false},
      {"or of set bits", kTagLong, 0x7, kTagCombineOr, 0x3, true},
      {"or of a new bit", kTagLong, 0x7, kTagCombineOr, 0x8, false},
      {"xor of nothing", kTagLong, 0x7, kTagCombineXor, 0, true},
      {"plain put of the same value", kTagLong, 42, 0, 42, true},
      {"plain put of another value", kTagLong, 42, 0, 43, false},
      {"keep", kTagLong, 42, kTagKeep, 43, true},
      {"transient mark kept", kTagLong | kTagTransient, 0x6, kTagCombineAnd, ~1u, true},
      {"a real is not a long", kTagReal, 0x6, kTagCombineAnd, ~1u, false},
  };
  for (const Case& c : cases) {
    ObjRef d = NewTagDict();
    for (int tag : {3, 80}) Send(d, kMsgTagDictPutLong, tag, 0, tag);
    if (c.stored_flags != 0xFFFF) TagDictPutEntry(d, 40, c.stored_flags, c.stored);
    const std::vector<TagEntry> before(reinterpret_cast<const TagEntry*>(ArrayItemPtr(HandleData(d), 0)),
                                       reinterpret_cast<const TagEntry*>(ArrayItemPtr(HandleData(d), ArrayGetCount(d))));
    EXPECT_EQ(TagDictLongPutLeavesAsIs(d, 40, c.put_flags, c.value), c.as_is) << c.what;
    Send(d, kMsgTagDictPutLong, 40, c.put_flags, c.value);
    bool same = ArrayGetCount(d) == static_cast<int32_t>(before.size());
    for (int32_t i = 0; same && i < ArrayGetCount(d); ++i) {
      const TagEntry e = TagDictEntryAt(d, i);
      same = e.tag == before[i].tag && e.flags == before[i].flags && e.value == before[i].value;
    }
    if (c.as_is) {
      EXPECT_TRUE(same) << c.what;
    }
    if (c.stored_flags == kTagLong && !c.as_is) {
      EXPECT_FALSE(same) << c.what;
    }
    SendFree(d);
  }
}

TEST_F(TagDictTest, TheOwnLongPutIsKnownByItsMethod) {
  EXPECT_TRUE(IsTagDictOwnLongPut(MethodEntry(kClassTagDict, kMsgTagDictPutLong)));
  EXPECT_FALSE(IsTagDictOwnLongPut(MethodEntry(kClassTagDict, kMsgTagDictPutMReal)));
}

}  // namespace

namespace {

// A dictionary that keeps room ahead (a growth mask) leaves the slot of a removed last entry
// beyond its count; a later put at the end stores into that slot and must not take the old
// entry's object or marks for its own.
TEST_F(TagDictTest, APutAtTheEndIgnoresTheRemovedEntryLeftInTheRoomAhead) {
  ObjRef value = Retain(Text("value"));
  ObjRef d = NewDict(kClassTagDict, 7);
  Send(d, kMsgTagDictPutLong, 3, 0, 1);
  Send(d, kMsgTagDictPutObj, 10, kTagTransient, value);
  EXPECT_EQ(ObjectRefCount(value), 2);
  Send(d, kMsgTagDictRemove, 10);
  EXPECT_EQ(ObjectRefCount(value), 1);
  Send(d, kMsgTagDictPutLong, 20, 0, 5);
  EXPECT_EQ(ObjectRefCount(value), 1) << "the removed entry's object is not given up twice";
  ASSERT_EQ(ArrayGetCount(d), 2);
  EXPECT_EQ(TagDictEntryAt(d, 1).flags, kTagLong) << "no mark of the removed entry";
  SendFree(d);
  EXPECT_EQ(ObjectRefCount(value), 1);
  Release(value);
}

// A tag dictionary made with room for its entries is the dictionary a plain one becomes:
// filled (in one step or put by put), it holds the same bytes, count, capacity and growth mask,
// and the objects it holds are retained the same; only its block does not move while filling.
TEST_F(TagDictTest, RoomMadeAheadLeavesTheFilledDictionaryAsAPlainOne) {
  ObjRef value = Retain(Text("value"));
  const TagEntry entries[] = {{3, kTagLong, 7}, {10, kTagObject, value}, {12, kTagReal, 0x18000},
                              {40, kTagLong | kTagTransient, 9}, {80, kTagObject | kTagBackReference, value}};
  constexpr int32_t kCount = 5;
  for (bool one_step : {true, false}) {
    const ObjRef plain = NewTagDict();
    const ObjRef roomy = NewTagDictWithRoom(kClassTagDict, kCount);
    const uint8_t* data = HandleData(roomy);
    for (ObjRef d : {plain, roomy}) {
      if (one_step) {
        TagDictFill(d, entries, kCount);
      } else {
        for (const TagEntry& e : entries) TagDictPutEntry(d, e.tag, e.flags, e.value);
      }
    }
    EXPECT_EQ(HandleData(roomy), data) << "one step " << one_step;
    EXPECT_EQ(ArrayGetCount(roomy), kCount);
    EXPECT_EQ(ArrayGetCapacity(roomy), ArrayGetCapacity(plain));
    EXPECT_EQ(DictGrowthMask(roomy), DictGrowthMask(plain));
    EXPECT_EQ(DictCursor(roomy), DictCursor(plain));
    EXPECT_EQ(HandleCapacity(roomy), HandleCapacity(plain));
    ASSERT_EQ(HandleSize(roomy), HandleSize(plain));
    EXPECT_EQ(std::memcmp(HandleData(roomy), HandleData(plain), size_t(HandleSize(plain))), 0) << one_step;
    EXPECT_EQ(ObjectRefCount(value), 3) << "each dictionary retains its counted entry once";
    SendFree(plain);
    SendFree(roomy);
    EXPECT_EQ(ObjectRefCount(value), 1);
  }
  Release(value);
}

}  // namespace
