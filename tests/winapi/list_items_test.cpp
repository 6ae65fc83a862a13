// The item store of list and combo boxes: sorted positions, case-insensitive search that wraps
// round, selection ranges, and the indices that follow insertions and removals.
#include <gtest/gtest.h>

#include "winapi/controls/list_items.h"

namespace {

using winapi::detail::CompareTextNoCase;
using winapi::detail::ListItem;
using winapi::detail::ListItems;

ListItems Make(std::initializer_list<const char16_t*> texts) {
  ListItems items;
  for (const char16_t* t : texts) items.Insert(-1, ListItem{t});
  return items;
}

int InsertSorted(ListItems& items, const char16_t* text) {
  const std::u16string t = text;
  const int at = items.SortedPosition([&](int i) { return CompareTextNoCase(t, items.At(i).text); });
  return items.Insert(at, ListItem{t});
}

TEST(ListItems, SortedInsertionIgnoresCaseAndKeepsEqualTextsInArrivalOrder) {
  ListItems items;
  for (const char16_t* t : {u"delta", u"Alpha", u"charlie", u"bravo", u"ALPHA", u"Échelle", u"echo"}) {
    InsertSorted(items, t);
  }
  std::vector<std::u16string> order;
  for (int i = 0; i < items.Count(); ++i) order.push_back(items.At(i).text);
  EXPECT_EQ(order, (std::vector<std::u16string>{u"Alpha", u"ALPHA", u"bravo", u"charlie", u"delta", u"echo",
                                                 u"Échelle"}));
}

TEST(ListItems, FindStartsAfterTheGivenItemAndWrapsRound) {
  const ListItems items = Make({u"Bold", u"Book", u"Italic", u"bold italic"});
  struct Case {
    int after;
    const char16_t* text;
    bool exact;
    int expected;
  };
  const Case cases[] = {
      {-1, u"bo", false, 0},          // from the first item
      {0, u"bo", false, 1},           // after Bold
      {1, u"bo", false, 3},           // after Book: "bold italic"
      {3, u"bo", false, 0},           // wraps round to the first
      {-1, u"ITALIC", false, 2},      // case ignored
      {-1, u"bold", true, 0},         // exact, case ignored
      {0, u"bold", true, 0},          // exact search wraps back to the start item itself
      {-1, u"bol", true, -1},         // a prefix is no exact match
      {-1, u"x", false, -1},          // nothing
      {-1, u"", false, 0},            // empty text matches every item
      {99, u"it", false, 2},          // an index past the end searches from the first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(items.FindText(c.after, c.text, c.exact), c.expected)
        << "after " << c.after << " exact " << c.exact;
  }
  EXPECT_EQ(ListItems().FindText(-1, u"a", false), -1);
}

TEST(ListItems, FindDataWrapsLikeText) {
  ListItems items;
  for (ULONG_PTR d : {7u, 9u, 7u}) items.Insert(-1, ListItem{u"", d});
  EXPECT_EQ(items.FindData(-1, 7), 0);
  EXPECT_EQ(items.FindData(0, 7), 2);
  EXPECT_EQ(items.FindData(2, 7), 0);
  EXPECT_EQ(items.FindData(-1, 8), -1);
}

TEST(ListItems, InsertRefusesIndicesPastTheEnd) {
  ListItems items = Make({u"a"});
  EXPECT_EQ(items.Insert(2, ListItem{u"x"}), -1);
  EXPECT_EQ(items.Insert(-2, ListItem{u"x"}), -1);
  EXPECT_EQ(items.Insert(1, ListItem{u"b"}), 1);
  EXPECT_EQ(items.Insert(0, ListItem{u"c"}), 0);
  EXPECT_EQ(items.Count(), 3);
  EXPECT_FALSE(items.Remove(3));
}

TEST(ListItems, SelectionRangesAndTheIndicesFollowInsertAndRemove) {
  ListItems items = Make({u"a", u"b", u"c", u"d", u"e"});
  items.SetRange(3, 1, true);  // either order
  EXPECT_EQ(items.SelectedItems(), (std::vector<int>{1, 2, 3}));
  items.SetRange(-5, 1, false);  // clamped
  EXPECT_EQ(items.SelectedItems(), (std::vector<int>{2, 3}));
  items.caret = 3;
  items.anchor = 2;
  items.top = 2;
  items.Insert(0, ListItem{u"z"});
  EXPECT_EQ(items.SelectedItems(), (std::vector<int>{3, 4}));  // selection moves with its items
  EXPECT_EQ(items.caret, 4);
  EXPECT_EQ(items.anchor, 3);
  EXPECT_EQ(items.top, 3);
  items.Remove(4);  // the caret item goes: the caret stays on the item that takes its place
  EXPECT_EQ(items.caret, 4);
  EXPECT_EQ(items.anchor, 3);
  items.Remove(4);  // the last item goes: the caret moves to the new last item
  EXPECT_EQ(items.caret, 3);
  EXPECT_EQ(items.FirstSelected(), 3);
  EXPECT_EQ(items.SelectedCount(), 1);
  items.SelectOnly(0);
  EXPECT_EQ(items.SelectedItems(), (std::vector<int>{0}));
  items.Clear();
  EXPECT_EQ(items.caret, -1);
  EXPECT_EQ(items.anchor, -1);
  EXPECT_EQ(items.top, 0);
}

}  // namespace
