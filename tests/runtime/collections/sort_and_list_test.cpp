/*
 * Checks the sort engine, the object lists and the typed arrays by running small cases and
 * comparing contents, capacities and reference counts. The sort engine is driven through three
 * callbacks that share a global vector and a global pivot, so the callbacks must be installed
 * before it runs. The other cases build containers by sending messages to classes. Reference
 * counts carry much of the proof: a fresh text object starts at count zero, a container that
 * retains it adds one, and a test that needs the object after the container is gone takes a count
 * of its own first. Walk callbacks receive their state through an untyped argument and may delete
 * from the list they are walking.
 */
#include <cstring>

#include "collections_fixture.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/transform_record.h"

namespace {

// A plain int array with its own routines, to drive the engine directly.
std::vector<int32_t>* g_values;
int32_t g_pivot;
int g_compares;
// The sign is that of the pivot against the element, not the reverse: pivot 8 against element 5
// gives 1. Swapping the two would sort downwards and send the binary search the wrong way.
int32_t Compare(void*, int32_t i) {
  ++g_compares;
  return g_pivot > (*g_values)[size_t(i)] ? 1 : g_pivot < (*g_values)[size_t(i)] ? -1 : 0;
}
// Copies the value rather than the index, so the pivot stays the same when later swaps move the
// element it came from.
void Save(void*, int32_t i) { g_pivot = (*g_values)[size_t(i)]; }
void Swap(void*, int32_t i, int32_t j) { std::swap((*g_values)[size_t(i)], (*g_values)[size_t(j)]); }

TEST(SortEngine, QuickShellRepositionAndSearch) {
  std::vector<int32_t> values = {5, -3, 9, 9, 0, 12, -7, 4, 4, 1, 8};
  // The callbacks go through the vector object, not its storage, so the reassignments further down
  // need no new setup.
  g_values = &values;
  SortSetRoutines(Compare, Save, Swap);
  std::vector<int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());

  // The quick sort takes an inclusive last index, while the shell sort below takes a count.
  SortQuick(nullptr, 0, int32_t(values.size()) - 1);
  EXPECT_EQ(values, sorted);
  std::reverse(values.begin(), values.end());
  SortShell(nullptr, int32_t(values.size()));
  EXPECT_EQ(values, sorted);

  int32_t position = -1;
  // The search compares against whatever the pivot holds, so it is set by hand here instead of
  // through Save.
  g_pivot = 8;
  EXPECT_TRUE(SortBinarySearch(nullptr, 0, int32_t(values.size()) - 1, &position));
  EXPECT_EQ(values[size_t(position)], 8);
  // A missing value reports where it would be inserted. The sorted values are -7, -3, 0, 1, 4, 4,
  // 5, 8, 9, 9, 12, so 2 belongs at index 4, between 1 and the first 4.
  g_pivot = 2;
  EXPECT_FALSE(SortBinarySearch(nullptr, 0, int32_t(values.size()) - 1, &position));
  EXPECT_EQ(values[size_t(position - 1)], 1);
  EXPECT_EQ(values[size_t(position)], 4);

  // A changed element moves to its place; an equal neighbour stops it.
  values = {1, 3, 5, 7, 9};
  values[4] = 4;
  // Takes the index of the changed element and the element count. In {1, 3, 5, 7, 4} the 4 moves
  // down past 7 and 5 and stops above 3.
  SortRepositionItem(nullptr, 4, 5);
  EXPECT_EQ(values, (std::vector<int32_t>{1, 3, 4, 5, 7}));
  values = {1, 3, 3, 7};
  values[0] = 3;
  SortRepositionItem(nullptr, 0, 4);
  EXPECT_EQ(values, (std::vector<int32_t>{3, 3, 3, 7}));

  // Many equal keys and already sorted input do not degrade into deep recursion.
  values.assign(20000, 7);
  SortQuick(nullptr, 0, int32_t(values.size()) - 1);
  for (int32_t i = 0; i < 20000; ++i) values[size_t(i)] = i;
  SortQuick(nullptr, 0, 19999);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

class ListTest : public CollectionsTest {
 protected:
  static ObjRef NewList(ClassId cls = kClassMList) {
    return static_cast<ObjRef>(SendToClass(cls, kMsgNew));
  }
  // Reads by index up to the list's size, so a hole left by a deletion would show up as a null
  // element.
  static std::vector<ObjRef> Elements(ObjRef list) {
    std::vector<ObjRef> out;
    for (int32_t i = 0; i < MListSize(list); ++i) out.push_back(MListAt(list, i));
    return out;
  }
};

TEST_F(ListTest, CapacityGrowsByFourAndTrims) {
  const size_t before = LiveHandleCount();
  ObjRef list = NewList();
  std::vector<ObjRef> items;
  // The test's own count keeps each text alive after the list lets it go, so its count can still
  // be read.
  for (int i = 0; i < 5; ++i) items.push_back(Retain(Text("x")));
  for (ObjRef item : items) MListInsLast(list, item);
  // Capacity goes from 4 to 8 when the fifth element arrives, and back to 4 once a deletion leaves
  // four elements.
  EXPECT_EQ(ArrayGetCapacity(list), 8);
  EXPECT_EQ(ObjectRefCount(items[0]), 2);
  MListDelIndex(list, 0);
  EXPECT_EQ(ArrayGetCapacity(list), 4);
  EXPECT_EQ(ObjectRefCount(items[0]), 1);
  // Removes items 1 to 3, leaving only the last one. Capacity stays at 4 with a single element,
  // since that is one whole step of growth.
  for (int i = 0; i < 3; ++i) MListDelItem(list, items[size_t(i + 1)]);
  EXPECT_EQ(MListSize(list), 1);
  EXPECT_EQ(ArrayGetCapacity(list), 4);
  Release(list);
  SendFree(list);
  for (ObjRef item : items) Release(item);
  EXPECT_EQ(LiveHandleCount(), before);
}

struct WalkRecord {
  std::vector<ObjRef> seen;
  ObjRef remove = kNullObject;
  bool by_index = false;
  bool nest = false;
};

// Records each visited element, then acts on one of two plans. With nest set it starts a second
// walk that deletes the current element; otherwise it deletes the chosen element, by index or by
// identity. Returning 0 lets the walk go on to the next element.
intptr_t Visit(ObjRef element, void* argument, ObjRef list, int32_t index) {
  auto* record = static_cast<WalkRecord*>(argument);
  record->seen.push_back(element);
  if (record->nest) {
    // The inner record leaves nest false, which stops the recursion after one level.
    WalkRecord inner;
    inner.remove = element;
    MListEach(list, Visit, &inner);
    EXPECT_EQ(MListHoleCount(list) > 0, true) << "still holes: the outer walk runs";
    return 0;
  }
  if (element == record->remove) {
    if (record->by_index) {
      MListDelIndex(list, index);
    } else {
      MListDelItem(list, element);
    }
    EXPECT_EQ(MListAt(list, index), kNullObject) << "a hole reads as null";
  }
  return 0;
}

TEST_F(ListTest, DeletionInsideWalksLeavesHolesUntilTheOutermostEnds) {
  for (bool by_index : {false, true}) {
    ObjRef list = NewList();
    ObjRef a = Text("a"), b = Text("b"), c = Text("c");
    for (ObjRef item : {a, b, c}) MListInsLast(list, item);
    // Without this count the list would hold the only one, and b could not be examined after its
    // deletion.
    Retain(b);
    WalkRecord record;
    record.remove = b;
    record.by_index = by_index;
    MListEach(list, Visit, &record);
    EXPECT_EQ(record.seen, (std::vector<ObjRef>{a, b, c})) << "later elements keep their index";
    EXPECT_EQ(Elements(list), (std::vector<ObjRef>{a, c}));
    EXPECT_EQ(MListHoleCount(list), 0);
    EXPECT_EQ(ObjectRefCount(b), 1);
    Release(b);
    SendFree(list);
  }
  // A deletion in a nested walk is compacted only by the outer walk's end.
  ObjRef list = NewList();
  ObjRef a = Text("a");
  MListInsLast(list, a);
  WalkRecord outer;
  outer.nest = true;
  // The inner walk deletes the only element, yet its end must not compact the list, because the
  // outer walk still relies on the indexes.
  MListEach(list, Visit, &outer);
  EXPECT_EQ(MListSize(list), 0);
  EXPECT_EQ(MListHoleCount(list), 0);
  SendFree(list);
}

TEST_F(ListTest, FailureInsideWalkRestoresDepthAndCompacts) {
  ObjRef list = NewList();
  ObjRef a = Text("a"), b = Text("b");
  MListInsLast(list, a);
  MListInsLast(list, b);
  // Deletes first and fails afterwards, so the walk is left with a hole pending. Only a goes: had
  // the walk continued to b, that would be deleted too.
  auto failing = [](ObjRef element, void*, ObjRef l, int32_t) -> intptr_t {
    MListDelItem(l, element);
    Failure(-1, 7);
    return 0;
  };
  EXPECT_EQ(FailureOf([&] { MListEach(list, failing, nullptr); }), -1);
  // A depth left above zero would make later deletions behave as if a walk were still running,
  // leaving holes that nothing compacts.
  EXPECT_EQ(MListDepth(list), 0);
  EXPECT_EQ(MListHoleCount(list), 0);
  EXPECT_EQ(Elements(list), (std::vector<ObjRef>{b}));
  SendFree(list);
}

TEST_F(ListTest, IdentityNotEquality) {
  ObjRef list = NewList();
  // The two texts have equal contents but are separate objects. Looking up or deleting the twin
  // must therefore miss a.
  ObjRef a = Text("same"), twin = Text("same");
  MListInsLast(list, a);
  EXPECT_EQ(MListIndex(list, twin), -1);
  MListDelItem(list, twin);
  EXPECT_EQ(MListSize(list), 1);
  EXPECT_EQ(MListAt(list, 5), kNullObject);
  EXPECT_EQ(MListAt(list, -1), kNullObject);
  SendFree(list);
  // The twin never entered the list, so freeing the list does not free it.
  SendFree(twin);
}

TEST_F(ListTest, ExtendedListsOrderByElements) {
  ObjRef a = Text("a"), b = Text("b"), c = Text("c");
  for (ObjRef t : {a, b, c}) Retain(t);
  ObjRef ab = NewList(kClassMListExt), abc = NewList(kClassMListExt), ac = NewList(kClassMListExt);
  for (ObjRef t : {a, b}) MListInsLast(ab, t);
  for (ObjRef t : {a, b, c}) MListInsLast(abc, t);
  for (ObjRef t : {a, c}) MListInsLast(ac, t);
  // A list that is a prefix of another sorts before it. Otherwise the first differing element
  // decides, as b against c does for ab and ac.
  EXPECT_EQ(CompareObjects(ab, abc), -1);
  EXPECT_EQ(CompareObjects(abc, ab), 1);
  EXPECT_EQ(CompareObjects(ab, ac), -1);

  // Sorted insertion through MListAdd, and sort, reverse and arrange.
  ObjRef sorted = NewList(kClassMListExt);
  for (ObjRef t : {c, a, b}) MListAdd(sorted, t);
  EXPECT_EQ(Elements(sorted), (std::vector<ObjRef>{a, b, c}));
  // Mode 1 sorts the list downwards, and the reverse that follows restores a, b, c for the arrange
  // step.
  MListSort(sorted, 1);
  EXPECT_EQ(Elements(sorted), (std::vector<ObjRef>{c, b, a}));
  MListReverse(sorted);
  // Takes the element at the first index and puts it at the second, shifting those between: a, b,
  // c becomes b, c, a. Exchanging the two would give c, b, a instead.
  MListArrange(sorted, 0, 2);
  EXPECT_EQ(Elements(sorted), (std::vector<ObjRef>{b, c, a}));
  MListArrange(sorted, 2, 0);
  EXPECT_EQ(Elements(sorted), (std::vector<ObjRef>{a, b, c}));

  ObjRef deep = MListDeepClone(sorted);
  EXPECT_EQ(MListSize(deep), 3);
  // A deep clone holds new element objects with the same text, not further counts on the
  // originals.
  EXPECT_NE(MListAt(deep, 0), a);
  EXPECT_EQ(MStrView(MListAt(deep, 0)), "a");
  for (ObjRef l : {ab, abc, ac, sorted, deep}) SendFree(l);
  for (ObjRef t : {a, b, c}) {
    EXPECT_EQ(ObjectRefCount(t), 1);
    Release(t);
  }
}

TEST_F(ListTest, ULArrayAtIsRangeChecked) {
  ObjRef array = static_cast<ObjRef>(SendToClass(kClassULArray, kMsgNewSetCap, 0));
  ObjRef t = Text("t");
  Send(array, kMsgMListInsItem, 0, t);
  EXPECT_EQ(ObjRef(Send(array, kMsgMListAt, 0)), t);
  EXPECT_EQ(Send(array, kMsgMListAt, -1), 0);
  EXPECT_EQ(Send(array, kMsgMListAt, 1), 0);
  EXPECT_EQ(ObjectRefCount(t), 0) << "not retained";
  SendFree(array);
  // This array stores the handle without counting it, so the text is still the test's to free.
  SendFree(t);
}

TEST_F(ListTest, RealArraysAndInsertPoints) {
  ObjRef reals = static_cast<ObjRef>(SendToClass(kClassMRealArray, kMsgNewSetCap, 0));
  Fixed lo = 0, hi = 0;
  // With no elements the results stay at their starting extremes, so the minimum ends up above the
  // maximum.
  MRAFindMinMax(reals, &lo, &hi);
  EXPECT_EQ(lo, 0x7FFFFFFF);
  EXPECT_EQ(uint32_t(hi), 0x80000001u);
  for (Fixed v : {0x10000, -0x20000, 0x30000}) ArrayAppendItem(reals, &v);
  MRAFindMinMax(reals, &lo, &hi);
  EXPECT_EQ(lo, -0x20000);
  EXPECT_EQ(hi, 0x30000);
  EXPECT_TRUE(MRADeleteFirst(reals, -0x20000));
  EXPECT_FALSE(MRADeleteFirst(reals, 5));
  EXPECT_EQ(ArrayGetCount(reals), 2);
  SendFree(reals);

  ObjRef points = static_cast<ObjRef>(SendToClass(kClassPointInsertArray, kMsgNewSetCap, 0));
  AddInsertPoint(points, 1, 0x4000, {1, 2});
  EXPECT_EQ(ArrayGetCapacity(points), 8);
  AddInsertPoint(points, 3, 0x8000, {3, 4});
  AddInsertPoint(points, 1, 0xC000, {5, 6});
  // Mode 0 puts the higher segment first and, within a segment, the higher parameter first. The
  // order becomes segment 3, then segment 1 at 0xC000, then segment 1 at 0x4000.
  Send(points, kMsgSort, 0);
  EXPECT_EQ(GetInsertPoint(points, 0).segment, 3);
  EXPECT_EQ(GetInsertPoint(points, 1).parameter, 0xC000);
  EXPECT_EQ(GetInsertPoint(points, 2).x, 1);
  SendFree(points);
}

TEST_F(ListTest, PsArrayResizeKeepsNonNullTail) {
  // The interpreter's null is a real object that fills array slots. It differs from kNullObject,
  // which a read past the end returns.
  const ObjRef null_object = InterpNullObject();
  auto make = [&](std::vector<ObjRef> items) {
    ObjRef array = static_cast<ObjRef>(SendToClass(kClassPSArray, kMsgNewSetCap, 0));
    for (ObjRef item : items) OidArrayAppend(array, item);
    return array;
  };
  ObjRef x = Retain(Text("x")), y = Retain(Text("y"));
  ObjRef a = make({x, null_object, null_object});
  PsArrayResize(a, 1);
  EXPECT_EQ(ArrayGetCount(a), 1);
  ObjRef b = make({x, y, null_object});
  // Shrinking drops only trailing nulls. Here y at index 1 stops the cut, so asking for 1 leaves 2
  // elements.
  PsArrayResize(b, 1);
  EXPECT_EQ(ArrayGetCount(b), 2);
  ObjRef c = make({x});
  PsArrayResize(c, 3);
  ASSERT_EQ(ArrayGetCount(c), 3);
  EXPECT_EQ(OidArrayGet(c, 2), null_object);
  EXPECT_EQ(OidArrayGet(c, 9), kNullObject);

  ObjRef view = NewSharedArray(c, 1, 2);
  // The view starts at index 1, so a length of 4 needs 1 + 4 = 5 elements below it, and the array
  // of 3 must grow.
  SharedArrayResize(view, 4);
  EXPECT_EQ(SharedArrayLength(view), 4);
  EXPECT_EQ(ArrayGetCount(c), 5) << "the underlying array holds the whole view";
  for (ObjRef array : {a, b}) SendFree(array);
  // Freeing the view also gives up c, which is not freed separately; the count of x falls back to
  // 1 only if c has released it.
  SendFree(view);
  EXPECT_EQ(ObjectRefCount(x), 1);
  Release(x);
  Release(y);
}

// OidArrayHolds finds what Get reaches below the limit, and nothing at or past it.
TEST_F(ListTest, OidArrayHoldsMatchesGetBelowTheLimit) {
  for (ClassId cls : {ClassId{kClassOidArray}, ClassId{kClassPSArray}}) {
    SCOPED_TRACE(ClassInfoOf(cls).name);
    ObjRef array = static_cast<ObjRef>(SendToClass(cls, kMsgNewSetCap, 0));
    const std::vector<ObjRef> items = {Text("a"), Text("b"), Text("c")};
    for (ObjRef item : items) OidArrayAppend(array, item);
    const ObjRef absent = Text("z");
    // The limits run from below zero to beyond the three stored items, covering an empty range, a
    // partial one, an exact one and one past the end.
    for (int32_t limit = -1; limit <= 5; ++limit) {
      for (ObjRef item : items) {
        bool reached = false;
        // Builds the expected answer by plain reads. The bound at 0xFFFF keeps the index within
        // the 16 bits that the getter takes, where a larger one would wrap.
        for (int32_t i = 0; i < limit && i <= 0xFFFF; ++i) reached |= OidArrayGet(array, uint16_t(i)) == item;
        EXPECT_EQ(OidArrayHolds(array, item, limit), reached) << "limit " << limit;
      }
      EXPECT_FALSE(OidArrayHolds(array, absent, limit));
    }
    SendFree(array);
    SendFree(absent);
  }
}

TEST_F(ListTest, FontListFindNth) {
  ObjRef array = static_cast<ObjRef>(SendToClass(kClassFontListArray, kMsgNewSetCap, 0));
  ObjRef first = kNullObject, second = kNullObject;
  int32_t index = -1;
  EXPECT_FALSE(FontListFindNth(array, &second, &first, &index, 1, 2, 0)) << "empty array";
  ObjRef p = Text("p"), q = Text("q");
  FontListAppendEntry(array, p, q, -2);
  FontListAppendEntry(array, q, p, 5);
  FontListAppendEntry(array, q, q, 1);
  EXPECT_EQ(ObjectRefCount(q), 4) << "one count per field";
  // The output for the second field comes before the one for the first. The last argument picks a
  // match counted from zero: among three entries, 2 gives index 2 and 3 finds nothing.
  EXPECT_TRUE(FontListFindNth(array, &second, &first, &index, 1, 2, 2));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(FontListFindNth(array, &second, &first, &index, 7, 7, 0));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(first, p);
  EXPECT_EQ(second, q);
  EXPECT_FALSE(FontListFindNth(array, &second, &first, &index, 1, 2, 3));
  Retain(p);
  SendFree(array);
  EXPECT_EQ(ObjectRefCount(p), 1);
  Release(p);
}

}  // namespace

namespace {

TEST_F(ListTest, DeleteAllInsideAWalkEmptiesAtItsEnd) {
  ObjRef list = NewList();
  for (const char* t : {"a", "b", "c"}) MListInsLast(list, Text(t));
  int visits = 0;
  // The lambda captures nothing and reaches the counter through the walk's argument, as Visit does
  // with its record.
  auto clear_all = [](ObjRef, void* argument, ObjRef l, int32_t) -> intptr_t {
    ++*static_cast<int*>(argument);
    MListDelAll(l);
    return 0;
  };
  MListEach(list, clear_all, &visits);
  EXPECT_EQ(visits, 1) << "later elements became holes";
  EXPECT_EQ(MListSize(list), 0);
  EXPECT_EQ(MListHoleCount(list), 0);
  SendFree(list);
}

TEST_F(ListTest, ArraySortAndSortedInsertion) {
  ObjRef array = static_cast<ObjRef>(SendToClass(kClassFontListArray, kMsgNewSetCap, 0));
  ObjRef b = Retain(Text("b")), a = Retain(Text("a")), c = Retain(Text("c"));
  for (ObjRef t : {b, c, a}) FontListAppendEntry(array, t, kNullObject, 0);
  // Mode 1 sorts this array upwards, the opposite of what the same number does in MListSort above.
  Send(array, kMsgSort, 1);
  auto first_of = [&](int32_t i) {
    ObjRef f = kNullObject, s = kNullObject;
    int32_t v = 0;
    FontListGetEntry(array, uint16_t(i), &f, &s, &v);
    return f;
  };
  EXPECT_EQ(first_of(0), a);
  EXPECT_EQ(first_of(2), c);
  // The fields follow the order of an array entry, because the messages below receive only a raw
  // pointer to it.
  struct {
    ObjRef first, second;
    int32_t value;
  } item{b, kNullObject, 7};
  // The stored entry for b has value 0 and this one has 7, yet they count as equal, so the value
  // plays no part in the match.
  Send(array, kMsgInsertSorted, &item, true);
  EXPECT_EQ(ArrayGetCount(array), 3) << "unique: the equal element is replaced";
  Send(array, kMsgInsertSorted, &item, false);
  EXPECT_EQ(ArrayGetCount(array), 4);
  int32_t index = -1;
  EXPECT_NE(Send(array, kMsgFindItem, &index, &item, false), 0);
  EXPECT_EQ(first_of(index), b);
  SendFree(array);
  for (ObjRef t : {a, b, c}) {
    EXPECT_EQ(ObjectRefCount(t), 1);
    Release(t);
  }
}

TEST_F(ListTest, TransformsMapRealsAsVerticalCoordinates) {
  ObjRef reals = static_cast<ObjRef>(SendToClass(kClassMRealArray, kMsgNewSetCap, 0));
  for (Fixed v : {0x10000, -0x20000}) ArrayAppendItem(reals, &v);
  XformRecord twice_up{};
  twice_up.flags = kXformA | kXformD | kXformTy;
  twice_up.a = 0x10000;
  twice_up.d = 0x20000;
  twice_up.ty = 0x50000;
  // Each real is treated as a y coordinate: it is multiplied by d and moved by ty, while a is
  // ignored. In 16.16 fixed point, 1 becomes 1 * 2 + 5 = 7 and -2 becomes -2 * 2 + 5 = 1.
  Send(reals, kMsgTransform, &twice_up);
  Fixed v = 0;
  ArrayGetItem(reals, 0, &v);
  EXPECT_EQ(v, 0x70000);
  ArrayGetItem(reals, 1, &v);
  EXPECT_EQ(v, 0x10000);
  SendFree(reals);
}

}  // namespace
