// The per-character steps of the Element commands that change whole contours: Remove overlap
// and Clean up paths (each answers an undoable command holding the new outline), Decompose,
// the four Arrange commands, the direction of the selected contour and the addition of pasted
// paths. Nested composites are walked like the outline itself.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Command numbers.
inline constexpr int16_t kRemoveOverlapNumber = 410;
inline constexpr int16_t kCleanUpPathsNumber = 420;
inline constexpr int16_t kDecomposeNumber = 200;
inline constexpr int16_t kBringToFrontNumber = 790;
inline constexpr int16_t kSendToBackNumber = 800;
inline constexpr int16_t kBringForwardNumber = 810;
inline constexpr int16_t kSendBackwardNumber = 820;

// A new outline with the overlaps of the closed contours merged (only of the contours holding
// selected points when some do and `all` is off), the other members kept as the same objects;
// none when the outline has no closed contour. A failure frees the new outline and travels on.
ObjRef OutlineRemoveOverlap(ObjRef outline, bool even_odd, bool all);
// The Remove overlap command on the character (the fill rule from its style), or none.
ObjRef CharRemoveOverlapCommand(ObjRef character, ObjRef target, bool all);

// Clean up options as the preferences hold them.
struct CleanUpOptions {
  bool extrema = true;
  bool simplify = true;
  int16_t rigor = 2;  // 1 (less) to 5 (more)
};
CleanUpOptions ReadCleanUpOptions();
// The refit tolerance of rigor 1 to 4: the em over 1000, 500, 300 or 200, as a 16.16 quotient.
double CleanUpRefitTolerance(Fixed em, int16_t rigor);
// The Clean up paths command: the contours (all, or those with selected points) refitted or
// given points at their extrema, coming back at the end of the list, selected when only the
// selection was cleaned. A command also when nothing was taken.
ObjRef CharCleanUpCommand(ObjRef character, ObjRef target, bool all);
ObjRef CharCleanUpCommandWith(ObjRef character, ObjRef target, bool all, const CleanUpOptions& options);

// Replaces the selected components and nested composites (all of them when none is selected,
// and then *all is set for the caller) by transformed, selected copies of their members;
// answers whether any was replaced.
bool OutlineDecompose(ObjRef outline, bool* all);
bool CharDecompose(ObjRef character, bool* all);

// Appends the path to the outline, or the members of a composite path (the composite is freed).
void CharAddPath(ObjRef outline, ObjRef path);

// A list routine of Arrange: moves the marked items of the list; answers whether any moved.
using ItemTest = bool (*)(ObjRef list, int32_t index);
using ListArrangeRoutine = bool (*)(ObjRef list, ItemTest marked);
bool ListMoveMarkedFirst(ObjRef list, ItemTest marked);
bool ListMoveMarkedLast(ObjRef list, ItemTest marked);
bool ListMoveMarkedBackward(ObjRef list, ItemTest marked);
bool ListMoveMarkedForward(ObjRef list, ItemTest marked);
// A component with its selection bit, or a path with a selected point.
bool PathListItemSelected(ObjRef list, int32_t index);
// A placed bitmap with its selection bit.
bool BitsListItemSelected(ObjRef list, int32_t index);
// Applies the routine to the character's path list and to its bits list, storing and
// announcing each list that changed; answers whether anything moved.
bool CharArrangeElements(ObjRef character, ListArrangeRoutine routine);
// The Arrange routine of a command number (790, 800, 810, 820), or none.
ListArrangeRoutine ArrangeRoutineFor(int32_t number);

// The one selected path of the item: *result becomes it when empty, kSeveralPaths otherwise.
inline constexpr ObjRef kSeveralPaths = static_cast<ObjRef>(-1);
void OutlineSingleSelectedPath(ObjRef item, ObjRef* result);
// 1 clockwise, 0 counterclockwise, -1 with no or several selected paths.
int16_t CharSelectedPathIsClockwise(ObjRef character);
// Turns every contour with a selected point that runs the other way; answers whether any turned.
bool CharSetSelectedDirection(ObjRef character, bool clockwise);
