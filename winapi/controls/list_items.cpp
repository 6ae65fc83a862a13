// The item store shared by list boxes and combo boxes.
#include "winapi/controls/list_items.h"

#include <algorithm>

#include "winapi/detail/text.h"

namespace winapi::detail {

namespace {

// A prefix longer than the text cannot match; an empty one matches every text.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (prefix.size() > text.size()) return false;
  return CompareTextNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// Moves an index that points at or after `index` when an item is inserted there.
void ShiftForInsert(int& value, int index) {
  if (value >= index) ++value;
}

// Moves an index when the item at `index` goes; an index on the removed item stays on the
// item that takes its place, or the new last one.
void ShiftForRemove(int& value, int index, int countAfter, int empty) {
  // The order matters: shift first, then clamp to the new count, then handle the empty list. With
  // five items and the value at 4, removing item 1 gives 3; removing item 4 itself leaves 4, which
  // the clamp turns into 3.
  if (value > index) --value;
  if (value >= countAfter) value = countAfter - 1;
  if (countAfter == 0) value = empty;
}

}  // namespace

// Compares folded code units one by one, without locale rules. When one text is the beginning of
// the other, the shorter sorts first, so "ab" comes before "ABC".
int CompareTextNoCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = FoldChar(a[i]);
    const char16_t y = FoldChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// An insertion exactly at `top` makes the new item the first visible one, while a caret or anchor
// at that index moves on with its old item.
int ListItems::Insert(int index, ListItem item) {
  if (index < -1 || index > Count()) return -1;
  if (index == -1) index = Count();
  items_.insert(items_.begin() + index, std::move(item));
  if (caret >= 0) ShiftForInsert(caret, index);
  if (anchor >= 0) ShiftForInsert(anchor, index);
  if (index < top) ++top;  // the first visible item stays the same
  return index;
}

// Binary search for the first item the new one sorts before. For a, b, b, d and a new b: middle 2
// compares equal, so low becomes 3; middle 3 compares less, so high becomes 3 and the result is 3,
// after both equal items.
int ListItems::SortedPosition(const std::function<int(int)>& compareWith) const {
  int low = 0;
  int high = Count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (compareWith(middle) < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

bool ListItems::Remove(int index) {
  if (!Valid(index)) return false;
  items_.erase(items_.begin() + index);
  // Runs after the erase because the clamp needs the new count.
  ShiftForRemove(caret, index, Count(), -1);
  ShiftForRemove(anchor, index, Count(), -1);
  ShiftForRemove(top, index, Count(), 0);
  top = std::max(top, 0);
  return true;
}

void ListItems::Clear() {
  items_.clear();
  caret = -1;
  anchor = -1;
  top = 0;
}

int ListItems::FindText(int after, std::u16string_view text, bool exact) const {
  const int n = Count();
  if (n == 0) return -1;
  const int start = Valid(after) ? after + 1 : 0;
  for (int k = 0; k < n; ++k) {
    // The modulo does the wrapping: after item 3 of five, the order is 4, 0, 1, 2, 3. When `after`
    // is the last item, start equals n and becomes 0.
    const int i = (start + k) % n;
    const std::u16string& t = At(i).text;
    if (exact ? CompareTextNoCase(t, text) == 0 : StartsWithNoCase(t, text)) return i;
  }
  return -1;
}

int ListItems::FindData(int after, ULONG_PTR data) const {
  const int n = Count();
  const int start = Valid(after) ? after + 1 : 0;
  for (int k = 0; k < n; ++k) {
    const int i = (start + k) % n;
    if (At(i).data == data) return i;
  }
  return -1;
}

int ListItems::FirstSelected() const {
  for (int i = 0; i < Count(); ++i) {
    if (At(i).selected) return i;
  }
  return -1;
}

int ListItems::SelectedCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const ListItem& i) { return i.selected; }));
}

std::vector<int> ListItems::SelectedItems() const {
  std::vector<int> out;
  for (int i = 0; i < Count(); ++i) {
    if (At(i).selected) out.push_back(i);
  }
  return out;
}

void ListItems::SelectOnly(int index) {
  for (int i = 0; i < Count(); ++i) At(i).selected = i == index;
}

// Swapping comes before clamping, so a reversed range is cut at the right ends. In an empty list
// `last` becomes -1 and the loop does nothing.
void ListItems::SetRange(int first, int last, bool selected) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, Count() - 1);
  for (int i = first; i <= last; ++i) At(i).selected = selected;
}

}  // namespace winapi::detail
