// A character's hints read as they stand: the set under the character's hints tag, the list
// and the count of a hint type, and a hint by its index. No missing list is made on the way,
// so the editing commands can ask freely before they decide to change anything.
#pragma once

#include <cstdint>

#include "model/hints/hint_lists.h"
#include "runtime/core/object.h"

// The character's hint set; none when the character has none.
ObjRef CharacterHintSet(ObjRef character);
// The set's list of the hint type; none for a missing list or a missing set.
ObjRef ExistingHintList(ObjRef set, int32_t type);
// The number of hints in the set's list of the type; 0 when there is no such list.
int32_t ExistingHintCount(ObjRef set, int32_t type);
// The hint at the index; outside the list, a hint of no flags and zero values.
Hint HintAtIndex(ObjRef list, int32_t index);
