// The Points menu of the outline view and its Delete keys: Clear, Merge points, Split
// points, Retract BCPs, the point types, Auto curvature and Align points, and the direction
// of the selected contours (Clockwise, Counterclockwise, the lock bar's direction button),
// each one undoable command on the edited character through the view's document manager.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

class OutlineView;

// Deletes (or merges) what is selected in the edited character: points, components, hints
// and bitmaps; false when nothing is selected.
bool OutlineDeleteSelection(OutlineView& view, bool cut, int16_t number);
// The selected points get the type the request word asks for.
void OutlineSetSelectedPointType(OutlineView& view, uint32_t word, int16_t number);
// The contours with a selected point run clockwise (1) or counterclockwise (0); -1 does
// nothing.
void OutlineSetSelectionDirection(OutlineView& view, int direction);
void OutlineSplitSelectedPoints(OutlineView& view);
void OutlineRetractSelectedHandles(OutlineView& view);
// Two or more selected points go onto one line: a vertical one for a selection no wider than
// tall (left edge, right with Alt), else a horizontal one.
void OutlineAlignSelectedPoints(OutlineView& view, bool alt);

// Enables the Edit and Points menu items by what the edited character holds and has selected,
// checks Auto curvature and sets the point-type group from the last selected point.
void UpdatePointMenuItems(ObjRef character);

void InstallPointMenuMethods();
