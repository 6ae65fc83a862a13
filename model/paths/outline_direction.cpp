/*
 * Sets where closed contours start, and combines that with nesting order and direction into one
 * command on a character. CharCorrectDirection finds the outline and the modifier state, and
 * OutlineCorrectDirection edits the contours in place. The character is told of the edit only when
 * a step reports a change.
 */
#include "model/paths/outline_direction.h"

#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_order.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"

namespace {

bool IsComponent(ObjRef path) { return IsKindOf(path, kClassCharCompPath); }
bool IsCompositeOutline(ObjRef path) {
  return IsKindOf(path, kClassGenericCompPath);
}

bool StartListAtExtremes(ObjRef list, int direction) {
  bool moved = false;
  const int32_t n = list != kNullObject ? MListSize(list) : 0;
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef p = MListAt(list, i);
    // Components are ruled out before the composite test, so one that is also of a composite class
    // is still not entered.
    if (p == kNullObject || IsComponent(p)) continue;
    if (IsCompositeOutline(p)) {
      ComponentNesting nesting;
      // The call stands before `|| moved`, since the other way round a first success would skip
      // every later contour.
      moved = StartListAtExtremes(CompPathList(p), direction) || moved;
      continue;
    }
    if (!PathIsClosed(p)) continue;
    const int32_t extreme = PathExtremeTriple(p, direction);
    moved = Send(p, kMsgPathSetFirstTriple, extreme, static_cast<void*>(nullptr)) != 0 || moved;
  }
  return moved;
}

}  // namespace

bool OutlineStartAtExtremes(ObjRef outline, int direction) {
  if (outline == kNullObject || !IsCompositeOutline(outline)) return false;
  return StartListAtExtremes(CompPathList(outline), direction);
}

bool OutlineCorrectDirection(ObjRef outline, bool reverse) {
  // Both steps always run.
  const bool ordered = PathListOrderByNesting(outline);
  // Runs after the nesting step, which may reverse contours, so the start is picked on contours
  // already turned.
  const bool started = OutlineStartAtExtremes(outline, kExtremeRight);
  bool changed = ordered || started;
  if (reverse) {
    PathReverse(outline);
    Send(outline, kMsgReverseOrder);
    // Reversal counts as a change without asking the messages, so with the key held the path is
    // always stored again.
    changed = true;
  }
  return changed;
}

bool CharCorrectDirection(ObjRef character, const uint16_t* modifiers) {
  const ObjRef outline = CharOutline(character);
  if (outline == kNullObject) return false;
  // The bit is tested alone: a word of 0x0006 reverses, 0x0004 does not, and a null pointer means
  // no key.
  const bool reverse = modifiers != nullptr && (*modifiers & kCorrectDirectionReverseKey) != 0;
  if (!OutlineCorrectDirection(outline, reverse)) return false;
  Send(character, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(0), outline);
  Send(character, kMsgTagDictChanged, int32_t(kTagPath));
  return true;
}
