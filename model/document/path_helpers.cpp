/*
 * Finds the simple path that owns a numbered triple by walking composites depth first, keeping the
 * number relative to the member being searched.
 */
#include "model/document/path_helpers.h"

#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"

ObjRef PathFindTripleOwner(ObjRef path, int32_t k) {
  if (path == kNullObject) return kNullObject;
  if (IsKindOf(path, kClassCompPath)) {
    ComponentNesting depth;  // a composite that contains itself ends here
    const ObjRef list = CompPathList(path);
    for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
      const ObjRef member = MListAt(list, i);
      if (member == kNullObject || !RespondsTo(member, kMsgPathCountTriples)) continue;
      if (const ObjRef owner = PathFindTripleOwner(member, k)) return owner;
      // The member did not hold the triple, so its count is taken off. With members of 4 and 3
      // triples, k = 5 becomes 1 in the second; a k past the total runs out of members and gives
      // none.
      k -= PathCountTriples(member);
    }
    return kNullObject;
  }
  if (!RespondsTo(path, kMsgPathCountTriples)) return kNullObject;
  return k >= 0 && k < PathCountTriples(path) ? path : kNullObject;
}
