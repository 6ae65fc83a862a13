// Reordering an `MList` by a predicate: moving the matching elements to the front or the
// back, and swapping adjacent pairs in one pass. Each answers true when the order changed.
// The path-arrangement commands of the editor use them.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/core/object.h"

namespace ui::framework {

using ListElementTest = std::function<bool(ObjRef list, int32_t index)>;
using ListPairTest = std::function<bool(ObjRef list, int32_t index, int32_t other)>;

// Every matching element to the next front (back) position; the matching elements and the
// others each keep their order.
bool ListMoveMatchingToFront(ObjRef list, const ListElementTest& matches);
bool ListMoveMatchingToBack(ObjRef list, const ListElementTest& matches);
// One pass from the front: each pair (i, i + 1) for which the test holds is swapped, so an
// element can travel several places in one pass.
bool ListSwapPairsForward(ObjRef list, const ListPairTest& swap);
// One pass from the back over the pairs (i, i − 1).
bool ListSwapPairsBackward(ObjRef list, const ListPairTest& swap);

}  // namespace ui::framework
