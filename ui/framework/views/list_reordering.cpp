/*
 * Reorders a list by a caller's test in single passes over the indices; the test sees the list as
 * the earlier steps left it.
 */
#include "ui/framework/views/list_reordering.h"

#include "runtime/collections/mlist.h"

namespace ui::framework {

bool ListMoveMatchingToFront(ObjRef list, const ListElementTest& matches) {
  bool changed = false;
  int32_t next = 0;
  for (int32_t i = 0, n = MListSize(list); i < n; ++i) {
    if (!matches(list, i)) continue;
    if (i != next) {
      // Only elements already passed shift, so the walk goes on at i + 1. With b and d matching, A
      // b C d becomes b A C d, then b d A C.
      MListArrange(list, i, next);
      changed = true;
    }
    ++next;
  }
  return changed;
}

bool ListMoveMatchingToBack(ObjRef list, const ListElementTest& matches) {
  bool changed = false;
  int32_t next = MListSize(list) - 1;
  for (int32_t i = next; i >= 0; --i) {
    if (!matches(list, i)) continue;
    if (i != next) {
      MListArrange(list, i, next);
      changed = true;
    }
    --next;
  }
  return changed;
}

bool ListSwapPairsForward(ObjRef list, const ListPairTest& swap) {
  bool changed = false;
  for (int32_t i = 0, n = MListSize(list); i + 1 < n; ++i) {
    // The swapped element is tested again at the next i: swapping when the left is larger turns 3
    // 1 2 into 1 3 2, then 1 2 3.
    if (swap(list, i, i + 1)) {
      MListSwap(list, i, i + 1);
      changed = true;
    }
  }
  return changed;
}

bool ListSwapPairsBackward(ObjRef list, const ListPairTest& swap) {
  bool changed = false;
  for (int32_t i = MListSize(list) - 1; i > 0; --i) {
    if (swap(list, i, i - 1)) {
      MListSwap(list, i, i - 1);
      changed = true;
    }
  }
  return changed;
}

}  // namespace ui::framework
