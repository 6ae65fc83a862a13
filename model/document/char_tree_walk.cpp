#include "model/document/char_tree_walk.h"

#include <vector>

#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"

namespace {

bool Marked(ObjRef character, const CharTreeWalk& walk) { return (GetAtomFlags(character) & walk.mark) != 0; }

// The character's components, in the order of its outline's list.
std::vector<ObjRef> ComponentsOf(ObjRef character) {
  std::vector<ObjRef> components;
  const ObjRef outline = TagObjectIfKnown(character, kTagPath);
  if (outline == kNullObject || !IsKindOf(outline, kClassCompPath)) return components;
  const ObjRef list = CompPathList(outline);
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef member = MListAt(list, i);
    if (member != kNullObject && IsKindOf(member, kClassCharCompPath)) components.push_back(member);
  }
  return components;
}

}  // namespace

void UnmarkCharTree(ObjRef character, CharTreeWalk& walk) {
  if (character == kNullObject || !Marked(character, walk)) return;
  MarkObject(character, walk.mark, kMarkClear);
  const std::vector<ObjRef> components = ComponentsOf(character);
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    if (UnmarkComponentChar(*it, walk)) break;
  }
}

void VisitCharTreeOnce(ObjRef character, CharTreeWalk& walk) {
  if (character == kNullObject || Marked(character, walk)) return;
  WithCleanupOnFailure(
      [&] {
        if (walk.step) walk.step(TagLong(character, kTagCharNum));
        MarkObject(character, walk.mark, kMarkOr);
        for (ObjRef component : ComponentsOf(character)) {
          if (VisitComponentChar(component, walk)) break;
        }
      },
      [&] { MarkObject(character, walk.mark, kMarkClear); });
}

bool UnmarkComponentChar(ObjRef component, CharTreeWalk& walk) {
  if (const ObjRef character = CharCompChar(component)) UnmarkCharTree(character, walk);
  return false;
}

bool VisitComponentChar(ObjRef component, CharTreeWalk& walk) {
  if (const ObjRef character = CharCompChar(component)) VisitCharTreeOnce(character, walk);
  return false;
}
