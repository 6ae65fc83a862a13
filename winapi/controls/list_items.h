// The items of a list box (and of a combo box's list): texts, item data, heights, selection,
// and the caret, anchor and top indices that follow the items when items come and go.
// Searching compares texts without regard to case.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/win_types.h"

namespace winapi::detail {

struct ListItem {
  std::u16string text;
  ULONG_PTR data = 0;
  int height = 0;  // used by variable-height lists only
  bool selected = false;
};

class ListItems {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  ListItem& At(int index) { return items_[static_cast<std::size_t>(index)]; }
  const ListItem& At(int index) const { return items_[static_cast<std::size_t>(index)]; }

  // Inserts before `index` (-1: at the end); the new index, or -1 when the index is past the end.
  int Insert(int index, ListItem item);
  // Where a new item goes in sorted order: after every item it does not sort before.
  // `compareWith(i)` < 0 means the new item sorts before item i.
  int SortedPosition(const std::function<int(int)>& compareWith) const;
  bool Remove(int index);
  void Clear();

  // The first item after `after` (-1: from the first item), wrapping round to `after` itself,
  // whose text starts with `text` (or equals it when `exact`); -1 when none.
  int FindText(int after, std::u16string_view text, bool exact) const;
  // Likewise for item data equal to `data`.
  int FindData(int after, ULONG_PTR data) const;

  // Selection. Single-selection lists keep at most one item selected.
  int FirstSelected() const;
  int SelectedCount() const;
  std::vector<int> SelectedItems() const;
  void SelectOnly(int index);  // -1 clears
  // Selects or clears items first..last (either order, clamped to the list).
  void SetRange(int first, int last, bool selected);

  // The focused item, the anchor of range selections and the first visible item; -1 or 0
  // when the list is empty. They stay on their items as items are inserted and removed.
  int caret = -1;
  int anchor = -1;
  int top = 0;

 private:
  std::vector<ListItem> items_;
};

// Case-insensitive order of two texts: negative, 0 or positive.
int CompareTextNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace winapi::detail
