// Walks over a character's path list shared by the whole-path commands: every member in
// order, every contour (nested composites entered, components left out), and the taking of
// contours into one engine path.
#pragma once

#include <cstdint>

#include "geometry/engine/bez_path.h"
#include "model/paths/comp_path.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

// Components and nested composite paths.
inline bool IsComposite(ObjRef item) { return IsKindOf(item, kClassGenericCompPath); }

template <class Visit>
void ForEachListItem(ObjRef list, Visit&& visit) {
  for (int32_t i = 0, n = list != kNullObject ? MListSize(list) : 0; i < n; ++i) {
    if (const ObjRef item = MListAt(list, i)) visit(item);
  }
}

// The contours of the outline, nested composites entered, components skipped.
template <class Visit>
void ForEachContour(ObjRef outline, Visit&& visit) {
  if (outline == kNullObject) return;
  ForEachListItem(CompPathList(outline), [&](ObjRef item) {
    if (IsKindOf(item, kClassCharCompPath)) return;
    if (IsComposite(item)) {
      ComponentNesting nesting;
      ForEachContour(item, visit);
    } else {
      visit(item);
    }
  });
}

// Moves the contours of the list's own level that `take` accepts into one new engine path
// (`append` adds each), removing them from the list; answers the engine path, or none when
// nothing was taken. A failure frees the engine path and travels on.
template <class Take, class Append>
BezPath* TakeContours(ObjRef list, Take&& take, Append&& append) {
  BezPath* engine = nullptr;
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < MListSize(list);) {
          const ObjRef item = MListAt(list, i);
          if (item == kNullObject || IsComposite(item) || !take(item)) {
            ++i;
            continue;
          }
          if (engine == nullptr) engine = BezPathNew();
          append(engine, item);
          MListDelIndex(list, i);
        }
      },
      [&] { BezPathFree(engine); });
  return engine;
}
