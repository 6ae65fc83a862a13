// List members that build, combine, replace and free whole lists, and the walks that stop at
// the first answer.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "tests/runtime/collections/collections_fixture.h"

namespace {

class ListMembers : public CollectionsTest {
 protected:
  static ObjRef NewList() { return static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)); }
  static std::vector<ObjRef> Elements(ObjRef list) {
    std::vector<ObjRef> out;
    for (int32_t i = 0; i < MListSize(list); ++i) out.push_back(MListAt(list, i));
    return out;
  }
};

TEST_F(ListMembers, NewListSetCapHoldsEachElementOnceAndFreesThemWithTheList) {
  const size_t before = LiveHandleCount();
  const ObjRef list = NewMListSetCap(kClassMList, kClassMString, 3);
  ASSERT_EQ(MListSize(list), 3);
  for (ObjRef element : Elements(list)) {
    EXPECT_TRUE(IsLiveHandle(element));
    EXPECT_EQ(ClassOf(element), kClassMString);
    EXPECT_EQ(ObjectRefCount(element), 1);  // the list's reference, and no other
  }
  // A new object must not take the number of an element the list still names.
  const ObjRef other = Text("other");
  for (ObjRef element : Elements(list)) EXPECT_NE(element, other);
  SendFree(list);
  EXPECT_TRUE(IsLiveHandle(other));
  SendFree(other);
  EXPECT_EQ(LiveHandleCount(), before);
}

TEST_F(ListMembers, AppendReplaceAndFreeWithElements) {
  const size_t before = LiveHandleCount();
  const ObjRef a = Text("a"), b = Text("b"), c = Text("c"), d = Text("d");
  const ObjRef first = NewList(), second = NewList();
  for (ObjRef item : {a, b}) MListInsLast(first, item);
  for (ObjRef item : {c, a}) MListInsLast(second, item);

  MListAppendList(first, second);
  EXPECT_EQ(Elements(first), (std::vector<ObjRef>{a, b, c, a}));
  EXPECT_EQ(ObjectRefCount(a), 3);

  // Every slot holding a takes d: d retained per slot, a released per slot.
  MListReplaceItem(first, a, d);
  EXPECT_EQ(Elements(first), (std::vector<ObjRef>{d, b, c, d}));
  EXPECT_EQ(ObjectRefCount(a), 1);
  EXPECT_EQ(ObjectRefCount(d), 2);
  const ObjRef absent = Text("absent");
  MListReplaceItem(first, absent, a);  // no slot holds it: nothing changes
  EXPECT_EQ(Elements(first), (std::vector<ObjRef>{d, b, c, d}));
  SendFree(absent);

  // Free goes to every element whatever its count, then to the list.
  MListDelIndex(first, 3);
  EXPECT_EQ(ObjectRefCount(d), 1);
  MListDelAll(second);
  EXPECT_FALSE(IsLiveHandle(a));  // its last reference was second's slot
  SendFree(second);
  MListFreeWithElements(first);
  for (ObjRef gone : {first, b, c, d}) EXPECT_FALSE(IsLiveHandle(gone));
  EXPECT_EQ(LiveHandleCount(), before);
}

intptr_t MatchText(ObjRef element, void* argument, ObjRef, int32_t index) {
  auto* want = static_cast<const char*>(argument);
  return element != kNullObject && MStrView(element) == want ? index + 1 : 0;
}

TEST_F(ListMembers, FirstThatAndLastThatAnswerTheFirstNonZeroResultFromTheirEnd) {
  const ObjRef list = NewList();
  for (const char* text : {"x", "y", "x", "z"}) MListInsLast(list, Text(text));
  struct Case {
    const char* text;
    intptr_t first, last;
  } cases[] = {{"x", 1, 3}, {"y", 2, 2}, {"z", 4, 4}, {"w", 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(MListFirstThat(list, MatchText, const_cast<char*>(c.text)), c.first) << c.text;
    EXPECT_EQ(MListLastThat(list, MatchText, const_cast<char*>(c.text)), c.last) << c.text;
  }
  SendFree(list);
}

// An element of a class or of one derived from it is found; empty slots and the holes a walk
// leaves are passed over, never read as objects.
TEST_F(ListMembers, HoldsKindOfFindsDerivedClassesAndPassesOverEmptySlotsAndHoles) {
  const ObjRef list = NewList();
  MListInsLast(list, kNullObject);
  const ObjRef inner = static_cast<ObjRef>(SendToClass(kClassMListExt, kMsgNew));
  MListInsLast(list, inner);
  MListInsLast(list, Text("a"));
  struct Case {
    ClassId cls;
    bool held;
  };
  for (const Case c : {Case{kClassMString, true}, Case{kClassMList, true}, Case{kClassMListExt, true},
                       Case{kClassArray, true}, Case{kClassDict, false}}) {
    EXPECT_EQ(MListHoldsKindOf(list, c.cls), c.held) << ClassName(c.cls);
  }
  // Deleted while a walk runs, the elements leave holes until the walk ends: the string is
  // found until it is deleted, and nothing is found once both are.
  std::vector<bool> found_during_walk;
  MListEach(
      list,
      [](ObjRef element, void* argument, ObjRef walked, int32_t) -> intptr_t {
        auto& found = *static_cast<std::vector<bool>*>(argument);
        if (element != kNullObject) MListDelItem(walked, element);
        found.push_back(MListHoldsKindOf(walked, kClassMString));
        return 0;
      },
      &found_during_walk);
  EXPECT_EQ(found_during_walk, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(MListSize(list), 1);
  EXPECT_FALSE(MListHoldsKindOf(list, kClassMList));
  SendFree(list);
}

}  // namespace
